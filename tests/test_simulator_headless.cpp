// The Morfen Simulator run without a display: the program itself, started
// as a child with --headless and no DISPLAY, keeps a numbered PNG file of
// every frame and a movie of them; each file holds exactly the pixels the
// same frame has in a window here (the model's own steps drawn by the view
// in this process), and the movie has every frame.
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

constexpr const char* SIMULATOR = MORFEN_SIMULATOR_PATH;
constexpr int FRAMES = 3;

// Takes the display variables out of the environment while it lives, so a
// child started meanwhile has no display to open.
class NoDisplay {
public:
    NoDisplay() {
        for (Saved& s : saved_) {
            const char* value = std::getenv(s.name);
            s.present = value != nullptr;
            if (s.present) s.value = value;
            unsetenv(s.name);
        }
    }
    ~NoDisplay() {
        for (const Saved& s : saved_)
            if (s.present) setenv(s.name, s.value.c_str(), 1);
    }
    NoDisplay(const NoDisplay&) = delete;
    NoDisplay& operator=(const NoDisplay&) = delete;

private:
    struct Saved {
        const char* name;
        bool present = false;
        std::string value;
    };
    Saved saved_[2] = {{"DISPLAY", false, ""}, {"WAYLAND_DISPLAY", false, ""}};
};

// The model's fields advanced by its scalar step from the seeded start,
// frame by frame as the simulator's default options do.
struct Model {
    std::vector<double> u, v, u_next, v_next;
    uint32_t step = 0;

    Model() : u(MORFEN_CELLS), v(MORFEN_CELLS), u_next(MORFEN_CELLS), v_next(MORFEN_CELLS) {
        morfen_initialise(u.data(), v.data());
    }
    void advance() {
        for (uint32_t i = 0; i < MORFEN_STEPS_PER_FRAME; ++i, ++step)
            morfen_step(u.data(), v.data(), u_next.data(), v_next.data());
    }
};

std::string frame_name(int i) { return "morfen_" + std::to_string(i) + ".png"; }

TEST(SimulatorHeadless, LeavesTheWindowedFramesAndAMovie) {
    ScratchFolder folder;
    const std::string pattern = folder.file("morfen_%d.png");
    const std::string movie = folder.file("morfen.mp4");
    CommandResult run;
    {
        NoDisplay no_display;
        run = run_command({SIMULATOR, "--headless", "--frames", std::to_string(FRAMES), "--png",
                           pattern, "--movie", movie});
    }
    ASSERT_EQ(run.status, 0) << "standard output: " << run.output;
    EXPECT_EQ(run.output, "");

    std::vector<std::string> expected = {"morfen.mp4"};
    for (int i = 0; i < FRAMES; ++i) expected.push_back(frame_name(i));
    EXPECT_EQ(folder.names(), expected);
    const MovieInfo info = probe_movie(movie);
    EXPECT_EQ(info.frames, FRAMES);
    EXPECT_EQ(info.width, WINDOW_WIDTH);
    EXPECT_EQ(info.height, WINDOW_HEIGHT);

    start_library();
    morfen_define_plot_scale();
    Model model;
    for (int i = 0; i < FRAMES; ++i) {
        morfen_draw_frame(model.u.data(), model.step);
        draw_pending();
        EXPECT_TRUE(same_pixels(read_png(folder.file(frame_name(i))), back_buffer_rgba(),
                                sketra_width, sketra_height))
            << frame_name(i) << " against the windowed frame of step " << model.step;
        g_finish();
        model.advance();
    }
    folder.remove();
}

}  // namespace
