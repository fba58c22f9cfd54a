#include "run_program.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace obsconvert_test {
namespace fs = std::filesystem;

namespace {

// The build's paths, made absolute in the test's own directory: on Windows a
// path without a drive means another drive in a program started elsewhere.
fs::path build_path(const char* path) { return fs::absolute(fs::path(path)); }

}  // namespace

program_result run_obsconvert(const std::vector<std::string>& args, const std::string& input, const fs::path& cwd) {
    return run_command(build_path(OBSCONVERT_BINARY).string(), args, input, cwd);
}

scratch_dir::~scratch_dir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + p.string());
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_file(const fs::path& p, const std::string& text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
    if (!f) throw std::runtime_error("cannot write " + p.string());
}

std::vector<std::string> read_lines(const fs::path& p) {
    const std::string text = read_file(p);
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        pos = end + 1;
    }
    return lines;
}

fs::path fixture(const std::string& name) { return build_path(OBSCONVERT_FIXTURES) / name; }
fs::path expected(const std::string& name) { return build_path(OBSCONVERT_EXPECTED) / name; }
fs::path real_data_dir() { return build_path(OBSCONVERT_REAL_DATA); }
fs::path sample_dir() { return build_path(OBSCONVERT_SAMPLE); }

}  // namespace obsconvert_test
