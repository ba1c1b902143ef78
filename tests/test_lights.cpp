// Lights: the "Lights" block as uploaded (packed enabled lights, zero slots
// after them), ignored ids and directions, and lit triangles whose colour
// the lighting formula predicts (diffuse plus specular per light).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra;
using namespace sketra_test;

namespace {

struct Light {
    float x, y, z, power;
};

std::string show(const G_LIGHTS_BLOCK& b) {
    std::ostringstream out;
    for (int i = 0; i < G_LIGHT_COUNT; ++i) {
        const G_LIGHT& l = b.lights[i];
        out << "slot " << i << " (" << l.direction.x << ", " << l.direction.y << ", "
            << l.direction.z << ") power " << l.power << "; ";
    }
    out << "num_lights " << b.num_lights;
    return out.str();
}

// The image expected for the enabled lights in slot order, zeros after them.
G_LIGHTS_BLOCK image_of(const std::vector<Light>& enabled) {
    G_LIGHTS_BLOCK b;
    std::memset(&b, 0, sizeof b);
    for (size_t i = 0; i < enabled.size(); ++i) {
        b.lights[i].direction = {enabled[i].x, enabled[i].y, enabled[i].z};
        b.lights[i].power = enabled[i].power;
    }
    b.num_lights = static_cast<int32_t>(enabled.size());
    return b;
}

::testing::AssertionResult blocks_match(const G_LIGHTS_BLOCK& actual,
                                        const G_LIGHTS_BLOCK& expected) {
    bool same = actual.num_lights == expected.num_lights;
    for (int i = 0; i < G_LIGHT_COUNT; ++i) {
        const G_LIGHT& a = actual.lights[i];
        const G_LIGHT& e = expected.lights[i];
        same = same && std::fabs(a.direction.x - e.direction.x) < 1e-6f &&
               std::fabs(a.direction.y - e.direction.y) < 1e-6f &&
               std::fabs(a.direction.z - e.direction.z) < 1e-6f && a.power == e.power;
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "block " << show(actual) << "\nexpected " << show(expected);
}

// Writes a recognisable image into the Lights block, so that a call that
// uploads nothing can be told from one that uploads.
G_LIGHTS_BLOCK plant_marker_image() {
    G_LIGHTS_BLOCK marker;
    for (int i = 0; i < G_LIGHT_COUNT; ++i) marker.lights[i] = {{7.0f, 8.0f, 9.0f}, 42.0f};
    marker.num_lights = 77;
    g_update_uniform(G_LIGHTS_BINDING, sizeof marker, &marker);
    return marker;
}

const Light HEADLIGHT = {0, 0, 1, 1};

// Starts each case from the lights of start-up: only the headlight on.
class Lights : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        g_init_light(0, 0, 0, 1);
        g_disable_light(1);
        g_disable_light(2);
    }
};

// ---------------------------------------------------- the uploaded block

TEST_F(SketraTest, StartUpSwitchesOnLightZeroAsAHeadlight) {
    EXPECT_IN_FRESH_PROCESS({
        EXPECT_TRUE(blocks_match(read_lights(), image_of({HEADLIGHT})));
        EXPECT_TRUE(is_lights_enabled[0]);
        EXPECT_FALSE(is_lights_enabled[1]);
        EXPECT_FALSE(is_lights_enabled[2]);
    });
}

struct BlockCase {
    const char* name;
    void (*calls)();
    std::vector<Light> slots;
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class LightsBlock : public Lights, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(LightsBlock, HoldsTheEnabledLightsPackedInIdOrder) {
    GetParam().calls();
    EXPECT_TRUE(blocks_match(read_lights(), image_of(GetParam().slots)));
}

INSTANTIATE_TEST_SUITE_P(Cases, LightsBlock,
                         ::testing::Values(BlockCase{"InitLightNormalisesWithPowerOne",
                                                     [] { g_init_light(1, 3, 0, 4); },
                                                     {HEADLIGHT, {0.6f, 0, 0.8f, 1}}},
                                           BlockCase{"InitLightCoreKeepsThePower",
                                                     [] { g_init_light_core(2, 0, 0, 5, 0.5f); },
                                                     {HEADLIGHT, {0, 0, 1, 0.5f}}},
                                           BlockCase{"RedefiningReplacesTheLight",
                                                     [] { g_init_light_core(0, -2, 0, 0, 3); },
                                                     {{-1, 0, 0, 3}}},
                                           BlockCase{"DisablingPacksTheLaterLightsForward",
                                                     [] {
                                                         g_init_light_core(2, 0, 1, 0, 0.25f);
                                                         g_disable_light(0);
                                                     },
                                                     {{0, 1, 0, 0.25f}}},
                                           BlockCase{"ThreeLightsInIdOrder",
                                                     [] {
                                                         g_init_light(2, 0, 0, -1);
                                                         g_init_light(1, 0, -1, 0);
                                                     },
                                                     {HEADLIGHT, {0, -1, 0, 1}, {0, 0, -1, 1}}},
                                           BlockCase{"EveryLightOffLeavesZeroSlots",
                                                     [] {
                                                         g_init_light(1, 1, 0, 0);
                                                         g_disable_light(0);
                                                         g_disable_light(1);
                                                     },
                                                     {}},
                                           BlockCase{"IdsOutsideZeroToTwoChangeNothing",
                                                     [] {
                                                         g_init_light(3, 1, 0, 0);
                                                         g_init_light(-1, 1, 0, 0);
                                                         g_init_light_core(100, 1, 0, 0, 2);
                                                         g_disable_light(3);
                                                         g_disable_light(-1);
                                                     },
                                                     {HEADLIGHT}}),
                         [](const ::testing::TestParamInfo<BlockCase>& info) {
                             return info.param.name;
                         });

TEST_F(Lights, CallsWithIdsOutsideZeroToTwoUploadNothing) {
    const G_LIGHTS_BLOCK marker = plant_marker_image();
    g_init_light(3, 1, 0, 0);
    g_init_light_core(-1, 1, 0, 0, 2);
    g_disable_light(3);
    g_disable_light(-2);
    EXPECT_TRUE(blocks_match(read_lights(), marker));
}

TEST_F(Lights, ADisabledLightKeepsItsDirectionAndPowerStored) {
    g_init_light_core(1, 3, 0, 4, 2);
    g_disable_light(1);
    EXPECT_FALSE(is_lights_enabled[1]);
    EXPECT_FLOAT_EQ(lights[1].direction.x, 0.6f);
    EXPECT_FLOAT_EQ(lights[1].direction.z, 0.8f);
    EXPECT_EQ(lights[1].power, 2.0f);
}

// A direction that cannot be normalised is refused with one line; the
// light keeps its previous definition and nothing is uploaded.
struct DirectionCase {
    const char* name;
    float x, y, z;
};

void PrintTo(const DirectionCase& c, std::ostream* os) { *os << c.name; }

class InvalidDirection : public Lights, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(InvalidDirection, LeavesTheLightAsItWas) {
    const DirectionCase& c = GetParam();
    g_init_light_core(1, 0, 1, 0, 0.5f);
    const G_LIGHTS_BLOCK marker = plant_marker_image();
    ::testing::internal::CaptureStdout();
    g_init_light_core(1, c.x, c.y, c.z, 2);
    g_init_light(2, c.x, c.y, c.z);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "g_init_light: the light direction must be a finite, non-zero vector; the light is "
              "left unchanged\n"
              "g_init_light: the light direction must be a finite, non-zero vector; the light is "
              "left unchanged\n");
    EXPECT_TRUE(blocks_match(read_lights(), marker)) << "nothing uploaded";
    EXPECT_TRUE(is_lights_enabled[1]);
    EXPECT_FALSE(is_lights_enabled[2]);
    EXPECT_EQ(lights[1].direction.y, 1.0f);
    EXPECT_EQ(lights[1].power, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, InvalidDirection,
                         ::testing::Values(DirectionCase{"Zero", 0, 0, 0},
                                           DirectionCase{"NotANumber", std::nanf(""), 0, 1},
                                           DirectionCase{"Infinite", INFINITY, 0, 0},
                                           DirectionCase{"SquareOverflows", 1e30f, 0, 0}),
                         [](const ::testing::TestParamInfo<DirectionCase>& info) {
                             return info.param.name;
                         });

// ------------------------------------------------------- lit surfaces

// A 3D scale seen straight down its z axis from (0, 0, 10) with y up: eye
// space is the data space moved by -10 along z, so a triangle in the plane
// z = 0 wound counter-clockwise faces the viewer with normal (0, 0, 1).
constexpr int SCALE = 3;
constexpr double LEFT = 200, TOP = 100, SIDE = 400;
const double CENTRE_X = LEFT + SIDE / 2, CENTRE_Y = TOP + SIDE / 2;
const G_COLOR SURFACE = {0.2f, 0.3f, 0.4f, 1.0f};

void select_top_view() {
    g_def_scale_3D_fix(SCALE, -1, 1, -1, 1, -1, 1, LEFT, TOP, SIDE, SIDE);
    g_vision(SCALE, 0, 0, 10, 0, 1, 0, 1);
    g_sel_scale(SCALE);
}

// At the centre pixel the surface normal and the direction to the eye are
// both (0, 0, 1). Each light adds power * max(L.n, 0) * colour plus power *
// (n.H)^64 on every channel, H the unit half vector of L and the eye
// direction. The expected colours below were worked out by hand from that
// rule for SURFACE = (0.2, 0.3, 0.4); each case shows its working.
enum class Winding { FRONT, BACK, SMOOTH_LONG_NORMAL };

struct LitCase {
    const char* name;
    void (*lights)();
    Rgba expected;  // at the centre pixel
    Winding winding;
};

void PrintTo(const LitCase& c, std::ostream* os) { *os << c.name; }

class LitSurface : public Lights, public ::testing::WithParamInterface<LitCase> {};

TEST_P(LitSurface, HasTheWorkedOutColour) {
    const LitCase& c = GetParam();
    select_top_view();
    c.lights();
    g_area_color_s(SURFACE);
    switch (c.winding) {
        case Winding::FRONT: g_triangle_3D(0, 1, -0.8, -0.8, 0, 0.8, -0.8, 0, 0, 0.8, 0); break;
        case Winding::BACK: g_triangle_3D(0, 1, -0.8, -0.8, 0, 0, 0.8, 0, 0.8, -0.8, 0); break;
        case Winding::SMOOTH_LONG_NORMAL:
            g_triangle_3D_smooth(0, 1, -0.8, -0.8, 0, 0.8, -0.8, 0, 0, 0.8, 0, 0, 0, 5, 0, 0, 5, 0,
                                 0, 5);
            break;
    }
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(CENTRE_X, CENTRE_Y, c.expected));
    EXPECT_TRUE(window_pixel_is(LEFT + 5, TOP + 5, background())) << "outside the triangle";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LitSurface,
    ::testing::Values(
        // 0.4 * (0.2, 0.3, 0.4) diffuse + 0.4 * 1^64 specular.
        LitCase{"HeadlightGivesDiffusePlusFullSpecular",
                [] { g_init_light_core(0, 0, 0, 1, 0.4f); }, rgba(0.48f, 0.52f, 0.56f),
                Winding::FRONT},
        // L = (0.8, 0, 0.6): diffuse 0.6; H = (0.4472, 0, 0.8944), 0.8944^64 =
        // 0.00079: 0.6 * colour + 0.0008.
        LitCase{"ObliqueLightGivesLessDiffuseAndLittleSpecular",
                [] { g_init_light(0, 0.8f, 0, 0.6f); }, rgba(0.1208f, 0.1808f, 0.2408f),
                Winding::FRONT},
        // 0.3 * colour + 0.3 = (0.36, 0.39, 0.42); L = (0.6, 0, 0.8): diffuse
        // 0.8, H_z = 0.9487, 0.9487^64 = 0.0343: (0.1943, 0.2743, 0.3543).
        LitCase{"SecondLightAddsItsTerm",
                [] {
                    g_init_light_core(0, 0, 0, 1, 0.3f);
                    g_init_light(1, 3, 0, 4);
                },
                rgba(0.5543f, 0.6643f, 0.7743f), Winding::FRONT},
        // 0.2 * colour + 0.2 = (0.24, 0.26, 0.28); L = (0, 0.8, 0.6) at 0.5:
        // 0.3 * colour + 0.0004; L = (-0.7071, 0, 0.7071) at 0.25: 0.1768 *
        // colour + 0.25 * 0.9239^64 = 0.0016.
        LitCase{"ThirdLightAddsItsTerm",
                [] {
                    g_init_light_core(0, 0, 0, 1, 0.2f);
                    g_init_light_core(1, 0, 4, 3, 0.5f);
                    g_init_light_core(2, -1, 0, 1, 0.25f);
                },
                rgba(0.3373f, 0.4050f, 0.4727f), Winding::FRONT},
        LitCase{"DisabledLightAddsNothing",
                [] {
                    g_init_light_core(0, 0, 0, 1, 0.3f);
                    g_init_light(1, 3, 0, 4);
                    g_disable_light(1);
                },
                rgba(0.36f, 0.39f, 0.42f), Winding::FRONT},
        // L.n = -0.8 and n.H < 0: the second light adds nothing.
        LitCase{"LightBehindTheSurfaceGivesNothing",
                [] {
                    g_init_light_core(0, 0, 0, 1, 0.3f);
                    g_init_light(1, 0.6f, 0, -0.8f);
                },
                rgba(0.36f, 0.39f, 0.42f), Winding::FRONT},
        LitCase{"EveryLightOffIsBlack", [] { g_disable_light(0); }, rgba(0, 0, 0), Winding::FRONT},
        LitCase{"BackFaceIsLitLikeTheFront", [] { g_init_light(0, 0.8f, 0, 0.6f); },
                rgba(0.1208f, 0.1808f, 0.2408f), Winding::BACK},
        LitCase{"GivenNormalsAreNormalisedByTheLightingPass",
                [] { g_init_light(0, 0.8f, 0, 0.6f); }, rgba(0.1208f, 0.1808f, 0.2408f),
                Winding::SMOOTH_LONG_NORMAL}),
    [](const ::testing::TestParamInfo<LitCase>& info) { return info.param.name; });

// A face slanted at 45 degrees in a box whose z data run over twice the
// length of x and y: in data it is the plane z = 2x, with normal
// (-2, 0, 1) / sqrt(5); drawn in the cube it is the plane z = x, whose true
// normal is (-1, 0, 1) / sqrt(2). Normals must go through the inverse
// transpose of the data-to-eye mapping, which here differs from the
// mapping itself (that would give (-0.97, 0, 0.24) and a third of the
// light).
TEST_F(Lights, ObliqueFaceInABoxWithUnequalAxesGetsItsTrueNormal) {
    g_def_scale_3D(SCALE, -1, 1, -1, 1, -2, 2, -1, 1, -1, 1, -1, 1, LEFT, TOP, SIDE, SIDE);
    g_vision(SCALE, 0, 0, 10, 0, 1, 0, 1);
    g_sel_scale(SCALE);
    const struct {
        const char* name;
        float x, y, z;
        Rgba expected;
    } cases[] = {
        // 0.7071 * (0.2, 0.3, 0.4); 0.7071^64 is 2^-32.
        {"headlight", 0, 0, 1, rgba(0.1414f, 0.2121f, 0.2828f)},
        // L = (-0.6, 0, 0.8): L.n = 0.9899; H = (-0.3162, 0, 0.9487),
        // n.H = 0.8944, 0.8944^64 = 0.0008.
        {"light from the left", -0.6f, 0, 0.8f, rgba(0.1988f, 0.2978f, 0.3968f)},
        // L = (0.6, 0, 0.8): L.n = 0.1414; n.H = 0.4472, 0.4472^64 = 0.
        {"light from the right", 0.6f, 0, 0.8f, rgba(0.0283f, 0.0424f, 0.0566f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_cls();
        g_init_light(0, c.x, c.y, c.z);
        g_area_color_s(SURFACE);
        g_triangle_3D(0, 1, -0.8, -0.8, -1.6, 0.8, -0.8, 1.6, 0, 0.8, 0);
        g_vertex_buffer_flush();
        EXPECT_TRUE(window_pixel_is(CENTRE_X, CENTRE_Y, c.expected));
    }
}

// Lights live in eye space: moving the camera keeps a headlight on the
// surface facing the viewer.
TEST_F(Lights, LightsFollowTheCameraNotTheScene) {
    g_def_scale_3D_fix(SCALE, -1, 1, -1, 1, -1, 1, LEFT, TOP, SIDE, SIDE);
    g_vision(SCALE, 10, 0, 0, 0, 0, 1, 1);  // looking along -x with z up
    g_sel_scale(SCALE);
    g_init_light_core(0, 0, 0, 1, 0.4f);
    g_area_color_s(SURFACE);
    // In the plane x = 0, counter-clockwise seen from +x.
    g_triangle_3D(0, 1, 0, -0.8, -0.8, 0, 0.8, -0.8, 0, 0, 0.8);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(CENTRE_X, CENTRE_Y, rgba(0.48f, 0.52f, 0.56f)))
        << "0.4 * (0.2, 0.3, 0.4) + 0.4";
}

}  // namespace
