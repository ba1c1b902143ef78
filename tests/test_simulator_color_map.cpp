// The simulator's colour map: worked colours of triangles of a known field
// read back from the screen (interior cells and all four borders), every
// triangle on the ramp, equal colours across shared edges, the ramp with its
// saturation, the empty range, the placement of cells with the simulator's
// arguments, and a whole field of 41,616 triangles covering its rectangle.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "g_color_map.h"
#include "morfen_model.h"
#include "morfen_view.h"
#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr int SIDE = 102;  // cells per direction, ghosts included
constexpr double RAMP_MAX = 0.2;
constexpr double RAMP_MIN = -0.2;

using Field = std::vector<double>;

Field uniform_field(double value) { return Field(static_cast<size_t>(SIDE) * SIDE, value); }

double& at(Field& field, int i, int j) { return field[static_cast<size_t>(i) * SIDE + j]; }

// A field of 41 levels between RAMP_MIN and RAMP_MAX, scattered so that
// neighbouring cells differ: cell (i, j) holds level k = (37 i + 91 j) mod 41,
// the value 0.01 k - 0.2. Its neighbours' levels are k - 4 at i + 1, k + 4
// at i - 1, k + 9 at j + 1 and k - 9 at j - 1 (mod 41).
Field scattered_field() {
    Field field = uniform_field(0);
    for (int i = 0; i < SIDE; ++i)
        for (int j = 0; j < SIDE; ++j) at(field, i, j) = (i * 37 + j * 91) % 41 / 40.0 * 0.4 - 0.2;
    return field;
}

enum Edge { BOTTOM, RIGHT, TOP, LEFT };
const char* const EDGE_NAMES[] = {"bottom", "right", "top", "left"};

// ------------------------------------------------- four cells magnified

// Scale 0 shows cells first..first + 3 in each direction (centres at
// integer coordinates) at 100 window units per cell on the rectangle
// (100, 100, 400, 400).
constexpr double VIEW_LEFT = 100, VIEW_TOP = 100, CELL = 100;
constexpr int VIEW_CELLS = 4;

struct View {
    int first_i, first_j;

    void select() const {
        g_def_scale_2D(0, first_i - 0.5, first_i + VIEW_CELLS - 0.5, first_j - 0.5,
                       first_j + VIEW_CELLS - 0.5, VIEW_LEFT, VIEW_TOP, VIEW_CELLS * CELL,
                       VIEW_CELLS * CELL);
        g_sel_scale(0);
    }
    double centre_x(int i) const { return VIEW_LEFT + (i - first_i) * CELL + CELL / 2; }
    double centre_y(int j) const {
        return VIEW_TOP + (VIEW_CELLS - 1 - (j - first_j)) * CELL + CELL / 2;
    }
    // A point well inside the triangle of cell (i, j) over `edge`.
    void inside(int i, int j, Edge edge, double* x, double* y) const {
        static const double toward[4][2] = {{0, 30}, {30, 0}, {0, -30}, {-30, 0}};
        *x = centre_x(i) + toward[edge][0];
        *y = centre_y(j) + toward[edge][1];
    }
};

void draw(const Field& field, double max = RAMP_MAX, double min = RAMP_MIN) {
    g_color_map(field.data(), 1, 1, 0, 0, max, min);
    g_vertex_buffer_flush();
}

// ------------------------------------------------ the simulator's plot area

// Scale 0 as the simulator defines it, and the colour map with its
// arguments: cell (i, j) covers [-50 + i, -49 + i] x [-50 + j, -49 + j].
constexpr int PLOT_LEFT = 20, PLOT_TOP = 20, PLOT_SIZE = 560;

void draw_as_simulator(const Field& field, double max = RAMP_MAX, double min = RAMP_MIN) {
    morfen_define_plot_scale();
    g_sel_scale(0);
    g_color_map(field.data(), 1, 1, -49.5, -49.5, max, min);
    g_vertex_buffer_flush();
}

double plot_x(double virtual_x) { return PLOT_LEFT + (virtual_x + 50) * PLOT_SIZE / 100.0; }
double plot_y(double virtual_y) { return PLOT_TOP + (50 - virtual_y) * PLOT_SIZE / 100.0; }

int drawable(double window_units) { return static_cast<int>(window_units * g_screen_scale_factor); }

class SimulatorColorMap : public SketraTest {};

}  // namespace

// ------------------------------------------------------ triangle colours

// The expected colours, worked by hand. On the ramp -0.2..0.2 level k has
// red k / 40 and blue 1 - k / 40; a triangle over an edge shared with a cell
// of level k' takes the mean, red (k + k') / 80; one over the field's border
// takes the cell's own level, red k / 40.
struct TriangleCase {
    int i, j;
    Edge edge;
    float red;  // blue is 1 - red, green 0
};

struct ViewCase {
    const char* name;
    View view;
    std::vector<TriangleCase> triangles;
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class ColorMapViews : public SketraTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ColorMapViews, ColourEachTriangleByTheMeanAcrossItsEdge) {
    const ViewCase& c = GetParam();
    c.view.select();
    draw(scattered_field());
    for (const TriangleCase& t : c.triangles) {
        double x, y;
        c.view.inside(t.i, t.j, t.edge, &x, &y);
        EXPECT_TRUE(window_pixel_is(x, y, rgba(t.red, 0, 1 - t.red)))
            << "cell (" << t.i << ", " << t.j << "), " << EDGE_NAMES[t.edge] << " triangle";
    }
}

// Every triangle in view lies on the ramp: no green, red and blue adding up
// to full intensity (within the rounding of both to 8 bits).
TEST_P(ColorMapViews, ColourEveryTriangleOnTheRamp) {
    const View& view = GetParam().view;
    view.select();
    draw(scattered_field());
    for (int i = view.first_i; i < view.first_i + VIEW_CELLS; ++i) {
        for (int j = view.first_j; j < view.first_j + VIEW_CELLS; ++j) {
            for (Edge edge : {BOTTOM, RIGHT, TOP, LEFT}) {
                double x, y;
                view.inside(i, j, edge, &x, &y);
                const Rgba p = window_pixel(x, y);
                EXPECT_TRUE(p.g == 0 && std::abs(p.r + p.b - 255) <= 1)
                    << "cell (" << i << ", " << j << "), " << EDGE_NAMES[edge]
                    << " triangle: " << p;
            }
        }
    }
}

TEST_P(ColorMapViews, GiveBothTrianglesOfASharedEdgeTheSameColour) {
    const View& view = GetParam().view;
    view.select();
    draw(scattered_field());
    const double near = 3;  // window units on either side of the edge
    for (int i = view.first_i; i < view.first_i + VIEW_CELLS; ++i) {
        for (int j = view.first_j; j < view.first_j + VIEW_CELLS; ++j) {
            const double cx = view.centre_x(i), cy = view.centre_y(j);
            if (i + 1 < view.first_i + VIEW_CELLS) {
                Rgba left_side = window_pixel(cx + CELL / 2 - near, cy);
                Rgba right_side = window_pixel(cx + CELL / 2 + near, cy);
                EXPECT_FALSE(color_near(left_side, background()));
                EXPECT_TRUE(color_near(right_side, left_side, 0))
                    << "right edge of cell (" << i << ", " << j << ")";
            }
            if (j + 1 < view.first_j + VIEW_CELLS) {
                Rgba below = window_pixel(cx, cy - CELL / 2 + near);
                Rgba above = window_pixel(cx, cy - CELL / 2 - near);
                EXPECT_FALSE(color_near(below, background()));
                EXPECT_TRUE(color_near(above, below, 0))
                    << "top edge of cell (" << i << ", " << j << ")";
            }
        }
    }
}

TEST_P(ColorMapViews, LeaveTheAreaColourAtTheLastTriangle) {
    GetParam().view.select();
    draw(scattered_field());
    // The last triangle drawn is the left one of cell (101, 101): level
    // 128 * 101 mod 41 = 13 beside level 17 at (100, 101), red 30 / 80.
    EXPECT_FLOAT_EQ(g_current_area_color.r, 0.375f);
    EXPECT_EQ(g_current_area_color.g, 0.0f);
    EXPECT_FLOAT_EQ(g_current_area_color.b, 0.625f);
    EXPECT_EQ(g_current_area_color.a, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    SimulatorColorMap, ColorMapViews,
    ::testing::Values(
        // Column 0 and row 0: left and bottom triangles take the cell's own value.
        // (0, 0) is level 0 beside 37 at (1, 0) and 9 at (0, 1); (1, 1) is level
        // 5 beside 1 right, 9 left, 14 above and 37 below.
        ViewCase{"FirstColumnAndRow",
                 {0, 0},
                 {{0, 0, BOTTOM, 0.0f},
                  {0, 0, LEFT, 0.0f},
                  {0, 0, RIGHT, 0.4625f},  // 37 / 80
                  {0, 0, TOP, 0.1125f},    // 9 / 80
                  {1, 1, BOTTOM, 0.525f},  // 42 / 80
                  {1, 1, RIGHT, 0.075f},   // 6 / 80
                  {1, 1, TOP, 0.2375f},    // 19 / 80
                  {1, 1, LEFT, 0.175f}}},  // 14 / 80
        // Column 101 and row 101: right and top triangles take their own value.
        // (101, 101) is level 13 beside 17 left and 4 below; (99, 100) is level
        // 12 beside 8 right, 16 left, 21 above and 3 below.
        ViewCase{"LastColumnAndRow",
                 {98, 98},
                 {{101, 101, RIGHT, 0.325f},     // 13 / 40
                  {101, 101, TOP, 0.325f},       // 13 / 40
                  {101, 101, LEFT, 0.375f},      // 30 / 80
                  {101, 101, BOTTOM, 0.2125f},   // 17 / 80
                  {99, 100, RIGHT, 0.25f},       // 20 / 80
                  {99, 100, LEFT, 0.35f},        // 28 / 80
                  {99, 100, TOP, 0.4125f},       // 33 / 80
                  {99, 100, BOTTOM, 0.1875f}}},  // 15 / 80
        // (41, 62) is level 25 beside 21 right, 29 left, 34 above and 16 below.
        ViewCase{"Interior",
                 {40, 60},
                 {{41, 62, RIGHT, 0.575f},      // 46 / 80
                  {41, 62, LEFT, 0.675f},       // 54 / 80
                  {41, 62, TOP, 0.7375f},       // 59 / 80
                  {41, 62, BOTTOM, 0.5125f}}},  // 41 / 80
        // (0, 101) is level 7 beside 3 right and 39 below; (1, 100) is level 35
        // beside 31 right, 39 left, 3 above and 26 below.
        ViewCase{"FirstColumnLastRow",
                 {0, 98},
                 {{0, 101, LEFT, 0.175f},        // 7 / 40
                  {0, 101, TOP, 0.175f},         // 7 / 40
                  {0, 101, RIGHT, 0.125f},       // 10 / 80
                  {0, 101, BOTTOM, 0.575f},      // 46 / 80
                  {1, 100, RIGHT, 0.825f},       // 66 / 80
                  {1, 100, LEFT, 0.925f},        // 74 / 80
                  {1, 100, TOP, 0.475f},         // 38 / 80
                  {1, 100, BOTTOM, 0.7625f}}}),  // 61 / 80
    [](const ::testing::TestParamInfo<ViewCase>& info) { return info.param.name; });

// --------------------------------------------------------------- the ramp

struct RampCase {
    const char* name;
    double value, max, min;
    float r, b;  // the area colour's red and blue, unclamped
};

void PrintTo(const RampCase& c, std::ostream* os) { *os << c.name; }

class ColorMapRamp : public SketraTest, public ::testing::WithParamInterface<RampCase> {};

TEST_P(ColorMapRamp, ColoursAUniformFieldAsOneColourOverTheWholePlot) {
    const RampCase& c = GetParam();
    draw_as_simulator(uniform_field(c.value), c.max, c.min);
    EXPECT_FALSE(std::isnan(g_current_area_color.r) || std::isnan(g_current_area_color.b));
    EXPECT_FLOAT_EQ(g_current_area_color.r, c.r);
    EXPECT_EQ(g_current_area_color.g, 0.0f);
    EXPECT_FLOAT_EQ(g_current_area_color.b, c.b);
    EXPECT_EQ(g_current_area_color.a, 1.0f);
    // The display saturates components outside 0..1.
    const Rgba expected = rgba(c.r, 0, c.b);
    const int side = drawable(PLOT_SIZE);
    EXPECT_EQ(count_pixels(drawable(PLOT_LEFT), drawable(PLOT_TOP), side, side, expected),
              side * side)
        << "expected " << expected << " everywhere, e.g. the centre holds "
        << window_pixel(300, 300);
}

INSTANTIATE_TEST_SUITE_P(
    SimulatorColorMap, ColorMapRamp,
    ::testing::Values(RampCase{"MidpointIsPurple", 0.0, 0.2, -0.2, 0.5f, 0.5f},
                      RampCase{"PointOneIsThreeQuartersRed", 0.1, 0.2, -0.2, 0.75f, 0.25f},
                      RampCase{"MaximumIsRed", 0.2, 0.2, -0.2, 1.0f, 0.0f},
                      RampCase{"MinimumIsBlue", -0.2, 0.2, -0.2, 0.0f, 1.0f},
                      RampCase{"AboveTheMaximumSaturatesRed", 0.4, 0.2, -0.2, 1.5f, -0.5f},
                      RampCase{"BelowTheMinimumSaturatesBlue", -0.6, 0.2, -0.2, -1.0f, 2.0f},
                      RampCase{"OtherRange", 3.0, 4.0, 0.0, 0.75f, 0.25f},
                      // An empty range: above is red, below blue, the value itself purple.
                      RampCase{"EmptyRangeAbove", 0.3, 0.1, 0.1, 1.0f, 0.0f},
                      RampCase{"EmptyRangeBelow", -0.1, 0.1, 0.1, 0.0f, 1.0f},
                      RampCase{"EmptyRangeAtTheValue", 0.1, 0.1, 0.1, 0.5f, 0.5f}),
    [](const ::testing::TestParamInfo<RampCase>& info) { return info.param.name; });

TEST_F(SimulatorColorMap, EmptyRangeSplitsAFieldIntoRedAndBlueWithPurpleBetween) {
    Field field = uniform_field(-1.0);
    for (int i = 0; i <= 50; ++i)
        for (int j = 0; j < SIDE; ++j) at(field, i, j) = 1.0;
    const View view{49, 40};
    view.select();
    draw(field, 0.0, 0.0);
    const Rgba red = rgba(1, 0, 0), blue = rgba(0, 0, 1), purple = rgba(0.5f, 0, 0.5f);
    double x, y;
    for (Edge edge : {BOTTOM, RIGHT, TOP, LEFT}) {
        view.inside(49, 41, edge, &x, &y);
        EXPECT_TRUE(window_pixel_is(x, y, red)) << EDGE_NAMES[edge] << " of cell 49";
        view.inside(52, 41, edge, &x, &y);
        EXPECT_TRUE(window_pixel_is(x, y, blue)) << EDGE_NAMES[edge] << " of cell 52";
    }
    view.inside(50, 41, RIGHT, &x, &y);
    EXPECT_TRUE(window_pixel_is(x, y, purple)) << "right of cell 50: the mean equals the bounds";
    view.inside(51, 41, LEFT, &x, &y);
    EXPECT_TRUE(window_pixel_is(x, y, purple)) << "left of cell 51";
    view.inside(50, 41, TOP, &x, &y);
    EXPECT_TRUE(window_pixel_is(x, y, red)) << "top of cell 50";
}

// -------------------------------------------------------------- placement

TEST_F(SimulatorColorMap, SimulatorArgumentsPutCellIJOnItsUnitSquare) {
    // A 3 x 3 block around cell (50, 60) at the maximum: the whole of cell
    // (50, 60), [0, 1] x [10, 11], is red; the cells around the block blue.
    Field field = uniform_field(RAMP_MIN);
    for (int i = 49; i <= 51; ++i)
        for (int j = 59; j <= 61; ++j) at(field, i, j) = RAMP_MAX;
    draw_as_simulator(field);
    const Rgba red = rgba(1, 0, 0), blue = rgba(0, 0, 1);
    EXPECT_TRUE(window_pixel_is(plot_x(0.5), plot_y(10.5), red)) << "centre of cell (50, 60)";
    EXPECT_TRUE(window_pixel_is(plot_x(0.1), plot_y(10.5), red)) << "left part of cell (50, 60)";
    EXPECT_TRUE(window_pixel_is(plot_x(0.9), plot_y(10.9), red)) << "top right of cell (50, 60)";
    EXPECT_TRUE(window_pixel_is(plot_x(3.5), plot_y(10.5), blue)) << "centre of cell (53, 60)";
    EXPECT_TRUE(window_pixel_is(plot_x(-2.5), plot_y(10.5), blue)) << "centre of cell (47, 60)";
    EXPECT_TRUE(window_pixel_is(plot_x(0.5), plot_y(13.5), blue)) << "centre of cell (50, 63)";
    EXPECT_TRUE(window_pixel_is(plot_x(0.5), plot_y(7.5), blue)) << "centre of cell (50, 57)";
}

TEST_F(SimulatorColorMap, DrawsAll41616TrianglesOfOneCall) {
    // Cells of 5 x 5 window units: the box 0..102 in both directions holds
    // all 102 x 102 cells (cell (0, 0) centred at (0.5, 0.5)), and their
    // triangles tile it without overlap, so a missing one leaves a hole.
    const int left = 20, top = 20, side = 5 * SIDE;
    g_def_scale_2D(0, 0, SIDE, 0, SIDE, left, top, side, side);
    g_sel_scale(0);
    const Rgba purple = rgba(0.5f, 0, 0.5f);
    g_color_map(uniform_field(0.0).data(), 1, 1, 0.5, 0.5, RAMP_MAX, RAMP_MIN);
    g_vertex_buffer_flush();
    const int px = drawable(side);
    EXPECT_EQ(count_pixels(drawable(left), drawable(top), px, px, purple), px * px);
    EXPECT_TRUE(window_pixel_is(left - 2, top + side / 2, background())) << "left of the box";
    EXPECT_TRUE(window_pixel_is(left + side + 2, top + side / 2, background()))
        << "right of the box";
}
