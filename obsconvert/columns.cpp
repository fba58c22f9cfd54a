#include "columns.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace obsconvert {
namespace {

constexpr std::int64_t pow10_int[] = {
    1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL, 100000000LL,
    1000000000LL, 10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL,
    100000000000000LL, 1000000000000000LL, 10000000000000000LL, 100000000000000000LL,
    1000000000000000000LL};
constexpr double pow10_double[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The general form, taken for exponents, long digit strings and more
// decimals than the field has: the digits and the decimal exponent are
// handed to from_chars, which rounds correctly.
bool parse_real_slow(std::string_view field, int decimals, fixed_real& out) {
    std::string digits;
    bool negative = false;
    bool seen_sign = false;
    bool seen_point = false;
    bool seen_digit = false;
    int fraction_digits = 0;
    std::size_t i = 0;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (c == ' ') continue;
        if ((c == '+' || c == '-') && !seen_sign && !seen_digit && !seen_point) {
            seen_sign = true;
            negative = c == '-';
        } else if (is_digit(c)) {
            seen_digit = true;
            digits.push_back(c);
            if (seen_point) ++fraction_digits;
        } else if (c == '.' && !seen_point) {
            seen_point = true;
        } else {
            break;
        }
    }
    if (!seen_digit) return false;
    long long exponent = 0;
    if (i < field.size()) {
        char c = field[i];
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++i;
        else if (c != '+' && c != '-') return false;
        bool exp_negative = false;
        bool exp_sign = false;
        bool exp_digit = false;
        for (; i < field.size(); ++i) {
            c = field[i];
            if (c == ' ') continue;
            if ((c == '+' || c == '-') && !exp_sign && !exp_digit) {
                exp_sign = true;
                exp_negative = c == '-';
            } else if (is_digit(c)) {
                exp_digit = true;
                if (exponent < 100000) exponent = exponent * 10 + (c - '0');
            } else {
                return false;
            }
        }
        if (!exp_digit) return false;
        if (exp_negative) exponent = -exponent;
    }
    if (!seen_point) fraction_digits = decimals;
    std::string text = digits + 'e' + std::to_string(exponent - fraction_digits);
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        // Underflow is a value too close to zero to matter; overflow is no value.
        if (result.ec == std::errc::result_out_of_range && exponent - fraction_digits < 0) {
            value = 0.0;
        } else {
            return false;
        }
    }
    if (!std::isfinite(value)) return false;
    out.value = negative ? -value : value;
    out.scaled = 0;
    out.exact = false;
    return true;
}

void put_digits(char* end, std::uint64_t v, int count) {
    for (int k = 0; k < count; ++k) {
        *--end = static_cast<char>('0' + v % 10);
        v /= 10;
    }
}

int digit_count(std::uint64_t v) {
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

std::uint64_t magnitude(std::int64_t v) {
    return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

}  // namespace

bool parse_fixed_int(std::string_view field, std::int32_t& out) {
    std::int64_t value = 0;
    bool negative = false;
    bool seen_sign = false;
    bool seen_digit = false;
    for (const char c : field) {
        if (c == ' ') continue;
        if ((c == '+' || c == '-') && !seen_sign && !seen_digit) {
            seen_sign = true;
            negative = c == '-';
        } else if (is_digit(c)) {
            seen_digit = true;
            value = value * 10 + (c - '0');
            if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
        } else {
            return false;
        }
    }
    if (seen_sign && !seen_digit) return false;
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

bool parse_fixed_real(std::string_view field, int decimals, fixed_real& out) {
    // Fast form: [sign] digits [. digits], the form of every value a receiver
    // writes. Everything else goes to the general form, which also rejects.
    std::uint64_t mantissa = 0;
    int fraction_digits = 0;
    bool negative = false;
    bool seen_point = false;
    bool seen_digit = false;
    bool seen_any = false;
    for (const char c : field) {
        if (c == ' ') continue;
        if (is_digit(c)) {
            if (mantissa >= 100000000000000000ULL) return parse_real_slow(field, decimals, out);
            mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
            seen_digit = true;
            if (seen_point) ++fraction_digits;
        } else if (c == '.' && !seen_point) {
            seen_point = true;
        } else if ((c == '+' || c == '-') && !seen_any) {
            negative = c == '-';
        } else {
            return parse_real_slow(field, decimals, out);
        }
        seen_any = true;
    }
    if (!seen_digit) {
        if (seen_any) return false;
        out = fixed_real{};
        return true;
    }
    if (!seen_point) fraction_digits = decimals;
    if (fraction_digits > decimals || fraction_digits > 22 || mantissa > (std::uint64_t{1} << 53)) {
        return parse_real_slow(field, decimals, out);
    }
    const int shift = decimals - fraction_digits;
    if (shift > 18 || mantissa > static_cast<std::uint64_t>(pow10_int[18] / pow10_int[shift])) {
        return parse_real_slow(field, decimals, out);
    }
    // Both operands are exact doubles, so one division rounds correctly.
    const double value = static_cast<double>(mantissa) / pow10_double[fraction_digits];
    const auto scaled = static_cast<std::int64_t>(mantissa) * pow10_int[shift];
    out.value = negative ? -value : value;
    out.scaled = negative ? -scaled : scaled;
    out.exact = true;
    return true;
}

bool scale_real(double value, int decimals, std::int64_t& scaled) {
    if (decimals < 0 || decimals > 22) return false;
    const double x = value * pow10_double[decimals];
    if (!std::isfinite(x) || std::fabs(x) >= 9.0e18) return false;
    scaled = std::llround(x);
    return true;
}

bool scaled_value(const fixed_real& v, int decimals, std::int64_t& scaled) {
    if (v.exact) {
        scaled = v.scaled;
        return true;
    }
    return scale_real(v.value, decimals, scaled);
}

void fill_asterisks(char* dst, int width) { std::memset(dst, '*', static_cast<std::size_t>(width)); }

void format_int(char* dst, int width, std::int64_t value) {
    const std::uint64_t m = magnitude(value);
    const int n = digit_count(m);
    const int needed = n + (value < 0 ? 1 : 0);
    if (needed > width) {
        fill_asterisks(dst, width);
        return;
    }
    std::memset(dst, ' ', static_cast<std::size_t>(width - needed));
    put_digits(dst + width, m, n);
    if (value < 0) dst[width - needed] = '-';
}

void format_int_zero_padded(char* dst, int width, std::int64_t value) {
    if (value < 0 || digit_count(static_cast<std::uint64_t>(value)) > width) {
        fill_asterisks(dst, width);
        return;
    }
    put_digits(dst + width, static_cast<std::uint64_t>(value), width);
}

void format_scaled(char* dst, int width, int decimals, std::int64_t scaled) {
    const std::uint64_t m = magnitude(scaled);
    const int n = std::max(digit_count(m), decimals + 1);
    const int needed = n + (decimals > 0 ? 1 : 0) + (scaled < 0 ? 1 : 0);
    if (needed > width) {
        fill_asterisks(dst, width);
        return;
    }
    char* end = dst + width;
    std::memset(dst, ' ', static_cast<std::size_t>(width - needed));
    std::uint64_t v = m;
    for (int k = 0; k < decimals; ++k) {
        *--end = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    if (decimals > 0) *--end = '.';
    put_digits(end, v, n - decimals);
    if (scaled < 0) dst[width - needed] = '-';
}

void format_real(char* dst, int width, int decimals, double value) {
    std::int64_t scaled = 0;
    if (!scale_real(value, decimals, scaled)) {
        fill_asterisks(dst, width);
        return;
    }
    format_scaled(dst, width, decimals, scaled);
}

}  // namespace obsconvert
