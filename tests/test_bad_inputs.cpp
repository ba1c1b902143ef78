// Bad inputs, one row per class: what a caller gets for values the library
// cannot use. Either a line on standard output and the call ignored, or the
// call carried out harmlessly, or the specified exit; never a crash, a
// sanitizer report, a hang or a corrupted state. After every in-process
// row the library must still draw: a red marker lands where it belongs.
//
// Classes pinned down elsewhere, not repeated here:
// - preset ids outside 0..127: test_attributes (PresetIdOutsideTheTable),
//   test_text (TextPresetId); light ids and NaN, infinite or zero light
//   directions: test_lights; line and marker types: test_attributes;
// - scale ids of 128 and more and negative ones: test_scale_2d
//   (Scale2DExits), test_scale_3d (Scale3DExits); equal, NaN and infinite
//   2D bounds: test_scale_2d; cameras without a finite result (NaN,
//   infinities, eye inside the box, zero zoom): test_scale_3d;
// - key codes outside 0..127: test_input;
// - a missing font, a file that is not a font, a missing default font, HOME
//   unset: test_text; invalid and cut-short UTF-8: test_text, test_utf8;
// - g_sleep with NaN and minus infinity (a release wait) and with plus
//   infinity or huge times (a wait until quit): test_sdl_wrapper;
//   antialiasing levels: test_sdl_wrapper; negative buffer sizes: test_init.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "sketra_test.h"

using namespace sketra;
using namespace sketra_test;

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();
const float NaNf = std::numeric_limits<float>::quiet_NaN();
const float INFf = std::numeric_limits<float>::infinity();

const Rgba RED = rgba(1, 0, 0);

constexpr int SCALE_2D = 0;
constexpr int SCALE_3D = 1;

// Scale 0 covers the window with virtual units equal to window units, y
// downwards; scale 1 is the cube [-1, 1]^3 over the whole window.
void select_window_scale() {
    g_def_scale_2D(SCALE_2D, 0, WINDOW_WIDTH, WINDOW_HEIGHT, 0, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    g_sel_scale(SCALE_2D);
}

void select_cube_scale() {
    g_def_scale_3D_fix(SCALE_3D, -1, 1, -1, 1, -1, 1, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    g_sel_scale(SCALE_3D);
}

bool same_scale(const G_SCALE& a, const G_SCALE& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// ------------------------------------------------------ in-process rows

struct BadValueCase {
    const char* name;
    std::function<void()> call;         // made with scale 0 current
    std::string expected_stdout;        // exactly, "" for none
    std::function<bool()> state_is_ok;  // checked right after the call
};

void PrintTo(const BadValueCase& c, std::ostream* os) { *os << c.name; }

class BadValue : public SketraTest, public ::testing::WithParamInterface<BadValueCase> {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        select_window_scale();
    }
    void TearDown() override {
        g_marker_color(1, 0, 0, 1);
        g_line_color(0, 0, 0, 1);
        g_area_color(1, 0, 0, 1);
        g_marker_size(1);
        g_line_width(2);
        g_text_size(24);
        g_scr_color(0.95f, 0.95f, 0.95f);
    }
};

TEST_P(BadValue, GivesItsMessageOrNoneAndTheLibraryDrawsOn) {
    const BadValueCase& c = GetParam();
    ::testing::internal::CaptureStdout();
    c.call();
    g_vertex_buffer_flush();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected_stdout);
    if (c.state_is_ok) {
        EXPECT_TRUE(c.state_is_ok()) << "state after the call";
    }

    // Whatever the bad values did, later drawing is unharmed.
    g_scr_color(0.95f, 0.95f, 0.95f);
    g_cls();
    select_window_scale();
    g_marker_color(1, 0, 0, 1);
    g_marker_size(10);
    g_marker_2D(400.5, 300.5);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(400.5, 300.5, RED));
    EXPECT_TRUE(window_pixel_is(420.5, 300.5, background()));
}

G_SCALE slot_before;

INSTANTIATE_TEST_SUITE_P(
    Table, BadValue,
    ::testing::Values(
        // Coordinates: converted to float and drawn as given; the GPU drops
        // what has no place on screen.
        BadValueCase{"NaNMarkerCoordinates",
                     [] {
                         g_marker_2D(NaN, 10);
                         g_marker_2D(10, NaN);
                         g_marker_s({NaNf, NaNf, NaNf});
                     },
                     "", nullptr},
        BadValueCase{"InfiniteMarkerCoordinates",
                     [] {
                         g_marker_2D(INF, 10);
                         g_marker_2D(-INF, -INF);
                         g_marker_2D(1e300, -1e300);
                     },
                     "", nullptr},
        BadValueCase{"NaNAndInfinitePenCoordinates",
                     [] {
                         g_move_2D(NaN, 10);
                         g_plot_2D(100, 100);
                         g_plot_2D(INF, 100);
                         g_plot_2D(-INF, NaN);
                         g_plot_2D(1e300, 1e300);
                     },
                     "", nullptr},
        BadValueCase{"NaNAndInfiniteTriangleCorners",
                     [] {
                         g_triangle_2D(1, 1, NaN, 0, 100, 0, 0, 100);
                         g_triangle_2D(1, 1, INF, 0, -INF, 0, 0, INF);
                         select_cube_scale();
                         g_triangle_3D(1, 1, NaN, 0, 0, 1, 0, 0, 0, 1, 0);
                         g_triangle_3D_core(2, 1, 1, INF, 0, 0, -INF, 0, 0, 0, INF, NaN);
                         g_triangle_3D_smooth(1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, NaN, 0, 1, INF, 0, 1,
                                              0, -INF, 1);
                     },
                     "", nullptr},
        // Colours, widths and sizes are stored as given (the library never
        // clamps them); they affect only what is drawn with them.
        BadValueCase{"NaNColours",
                     [] {
                         g_marker_color(NaNf, NaNf, NaNf, NaNf);
                         g_line_color(NaNf, 0, 0, 1);
                         g_area_color(0, NaNf, 0, NaNf);
                         g_text_color(NaNf, NaNf, NaNf, NaNf);
                         g_marker_2D(100, 100);
                         g_move_2D(100, 120);
                         g_plot_2D(200, 120);
                         g_triangle_2D(0, 1, 100, 140, 200, 140, 100, 200);
                         g_text_standard(100, 250, "NaN");
                         g_text_color(0, 0, 0, 1);
                     },
                     "", [] { return std::isnan(g_current_marker_color.r); }},
        BadValueCase{"InfiniteColours",
                     [] {
                         g_marker_color(INFf, -INFf, INFf, INFf);
                         g_area_color(-INFf, INFf, 0, -INFf);
                         g_marker_2D(100, 100);
                         g_triangle_2D(0, 1, 100, 140, 200, 140, 100, 200);
                     },
                     "", [] { return std::isinf(g_current_marker_color.r); }},
        BadValueCase{"NaNBackgroundColour",
                     [] {
                         g_scr_color(NaNf, NaNf, NaNf);
                         g_cls();
                     },
                     "", nullptr},
        BadValueCase{"NaNNegativeAndInfiniteLineWidths",
                     [] {
                         for (float width : {NaNf, -5.0f, INFf, -INFf}) {
                             g_line_width(width);
                             g_move_2D(100, 100);
                             g_plot_2D(300, 100);
                         }
                     },
                     "", [] { return std::isinf(g_current_line_size); }},
        BadValueCase{"EnormousLineWidth",
                     [] {
                         g_line_width(1e30f);
                         g_move_2D(100, 100);
                         g_plot_2D(300, 100);
                         g_line_width(3e38f);
                         g_plot_2D(300, 300);
                     },
                     "", nullptr},
        BadValueCase{"NaNNegativeAndInfiniteMarkerSizes",
                     [] {
                         for (float size : {NaNf, -5.0f, INFf, -INFf}) {
                             g_marker_size(size);
                             g_marker_2D(100, 100);
                             g_marker_radius(size);
                             g_marker_2D(200, 100);
                         }
                     },
                     "", nullptr},
        BadValueCase{"EnormousMarkerSizes",
                     [] {
                         g_marker_size(1e30f);
                         g_marker_2D(100, 100);
                         g_marker_type(1);
                         g_marker_size(3e38f);
                         g_marker_2D(200, 100);
                         g_marker_radius(1e30f);
                         g_marker_2D(300, 100);
                         g_marker_type(0);
                     },
                     "", nullptr},
        // Text: any size and pen position; a pen that cannot reach the
        // window (or is not a number) draws nothing.
        BadValueCase{"NaNAndInfiniteTextSizes",
                     [] {
                         for (float size : {NaNf, INFf, -INFf, -24.0f}) {
                             g_text_size(size);
                             g_text_standard(100, 100, "Hg");
                         }
                     },
                     "", nullptr},
        BadValueCase{"EnormousTextSize",
                     [] {
                         g_text_size(1e30f);
                         g_text_standard(10, 500, "H");
                         g_text_size(3e38f);
                         g_text_standard(10, 500, "H");
                     },
                     "", nullptr},
        BadValueCase{"NaNAndInfiniteTextPositions",
                     [] {
                         g_text_standard(NaN, 100, "x");
                         g_text_standard(100, INF, "x");
                         g_text_standard(-INF, NaN, "x");
                         g_text_standard(1e300, -1e300, "x");
                         g_text_2D_virtual(NaN, INF, "x");
                     },
                     "", nullptr},
        BadValueCase{"VirtualTextAtTheEyeOfA3DScale",
                     [] {
                         select_cube_scale();
                         const G_VECTOR eye = def_scale[SCALE_3D].eye;
                         g_text_3D_virtual(eye.x, eye.y, eye.z, "x");
                     },
                     "", nullptr},
        // Scale rectangles are kept in int window units: values that are
        // not finite or lie beyond 2^24 units refuse the definition.
        BadValueCase{"NaNScaleRectangle",
                     [] {
                         slot_before = sketra_inner_scale[5];
                         g_def_scale_2D(5, 0, 1, 0, 1, NaN, 0, 100, 100);
                     },
                     "g_def_scale_2D: the rectangle needs finite values within +-16777216 window "
                     "units; scale not changed\n",
                     [] { return same_scale(sketra_inner_scale[5], slot_before); }},
        BadValueCase{"InfiniteAndHugeScaleRectangles",
                     [] {
                         slot_before = sketra_inner_scale[5];
                         g_def_scale_2D(5, 0, 1, 0, 1, 0, 0, INF, 100);
                         g_def_scale_2D(5, 0, 1, 0, 1, 0, 2e9, 100, 2e9);
                     },
                     "g_def_scale_2D: the rectangle needs finite values within +-16777216 window "
                     "units; scale not changed\n"
                     "g_def_scale_2D: the rectangle needs finite values within +-16777216 window "
                     "units; scale not changed\n",
                     [] { return same_scale(sketra_inner_scale[5], slot_before); }},
        BadValueCase{"NaN3DScaleRectangle",
                     [] {
                         slot_before = sketra_inner_scale[6];
                         g_def_scale_3D_fix(6, -1, 1, -1, 1, -1, 1, 0, 0, NaN, 100);
                         g_def_scale_3D_fix(6, -1, 1, -1, 1, -1, 1, -1e10, 0, 100, 100);
                     },
                     "3D scale: the rectangle needs finite values within +-16777216 window units; "
                     "scale not changed\n"
                     "3D scale: the rectangle needs finite values within +-16777216 window units; "
                     "scale not changed\n",
                     [] { return same_scale(sketra_inner_scale[6], slot_before); }},
        BadValueCase{"LargestRectangleStillSelects",
                     [] {
                         g_def_scale_2D(5, 0, 1, 0, 1, -16777216, 16777216, 16777216, 16777216);
                         g_sel_scale(5);
                         g_marker_2D(0.5, 0.5);
                     },
                     "", nullptr},
        // Click positions: SDL reports them inside the window, but the
        // recorder is public; past the int range they hold at its ends.
        BadValueCase{"ClickBeyondTheIntRange",
                     [] {
                         // As after shrinking the window to 1/4096 of its size.
                         const float factor = g_screen_scale_factor;
                         g_screen_scale_factor = g_retina_scale_factor / 4096.0f;
                         g_mouse_func(1, G_DOWN, INT_MAX, INT_MIN);
                         g_mouse_func(1, G_UP, INT_MAX, INT_MIN);
                         g_screen_scale_factor = factor;
                     },
                     "", [] { return click_pos[0] == INT_MAX && click_pos[1] == INT_MIN; }}),
    [](const ::testing::TestParamInfo<BadValueCase>& info) { return info.param.name; });

// ------------------------------------------------------------ font paths

// Paths FreeType cannot load: the message on standard error, no face, and
// text drawing nothing until a good font is loaded again.
class BadFontPath : public SketraTest {};

TEST_F(BadFontPath, DirectoryIsReportedAndTextDrawsNothingUntilAGoodFont) {
    const std::string directory = private_home() + "/Library";
    ::testing::internal::CaptureStderr();
    g_text_font_core(directory.c_str());
    const std::string reported = ::testing::internal::GetCapturedStderr();
    const std::string expected_start = "Unable to load font'" + directory + "'.\nError: ";
    EXPECT_EQ(reported.compare(0, expected_start.size(), expected_start), 0) << reported;
    EXPECT_GT(std::atoi(reported.c_str() + std::min(reported.size(), expected_start.size())), 0)
        << "FreeType's error code in: " << reported;
    ::testing::internal::CaptureStdout();
    g_text_standard(100, 100, "H");
    EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("Unable to set font size.\n", 0), 0u);
    EXPECT_EQ(count_pixels(80, 60, 100, 60, background()), 100 * 60) << "nothing drawn";

    g_text_font_core(font_file());
    g_text_standard(100, 100, "H");
    EXPECT_LT(count_pixels(80, 60, 100, 60, background()), 100 * 60) << "drawn again";
}

// ------------------------------------------------------ fresh processes

// A HOME deeper than 255 bytes: the default font under it is still found
// (the path is not cut) and text draws.
TEST(BadEnvironment, HomeLongerThan255BytesStillFindsTheDefaultFont) {
    std::string home = private_home();
    while (home.size() <= 300) {
        home += "/" + std::string(60, 'h');
        mkdir(home.c_str(), 0700);
    }
    const std::string fonts = home + "/Library/Fonts";
    mkdir((home + "/Library").c_str(), 0700);
    mkdir(fonts.c_str(), 0700);
    const std::string link = fonts + "/NotoSansCJKjp-Regular.otf";
    // The death test's child runs this again: the link is made afresh.
    unlink(link.c_str());
    ASSERT_EQ(symlink(font_file(), link.c_str()), 0) << link;

    EXPECT_EXIT(
        {
            setenv("HOME", home.c_str(), 1);
            start_library();
            g_cls();
            g_text_standard(100, 100, "H");
            std::exit(count_pixels(80, 60, 100, 60, background()) < 100 * 60 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), exactly(""));

    unlink(link.c_str());
    rmdir(fonts.c_str());
    rmdir((home + "/Library").c_str());
    while (home.size() > private_home().size()) {
        rmdir(home.c_str());
        home.erase(home.rfind('/'));
    }
}

struct WindowSizeCase {
    const char* name;
    int width, height;
    const char* message;
};

void PrintTo(const WindowSizeCase& c, std::ostream* os) { *os << c.name; }

class ZeroSizedWindow : public ::testing::TestWithParam<WindowSizeCase> {};

// The window gets at least one unit each way, so every placement stays
// finite; text and scales work as usual.
TEST_P(ZeroSizedWindow, IsRaisedToOneUnitWithAMessage) {
    const WindowSizeCase& c = GetParam();
    EXPECT_EXIT_STDOUT(
        {
            g_init("small", c.width, c.height);
            g_def_scale_2D(0, 0, 1, 0, 1, 0, 0, 1, 1);
            g_sel_scale(0);
            g_marker_2D(0.5, 0.5);
            g_text_standard(0, 0, "x");
            g_finish();
            const bool sane = g_window_width >= 1 && g_window_height >= 1 &&
                              std::isfinite(g_screen_scale_factor) && g_screen_scale_factor > 0;
            std::exit(sane ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), exactly(std::string(c.message) + "\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZeroSizedWindow,
    ::testing::Values(
        WindowSizeCase{"WidthZero", 0, 200,
                       "g_init(_core): the window needs a width and height of at least 1; 0 x 200 "
                       "becomes 1 x 200"},
        WindowSizeCase{"HeightZero", 200, 0,
                       "g_init(_core): the window needs a width and height of at least 1; 200 x 0 "
                       "becomes 200 x 1"},
        WindowSizeCase{"BothZero", 0, 0,
                       "g_init(_core): the window needs a width and height of at least 1; 0 x 0 "
                       "becomes 1 x 1"},
        WindowSizeCase{"Negative", -5, 100,
                       "g_init(_core): the window needs a width and height of at least 1; -5 x "
                       "100 becomes 1 x 100"}),
    [](const ::testing::TestParamInfo<WindowSizeCase>& info) { return info.param.name; });

// Level 12 makes 4^12 = 16,777,216 records, more than the default buffer's
// 1,048,576: the capacity exit with its message, not an out-of-memory crash.
TEST(BadSubdivision, Level12WithTransparencyEndsAtTheBuffersCapacity) {
    EXPECT_EXIT(
        {
            g_init_core("t", 320, 240, 0, 60, 1, 1, 1, 1, 0, 0);
            g_def_scale_3D_fix(0, -1, 1, -1, 1, -1, 1, 0, 0, 320, 240);
            g_sel_scale(0);
            g_triangle_3D_core(12, 0, 1, -1, -1, 0, 1, -1, 0, 0, 1, 0);
            std::exit(1);
        },
        ::testing::ExitedWithCode(1),
        exactly("too many triangles for triangle buffer\ntriangle buffer can recieve less than "
                "1048576\n"));
}

}  // namespace
