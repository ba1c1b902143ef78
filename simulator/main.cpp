// The Morfen Simulator: integrates the Morfen model and shows u every
// MORFEN_STEPS_PER_FRAME steps beside its equations and parameters.
//
// Takes no arguments, reads and writes no files. It never returns: SKETRA
// ends the process with status 0 when Escape is pressed or the window is
// closed, which it notices while a frame is presented and paced.
#include <cstdint>

#include "morfen_model.h"
#include "morfen_view.h"
#include "sketra.h"

namespace {

constexpr const char* WINDOW_TITLE = "Morfen Simulator";
constexpr int WINDOW_WIDTH = 800;
constexpr int WINDOW_HEIGHT = 600;
constexpr double FRAME_PAUSE_SECONDS = 0.1;

}  // namespace

int main() {
    // The current fields and their next-step copies, for the whole run.
    static double u[MORFEN_CELLS];
    static double v[MORFEN_CELLS];
    static double u_next[MORFEN_CELLS];
    static double v_next[MORFEN_CELLS];

    g_enable_highdpi();
    g_init(WINDOW_TITLE, WINDOW_WIDTH, WINDOW_HEIGHT);
    morfen_define_plot_scale();
    morfen_initialise(u, v);

    // n counts steps; unsigned 32 bits, it wraps at 2^32.
    for (uint32_t n = 0;; ++n) {
        if (n % MORFEN_STEPS_PER_FRAME == 0) {
            morfen_draw_frame(u, n);
            g_finish();
            g_sleep(FRAME_PAUSE_SECONDS);
        }
        morfen_step(u, v, u_next, v_next);
    }
}
