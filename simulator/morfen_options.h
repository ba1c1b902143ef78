// The Morfen Simulator's command line: what a run is asked to do.
#pragma once

#include <cstdint>
#include <string>

#include "morfen_model.h"

enum class MorfenView { triangles, image };

struct MorfenOptions {
    int size = MORFEN_INTERIOR;  // interior cells per direction
    double a = 3.0, b = 2.0, c = 0.0, d = 1.0;
    double u_diffusion = 1.0;   // Du
    double v_diffusion = 10.0;  // Dv
    double time_step = 0.001;   // dt
    unsigned seed = MORFEN_SEED;
    int steps_per_frame = static_cast<int>(MORFEN_STEPS_PER_FRAME);
    long frames = 0;          // 0: until Escape or the window is closed
    std::string png_pattern;  // empty: no pictures
    std::string movie;        // empty: no movie
    bool headless = false;
    MorfenView view = MorfenView::triangles;
    bool contour = false;  // draw the contour u = contour_level (key C toggles it)
    double contour_level = 0.0;
    bool math = false;  // the equations as math (--math)
};

enum class MorfenParse { run, help, bad };

// Reads the options after the program name. On `bad`, `error` says why.
MorfenParse morfen_parse_options(int argc, const char* const* argv, MorfenOptions* options,
                                 std::string* error);

// The one-line usage and the --help text.
const char* morfen_usage();
const char* morfen_help();

// Smallest and largest accepted values, shared with the keys that change
// them while the simulator runs.
constexpr int MORFEN_MIN_SIZE = 8;
constexpr int MORFEN_MAX_SIZE = 4096;
constexpr int MORFEN_MAX_STEPS_PER_FRAME = 1 << 20;

// The step's coefficients for these options. With the default diffusion
// and time step they are exactly the simulator's 0.001, 0.01 and 0.001.
morfen::Coefficients morfen_coefficients(const MorfenOptions& options);

// True when the options change what the simulator computes or shows (not
// how the run is displayed, saved or ended).
bool morfen_options_differ_from_default(const MorfenOptions& options);

// True when the folders that --png (its first frame's file) and --movie
// write into exist and may be written; otherwise false, and `error` names
// the option, the folder and the system's reason. Looks at the file system.
bool morfen_output_folders_writable(const MorfenOptions& options, std::string* error);
