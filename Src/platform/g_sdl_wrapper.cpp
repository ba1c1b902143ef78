// g_sdl_wrapper: the library's only contact with the window system.
//
// Owns the SDL window and its OpenGL 3.3 core context, the display metrics
// (window size in units, drawable size in pixels; it sets the screen and
// retina scale factors, which g_input keeps), the two pre-start-up options
// (high density, multisampling) and the event pump; the registered quit and
// resize actions and whether the window units follow the window are in
// G_SDL_WRAPPER_STATE SDL_WRAPPER. It presents frames, paces the
// application with g_sleep and ends the process in g_quit (after g_capture
// has finished a movie being recorded). SKETRA_HEADLESS selects SDL's
// offscreen driver. g_window_resizable lets the window's size in units
// follow the window.
//
// Under the hood: g_poll_events first advances every key state (g_input),
// then drains SDL's queue, mapping key and mouse-button events to the key
// codes of g_input through the three map functions below; the pointer's
// position (motion and button events) and the wheel go to g_input too.
// Waits in g_sleep handle only resizes and quit requests, and follow the
// pointer's motion; other events they take (keys, buttons, the wheel) are
// dropped.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sketra_internal.h"

SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;

int g_window_width = 0;
int g_window_height = 0;
int sketra_width = 0;
int sketra_height = 0;
bool g_highdpi_enabled = false;
int g_antialiasing_level = 0;

namespace {

constexpr int MAX_ANTIALIASING_LEVEL = 4;
// The wait's deadline arithmetic works on signed 32-bit tick differences, so
// a wait is at most this long (about 24.8 days: forever, for a plotting
// application).
constexpr double MAX_SLEEP_MS = 2147483647.0;

// SKETRA_HEADLESS set (to anything but "" or "0") puts the window and its
// context on SDL's offscreen driver: an EGL context that needs no display.
constexpr const char* HEADLESS_VARIABLE = "SKETRA_HEADLESS";
constexpr const char* HEADLESS_VIDEO_DRIVER = "offscreen";

bool video_initialised() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// A window needs at least one unit each way: every placement divides the
// drawable by the window size in units.
constexpr int MIN_WINDOW_UNITS = 1;
constexpr const char* MSG_WINDOW_TOO_SMALL =
    "g_init(_core): the window needs a width and height of at least 1; "
    "%d x %d becomes %d x %d\n";
constexpr const char* MSG_ANTIALIASING_LOWERED =
    "g_init(_core): antialiasing level %d is not available on this display; "
    "level %d is used\n";

// Room for what the layers above register (sketra::at_quit,
// at_drawable_resize); more than the library's own users need.
constexpr int MAX_PLATFORM_ACTIONS = 4;

struct G_SDL_WRAPPER_STATE {
    // What the layers above registered (sketra::at_quit, at_drawable_resize).
    sketra::G_ACTION_LIST<MAX_PLATFORM_ACTIONS> quit_actions;
    sketra::G_ACTION_LIST<MAX_PLATFORM_ACTIONS> resize_actions;
    // With g_window_resizable(1) the window's size in units follows the
    // window, and the screen factor stays the display's density.
    bool units_follow_window = false;
};

G_SDL_WRAPPER_STATE SDL_WRAPPER;

int at_least_one_unit(int units) { return units < MIN_WINDOW_UNITS ? MIN_WINDOW_UNITS : units; }

bool headless_requested() {
    const char* value = std::getenv(HEADLESS_VARIABLE);
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

// Start-up failures leave nothing to draw with: say what failed and stop
// with a failure status instead of going on with a null window or context.
[[noreturn]] void fail_start_up(const char* what) {
    g_fatal_error_f("SKETRA: %s failed: %s\n", what, SDL_GetError());
    SDL_Quit();
    g_fail_exit(1);
}

// Level 0 turns multisampling off again after a level the display refused.
void ask_for_multisampling(int level) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, level != 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, level != 0 ? 1 << level : 0);
}

// Makes g_window and g_context; on failure leaves neither and returns the
// name of the step that failed (SDL_GetError says why).
const char* create_window_and_context(const char* title, int x, int y, int width, int height,
                                      Uint32 flags) {
    g_window = SDL_CreateWindow(title, x, y, width, height, flags);
    if (g_window == nullptr) return "SDL_CreateWindow";
    g_context = SDL_GL_CreateContext(g_window);
    if (g_context != nullptr) return nullptr;
    SDL_DestroyWindow(g_window);
    g_window = nullptr;
    return "SDL_GL_CreateContext (OpenGL 3.3 core)";
}

void read_drawable_size() {
    if (SDL_WRAPPER.units_follow_window) {
        int w = 0, h = 0;
        SDL_GetWindowSize(g_window, &w, &h);
        if (w >= MIN_WINDOW_UNITS && h >= MIN_WINDOW_UNITS) {
            g_window_width = w;
            g_window_height = h;
        }
    }
    SDL_GL_GetDrawableSize(g_window, &sketra_width, &sketra_height);
    float fx = static_cast<float>(sketra_width) / static_cast<float>(g_window_width);
    float fy = static_cast<float>(sketra_height) / static_cast<float>(g_window_height);
    g_screen_scale_factor = fx < fy ? fx : fy;
}

bool is_resize(const SDL_Event& event) {
    return event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_RESIZED;
}

bool is_escape_press(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN && event.key.keysym.scancode == SDL_SCANCODE_ESCAPE;
}

// Wheel steps of one event, positive away from the user whatever the
// platform's natural-scrolling setting.
int wheel_steps(const SDL_MouseWheelEvent& wheel) {
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
        return wheel.y == INT32_MIN ? INT32_MAX : -wheel.y;
    return wheel.y;
}

}  // namespace

void g_enable_highdpi() {
    if (video_initialised()) {
        g_message("g_enable_highdpi must be called before g_init(_core)");
        return;
    }
    g_highdpi_enabled = true;
}

void g_set_antialiasing(int level) {
    if (video_initialised()) {
        g_message("g_set_antialiasing must be called before g_init(_core)");
        return;
    }
    if (level < 0 || level > MAX_ANTIALIASING_LEVEL) {
        g_message("Invalid argument passed in g_set_antialiasing.");
        g_message("Valid values are 0 (no antialiasing), 1, 2, 3 and 4.");
        return;
    }
    g_antialiasing_level = level;
}

void g_sdl_init(const char* title, int x, int y, int width, int height) {
    sketra::set_quit_ending(g_quit);
    // The override outranks an SDL_VIDEODRIVER left in the environment.
    if (headless_requested())
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, HEADLESS_VIDEO_DRIVER, SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) fail_start_up("SDL_Init");

    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    if (g_antialiasing_level != 0) ask_for_multisampling(g_antialiasing_level);

    if (width < MIN_WINDOW_UNITS || height < MIN_WINDOW_UNITS) {
        g_message_f(MSG_WINDOW_TOO_SMALL, width, height, at_least_one_unit(width),
                    at_least_one_unit(height));
        width = at_least_one_unit(width);
        height = at_least_one_unit(height);
    }
    g_window_width = width;
    g_window_height = height;

    Uint32 flags;
    if (title != nullptr) {
        flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
        if (g_highdpi_enabled) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    } else {
        flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    }

    // A display offers only some sample counts (Mesa's software driver at
    // most 4): the level steps down until the window and its context can be
    // made, and one line names the level used.
    int level = g_antialiasing_level;
    const char* failed;
    while ((failed = create_window_and_context(title, x, y, width, height, flags)) != nullptr) {
        if (level == 0) fail_start_up(failed);
        ask_for_multisampling(--level);
    }
    if (level != g_antialiasing_level) {
        g_message_f(MSG_ANTIALIASING_LOWERED, g_antialiasing_level, level);
        g_antialiasing_level = level;
    }
    SDL_GL_SetSwapInterval(1);

    read_drawable_size();
    g_retina_scale_factor = g_screen_scale_factor;
}

void sketra::at_quit(void (*action)()) { SDL_WRAPPER.quit_actions.add(action); }

void sketra::at_drawable_resize(void (*action)()) { SDL_WRAPPER.resize_actions.add(action); }

void g_update_drawable_size() {
    read_drawable_size();
    SDL_WRAPPER.resize_actions.run();
}

void g_window_resizable(int flag) {
    if (g_window == nullptr) {
        g_message("Call g_init before g_window_resizable");
        return;
    }
    SDL_WRAPPER.units_follow_window = flag != 0;
    SDL_SetWindowResizable(g_window, flag != 0 ? SDL_TRUE : SDL_FALSE);
    g_update_drawable_size();
}

void g_swap_buffers() { SDL_GL_SwapWindow(g_window); }

void g_quit() {
    SDL_WRAPPER.quit_actions.run();
    SDL_GL_DeleteContext(g_context);
    SDL_DestroyWindow(g_window);
    SDL_Quit();
    std::fflush(stdout);
    std::exit(0);
}

void g_poll_events() {
    sketra::update_input_key_state();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_WINDOWEVENT:
                if (is_resize(event)) g_update_drawable_size();
                break;
            case SDL_KEYDOWN:
                if (is_escape_press(event)) g_quit();
                g_keyboard_event(event.key.keysym, G_DOWN);
                break;
            case SDL_KEYUP: g_keyboard_event(event.key.keysym, G_UP); break;
            case SDL_QUIT: g_quit();
            case SDL_MOUSEBUTTONDOWN:
                g_pointer_event(event.button.x, event.button.y);
                g_mouse_event(event.button, G_DOWN);
                g_press_clicks(g_mouse_button_map(event.button.button), event.button.clicks);
                break;
            case SDL_MOUSEBUTTONUP:
                g_pointer_event(event.button.x, event.button.y);
                g_mouse_event(event.button, G_UP);
                break;
            case SDL_MOUSEMOTION: g_pointer_event(event.motion.x, event.motion.y); break;
            case SDL_MOUSEWHEEL: g_wheel_event(wheel_steps(event.wheel)); break;
            default: break;
        }
    }
}

void g_check_event(SDL_Event& event) {
    if (is_resize(event)) {
        g_update_drawable_size();
    } else if (event.type == SDL_MOUSEMOTION) {
        // The pointer's position is a state, not an event to be recorded:
        // a wait keeps it current so that the next frame starts from it.
        g_pointer_event(event.motion.x, event.motion.y);
    } else if (is_escape_press(event) || event.type == SDL_QUIT) {
        g_quit();
    }
}

void g_sleep(double seconds) {
    if (seconds == 0.0) {
        g_poll_events();
        return;
    }
    if (seconds > 0.0) {
        double ms = std::floor(seconds * 1000.0);
        if (ms > MAX_SLEEP_MS) ms = MAX_SLEEP_MS;
        Uint32 deadline = SDL_GetTicks() + static_cast<Uint32>(ms);
        for (;;) {
            int32_t remaining = static_cast<int32_t>(deadline - SDL_GetTicks());
            if (remaining < 0) break;
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, remaining)) g_check_event(event);
        }
        g_poll_events();
        return;
    }
    // Negative or not a number: wait for a key or mouse-button release.
    for (;;) {
        SDL_Event event;
        if (!SDL_WaitEvent(&event)) return;
        g_check_event(event);
        if (event.type == SDL_KEYUP || event.type == SDL_MOUSEBUTTONUP) return;
    }
}

// ---------------------------------------------------------------------------
// Key and mouse-button mapping
// ---------------------------------------------------------------------------

int g_scancode_map(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_INSERT: return 11;
        case SDL_SCANCODE_HOME: return 6;
        case SDL_SCANCODE_PAGEUP: return 4;
        case SDL_SCANCODE_END: return 7;
        case SDL_SCANCODE_PAGEDOWN: return 5;
        case SDL_SCANCODE_RIGHT: return 30;
        case SDL_SCANCODE_LEFT: return 28;
        case SDL_SCANCODE_DOWN: return 31;
        case SDL_SCANCODE_UP: return 29;
        case SDL_SCANCODE_KP_DIVIDE: return '/';
        case SDL_SCANCODE_KP_MULTIPLY: return '*';
        case SDL_SCANCODE_KP_MINUS: return '-';
        case SDL_SCANCODE_KP_PLUS: return '+';
        case SDL_SCANCODE_KP_ENTER: return 13;
        case SDL_SCANCODE_KP_0: return '0';
        case SDL_SCANCODE_KP_PERIOD: return '.';
        default: break;
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return 14 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return '1' + (scancode - SDL_SCANCODE_KP_1);
    return 0;
}

int g_keycode_map(SDL_Keycode keycode) {
    if (keycode >= 32 && keycode <= 127) return keycode;
    switch (keycode) {
        case 8:
        case 9:
        case 10:
        case 13:
        case 27: return keycode;
        default: return 0;
    }
}

int g_mouse_button_map(uint8_t button) { return (button >= 1 && button <= 3) ? button : 0; }

void g_keyboard_event(SDL_Keysym keysym, G_INPUT_STATE state) {
    int code = g_scancode_map(keysym.scancode);
    if (code == 0) code = g_keycode_map(keysym.sym);
    if (code == 0) return;
    g_keyboard_func(code, state);
}

void g_mouse_event(SDL_MouseButtonEvent button_event, G_INPUT_STATE state) {
    int code = g_mouse_button_map(button_event.button);
    if (code == 0) return;
    g_mouse_func(code, state, button_event.x, button_event.y);
}
