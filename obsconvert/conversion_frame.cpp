#include "conversion_frame.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>
#include <system_error>

#include "epoch_selection.h"
#include "errors.h"

namespace obsconvert {
namespace {

std::string columns_text(std::size_t first, std::size_t last) {
    return first == last ? "column " + std::to_string(first)
                         : "columns " + std::to_string(first) + "-" + std::to_string(last);
}

[[noreturn]] void throw_field_error(const input_line& line, std::size_t first, std::size_t last,
                                    const char* what) {
    throw reading_error("cannot read " + std::string(what) + " (" + columns_text(first, last) + "): \"" +
                        std::string(line.columns(first, last)) + "\"");
}

bool skip_lines(line_reader& in, std::int32_t count) {
    input_line line;
    for (std::int32_t k = 0; k < count; ++k) {
        if (!in.next(line)) return false;
    }
    return true;
}

void header_pass(line_reader& in, output_file& out, writer_steps& writer) {
    input_line line;
    for (;;) {
        out.flush_if_full();
        if (!in.next(line)) {
            throw reading_error("the file ends before END OF HEADER");
        }
        if (writer.header_line(line, out) && line.label_has("END OF HEADER")) return;
    }
}

void data_pass(line_reader& in, output_file& out, writer_steps& writer, const conversion_settings& s,
               const time_window& window) {
    const double interval = s.decimation_interval;
    input_line line;
    for (;;) {
        out.flush_if_full();
        if (!in.next(line)) return;
        if (line.contains("COMMENT") || line.is_blank() || line.contains("SECONDS")) {
            out.write_passed(line.text());
            continue;
        }
        epoch_fields fields;
        fields.flag = read_int_columns(line, 32, 32, "the epoch flag");
        fields.count = read_int_columns(line, 33, 35, "the number of satellites or records");
        // A step that fails half way leaves no half record group behind.
        const std::size_t mark = out.size();
        try {
            if (fields.flag >= 2) {
                if (writer.event(line, fields, in, out) == step_end::input_ended) return;
                continue;
            }
            read_epoch_time(line, fields);
            if (interval > 0.0 && !epoch_on_interval(fields.minute, fields.second.value, interval,
                                                     s.clock_tolerance)) {
                if (!skip_lines(in, fields.count)) return;
                continue;
            }
            const time_window::place place = window.locate(fields.year, fields.month, fields.day, fields.hour,
                                                           fields.minute, fields.second.value);
            if (place == time_window::place::before_start) {
                if (!skip_lines(in, fields.count)) return;
                continue;
            }
            if (place == time_window::place::after_end) return;
            if (writer.epoch(line, fields, in, out) == step_end::input_ended) return;
        } catch (...) {
            out.truncate(mark);
            throw;
        }
    }
}

void report(console& io, const std::string& message) { io.err << "obsconvert: " << message << std::endl; }

// Closes the output after a failure; a failing close adds its own diagnostic.
void close_after_failure(output_file& out, console& io) {
    try {
        out.close();
    } catch (const io_error& e) {
        report(io, e.what());
    }
}

}  // namespace

std::int32_t read_int_columns(const input_line& line, std::size_t first, std::size_t last, const char* what) {
    std::int32_t v = 0;
    if (!parse_fixed_int(line.columns(first, last), v)) throw_field_error(line, first, last, what);
    return v;
}

fixed_real read_real_columns(const input_line& line, std::size_t first, std::size_t last, int decimals,
                             const char* what) {
    fixed_real v;
    if (!parse_fixed_real(line.columns(first, last), decimals, v)) throw_field_error(line, first, last, what);
    return v;
}

void read_epoch_time(const input_line& line, epoch_fields& f) {
    f.year = read_int_columns(line, 3, 6, "the year");
    f.month = read_int_columns(line, 8, 9, "the month");
    f.day = read_int_columns(line, 11, 12, "the day");
    f.hour = read_int_columns(line, 14, 15, "the hour");
    f.minute = read_int_columns(line, 17, 18, "the minute");
    f.second = read_real_columns(line, 19, 29, 7, "the second");
}

bool write_frame_header_record(const input_line& line, output_file& out, const conversion_settings& s) {
    if (line.label_has("INTERVAL")) {
        out.write_passed(rewrite_interval_record(line.text(), s.decimation_interval));
        return true;
    }
    if (line.label_has("TIME OF FIRST OBS")) {
        out.write_passed(
            rewrite_time_of_first_obs(line.text(), s.start_epoch, s.decimation_interval, s.clock_tolerance));
        return true;
    }
    return false;
}

int run_conversion(const conversion_settings& s, writer_steps& writer, console& io) {
    namespace fs = std::filesystem;
    const std::string& input_name = s.input_path;

    std::error_code ec;
    const fs::file_status status = fs::status(input_name, ec);
    const bool missing = status.type() == fs::file_type::not_found ||
                         (ec && (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory));
    if (missing || input_name.empty()) {
        io.out << " RINEX3 file: \"" << input_name << "\" doesn't exist!" << std::endl;
        std::string enter;
        std::getline(io.in, enter);
        return exit_success;
    }
    if (fs::is_directory(status)) {
        report(io, "cannot open " + input_name + ": " + std::strerror(EISDIR));
        return exit_conversion_failed;
    }
    if (s.output_path.empty()) {
        report(io, "no output file given (-output)");
        return exit_bad_settings;
    }
    file_handle input(std::fopen(input_name.c_str(), "rb"));
    if (!input) {
        report(io, "cannot open " + input_name + ": " + std::strerror(errno));
        return exit_conversion_failed;
    }
    // Opening the output replaces it, so it must not be the input itself.
    if (fs::equivalent(input_name, s.output_path, ec) && !ec) {
        report(io, "the output file " + s.output_path + " is the input file");
        return exit_bad_settings;
    }
    file_handle output(std::fopen(s.output_path.c_str(), "wb"));
    if (!output) {
        report(io, "cannot create " + s.output_path + ": " + std::strerror(errno));
        return exit_conversion_failed;
    }

    line_reader in(std::move(input), input_name);
    output_file out(std::move(output), s.output_path);
    const time_window window(s.start_epoch, s.end_epoch);

    try {
        header_pass(in, out, writer);
        data_pass(in, out, writer, s, window);
        out.close();
        return exit_success;
    } catch (const reading_error& e) {
        report(io, in.name() + ":" + std::to_string(in.line_number()) + ": " + e.what());
        close_after_failure(out, io);
    } catch (const io_error& e) {
        report(io, e.what());
        close_after_failure(out, io);
    }
    return exit_conversion_failed;
}

}  // namespace obsconvert
