#include "line_reader.h"

#include <cerrno>
#include <cstring>

#include "errors.h"

namespace obsconvert {
namespace {
constexpr std::size_t block_size = std::size_t{1} << 20;
}

line_reader::line_reader(file_handle file, std::string name)
    : file_(std::move(file)),
      name_(std::move(name)),
      buffer_(new char[block_size]),
      capacity_(block_size) {
    // Our own buffer is the only one; stdio's would only add a copy.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
}

bool line_reader::next(input_line& line) {
    for (;;) {
        const char* start = buffer_.get() + begin_;
        const std::size_t available = end_ - begin_;
        const void* lf = available ? std::memchr(start, '\n', available) : nullptr;
        std::size_t length;
        if (lf != nullptr) {
            length = static_cast<std::size_t>(static_cast<const char*>(lf) - start);
            begin_ += length + 1;
        } else if (at_eof_) {
            if (available == 0) return false;
            length = available;
            begin_ = end_;
        } else {
            refill();
            continue;
        }
        if (length > 0 && start[length - 1] == '\r') --length;
        line = input_line(std::string_view(start, length));
        ++line_number_;
        return true;
    }
}

void line_reader::refill() {
    const std::size_t kept = end_ - begin_;
    if (begin_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + begin_, kept);
        begin_ = 0;
        end_ = kept;
    }
    if (end_ == capacity_) {
        // A line longer than the buffer: keep all of it, it is passed on whole.
        const std::size_t grown = capacity_ * 2;
        std::unique_ptr<char[]> bigger(new char[grown]);
        std::memcpy(bigger.get(), buffer_.get(), end_);
        buffer_ = std::move(bigger);
        capacity_ = grown;
    }
    const std::size_t n = std::fread(buffer_.get() + end_, 1, capacity_ - end_, file_.get());
    end_ += n;
    if (n == 0) {
        if (std::ferror(file_.get())) {
            throw io_error("cannot read " + name_ + ": " + std::strerror(errno));
        }
        at_eof_ = true;
    }
}

}  // namespace obsconvert
