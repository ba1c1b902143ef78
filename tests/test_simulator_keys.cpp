// The Morfen Simulator's run in this process: its keys through synthetic
// events, and its default frames against the simulator's scalar path.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "morfen_model.h"
#include "simulator_test.h"

namespace {

using sketra_test::Rgba;

class SimulatorRun : public morfen_test::SimulatorTest {
protected:
    // The whole drawable, once every queued primitive is drawn.
    static std::vector<Rgba> whole_window() {
        g_vertex_buffer_flush();
        return sketra_test::drawable_region(0, 0, sketra_width, sketra_height);
    }
};

// The first differing pixel of two read-backs, or "" when equal.
std::string first_difference(const std::vector<Rgba>& x, const std::vector<Rgba>& y) {
    if (x.size() != y.size()) return "sizes differ";
    for (size_t k = 0; k < x.size(); ++k)
        if (!(x[k] == y[k])) {
            std::ostringstream text;
            text << "pixel (" << k % sketra_width << ", " << k / sketra_width << "): " << x[k]
                 << " vs " << y[k];
            return text.str();
        }
    return "";
}

TEST_F(SimulatorRun, SpacePausesKeepingTheStepCountAndResumes) {
    MorfenApp app{MorfenOptions{}};
    app.advance();
    ASSERT_EQ(app.step(), 200u);
    tap(app, SDL_SCANCODE_SPACE, SDLK_SPACE);
    EXPECT_TRUE(app.paused());
    const std::vector<double> held(app.u(), app.u() + MORFEN_CELLS);
    app.advance();
    app.advance();
    EXPECT_EQ(app.step(), 200u);
    EXPECT_EQ(std::memcmp(held.data(), app.u(), held.size() * sizeof(double)), 0)
        << "the field moved while paused";
    EXPECT_EQ(app.frame().notes, std::vector<std::string>{"paused (Space resumes)"});
    tap(app, SDL_SCANCODE_SPACE, SDLK_SPACE);
    EXPECT_FALSE(app.paused());
    app.advance();
    EXPECT_EQ(app.step(), 400u);
}

// A press and release that arrive within one poll still count.
TEST_F(SimulatorRun, AQuickTapWithinOnePollCounts) {
    MorfenApp app{MorfenOptions{}};
    sketra_test::push_key(SDL_SCANCODE_SPACE, SDLK_SPACE, true);
    sketra_test::push_key(SDL_SCANCODE_SPACE, SDLK_SPACE, false);
    g_poll_events();
    app.handle_keys();
    EXPECT_TRUE(app.paused());
    g_poll_events();
    app.handle_keys();
    EXPECT_TRUE(app.paused()) << "one tap toggles once";
}

TEST_F(SimulatorRun, RestartShowsFrameZeroAgain) {
    MorfenApp app{MorfenOptions{}};
    app.draw();
    const std::vector<Rgba> frame_zero = whole_window();
    app.advance();
    app.advance();
    g_cls();
    app.draw();
    ASSERT_NE(first_difference(whole_window(), frame_zero), "") << "the field did not move";
    tap(app, SDL_SCANCODE_R, SDLK_r);
    EXPECT_EQ(app.step(), 0u);
    g_cls();
    app.draw();
    EXPECT_EQ(first_difference(whole_window(), frame_zero), "");
}

TEST_F(SimulatorRun, SSavesTheFrameAsANumberedPicture) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    std::string dir = sketra_test::private_home() + "/snapXXXXXX";
    ASSERT_NE(mkdtemp(&dir[0]), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    MorfenApp app{MorfenOptions{}};
    testing::internal::CaptureStdout();
    tap(app, SDL_SCANCODE_S, SDLK_s);
    tap(app, SDL_SCANCODE_S, SDLK_s);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(chdir(previous), 0);
    const std::string first = dir + "/morfen_snapshot_0001.png";
    const std::string second = dir + "/morfen_snapshot_0002.png";
    EXPECT_EQ(said, "Saved the frame as " + first + "\nSaved the frame as " + second + "\n");
    EXPECT_EQ(app.last_saved(), second);
    struct stat info;
    for (const std::string& path : {first, second})
        EXPECT_TRUE(stat(path.c_str(), &info) == 0 && info.st_size > 0) << path;
}

// A snapshot that cannot be written (the current folder has been removed)
// is not reported as saved; the library's line says why, and the run goes
// on (the key is a person's, who reads the line).
TEST_F(SimulatorRun, SThatCannotWriteSaysSoAndSavesNothing) {
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    std::string dir = sketra_test::private_home() + "/goneXXXXXX";
    ASSERT_NE(mkdtemp(&dir[0]), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_EQ(rmdir(dir.c_str()), 0);
    MorfenApp app{MorfenOptions{}};
    testing::internal::CaptureStdout();
    tap(app, SDL_SCANCODE_S, SDLK_s);
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(chdir(previous), 0);
    EXPECT_EQ(said,
              "g_save_frame: cannot write morfen_snapshot_0001.png: No such file or directory\n");
    EXPECT_EQ(app.last_saved(), "");
    EXPECT_EQ(app.step(), 0u);
}

TEST_F(SimulatorRun, PlusAndMinusDoubleAndHalveTheStepsPerFrame) {
    MorfenOptions options;
    options.steps_per_frame = 2;
    MorfenApp app{options};
    struct Press {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        int expected;
    };
    for (const Press& p :
         {Press{SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, 4}, Press{SDL_SCANCODE_EQUALS, SDLK_PLUS, 8},
          Press{SDL_SCANCODE_EQUALS, SDLK_EQUALS, 16}, Press{SDL_SCANCODE_MINUS, SDLK_MINUS, 8},
          Press{SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, 4}, Press{SDL_SCANCODE_MINUS, SDLK_MINUS, 2},
          Press{SDL_SCANCODE_MINUS, SDLK_MINUS, 1}, Press{SDL_SCANCODE_MINUS, SDLK_MINUS, 1}}) {
        tap(app, p.scancode, p.keycode);
        EXPECT_EQ(app.steps_per_frame(), p.expected) << "after key " << p.keycode;
    }
    app.advance();
    EXPECT_EQ(app.step(), 1u);
    EXPECT_EQ(app.frame().notes.back(), "1 steps per frame");
}

TEST_F(SimulatorRun, NumbersSelectAParameterAndArrowsChangeItByFivePercent) {
    MorfenApp app{MorfenOptions{}};
    tap(app, SDL_SCANCODE_UP, SDLK_UP);
    EXPECT_EQ(app.coefficients().a, 3.0) << "nothing selected yet";
    tap(app, SDL_SCANCODE_2, SDLK_2);
    EXPECT_EQ(app.selected(), 1);
    tap(app, SDL_SCANCODE_UP, SDLK_UP);
    EXPECT_NEAR(app.coefficients().b, 2.1, 1e-12);
    tap(app, SDL_SCANCODE_4, SDLK_4);
    tap(app, SDL_SCANCODE_DOWN, SDLK_DOWN);
    EXPECT_NEAR(app.coefficients().d, 0.95, 1e-12);
    EXPECT_EQ(app.coefficients().a, 3.0);
    EXPECT_EQ(app.coefficients().c, 0.0);
    const MorfenFrame frame = app.frame();
    EXPECT_EQ(frame.d, app.coefficients().d) << "the text shows the value in use";
    EXPECT_EQ(frame.notes.back(), "selected: d (Up/Down: +-5%)");
}

// A frame of an 8 x 8 grid fills the plot with cells of 12.5 units (70
// window units): cell (i, j) covers x in [-50 + 12.5 i, -37.5 + 12.5 i],
// the ghost column and row 0 at the left and bottom. One hot cell (3, 5)
// among cold ones: its bottom triangle is the mean of hot and cold, purple;
// a cold cell's triangles are blue.
TEST_F(SimulatorRun, AFrameOfAnotherSizeFillsThePlot) {
    constexpr int N = 8, GRID = N + 2;
    std::vector<double> u(GRID * GRID, -0.2);
    u[3 * GRID + 5] = 0.2;
    MorfenFrame frame;
    frame.u = u.data();
    frame.grid = GRID;
    frame.a = 3;
    frame.b = 2;
    frame.d = 1;
    morfen_draw_frame(frame);
    g_vertex_buffer_flush();
    // Window x = 20 + (x + 50) * 5.6, window y = 20 + (50 - y) * 5.6.
    // Cell (3, 5) is centred at (-6.25, 18.75), window (265, 195); its
    // bottom triangle lies below the centre.
    EXPECT_TRUE(sketra_test::window_pixel_is(265, 195 + 17, sketra_test::rgba(0.5f, 0, 0.5f)));
    // Cell (6, 2), centred at (31.25, -18.75), window (475, 405).
    EXPECT_TRUE(sketra_test::window_pixel_is(475, 405 + 17, sketra_test::rgba(0, 0, 1)));
    // Cell (3, 4) just below: its top triangle meets the hot cell, purple.
    EXPECT_TRUE(sketra_test::window_pixel_is(265, 265 - 17, sketra_test::rgba(0.5f, 0, 0.5f)));
    EXPECT_TRUE(sketra_test::window_pixel_is(265, 265 + 17, sketra_test::rgba(0, 0, 1)));
}

// Without options the run draws the simulator's own frames: frame 0 and
// frame 1 (step 200) equal, pixel for pixel, those drawn from the scalar
// step, and the run's field equals the scalar one bit for bit.
TEST_F(SimulatorRun, DefaultFramesAreTheSimulatorsFrames) {
    std::vector<double> u(MORFEN_CELLS), v(MORFEN_CELLS), u_next(MORFEN_CELLS),
        v_next(MORFEN_CELLS);
    morfen_initialise(u.data(), v.data());
    MorfenApp app{MorfenOptions{}};
    EXPECT_TRUE(app.frame().notes.empty());
    for (int frame = 0; frame < 2; ++frame) {
        ASSERT_EQ(std::memcmp(u.data(), app.u(), u.size() * sizeof(double)), 0)
            << "frame " << frame;
        g_cls();
        morfen_draw_frame(u.data(), frame * MORFEN_STEPS_PER_FRAME);
        const std::vector<Rgba> scalar = whole_window();
        g_cls();
        app.draw();
        EXPECT_EQ(first_difference(whole_window(), scalar), "") << "frame " << frame;
        for (uint32_t s = 0; s < MORFEN_STEPS_PER_FRAME; ++s)
            morfen_step(u.data(), v.data(), u_next.data(), v_next.data());
        app.advance();
    }
}

}  // namespace
