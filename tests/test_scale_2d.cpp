// 2D scales: definition into the table, selection (viewport, "Matrices"
// block, front face), clipping, and the exits of misuse.
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

// Passed to matrix_near, which widens it with the size of the expected element.
constexpr float TOL = 1e-6f;

// The worked example: user box [-50, 50]^2 on the rectangle (20, 20, 560, 560).
void define_example_scale(int id = 0) { g_def_scale_2D(id, -50, 50, -50, 50, 20, 20, 560, 560); }

// Returns x, y, width and height as GL holds them, with y counted from the bottom of the drawable.
std::array<int, 4> gl_viewport() {
    std::array<int, 4> v{};
    glGetIntegerv(GL_VIEWPORT, v.data());
    return v;
}

// Gives a rectangle the same element order as gl_viewport, so the two can be compared and printed
// alike.
std::array<int, 4> as_array(const G_SCREEN& s) { return {s.x, s.y, s.width, s.height}; }

std::string describe(const std::array<int, 4>& v) {
    return "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) +
           ", " + std::to_string(v[3]) + ")";
}

::testing::AssertionResult viewport_is(const std::array<int, 4>& expected) {
    const std::array<int, 4> actual = gl_viewport();
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "viewport " << describe(actual) << ", expected " << describe(expected);
}

::testing::AssertionResult matrix_near(const float* actual, const float* expected, float tol,
                                       const char* name) {
    // The margin is tol * (1 + |expected|): absolute near zero, relative for large elements. A tol
    // of 0 demands equal values. The comparison is written as a negated <= so that a NaN element
    // fails instead of slipping through.
    for (int i = 0; i < 16; ++i) {
        if (!(std::fabs(actual[i] - expected[i]) <= tol * (1.0f + std::fabs(expected[i]))))
            return ::testing::AssertionFailure()
                   << name << "[" << i << "] = " << actual[i] << ", expected " << expected[i];
    }
    return ::testing::AssertionSuccess();
}

std::array<float, 16> identity() {
    std::array<float, 16> m{};
    // The diagonal of a 4 by 4 matrix stored as 16 floats lies at every fifth element.
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return m;
}

std::array<float, 16> example_proj() {
    std::array<float, 16> m{};
    // The box is 100 units wide and clip space 2, so the factor is 2 / (50 - -50) = 0.02. The box
    // is centred on the origin, which leaves the translation elements 12 and 13 at zero.
    m[0] = m[5] = 0.02f;
    m[10] = m[15] = 1.0f;
    return m;
}

// Where a user point lands in the drawable, in pixels from the top-left
// corner, through the uploaded projection and the current viewport.
void user_to_drawable(const G_MATRICES_BLOCK& m, float x, float y, float* px, float* py) {
    // The matrix is stored by columns, so a row takes every fourth element. The third column is
    // left out because the point has z = 0, and the view matrix is not applied because it is the
    // identity for 2D scales.
    const float cx = m.proj[0] * x + m.proj[4] * y + m.proj[12];
    const float cy = m.proj[1] * x + m.proj[5] * y + m.proj[13];
    const float cw = m.proj[3] * x + m.proj[7] * y + m.proj[15];
    // The viewport is read at the time of the call, so the scale in question must still be
    // selected, with the clipping setting that m was read under.
    const std::array<int, 4> v = gl_viewport();
    *px = v[0] + (cx / cw + 1.0f) * 0.5f * v[2];
    // GL measures upward from the bottom edge, hence the subtraction from the drawable height
    // below. In the example, user y = 50 is clip y = 1, so from_bottom is 20 + 560 = 580 and py is
    // 600 - 580 = 20.
    const float from_bottom = v[1] + (cy / cw + 1.0f) * 0.5f * v[3];
    *py = sketra_height - from_bottom;
}

// With clipping on, the scale is cut by the scissor test at its rectangle
// (`rect`, drawable pixels from the bottom) and the uploaded projection,
// through the current viewport, still maps the user box [x_0, x_1] x
// [y_0, y_1] exactly onto that rectangle, whatever margin the viewport has.
::testing::AssertionResult clipped_to(const std::array<int, 4>& rect, float x_0, float x_1,
                                      float y_0, float y_1) {
    // The state checks come first: with the test off, a correct scissor box would cut nothing.
    if (!glIsEnabled(GL_SCISSOR_TEST)) return ::testing::AssertionFailure() << "scissor test off";
    std::array<int, 4> box{};
    glGetIntegerv(GL_SCISSOR_BOX, box.data());
    if (box != rect)
        return ::testing::AssertionFailure()
               << "scissor box " << describe(box) << ", expected " << describe(rect);
    const G_MATRICES_BLOCK m = read_matrices();
    float left, top, right, bottom;
    // Two opposite corners are enough, because the mapping treats x and y separately: (x_0, y_1)
    // must land at the top left and (x_1, y_0) at the bottom right.
    user_to_drawable(m, x_0, y_1, &left, &top);
    user_to_drawable(m, x_1, y_0, &right, &bottom);
    // The rectangle is turned from bottom-based to top-based pixels. For {20, 20, 560, 560} in a
    // drawable 600 high this gives left 20, top 600 - 20 - 560 = 20, right 580 and bottom 580.
    const float expected[4] = {
        static_cast<float>(rect[0]), static_cast<float>(sketra_height - rect[1] - rect[3]),
        static_cast<float>(rect[0] + rect[2]), static_cast<float>(sketra_height - rect[1])};
    const float actual[4] = {left, top, right, bottom};
    // A hundredth of a pixel leaves room for float rounding but not for a shift of the picture. As
    // in matrix_near, the negated comparison makes NaN fail.
    for (int i = 0; i < 4; ++i)
        if (!(std::fabs(actual[i] - expected[i]) <= 1e-2f))
            return ::testing::AssertionFailure()
                   << "user box lands at left " << left << ", top " << top << ", right " << right
                   << ", bottom " << bottom << " (pixels from the top-left), expected "
                   << expected[0] << ", " << expected[1] << ", " << expected[2] << ", "
                   << expected[3];
    return ::testing::AssertionSuccess();
}
}  // namespace

// ------------------------------------------------------------ definition

TEST(Scale2DDefinition, ExampleScaleStoresOrthographicProjectionIdentityViewAndRectangle) {
    define_example_scale(3);
    // Only the table entry is read, so no scale has to be selected for the definition tests.
    const G_SCALE& s = sketra_inner_scale[3];
    EXPECT_TRUE(matrix_near(s.camera.proj, example_proj().data(), TOL, "proj"));
    EXPECT_TRUE(matrix_near(s.camera.view, identity().data(), 0.0f, "view"));
    EXPECT_EQ(as_array(s.screen), (std::array<int, 4>{20, 20, 560, 560}));
    EXPECT_FALSE(s.is_3D);
    EXPECT_FALSE(s.is_mirrored);
}

TEST(Scale2DDefinition, OffCentreAndReversedBoundsGiveTranslationAndMirroredAxes) {
    struct Case {
        const char* name;
        double x_0, x_1, y_0, y_1;
        float p0, p5, p12, p13;
    };
    // Each axis follows p = 2 / (hi - lo) and translation -(hi + lo) / (hi - lo). For y from 100
    // to 200 that is 2 / 100 = 0.02 and -300 / 100 = -3; for y from 600 to 0 it is 2 / -600 =
    // -1/300 and -600 / -600 = 1.
    const std::vector<Case> cases = {
        {"off centre", 0, 10, 100, 200, 0.2f, 0.02f, -1.0f, -3.0f},
        {"x reversed", 50, -50, -50, 50, -0.02f, 0.02f, 0.0f, 0.0f},
        {"y reversed (window-like)", 0, 800, 600, 0, 0.0025f, -1.0f / 300.0f, -1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_def_scale_2D(7, c.x_0, c.x_1, c.y_0, c.y_1, 0, 0, 100, 100);
        const float* p = sketra_inner_scale[7].camera.proj;
        EXPECT_NEAR(p[0], c.p0, 1e-6);
        EXPECT_NEAR(p[5], c.p5, 1e-6);
        EXPECT_NEAR(p[12], c.p12, 1e-6);
        EXPECT_NEAR(p[13], c.p13, 1e-6);
        EXPECT_EQ(p[10], 1.0f);
        EXPECT_EQ(p[15], 1.0f);
        // Reversing an axis of a 2D scale shows only in the signs of its projection; the mirrored
        // flag stays false even for the two reversed cases.
        EXPECT_FALSE(sketra_inner_scale[7].is_mirrored);
    }
}

TEST(Scale2DDefinition, RectangleValuesAreTruncatedTowardZero) {
    // The negative values tell truncation from rounding down: -0.5 becomes 0, not -1, and -3.7
    // becomes -3, not -4.
    g_def_scale_2D(1, 0, 1, 0, 1, 20.9, -0.5, 100.99, -3.7);
    EXPECT_EQ(as_array(sketra_inner_scale[1].screen), (std::array<int, 4>{20, 0, 100, -3}));
}

TEST(Scale2DDefinition, ViewNormalKeepsWhatTheSlotHeld) {
    // A 3D definition first gives view_normal contents that the 2D definition could visibly
    // disturb, and sets is_3D so that its clearing can be seen.
    g_def_scale_3D_fix(2, -1, 1, -1, 1, -1, 1, 20, 20, 400, 400);
    float before[16];
    // A copy is needed because the next definition writes into the same slot.
    std::memcpy(before, sketra_inner_scale[2].camera.view_normal, sizeof before);
    define_example_scale(2);
    EXPECT_TRUE(matrix_near(sketra_inner_scale[2].camera.view_normal, before, 0.0f, "view_normal"));
    EXPECT_FALSE(sketra_inner_scale[2].is_3D);
}

TEST(Scale2DDefinition, EqualOrUnusableBoundsAreRefusedAndTheSlotKeepsItsScale) {
    struct Case {
        const char* name;
        double x_0, x_1, y_0, y_1;
    };
    const std::vector<Case> cases = {
        {"equal x", 3, 3, 0, 1},
        {"equal y", 0, 1, -2, -2},
        {"not a number", std::nan(""), 1, 0, 1},
        {"infinite", 0, INFINITY, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Redefined for every case, so each refusal is measured against a known scale and not
        // against what an earlier case may have left.
        define_example_scale(4);
        const G_SCALE before = sketra_inner_scale[4];
        testing::internal::CaptureStdout();
        // The rectangle (1, 2, 3, 4) differs from the example's, so a refusal that comes only
        // after the rectangle was stored would be noticed.
        g_def_scale_2D(4, c.x_0, c.x_1, c.y_0, c.y_1, 1, 2, 3, 4);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out,
                  "g_def_scale_2D: each axis needs two different finite bounds; scale not "
                  "changed\n");
        const G_SCALE& after = sketra_inner_scale[4];
        // The matrices are compared byte for byte, so even a recomputation that differs in the
        // last bit counts as a change.
        EXPECT_EQ(std::memcmp(&before.camera, &after.camera, sizeof before.camera), 0)
            << "matrices changed";
        EXPECT_EQ(as_array(after.screen), as_array(before.screen));
    }
}

// Bounds that differ only beyond single precision, or by less than floats
// can invert, are two different finite bounds: the scale keeps them in
// double precision (its own units), and its matrix is usable.
TEST(Scale2DDefinition, BoundsThatDifferBeyondSinglePrecisionAreAccepted) {
    struct Case {
        const char* name;
        double x_0, x_1;
    };
    // As a float, 1 + 1e-12 is exactly 1, so a check made after rounding would call the bounds
    // equal. 1e-45 survives as the smallest float above zero, but its reciprocal exceeds the
    // largest float, about 3.4e38.
    for (const Case& c : {Case{"equal only after rounding to float", 1.0, 1.0 + 1e-12},
                          Case{"difference too small to invert", 0, 1e-45}}) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        g_def_scale_2D(4, c.x_0, c.x_1, 0, 1, 1, 2, 3, 4);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        const float* proj = sketra_inner_scale[4].camera.proj;
        for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(proj[i])) << "element " << i;
        // Exact equality is intended: the bound must come back in double precision, without a
        // detour through float.
        EXPECT_EQ(g_defined_range_2D(4).x_1, c.x_1);
    }
    // Leaves slot 4 with an ordinary scale instead of the extreme bounds of the last case.
    define_example_scale(4);
}

TEST(Scale2DDefinition, DefiningNeitherSelectsNorChangesTheCurrentScale) {
    G_SCALE* const pointer_before = g_current_scale_ptr;
    const int id_before = g_current_scale_id;
    // The id must not be the current one, whichever tests ran before: if 5 is current, 6 is used.
    const int id = id_before == 5 ? 6 : 5;
    define_example_scale(id);
    EXPECT_EQ(g_current_scale_ptr, pointer_before);
    EXPECT_EQ(g_current_scale_id, id_before);
}

TEST(Scale2DDefinition, MakeScreenKeepsTheOrder) {
    EXPECT_EQ(as_array(g_make_screen(1, -2, 3, 4)), (std::array<int, 4>{1, -2, 3, 4}));
}

// ------------------------------------------------------------- selection

class Scale2DSelection : public SketraTest {};

TEST_F(Scale2DSelection, ClippedSelectionClipsAtTheRectangleAndMapsTheUserBoxOntoIt) {
    define_example_scale(0);
    g_sel_scale(0);
    EXPECT_EQ(g_current_scale_id, 0);
    EXPECT_EQ(g_current_scale_ptr, &sketra_inner_scale[0]);
    EXPECT_TRUE(clipped_to({20, 20, 560, 560}, -50, 50, -50, 50));
    const G_MATRICES_BLOCK m = read_matrices();
    EXPECT_TRUE(matrix_near(m.view, identity().data(), 0.0f, "view"));
    // pixel_scale is 1 / (projection element * rectangle size in window units), here 1 / (0.02 *
    // 560) = 1 / 11.2.
    EXPECT_NEAR(m.pixel_scale[0], 1.0f / 11.2f, 1e-6);
    EXPECT_NEAR(m.pixel_scale[1], 1.0f / 11.2f, 1e-6);
    EXPECT_EQ(m.screen_scale, 1.0f);
    EXPECT_EQ(as_array(sketra_inner_scale[0].viewport()), (std::array<int, 4>{20, 20, 560, 560}));
}

TEST_F(Scale2DSelection, ViewportIsMeasuredFromTheDrawableBottom) {
    // The example rectangle has 20 pixels above and below it, so it cannot show from which edge y
    // is counted. This one can: its top is at 50 and its height 200, so its lower edge is 600 -
    // 250 = 350 from the bottom.
    g_def_scale_2D(9, 0, 1, 0, 1, 100, 50, 300, 200);
    g_sel_scale(9);
    EXPECT_TRUE(clipped_to({100, 600 - 250, 300, 200}, 0, 1, 0, 1));
}

TEST_F(Scale2DSelection, DoubleDensityDrawableDoublesTheViewportButNotPixelScale) {
    resize_window(1600, 1200);
    // The numbers below hold only for this size and factor 2, so the test stops here if the resize
    // did not take.
    ASSERT_EQ(sketra_width, 1600);
    ASSERT_EQ(g_screen_scale_factor, 2.0f);
    define_example_scale(0);
    g_sel_scale(0);
    EXPECT_TRUE(clipped_to({40, 40, 1120, 1120}, -50, 50, -50, 50));
    EXPECT_EQ(as_array(sketra_inner_scale[0].viewport()), (std::array<int, 4>{40, 40, 1120, 1120}));
    const G_MATRICES_BLOCK m = read_matrices();
    // The rectangle is 1120 drawable pixels wide but still 560 window units, so pixel_scale keeps
    // its value; the density reaches the block through screen_scale instead.
    EXPECT_NEAR(m.pixel_scale[0], 1.0f / 11.2f, 1e-6);
    EXPECT_NEAR(m.pixel_scale[1], 1.0f / 11.2f, 1e-6);
    EXPECT_EQ(m.screen_scale, 2.0f);
}

TEST_F(Scale2DSelection, UnclippedSelectionUsesTheWholeDrawableAndRefitsTheProjection) {
    struct Case {
        const char* name;
        int drawable_w, drawable_h;
        float corner;  // the rectangle's top-left corner in drawable pixels
    };
    for (const Case& c :
         {Case{"ordinary density", 800, 600, 20.0f}, Case{"double density", 1600, 1200, 40.0f}}) {
        SCOPED_TRACE(c.name);
        if (sketra_width != c.drawable_w) resize_window(c.drawable_w, c.drawable_h);
        ASSERT_EQ(sketra_width, c.drawable_w);
        define_example_scale(0);
        g_sel_scale(0);
        // Has to follow the selection, because g_sel_scale switches clipping back on.
        g_clipping(0);
        EXPECT_EQ(g_clipping_enabled, 0);
        EXPECT_TRUE(viewport_is({0, 0, c.drawable_w, c.drawable_h}));

        const float sf = g_screen_scale_factor;
        // These are the drawable's edges in the rectangle's own clip coordinates, where 560 window
        // units span 2. The left edge lies 20 units before the rectangle: -1 - 40 / 560 = -1.0714.
        // The right edge is 2 * 800 / 560 = 2.8571 further, at 1.7857.
        const float left = -2.0f * 20 / 560 - 1.0f;
        const float right = left + 2.0f * c.drawable_w / (560 * sf);
        const float top = 2.0f * 20 / 560 + 1.0f;
        const float bottom = top - 2.0f * c.drawable_h / (560 * sf);
        EXPECT_NEAR(left, -1.0714286f, 1e-5);
        std::array<float, 16> expected = example_proj();
        // The stored projection is squeezed so that left..right fills -1..1: 0.04 / 2.8571 =
        // 0.014, with translation -0.7143 / 2.8571 = -0.25. User x = -50 then gives -0.95, which
        // is pixel 0.05 * 0.5 * 800 = 20, the rectangle's left edge.
        expected[0] = 0.02f * 2.0f / (right - left);
        expected[12] = -(right + left) / (right - left);
        expected[5] = 0.02f * 2.0f / (top - bottom);
        expected[13] = -(top + bottom) / (top - bottom);
        const G_MATRICES_BLOCK m = read_matrices();
        EXPECT_TRUE(matrix_near(m.proj, expected.data(), 1e-5f, "proj'"));
        // pixel_scale is 1 / (the viewport's extent in window units * proj'):
        // the drawable's width in window units is 560 * (right - left) / 2,
        // so it is the same as with clipping on, 1 / (0.02 * 560).
        const float extent_x = 560 * (right - left) / 2, extent_y = 560 * (top - bottom) / 2;
        EXPECT_NEAR(m.pixel_scale[0], 1.0f / (expected[0] * extent_x), 1e-5);
        EXPECT_NEAR(m.pixel_scale[1], 1.0f / (expected[5] * extent_y), 1e-5);
        EXPECT_NEAR(m.pixel_scale[0], 1.0f / 11.2f, 1e-5);
        EXPECT_NEAR(m.pixel_scale[1], 1.0f / 11.2f, 1e-5);

        float px, py;
        user_to_drawable(m, -50, 50, &px, &py);
        EXPECT_NEAR(px, c.corner, 1e-3);
        EXPECT_NEAR(py, c.corner, 1e-3);
        // The opposite corner fixes the size as well as the place: 20 + 560 = 580 at factor 1, and
        // 40 + 1120 = 1160 at factor 2.
        user_to_drawable(m, 50, -50, &px, &py);
        EXPECT_NEAR(px, c.corner + 560 * sf, 1e-3);
        EXPECT_NEAR(py, c.corner + 560 * sf, 1e-3);

        // The stored projection is left as it was.
        EXPECT_TRUE(matrix_near(sketra_inner_scale[0].camera.proj, example_proj().data(), TOL,
                                "stored proj"));
        const int corner = static_cast<int>(c.corner);
        const int side = static_cast<int>(560 * sf);
        // viewport() keeps reporting the scale's own rectangle, although the GL viewport now
        // covers the whole drawable.
        EXPECT_EQ(as_array(sketra_inner_scale[0].viewport()),
                  (std::array<int, 4>{corner, corner, side, side}));
    }
}

TEST_F(Scale2DSelection, NeverDefinedSlotGivesAnEmptyViewportAtTheTop) {
    // Relies on no other test defining slot 100. Its rectangle is all zeros, so the lower edge is
    // 600 - 0 - 0 = 600 with no width or height.
    g_sel_scale(100);
    EXPECT_TRUE(viewport_is({0, 600, 0, 0}));
}

TEST_F(Scale2DSelection, AnyNonZeroFlagTurnsClippingOnAndSelectionAlwaysDoes) {
    define_example_scale(0);
    g_sel_scale(0);
    g_clipping(0);
    EXPECT_TRUE(viewport_is({0, 0, 800, 600}));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    g_clipping(5);
    // The flag is kept as passed, not reduced to 1, so code that reads it should test for
    // non-zero.
    EXPECT_EQ(g_clipping_enabled, 5);
    EXPECT_TRUE(clipped_to({20, 20, 560, 560}, -50, 50, -50, 50));
    // Switched off first, so that the 1 expected below can only come from the selection.
    g_clipping(0);
    g_sel_scale(0);
    EXPECT_EQ(g_clipping_enabled, 1);
    EXPECT_TRUE(clipped_to({20, 20, 560, 560}, -50, 50, -50, 50));
}

TEST_F(Scale2DSelection, RedefiningTheCurrentScaleWaitsForTheNextSelection) {
    define_example_scale(0);
    g_sel_scale(0);
    // Writes only the table entry. Viewport, scissor box and uploaded matrices still belong to the
    // old definition until g_sel_scale runs again, when the lower edge becomes 600 - 100 - 200 =
    // 300.
    g_def_scale_2D(0, 0, 1, 0, 1, 100, 100, 200, 200);
    EXPECT_TRUE(clipped_to({20, 20, 560, 560}, -50, 50, -50, 50));
    g_sel_scale(0);
    EXPECT_TRUE(clipped_to({100, 300, 200, 200}, 0, 1, 0, 1));
}

TEST_F(Scale2DSelection, FrontFaceFollowsTheMirroringOfTheSelectedScale) {
    // The data x axis runs from 1 to -1 while the frame runs from -1 to 1. One reversed axis makes
    // a mirrored scale, which swaps the winding of every triangle.
    g_def_scale_3D(1, 1, -1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, 0, 0, 400, 400);
    ASSERT_TRUE(sketra_inner_scale[1].is_mirrored);
    define_example_scale(0);
    GLint face = 0;
    g_sel_scale(1);
    glGetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_EQ(face, GL_CW);
    // Going back to an unmirrored scale must set GL_CCW again; otherwise the winding of the
    // mirrored scale would stay in force.
    g_sel_scale(0);
    glGetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_EQ(face, GL_CCW);
}

TEST_F(Scale2DSelection, BareCameraUploadSetsMatricesButNeitherViewportNorFrontFace) {
    define_example_scale(0);
    g_sel_scale(0);
    const std::array<int, 4> viewport = gl_viewport();
    // A copy is changed, so the scale in slot 0 keeps its matrices.
    G_CAMERA camera = sketra_inner_scale[0].camera;
    camera.proj[0] = 0.5f;
    camera.proj[5] = 0.25f;
    // The arguments are the extents that pixel_scale is computed from: 1 / (0.5 * 10) and 1 /
    // (0.25 * 20) are both 1 / 5.
    camera.select(10.0f, 20.0f);
    const G_MATRICES_BLOCK m = read_matrices();
    EXPECT_EQ(m.proj[0], 0.5f);
    EXPECT_EQ(m.proj[5], 0.25f);
    EXPECT_FLOAT_EQ(m.pixel_scale[0], 1.0f / 5.0f);
    EXPECT_FLOAT_EQ(m.pixel_scale[1], 1.0f / 5.0f);
    EXPECT_EQ(m.screen_scale, g_screen_scale_factor);
    EXPECT_TRUE(viewport_is(viewport));
}

// ---------------------------------------------------------- pixels

TEST_F(Scale2DSelection, ClippingDecidesWhetherGeometryOutsideTheRectangleIsSeen) {
    const Rgba red = rgba(1, 0, 0);
    for (int clip : {1, 0}) {
        SCOPED_TRACE(clip ? "clipping on" : "clipping off");
        // Clears the picture, so that neither pass sees pixels drawn by the one before.
        g_cls();
        define_example_scale(0);
        g_sel_scale(0);
        g_clipping(clip);
        g_area_color(1, 0, 0, 1);
        // A triangle reaching from inside the box far past its right edge.
        g_triangle_2D(0, 1, 0, -10, 150, 0, 0, 10);
        // The triangle is only buffered until this call, so the pixels must be read after it.
        g_vertex_buffer_flush();
        // (25, 0) in user units is window (20 + 75*5.6, 300) = (440, 300).
        EXPECT_TRUE(window_pixel_is(440, 300, red));
        // Window x 636 is user x 60, past the rectangle's right edge (580).
        const Rgba expected_outside = clip ? background() : red;
        EXPECT_TRUE(window_pixel_is(636, 300, expected_outside));
    }
}

// ----------------------------------------------------------------- exits

namespace {

struct ExitCase {
    const char* name;
    // A plain function pointer, so the lambdas in the tables cannot capture anything.
    void (*call)();
    const char* message;
};

void run_exit_cases(const std::vector<ExitCase>& cases) {
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_EXIT runs the call in a child process, so the test program survives the exit, and
        // matches what the child wrote to standard error. The expected exit code is 0 even though
        // the call was refused.
        EXPECT_EXIT(c.call(), ::testing::ExitedWithCode(0), exactly(c.message));
    }
}

}  // namespace

TEST(Scale2DExits, OutOfTableIdsEndTheProcessWithTheirMessageOnStandardError) {
    // Both directions have their own message, and the largest int is included so that the check
    // also holds far beyond the table.
    run_exit_cases({
        {"define id 128", [] { g_def_scale_2D(128, 0, 1, 0, 1, 0, 0, 1, 1); },
         "too large id number\n"},
        {"define id INT_MAX", [] { g_def_scale_2D(0x7fffffff, 0, 1, 0, 1, 0, 0, 1, 1); },
         "too large id number\n"},
        {"define id -1", [] { g_def_scale_2D(-1, 0, 1, 0, 1, 0, 0, 1, 1); },
         "negative id number\n"},
        {"select id 128", [] { g_sel_scale(128); }, "too large id number\n"},
        {"select id -5", [] { g_sel_scale(-5); }, "negative id number\n"},
    });
}

TEST(Scale2DExits, ClippingBeforeAnySelectionQuits) {
    // The library is started inside the child process, because this test has no fixture to do it.
    // Here the message is looked for on standard output, not on standard error as above.
    EXPECT_EXIT_STDOUT(
        {
            start_library();
            g_clipping(1);
        },
        ::testing::ExitedWithCode(0), exactly("Call g_sel_scale before g_clipping\n"));
}
