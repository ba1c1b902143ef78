// A dashboard of four plots that lays itself out: a line plot with its
// legend outside, a heat map with a colour bar beside it, a histogram
// (g_histogram_2D) and a log-log plot, in a 2 x 2 grid whose gaps are as wide as their labels. The
// window can be resized; the plots fill it and stay tidy. The line plot,
// the histogram and the log-log plot fit their ranges to their data; every
// plot pans and zooms with the mouse (a double click returns).
#include <cmath>
#include <random>
#include <vector>

#include "sketra.h"

namespace {

constexpr int LINES = 0, HEAT = 1, HISTOGRAM = 2, SPECTRUM = 3;  // scale ids, row by row
constexpr int ROWS = 2, COLS = 2;

constexpr int CURVE_POINTS = 200;
constexpr double TWO_PI = 6.283185307179586;
constexpr int FIELD = 48;  // heat map cells a side
constexpr int BINS = 24;
constexpr int SAMPLES = 4000;
constexpr int SPECTRUM_POINTS = 60;
constexpr int DISC = 1, SOLID = 0, DASHED = 2;

void frame_axes(const char* x_label, const char* y_label, const char* title) {
    g_line_color(0, 0, 0, 1);
    g_line_width(1.5f);
    g_line_type(SOLID);
    g_text_color(0, 0, 0, 1);
    g_text_size(14);
    g_axes_2D(x_label, y_label);
    g_text_size(16);
    g_title("%s", title);
}

}  // namespace

int main() {
    g_init("Dashboard", 900, 680);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    g_window_resizable(1);
    // The rectangles given here are the layout's to change.
    g_def_scale_2D(LINES, 0, 1, 0, 1, 0, 0, 1, 1);
    g_def_scale_2D(HEAT, -2, 2, -2, 2, 0, 0, 1, 1);
    g_def_scale_2D(HISTOGRAM, 0, 1, 0, 1, 0, 0, 1, 1);
    g_def_scale_2D(SPECTRUM, 1, 10, 1, 10, 0, 0, 1, 1);
    g_log_axes(SPECTRUM, 1, 1);
    g_layout_grid(LINES, ROWS, COLS);
    g_fit_2D(LINES);
    g_fit_2D(HISTOGRAM);
    g_fit_2D(SPECTRUM);

    // The histogram's samples: two overlapping normal populations.
    std::mt19937 generator(2718);
    std::normal_distribution<double> first(-1.0, 0.6), second(1.5, 0.9);
    std::vector<double> samples;
    for (int i = 0; i < SAMPLES; ++i)
        samples.push_back(i % 3 == 0 ? second(generator) : first(generator));
    const double bin_lo = -3.5, bin_hi = 4.5;

    // A spectrum falling as f^-2 above a corner frequency, with scatter.
    std::lognormal_distribution<double> scatter(0.0, 0.15);
    std::vector<double> freq, power;
    for (int i = 0; i < SPECTRUM_POINTS; ++i) {
        const double f = std::pow(10.0, -1.0 + 4.0 * i / (SPECTRUM_POINTS - 1));
        freq.push_back(f);
        power.push_back(20.0 / (1.0 + f * f) * scatter(generator));
    }

    std::vector<float> field(FIELD * FIELD);
    for (int step = 0;; ++step) {
        const double t = step * 0.03;
        g_cls();

        // Two waves drifting past each other.
        g_navigate_2D(LINES);
        g_sel_scale(LINES);
        g_def_line(0, 0.1f, 0.35f, 0.8f, 1, 2, SOLID);
        g_def_line(1, 0.85f, 0.35f, 0.1f, 1, 2, DASHED);
        for (int wave = 0; wave < 2; ++wave) {
            g_sel_line(wave);
            for (int i = 0; i < CURVE_POINTS; ++i) {
                const double x = 10.0 * i / (CURVE_POINTS - 1);
                const double y = wave == 0 ? std::sin(x - t) : 0.6 * std::cos(1.7 * x + t);
                if (i == 0)
                    g_move_2D(x, y);
                else
                    g_plot_2D(x, y);
            }
            g_legend_line(wave == 0 ? "sin(x - t)" : "0.6 cos(1.7x + t)");
        }
        frame_axes("time [s]", "signal [V]", "Two waves");
        g_text_size(13);
        g_legend(G_LEGEND_OUTSIDE_RIGHT);

        // A travelling ring as a heat map, with its colour bar beside it.
        for (int j = 0; j < FIELD; ++j)
            for (int i = 0; i < FIELD; ++i) {
                const double x = -2 + 4.0 * (i + 0.5) / FIELD, y = -2 + 4.0 * (j + 0.5) / FIELD;
                const double r = std::hypot(x - 0.4 * std::cos(t), y - 0.4 * std::sin(t));
                field[j * FIELD + i] = static_cast<float>(std::exp(-4.0 * (r - 1.0) * (r - 1.0)));
            }
        g_navigate_2D(HEAT);
        g_sel_scale(HEAT);
        g_image_2D(field.data(), FIELD, FIELD, -2, -2, 2, 2, G_VIRIDIS, 0, 1);
        frame_axes("x [mm]", "y [mm]", "Ring");
        g_text_size(13);
        g_colorbar_2D(HEAT, "intensity");

        // The histogram's bars, binned by the library.
        g_navigate_2D(HISTOGRAM);
        g_sel_scale(HISTOGRAM);
        g_area_color(0.35f, 0.6f, 0.35f, 1);
        g_line_color(0.2f, 0.4f, 0.2f, 1);
        g_line_width(1);
        g_histogram_2D(nullptr, samples.data(), SAMPLES, BINS, bin_lo, bin_hi);
        frame_axes("value", "count", "Histogram of 4000 samples");

        // The spectrum on log-log axes.
        g_navigate_2D(SPECTRUM);
        g_sel_scale(SPECTRUM);
        g_marker_color(0.6f, 0.1f, 0.5f, 1);
        g_marker_size(6);
        g_marker_type(DISC);
        for (int i = 0; i < SPECTRUM_POINTS; ++i) g_marker_2D(freq[i], power[i]);
        frame_axes("frequency [Hz]", "power [W/Hz]", "Spectrum");

        g_finish();
    }
}
