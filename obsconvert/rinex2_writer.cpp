#include "rinex2_writer.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "conversion_frame.h"
#include "epoch_selection.h"
#include "errors.h"

namespace obsconvert {
namespace {

struct code_choice {
    char system;
    std::string_view type;
    std::array<std::string_view, 4> codes;
};

// The RINEX 3 codes that may supply each RINEX 2 type; a system or type not
// listed has none. C2 serves only a caller that asks for it.
constexpr code_choice rinex2_code_table[] = {
    {'G', "C1", {"C1C"}},
    {'G', "P1", {"C1W"}},
    {'G', "L1", {"L1C"}},
    {'G', "P2", {"C2P", "C2W"}},
    {'G', "L2", {"L2P", "L2W"}},
    {'G', "C2", {"C2L", "C2X", "C2S"}},
    {'R', "C1", {"C1C"}},
    {'R', "P1", {"C1P"}},
    {'R', "L1", {"L1C"}},
    {'R', "P2", {"C2P", "C2C"}},
    {'R', "L2", {"L2C"}},
    {'C', "P1", {"C2I", "C2X", "C1I", "C1X"}},
    {'C', "L1", {"L2I", "L2X", "L1I", "L1X"}},
    {'C', "P2", {"C7I", "C7X"}},
    {'C', "L2", {"L7I", "L7X"}},
    {'E', "P1", {"C1C", "C1X"}},
    {'E', "L1", {"L1C", "L1X"}},
    {'E', "P2", {"C5Q", "C5X"}},
    {'E', "L2", {"L5Q", "L5X"}},
    {'J', "P1", {"C1C", "C1X", "C1Z"}},
    {'J', "L1", {"L1C", "L1X", "L1Z"}},
    {'J', "P2", {"C2L", "C2X", "C2S"}},
    {'J', "L2", {"L2L", "L2X", "L2S"}},
};

constexpr int max_types = static_cast<int>(obs_types_length / 2);
constexpr int max_positions = static_cast<int>(system_list_length);
constexpr int codes_per_line = 13;
constexpr int types_per_record = 9;
constexpr int satellites_per_line = 12;
constexpr int fields_per_line = 5;
constexpr int field_width = 16;
constexpr std::size_t epoch_head_width = 32;
// Values above this are phases that RINEX 2.11 cannot hold whole.
constexpr double value_limit = 1e9;
constexpr std::int64_t value_limit_millis = 1000000000000LL;

// One RINEX 2 observation field.
struct obs_field {
    bool present = false;
    std::int64_t millis = 0;
    char lli = ' ';
    char ssi = ' ';
};

struct satellite_record {
    char letter = 'G';
    std::int32_t prn = 0;
    std::array<obs_field, max_types> obs;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The two-digit year of RINEX 2.11; what is left out of 0-99 prints as **.
std::int64_t two_digit_year(std::int64_t year) {
    if (year >= 2000) year -= 2000;
    if (year >= 1980) year -= 1900;
    return year;
}

[[noreturn]] void field_error(const input_line& line, std::size_t column, const char* what) {
    throw reading_error("cannot read " + std::string(what) + " (column " + std::to_string(column) + "): \"" +
                        std::string(1, line.column(column)) + "\"");
}

// Observation j of a satellite line: the value with its loss-of-lock
// indicator and signal strength. Of the indicator only bit 0 (lost lock)
// means the same in RINEX 2.11; a value cut down to fit sets it as well.
obs_field read_observation(const input_line& line, int j) {
    const auto first = static_cast<std::size_t>(16 * j - 12);
    const fixed_real v = read_real_columns(line, first, first + 13, 3, "an observation value");
    obs_field f;
    if (v.value == 0.0) return f;
    const char lli = line.column(first + 14);
    const char ssi = line.column(first + 15);
    if (lli != ' ' && !is_digit(lli)) field_error(line, first + 14, "the loss-of-lock indicator");
    if (ssi != ' ' && !is_digit(ssi)) field_error(line, first + 15, "the signal strength");
    const bool reduced = std::fabs(v.value) > value_limit;
    if (reduced && v.exact) {
        f.millis = v.scaled % value_limit_millis;
    } else if (reduced) {
        scale_real(std::fmod(v.value, value_limit), 3, f.millis);
    } else {
        scaled_value(v, 3, f.millis);
    }
    f.present = true;
    f.lli = (lli != ' ' && ((lli - '0') & 1)) || reduced ? '1' : ' ';
    f.ssi = ssi;
    return f;
}

class rinex2_writer final : public writer_steps {
public:
    explicit rinex2_writer(const conversion_settings& s) : settings_(s), systems_(s.system_list) {
        const std::size_t end = s.rinex2_obs_types.find_last_not_of(' ');
        const std::size_t used = end == std::string::npos ? 0 : end + 1;
        type_count_ = std::min(static_cast<int>(used / 2), max_types);
        for (int l = 0; l < type_count_; ++l) {
            types_[static_cast<std::size_t>(l)] = std::string_view(s.rinex2_obs_types).substr(2 * l, 2);
        }
        for (auto& row : obs_column_map_) row.fill(0);
        satellites_.reserve(999);
    }

    bool header_line(const input_line& line, output_file& out) override {
        if (line.label_has("RINEX VERSION / TYPE")) {
            std::string text(line.text());
            if (text.size() < 9) text.resize(9, ' ');
            text.replace(5, 4, "2.11");
            out.write_passed(text);
            return true;
        }
        if (write_frame_header_record(line, out, settings_)) return true;
        if (line.label_has("SYS / # / OBS TYPES")) {
            read_obs_types(line);
            if (!types_header_written_) {
                types_header_written_ = true;
                write_types_record(out);
            }
            return false;
        }
        out.write_passed(line.text());
        return true;
    }

    step_end event(const input_line& line, const epoch_fields& fields, line_reader& in,
                   output_file& out) override {
        constexpr std::int32_t cycle_slip_flag = 6;
        if (fields.flag == cycle_slip_flag) {
            // Satellite lines follow, as for an epoch.
            epoch_fields with_time = fields;
            read_epoch_time(line, with_time);
            return epoch(line, with_time, in, out);
        }
        write_event_line(line, fields, out);
        input_line announced;
        for (std::int32_t k = 0; k < fields.count; ++k) {
            if (!in.next(announced)) return step_end::input_ended;
            out.write_passed(announced.text());
        }
        return step_end::complete;
    }

    step_end epoch(const input_line&, const epoch_fields& fields, line_reader& in, output_file& out) override {
        satellites_.clear();
        input_line line;
        for (std::int32_t k = 0; k < fields.count; ++k) {
            if (!in.next(line)) return step_end::input_ended;
            const char letter = satellite_system_letter(line);
            const int position = systems_.position(letter);
            if (position == 0) continue;
            satellite_record& r = satellites_.emplace_back();
            r.letter = letter;
            r.prn = read_int_columns(line, 2, 3, "the satellite number");
            for (int l = 0; l < type_count_; ++l) {
                const int j = obs_column_map_[static_cast<std::size_t>(l)][static_cast<std::size_t>(position - 1)];
                r.obs[static_cast<std::size_t>(l)] = j > 0 ? read_observation(line, j) : obs_field{};
            }
        }
        write_epoch_record(fields, out);
        for (const satellite_record& r : satellites_) write_observation_records(r, out);
        return step_end::complete;
    }

private:
    // One line of a SYS / # / OBS TYPES record. Continuation lines carry the
    // record's codes 14 and on; the first code in record order that the
    // table allows supplies a type.
    void read_obs_types(const input_line& line) {
        const char letter = line.column(1);
        if (letter != ' ') {
            record_ = obs_types_record{};
            if (systems_.position(letter) == 0) return;
            record_.letter = letter;
            record_.code_count = read_int_columns(line, 5, 6, "the number of observation codes");
        }
        if (record_.letter == ' ') return;
        const int on_line = std::min(codes_per_line, record_.code_count - record_.codes_seen);
        for (int k = 1; k <= on_line; ++k) {
            const int j = record_.codes_seen + k;
            const std::string_view code = line.columns(static_cast<std::size_t>(4 * k + 4),
                                                       static_cast<std::size_t>(4 * k + 6));
            for (int l = 0; l < type_count_; ++l) {
                auto& chosen = record_.chosen[static_cast<std::size_t>(l)];
                if (chosen || !rinex2_code_lists(record_.letter, types_[static_cast<std::size_t>(l)], code)) continue;
                chosen = true;
                for (int s = 1; s <= systems_.size(); ++s) {
                    if (systems_.letter(s) == record_.letter) {
                        obs_column_map_[static_cast<std::size_t>(l)][static_cast<std::size_t>(s - 1)] = j;
                    }
                }
            }
        }
        if (on_line > 0) record_.codes_seen += on_line;
    }

    void write_types_record(output_file& out) const {
        int l = 0;
        do {
            std::string record(80, ' ');
            if (l == 0) format_int(record.data(), 6, type_count_);
            for (int k = 0; k < types_per_record && l < type_count_; ++k, ++l) {
                record.replace(static_cast<std::size_t>(6 * k + 10), 2, types_[static_cast<std::size_t>(l)]);
            }
            record.replace(60, 20, "# / TYPES OF OBSERV ");
            out.write_record(record);
        } while (l < type_count_);
    }

    // Columns 1-32 of an epoch record.
    static void put_epoch_head(char* p, const epoch_fields& f, std::int64_t count) {
        p[0] = ' ';
        format_int_zero_padded(p + 1, 2, two_digit_year(f.year));
        p[3] = ' ';
        format_int(p + 4, 2, f.month);
        p[6] = ' ';
        format_int(p + 7, 2, f.day);
        p[9] = ' ';
        format_int(p + 10, 2, f.hour);
        p[12] = ' ';
        format_int(p + 13, 2, f.minute);
        std::int64_t e7 = 0;
        if (scaled_value(f.second, 7, e7)) {
            format_scaled(p + 15, 11, 7, e7);
        } else {
            fill_asterisks(p + 15, 11);
        }
        format_int(p + 26, 3, f.flag);
        format_int(p + 29, 3, count);
    }

    void write_epoch_record(const epoch_fields& f, output_file& out) const {
        const std::size_t n = satellites_.size();
        std::size_t done = 0;
        do {
            const std::size_t on_line = std::min(n - done, static_cast<std::size_t>(satellites_per_line));
            char* p = out.append(epoch_head_width + 3 * on_line + 2);
            if (done == 0) {
                put_epoch_head(p, f, static_cast<std::int64_t>(n));
            } else {
                std::memset(p, ' ', epoch_head_width);
            }
            char* q = p + epoch_head_width;
            for (std::size_t k = 0; k < on_line; ++k, q += 3) {
                const satellite_record& r = satellites_[done + k];
                q[0] = r.letter;
                format_int(q + 1, 2, r.prn);
            }
            q[0] = '\r';
            q[1] = '\n';
            done += on_line;
        } while (done < n);
    }

    void write_observation_records(const satellite_record& r, output_file& out) const {
        for (int l = 0; l < type_count_; l += fields_per_line) {
            const int on_line = std::min(fields_per_line, type_count_ - l);
            char* p = out.append(static_cast<std::size_t>(on_line * field_width + 2));
            for (int k = 0; k < on_line; ++k, p += field_width) {
                const obs_field& f = r.obs[static_cast<std::size_t>(l + k)];
                if (!f.present) {
                    std::memset(p, ' ', field_width);
                    continue;
                }
                format_scaled(p, 14, 3, f.millis);
                p[14] = f.lli;
                p[15] = f.ssi;
            }
            p[0] = '\r';
            p[1] = '\n';
        }
    }

    // An event in the RINEX 2.11 layout: an epoch record head with the
    // input's date and time where it has them, the flag and the number of
    // lines that follow, and no satellites.
    static void write_event_line(const input_line& line, const epoch_fields& fields, output_file& out) {
        char* p = out.append(epoch_head_width + 2);
        std::memset(p, ' ', epoch_head_width);
        if (!blank(line.columns(3, 6))) {
            format_int_zero_padded(p + 1, 2, two_digit_year(read_int_columns(line, 3, 6, "the year")));
        }
        struct field {
            std::size_t first, last, at;
            const char* what;
        };
        static constexpr field fields_2[] = {
            {8, 9, 4, "the month"}, {11, 12, 7, "the day"}, {14, 15, 10, "the hour"}, {17, 18, 13, "the minute"}};
        for (const field& f : fields_2) {
            if (!blank(line.columns(f.first, f.last))) {
                format_int(p + f.at, 2, read_int_columns(line, f.first, f.last, f.what));
            }
        }
        if (!blank(line.columns(19, 29))) {
            const fixed_real second = read_real_columns(line, 19, 29, 7, "the second");
            std::int64_t e7 = 0;
            if (scaled_value(second, 7, e7)) {
                format_scaled(p + 15, 11, 7, e7);
            } else {
                fill_asterisks(p + 15, 11);
            }
        }
        format_int(p + 26, 3, fields.flag);
        format_int(p + 29, 3, fields.count);
        p[epoch_head_width] = '\r';
        p[epoch_head_width + 1] = '\n';
    }

    struct obs_types_record {
        char letter = ' ';  // blank: no record of a selected system is open
        std::int32_t code_count = 0;
        std::int32_t codes_seen = 0;
        std::array<bool, max_types> chosen{};
    };

    const conversion_settings& settings_;
    system_selection systems_;
    int type_count_ = 0;
    std::array<std::string_view, max_types> types_{};
    // (type, system position) -> 1-based code number in its system's record.
    std::array<std::array<std::int32_t, max_positions>, max_types> obs_column_map_{};
    bool types_header_written_ = false;
    obs_types_record record_;
    std::vector<satellite_record> satellites_;
};

}  // namespace

bool rinex2_code_lists(char system, std::string_view rinex2_type, std::string_view rinex3_code) {
    for (const code_choice& c : rinex2_code_table) {
        if (c.system != system || c.type != rinex2_type) continue;
        for (const std::string_view code : c.codes) {
            if (!code.empty() && code == rinex3_code) return true;
        }
    }
    return false;
}

int convert_rinex3_to_rinex2(const conversion_settings& settings, console& io) {
    rinex2_writer writer(settings);
    return run_conversion(settings, writer, io);
}

}  // namespace obsconvert
