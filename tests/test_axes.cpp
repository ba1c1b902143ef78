// 2D axes, grids and titles: label boxes that never overlap over a sweep of
// rectangle sizes and ranges, ticks and grid lines at their pixels, label
// ink inside the label boxes, and the state the calls leave behind.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr int SCALE_ID = 21;
constexpr int OTHER_SCALE_ID = 22;

std::string describe(const sketra::G_AXES_LAYOUT& layout, size_t i) {
    const sketra::G_LABEL_BOX& b = layout.boxes[i];
    return "'" + layout.texts[i] + "' [" + std::to_string(b.left) + ", " + std::to_string(b.top) +
           " .. " + std::to_string(b.right) + ", " + std::to_string(b.bottom) + "]";
}

bool boxes_overlap(const sketra::G_LABEL_BOX& a, const sketra::G_LABEL_BOX& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class AxesTest : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        saved_line_ = g_current_line_color;
        saved_width_ = g_current_line_size;
        saved_text_ = g_current_text_color;
        saved_size_ = g_current_text_size;
        g_line_color(1, 0, 0, 1);
        g_line_width(1);
        g_text_color(0, 0, 1, 1);
        g_text_size(16);
    }
    void TearDown() override {
        g_line_color_s(saved_line_);
        g_line_width(saved_width_);
        g_text_color_s(saved_text_);
        g_text_size(saved_size_);
        g_text_angle(0);
    }
    G_COLOR saved_line_, saved_text_;
    float saved_width_, saved_size_;
};

struct Range {
    const char* name;
    double x0, x1, y0, y1;
};

const Range RANGES[] = {
    {"unit square", 0, 1, 0, 1},
    {"off-centre", -3.7, 12.2, -273.15, 100},
    {"large values", 0, 3e6, -1e5, 4e5},
    {"small steps", 1, 1.0002, 0, 2e-5},
    {"mirrored y", 0, 100, 1, 0},
    {"mirrored x, long labels", 123456, 100000, -0.001234, -0.001},
};

TEST_F(AxesTest, LabelsNeverOverlapOverASweepOfRectangleSizes) {
    for (float text_size : {12.0f, 16.0f, 24.0f}) {
        g_text_size(text_size);
        for (const Range& range : RANGES) {
            for (int width = 150; width <= 1200; width += 75) {
                for (int height = 150; height <= 1200; height += 150) {
                    SCOPED_TRACE(::testing::Message() << range.name << ", " << width << " x "
                                                      << height << ", text size " << text_size);
                    g_def_scale_2D(SCALE_ID, range.x0, range.x1, range.y0, range.y1, 120, 60, width,
                                   height);
                    g_sel_scale(SCALE_ID);
                    sketra::G_AXES_LAYOUT layout;
                    ASSERT_TRUE(sketra::axes_2D_layout("time (s)", "amplitude", layout));
                    ASSERT_GE(layout.x_ticks.size(), 2u);
                    ASSERT_GE(layout.y_ticks.size(), 2u);
                    // At least two labels on each axis besides the axis labels.
                    ASSERT_GE(layout.boxes.size(), 6u);
                    for (size_t i = 0; i < layout.boxes.size(); ++i)
                        for (size_t j = i + 1; j < layout.boxes.size(); ++j)
                            ASSERT_FALSE(boxes_overlap(layout.boxes[i], layout.boxes[j]))
                                << describe(layout, i) << " overlaps " << describe(layout, j);
                }
            }
        }
    }
}

TEST_F(AxesTest, TickCountFollowsTheRectangleSize) {
    g_def_scale_2D(SCALE_ID, 0, 1, 0, 1, 50, 50, 200, 150);
    g_sel_scale(SCALE_ID);
    sketra::G_AXES_LAYOUT small;
    ASSERT_TRUE(sketra::axes_2D_layout("", "", small));
    g_def_scale_2D(SCALE_ID, 0, 1, 0, 1, 50, 50, 1000, 900);
    g_sel_scale(SCALE_ID);
    sketra::G_AXES_LAYOUT large;
    ASSERT_TRUE(sketra::axes_2D_layout("", "", large));
    EXPECT_GT(large.x_ticks.size(), small.x_ticks.size() + 2);
    EXPECT_GT(large.y_ticks.size(), small.y_ticks.size() + 2);
}

// ------------------------------------------------ labelled ticks per axis

// The tick labels of a layout on each axis: those below the rectangle (x)
// and those left of it (y); the common power of ten is not a tick label.
struct TickLabels {
    std::vector<size_t> x, y;
};

TickLabels tick_labels(const sketra::G_AXES_LAYOUT& layout, float left, float bottom) {
    TickLabels out;
    for (size_t i = 0; i < layout.boxes.size(); ++i) {
        if (layout.texts[i].rfind("\xC3\x97", 0) == 0) continue;
        if (layout.boxes[i].top >= bottom) out.x.push_back(i);
        if (layout.boxes[i].right <= left) out.y.push_back(i);
    }
    return out;
}

// Text-coloured (blue) drawable pixels inside a label box given in window
// units.
int ink_in_box(const sketra::G_LABEL_BOX& b) {
    const float f = g_screen_scale_factor;
    const int x0 = static_cast<int>(std::floor(b.left * f)) - 1;
    const int y0 = static_cast<int>(std::floor(b.top * f)) - 1;
    const int x1 = static_cast<int>(std::ceil(b.right * f)) + 1;
    const int y1 = static_cast<int>(std::ceil(b.bottom * f)) + 1;
    int ink = 0;
    for (const Rgba& p : drawable_region(x0, y0, x1 - x0, y1 - y0))
        if (p.b > 150 && p.r < 120 && p.g < 120) ++ink;
    return ink;
}

struct LengthCase {
    float length;  // window units along the axis
    size_t least;  // labelled major ticks it shows at least
};

const LengthCase LENGTHS[] = {{150, 3}, {190, 3}, {300, 4}, {600, 4}};

// Ranges whose labels fit at text size 16, among them ones whose simplest
// labelling has ticks beyond both ends of the data (two inside only).
const Range COUNT_RANGES[] = {
    {"unit", 0, 1, 0, 1},
    {"negative offset", -2.70081, -0.945321, -2.70081, -0.945321},
    {"tens", -60.5, -12.3, -60.5, -12.3},
    {"inner", 0.13, 0.87, 0.13, 0.87},
    {"percent", 3, 97, 3, 97},
};

// An axis of 150 window units or more shows at least three labelled major
// ticks, one of 300 or more at least four, at screen scale factors 1 and 2
// and with the y axis up or down; every label counted is drawn where the
// layout puts it.
TEST_F(AxesTest, LongerAxesShowAtLeastThreeOrFourLabelledTicks) {
    for (float factor : {1.0f, 2.0f}) {
        if (factor != 1.0f) {
            resize_window(static_cast<int>(WINDOW_WIDTH * factor),
                          static_cast<int>(WINDOW_HEIGHT * factor));
            g_swap_buffers();
        }
        ASSERT_EQ(g_screen_scale_factor, factor);
        for (const LengthCase& c : LENGTHS)
            for (const Range& range : COUNT_RANGES)
                for (bool y_down : {false, true})
                    for (bool tall : {false, true}) {
                        // A wide rectangle measures the x axis, a tall one
                        // the y axis; the other side is 150 long.
                        const float width = tall ? 150 : c.length;
                        const float height = tall ? c.length : 150;
                        const float left = 120, top = tall ? 0 : 40;
                        SCOPED_TRACE(::testing::Message()
                                     << range.name << ", factor " << factor << ", "
                                     << (tall ? "y" : "x") << " axis " << c.length
                                     << (y_down ? ", y down" : ", y up"));
                        g_def_scale_2D(SCALE_ID, range.x0, range.x1, y_down ? range.y1 : range.y0,
                                       y_down ? range.y0 : range.y1, left, top, width, height);
                        g_sel_scale(SCALE_ID);
                        sketra::G_AXES_LAYOUT layout;
                        ASSERT_TRUE(sketra::axes_2D_layout("", "", layout));
                        const TickLabels labels = tick_labels(layout, left, top + height);
                        std::string texts;
                        for (const std::string& t : layout.texts) texts += " " + t;
                        EXPECT_GE((tall ? labels.y : labels.x).size(), c.least)
                            << "labels:" << texts;
                        g_cls();
                        g_axes_2D("", "");
                        g_vertex_buffer_flush();
                        for (size_t i : tall ? labels.y : labels.x) {
                            const sketra::G_LABEL_BOX& b = layout.boxes[i];
                            if (b.bottom > WINDOW_HEIGHT) continue;  // below the window
                            EXPECT_GT(ink_in_box(b), 0) << describe(layout, i);
                        }
                    }
    }
    resize_window(WINDOW_WIDTH, WINDOW_HEIGHT);
    g_swap_buffers();
}

TEST_F(AxesTest, TicksGridAndLabelInkLieAtTheirPixels) {
    // x 0..10 over 600 units from 100; y -1..1 over 400 units up from 450.
    g_def_scale_2D(SCALE_ID, 0, 10, -1, 1, 100, 50, 600, 400);
    g_sel_scale(SCALE_ID);
    sketra::G_AXES_LAYOUT layout;
    ASSERT_TRUE(sketra::axes_2D_layout("x", "y", layout));
    g_axes_2D("x", "y");
    g_vertex_buffer_flush();
    const Rgba red = rgba(1, 0, 0);
    // A 1-unit line centred on a pixel boundary may light either pixel.
    auto red_near = [&](double x, double y, bool vertical) {
        const int px = static_cast<int>(std::lround(x)), py = static_cast<int>(std::lround(y));
        return vertical ? count_pixels(px - 1, py, 2, 1, red, 60)
                        : count_pixels(px, py - 1, 1, 2, red, 60);
    };
    ASSERT_GE(layout.x_values.size(), 3u);
    for (size_t i = 0; i < layout.x_values.size(); ++i) {
        const double expected = 100 + layout.x_values[i] / 10 * 600;
        EXPECT_NEAR(layout.x_ticks[i], expected, 0.01);
        // The tick points down out of the bottom edge (y = 450), and not
        // beyond its length.
        EXPECT_GT(red_near(expected, 453, true), 0) << "x tick " << layout.x_values[i];
        EXPECT_EQ(red_near(expected, 458, true), 0) << "x tick " << layout.x_values[i];
    }
    for (size_t i = 0; i < layout.y_values.size(); ++i) {
        const double expected = 450 - (layout.y_values[i] + 1) / 2 * 400;
        EXPECT_NEAR(layout.y_ticks[i], expected, 0.01);
        EXPECT_GT(red_near(96, expected, false), 0) << "y tick " << layout.y_values[i];
        EXPECT_EQ(red_near(92, expected, false), 0) << "y tick " << layout.y_values[i];
    }
    // The frame's middles.
    EXPECT_GT(red_near(400, 50, false), 0);
    EXPECT_GT(red_near(700, 250, true), 0);

    // Every blue (text) pixel outside the rectangle lies in a label box.
    const std::vector<Rgba> pixels = drawable_region(0, 0, 800, 600);
    int outside = 0, inside = 0;
    std::vector<int> ink_per_box(layout.boxes.size(), 0);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const Rgba& p = pixels[static_cast<size_t>(y) * 800 + x];
            if (!(p.b > 150 && p.r < 120 && p.g < 120)) continue;
            bool found = false;
            for (size_t i = 0; i < layout.boxes.size(); ++i) {
                const sketra::G_LABEL_BOX& b = layout.boxes[i];
                if (x + 0.5 >= b.left - 1 && x + 0.5 <= b.right + 1 && y + 0.5 >= b.top - 1 &&
                    y + 0.5 <= b.bottom + 1) {
                    found = true;
                    ++ink_per_box[i];
                }
            }
            found ? ++inside : ++outside;
        }
    EXPECT_EQ(outside, 0) << inside << " text pixels inside the label boxes";
    for (size_t i = 0; i < layout.boxes.size(); ++i)
        EXPECT_GT(ink_per_box[i], 0) << describe(layout, i);
}

TEST_F(AxesTest, GridLinesCrossTheRectangleAtTheTicks) {
    g_def_scale_2D(SCALE_ID, 0, 10, -1, 1, 100, 50, 600, 400);
    g_sel_scale(SCALE_ID);
    sketra::G_AXES_LAYOUT layout;
    ASSERT_TRUE(sketra::axes_2D_layout("", "", layout));
    g_line_color(0, 0.6f, 0, 1);
    g_grid_2D(0);
    g_vertex_buffer_flush();
    const Rgba green = rgba(0, 0.6f, 0);
    // Lines on the rectangle's own edges (x 100 and 700, y 50 and 450) are
    // clipped by half; the inner ones show whole.
    int inner = 0;
    for (float x : layout.x_ticks) {
        if (x < 101 || x > 699) continue;
        ++inner;
        EXPECT_GT(count_pixels(static_cast<int>(std::lround(x)) - 1, 137, 2, 1, green, 60), 0)
            << "x " << x;
    }
    for (float y : layout.y_ticks) {
        if (y < 51 || y > 449) continue;
        ++inner;
        EXPECT_GT(count_pixels(333, static_cast<int>(std::lround(y)) - 1, 1, 2, green, 60), 0)
            << "y " << y;
    }
    EXPECT_GE(inner, 4);
    // Without minor lines, the middle between two x ticks stays clear.
    const float mid = (layout.x_ticks[0] + layout.x_ticks[1]) / 2;
    EXPECT_TRUE(window_pixel_is(std::floor(mid) + 0.5, 137.5, background(), 10));
    g_cls();
    g_grid_2D(1);
    g_vertex_buffer_flush();
    EXPECT_GT(
        count_pixels(static_cast<int>(layout.x_ticks[0]) + 2, 130,
                     static_cast<int>(layout.x_ticks[1] - layout.x_ticks[0]) - 4, 1, green, 60),
        0);
}

TEST_F(AxesTest, TitleIsCentredAboveTheRectangle) {
    g_def_scale_2D(SCALE_ID, 0, 1, 0, 1, 200, 100, 400, 300);
    g_sel_scale(SCALE_ID);
    g_title("Run %d", 7);
    const G_TEXT_EXTENT e = g_text_measure("Run 7");
    const std::vector<Rgba> pixels = drawable_region(0, 0, 800, 100);
    int left = 800, right = -1, bottom = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 800; ++x) {
            const Rgba& p = pixels[static_cast<size_t>(y) * 800 + x];
            if (p.b > 150 && p.r < 120) {
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    ASSERT_GE(right, 0) << "no title ink";
    EXPECT_NEAR((left + right + 1) / 2.0, 400, e.width * 0.1 + 2);
    EXPECT_LT(bottom, 100);
    EXPECT_GT(bottom, 100 - 16);
}

TEST_F(AxesTest, CallsLeaveAttributesPenAndScaleAsTheyWere) {
    g_def_scale_2D(OTHER_SCALE_ID, 0, 5, 0, 5, 0, 0, 800, 600);
    g_def_scale_2D(SCALE_ID, 0, 10, -1, 1, 100, 50, 600, 400);
    g_sel_scale(SCALE_ID);
    g_move_2D(3, 0.5);
    g_text_angle(30);
    const G_MATRICES_BLOCK before = read_matrices();
    GLint viewport_before[4];
    glGetIntegerv(GL_VIEWPORT, viewport_before);
    g_axes_2D("x", "y");
    g_grid_2D(1);
    g_title("t");
    EXPECT_EQ(g_current_scale_id, SCALE_ID);
    EXPECT_EQ(sketra::current_position.x, 3.0f);
    EXPECT_EQ(sketra::current_position.y, 0.5f);
    EXPECT_EQ(g_current_text_angle, 30.0f);
    EXPECT_EQ(g_current_text_size, 16.0f);
    EXPECT_EQ(g_current_line_color.r, 1.0f);
    const G_MATRICES_BLOCK after = read_matrices();
    EXPECT_EQ(std::memcmp(before.proj, after.proj, sizeof before.proj), 0);
    GLint viewport_after[4];
    glGetIntegerv(GL_VIEWPORT, viewport_after);
    EXPECT_EQ(std::vector<GLint>(viewport_before, viewport_before + 4),
              std::vector<GLint>(viewport_after, viewport_after + 4));
    // The pen still draws from where it was.
    g_line_color(0, 0, 0, 1);
    g_cls();
    g_plot_2D(7, 0.5);
    g_vertex_buffer_flush();
    EXPECT_TRUE(
        window_pixel_is(100 + 5.0 / 10 * 600 + 0.5, 50 + 0.25 * 400 + 0.5, rgba(0, 0, 0), 60));
}

TEST_F(AxesTest, WithoutA2DScaleNothingIsDrawn) {
    EXPECT_EQ(stdout_of([] {
                  g_current_scale_ptr = nullptr;
                  g_axes_2D("x", "y");
                  g_grid_2D(0);
              }),
              "Call g_sel_scale with a 2D scale before g_axes_2D\n"
              "Call g_sel_scale with a 2D scale before g_grid_2D\n");
}

}  // namespace
