// The program on real receiver files, when they are beside the source tree.
// Each output is checked against a model of the input built here, line by
// line, rather than against a stored copy: the files are not ours to copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "run_program.h"

namespace obsconvert_test {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> real_files() {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(real_data_dir(), ec)) return files;
    for (const auto& entry : fs::directory_iterator(real_data_dir())) {
        if (!entry.is_regular_file()) continue;
        // Observation files of version 3 only (the folder also holds notes).
        const std::vector<std::string> head = read_lines(entry.path());
        if (!head.empty() && head[0].size() >= 80 && head[0].substr(60).find("RINEX VERSION") == 0 &&
            head[0][5] == '3') {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

#define SKIP_WITHOUT_REAL_FILES(files)                                                        \
    if ((files).empty()) {                                                                    \
        std::printf("[  SKIPPED ] no real receiver files in %s\n", real_data_dir().string().c_str()); \
        GTEST_SKIP() << "no real receiver files in " << real_data_dir();                      \
    }

std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string cols(const std::string& line, std::size_t first, std::size_t last) {
    if (first > line.size()) return std::string(last - first + 1, ' ');
    std::string r = line.substr(first - 1, last - first + 1);
    r.resize(last - first + 1, ' ');
    return r;
}

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }
bool is_data_passthrough(const std::string& line) {
    const std::string tested = line.substr(0, 400);
    return blank(tested) || tested.find("COMMENT") != std::string::npos ||
           tested.find("SECONDS") != std::string::npos;
}
int number(const std::string& s) { return std::atoi(s.c_str()); }
bool selected(char letter) { return std::string("GRCEJ").find(letter == ' ' ? 'G' : letter) != std::string::npos; }

program_result convert(const fs::path& in, const fs::path& out, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"-input", in.string(), "-output", out.string()};
    args.insert(args.end(), more.begin(), more.end());
    return run_obsconvert(args);
}

TEST(RealFiles, FilterWithDefaultsKeepsEveryLineButOtherSystems) {
    const std::vector<fs::path> files = real_files();
    SKIP_WITHOUT_REAL_FILES(files);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        scratch_dir dir;
        const program_result r = convert(file, dir / "out.rnx");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> in = read_lines(file);
        std::vector<std::string> want;
        std::size_t k = 0;
        for (; k < in.size(); ++k) {
            want.push_back(trimmed(in[k]));
            if (cols(in[k], 61, 80).find("END OF HEADER") != std::string::npos) break;
        }
        for (++k; k < in.size(); ++k) {
            const std::string& line = in[k];
            if (is_data_passthrough(line)) {
                want.push_back(trimmed(line));
                continue;
            }
            const int flag = number(cols(line, 32, 32));
            const int count = number(cols(line, 33, 35));
            if (flag >= 2) {
                for (int n = 0; n <= count && k < in.size(); ++n, ++k) want.push_back(trimmed(in[k]));
                --k;
                continue;
            }
            std::vector<std::string> kept;
            for (int n = 1; n <= count && k + n < in.size(); ++n) {
                if (selected(in[k + n][0])) kept.push_back(trimmed(in[k + n]));
            }
            std::string epoch = line;
            if (epoch.size() < 35) epoch.resize(35, ' ');
            char c[8];
            std::snprintf(c, sizeof c, "%3d", static_cast<int>(kept.size()));
            epoch.replace(32, 3, c);
            want.push_back(trimmed(epoch));
            want.insert(want.end(), kept.begin(), kept.end());
            k += static_cast<std::size_t>(count);
        }
        const std::vector<std::string> got = read_lines(dir / "out.rnx");
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t n = 0; n < got.size(); ++n) ASSERT_EQ(got[n], want[n]) << "output line " << n + 1;
        EXPECT_EQ(read_file(dir / "out.rnx").find("\n\n"), std::string::npos) << "every line ends in CR LF";
    }
}

// The RINEX 3 codes that may give each RINEX 2 type, in output order
// C1 P1 P2 L1 L2, written out again here so that the test does not lean on
// the program's own table.
const std::map<char, std::array<std::vector<std::string>, 5>> code_table = {
    {'G', {{{"C1C"}, {"C1W"}, {"C2P", "C2W"}, {"L1C"}, {"L2P", "L2W"}}}},
    {'R', {{{"C1C"}, {"C1P"}, {"C2P", "C2C"}, {"L1C"}, {"L2C"}}}},
    {'C', {{{}, {"C2I", "C2X", "C1I", "C1X"}, {"C7I", "C7X"}, {"L2I", "L2X", "L1I", "L1X"}, {"L7I", "L7X"}}}},
    {'E', {{{}, {"C1C", "C1X"}, {"C5Q", "C5X"}, {"L1C", "L1X"}, {"L5Q", "L5X"}}}},
    {'J', {{{}, {"C1C", "C1X", "C1Z"}, {"C2L", "C2X", "C2S"}, {"L1C", "L1X", "L1Z"}, {"L2L", "L2X", "L2S"}}}},
};

// Per system, the observation number (1-based, 0 for none) of each type.
std::map<char, std::array<int, 5>> chosen_codes(const std::vector<std::string>& header) {
    std::map<char, std::vector<std::string>> codes;
    char current = ' ';
    for (const std::string& line : header) {
        if (cols(line, 61, 80).find("SYS / # / OBS TYPES") == std::string::npos) continue;
        if (line[0] != ' ') current = line[0];
        for (std::size_t j = 1; j <= 13; ++j) {
            const std::string code = cols(line, 4 * j + 4, 4 * j + 6);
            if (!blank(code)) codes[current].push_back(code);
        }
    }
    std::map<char, std::array<int, 5>> chosen;
    for (const auto& [letter, list] : codes) {
        std::array<int, 5> c{};
        const auto t = code_table.find(letter);
        for (int type = 0; type < 5 && t != code_table.end(); ++type) {
            for (std::size_t j = 0; j < list.size() && c[type] == 0; ++j) {
                const auto& allowed = t->second[static_cast<std::size_t>(type)];
                if (std::find(allowed.begin(), allowed.end(), list[j]) != allowed.end()) {
                    c[type] = static_cast<int>(j) + 1;
                }
            }
        }
        chosen[letter] = c;
    }
    return chosen;
}

// Compares one RINEX 2.11 field with the input observation it comes from.
void expect_field(const std::string& field, const std::string& sat_line, int j, const std::string& where) {
    const std::string value = j > 0 ? cols(sat_line, 16 * j - 12, 16 * j + 1) : std::string(14, ' ');
    const double v = blank(value) ? 0.0 : std::strtod(value.c_str(), nullptr);
    if (v == 0.0) {
        EXPECT_TRUE(blank(field)) << where << ": \"" << field << "\"";
        return;
    }
    const bool reduced = std::fabs(v) > 1e9;
    const double want = reduced ? std::fmod(v, 1e9) : v;
    EXPECT_NEAR(std::strtod(field.substr(0, 14).c_str(), nullptr), want, 0.0006) << where;
    const char lli = cols(sat_line, 16 * j + 2, 16 * j + 2)[0];
    const bool lost = lli >= '0' && lli <= '9' && ((lli - '0') & 1);
    EXPECT_EQ(field[14], lost || reduced ? '1' : ' ') << where;
    EXPECT_EQ(field[15], cols(sat_line, 16 * j + 3, 16 * j + 3)[0]) << where;
}

TEST(RealFiles, Rinex2OutputIsWellFormedAndCarriesTheChosenCodes) {
    const std::vector<fs::path> files = real_files();
    SKIP_WITHOUT_REAL_FILES(files);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        scratch_dir dir;
        const program_result r = convert(file, dir / "out.rnx", {"-rinex2", "y"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> in = read_lines(file);
        const std::vector<std::string> out = read_lines(dir / "out.rnx");
        for (std::size_t n = 0; n < out.size(); ++n) ASSERT_LE(out[n].size(), 80u) << "output line " << n + 1;

        std::size_t i = 0;
        while (i < in.size() && cols(in[i], 61, 80).find("END OF HEADER") == std::string::npos) ++i;
        ASSERT_LT(i, in.size());
        const auto chosen = chosen_codes(std::vector<std::string>(in.begin(), in.begin() + static_cast<long>(i)));
        std::size_t o = 0;
        while (o < out.size() && cols(out[o], 61, 80).find("END OF HEADER") == std::string::npos) ++o;
        ASSERT_LT(o, out.size());
        EXPECT_EQ(cols(out[0], 6, 9), "2.11");
        EXPECT_NE(std::find(out.begin(), out.begin() + static_cast<long>(o),
                            "     5    C1    P1    P2    L1    L2                        # / TYPES OF OBSERV "),
                  out.begin() + static_cast<long>(o));

        for (++i, ++o; i < in.size(); ++i) {
            const std::string& line = in[i];
            ASSERT_LT(o, out.size()) << "input line " << i + 1;
            if (is_data_passthrough(line)) {
                EXPECT_EQ(out[o++], trimmed(line));
                continue;
            }
            const int flag = number(cols(line, 32, 32));
            const int count = number(cols(line, 33, 35));
            ASSERT_LT(i + static_cast<std::size_t>(count), in.size()) << "input line " << i + 1;
            const std::string head = out[o];
            EXPECT_EQ(number(cols(head, 27, 29)), flag) << "output line " << o + 1;
            if (flag >= 2 && flag != 6) {
                ASSERT_LT(o + static_cast<std::size_t>(count), out.size()) << "output line " << o + 1;
                EXPECT_EQ(number(cols(head, 30, 32)), count) << "output line " << o + 1;
                EXPECT_EQ(head.size(), 32u);
                for (int n = 1; n <= count; ++n) EXPECT_EQ(out[o + static_cast<std::size_t>(n)], trimmed(in[i + n]));
                i += static_cast<std::size_t>(count);
                o += static_cast<std::size_t>(count) + 1;
                continue;
            }
            std::vector<std::string> kept;
            for (int n = 1; n <= count; ++n) {
                if (selected(in[i + n][0])) kept.push_back(in[i + n]);
            }
            i += static_cast<std::size_t>(count);
            const int listed = number(cols(head, 30, 32));
            ASSERT_EQ(listed, static_cast<int>(kept.size())) << "output line " << o + 1;
            // The satellite list, 12 a line, then one observation line each.
            std::vector<std::string> list;
            for (int n = 0; n < listed; ++n) {
                if (n > 0 && n % 12 == 0) {
                    ++o;
                    ASSERT_LT(o, out.size());
                    EXPECT_TRUE(blank(cols(out[o], 1, 32)));
                }
                list.push_back(cols(out[o], 33 + 3 * static_cast<std::size_t>(n % 12),
                                    35 + 3 * static_cast<std::size_t>(n % 12)));
            }
            ++o;
            for (std::size_t n = 0; n < kept.size(); ++n, ++o) {
                const std::string& sat = kept[n];
                const char letter = sat[0] == ' ' ? 'G' : sat[0];
                const std::string prn = cols(sat, 2, 3);
                EXPECT_EQ(list[n], std::string(1, letter) + (prn[0] == '0' ? " " + prn.substr(1) : prn));
                ASSERT_LT(o, out.size());
                const std::string fields = cols(out[o], 1, 80);
                const auto c = chosen.find(letter);
                for (int t = 0; t < 5; ++t) {
                    const int j = c == chosen.end() ? 0 : c->second[static_cast<std::size_t>(t)];
                    expect_field(fields.substr(16 * static_cast<std::size_t>(t), 16), sat, j,
                                 "output line " + std::to_string(o + 1) + " field " + std::to_string(t + 1));
                }
            }
        }
        EXPECT_EQ(o, out.size());
    }
}

TEST(RealFiles, ConvbinReadsTheRinex2Output) {
    const std::vector<fs::path> files = real_files();
    SKIP_WITHOUT_REAL_FILES(files);
    if (!on_path("convbin")) {
        std::printf("[  SKIPPED ] convbin is not installed\n");
        GTEST_SKIP() << "convbin is not installed";
    }
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        scratch_dir dir;
        const program_result r = convert(file, dir / "out.obs", {"-rinex2", "y"});
        ASSERT_EQ(r.status, 0) << r.err;
        // Read back and written again as RINEX 2.11: it must find every epoch
        // that holds satellites (it leaves out empty ones), at the same time.
        const program_result c = run_command(
            "convbin", {"-r", "rinex", "-v", "2.11", "-o", (dir / "again.obs").string(), (dir / "out.obs").string()});
        ASSERT_EQ(c.status, 0) << c.err;
        auto epochs = [](const fs::path& p) {
            std::vector<std::string> times;
            bool header = true;
            for (const std::string& line : read_lines(p)) {
                if (header) {
                    header = line.find("END OF HEADER") == std::string::npos;
                    continue;
                }
                int y = 0, mo = 0, d = 0, h = 0, mi = 0, flag = -1, n = 0;
                double sec = 0.0;
                if (line.size() < 32 || line[0] != ' ' || line[1] == ' ' ||
                    std::sscanf(line.substr(0, 32).c_str(), "%d %d %d %d %d %lf %1d%3d", &y, &mo, &d, &h, &mi, &sec,
                                &flag, &n) != 8 ||
                    flag != 0 || n == 0) {
                    continue;
                }
                char key[64];
                std::snprintf(key, sizeof key, "%02d-%02d-%02d %02d:%02d:%010.7f", y, mo, d, h, mi, sec);
                times.push_back(key);
            }
            return times;
        };
        EXPECT_EQ(epochs(dir / "again.obs"), epochs(dir / "out.obs"));
    }
}

}  // namespace
}  // namespace obsconvert_test
