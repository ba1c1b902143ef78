// Box plots (quartiles against numpy's percentile, whiskers, fliers, the
// picture), horizontal error bars, and error bars, bands, bars and stems
// clipped at a log axis instead of left out.
#include <cmath>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr int SCALE = 42;
constexpr double LEFT = 100, TOP = 100, SIDE = 400;
const Rgba RED = {255, 0, 0, 255};
const Rgba BLUE = {0, 0, 255, 255};
const Rgba BLACK = {0, 0, 0, 255};

// Window x of a user x on the linear 0..10 scale: 40 window units per user unit, so x 3.5 gives
// 100 + 140 = 240. On a scale with another range the result is wrong.
double wx(double x) { return LEFT + x * SIDE / 10; }
// Window y grows downwards, so y 0 maps to the bottom edge at 500 and y 7.75 to 500 - 310 = 190.
// The log axis test writes its window y values out as numbers because this formula is linear.
double wy(double y) { return TOP + SIDE - y * SIDE / 10; }

// Quartiles from numpy.percentile(values, [25, 50, 75]) (numpy 1.24,
// default linear method), run once; whiskers and fliers by the 1.5 IQR rule
// worked by hand.
struct BoxCase {
    const char* name;
    std::vector<double> values;
    // low and high are the whisker ends, the outermost values inside the fences q1 - 1.5 IQR and
    // q3 + 1.5 IQR, not the extremes of the data.
    double q1, median, q3, low, high;
    // In ascending order, whatever the order of the input: the last row has 50 before -40 but
    // expects -40 first.
    std::vector<double> fliers;
};

// A quartile lies at position p * (n - 1) of the sorted values, with linear interpolation. For
// 1..10 the first is at 0.25 * 9 = 2.25, giving 3 + 0.25 = 3.25. In the outlier row the quartiles
// 1.55 and 5.25 give an IQR of 3.7 and fences at -4 and 10.8, so 40 is a flier and 7 ends the
// whisker.
const std::vector<BoxCase> BOX_CASES = {
    {"one to ten", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 3.25, 5.5, 7.75, 1, 10, {}},
    {"unsorted with an outlier", {3.5, -1, 2, 40, 2.2, 7, 1.1}, 1.55, 2.2, 5.25, -1, 7, {40}},
    {"one value", {5}, 5.0, 5.0, 5.0, 5, 5, {}},
    {"two values", {2, 8}, 3.5, 5.0, 6.5, 2, 8, {}},
    {"ties and outliers on both sides",
     {1, 1, 1, 1, 50, -40, 1, 2, 3},
     1.0,
     1.0,
     2.0,
     1,
     3,
     {-40, 50}},
};

TEST(BoxStats, QuartilesWhiskersAndFliersMatchNumpysPercentile) {
    for (const BoxCase& c : BOX_CASES) {
        SCOPED_TRACE(c.name);
        sketra::G_BOX_STATS s;
        ASSERT_TRUE(sketra::box_stats(c.values.data(), static_cast<int>(c.values.size()), s));
        // Quartiles are interpolated and may differ by rounding; whisker ends and fliers are
        // values taken from the data, so they are compared exactly.
        EXPECT_NEAR(s.q1, c.q1, 1e-12);
        EXPECT_NEAR(s.median, c.median, 1e-12);
        EXPECT_NEAR(s.q3, c.q3, 1e-12);
        EXPECT_EQ(s.whisker_low, c.low);
        EXPECT_EQ(s.whisker_high, c.high);
        EXPECT_EQ(s.fliers, c.fliers);
    }
    sketra::G_BOX_STATS s;
    const double bad[] = {1, NAN, 3};
    // A NaN among the values, a null pointer and a count of zero are each refused through the
    // return value.
    EXPECT_FALSE(sketra::box_stats(bad, 3, s));
    EXPECT_FALSE(sketra::box_stats(nullptr, 3, s));
    EXPECT_FALSE(sketra::box_stats(bad, 0, s));
}

// Lines are black, the box fill red and fliers blue, so the colour of a pixel tells which part of
// the plot covered it.
class BoxPlotTest : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        define(0, 10, 0, 10);
        g_line_color(0, 0, 0, 1);
        g_line_width(2);
        g_area_color(1, 0, 0, 1);
        g_marker_color(0, 0, 1, 1);
        g_marker_size(6);
        g_marker_type(0);
    }
    void TearDown() override {
        g_log_axes(SCALE, 0, 0);
        g_def_scale_2D(SCALE, 0, 1, 0, 1, 0, 0, 800, 600);
        g_sel_scale(SCALE);
        g_legend(G_LEGEND_TOP_LEFT);
        g_vertex_buffer_flush();
        g_cls();
    }
    static void define(double x0, double x1, double y0, double y1) {
        // Log axes go off before the new bounds are set. A test that wants a log axis must
        // therefore ask for it after this call and then select the scale again.
        g_log_axes(SCALE, 0, 0);
        g_def_scale_2D(SCALE, x0, x1, y0, y1, LEFT, TOP, SIDE, SIDE);
        g_sel_scale(SCALE);
    }
};

// 1..10 at x = 5, 4 wide: the box x 3..7, y 3.25..7.75, the median at 5.5,
// whiskers to 1 and 10 with caps x 4..6.
TEST_F(BoxPlotTest, TheBoxWhiskersAndMedianLieAtTheirValues) {
    const double v[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    g_box_2D(nullptr, v, 10, 5, 4);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(wx(3.5), wy(4), RED)) << "inside the box";
    EXPECT_TRUE(window_pixel_is(wx(3.5), wy(7), RED)) << "inside the box";
    // The line is 2 units wide and centred on window y 280, so the half unit puts the probe in the
    // middle of the pixel row just below the centre.
    EXPECT_TRUE(window_pixel_is(wx(3.5), wy(5.5) + 0.5, BLACK)) << "the median";
    EXPECT_TRUE(window_pixel_is(wx(3.5), wy(7.75) - 3, background())) << "above the box";
    EXPECT_TRUE(window_pixel_is(wx(3) - 3, wy(5), background())) << "left of the box";
    EXPECT_TRUE(window_pixel_is(wx(5) + 0.5, wy(2), BLACK)) << "lower whisker";
    EXPECT_TRUE(window_pixel_is(wx(5) + 0.5, wy(9), BLACK)) << "upper whisker";
    EXPECT_TRUE(window_pixel_is(wx(5.8), wy(1) + 0.5, BLACK)) << "lower cap";
    EXPECT_TRUE(window_pixel_is(wx(6.2), wy(1) + 0.5, background())) << "beyond the cap";
    EXPECT_TRUE(window_pixel_is(wx(5) + 0.5, wy(1) + 4, background())) << "below the whisker";
    // This cap lies on the top edge of the scale's rectangle, window y 100, so the probe takes the
    // half of the line that falls inside.
    EXPECT_TRUE(window_pixel_is(wx(5.8), wy(10) + 0.5, BLACK)) << "upper cap";
}

TEST_F(BoxPlotTest, ValuesBeyondTheWhiskersAreMarkers) {
    // Quartiles 4.25 and 5.75 (numpy): whiskers 4 and 6, fliers 0.5 and 9.5.
    const double v[] = {4, 4.5, 5, 5.5, 6, 9.5, 0.5};
    // The IQR is 1.5, so the fences are 2 and 8.
    g_box_2D(nullptr, v, 7, 5, 2);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(wx(5), wy(9.5), BLUE));
    EXPECT_TRUE(window_pixel_is(wx(5), wy(0.5), BLUE));
    EXPECT_TRUE(window_pixel_is(wx(5) + 0.5, wy(7), background())) << "no whisker past 6";
    EXPECT_TRUE(window_pixel_is(wx(5) + 0.5, wy(3), background())) << "no whisker below 4";
}

TEST_F(BoxPlotTest, HorizontalErrorBarsReachLeftAndRightWithCaps) {
    const double x[] = {5}, y[] = {5}, left[] = {1}, right[] = {2};
    g_error_bars_x_2D(nullptr, x, y, left, right, 1);
    g_vertex_buffer_flush();
    // From x 4 (window 260) to x 7 (window 380), caps 6 units tall.
    EXPECT_TRUE(window_pixel_is(320.5, 300.5, BLACK)) << "the bar";
    // The cap spans window y 297 to 303: 302.5 is still on it, 305.5 is past it.
    EXPECT_TRUE(window_pixel_is(260.5, 302.5, BLACK)) << "left cap";
    EXPECT_TRUE(window_pixel_is(380.5, 297.5, BLACK)) << "right cap";
    EXPECT_TRUE(window_pixel_is(380.5, 305.5, background())) << "beyond the cap";
    EXPECT_TRUE(window_pixel_is(320.5, 302.5, background())) << "beside the bar";
    EXPECT_TRUE(window_pixel_is(384.5, 300.5, background())) << "right of the end";
    EXPECT_TRUE(window_pixel_is(256.5, 300.5, background())) << "left of the end";
    g_cls();
    // A null right array makes the left lengths count for both sides: 5 - 2 = 3 is window 220, 5 +
    // 2 = 7 is window 380. The screen was cleared first because the earlier bar also had a cap at
    // 380.
    g_error_bars_x_2D(nullptr, x, y, right, nullptr, 1);  // symmetric
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(220.5, 302.5, BLACK)) << "left cap at x 3";
    EXPECT_TRUE(window_pixel_is(380.5, 302.5, BLACK)) << "right cap at x 7";
}

// y 1..100 on a log axis (decade 0 at window 500, 1 at 300, 2 at 100):
// lower ends at or below 0 reach down past the axis, upper ends stay.
TEST_F(BoxPlotTest, ItemsWithNonPositiveEndsAreClippedAtALogAxis) {
    define(0, 10, 1, 100);
    g_log_axes(SCALE, 0, 1);
    g_sel_scale(SCALE);
    // The lower ends are -10, 0, 5 and -20, so only the bar at x 6 has a logarithm there; it stops
    // near window y 360. With no upper lengths given, the bars extend as far up as down.
    const double x[] = {2, 4, 6, 8}, y[] = {10, 2, 10, 30}, below[] = {20, 2, 5, 50};
    const std::string out = stdout_of([&] { g_error_bars_2D(nullptr, x, y, below, nullptr, 4); });
    EXPECT_EQ(out, "") << "clipped ends are drawn, not left out";
    g_vertex_buffer_flush();
    // All four bars reach their tops; the two with ends below 0 reach the
    // bottom of the rectangle.
    EXPECT_TRUE(window_pixel_is(wx(2) + 0.5, 495.5, BLACK)) << "bar at x 2 down to the axis";
    EXPECT_TRUE(window_pixel_is(wx(4) + 0.5, 495.5, BLACK)) << "bar at x 4 down to the axis";
    EXPECT_TRUE(window_pixel_is(wx(6) + 0.5, 495.5, background())) << "bar at x 6 ends at 5";
    EXPECT_TRUE(window_pixel_is(wx(8) + 0.5, 495.5, BLACK)) << "bar at x 8 down to the axis";
    // Its top is 30, decade 1.48 (window 204.6).
    EXPECT_TRUE(window_pixel_is(wx(2) + 0.5, 250.5, BLACK)) << "upper part of the bar at x 2";
    EXPECT_TRUE(window_pixel_is(wx(2) + 0.5, 200.5, background())) << "above the bar at x 2";

    // A band whose lower edge reaches 0 is filled down to the axis.
    g_cls();
    // The upper edge 10 is decade 1, window y 300, so the probes at 305.5 and 295.5 sit on either
    // side of it.
    const double bx[] = {1, 9}, low[] = {0, 0}, high[] = {10, 10};
    EXPECT_EQ(stdout_of([&] { g_fill_between_2D(nullptr, bx, low, high, 2); }), "");
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(wx(5), 495.5, RED));
    EXPECT_TRUE(window_pixel_is(wx(5), 305.5, RED));
    EXPECT_TRUE(window_pixel_is(wx(5), 295.5, background()));
}

TEST_F(BoxPlotTest, ABoxPlotHasALegendEntry) {
    const double v[] = {1, 2, 3};
    g_box_2D("runs", v, 3, 5, 2);
    g_text_color(0, 0, 0, 1);
    g_legend(G_LEGEND_TOP_LEFT);
    // The plot's own red box covers window x 260 to 340 and y 400 to 440, well away from the
    // counted area, so red found there comes from the legend.
    g_vertex_buffer_flush();
    // The bar sample: red, in the box at the top-left corner.
    EXPECT_GT(count_pixels(100, 100, 60, 40, RED, 10), 20);
}

TEST_F(BoxPlotTest, BadInputPrintsOneLineAndDrawsNothing) {
    // Static, because the lambdas below capture nothing and could not use automatic arrays.
    static const double v[] = {1, NAN, 3}, x[] = {1};
    // Each row has a single fault, so its message can be tied to that fault. The flag is false
    // just for the row that runs without a selected scale.
    expect_bad_calls_draw_nothing({
        {"box NaN value", true, [] { g_box_2D(nullptr, v, 3, 1, 1); },
         "g_box_2D: a value is not finite\n"},
        {"box NaN position", true, [] { g_box_2D(nullptr, x, 1, NAN, 1); },
         "g_box_2D: a value is not finite\n"},
        {"box negative n", true, [] { g_box_2D(nullptr, x, -1, 1, 1); },
         "g_box_2D: n is negative\n"},
        {"box null values", true, [] { g_box_2D(nullptr, nullptr, 2, 1, 1); },
         "g_box_2D: a data array is null\n"},
        {"box zero width", true, [] { g_box_2D(nullptr, x, 1, 1, 0); },
         "g_box_2D: the width is not a positive number\n"},
        {"box without a scale", false, [] { g_box_2D(nullptr, x, 1, 1, 1); },
         "Call g_sel_scale with a 2D scale before g_box_2D\n"},
        {"error bars x null", true, [] { g_error_bars_x_2D(nullptr, x, x, nullptr, x, 1); },
         "g_error_bars_x_2D: a data array is null\n"},
        {"error bars x negative n", true, [] { g_error_bars_x_2D(nullptr, x, x, x, x, -2); },
         "g_error_bars_x_2D: n is negative\n"},
    });
}

}  // namespace
