// The Morfen Simulator run without a display: the program itself, started
// as a child with --headless and no DISPLAY, keeps a numbered PNG file of
// every frame and a movie of them; each file holds exactly the pixels the
// same frame has in a window here (the model's own steps drawn by the view
// in this process), and the movie has every frame. A folder that goes away
// while it runs stops it with status 1.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "capture_files.h"
#include "morfen_model.h"
#include "morfen_view.h"
#include "simulator_test.h"

using namespace sketra_test;

namespace {

using morfen_test::read_file;
using morfen_test::SIMULATOR;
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

// Bounds the waits below: they end as soon as what they wait for happens.
constexpr std::chrono::seconds RUN_TIMEOUT{120};

// The simulator in a child process without a display, its standard output
// and error in files; killed if a test leaves it running.
class HeadlessRun {
public:
    HeadlessRun(const std::vector<std::string>& args, const std::string& out,
                const std::string& err) {
        NoDisplay no_display;
        pid_ = morfen_test::start_simulator(args, out, err);
    }
    ~HeadlessRun() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    bool started() const { return pid_ > 0; }
    bool running() {
        if (pid_ <= 0 || ended_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            ended_ = true;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return !ended_;
    }
    // Waits (bounded) until `done` or the end of the process; true if done.
    template <typename Done>
    bool wait_until(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + RUN_TIMEOUT;
        while (std::chrono::steady_clock::now() < deadline) {
            if (done()) return true;
            if (!running()) return done();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }
    // The exit status once it has ended (-1 while it runs).
    int status() const { return ended_ ? status_ : -1; }

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = -1;
};

// What becomes of the pictures' folder while the simulator writes into it.
struct VanishingCase {
    const char* name;
    bool replaced_by_a_file;  // else the folder is only moved away
    const char* reason;       // why the next picture cannot be written
};

class SimulatorFolderGoes : public ::testing::TestWithParam<VanishingCase> {};

// The folder is moved away (atomically) once frame 2 is there; the next
// picture cannot be written, and the run stops with status 1 instead of
// going on and ending with 0. (As root, taking away the write permission
// would not stop the writes.)
TEST_P(SimulatorFolderGoes, StopsTheRunWithStatusOne) {
    const VanishingCase& c = GetParam();
    ScratchFolder scratch;
    const std::string pictures = scratch.file("pictures");
    const std::string moved = scratch.file("moved");
    ASSERT_EQ(mkdir(pictures.c_str(), 0700), 0);
    const std::string out = scratch.file("stdout.txt"), err = scratch.file("stderr.txt");
    HeadlessRun run({"--headless", "--frames", "1000000", "--png", pictures + "/f%d.png"}, out,
                    err);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.wait_until([&] { return file_exists(pictures + "/f2.png"); }))
        << "no third picture; exit status " << run.status()
        << ", standard error: " << read_file(err);
    ASSERT_EQ(rename(pictures.c_str(), moved.c_str()), 0);
    if (c.replaced_by_a_file) {
        ASSERT_TRUE(std::ofstream(pictures).good());
    }
    ASSERT_TRUE(run.wait_until([&] { return !run.running(); })) << "still running";

    EXPECT_EQ(run.status(), 1);
    // The first picture it could not write is the one it names.
    const std::vector<std::string> written = list_folder(moved);
    const std::string lost = pictures + "/f" + std::to_string(written.size()) + ".png";
    EXPECT_EQ(read_file(out), "g_save_frame: cannot write " + lost + ": " + c.reason + "\n");
    // Frame k shows step k x 200.
    EXPECT_EQ(read_file(err), "morfen_simulator: the output could not be saved at step " +
                                  std::to_string(written.size() * MORFEN_STEPS_PER_FRAME) +
                                  "; stopping\n");
    for (size_t i = 0; i < written.size(); ++i)
        EXPECT_TRUE(file_exists(moved + "/f" + std::to_string(i) + ".png")) << i;

    for (const std::string& name : written) unlink((moved + "/" + name).c_str());
    rmdir(moved.c_str());
    unlink(pictures.c_str());
    unlink(out.c_str());
    unlink(err.c_str());
    scratch.remove();
}

INSTANTIATE_TEST_SUITE_P(
    Table, SimulatorFolderGoes,
    ::testing::Values(VanishingCase{"FolderRemoved", false, "No such file or directory"},
                      VanishingCase{"FolderReplacedByAFile", true, "Not a directory"}),
    [](const ::testing::TestParamInfo<VanishingCase>& info) {
        return std::string(info.param.name);
    });

}  // namespace
