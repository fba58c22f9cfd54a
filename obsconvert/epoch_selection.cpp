#include "epoch_selection.h"

#include <cfloat>
#include <cmath>

#include "calendar.h"
#include "columns.h"
#include "errors.h"
#include "freeform.h"

// The window's bounds and its epochs are dates computed apart; excess
// precision in one of them (kept in an x87 register) moves an epoch off its
// bound.
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error "obsconvert needs double arithmetic without excess precision (32-bit x86: -msse2 -mfpmath=sse)"
#endif

namespace obsconvert {

bool epoch_on_interval(std::int32_t minute, double second, double interval, double tolerance) {
    const double t = 60.0 * minute + second + tolerance;
    const double r = std::fmod(t, interval);
    return std::fabs(r) <= 2.0 * tolerance + 0.001;
}

namespace {

double epoch_mjd(const epoch_values& e) {
    return calendar_to_mjd(static_cast<std::int16_t>(e[0]), static_cast<std::int16_t>(e[1]), e[2], e[3], e[4],
                           static_cast<double>(e[5]));
}

}  // namespace

time_window::time_window(const epoch_values& start_epoch, const epoch_values& end_epoch)
    : start_in_force_(epoch_in_force(start_epoch)),
      end_in_force_(epoch_in_force(end_epoch)),
      start_mjd_(epoch_mjd(start_epoch)),
      end_mjd_(epoch_mjd(end_epoch)) {}

time_window::place time_window::locate(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
                                       std::int32_t minute, double second) const {
    const double mjd = calendar_to_mjd(static_cast<std::int16_t>(year), static_cast<std::int16_t>(month), day, hour,
                                       minute, second);
    if (start_in_force_ && mjd < start_mjd_) return place::before_start;
    if (end_in_force_ && mjd > end_mjd_) return place::after_end;
    return place::inside;
}

char satellite_system_letter(const input_line& satellite_line) {
    const char c = satellite_line.column(1);
    return c == ' ' ? 'G' : c;
}

system_selection::system_selection(std::string_view system_list) {
    const std::size_t end = system_list.find_last_not_of(' ');
    list_ = end == std::string_view::npos ? std::string() : std::string(system_list.substr(0, end + 1));
    size_ = static_cast<int>(list_.size());
    for (int k = size_; k >= 1; --k) {
        positions_[static_cast<unsigned char>(list_[static_cast<std::size_t>(k - 1)])] =
            static_cast<std::uint8_t>(k);
    }
}

std::string rewrite_interval_record(std::string_view line, double interval) {
    std::string out(line);
    if (!(interval > 0.0)) return out;
    if (out.size() < 10) out.resize(10, ' ');
    format_real(out.data(), 10, 3, interval);
    return out;
}

namespace {

// Half the resolution of a RINEX time.
constexpr double time_epsilon = 5e-8;

struct first_obs {
    std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0.0;
};

first_obs read_first_obs(std::string_view text) {
    first_obs r;
    freeform_reader reader(text);
    std::int32_t* whole[5] = {&r.year, &r.month, &r.day, &r.hour, &r.minute};
    static constexpr const char* names[6] = {"year", "month", "day", "hour", "minute", "second"};
    for (int k = 0; k < 6; ++k) {
        freeform_status st;
        try {
            st = k < 5 ? reader.read_integer(*whole[k]) : reader.read_real(r.second);
        } catch (const freeform_error& e) {
            throw reading_error(std::string("cannot read the ") + names[k] + " of TIME OF FIRST OBS: \"" +
                                e.what() + "\"");
        }
        if (st == freeform_status::slash) break;
        if (st == freeform_status::end_of_text) {
            throw reading_error("TIME OF FIRST OBS holds fewer than six numbers");
        }
    }
    return r;
}

// The instant itself when it is on the interval, else the next one: the next
// multiple of the interval from the start of the hour, or the next full hour.
civil_epoch next_on_interval(civil_epoch e, double interval) {
    e = normalized(e);
    if (!std::isfinite(e.second) || e.second >= 60.0) return e;
    const double t = 60.0 * static_cast<double>(e.minute) + e.second;
    double next;
    if (interval >= 3600.0) {
        next = t > time_epsilon ? 3600.0 : t;
    } else {
        const double q = t / interval;
        if (!(q < 1e15)) return e;
        next = std::ceil(q - 1e-9) * interval;
        if (next > 3600.0 - time_epsilon) next = 3600.0;
    }
    if (next - t > time_epsilon) e.second = next - 60.0 * static_cast<double>(e.minute);
    return e;
}

bool same_instant(const civil_epoch& a, const civil_epoch& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && std::fabs(a.second - b.second) < time_epsilon;
}

}  // namespace

std::string rewrite_time_of_first_obs(std::string_view line, const epoch_values& start_epoch,
                                      double interval, double tolerance) {
    const first_obs r = read_first_obs(line.substr(0, input_line::tested_columns));
    const civil_epoch recorded{full_year(r.year), r.month, r.day, r.hour, r.minute, r.second};
    civil_epoch first = recorded;
    if (epoch_in_force(start_epoch)) {
        const time_window from_start(start_epoch, epoch_values{});
        if (from_start.locate(r.year, r.month, r.day, r.hour, r.minute, r.second) ==
            time_window::place::before_start) {
            const auto& s = start_epoch;
            first = {full_year(s[0]), s[1], s[2], s[3], s[4], static_cast<double>(s[5])};
        }
    }
    // An epoch the tolerance keeps (a receiver clock a few milliseconds early)
    // is itself the first one out, so it is not moved to the mark.
    if (interval > 0.0) {
        const civil_epoch n = normalized(first);
        if (!epoch_on_interval(n.minute, n.second, interval, tolerance)) first = next_on_interval(first, interval);
    }
    if (same_instant(first, recorded)) return std::string(line);

    first = normalized(first);
    std::string out(line);
    if (out.size() < 43) out.resize(43, ' ');
    char* p = out.data();
    format_int(p, 6, first.year);
    format_int(p + 6, 6, first.month);
    format_int(p + 12, 6, first.day);
    format_int(p + 18, 6, first.hour);
    format_int(p + 24, 6, first.minute);
    format_real(p + 30, 13, 7, first.second);
    return out;
}

}  // namespace obsconvert
