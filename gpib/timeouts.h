// NI-488.2 timeout indexes and their seconds.
#pragma once

#include <cstddef>

namespace gpib {

inline constexpr int max_timeout_index = 17;
inline constexpr double max_timeout_seconds = 1000.0;

// Seconds of the timeout indexes TNONE (0, no limit) to T1000s (17), ascending.
inline constexpr double timeout_seconds_table[max_timeout_index + 1] = {
    0.0,    0.00001, 0.00003, 0.0001, 0.0003, 0.001, 0.003, 0.01,  0.03,
    0.1,    0.3,     1.0,     3.0,    10.0,   30.0,  100.0, 300.0, 1000.0};

// The smallest index whose seconds are at least `seconds`, so a value between
// two entries takes the longer one and 0 or less takes TNONE; a value that is
// not a number, which compares with nothing, takes the last index.
constexpr int timeout_index_for(double seconds) {
    for (int i = 0; i <= max_timeout_index; ++i) {
        if (timeout_seconds_table[i] >= seconds) return i;
    }
    return max_timeout_index;
}

}  // namespace gpib
