// Edges smoothed by pixel coverage, measured as ink on a white background:
// slanted lines (centre and amount of ink per pixel column, partly covered
// pixels), thin lines (visible with and without smoothing), discs at
// quarter-pixel positions, filled triangles (ink equal to the area, shared
// edges without seams), translucent polylines (no darker joints), dash ends;
// and the marker shapes and outlines at worked pixels.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr double PI = 3.14159265358979323846;
const Rgba WHITE = {255, 255, 255, 255};
const Rgba RED = rgba(1, 0, 0);
const Rgba BLUE = rgba(0, 0, 1);

enum class Axis { Y_DOWN, Y_UP };

// Scale 0 over the whole window, one unit per window unit, y down or up.
void select_scale(Axis axis) {
    if (axis == Axis::Y_DOWN)
        g_def_scale_2D(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, 0, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    else
        g_def_scale_2D(0, 0, WINDOW_WIDTH, 0, WINDOW_HEIGHT, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    g_sel_scale(0);
}

// The window y (down) of a scale y.
double window_y(Axis axis, double y) { return axis == Axis::Y_DOWN ? y : WINDOW_HEIGHT - y; }

// Ink of black drawn on white, 0..1 per drawable pixel, over a region.
struct Ink {
    int x0, y0, width, height;
    std::vector<double> v;
    double at(int x, int y) const { return v[(y - y0) * width + (x - x0)]; }
};

Ink read_ink(int x0, int y0, int width, int height) {
    Ink ink{x0, y0, width, height, {}};
    for (const Rgba& c : drawable_region(x0, y0, width, height))
        ink.v.push_back(1.0 - (c.r + c.g + c.b) / (3.0 * 255.0));
    return ink;
}

double total(const Ink& ink) {
    double sum = 0;
    for (double i : ink.v) sum += i;
    return sum;
}

// Clears the frame to white, keeping the start-up background as the clear
// colour (the screen-factor helpers look for it).
void clear_white() {
    g_scr_color(1, 1, 1);
    g_cls();
    g_scr_color(0.95f, 0.95f, 0.95f);
}

class SmoothEdges : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        clear_white();
    }
    void TearDown() override {
        g_smooth_edges(0);
        g_marker_edge(0, 0, 0, 0, 0);
        g_line_width(2);
        g_line_type(0);
        g_marker_type(0);
        set_screen_factor(1);
    }
};

// ------------------------------------------------------------ slanted lines

struct SlantCase {
    const char* name;
    double width;  // window units
    Axis axis;
    int factor;  // drawable pixels per window unit
};

// A line at 16 degrees: per drawable pixel column, the ink-weighted centre
// lies on the true centre line (0.08 px on average, 0.25 px at worst), the
// column holds width / cos(16 degrees) of ink (within 12%), and most
// columns have pixels the line covers only in part.
TEST_F(SmoothEdges, SlantedLineInkFollowsTheTrueCentreLine) {
    const SlantCase cases[] = {
        {"width 1, y down", 1.0, Axis::Y_DOWN, 1},     {"width 3, y down", 3.0, Axis::Y_DOWN, 1},
        {"width 1, y up", 1.0, Axis::Y_UP, 1},         {"width 2, y up", 2.0, Axis::Y_UP, 1},
        {"width 1.5, factor 2", 1.5, Axis::Y_DOWN, 2},
    };
    const double angle = 16.0 * PI / 180.0;
    for (const SlantCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(set_screen_factor(c.factor));
        clear_white();
        select_scale(c.axis);
        g_smooth_edges(1);
        g_line_color(0, 0, 0, 1);
        g_line_width(static_cast<float>(c.width));
        const double x0 = 100.3, y0 = 200.2, x1 = 700.3;
        const double y1 = y0 + (x1 - x0) * std::tan(angle);
        g_move_2D(x0, y0);
        g_plot_2D(x1, y1);
        g_vertex_buffer_flush();
        const int f = c.factor;
        const double wy0 = window_y(c.axis, y0), wy1 = window_y(c.axis, y1);
        const int top = static_cast<int>(std::min(wy0, wy1) * f) - 10 * f;
        const int height = static_cast<int>(std::fabs(wy1 - wy0) * f) + 20 * f;
        const int left = 200 * f, columns = 400 * f;
        const Ink ink = read_ink(left, top, columns, height);
        double error_sum = 0, worst = 0;
        int partial_columns = 0;
        const double expected = c.width * f / std::cos(angle);
        for (int i = 0; i < columns; ++i) {
            const int x = left + i;
            double sum = 0, moment = 0;
            bool partial = false;
            for (int y = top; y < top + height; ++y) {
                const double k = ink.at(x, y);
                sum += k;
                moment += k * (y + 0.5);
                partial = partial || (k > 0.1 && k < 0.9);
            }
            ASSERT_GT(sum, 0.0) << "column " << x;
            const double cx = (x + 0.5) / f;
            const double centre = (wy0 + (wy1 - wy0) * (cx - x0) / (x1 - x0)) * f;
            const double error = std::fabs(moment / sum - centre);
            error_sum += error;
            worst = std::max(worst, error);
            EXPECT_NEAR(sum, expected, 0.12 * expected) << "column " << x;
            if (partial) ++partial_columns;
        }
        EXPECT_LT(error_sum / columns, 0.08);
        EXPECT_LT(worst, 0.25);
        EXPECT_GT(partial_columns, columns / 2);
        g_smooth_edges(0);
    }
}

// ------------------------------------------------------------ thin lines

// A line 0.6 window units wide, narrower than a drawable pixel: without
// smoothing every column holds a pixel of the line's own colour, with
// smoothing every column holds about 0.6 pixels of ink and no full pixel.
TEST_F(SmoothEdges, ThinLineStaysVisible) {
    select_scale(Axis::Y_DOWN);
    g_line_color(0, 0, 0, 1);
    g_line_width(0.6f);
    for (const double y : {100.0, 100.5, 100.25}) {
        g_move_2D(50, y);
        g_plot_2D(750, y + 3.3);
    }
    g_vertex_buffer_flush();
    const Ink hard = read_ink(100, 90, 600, 20);
    for (int x = 100; x < 700; ++x) {
        int dark = 0;
        for (int y = 90; y < 110; ++y) dark += hard.at(x, y) > 0.99 ? 1 : 0;
        ASSERT_GE(dark, 1) << "column " << x << " lost the line";
    }

    clear_white();
    g_smooth_edges(1);
    g_move_2D(50, 100.3);
    g_plot_2D(750, 103.6);
    g_vertex_buffer_flush();
    const Ink soft = read_ink(100, 90, 600, 20);
    for (int x = 100; x < 700; ++x) {
        double sum = 0, peak = 0;
        for (int y = 90; y < 110; ++y) {
            sum += soft.at(x, y);
            peak = std::max(peak, soft.at(x, y));
        }
        ASSERT_NEAR(sum, 0.6, 0.07) << "column " << x;
        ASSERT_LT(peak, 0.65) << "column " << x;
    }
}

// Without smoothing, a line narrower than a drawable pixel is one drawable
// pixel wide at either screen factor: exactly one pixel per column.
TEST_F(SmoothEdges, SubPixelLineIsOneDrawablePixelWide) {
    at_screen_factors_1_and_2([] {
        clear_white();
        select_scale(Axis::Y_DOWN);
        g_line_color(0, 0, 0, 1);
        g_line_width(0.3f);
        g_move_2D(50, 200.5);
        g_plot_2D(750, 200.5);
        g_vertex_buffer_flush();
        const int f = static_cast<int>(g_screen_scale_factor);
        for (int x = 100 * f; x < 700 * f; x += 7)
            ASSERT_EQ(count_pixels(x, 190 * f, 1, 20 * f, rgba(0, 0, 0), 2), 1) << "column " << x;
    });
}

// ------------------------------------------------------------ markers

// Discs 10 window units wide at x + 0, 0.25, 0.5 and 0.75: the ink's centre
// lies within 0.05 px of the disc's centre and the ink is pi r^2 within 6%,
// at screen factors 1 and 2.
TEST_F(SmoothEdges, DiscsSitAtSubPixelPositions) {
    at_screen_factors_1_and_2([] {
        clear_white();
        select_scale(Axis::Y_UP);
        g_smooth_edges(1);
        g_marker_type(G_MARKER_DISC);
        g_marker_color(0, 0, 0, 1);
        g_marker_size(10);
        const double shifts[] = {0.0, 0.25, 0.5, 0.75};
        for (int k = 0; k < 4; ++k) g_marker_2D(100 + 40 * k + shifts[k], 300 + shifts[k] / 2);
        g_vertex_buffer_flush();
        const int f = static_cast<int>(g_screen_scale_factor);
        const double r = 5.0 * f;
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const double cx = (100 + 40 * k + shifts[k]) * f;
            const double cy = (WINDOW_HEIGHT - 300 - shifts[k] / 2) * f;
            const int x0 = static_cast<int>(cx) - 10 * f, y0 = static_cast<int>(cy) - 10 * f;
            const Ink ink = read_ink(x0, y0, 20 * f, 20 * f);
            double sum = 0, mx = 0, my = 0;
            for (int y = y0; y < y0 + 20 * f; ++y)
                for (int x = x0; x < x0 + 20 * f; ++x) {
                    sum += ink.at(x, y);
                    mx += ink.at(x, y) * (x + 0.5);
                    my += ink.at(x, y) * (y + 0.5);
                }
            EXPECT_NEAR(mx / sum, cx, 0.05);
            EXPECT_NEAR(my / sum, cy, 0.05);
            EXPECT_NEAR(sum, PI * r * r, 0.06 * PI * r * r);
        }
        g_smooth_edges(0);
        g_marker_type(0);
    });
}

// Every shape, smoothed, holds about its area of ink: the square w^2, the
// disc pi r^2, the triangles w^2 / 2, the diamond w^2 / 2, the plus and the
// cross 5 w^2 / 9, the star 10 * (1/2) r * (0.381966 r) * sin(36 degrees).
TEST_F(SmoothEdges, SmoothedShapesHoldTheirArea) {
    struct Shape {
        int type;
        double area_per_w2;
    };
    const double star = 10 * 0.5 * 0.25 * 0.381966 * std::sin(PI / 5);
    const Shape shapes[] = {{G_MARKER_SQUARE, 1.0},      {G_MARKER_DISC, PI / 4},
                            {G_MARKER_TRIANGLE_UP, 0.5}, {G_MARKER_TRIANGLE_DOWN, 0.5},
                            {G_MARKER_DIAMOND, 0.5},     {G_MARKER_PLUS, 5.0 / 9.0},
                            {G_MARKER_CROSS, 5.0 / 9.0}, {G_MARKER_STAR, star}};
    select_scale(Axis::Y_DOWN);
    g_smooth_edges(1);
    g_marker_color(0, 0, 0, 1);
    g_marker_size(21);
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.type);
        clear_white();
        g_marker_type(s.type);
        g_marker_2D(200.3, 200.6);
        g_vertex_buffer_flush();
        const double ink = total(read_ink(170, 170, 60, 60));
        EXPECT_NEAR(ink, s.area_per_w2 * 21 * 21, 0.04 * s.area_per_w2 * 21 * 21);
    }
}

// The shapes without smoothing, 20 window units wide at (100, 100), y down:
// pixels inside and outside each shape, worked out from its corners.
TEST_F(SmoothEdges, MarkerShapesAtWorkedPixels) {
    struct Probe {
        const char* name;
        int type;
        double x, y;  // offset from the centre, window units
        bool inside;
    };
    const Probe probes[] = {
        {"triangle up: below the apex", G_MARKER_TRIANGLE_UP, 0.5, -7.5, true},
        {"triangle up: beside the apex", G_MARKER_TRIANGLE_UP, -7.5, -7.5, false},
        {"triangle up: a base corner", G_MARKER_TRIANGLE_UP, -8.5, 8.5, true},
        {"triangle down: above the apex", G_MARKER_TRIANGLE_DOWN, 0.5, 7.5, true},
        {"triangle down: beside the apex", G_MARKER_TRIANGLE_DOWN, 7.5, 7.5, false},
        {"triangle down: a top corner", G_MARKER_TRIANGLE_DOWN, 8.5, -8.5, true},
        {"diamond: the top corner", G_MARKER_DIAMOND, 0.5, -8.5, true},
        {"diamond: inside a side", G_MARKER_DIAMOND, 4.5, 4.5, true},
        {"diamond: outside a side", G_MARKER_DIAMOND, 5.5, 5.5, false},
        {"plus: the end of an arm", G_MARKER_PLUS, 9.5, 0.5, true},
        {"plus: between two arms", G_MARKER_PLUS, 5.5, 5.5, false},
        {"plus: beside an arm", G_MARKER_PLUS, 9.5, 3.5, false},
        {"cross: along a diagonal", G_MARKER_CROSS, 5.5, 5.5, true},
        {"cross: between two arms", G_MARKER_CROSS, 8.5, 0.5, false},
        {"star: the top point", G_MARKER_STAR, 0.5, -6.5, true},
        {"star: between the bottom points", G_MARKER_STAR, 0.5, 5.5, false},
        {"star: the centre", G_MARKER_STAR, 0.5, 0.5, true},
        {"star: beside the top point", G_MARKER_STAR, 3.5, -6.5, false},
    };
    select_scale(Axis::Y_DOWN);
    g_marker_size(20);
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        clear_white();
        g_marker_type(p.type);
        g_marker_2D(100, 100);
        g_vertex_buffer_flush();
        EXPECT_TRUE(window_pixel_is(100 + p.x, 100 + p.y, p.inside ? RED : WHITE, 2));
    }
}

// An outline 2 window units wide, centred on the border: a disc of width 20
// is red inside, blue across its border, white outside; a square likewise.
TEST_F(SmoothEdges, OutlinedMarkers) {
    select_scale(Axis::Y_DOWN);
    g_marker_size(20);
    g_marker_edge(2, 0, 0, 1, 1);
    for (const int type : {G_MARKER_DISC, G_MARKER_SQUARE, G_MARKER_DIAMOND}) {
        SCOPED_TRACE(type);
        clear_white();
        g_marker_type(type);
        g_marker_2D(100, 100);
        g_vertex_buffer_flush();
        EXPECT_TRUE(window_pixel_is(100.5, 100.5, RED));
        EXPECT_TRUE(window_pixel_is(100.5, 90.5, BLUE));
        EXPECT_TRUE(window_pixel_is(100.5, 109.5, BLUE));
        EXPECT_TRUE(window_pixel_is(100.5, 87.5, WHITE));
    }
    g_marker_edge(0, 0, 0, 0, 0);
    clear_white();
    g_marker_type(G_MARKER_DISC);
    g_marker_2D(100, 100);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(100.5, 90.5, RED)) << "without the outline the border is the fill";
}

// ------------------------------------------------------------ triangles

// A slanted filled triangle's ink equals its area within 1%, y down and y
// up; without smoothing no pixel is partly covered.
TEST_F(SmoothEdges, FilledTriangleInkIsItsArea) {
    for (const Axis axis : {Axis::Y_DOWN, Axis::Y_UP}) {
        clear_white();
        select_scale(axis);
        g_smooth_edges(1);
        g_area_color(0, 0, 0, 1);
        const double x[3] = {120.3, 331.7, 170.9}, y[3] = {110.2, 180.6, 301.1};
        g_triangle_2D(0, 1, x[0], y[0], x[1], y[1], x[2], y[2]);
        g_vertex_buffer_flush();
        const double area =
            0.5 * std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]));
        const int top = axis == Axis::Y_DOWN ? 100 : WINDOW_HEIGHT - 311;
        EXPECT_NEAR(total(read_ink(110, top, 240, 211)), area, 0.01 * area);
        g_smooth_edges(0);
    }
}

// Two triangles sharing their diagonal make a square with no seam: every
// pixel along the diagonal is fully covered, while the square's own border
// is smooth.
TEST_F(SmoothEdges, SharedEdgesShowNoSeam) {
    select_scale(Axis::Y_DOWN);
    g_smooth_edges(1);
    g_area_color(0, 0, 0, 1);
    g_triangle_2D(0, 1, 100.4, 100.4, 300.4, 100.4, 300.4, 260.4);
    g_triangle_2D(0, 1, 100.4, 100.4, 300.4, 260.4, 100.4, 260.4);
    g_vertex_buffer_flush();
    const Ink ink = read_ink(90, 90, 220, 180);
    for (int x = 110; x < 290; ++x) {
        const int y = static_cast<int>(100.4 + (x + 0.5 - 100.4) * 160.0 / 200.0);
        for (int dy = -1; dy <= 1; ++dy)
            ASSERT_GT(ink.at(x, y + dy), 0.99) << "seam at (" << x << ", " << y + dy << ")";
    }
    EXPECT_NEAR(ink.at(150, 100), 0.6, 0.1) << "the top edge covers 0.6 of its row";
    EXPECT_NEAR(total(ink), 200.0 * 160.0, 0.01 * 200.0 * 160.0);
}

// A mesh of 40,000 triangles, more than one batch holds, drawn smoothed in
// one colour: no pixel inside it is lighter, where two batches meet too.
TEST_F(SmoothEdges, MeshLongerThanABatchShowsNoSeam) {
    select_scale(Axis::Y_DOWN);
    g_smooth_edges(1);
    g_area_color(0, 0, 0, 1);
    const int columns = 200, rows = 100;
    const double x0 = 100.25, y0 = 100.25, w = 3.0, h = 2.5;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            const double x = x0 + i * w, y = y0 + j * h;
            g_triangle_2D(0, 1, x, y, x + w, y, x + w, y + h);
            g_triangle_2D(0, 1, x, y, x + w, y + h, x, y + h);
        }
    g_vertex_buffer_flush();
    const Ink ink = read_ink(102, 102, 596, 246);
    for (int y = 102; y < 348; ++y)
        for (int x = 102; x < 698; ++x)
            ASSERT_GT(ink.at(x, y), 0.99) << "seam at (" << x << ", " << y << ")";
}

// ------------------------------------------------------------ polylines

// A translucent polyline of width 8 with sharp and gentle turns: no pixel
// near a joint is darker than the segments' own body.
TEST_F(SmoothEdges, TranslucentPolylineJointsAreNoDarker) {
    select_scale(Axis::Y_DOWN);
    g_smooth_edges(1);
    g_line_color(0, 0, 0, 0.5f);
    g_line_width(8);
    const double xs[] = {100, 200, 300, 420, 500, 560};
    const double ys[] = {300, 200, 320, 300, 180, 330};
    g_move_2D(xs[0], ys[0]);
    for (int k = 1; k < 6; ++k) g_plot_2D(xs[k], ys[k]);
    g_vertex_buffer_flush();
    const Ink ink = read_ink(80, 160, 500, 190);
    const double body = ink.at(150, 250);  // mid-segment
    EXPECT_NEAR(body, 0.5, 0.02);
    for (double i : ink.v) ASSERT_LE(i, body + 0.02);
    // Outside each joint the round join fills the corner: ink there.
    EXPECT_GT(ink.at(200, 196), 0.4);
}

// The same through a polyline item, with a straight continuation.
TEST_F(SmoothEdges, TranslucentLineItemJointsAreNoDarker) {
    select_scale(Axis::Y_DOWN);
    g_smooth_edges(1);
    g_line_color(0, 0, 0, 0.5f);
    g_line_width(5);
    const double x[] = {100, 180, 260, 300, 420};
    const double y[] = {100, 180, 100, 140, 140};
    g_lines_2D(nullptr, x, y, 5);
    g_vertex_buffer_flush();
    const Ink ink = read_ink(80, 80, 360, 120);
    for (double i : ink.v) ASSERT_LE(i, 0.52);
    EXPECT_NEAR(ink.at(360, 140), 0.5, 0.02);
}

// A dashed line (XXXX----, 16 window units on, 16 off) drawn smoothed from
// a fractional start: the dash ends have partly covered columns and each
// dash holds its length times the width in ink.
TEST_F(SmoothEdges, DashEndsAreSmooth) {
    select_scale(Axis::Y_DOWN);
    g_smooth_edges(1);
    g_line_type(3);
    g_line_color(0, 0, 0, 1);
    g_line_width(4);
    g_move_2D(100.3, 200);
    g_plot_2D(420.3, 200);
    g_vertex_buffer_flush();
    const Ink ink = read_ink(90, 190, 340, 20);
    std::vector<double> column;
    for (int x = 90; x < 430; ++x) {
        double sum = 0;
        for (int y = 190; y < 210; ++y) sum += ink.at(x, y);
        column.push_back(sum);
    }
    int partial = 0;
    double sum = 0;
    for (double c : column) {
        if (c > 0.4 && c < 3.6) ++partial;
        sum += c;
    }
    // Ten dashes (20 dash ends, each with a partly covered column), half
    // the length inked.
    EXPECT_GE(partial, 18);
    EXPECT_NEAR(sum, 160.0 * 4.0, 0.03 * 160.0 * 4.0);
}

// Without smoothing the look stays whole pixels: a slanted line and a disc
// have no partly covered pixel.
TEST_F(SmoothEdges, WithoutSmoothingPixelsAreWhole) {
    select_scale(Axis::Y_DOWN);
    g_line_color(0, 0, 0, 1);
    g_line_width(2);
    g_move_2D(100.3, 100.2);
    g_plot_2D(400.3, 180.7);
    g_marker_type(G_MARKER_DISC);
    g_marker_color(0, 0, 0, 1);
    g_marker_size(12);
    g_marker_2D(500.25, 150.5);
    g_vertex_buffer_flush();
    for (double i : read_ink(90, 90, 430, 100).v) ASSERT_TRUE(i < 0.01 || i > 0.99) << i;
}

}  // namespace

// ------------------------------------------------------------ filled items

// A 2D scale's rectangle and ranges, to place an item's outline in drawable
// pixels (screen factor 1: one window unit per pixel).
struct ItemScale {
    double x_0, x_1, y_0, y_1, left, top, width, height;
    void select() const { g_def_scale_2D(0, x_0, x_1, y_0, y_1, left, top, width, height); }
    double px(double x) const { return left + (x - x_0) / (x_1 - x_0) * width; }
    double py(double y) const { return top + (y_1 - y) / (y_1 - y_0) * height; }
};

using Outline = std::vector<std::pair<double, double>>;  // drawable pixels, in order

Outline rectangle(const ItemScale& s, double x0, double y0, double x1, double y1) {
    return {{s.px(x0), s.py(y0)}, {s.px(x1), s.py(y0)}, {s.px(x1), s.py(y1)}, {s.px(x0), s.py(y1)}};
}

// Whether a pixel centre lies inside the outline and at least `margin`
// pixels from each of its sides (even-odd rule, distance to segments).
bool deep_inside(const Outline& o, double x, double y, double margin) {
    bool inside = false;
    for (size_t i = 0, j = o.size() - 1; i < o.size(); j = i++) {
        const double xi = o[i].first, yi = o[i].second, xj = o[j].first, yj = o[j].second;
        if ((yi > y) != (yj > y) && x < xi + (y - yi) * (xj - xi) / (yj - yi)) inside = !inside;
        const double dx = xj - xi, dy = yj - yi;
        const double t = std::clamp(((x - xi) * dx + (y - yi) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        if (std::hypot(x - (xi + t * dx), y - (yi + t * dy)) < margin) return false;
    }
    return inside;
}

// Counts, over the window, pixels deep inside one of the outlines that are
// lighter than `fill` (the fill over white), naming the first one.
int lighter_inside(const std::vector<Outline>& outlines, const Rgba& fill, int& checked,
                   std::string& first) {
    const std::vector<Rgba> pixels = drawable_region(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    // Each outline's bounding box, to pass over the pixels outside it quickly.
    std::vector<std::vector<double>> boxes;
    for (const Outline& o : outlines) {
        std::vector<double> b = {1e9, -1e9, 1e9, -1e9};
        for (const auto& [x, y] : o)
            b = {std::min(b[0], x), std::max(b[1], x), std::min(b[2], y), std::max(b[3], y)};
        boxes.push_back(b);
    }
    int lighter = 0;
    checked = 0;
    for (int y = 0; y < WINDOW_HEIGHT; ++y)
        for (int x = 0; x < WINDOW_WIDTH; ++x) {
            bool in = false;
            for (size_t k = 0; k < outlines.size() && !in; ++k)
                in = x >= boxes[k][0] && x <= boxes[k][1] && y >= boxes[k][2] && y <= boxes[k][3] &&
                     deep_inside(outlines[k], x + 0.5, y + 0.5, 2.0);
            if (!in) continue;
            ++checked;
            const Rgba& c = pixels[y * WINDOW_WIDTH + x];
            if (c.r + c.g + c.b > fill.r + fill.g + fill.b + 6) {
                if (lighter++ == 0)
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                            std::to_string(c.r) + "," + std::to_string(c.g) + "," +
                            std::to_string(c.b);
            }
        }
    return lighter;
}

// Histogram bars, bars and a translucent band, drawn smoothed in a colour on
// white with their two triangles per piece: no pixel strictly inside a
// piece's outline is lighter than the fill, where the triangles meet too.
TEST_F(SmoothEdges, FilledItemsShowNoSeamInside) {
    struct Case {
        const char* name;
        ItemScale scale;
        float alpha;
    };
    const Case cases[] = {
        {"histogram", {-4, 4, 0, 250, 70, 50, 380, 380}, 1.0f},
        {"histogram, other scale", {-4.3, 4.2, 0, 297, 33.3, 41.7, 517.1, 503.9}, 1.0f},
        {"bars", {0, 120, 0, 12, 460, 50, 300, 380}, 0.85f},
        {"bars, other scale", {-3, 121, 0, 10.7, 41.5, 20.25, 731, 561}, 1.0f},
        {"band", {0, 120, 0, 12, 60, 50, 700, 500}, 0.5f},
        {"band, other scale", {-1, 121, -0.5, 11, 21.7, 33.1, 743.3, 531.9}, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_white();
        g_smooth_edges(1);
        c.scale.select();
        g_sel_scale(0);
        g_area_color(0.35f, 0.55f, 0.85f, c.alpha);
        g_line_color(0.35f, 0.55f, 0.85f, c.alpha);
        g_line_width(1);
        std::vector<Outline> outlines;
        const std::string name = c.name;
        if (name.rfind("histogram", 0) == 0) {
            // Values spread by two irrational rotations: a tent over [-4, 4).
            const int n = 3000, bins = 24;
            std::vector<double> values(n), counts(bins, 0.0);
            for (int i = 0; i < n; ++i) {
                const double u = std::fmod(i * 0.6180339887498949, 1.0);
                const double w = std::fmod(i * 0.4142135623730951, 1.0);
                values[i] = 4.0 * (u + w) - 4.0;
                ++counts[static_cast<int>((values[i] + 4.0) / 8.0 * bins)];
            }
            g_histogram_2D("", values.data(), n, bins, -4, 4);
            for (int k = 0; k < bins; ++k)
                if (counts[k] > 0)
                    outlines.push_back(
                        rectangle(c.scale, -4 + 8.0 * k / bins, 0, -4 + 8.0 * (k + 1) / bins, counts[k]));
        } else if (name.rfind("bars", 0) == 0) {
            std::vector<double> x, h;
            for (int g = 0; g < 12; ++g) {
                x.push_back(5 + 10 * g);
                h.push_back(2.3 + 0.61 * g + 0.9 * std::sin(g * 1.7));
            }
            g_bars_2D("", x.data(), h.data(), 12, 7.3);
            for (int g = 0; g < 12; ++g)
                outlines.push_back(rectangle(c.scale, x[g] - 3.65, 0, x[g] + 3.65, h[g]));
        } else {
            const int days = 120;
            std::vector<double> day(days), low(days), high(days);
            Outline band;
            for (int d = 0; d < days; ++d) {
                day[d] = d + 0.5;
                const double mid = 5 + 3 * std::sin(d / 19.0), spread = 1.2 + 0.4 * std::cos(d / 7.0);
                low[d] = mid - spread;
                high[d] = mid + spread;
                band.push_back({c.scale.px(day[d]), c.scale.py(low[d])});
            }
            for (int d = days - 1; d >= 0; --d) band.push_back({c.scale.px(day[d]), c.scale.py(high[d])});
            g_fill_between_2D("", day.data(), low.data(), high.data(), days);
            outlines.push_back(band);
        }
        g_vertex_buffer_flush();
        // The fill over white, as the framebuffer rounds it.
        const float a = c.alpha;
        const Rgba fill = rgba(1 - a + a * 0.35f, 1 - a + a * 0.55f, 1 - a + a * 0.85f);
        int checked = 0;
        std::string first;
        EXPECT_EQ(lighter_inside(outlines, fill, checked, first), 0) << "first: " << first;
        EXPECT_GT(checked, 20000) << "the items cover much of the window";
        g_smooth_edges(0);
    }
}

// Filled contours of a field that is linear in window units, so that each
// band is a straight stripe: smoothed, every pixel at least 2 pixels from
// the stripes' sides and from the field's rim has its band's colour exactly
// (no seam where cells or rows meet), while the rim itself is smooth.
TEST_F(SmoothEdges, FilledContourBandsShowNoSeamInside) {
    struct Case {
        const char* name;
        Axis axis;
        int nx, ny;
        double x0, y0, x1, y1;  // the field's rectangle (samples at cell centres)
        double a, b;            // z = a x + b y in window units, y down
    };
    const Case cases[] = {
        {"slanted stripes", Axis::Y_DOWN, 41, 31, 90.3, 60.2, 710.3, 540.2, 1.0, 0.37},
        {"steep stripes, y up", Axis::Y_UP, 23, 57, 50.3, 30.45, 760.3, 570.45, 0.21, -1.0},
        {"fine cells", Axis::Y_DOWN, 157, 121, 20.15, 40.35, 780.15, 560.35, -0.8, 0.55},
        {"more cells than a batch holds", Axis::Y_UP, 300, 300, 30.3, 20.2, 770.3, 580.2, 0.3, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_white();
        select_scale(c.axis);
        g_smooth_edges(1);
        const double dx = (c.x1 - c.x0) / c.nx, dy = (c.y1 - c.y0) / c.ny;
        // Sample (i, j) at scale point (x0 + (i + 0.5) dx, y0 + (j + 0.5) dy).
        std::vector<float> z(static_cast<size_t>(c.nx) * c.ny);
        double z_min = 1e300, z_max = -1e300;
        for (int j = 0; j < c.ny; ++j)
            for (int i = 0; i < c.nx; ++i) {
                const double x = c.x0 + (i + 0.5) * dx;
                const double y = window_y(c.axis, c.y0 + (j + 0.5) * dy);
                const float v = static_cast<float>(c.a * x + c.b * y);
                z[static_cast<size_t>(j) * c.nx + i] = v;
                z_min = std::min(z_min, double(v));
                z_max = std::max(z_max, double(v));
            }
        const int n_levels = 7;
        std::vector<double> levels(n_levels);
        for (int k = 0; k < n_levels; ++k)
            levels[k] = z_min + (z_max - z_min) * (k + 0.31) / (n_levels - 0.4);
        levels[0] = z_min;
        g_contour_filled_2D(z.data(), c.nx, c.ny, c.x0, c.y0, c.x1, c.y1, levels.data(), n_levels,
                            G_VIRIDIS);
        g_vertex_buffer_flush();

        // The drawn rectangle in window units, y down.
        const double left = c.x0 + 0.5 * dx, right = c.x1 - 0.5 * dx;
        const double ya = window_y(c.axis, c.y0 + 0.5 * dy), yb = window_y(c.axis, c.y1 - 0.5 * dy);
        const double top = std::min(ya, yb), bottom = std::max(ya, yb);
        const std::vector<Rgba> pixels = drawable_region(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
        const double norm = std::hypot(c.a, c.b);
        int checked = 0, wrong = 0;
        std::string first;
        for (int y = 0; y < WINDOW_HEIGHT; ++y)
            for (int x = 0; x < WINDOW_WIDTH; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                if (px < left + 2 || px > right - 2 || py < top + 2 || py > bottom - 2) continue;
                const double v = c.a * px + c.b * py;
                int band = -1;
                bool near_level = false;
                for (int k = 0; k < n_levels; ++k) {
                    if (std::fabs(v - levels[k]) / norm < 2.0) near_level = true;
                    if (v >= levels[k]) band = k;
                }
                if (near_level || band < 0 || band >= n_levels - 1) continue;
                const G_COLOR f = g_colormap(G_VIRIDIS, 0.5 * (levels[band] + levels[band + 1]),
                                             levels[0], levels[n_levels - 1]);
                ++checked;
                const Rgba& p = pixels[y * WINDOW_WIDTH + x];
                if (!color_within(p, rgba(f.r, f.g, f.b), 2) && wrong++ < 4)
                    first += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
            }
        EXPECT_EQ(wrong, 0) << "first at " << first;
        EXPECT_GT(checked, 100000);
        // The rim: the pixel column the left side crosses is partly covered.
        const int column = static_cast<int>(std::floor(left));
        const double covered = column + 1 - left;
        ASSERT_GT(covered, 0.1);
        ASSERT_LT(covered, 0.9);
        const int row = static_cast<int>(0.5 * (top + bottom));
        const Ink rim = read_ink(column - 1, row, 3, 1);
        EXPECT_LT(rim.at(column - 1, row), 0.02) << "outside the field";
        EXPECT_GT(rim.at(column, row), 0.1 * rim.at(column + 1, row));
        EXPECT_LT(rim.at(column, row), 0.95 * rim.at(column + 1, row)) << "the rim is smooth";
        g_smooth_edges(0);
    }
}
