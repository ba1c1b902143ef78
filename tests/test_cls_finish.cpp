// The frame cycle: g_cls clears colour and depth of the whole drawable
// whatever scale is current; g_finish draws what is still batched, presents
// the frame and polls events.
#include <cstdio>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr int SCALE = 3;
constexpr int KEY_A = 'a';

// What the X server shows in the window: one grab of the screen's part
// under it (sketra_x_window_tool, a binary PPM), as 8-bit RGB rows, top-down.
// Empty when the grab fails. Alpha is not shown on screen.
class ScreenGrab {
public:
    ScreenGrab() {
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(g_window, &wx, &wy);
        char command[400];
        std::snprintf(command, sizeof command, "%s grab root %d %d %d %d", SKETRA_X_WINDOW_TOOL, wx,
                      wy, WINDOW_WIDTH, WINDOW_HEIGHT);
        FILE* grab = popen(command, "r");
        if (grab == nullptr) return;
        int width = 0, height = 0;
        const bool header = std::fscanf(grab, "P6 %d %d 255", &width, &height) == 2 &&
                            std::fgetc(grab) != EOF && width == WINDOW_WIDTH &&
                            height == WINDOW_HEIGHT;
        bytes_.resize(static_cast<size_t>(WINDOW_WIDTH) * WINDOW_HEIGHT * 3);
        const size_t got = header ? std::fread(bytes_.data(), 1, bytes_.size(), grab) : 0;
        pclose(grab);
        if (got != bytes_.size()) bytes_.clear();
    }
    // The colour shown at window point (x, y); (-1, -1, -1) without a grab.
    Rgba at(int x, int y) const {
        if (bytes_.empty()) return {-1, -1, -1, 255};
        const unsigned char* p = &bytes_[(static_cast<size_t>(y) * WINDOW_WIDTH + x) * 3];
        return {p[0], p[1], p[2], 255};
    }

private:
    std::vector<unsigned char> bytes_;
};

struct Point {
    int x, y;
};
// Inside the small scale below, and well outside it on every side.
const Point PROBES[] = {{150, 130}, {0, 0}, {799, 0}, {0, 599}, {799, 599}, {400, 500}};

// Draws a frame with `draw_frame` (which ends in g_finish) and checks that
// the screen shows `expected` at every probe. Other test processes open
// windows on the same display, and X keeps no copy of a covered part of a
// window, so each attempt raises the window first and presents the frame
// again. A frame that is never presented, or presented wrong, still fails:
// it never shows the expected colour.
constexpr int FRAME_ATTEMPTS = 5;

::testing::AssertionResult frame_shows(void (*draw_frame)(), const Rgba& expected) {
    std::string differences;
    for (int attempt = 0; attempt < FRAME_ATTEMPTS; ++attempt) {
        SDL_RaiseWindow(g_window);
        SDL_PumpEvents();
        SDL_Delay(50);
        draw_frame();
        differences.clear();
        const ScreenGrab screen;
        for (const Point& p : PROBES) {
            ::testing::AssertionResult near = color_near(screen.at(p.x, p.y), expected, 0);
            if (!near)
                differences += "shown at (" + std::to_string(p.x) + ", " + std::to_string(p.y) +
                               "): " + near.message() + "\n";
        }
        if (differences.empty()) return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << differences;
}

float depth_at(int x, int y) {
    float depth = -1.0f;
    glReadPixels(x, sketra_height - 1 - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

class FrameTest : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        move_to_the_top_right();
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        g_scr_color(0.95f, 0.95f, 0.95f);
        g_cls();
    }
    // Other test processes open their windows at the top-left of the screen
    // (and the simulator's end-to-end test at the bottom-right); on a screen
    // wide enough this window keeps clear of both for its screen grabs.
    static void move_to_the_top_right() {
        SDL_Rect bounds{};
        if (SDL_GetDisplayBounds(0, &bounds) != 0) return;
        if (bounds.w < 2 * WINDOW_WIDTH || bounds.h < 2 * WINDOW_HEIGHT) return;
        SDL_SetWindowPosition(g_window, bounds.x + bounds.w - WINDOW_WIDTH, bounds.y);
    }
    // A 2D scale covering the window rectangle (100, 100, 200 x 100).
    static void select_small_scale(bool clipping) {
        g_def_scale_2D(SCALE, 0, 1, 0, 1, 100, 100, 200, 100);
        g_sel_scale(SCALE);
        g_clipping(clipping ? 1 : 0);
    }
};

TEST_F(FrameTest, ClsClearsTheWholeDrawableWhateverScaleIsCurrent) {
    for (bool clipping : {true, false}) {
        select_small_scale(clipping);
        glClearDepth(0.25);
        glClear(GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
        g_scr_color(0.0f, 0.0f, 1.0f);
        g_cls();
        for (const Point& p : PROBES) {
            EXPECT_TRUE(window_pixel_is(p.x, p.y, rgba(0, 0, 1), 0)) << "clipping " << clipping;
            EXPECT_EQ(depth_at(p.x, p.y), 1.0f)
                << "depth at (" << p.x << ", " << p.y << "), clipping " << clipping;
        }
    }
}

TEST_F(FrameTest, FinishPresentsTheClearedFrame) {
    EXPECT_TRUE(frame_shows(
        [] {
            g_scr_color(0.0f, 0.6f, 0.0f);
            g_cls();
            g_finish();
        },
        rgba(0, 0.6f, 0)));
}

// Geometry still batched when the frame ends is drawn before the swap, so
// it shows in the presented frame.
TEST_F(FrameTest, FinishDrawsWhatIsStillBatched) {
    g_def_scale_2D(SCALE, 0, 1, 0, 1, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    EXPECT_TRUE(frame_shows(
        [] {
            g_sel_scale(SCALE);
            g_area_color(0.0f, 0.0f, 1.0f, 1.0f);
            g_triangle_2D(0, 1, -1, -1, 3, -1, -1, 3);
            g_finish();
        },
        rgba(0, 0, 1)));
}

TEST_F(FrameTest, FinishPollsEvents) {
    for (int key = 0; key < G_KEY_CODE_COUNT; ++key) g_keyboard_func(key, G_NONE);
    push_key(SDL_SCANCODE_A, SDLK_a, true);
    g_finish();
    EXPECT_EQ(g_key_state(KEY_A), G_DOWN);
    g_finish();
    EXPECT_EQ(g_key_state(KEY_A), G_HOLD);
    push_key(SDL_SCANCODE_A, SDLK_a, false);
    g_finish();
    EXPECT_EQ(g_key_state(KEY_A), G_UP);
}

}  // namespace
