#include "registry_install.h"

#include <cstdio>
#include <fstream>
#include <string_view>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>

#include <cstdlib>
#endif

namespace win32::testing {
namespace {

std::string unique_file_name() {
    static int count = 0;
#if defined(_WIN32)
    char folder[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof folder, folder);
    const std::string base = length > 0 && length < sizeof folder ? folder : ".\\";
    const unsigned long process = GetCurrentProcessId();
#else
    const char* temp = std::getenv("TMPDIR");
    const std::string base = std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/";
    const unsigned long process = static_cast<unsigned long>(::getpid());
#endif
    return base + "kelvane_registry_" + std::to_string(process) + "_" + std::to_string(++count) + ".reg";
}

bool write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

#if defined(_WIN32)
// The root and the path below it of a full key path.
bool split_key(std::string_view full, HKEY& root, std::string& sub_key) {
    const struct {
        std::string_view name;
        HKEY key;
    } roots[] = {
        {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKEY_USERS", HKEY_USERS},
        {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    };
    for (const auto& r : roots) {
        if (full.substr(0, r.name.size()) == r.name && full.size() > r.name.size() + 1 &&
            full[r.name.size()] == '\\') {
            root = r.key;
            sub_key = std::string(full.substr(r.name.size() + 1));
            return true;
        }
    }
    return false;
}

// Runs the command line and waits for it; its exit code, or -1.
long run(std::string command_line) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    const bool got = GetExitCodeProcess(process.hProcess, &code) != 0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return got ? static_cast<long>(code) : -1;
}
#endif

}  // namespace

registry_installer::registry_installer(std::vector<std::string> owned_keys)
    : owned_keys_(std::move(owned_keys)), path_(unique_file_name()) {
    clear();
}

registry_installer::~registry_installer() {
    clear();
    std::remove(path_.c_str());
}

bool registry_installer::clear() {
    message_.clear();
#if defined(_WIN32)
    for (const std::string& key : owned_keys_) {
        HKEY root = nullptr;
        std::string sub_key;
        if (!split_key(key, root, sub_key)) {
            message_ = "no registry root in " + key;
            return false;
        }
        const LONG status = RegDeleteTreeA(root, sub_key.c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
            message_ = "cannot delete " + key + ": error " + std::to_string(status);
            return false;
        }
    }
#else
    ::unsetenv("KELVANE_REGISTRY");
#endif
    return true;
}

bool registry_installer::install(const std::string& file_text) {
    if (!clear()) return false;
    if (!write_file(path_, file_text)) {
        message_ = "cannot write " + path_;
        return false;
    }
#if defined(_WIN32)
    const long code = run("regedit.exe /S \"" + path_ + "\"");
    if (code != 0) {
        message_ = "regedit /S " + path_ + " ended with " + std::to_string(code);
        return false;
    }
#else
    ::setenv("KELVANE_REGISTRY", path_.c_str(), 1);
#endif
    return true;
}

std::string utf16le(const std::string& latin1) {
    std::string out = "\xFF\xFE";
    for (char c : latin1) {
        out += c;
        out += '\0';
    }
    return out;
}

}  // namespace win32::testing
