// The Morfen Simulator: integrates the Morfen model and shows u every
// steps-per-frame steps beside its equations and parameters.
//
// Without arguments it runs the 100 x 100 grid forever and reads and writes
// no files; options (--help lists them) change the grid, the model, the
// pace and the output. It ends with status 0 when Escape is pressed or the
// window closed (inside SKETRA, while a frame is presented and paced) or
// after --frames frames, 1 when the field stops being finite or a frame or
// the movie cannot be saved, and 2 on a bad command line or an output
// folder that cannot be written, before anything starts.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "morfen_app.h"
#include "morfen_options.h"
#include "morfen_view.h"
#include "sketra.h"

namespace {

constexpr const char* WINDOW_TITLE = "Morfen Simulator";
constexpr int WINDOW_WIDTH = 800;
constexpr int WINDOW_HEIGHT = 600;
constexpr int BAD_COMMAND_LINE = 2;

}  // namespace

int main(int argc, char** argv) {
    MorfenOptions options;
    std::string error;
    switch (morfen_parse_options(argc, argv, &options, &error)) {
        case MorfenParse::help: std::printf("%s\n\n%s", morfen_usage(), morfen_help()); return 0;
        case MorfenParse::bad:
            std::fprintf(stderr, "morfen_simulator: %s\n%s\n", error.c_str(), morfen_usage());
            return BAD_COMMAND_LINE;
        case MorfenParse::run: break;
    }
    if (!morfen_output_folders_writable(options, &error)) {
        std::fprintf(stderr, "morfen_simulator: %s\n%s\n", error.c_str(), morfen_usage());
        return BAD_COMMAND_LINE;
    }
    if (options.headless) setenv("SKETRA_HEADLESS", "1", 1);

    g_enable_highdpi();
    g_init(WINDOW_TITLE, WINDOW_WIDTH, WINDOW_HEIGHT);
    morfen_define_plot_scale();
    // The fields, for the whole run, drawn from the seed once the window is
    // open, as the simulator always has.
    static MorfenApp app(options);
    return app.run();
}
