// g_input: polled keyboard and mouse-button state.
//
// Owns the 128 key states (`input_key`), the last click position
// (`click_pos`), the table of key-code names and, in G_INPUT_MODULE_STATE
// INPUT, the pointer's position, the wheel steps and the click counts.
// Offers the queries g_key_state and g_input_state, the recorders
// g_keyboard_func and g_mouse_func, and update_input_key_state, which
// g_poll_events (g_sdl_wrapper) calls once per poll before it hands over new
// events.
//
// Bit 0 of a state means "down": recording a press sets it, so a key
// released and pressed again within one poll reads G_HOLD, and the per-poll
// advance keeps only that bit (G_DOWN/G_HOLD -> G_HOLD, G_UP/G_NONE -> G_NONE).
// Key codes outside 0..127 read as G_NONE and are never recorded.
//
// Pointer and wheel: the pump also reports the pointer's position (motion
// and button events, in the click position's units), the wheel steps and
// the click count of each button press (SDL's double-click detection). The
// wheel steps and click counts describe one poll: the advance clears them.
#include <climits>

#include "sketra_internal.h"

// The display's scale factors: kept here, with the conversion of pointer
// positions that reads them, below the pump; g_sdl_wrapper sets them when
// it reads the drawable's size.
float g_screen_scale_factor = 0.0f;
float g_retina_scale_factor = 0.0f;

namespace sketra {
int input_key[G_KEY_CODE_COUNT];
int click_pos[2];
}  // namespace sketra

using namespace sketra;

namespace {

// The module's own state (G_INPUT_STATE is the public key-state type).
struct G_INPUT_MODULE_STATE {
    int pointer_pos[2];  // the pointer's last known position in window units
    int wheel_steps;     // the wheel steps of this poll (positive away from the user)
    // Per key code, the click count of the last press in this poll (0: no press).
    int press_clicks[G_KEY_CODE_COUNT];
};

G_INPUT_MODULE_STATE INPUT;

}  // namespace

// clang-format off
const char* const g_key_code_string[G_KEY_CODE_COUNT] = {
    "Invalid", "Left Click", "Middle Click", "Right Click", "Page Up", "Page Down", "Home",
    "End", "Back Space", "Tab", "Enter", "Insert", "Not Assigned", "Enter", "F1", "F2", "F3",
    "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "Not Assined", "Escape",
    "Left Arrow", "Up Arrow", "Right Arrow", "Down Arrow", "Space",
    "!", "\"", "#", "$", "%", "&", "'", "(", ")", "*", "+", ",", "-", ".", "/",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ":", ";", "<", "=", ">", "?", "@",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q",
    "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "[", "\\", "]", "^", "_", "`",
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q",
    "r", "s", "t", "u", "v", "w", "x", "y", "z", "{", "|", "}", "~", "Delete",
};
// clang-format on

namespace {

constexpr int DOWN_BIT = 1;

bool valid_key(int key) { return key >= 0 && key < G_KEY_CODE_COUNT; }

// 2^31: the first float past the int range (and -2^31 is its lowest value).
constexpr float INT_RANGE_END = 2147483648.0f;

// An SDL position in start-up window units, truncated toward zero. SDL
// reports positions inside the window, but g_mouse_func is public and a
// small screen factor magnifies: a result past the int range is held at
// its end instead of overflowing the conversion.
int to_click_units(int sdl_position) {
    const float units =
        static_cast<float>(sdl_position) * g_retina_scale_factor / g_screen_scale_factor;
    if (units >= INT_RANGE_END) return INT_MAX;
    if (units < -INT_RANGE_END) return INT_MIN;
    if (units != units) return 0;  // NaN: no factor known yet
    return static_cast<int>(units);
}

}  // namespace

G_INPUT_STATE g_key_state(int key) {
    if (!valid_key(key)) return G_NONE;
    return static_cast<G_INPUT_STATE>(input_key[key]);
}

G_INPUT_STATE g_input_state(int key, int* x, int* y) {
    if (x != nullptr) *x = click_pos[0];
    if (y != nullptr) *y = click_pos[1];
    return g_key_state(key);
}

void g_keyboard_func(int key, G_INPUT_STATE state) {
    if (!valid_key(key)) return;
    if (state == G_DOWN)
        input_key[key] |= DOWN_BIT;
    else
        input_key[key] = state;
}

void g_mouse_func(int key, G_INPUT_STATE state, int x, int y) {
    if (!valid_key(key)) return;
    click_pos[0] = to_click_units(x);
    click_pos[1] = to_click_units(y);
    g_keyboard_func(key, state);
}

void sketra::update_input_key_state() {
    for (int& state : input_key) state = (state & DOWN_BIT) ? G_HOLD : G_NONE;
    INPUT.wheel_steps = 0;
    for (int& clicks : INPUT.press_clicks) clicks = 0;
}

// ---------------------------------------------------------------- pointer

void g_mouse_position(int* x, int* y) {
    if (x != nullptr) *x = INPUT.pointer_pos[0];
    if (y != nullptr) *y = INPUT.pointer_pos[1];
}

int g_mouse_wheel() { return INPUT.wheel_steps; }

int g_mouse_clicks(int key) { return valid_key(key) ? INPUT.press_clicks[key] : 0; }

void g_pointer_event(int x, int y) {
    INPUT.pointer_pos[0] = to_click_units(x);
    INPUT.pointer_pos[1] = to_click_units(y);
}

void g_wheel_event(int steps) {
    // Held at the int range's ends: a flood of events cannot overflow.
    const long long sum = static_cast<long long>(INPUT.wheel_steps) + steps;
    INPUT.wheel_steps = sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

void g_press_clicks(int key, int clicks) {
    // Code 0 is what unmapped buttons give; it is never a click. A press is
    // at least one click, also when the event carries no count.
    if (key != 0 && valid_key(key)) INPUT.press_clicks[key] = clicks < 1 ? 1 : clicks;
}
