// Numbers in fixed columns: the one place that knows how RINEX fields are
// read (blanks ignored, blank fields 0, implied decimals) and written (right
// aligned, asterisks when the value does not fit).
//
// Nothing here depends on the locale, and nothing allocates on the common
// paths: these run for every observation of a large file.
#pragma once

#include <cstdint>
#include <string_view>

namespace obsconvert {

// A real value read from a field with a given number of decimals.
struct fixed_real {
    double value = 0.0;
    // value × 10^decimals. When `exact`, this is the decimal text itself, not
    // a rounding of `value`; otherwise it is unset and `value` holds the number.
    std::int64_t scaled = 0;
    bool exact = true;
};

// An optionally signed whole number; blanks anywhere are ignored and a blank
// field reads as 0. Returns false when the text is anything else or does not
// fit 32 bits.
bool parse_fixed_int(std::string_view field, std::int32_t& out);

// A real value: sign, digits, an optional decimal point and an optional
// exponent (E or D). Without a decimal point the last `decimals` digits are
// the fraction. Blanks are ignored and a blank field reads as 0. Returns
// false for any other text and for values out of the range of a double.
bool parse_fixed_real(std::string_view field, int decimals, fixed_real& out);

// value × 10^decimals rounded half away from zero; false when it is not
// finite or does not fit 64 bits.
bool scale_real(double value, int decimals, std::int64_t& scaled);

// The scaled form of a value read with `decimals` decimals; false as for
// scale_real.
bool scaled_value(const fixed_real& v, int decimals, std::int64_t& scaled);

// Each writes exactly `width` characters at dst.
void format_int(char* dst, int width, std::int64_t value);
// Digits padded with zeros to the width; negative values do not fit.
void format_int_zero_padded(char* dst, int width, std::int64_t value);
// scaled / 10^decimals with `decimals` decimals and a leading zero digit.
void format_scaled(char* dst, int width, int decimals, std::int64_t scaled);
void format_real(char* dst, int width, int decimals, double value);
void fill_asterisks(char* dst, int width);

}  // namespace obsconvert
