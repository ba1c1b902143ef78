// A 2D function plot as it would go into a lab notebook: noisy samples of a
// damped oscillation as disc markers, the fitted model as a solid polyline,
// its envelope dashed, a dotted grid, automatic axes, a title and a legend.
// Line and marker styles are kept as presets.
#include <cmath>
#include <random>
#include <vector>

#include "sketra.h"

namespace {

constexpr int PLOT = 0;  // scale id
constexpr double T_MIN = 0, T_MAX = 10, Y_MIN = -1.2, Y_MAX = 1.2;

// Line types (stipple patterns) and marker types of the library.
constexpr int SOLID = 0, DOTTED = 1, DASHED = 3;
constexpr int DISC = 1;

// Preset slots.
constexpr int GRID_LINE = 0, MODEL_LINE = 1, ENVELOPE_LINE = 2, FRAME_LINE = 3;
constexpr int SAMPLE_MARKER = 0;

constexpr int SAMPLE_COUNT = 60;
// A stipple pattern restarts at the middle of every segment, so a dashed
// curve is drawn with fewer, longer segments than a solid one.
constexpr int SOLID_CURVE_STEPS = 400;
constexpr int DASHED_CURVE_STEPS = 20;

double envelope(double t) { return std::exp(-0.25 * t); }
double negative_envelope(double t) { return -envelope(t); }
double model(double t) { return envelope(t) * std::cos(2.2 * t); }

// Draws f over [T_MIN, T_MAX] as one pen polyline of `steps` segments.
void plot_curve(double (*f)(double), int steps) {
    g_move_2D(T_MIN, f(T_MIN));
    for (int i = 1; i <= steps; ++i) {
        double t = T_MIN + (T_MAX - T_MIN) * i / steps;
        g_plot_2D(t, f(t));
    }
}

}  // namespace

int main() {
    g_init("Function plot", 800, 600);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    g_def_scale_2D(PLOT, T_MIN, T_MAX, Y_MIN, Y_MAX, 90, 50, 670, 470);

    g_def_line(GRID_LINE, 0.6f, 0.6f, 0.6f, 1, 1, DOTTED);
    g_def_line(MODEL_LINE, 0.1f, 0.3f, 0.8f, 1, 2.5f, SOLID);
    g_def_line(ENVELOPE_LINE, 0.3f, 0.3f, 0.3f, 1, 1.5f, DASHED);
    g_def_line(FRAME_LINE, 0, 0, 0, 1, 1.5f, SOLID);
    g_def_marker(SAMPLE_MARKER, 0.85f, 0.2f, 0.1f, 1, 8, DISC);

    // Reproducible "measurements": the model plus Gaussian noise.
    std::mt19937 generator(20240601);
    std::normal_distribution<double> noise(0.0, 0.06);
    std::vector<double> sample_t, sample_y;
    for (int i = 0; i < SAMPLE_COUNT; ++i) {
        double t = T_MIN + (T_MAX - T_MIN) * (i + 0.5) / SAMPLE_COUNT;
        sample_t.push_back(t);
        sample_y.push_back(model(t) + noise(generator));
    }

    g_text_color(0, 0, 0, 1);
    for (;;) {
        g_cls();
        g_navigate_2D(PLOT);
        g_sel_scale(PLOT);
        g_sel_line(GRID_LINE);
        g_grid_2D(0);

        g_sel_line(ENVELOPE_LINE);
        plot_curve(envelope, DASHED_CURVE_STEPS);
        plot_curve(negative_envelope, DASHED_CURVE_STEPS);
        g_legend_line("envelope");
        g_sel_line(MODEL_LINE);
        plot_curve(model, SOLID_CURVE_STEPS);
        g_legend_line("model exp(-t/4) cos 2.2t");
        g_sel_marker(SAMPLE_MARKER);
        for (int i = 0; i < SAMPLE_COUNT; ++i) g_marker_2D(sample_t[i], sample_y[i]);
        g_legend_marker("samples");

        g_sel_line(FRAME_LINE);
        g_text_size(15);
        g_axes_2D("time t [s]", "y");
        g_legend(G_LEGEND_TOP_RIGHT);
        g_text_size(18);
        g_title("Damped oscillation: samples and model");
        g_finish();
    }
}
