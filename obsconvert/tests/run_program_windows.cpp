#include "run_program.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace obsconvert_test {
namespace fs = std::filesystem;

namespace {

std::string last_error_text(const char* what) {
    return std::string(what) + " failed with error " + std::to_string(::GetLastError());
}

class handle {
public:
    handle() = default;
    explicit handle(HANDLE h) : h_(h) {}
    ~handle() { close(); }
    handle(const handle&) = delete;
    handle& operator=(const handle&) = delete;
    HANDLE get() const { return h_; }
    HANDLE* out() { return &h_; }
    void close() {
        if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_ = nullptr;
};

// A pipe whose one end the child inherits; the parent's end stays its own.
struct pipe_pair {
    handle read, write;
    explicit pipe_pair(bool child_reads) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (!::CreatePipe(read.out(), write.out(), &inherit, 0)) throw std::runtime_error(last_error_text("CreatePipe"));
        HANDLE parent_end = child_reads ? write.get() : read.get();
        if (!::SetHandleInformation(parent_end, HANDLE_FLAG_INHERIT, 0)) {
            throw std::runtime_error(last_error_text("SetHandleInformation"));
        }
    }
};

// One argument as the C runtime's command-line parser reads it back.
std::string quoted(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
    std::string r = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes double only in front of a quote, which is escaped.
        r.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        r.push_back(c);
    }
    r.append(2 * backslashes, '\\');
    r.push_back('"');
    return r;
}

void drain(HANDLE from, std::string& sink) {
    char buf[65536];
    DWORD got = 0;
    while (::ReadFile(from, buf, sizeof buf, &got, nullptr) && got > 0) sink.append(buf, got);
}

}  // namespace

program_result run_command(const std::string& program, const std::vector<std::string>& args,
                           const std::string& input, const fs::path& cwd) {
    pipe_pair in(true), out(false), err(false);
    std::string command_line = quoted(program);
    for (const std::string& a : args) command_line += " " + quoted(a);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.read.get();
    startup.hStdOutput = out.write.get();
    startup.hStdError = err.write.get();
    PROCESS_INFORMATION process{};
    const std::string directory = cwd.empty() ? std::string() : cwd.string();
    if (!::CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          directory.empty() ? nullptr : directory.c_str(), &startup, &process)) {
        throw std::runtime_error("cannot start " + program + ": " + last_error_text("CreateProcess"));
    }
    handle child(process.hProcess);
    ::CloseHandle(process.hThread);
    // Only the child holds these now, so the pipes end when it does.
    in.read.close();
    out.write.close();
    err.write.close();

    program_result result;
    std::thread feeder([&] {
        std::size_t written = 0;
        while (written < input.size()) {
            DWORD put = 0;
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(input.size() - written, 65536));
            // A program that ends before reading all of its input breaks the pipe.
            if (!::WriteFile(in.write.get(), input.data() + written, chunk, &put, nullptr)) break;
            written += put;
        }
        in.write.close();
    });
    std::thread errors([&] { drain(err.read.get(), result.err); });
    drain(out.read.get(), result.out);
    errors.join();
    feeder.join();

    ::WaitForSingleObject(child.get(), INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(child.get(), &code);
    // Codes from 0xC0000000 up are exceptions that ended the program.
    result.status = code >= 0xC0000000u ? -1 : static_cast<int>(code);
    return result;
}

scratch_dir::scratch_dir() {
    static std::atomic<unsigned> made{0};
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate = base / ("obsconvert-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                           std::to_string(made++) + "-" + std::to_string(::GetTickCount()));
        if (fs::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a scratch directory in " + base.string());
}

bool on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::stringstream dirs(path);
    std::string dir;
    std::error_code ec;
    while (std::getline(dirs, dir, ';')) {
        if (!dir.empty() && fs::is_regular_file(fs::path(dir) / (program + ".exe"), ec)) return true;
    }
    return false;
}

std::string console_text(std::string_view text) {
    std::string r;
    for (const char c : text) {
        if (c == '\n') r.push_back('\r');
        r.push_back(c);
    }
    return r;
}

}  // namespace obsconvert_test
