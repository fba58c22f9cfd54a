#include "rinex3_filter.h"

#include <algorithm>
#include <cstring>

#include "conversion_frame.h"
#include "epoch_selection.h"

namespace obsconvert {
namespace {

class rinex3_filter final : public writer_steps {
public:
    explicit rinex3_filter(const conversion_settings& s) : settings_(s), systems_(s.system_list) {}

    bool header_line(const input_line& line, output_file& out) override {
        if (!write_frame_header_record(line, out, settings_)) out.write_passed(line.text());
        return true;
    }

    step_end event(const input_line& line, const epoch_fields& fields, line_reader& in,
                   output_file& out) override {
        out.write_passed(line.text());
        input_line announced;
        for (std::int32_t k = 0; k < fields.count; ++k) {
            if (!in.next(announced)) return step_end::input_ended;
            out.write_passed(announced.text());
        }
        return step_end::complete;
    }

    step_end epoch(const input_line& line, const epoch_fields& fields, line_reader& in,
                   output_file& out) override {
        // The epoch line goes out first with room for the count, which is
        // filled in once the satellite lines are read.
        constexpr std::size_t count_column = 33;
        constexpr std::size_t count_width = 3;
        const std::size_t mark = out.size();
        const std::string_view text = line.trimmed();
        const std::size_t length = std::max(text.size(), count_column + count_width - 1);
        char* p = out.append(length + 2);
        std::memcpy(p, text.data(), text.size());
        std::memset(p + text.size(), ' ', length - text.size());
        p[length] = '\r';
        p[length + 1] = '\n';

        std::int64_t kept = 0;
        input_line satellite;
        for (std::int32_t k = 0; k < fields.count; ++k) {
            if (!in.next(satellite)) {
                out.truncate(mark);
                return step_end::input_ended;
            }
            if (systems_.position(satellite_system_letter(satellite)) != 0) {
                out.write_passed(satellite.text());
                ++kept;
            }
        }
        format_int(out.at(mark + count_column - 1), count_width, kept);
        return step_end::complete;
    }

private:
    const conversion_settings& settings_;
    system_selection systems_;
};

}  // namespace

int filter_rinex3(const conversion_settings& settings, console& io) {
    rinex3_filter writer(settings);
    return run_conversion(settings, writer, io);
}

}  // namespace obsconvert
