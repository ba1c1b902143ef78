// Vertex batches: creation on first use, batches drawing themselves when
// full, the global flush, 2D depth ordering across batches and across the
// depth counter's range, the primitive mode switch, and its exits.
#include <csignal>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

// The helpers that draw without choosing a colour are expected to come out RED: fill_rect never
// sets one, and some markers are emitted before any g_marker_color call. RED therefore stands for
// the initial area and marker colour, while lines start black.
const Rgba RED = rgba(1, 0, 0);
const Rgba BLUE = rgba(0, 0, 1);
const Rgba GREEN = rgba(0, 1, 0);

// Scale 0 covers the whole window with virtual units equal to window units,
// y downwards, so positions read back directly.
void select_window_scale() {
    // The fourth and fifth arguments are the y values at the bottom and the top edge. Passing the
    // height first makes y grow downwards; swapping the two turns the axis round.
    g_def_scale_2D(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, 0, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    g_sel_scale(0);
}

// An axis-aligned rectangle as two triangles in the current area colour.
void fill_rect(float x0, float y0, float x1, float y1) {
    g_begin_triangles();
    g_emit_triangle({x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0});
    g_emit_triangle({x0, y0, 0}, {x1, y1, 0}, {x0, y1, 0});
}

// Size and colour stay set after the call, so a plain g_marker_2D that follows reuses them. Some
// tests rely on this to draw a second marker in the same colour.
void square_marker(float x, float y, float size, float r, float g, float b) {
    g_marker_size(size);
    g_marker_color(r, g, b, 1);
    g_marker_2D(x, y);
}

// Takes a pixel counted from the top, while GL counts rows from the bottom: with a height of 600,
// py = 150 reads row 449. The initial -1 lies outside the 0 to 1 depth range, so a read that fails
// cannot match an expected depth.
float depth_at(int px, int py) {
    float depth = -1.0f;
    glReadPixels(px, sketra_height - 1 - py, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

class VertexBuffer : public SketraTest {};

}  // namespace

// ------------------------------------------------------- batch lifecycle

TEST_F(VertexBuffer, BatchesNeverUsedAreNeverCreated) {
    // The batches are globals, so the null checks only hold in a process where no earlier test has
    // drawn anything.
    EXPECT_IN_FRESH_PROCESS({
        select_window_scale();
        EXPECT_EQ(g_vertex_buffer_points.buffer, nullptr);
        EXPECT_EQ(g_vertex_buffer_lines.buffer, nullptr);
        EXPECT_EQ(g_vertex_buffer_triangles.buffer, nullptr);

        g_marker_2D(10, 10);
        g_vertex_buffer_flush();

        EXPECT_NE(g_vertex_buffer_points.buffer, nullptr);
        EXPECT_NE(g_vertex_buffer_points.vao, 0u);
        EXPECT_NE(g_vertex_buffer_points.vbo, 0u);
        EXPECT_EQ(g_vertex_buffer_lines.buffer, nullptr) << "no line was drawn";
        EXPECT_EQ(g_vertex_buffer_triangles.buffer, nullptr) << "no triangle was drawn";
    });
}

TEST_F(VertexBuffer, FullPointsBatchDrawsAtOnceAndStaysInPointsMode) {
    select_window_scale();
    g_marker_color(0, 0, 1, 1);
    g_marker_size(1);
    // Stops one short of the capacity, so the next marker is exactly the one that fills the batch.
    for (uint32_t i = 0; i + 1 < G_POINTS_CAPACITY; ++i) g_marker_2D(100.5, 100.5);
    EXPECT_EQ(g_vertex_buffer_points.length, G_POINTS_CAPACITY - 1);
    EXPECT_TRUE(window_pixel_is(100.5, 100.5, background())) << "nothing drawn before full";

    g_marker_2D(100.5, 100.5);
    EXPECT_EQ(g_vertex_buffer_points.length, 0u) << "the full batch drew itself";
    // A batch that draws itself keeps the mode, unlike the global flush, which resets it to
    // UNDEFINED. That is why the next marker can be queued without a mode switch.
    EXPECT_EQ(g_primitive_mode, G_PRIMITIVE_MODE::POINTS);
    EXPECT_TRUE(window_pixel_is(100.5, 100.5, BLUE));

    // The next point starts a new batch, drawn with the same program.
    g_marker_color(1, 0, 0, 1);
    g_marker_2D(110.5, 100.5);
    EXPECT_EQ(g_vertex_buffer_points.length, 1u);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(110.5, 100.5, RED));
}

TEST_F(VertexBuffer, MoreMarkersThanOneBatchHoldsAreAllDrawn) {
    select_window_scale();
    constexpr int columns = 150;
    constexpr int rows = 110;  // 16,500 markers: one full batch and a bit
    static_assert(columns * rows > static_cast<int>(G_POINTS_CAPACITY), "overflows a batch");
    g_marker_color(0, 0, 1, 1);
    g_marker_size(1);
    // Each marker is one pixel wide and centred on its own pixel, so a single lost marker would
    // lower the count below 16,500. The first full batch draws itself inside this loop and the
    // flush draws the rest.
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) g_marker_2D(100.5 + i, 100.5 + j);
    g_vertex_buffer_flush();
    EXPECT_EQ(count_pixels(100, 100, columns, rows, BLUE), columns * rows);
}

TEST_F(VertexBuffer, FullLineAndTriangleBatchesDrawThemselves) {
    select_window_scale();
    g_begin_lines();
    // A line takes two vertices and a triangle three, so these loops fill each batch exactly. The
    // pixels are checked with no global flush in between, which shows that filling alone triggers
    // the drawing.
    for (uint32_t i = 0; i < G_LINES_CAPACITY / 2; ++i) g_emit_line({10, 10, 0}, {20, 10, 0});
    EXPECT_EQ(g_vertex_buffer_lines.length, 0u);
    g_begin_triangles();
    for (uint32_t i = 0; i < G_TRIANGLES_CAPACITY / 3; ++i)
        g_emit_triangle({10, 50, 0}, {20, 50, 0}, {10, 60, 0});
    EXPECT_EQ(g_vertex_buffer_triangles.length, 0u);
    EXPECT_TRUE(window_pixel_is(15, 10, rgba(0, 0, 0)));
    EXPECT_TRUE(window_pixel_is(12, 52, RED));
}

// ------------------------------------------------------------ global flush

TEST_F(VertexBuffer, FlushWithNothingQueuedChangesNothing) {
    select_window_scale();
    // A flush of a queued marker leaves no mode and the counter at 0.
    g_marker_2D(10, 10);
    g_vertex_buffer_flush();
    // These are ASSERTs because the later checks count from this state: an expected counter of 1
    // means nothing unless it started at 0.
    ASSERT_EQ(g_primitive_mode, G_PRIMITIVE_MODE::UNDEFINED);
    ASSERT_EQ(g_current_2d_depth, 0u);
    // A primitive emitted with no mode is dropped but still counted.
    g_emit_point({10, 10, 0});
    EXPECT_EQ(g_current_2d_depth, 1u);
    EXPECT_EQ(g_vertex_buffer_points.length, 0u) << "the dropped vertex was queued";

    // Sets a mode with nothing queued, so that a flush which wrongly ran its reset would show up
    // as UNDEFINED.
    g_begin_lines();
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Put back before the flush, so that a depth clear done by the flush would write 1.0 over the
    // 0.25. With the clear value left at 0.25 such a clear could go unnoticed.
    glClearDepth(1.0);
    g_vertex_buffer_flush();

    EXPECT_EQ(g_primitive_mode, G_PRIMITIVE_MODE::LINES);
    EXPECT_EQ(g_current_2d_depth, 1u);
    EXPECT_FLOAT_EQ(depth_at(400, 300), 0.25f) << "the depth buffer was cleared";
}

TEST_F(VertexBuffer, FlushDrawsEverythingThenResetsModeCounterAndScaleDepth) {
    select_window_scale();
    fill_rect(100, 100, 200, 200);
    g_vertex_buffer_flush();
    EXPECT_EQ(g_primitive_mode, G_PRIMITIVE_MODE::UNDEFINED);
    EXPECT_EQ(g_current_2d_depth, 0u);
    EXPECT_TRUE(window_pixel_is(150, 150, RED));
    // The colours stay but the depths go back to the far value. This has to go with the counter
    // reset, because the next primitives start again at the farthest depths and would otherwise
    // lose to what is already drawn.
    EXPECT_FLOAT_EQ(depth_at(150, 150), 1.0f) << "depth inside the scale is cleared";
}

TEST_F(VertexBuffer, DepthClearAfterFlushStaysInsideTheScaleRectangle) {
    // The rectangle covers window pixels 100 to 199 both ways, so the probes at x = 99 and y = 200
    // are the first pixels outside it.
    g_def_scale_2D(1, 0, 100, 100, 0, 100, 100, 100, 100);
    g_sel_scale(1);
    // The whole depth buffer, not only the scale's scissored rectangle.
    g_scissor_suspend();
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    g_scissor_restore();
    g_marker_2D(50, 50);
    g_vertex_buffer_flush();
    EXPECT_FLOAT_EQ(depth_at(150, 150), 1.0f) << "inside the scale";
    EXPECT_FLOAT_EQ(depth_at(99, 150), 0.25f) << "left of the scale";
    EXPECT_FLOAT_EQ(depth_at(150, 200), 0.25f) << "below the scale";
}

// ------------------------------------------------------ 2D depth ordering

TEST_F(VertexBuffer, MarkerAfterTriangleLiesOnTopAndTriangleAfterFlushCoversIt) {
    select_window_scale();
    fill_rect(100, 100, 200, 200);
    square_marker(150.5, 150.5, 20, 0, 0, 1);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(150.5, 150.5, BLUE)) << "marker emitted later is on top";
    EXPECT_TRUE(window_pixel_is(120, 120, RED));

    // The counter has restarted, so this rectangle gets the same depths as the first one, farther
    // than the marker's. It covers the marker only because the flush cleared the depth buffer.
    fill_rect(100, 100, 200, 200);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(150.5, 150.5, RED)) << "triangle after the flush covers";
}

TEST_F(VertexBuffer, EarlierPrimitivesOfALaterBatchAreCoveredByLaterOnes) {
    select_window_scale();
    // The marker takes the first depth and the two triangles the next, nearer ones. Drawing order
    // alone would leave the marker visible, so only the depth test can give RED here.
    square_marker(150.5, 150.5, 20, 0, 0, 1);
    fill_rect(100, 100, 200, 200);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(150.5, 150.5, RED)) << "points drawn last still lie below";
}

TEST_F(VertexBuffer, ZOfAVertexHasNoEffectInA2DScale) {
    select_window_scale();
    g_marker_size(6);
    g_marker_3D(300.5, 300.5, 5.0);  // far outside the clip volume as a depth
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(300.5, 300.5, RED));
}

TEST_F(VertexBuffer, MoreThanTheDepthRangeOfPrimitivesAreAllDrawnLaterOnTop) {
    select_window_scale();
    constexpr uint32_t depth_range = 131072;  // primitives from z = 1 down to z = -1

    square_marker(50.5, 50.5, 10, 1, 0, 0);  // n = 0
    g_marker_size(1);
    // The filler markers pile up on one remote pixel just to advance the counter, from 1 after the
    // first marker up to 131072. The points batch fills and draws itself many times on the way
    // without resetting the counter.
    g_marker_color(0.5f, 0.5f, 0.5f, 1);
    while (g_current_2d_depth < depth_range) g_marker_2D(700.5, 500.5);

    square_marker(100.5, 50.5, 10, 1, 0, 0);  // n = 131072: z = -1
    // No depth is left for this marker, so emitting it first flushes everything queued and
    // restarts the counter. It ends up on top because that flush also clears the depths.
    square_marker(100.5, 50.5, 6, 0, 0, 1);   // past the range, drawn on top of it
    square_marker(150.5, 50.5, 10, 0, 1, 0);
    fill_rect(45, 45, 50, 50);  // a later triangle covers a corner of the first marker
    g_vertex_buffer_flush();

    EXPECT_TRUE(window_pixel_is(53, 53, RED)) << "first marker";
    // The red marker spans 95.5 to 105.5 and the blue one 97.5 to 103.5, so 104 lies in the ring
    // that only the red one covers.
    EXPECT_TRUE(window_pixel_is(104, 54, RED)) << "marker at the last depth in range";
    EXPECT_TRUE(window_pixel_is(100.5, 50.5, BLUE)) << "marker past the range, on top";
    EXPECT_TRUE(window_pixel_is(150.5, 50.5, GREEN)) << "later marker past the range";
    EXPECT_TRUE(window_pixel_is(47, 47, RED));
}

TEST_F(VertexBuffer, DepthRangeOverflowKeepsTheModeOfThePrimitiveBeingEmitted) {
    select_window_scale();
    g_begin_lines();
    while (g_current_2d_depth <= 131072) g_emit_line({700, 500, 0}, {710, 500, 0});
    // The loop above used every n from 0 to 131072. The flush this call triggers leaves the mode
    // UNDEFINED, in which a primitive is dropped, so the line mode must be set again before the
    // vertices are queued.
    g_emit_line({100, 100, 0}, {200, 100, 0});  // overflows: flush, then lines again
    EXPECT_EQ(g_primitive_mode, G_PRIMITIVE_MODE::LINES);
    // The overflowing line itself is counted after the reset, hence 1 and not 0.
    EXPECT_EQ(g_current_2d_depth, 1u);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(150, 100, rgba(0, 0, 0)));
}

// ------------------------------------------------------------ mode switch

TEST_F(VertexBuffer, SecondSwitchIntoTheCurrentModeKeepsTheProgramChosenFirst) {
    // y upwards: the radius program needs a positive vertical pixel scale.
    g_def_scale_2D(0, 0, WINDOW_WIDTH, 0, WINDOW_HEIGHT, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    g_sel_scale(0);
    // The pixel checks count y from the top while this scale counts it from the bottom, so the row
    // is mirrored for them.
    const double y = 300.5, window_y = WINDOW_HEIGHT - y;
    square_marker(200.5, y, 4, 0, 0, 1);
    g_marker_radius(10);  // read at the next real switch into points only
    g_marker_2D(300.5, y);
    g_vertex_buffer_flush();
    // Both markers used the window-unit program: 10 is a width here.
    EXPECT_TRUE(window_pixel_is(300.5 + 3, window_y, BLUE));
    // A width of 10 reaches 5 units to each side, so 7 is outside. Read as a radius, 10 would have
    // covered it.
    EXPECT_TRUE(window_pixel_is(300.5 + 7, window_y, background()));

    // The flush left no mode, so this marker makes a real switch into points and the radius
    // program is chosen: 7 units from the centre is now inside and 12 is outside.
    g_marker_2D(400.5, y);  // after the flush: a radius of 10 units
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(400.5 + 7, window_y, BLUE));
    EXPECT_TRUE(window_pixel_is(400.5 + 12, window_y, background()));
}

TEST_F(VertexBuffer, PrimitivesInA3DScaleUseTheirOwnZ) {
    g_def_scale_3D_fix(0, -1, 1, -1, 1, -1, 1, 20, 20, 400, 400);
    g_sel_scale(0);
    // Two points on the camera's axis through the look-at point (the
    // origin) both land on the rectangle's centre; the one nearer the eye
    // must win although it is emitted first.
    const float* view = sketra_inner_scale[0].camera.view;
    // The view matrix is stored by columns, so elements 2, 6 and 10 form its third row: the
    // camera's z axis in world coordinates, which points from the scene back to the eye.
    const G_VECTOR towards_eye = {view[2], view[6], view[10]};
    const float t = 0.3f;
    g_marker_size(20);
    g_marker_color(1, 0, 0, 1);
    g_marker_s({t * towards_eye.x, t * towards_eye.y, t * towards_eye.z});
    g_marker_color(0, 0, 1, 1);
    g_marker_s({-t * towards_eye.x, -t * towards_eye.y, -t * towards_eye.z});
    g_vertex_buffer_flush();
    // Under the 2D rule the blue marker, emitted later, would win.
    EXPECT_TRUE(window_pixel_is(220, 220, RED)) << "the nearer marker";
}

TEST_F(VertexBuffer, SphereMarkerIsDrawnInA3DScale) {
    g_def_scale_3D_fix(0, -1, 1, -1, 1, -1, 1, 20, 20, 400, 400);
    g_sel_scale(0);
    g_marker_type(2);
    g_marker_size(40);
    g_marker_color(0, 0, 1, 1);
    g_marker_3D(0, 0, 0);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(220, 220, BLUE, 8)) << "centre of the ball faces the viewer";
    // With a size of 40 the ball has a radius of 20. This probe is 19 away on both axes, about 27
    // from the centre: inside the square sprite but outside the ball.
    EXPECT_TRUE(window_pixel_is(220 + 19, 220 - 19, background())) << "corner of the sprite";
}

TEST_F(VertexBuffer, BatchFlushWithVerticesButNoModeFailsTheAssertion) {
    select_window_scale();
    G_VERTEX vertex{};
    // The statement runs in a child process, so the abort ends only that process. The vertex is
    // appended directly because emitting it without a mode would drop it and leave nothing to
    // flush.
    EXPECT_EXIT(
        {
            // Appending reads no mode, so the batch holds a vertex while
            // the mode is still undefined.
            g_vertex_buffer_append(&vertex);
            g_vertex_buffer_flush();
        },
        ::testing::KilledBySignal(SIGABRT),
        escape_regex("Src/core/g_vertex_buffer.cpp:") + "[0-9]+: .*flush.*: " +
            escape_regex("Assertion `g_primitive_mode != G_PRIMITIVE_MODE::UNDEFINED' failed."));
}

// ------------------------------------------------- screen scale factor

struct BoxCase {
    // Becomes the suffix of the test name, so it must be unique within the suite and free of
    // spaces and punctuation.
    const char* name;
    int window_width, window_height;  // resized to; drawable pixels
};

class FilledBox : public SketraTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(FilledBox, FillsExactlyTheScaleRectangle) {
    const BoxCase& c = GetParam();
    if (c.window_width != WINDOW_WIDTH) resize_window(c.window_width, c.window_height);
    g_cls();
    g_def_scale_2D(0, 0, 1, 0, 1, 100, 100, 300, 200);
    g_sel_scale(0);
    // Overshoots the 0 to 1 range on every side, so the edges found below are those of the scale
    // rectangle and not of the geometry.
    fill_rect(-1, -1, 2, 2);
    g_vertex_buffer_flush();

    const int sf = static_cast<int>(g_screen_scale_factor);
    // Right and bottom are exclusive. With a factor of 2 the box spans drawable pixels 200 to 799
    // across and 200 to 599 down.
    const int left = 100 * sf, right = 400 * sf, top = 100 * sf, bottom = 300 * sf;
    struct Probe {
        int px, py;
        bool inside;
    };
    // Two opposite corner pixels just inside, then one pixel just beyond each of the four edges,
    // so a shift by a single pixel is caught.
    const Probe probes[] = {
        {left, top, true},        {right - 1, bottom - 1, true}, {left - 1, top + 10, false},
        {right, top + 10, false}, {left + 10, top - 1, false},   {left + 10, bottom, false},
    };
    for (const Probe& p : probes) {
        const Rgba expected = p.inside ? RED : background();
        EXPECT_TRUE(color_near(drawable_pixel(p.px, p.py), expected))
            << "drawable pixel (" << p.px << ", " << p.py << ") is " << drawable_pixel(p.px, p.py)
            << ", expected " << expected;
    }
    // The probes miss holes in the middle, so the whole area is counted: 60,000 pixels at factor 1
    // and 240,000 at factor 2.
    EXPECT_EQ(count_pixels(left, top, right - left, bottom - top, RED),
              (right - left) * (bottom - top));
}

INSTANTIATE_TEST_SUITE_P(VertexBuffer, FilledBox,
                         ::testing::Values(BoxCase{"Factor1", 800, 600},
                                           BoxCase{"Factor2", 1600, 1200}),
                         [](const ::testing::TestParamInfo<BoxCase>& info) {
                             return info.param.name;
                         });

struct ClippingCase {
    const char* name;
    int clipping;
    // Whether the part of the fill left of the rectangle is expected to show.
    bool outside_drawn;
};

class Clipping : public SketraTest, public ::testing::WithParamInterface<ClippingCase> {};

TEST_P(Clipping, DecidesWhetherGeometryOutsideTheRectangleShows) {
    g_def_scale_2D(0, 0, 1, 0, 1, 200, 150, 400, 300);
    g_sel_scale(0);
    g_clipping(GetParam().clipping);
    // In window units this covers x from 0 to 400 and y from 225 to 375, while the scale rectangle
    // starts at x = 200. Both probes are inside the fill, and only the one at x = 150 depends on
    // clipping.
    fill_rect(-0.5f, 0.25f, 0.5f, 0.75f);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(250, 300, RED)) << "inside the rectangle";
    EXPECT_TRUE(window_pixel_is(150, 300, GetParam().outside_drawn ? RED : background()))
        << "left of the rectangle";
}

INSTANTIATE_TEST_SUITE_P(VertexBuffer, Clipping,
                         ::testing::Values(ClippingCase{"On", 1, false},
                                           ClippingCase{"Off", 0, true}),
                         [](const ::testing::TestParamInfo<ClippingCase>& info) {
                             return info.param.name;
                         });
