// Scales far from 0 for their span, and bounds near the doubles' ends: a
// series at 1.7e9 draws exactly as the same series at 0 (pen, items, markers,
// images, bands, reference lines), bounds of 1e300 are accepted, a span
// beyond the doubles is refused with one line, axes label such scales with
// an offset written once, and pointer positions come back in double
// precision.
#include <cmath>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr int SCALE = 44;
constexpr int X = 100, Y = 100, W = 400, H = 300;

class ScaleOffsetTest : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        g_line_color(0, 0, 0, 1);
        g_line_width(2);
        g_area_color(1, 0.5f, 0, 1);
        g_marker_color(0, 0, 1, 1);
        g_marker_size(5);
        g_marker_type(0);
    }
    void TearDown() override { g_def_scale_2D(SCALE, 0, 1, 0, 1, 0, 0, 800, 600); }
};

// A sine over ten seconds with everything an offset touches, drawn in a
// scale whose x runs from `t0` to t0 + 10.
std::vector<Rgba> picture_at(double t0, bool y_down) {
    g_def_scale_2D(SCALE, t0, t0 + 10, y_down ? 1.2 : -1.2, y_down ? -1.2 : 1.2, X, Y, W, H);
    g_sel_scale(SCALE);
    g_cls();
    // Steps of 1/8 s: exact at every offset tried, so that the data are the
    // same numbers relative to the first bound.
    const int n = 81;
    std::vector<double> t(n), s(n), low(n), high(n);
    for (int i = 0; i < n; ++i) {
        t[i] = t0 + i / 8.0;
        s[i] = std::sin(2.0 * (t[i] - t0));
        low[i] = s[i] - 0.1;
        high[i] = s[i] + 0.1;
    }
    const float field[4] = {0, 1, 2, 3};
    g_image_2D(field, 2, 2, t0 + 1, -1, t0 + 3, -0.5, G_VIRIDIS, 0, 3);
    g_fill_between_2D(nullptr, t.data(), low.data(), high.data(), n);
    g_lines_2D(nullptr, t.data(), s.data(), n);
    for (int i = 0; i < n; i += 7) g_marker_2D(t[i], s[i]);
    g_move_2D(t0 + 0.5, 1.0);
    g_plot_2D(t0 + 9.5, -1.0);
    g_vline_2D(t0 + 7.25);
    g_triangle_2D(0, 1, t0 + 8, 0.8, t0 + 9, 0.8, t0 + 8.5, 1.1);
    g_vertex_buffer_flush();
    return drawable_region(X, 600 - Y - H, W, H);
}

TEST_F(ScaleOffsetTest, ASeriesAtAnyOffsetDrawsAsAtZero) {
    for (bool y_down : {false, true}) {
        SCOPED_TRACE(y_down ? "y down" : "y up");
        const std::vector<Rgba> at_zero = picture_at(0, y_down);
        int drawn = 0;
        for (const Rgba& p : at_zero) drawn += !(p == background());
        ASSERT_GT(drawn, 5000) << "the picture at 0 shows the series";
        for (double t0 : {1.7e9, -3.2e12, 1e15}) {
            SCOPED_TRACE(t0);
            const std::vector<Rgba> shifted = picture_at(t0, y_down);
            int differ = 0;
            for (size_t i = 0; i < at_zero.size(); ++i) differ += !(at_zero[i] == shifted[i]);
            EXPECT_EQ(differ, 0) << "pixels that differ from the picture at 0";
        }
    }
}

TEST_F(ScaleOffsetTest, BoundsNearTheDoublesEndsAreAccepted) {
    EXPECT_EQ(stdout_of([] { g_def_scale_2D(SCALE, 1e300, 2e300, -1e300, 1e300, X, Y, W, H); }),
              "");
    g_sel_scale(SCALE);
    g_marker_2D(1.5e300, 0);
    g_marker_2D(1.25e300, 0.5e300);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(X + W / 2, Y + H / 2, rgba(0, 0, 1)));
    EXPECT_TRUE(window_pixel_is(X + W / 4, Y + H / 4, rgba(0, 0, 1)));
    double x = 0, y = 0;
    ASSERT_EQ(g_window_to_data_2D(SCALE, X + W / 2, Y + H / 4, &x, &y), 1);
    EXPECT_NEAR(x / 1.5e300, 1, 1e-6);
    EXPECT_NEAR(y / 0.5e300, 1, 1e-6);
    // Tiny bounds too.
    EXPECT_EQ(stdout_of([] { g_def_scale_2D(SCALE, 1e-300, 3e-300, 0, 1, X, Y, W, H); }), "");
    EXPECT_EQ(stdout_of([] { g_def_scale_2D(SCALE, -1.7e308, 1.7e308, 0, 1, X, Y, W, H); }),
              "g_def_scale_2D: the span between the bounds of an axis is beyond the doubles; "
              "scale not changed\n");
    EXPECT_EQ(g_defined_range_2D(SCALE).x_0, 1e-300) << "the scale is not changed";
    EXPECT_EQ(stdout_of([] { g_def_scale_2D(SCALE, 5, 5, 0, 1, X, Y, W, H); }),
              "g_def_scale_2D: each axis needs two different finite bounds; scale not changed\n");
    EXPECT_EQ(stdout_of([] { g_def_scale_2D(SCALE, 0, INFINITY, 0, 1, X, Y, W, H); }),
              "g_def_scale_2D: each axis needs two different finite bounds; scale not changed\n");
}

TEST_F(ScaleOffsetTest, PointerPositionsComeBackInDoublePrecision) {
    g_def_scale_2D(SCALE, 1.7e9, 1.7e9 + 10, 0, 1, X, Y, W, H);
    double x = 0, y = 0;
    ASSERT_EQ(g_window_to_data_2D(SCALE, X + W / 4, Y + H / 2, &x, &y), 1);
    EXPECT_NEAR(x, 1.7e9 + 2.5, 1e-6);
    EXPECT_NEAR(y, 0.5, 1e-9);
}

// A scale defined near 0 and fitted to data at 1.7e9 shows them in double
// precision: each marker on the pixel its value gives.
TEST_F(ScaleOffsetTest, AFitFarFromTheDefinitionKeepsDoublePrecision) {
    g_def_scale_2D(SCALE, 0, 1, 0, 1, X, Y, W, H);
    g_fit_2D(SCALE);
    const double t[] = {1.7e9 + 1, 1.7e9 + 4, 1.7e9 + 9}, v[] = {0.2, 0.9, 0.5};
    auto draw = [&] {
        g_cls();
        g_sel_scale(SCALE);
        g_scatter_2D(nullptr, t, v, 3);
    };
    for (int frame = 0; frame < 3; ++frame) {
        draw();
        g_finish();
    }
    draw();
    g_vertex_buffer_flush();
    for (int i = 0; i < 3; ++i) {
        // Where the scale says the value lies: the window point whose data
        // is the marker's, found along the rectangle's middle row.
        double x0 = 0, x1 = 0, y = 0;
        ASSERT_EQ(g_window_to_data_2D(SCALE, X, Y, &x0, &y), 1);
        ASSERT_EQ(g_window_to_data_2D(SCALE, X + W, Y, &x1, &y), 1);
        EXPECT_LT(x0, t[0]);
        EXPECT_GT(x1, t[2]);
        EXPECT_GT(x0, 1.7e9 - 1) << "fitted to the data";
        double ya = 0, yb = 0, x = 0;
        ASSERT_EQ(g_window_to_data_2D(SCALE, X, Y + H, &x, &ya), 1);
        ASSERT_EQ(g_window_to_data_2D(SCALE, X, Y, &x, &yb), 1);
        const double wx = X + (t[i] - x0) / (x1 - x0) * W;
        const double wy = Y + (yb - v[i]) / (yb - ya) * H;
        EXPECT_TRUE(window_pixel_is(wx, wy, rgba(0, 0, 1))) << "marker " << i;
        EXPECT_TRUE(window_pixel_is(wx + 6, wy, background())) << "marker " << i;
    }
    sketra::layout_reset();
}

TEST_F(ScaleOffsetTest, AxesFarFromZeroShowAnOffsetOnce) {
    g_def_scale_2D(SCALE, 1.7e9 + 0.3, 1.7e9 + 10.3, 0, 1, X, Y, W, H);
    g_sel_scale(SCALE);
    const float size = g_current_text_size;
    g_text_size(14);
    sketra::G_AXES_LAYOUT l;
    ASSERT_TRUE(sketra::axes_2D_layout("", "", l));
    g_text_size(size);
    // Ticks every 2.5 s from the offset (the labelling g_ticks gives 0.3 ..
    // 10.3 for 400 units), each at its place on the axis.
    ASSERT_EQ(l.x_values.size(), 4u);
    const std::vector<std::string> labels = {"2.5", "5.0", "7.5", "10.0"};
    for (size_t i = 0; i < l.x_values.size(); ++i) {
        EXPECT_EQ(l.x_values[i] - 1.7e9, 2.5 * (i + 1));
        EXPECT_NEAR(l.x_ticks[i], X + (l.x_values[i] - (1.7e9 + 0.3)) / 10 * W, 1e-3);
        EXPECT_EQ(l.texts[i], labels[i]);
    }
    int offsets = 0;
    for (const std::string& t : l.texts)
        offsets += t ==
                   "+1.7\xC3\x97"
                   "10^9";
    EXPECT_EQ(offsets, 1) << "the offset, once";
}

}  // namespace
