// The settings of one run, filled once by the front end and read by the
// writers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace obsconvert {

// year, month, day, hour, minute, second
using epoch_values = std::array<std::int32_t, 6>;

inline constexpr std::size_t path_length = 300;
inline constexpr std::size_t system_list_length = 10;
inline constexpr std::size_t obs_types_length = 20;

// The five RINEX 2 types the program writes, in output order.
inline constexpr const char* rinex2_default_types = "C1P1P2L1L2          ";

struct conversion_settings {
    // Paths hold at most path_length characters and no trailing blanks; an
    // empty path is one that was not given.
    std::string input_path;
    std::string output_path;
    // Always system_list_length characters, blank-padded: a blank inside the
    // list is a member like any other letter.
    std::string system_list = "GRCEJ     ";
    double decimation_interval = 0.0;  // seconds; 0 keeps every epoch
    double clock_tolerance = 0.009;    // seconds, never negative
    epoch_values start_epoch{};        // in force when its year is 1 or more
    epoch_values end_epoch{};
    char to_rinex2_flag = 'n';
    // obs_types_length characters, two a type; set only for RINEX 2.11 output.
    std::string rinex2_obs_types = std::string(obs_types_length, ' ');
};

// A bound is set only by an epoch whose year is 1 or more.
inline bool epoch_in_force(const epoch_values& e) { return e[0] >= 1; }

// Exit statuses of the program.
inline constexpr int exit_success = 0;
inline constexpr int exit_conversion_failed = 1;  // input or output file trouble
inline constexpr int exit_bad_settings = 2;       // options or answers unreadable

}  // namespace obsconvert
