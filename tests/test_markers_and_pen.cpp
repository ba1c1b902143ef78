// Markers and the pen: marker shapes and sizes on screen, the three
// coordinate forms, pen moves and plots (from the origin, across scale
// changes, interleaved with markers and line type changes) and the exits
// of drawing without a scale or with a sphere in 2D.
#include <functional>

#include "sketra_test.h"

using namespace sketra;
using namespace sketra_test;

namespace {

// The drawing tests that set no colour expect red markers and black lines, so they rely on those
// being the current colours when a test starts.
const Rgba RED = rgba(1, 0, 0);
const Rgba BLUE = rgba(0, 0, 1);
const Rgba BLACK = rgba(0, 0, 0);

// Scale 0 covers the whole window with virtual units equal to window units,
// y downwards, so positions read back directly.
void select_window_scale() {
    // The y bounds are given bottom edge first. WINDOW_HEIGHT before 0 is what turns y downwards;
    // swapping the two would mirror the tests that select this scale.
    g_def_scale_2D(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, 0, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    g_sel_scale(0);
}

// Scale 0 with the origin at the window's centre (400, 300), y upwards.
void select_centred_scale() {
    // One virtual unit is one window unit here, so virtual (100, 0) lands at window (500, 300) and
    // virtual (-100, 0) at (300, 300).
    g_def_scale_2D(0, -400, 400, -300, 300, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    g_sel_scale(0);
}

::testing::AssertionResult pen_is(float x, float y, float z) {
    // The pen is kept in virtual coordinates, not window ones, so the expected values are the
    // numbers handed to the move or plot call.
    const G_VECTOR& p = current_position;
    // Exact comparison works because the pen holds the argument converted to float, with no
    // arithmetic in between. Expected values must therefore be floats too, such as 0.1f.
    if (p.x == x && p.y == y && p.z == z) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pen at (" << p.x << ", " << p.y << ", " << p.z
                                         << "), expected (" << x << ", " << y << ", " << z << ")";
}

// Adds nothing to SketraTest; it only gives the tests without parameters their suite name.
class MarkersAndPen : public SketraTest {};

}  // namespace

// ---------------------------------------------------------------- markers

struct MarkerForm {
    // Ends up in the GoogleTest test name, so it must be unique within its table and hold only
    // letters, digits and underscores.
    const char* name;
    std::function<void()> draw;  // one marker at window point (200.5, 200.5)
};

class MarkerForms : public SketraTest, public ::testing::WithParamInterface<MarkerForm> {};

TEST_P(MarkerForms, DrawOneMarkerAtThePoint) {
    select_window_scale();
    g_marker_size(6);
    GetParam().draw();
    // The buffer's length counts one entry per marker. It has to be read before the flush, while
    // the marker is still waiting.
    EXPECT_EQ(g_vertex_buffer_points.length, 1u) << "queued, not drawn";
    EXPECT_TRUE(window_pixel_is(200.5, 200.5, background()));
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(200.5, 200.5, RED));
    // A marker of size 6 reaches 3 units to either side of its centre, 197.5 to 203.5. An offset
    // of 2 is therefore inside, even diagonally, and the offset of 4 in the next check is outside.
    EXPECT_TRUE(window_pixel_is(202.5, 202.5, RED));
    EXPECT_TRUE(window_pixel_is(204.5, 200.5, background()));
}

INSTANTIATE_TEST_SUITE_P(
    MarkersAndPen, MarkerForms,
    ::testing::Values(MarkerForm{"Marker2D", [] { g_marker_2D(200.5, 200.5); }},
                      // In a 2D scale the z given has no effect.
                      MarkerForm{"Marker3D", [] { g_marker_3D(200.5, 200.5, -7.0); }},
                      MarkerForm{"MarkerS",
                                 [] {
                                     // The z of 3 must have as little effect as the -7 above,
                                     // since the same pixels are checked for both.
                                     g_marker_s({200.5f, 200.5f, 3.0f});
                                 }}),
    [](const ::testing::TestParamInfo<MarkerForm>& info) { return info.param.name; });

struct ShapeCase {
    const char* name;
    int type;
    // Tells the two shapes apart: whether the sprite's corners take the marker's colour or stay
    // background.
    bool corners_drawn;
};

class MarkerShapes : public SketraTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(MarkerShapes, SquareFillsItsSpriteAndDiscLeavesTheCornersEmpty) {
    select_window_scale();
    g_marker_type(GetParam().type);
    // Size 20 gives a half width of 10. The corner probes at (8, 8) lie sqrt(128) = 11.3 from the
    // centre, inside the square but outside the disc, while (8, 0) is inside both.
    g_marker_size(20);
    g_marker_2D(300.5, 300.5);
    g_vertex_buffer_flush();
    const Rgba corner = GetParam().corners_drawn ? RED : background();
    EXPECT_TRUE(window_pixel_is(300.5, 300.5, RED)) << "centre";
    EXPECT_TRUE(window_pixel_is(300.5 + 8, 300.5 + 8, corner)) << "lower right corner";
    EXPECT_TRUE(window_pixel_is(300.5 - 8, 300.5 - 8, corner)) << "upper left corner";
    EXPECT_TRUE(window_pixel_is(300.5 + 8, 300.5, RED)) << "inside the rim on the axis";
}

INSTANTIATE_TEST_SUITE_P(MarkersAndPen, MarkerShapes,
                         ::testing::Values(ShapeCase{"Square", 0, true},
                                           ShapeCase{"Disc", 1, false}),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) {
                             return info.param.name;
                         });

struct SizeCase {
    const char* name;
    // Chooses the unit of the value below: a size is a full width in window units, a radius is
    // half a width in units of the scale.
    bool radius;  // g_marker_radius instead of g_marker_size
    float value;  // the size or radius given
    double half;  // expected half width in window units
};

class MarkerSizes : public SketraTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(MarkerSizes, SpanTheirWidthInWindowUnitsOrTheirRadiusInScaleUnits) {
    // Two window units per virtual unit, y upwards: virtual (100, 75) is the
    // window point (200, 150).
    g_def_scale_2D(0, 0, 400, 0, 300, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    g_sel_scale(0);
    const SizeCase& c = GetParam();
    // The setter must run before the marker is drawn, because a marker takes the size current at
    // that moment.
    if (c.radius) {
        g_marker_radius(c.value);
    } else {
        g_marker_size(c.value);
    }
    g_marker_2D(100.25, 74.75);  // window (200.5, 150.5), a pixel centre
    g_vertex_buffer_flush();
    // The scale's y runs upwards but pixels are looked up from the top: 74.75 * 2 = 149.5 units
    // above the bottom edge is row 450.5 of a window 600 high.
    const double x = 200.5, y = WINDOW_HEIGHT - 149.5;
    // The probes stay 1.5 units away from the expected edge so that rounding at the border cannot
    // decide the result. For a half width of 10 they sit at 8.5 and 11.5.
    EXPECT_TRUE(window_pixel_is(x + c.half - 1.5, y, RED)) << "just inside the right edge";
    EXPECT_TRUE(window_pixel_is(x + c.half + 1.5, y, background())) << "just outside";
    EXPECT_TRUE(window_pixel_is(x, y - c.half + 1.5, RED)) << "just inside the top edge";
    EXPECT_TRUE(window_pixel_is(x, y - c.half - 1.5, background())) << "just outside";
}

// A size of 20 is a half width of 10 whatever the scale. A radius of 10 is doubled by the scale's
// two window units per virtual unit, giving 20.
INSTANTIATE_TEST_SUITE_P(MarkersAndPen, MarkerSizes,
                         ::testing::Values(SizeCase{"SizeInWindowUnits", false, 20, 10},
                                           SizeCase{"RadiusInScaleUnits", true, 10, 20}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                             return info.param.name;
                         });

TEST_F(MarkersAndPen, RadiusMarkerIsDrawnInAScaleWhoseYAxisIsReversed) {
    // Two window units per virtual unit, y downwards (bottom 300, top 0):
    // virtual (100, 75) is the window point (200, 150).
    g_def_scale_2D(0, 0, 400, 300, 0, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    g_sel_scale(0);
    g_marker_radius(10);
    g_marker_2D(100.25, 75.25);  // window (200.5, 150.5)
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(200.5, 150.5, RED)) << "centre";
    EXPECT_TRUE(window_pixel_is(200.5 + 18.5, 150.5, RED)) << "just inside the right edge";
    EXPECT_TRUE(window_pixel_is(200.5 + 21.5, 150.5, background())) << "just outside";
}

TEST_F(MarkersAndPen, EachMarkerKeepsTheColourAndSizeCurrentWhenItWasDrawn) {
    select_window_scale();
    g_marker_size(4);
    g_marker_2D(100.5, 100.5);
    g_marker_color(0, 0, 1, 1);
    g_marker_size(12);
    g_marker_2D(200.5, 100.5);
    // Changing colour and size between markers must not flush: both values travel with the marker
    // in the buffer, so one batch can mix them.
    EXPECT_EQ(g_vertex_buffer_points.length, 2u) << "one batch";
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(100.5, 100.5, RED));
    // The first marker, of size 4, reaches only 2 units out. Had it taken the later size of 12,
    // which reaches 6, this pixel would be covered.
    EXPECT_TRUE(window_pixel_is(100.5 + 4, 100.5, background()));
    EXPECT_TRUE(window_pixel_is(200.5 + 4, 100.5, BLUE));
}

// A sphere marker in a perspective view writes the depth of its surface
// point nearest the viewer. The cube -1..1 seen from 10 units away has a
// bounding sphere of radius sqrt(3): near plane 2.5, far plane 11.7321.
// Worked out by hand from the perspective depth 0.5 + 0.5 * ((n + f) z +
// 2 n f) / ((n - f) (-z)): the sphere of radius 0.5 round the centre shows
// its surface at eye z = -9.5, depth 0.93638, where a flat sprite at the
// centre (z = -10) would write 0.95310.
TEST_F(MarkersAndPen, SphereMarkerUnderPerspectiveWritesItsNearestSurfacesDepth) {
    g_def_scale_3D_fix(5, -1, 1, -1, 1, -1, 1, 200, 100, 400, 400);
    g_vision(5, 0, 0, 10, 0, 1, 0, 1);
    g_sel_scale(5);
    g_marker_type(2);
    g_marker_radius(0.5f);
    g_marker_3D(0, 0, 0);
    g_vertex_buffer_flush();
    // Depths read back lie in 0..1, so -1 makes the check fail if glReadPixels returns an error
    // and writes nothing.
    float depth = -1;
    // OpenGL counts rows from the bottom, hence the flip of window row 300. Column 400 and row 300
    // are the middle of the scale's 400 by 400 rectangle at (200, 100).
    glReadPixels(400, sketra_height - 1 - 300, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 0.93638f, 1e-4f) << "the flat sprite's depth would be 0.95310";
    EXPECT_TRUE(window_pixel_is(400, 300, RED)) << "facing the viewer at its centre";
}

// -------------------------------------------------------------------- pen

TEST_F(MarkersAndPen, PlotWithoutAMoveDrawsFromTheOrigin) {
    select_centred_scale();
    g_plot_2D(100, 0);
    // The pen moves as soon as the plot is called, before anything has been flushed to the screen.
    EXPECT_TRUE(pen_is(100, 0, 0));
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(402, 300, BLACK)) << "near the origin";
    EXPECT_TRUE(window_pixel_is(498, 300, BLACK)) << "near the end";
    EXPECT_TRUE(window_pixel_is(395, 300, background())) << "before the origin";
}

TEST_F(MarkersAndPen, TwoMovesEmitNothingAndOnlyTheSecondCounts) {
    select_centred_scale();
    g_move_2D(-100, 0);
    g_move_2D(50, 0);
    // A move only records the pen; the start vertex is emitted with the plot that follows.
    // Otherwise repeated moves would leave stray vertices that pair up into segments.
    EXPECT_EQ(g_vertex_buffer_lines.length, 0u) << "a move emitted a vertex";
    // The move has already switched to line mode, although it queued nothing.
    EXPECT_EQ(g_primitive_mode, G_PRIMITIVE_MODE::LINES);
    EXPECT_TRUE(pen_is(50, 0, 0));
    g_plot_2D(150, 0);
    g_vertex_buffer_flush();
    // The segment runs from virtual 50 to 150, window x 450 to 550. The next probe, at 420, would
    // be black if the first move, at window x 300, had been joined to the second.
    EXPECT_TRUE(window_pixel_is(500, 300, BLACK));
    EXPECT_TRUE(window_pixel_is(420, 300, background())) << "between the two moves";
}

struct PenForm {
    const char* name;
    std::function<void()> call;
    // Given as floats because the pen narrows its double arguments: 0.1 and 0.1f are different
    // numbers. The 2D forms must also set z to 0.
    G_VECTOR expected;
};

class PenForms : public SketraTest, public ::testing::WithParamInterface<PenForm> {};

TEST_P(PenForms, SetThePenToTheFloatPoint) {
    select_window_scale();
    GetParam().call();
    const G_VECTOR& e = GetParam().expected;
    EXPECT_TRUE(pen_is(e.x, e.y, e.z));
}

INSTANTIATE_TEST_SUITE_P(
    MarkersAndPen, PenForms,
    ::testing::Values(PenForm{"Move2D", [] { g_move_2D(0.1, 0.2); }, {0.1f, 0.2f, 0.0f}},
                      PenForm{"Move3D", [] { g_move_3D(0.1, 0.2, 0.3); }, {0.1f, 0.2f, 0.3f}},
                      PenForm{"MoveS",
                              [] {
                                  g_move_s({1.5f, 2.5f, 3.5f});
                              },
                              {1.5f, 2.5f, 3.5f}},
                      PenForm{"Plot2D", [] { g_plot_2D(0.1, 0.2); }, {0.1f, 0.2f, 0.0f}},
                      PenForm{"Plot3D", [] { g_plot_3D(0.1, 0.2, 0.3); }, {0.1f, 0.2f, 0.3f}},
                      PenForm{"PlotS",
                              [] {
                                  g_plot_s({1.5f, 2.5f, 3.5f});
                              },
                              {1.5f, 2.5f, 3.5f}}),
    [](const ::testing::TestParamInfo<PenForm>& info) { return info.param.name; });

TEST_F(MarkersAndPen, PenSurvivesScaleSelectionAndIsReadInTheNewScale) {
    select_window_scale();
    g_move_2D(100, 100);
    // Scale 1: two window units per virtual unit, y downwards.
    g_def_scale_2D(1, 0, 400, 300, 0, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    g_sel_scale(1);
    // Selecting a scale leaves the pen's numbers alone, so its place on screen changes: (100, 100)
    // was that same window point in scale 0 and is (200, 200) in scale 1.
    EXPECT_TRUE(pen_is(100, 100, 0));
    g_plot_2D(200, 100);
    g_vertex_buffer_flush();
    // Had the pen kept its old window position, the line would slope from (100, 100) to (400, 200)
    // and miss this pixel.
    EXPECT_TRUE(window_pixel_is(204, 200, BLACK)) << "starts at (100, 100) of scale 1";
    EXPECT_TRUE(window_pixel_is(396, 200, BLACK));
    EXPECT_TRUE(window_pixel_is(150, 200, background()));
}

TEST_F(MarkersAndPen, MarkerBetweenMoveAndPlotLeavesThePolylineIntact) {
    select_window_scale();
    g_move_2D(100, 100);
    g_marker_size(10);
    g_marker_color(0, 0, 1, 1);
    g_marker_2D(300.5, 300.5);
    g_plot_2D(200, 100);
    // Points and lines wait in separate buffers, so the marker and the segment are pending
    // together and a single flush draws both.
    EXPECT_EQ(g_vertex_buffer_points.length, 1u);
    EXPECT_EQ(g_vertex_buffer_lines.length, 2u) << "the plot is one segment";
    // Drawing a marker must not move the pen; if it did, the segment would start at (300.5, 300.5)
    // and miss the pixel checked at (150, 100).
    EXPECT_TRUE(pen_is(200, 100, 0));
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(300.5, 300.5, BLUE)) << "marker";
    EXPECT_TRUE(window_pixel_is(150, 100, BLACK)) << "segment from the move";
}

TEST_F(MarkersAndPen, LineTypeChangeInsideAPolylineDashesOnlyTheLaterSegments) {
    select_window_scale();
    g_move_2D(100, 100.5);
    g_plot_2D(228, 100.5);  // solid
    // Takes effect from the next plot on. The pen stays at (228, 100.5), so the polyline continues
    // from there.
    g_line_type(3);
    g_plot_2D(228, 228.5);  // dashed, midpoint y = 164.5
    g_vertex_buffer_flush();
    // Both segments are 128 long, and this pixel lies 82 along the first, as far as the gap
    // checked at y = 182.5 lies along the second. Dashes applied to the earlier segment would
    // leave it empty.
    EXPECT_TRUE(window_pixel_is(182, 100.5, BLACK)) << "first segment is solid";
    EXPECT_TRUE(window_pixel_is(228, 166.5, BLACK)) << "second segment, first dash";
    EXPECT_TRUE(window_pixel_is(228, 182.5, background())) << "second segment, first gap";
}

TEST_F(MarkersAndPen, PlotsIn3DScalesUseTheirZ) {
    g_def_scale_3D_fix(0, -1, 1, -1, 1, -1, 1, 20, 20, 400, 400);
    g_sel_scale(0);
    g_move_3D(-0.5, -0.5, 0.25);
    g_plot_3D(0.5, 0.5, 0.25);
    // Looks at the queued vertices instead of pixels, so there must be no flush before it. Entry 0
    // is the move's point and entry 1 the plot's; 0.25 is exact in float.
    EXPECT_EQ(g_vertex_buffer_lines.buffer[0].position.z, 0.25f);
    EXPECT_EQ(g_vertex_buffer_lines.buffer[1].position.z, 0.25f);
}

// ------------------------------------------------------------------ exits

// Every way of drawing before any scale was selected ends the process with
// one message: markers, the pen, triangles, and the batches they open.
struct CallWithoutScale {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*call)();
};

class DrawingWithoutAScale : public SketraTest,
                             public ::testing::WithParamInterface<CallWithoutScale> {};

TEST_P(DrawingWithoutAScale, EndsTheProcessWithTheMessage) {
    // The exit code is 0, as for a normal end, so it is the exact message that identifies this
    // exit. No scale may be selected beforehand, or the call would not take this path.
    EXPECT_EXIT_STDOUT(GetParam().call(), ::testing::ExitedWithCode(0),
                       exactly("Call g_sel_scale before drawing\n"));
}

INSTANTIATE_TEST_SUITE_P(
    MarkersAndPen, DrawingWithoutAScale,
    ::testing::Values(CallWithoutScale{"Marker2D", [] { g_marker_2D(1, 1); }},
                      CallWithoutScale{"Marker3D", [] { g_marker_3D(1, 1, 1); }},
                      CallWithoutScale{"MarkerS",
                                       [] {
                                           g_marker_s({1, 1, 1});
                                       }},
                      CallWithoutScale{"Move2D", [] { g_move_2D(1, 1); }},
                      CallWithoutScale{"Move3D", [] { g_move_3D(1, 1, 1); }},
                      CallWithoutScale{"MoveS",
                                       [] {
                                           g_move_s({1, 1, 1});
                                       }},
                      CallWithoutScale{"Plot2D", [] { g_plot_2D(1, 1); }},
                      CallWithoutScale{"Plot3D", [] { g_plot_3D(1, 1, 1); }},
                      CallWithoutScale{"PlotS",
                                       [] {
                                           g_plot_s({1, 1, 1});
                                       }},
                      CallWithoutScale{"Triangle2DWire",
                                       [] { g_triangle_2D(1, 0, 0, 0, 1, 0, 0, 1); }},
                      CallWithoutScale{"Triangle2DFill",
                                       [] { g_triangle_2D(0, 1, 0, 0, 1, 0, 0, 1); }},
                      CallWithoutScale{"Triangle3DFill",
                                       [] { g_triangle_3D(0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0); }},
                      CallWithoutScale{"Triangle3DWire",
                                       [] { g_triangle_3D(1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0); }},
                      CallWithoutScale{"BeginPoints", [] { g_begin_points(); }},
                      CallWithoutScale{"BeginLines", [] { g_begin_lines(); }},
                      CallWithoutScale{"BeginTriangles", [] { g_begin_triangles(); }}),
    [](const ::testing::TestParamInfo<CallWithoutScale>& info) { return info.param.name; });

TEST_F(MarkersAndPen, SphereMarkerInA2DScaleEndsTheProcess) {
    // A scale has to be selected first; without one the marker would end the process with the
    // other message.
    select_window_scale();
    // Choosing the sphere type is accepted in a 2D scale; the process ends only when a marker is
    // drawn with it.
    g_marker_type(2);
    EXPECT_EXIT_STDOUT(g_marker_2D(10, 10), ::testing::ExitedWithCode(0),
                       exactly("Sphere marker cannot be used in 2D\n"));
}

TEST_F(MarkersAndPen, MovingThePenDoesNotEndAPointsBatchEarly) {
    select_window_scale();
    g_marker_2D(10.5, 10.5);
    // The move switches to line mode between the two markers. The first marker must stay queued
    // through the switch, so that both end up in one batch.
    g_move_2D(0, 0);
    g_marker_2D(20.5, 10.5);
    EXPECT_EQ(g_vertex_buffer_points.length, 2u) << "mode switches never draw";
}
