// Fuzz target "input_events": key and mouse-button events of any scancode,
// keycode, button, position and state, pushed through SDL's queue into the
// event pump or handed straight to the mapping and recording functions,
// with per-poll advances and display factors in between. Every key state
// must stay one of the four states (G_NONE for codes outside 0..127), and
// the pump must never end the process except for the specified Escape
// press and quit request, which are not fed.
#include <cmath>

#include "fuzz_reader.h"
#include "fuzz_targets.h"
#include "sketra_internal.h"

using namespace sketra;

namespace sketra_fuzz {

namespace {

constexpr const char* NAME = "input_events";
constexpr int MAX_OPERATIONS = 256;
// Codes around the table's ends are read as well.
constexpr int FIRST_CODE_READ = -4;
constexpr int LAST_CODE_READ = G_KEY_CODE_COUNT + 4;
// Drawable pixels per window unit a real window can reach: a drawable of 1
// to 16384 pixels for a window of 1 to 16384 units.
constexpr float SMALLEST_FACTOR = 1.0f / 16384.0f;
constexpr float LARGEST_FACTOR = 16384.0f;

G_INPUT_STATE any_state(Reader& in) { return static_cast<G_INPUT_STATE>(in.pick(4)); }

SDL_Keysym any_keysym(Reader& in) {
    SDL_Keysym keysym{};
    keysym.scancode = static_cast<SDL_Scancode>(in.u32() % SDL_NUM_SCANCODES);
    keysym.sym = in.i32();
    keysym.mod = static_cast<Uint16>(in.u32());
    return keysym;
}

SDL_MouseButtonEvent any_button_event(Reader& in, bool down) {
    SDL_MouseButtonEvent event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.windowID = SDL_GetWindowID(g_window);
    event.which = in.u32();
    event.button = in.byte();
    event.state = in.byte();
    event.clicks = in.byte();
    event.x = in.i32();
    event.y = in.i32();
    return event;
}

void push_key(Reader& in) {
    SDL_Event event{};
    const bool down = in.byte() & 1;
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = SDL_GetWindowID(g_window);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = in.byte();
    event.key.keysym = any_keysym(in);
    // An Escape press ends the process by design; it is not fed.
    if (down && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE) return;
    SDL_PushEvent(&event);
}

void push_button(Reader& in) {
    SDL_Event event{};
    event.button = any_button_event(in, in.byte() & 1);
    SDL_PushEvent(&event);
}

void check_states(bool just_advanced) {
    for (int code = FIRST_CODE_READ; code < LAST_CODE_READ; ++code) {
        const int state = g_key_state(code);
        if (state < G_NONE || state > G_HOLD) report_failure(NAME, "a key state outside 0..3");
        if ((code < 0 || code >= G_KEY_CODE_COUNT) && state != G_NONE)
            report_failure(NAME, "a code outside 0..127 reads other than G_NONE");
        if (just_advanced && state != G_NONE && state != G_HOLD)
            report_failure(NAME, "after an advance a state is neither G_NONE nor G_HOLD");
        int x = -1, y = -1;
        if (g_input_state(code, &x, &y) != state || x != click_pos[0] || y != click_pos[1])
            report_failure(NAME, "g_input_state disagrees with the state or the click position");
    }
}

float any_factor(Reader& in) {
    const float f = std::fabs(in.f32());
    if (!(f >= SMALLEST_FACTOR)) return SMALLEST_FACTOR;
    return f > LARGEST_FACTOR ? LARGEST_FACTOR : f;
}

}  // namespace

int input_events(const uint8_t* data, size_t size) {
    start_library();
    const float saved_factor = g_screen_scale_factor;
    Reader in(data, size);
    for (int op = 0; op < MAX_OPERATIONS && !in.empty(); ++op) {
        bool advanced = false;
        switch (in.pick(9)) {
            case 0: push_key(in); break;
            case 1: push_button(in); break;
            case 2: g_poll_events(); break;
            case 3: g_keyboard_event(any_keysym(in), in.byte() & 1 ? G_DOWN : G_UP); break;
            case 4: {
                const bool down = in.byte() & 1;
                g_mouse_event(any_button_event(in, down), down ? G_DOWN : G_UP);
                break;
            }
            case 5: {
                const int key = in.i32();
                g_keyboard_func(key, any_state(in));
                break;
            }
            case 6: {
                const int key = in.i32();
                const G_INPUT_STATE state = any_state(in);
                const int x = in.i32();
                g_mouse_func(key, state, x, in.i32());
                break;
            }
            case 7:
                update_input_key_state();
                advanced = true;
                break;
            default: g_screen_scale_factor = any_factor(in); break;
        }
        check_states(advanced);
    }
    // Leave nothing queued for the next input, and the window's own factor.
    g_poll_events();
    g_screen_scale_factor = saved_factor;
    return 0;
}

}  // namespace sketra_fuzz
