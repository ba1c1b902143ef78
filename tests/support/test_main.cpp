// Entry point of every test executable: gives the process a private HOME
// whose Library/Fonts holds the default font, so that no test depends on
// the tester's home, then runs the tests. Death tests re-execute the binary
// ("threadsafe" style): a forked copy of a process that holds an X
// connection and a GL driver's threads is not safe to use.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sketra_test.h"

namespace sketra_test {

namespace {

constexpr const char* HOME_VARIABLE = "SKETRA_TEST_HOME";
constexpr const char* FONT_DIRECTORY = "/Library/Fonts";
constexpr const char* FONT_NAME = "/NotoSansCJKjp-Regular.otf";

std::string g_home;
bool g_owns_home = false;

void remove_home() {
    if (!g_owns_home) return;
    std::string fonts = g_home + FONT_DIRECTORY;
    unlink((fonts + FONT_NAME).c_str());
    rmdir(fonts.c_str());
    rmdir((g_home + "/Library").c_str());
    rmdir(g_home.c_str());
}

void make_home() {
    if (const char* inherited = std::getenv(HOME_VARIABLE)) {
        g_home = inherited;  // a death-test child shares its parent's home
    } else {
        char pattern[] = "/tmp/sketra-test-home-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::perror("mkdtemp");
            std::exit(2);
        }
        g_home = pattern;
        g_owns_home = true;
        std::string library = g_home + "/Library";
        mkdir(library.c_str(), 0700);
        mkdir((library + "/Fonts").c_str(), 0700);
        if (symlink(font_file(), (g_home + FONT_DIRECTORY + FONT_NAME).c_str()) != 0)
            std::perror("symlink to the test font");
        setenv(HOME_VARIABLE, g_home.c_str(), 1);
        std::atexit(remove_home);
    }
    setenv("HOME", g_home.c_str(), 1);
    // SDL probes Wayland before X11, and the Wayland client library prints a
    // line on standard error when it has no runtime directory; that line
    // would spoil the exact-message checks of death tests.
    setenv("XDG_RUNTIME_DIR", g_home.c_str(), 0);
}

// A library exit (g_quit, a fatal misuse) ends the whole process with
// status 0; outside a death test that would end the run early and look
// like success. While the tests run, such an exit is a failure.
bool g_tests_running = false;

void fail_on_exit_during_tests() {
    if (!g_tests_running) return;
    std::fputs(
        "\nThe test process ended in the middle of a test (a library exit outside a "
        "death test); the remaining tests did not run.\n",
        stderr);
    // An Escape press or a close that no test made comes from outside: a
    // key left down on the X server (auto-repeat sends it to the focused
    // window), or another program's input.
    const char* event = last_ending_event();
    std::fprintf(stderr, "The last Escape, quit or close event the library was sent: %s\n",
                 event[0] != '\0' ? event : "none");
    remove_home();
    std::_Exit(1);
}

// NOTE: Mesa's software driver leaves a small block unfreed when a context
// is destroyed (g_quit), and SDL_Quit then unloads the driver: the leak
// checker, which runs at the process's end, can no longer name the module
// the block came from, so lsan.supp cannot forgive it. Sanitized runs keep
// the driver loaded for the life of the process (RTLD_NODELETE).
void keep_gl_driver_loaded() {
#if defined(__SANITIZE_ADDRESS__)
    const char* const directories[] = {std::getenv("LIBGL_DRIVERS_PATH"),
                                       "/usr/lib/x86_64-linux-gnu/dri",
                                       "/usr/lib/aarch64-linux-gnu/dri", "/usr/lib/dri"};
    for (const char* directory : directories) {
        if (directory == nullptr) continue;
        const std::string path = std::string(directory) + "/swrast_dri.so";
        if (dlopen(path.c_str(), RTLD_LAZY | RTLD_NODELETE) != nullptr) return;
    }
#endif
}

bool is_death_test_child(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0) return true;
    return false;
}

class TestStarts : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { note_test_start(); }
};

}  // namespace

const std::string& private_home() { return g_home; }

const char* font_file() { return SKETRA_TEST_FONT; }

}  // namespace sketra_test

int main(int argc, char** argv) {
    sketra_test::make_home();
    sketra_test::keep_gl_driver_loaded();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const bool child = sketra_test::is_death_test_child(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new sketra_test::TestStarts);
    if (!child) {
        std::atexit(sketra_test::fail_on_exit_during_tests);
        sketra_test::g_tests_running = true;
    }
    const int status = RUN_ALL_TESTS();
    sketra_test::g_tests_running = false;
    return status;
}
