// A pan with the real pointer: xdotool presses, drags and releases the left
// button over the test window on the X display, the library's event pump
// reads what the X server sends, and a marker drawn in the navigated scale
// must move by the drag, at ordinary and at double density.
//
// Every step waits for the event it causes (the pointer seen where it was
// sent, the press, the release, the wheel step) and only then draws the
// frame that shows it; the waits are bounded only against a hang, so a slow
// build (Debug with the sanitizers, at the lowest priority) passes as a fast
// one does.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sketra_test.h"

// After gtest: Xlib's macros (None, Bool, ...) would break its headers.
#include <SDL_syswm.h>

using namespace sketra_test;

namespace {

constexpr int LEFT_CLICK = 1;
constexpr int SCALE = 2;
// Only against a hang: an event that has not come by then never will.
constexpr auto EVENT_TIMEOUT = std::chrono::seconds(120);
constexpr auto POLL_PAUSE = std::chrono::milliseconds(10);
const Rgba MARKER = rgba(0.0f, 0.0f, 1.0f);

std::string command_output(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

unsigned long x11_window() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(g_window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}

// Polls (one frame each) until `done`, however long the X server and this
// process take; false only if it never is.
bool poll_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + EVENT_TIMEOUT;
    do {
        g_poll_events();
        if (done()) return true;
        std::this_thread::sleep_for(POLL_PAUSE);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

struct Display {
    int width = 0, height = 0;  // pixels
};

Display display_size() {
    Display d;
    std::sscanf(command_output("xdotool getdisplaygeometry").c_str(), "%d %d", &d.width, &d.height);
    return d;
}

// Moves the window to the display's bottom-right corner, clear of the
// windows other tests open at the top-left, and raises it: the X server
// sends the pointer's events to the topmost window under it. The window
// must fit on the display (a pointer sent beyond its edge stops there).
void place_window(const std::string& window, const Display& display, int width, int height) {
    run("xdotool windowmove --sync " + window + " " + std::to_string(display.width - width) + " " +
        std::to_string(display.height - height) + " >/dev/null 2>&1");
    run("xdotool windowraise " + window + " >/dev/null 2>&1");
}

// Other tests' windows open at the display's top-left and grow to at most
// 1600 x 1200 pixels; one opened over the pointer would take its press.
constexpr int OTHER_WINDOWS_RIGHT = 1600;

// The drag's start, in window units, for a window whose left edge lies
// `window_left` pixels from the display's: the start `from` moved right as
// far as needed (within [lowest, highest], where the drag must start) for
// the whole drag to lie right of the other tests' windows on the display,
// or left as it is where the display is too narrow for that.
int drag_start_x(int from, int dx, int lowest, int highest, int window_left, float sf) {
    const int clear = static_cast<int>(std::floor((OTHER_WINDOWS_RIGHT - window_left) / sf) + 1 +
                                       std::max(0, -dx));
    if (from >= clear) return from;
    return clear <= highest ? std::max(clear, lowest) : from;
}

bool pointer_at(int x, int y) {
    int px, py;
    g_mouse_position(&px, &py);
    return px == x && py == y;
}

std::string pointer() {
    int px, py;
    g_mouse_position(&px, &py);
    return "(" + std::to_string(px) + ", " + std::to_string(py) + ")";
}

struct Blob {
    double x, y;
    int count;
};

Blob marker_frame() {
    g_cls();
    g_sel_scale(SCALE);
    g_marker_type(0);
    g_marker_size(8);
    g_marker_color(0, 0, 1, 1);
    g_marker_2D(10, 5);
    g_vertex_buffer_flush();
    const std::vector<Rgba> pixels = drawable_region(0, 0, sketra_width, sketra_height);
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < sketra_height; ++y)
        for (int x = 0; x < sketra_width; ++x) {
            const Rgba& p = pixels[static_cast<size_t>(y) * sketra_width + x];
            if (std::abs(p.r - MARKER.r) <= 8 && std::abs(p.g - MARKER.g) <= 8 &&
                std::abs(p.b - MARKER.b) <= 8) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
        }
    return {n ? sx / n : -1, n ? sy / n : -1, n};
}

// NOTE: SDL drops a click that it reads within 10 ms of reading a focus
// change of its window. Without a window manager the focus follows the
// pointer, and every window another test opens or closes on the display
// moves it, at any time; so the test lets SDL take such clicks (the hint
// below) rather than pausing and hoping no focus change comes meanwhile.
class NavigateEndToEnd : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        marker_color_ = g_current_marker_color;
        marker_size_ = g_current_marker_size;
        marker_type_ = g_current_marker_type;
        const char* clickthrough = SDL_GetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH);
        had_clickthrough_ = clickthrough != nullptr;
        if (had_clickthrough_) clickthrough_ = clickthrough;
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    }
    void TearDown() override {
        if (had_clickthrough_)
            SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, clickthrough_.c_str());
        else
            SDL_ResetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH);
        g_marker_color_s(marker_color_);
        g_marker_size(marker_size_);
        g_marker_type(marker_type_);
        run("xdotool mouseup 1 >/dev/null 2>&1");
        if (sketra_width != WINDOW_WIDTH) resize_window(WINDOW_WIDTH, WINDOW_HEIGHT);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        g_poll_events();
    }

private:
    G_COLOR marker_color_{};
    float marker_size_ = 0;
    int marker_type_ = 0;
    bool had_clickthrough_ = false;
    std::string clickthrough_;
};

TEST_F(NavigateEndToEnd, RealDragMovesTheMarkerByTheDrag) {
    const unsigned long window = x11_window();
    ASSERT_NE(window, 0ul) << "no X11 window (run on an X display)";
    ASSERT_TRUE(run("command -v xdotool >/dev/null")) << "xdotool missing";
    const std::string w = std::to_string(window);

    struct Case {
        const char* name;
        int drawable_w, drawable_h;
        double y_0, y_1;
        int from_x, from_y, dx, dy;  // window units
    };
    // The window is placed in the display's bottom-right corner, and the
    // drag moved right where the display leaves room for it to lie right of
    // the other tests' windows (drag_start_x). A window larger than the
    // display cannot be dragged over whole: that case is skipped.
    const Case cases[] = {
        {"ordinary density", 800, 600, -50, 50, 300, 300, 37, -23},
        {"double density, y down", 1600, 1200, 50, -50, 460, 320, -41, 29},
    };
    // The scale's rectangle, in window units; the drag starts and ends
    // DRAG_INSET inside it.
    constexpr int RECT_LEFT = 20, RECT_SIDE = 560, DRAG_INSET = 10;
    const Display display = display_size();
    ASSERT_GT(display.width, 0) << "xdotool reports no display size";
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.drawable_w > display.width || c.drawable_h > display.height) {
            skipped += std::string(skipped.empty() ? "" : "; ") + c.name + ": the display (" +
                       std::to_string(display.width) + " x " + std::to_string(display.height) +
                       ") is smaller than the window (" + std::to_string(c.drawable_w) + " x " +
                       std::to_string(c.drawable_h) + ")";
            continue;
        }
        if (sketra_width != c.drawable_w) resize_window(c.drawable_w, c.drawable_h);
        ASSERT_EQ(sketra_width, c.drawable_w);
        place_window(w, display, c.drawable_w, c.drawable_h);
        const float sf = g_screen_scale_factor;
        // X reports window points, which are drawable pixels here.
        auto xpoint = [&](int units) { return std::to_string(static_cast<int>(units * sf)); };
        const int from_x = drag_start_x(c.from_x, c.dx, RECT_LEFT + DRAG_INSET + std::max(0, -c.dx),
                                        RECT_LEFT + RECT_SIDE - DRAG_INSET - std::max(0, c.dx),
                                        display.width - c.drawable_w, sf);

        g_def_scale_2D(SCALE, -50, 50, c.y_0, c.y_1, RECT_LEFT, RECT_LEFT, RECT_SIDE, RECT_SIDE);
        const Blob before = marker_frame();
        ASSERT_GT(before.count, 0);

        ASSERT_TRUE(
            run("xdotool mousemove --window " + w + " " + xpoint(from_x) + " " + xpoint(c.from_y)));
        ASSERT_TRUE(poll_until([&] { return pointer_at(from_x, c.from_y); }))
            << "pointer seen at " << pointer();
        g_navigate_2D(SCALE);

        ASSERT_TRUE(run("xdotool mousedown 1"));
        ASSERT_TRUE(poll_until([] { return g_key_state(LEFT_CLICK) == G_DOWN; }))
            << "the press never arrived";
        g_navigate_2D(SCALE);

        const int to_x = from_x + c.dx, to_y = c.from_y + c.dy;
        ASSERT_TRUE(
            run("xdotool mousemove --window " + w + " " + xpoint(to_x) + " " + xpoint(to_y)));
        ASSERT_TRUE(poll_until([&] { return pointer_at(to_x, to_y); }))
            << "pointer seen at " << pointer();
        g_navigate_2D(SCALE);

        ASSERT_TRUE(run("xdotool mouseup 1"));
        ASSERT_TRUE(poll_until([] { return g_key_state(LEFT_CLICK) == G_UP; }))
            << "the release never arrived";
        g_navigate_2D(SCALE);

        const Blob after = marker_frame();
        ASSERT_EQ(after.count, before.count);
        EXPECT_NEAR(after.x - before.x, c.dx * sf, 0.5)
            << "marker x " << before.x << " -> " << after.x;
        EXPECT_NEAR(after.y - before.y, c.dy * sf, 0.5)
            << "marker y " << before.y << " -> " << after.y;
    }
    if (!skipped.empty()) GTEST_SKIP() << skipped;
}

TEST_F(NavigateEndToEnd, RealWheelStepAwayFromTheUserIsPositive) {
    const unsigned long window = x11_window();
    ASSERT_NE(window, 0ul) << "no X11 window (run on an X display)";
    const std::string w = std::to_string(window);
    const Display display = display_size();
    if (sketra_width > display.width || sketra_height > display.height)
        GTEST_SKIP() << "the display (" << display.width << " x " << display.height
                     << ") is smaller than the window";
    place_window(w, display, sketra_width, sketra_height);
    ASSERT_TRUE(run("xdotool mousemove --window " + w + " 200 200"));
    ASSERT_TRUE(poll_until([] { return pointer_at(200, 200); })) << "pointer seen at " << pointer();
    // X buttons 4 and 5: the wheel turned away from and toward the user.
    struct Case {
        const char* button;
        int steps;
    };
    for (const Case& c : {Case{"4", 1}, Case{"5", -1}}) {
        ASSERT_TRUE(run(std::string("xdotool click ") + c.button));
        ASSERT_TRUE(poll_until([] { return g_mouse_wheel() != 0; }))
            << "no wheel step from X button " << c.button;
        EXPECT_EQ(g_mouse_wheel(), c.steps) << "X button " << c.button;
        EXPECT_EQ(g_key_state(LEFT_CLICK), G_NONE);
    }
}

}  // namespace
