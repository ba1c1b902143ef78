// Start-up: the defaults g_init leaves (window, background, fixed GL state,
// drawing attributes, the headlight), the arguments of g_init_core, the
// transparent-buffer capacities, a second start-up call and the background
// colour's effect at the next clear. Start-ups other than the fixture's run
// in a child process that prints what it observes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sketra_test.h"

using namespace sketra;
using namespace sketra_test;

namespace {

// What a start-up left: transparency settings, the window and the
// background after one clear.
void print_start_up_state() {
    int x = -1, y = -1, w = -1, h = -1;
    SDL_GetWindowPosition(g_window, &x, &y);
    SDL_GetWindowSize(g_window, &w, &h);
    g_cls();
    Rgba bg = drawable_pixel(sketra_width / 2, sketra_height / 2);
    std::printf("transparent %d, sizes %d %d, window '%s' %dx%d (units %dx%d) at (%d, %d), "
                "background %d %d %d\n",
                g_enable_transparent, TEMPORARY_TRIANGLE_BUFFER_SIZE, TRIANGLE_BUFFER_SIZE,
                SDL_GetWindowTitle(g_window), w, h, g_window_width, g_window_height, x, y, bg.r,
                bg.g, bg.b);
}

std::string colour_text(const G_COLOR& c) {
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", c.r, c.g, c.b, c.a);
    return text;
}

// ------------------------------------------------- the fixture's start-up

class InitTest : public SketraTest {};

TEST_F(InitTest, DefaultWindowTransparencyAndBackground) {
    EXPECT_EQ(g_enable_transparent, 0);
    EXPECT_EQ(TEMPORARY_TRIANGLE_BUFFER_SIZE, 0);
    EXPECT_EQ(TRIANGLE_BUFFER_SIZE, 0);
    int x = -1, y = -1;
    SDL_GetWindowPosition(g_window, &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 60);
    EXPECT_STREQ(SDL_GetWindowTitle(g_window), "sketra test");
    // The clear covers the whole drawable: corners and centre.
    const int last_x = WINDOW_WIDTH - 1, last_y = WINDOW_HEIGHT - 1;
    for (auto [px, py] : {std::pair{0, 0}, {last_x, 0}, {0, last_y}, {last_x, last_y}, {400, 300}})
        EXPECT_TRUE(window_pixel_is(px, py, background(), 0));
}

TEST_F(InitTest, FixedOpenGLState) {
    GLint value = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL) << "depth function";
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA) << "blend source";
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA) << "blend destination";
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_PROGRAM_POINT_SIZE));

    GLint major = 0, minor = 0, profile = 0, flags = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    EXPECT_GE(major * 10 + minor, 33) << "OpenGL " << major << "." << minor;
    EXPECT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0) << "core profile";
    EXPECT_NE(flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT, 0) << "forward compatible";

    int depth_bits = 0, double_buffer = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth_bits);
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &double_buffer);
    EXPECT_GE(depth_bits, 24);
    EXPECT_EQ(double_buffer, 1);
}

TEST_F(InitTest, DefaultAttributesAndHeadlight) {
    const G_COLOR red{1, 0, 0, 1}, black{0, 0, 0, 1};
    EXPECT_EQ(colour_text(g_current_marker_color), colour_text(red)) << "marker colour";
    EXPECT_EQ(colour_text(g_current_line_color), colour_text(black)) << "line colour";
    EXPECT_EQ(colour_text(g_current_area_color), colour_text(red)) << "area colour";
    EXPECT_EQ(colour_text(g_current_text_color), colour_text(black)) << "text colour";
    EXPECT_EQ(g_current_marker_size, 1.0f);
    EXPECT_EQ(g_current_marker_size_type, 0);
    EXPECT_EQ(g_current_marker_type, 0);
    EXPECT_EQ(g_current_line_size, 2.0f);
    EXPECT_EQ(g_current_line_stipple, 255) << "line type 0 is solid";

    G_LIGHTS_BLOCK block = read_lights();
    EXPECT_EQ(block.num_lights, 1);
    const G_LIGHT& light = block.lights[0];
    EXPECT_EQ(light.direction.x, 0.0f);
    EXPECT_EQ(light.direction.y, 0.0f);
    EXPECT_EQ(light.direction.z, 1.0f);
    EXPECT_EQ(light.power, 1.0f);

    EXPECT_EQ(g_current_scale_ptr, nullptr) << "no scale is current after start-up";
}

TEST_F(InitTest, BackgroundColourShowsAtTheNextClear) {
    g_scr_color(0.2f, 0.4f, 0.6f);
    EXPECT_TRUE(window_pixel_is(400, 300, background(), 0)) << "before the next g_cls";
    g_cls();
    const Rgba blue_grey = rgba(0.2f, 0.4f, 0.6f);
    EXPECT_TRUE(window_pixel_is(400, 300, blue_grey, 0));
    EXPECT_TRUE(window_pixel_is(0, 0, blue_grey, 0));
    EXPECT_TRUE(window_pixel_is(799, 599, blue_grey, 0));
    EXPECT_EQ(window_pixel(400, 300).a, 255) << "the background is opaque";
    g_scr_color(0.95f, 0.95f, 0.95f);
    g_cls();
    EXPECT_TRUE(window_pixel_is(400, 300, background(), 0));
}

// ------------------------------------------------- other start-up forms

struct StartUpCase {
    const char* name;
    const char* title;
    int width, height, x, y, transparent;
    float r, g, b;
    int temporary_size, size;
    std::string output;
};

void PrintTo(const StartUpCase& c, std::ostream* os) { *os << c.name; }

class StartUpDeathTest : public ::testing::TestWithParam<StartUpCase> {};

TEST_P(StartUpDeathTest, ArgumentsReachTheWindowBackgroundAndCapacities) {
    const StartUpCase& c = GetParam();
    EXPECT_CHILD_PRINTS(
        {
            g_init_core(c.title, c.width, c.height, c.x, c.y, c.transparent, c.r, c.g, c.b,
                        c.temporary_size, c.size);
            print_start_up_state();
        },
        c.output);
}

const std::string BAD_TEMPORARY =
    "Invalid temporary_triangle_buffer_size passed in g_init_core; the default 1048576 is used.\n";
const std::string BAD_SIZE =
    "Invalid triangle_buffer_size passed in g_init_core; the default 1048576 is used.\n";

INSTANTIATE_TEST_SUITE_P(
    Init, StartUpDeathTest,
    ::testing::Values(
        StartUpCase{"PositionSizeAndBackground", "placed", 640, 480, 120, 80, 0, 0.2f, 0.4f,
                    0.6f, 0, 0,
                    "transparent 0, sizes 0 0, window 'placed' 640x480 (units 640x480) at (120, "
                    "80), background 51 102 153\n"},
        StartUpCase{"TransparentZeroMeansDefault", "t", 320, 240, 0, 0, 1, 1, 1, 1, 0, 500,
                    "transparent 1, sizes 1048576 500, window 't' 320x240 (units 320x240) at (0, "
                    "0), background 255 255 255\n"},
        StartUpCase{"TransparentBothGiven", "t", 320, 240, 0, 0, 1, 0, 0, 0, 250, 4000,
                    "transparent 1, sizes 250 4000, window 't' 320x240 (units 320x240) at (0, 0), "
                    "background 0 0 0\n"},
        StartUpCase{"TransparentBothDefault", "t", 320, 240, 0, 0, 1, 0, 0, 0, 0, 0,
                    "transparent 1, sizes 1048576 1048576, window 't' 320x240 (units 320x240) at "
                    "(0, 0), background 0 0 0\n"},
        StartUpCase{"AnyNonZeroFlagEnablesTransparency", "t", 320, 240, 0, 0, 7, 0, 0, 0, 3, 4,
                    "transparent 7, sizes 3 4, window 't' 320x240 (units 320x240) at (0, 0), "
                    "background 0 0 0\n"},
        StartUpCase{"OpaqueIgnoresTheSizes", "t", 320, 240, 0, 0, 0, 0, 0, 0, 250, 4000,
                    "transparent 0, sizes 0 0, window 't' 320x240 (units 320x240) at (0, 0), "
                    "background 0 0 0\n"},
        StartUpCase{"NegativeSizesBecomeTheDefaultWithAMessage", "t", 320, 240, 0, 0, 1, 0, 0, 0,
                    -5, -1,
                    BAD_TEMPORARY + BAD_SIZE +
                        "transparent 1, sizes 1048576 1048576, window 't' 320x240 (units "
                        "320x240) at (0, 0), background 0 0 0\n"},
        StartUpCase{"OneNegativeSize", "t", 320, 240, 0, 0, 1, 0, 0, 0, 100, -2147483647 - 1,
                    BAD_SIZE +
                        "transparent 1, sizes 100 1048576, window 't' 320x240 (units 320x240) at "
                        "(0, 0), background 0 0 0\n"},
        StartUpCase{"OpaqueIgnoresNegativeSizesSilently", "t", 320, 240, 0, 0, 0, 0, 0, 0, -5, -1,
                    "transparent 0, sizes 0 0, window 't' 320x240 (units 320x240) at (0, 0), "
                    "background 0 0 0\n"}),
    [](const ::testing::TestParamInfo<StartUpCase>& info) { return std::string(info.param.name); });

TEST(InitDeathTest, GInitIsTheDefaultFullForm) {
    EXPECT_CHILD_PRINTS(
        {
            g_init("plot", 800, 600);
            print_start_up_state();
        },
        "transparent 0, sizes 0 0, window 'plot' 800x600 (units 800x600) at (0, 60), "
        "background 242 242 242\n");
}

TEST(InitDeathTest, SecondStartUpPrintsOneLineAndChangesNothing) {
    const std::string ignored = "g_init(_core) has already been called; this call is ignored\n";
    EXPECT_CHILD_PRINTS(
        {
            g_init("first", 800, 600);
            g_init_core("second", 640, 480, 100, 100, 1, 0.1f, 0.2f, 0.3f, 5, 5);
            g_init("third", 300, 200);
            print_start_up_state();
        },
        ignored + ignored +
            "transparent 0, sizes 0 0, window 'first' 800x600 (units 800x600) at (0, 60), "
            "background 242 242 242\n");
}

}  // namespace
