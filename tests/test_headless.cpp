// Running without a display: SKETRA_HEADLESS=1 starts the library on SDL's
// offscreen driver in a child process without DISPLAY, where it gets an
// OpenGL 3.3 core context, draws the same pixels as in a window, saves
// frames, records movies, takes pushed events and pauses; without the
// variable the window system's driver is used as before.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "capture_files.h"
#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr const char* OFFSCREEN = "offscreen";

// Takes the display away and asks for the offscreen driver.
void go_headless() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SKETRA_HEADLESS", "1", 1);
}

// Ends a child with status 1 and a line on standard error unless `ok`.
void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "headless: %s\n", what);
    std::exit(1);
}

void require_core_context() {
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    require(std::strcmp(SDL_GetCurrentVideoDriver(), OFFSCREEN) == 0, "not the offscreen driver");
    require(major > 3 || (major == 3 && minor >= 3), "OpenGL older than 3.3");
    require((profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0, "not a core profile");
    require(g_constant_program != 0 && g_lighting_program != 0 && g_texture_program != 0,
            "programs missing");
    require(sketra_width == WINDOW_WIDTH && sketra_height == WINDOW_HEIGHT, "drawable size");
}

// The child draws the common scene headless and saves it; the parent draws
// it in its window and compares every pixel with the child's file.
TEST(Headless, OffscreenContextDrawsWhatAWindowShows) {
    ScratchFolder folder;
    std::string path = folder.file("scene.png");
    EXPECT_EXIT(
        {
            go_headless();
            start_library();
            require_core_context();
            draw_capture_scene();
            g_save_frame(path.c_str());
            g_finish();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    start_library();
    EXPECT_STRNE(SDL_GetCurrentVideoDriver(), OFFSCREEN);
    draw_capture_scene();
    draw_pending();
    std::vector<uint8_t> windowed = back_buffer_rgba();
    Picture headless = read_png(path);
    EXPECT_TRUE(same_pixels(headless, windowed, sketra_width, sketra_height));
    folder.remove();
}

TEST(Headless, SavesNumberedFramesAndRecordsAMovie) {
    ScratchFolder folder;
    std::string movie = folder.file("run.mp4");
    std::string pattern = folder.file("run_%03d.png");
    constexpr int FRAMES = 6;
    EXPECT_EXIT_STDOUT(
        {
            go_headless();
            start_library();
            g_start_movie(movie.c_str(), 10);
            for (int i = 0; i < FRAMES; ++i) {
                g_scr_color(i / 5.0f, 0, 1 - i / 5.0f);
                g_cls();
                g_save_frame(pattern.c_str());
                g_finish();
            }
            g_stop_movie();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), exactly(""));

    std::vector<std::string> frames;
    for (int i = 0; i < FRAMES; ++i) frames.push_back("run_00" + std::to_string(i) + ".png");
    std::vector<std::string> expected = {"run.mp4"};
    expected.insert(expected.end(), frames.begin(), frames.end());
    EXPECT_EQ(folder.names(), expected);
    for (int i = 0; i < FRAMES; ++i) {
        Picture picture = read_png(folder.file(frames[i]));
        ASSERT_TRUE(picture.error.empty()) << picture.error;
        EXPECT_EQ(picture.width, WINDOW_WIDTH);
        EXPECT_TRUE(color_near(picture.at(10, 10), rgba(i / 5.0f, 0, 1 - i / 5.0f))) << frames[i];
    }
    MovieInfo info = probe_movie(movie);
    EXPECT_EQ(info.frames, FRAMES);
    EXPECT_EQ(info.width, WINDOW_WIDTH);
    EXPECT_EQ(info.height, WINDOW_HEIGHT);
    folder.remove();
}

// No events come from an offscreen window, but pushed ones reach the key
// states, and g_sleep waits as long as asked.
TEST(Headless, InputAndPauseWork) {
    EXPECT_EXIT(
        {
            go_headless();
            start_library();
            g_finish();
            require(g_key_state('a') == G_NONE, "a key state without events");
            push_key(SDL_SCANCODE_A, SDLK_a, true);
            push_mouse_button(SDL_BUTTON_LEFT, true, 30, 40);
            g_finish();
            int x = 0;
            int y = 0;
            require(g_key_state('a') == G_DOWN, "pushed key press");
            require(g_input_state(1, &x, &y) == G_DOWN && x == 30 && y == 40,
                    "pushed button press");
            Uint32 start = SDL_GetTicks();
            g_sleep(0.1);
            require(SDL_GetTicks() - start >= 100, "g_sleep(0.1) returned early");
            require(SDL_GetTicks() - start <= 1100, "g_sleep(0.1) waited over a second");
            require(g_key_state('a') == G_HOLD, "held key after the pause");
            push_key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true);
            g_finish();
            std::exit(1);  // Escape should have ended the process in g_finish
        },
        ::testing::ExitedWithCode(0), "");
}

// The variable's values: only a set, non-zero value leaves the window system,
// whatever SDL_VIDEODRIVER says.
struct VariableCase {
    const char* name;
    const char* value;       // null: unset
    const char* sdl_driver;  // SDL_VIDEODRIVER, or null: unset
    const char* driver;
};

std::ostream& operator<<(std::ostream& os, const VariableCase& c) { return os << c.name; }

class HeadlessVariable : public ::testing::TestWithParam<VariableCase> {};

TEST_P(HeadlessVariable, ChoosesTheVideoDriver) {
    const VariableCase& c = GetParam();
    EXPECT_EXIT_STDOUT(
        {
            if (c.value != nullptr)
                setenv("SKETRA_HEADLESS", c.value, 1);
            else
                unsetenv("SKETRA_HEADLESS");
            if (c.sdl_driver != nullptr)
                setenv("SDL_VIDEODRIVER", c.sdl_driver, 1);
            else
                unsetenv("SDL_VIDEODRIVER");
            start_library();
            std::puts(SDL_GetCurrentVideoDriver());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), exactly(std::string(c.driver) + "\n"));
}

INSTANTIATE_TEST_SUITE_P(Headless, HeadlessVariable,
                         ::testing::Values(VariableCase{"One", "1", nullptr, OFFSCREEN},
                                           VariableCase{"OneOverSdlDriver", "1", "x11", OFFSCREEN},
                                           VariableCase{"Zero", "0", nullptr, "x11"},
                                           VariableCase{"Empty", "", nullptr, "x11"},
                                           VariableCase{"Unset", nullptr, nullptr, "x11"}),
                         [](const ::testing::TestParamInfo<VariableCase>& info) {
                             return info.param.name;
                         });

}  // namespace
