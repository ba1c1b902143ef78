// The scale frame: a ring centred on the current scale's rectangle, drawn at
// once with a window-unit camera, after which the scale is selected again.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra;
using namespace sketra_test;

namespace {

// The rectangle of the worked example, in window units.
constexpr int LEFT = 20, TOP = 20, SIDE = 560;
constexpr int RIGHT = LEFT + SIDE, BOTTOM = TOP + SIDE;

void define_example_scale() { g_def_scale_2D(0, -50, 50, -50, 50, LEFT, TOP, SIDE, SIDE); }

std::array<int, 4> gl_viewport() {
    std::array<int, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

::testing::AssertionResult drawable_pixel_is(int px, int py, const Rgba& expected) {
    const Rgba actual = drawable_pixel(px, py);
    if (color_near(actual, expected, 2)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at drawable pixel (" << px << ", " << py
                                         << "): " << actual << ", expected " << expected;
}

// Checks the ring across each of the four edges at the middle of the edge:
// `half` drawable pixels on either side of the edge line are black, the
// pixels `gap` further out and further in are background. `sf` converts
// window units to drawable pixels.
void expect_ring(int sf, int half, int gap) {
    const Rgba black = rgba(0, 0, 0);
    const int mid = (TOP + SIDE / 2) * sf;
    struct Edge {
        const char* name;
        int edge;       // the edge line in drawable pixels
        bool vertical;  // a vertical edge is crossed along x
    };
    for (const Edge& e : {Edge{"left", LEFT * sf, true}, Edge{"right", RIGHT * sf, true},
                          Edge{"top", TOP * sf, false}, Edge{"bottom", BOTTOM * sf, false}}) {
        SCOPED_TRACE(e.name);
        auto at = [&](int offset) {
            return e.vertical ? drawable_pixel_is(e.edge + offset, mid, black)
                              : drawable_pixel_is(mid, e.edge + offset, black);
        };
        auto bg_at = [&](int offset) {
            return e.vertical ? drawable_pixel_is(e.edge + offset, mid, background())
                              : drawable_pixel_is(mid, e.edge + offset, background());
        };
        EXPECT_TRUE(at(-half)) << "just outside the edge";
        EXPECT_TRUE(at(half - 1)) << "just inside the edge";
        EXPECT_TRUE(bg_at(-half - gap)) << "beyond the ring, outside";
        EXPECT_TRUE(bg_at(half - 1 + gap)) << "beyond the ring, inside";
    }
}

class Boundary : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        g_line_color(0, 0, 0, 1);
        g_line_width(2);
        g_line_type(0);
    }
};

}  // namespace

TEST_F(Boundary, RingIsCentredOnTheRectangleAndNotClippedByTheScale) {
    define_example_scale();
    g_sel_scale(0);
    g_boundary();
    // Line width 2 window units: one pixel each side of the edge line.
    expect_ring(1, 1, 2);
}

TEST_F(Boundary, RingDoesNotDependOnTheScaleBox) {
    // A scale whose user box is nothing like window units: the frame still
    // follows the rectangle, because it is drawn with a camera of its own.
    g_def_scale_2D(0, 1000, -3, 7, 9, LEFT, TOP, SIDE, SIDE);
    g_sel_scale(0);
    g_boundary();
    expect_ring(1, 1, 2);
}

TEST_F(Boundary, DoubleDensityRingIsTwiceAsWideInPixels) {
    resize_window(1600, 1200);
    ASSERT_EQ(g_screen_scale_factor, 2.0f);
    // Mesa's software back buffer takes the new size at the next swap.
    g_swap_buffers();
    g_cls();
    define_example_scale();
    g_sel_scale(0);
    g_boundary();
    // Width 2 window units = 4 drawable pixels, two each side.
    expect_ring(2, 2, 3);
}

TEST_F(Boundary, AfterTheFrameTheScaleIsSelectedAgainAndThePenStandsAtTheCorner) {
    define_example_scale();
    g_sel_scale(0);
    const G_MATRICES_BLOCK before = read_matrices();
    const std::array<int, 4> viewport = gl_viewport();
    g_boundary();
    const G_MATRICES_BLOCK after = read_matrices();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0)
        << "Matrices block not restored: proj[0] " << after.proj[0] << ", proj[5] " << after.proj[5]
        << ", pixel_scale " << after.pixel_scale[0];
    EXPECT_EQ(gl_viewport(), viewport);
    std::array<int, 4> scissor{};
    glGetIntegerv(GL_SCISSOR_BOX, scissor.data());
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST)) << "the scale is clipped again";
    EXPECT_EQ(scissor, (std::array<int, 4>{LEFT, 600 - BOTTOM, SIDE, SIDE}));
    EXPECT_EQ(g_current_scale_ptr, &sketra_inner_scale[0]);
    EXPECT_EQ(current_position.x, static_cast<float>(LEFT));
    EXPECT_EQ(current_position.y, static_cast<float>(TOP));
    EXPECT_EQ(current_position.z, 0.0f);
}

TEST_F(Boundary, WithClippingOffTheFrameIsTheSameAndClippingStaysOff) {
    define_example_scale();
    g_sel_scale(0);
    g_clipping(0);
    const G_MATRICES_BLOCK before = read_matrices();
    g_boundary();
    expect_ring(1, 1, 2);
    EXPECT_EQ(g_clipping_enabled, 0);
    EXPECT_EQ(gl_viewport(), (std::array<int, 4>{0, 0, 800, 600}));
    const G_MATRICES_BLOCK after = read_matrices();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << "unclipped image not restored";
}

TEST_F(Boundary, FramesA3DScaleToo) {
    g_def_scale_3D_fix(0, -1, 1, -1, 1, -1, 1, LEFT, TOP, SIDE, SIDE);
    g_sel_scale(0);
    const G_MATRICES_BLOCK before = read_matrices();
    g_boundary();
    expect_ring(1, 1, 2);
    EXPECT_EQ(std::memcmp(read_matrices().proj, before.proj, 64), 0);
}

TEST_F(Boundary, QueuedDrawingIsFlushedWithTheScalesOwnCamera) {
    define_example_scale();
    g_sel_scale(0);
    g_line_color(1, 0, 0, 1);
    // A horizontal segment across the box at user y = 0 (window y 300).
    g_move_2D(-40, 0);
    g_plot_2D(40, 0);
    g_line_color(0, 0, 0, 1);
    g_boundary();
    EXPECT_TRUE(window_pixel_is(300, 300, rgba(1, 0, 0)));
    // Drawn with the frame's window-unit camera it would sit at window y 0.
    EXPECT_TRUE(window_pixel_is(20, 0, background()));
}

TEST(BoundaryExits, FrameBeforeAnySelectionQuits) {
    EXPECT_EXIT_STDOUT(
        {
            start_library();
            g_boundary();
        },
        ::testing::ExitedWithCode(0), exactly("Call g_sel_scale before g_boundary\n"));
}
