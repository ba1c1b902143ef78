// Pointer position, wheel steps and click counts as the event pump records
// them: units and factors like the click position, one poll's worth of
// wheel steps and clicks, waits in g_sleep following the pointer only, and
// the key states left alone.
#include <climits>
#include <string>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr int LEFT_CLICK = 1;
constexpr int RIGHT_CLICK = 3;

// The tests write the two global scale factors directly, so the fixture saves them and puts them
// back after each test. They are saved after the base SetUp, so what TearDown restores is whatever
// that call left.
class PointerTest : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        saved_retina_ = g_retina_scale_factor;
        saved_screen_ = g_screen_scale_factor;
        reset_input_for_synthetic_pointer();
    }
    void TearDown() override {
        g_retina_scale_factor = saved_retina_;
        g_screen_scale_factor = saved_screen_;
        reset_input_for_synthetic_pointer();
        ignore_real_pointer(false);
    }

private:
    float saved_retina_ = 1.0f, saved_screen_ = 1.0f;
};

// Both coordinates start at -1, so one that g_mouse_position fails to write shows up in the text.
// Returning text lets a single EXPECT_EQ compare both and print both on failure.
std::string position() {
    int x = -1, y = -1;
    g_mouse_position(&x, &y);
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// Must format exactly as position() does, because the two strings are compared with each other.
std::string pair(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

TEST_F(PointerTest, MotionGivesThePositionInWindowUnitsUnderBothFactors) {
    struct Case {
        const char* name;
        float retina, screen;
        int sdl_x, sdl_y;
        int x, y;  // expected, window units
    };
    // The expected value is the SDL coordinate times retina / screen, truncated: 801 * 1 / 2 =
    // 400.5 gives 400. In the last case 2^20 * 4096 = 2^32 no longer fits an int, so the result is
    // held at the limits.
    const Case cases[] = {
        {"ordinary density", 1.0f, 1.0f, 123, 45, 123, 45},
        {"high density from the start", 2.0f, 2.0f, 100, 50, 100, 50},
        {"window doubled by a resize", 1.0f, 2.0f, 801, 601, 400, 300},
        {"high density, then resized to factor 4", 2.0f, 4.0f, 800, 600, 400, 300},
        {"a factor so small the position saturates", 1.0f, 1.0f / 4096.0f, 1 << 20, -(1 << 20),
         INT_MAX, INT_MIN},
    };
    for (const Case& c : cases) {
        g_retina_scale_factor = c.retina;
        g_screen_scale_factor = c.screen;
        push_mouse_motion(c.sdl_x, c.sdl_y);
        g_poll_events();
        EXPECT_EQ(position(), pair(c.x, c.y)) << c.name << ": SDL point " << pair(c.sdl_x, c.sdl_y);
    }
}

TEST_F(PointerTest, ButtonEventsMoveThePointerAndAreRecordedAsBefore) {
    push_mouse_motion(10, 10);
    // Both events fall into one poll; the press comes later, so its position (200, 150) replaces
    // the motion's (10, 10).
    push_mouse_button(SDL_BUTTON_LEFT, true, 200, 150);
    g_poll_events();
    EXPECT_EQ(position(), pair(200, 150));
    int cx = -1, cy = -1;
    EXPECT_EQ(g_input_state(LEFT_CLICK, &cx, &cy), G_DOWN);
    EXPECT_EQ(pair(cx, cy), pair(200, 150));

    // Motion moves the pointer but not the click position.
    push_mouse_motion(250, 170);
    // This poll brings no button event, and the missing release is what turns G_DOWN into G_HOLD.
    g_poll_events();
    EXPECT_EQ(position(), pair(250, 170));
    EXPECT_EQ(g_input_state(LEFT_CLICK, &cx, &cy), G_HOLD);
    EXPECT_EQ(pair(cx, cy), pair(200, 150));
}

TEST_F(PointerTest, NullPointersAreAllowed) {
    push_mouse_motion(31, 32);
    g_poll_events();
    // The first call only has to return; the two after it show that each output can be left out on
    // its own.
    g_mouse_position(nullptr, nullptr);
    int x = -1;
    g_mouse_position(&x, nullptr);
    EXPECT_EQ(x, 31);
    int y = -1;
    g_mouse_position(nullptr, &y);
    EXPECT_EQ(y, 32);
}

TEST_F(PointerTest, WheelCountsTheStepsOfOnePoll) {
    struct Step {
        // All events of a step are pushed before its single poll, so 1 + 2 - 1 is expected as 2.
        // The flipped flag must not change the sign: 2 steps with it set still count as 2.
        std::vector<std::pair<int, bool>> events;  // steps, flipped
        int expected;
    };
    struct Case {
        const char* name;
        std::vector<Step> polls;
    };
    const Case cases[] = {
        {"one step away from the user", {{{{1, false}}, 1}}},
        {"steps of one poll add up", {{{{1, false}, {2, false}, {-1, false}}, 2}}},
        {"toward the user is negative", {{{{-3, false}}, -3}}},
        {"natural scrolling reports the same direction", {{{{2, true}}, 2}, {{{-1, true}}, -1}}},
        {"the next poll clears them", {{{{4, false}}, 4}, {{}, 0}}},
    };
    for (const Case& c : cases) {
        // Input is reset per case but not between the polls of a case, so the last case shows that
        // the poll itself clears the 4 steps.
        reset_input_for_synthetic_pointer();
        int poll = 0;
        for (const Step& step : c.polls) {
            for (const auto& event : step.events) push_wheel(event.first, event.second);
            g_poll_events();
            EXPECT_EQ(g_mouse_wheel(), step.expected) << c.name << ", poll " << poll;
            ++poll;
        }
    }
}

TEST_F(PointerTest, ClickCountsOfOnePoll) {
    push_mouse_button(SDL_BUTTON_LEFT, true, 50, 50, 2);
    push_mouse_button(SDL_BUTTON_RIGHT, true, 50, 50, 1);
    g_poll_events();
    EXPECT_EQ(g_mouse_clicks(LEFT_CLICK), 2);
    EXPECT_EQ(g_mouse_clicks(RIGHT_CLICK), 1);
    EXPECT_EQ(g_mouse_clicks(2), 0) << "the middle button was not pressed";

    // A release records no click; the poll after clears the counts.
    push_mouse_button(SDL_BUTTON_LEFT, false, 50, 50, 2);
    g_poll_events();
    EXPECT_EQ(g_mouse_clicks(LEFT_CLICK), 0);
    EXPECT_EQ(g_mouse_clicks(RIGHT_CLICK), 0);

    // A press whose event carries no count is one click.
    push_mouse_button(SDL_BUTTON_RIGHT, true, 50, 50, 0);
    g_poll_events();
    EXPECT_EQ(g_mouse_clicks(RIGHT_CLICK), 1);

    // Buttons 4 and 5 have no key code and count nowhere.
    push_mouse_button(4, true, 50, 50, 1);
    g_poll_events();
    // Every key code is tried, so a click booked under a wrong key would be found too. The right
    // button's click from the poll before must also be gone.
    for (int key = 0; key < G_KEY_CODE_COUNT; ++key)
        EXPECT_EQ(g_mouse_clicks(key), 0) << "key code " << key;
    // Codes just outside either end of the range answer 0.
    EXPECT_EQ(g_mouse_clicks(-1), 0);
    EXPECT_EQ(g_mouse_clicks(G_KEY_CODE_COUNT), 0);
}

TEST_F(PointerTest, MotionAndWheelLeaveKeyStatesAndClickPositionAlone) {
    // The release sets the click position to (7, 9). The second, empty poll lets the key state it
    // caused pass, so that the loop below can expect G_NONE for every key.
    push_mouse_button(SDL_BUTTON_LEFT, false, 7, 9);
    g_poll_events();
    g_poll_events();
    push_mouse_motion(400, 300);
    push_wheel(3);
    g_poll_events();
    int cx = -1, cy = -1;
    // Key code 0 serves only to fetch the click position; its returned state is not used.
    g_input_state(0, &cx, &cy);
    EXPECT_EQ(pair(cx, cy), pair(7, 9));
    for (int key = 0; key < G_KEY_CODE_COUNT; ++key)
        EXPECT_EQ(g_key_state(key), G_NONE) << "key code " << key;
}

TEST_F(PointerTest, SleepFollowsThePointerAndDropsWheelAndButtons) {
    push_mouse_motion(10, 20);
    g_poll_events();
    push_mouse_motion(333, 222);
    push_wheel(2);
    push_mouse_button(SDL_BUTTON_LEFT, true, 333, 222, 2);
    // No poll follows, so the new position can only come from the wait. The wheel steps and the
    // press were queued before it and must be consumed without being recorded.
    g_sleep(0.05);
    EXPECT_EQ(position(), pair(333, 222));
    EXPECT_EQ(g_mouse_wheel(), 0);
    EXPECT_EQ(g_mouse_clicks(LEFT_CLICK), 0);
    EXPECT_EQ(g_key_state(LEFT_CLICK), G_NONE);
}

TEST_F(PointerTest, ReleaseWaitFollowsThePointerUntilTheRelease) {
    push_mouse_motion(5, 6);
    push_mouse_motion(77, 88);
    push_mouse_button(SDL_BUTTON_LEFT, false, 90, 91);
    // A negative time waits for a button release. The release has to be queued beforehand, since
    // this thread can push nothing while the call blocks. Its own position (90, 91) is not taken
    // over.
    g_sleep(-1);
    EXPECT_EQ(position(), pair(77, 88)) << "motion before the release is followed";
    EXPECT_EQ(g_key_state(LEFT_CLICK), G_NONE) << "the release that ends the wait is not recorded";
}

}  // namespace
