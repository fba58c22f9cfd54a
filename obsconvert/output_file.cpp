#include "output_file.h"

#include <cerrno>
#include <cstring>

#include "errors.h"

namespace obsconvert {
namespace {
constexpr std::size_t flush_threshold = std::size_t{1} << 20;
}

output_file::output_file(file_handle file, std::string name)
    : file_(std::move(file)),
      name_(std::move(name)),
      buffer_(new char[2 * flush_threshold]),
      capacity_(2 * flush_threshold) {
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
}

char* output_file::append(std::size_t n) {
    if (capacity_ - size_ < n) {
        // Only a record group larger than the buffer (a huge epoch) gets here.
        std::size_t grown = capacity_ * 2;
        while (grown - size_ < n) grown *= 2;
        std::unique_ptr<char[]> bigger(new char[grown]);
        std::memcpy(bigger.get(), buffer_.get(), size_);
        buffer_ = std::move(bigger);
        capacity_ = grown;
    }
    char* p = buffer_.get() + size_;
    size_ += n;
    return p;
}

void output_file::write_record(std::string_view text) {
    char* p = append(text.size() + 2);
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\r';
    p[text.size() + 1] = '\n';
}

void output_file::write_passed(std::string_view text) {
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    write_record(text.substr(0, n));
}

void output_file::flush_if_full() {
    if (size_ >= flush_threshold) write_out();
}

void output_file::write_out() {
    if (size_ == 0) return;
    const std::size_t n = std::fwrite(buffer_.get(), 1, size_, file_.get());
    if (n != size_) {
        const int e = errno;
        size_ = 0;
        throw io_error("cannot write " + name_ + ": " + std::strerror(e));
    }
    size_ = 0;
}

void output_file::close() {
    if (!file_) return;
    try {
        write_out();
    } catch (...) {
        file_.reset();
        throw;
    }
    std::FILE* f = file_.release();
    if (std::fclose(f) != 0) {
        throw io_error("cannot write " + name_ + ": " + std::strerror(errno));
    }
}

}  // namespace obsconvert
