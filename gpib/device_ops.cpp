// Open and close a device descriptor, and the one-call device and bus operations.
#include "process_state.h"
#include "routines.h"
#include "status_source.h"

#include "jni_support.h"

#include <cstdint>

namespace gpib {
namespace {

// NI-488.2 options that Create sets.
constexpr int IbcAUTOPOLL = 7;
constexpr int IbcSC = 10;
constexpr int IbcSRE = 11;

constexpr jint no_device_at_address = -200;

}  // namespace

jint gpib_create(JNIEnv* env, jint board, jint pad, jint sad, jint, jint eot, jint eos) {
    // TNONE, and the end-of-string character alone, with no mode bits.
    const int ud = driver::ibdev(board, pad, sad, 0, eot & 0xFF, eos & 0xFF);
    if constexpr (build::presence_test) {
        if (ud == -1) return 0;
    } else {
        if (failed(status_word())) return error_result();
    }
    driver::ibconfig(ud, IbcSC, 1);
    driver::ibsic(ud);
    driver::ibconfig(ud, IbcSRE, 1);
    // Starts at 0 so a failing ibln that leaves it unwritten reads as no listener.
    short listener = 0;
    driver::ibln(ud, pad, sad, &listener);
    if constexpr (build::presence_test) {
        if (listener == 0) {
            driver::ibonl(ud, 0);
            return no_device_at_address;
        }
    }
    if (failed(status_word())) {
        driver::ibloc(ud);
        const jint result = error_result();
        driver::ibonl(ud, 0);
        return result;
    }
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) == JNI_OK) java_vm.store(vm);
    driver::ibconfig(ud, IbcAUTOPOLL, 0);
    return ud;
}

jint gpib_close(JNIEnv* env, jint ud) {
    driver::ibloc(ud);
    build::end_notification(ud);
    driver::ibonl(ud, 0);
    const jint result = outcome();
    build::after_close(env, ud, result == 1);
    return result;
}

jint gpib_clear(jint ud) {
    driver::ibclr(ud);
    return outcome();
}

jint gpib_trigger(jint ud) {
    driver::ibtrg(ud);
    return outcome();
}

jint gpib_serial_poll(jint ud) {
    char byte = 0;
    driver::ibrsp(ud, &byte);
    return failed(status_word()) ? error_result() : static_cast<unsigned char>(byte);
}

jint gpib_parallel_poll(jint, jint ud) {
    char byte = 0;
    driver::ibrpp(ud, &byte);
    return failed(status_word()) ? error_result() : static_cast<unsigned char>(byte);
}

jint gpib_parallel_poll_config(jint ud, jint line, jint sense, jint board) {
    driver::SendIFC(board);
    // Lines 1 to 8 give the parallel poll enable bytes 0x60 to 0x6F (0x08 for
    // sense 1); line 0 asks for parallel poll disable. Unsigned, so that no
    // line value overflows.
    const auto offset = static_cast<std::uint32_t>(sense == 0 ? 0x5F : 0x67);
    const jint value = line == 0 ? 0 : static_cast<jint>(static_cast<std::uint32_t>(line) + offset);
    driver::ibppc(ud, value);
    return outcome();
}

jint gpib_line_state(jint, jint ud, jint line) {
    // Starts at 0: a failed iblines may leave it unwritten, and Lines answers
    // 0 or 1 only, never an error.
    short word = 0;
    driver::iblines(ud, &word);
    if (line < 1 || line > 8) return 0;
    const auto bits = static_cast<std::uint16_t>(word);
    const std::uint16_t valid = static_cast<std::uint16_t>(1u << (line - 1));
    const std::uint16_t asserted = static_cast<std::uint16_t>(valid << 8);
    return (bits & valid) && (bits & asserted) ? 1 : 0;
}

jstring gpib_hardware_info(JNIEnv* env, jint which) {
    const char* text = which == 3 ? build::hw_info_driver_file
                       : which == 4 ? build::hw_info_driver_name
                                    : build::hw_info_default;
    jstring result = env->NewStringUTF(text);
    if (result == nullptr) kelvane::jni::clear_exception(env);
    return result;
}

jstring gpib_translate_error_code(JNIEnv* env, jint, jint code) {
    jstring result = env->NewStringUTF(error_message(build::error_messages, code));
    if (result == nullptr) kelvane::jni::clear_exception(env);
    return result;
}

}  // namespace gpib
