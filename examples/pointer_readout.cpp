// The data under the pointer: a curve in a navigable 2D scale, with the
// user coordinates of the pointer and the curve's value there shown beside
// the plot (g_mouse_position, g_in_scale, g_window_to_data_2D). Drag to pan,
// turn the wheel to zoom, drag with the right button to zoom into a box,
// double-click to see the whole range again.
#include <cmath>

#include "sketra.h"

namespace {

constexpr int PLOT = 0;  // scale id
constexpr double X_MIN = 0, X_MAX = 20, Y_MIN = -1.5, Y_MAX = 1.5;
constexpr int CURVE_STEPS = 800;
constexpr double READOUT_X = 600;  // window units, right of the plot

double curve(double x) { return std::sin(x) * std::cos(0.31 * x) + 0.2 * std::sin(4.7 * x); }

}  // namespace

int main() {
    g_init("Pointer readout", 800, 600);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    g_def_scale_2D(PLOT, X_MIN, X_MAX, Y_MIN, Y_MAX, 40, 60, 540, 480);

    for (;;) {
        g_cls();
        g_navigate_2D(PLOT);
        g_sel_scale(PLOT);

        // Zero lines, then the curve over the whole defined range (a pan or
        // zoom shows the part of it in view; clipping cuts the rest).
        g_line_color(0.7f, 0.7f, 0.7f, 1);
        g_line_width(1);
        g_move_2D(X_MIN, 0);
        g_plot_2D(X_MAX, 0);
        g_line_color(0.1f, 0.3f, 0.8f, 1);
        g_line_width(2);
        g_move_2D(X_MIN, curve(X_MIN));
        for (int i = 1; i <= CURVE_STEPS; ++i) {
            const double x = X_MIN + (X_MAX - X_MIN) * i / CURVE_STEPS;
            g_plot_2D(x, curve(x));
        }

        int px, py;
        g_mouse_position(&px, &py);
        double x, y;
        const bool inside = g_in_scale(PLOT, px, py) && g_window_to_data_2D(PLOT, px, py, &x, &y);
        if (inside) {
            // The curve's point below the pointer.
            g_marker_type(1);
            g_marker_size(9);
            g_marker_color(0.85f, 0.2f, 0.1f, 1);
            g_marker_2D(x, curve(x));
        }
        g_line_color(0, 0, 0, 1);
        g_line_width(1.5f);
        g_boundary();

        g_text_color(0, 0, 0, 1);
        g_text_size(18);
        g_text_standard(40, 40, "y = sin x cos 0.31x + 0.2 sin 4.7x");
        g_text_size(16);
        g_text_standard(READOUT_X, 90, "Under the pointer");
        if (inside) {
            g_text_standard(READOUT_X, 120, "x = %.4g", x);
            g_text_standard(READOUT_X, 145, "y = %.4g", y);
            g_text_standard(READOUT_X, 180, "curve at x:");
            g_text_color(0.85f, 0.2f, 0.1f, 1);
            g_text_standard(READOUT_X, 205, "%.4g", curve(x));
        } else {
            g_text_standard(READOUT_X, 120, "(outside the plot)");
        }
        g_text_color(0.3f, 0.3f, 0.3f, 1);
        g_text_size(13);
        g_text_standard(READOUT_X, 480, "Drag: pan");
        g_text_standard(READOUT_X, 500, "Wheel: zoom");
        g_text_standard(READOUT_X, 520, "Right drag: zoom to box");
        g_text_standard(READOUT_X, 540, "Double-click: whole range");
        g_finish();
    }
}
