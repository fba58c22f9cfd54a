// The front end: settings from the command line or from a dialogue on the
// console, then one writer.
#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion_settings.h"

namespace obsconvert {

// The console the program talks to: prompts and messages go to `out`,
// answers come from `in`, diagnostics go to `err`.
struct console {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};

// An option value or console answer that cannot be read as required, or the
// end of standard input during the dialogue. what() is the whole diagnostic.
class settings_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Option mode: the arguments after the program name, each examined in turn.
// An option matches wherever its text stands inside an argument (within its
// first 100 characters), tried in a fixed order; the arguments it takes as
// values are not examined as options. Throws settings_error.
conversion_settings settings_from_options(const std::vector<std::string>& args);

// Dialogue mode: six prompts on `out`, answers from `in`; the output name is
// built from the file name and the systems. Throws settings_error.
conversion_settings settings_from_dialogue(std::istream& in, std::ostream& out);

// Runs the writer that the settings choose, once; returns the exit status.
int run_writer(conversion_settings& settings, console& io);

// The program: option mode with one argument or more, otherwise the
// dialogue; then the writer. Returns the exit status.
int obsconvert_main(int argc, const char* const* argv, console& io);

}  // namespace obsconvert
