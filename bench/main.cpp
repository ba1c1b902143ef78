// sketra_bench: every figure of the library and the simulator next to its
// floor, and the soak run.
//
//   sketra_bench [--rounds N] [--suite NAME]... [--table FILE]
//   sketra_bench --soak FRAMES
//   sketra_bench --gl-info
//
// Suites: step, frame, primitives, transparent, axes, image, items, contour, smooth (all by
// default). The table goes to standard output (and to FILE with --table);
// progress goes to standard error.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "harness.h"
#include "sketra_internal.h"
#include "suites.h"

namespace {

constexpr int DEFAULT_ROUNDS = 7;

struct Suite {
    const char* name;
    std::vector<bench::Result> (*run)(int rounds);
};

const Suite SUITES[] = {
    {"step", bench::step_suite},
    {"frame", bench::frame_suite},
    {"primitives", bench::primitives_suite},
    {"transparent", bench::transparent_suite},
    {"axes", bench::axes_suite},
    {"image", bench::image_suite},
    {"items", bench::items_suite},
    {"contour", bench::contour_suite},
    {"smooth", bench::smooth_suite},
};

int usage() {
    std::fputs(
        "usage: sketra_bench [--rounds N] [--suite "
        "step|frame|primitives|transparent|axes|image|items|contour|smooth]... "
        "[--table FILE]\n"
        "       sketra_bench --soak FRAMES\n"
        "       sketra_bench --gl-info\n",
        stderr);
    return 2;
}

// The renderer and version of the GL the benchmarks run on.
int print_gl_info() {
    g_init(nullptr, 64, 64);
    std::printf("%s, %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = DEFAULT_ROUNDS;
    std::vector<std::string> chosen;
    std::string table_file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool has_value = i + 1 < argc;
        if (arg == "--rounds" && has_value) {
            rounds = std::atoi(argv[++i]);
            if (rounds < 1) return usage();
        } else if (arg == "--suite" && has_value) {
            chosen.push_back(argv[++i]);
        } else if (arg == "--table" && has_value) {
            table_file = argv[++i];
        } else if (arg == "--gl-info") {
            return print_gl_info();
        } else if (arg == "--soak" && has_value) {
            const int frames = std::atoi(argv[++i]);
            if (frames < 1) return usage();
            return bench::run_soak(frames);
        } else {
            return usage();
        }
    }

    std::vector<bench::Result> results;
    for (const Suite& suite : SUITES) {
        if (!chosen.empty()) {
            bool wanted = false;
            for (const std::string& name : chosen) wanted = wanted || name == suite.name;
            if (!wanted) continue;
        }
        std::fprintf(stderr, "suite %s: %d rounds\n", suite.name, rounds);
        std::vector<bench::Result> rows =
            bench::run_suite(suite.name, [&suite, rounds] { return suite.run(rounds); });
        if (rows.empty()) return 1;
        results.insert(results.end(), rows.begin(), rows.end());
    }

    const std::string table = bench::format_table(results);
    std::fputs(table.c_str(), stdout);
    if (!table_file.empty()) {
        FILE* out = std::fopen(table_file.c_str(), "w");
        if (out == nullptr) {
            std::perror(table_file.c_str());
            return 1;
        }
        std::fputs(table.c_str(), out);
        std::fclose(out);
    }
    return 0;
}
