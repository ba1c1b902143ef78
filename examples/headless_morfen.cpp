// The Morfen model run without a display: every frame the simulator would
// show is kept as a numbered PNG file and as one frame of a movie.
//
//   headless_morfen [--frames N] [--fps N] [--pictures DIR | --no-pictures]
//                   [--movie FILE | --no-movie]
//
// Defaults: 30 frames (6000 steps), 10 frames per second (the simulator's
// pace), pictures in ./morfen_frames (created if missing) named
// morfen_0000.png, morfen_0001.png, ..., and the movie ./morfen.mp4.
// It sets SKETRA_HEADLESS=1 unless the environment already says otherwise,
// so SKETRA_HEADLESS=0 shows the same run in a window.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "morfen_model.h"
#include "morfen_view.h"
#include "sketra.h"

namespace {

constexpr int WINDOW_WIDTH = 800;
constexpr int WINDOW_HEIGHT = 600;
constexpr int DEFAULT_FRAMES = 30;
constexpr int DEFAULT_FRAMES_PER_SECOND = 10;
constexpr const char* DEFAULT_PICTURES = "morfen_frames";
constexpr const char* DEFAULT_MOVIE = "morfen.mp4";
constexpr const char* PICTURE_NAME = "/morfen_%04d.png";

constexpr const char* USAGE =
    "usage: headless_morfen [--frames N] [--fps N] [--pictures DIR | --no-pictures] "
    "[--movie FILE | --no-movie]";

struct Options {
    int frames = DEFAULT_FRAMES;
    int frames_per_second = DEFAULT_FRAMES_PER_SECOND;
    std::string pictures = DEFAULT_PICTURES;  // empty: no pictures
    std::string movie = DEFAULT_MOVIE;        // empty: no movie
};

bool parse_count(const char* text, int* out) {
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < 1 || value > 1000000) return false;
    *out = static_cast<int>(value);
    return true;
}

bool parse_options(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        bool has_value = i + 1 < argc;
        if (option == "--frames" && has_value) {
            if (!parse_count(argv[++i], &options->frames)) return false;
        } else if (option == "--fps" && has_value) {
            if (!parse_count(argv[++i], &options->frames_per_second)) return false;
        } else if (option == "--pictures" && has_value && argv[i + 1][0] != '\0') {
            options->pictures = argv[++i];
        } else if (option == "--no-pictures") {
            options->pictures.clear();
        } else if (option == "--movie" && has_value && argv[i + 1][0] != '\0') {
            options->movie = argv[++i];
        } else if (option == "--no-movie") {
            options->movie.clear();
        } else {
            return false;
        }
    }
    return true;
}

// The file name pattern for the pictures: the folder's own percent signs are
// escaped, so that only the frame number is filled in.
std::string picture_pattern(const std::string& folder) {
    std::string pattern;
    for (char ch : folder) {
        pattern += ch;
        if (ch == '%') pattern += '%';
    }
    return pattern + PICTURE_NAME;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, &options)) {
        std::fprintf(stderr, "%s\n", USAGE);
        return 2;
    }
    if (!options.pictures.empty() && mkdir(options.pictures.c_str(), 0755) != 0 &&
        errno != EEXIST) {
        std::fprintf(stderr, "headless_morfen: cannot create %s: %s\n", options.pictures.c_str(),
                     std::strerror(errno));
        return 1;
    }

    static double u[MORFEN_CELLS];
    static double v[MORFEN_CELLS];
    static double u_next[MORFEN_CELLS];
    static double v_next[MORFEN_CELLS];

    setenv("SKETRA_HEADLESS", "1", 0);
    g_init("Morfen Simulator", WINDOW_WIDTH, WINDOW_HEIGHT);
    morfen_define_plot_scale();
    morfen_initialise(u, v);

    std::string pattern = picture_pattern(options.pictures);
    if (!options.movie.empty()) g_start_movie(options.movie.c_str(), options.frames_per_second);

    uint32_t step = 0;
    for (int frame = 0; frame < options.frames; ++frame) {
        morfen_draw_frame(u, step);
        if (!options.pictures.empty()) g_save_frame(pattern.c_str());
        g_finish();
        for (uint32_t i = 0; i < MORFEN_STEPS_PER_FRAME; ++i, ++step)
            morfen_step(u, v, u_next, v_next);
    }

    if (!options.movie.empty()) g_stop_movie();
    std::printf("%d frames, %u steps", options.frames, static_cast<unsigned>(step));
    if (!options.pictures.empty()) std::printf("; pictures in %s", options.pictures.c_str());
    if (!options.movie.empty()) std::printf("; movie %s", options.movie.c_str());
    std::printf("\n");
    return 0;
}
