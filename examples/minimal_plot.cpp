// The smallest complete SKETRA program: one window, one 2D scale with its
// frame, a sine curve drawn with the pen and a caption. It runs until
// Escape or the window's close button ends the process.
#include <cmath>

#include "sketra.h"

int main() {
    const double pi = std::acos(-1.0);
    g_init("Minimal plot", 640, 480);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    // Scale 0: x from 0 to 2π, y from -1.2 to 1.2, shown in the window
    // rectangle at (40, 40) of 560 x 400 window units.
    g_def_scale_2D(0, 0, 2 * pi, -1.2, 1.2, 40, 40, 560, 400);

    for (;;) {
        g_cls();
        g_sel_scale(0);
        g_line_color(0, 0, 0, 1);
        g_boundary();
        g_line_color(0, 0, 1, 1);
        g_move_2D(0, 0);
        for (int i = 1; i <= 200; ++i) {
            double x = 2 * pi * i / 200;
            g_plot_2D(x, std::sin(x));
        }
        g_text_standard(40, 470, "y = sin x");
        g_finish();  // draws, presents, handles events; Escape ends the program
    }
}
