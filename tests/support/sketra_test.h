// Test support: the library started once per test process, pixel and
// uniform-buffer read-back, event injection and child-process helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "sketra_internal.h"

namespace sketra_test {

constexpr int WINDOW_WIDTH = 800;
constexpr int WINDOW_HEIGHT = 600;

// Starts the library in this process once: an 800 x 600 window titled
// "sketra test" with the default background. Later calls do nothing.
void start_library();

// The private HOME of this test process, with Library/Fonts holding the
// default font, and the font file it links to.
const std::string& private_home();
const char* font_file();

// ---------------------------------------------------------------- pixels

struct Rgba {
    int r, g, b, a;
};
bool operator==(const Rgba& x, const Rgba& y);
std::ostream& operator<<(std::ostream& os, const Rgba& c);

// A colour given in 0..1 floats, as the framebuffer stores it (rounded).
Rgba rgba(float r, float g, float b, float a = 1.0f);

// Reads the back buffer at a drawable pixel counted from the top-left
// corner, or at a point in window units (scaled by g_screen_scale_factor).
Rgba drawable_pixel(int px, int py);
Rgba window_pixel(double x, double y);

// Reads a whole rectangle of drawable pixels (top-left origin), row by row.
std::vector<Rgba> drawable_region(int px, int py, int width, int height);

// Every channel of `actual` within `tolerance` of `expected`: color_within
// for loops over many pixels, color_near (which names both colours when it
// fails) for assertions.
bool color_within(const Rgba& actual, const Rgba& expected, int tolerance);
::testing::AssertionResult color_near(const Rgba& actual, const Rgba& expected, int tolerance = 2);
// The pixel at window point (x, y) has colour `expected` (within tolerance);
// the failure message names the point and both colours.
::testing::AssertionResult window_pixel_is(double x, double y, const Rgba& expected,
                                           int tolerance = 2);

// Counts drawable pixels in a rectangle (top-left origin) whose colour is
// within `tolerance` of `colour`.
int count_pixels(int px, int py, int width, int height, const Rgba& colour, int tolerance = 2);

// The background after g_init: (0.95, 0.95, 0.95).
Rgba background();

// --------------------------------------------------------- uniform blocks

std::vector<uint8_t> read_uniform_buffer(unsigned index, size_t size);
G_MATRICES_BLOCK read_matrices();
G_LIGHTS_BLOCK read_lights();

// ---------------------------------------------------------------- events

void push_key(SDL_Scancode scancode, SDL_Keycode keycode, bool down);
// The pointer events below carry this mouse id.
constexpr Uint32 SYNTHETIC_MOUSE_ID = 0x5E7A;
// While on, mouse motion, button and wheel events that the push functions
// did not make are dropped as they arrive, so that the real pointer passing
// over the test window (other tests' windows opening and closing under it)
// cannot add events of its own.
void ignore_real_pointer(bool on);
// A button event at SDL point (x, y); `clicks` is SDL's click count (2 for
// the second press of a double click).
void push_mouse_button(uint8_t button, bool down, int x, int y, int clicks = 1);
// Pointer motion to SDL point (x, y).
void push_mouse_motion(int x, int y);
// `steps` wheel steps away from the user; `flipped` reports them as a
// platform with natural scrolling does (negated, with the flipped flag).
void push_wheel(int steps, bool flipped = false);
void push_quit();
void push_resize(int width, int height);
// Sets the real window size and waits (bounded) until the drawable has it;
// the library is not told.
void set_window_size_and_wait(int width, int height);
// Resizes the real window, waits until SDL reports the new size and swaps
// once so that the back buffer takes that size (its contents are undefined).
void resize_window(int width, int height);
// Puts the window at screen scale factor `factor` (1 or 2: the 800 x 600
// window units on a drawable of that many times the pixels) and waits
// (bounded) until the back buffer has the drawable's size: the X server may
// take the new size after the swaps that resize_window makes. Clears the
// frame. False, with a failure, if the factor differs or the back buffer
// never shows the start-up background in its top-right pixel.
bool set_screen_factor(int factor);
// Runs `draw` at screen scale factor 1, then at 2, each run traced with
// "factor 1" or "factor 2"; stops if a factor cannot be set.
void at_screen_factors_1_and_2(const std::function<void()>& draw);
// An empty event queue and idle keys, with no wheel steps or clicks left
// for the next poll, and from now on the real pointer's events dropped
// (ignore_real_pointer): where a test that drives the pointer with the push
// functions starts from.
void reset_input_for_synthetic_pointer();

// ------------------------------------------------------- child processes

// Sends everything written to standard output to standard error, so that a
// death test can match messages the library prints on standard output.
void redirect_stdout_to_stderr();

// A regular expression matching `text` literally.
std::string escape_regex(const std::string& text);
// A regular expression matching a captured output that is exactly `text`.
std::string exactly(const std::string& text);

// Puts back what tests change, so that every test of a process starts as
// if the library had just been started: batches drawn, no current scale
// (clipping on), the pen at the origin, an 800 x 600 window at screen scale factor 1, the start-up
// attributes, lights, text colour and size, background and input states.
// Does nothing before the library is started; the font and the scale
// table's entries are left as they are.
void restore_start_up_state();

// True in the first test of this process (a death-test child runs only
// one): the library's state is the start-up state itself.
bool library_fresh();
// Called by the entry point as each test starts.
void note_test_start();
// The last Escape press, quit request or window close SDL queued since
// the library started, with its time and the test it came in ("" if none):
// what a library exit outside a death test most likely answered.
const char* last_ending_event();

// Fixture for tests that draw: starts the library, puts back the start-up
// state an earlier test of the process may have changed, and clears the
// frame.
class SketraTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_library(); }
    void SetUp() override {
        restore_start_up_state();
        g_cls();
    }
};

// What `call` prints on standard output, run in this process (for messages
// that leave the process running; exits need a child process).
std::string stdout_of(const std::function<void()>& call);

// A call given bad input and the one line it must print; `with_scale`: made
// with scale 0 selected, else with no current scale.
struct BadInputCase {
    const char* name;
    bool with_scale;
    std::function<void()> call;
    std::string message;
};
// Makes each call, traced by its name, from the start-up state
// (restore_start_up_state, a cleared frame, then scale 0 selected if it
// asks), and expects its message on standard output and the batches of
// lines and triangles still empty.
void expect_bad_calls_draw_nothing(const std::vector<BadInputCase>& calls);

}  // namespace sketra_test

// A death test whose statement's standard output is matched too.
#define EXPECT_EXIT_STDOUT(statement, predicate, regex) \
    EXPECT_EXIT(                                        \
        {                                               \
            ::sketra_test::redirect_stdout_to_stderr(); \
            statement;                                  \
        },                                              \
        predicate, regex)

// Runs `statement` (expectations included) in a fresh child process whose
// library has just been started, so that it sees the start-up state rather
// than what earlier tests of this process left; the child's failures are
// shown in the parent's.
#define EXPECT_IN_FRESH_PROCESS(statement)                    \
    EXPECT_EXIT_STDOUT(                                       \
        {                                                     \
            ::sketra_test::start_library();                   \
            statement;                                        \
            std::exit(::testing::Test::HasFailure() ? 1 : 0); \
        },                                                    \
        ::testing::ExitedWithCode(0), "")

// Runs `statement` in a fresh child process, then ends it with status 0;
// what it prints on standard output must be exactly `expected`.
#define EXPECT_CHILD_PRINTS(statement, expected) \
    EXPECT_EXIT_STDOUT(                          \
        {                                        \
            statement;                           \
            std::exit(0);                        \
        },                                       \
        ::testing::ExitedWithCode(0), ::sketra_test::exactly(expected))
