// The window and its display metrics, resizes, the two pre-start-up options,
// start-up failures, the event pump's quit paths and the waits of g_sleep.
// Tests that need a fresh, unstarted library run in a child process and
// print what they observe; the parent matches that output exactly.
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>

#include "sketra_test.h"

using namespace sketra;
using namespace sketra_test;

namespace {

// active_keys() prints codes in decimal, so 'a' appears as 97 and 'b' as 98 in the expected
// strings below. There "97=1 98=3 " means a was newly pressed and b was already down before the
// poll.
constexpr int KEY_A = 'a';
constexpr int KEY_B = 'b';
constexpr const char* TITLE = "sketra wrapper test";

// Reads the two stored option values directly. Called last in a child, it puts this line after any
// messages the calls printed, so a single exact match checks both the messages and their effect.
void print_options() {
    std::printf("level=%d highdpi=%d\n", g_antialiasing_level, g_highdpi_enabled ? 1 : 0);
}

// Packs all six values into one string, so a failed comparison shows the whole state at once. %g
// drops trailing zeros, so a factor of 1.0 prints as 1 and 1.5 as 1.5.
std::string metrics() {
    char text[160];
    std::snprintf(text, sizeof text, "window %dx%d, drawable %dx%d, screen factor %g, retina %g",
                  g_window_width, g_window_height, sketra_width, sketra_height,
                  g_screen_scale_factor, g_retina_scale_factor);
    return text;
}

// Only the drawable and the factor are parameters. The window size and the retina factor are fixed
// at their start values, so every comparison also checks that a resize left those alone.
std::string expected_metrics(int drawable_width, int drawable_height, float factor) {
    char text[160];
    // This format must stay identical to the one in metrics(), because the two strings are
    // compared character by character.
    std::snprintf(text, sizeof text, "window %dx%d, drawable %dx%d, screen factor %g, retina %g",
                  WINDOW_WIDTH, WINDOW_HEIGHT, drawable_width, drawable_height, factor, 1.0);
    return text;
}

// Changes the real window size and waits until the drawable has it, then
// drops every queued event, so that only an event the test pushes itself
// can tell the library about the new size.
void resize_unnoticed(int width, int height) {
    set_window_size_and_wait(width, height);
    // Flushing removes only what is already queued. Pumping first brings in events the window
    // system still holds, which could otherwise show up later in the test as a genuine resize.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

// Empties the event queue before clearing the key table, so that nothing left over from one test
// can alter the states that the next one reads.
void reset_input() {
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int key = 0; key < G_KEY_CODE_COUNT; ++key) g_keyboard_func(key, G_NONE);
}

// Every key code whose state is not G_NONE, as "code=state ...".
std::string active_keys() {
    std::string out;
    for (int key = 0; key < G_KEY_CODE_COUNT; ++key) {
        int state = g_key_state(key);
        if (state != G_NONE) out += std::to_string(key) + "=" + std::to_string(state) + " ";
    }
    return out;
}

// Queues a hand-made event that carries the real window's id but does not change the window
// itself. SDL copies the event into its queue, so the local variable may go out of scope on
// return.
void push_window_event(Uint8 kind, int width, int height) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.data1 = width;
    event.window.data2 = height;
    event.window.windowID = SDL_GetWindowID(g_window);
    SDL_PushEvent(&event);
}

// Gives each test an empty queue and a cleared key table. The base SetUp must run first, since the
// reset already uses SDL and the library.
class WrapperTest : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        reset_input();
    }
    void TearDown() override {
        // Later tests in the same process expect the start-up size.
        if (sketra_width != WINDOW_WIDTH || sketra_height != WINDOW_HEIGHT)
            resize_window(WINDOW_WIDTH, WINDOW_HEIGHT);
        // Comes after the resize back to the start size, so that events caused by that resize are
        // dropped as well.
        reset_input();
    }
};

// ------------------------------------------------------ display metrics

TEST_F(WrapperTest, MetricsAtStartUp) {
    EXPECT_EQ(metrics(), expected_metrics(800, 600, 1.0f));
    int w = 0, h = 0;
    SDL_GetWindowSize(g_window, &w, &h);
    EXPECT_EQ(w, WINDOW_WIDTH);
    EXPECT_EQ(h, WINDOW_HEIGHT);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), g_context);
}

// The expected factor is min(width / 800, height / 600), written out by hand so that the test does
// not repeat the library's own calculation.
struct ResizeCase {
    const char* name;
    int width, height;
    float factor;
};

// GoogleTest finds this overload through the argument's type and uses it to print the parameter.
// Without it, a failure would show the struct's raw bytes.
void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

class RealResizeTest : public WrapperTest, public ::testing::WithParamInterface<ResizeCase> {};

// The factor is the smaller of the two ratios; the window size in units and
// the retina factor keep their start values.
TEST_P(RealResizeTest, FactorIsTheSmallerRatio) {
    const ResizeCase& c = GetParam();
    resize_window(c.width, c.height);
    EXPECT_EQ(metrics(), expected_metrics(c.width, c.height, c.factor));
}

INSTANTIATE_TEST_SUITE_P(Wrapper, RealResizeTest,
                         ::testing::Values(ResizeCase{"DoubleBothWays", 1600, 1200, 2.0f},
                                           ResizeCase{"WiderOnly", 1000, 600, 1.0f},
                                           ResizeCase{"DoubleWidthOnly", 1600, 600, 1.0f},
                                           ResizeCase{"Half", 400, 300, 0.5f},
                                           ResizeCase{"TallerNarrowerRatio", 1200, 1200, 1.5f},
                                           ResizeCase{"BackToStart", 800, 600, 1.0f}),
                         [](const ::testing::TestParamInfo<ResizeCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and requires them to be unique within the suite, so every new
                             // case needs a name of that form.
                             return std::string(info.param.name);
                         });

// A resize reaches the metrics only through an event that the pump or a
// wait handles.
struct PumpCase {
    const char* name;
    void (*handle)();
};

void PrintTo(const PumpCase& c, std::ostream* os) { *os << c.name; }

class ResizeEventTest : public WrapperTest, public ::testing::WithParamInterface<PumpCase> {};

TEST_P(ResizeEventTest, ResizedEventUpdatesTheFactor) {
    resize_unnoticed(1600, 1200);
    // Establishes that the library still holds the old metrics although the drawable has already
    // changed. Without this check the test could pass even if the event had no effect.
    ASSERT_EQ(metrics(), expected_metrics(800, 600, 1.0f)) << "changed before any event";
    push_window_event(SDL_WINDOWEVENT_RESIZED, 1600, 1200);
    GetParam().handle();
    EXPECT_EQ(metrics(), expected_metrics(1600, 1200, 2.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Wrapper, ResizeEventTest,
    ::testing::Values(PumpCase{"PollEvents", [] { g_poll_events(); }},
                      PumpCase{"SleepZero", [] { g_sleep(0.0); }},
                      PumpCase{"SleepPositive", [] { g_sleep(0.01); }},
                      PumpCase{"SleepUntilRelease",
                               [] {
                                   // A negative sleep returns only at a release, so this case
                                   // queues one itself. It lands behind the resize event, which
                                   // the wait therefore handles before it ends.
                                   push_key(SDL_SCANCODE_A, SDLK_a, false);
                                   g_sleep(-1.0);
                               }},
                      PumpCase{"Finish", [] { g_finish(); }}),
    [](const ::testing::TestParamInfo<PumpCase>& info) { return std::string(info.param.name); });

// SIZE_CHANGED carries the same new dimensions as RESIZED would, yet it must be ignored too. The
// drawable really is 1600x1200 here, so a library that re-read the size on one of these events
// would be caught.
TEST_F(WrapperTest, OtherWindowEventsLeaveTheMetrics) {
    resize_unnoticed(1600, 1200);
    push_window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 1600, 1200);
    push_window_event(SDL_WINDOWEVENT_EXPOSED, 0, 0);
    push_window_event(SDL_WINDOWEVENT_MOVED, 10, 10);
    g_poll_events();
    EXPECT_EQ(metrics(), expected_metrics(800, 600, 1.0f));
}

TEST_F(WrapperTest, ClickAfterResizeIsInStartUpWindowUnits) {
    resize_window(1600, 1200);
    // At 1600x1200 the factor is 2, so the click at (800, 600) must be reported as (400, 300).
    push_mouse_button(SDL_BUTTON_LEFT, true, 800, 600);
    g_poll_events();
    // Starting at -1 makes an output that was never written fail the comparisons below.
    int x = -1, y = -1;
    EXPECT_EQ(g_input_state(1, &x, &y), G_DOWN);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
}

// ------------------------------------------------ pre-start-up options

struct OptionCase {
    const char* name;
    void (*calls)();
    std::string output;  // what the calls print, then "level=.. highdpi=.."
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

// Built on the plain parameter fixture and not on WrapperTest, because these cases need a library
// that has not been started. A case that wants it running calls g_init in its own child.
class OptionsDeathTest : public ::testing::TestWithParam<OptionCase> {};

// These texts are compared exactly, including the line breaks. The table wraps the first operand
// in std::string because two character pointers cannot be joined with +.
const char* const PLACEMENT_AA = "g_set_antialiasing must be called before g_init(_core)\n";
const char* const PLACEMENT_HIGHDPI = "g_enable_highdpi must be called before g_init(_core)\n";
const char* const INVALID_AA =
    "Invalid argument passed in g_set_antialiasing.\n"
    "Valid values are 0 (no antialiasing), 1, 2, 3 and 4.\n";

TEST_P(OptionsDeathTest, MessagesAndStoredValues) {
    const OptionCase& c = GetParam();
    EXPECT_CHILD_PRINTS(
        {
            c.calls();
            print_options();
        },
        c.output);
}

INSTANTIATE_TEST_SUITE_P(
    Wrapper, OptionsDeathTest,
    ::testing::Values(
        OptionCase{"NothingSet", [] {}, "level=0 highdpi=0\n"},
        OptionCase{"EveryValidLevelIsStoredSilently",
                   [] {
                       // Only the last level, 2, shows in the stored value. The other four matter
                       // because a message for any of them would add text to the output.
                       for (int level : {4, 0, 3, 1, 2}) g_set_antialiasing(level);
                   },
                   "level=2 highdpi=0\n"},
        OptionCase{"LevelFiveIsRefused",
                   [] {
                       g_set_antialiasing(3);
                       // The refused 5 must leave the earlier 3 in place, neither clamping it to 4
                       // nor resetting it to 0.
                       g_set_antialiasing(5);
                   },
                   std::string(INVALID_AA) + "level=3 highdpi=0\n"},
        OptionCase{"NegativeLevelIsRefused", [] { g_set_antialiasing(-1); },
                   std::string(INVALID_AA) + "level=0 highdpi=0\n"},
        OptionCase{"HighDensityBeforeStartUp", [] { g_enable_highdpi(); }, "level=0 highdpi=1\n"},
        OptionCase{"AfterStartUpBothPrintOneLine",
                   [] {
                       g_init(TITLE, WINDOW_WIDTH, WINDOW_HEIGHT);
                       g_set_antialiasing(1);
                       g_enable_highdpi();
                   },
                   std::string(PLACEMENT_AA) + PLACEMENT_HIGHDPI + "level=0 highdpi=0\n"},
        OptionCase{"AfterStartUpAnInvalidLevelGetsOnlyThePlacementLine",
                   [] {
                       g_set_antialiasing(2);
                       g_init(TITLE, WINDOW_WIDTH, WINDOW_HEIGHT);
                       // 9 is wrong on two counts, being out of range and too late. Only the
                       // placement line is expected, so the start-up check has to come before the
                       // range check, and the stored 2 must survive.
                       g_set_antialiasing(9);
                   },
                   std::string(PLACEMENT_AA) + "level=2 highdpi=0\n"},
        OptionCase{"SdlVideoStartedElsewhereCountsAsStarted",
                   [] {
                       // Starts SDL's video part without g_init. The options must still be
                       // refused, so the check has to depend on SDL's state and not on a flag that
                       // only g_init sets.
                       SDL_Init(SDL_INIT_VIDEO);
                       g_set_antialiasing(1);
                       g_enable_highdpi();
                   },
                   std::string(PLACEMENT_AA) + PLACEMENT_HIGHDPI + "level=0 highdpi=0\n"}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST(WrapperDeathTest, AntialiasingAsksForMultisampling) {
    // Levels 1 and 2 are the ones this virtual display can always give;
    // the context may round the sample count up.
    EXPECT_CHILD_PRINTS(
        {
            g_set_antialiasing(2);
            g_init(TITLE, WINDOW_WIDTH, WINDOW_HEIGHT);
            GLint buffers = 0;
            GLint samples = 0;
            glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
            glGetIntegerv(GL_SAMPLES, &samples);
            std::printf("sample buffers %d, at least 4 samples: %d\n", buffers, samples >= 4);
        },
        "sample buffers 1, at least 4 samples: 1\n");
    // Without an option call the level stays 0 and no multisampling may be present. The counts
    // start at -1 so that a query that wrote nothing cannot pass for a genuine 0.
    EXPECT_CHILD_PRINTS(
        {
            g_init(TITLE, WINDOW_WIDTH, WINDOW_HEIGHT);
            GLint buffers = -1;
            GLint samples = -1;
            glGetIntegerv(GL_SAMPLE_BUFFERS, &buffers);
            glGetIntegerv(GL_SAMPLES, &samples);
            std::printf("sample buffers %d, samples %d\n", buffers, samples);
        },
        "sample buffers 0, samples 0\n");
}

// ------------------------------------------------------- window kinds

struct WindowCase {
    const char* name;
    const char* title;
    bool highdpi;
    const char* report;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class WindowKindDeathTest : public ::testing::TestWithParam<WindowCase> {};

// Opens a 640x480 window, unlike the 800x600 used elsewhere, which shows that the metrics follow
// the arguments of g_init. The expected lines are written in full because expected_metrics() only
// knows the usual window size.
TEST_P(WindowKindDeathTest, FlagsTitleAndMetrics) {
    const WindowCase& c = GetParam();
    EXPECT_CHILD_PRINTS(
        {
            if (c.highdpi) g_enable_highdpi();
            g_init(c.title, 640, 480);
            Uint32 flags = SDL_GetWindowFlags(g_window);
            std::printf("title '%s' shown %d hidden %d resizable %d highdpi %d, %s\n",
                        SDL_GetWindowTitle(g_window), (flags & SDL_WINDOW_SHOWN) != 0,
                        (flags & SDL_WINDOW_HIDDEN) != 0, (flags & SDL_WINDOW_RESIZABLE) != 0,
                        (flags & SDL_WINDOW_ALLOW_HIGHDPI) != 0, metrics().c_str());
        },
        c.report);
}

// The last case requests high density and still expects the flag to be off, because a null title
// takes precedence over the option. SDL reports the missing title as an empty string.
INSTANTIATE_TEST_SUITE_P(
    Wrapper, WindowKindDeathTest,
    ::testing::Values(
        WindowCase{"TitledIsShownAndResizable", "plot", false,
                   "title 'plot' shown 1 hidden 0 resizable 1 highdpi 0, window 640x480, "
                   "drawable 640x480, screen factor 1, retina 1\n"},
        WindowCase{"TitledWithHighDensity", "plot", true,
                   "title 'plot' shown 1 hidden 0 resizable 1 highdpi 1, window 640x480, "
                   "drawable 640x480, screen factor 1, retina 1\n"},
        WindowCase{"NullTitleIsHiddenFixedAndNeverHighDensity", nullptr, true,
                   "title '' shown 0 hidden 1 resizable 0 highdpi 0, window 640x480, "
                   "drawable 640x480, screen factor 1, retina 1\n"}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------- start-up failures

struct FailureCase {
    const char* name;
    const char* variable;  // set in the child before start-up
    const char* value;
    const char* what;  // the failing step the message names
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class StartUpFailureDeathTest : public ::testing::TestWithParam<FailureCase> {};

// One line naming the failing step with SDL's reason, then status 1.
TEST_P(StartUpFailureDeathTest, OneLineOnStandardErrorAndStatusOne) {
    const FailureCase& c = GetParam();
    // The variables are set inside the child, which leaves the parent's environment untouched, and
    // before g_init, which has to see them. Should start-up succeed after all, the child prints
    // "started" and exits with 0, failing both the status and the pattern.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv(c.variable, c.value, 1);
            g_init(TITLE, WINDOW_WIDTH, WINDOW_HEIGHT);
            std::fputs("started\n", stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1),
        "^" + escape_regex(std::string("SKETRA: ") + c.what + " failed: ") + "[^\n]+\n$");
}

// The cases fail at successively later steps: connecting to the display, creating the window,
// which needs the OpenGL library, and creating the context, where 3.1 is too low for the 3.3 core
// profile. The parentheses in the last step name are why the pattern is escaped.
INSTANTIATE_TEST_SUITE_P(
    Wrapper, StartUpFailureDeathTest,
    ::testing::Values(
        FailureCase{"NoDisplay", "DISPLAY", ":4242", "SDL_Init"},
        FailureCase{"NoOpenGLLibrary", "SDL_OPENGL_LIBRARY", "/nonexistent/libGL.so.1",
                    "SDL_CreateWindow"},
        FailureCase{"NoCoreContext", "MESA_GL_VERSION_OVERRIDE", "3.1",
                    "SDL_GL_CreateContext (OpenGL 3.3 core)"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------ quitting paths

// Printed when the child's process ends: shows that nothing queued behind
// the quitting event was handled.
void report_at_exit() {
    // Writes to standard error because that is the stream EXPECT_EXIT matches. Exit handlers run
    // in reverse order of registration, so this one runs before those registered earlier, and a
    // video value of 0 means SDL was closed before the process began to exit.
    std::fprintf(stderr, "at exit: key a %d, click (%d, %d), SDL video %d\n", g_key_state(KEY_A),
                 click_pos[0], click_pos[1], SDL_WasInit(SDL_INIT_VIDEO) != 0);
}

// Expects no state for key a and a click position still at (0, 0). That relies on click_pos being
// zero when the child starts.
const char* const CLEAN_EXIT = "at exit: key a 0, click (0, 0), SDL video 0\n";

// Keeps the quitting event apart from the call that handles it, so the same events can be tried
// against every way of pumping.
struct QuitCase {
    const char* name;
    void (*push_quitting_event)();
    void (*handle)();
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class QuitDeathTest : public WrapperTest, public ::testing::WithParamInterface<QuitCase> {};

// The key press, click and release behind the quitting event act as markers: had any been handled,
// the exit report would differ. If the handler came back instead of ending the process, the extra
// "returned" line would break the match.
TEST_P(QuitDeathTest, EndsWithStatusZeroBeforeLaterEvents) {
    const QuitCase& c = GetParam();
    EXPECT_EXIT(
        {
            std::atexit(report_at_exit);
            c.push_quitting_event();
            push_key(SDL_SCANCODE_A, SDLK_a, true);
            push_mouse_button(SDL_BUTTON_LEFT, true, 5, 6);
            push_mouse_button(SDL_BUTTON_LEFT, false, 5, 6);
            c.handle();
            std::fputs("returned\n", stderr);
        },
        ::testing::ExitedWithCode(0), exactly(CLEAN_EXIT));
}

void push_escape_press() { push_key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true); }

// Built by hand in order to set the repeat field. It stands for a held Escape key, whose automatic
// repeats must quit just like the first press.
void push_escape_repeat() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = 1;
    event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    event.key.keysym.sym = SDLK_ESCAPE;
    event.key.windowID = SDL_GetWindowID(g_window);
    SDL_PushEvent(&event);
}

// The table needs functions without parameters, so each wrapper fixes the sleep argument: zero for
// one poll, positive for a timed wait, negative for a wait until release.
void poll() { g_poll_events(); }
void sleep_zero() { g_sleep(0.0); }
void sleep_short() { g_sleep(0.05); }
void sleep_until_release() { g_sleep(-1.0); }
void finish() { g_finish(); }

// Escape and the quit request are each tried with all five handlers. The repeated Escape is tried
// with the poll alone.
INSTANTIATE_TEST_SUITE_P(
    Wrapper, QuitDeathTest,
    ::testing::Values(QuitCase{"EscapeInPoll", push_escape_press, poll},
                      QuitCase{"EscapeInSleepZero", push_escape_press, sleep_zero},
                      QuitCase{"EscapeInPositiveSleep", push_escape_press, sleep_short},
                      QuitCase{"EscapeInReleaseWait", push_escape_press, sleep_until_release},
                      QuitCase{"EscapeInFinish", push_escape_press, finish},
                      QuitCase{"EscapeRepeatInPoll", push_escape_repeat, poll},
                      QuitCase{"QuitRequestInPoll", push_quit, poll},
                      QuitCase{"QuitRequestInSleepZero", push_quit, sleep_zero},
                      QuitCase{"QuitRequestInPositiveSleep", push_quit, sleep_short},
                      QuitCase{"QuitRequestInReleaseWait", push_quit, sleep_until_release},
                      QuitCase{"QuitRequestInFinish", push_quit, finish}),
    [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

// Only a press of Escape quits. Its release is an ordinary key event, recorded under code 27 with
// state 2.
TEST_F(WrapperTest, EscapeReleaseAloneIsRecorded) {
    push_key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false);
    g_poll_events();
    EXPECT_EQ(active_keys(), "27=2 ");
}

// The report is registered after g_init, so it runs before any exit handler that start-up
// registered. It therefore shows whether g_quit itself closed SDL. The expected text covers both
// standard output, where "quitting" goes, and standard error.
TEST(WrapperDeathTest, QuitReleasesSdlAndEndsWithStatusZero) {
    EXPECT_EXIT_STDOUT(
        {
            g_init(TITLE, WINDOW_WIDTH, WINDOW_HEIGHT);
            std::atexit(report_at_exit);
            std::puts("quitting");
            g_quit();
        },
        ::testing::ExitedWithCode(0), exactly(std::string("quitting\n") + CLEAN_EXIT));
}

// ------------------------------------------------------------- waits

// Waits are checked from above too: generously for a busy machine, but far
// below a wait in wrong units.
constexpr Uint32 SLEEP_SLACK_MS = 1000;

TEST_F(WrapperTest, SleepZeroIsOnePoll) {
    // Key b starts as already down, which makes the poll visible: it moves b from state 1 to 3,
    // while the newly queued press of a is recorded as 1.
    g_keyboard_func(KEY_B, G_DOWN);
    push_key(SDL_SCANCODE_A, SDLK_a, true);
    const Uint32 before = SDL_GetTicks();
    g_sleep(0.0);
    EXPECT_LE(SDL_GetTicks() - before, SLEEP_SLACK_MS) << "a zero wait does not wait";
    EXPECT_EQ(active_keys(), "97=1 98=3 ");
}

// min_ticks is the wait cut to whole milliseconds plus one, because the counter must have gone
// past the deadline and not just reached it.
struct PositiveSleepCase {
    const char* name;
    double seconds;
    Uint32 min_ticks;  // the deadline in whole milliseconds, plus one
};

void PrintTo(const PositiveSleepCase& c, std::ostream* os) { *os << c.name; }

class PositiveSleepTest : public WrapperTest,
                          public ::testing::WithParamInterface<PositiveSleepCase> {};

// The wait truncates to whole milliseconds and returns only once the tick
// counter has passed the deadline, then polls once.
TEST_P(PositiveSleepTest, ReturnsOnceTheTickCounterPassesTheDeadline) {
    const PositiveSleepCase& c = GetParam();
    g_keyboard_func(KEY_B, G_DOWN);
    const Uint32 before = SDL_GetTicks();
    g_sleep(c.seconds);
    // Both values are unsigned, so the difference stays correct even if the tick counter wraps to
    // zero during the wait.
    const Uint32 waited = SDL_GetTicks() - before;
    EXPECT_GE(waited, c.min_ticks);
    // Generous for a busy machine, but far below a wait in wrong units.
    EXPECT_LE(waited, c.min_ticks + SLEEP_SLACK_MS);
    EXPECT_EQ(active_keys(), "98=3 ") << "the final poll advances the states";
}

// Worked through, 0.02 s is 20 ms and so at least 21 ticks, and 0.001 s is 1 ms and so 2. Both
// 0.0004 s and 1e-300 s are cut to 0 ms but still wait for the next tick, unlike a sleep of
// exactly zero.
INSTANTIATE_TEST_SUITE_P(
    Wrapper, PositiveSleepTest,
    ::testing::Values(PositiveSleepCase{"TwentyMilliseconds", 0.02, 21},
                      PositiveSleepCase{"OneMillisecond", 0.001, 2},
                      PositiveSleepCase{"TruncatedToZero", 0.0004, 1},
                      PositiveSleepCase{"Tiniest", 1e-300, 1}),
    [](const ::testing::TestParamInfo<PositiveSleepCase>& info) {
        return std::string(info.param.name);
    });

// Input taken from the queue during the wait is dropped; the final poll
// still advances the states. A key pressed during the wait and released
// later reads as a release. (Which queued events a wait of a millisecond
// or less takes depends on when the tick counter moves, so this uses a
// wait long enough to drain the queue on a busy machine.)
TEST_F(WrapperTest, PositiveSleepConsumesInputThenPollsOnce) {
    // Plants a known click position, (11, 22), that a recorded click at (300, 200) would
    // overwrite. The next line clears the state this leaves under code 3, which active_keys()
    // would otherwise list.
    g_mouse_func(3, G_UP, 11, 22);
    g_keyboard_func(3, G_NONE);
    g_keyboard_func(KEY_B, G_DOWN);
    push_key(SDL_SCANCODE_A, SDLK_a, true);
    push_mouse_button(SDL_BUTTON_LEFT, true, 300, 200);
    const Uint32 before = SDL_GetTicks();
    g_sleep(0.2);
    const Uint32 waited = SDL_GetTicks() - before;
    EXPECT_GE(waited, 200u);
    EXPECT_LE(waited, 200u + SLEEP_SLACK_MS);
    EXPECT_EQ(active_keys(), "98=3 ");
    EXPECT_EQ(click_pos[0], 11);
    EXPECT_EQ(click_pos[1], 22);
    // The press was swallowed by the sleep, so this release arrives for a key the library never
    // saw go down. It must still be recorded, as 97=2.
    push_key(SDL_SCANCODE_A, SDLK_a, false);
    g_poll_events();
    EXPECT_EQ(active_keys(), "97=2 98=3 ");
}

// Pairs a wait argument with the kind of release that ends the wait, since a key and a mouse
// button must both work.
struct ReleaseWaitCase {
    const char* name;
    double seconds;
    bool mouse;  // ended by a mouse-button release instead of a key release
};

void PrintTo(const ReleaseWaitCase& c, std::ostream* os) { *os << c.name; }

class ReleaseWaitTest : public WrapperTest, public ::testing::WithParamInterface<ReleaseWaitCase> {
};

// The wait passes over presses, returns at the first release without
// recording it or advancing any state, and leaves later events queued.
TEST_P(ReleaseWaitTest, ReturnsAtTheFirstRelease) {
    const ReleaseWaitCase& c = GetParam();
    g_mouse_func(3, G_UP, 11, 22);
    g_keyboard_func(3, G_NONE);
    g_keyboard_func(KEY_B, G_DOWN);
    push_key(SDL_SCANCODE_A, SDLK_a, true);
    push_mouse_button(SDL_BUTTON_LEFT, true, 300, 200);
    if (c.mouse)
        push_mouse_button(SDL_BUTTON_LEFT, false, 300, 200);
    else
        push_key(SDL_SCANCODE_A, SDLK_a, false);
    // Queued behind the release to show where the wait stops reading. It must survive the sleep
    // and be recorded by the poll that follows.
    push_key(SDL_SCANCODE_C, SDLK_c, true);
    g_sleep(c.seconds);
    // b is still in state 1, so the wait did not advance any state, and a is missing, so neither
    // its press nor its release was recorded. A timed sleep would have left 98=3 here.
    EXPECT_EQ(active_keys(), "98=1 ");
    EXPECT_EQ(click_pos[0], 11);
    EXPECT_EQ(click_pos[1], 22);
    g_poll_events();
    EXPECT_EQ(active_keys(), "98=3 99=1 ") << "the press queued behind the release";
}

// NaN is neither zero nor positive in any comparison and must end up in the release wait. -1e-300
// must do so as well, which means the sign has to be tested before the value is cut to whole
// milliseconds, where it would become 0.
INSTANTIATE_TEST_SUITE_P(
    Wrapper, ReleaseWaitTest,
    ::testing::Values(
        ReleaseWaitCase{"MinusOneKey", -1.0, false}, ReleaseWaitCase{"MinusOneMouse", -1.0, true},
        ReleaseWaitCase{"NotANumberKey", std::numeric_limits<double>::quiet_NaN(), false},
        ReleaseWaitCase{"NotANumberMouse", std::numeric_limits<double>::quiet_NaN(), true},
        ReleaseWaitCase{"MinusInfinityKey", -std::numeric_limits<double>::infinity(), false},
        ReleaseWaitCase{"TinyNegativeMouse", -1e-300, true}),
    [](const ::testing::TestParamInfo<ReleaseWaitCase>& info) {
        return std::string(info.param.name);
    });

// The pushing thread is detached because the caller goes straight into the sleep and never returns
// to join it. SDL allows events to be pushed from another thread, and the 300 ms delay gives the
// sleep time to begin.
void push_quit_later() {
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        push_quit();
    }).detach();
}

class LongSleepDeathTest : public WrapperTest, public ::testing::WithParamInterface<double> {};

// Waits far beyond the tick counter's range still wait (until a quit request
// arrives from another thread) instead of returning at once.
TEST_P(LongSleepDeathTest, StillWaitsUntilTheQuitRequest) {
    const double seconds = GetParam();
    EXPECT_EXIT(
        {
            push_quit_later();
            g_sleep(seconds);
            std::fputs("returned\n", stderr);
        },
        ::testing::ExitedWithCode(0), exactly(""));
}

// 2147483.648 s is 2^31 ms and 4294967.296 s is 2^32 ms, the points where a signed or an unsigned
// 32-bit count overflows; the latter would wrap to 0 and return at once. The first three are
// larger still, while 3600 s fits easily and stands for an ordinary long wait.
INSTANTIATE_TEST_SUITE_P(Wrapper, LongSleepDeathTest,
                         ::testing::Values(std::numeric_limits<double>::infinity(), DBL_MAX, 1e12,
                                           2147483.648, 4294967.296, 3600.0));

}  // namespace
