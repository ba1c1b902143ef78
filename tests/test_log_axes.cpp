// Log axes of 2D scales: bounds given as data values in either call order,
// points at their decades' pixels, segments straight in log space,
// non-positive points left out (one message per frame), decade ticks and
// labels, and legends drawn in a scale's corner.
#include <cmath>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr int LOG_SCALE = 31;
constexpr int MARKER_SIZE = 6;

class LogAxesTest : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        // x: 1 to 1000 (decades 0..3) over 600 units from 100; y: 0.1 to
        // 10 (decades -1..1) over 400 units up from 500.
        g_def_scale_2D(LOG_SCALE, 1, 1000, 0.1, 10, 100, 100, 600, 400);
        g_log_axes(LOG_SCALE, 1, 1);
        g_sel_scale(LOG_SCALE);
        saved_marker_ = g_current_marker_color;
        saved_size_ = g_current_marker_size;
        saved_line_ = g_current_line_color;
        g_marker_color(0, 0, 1, 1);
        g_marker_size(MARKER_SIZE);
        g_marker_type(0);
        g_line_color(1, 0, 0, 1);
    }
    void TearDown() override {
        g_marker_color_s(saved_marker_);
        g_marker_size(saved_size_);
        g_line_color_s(saved_line_);
        g_log_axes(LOG_SCALE, 0, 0);
        g_def_scale_2D(LOG_SCALE, 0, 1, 0, 1, 0, 0, 800, 600);
    }
    G_COLOR saved_marker_, saved_line_;
    float saved_size_;
};

// Window point of data (x, y) on the scale above, computed by hand.
double window_x(double x) { return 100 + std::log10(x) / 3 * 600; }
double window_y(double y) { return 500 - (std::log10(y) + 1) / 2 * 400; }

TEST_F(LogAxesTest, PointsLandAtTheirDecades) {
    struct Point {
        double x, y;
    };
    for (const Point& p : {Point{10, 1}, Point{100, 0.2}, Point{2, 5}, Point{500, 0.15}}) {
        g_cls();
        g_marker_2D(p.x, p.y);
        g_vertex_buffer_flush();
        EXPECT_TRUE(window_pixel_is(window_x(p.x), window_y(p.y), rgba(0, 0, 1)))
            << "point " << p.x << ", " << p.y;
        // A linear mapping would put it elsewhere.
        EXPECT_TRUE(window_pixel_is(window_x(p.x) + 2 * MARKER_SIZE, window_y(p.y), background()));
    }
}

TEST_F(LogAxesTest, SegmentsAreStraightInLogSpace) {
    g_move_2D(1, 0.1);
    g_plot_2D(1000, 10);
    g_vertex_buffer_flush();
    // The middle of the segment in log space is (10^1.5, 10^0).
    EXPECT_GT(count_pixels(399, 299, 3, 3, rgba(1, 0, 0), 60), 0);
    // In linear space the middle (500, 5) would lie at x 100 + log10(500)/3*600.
    EXPECT_EQ(count_pixels(static_cast<int>(window_x(31.6)) - 1, static_cast<int>(window_y(1)) - 40,
                           3, 3, rgba(1, 0, 0), 60),
              0);
}

TEST_F(LogAxesTest, NonPositivePointsAreLeftOutOncePerFrame) {
    EXPECT_CHILD_PRINTS(
        {
            g_marker_2D(-1, 1);
            g_marker_2D(0, 1);
            g_triangle_2D(0, 1, 1, 1, 10, -1, 10, 10);
            g_text_2D_virtual(10, 0, "x");
            g_finish();
            g_marker_2D(10, -5);
        },
        "Non-positive coordinates on a log axis are left out of the drawing.\n"
        "Non-positive coordinates on a log axis are left out of the drawing.\n");
}

TEST_F(LogAxesTest, APolylineBreaksAtALeftOutPoint) {
    ::testing::internal::CaptureStdout();
    g_move_2D(1, 1);
    g_plot_2D(10, 1);    // drawn
    g_plot_2D(-10, 1);   // left out
    g_plot_2D(100, 1);   // only moves the pen
    g_plot_2D(1000, 1);  // drawn
    g_vertex_buffer_flush();
    ::testing::internal::GetCapturedStdout();
    const int y = static_cast<int>(window_y(1));
    const Rgba red = rgba(1, 0, 0);
    EXPECT_GT(count_pixels(static_cast<int>(window_x(3)), y - 1, 1, 3, red, 60), 0);
    EXPECT_EQ(count_pixels(static_cast<int>(window_x(30)), y - 1, 1, 3, red, 60), 0);
    EXPECT_GT(count_pixels(static_cast<int>(window_x(300)), y - 1, 1, 3, red, 60), 0);
}

// Both orders of the two calls give the same mapping; a redefinition keeps
// the axes' kinds, and g_log_axes(id, 0, 0) turns the bounds back into
// values.
TEST_F(LogAxesTest, BoundsAreValuesInEitherCallOrder) {
    struct Order {
        const char* name;
        bool log_first;
    };
    for (const Order& o : {Order{"def, then log", false}, Order{"log, then def", true}}) {
        SCOPED_TRACE(o.name);
        g_log_axes(LOG_SCALE, 0, 0);
        g_def_scale_2D(LOG_SCALE, 2, 3, 2, 3, 100, 100, 600, 400);
        if (o.log_first) g_log_axes(LOG_SCALE, 1, 1);
        g_def_scale_2D(LOG_SCALE, 1, 1000, 0.1, 10, 100, 100, 600, 400);
        if (!o.log_first) g_log_axes(LOG_SCALE, 1, 1);
        EXPECT_EQ(g_log_axis(LOG_SCALE, 0), 1);
        EXPECT_EQ(g_log_axis(LOG_SCALE, 1), 1);
        g_sel_scale(LOG_SCALE);
        g_cls();
        g_marker_2D(100, 1);
        g_vertex_buffer_flush();
        // Decade 2 of 0..3, decade 0 of -1..1: (500, 300).
        EXPECT_TRUE(window_pixel_is(500, 300, rgba(0, 0, 1)));
        EXPECT_TRUE(window_pixel_is(window_x(100) - 2 * MARKER_SIZE, 300, background()));
    }
    // Linear again: the same bounds, now as values.
    g_log_axes(LOG_SCALE, 0, 0);
    EXPECT_EQ(g_defined_range_2D(LOG_SCALE).x_1, 1000);
    g_sel_scale(LOG_SCALE);
    g_cls();
    g_marker_2D(500.5, 5.05);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(400, 300, rgba(0, 0, 1)));
}

TEST_F(LogAxesTest, NonPositiveBoundsOnALogAxisChangeNothing) {
    const G_RANGE_2D before = g_defined_range_2D(LOG_SCALE);
    EXPECT_EQ(stdout_of([] { g_def_scale_2D(LOG_SCALE, 0, 1000, 0.1, 10, 0, 0, 50, 50); }),
              "g_def_scale_2D: a log axis needs two positive bounds; scale not changed\n");
    EXPECT_EQ(stdout_of([] { g_def_scale_2D(LOG_SCALE, 1, 1000, -1, 10, 0, 0, 50, 50); }),
              "g_def_scale_2D: a log axis needs two positive bounds; scale not changed\n");
    const G_RANGE_2D after = g_defined_range_2D(LOG_SCALE);
    EXPECT_EQ(after.x_0, before.x_0);
    EXPECT_EQ(after.y_0, before.y_0);
    EXPECT_EQ(sketra_inner_scale[LOG_SCALE].screen.width, 600);
    // A linear scale whose bounds have no logarithm keeps its linear axes.
    g_log_axes(LOG_SCALE, 0, 0);
    g_def_scale_2D(LOG_SCALE, -1, 1, 1, 10, 100, 100, 600, 400);
    EXPECT_EQ(stdout_of([] { g_log_axes(LOG_SCALE, 1, 1); }),
              "g_log_axes: a log axis needs two positive bounds; scale not changed\n");
    EXPECT_EQ(g_log_axis(LOG_SCALE, 0), 0);
    EXPECT_EQ(g_log_axis(LOG_SCALE, 1), 0);
    EXPECT_EQ(g_defined_range_2D(LOG_SCALE).y_1, 10);
}

TEST_F(LogAxesTest, AxesTickWholeDecadesLabelledAsPowers) {
    const float size = g_current_text_size;
    g_text_size(14);
    sketra::G_AXES_LAYOUT layout;
    ASSERT_TRUE(sketra::axes_2D_layout("", "", layout));
    g_text_size(size);
    EXPECT_EQ(layout.x_values, (std::vector<double>{0, 1, 2, 3}));
    EXPECT_EQ(layout.y_values, (std::vector<double>{-1, 0, 1}));
    for (size_t i = 0; i < layout.x_ticks.size(); ++i)
        EXPECT_NEAR(layout.x_ticks[i], window_x(std::pow(10.0, layout.x_values[i])), 0.01);
    // A negative power with the minus sign U+2212.
    const std::string minus_one =
        "10^\xE2\x88\x92"
        "1";
    std::vector<std::string> expected = {"10^0", "10^1", "10^2", "10^3", minus_one, "10^0", "10^1"};
    EXPECT_EQ(layout.texts, expected);
}

TEST_F(LogAxesTest, BoundsFarApartGetDecadeTicksAndNoMessage) {
    g_def_scale_2D(LOG_SCALE, 1e-250, 1e250, 0.1, 10, 100, 100, 600, 400);
    g_sel_scale(LOG_SCALE);
    ::testing::internal::CaptureStdout();
    sketra::G_AXES_LAYOUT layout;
    ASSERT_TRUE(sketra::axes_2D_layout("", "", layout));
    g_axes_2D("x", "y");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ASSERT_GE(layout.x_values.size(), 2u);
    EXPECT_GE(layout.x_values.front(), -250);
    EXPECT_LE(layout.x_values.back(), 250);
    EXPECT_EQ(layout.y_values.size() >= 2, true);
}

TEST_F(LogAxesTest, A3DScaleIsRefused) {
    EXPECT_EQ(stdout_of([] {
                  g_def_scale_3D_fix(LOG_SCALE + 1, -1, 1, -1, 1, -1, 1, 0, 0, 400, 400);
                  g_log_axes(LOG_SCALE + 1, 1, 0);
              }),
              "g_log_axes: the scale is not a 2D scale\n");
}

// ---------------------------------------------------------------- legends

TEST_F(LogAxesTest, LegendBoxSitsInTheChosenCornerAndForgetsItsEntries) {
    g_text_color(0, 0, 0, 1);
    g_text_size(16);
    g_line_width(3);
    g_legend_line("model");
    g_legend_marker("data");
    g_area_color(0, 0.8f, 0, 1);
    g_legend_area("band");
    g_legend(G_LEGEND_BOTTOM_LEFT);
    // The box: white, inside the rectangle's bottom-left corner (100, 500).
    EXPECT_TRUE(window_pixel_is(110, 490, rgba(1, 1, 1), 10));
    EXPECT_TRUE(window_pixel_is(690, 110, background(), 10));
    // Samples: the red line, the blue marker and the green area, in rows.
    const Rgba red = rgba(1, 0, 0), blue = rgba(0, 0, 1), green = rgba(0, 0.8f, 0);
    EXPECT_GT(count_pixels(108, 380, 40, 120, red, 40), 20);
    EXPECT_GT(count_pixels(108, 380, 40, 120, blue, 40), 20);
    EXPECT_GT(count_pixels(108, 380, 40, 120, green, 40), 100);
    // Attributes stay as they were.
    EXPECT_EQ(g_current_line_size, 3.0f);
    EXPECT_EQ(g_current_area_color.g, 0.8f);
    // The entries are gone: a second call draws nothing.
    g_cls();
    g_legend(G_LEGEND_TOP_RIGHT);
    g_vertex_buffer_flush();
    EXPECT_EQ(count_pixels(100, 100, 600, 400, rgba(1, 1, 1), 10), 0);
    g_line_width(1);
}

}  // namespace
