// Reads a text file line by line in large blocks, counting lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "file_handle.h"
#include "input_line.h"

namespace obsconvert {

class line_reader {
public:
    // Takes ownership of an open file; `name` is what diagnostics call it.
    line_reader(file_handle file, std::string name);

    // The next line, ending at LF, with a CR before the LF dropped; the last
    // line may lack its LF. The line stays valid until the next call. Returns
    // false at the end of the input; throws io_error when reading fails.
    // A line may be of any length.
    bool next(input_line& line);

    // The number of the line last returned (1 for the first).
    std::uint64_t line_number() const { return line_number_; }
    const std::string& name() const { return name_; }

private:
    void refill();

    file_handle file_;
    std::string name_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool at_eof_ = false;
    std::uint64_t line_number_ = 0;
};

}  // namespace obsconvert
