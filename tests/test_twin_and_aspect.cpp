// Twin scales (one rectangle and x range, a second y axis on the right) and
// equal aspect (one axis widened so that units keep their ratio on screen,
// also when the rectangle changes).
#include <cmath>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr int FIRST = 50, TWIN = 51, ASPECT = 52;

class TwinAndAspect : public SketraTest {
protected:
    void TearDown() override {
        g_aspect_2D(ASPECT, 0);
        g_def_scale_2D(ASPECT, 0, 1, 0, 1, 0, 0, 800, 600);
    }
    static double data_x(int id, double wx) {
        double x = NAN, y = NAN;
        EXPECT_EQ(g_window_to_data_2D(id, wx, 300, &x, &y), 1);
        return x;
    }
    static double data_y(int id, double wy) {
        double x = NAN, y = NAN;
        EXPECT_EQ(g_window_to_data_2D(id, 300, wy, &x, &y), 1);
        return y;
    }
};

TEST_F(TwinAndAspect, ATwinSharesTheRectangleAndXRangeWithItsYAxisOnTheRight) {
    g_def_scale_2D(FIRST, 0, 10, 0, 1, 100, 100, 400, 300);
    g_def_scale_2D(TWIN, -3, 3, 0, 1000, 0, 0, 50, 50);
    g_twin_2D(FIRST, TWIN);
    const G_SCREEN s = sketra_inner_scale[TWIN].screen;
    EXPECT_EQ((std::vector<int>{s.x, s.y, s.width, s.height}),
              (std::vector<int>{100, 100, 400, 300}));
    EXPECT_NEAR(data_x(TWIN, 100), 0, 1e-5);
    EXPECT_NEAR(data_x(TWIN, 500), 10, 1e-5);
    EXPECT_NEAR(data_y(TWIN, 100), 1000, 1e-3) << "its own y range";
    // A point of the twin lands where its values say.
    g_sel_scale(TWIN);
    g_marker_color(0, 0, 1, 1);
    g_marker_size(6);
    g_marker_type(0);
    g_marker_2D(5, 500);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(300, 250, rgba(0, 0, 1)));
    // Its axes: no x ticks, y ticks and labels right of the rectangle.
    sketra::G_AXES_LAYOUT l;
    ASSERT_TRUE(sketra::axes_2D_layout("", "rate", l));
    EXPECT_TRUE(l.x_values.empty());
    ASSERT_GE(l.y_values.size(), 3u);
    for (const sketra::G_LABEL_BOX& b : l.boxes) EXPECT_GE(b.left, 500 + 6) << "right of it";
    EXPECT_EQ(l.texts.back(), "rate");
    // A redefinition of the first moves the twin with it.
    g_def_scale_2D(FIRST, 0, 10, 0, 1, 120, 80, 300, 200);
    EXPECT_EQ(sketra_inner_scale[TWIN].screen.x, 120);
    EXPECT_EQ(sketra_inner_scale[TWIN].screen.height, 200);
    g_def_scale_2D(TWIN, 0, 1, 0, 1, 0, 0, 800, 600);
    EXPECT_EQ(sketra_inner_scale[TWIN].screen.width, 300) << "the twin keeps the rectangle";
}

TEST_F(TwinAndAspect, TwinBadInputChangesNothing) {
    EXPECT_EQ(stdout_of([] { g_twin_2D(FIRST, FIRST); }),
              "g_twin_2D: the twin must be another scale that twins none\n");
    EXPECT_EQ(stdout_of([] { g_twin_2D(FIRST, 300); }), "g_twin_2D: no 2D scale has this id\n");
    EXPECT_EQ(stdout_of([] { g_aspect_2D(ASPECT, -1); }),
              "g_aspect_2D: the ratio is not a number >= 0\n");
    EXPECT_EQ(stdout_of([] { g_aspect_2D(ASPECT, NAN); }),
              "g_aspect_2D: the ratio is not a number >= 0\n");
    EXPECT_EQ(stdout_of([] { g_aspect_2D(-2, 1); }), "g_aspect_2D: no 2D scale has this id\n");
}

// 0..10 on both axes over 400 x 200 units: a y unit is 20 units tall, an x
// unit 40 wide. Worked ranges for each ratio.
TEST_F(TwinAndAspect, EqualAspectWidensOneAxisAboutItsMiddle) {
    struct Case {
        double ratio;
        double x_0, x_1, y_0, y_1;
    };
    for (const Case& c : {Case{1, -5, 15, 0, 10}, Case{2, -15, 25, 0, 10},
                          Case{0.25, 0, 10, -5, 15}, Case{0, 0, 10, 0, 10}}) {
        SCOPED_TRACE(c.ratio);
        g_def_scale_2D(ASPECT, 0, 10, 0, 10, 100, 100, 400, 200);
        g_aspect_2D(ASPECT, c.ratio);
        EXPECT_NEAR(data_x(ASPECT, 100), c.x_0, 1e-5);
        EXPECT_NEAR(data_x(ASPECT, 500), c.x_1, 1e-5);
        EXPECT_NEAR(data_y(ASPECT, 300), c.y_0, 1e-5);
        EXPECT_NEAR(data_y(ASPECT, 100), c.y_1, 1e-5);
    }
    // Defined after the ratio: kept as well; a circle of radius 2 about (5, 5)
    // is as wide as it is tall on the screen.
    g_aspect_2D(ASPECT, 1);
    g_def_scale_2D(ASPECT, 0, 10, 0, 10, 100, 100, 200, 400);
    g_sel_scale(ASPECT);
    g_line_color(0, 0, 0, 1);
    g_line_width(1);
    g_move_2D(7, 5);
    for (int i = 1; i <= 64; ++i)
        g_plot_2D(5 + 2 * std::cos(i * M_PI / 32), 5 + 2 * std::sin(i * M_PI / 32));
    g_vertex_buffer_flush();
    // Radius 2 is 40 window units both ways from the centre (200, 300).
    EXPECT_GT(count_pixels(238, 298, 4, 4, rgba(0, 0, 0), 100), 0) << "right";
    EXPECT_GT(count_pixels(198, 258, 4, 4, rgba(0, 0, 0), 100), 0) << "top";
    EXPECT_GT(count_pixels(198, 338, 4, 4, rgba(0, 0, 0), 100), 0) << "bottom";
}

}  // namespace
