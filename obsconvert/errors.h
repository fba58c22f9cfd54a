// The two ways a conversion can fail after the files are open.
#pragma once

#include <stdexcept>
#include <string>

namespace obsconvert {

// Input text that cannot be read as the format requires. The message says
// what could not be read; whoever catches it adds the file and line.
class reading_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A read or write that the operating system refused; the message is whole.
class io_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace obsconvert
