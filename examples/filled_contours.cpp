// Filled contours with a colour bar: the interference of two point sources
// (sin r / r), sampled on 300 x 300 points, its bands between eleven levels
// filled from the viridis map (g_contour_filled_2D) and the same levels
// drawn over them as thin lines; the colour bar (g_colorbar) reads the
// bands' values.
#include <cmath>
#include <vector>

#include "sketra.h"

namespace {

constexpr int PLOT = 0;  // scale id
constexpr int N = 300;
constexpr double LO = -10, HI = 10;
constexpr int LEVELS = 11;

double wave(double x, double y) {
    auto source = [](double x, double y, double cx, double cy) {
        const double r = std::hypot(x - cx, y - cy) + 1e-9;
        return std::sin(r) / r;
    };
    return source(x, y, -3, -1) + source(x, y, 3.5, 1.5);
}

std::vector<float> sample() {
    std::vector<float> z(static_cast<size_t>(N) * N);
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i)
            z[static_cast<size_t>(j) * N + i] = static_cast<float>(
                wave(LO + (HI - LO) * (i + 0.5) / N, LO + (HI - LO) * (j + 0.5) / N));
    return z;
}

}  // namespace

int main() {
    g_init("Filled contours", 800, 600);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    const std::vector<float> z = sample();
    double levels[LEVELS];
    const double low = -0.5, high = 1.5;
    for (int k = 0; k < LEVELS; ++k) levels[k] = low + (high - low) * k / (LEVELS - 1);
    g_def_scale_2D(PLOT, LO, HI, LO, HI, 80, 50, 500, 500);
    for (;;) {
        g_cls();
        g_sel_scale(PLOT);
        g_contour_filled_2D(z.data(), N, N, LO, LO, HI, HI, levels, LEVELS, G_VIRIDIS);
        g_line_width(0.8f);
        g_line_color(0.1f, 0.1f, 0.1f, 1);
        g_contour_2D(z.data(), N, N, LO, LO, HI, HI, levels, LEVELS);

        g_line_width(1);
        g_line_color(0, 0, 0, 1);
        g_text_color(0, 0, 0, 1);
        g_text_size(15);
        g_axes_2D("x", "y");
        g_colorbar(G_VIRIDIS, low, high, 640, 50, 24, 500, "amplitude");
        g_text_size(18);
        g_title("Two point sources: sin r / r, banded");
        g_finish();
    }
}
