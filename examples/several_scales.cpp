// Several scales in one window: the Lorenz system's x(t) and a histogram of
// z in two 2D scales on the left, the whole trajectory in a 3D scale on the
// right. The highest peak of x(t) is labelled outside its plot box: the
// leader line is drawn with clipping off, so it may leave the box.
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "sketra.h"

namespace {

constexpr int SERIES = 0, HISTOGRAM = 1, ATTRACTOR = 2;  // scale ids
constexpr double DT = 0.005;
constexpr int TRANSIENT_STEPS = 2000;  // skipped, so the path starts on the attractor
constexpr int STEPS = 6000;            // 30 time units
constexpr double T_MAX = STEPS * DT;
constexpr int BINS = 25;
constexpr double Z_MAX = 50;
constexpr int DISC = 1;  // marker type

struct State {
    double x, y, z;
};

// One fourth-order Runge-Kutta step of the Lorenz system (σ = 10, ρ = 28, β = 8/3).
State step(const State& s) {
    auto rate = [](const State& p) {
        return State{10 * (p.y - p.x), p.x * (28 - p.z) - p.y, p.x * p.y - 8.0 / 3.0 * p.z};
    };
    auto add = [](const State& p, const State& k, double h) {
        return State{p.x + h * k.x, p.y + h * k.y, p.z + h * k.z};
    };
    State k1 = rate(s), k2 = rate(add(s, k1, DT / 2)), k3 = rate(add(s, k2, DT / 2)),
          k4 = rate(add(s, k3, DT));
    return {s.x + DT / 6 * (k1.x + 2 * k2.x + 2 * k3.x + k4.x),
            s.y + DT / 6 * (k1.y + 2 * k2.y + 2 * k3.y + k4.y),
            s.z + DT / 6 * (k1.z + 2 * k2.z + 2 * k3.z + k4.z)};
}

void draw_series(const std::vector<State>& path) {
    g_sel_scale(SERIES);
    g_line_color(0.1f, 0.3f, 0.7f, 1);
    g_line_width(1.5f);
    g_move_2D(0, path[0].x);
    for (int i = 1; i <= STEPS; ++i) g_plot_2D(i * DT, path[i].x);

    // The label: a marker on the highest peak, then a leader line that ends
    // above the box. With clipping on, the part outside would be cut away.
    auto peak = std::max_element(path.begin(), path.end(),
                                 [](const State& a, const State& b) { return a.x < b.x; });
    double t_peak = (peak - path.begin()) * DT;
    g_marker_type(DISC);
    g_marker_size(7);
    g_marker_color(0.85f, 0.2f, 0.1f, 1);
    g_marker_2D(t_peak, peak->x);
    g_clipping(0);
    g_line_color(0.85f, 0.2f, 0.1f, 1);
    g_line_width(1);
    g_move_2D(t_peak, peak->x);
    g_plot_2D(t_peak + 1, 30);
    g_plot_2D(t_peak + 3, 30);
    g_text_size(14);
    g_text_color(0.85f, 0.2f, 0.1f, 1);
    g_text_2D_virtual(t_peak + 3.3, 29, "highest peak x = %.2f at t = %.2f", peak->x, t_peak);

    g_line_color(0, 0, 0, 1);
    g_text_size(14);
    g_text_color(0, 0, 0, 1);
    g_axes_2D("t", "x");
    // The title stays left of the peak's label, which may run above the box.
    g_text_size(16);
    g_text_standard(80, 30, "Lorenz system: x against t");
}

using Histogram = std::array<int, BINS>;

// How many points of the path fall into each of BINS bins of z over [0, Z_MAX].
Histogram histogram_of_z(const std::vector<State>& path) {
    Histogram counts{};
    for (const State& s : path)
        ++counts[std::clamp(static_cast<int>(s.z / Z_MAX * BINS), 0, BINS - 1)];
    return counts;
}

void draw_histogram(const Histogram& counts) {
    g_sel_scale(HISTOGRAM);
    const double width = Z_MAX / BINS;
    for (int b = 0; b < BINS; ++b) {
        double x0 = b * width, x1 = x0 + width, h = counts[b];
        g_area_color(0.3f, 0.65f, 0.6f, 1);
        g_triangle_2D(0, 1, x0, 0, x1, 0, x1, h);
        g_triangle_2D(0, 1, x0, 0, x1, h, x0, h);
        g_line_color(0.1f, 0.35f, 0.3f, 1);
        g_line_width(1);
        g_move_2D(x0, 0);
        g_plot_2D(x0, h);
        g_plot_2D(x1, h);
        g_plot_2D(x1, 0);
    }
    g_line_color(0, 0, 0, 1);
    g_text_size(14);
    g_text_color(0, 0, 0, 1);
    g_axes_2D("z", "count");
    g_text_size(16);
    g_title("Histogram of z");
}

void draw_attractor(const std::vector<State>& path) {
    g_sel_scale(ATTRACTOR);
    g_line_width(1);
    g_move_3D(path[0].x, path[0].y, path[0].z);
    for (int i = 1; i <= STEPS; ++i) {
        float s = static_cast<float>(i) / STEPS;  // colour runs from blue to red with time
        g_line_color(s, 0.2f, 1 - s, 1);
        g_plot_3D(path[i].x, path[i].y, path[i].z);
    }
    g_line_color(0.6f, 0.6f, 0.6f, 1);
    g_text_size(14);
    g_text_color(0, 0, 0, 1);
    g_axes_3D("x", "y", "z");
    g_text_size(16);
    g_title("Trajectory in (x, y, z)");
}

}  // namespace

int main() {
    State start{1, 1, 1};
    for (int i = 0; i < TRANSIENT_STEPS; ++i) start = step(start);
    std::vector<State> path{start};
    for (int i = 0; i < STEPS; ++i) path.push_back(step(path.back()));
    const Histogram counts = histogram_of_z(path);
    const int highest_bin = *std::max_element(counts.begin(), counts.end());

    g_init("Several scales", 1000, 600);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    g_def_scale_2D(SERIES, 0, T_MAX, -22, 22, 80, 70, 430, 180);
    g_def_scale_2D(HISTOGRAM, 0, Z_MAX, 0, highest_bin * 1.1, 80, 350, 430, 180);
    g_def_scale_3D(ATTRACTOR, -22, 22, -30, 30, 0, Z_MAX, -1, 1, -1, 1, -1, 1, 560, 60, 420, 500);
    g_vision(ATTRACTOR, 3.5, -4.5, 2, 0, 0, 1, 1);

    for (;;) {
        g_cls();
        draw_series(path);
        draw_histogram(counts);
        draw_attractor(path);
        g_finish();
    }
}
