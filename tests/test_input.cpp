// Keyboard and mouse state: the per-poll transitions, the key and button
// maps as the event pump applies them, click positions under both scale
// factors, the key-code names and codes outside 0..127.
#include <climits>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra;
using namespace sketra_test;

namespace {

constexpr int KEY_A = 'a';
constexpr int KEY_B = 'b';
// Mouse buttons share the state table with the keys, as codes 1 to 3.
constexpr int LEFT_CLICK = 1;

// The default branch gives a readable text for a corrupt state, so the failure message shows it.
// Callers compare the result as std::string, since comparing two char pointers would compare
// addresses.
const char* state_name(int state) {
    switch (state) {
        case G_NONE: return "G_NONE";
        case G_DOWN: return "G_DOWN";
        case G_UP: return "G_UP";
        case G_HOLD: return "G_HOLD";
        default: return "(not a state)";
    }
}

// Every key code whose state is not G_NONE, as "code=STATE ..." (empty when
// all keys are idle), so a failure shows every key that changed.
std::string active_keys() {
    // Keys are visited in ascending order and each entry ends with a space, so the text is
    // predictable: 11 and 13 held gives "11=G_HOLD 13=G_HOLD ".
    std::ostringstream out;
    for (int key = 0; key < G_KEY_CODE_COUNT; ++key) {
        G_INPUT_STATE state = g_key_state(key);
        if (state != G_NONE) out << key << "=" << state_name(state) << " ";
    }
    return out.str();
}

// Must keep the entry format of active_keys, trailing space included, because the tests compare
// the two texts directly. Key 97 going down gives "97=G_DOWN ".
std::string one_key(int key, G_INPUT_STATE state) {
    return std::to_string(key) + "=" + state_name(state) + " ";
}

// Idle keys and an empty queue, whatever earlier tests in this process did.
void reset_input() {
    // Pumping first moves waiting system events into SDL's queue, where the flush can drop them.
    // Flushing alone would let them arrive at the test's first poll.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    // Recording G_NONE overwrites the old state. The last click position is not reset here, so
    // tests that look at it set it first.
    for (int key = 0; key < G_KEY_CODE_COUNT; ++key) g_keyboard_func(key, G_NONE);
}

class InputTest : public SketraTest {
protected:
    void SetUp() override {
        // The base set-up comes first because reset_input works on SDL's event queue and the
        // library's key table.
        SketraTest::SetUp();
        reset_input();
    }
};

// ------------------------------------------------ per-poll transitions

struct KeyEvent {
    bool down;
    // SDL reports auto-repeat as further key-down events with this flag set, so a repeat is also a
    // press.
    bool repeat;
};
const KeyEvent PRESS{true, false};
const KeyEvent RELEASE{false, false};
const KeyEvent REPEAT{true, true};

// One round of a transition test. An empty event list is a poll with nothing queued, which is how
// G_DOWN turns into G_HOLD and G_UP into G_NONE.
struct PollStep {
    std::vector<KeyEvent> events;  // pushed for key A before the poll
    G_INPUT_STATE expected;        // g_key_state('a') after the poll
};

struct TransitionCase {
    const char* name;
    // The steps run on one key without a reset in between, so each starts from the state the
    // previous one left.
    std::vector<PollStep> steps;
};

// Queues a real SDL event with the repeat flag under the test's control. The key state does not
// change until g_poll_events handles the queue.
void push_key_a(const KeyEvent& event) {
    // Zeroes the whole event, so the fields not set below hold defined values.
    SDL_Event sdl{};
    sdl.type = event.down ? SDL_KEYDOWN : SDL_KEYUP;
    sdl.key.state = event.down ? SDL_PRESSED : SDL_RELEASED;
    sdl.key.repeat = event.repeat ? 1 : 0;
    sdl.key.keysym.scancode = SDL_SCANCODE_A;
    sdl.key.keysym.sym = SDLK_a;
    sdl.key.keysym.mod = KMOD_NONE;
    sdl.key.windowID = SDL_GetWindowID(g_window);
    SDL_PushEvent(&sdl);
}

void PrintTo(const TransitionCase& c, std::ostream* os) { *os << c.name; }

// InputTest already derives from testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class KeyTransitionTest : public InputTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(KeyTransitionTest, StateAfterEachPoll) {
    const TransitionCase& c = GetParam();
    for (size_t i = 0; i < c.steps.size(); ++i) {
        // All events of a step are queued before the single poll, so the step covers several
        // changes inside one poll.
        for (const KeyEvent& event : c.steps[i].events) push_key_a(event);
        g_poll_events();
        // The whole table is compared and not just key A, so a change to any other code fails as
        // well.
        EXPECT_EQ(active_keys(), c.steps[i].expected == G_NONE ? "" : one_key(KEY_A, c.steps[i].expected))
            << "after poll " << i + 1 << " of " << c.name
            << " (upper-case 'A', code 65, must stay idle)";
    }
}

// A poll first advances the states, then applies the queued events. In
// ReleaseAndPressInOnePollReadHold the second poll advances G_DOWN to G_HOLD, the release stores
// G_UP, and the press adds the down bit to it, giving G_HOLD. A press and release in one poll end
// at G_UP, so a quick tap is still visible for one poll. An idle key that is released also reads
// G_UP once.
INSTANTIATE_TEST_SUITE_P(
    Input, KeyTransitionTest,
    ::testing::Values(
        TransitionCase{"PressHoldReleaseIdle",
                       {{{PRESS}, G_DOWN}, {{}, G_HOLD}, {{}, G_HOLD}, {{RELEASE}, G_UP}, {{}, G_NONE}}},
        TransitionCase{"PressAndReleaseInOnePollReadUp", {{{PRESS, RELEASE}, G_UP}, {{}, G_NONE}}},
        TransitionCase{"ReleaseAndPressInOnePollReadHold",
                       {{{PRESS}, G_DOWN}, {{RELEASE, PRESS}, G_HOLD}, {{}, G_HOLD}}},
        TransitionCase{"AutoRepeatChangesNothing",
                       {{{PRESS}, G_DOWN}, {{REPEAT}, G_HOLD}, {{REPEAT, REPEAT}, G_HOLD},
                        {{RELEASE}, G_UP}}},
        TransitionCase{"PressAgainAfterReleaseReadsDown",
                       {{{PRESS}, G_DOWN}, {{RELEASE}, G_UP}, {{PRESS}, G_DOWN}}},
        TransitionCase{"ReleaseOfAnIdleKeyReadsUp", {{{RELEASE}, G_UP}, {{}, G_NONE}}},
        TransitionCase{"NoEventsLeaveTheKeyIdle", {{{}, G_NONE}, {{}, G_NONE}}}),
    [](const ::testing::TestParamInfo<TransitionCase>& info) { return info.param.name; });

// Recording and advancing, one state at a time, straight through the
// recorder and the per-poll advance.
TEST_F(InputTest, RecordingSetsTheDownBitOrStoresTheState) {
    struct Case {
        G_INPUT_STATE before, recorded, after;
    };
    // Recording G_DOWN adds a bit to what is there, and G_HOLD is the up and down bits together:
    // G_UP then G_DOWN reads G_HOLD, while G_NONE then G_DOWN reads G_DOWN. Recording G_UP
    // replaces the state whatever it was.
    const Case cases[] = {
        {G_NONE, G_DOWN, G_DOWN}, {G_UP, G_DOWN, G_HOLD}, {G_HOLD, G_DOWN, G_HOLD},
        {G_DOWN, G_DOWN, G_DOWN}, {G_NONE, G_UP, G_UP},   {G_DOWN, G_UP, G_UP},
        {G_HOLD, G_UP, G_UP},     {G_UP, G_UP, G_UP},
    };
    for (const Case& c : cases) {
        // Clears the key first, because a G_DOWN recorded over a leftover G_UP would become G_HOLD
        // and the case would start from the wrong state.
        g_keyboard_func(KEY_B, G_NONE);
        g_keyboard_func(KEY_B, c.before);
        g_keyboard_func(KEY_B, c.recorded);
        EXPECT_EQ(state_name(g_key_state(KEY_B)), std::string(state_name(c.after)))
            << state_name(c.before) << " then " << state_name(c.recorded);
    }
}

// Advancing is what makes G_DOWN and G_UP last one poll. A key that is down goes on as G_HOLD, and
// one that is not becomes G_NONE.
TEST_F(InputTest, AdvancingKeepsOnlyTheDownBit) {
    const G_INPUT_STATE before[] = {G_NONE, G_DOWN, G_UP, G_HOLD};
    const G_INPUT_STATE after[] = {G_NONE, G_HOLD, G_NONE, G_HOLD};
    // Each state gets a key of its own, codes 10 to 13, so one call advances all four and must
    // treat them independently.
    for (int i = 0; i < 4; ++i) g_keyboard_func(10 + i, before[i]);
    update_input_key_state();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(state_name(g_key_state(10 + i)), std::string(state_name(after[i])))
            << "advancing " << state_name(before[i]);
    // Code 11 started as G_DOWN and 13 as G_HOLD; 10 and 12 are idle and so missing from the text.
    EXPECT_EQ(active_keys(), "11=G_HOLD 13=G_HOLD ");
}

// ---------------------------------------------------------- key mapping

struct KeyMapCase {
    const char* name;
    SDL_Scancode scancode;
    // Given separately from the scancode because either may decide the result: KeycodeTen has no
    // known scancode, and Tilde pairs the grave key's scancode with the character '~'.
    SDL_Keycode keycode;
    int expected_code;  // 0: no state changes
};

void PrintTo(const KeyMapCase& c, std::ostream* os) { *os << c.name; }

class KeyMapTest : public InputTest, public ::testing::WithParamInterface<KeyMapCase> {};

// A press through the pump (a release for Escape, whose press quits) must
// change exactly the expected code, or nothing.
TEST_P(KeyMapTest, PumpedKeyChangesExactlyItsCode) {
    const KeyMapCase& c = GetParam();
    bool escape = c.scancode == SDL_SCANCODE_ESCAPE;
    // The last argument is true for a press. Escape is sent as a release, which reads G_UP even
    // though no press came before it.
    push_key(c.scancode, c.keycode, !escape);
    g_poll_events();
    std::string expected = c.expected_code == 0 ? "" : one_key(c.expected_code, escape ? G_UP : G_DOWN);
    EXPECT_EQ(active_keys(), expected) << "scancode " << c.scancode << ", keycode " << c.keycode;
}

// Function, navigation and keypad keys get their code from the scancode, and characters from the
// keycode. Delete is a mixed case: its scancode maps to 0, and 127 comes from the keycode. Keys
// that neither map knows, such as Shift or F13, expect 0 and must leave the table idle. Keypad and
// main-row keys share codes: both sevens read '7' and both Enter keys read 13.
INSTANTIATE_TEST_SUITE_P(
    Input, KeyMapTest,
    ::testing::Values(
        KeyMapCase{"LetterAIsLowerCase", SDL_SCANCODE_A, SDLK_a, 'a'},
        KeyMapCase{"LetterZ", SDL_SCANCODE_Z, SDLK_z, 'z'},
        KeyMapCase{"MainRowSeven", SDL_SCANCODE_7, SDLK_7, '7'},
        KeyMapCase{"KeypadSeven", SDL_SCANCODE_KP_7, SDLK_KP_7, '7'},
        KeyMapCase{"KeypadOne", SDL_SCANCODE_KP_1, SDLK_KP_1, '1'},
        KeyMapCase{"KeypadNine", SDL_SCANCODE_KP_9, SDLK_KP_9, '9'},
        KeyMapCase{"KeypadZero", SDL_SCANCODE_KP_0, SDLK_KP_0, '0'},
        KeyMapCase{"KeypadPeriod", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, '.'},
        KeyMapCase{"KeypadDivide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, '/'},
        KeyMapCase{"KeypadMultiply", SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, '*'},
        KeyMapCase{"KeypadMinus", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, '-'},
        KeyMapCase{"KeypadPlus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, '+'},
        KeyMapCase{"KeypadEnter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 13},
        KeyMapCase{"Return", SDL_SCANCODE_RETURN, SDLK_RETURN, 13},
        KeyMapCase{"KeycodeTen", SDL_SCANCODE_UNKNOWN, 10, 10},
        KeyMapCase{"F1", SDL_SCANCODE_F1, SDLK_F1, 14},
        KeyMapCase{"F6", SDL_SCANCODE_F6, SDLK_F6, 19},
        KeyMapCase{"F12", SDL_SCANCODE_F12, SDLK_F12, 25},
        KeyMapCase{"Insert", SDL_SCANCODE_INSERT, SDLK_INSERT, 11},
        KeyMapCase{"Home", SDL_SCANCODE_HOME, SDLK_HOME, 6},
        KeyMapCase{"PageUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 4},
        KeyMapCase{"End", SDL_SCANCODE_END, SDLK_END, 7},
        KeyMapCase{"PageDown", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 5},
        KeyMapCase{"LeftArrow", SDL_SCANCODE_LEFT, SDLK_LEFT, 28},
        KeyMapCase{"UpArrow", SDL_SCANCODE_UP, SDLK_UP, 29},
        KeyMapCase{"RightArrow", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 30},
        KeyMapCase{"DownArrow", SDL_SCANCODE_DOWN, SDLK_DOWN, 31},
        KeyMapCase{"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, 32},
        KeyMapCase{"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 8},
        KeyMapCase{"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 9},
        KeyMapCase{"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 127},
        KeyMapCase{"Tilde", SDL_SCANCODE_GRAVE, '~', '~'},
        KeyMapCase{"EscapeReleaseIsRecorded", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27},
        KeyMapCase{"LeftShiftIsIgnored", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0},
        KeyMapCase{"RightControlIsIgnored", SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0},
        KeyMapCase{"CapsLockIsIgnored", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, 0},
        KeyMapCase{"PrintScreenIsIgnored", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0},
        KeyMapCase{"ScrollLockIsIgnored", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, 0},
        KeyMapCase{"PauseIsIgnored", SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0},
        KeyMapCase{"NumLockIsIgnored", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 0},
        KeyMapCase{"F13IsIgnored", SDL_SCANCODE_F13, SDLK_F13, 0},
        KeyMapCase{"UnknownKeyIsIgnored", SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0}),
    [](const ::testing::TestParamInfo<KeyMapCase>& info) { return info.param.name; });

// The scancode map over every SDL scancode: only 58..99 map, and within them
// Print Screen, Scroll Lock, Pause, Delete and Num Lock give 0.
TEST(InputMaps, ScancodeMapCoversFunctionNavigationAndKeypadKeys) {
    // Holds only the scancodes that map to something; one missing from it is expected to give 0.
    std::map<int, int> expected;
    // SDL numbers F1 to F12 consecutively, so they become 14 to 25 in order.
    for (int i = 0; i < 12; ++i) expected[SDL_SCANCODE_F1 + i] = 14 + i;
    expected[SDL_SCANCODE_INSERT] = 11;
    expected[SDL_SCANCODE_HOME] = 6;
    expected[SDL_SCANCODE_PAGEUP] = 4;
    expected[SDL_SCANCODE_END] = 7;
    expected[SDL_SCANCODE_PAGEDOWN] = 5;
    expected[SDL_SCANCODE_RIGHT] = 30;
    expected[SDL_SCANCODE_LEFT] = 28;
    expected[SDL_SCANCODE_DOWN] = 31;
    expected[SDL_SCANCODE_UP] = 29;
    expected[84] = '/';
    expected[85] = '*';
    expected[86] = '-';
    expected[87] = '+';
    expected[88] = 13;
    // The keypad digits run from 1 to 9 with 0 after them, so 0 needs its own entry. Scancode 95
    // is 89 + 6 and gives '7'.
    for (int i = 0; i < 9; ++i) expected[89 + i] = '1' + i;
    expected[98] = '0';
    expected[99] = '.';
    // Walks the full SDL range, gaps included, so an entry added to the map by accident is caught.
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        auto it = expected.find(scancode);
        int want = it == expected.end() ? 0 : it->second;
        EXPECT_EQ(g_scancode_map(static_cast<SDL_Scancode>(scancode)), want)
            << "scancode " << scancode;
    }
}

TEST(InputMaps, KeycodeMapPassesPrintableAndFiveControlCodes) {
    // The range starts below zero and goes past 255, so both edges of 32..127 and values just
    // outside a byte are covered.
    for (int keycode = -2; keycode <= 300; ++keycode) {
        bool passes = (keycode >= 32 && keycode <= 127) || keycode == 8 || keycode == 9 ||
                      keycode == 10 || keycode == 13 || keycode == 27;
        EXPECT_EQ(g_keycode_map(keycode), passes ? keycode : 0) << "keycode " << keycode;
    }
    // SDL sets bit 30 in the keycodes of keys without a character: F1 is 1073741824 + 58. A map
    // that looked only at the low bits would turn it into ':', code 58. The int limits check the
    // comparisons at their extremes.
    const SDL_Keycode masked[] = {SDLK_F1, SDLK_KP_7, SDLK_LSHIFT, SDLK_CAPSLOCK, SDLK_UP,
                                  SDLK_PRINTSCREEN, INT_MIN, INT_MAX};
    for (SDL_Keycode keycode : masked)
        EXPECT_EQ(g_keycode_map(keycode), 0) << "keycode " << keycode;
}

TEST(InputMaps, MouseButtonMapPassesLeftMiddleRight) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int button = 0; button <= 255; ++button)
        EXPECT_EQ(g_mouse_button_map(static_cast<uint8_t>(button)),
                  button >= 1 && button <= 3 ? button : 0)
            << "button " << button;
}

// ------------------------------------------------------- mouse buttons

TEST_F(InputTest, PumpedButtonsRecordTheirCodeAndClickPosition) {
    struct Case {
        uint8_t button;
        int code;
    };
    const Case cases[] = {{SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_MIDDLE, 2}, {SDL_BUTTON_RIGHT, 3}};
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        // Without the reset the button of the previous round would still be held and appear in
        // active_keys.
        reset_input();
        // The position differs in each round, (10, 20), (20, 40), (30, 60), so one left over from
        // the round before cannot pass.
        push_mouse_button(c.button, true, 10 * n, 20 * n);
        g_poll_events();
        EXPECT_EQ(active_keys(), one_key(c.code, G_DOWN)) << "button " << int(c.button);
        int x = -1, y = -1;
        EXPECT_EQ(g_input_state(c.code, &x, &y), G_DOWN);
        EXPECT_EQ(x, 10 * n) << "button " << int(c.button);
        EXPECT_EQ(y, 20 * n) << "button " << int(c.button);
    }
}

// Both events arrive in one poll. The release comes last, so its state and its position are the
// ones that remain.
TEST_F(InputTest, ReleaseMovesTheClickPositionToo) {
    push_mouse_button(SDL_BUTTON_LEFT, true, 10, 20);
    push_mouse_button(SDL_BUTTON_LEFT, false, 30, 40);
    g_poll_events();
    int x = -1, y = -1;
    EXPECT_EQ(state_name(g_input_state(LEFT_CLICK, &x, &y)), std::string("G_UP"));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
}

TEST_F(InputTest, WheelButtonsChangeNeitherStateNorPosition) {
    // A left release puts a known position in place. The first poll leaves button 1 at G_UP and
    // the second returns it to G_NONE, so the table is idle before the wheel buttons are sent.
    push_mouse_button(SDL_BUTTON_LEFT, false, 7, 9);
    g_poll_events();
    g_poll_events();
    // These button numbers map to 0, so neither their presses nor their releases may reach the
    // table or move the click position.
    for (uint8_t button : {uint8_t{4}, uint8_t{5}, uint8_t{6}}) {
        push_mouse_button(button, true, 300, 200);
        push_mouse_button(button, false, 310, 210);
    }
    g_poll_events();
    EXPECT_EQ(active_keys(), "");
    EXPECT_EQ(click_pos[0], 7);
    EXPECT_EQ(click_pos[1], 9);
}

// The click position divides by the current screen factor and multiplies by
// the start-up one, truncating toward zero.
TEST_F(InputTest, ClickPositionUnderBothScaleFactors) {
    struct Case {
        float retina, screen;
        int x, y;
        int stored_x, stored_y;
    };
    // The stored value is point / screen * retina. With retina 2 and screen 4, 800 becomes 400.
    // With 1 and 2, 801 gives 400.5, stored as 400, and -7 gives -3.5, stored as -3 where rounding
    // down would give -4. A screen factor of 0.5 doubles 123 to 246.
    const Case cases[] = {
        {1.0f, 1.0f, 100, 50, 100, 50},  {2.0f, 2.0f, 100, 50, 100, 50},
        {2.0f, 4.0f, 800, 600, 400, 300}, {1.0f, 2.0f, 801, 599, 400, 299},
        {1.0f, 3.0f, 100, 200, 33, 66},   {1.0f, 2.0f, -7, -1, -3, 0},
        {1.0f, 0.5f, 123, 45, 246, 90},
    };
    // Both factors are library globals, saved here and put back after the loop for later tests.
    // The checks inside are EXPECTs, which do not leave the function, so a failed case still
    // reaches the restoring lines.
    const float saved_retina = g_retina_scale_factor;
    const float saved_screen = g_screen_scale_factor;
    for (const Case& c : cases) {
        g_retina_scale_factor = c.retina;
        g_screen_scale_factor = c.screen;
        g_mouse_func(LEFT_CLICK, G_DOWN, c.x, c.y);
        int x = -1, y = -1;
        g_input_state(LEFT_CLICK, &x, &y);
        EXPECT_EQ(x, c.stored_x) << "point (" << c.x << ", " << c.y << "), retina " << c.retina
                                 << ", screen " << c.screen;
        EXPECT_EQ(y, c.stored_y) << "point (" << c.x << ", " << c.y << "), retina " << c.retina
                                 << ", screen " << c.screen;
    }
    g_retina_scale_factor = saved_retina;
    g_screen_scale_factor = saved_screen;
}

// Either pointer may be null on its own, or both together; the returned state is the same in all
// three calls.
TEST_F(InputTest, InputStateWritesOnlyThePointersGiven) {
    g_mouse_func(LEFT_CLICK, G_DOWN, 12, 34);
    EXPECT_EQ(g_input_state(LEFT_CLICK, nullptr, nullptr), G_DOWN);
    int x = -1, y = -1;
    EXPECT_EQ(g_input_state(LEFT_CLICK, &x, nullptr), G_DOWN);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(g_input_state(LEFT_CLICK, nullptr, &y), G_DOWN);
    EXPECT_EQ(y, 34);
    // The position is the last click's, whichever key is asked for.
    x = y = -1;
    EXPECT_EQ(g_input_state(KEY_A, &x, &y), G_NONE);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
}

// ---------------------------------------------- codes outside 0..127

TEST_F(InputTest, CodesOutsideTheTableReadIdleAndRecordNothing) {
    // Sets a known click position for the loop to compare with. It also leaves button 1 at G_UP,
    // which the next line clears so that the final check can expect an idle table.
    g_mouse_func(LEFT_CLICK, G_UP, 55, 66);
    g_keyboard_func(LEFT_CLICK, G_NONE);
    // Covers the first code on each side of the valid range, one a little further out, and the int
    // limits, where an offset computed from the code could overflow.
    const int outside[] = {-1, G_KEY_CODE_COUNT, G_KEY_CODE_COUNT + 1, 1000, INT_MIN, INT_MAX};
    for (int key : outside) {
        g_keyboard_func(key, G_DOWN);
        g_keyboard_func(key, G_HOLD);
        // The position passed differs from the stored (55, 66), so a click with an invalid code
        // that still moved it would be noticed.
        g_mouse_func(key, G_DOWN, 999, 888);
        EXPECT_EQ(g_key_state(key), G_NONE) << "key " << key;
        int x = -1, y = -1;
        EXPECT_EQ(g_input_state(key, &x, &y), G_NONE) << "key " << key;
        EXPECT_EQ(x, 55) << "g_mouse_func(" << key << ", ...) moved the click position";
        EXPECT_EQ(y, 66) << "g_mouse_func(" << key << ", ...) moved the click position";
    }
    // Confirms that no write landed on a valid key instead, as would happen if -1 wrapped round to
    // 127 or 128 to 0.
    EXPECT_EQ(active_keys(), "");
}

// ---------------------------------------------------------- key names

TEST(InputNames, NamedKeyCodes) {
    // Names are compared letter for letter, so this table has to change along with the library's.
    // Codes 10 and 13 are both "Enter". With the printable codes of the next test, 33 to 126, it
    // covers the whole range 0..127.
    const std::map<int, std::string> names = {
        {0, "Invalid"},       {1, "Left Click"},    {2, "Middle Click"}, {3, "Right Click"},
        {4, "Page Up"},       {5, "Page Down"},     {6, "Home"},         {7, "End"},
        {8, "Back Space"},    {9, "Tab"},           {10, "Enter"},       {11, "Insert"},
        {12, "Not Assigned"}, {13, "Enter"},        {14, "F1"},          {15, "F2"},
        {16, "F3"},           {17, "F4"},           {18, "F5"},          {19, "F6"},
        {20, "F7"},           {21, "F8"},           {22, "F9"},          {23, "F10"},
        {24, "F11"},          {25, "F12"},          {26, "Not Assined"}, {27, "Escape"},
        {28, "Left Arrow"},   {29, "Up Arrow"},     {30, "Right Arrow"}, {31, "Down Arrow"},
        {32, "Space"},        {127, "Delete"},
    };
    for (const auto& [code, name] : names) {
        // An ASSERT stops the test here, because building a std::string from a null pointer on the
        // next line would be undefined behaviour.
        ASSERT_NE(g_key_code_string[code], nullptr) << "code " << code;
        EXPECT_EQ(std::string(g_key_code_string[code]), name) << "code " << code;
    }
}

TEST(InputNames, PrintableCodesAreNamedByTheirCharacter) {
    // Starts after Space and stops before Delete, which have word names. The expected text is the
    // single character itself, so code 65 is named "A".
    for (int code = 33; code <= 126; ++code) {
        ASSERT_NE(g_key_code_string[code], nullptr) << "code " << code;
        EXPECT_EQ(std::string(g_key_code_string[code]), std::string(1, static_cast<char>(code)))
            << "code " << code;
    }
}

}  // namespace
