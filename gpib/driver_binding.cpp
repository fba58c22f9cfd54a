#include "driver_binding.h"

#include <mutex>
#include <string_view>
#include <type_traits>

namespace gpib {

status_words last_status;

namespace {

using status_function = int (*)();

std::mutex load_mutex;
// Set only once the status functions are bound and the release is registered.
std::atomic<win32::HMODULE> library{nullptr};
std::atomic<std::int32_t> bind_failed{0};
std::atomic<status_function> ibsta_function{nullptr};
std::atomic<status_function> iberr_function{nullptr};
std::atomic<status_function> ibcnt_function{nullptr};

void record_failure() {
    const auto code = static_cast<std::int32_t>(win32::GetLastError());
    last_status.ibsta.store(ERR);
    last_status.iberr.store(EDVR);
    last_status.ibcnt.store(code);
    last_status.ibcntl.store(code);
    bind_failed.store(1);
}

template <typename F>
F entry_cast(win32::FARPROC address) {
    // Through void(*)() so the cast between function types is explicit.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(address));
}

win32::HMODULE load_library_locked() {
    win32::HMODULE lib = win32::LoadLibraryA(build::driver_file_name);
    if (lib == nullptr) return nullptr;
    const auto ibsta = entry_cast<status_function>(win32::GetProcAddress(lib, "Ibsta"));
    const auto iberr = entry_cast<status_function>(win32::GetProcAddress(lib, "Iberr"));
    const auto ibcnt = entry_cast<status_function>(win32::GetProcAddress(lib, "Ibcnt"));
    if (ibsta == nullptr || iberr == nullptr || ibcnt == nullptr) {
        win32::FreeLibrary(lib);
        return nullptr;
    }
    ibsta_function.store(ibsta);
    iberr_function.store(iberr);
    ibcnt_function.store(ibcnt);
    // The outcome is ignored: without the handler (always so on Windows)
    // JNI_OnUnload releases the library, or the system does when the
    // process ends.
    (void)win32::register_module_exit_handler([](void*) { unload_driver(); }, nullptr);
    library.store(lib, std::memory_order_release);
    return lib;
}

std::int32_t status_read(const std::atomic<status_function>& function, const std::atomic<std::int32_t>& stored) {
    return bind_failed.load() ? stored.load() : function.load()();
}

void refresh_last_status() {
    bind_failed.store(0);
    last_status.ibsta.store(status_read(ibsta_function, last_status.ibsta));
    last_status.iberr.store(status_read(iberr_function, last_status.iberr));
    const std::int32_t count = status_read(ibcnt_function, last_status.ibcnt);
    last_status.ibcnt.store(count);
    last_status.ibcntl.store(count);
}

enum class stub_kind { status_word, descriptor, thread_ibsta, thread_iberr, thread_ibcnt };

constexpr stub_kind kind_of(std::string_view name) {
    if (name == "ibdev" || name == "ibfindA" || name == "ibfindW" || name == "ibexpert") return stub_kind::descriptor;
    if (name == "ThreadIbsta") return stub_kind::thread_ibsta;
    if (name == "ThreadIberr") return stub_kind::thread_iberr;
    if (name == "ThreadIbcnt") return stub_kind::thread_ibcnt;
    return stub_kind::status_word;
}

template <typename R, stub_kind Kind>
R unbound_result() {
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (Kind == stub_kind::descriptor) {
        return -1;
    } else if constexpr (Kind == stub_kind::thread_iberr) {
        return last_status.iberr.load();
    } else if constexpr (Kind == stub_kind::thread_ibcnt) {
        return last_status.ibcnt.load();
    } else {
        return last_status.ibsta.load();
    }
}

// In the static TLS block that the loader keeps for libraries opened later:
// a byte of it, and no dynamic TLS, whose ranges the sanitizer build's leak
// checker cannot always scan in a library the JVM opened with dlopen.
#if defined(__ELF__)
#define GPIB_STATIC_TLS __attribute__((tls_model("initial-exec")))
#else
#define GPIB_STATIC_TLS
#endif
GPIB_STATIC_TLS thread_local bool thread_call_unbound = false;

template <typename R, stub_kind Kind, typename F, typename Call>
R call_stub(std::atomic<F>& cache, const char* name, Call&& call) {
    constexpr bool thread_status =
        Kind == stub_kind::thread_ibsta || Kind == stub_kind::thread_iberr || Kind == stub_kind::thread_ibcnt;
    F entry = cache.load(std::memory_order_acquire);
    if (entry == nullptr) {
        entry = entry_cast<F>(load_driver_entry(name));
        if (entry == nullptr) {
            if constexpr (!thread_status) thread_call_unbound = true;
            return unbound_result<R, Kind>();
        }
        cache.store(entry, std::memory_order_release);
    }
    if constexpr (thread_status) {
        return call(entry);
    } else if constexpr (std::is_void_v<R>) {
        call(entry);
        thread_call_unbound = false;
        refresh_last_status();
    } else {
        const R result = call(entry);
        thread_call_unbound = false;
        refresh_last_status();
        return result;
    }
}

}  // namespace

bool binding_failed() { return bind_failed.load() != 0; }

win32::FARPROC load_driver_entry(const char* name) {
    win32::HMODULE lib = library.load(std::memory_order_acquire);
    if (lib == nullptr) {
        std::lock_guard<std::mutex> lock(load_mutex);
        lib = library.load(std::memory_order_acquire);
        if (lib == nullptr) lib = load_library_locked();
        if (lib == nullptr) {
            record_failure();
            return nullptr;
        }
    }
    win32::FARPROC entry = win32::GetProcAddress(lib, name);
    if (entry == nullptr) record_failure();
    return entry;
}

void unload_driver() {
    if (win32::HMODULE lib = library.exchange(nullptr)) win32::FreeLibrary(lib);
}

namespace driver {
#if !GPIB_BUILD_BINDS_NI_ONLY_ENTRIES
#define NI4882_NI_ONLY_ENTRY(...)
#endif
#define NI4882_ENTRY(result, name, params, args)                                                 \
    namespace {                                                                                  \
    std::atomic<result(*) params> name##_cache{nullptr};                                         \
    }                                                                                            \
    result name params {                                                                         \
        return call_stub<result, kind_of(#name)>(name##_cache, #name,                            \
                                                 [&](result(*entry) params) { return entry args; }); \
    }
#include "ni4882_entries.inc"

bool thread_status_bound() { return ThreadIbsta_cache.load(std::memory_order_acquire) != nullptr; }
bool last_call_unbound() { return thread_call_unbound; }
}  // namespace driver

}  // namespace gpib
