// morfen_options: the simulator's command line.
//
// Owns no state. Offers the parser (every option's form, range and the
// stability limit of the explicit step), the usage and help texts, the
// step coefficients the options give and the check that the output folders
// can be written. Calls only the C++ runtime and the system's file status.
#include "morfen_options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Lists the same options as the flag test and the valued table in morfen_parse_options; an option
// added there has to be added here and in HELP by hand.
constexpr const char* USAGE =
    "usage: morfen_simulator [--size N] [--params a,b,c,d] [--diffusion Du,Dv] [--dt DT] "
    "[--seed S] [--steps-per-frame K] [--frames F] [--png PATTERN] [--movie FILE] [--headless] "
    "[--view triangles|image] [--contour LEVEL] [--math] [--help]";

// The text holds bare percent signs (%d, %%, +5 %), so it must be printed as plain text and not
// passed as a printf format. The ranges and defaults are typed out, so they do not follow a change
// to the parser's limits.
constexpr const char* HELP =
    "The Morfen Simulator: u_t = Du lap u + d (u (1 - u u) - v),\n"
    "                      v_t = Dv lap v + a (u - c) - b v on an N x N torus.\n"
    "Without options it runs the 100 x 100 grid with a = 3, b = 2, c = 0, d = 1,\n"
    "Du = 1, Dv = 10, dt = 0.001 and shows every 200th step until Escape.\n"
    "\n"
    "  --size N              grid of N x N cells, 8 <= N <= 4096 (100)\n"
    "  --params a,b,c,d      reaction parameters (3,2,0,1)\n"
    "  --diffusion Du,Dv     diffusion coefficients, >= 0 (1,10)\n"
    "  --dt DT               time step, > 0 (0.001); needs dt * max(Du, Dv) * 4 <= 1\n"
    "  --seed S              seed of the initial random field, 0..4294967295 (19830413)\n"
    "  --steps-per-frame K   steps between frames, 1..1048576 (200)\n"
    "  --frames F            stop with status 0 after F frames (run until Escape)\n"
    "  --png PATTERN         save every frame as a PNG file; one %d or %0Nd (N = 1..9)\n"
    "                        in PATTERN is the frame number, %% a percent sign\n"
    "  --movie FILE          record every frame into the movie FILE (needs ffmpeg)\n"
    "  --headless            run without a display (no window, no pause between frames)\n"
    "  --view triangles|image  draw the field as coloured triangles (the default)\n"
    "                        or as one smoothed image in the same colours, which\n"
    "                        keeps large grids interactive\n"
    "  --contour LEVEL       draw the contour u = LEVEL (the fronts) over the field\n"
    "  --math                show the equations as math: \xE2\x88\x82u/\xE2\x88\x82t = "
    "D_u \xE2\x88\x87\xC2\xB2u + f(u, v)\n"
    "                        and the like, instead of their plain-text forms\n"
    "  --help                show this text\n"
    "\n"
    "Keys while it runs:\n"
    "  Space                 pause and resume\n"
    "  R                     restart from the seed\n"
    "  S                     save the frame as a numbered PNG in the current directory\n"
    "  + and -               double and halve the steps per frame\n"
    "  1, 2, 3, 4            select a, b, c or d\n"
    "  Up and Down           change the selected parameter by +5 % and -5 %\n"
    "  C                     show and hide the contour (u = 0 without --contour)\n"
    "  Escape                quit (as does closing the window)\n";

// The explicit step stays stable while dt * max(Du, Dv) * 4 <= 1 on a grid
// of spacing 1.
constexpr double STABILITY_LIMIT = 1.0;
// The cells left, right, above and below. The step gives the centre cell the diffusion weight 1 -
// 4 * dt * D, which stays at or above 0 exactly while the limit holds.
constexpr int NEIGHBOURS = 4;

// Accepts the text only if all of it is one finite number, and writes *out only then, so a
// caller's value survives a refusal.
bool parse_double(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success; a stale value would
    // refuse a good number.
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    // Three separate refusals: 1e999 sets errno, 1.5x leaves end on the x, and inf or nan parse
    // without error but are not finite.
    if (errno != 0 || *end != '\0' || !std::isfinite(value)) return false;
    // strtod takes leading blanks; an option's value may not have them.
    if (std::isspace(static_cast<unsigned char>(text[0]))) return false;
    *out = value;
    return true;
}

// Base 10 whole number within low..high, both included. *out is written only on success.
bool parse_integer(const std::string& text, long long low, long long high, long long* out) {
    // Requiring a digit first refuses what strtoll would take: leading blanks and a sign, so +5
    // and -1 both fail. Base 10 makes 010 ten, not eight.
    if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])))) return false;
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) return false;
    *out = value;
    return true;
}

// Splits at commas and parses each piece, so one bad piece fails the list. On failure *out may
// hold the pieces read so far; callers use it only after true.
bool parse_list(const std::string& text, size_t count, std::vector<double>* out) {
    out->clear();
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        double value;
        // At the last piece comma is npos, and substr cuts the huge length to what is left. A
        // trailing comma, as in 1,2, leaves an empty last piece, which parse_double refuses.
        if (!parse_double(text.substr(start, comma - start), &value)) return false;
        out->push_back(value);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // The count is checked last, so too few and too many numbers both fail here.
    return out->size() == count;
}

// Whether g_save_frame accepts the pattern: at most one %d or %0Nd
// (N = 1..9), %% for a percent sign, no other '%'. When it does and `first`
// is not null, *first is the file the pattern names for frame 0.
bool expand_pattern(const std::string& pattern, std::string* first) {
    // Counts the frame number fields; path collects the name with frame number 0 put in, so
    // f%04d.png becomes f0000.png.
    int numbers = 0;
    std::string path;
    for (size_t k = 0; k < pattern.size(); ++k) {
        if (pattern[k] != '%') {
            path += pattern[k];
            continue;
        }
        // For a percent sign at the very end rest is empty, matches none of the forms and the
        // pattern is refused.
        const std::string rest = pattern.substr(k + 1);
        if (rest.compare(0, 1, "%") == 0) {
            path += '%';
            k += 1;
        } else if (rest.compare(0, 1, "d") == 0) {
            path += '0';
            k += 1;
            ++numbers;
        } else if (rest.size() >= 3 && rest[0] == '0' && rest[1] >= '1' && rest[1] <= '9' &&
                   rest[2] == 'd') {
            // Frame 0 padded to N digits is N zeros. The 3 skips the 0, the digit and the d; the
            // loop's own ++k passes the percent sign.
            path.append(static_cast<size_t>(rest[1] - '0'), '0');
            k += 3;
            ++numbers;
        } else {
            return false;
        }
    }
    // No number field at all is accepted too. *first is set only below this check, so it stays
    // untouched on refusal.
    if (numbers > 1) return false;
    if (first != nullptr) *first = path;
    return true;
}

// Sets the message and gives the result in one expression, so each refusal in the parser is a
// single return.
MorfenParse bad(std::string* error, const std::string& why) {
    *error = why;
    return MorfenParse::bad;
}

}  // namespace

const char* morfen_usage() { return USAGE; }
const char* morfen_help() { return HELP; }

// Reads the arguments left to right straight into *o, which the caller must hand over with its
// defaults set. A repeated option takes its last value. On a bad argument the options before it
// have already been stored, so *o should be used only after MorfenParse::run.
MorfenParse morfen_parse_options(int argc, const char* const* argv, MorfenOptions* o,
                                 std::string* error) {
    for (int k = 1; k < argc; ++k) {
        std::string option = argv[k];
        std::string value;
        bool has_value = false;
        const size_t equals = option.find('=');
        // Splits at the first equals sign only, so --png=a=b.png keeps a=b.png as its value. With
        // --size= the value counts as given but empty, and the next argument is not taken in its
        // place.
        if (option.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            value = option.substr(equals + 1);
            option = option.substr(0, equals);
            has_value = true;
        }
        const bool flag = option == "--help" || option == "--headless" || option == "--math";
        if (flag) {
            if (has_value) return bad(error, option + " takes no value");
            // Returns at once: later arguments and the stability limit are not looked at, but a
            // bad argument before --help is still reported.
            if (option == "--help") return MorfenParse::help;
            if (option == "--math")
                o->math = true;
            else
                o->headless = true;
            continue;
        }
        // Checked before a value is fetched, so an unknown option is named as unknown even when it
        // comes last. A new option with a value needs an entry here and a branch below; with the
        // entry alone it would be accepted and ignored.
        static const char* const valued[] = {
            "--size",   "--params", "--diffusion", "--dt",   "--seed",   "--steps-per-frame",
            "--frames", "--png",    "--movie",     "--view", "--contour"};
        if (std::find_if(std::begin(valued), std::end(valued),
                         [&](const char* name) { return option == name; }) == std::end(valued))
            return bad(error, "unknown option " + option);
        if (!has_value) {
            if (k + 1 >= argc) return bad(error, option + " needs a value");
            // The next argument is taken whatever it begins with, which lets a negative number
            // follow, as in --contour -0.5. The ++k keeps the loop from reading it again as an
            // option.
            value = argv[++k];
        }
        long long integer = 0;
        std::vector<double> list;
        if (option == "--size") {
            if (!parse_integer(value, MORFEN_MIN_SIZE, MORFEN_MAX_SIZE, &integer))
                return bad(error,
                           "--size takes a whole number from 8 to 4096, not '" + value + "'");
            o->size = static_cast<int>(integer);
        } else if (option == "--params") {
            if (!parse_list(value, 4, &list))
                return bad(error, "--params takes four numbers a,b,c,d, not '" + value + "'");
            o->a = list[0];
            o->b = list[1];
            o->c = list[2];
            o->d = list[3];
        } else if (option == "--diffusion") {
            // The count is tested first, so list[0] and list[1] exist when they are read.
            if (!parse_list(value, 2, &list) || list[0] < 0 || list[1] < 0)
                return bad(error, "--diffusion takes two numbers Du,Dv >= 0, not '" + value + "'");
            o->u_diffusion = list[0];
            o->v_diffusion = list[1];
        } else if (option == "--dt") {
            double dt;
            if (!parse_double(value, &dt) || !(dt > 0))
                return bad(error, "--dt takes a number > 0, not '" + value + "'");
            o->time_step = dt;
        } else if (option == "--seed") {
            if (!parse_integer(value, 0, 4294967295LL, &integer))
                return bad(error,
                           "--seed takes a whole number from 0 to 4294967295, not '" + value + "'");
            // Parsed as long long because the top of the range, 4294967295, does not fit a 32-bit
            // signed integer.
            o->seed = static_cast<unsigned>(integer);
        } else if (option == "--steps-per-frame") {
            if (!parse_integer(value, 1, MORFEN_MAX_STEPS_PER_FRAME, &integer))
                return bad(error,
                           "--steps-per-frame takes a whole number from 1 to 1048576, "
                           "not '" +
                               value + "'");
            o->steps_per_frame = static_cast<int>(integer);
        } else if (option == "--frames") {
            if (!parse_integer(value, 1, 1000000000LL, &integer))
                return bad(error, "--frames takes a whole number from 1 to 1000000000, not '" +
                                      value + "'");
            o->frames = static_cast<long>(integer);
        } else if (option == "--png") {
            // The null pointer asks only whether the pattern is valid; the pattern itself is
            // stored, not the expanded name.
            if (value.empty() || !expand_pattern(value, nullptr))
                return bad(error,
                           "--png takes a file name pattern with at most one %d or %0Nd "
                           "(N = 1..9) and %% for a percent sign, not '" +
                               value + "'");
            o->png_pattern = value;
        } else if (option == "--movie") {
            if (value.empty()) return bad(error, "--movie takes a file name");
            o->movie = value;
        } else if (option == "--view") {
            if (value == "triangles")
                o->view = MorfenView::triangles;
            else if (value == "image")
                o->view = MorfenView::image;
            else
                return bad(error, "--view takes triangles or image, not '" + value + "'");
        } else if (option == "--contour") {
            double level;
            if (!parse_double(value, &level))
                return bad(error, "--contour takes a number, not '" + value + "'");
            // A separate flag is needed because 0 is a valid level.
            o->contour = true;
            o->contour_level = level;
        }
    }
    // Tested after all arguments, since the limit joins two options. With --diffusion 1,300 --dt
    // 0.0005 the result is 0.6 and passes, though 300 with the default 0.001 would give 1.2.
    const double limit = o->time_step * std::max(o->u_diffusion, o->v_diffusion) * NEIGHBOURS;
    // Written as a negated <= so that a NaN would be refused as well.
    if (!(limit <= STABILITY_LIMIT)) {
        char text[256];
        std::snprintf(text, sizeof text,
                      "unstable: dt * max(Du, Dv) * 4 = %g exceeds 1, the limit of the explicit "
                      "step on a grid of spacing 1; choose a smaller --dt or --diffusion",
                      limit);
        return bad(error, text);
    }
    return MorfenParse::run;
}

// Turns the options into the form FastStepper::run and reference_step take. The parameters come
// from the options, not from the globals that current_coefficients reads.
morfen::Coefficients morfen_coefficients(const MorfenOptions& o) {
    morfen::Coefficients k;
    // The grid spacing is 1, so Du dt / h^2 is Du dt; 1 x 0.001 and
    // 10 x 0.001 round to exactly the doubles 0.001 and 0.01.
    k.u_diffusion = o.u_diffusion * o.time_step;
    k.v_diffusion = o.v_diffusion * o.time_step;
    k.time_step = o.time_step;
    k.a = o.a;
    k.b = o.b;
    k.c = o.c;
    k.d = o.d;
    return k;
}

// Compares values, so naming a default on the command line is no difference. Only the model, seed
// and steps per frame count; output, view and contour settings do not. A new option of the first
// kind must be added to this list.
bool morfen_options_differ_from_default(const MorfenOptions& o) {
    const MorfenOptions d;
    return o.size != d.size || o.a != d.a || o.b != d.b || o.c != d.c || o.d != d.d ||
           o.u_diffusion != d.u_diffusion || o.v_diffusion != d.v_diffusion ||
           o.time_step != d.time_step || o.seed != d.seed || o.steps_per_frame != d.steps_per_frame;
}

namespace {

// The folder a file name is in: "." for a bare name.
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For /f.png the part before the slash is empty, so the root is named outright; out/f.png
    // gives out.
    return slash == 0 ? "/" : path.substr(0, slash);
}

// "" when `folder` is a folder this process may create files in, else why.
std::string unwritable_because(const std::string& folder) {
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) return std::strerror(errno);
    // stat succeeded here and left no error to report, so the reason is supplied directly.
    if (!S_ISDIR(info.st_mode)) return std::strerror(ENOTDIR);
    // Creating a file in a folder takes both write and search permission on it.
    if (access(folder.c_str(), W_OK | X_OK) != 0) return std::strerror(errno);
    return "";
}

// Writes *error only on failure; option serves only to name the culprit in the message.
bool folder_writable(const char* option, const std::string& file, std::string* error) {
    const std::string folder = folder_of(file);
    const std::string reason = unwritable_because(folder);
    if (reason.empty()) return true;
    *error = std::string(option) + " cannot write into the folder '" + folder + "': " + reason;
    return false;
}

}  // namespace

// Creates nothing and stops at the first failure, so with two bad folders only the --png one is
// reported.
bool morfen_output_folders_writable(const MorfenOptions& o, std::string* error) {
    if (!o.png_pattern.empty()) {
        // A pattern that names no frame file (the parser refuses it) is
        // looked at as written.
        std::string first;
        // The expanded name is needed because the folder part may hold percent forms: 50%%/f%d.png
        // lies in the folder 50%. With a number in the folder part, the folder for frame 0 is the
        // one looked at.
        if (!expand_pattern(o.png_pattern, &first)) first = o.png_pattern;
        if (!folder_writable("--png", first, error)) return false;
    }
    return o.movie.empty() || folder_writable("--movie", o.movie, error);
}
