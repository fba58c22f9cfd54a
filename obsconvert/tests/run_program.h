// Runs the obsconvert program as a user would, for the end-to-end tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace obsconvert_test {

struct program_result {
    int status = -1;  // exit status; -1 when the program did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the program with the arguments and the text as standard input (then
// closed), in the directory `cwd` (the current one when empty).
program_result run_obsconvert(const std::vector<std::string>& args, const std::string& input = "",
                              const std::filesystem::path& cwd = {});

// Runs any program found by path, the same way.
program_result run_command(const std::string& program, const std::vector<std::string>& args,
                           const std::string& input = "", const std::filesystem::path& cwd = {});

// A fresh directory, removed with everything in it at the end of the scope.
class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::string& text);

// The file's lines without their line ends (LF, or CR LF).
std::vector<std::string> read_lines(const std::filesystem::path& p);

std::filesystem::path fixture(const std::string& name);
std::filesystem::path expected(const std::string& name);
// Where the real receiver files are, if they are beside the source tree.
std::filesystem::path real_data_dir();
std::filesystem::path sample_dir();

// Whether a program of that name is on the PATH.
bool on_path(const std::string& program);

// The text as the program's console streams carry it: on Windows, where they
// are in text mode, each LF comes out as CR LF.
std::string console_text(std::string_view text);

}  // namespace obsconvert_test
