// Row 6: what axes, a grid and a legend add to a frame. The figure draws a
// frame of two 2D plots (a 400-segment curve each) with g_axes_2D, g_grid_2D
// and g_legend on both, ends it with g_finish and waits for the GL
// (glFinish); its floor is the very same frame without those three calls.
// The budget is an absolute one: the figure may exceed its floor by at most
// 0.5 ms per frame, so the row shows the difference beside the ratio. A
// second row prices the legends' best place (G_LEGEND_BEST, which reads the
// plot back from the GPU) against the same frame with legends in a corner.
#include <cmath>

#include "sketra_internal.h"
#include "suites.h"

namespace bench {
namespace {

constexpr int FRAMES_PER_SAMPLE = 20;
constexpr int CURVE_SEGMENTS = 400;
constexpr int LEFT_PLOT = 0, RIGHT_PLOT = 1;

void curve(double phase) {
    g_move_2D(0, std::sin(phase));
    for (int i = 1; i <= CURVE_SEGMENTS; ++i) {
        const double t = 10.0 * i / CURVE_SEGMENTS;
        g_plot_2D(t, std::exp(-0.2 * t) * std::sin(2 * t + phase));
    }
}

void plot(int scale, double phase, bool decorated, int corner) {
    g_sel_scale(scale);
    g_line_color(0.1f, 0.3f, 0.8f, 1);
    g_line_width(2);
    curve(phase);
    if (!decorated) return;
    g_legend_line("damped sine");
    g_line_color(0.7f, 0.7f, 0.7f, 1);
    g_line_width(1);
    g_grid_2D(0);
    g_line_color(0, 0, 0, 1);
    g_axes_2D("time t [s]", "amplitude");
    g_legend(corner);
}

void frame(bool decorated, int corner) {
    g_cls();
    plot(LEFT_PLOT, 0.0, decorated, corner);
    plot(RIGHT_PLOT, 1.0, decorated, corner);
    g_finish();
    glFinish();
}

Sample frames(bool decorated, int corner = G_LEGEND_TOP_RIGHT) {
    return time_units(FRAMES_PER_SAMPLE, 1e3, [decorated, corner] {
        for (int i = 0; i < FRAMES_PER_SAMPLE; ++i) frame(decorated, corner);
    });
}

}  // namespace

std::vector<Result> axes_suite(int rounds) {
    g_init("axes bench", 800, 600);
    g_def_scale_2D(LEFT_PLOT, 0, 10, -1, 1, 80, 60, 300, 420);
    g_def_scale_2D(RIGHT_PLOT, 0, 10, -1, 1, 470, 60, 300, 420);
    g_text_color(0, 0, 0, 1);
    g_text_size(14);
    std::vector<Row> rows = {
        {"frame with two 2D axes, grids and legends", "ms/frame", [] { return frames(true); },
         [] { return frames(false); }, 0.0, "the same frame without axes, grids and legends"},
        {"the same frame, legends in their best place", "ms/frame",
         [] { return frames(true, G_LEGEND_BEST); }, [] { return frames(true); }, 0.0,
         "the same frame, legends in the top right corner"},
    };
    std::vector<Result> results = measure(rows, rounds);
    for (size_t k = 0; k < results.size(); ++k) {
        Result& r = results[k];
        r.name += " (+" + std::to_string(r.figure - r.floor).substr(0, 5) + " ms" +
                  (k == 0 ? ", budget +0.5)" : ")");
    }
    return results;
}

}  // namespace bench
