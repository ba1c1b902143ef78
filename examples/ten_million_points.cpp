// Ten million points in one line: a random walk drawn every frame with
// g_lines_2D, which hands the GPU only each pixel column's first, lowest,
// highest and last point, so the picture is the whole line's while the
// frame stays fast. The title shows the time the line took to draw.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "sketra.h"

namespace {

constexpr int PLOT = 0;  // scale id
constexpr int POINTS = 10000000;

}  // namespace

int main() {
    g_init("Ten million points", 900, 560);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    std::vector<double> x(POINTS), y(POINTS);
    // Uniform steps from a small xorshift generator: ten million of them
    // take a few tens of milliseconds.
    uint64_t state = 0x9E3779B97F4A7C15u;
    double walk = 0, lo = 0, hi = 0;
    for (int i = 0; i < POINTS; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        walk += static_cast<double>(state >> 11) * 0x1.0p-52 - 1.0;
        x[i] = static_cast<double>(i);
        y[i] = walk;
        lo = std::min(lo, walk);
        hi = std::max(hi, walk);
    }
    g_def_scale_2D(PLOT, 0, POINTS, lo, hi, 90, 50, 730, 440);

    double milliseconds = 0;
    g_text_color(0, 0, 0, 1);
    for (;;) {
        g_cls();
        g_sel_scale(PLOT);
        g_line_color(0.1f, 0.3f, 0.75f, 1);
        g_line_width(1);
        const auto start = std::chrono::steady_clock::now();
        g_lines_2D("random walk", x.data(), y.data(), POINTS);
        milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        g_text_size(14);
        g_legend(G_LEGEND_TOP_LEFT);
        g_line_color(0, 0, 0, 1);
        g_line_width(1.5f);
        g_axes_2D("step", "position");
        g_text_size(17);
        g_title("10,000,000 points in one line (%.0f ms)", milliseconds);
        g_finish();
    }
}
