// Buffered output of CR LF terminated records.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "file_handle.h"

namespace obsconvert {

// Collects output in memory and hands it to the file in large blocks. Only
// flush_if_full() and close() write to the file, so a caller may build a
// record group, patch it (at) or drop it (truncate) until it next calls one
// of them.
class output_file {
public:
    // Takes ownership of an open file; `name` is what diagnostics call it.
    output_file(file_handle file, std::string name);
    // Discards what was not flushed if close() was never reached.
    ~output_file() = default;

    // Room for n more bytes at the end; the pointer is valid until the next
    // call that adds bytes.
    char* append(std::size_t n);
    // text, then CR LF.
    void write_record(std::string_view text);
    // text without its trailing blanks, then CR LF: how input lines are
    // passed on.
    void write_passed(std::string_view text);

    std::size_t size() const { return size_; }
    char* at(std::size_t offset) { return buffer_.get() + offset; }
    void truncate(std::size_t size) {
        if (size < size_) size_ = size;
    }

    // Writes the buffer to the file once it holds a large block.
    void flush_if_full();
    // Writes what is buffered and closes the file. Throws io_error when the
    // system refuses a write or the close; the file is closed either way.
    void close();

    const std::string& name() const { return name_; }

private:
    void write_out();

    file_handle file_;
    std::string name_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

}  // namespace obsconvert
