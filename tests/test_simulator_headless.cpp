// The Morfen simulation without a display: a child process with no DISPLAY
// and SKETRA_HEADLESS=1 runs the model, keeps a numbered PNG file of every
// frame and a movie of them; each file holds exactly the pixels the same
// frame has in a window, and the movie has every frame.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture_files.h"
#include "morfen_model.h"
#include "morfen_view.h"
#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr int FRAMES = 3;

// The simulator's fields, advanced frame by frame from the seeded start.
struct Simulation {
    std::vector<double> u, v, u_next, v_next;
    uint32_t step = 0;

    Simulation() : u(MORFEN_CELLS), v(MORFEN_CELLS), u_next(MORFEN_CELLS), v_next(MORFEN_CELLS) {
        morfen_initialise(u.data(), v.data());
    }
    void draw() { morfen_draw_frame(u.data(), step); }
    void advance() {
        for (uint32_t i = 0; i < MORFEN_STEPS_PER_FRAME; ++i, ++step)
            morfen_step(u.data(), v.data(), u_next.data(), v_next.data());
    }
};

std::string frame_name(int i) { return "morfen_" + std::to_string(i) + ".png"; }

TEST(SimulatorHeadless, LeavesTheWindowedFramesAndAMovie) {
    ScratchFolder folder;
    std::string pattern = folder.file("morfen_%d.png");
    std::string movie = folder.file("morfen.mp4");
    EXPECT_EXIT_STDOUT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            setenv("SKETRA_HEADLESS", "1", 1);
            start_library();
            morfen_define_plot_scale();
            Simulation simulation;
            g_start_movie(movie.c_str(), 10);
            for (int i = 0; i < FRAMES; ++i) {
                simulation.draw();
                g_save_frame(pattern.c_str());
                g_finish();
                simulation.advance();
            }
            g_stop_movie();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), exactly(""));

    std::vector<std::string> expected = {"morfen.mp4"};
    for (int i = 0; i < FRAMES; ++i) expected.push_back(frame_name(i));
    EXPECT_EQ(folder.names(), expected);
    MovieInfo info = probe_movie(movie);
    EXPECT_EQ(info.frames, FRAMES);
    EXPECT_EQ(info.width, WINDOW_WIDTH);
    EXPECT_EQ(info.height, WINDOW_HEIGHT);

    start_library();
    morfen_define_plot_scale();
    Simulation simulation;
    for (int i = 0; i < FRAMES; ++i) {
        simulation.draw();
        draw_pending();
        EXPECT_TRUE(same_pixels(read_png(folder.file(frame_name(i))), back_buffer_rgba(),
                                sketra_width, sketra_height))
            << frame_name(i);
        g_finish();
        simulation.advance();
    }
    folder.remove();
}

}  // namespace
