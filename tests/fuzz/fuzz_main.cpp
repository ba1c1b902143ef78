// libFuzzer entry of one target: SKETRA_FUZZ_BODY names the body (see
// fuzz_targets.h). The process gets a private HOME whose Library/Fonts
// links the default font, as the test suite's processes do.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_targets.h"
#include "sketra.h"

namespace sketra_fuzz {

namespace {

std::string g_home;

void remove_home() {
    const std::string fonts = g_home + "/Library/Fonts";
    unlink((fonts + "/NotoSansCJKjp-Regular.otf").c_str());
    rmdir(fonts.c_str());
    rmdir((g_home + "/Library").c_str());
    rmdir(g_home.c_str());
}

void make_home() {
    char pattern[] = "/tmp/sketra-fuzz-home-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    g_home = pattern;
    mkdir((g_home + "/Library").c_str(), 0700);
    mkdir((g_home + "/Library/Fonts").c_str(), 0700);
    if (symlink(SKETRA_TEST_FONT, (g_home + "/Library/Fonts/NotoSansCJKjp-Regular.otf").c_str()) !=
        0)
        std::perror("symlink to the default font");
    setenv("HOME", g_home.c_str(), 1);
    std::atexit(remove_home);
}

}  // namespace

void start_library() {
    static bool started = false;
    if (started) return;
    started = true;
    make_home();
    g_init("sketra fuzz", 800, 600);
}

void report_failure(const char* target, const char* what) {
    std::fprintf(stderr, "fuzz target %s: %s\n", target, what);
    std::abort();
}

}  // namespace sketra_fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return SKETRA_FUZZ_BODY(data, size);
}
