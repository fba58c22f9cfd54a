#include "freeform.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace obsconvert {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool ends_token(char c) { return is_blank(c) || c == ',' || c == '/' || c == '\n' || c == '\r'; }

// [sign] digits [. digits] [exponent] or [sign] . digits [exponent], with the
// exponent E, e, D or d followed by an optionally signed whole number.
bool parse_real(std::string_view t, double& out) {
    std::size_t i = 0;
    std::string normal;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        if (t[i] == '-') normal.push_back('-');
        ++i;
    }
    bool digits = false;
    while (i < t.size() && is_digit(t[i])) {
        normal.push_back(t[i++]);
        digits = true;
    }
    if (i < t.size() && t[i] == '.') {
        normal.push_back(t[i++]);
        while (i < t.size() && is_digit(t[i])) {
            normal.push_back(t[i++]);
            digits = true;
        }
    }
    if (!digits) return false;
    if (i < t.size()) {
        const char e = t[i];
        if (e != 'E' && e != 'e' && e != 'D' && e != 'd') return false;
        normal.push_back('e');
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) normal.push_back(t[i++]);
        bool exp_digits = false;
        while (i < t.size() && is_digit(t[i])) {
            normal.push_back(t[i++]);
            exp_digits = true;
        }
        if (!exp_digits || i != t.size()) return false;
    }
    double v = 0.0;
    const auto r = std::from_chars(normal.data(), normal.data() + normal.size(), v);
    if (r.ec != std::errc() || r.ptr != normal.data() + normal.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parse_integer(std::string_view t, std::int32_t& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    if (i == t.size()) return false;
    std::int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (!is_digit(t[i])) return false;
        v = v * 10 + (t[i] - '0');
        if (v > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) return false;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<std::int32_t>::max()) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

}  // namespace

freeform_status freeform_reader::start_item() {
    if (ended_) return freeform_status::slash;
    while (pos_ < text_.size() && (is_blank(text_[pos_]) || text_[pos_] == '\n' || text_[pos_] == '\r')) ++pos_;
    if (pos_ == text_.size()) return freeform_status::end_of_text;
    if (text_[pos_] == ',') {
        ++pos_;
        return freeform_status::null_value;
    }
    if (text_[pos_] == '/') {
        ended_ = true;
        return freeform_status::slash;
    }
    return freeform_status::value;
}

std::string_view freeform_reader::take_token() {
    const std::size_t begin = pos_;
    while (pos_ < text_.size() && !ends_token(text_[pos_])) ++pos_;
    return text_.substr(begin, pos_ - begin);
}

// A comma after a value (blanks around it allowed) separates it from the next
// one instead of making a null value.
void freeform_reader::end_value() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
}

freeform_status freeform_reader::read_integer(std::int32_t& item) {
    const freeform_status s = start_item();
    if (s != freeform_status::value) return s;
    const std::string_view token = take_token();
    std::int32_t v = 0;
    if (!parse_integer(token, v)) throw freeform_error(std::string(token));
    item = v;
    end_value();
    return s;
}

freeform_status freeform_reader::read_real(double& item) {
    const freeform_status s = start_item();
    if (s != freeform_status::value) return s;
    const std::string_view token = take_token();
    double v = 0.0;
    if (!parse_real(token, v)) throw freeform_error(std::string(token));
    item = v;
    end_value();
    return s;
}

freeform_status freeform_reader::read_text(std::string& item, std::size_t max_length) {
    const freeform_status s = start_item();
    if (s != freeform_status::value) return s;
    std::string value;
    const char quote = text_[pos_];
    if (quote == '\'' || quote == '"') {
        ++pos_;
        while (pos_ < text_.size()) {
            const char c = text_[pos_++];
            if (c == quote) {
                if (pos_ < text_.size() && text_[pos_] == quote) {
                    value.push_back(quote);
                    ++pos_;
                    continue;
                }
                break;
            }
            value.push_back(c);
        }
    } else {
        value = std::string(take_token());
    }
    if (value.size() > max_length) value.resize(max_length);
    item = std::move(value);
    end_value();
    return s;
}

}  // namespace obsconvert
