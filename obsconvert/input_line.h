// One line of input as the converter sees it.
#pragma once

#include <cstddef>
#include <string_view>

namespace obsconvert {

// A line without its line end. Fixed columns are counted from 1; a column
// beyond the end of the line is a blank. Tests on the content (blank line,
// texts anywhere, header labels) look at the first `tested_columns` columns
// only, while the whole line is what gets passed on.
class input_line {
public:
    static constexpr std::size_t tested_columns = 400;

    input_line() = default;
    explicit input_line(std::string_view text) : text_(text) {}

    std::string_view text() const { return text_; }

    // Columns first..last (1-based, inclusive) that the line has; fewer, or
    // none, when it ends earlier. Readers treat missing columns as blanks.
    std::string_view columns(std::size_t first, std::size_t last) const {
        if (first > text_.size() || last < first) return {};
        return text_.substr(first - 1, last - first + 1);
    }
    char column(std::size_t n) const { return n >= 1 && n <= text_.size() ? text_[n - 1] : ' '; }

    std::string_view tested() const { return text_.substr(0, tested_columns); }
    std::string_view label() const { return columns(61, 80); }
    bool label_has(std::string_view s) const { return label().find(s) != std::string_view::npos; }
    bool contains(std::string_view s) const { return tested().find(s) != std::string_view::npos; }
    bool is_blank() const { return tested().find_first_not_of(' ') == std::string_view::npos; }

    // The line as it is passed on: without its trailing blanks.
    std::string_view trimmed() const {
        const std::size_t end = text_.find_last_not_of(' ');
        return end == std::string_view::npos ? std::string_view{} : text_.substr(0, end + 1);
    }

private:
    std::string_view text_;
};

}  // namespace obsconvert
