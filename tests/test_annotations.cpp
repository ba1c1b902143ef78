// Reference lines and spans across the whole rectangle (plain, y-down and
// log scales), annotations with their arrows at worked pixels, and bad
// input drawing nothing.
#include <cmath>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr int SCALE = 41;
// x and y 0..10 over the square of 400 units at (100, 100): one unit is 40
// window units.
constexpr double LEFT = 100, TOP = 100, SIDE = 400;
const Rgba RED = {255, 0, 0, 255};
const Rgba BLACK = {0, 0, 0, 255};

double wx(double x) { return LEFT + x * SIDE / 10; }
double wy(double y) { return TOP + SIDE - y * SIDE / 10; }

class AnnotationsTest : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        define(0, 10, 0, 10);
        g_line_color(0, 0, 0, 1);
        g_line_width(2);
        g_area_color(1, 0, 0, 1);
        g_text_color(0, 0, 1, 1);
        g_text_size(16);
    }
    void TearDown() override {
        g_log_axes(SCALE, 0, 0);
        g_def_scale_2D(SCALE, 0, 1, 0, 1, 0, 0, 800, 600);
        g_vertex_buffer_flush();
        g_cls();
    }
    static void define(double x0, double x1, double y0, double y1) {
        g_log_axes(SCALE, 0, 0);
        g_def_scale_2D(SCALE, x0, x1, y0, y1, LEFT, TOP, SIDE, SIDE);
        g_sel_scale(SCALE);
    }
};

// A horizontal line at y = 2.5 and a vertical one at x = 7.5 in three
// scales whose mappings differ: the lines reach both edges of the square
// and stop there.
TEST_F(AnnotationsTest, ReferenceLinesCrossTheWholeRectangle) {
    struct Case {
        const char* name;
        double x0, x1, y0, y1;
        bool log_y;
        double line_x, line_y;  // scale values of the two lines
    };
    for (const Case& c : {Case{"plain", 0, 10, 0, 10, false, 7.5, 2.5},
                          Case{"y down", 0, 10, 10, 0, false, 7.5, 7.5},
                          Case{"log y", 0, 10, 1, 1e10, true, 7.5, std::pow(10.0, 2.5)}}) {
        SCOPED_TRACE(c.name);
        define(c.x0, c.x1, c.y0, c.y1);
        if (c.log_y) g_log_axes(SCALE, 0, 1);
        g_sel_scale(SCALE);
        g_cls();
        g_hline_2D(c.line_y);
        g_vline_2D(c.line_x);
        g_vertex_buffer_flush();
        // Both lines lie at the window positions of 2.5 and 7.5 of a plain scale.
        for (double x : {LEFT + 1.5, 200.5, 350.5, LEFT + SIDE - 1.5})
            EXPECT_TRUE(window_pixel_is(x, wy(2.5), BLACK)) << "horizontal line at x " << x;
        for (double y : {TOP + 1.5, 200.5, 450.5, TOP + SIDE - 1.5})
            EXPECT_TRUE(window_pixel_is(wx(7.5), y, BLACK)) << "vertical line at y " << y;
        EXPECT_TRUE(window_pixel_is(LEFT - 2.5, wy(2.5), background())) << "clipped at the edge";
        EXPECT_TRUE(window_pixel_is(wx(7.5), TOP - 2.5, background())) << "clipped at the edge";
        EXPECT_TRUE(window_pixel_is(200.5, wy(2.5) - 4, background()));
    }
}

TEST_F(AnnotationsTest, SpansFillBandsAcrossTheWholeRectangle) {
    g_hspan_2D(2, 4);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(LEFT + 1.5, wy(3), RED));
    EXPECT_TRUE(window_pixel_is(LEFT + SIDE - 1.5, wy(3), RED));
    EXPECT_TRUE(window_pixel_is(300, wy(4) - 2, background())) << "above the band";
    EXPECT_TRUE(window_pixel_is(300, wy(2) + 2, background())) << "below the band";
    g_cls();
    g_vspan_2D(6, 3);  // either order
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(wx(4.5), TOP + 1.5, RED));
    EXPECT_TRUE(window_pixel_is(wx(4.5), TOP + SIDE - 1.5, RED));
    EXPECT_TRUE(window_pixel_is(wx(3) - 2, 300, background()));
    EXPECT_TRUE(window_pixel_is(wx(6) + 2, 300, background()));
}

// Text centred on (2, 8), arrow to (5, 5): the diagonal from window (180,
// 180) to (300, 300). The head fills the last 10 units before the tip.
TEST_F(AnnotationsTest, AnAnnotationPointsItsArrowAtThePoint) {
    g_annotate_2D(5, 5, 2, 8, "peak %d", 1);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(240.5, 240.5, BLACK)) << "the shaft";
    EXPECT_TRUE(window_pixel_is(296.5, 296.5, BLACK)) << "the head, near the tip";
    // The head is wider than the shaft: 1.4 units off the diagonal, 6.4
    // before the tip, where the shaft reaches 1 unit and the head 2.5.
    EXPECT_TRUE(window_pixel_is(296.5, 294.5, BLACK)) << "the head's side";
    EXPECT_TRUE(window_pixel_is(240.5 + 3, 240.5 - 3, background())) << "beside the shaft";
    EXPECT_TRUE(window_pixel_is(303.5, 303.5, background())) << "beyond the tip";
    // The text (blue) lies around its centre, the shaft starts outside its box.
    EXPECT_GT(count_pixels(150, 170, 60, 20, rgba(0, 0, 1), 80), 20);
    EXPECT_EQ(count_pixels(170, 170, 20, 20, BLACK, 60), 0) << "no shaft through the text";
    // The text keeps the attributes: angle, pen.
    EXPECT_EQ(g_current_text_angle, 0.0f);
}

TEST_F(AnnotationsTest, AnAnnotationOnLogAxesTakesValues) {
    define(1, 1e4, 0, 10);
    g_log_axes(SCALE, 1, 0);
    g_sel_scale(SCALE);
    g_annotate_2D(std::pow(10.0, 2.0), 5, 10, 8, "x");
    g_vertex_buffer_flush();
    // 10^2 is halfway across: the tip at window (300, 300).
    EXPECT_TRUE(window_pixel_is(296.5, 296.5, BLACK));
    EXPECT_TRUE(window_pixel_is(303.5, 303.5, background()));
}

TEST_F(AnnotationsTest, BadInputPrintsOneLineAndDrawsNothing) {
    expect_bad_calls_draw_nothing({
        {"hline NaN", true, [] { g_hline_2D(NAN); }, "g_hline_2D: a value is not finite\n"},
        {"vline inf", true, [] { g_vline_2D(INFINITY); }, "g_vline_2D: a value is not finite\n"},
        {"hspan NaN", true, [] { g_hspan_2D(0, NAN); }, "g_hspan_2D: a value is not finite\n"},
        {"vspan inf", true, [] { g_vspan_2D(-INFINITY, 1); },
         "g_vspan_2D: a value is not finite\n"},
        {"annotate NaN", true, [] { g_annotate_2D(0, 0, NAN, 1, "a"); },
         "g_annotate_2D: a value is not finite\n"},
        {"annotate null text", true, [] { g_annotate_2D(0, 0, 1, 1, nullptr); },
         "g_annotate_2D: the text is null\n"},
        {"hline without a scale", false, [] { g_hline_2D(1); },
         "Call g_sel_scale with a 2D scale before g_hline_2D\n"},
        {"annotate without a scale", false, [] { g_annotate_2D(0, 0, 1, 1, "a"); },
         "Call g_sel_scale with a 2D scale before g_annotate_2D\n"},
    });
    define(1, 100, 1, 100);
    g_log_axes(SCALE, 1, 1);
    g_sel_scale(SCALE);
    g_cls();
    EXPECT_EQ(stdout_of([] { g_hline_2D(-1); }),
              "g_hline_2D: a value has no logarithm on its log axis\n");
    EXPECT_EQ(g_vertex_buffer_lines.length, 0u);
}

}  // namespace
