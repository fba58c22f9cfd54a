// What both writers share in choosing epochs and satellites, and the two
// header records whose meaning the choice changes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "conversion_settings.h"
#include "input_line.h"

namespace obsconvert {

// Whether an epoch lies on the interval, counting seconds from the start of
// its hour: an interval that divides 3600 thins as usual, and one of 3600 or
// more keeps the full hours. The tolerance allows for receiver clocks that
// are not steered to whole seconds.
bool epoch_on_interval(std::int32_t minute, double second, double interval, double tolerance);

// The time window of the start and end epochs. An epoch is placed against
// the bounds in force by its modified Julian date; one exactly on a bound is
// inside. All three dates come from calendar_to_mjd, so that exactness holds
// only where a double holds no excess precision (on 32-bit x86, SSE2
// arithmetic, not the x87 unit).
class time_window {
public:
    enum class place { before_start, inside, after_end };

    time_window(const epoch_values& start_epoch, const epoch_values& end_epoch);

    place locate(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour, std::int32_t minute,
                 double second) const;

private:
    bool start_in_force_;
    bool end_in_force_;
    double start_mjd_;
    double end_mjd_;
};

// Column 1 of a satellite line; a blank stands for G.
char satellite_system_letter(const input_line& satellite_line);

// The selected systems: the characters of system_list up to its last
// non-blank one, compared exactly (case matters, a blank inside counts).
class system_selection {
public:
    explicit system_selection(std::string_view system_list);

    // The 1-based position of the letter's first occurrence, 0 when the
    // system is not selected.
    int position(char letter) const { return positions_[static_cast<unsigned char>(letter)]; }
    // The number of positions, repeated letters included.
    int size() const { return size_; }
    // The letter at a 1-based position.
    char letter(int position) const { return list_[static_cast<std::size_t>(position - 1)]; }

private:
    std::array<std::uint8_t, 256> positions_{};
    std::string list_;
    int size_ = 0;
};

// INTERVAL: with an interval above 0, columns 1-10 take it with 3 decimals;
// otherwise the line stays as read.
std::string rewrite_interval_record(std::string_view line, double interval);

// TIME OF FIRST OBS: the first epoch the output can hold. That is the later
// of the record's epoch and the start epoch (when in force), brought up to
// the next instant on the interval (when above 0) unless epoch_on_interval
// keeps it as it stands, all carries going through to the date. When that is the record's own
// epoch the line stays as read; otherwise date and time are written in
// columns 1-43 and the rest (the time system) stays. Throws reading_error
// when the record's first six numbers cannot be read.
std::string rewrite_time_of_first_obs(std::string_view line, const epoch_values& start_epoch,
                                      double interval, double tolerance);

}  // namespace obsconvert
