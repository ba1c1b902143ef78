// Test support of the Morfen Simulator's tests: a fixture that draws the
// simulator's frames in this process and taps keys for a run, the command
// line parsed as the program parses it, and the program itself started as
// a child process with its standard output and error in files.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "morfen_app.h"
#include "morfen_options.h"
#include "morfen_view.h"
#include "sketra_test.h"

extern char** environ;

namespace morfen_test {

// The simulator's program, as built with the tests.
constexpr const char* SIMULATOR = MORFEN_SIMULATOR_PATH;

// Fixture for tests that draw in the simulator's plot: the library's
// fixture, then the simulator's plot scale defined.
class SimulatorTest : public sketra_test::SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        morfen_define_plot_scale();
    }
    // A press and release of one key, handed to the library and the run.
    static void tap(MorfenApp& app, SDL_Scancode scancode, SDL_Keycode keycode) {
        sketra_test::push_key(scancode, keycode, true);
        g_poll_events();
        app.handle_keys();
        sketra_test::push_key(scancode, keycode, false);
        g_poll_events();
        app.handle_keys();
    }
};

// Parses the command line "morfen_simulator" followed by `args` into
// `options`; `error` takes the reason for a bad line.
inline MorfenParse parse_command_line(const std::vector<const char*>& args, MorfenOptions* options,
                                      std::string* error) {
    std::vector<const char*> argv = {"morfen_simulator"};
    argv.insert(argv.end(), args.begin(), args.end());
    return morfen_parse_options(static_cast<int>(argv.size()), argv.data(), options, error);
}

// Starts the simulator with these arguments in this process's environment,
// its standard output and error written to the files `out` and `err`; its
// process id, or -1 if it could not be started.
inline pid_t start_simulator(const std::vector<std::string>& args, const std::string& out,
                             const std::string& err) {
    std::vector<char*> argv{const_cast<char*>(SIMULATOR)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, SIMULATOR, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A whole file's bytes ("" if it cannot be read).
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace morfen_test
