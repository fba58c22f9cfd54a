// FindInstruments over 8 boards of 30 instruments each, on a simulated bus
// that answers at once, through the Java class as a host calls it; and the
// same driver calls made on the bus directly, without the adaptor. The
// difference per address is the adaptor's own work (JNI, the stubs, the
// found list and the result array).
//
// Run through run_bench.sh, which puts the simulated driver on the library
// search path.
#include "bus_entries.h"
#include "gpib_sim.h"

#include <benchmark/benchmark.h>
#include <jni.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int boards = 8;
constexpr int addresses = 30;
constexpr char query[] = "*IDN?";

JNIEnv* env = nullptr;

void start_jvm() {
    std::string class_path = std::string("-Djava.class.path=") + KELVANE_HOST_JAR_PATH;
    std::string library_path = std::string("-Djava.library.path=") + KELVANE_ADAPTOR_DIR;
    JavaVMOption options[] = {
        {class_path.data(), nullptr},
        {library_path.data(), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("-XX:-UsePerfData"), nullptr},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_10;
    args.nOptions = static_cast<jint>(std::size(options));
    args.options = options;
    JavaVM* vm = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        std::fprintf(stderr, "cannot start the Java virtual machine\n");
        std::exit(2);
    }
}

void set_up_bus() {
    gpib_sim::reset();
    gpib_sim::set_call_logging(false);
    for (int b = 0; b < boards; ++b) {
        gpib_sim::set_board_present(b, true);
        for (int a = 1; a <= addresses; ++a) {
            gpib_sim::add_instrument({.board = b, .pad = a});
            gpib_sim::add_reply(b, a, "", "SIM,DMM," + std::to_string(b) + "," + std::to_string(a));
        }
    }
}

void report(benchmark::State& state, long calls_before) {
    const double calls = static_cast<double>(gpib_sim::call_count() - calls_before);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["calls"] = calls / iterations;
    state.counters["calls_per_s"] = benchmark::Counter(calls, benchmark::Counter::kIsRate);
    state.counters["s_per_address"] = benchmark::Counter(
        boards * addresses, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void find_instruments(benchmark::State& state, const char* java_class) {
    set_up_bus();
    if (env->PushLocalFrame(64) != 0) return state.SkipWithError("no local frame");
    jclass cls = env->FindClass(java_class);
    jobject adaptor = cls ? env->AllocObject(cls) : nullptr;
    jmethodID find = cls ? env->GetMethodID(cls, "FindInstruments", "([I[Ljava/lang/String;)[Ljava/lang/Object;")
                         : nullptr;
    if (find == nullptr || adaptor == nullptr) {
        env->ExceptionDescribe();
        env->PopLocalFrame(nullptr);
        return state.SkipWithError("no adaptor class");
    }
    jintArray board_list = env->NewIntArray(boards);
    for (jint b = 0; b < boards; ++b) env->SetIntArrayRegion(board_list, b, 1, &b);
    jobjectArray queries = env->NewObjectArray(1, env->FindClass("java/lang/String"), env->NewStringUTF(query));
    const long calls_before = gpib_sim::call_count();
    for (auto _ : state) {
        auto found = static_cast<jobjectArray>(env->CallObjectMethod(adaptor, find, board_list, queries));
        if (found == nullptr || env->GetArrayLength(found) != 3 * boards * addresses) {
            state.SkipWithError("the search did not find every instrument");
            break;
        }
        env->DeleteLocalRef(found);
    }
    report(state, calls_before);
    env->PopLocalFrame(nullptr);
}

// The driver calls of one search, with the status reads the adaptor makes
// after them, straight on the bus.
void bus_alone(benchmark::State& state) {
    set_up_bus();
    const long calls_before = gpib_sim::call_count();
    char reply[256];
    for (auto _ : state) {
        for (int b = 0; b < boards; ++b) {
            char name[16];
            std::snprintf(name, sizeof name, "gpib%d", b);
            const int bd = gpib_bus_ibfindA(name);
            for (const auto& [option, value] : {std::pair{10, 1}, {11, 1}, {37, 0}, {4, 1}, {1, 0}, {2, 0}, {6, 1}}) {
                gpib_bus_ibconfig(bd, option, value);
                if (option == 10) gpib_bus_ibsic(bd);
            }
            for (int a = 1; a <= addresses; ++a) {
                const int ud = gpib_bus_ibdev(b, a, 0, 10, 1, 0);
                gpib_bus_ibconfig(ud, 6, 1);
                gpib_bus_ibwrt(ud, query, sizeof query - 1);
                if (!(gpib_bus_ThreadIbsta() & gpib_sim::ERR)) {
                    gpib_bus_ibrd(ud, reply, 100);
                    benchmark::DoNotOptimize(gpib_bus_ThreadIbcnt());
                }
                gpib_bus_ibloc(ud);
                gpib_bus_ibonl(ud, 0);
            }
        }
    }
    report(state, calls_before);
}

}  // namespace

int main(int argc, char** argv) {
    start_jvm();
    benchmark::RegisterBenchmark("FindInstruments/drammock", find_instruments, "com/brindoval/kelvane/instrument/GpibNI")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FindInstruments/quilfen", find_instruments, "com/brindoval/kelvane/instrument/GpibMCC")
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BusAlone", bus_alone)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
