// Vector fields: arrows at worked pixels, streamlines of a rotation that run
// on its circles, evenly spaced, and bad input.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;
using sketra::G_POINT_2D;

namespace {

class VectorDrawing : public SketraTest {
protected:
    void arrows_at_worked_pixels();
    void TearDown() override {
        g_line_color(0, 0, 0, 1);
        g_line_width(2);
    }
};

// Scale 0..100 both ways on a 400 x 400 rectangle at (100, 100): 4 window
// units per field unit; y = 100 - (wy - 100) / 4.
double wx(double x) { return 100 + 4 * x; }
double wy(double y) { return 500 - 4 * y; }

// A 2 x 2 field on 0..100: samples at (25, 25), (75, 25), (25, 75), (75, 75).
// The first points right (1, 0), the second up (0, 2), the others are zero.
// With scale 20 the arrows end at (45, 25) and (75, 65).
// At screen factors 1 and 2 (the heads are shaped in window units).
TEST_F(VectorDrawing, ArrowsRunFromTheSampleAlongTheVector) {
    at_screen_factors_1_and_2([this] { arrows_at_worked_pixels(); });
}

void VectorDrawing::arrows_at_worked_pixels() {
    g_def_scale_2D(0, 0, 100, 0, 100, 100, 100, 400, 400);
    g_sel_scale(0);
    g_line_color(0, 0, 1, 1);
    g_line_width(2);
    const float u[4] = {1, 0, 0, 0}, v[4] = {0, 2, 0, 0};
    g_vectors_2D(u, v, 2, 2, 0, 0, 100, 100, 20.0);
    g_vertex_buffer_flush();
    const Rgba blue = rgba(0, 0, 1);
    struct Probe {
        const char* name;
        double x, y;  // window units
        bool drawn;
    };
    const double head = 0.3 * 80;  // window units: 0.3 of an 80-unit arrow
    const double a = 22.0 * M_PI / 180.0;
    const Probe probes[] = {
        {"first shaft", wx(35), wy(25), true},
        {"first tip", wx(44.5), wy(25), true},
        {"beyond the first tip", wx(47), wy(25), false},
        {"behind the first tail", wx(23), wy(25), false},
        {"first upper barb", wx(45) - 0.6 * head * std::cos(a), wy(25) - 0.6 * head * std::sin(a),
         true},
        {"first lower barb", wx(45) - 0.6 * head * std::cos(a), wy(25) + 0.6 * head * std::sin(a),
         true},
        {"second shaft", wx(75), wy(45), true},
        {"second tip", wx(75), wy(64.5), true},
        {"beyond the second tip", wx(75), wy(67), false},
        {"second left barb", wx(75) - 0.6 * head * std::sin(a), wy(65) + 0.6 * head * std::cos(a),
         true},
        {"zero vector draws nothing", wx(25), wy(75), false},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(window_pixel_is(p.x, p.y, p.drawn ? blue : background(), 40));
    }
}

// On a mirrored scale with unequal units the tip still lands on the data
// point: field (0, 1) at the sample (1, 10), scale 3 -> tip at (1, 13).
TEST_F(VectorDrawing, ArrowTipsFollowMirroredUnequalScales) {
    // x 0..2 on 400 units; y mirrored: 20 at the bottom edge, 0 at the top,
    // 20 window units per field unit.
    g_def_scale_2D(0, 0, 2, 20, 0, 100, 100, 400, 400);
    g_sel_scale(0);
    g_line_color(1, 0, 0, 1);
    g_line_width(3);
    // One sample of a 2 x 2 field over x 0..2, y 5..15: centres x 0.5, 1.5,
    // y 7.5, 12.5. Sample (1, 0) at (1.5, 7.5) points along +y.
    const float u[4] = {0, 0, 0, 0}, v[4] = {0, 1, 0, 0};
    g_vectors_2D(u, v, 2, 2, 0, 5, 2, 15, 3.0);
    g_vertex_buffer_flush();
    auto my = [](double y) { return 100 + 20 * y; };
    const double x = 100 + 200 * 1.5;
    EXPECT_TRUE(window_pixel_is(x, my(9), rgba(1, 0, 0), 40));
    EXPECT_TRUE(window_pixel_is(x, my(10.4), rgba(1, 0, 0), 40));
    EXPECT_TRUE(window_pixel_is(x, my(11), background(), 40));
    EXPECT_TRUE(window_pixel_is(x, my(7), background(), 40));
}

// A field's two arrays, rows of nx.
struct Field {
    std::vector<float> u, v;
};

// The rotation u = -y, v = x sampled at the centres of n x n cells over
// [-1, 1] x [-1, 1].
Field rotation(int n) {
    Field f;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const double x = -1.0 + 2.0 * (i + 0.5) / n, y = -1.0 + 2.0 * (j + 0.5) / n;
            f.u.push_back(static_cast<float>(-y));
            f.v.push_back(static_cast<float>(x));
        }
    return f;
}

// The rotation u = -y, v = x: every streamline is a circle about the
// origin (its points at one radius), the circles about `spacing` apart
// and never closer than half of it.
TEST(Streamlines, ARotationsStreamlinesAreEvenlySpacedCircles) {
    const int n = 41;
    const Field f = rotation(n);
    const double spacing = 0.1;
    std::vector<std::vector<G_POINT_2D>> lines;
    sketra::streamlines(f.u.data(), f.v.data(), n, n, -1, -1, 1, 1, spacing, lines);
    ASSERT_GT(lines.size(), 5u);
    std::vector<double> radii;
    for (const auto& line : lines) {
        ASSERT_GE(line.size(), 2u);
        const double r0 = std::hypot(line[0].x, line[0].y);
        double worst = 0.0;
        for (const G_POINT_2D& p : line)
            worst = std::max(worst, std::fabs(std::hypot(p.x, p.y) - r0));
        // Bilinear interpolation of a linear field is exact; RK4 keeps the
        // radius to a small fraction of the spacing.
        EXPECT_LT(worst, 0.02 * spacing) << "line at radius " << r0;
        double length = 0.0;
        for (size_t k = 1; k < line.size(); ++k)
            length += std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
        EXPECT_GE(length, spacing) << "line at radius " << r0;
        // Whole circles inside the hull (radius < 0.95) close on themselves.
        if (r0 < 0.9) {
            EXPECT_EQ(line.front().x, line.back().x) << "line at radius " << r0;
            EXPECT_EQ(line.front().y, line.back().y) << "line at radius " << r0;
        }
        radii.push_back(r0);
    }
    std::sort(radii.begin(), radii.end());
    // The whole circles start within a spacing of the still centre and
    // reach the hull's inscribed circle (0.976).
    EXPECT_LT(radii.front(), spacing * 1.5);
    EXPECT_GT(std::count_if(radii.begin(), radii.end(), [](double r) { return r < 0.95; }), 7);
    // Circles inside the hull's inscribed circle: neighbours about a
    // spacing apart (the seeds lie one spacing beside a line).
    for (size_t k = 1; k < radii.size(); ++k) {
        if (radii[k] > 0.9) break;
        EXPECT_GE(radii[k] - radii[k - 1], 0.5 * spacing)
            << "radii " << radii[k - 1] << ", " << radii[k];
        EXPECT_LE(radii[k] - radii[k - 1], 1.5 * spacing)
            << "radii " << radii[k - 1] << ", " << radii[k];
    }
}

// Drawn: the circle through a seed shows its pixels on the screen, and the
// arrow head halfway along points the way the field turns.
TEST_F(VectorDrawing, StreamlinesAreDrawnOnTheirCircles) {
    g_def_scale_2D(0, -1, 1, -1, 1, 100, 100, 400, 400);
    g_sel_scale(0);
    g_line_color(0, 0.5f, 0, 1);
    g_line_width(2);
    const int n = 21;
    const Field f = rotation(n);
    std::vector<std::vector<G_POINT_2D>> lines;
    sketra::streamlines(f.u.data(), f.v.data(), n, n, -1, -1, 1, 1, 0.2, lines);
    g_streamlines_2D(f.u.data(), f.v.data(), n, n, -1, -1, 1, 1, 0.2);
    g_vertex_buffer_flush();
    ASSERT_FALSE(lines.empty());
    int drawn = 0, probed = 0;
    for (const auto& line : lines)
        for (size_t k = 0; k < line.size(); k += 7, ++probed) {
            const double x = 300 + 200 * line[k].x, y = 300 - 200 * line[k].y;
            if (color_within(window_pixel(x, y), rgba(0, 0.5f, 0), 40)) ++drawn;
        }
    EXPECT_GE(drawn, probed * 9 / 10) << drawn << " of " << probed << " line points drawn";
    // Between the circles (no line within a quarter spacing) nothing is.
    EXPECT_TRUE(window_pixel_is(300 + 200 * 0.02, 300, background(), 40));
}

TEST_F(VectorDrawing, BadInputPrintsOneLineAndDrawsNothing) {
    g_def_scale_2D(0, 0, 100, 0, 100, 100, 100, 400, 400);
    const float a[4] = {1, 1, 1, 1};
    const float* none = nullptr;
    expect_bad_calls_draw_nothing({
        {"vectors, null v", true, [&] { g_vectors_2D(a, none, 2, 2, 0, 0, 1, 1, 1); },
         "g_vectors_2D: the field needs two arrays of at least 2 x 2 values\n"},
        {"vectors, ny below 2", true, [&] { g_vectors_2D(a, a, 4, 1, 0, 0, 1, 1, 1); },
         "g_vectors_2D: the field needs two arrays of at least 2 x 2 values\n"},
        {"vectors, NaN scale", true, [&] { g_vectors_2D(a, a, 2, 2, 0, 0, 1, 1, NAN); },
         "g_vectors_2D: the scale must be a finite number\n"},
        {"vectors, infinite corner", true, [&] { g_vectors_2D(a, a, 2, 2, 0, 0, INFINITY, 1, 1); },
         "g_vectors_2D: the field's rectangle is not finite or has no area\n"},
        {"vectors, no scale", false, [&] { g_vectors_2D(a, a, 2, 2, 0, 0, 1, 1, 1); },
         "Call g_sel_scale with a 2D scale before g_vectors_2D\n"},
        {"streamlines, zero spacing", true, [&] { g_streamlines_2D(a, a, 2, 2, 0, 0, 1, 1, 0); },
         "g_streamlines_2D: the spacing must be a positive finite number\n"},
        {"streamlines, infinite spacing", true,
         [&] { g_streamlines_2D(a, a, 2, 2, 0, 0, 1, 1, INFINITY); },
         "g_streamlines_2D: the spacing must be a positive finite number\n"},
        {"streamlines, null u", true, [&] { g_streamlines_2D(none, a, 2, 2, 0, 0, 1, 1, 0.1); },
         "g_streamlines_2D: the field needs two arrays of at least 2 x 2 values\n"},
        {"streamlines, no scale", false, [&] { g_streamlines_2D(a, a, 2, 2, 0, 0, 1, 1, 0.1); },
         "Call g_sel_scale with a 2D scale before g_streamlines_2D\n"},
        {"streamlines, corners at both ends of the doubles", true,
         [&] { g_streamlines_2D(a, a, 2, 2, -1e308, 0, 1e308, 1, 0.1); },
         "g_streamlines_2D: the field's rectangle is not finite or has no area\n"},
        {"vectors, corners at both ends of the doubles", true,
         [&] { g_vectors_2D(a, a, 2, 2, 0, -1e308, 1, 1e308, 1); },
         "g_vectors_2D: the field's rectangle is not finite or has no area\n"},
    });
}

// ----------------------------------------------------- bounded work

// A field of nx x ny samples of (u, v) = `flow(i, j)`.
Field sampled(int nx, int ny, const std::function<std::pair<float, float>(int, int)>& flow) {
    Field f;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const std::pair<float, float> w = flow(i, j);
            f.u.push_back(w.first);
            f.v.push_back(w.second);
        }
    return f;
}

std::pair<float, float> uniform(int, int) { return {1.0f, 0.5f}; }
std::pair<float, float> along_x(int, int) { return {1.0f, 0.0f}; }
std::pair<float, float> checkerboard(int i, int j) {
    const float s = (i + j) % 2 == 0 ? 1.0f : -1.0f;
    return {s, i % 2 == 0 ? s : -s};
}
std::pair<float, float> swirl(int i, int j) {
    return {static_cast<float>(std::sin(0.3 * j)), static_cast<float>(std::cos(0.2 * i))};
}

struct WorkCase {
    const char* name;
    int nx, ny;
    std::pair<float, float> (*flow)(int, int);
    double x0, y0, x1, y1;  // the field's rectangle
    double spacing;
    double sx0, sy0, sx1, sy1;  // the plot's range
};

// Streamlines do work bounded by their plot's size, whatever the field,
// rectangle and spacing: a 400 x 300 plot holds at most 133 x 100
// spacings (three window units each), a line about ten points per
// spacing, and each point looks at a bounded number of others: a few
// thousand looks per spacing at most (the checkerboard, whose many still
// points leave short lines that are tried and dropped, takes about 2,000).
// Without that bound these cases took from 13 s to 80 s and up to 11 GB
// (long thin rectangles put every point into one bucket), work some
// hundred times this bound.
constexpr size_t WORK_BOUND = 4000 * 133 * 100;

TEST_F(VectorDrawing, StreamlineWorkIsBoundedByThePlot) {
    const WorkCase cases[] = {
        {"uniform flow over 1e6 x 1e-6", 2, 2, along_x, 0, 0, 1e6, 1e-6, 1e-9, 0, 0, 1e6, 1e-6},
        {"uniform flow over 2e6 x 1e-6", 2, 2, along_x, 0, 0, 2e6, 1e-6, 1e-9, 0, 0, 2e6, 1e-6},
        {"uniform flow over 1e10 x 1e-10", 2, 2, along_x, 0, 0, 1e10, 1e-10, 1e-12, 0, 0, 1e10,
         1e-10},
        {"a slanted flow in a thin rectangle", 2, 2, uniform, 0, 0, 1e6, 1e-6, 1e-9, 0, 0, 1e6,
         1e-6},
        {"a thin rectangle in an ordinary plot", 2, 2, along_x, 0, 0, 1e6, 1e-6, 1e-9, -1, -1, 1e6,
         1},
        {"far from the origin", 2, 2, uniform, 1e10, 1e10, 1e10 + 1e-3, 1e10 + 1e-3, 1e-9, 1e10,
         1e10, 1e10 + 1e-3, 1e10 + 1e-3},
        {"the spacing floor on 100 x 100 over 1000 x 1000", 100, 100, swirl, 0, 0, 1000, 1000, 1e-9,
         0, 0, 1000, 1000},
        {"a 64 x 64 checkerboard", 64, 64, checkerboard, 0, 0, 1, 1, 1e-6, 0, 0, 1, 1},
        {"a field far larger than the plot", 100, 100, swirl, -1000, -1000, 1000, 1000, 1e-3, -1,
         -1, 1, 1},
    };
    for (const WorkCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_def_scale_2D(0, c.sx0, c.sx1, c.sy0, c.sy1, 100, 100, 400, 300);
        g_sel_scale(0);
        const Field f = sampled(c.nx, c.ny, c.flow);
        g_streamlines_2D(f.u.data(), f.v.data(), c.nx, c.ny, c.x0, c.y0, c.x1, c.y1, c.spacing);
        g_vertex_buffer_flush();
        const size_t work = sketra::streamlines_last_work();
        EXPECT_GT(work, 0u);
        EXPECT_LE(work, WORK_BOUND);
    }
}

// Without a plot the hull itself bounds the spacing: a long thin hull holds
// at most a thousand spacings along its long side.
TEST(Streamlines, ALongThinHullHoldsAThousandSpacingsAlongItsLength) {
    const Field f = sampled(2, 2, along_x);
    std::vector<std::vector<G_POINT_2D>> lines;
    const size_t work =
        sketra::streamlines(f.u.data(), f.v.data(), 2, 2, 0, 0, 1e6, 1e-6, 1e-9, lines);
    ASSERT_EQ(lines.size(), 1u);
    // Steps of a tenth of the spacing along the hull's 5e5 units.
    EXPECT_LE(lines[0].size(), 10u * 1000u + 2u);
    EXPECT_GE(lines[0].size(), 10u * 1000u / 2u);
    EXPECT_LE(work, WORK_BOUND);
}

}  // namespace
