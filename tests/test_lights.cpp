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
    EXPECT_TRUE(blocks_match(read_lights(), image_of({HEADLIGHT})));
    EXPECT_TRUE(is_lights_enabled[0]);
    EXPECT_FALSE(is_lights_enabled[1]);
    EXPECT_FALSE(is_lights_enabled[2]);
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

// The lighting formula at the centre pixel, where the surface normal and
// the direction to the eye are both (0, 0, 1): per light, power times the
// diffuse factor times the colour, plus power times the specular factor
// (shininess 64) on every channel.
Rgba lit_colour(const std::vector<Light>& enabled) {
    float sum[3] = {0, 0, 0};
    for (const Light& l : enabled) {
        const float length = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
        const float lx = l.x / length, ly = l.y / length, lz = l.z / length;
        const float diffuse = l.power * std::max(lz, 0.0f);
        const float hx = lx, hy = ly, hz = lz + 1.0f;
        const float half_z = hz / std::sqrt(hx * hx + hy * hy + hz * hz);
        const float specular = l.power * std::pow(std::max(half_z, 0.0f), 64.0f);
        sum[0] += diffuse * SURFACE.r + specular;
        sum[1] += diffuse * SURFACE.g + specular;
        sum[2] += diffuse * SURFACE.b + specular;
    }
    return rgba(sum[0], sum[1], sum[2], SURFACE.a);
}

enum class Winding { FRONT, BACK, SMOOTH_LONG_NORMAL };

struct LitCase {
    const char* name;
    void (*lights)();
    std::vector<Light> enabled;  // what the formula should see
    Winding winding;
};

void PrintTo(const LitCase& c, std::ostream* os) { *os << c.name; }

class LitSurface : public Lights, public ::testing::WithParamInterface<LitCase> {};

TEST_P(LitSurface, HasTheColourTheLightingFormulaGives) {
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
    EXPECT_TRUE(window_pixel_is(CENTRE_X, CENTRE_Y, lit_colour(c.enabled)));
    EXPECT_TRUE(window_pixel_is(LEFT + 5, TOP + 5, background())) << "outside the triangle";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LitSurface,
    ::testing::Values(LitCase{"HeadlightGivesDiffusePlusFullSpecular",
                              [] { g_init_light_core(0, 0, 0, 1, 0.4f); },
                              {{0, 0, 1, 0.4f}},
                              Winding::FRONT},
                      LitCase{"ObliqueLightGivesLessDiffuseAndLittleSpecular",
                              [] { g_init_light(0, 0.8f, 0, 0.6f); },
                              {{0.8f, 0, 0.6f, 1}},
                              Winding::FRONT},
                      LitCase{"SecondLightAddsItsTerm",
                              [] {
                                  g_init_light_core(0, 0, 0, 1, 0.3f);
                                  g_init_light(1, 3, 0, 4);
                              },
                              {{0, 0, 1, 0.3f}, {3, 0, 4, 1}},
                              Winding::FRONT},
                      LitCase{"ThirdLightAddsItsTerm",
                              [] {
                                  g_init_light_core(0, 0, 0, 1, 0.2f);
                                  g_init_light_core(1, 0, 4, 3, 0.5f);
                                  g_init_light_core(2, -1, 0, 1, 0.25f);
                              },
                              {{0, 0, 1, 0.2f}, {0, 4, 3, 0.5f}, {-1, 0, 1, 0.25f}},
                              Winding::FRONT},
                      LitCase{"DisabledLightAddsNothing",
                              [] {
                                  g_init_light_core(0, 0, 0, 1, 0.3f);
                                  g_init_light(1, 3, 0, 4);
                                  g_disable_light(1);
                              },
                              {{0, 0, 1, 0.3f}},
                              Winding::FRONT},
                      LitCase{"LightBehindTheSurfaceGivesNothing",
                              [] {
                                  g_init_light_core(0, 0, 0, 1, 0.3f);
                                  g_init_light(1, 0.6f, 0, -0.8f);
                              },
                              {{0, 0, 1, 0.3f}, {0.6f, 0, -0.8f, 1}},
                              Winding::FRONT},
                      LitCase{
                          "EveryLightOffIsBlack", [] { g_disable_light(0); }, {}, Winding::FRONT},
                      LitCase{"BackFaceIsLitLikeTheFront",
                              [] { g_init_light(0, 0.8f, 0, 0.6f); },
                              {{0.8f, 0, 0.6f, 1}},
                              Winding::BACK},
                      LitCase{"GivenNormalsAreNormalisedByTheLightingPass",
                              [] { g_init_light(0, 0.8f, 0, 0.6f); },
                              {{0.8f, 0, 0.6f, 1}},
                              Winding::SMOOTH_LONG_NORMAL}),
    [](const ::testing::TestParamInfo<LitCase>& info) { return info.param.name; });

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
    EXPECT_TRUE(window_pixel_is(CENTRE_X, CENTRE_Y, lit_colour({{0, 0, 1, 0.4f}})));
}

}  // namespace
