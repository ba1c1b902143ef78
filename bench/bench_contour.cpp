// Rows 8 and 9: contours. g_contour_2D of a 1000² field at 10 levels, the
// lines drawn and waited for (glFinish); floor: the same polylines, traced
// beforehand and not thinned, handed to the line batch as joined strips.
// The row is measured twice: in wall-clock time and in the process's CPU
// time (llvmpipe's threads included), which on this shared machine is the
// figure to set beside matplotlib's contour of the same field, measured
// apart (bench/contour_matplotlib.py, in RESULTS.md). Then the simulator's
// frame with its fronts (the u = 0 contour, --contour 0) against the same
// frame without them: at most 10 % more.
#include <cmath>
#include <ctime>
#include <functional>
#include <vector>

#include "morfen_model.h"
#include "morfen_view.h"
#include "sketra_internal.h"
#include "suites.h"

namespace bench {
namespace {

constexpr int FIELD = 1000;
constexpr int LEVELS = 10;
constexpr int FRAMES_PER_SAMPLE = 10;
constexpr double FRONTS_BUDGET = 1.10;

// The field of contour_matplotlib.py: sin(0.03 i) cos(0.02 j) + 0.3 sin(0.011 (i + j)).
std::vector<float> contour_field() {
    std::vector<float> z(static_cast<size_t>(FIELD) * FIELD);
    for (int j = 0; j < FIELD; ++j)
        for (int i = 0; i < FIELD; ++i)
            z[static_cast<size_t>(j) * FIELD + i] = static_cast<float>(
                std::sin(0.03 * i) * std::cos(0.02 * j) + 0.3 * std::sin(0.011 * (i + j)));
    return z;
}

// -1.2, -0.933.., .., 1.2: ten levels across the field's range.
std::vector<double> contour_levels() {
    std::vector<double> levels;
    for (int k = 0; k < LEVELS; ++k) levels.push_back(-1.2 + 2.4 * k / (LEVELS - 1));
    return levels;
}

// The process's CPU time of one run of `work`, in milliseconds.
Sample cpu_time(const std::function<void()>& work) {
    timespec start, end;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
    work();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
    return {(end.tv_sec - start.tv_sec) * 1e3 + (end.tv_nsec - start.tv_nsec) * 1e-6, 0.0};
}

double u[MORFEN_CELLS];
double v[MORFEN_CELLS];
double u_next[MORFEN_CELLS];
double v_next[MORFEN_CELLS];

Sample fronts_frames(bool contour, bool cpu) {
    MorfenFrame frame;
    frame.u = u;
    frame.grid = MORFEN_GRID;
    frame.step = 2000;
    frame.a = morfen::a;
    frame.b = morfen::b;
    frame.c = morfen::c;
    frame.d = morfen::d;
    frame.contour = contour;
    const auto frames = [&frame] {
        for (int f = 0; f < FRAMES_PER_SAMPLE; ++f) {
            morfen_draw_frame(frame);
            g_finish();
            glFinish();
        }
    };
    if (!cpu) return time_units(FRAMES_PER_SAMPLE, 1e3, frames);
    Sample sample = cpu_time(frames);
    sample.value /= FRAMES_PER_SAMPLE;
    return sample;
}

}  // namespace

std::vector<Result> contour_suite(int rounds) {
    g_enable_highdpi();
    g_init("Morfen Simulator", 800, 600);
    morfen_define_plot_scale();
    morfen_initialise(u, v);
    for (uint32_t s = 0; s < 10 * MORFEN_STEPS_PER_FRAME; ++s) morfen_step(u, v, u_next, v_next);

    static const std::vector<float> field = contour_field();
    static const std::vector<double> levels = contour_levels();
    static std::vector<std::vector<G_VECTOR>> strips;
    for (double level : levels) {
        std::vector<std::vector<sketra::G_POINT_2D>> lines;
        sketra::contour_polylines(field.data(), FIELD, FIELD, -50, -50, 50, 50, level, lines);
        for (const auto& line : lines) {
            std::vector<G_VECTOR> strip;
            for (const auto& p : line)
                strip.push_back({static_cast<float>(p.x), static_cast<float>(p.y), 0.0f});
            strips.push_back(strip);
        }
    }
    g_sel_scale(0);
    g_line_color(0, 0, 0, 1);
    g_line_width(1);

    static const std::function<void()> contour = [] {
        g_cls();
        g_sel_scale(0);
        g_contour_2D(field.data(), FIELD, FIELD, -50, -50, 50, 50, levels.data(), LEVELS);
        g_vertex_buffer_flush();
        glFinish();
    };
    static const std::function<void()> drawing = [] {
        g_cls();
        g_sel_scale(0);
        for (const auto& strip : strips) g_emit_polyline(strip.data(), strip.size());
        g_vertex_buffer_flush();
        glFinish();
    };
    std::vector<Row> rows;
    rows.push_back({"g_contour_2D, 1000² field, 10 levels", "ms/call",
                    [] { return time_units(1, 1e3, contour); },
                    [] { return time_units(1, 1e3, drawing); }, 0.0,
                    "the same polylines, traced beforehand, drawn whole as strips"});
    rows.push_back({"g_contour_2D, 1000² field, 10 levels (process CPU)", "ms CPU/call",
                    [] { return cpu_time(contour); }, [] { return cpu_time(drawing); }, 0.0,
                    "the same, in CPU time"});
    rows.push_back({"simulator frame with its fronts (--contour 0)", "ms/frame",
                    [] { return fronts_frames(true, false); },
                    [] { return fronts_frames(false, false); }, FRONTS_BUDGET,
                    "the simulator's frame without them"});
    rows.push_back({"simulator frame with its fronts (process CPU)", "ms CPU/frame",
                    [] { return fronts_frames(true, true); },
                    [] { return fronts_frames(false, true); }, FRONTS_BUDGET,
                    "the same, in CPU time"});
    return measure(rows, rounds);
}

}  // namespace bench
