// What tovanish adds to a VISA call: Write plus Read of 1 byte and of 1 MiB,
// and ReadBinary of 1 Mi doubles, called through the JVM on VisaTEK, beside
// the same VISA calls made directly from C++ against the simulated library.
// After the runs it prints each pair's ratio, adaptor time over direct time.
//
//     tovanish_bench [--benchmark_min_time=1]
//
// The JVM runs without -Xcheck:jni, as a host would run it; the calls reach
// the natives through JNI's Call*Method from this thread, so each figure also
// holds one call from C++ into Java.
#include "visa.h"
#include "visa_sim.h"

#include <benchmark/benchmark.h>
#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char* resource = "GPIB0::1::INSTR";
constexpr jint mebibyte = 1 << 20;
constexpr jint doubles = 1 << 20;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "tovanish_bench: %s\n", what);
    std::exit(1);
}

JNIEnv* env = nullptr;
jclass visa_tek = nullptr;
jobject visa = nullptr;
jmethodID write_method = nullptr, read_method = nullptr, read_binary_method = nullptr;
jint vi = 0;  // the adaptor's session
ViSession direct_vi = 0;

void start_jvm() {
    std::string class_path = std::string("-Djava.class.path=") + KELVANE_HOST_JAR_PATH;
    std::string library_path = std::string("-Djava.library.path=") + KELVANE_TOVANISH_DIR;
    JavaVMOption options[] = {{class_path.data(), nullptr}, {library_path.data(), nullptr}};
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_10;
    args.nOptions = 2;
    args.options = options;
    JavaVM* vm = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) fail("cannot start the JVM");
    visa_tek = env->FindClass("com/brindoval/kelvane/instrument/VisaTEK");
    if (visa_tek == nullptr) fail("no class VisaTEK");
    visa = env->NewObject(visa_tek, env->GetMethodID(visa_tek, "<init>", "()V"));
    if (visa == nullptr) fail("VisaTEK cannot load tovanish");
    write_method = env->GetMethodID(visa_tek, "Write", "(ILjava/lang/String;I)I");
    read_method = env->GetMethodID(visa_tek, "Read", "(II)[Ljava/lang/Object;");
    read_binary_method = env->GetMethodID(visa_tek, "ReadBinary", "(III)[Ljava/lang/Object;");
}

void set_up_sessions() {
    visa_sim::set_call_log_enabled(false);
    // Every message written comes back whole, and nothing is kept of it.
    visa_sim::add_resource({.name = resource, .echo = true, .record_writes = false});
    const jmethodID create = env->GetMethodID(visa_tek, "Create", "(Ljava/lang/Object;Ljava/lang/String;)[I");
    jstring name = env->NewStringUTF(resource);
    auto handles = static_cast<jintArray>(env->CallObjectMethod(visa, create, nullptr, name));
    if (handles == nullptr) fail("Create gave null");
    env->GetIntArrayRegion(handles, 0, 1, &vi);
    ViSession rm = 0;
    if (viOpenDefaultRM(&rm) < 0 || viOpen(rm, resource, VI_NO_LOCK, 0, &direct_vi) < 0) fail("cannot open directly");
}

void adaptor_write_read(benchmark::State& state, jint size) {
    const std::u16string text(static_cast<std::size_t>(size), u'x');
    jstring data = env->NewString(reinterpret_cast<const jchar*>(text.data()), size);
    for (auto _ : state) {
        if (env->CallIntMethod(visa, write_method, vi, data, size) != size) state.SkipWithError("Write");
        jobject result = env->CallObjectMethod(visa, read_method, vi, size);
        if (result == nullptr) state.SkipWithError("Read");
        env->DeleteLocalRef(result);
    }
    env->DeleteLocalRef(data);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size * 2);
}

void direct_write_read(benchmark::State& state, jint size) {
    const auto count = static_cast<ViUInt32>(size);
    std::vector<ViByte> out(count, 'x');
    std::vector<ViByte> in(count);
    for (auto _ : state) {
        ViUInt32 moved = 0;
        if (viWrite(direct_vi, out.data(), count, &moved) < 0 || moved != count) state.SkipWithError("viWrite");
        if (viRead(direct_vi, in.data(), count, &moved) < 0 || moved != count) state.SkipWithError("viRead");
        benchmark::DoNotOptimize(in.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * size * 2);
}

// The instrument's output is queued outside the timed part.
void queue_doubles(benchmark::State& state) {
    static const std::string block(static_cast<std::size_t>(doubles) * sizeof(double), '\x3f');
    state.PauseTiming();
    visa_sim::queue_output(resource, block);
    state.ResumeTiming();
}

void adaptor_read_binary(benchmark::State& state) {
    for (auto _ : state) {
        queue_doubles(state);
        jobject result = env->CallObjectMethod(visa, read_binary_method, vi, doubles, 4);
        if (result == nullptr || env->GetArrayLength(static_cast<jarray>(result)) != 3) state.SkipWithError("ReadBinary");
        env->DeleteLocalRef(result);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * doubles * 8);
}

void direct_read_binary(benchmark::State& state) {
    std::vector<double> values(doubles);
    for (auto _ : state) {
        queue_doubles(state);
        ViUInt32 moved = 0;
        if (viRead(direct_vi, reinterpret_cast<ViPBuf>(values.data()), doubles * 8, &moved) < 0) {
            state.SkipWithError("viRead");
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * doubles * 8);
}

// Keeps each run's time per iteration, to print the ratios afterwards.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (!run.error_occurred) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    start_jvm();
    set_up_sessions();
    const std::pair<const char*, jint> sizes[] = {{"1B", 1}, {"1MiB", mebibyte}};
    for (const auto& [label, size] : sizes) {
        benchmark::RegisterBenchmark((std::string("adaptor/WriteRead/") + label).c_str(), adaptor_write_read, size);
        benchmark::RegisterBenchmark((std::string("direct/WriteRead/") + label).c_str(), direct_write_read, size);
    }
    benchmark::RegisterBenchmark("adaptor/ReadBinary/1Mi_doubles", adaptor_read_binary);
    benchmark::RegisterBenchmark("direct/ReadBinary/1Mi_doubles", direct_read_binary);
    benchmark::Initialize(&argc, argv);
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nadaptor time / direct time:\n");
    for (const char* call : {"WriteRead/1B", "WriteRead/1MiB", "ReadBinary/1Mi_doubles"}) {
        const auto adaptor = reporter.times.find(std::string("adaptor/") + call);
        const auto direct = reporter.times.find(std::string("direct/") + call);
        if (adaptor == reporter.times.end() || direct == reporter.times.end() || direct->second <= 0) continue;
        std::printf("  %-24s %6.2f\n", call, adaptor->second / direct->second);
    }
    return 0;
}
