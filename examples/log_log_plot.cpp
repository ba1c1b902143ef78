// A power law on log-log axes: noisy measurements of y = 3 x^-1.5 over four
// decades as markers, the straight-line fit in log space as a polyline, a
// grid at decades and their minor ticks, and a legend with the fitted law.
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "sketra.h"

namespace {

constexpr int PLOT = 0;  // scale id
// Decades: x from 10^-1 to 10^3, y from 10^-4 to 10^2.
constexpr double X_DECADE_MIN = -1, X_DECADE_MAX = 3, Y_DECADE_MIN = -4, Y_DECADE_MAX = 2;
constexpr double AMPLITUDE = 3.0, EXPONENT = -1.5;
constexpr int SAMPLE_COUNT = 40;
constexpr int DISC = 1, SOLID = 0, DOTTED = 1;

}  // namespace

int main() {
    g_init("Log-log plot", 800, 600);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    // A log axis' bounds are values: 10^X_DECADE_MIN .. 10^X_DECADE_MAX.
    g_def_scale_2D(PLOT, std::pow(10.0, X_DECADE_MIN), std::pow(10.0, X_DECADE_MAX),
                   std::pow(10.0, Y_DECADE_MIN), std::pow(10.0, Y_DECADE_MAX), 100, 50, 650, 470);
    g_log_axes(PLOT, 1, 1);

    // Measurements with 20 % log-normal scatter, and the least-squares line
    // through (log x, log y).
    std::mt19937 generator(1729);
    std::normal_distribution<double> scatter(0.0, 0.08);
    std::vector<double> xs, ys;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int i = 0; i < SAMPLE_COUNT; ++i) {
        const double lx = X_DECADE_MIN + 0.1 + 3.8 * i / (SAMPLE_COUNT - 1);
        const double ly = std::log10(AMPLITUDE) + EXPONENT * lx + scatter(generator);
        xs.push_back(std::pow(10.0, lx));
        ys.push_back(std::pow(10.0, ly));
        sx += lx;
        sy += ly;
        sxx += lx * lx;
        sxy += lx * ly;
    }
    const double slope = (SAMPLE_COUNT * sxy - sx * sy) / (SAMPLE_COUNT * sxx - sx * sx);
    const double intercept = (sy - slope * sx) / SAMPLE_COUNT;
    char fit_name[64];
    std::snprintf(fit_name, sizeof fit_name, "fit %.2f x^%.2f", std::pow(10.0, intercept), slope);

    g_text_color(0, 0, 0, 1);
    for (;;) {
        g_cls();
        g_sel_scale(PLOT);
        g_def_line(0, 0.75f, 0.75f, 0.75f, 1, 1, DOTTED);
        g_sel_line(0);
        g_grid_2D(1);

        g_marker_color(0.85f, 0.2f, 0.1f, 1);
        g_marker_size(7);
        g_marker_type(DISC);
        for (int i = 0; i < SAMPLE_COUNT; ++i) g_marker_2D(xs[i], ys[i]);
        g_legend_marker("measurements");

        // A segment is straight in log space, so two points draw the fit.
        g_def_line(1, 0.1f, 0.3f, 0.8f, 1, 2.5f, SOLID);
        g_sel_line(1);
        const double x0 = std::pow(10.0, X_DECADE_MIN), x1 = std::pow(10.0, X_DECADE_MAX);
        g_move_2D(x0, std::pow(10.0, intercept) * std::pow(x0, slope));
        g_plot_2D(x1, std::pow(10.0, intercept) * std::pow(x1, slope));
        g_legend_line(fit_name);

        g_line_color(0, 0, 0, 1);
        g_line_width(1.5f);
        g_text_size(15);
        g_axes_2D("frequency [Hz]", "power [W/Hz]");
        g_legend(G_LEGEND_TOP_RIGHT);
        g_text_size(18);
        g_title("Power law on log-log axes");
        g_finish();
    }
}
