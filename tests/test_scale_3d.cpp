// 3D scales: the default camera, projection and look-at matrices, the
// data-to-frame mapping, g_vision, refused camera input and the exits.
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra;
using namespace sketra_test;

namespace {

// Used as camera input that compares false with everything, so a range check catches it only if it
// is written to fail on a false comparison.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// The worked example: the cube [-1, 1]^3 on the rectangle (20, 20, 400, 400).
void define_cube(int id = 0) { g_def_scale_3D_fix(id, -1, 1, -1, 1, -1, 1, 20, 20, 400, 400); }

::testing::AssertionResult near_values(const float* actual, const std::vector<float>& expected,
                                       int first, float tol, const char* name) {
    for (size_t i = 0; i < expected.size(); ++i) {
        const int index = first + static_cast<int>(i);
        // The margin is absolute, unlike matrix_near in the 2D tests, because the expected values
        // are given to a fixed number of decimals. The negated <= makes NaN fail.
        if (!(std::fabs(actual[index] - expected[i]) <= tol))
            return ::testing::AssertionFailure() << name << "[" << index << "] = " << actual[index]
                                                 << ", expected " << expected[i];
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult same_scale(const G_SCALE& a, const G_SCALE& b) {
    // Matrices and rectangle are compared as bytes, so any change counts, however small. The flags
    // are compared by value, which keeps padding bytes around them out of the result.
    if (std::memcmp(&a.camera, &b.camera, sizeof a.camera) != 0)
        return ::testing::AssertionFailure() << "matrices differ (proj[0] " << a.camera.proj[0]
                                             << " vs " << b.camera.proj[0] << ")";
    if (std::memcmp(&a.screen, &b.screen, sizeof a.screen) != 0)
        return ::testing::AssertionFailure() << "rectangles differ";
    if (a.is_3D != b.is_3D || a.is_mirrored != b.is_mirrored)
        return ::testing::AssertionFailure() << "flags differ";
    return ::testing::AssertionSuccess();
}

// Multiplies view by the point (x, y, z, 1).
std::array<float, 3> to_eye(const float* view, float x, float y, float z) {
    // The matrix is stored by columns, so a row takes elements row, 4 + row, 8 + row and 12 + row.
    // The fourth component is left out, as the bottom row of a view matrix is 0, 0, 0, 1.
    std::array<float, 3> out{};
    for (int row = 0; row < 3; ++row)
        out[row] = view[row] * x + view[4 + row] * y + view[8 + row] * z + view[12 + row];
    return out;
}

// The view for the eye at (2.6, -4.8, 4.0), at distance d = sqrt(45.8) = 6.7676 from the centre.
// The third row is the eye direction: 2.6 / d = 0.3842, -4.8 / d = -0.7093, 4 / d = 0.5911. The
// centre is the origin, so the translation is just -d along z.
const std::vector<float> CUBE_VIEW = {
    0.8793f, -0.2815f, 0.3842f,  0.0f,  // column 0
    0.4763f, 0.5197f,  -0.7093f, 0.0f,  // column 1
    0.0f,    0.8066f,  0.5911f,  0.0f,  // column 2
    0.0f,    0.0f,     -6.7676f, 1.0f,  // column 3
};

}  // namespace

// ------------------------------------------------------------ definition

TEST(Scale3D, CubeExampleStoresTheDefaultCameraAndItsMatrices) {
    define_cube(0);
    const G_DEF_SCALE& def = def_scale[0];
    EXPECT_FLOAT_EQ(def.eye.x, 2.6f);
    EXPECT_FLOAT_EQ(def.eye.y, -4.8f);
    EXPECT_FLOAT_EQ(def.eye.z, 4.0f);
    EXPECT_EQ(def.up.x, 0.0f);
    EXPECT_EQ(def.up.y, 0.0f);
    EXPECT_EQ(def.up.z, 1.0f);
    EXPECT_EQ(def.zoom, 1.0);
    EXPECT_EQ(def.frame_min.x, -1.0f);
    EXPECT_EQ(def.data_max.z, 1.0f);
    EXPECT_EQ(def.width, 400.0);

    const G_SCALE& s = sketra_inner_scale[0];
    // The cube's bounding sphere has radius r = sqrt(3), and the focal element makes it just fill
    // the view: sqrt(d * d - r * r) / r = sqrt(42.8) / 1.7321 = 3.7771. The two depth elements fit
    // a near plane at d / 4 = 1.692 and a far plane at d + r = 8.500.
    const std::vector<float> proj = {3.7771f, 0, 0,        0,  0, 3.7771f, 0,        0,
                                     0,       0, -1.4971f, -1, 0, 0,       -4.2247f, 0};
    EXPECT_TRUE(near_values(s.camera.proj, proj, 0, 1e-4f, "proj"));
    EXPECT_TRUE(near_values(s.camera.view, CUBE_VIEW, 0, 1e-4f, "view"));
    // Data box and frame box are the same here, so every axis scale is 1 and the matrix for
    // normals equals the view.
    EXPECT_TRUE(near_values(s.camera.view_normal, CUBE_VIEW, 0, 1e-4f, "view_normal"));
    EXPECT_TRUE(s.is_3D);
    EXPECT_FALSE(s.is_mirrored);
    EXPECT_EQ(s.screen.x, 20);
    EXPECT_EQ(s.screen.y, 20);
    EXPECT_EQ(s.screen.width, 400);
    EXPECT_EQ(s.screen.height, 400);
}

TEST(Scale3D, OneReversedDataAxisMirrorsAndNegatesThatViewColumn) {
    // The data x axis runs from 1 to -1 while its frame axis runs from -1 to 1, which gives x a
    // scale of -1.
    g_def_scale_3D(0, 1, -1, -1, 1, -1, 1, -1, 1, -1, 1, -1, 1, 20, 20, 400, 400);
    const G_SCALE& s = sketra_inner_scale[0];
    EXPECT_TRUE(s.is_mirrored);
    std::vector<float> expected = CUBE_VIEW;
    // Only the x column changes sign. The translation stays as it is because the data box is still
    // centred on the origin.
    for (int i = 0; i < 3; ++i) expected[i] = -expected[i];
    EXPECT_TRUE(near_values(s.camera.view, expected, 0, 1e-4f, "view"));
    EXPECT_TRUE(near_values(s.camera.view_normal, expected, 0, 1e-4f, "view_normal"));
}

TEST(Scale3D, MirroringCountsReversedAxesByParity) {
    struct Case {
        const char* name;
        double x_0, x_1, y_0, y_1, z_0, z_1;
        bool mirrored;
    };
    // Each reversed axis flips the handedness once, so two reversals cancel and only one or three
    // leave the scale mirrored.
    const std::vector<Case> cases = {
        {"none", 0, 1, 0, 1, 0, 1, false},
        {"y", 0, 1, 1, 0, 0, 1, true},
        {"x and z", 1, 0, 0, 1, 1, 0, false},
        {"all three", 1, 0, 1, 0, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_def_scale_3D(6, c.x_0, c.x_1, c.y_0, c.y_1, c.z_0, c.z_1, 0, 1, 0, 1, 0, 1, 0, 0, 100,
                       100);
        EXPECT_EQ(sketra_inner_scale[6].is_mirrored, c.mirrored);
    }
}

TEST(Scale3D, DataBoxIsMappedOntoTheFrameBox) {
    // Data axes of very different lengths placed on the cube: the view must
    // take each data corner where the cube's corner goes.
    g_def_scale_3D(1, 0, 1000, 0, 1, 0, 10, -1, 1, -1, 1, -1, 1, 20, 20, 400, 400);
    define_cube(2);
    const float* data_view = sketra_inner_scale[1].camera.view;
    const float* cube_view = sketra_inner_scale[2].camera.view;
    struct Corner {
        float dx, dy, dz, fx, fy, fz;
    };
    // Two opposite corners, the centre and a mixed corner. The mixed one, (1000, 0, 10) to (1, -1,
    // 1), would expose an axis that takes another axis's scale or offset.
    for (const Corner& c : {Corner{0, 0, 0, -1, -1, -1}, Corner{1000, 1, 10, 1, 1, 1},
                            Corner{500, 0.5f, 5, 0, 0, 0}, Corner{1000, 0, 10, 1, -1, 1}}) {
        const auto got = to_eye(data_view, c.dx, c.dy, c.dz);
        const auto want = to_eye(cube_view, c.fx, c.fy, c.fz);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], want[i], 1e-4)
                << "data corner (" << c.dx << ", " << c.dy << ", " << c.dz << ") component " << i;
    }
    // The frame box's centre sits on the camera's axis at distance d.
    const auto centre = to_eye(data_view, 500, 0.5f, 5);
    EXPECT_NEAR(centre[2], -std::sqrt(45.8f), 1e-4);
    // Normals take the inverse of each axis's scale (1/sx = 500 and so on).
    const float* vn = sketra_inner_scale[1].camera.view_normal;
    // The margin is wide because CUBE_VIEW is rounded to four decimals: an error of 0.00005 grows
    // to 0.025 when multiplied by 500.
    EXPECT_NEAR(vn[0], CUBE_VIEW[0] * 500.0f, 1e-1);
    EXPECT_NEAR(vn[4 + 1], CUBE_VIEW[5] * 0.5f, 1e-4);
    EXPECT_NEAR(vn[8 + 2], CUBE_VIEW[10] * 5.0f, 1e-3);
}

TEST(Scale3D, VisionStraightDownGivesIdentityViewMovedBack) {
    define_cube(0);
    // The arguments are the slot, the eye, the up vector and the zoom. Looking down the z axis
    // with y up makes the camera's axes coincide with the frame's, so only the distance of 10 is
    // left, as a translation along -z.
    g_vision(0, 0, 0, 10, 0, 1, 0, 1);
    std::vector<float> expected(16, 0.0f);
    expected[0] = expected[5] = expected[10] = expected[15] = 1.0f;
    expected[14] = -10.0f;
    EXPECT_TRUE(near_values(sketra_inner_scale[0].camera.view, expected, 0, 1e-6f, "view"));
    EXPECT_FLOAT_EQ(def_scale[0].eye.z, 10.0f);
    EXPECT_EQ(def_scale[0].up.y, 1.0f);
}

TEST(Scale3D, VisionEyeIsRelativeToTheFrameCentre) {
    // The frame box has its centre at (11, 1, -2), while its data box is a unit cube. Adding the
    // eye offset (1, 2, 3) gives (12, 3, 1), so the table holds the eye in frame coordinates, not
    // as it was passed.
    g_def_scale_3D(0, 0, 1, 0, 1, 0, 1, 10, 12, 0, 2, -4, 0, 0, 0, 100, 100);
    g_vision(0, 1, 2, 3, 0, 0, 1, 1);
    EXPECT_EQ(def_scale[0].eye.x, 12.0f);
    EXPECT_EQ(def_scale[0].eye.y, 3.0f);
    EXPECT_EQ(def_scale[0].eye.z, 1.0f);
}

TEST(Scale3D, ZoomScalesOnlyTheFocalElements) {
    define_cube(0);
    const G_CAMERA before = sketra_inner_scale[0].camera;
    // Repeats the default eye and up vector of the cube, so the zoom is the only thing that
    // differs from the first definition.
    g_vision(0, 2.6, -4.8, 4.0, 0, 0, 1, 2.0);
    const float* after = sketra_inner_scale[0].camera.proj;
    for (int i = 0; i < 16; ++i) {
        // Elements 0 and 5 scale x and y, so 3.7771 becomes about 7.5542. The depth elements must
        // stay, or zooming would move the near and far planes.
        const float factor = (i == 0 || i == 5) ? 2.0f : 1.0f;
        EXPECT_NEAR(after[i], before.proj[i] * factor, 1e-5) << "proj[" << i << "]";
    }
    EXPECT_EQ(def_scale[0].zoom, 2.0);
}

TEST(Scale3D, WideRectangleDividesTheHorizontalFocalElementByTheAspect) {
    g_def_scale_3D_fix(0, -1, 1, -1, 1, -1, 1, 0, 0, 800, 400);
    const float* proj = sketra_inner_scale[0].camera.proj;
    // The rectangle is twice as wide as it is high, so x gets half the factor of y and a sphere
    // still looks round.
    EXPECT_FLOAT_EQ(proj[0] * 2.0f, proj[5]);
}

TEST(Scale3D, RecomputingFromTheTableFollowsItsEntry) {
    define_cube(0);
    const float p5 = sketra_inner_scale[0].camera.proj[5];
    // Written straight into the table, past the checks of g_vision; the matrices follow only when
    // g_calc_matrix is called.
    def_scale[0].zoom = 3.0;
    g_calc_matrix(0, def_scale);
    EXPECT_NEAR(sketra_inner_scale[0].camera.proj[5], 3.0f * p5, 1e-5);
}

TEST(Scale3D, Later2DDefinitionLeavesThe3DDefinitionAlone) {
    define_cube(0);
    G_DEF_SCALE before;
    // Copied with memcpy and not by assignment, which need not carry over padding bytes that the
    // memcmp below compares.
    std::memcpy(&before, &def_scale[0], sizeof before);
    g_def_scale_2D(0, 0, 1, 0, 1, 0, 0, 10, 10);
    // The slot now acts as a 2D scale, while its 3D definition lives on in the separate def_scale
    // table.
    EXPECT_FALSE(sketra_inner_scale[0].is_3D);
    EXPECT_EQ(std::memcmp(&before, &def_scale[0], sizeof before), 0);
}

// ------------------------------------------------------- refused cameras

TEST(Scale3D, CameraInputWithoutAFiniteCameraIsRefusedAndBothEntriesKept) {
    struct Case {
        const char* name;
        void (*call)();
        const char* message;
    };
    // The cube's bounding sphere has radius sqrt(3), so an eye at distance 1 is inside and (1, 1,
    // 1) lies exactly on it, which is refused as well. The infinite frame box and the one flat
    // after rounding both satisfy x_0_f < x_1_f in double precision, so they get past the check
    // that ends the process and must be refused here.
    const std::vector<Case> cases = {
        {"eye inside the bounding sphere", [] { g_vision(0, 0, 0, 1, 0, 0, 1, 1); },
         "3D scale: the eye must stand outside the frame box's bounding sphere; scale not "
         "changed"},
        {"eye on the bounding sphere", [] { g_vision(0, 1, 1, 1, 0, 0, 1, 1); },
         "3D scale: the eye must stand outside the frame box's bounding sphere; scale not "
         "changed"},
        {"eye at the centre", [] { g_vision(0, 0, 0, 0, 0, 0, 1, 1); },
         "3D scale: the eye must stand outside the frame box's bounding sphere; scale not "
         "changed"},
        {"up along the line of sight", [] { g_vision(0, 0, 0, 5, 0, 0, 2, 1); },
         "3D scale: the up vector must not be parallel to the line of sight; scale not changed"},
        {"zero up vector", [] { g_vision(0, 3, 3, 3, 0, 0, 0, 1); },
         "3D scale: the up vector must not be parallel to the line of sight; scale not changed"},
        {"zero zoom", [] { g_vision(0, 3, 3, 3, 0, 0, 1, 0); },
         "3D scale: the zoom must be positive; scale not changed"},
        {"negative zoom", [] { g_vision(0, 3, 3, 3, 0, 0, 1, -1); },
         "3D scale: the zoom must be positive; scale not changed"},
        {"zoom not a number", [] { g_vision(0, 3, 3, 3, 0, 0, 1, NaN); },
         "3D scale: the zoom must be positive; scale not changed"},
        {"flat data box", [] { g_def_scale_3D(0, 0, 1, 2, 2, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 9, 9); },
         "3D scale: the data box must not be flat on any axis; scale not changed"},
        {"eye not a number", [] { g_vision(0, NaN, 3, 3, 0, 0, 1, 1); },
         "3D scale: these values give a non-finite camera; scale not changed"},
        {"infinite eye", [] { g_vision(0, INF, 3, 3, 0, 0, 1, 1); },
         "3D scale: these values give a non-finite camera; scale not changed"},
        {"infinite frame box",
         [] { g_def_scale_3D(0, 0, 1, 0, 1, 0, 1, -INF, INF, 0, 1, 0, 1, 0, 0, 9, 9); },
         "3D scale: these values give a non-finite camera; scale not changed"},
        {"frame axis flat after rounding",
         [] { g_def_scale_3D(0, 0, 1, 0, 1, 0, 1, 1, 1 + 1e-12, 0, 1, 0, 1, 0, 0, 9, 9); },
         "3D scale: these values give a non-finite camera; scale not changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives slot 0 a valid camera before each case, since g_vision builds on the definition it
        // finds there.
        define_cube(0);
        const G_SCALE scale_before = sketra_inner_scale[0];
        G_DEF_SCALE def_before;
        std::memcpy(&def_before, &def_scale[0], sizeof def_before);
        testing::internal::CaptureStdout();
        c.call();
        // The whole output is compared, so each refusal must print one message and nothing else,
        // even when the input breaks several rules.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.message) + "\n");
        // Both tables have to keep their entries. If only one changed, the matrices would no
        // longer belong to the stored definition.
        EXPECT_TRUE(same_scale(scale_before, sketra_inner_scale[0]));
        EXPECT_EQ(std::memcmp(&def_before, &def_scale[0], sizeof def_before), 0)
            << "the 3D definition changed";
    }
}

TEST(Scale3D, VisionOnANever3DSlotIsRefused) {
    // The 2D definition fills the slot but not its entry in def_scale. That entry is still all
    // zeros, so its data box has no extent, which is the reason the message gives. The test relies
    // on no other test making slot 9 a 3D scale.
    g_def_scale_2D(9, 0, 1, 0, 1, 0, 0, 10, 10);
    const G_SCALE before = sketra_inner_scale[9];
    testing::internal::CaptureStdout();
    g_vision(9, 3, 3, 3, 0, 0, 1, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "3D scale: the data box must not be flat on any axis; scale not changed\n");
    EXPECT_TRUE(same_scale(before, sketra_inner_scale[9]));
}

// ------------------------------------------------------------- selection

class Scale3DSelection : public SketraTest {};

TEST_F(Scale3DSelection, SelectionUploadsTheCameraAndTheRectangle) {
    define_cube(0);
    g_sel_scale(0);
    // Clipped by the scissor at the rectangle; the uploaded projection and
    // the (wider) viewport put every clip-space point of the stored camera
    // where the rectangle alone as viewport would.
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(box[0], 20);
    // The scissor box counts from the bottom: the rectangle ends at 20 + 400 = 420 from the top,
    // so its lower edge is at 180.
    EXPECT_EQ(box[1], 600 - 420);
    EXPECT_EQ(box[2], 400);
    EXPECT_EQ(box[3], 400);
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    const G_MATRICES_BLOCK m = read_matrices();
    const float* stored = sketra_inner_scale[0].camera.proj;
    // The four points have eye z = -4 - e, that is -1, -3, -4.5 and -6. All lie in front of the
    // camera, so the divisor c[3] is positive and never zero.
    for (const float e : {-3.0f, -1.0f, 0.5f, 2.0f}) {
        const float eye[4] = {e, 0.7f * e - 0.3f, -4.0f - e, 1.0f};
        float c[4], s[4];
        for (int i = 0; i < 4; ++i) {
            c[i] = s[i] = 0.0f;
            for (int k = 0; k < 4; ++k) {
                c[i] += m.proj[4 * k + i] * eye[k];
                s[i] += stored[4 * k + i] * eye[k];
            }
        }
        // The right side maps the stored camera as if the rectangle itself were the viewport, 200
        // being half its size. Only the final pixel has to agree, so the test does not depend on
        // how much wider the real viewport is.
        EXPECT_NEAR(v[0] + (c[0] / c[3] + 1) * 0.5f * v[2], 20 + (s[0] / s[3] + 1) * 200, 1e-3);
        EXPECT_NEAR(v[1] + (c[1] / c[3] + 1) * 0.5f * v[3], 180 + (s[1] / s[3] + 1) * 200, 1e-3);
        EXPECT_FLOAT_EQ(c[2] / c[3], s[2] / s[3]) << "depth unchanged";
    }
    // 128 bytes are two matrices of 16 floats: the view and the one stored right behind it.
    EXPECT_EQ(std::memcmp(m.view, sketra_inner_scale[0].camera.view, 128), 0);
    // Computed from the stored projection and the 400 units of the rectangle, not from the
    // refitted projection in the block.
    EXPECT_FLOAT_EQ(m.pixel_scale[0], 1.0f / (400 * sketra_inner_scale[0].camera.proj[0]));
    GLint face = 0;
    glGetIntegerv(GL_FRONT_FACE, &face);
    EXPECT_EQ(face, GL_CCW);
}

TEST_F(Scale3DSelection, FrameCentreIsDrawnAtTheRectangleCentre) {
    define_cube(0);
    g_sel_scale(0);
    g_area_color(1, 0, 0, 1);
    // A small triangle around the centre, facing the camera well enough to
    // be lit; its colour only has to differ from the background.
    g_triangle_3D(0, 1, -0.1, -0.1, 0, 0.1, -0.1, 0, 0, 0.1, 0);
    g_vertex_buffer_flush();
    // The rectangle's centre is at 20 + 400 / 2 = 220 in both directions. The triangle reaches
    // only about 0.1 * 3.7771 / 6.77 * 200 = 11 pixels from it, so the pixel at x = 60, still
    // inside the rectangle, must keep the background colour.
    const Rgba centre = window_pixel(220, 220);
    EXPECT_FALSE(color_near(centre, background(), 2)) << "centre pixel " << centre;
    EXPECT_TRUE(window_pixel_is(60, 220, background()));
}

// ----------------------------------------------------------------- exits

TEST(Scale3DExits, OutOfTableIdsAndEmptyFrameBoxesEndTheProcess) {
    struct Case {
        const char* name;
        void (*call)();
        const char* output;
    };
    const char* const x_msg = "ERROR: SKETRA requires the condition x_0_f < x_1_f: EXIT...\n";
    const char* const y_msg = "ERROR: SKETRA requires the condition y_0_f < y_1_f: EXIT...\n";
    const char* const z_msg = "ERROR: SKETRA requires the condition z_0_f < z_1_f: EXIT...\n";
    // Some cases break two rules to fix the order of the checks: the frame axes come before the
    // id, and x comes before y. g_def_scale_3D_fix uses its one box as the frame box too, so a
    // reversed axis there ends the process instead of mirroring the scale.
    const std::vector<Case> cases = {
        {"define id 128",
         [] { g_def_scale_3D(128, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 9, 9); },
         "too large id number\n"},
        {"define id -1", [] { g_def_scale_3D(-1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 9, 9); },
         "negative id number\n"},
        {"fix id 128", [] { g_def_scale_3D_fix(128, 0, 1, 0, 1, 0, 1, 0, 0, 9, 9); },
         "too large id number\n"},
        {"vision id 128", [] { g_vision(128, 3, 3, 3, 0, 0, 1, 1); }, "too large id number\n"},
        {"vision id -7", [] { g_vision(-7, 3, 3, 3, 0, 0, 1, 1); }, "negative id number\n"},
        {"calc id 128", [] { g_calc_matrix(128, def_scale); }, "too large id number\n"},
        {"calc id -1", [] { g_calc_matrix(-1, def_scale); }, "negative id number\n"},
        {"x frame equal", [] { g_def_scale_3D(0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 0, 9, 9); },
         x_msg},
        {"x frame before an out-of-range id",
         [] { g_def_scale_3D(200, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 0, 9, 9); }, x_msg},
        {"x before y", [] { g_def_scale_3D(0, 0, 1, 0, 1, 0, 1, 2, 1, 2, 1, 0, 1, 0, 0, 9, 9); },
         x_msg},
        {"y reversed", [] { g_def_scale_3D(0, 0, 1, 0, 1, 0, 1, 0, 1, 2, 1, 2, 1, 0, 0, 9, 9); },
         y_msg},
        {"z equal", [] { g_def_scale_3D(0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 3, 3, 0, 0, 9, 9); },
         z_msg},
        {"fix checks the data box", [] { g_def_scale_3D_fix(0, 0, 1, 1, 0, 0, 1, 0, 0, 9, 9); },
         y_msg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each call runs in a child process, so one exit does not stop the rest of the table.
        // These messages are matched on standard output, and the exit code is 0 here as well.
        EXPECT_EXIT_STDOUT(c.call(), ::testing::ExitedWithCode(0), exactly(c.output));
    }
}
