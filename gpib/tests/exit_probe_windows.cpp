// gpib_exit_probe ADAPTOR.dll exit|unload
//
// Loads the adaptor, watches the FreeLibrary calls it makes (through its own
// import of FreeLibrary) and makes one driver call, so that it loads its
// driver. Then:
//   exit    main returns with the driver loaded. The process ends, and the
//           system releases everything: a FreeLibrary call of the adaptor
//           from its detach, under the loader lock, is reported.
//   unload  JNI_OnUnload, as the JVM calls it before unloading a library,
//           must release the driver with one FreeLibrary call; unloading the
//           adaptor after that releases nothing more.
// Prints "probe: main returned" as main returns, "probe: failed: ..." when a
// step goes wrong, "probe: FreeLibrary during process exit" from the watch.
#include "gpib_sim.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>

namespace {

std::atomic<bool> main_returned{false};
std::atomic<int> watched_calls{0};

void say(const std::string& line) {
    const std::string text = "probe: " + line + "\n";
    DWORD written = 0;
    // WriteFile, not stdio: the C runtime may be gone when the watch speaks.
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

int fail(const std::string& why) {
    say("failed: " + why);
    return 1;
}

BOOL WINAPI watched_free_library(HMODULE module) {
    if (main_returned.load()) say("FreeLibrary during process exit");
    ++watched_calls;
    return FreeLibrary(module);
}

// Points the module's import of KERNEL32!FreeLibrary at the watch.
bool watch_free_library(HMODULE module) {
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return false;
    for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name != 0; ++d) {
        if (_stricmp(reinterpret_cast<const char*>(base + d->Name), "KERNEL32.dll") != 0) continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), "FreeLibrary") != 0) continue;
            DWORD old = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &old)) return false;
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(&watched_free_library);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old, &old);
            return true;
        }
    }
    return false;
}

template <typename F>
F entry(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[2], "exit") != 0 && std::strcmp(argv[2], "unload") != 0)) {
        return fail("usage: gpib_exit_probe ADAPTOR.dll exit|unload");
    }
    const bool unload = std::strcmp(argv[2], "unload") == 0;
    HMODULE adaptor = LoadLibraryA(argv[1]);
    if (adaptor == nullptr) return fail(std::string("cannot load ") + argv[1]);
    if (!watch_free_library(adaptor)) return fail("the adaptor imports no FreeLibrary to watch");

    using trigger_native = int(WINAPI*)(void*, void*, int);
    const char* driver = "ni4882";
    auto trigger = entry<trigger_native>(adaptor, "Java_com_brindoval_kelvane_instrument_GpibNI_Trigger");
    if (trigger == nullptr) {
        driver = "gpib488";
        trigger = entry<trigger_native>(adaptor, "Java_com_brindoval_kelvane_instrument_GpibMCC_Trigger");
    }
    if (trigger == nullptr) return fail("no Trigger native");
    gpib_sim::reset();
    if (trigger(nullptr, nullptr, 42) != 0) return fail("Trigger of no descriptor is not EDVR");
    if (gpib_sim::loads(driver) != 1) return fail(std::string("the driver ") + driver + " was not loaded");

    if (unload) {
        using on_unload = void(WINAPI*)(void*, void*);
        const auto jni_on_unload = entry<on_unload>(adaptor, "JNI_OnUnload");
        if (jni_on_unload == nullptr) return fail("no JNI_OnUnload");
        jni_on_unload(nullptr, nullptr);
        if (watched_calls.load() != 1 || gpib_sim::releases(driver) != 1) {
            return fail("JNI_OnUnload made " + std::to_string(watched_calls.load()) + " FreeLibrary calls, " +
                        std::to_string(gpib_sim::releases(driver)) + " releases");
        }
        if (!FreeLibrary(adaptor) || gpib_sim::releases(driver) != 1) return fail("unloading released again");
    } else if (watched_calls.load() != 0) {
        return fail("FreeLibrary before the process ends");
    }
    say("main returned");
    main_returned = true;
    return 0;
}
