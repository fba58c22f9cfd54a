// Free-form (list-directed) reading of values from a text: the reading of
// console answers, of the values of "-interval" and "-clkflagerr", and of the
// TIME OF FIRST OBS record.
//
// Values are separated by blanks, tabs or a comma. A comma with no value in
// front of it is a null value, which leaves its item unchanged; a slash ends
// the reading and leaves every item not yet read unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace obsconvert {

enum class freeform_status {
    value,        // the item was set
    null_value,   // the item keeps its value
    slash,        // reading ended; this and every later item keep their values
    end_of_text,  // the text ran out before a value
};

// A value that is not of the form its item requires; what() is the value.
class freeform_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class freeform_reader {
public:
    explicit freeform_reader(std::string_view text) : text_(text) {}

    // An optionally signed whole number, without a decimal point.
    freeform_status read_integer(std::int32_t& item);
    // An integer, a decimal or a decimal with an exponent (E or D).
    freeform_status read_real(double& item);
    // A text that ends at a blank, tab, comma or slash, or one enclosed in
    // apostrophes or double quotes that may hold all of those (a doubled
    // quote inside stands for one; an unclosed quote runs to the end of the
    // text). Keeps at most max_length characters.
    freeform_status read_text(std::string& item, std::size_t max_length);

private:
    // Skips blanks; says what stands at the next item, or that it is a value.
    freeform_status start_item();
    std::string_view take_token();
    void end_value();

    std::string_view text_;
    std::size_t pos_ = 0;
    bool ended_ = false;
};

}  // namespace obsconvert
