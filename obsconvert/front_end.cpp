#include "front_end.h"

#include <array>
#include <cmath>
#include <istream>
#include <ostream>

#include "columns.h"
#include "freeform.h"
#include "rinex2_writer.h"
#include "rinex3_filter.h"

namespace obsconvert {
namespace {

constexpr std::size_t argument_length = 100;
constexpr std::size_t epoch_answer_length = 30;

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

std::string fixed_text(std::string_view s, std::size_t length) {
    std::string r(s.substr(0, length));
    r.resize(length, ' ');
    return r;
}

std::string without_trailing_blanks(std::string_view s) {
    const std::size_t end = s.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

bool all_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// One free-form number from a text that must supply it.
void read_number(std::string_view text, double& item, const std::string& what) {
    freeform_reader reader(text);
    try {
        if (reader.read_real(item) == freeform_status::end_of_text) {
            throw settings_error("no value for " + what);
        }
    } catch (const freeform_error& e) {
        throw settings_error("cannot read " + what + " as a number: " + quoted(e.what()));
    }
}

// An argument of "-start" or "-end": a whole number with blanks ignored, so
// a blank argument (also one past the last) gives 0.
std::int32_t read_whole_argument(std::string_view text, const std::string& what) {
    std::int32_t v = 0;
    if (!parse_fixed_int(text, v)) {
        throw settings_error("cannot read " + what + " as a whole number: " + quoted(text));
    }
    return v;
}

constexpr const char* epoch_element_names[6] = {"year", "month", "day", "hour", "minute", "second"};

struct option {
    const char* text;
    int values;  // arguments it takes after itself
};
// Tried in this order; the first whose text occurs in the argument acts.
constexpr std::array<option, 8> options = {{
    {"-input", 1},
    {"-system", 1},
    {"-rinex2", 1},
    {"-interval", 1},
    {"-clkflagerr", 1},
    {"-start", 6},
    {"-end", 6},
    {"-output", 1},
}};

}  // namespace

conversion_settings settings_from_options(const std::vector<std::string>& args) {
    conversion_settings s;
    // A value fetched past the last argument is blank.
    auto argument = [&](std::size_t i) -> std::string_view {
        return i < args.size() ? std::string_view(args[i]) : std::string_view();
    };
    std::size_t i = 0;
    while (i < args.size()) {
        const std::string_view arg = argument(i).substr(0, argument_length);
        const option* matched = nullptr;
        for (const option& o : options) {
            if (arg.find(o.text) != std::string_view::npos) {
                matched = &o;
                break;
            }
        }
        if (matched == nullptr) {
            ++i;
            continue;
        }
        const std::string name = matched->text;
        const std::string_view value = argument(i + 1);
        if (name == "-input") {
            s.input_path = without_trailing_blanks(value.substr(0, path_length));
        } else if (name == "-output") {
            s.output_path = without_trailing_blanks(value.substr(0, path_length));
        } else if (name == "-system") {
            s.system_list = fixed_text(value, system_list_length);
        } else if (name == "-rinex2") {
            s.to_rinex2_flag = value.empty() ? ' ' : value[0];
        } else if (name == "-interval") {
            read_number(value.substr(0, argument_length), s.decimation_interval, "the value of -interval");
        } else if (name == "-clkflagerr") {
            read_number(value.substr(0, argument_length), s.clock_tolerance, "the value of -clkflagerr");
            s.clock_tolerance = std::fabs(s.clock_tolerance);
        } else {
            epoch_values& e = name == "-start" ? s.start_epoch : s.end_epoch;
            for (int k = 0; k < 6; ++k) {
                e[k] = read_whole_argument(argument(i + 1 + k).substr(0, argument_length),
                                           "the " + std::string(epoch_element_names[k]) + " of " + name);
            }
        }
        i += 1 + static_cast<std::size_t>(matched->values);
    }
    return s;
}

namespace {

// The whole next line typed, without its line end.
std::string read_answer_line(std::istream& in, const std::string& what) {
    std::string line;
    if (!std::getline(in, line)) {
        throw settings_error("standard input ended before " + what + " was given");
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// The first n characters of a line, blank-padded.
std::string answer(std::string_view line, std::size_t n) { return fixed_text(line, n); }

void read_epoch_answer(std::string_view text, epoch_values& e, const std::string& what) {
    freeform_reader reader(text);
    for (int k = 0; k < 6; ++k) {
        freeform_status st;
        try {
            st = reader.read_integer(e[k]);
        } catch (const freeform_error& err) {
            throw settings_error("cannot read the " + std::string(epoch_element_names[k]) + " of " + what +
                                 " as a whole number: " + quoted(err.what()));
        }
        if (st == freeform_status::slash) return;
        if (st == freeform_status::end_of_text) {
            throw settings_error(what + " needs six numbers (yyyy mm dd hh mm ss): " + quoted(text));
        }
    }
}

void prompt(std::ostream& out, const char* text) { out << text << std::flush; }

}  // namespace

conversion_settings settings_from_dialogue(std::istream& in, std::ostream& out) {
    conversion_settings s;

    out << " filename:\n" << std::flush;
    // Lines that hold no value are passed over, as a list-directed read does.
    std::string name;
    for (;;) {
        const std::string line = read_answer_line(in, "the file name");
        freeform_reader reader(line);
        const freeform_status st = reader.read_text(name, path_length);
        if (st != freeform_status::end_of_text) break;
    }
    name = without_trailing_blanks(name);

    prompt(out, "System[G/R/C/E/J][Default GRCEJ]:");
    const std::string systems = answer(read_answer_line(in, "the systems"), system_list_length);
    if (!all_blank(systems)) s.system_list = systems;

    prompt(out, "Interval[Default same as raw RINEX file]:");
    const std::string interval = read_answer_line(in, "the interval");
    if (!all_blank(interval)) read_number(interval, s.decimation_interval, "the interval");

    prompt(out, "Start Epoc[yyyy mm dd hh mm ss][Degfault ignore]:");
    const std::string start = answer(read_answer_line(in, "the start epoch"), epoch_answer_length);
    if (!all_blank(start)) read_epoch_answer(start, s.start_epoch, "the start epoch");

    prompt(out, "End Epoch[yyyy mm dd hh mm ss][Degfault ignore]:");
    const std::string end = answer(read_answer_line(in, "the end epoch"), epoch_answer_length);
    if (!all_blank(end)) read_epoch_answer(end, s.end_epoch, "the end epoch");

    prompt(out, "ToRINEX2?[y/n][Default n]:");
    const std::string rinex2 = answer(read_answer_line(in, "the RINEX 2 answer"), 1);
    if (rinex2[0] != ' ') s.to_rinex2_flag = rinex2[0];

    // Only the letters of systems are raised; anything else stays as typed.
    const std::size_t used = without_trailing_blanks(s.system_list).size();
    for (std::size_t k = 0; k < used; ++k) {
        char& c = s.system_list[k];
        switch (c) {
            case 'g': case 'r': case 'c': case 'e': case 'j': case 'i': case 's':
                c = static_cast<char>(c - 'a' + 'A');
                break;
            default:
                break;
        }
    }
    s.input_path = name;
    s.output_path = name + "_" + without_trailing_blanks(s.system_list);
    return s;
}

int run_writer(conversion_settings& settings, console& io) {
    if (settings.to_rinex2_flag == 'Y' || settings.to_rinex2_flag == 'y') {
        settings.rinex2_obs_types = rinex2_default_types;
        return convert_rinex3_to_rinex2(settings, io);
    }
    return filter_rinex3(settings, io);
}

int obsconvert_main(int argc, const char* const* argv, console& io) {
    // One record per run, as the writers expect; nothing else holds state.
    static conversion_settings settings;
    try {
        if (argc > 1) {
            settings = settings_from_options(std::vector<std::string>(argv + 1, argv + argc));
        } else {
            settings = settings_from_dialogue(io.in, io.out);
        }
    } catch (const settings_error& e) {
        io.out << std::flush;
        io.err << "obsconvert: " << e.what() << std::endl;
        return exit_bad_settings;
    }
    return run_writer(settings, io);
}

}  // namespace obsconvert
