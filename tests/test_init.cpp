// Start-up: the defaults g_init leaves (window, background, fixed GL state,
// drawing attributes, the headlight), the arguments of g_init_core, the
// transparent-buffer capacities, a second start-up call and the background
// colour's effect at the next clear. Start-ups other than the fixture's run
// in a child process that prints what it observes.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "capture_files.h"
#include "sketra_test.h"

using namespace sketra;
using namespace sketra_test;

namespace {

// What a start-up left: transparency settings, the window and the
// background after one clear.
void print_start_up_state() {
    // The -1 start values appear in none of the expected lines, so a query that wrote nothing
    // would show up as a mismatch.
    int x = -1, y = -1, w = -1, h = -1;
    SDL_GetWindowPosition(g_window, &x, &y);
    SDL_GetWindowSize(g_window, &w, &h);
    g_cls();
    // The centre is taken in drawable pixels, while the printed sizes are the window's. Channels
    // print as 0..255 integers: a background of 0.2, 0.4, 0.6 reads back as 51 102 153.
    Rgba bg = drawable_pixel(sketra_width / 2, sketra_height / 2);
    // The start-up tests compare this line literally, so a change of wording, spacing or field
    // order here has to be made in every expected output below as well.
    std::printf(
        "transparent %d, sizes %d %d, window '%s' %dx%d (units %dx%d) at (%d, %d), "
        "background %d %d %d\n",
        g_enable_transparent, TEMPORARY_TRIANGLE_BUFFER_SIZE, TRIANGLE_BUFFER_SIZE,
        SDL_GetWindowTitle(g_window), w, h, g_window_width, g_window_height, x, y, bg.r, bg.g,
        bg.b);
}

// Colours are compared as text so that one check covers all four channels and a failure shows both
// colours whole. Red becomes "(1, 0, 0, 1)". %g keeps six significant digits, so smaller
// differences do not count.
std::string colour_text(const G_COLOR& c) {
    char text[96];
    // Even at 13 characters for each number the text needs 60 plus the terminator, so 96 leaves
    // room to spare.
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", c.r, c.g, c.b, c.a);
    return text;
}

// ------------------------------------------------- the fixture's start-up

class InitTest : public SketraTest {};

// Nothing is cleared here, so the pixels checked are the ones the fixture left. An opaque start-up
// reports 0 for both triangle capacities.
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
    // Only the first element names std::pair; the element type of the list is deduced from it, and
    // the braced pairs that follow convert to that type.
    for (auto [px, py] : {std::pair{0, 0}, {last_x, 0}, {0, last_y}, {last_x, last_y}, {400, 300}})
        EXPECT_TRUE(window_pixel_is(px, py, background(), 0));
}

// These queries read the current context, so the test depends on the fixture having started the
// library. It draws nothing and changes no state.
TEST_F(InitTest, FixedOpenGLState) {
    GLint value = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    // With GL_LEQUAL a fragment at the same depth as the stored one still passes, so of two
    // coplanar shapes the later one shows. GL_LESS would keep the earlier one.
    EXPECT_EQ(value, GL_LEQUAL) << "depth function";
    // Together the two factors give source * alpha + destination * (1 - alpha), the usual mix for
    // translucent colours.
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA) << "blend source";
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA) << "blend destination";
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // Without this switch OpenGL ignores the gl_PointSize a vertex shader writes and uses the
    // fixed point size instead.
    EXPECT_TRUE(glIsEnabled(GL_PROGRAM_POINT_SIZE));

    // All four start at 0, so a context that rejects one of the queries fails the checks below
    // instead of passing on leftover values.
    GLint major = 0, minor = 0, profile = 0, flags = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    glGetIntegerv(GL_CONTEXT_FLAGS, &flags);
    // Major and minor are folded into one number so that a single comparison orders them: 3.3
    // gives 33 and passes, 4.1 gives 41 and passes, 3.2 gives 32 and fails.
    EXPECT_GE(major * 10 + minor, 33) << "OpenGL " << major << "." << minor;
    EXPECT_NE(profile & GL_CONTEXT_CORE_PROFILE_BIT, 0) << "core profile";
    EXPECT_NE(flags & GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT, 0) << "forward compatible";

    // SDL reports what the context really got, not what was requested. A driver may grant more
    // depth bits than asked for, hence a lower bound there and an exact value for double
    // buffering.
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

    // The count is checked as well as entry 0, because a correct first light alone would not
    // reveal that a second one had been switched on.
    G_LIGHTS_BLOCK block = read_lights();
    EXPECT_EQ(block.num_lights, 1);
    const G_LIGHT& light = block.lights[0];
    EXPECT_EQ(light.direction.x, 0.0f);
    EXPECT_EQ(light.direction.y, 0.0f);
    EXPECT_EQ(light.direction.z, 1.0f);
    EXPECT_EQ(light.power, 1.0f);

    EXPECT_EQ(g_current_scale_ptr, nullptr) << "no scale is current after start-up";
}

// Setting the colour must leave the pixels already drawn alone. The first check would fail if
// g_scr_color cleared at once, the ones after g_cls if the clear still used the old colour.
TEST_F(InitTest, BackgroundColourShowsAtTheNextClear) {
    g_scr_color(0.2f, 0.4f, 0.6f);
    EXPECT_TRUE(window_pixel_is(400, 300, background(), 0)) << "before the next g_cls";
    g_cls();
    const Rgba blue_grey = rgba(0.2f, 0.4f, 0.6f);
    EXPECT_TRUE(window_pixel_is(400, 300, blue_grey, 0));
    EXPECT_TRUE(window_pixel_is(0, 0, blue_grey, 0));
    EXPECT_TRUE(window_pixel_is(799, 599, blue_grey, 0));
    // g_scr_color takes no alpha, so the opaque value has to come from the library itself.
    EXPECT_EQ(window_pixel(400, 300).a, 255) << "the background is opaque";
    // Goes back to the start-up colour and clears, which shows that a second change works too and
    // leaves the window as the test found it.
    g_scr_color(0.95f, 0.95f, 0.95f);
    g_cls();
    EXPECT_TRUE(window_pixel_is(400, 300, background(), 0));
}

// ------------------------------------------------- other start-up forms

struct StartUpCase {
    // Becomes the last part of the test's name, so it has to be unique in the list and made of
    // letters, digits and underscores only.
    const char* name;
    const char* title;
    // The position and the flag as passed to g_init_core. The flag is an int rather than a bool
    // because a value such as 7 must come back unchanged.
    int width, height, x, y, transparent;
    float r, g, b;
    // The capacities as requested; those start-up settles on appear in the output text.
    int temporary_size, size;
    // Everything the child prints, in order: the messages about rejected capacities first, then
    // the line from print_start_up_state.
    std::string output;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failure would dump the parameter as raw bytes.
void PrintTo(const StartUpCase& c, std::ostream* os) { *os << c.name; }

// Derives from the plain GoogleTest class and not from SketraTest, so no start-up precedes the one
// under test; a second call would be ignored. GoogleTest also runs suites whose names end in
// DeathTest before the others.
class StartUpDeathTest : public ::testing::TestWithParam<StartUpCase> {};

TEST_P(StartUpDeathTest, ArgumentsReachTheWindowBackgroundAndCapacities) {
    const StartUpCase& c = GetParam();
    // The start-up and the state line run in the same child, so library messages and state end up
    // in one text whose order is checked too.
    EXPECT_CHILD_PRINTS(
        {
            g_init_core(c.title, c.width, c.height, c.x, c.y, c.transparent, c.r, c.g, c.b,
                        c.temporary_size, c.size);
            print_start_up_state();
        },
        c.output);
}

// When both capacities are rejected this line comes before BAD_SIZE, and the cases below join the
// two in that order.
const std::string BAD_TEMPORARY =
    "Invalid temporary_triangle_buffer_size passed in g_init_core; the default 1048576 is used.\n";
const std::string BAD_SIZE =
    "Invalid triangle_buffer_size passed in g_init_core; the default 1048576 is used.\n";

// For a transparent start-up, 0 silently selects 1048576 while a positive size is kept: 0 and 500
// give 1048576 and 500. Negative or too large sizes also give 1048576, but with one message each.
// An opaque start-up reports 0 and 0 and prints no message, whatever was passed. The smallest int
// is spelled -2147483647 - 1 because 2147483648 does not fit in an int before the minus is
// applied.
INSTANTIATE_TEST_SUITE_P(
    Init, StartUpDeathTest,
    ::testing::Values(
        StartUpCase{"PositionSizeAndBackground", "placed", 640, 480, 120, 80, 0, 0.2f, 0.4f, 0.6f,
                    0, 0,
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
        // Capacities whose run list could not be indexed were once reported
        // as exhausted memory.
        StartUpCase{"SizesBeyondTheLargestBecomeTheDefaultWithAMessage", "t", 320, 240, 0, 0, 1, 0,
                    0, 0, 2147483647, 1073741824,
                    BAD_TEMPORARY + BAD_SIZE +
                        "transparent 1, sizes 1048576 1048576, window 't' 320x240 (units "
                        "320x240) at (0, 0), background 0 0 0\n"},
        StartUpCase{"OpaqueIgnoresNegativeSizesSilently", "t", 320, 240, 0, 0, 0, 0, 0, 0, -5, -1,
                    "transparent 0, sizes 0 0, window 't' 320x240 (units 320x240) at (0, 0), "
                    "background 0 0 0\n"}),
    [](const ::testing::TestParamInfo<StartUpCase>& info) { return std::string(info.param.name); });

// The short form has to supply everything g_init_core takes besides title and size: position (0,
// 60), no transparency, and a background of 0.95, which reads back as 242 since 0.95 * 255 is
// 242.25.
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
    // Both entry points print this same line, so the two late calls below produce it twice.
    const std::string ignored = "g_init(_core) has already been called; this call is ignored\n";
    // The second call differs from the first in every argument. Had it stored even one before
    // being refused, the state line would show it, for example as "transparent 1" or "sizes 5 5".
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

// ------------------------------------------------------------ multisampling

// The two ways a child process starts: on the window system (the test's
// display) or headless on SDL's offscreen driver.
struct DisplayCase {
    const char* name;
    bool headless;
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

// Has to run in the child and before the library starts: the environment belongs to the whole
// process, and changing it in the parent would affect later tests. The window case leaves it as
// inherited.
void use_display(const DisplayCase& c) {
    if (!c.headless) return;
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SKETRA_HEADLESS", "1", 1);
}

// The line start-up prints when it has to lower the antialiasing level.
std::string lowered_level_line(int asked, int used) {
    // Repeats the library's wording exactly. Asked 4 and used 2 gives "antialiasing level 4 is not
    // available on this display; level 2 is used" after the prefix.
    return "g_init(_core): antialiasing level " + std::to_string(asked) +
           " is not available on this display; level " + std::to_string(used) + " is used\n";
}

// Starts the library at the highest antialiasing level; returns what
// start-up printed.
std::string start_at_level_four() {
    // The level is set before the start because the sample count is part of the window's pixel
    // format, fixed once the window and its context exist.
    return stdout_of([] {
        g_set_antialiasing(4);
        start_library();
    });
}

// The back buffer as the window shows it after the swap: resolved to one
// sample per pixel by a blit into a framebuffer of the test's own. Rows
// top-down, RGBA, as a Picture holds them.
std::vector<uint8_t> shown_pixels() {
    const int w = sketra_width, h = sketra_height;
    GLuint framebuffer = 0, renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenFramebuffers(1, &framebuffer);
    // Only the draw binding changes, so the window's framebuffer stays the source of the blit
    // below.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              renderbuffer);
    // The scissor test also cuts blits; left on, it could keep part of the picture from being
    // copied.
    glDisable(GL_SCISSOR_TEST);
    // Resolving a multisampled source requires both rectangles to have the same size, so this
    // copies one to one.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    std::vector<uint8_t> bottom_up(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    // The read buffer is a setting of each framebuffer, so the window's must be bound again before
    // GL_BACK is selected; a framebuffer object would reject GL_BACK.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
    std::vector<uint8_t> top_down(bottom_up.size());
    const size_t row = static_cast<size_t>(w) * 4;
    // OpenGL's first row is the bottom one. With h = 600, output row 0 is copied from row 599 and
    // output row 599 from row 0.
    for (int y = 0; y < h; ++y) std::copy_n(&bottom_up[(h - 1 - y) * row], row, &top_down[y * row]);
    return top_down;
}

// The children below return what went wrong ("" when all is well); the
// child prints it on standard error, where the parent shows it, and ends
// with status 1.
[[noreturn]] void end_child(const std::string& problems) {
    // Both paths end the process, as EXPECT_EXIT needs: a statement that returned would count as a
    // failure.
    std::fflush(stdout);
    if (problems.empty()) std::exit(0);
    std::fprintf(stderr, "%s\n", problems.c_str());
    std::exit(1);
}

// Software GL offers at most 4 samples per pixel: level 4 (16 samples)
// falls back to the highest level the display offers, says so in one line
// and runs with a multisampled context of that level.
std::string fall_back_from_level_four() {
    std::string printed = start_at_level_four();
    const int used = g_antialiasing_level;
    // If the display does offer level 4, nothing may be printed; otherwise exactly one line naming
    // the level in use is expected.
    std::string expected = used == 4 ? std::string() : lowered_level_line(4, used);
    GLint buffers = -1;
    GLint samples = -1;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
    glGetIntegerv(GL_SAMPLES, &samples);
    // Runs one empty frame, so that clearing and finishing are exercised on the multisampled
    // context too.
    g_cls();
    g_finish();
    std::string problems;
    // Problems are collected rather than returned at the first one, so a single run reports
    // everything that went wrong.
    if (printed != expected) problems += "printed '" + printed + "', expected '" + expected + "'; ";
    if (used < 1) problems += "the level fell to 0 on a display that offers multisampling; ";
    // Level n stands for 2 to the power n samples: level 2 needs at least 4, level 4 at least 16.
    // More is accepted, since a driver may round up.
    if (buffers != 1 || samples < (1 << used))
        problems += "level " + std::to_string(used) + " but " + std::to_string(buffers) +
                    " sample buffers with " + std::to_string(samples) + " samples";
    return problems;
}

// A slanted line drawn at the highest level shows smoothed (intermediate
// grey) pixels along its edges in the window; the saved frame shows the
// same pixels.
std::string save_a_smoothed_line(const std::string& path) {
    // The printed text is dropped here; fall_back_from_level_four checks it.
    start_at_level_four();
    // Maps 0..1 in both directions onto the whole window, so the line below runs from x = 80 to x
    // = 720 and rises 150 pixels. That gentle slope makes its edges cut through pixels.
    g_def_scale_2D(1, 0, 1, 0, 1, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    g_sel_scale(1);
    g_cls();
    g_line_width(1);
    g_line_color(0, 0, 0, 1);
    g_move_2D(0.1, 0.2);
    g_plot_2D(0.9, 0.45);
    draw_pending();
    // Read before the frame is finished, because the content of the back buffer is undefined after
    // a swap.
    std::vector<uint8_t> shown = shown_pixels();
    g_save_frame(path.c_str());
    g_finish();

    Picture saved = read_png(path);
    std::string problems;
    if (g_antialiasing_level < 1) problems += "no multisampling; ";
    ::testing::AssertionResult same = same_pixels(saved, shown, sketra_width, sketra_height);
    if (!same)
        problems +=
            std::string("the saved frame is not what the window shows: ") + same.message() + "; ";
    // Greys strictly between the line's black and the background.
    const int light = background().r;
    int intermediate = 0;
    // The bound i + 3 keeps the three channel reads inside the data and skips the loop for an
    // empty picture.
    for (size_t i = 0; i + 3 < saved.rgba.size(); i += 4) {
        int r = saved.rgba[i];
        // The margin of 10 leaves out near-black and near-background pixels: with a background of
        // 242, reds 11 to 231 count. Requiring three equal channels accepts only neutral greys.
        if (r > 10 && r < light - 10 && saved.rgba[i + 1] == r && saved.rgba[i + 2] == r)
            ++intermediate;
    }
    // The line runs 640 pixels across; each column holds at least one
    // partly covered pixel.
    constexpr int SMOOTHED_AT_LEAST = 300;
    if (intermediate < SMOOTHED_AT_LEAST)
        problems += "only " + std::to_string(intermediate) + " smoothed pixels in the saved frame";
    return problems;
}

class MultisamplingDeathTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(MultisamplingDeathTest, UnavailableLevelFallsBackWithOneLine) {
    const DisplayCase& c = GetParam();
    // The display is chosen inside the child, ahead of the start-up; exit status 0 tells the
    // parent that no problem was found.
    EXPECT_EXIT(
        {
            use_display(c);
            end_child(fall_back_from_level_four());
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_P(MultisamplingDeathTest, SavedFrameShowsTheSmoothedPicture) {
    const DisplayCase& c = GetParam();
    // The parent creates the folder and removes it after the child has ended; the child leaves
    // through std::exit, which does not unwind back to this scope.
    ScratchFolder folder;
    std::string path = folder.file("smooth.png");
    EXPECT_EXIT(
        {
            use_display(c);
            end_child(save_a_smoothed_line(path));
        },
        ::testing::ExitedWithCode(0), "");
    folder.remove();
}

INSTANTIATE_TEST_SUITE_P(Init, MultisamplingDeathTest,
                         ::testing::Values(DisplayCase{"Window", false},
                                           DisplayCase{"Headless", true}),
                         [](const ::testing::TestParamInfo<DisplayCase>& info) {
                             // Names the instances Window and Headless in place of 0 and 1, so one
                             // display can be picked with a test filter.
                             return std::string(info.param.name);
                         });

}  // namespace
