/*
 * Runs the drawing library inside the test process and gives tests the means to steer and observe
 * it. One library instance, started once, is shared by the tests, so its attributes, current
 * scale, window size and input state carry over until restore_start_up_state puts them back. Input
 * goes in as synthetic SDL events that the library's own poll picks up later. Results come back
 * from the GL back buffer, from uniform buffers or from captured standard output. Pixel helpers
 * take top-down coordinates and turn them into GL's bottom-up rows, and window points pass through
 * the screen scale factor first.
 */
#include "sketra_test.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>

namespace sketra_test {

namespace {
constexpr Uint64 RESIZE_TIMEOUT_MS = 60000;
bool g_started = false;
// Counts note_test_start calls, not library starts; library_fresh reads it.
int g_tests_since_start = 0;
// The test that runs now, and the last event that ends the process in the
// library's poll (an Escape press, a quit request, a window close) with the
// test it came in.
char g_current_test[256] = "";
char g_last_ending_event[512] = "";

// Sees every event as SDL queues it, before the library's poll handles it.
int record_ending_event(void*, SDL_Event* event) {
    // An event that does not end the process returns early, so it leaves the last record as it
    // was. SDL ignores the return value of an event watch, so the 1 has no effect on delivery.
    char what[200];
    switch (event->type) {
        case SDL_KEYDOWN:
            if (event->key.keysym.scancode != SDL_SCANCODE_ESCAPE) return 1;
            std::snprintf(what, sizeof what, "SDL_KEYDOWN Escape (repeat %d, window %u)",
                          event->key.repeat, event->key.windowID);
            break;
        case SDL_QUIT: std::snprintf(what, sizeof what, "SDL_QUIT"); break;
        case SDL_WINDOWEVENT:
            if (event->window.event != SDL_WINDOWEVENT_CLOSE) return 1;
            std::snprintf(what, sizeof what, "SDL_WINDOWEVENT_CLOSE (window %u)",
                          event->window.windowID);
            break;
        default: return 1;
    }
    // The text is formatted at once because the process may end while this very event is handled.
    // A later ending event overwrites it.
    std::snprintf(g_last_ending_event, sizeof g_last_ending_event, "%s at %u ms, during %s", what,
                  event->common.timestamp, g_current_test[0] ? g_current_test : "no test");
    return 1;
}
}  // namespace

// Later calls return at once, so g_init runs once per process and the watch is registered once; a
// second watch would record each ending event twice.
void start_library() {
    if (g_started) return;
    g_started = true;
    g_init("sketra test", WINDOW_WIDTH, WINDOW_HEIGHT);
    SDL_AddEventWatch(record_ending_event, nullptr);
}

// Called outside a running test it still counts, but the previous test name stays in place. A name
// too long for the buffer is cut off.
void note_test_start() {
    ++g_tests_since_start;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test != nullptr)
        std::snprintf(g_current_test, sizeof g_current_test, "%s.%s", test->test_suite_name(),
                      test->name());
}

const char* last_ending_event() { return g_last_ending_event; }

// True for the first test and also before any test was noted, since the count is then 0.
bool library_fresh() { return g_tests_since_start <= 1; }

// Puts the shared library back to the state a first test would see. It needs the window, and does
// nothing before start_library. The current scale is cleared only after the flush, resize and
// attribute calls, and input is reset last, so events caused by the resize are dropped as well.
void restore_start_up_state() {
    if (!g_started || g_window == nullptr) return;
    // The first test finds the start-up state itself, unless it selected a
    // scale before asking for the start-up state back.
    if (library_fresh() && g_current_scale_ptr == nullptr) return;
    // Empties the batches left by the last test while the scale they were drawn under is still
    // selected.
    if (g_current_scale_ptr != nullptr) g_vertex_buffer_flush();
    int w = 0, h = 0;
    SDL_GetWindowSize(g_window, &w, &h);
    // SDL's window size and the library's own idea of it can differ, for example after
    // push_resize, which sends an event without touching the window. A mismatch in either one, or
    // in the factor, brings a resize.
    if (w != WINDOW_WIDTH || h != WINDOW_HEIGHT || sketra_width != WINDOW_WIDTH ||
        sketra_height != WINDOW_HEIGHT || g_screen_scale_factor != 1.0f)
        resize_window(WINDOW_WIDTH, WINDOW_HEIGHT);
    g_marker_size(1);
    g_line_width(2);
    g_line_type(0);
    g_marker_type(0);
    g_marker_edge(0, 0, 0, 0, 0);
    g_smooth_edges(0);
    g_marker_color(1, 0, 0, 1);
    g_line_color(0, 0, 0, 1);
    g_area_color(1, 0, 0, 1);
    g_text_color(0, 0, 0, 1);
    g_text_size(24);
    g_text_math(0);
    g_init_light(0, 0, 0, 1);
    g_disable_light(1);
    g_disable_light(2);
    g_scr_color(0.95f, 0.95f, 0.95f);
    g_current_scale_ptr = nullptr;
    g_current_scale_id = 0;
    // No scale clips at start-up: the last selection's scissor goes too.
    glDisable(GL_SCISSOR_TEST);
    g_clipping_enabled = 1;
    sketra::current_position = {0, 0, 0};  // the pen at the origin
    // SDL_FlushEvents drops only what is already queued, so pumping first brings waiting system
    // events into the queue to be dropped too.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int key = 0; key < G_KEY_CODE_COUNT; ++key) g_keyboard_func(key, G_NONE);
    g_mouse_func(1, G_NONE, 0, 0);  // the last click position back at (0, 0)
}

bool operator==(const Rgba& x, const Rgba& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

Rgba rgba(float r, float g, float b, float a) {
    auto to_byte = [](float v) {
        // Clamping comes first, so 1.2 gives 255 and -0.1 gives 0. Rounding is to the nearest
        // byte: 0.95 * 255 = 242.25 becomes 242.
        float clamped = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        return static_cast<int>(std::lround(clamped * 255.0f));
    };
    return {to_byte(r), to_byte(g), to_byte(b), to_byte(a)};
}

Rgba drawable_pixel(int px, int py) {
    unsigned char p[4] = {0, 0, 0, 0};
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL counts rows from the bottom, so the top row, py = 0, is GL row sketra_height - 1.
    glReadPixels(px, sketra_height - 1 - py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2], p[3]};
}

Rgba window_pixel(double x, double y) {
    // The cast cuts off the fraction: at factor 2, window x 10.4 becomes 20.8 and reads pixel 20.
    return drawable_pixel(static_cast<int>(x * g_screen_scale_factor),
                          static_cast<int>(y * g_screen_scale_factor));
}

std::vector<Rgba> drawable_region(int px, int py, int width, int height) {
    std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL wants the lower left corner of the region. With a drawable 500 high, py = 20 and height =
    // 100 start at GL row 380 and cover 380 to 479, which are rows 20 to 119 from the top.
    glReadPixels(px, sketra_height - py - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                 bytes.data());
    std::vector<Rgba> out(static_cast<size_t>(width) * height);
    // GL rows run bottom-up; return them top-down.
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const unsigned char* p =
                &bytes[(static_cast<size_t>(height - 1 - row) * width + col) * 4];
            out[static_cast<size_t>(row) * width + col] = {p[0], p[1], p[2], p[3]};
        }
    }
    return out;
}

bool color_within(const Rgba& actual, const Rgba& expected, int tolerance) {
    // Each channel is judged alone and the limit is inclusive: with tolerance 2, 100 matches 102
    // but not 103.
    return std::abs(actual.r - expected.r) <= tolerance &&
           std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance &&
           std::abs(actual.a - expected.a) <= tolerance;
}

::testing::AssertionResult color_near(const Rgba& actual, const Rgba& expected, int tolerance) {
    if (color_within(actual, expected, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual << " differs from expected "
                                         << expected << " by more than " << tolerance;
}

::testing::AssertionResult window_pixel_is(double x, double y, const Rgba& expected,
                                           int tolerance) {
    Rgba actual = window_pixel(x, y);
    ::testing::AssertionResult result = color_near(actual, expected, tolerance);
    if (!result)
        return ::testing::AssertionFailure()
               << "at window point (" << x << ", " << y << "): " << result.message();
    return result;
}

int count_pixels(int px, int py, int width, int height, const Rgba& colour, int tolerance) {
    int count = 0;
    for (const Rgba& c : drawable_region(px, py, width, height))
        if (color_within(c, colour, tolerance)) ++count;
    return count;
}

Rgba background() { return rgba(0.95f, 0.95f, 0.95f, 1.0f); }

// The buffer must hold at least `size` bytes, otherwise GL raises an error and the result stays
// zeros. The buffer remains bound to GL_UNIFORM_BUFFER afterwards.
std::vector<uint8_t> read_uniform_buffer(unsigned index, size_t size) {
    std::vector<uint8_t> bytes(size);
    glBindBuffer(GL_UNIFORM_BUFFER, g_uniforms[index]);
    glGetBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(size), bytes.data());
    return bytes;
}

G_MATRICES_BLOCK read_matrices() {
    G_MATRICES_BLOCK block;
    std::vector<uint8_t> bytes = read_uniform_buffer(G_MATRICES_BINDING, sizeof block);
    std::memcpy(&block, bytes.data(), sizeof block);
    return block;
}

G_LIGHTS_BLOCK read_lights() {
    G_LIGHTS_BLOCK block;
    std::vector<uint8_t> bytes = read_uniform_buffer(G_LIGHTS_BINDING, sizeof block);
    std::memcpy(&block, bytes.data(), sizeof block);
    return block;
}

// Only queues the event; the library sees it at its next poll. A press needs a second call with
// `down` false to be released.
void push_key(SDL_Scancode scancode, SDL_Keycode keycode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    event.key.windowID = g_window ? SDL_GetWindowID(g_window) : 0;
    SDL_PushEvent(&event);
}

void push_mouse_button(uint8_t button, bool down, int x, int y, int clicks) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = static_cast<Uint8>(clicks);
    // This id lets the event through drop_real_pointer_events, which discards buttons, motion and
    // wheel turns from other devices.
    event.button.which = SYNTHETIC_MOUSE_ID;
    event.button.x = x;
    event.button.y = y;
    event.button.windowID = g_window ? SDL_GetWindowID(g_window) : 0;
    SDL_PushEvent(&event);
}

namespace {

// Returning 0 makes SDL drop the event before it is queued. SDL_PushEvent passes through the same
// filter, so synthetic events need their id to survive; keys and window events pass regardless.
int drop_real_pointer_events(void*, SDL_Event* event) {
    switch (event->type) {
        case SDL_MOUSEMOTION: return event->motion.which == SYNTHETIC_MOUSE_ID;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return event->button.which == SYNTHETIC_MOUSE_ID;
        case SDL_MOUSEWHEEL: return event->wheel.which == SYNTHETIC_MOUSE_ID;
        default: return 1;
    }
}

}  // namespace

void ignore_real_pointer(bool on) {
    if (on)
        SDL_SetEventFilter(drop_real_pointer_events, nullptr);
    else
        SDL_SetEventFilter(nullptr, nullptr);
}

void push_mouse_motion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = SYNTHETIC_MOUSE_ID;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.windowID = g_window ? SDL_GetWindowID(g_window) : 0;
    SDL_PushEvent(&event);
}

void push_wheel(int steps, bool flipped) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.which = SYNTHETIC_MOUSE_ID;
    // A flipped wheel reports the opposite sign: 3 steps go in as y = -3 with the FLIPPED
    // direction, and a reader that honours the direction gets 3 again.
    event.wheel.y = flipped ? -steps : steps;
    event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    event.wheel.windowID = g_window ? SDL_GetWindowID(g_window) : 0;
    SDL_PushEvent(&event);
}

void push_quit() {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

void push_resize(int width, int height) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_RESIZED;
    event.window.data1 = width;
    event.window.data2 = height;
    event.window.windowID = g_window ? SDL_GetWindowID(g_window) : 0;
    SDL_PushEvent(&event);
}

void set_window_size_and_wait(int width, int height) {
    SDL_SetWindowSize(g_window, width, height);
    // The X server answers asynchronously, late in a slow build: wait for
    // the new size, bounded only against a server that never gives it.
    const Uint64 deadline = SDL_GetTicks64() + RESIZE_TIMEOUT_MS;
    do {
        SDL_PumpEvents();
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(g_window, &w, &h);
        if (w == width && h == height) break;
        SDL_Delay(10);
    } while (SDL_GetTicks64() < deadline);
}

void resize_window(int width, int height) {
    set_window_size_and_wait(width, height);
    // The library takes over the new size only after the wait, when the drawable has it.
    g_update_drawable_size();
    // Mesa gives the back buffer its new size only at the next swap.
    g_swap_buffers();
}

bool set_screen_factor(int factor) {
    const int width = factor * WINDOW_WIDTH;
    if (sketra_width != width) resize_window(width, factor * WINDOW_HEIGHT);
    EXPECT_EQ(g_screen_scale_factor, static_cast<float>(factor));
    // EXPECT_EQ records a failure but lets the function go on, so the same condition is tested
    // again to leave.
    if (g_screen_scale_factor != static_cast<float>(factor)) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        g_cls();
        // When the window grows, the last column lies outside the old back buffer, so reading the
        // cleared colour there shows that the new size has arrived. The clear colour must be the
        // one background() gives. About one second of retries is allowed.
        if (drawable_pixel(sketra_width - 1, 0) == background()) return true;
        SDL_Delay(10);
        SDL_PumpEvents();
        g_swap_buffers();
    }
    ADD_FAILURE() << "the back buffer never took the size " << sketra_width << " x "
                  << sketra_height;
    return false;
}

void at_screen_factors_1_and_2(const std::function<void()>& draw) {
    for (int factor : {1, 2}) {
        SCOPED_TRACE(factor == 1 ? "factor 1" : "factor 2");
        // A failed size is already reported, so drawing is skipped along with any remaining
        // factor. The window keeps the last factor until the start-up state is restored.
        if (!set_screen_factor(factor)) return;
        draw();
    }
}

void reset_input_for_synthetic_pointer() {
    // The filter goes in before the queue is emptied, so no real pointer event can slip in
    // between.
    ignore_real_pointer(true);
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int key = 0; key < G_KEY_CODE_COUNT; ++key) g_keyboard_func(key, G_NONE);
    sketra::update_input_key_state();
}

void redirect_stdout_to_stderr() {
    // Text already buffered must leave for the old standard output before the descriptor changes;
    // afterwards output is unbuffered.
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
}

std::string escape_regex(const std::string& text) {
    static const std::string special = ".[]{}()\\*+?^$|";
    std::string out;
    for (char ch : text) {
        // "f(x)" becomes "f\(x\)", so a regex matches the text literally.
        if (special.find(ch) != std::string::npos) out += '\\';
        out += ch;
    }
    return out;
}

std::string exactly(const std::string& text) { return "^" + escape_regex(text) + "$"; }

std::string stdout_of(const std::function<void()>& call) {
    ::testing::internal::CaptureStdout();
    call();
    return ::testing::internal::GetCapturedStdout();
}

void expect_bad_calls_draw_nothing(const std::vector<BadInputCase>& calls) {
    for (const BadInputCase& c : calls) {
        SCOPED_TRACE(c.name);
        restore_start_up_state();
        g_cls();
        // The scale is selected before the capture begins, so only output of the call itself is
        // compared with the message. Cases without a scale run with none selected, because the
        // restore cleared it.
        if (c.with_scale) g_sel_scale(0);
        EXPECT_EQ(stdout_of(c.call), c.message);
        EXPECT_EQ(g_vertex_buffer_lines.length, 0u);
        EXPECT_EQ(g_vertex_buffer_triangles.length, 0u);
    }
}

}  // namespace sketra_test
