// The conversion frame that both writers run: existence check, opening,
// header pass and data pass with the choice of epochs. A writer plugs in at
// three points: each header line, each event record and each kept epoch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "columns.h"
#include "conversion_settings.h"
#include "front_end.h"
#include "input_line.h"
#include "line_reader.h"
#include "output_file.h"

namespace obsconvert {

// The fields of an epoch or event line. For an event line the frame reads
// only the flag and the count.
struct epoch_fields {
    std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
    fixed_real second;  // 7 decimals
    std::int32_t flag = 0;
    // Satellite lines that follow (flags 0 and 1) or lines the event
    // announces (flags 2 and up).
    std::int32_t count = 0;
};

enum class step_end { complete, input_ended };

class writer_steps {
public:
    virtual ~writer_steps() = default;

    // Writes one header line, as read or rewritten, or consumes it; returns
    // false when the line was consumed.
    virtual bool header_line(const input_line& line, output_file& out) = 0;
    // An event record: the event line, then `count` lines the step reads.
    virtual step_end event(const input_line& line, const epoch_fields& fields, line_reader& in,
                           output_file& out) = 0;
    // A kept epoch: the epoch line, then `count` satellite lines the step
    // reads. An epoch the input ends in must leave nothing in the output.
    virtual step_end epoch(const input_line& line, const epoch_fields& fields, line_reader& in,
                           output_file& out) = 0;
};

// Runs a whole conversion and returns the exit status. Diagnostics go to
// io.err; the existence check talks on io.out and io.in. On a reading error
// the output keeps every record group completed before it.
int run_conversion(const conversion_settings& settings, writer_steps& writer, console& io);

// Writes INTERVAL and TIME OF FIRST OBS lines, rewritten for the settings,
// testing for them in that order; returns false for any other line.
bool write_frame_header_record(const input_line& line, output_file& out, const conversion_settings& settings);

// Fields of fixed columns; they throw reading_error naming `what`.
std::int32_t read_int_columns(const input_line& line, std::size_t first, std::size_t last, const char* what);
fixed_real read_real_columns(const input_line& line, std::size_t first, std::size_t last, int decimals,
                             const char* what);
// Year to second of an epoch line, into `fields`.
void read_epoch_time(const input_line& line, epoch_fields& fields);

}  // namespace obsconvert
