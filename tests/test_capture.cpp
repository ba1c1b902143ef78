// Frame files and movies: what g_save_frame writes (the presented pixels, at
// the drawable's size, named by its pattern, only where asked), what
// g_start_movie/g_stop_movie leave (every presented frame, top-down, the
// file finished on stop, g_quit and exit), and the messages of misuse, of
// unwritable paths, of a missing ffmpeg and of an ffmpeg that dies.
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "capture_files.h"
#include "sketra_test.h"

using namespace sketra_test;

namespace {

// ------------------------------------------------------------- messages

const std::string MSG_INVALID_PATTERN =
    "g_save_frame: invalid file name pattern; use at most one %d or %0Nd (N from 1 to 9) and "
    "%% for a percent sign";
const std::string MSG_CANNOT_WRITE = "g_save_frame: cannot write ";
const std::string MSG_MOVIE_BEFORE_INIT = "g_start_movie must be called after g_init(_core)";
const std::string MSG_MOVIE_ARGUMENTS =
    "g_start_movie: the movie needs a file name and at least 1 frame per second";
const std::string MSG_MOVIE_RUNNING =
    "g_start_movie: a movie is already being recorded; this call is ignored";
const std::string MSG_NO_FFMPEG =
    "g_start_movie: ffmpeg is not installed (not found on PATH); no movie is recorded";
const std::string MSG_NO_MOVIE = "g_stop_movie: no movie is being recorded";
const std::string MSG_FFMPEG_GONE = "g_finish: ffmpeg stopped taking frames; the movie ends: ";

// -------------------------------------------------------------- helpers

class SavedFrames : public SketraTest {
protected:
    void TearDown() override { folder_.remove(); }
    std::string file(const std::string& name) const { return folder_.file(name); }

    ScratchFolder folder_;
};

// The whole 800 x 600 window as a 2D scale of 0..1 in both directions.
void select_window_scale() {
    g_def_scale_2D(0, 0, 1, 0, 1, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    g_sel_scale(0);
}

// Fills the rectangle x0..x1, y0..y1 of the current 2D scale.
void fill_rectangle(double x0, double y0, double x1, double y1) {
    g_triangle_2D(0, 1, x0, y0, x1, y0, x1, y1);
    g_triangle_2D(0, 1, x0, y0, x1, y1, x0, y1);
}

// A frame whose top half is red and bottom half blue.
void draw_red_over_blue() {
    g_cls();
    select_window_scale();
    g_area_color(1, 0, 0, 1);
    fill_rectangle(0, 0.5, 1, 1);
    g_area_color(0, 0, 1, 1);
    fill_rectangle(0, 0, 1, 0.5);
    g_area_color(1, 0, 0, 1);
}

std::string pad(int64_t number, int width) {
    std::string digits = std::to_string(number);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return digits;
}

// ------------------------------------------------------- the saved pixels

TEST_F(SavedFrames, FileHoldsTheBackBufferAsPresented) {
    std::string path = file("scene.png");
    {
        FILE* old = std::fopen(path.c_str(), "w");
        ASSERT_NE(old, nullptr);
        std::fputs("an older file of that name", old);
        std::fclose(old);
    }
    draw_capture_scene();
    draw_pending();
    std::vector<uint8_t> expected = back_buffer_rgba();
    g_save_frame(path.c_str());
    g_finish();

    Picture picture = read_png(path);
    EXPECT_TRUE(same_pixels(picture, expected, sketra_width, sketra_height));
    // The scene is really in it: the green area triangle of scale 0.
    ASSERT_TRUE(picture.error.empty()) << picture.error;
    EXPECT_TRUE(color_near(picture.at(270, 400), rgba(0.2f, 0.6f, 0.3f)));
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"scene.png"});
}

TEST_F(SavedFrames, DrawingAfterTheRequestIsInTheFile) {
    std::string path = file("later.png");
    g_save_frame(path.c_str());
    select_window_scale();
    g_area_color(0, 0.5f, 1, 1);
    fill_rectangle(0.25, 0.25, 0.75, 0.75);  // still batched when g_finish runs
    g_area_color(1, 0, 0, 1);
    g_finish();

    Picture picture = read_png(path);
    ASSERT_TRUE(picture.error.empty()) << picture.error;
    EXPECT_TRUE(color_near(picture.at(400, 300), rgba(0, 0.5f, 1)));
    EXPECT_TRUE(color_near(picture.at(100, 100), background()));
}

// Translucent triangles need a library started with transparency, so this
// runs in a child: the frame file of a translucent triangle left to g_finish
// equals the back buffer of the same frame drawn out by hand.
TEST(SavedTranslucentFrames, TranslucentTrianglesAreDrawnBeforeTheFileIsWritten) {
    ScratchFolder folder;
    std::string path = folder.file("translucent.png");
    auto frame = [] {
        g_cls();
        g_def_scale_3D_fix(0, -1, 1, -1, 1, -1, 1, 100, 100, 400, 400);
        g_sel_scale(0);
        g_area_color(0, 0.4f, 1, 0.5f);
        g_triangle_3D(0, 1, -0.9, -0.9, 0.1, 0.9, -0.9, 0.1, 0, 0.9, 0.1);
        g_area_color(1, 0.2f, 0, 0.5f);
        g_triangle_3D(0, 1, -0.9, 0.9, -0.1, 0.9, 0.9, -0.1, 0, -0.9, -0.1);
    };
    EXPECT_EXIT(
        {
            g_init_core("translucent", WINDOW_WIDTH, WINDOW_HEIGHT, 0, 60, 1, 0.95f, 0.95f, 0.95f,
                        0, 0);
            frame();
            g_save_frame(path.c_str());
            g_finish();
            frame();
            draw_pending();
            std::vector<uint8_t> expected = back_buffer_rgba();
            Picture picture = read_png(path);
            ::testing::AssertionResult same =
                same_pixels(picture, expected, sketra_width, sketra_height);
            bool drawn = picture.error.empty() && !(picture.at(300, 300) == background());
            if (!same || !drawn) {
                std::fprintf(stderr, "%s; centre drawn: %d\n", same.message(), drawn);
                std::exit(1);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    folder.remove();
}

struct SizeCase {
    int width, height;
};

std::ostream& operator<<(std::ostream& os, const SizeCase& c) {
    return os << c.width << "x" << c.height;
}

class FrameSizes : public SavedFrames, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FrameSizes, FileHasTheDrawableSize) {
    const SizeCase& c = GetParam();
    resize_window(c.width, c.height);
    g_cls();
    std::string path = file("sized.png");
    g_save_frame(path.c_str());
    g_finish();
    Picture picture = read_png(path);
    resize_window(WINDOW_WIDTH, WINDOW_HEIGHT);
    ASSERT_TRUE(picture.error.empty()) << picture.error;
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(Capture, FrameSizes,
                         ::testing::Values(SizeCase{800, 600}, SizeCase{1000, 700},
                                           SizeCase{641, 479}));

// ---------------------------------------------------------- file names

struct PatternCase {
    const char* name;
    const char* pattern;
    const char* prefix;  // the expected name: prefix, the number, suffix
    int width;           // digits the number is padded to; -1: no number
    const char* suffix;
};

std::ostream& operator<<(std::ostream& os, const PatternCase& c) { return os << c.name; }

class FilePatterns : public SavedFrames, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(FilePatterns, NameTheFileAfterTheFrameNumber) {
    const PatternCase& c = GetParam();
    int64_t number = g_frame_number;
    std::string pattern = folder_.path() + "/" + c.pattern;
    g_save_frame(pattern.c_str());
    g_finish();
    std::string expected =
        std::string(c.prefix) + (c.width < 0 ? std::string() : pad(number, c.width)) + c.suffix;
    EXPECT_EQ(folder_.names(), std::vector<std::string>{expected});
    EXPECT_TRUE(read_png(file(expected)).error.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Capture, FilePatterns,
    ::testing::Values(PatternCase{"PlainNumber", "frame_%d.png", "frame_", 0, ".png"},
                      PatternCase{"ZeroPadded", "frame_%05d.png", "frame_", 5, ".png"},
                      PatternCase{"NumberFirst", "%03d-u.png", "", 3, "-u.png"},
                      PatternCase{"PercentSigns", "100%%_%02d%%.png", "100%_", 2, "%.png"},
                      PatternCase{"EscapedConversion", "%%d.png", "%d.png", -1, ""},
                      PatternCase{"NoConversion", "plain.png", "plain.png", -1, ""}),
    [](const ::testing::TestParamInfo<PatternCase>& info) { return info.param.name; });

TEST_F(SavedFrames, SequenceNumbersFilesInPresentationOrder) {
    const G_COLOR colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    int64_t first = g_frame_number;
    std::string pattern = folder_.path() + "/seq_%04d.png";
    for (const G_COLOR& c : colours) {
        g_scr_color(c.r, c.g, c.b);
        g_cls();
        g_save_frame(pattern.c_str());
        g_finish();
    }
    g_scr_color(0.95f, 0.95f, 0.95f);
    g_cls();
    g_finish();  // no request: no file

    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i) expected.push_back("seq_" + pad(first + i, 4) + ".png");
    EXPECT_EQ(folder_.names(), expected);
    EXPECT_EQ(g_frame_number, first + 5);
    for (int i = 0; i < 4; ++i) {
        Picture picture = read_png(file(expected[i]));
        ASSERT_TRUE(picture.error.empty()) << picture.error;
        EXPECT_TRUE(color_near(picture.at(5, 5), rgba(colours[i].r, colours[i].g, colours[i].b)))
            << expected[i];
    }
}

TEST_F(SavedFrames, OnlyTheLastRequestOfAFrameCounts) {
    g_save_frame(file("first.png").c_str());
    g_save_frame(file("second.png").c_str());
    g_finish();
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"second.png"});
}

TEST_F(SavedFrames, NullPatternCancelsTheRequest) {
    g_save_frame(file("cancelled.png").c_str());
    g_save_frame(nullptr);
    g_finish();
    EXPECT_TRUE(folder_.names().empty());
}

// An invalid pattern prints its message and asks for nothing.
class InvalidPatterns : public SavedFrames, public ::testing::WithParamInterface<const char*> {};

TEST_P(InvalidPatterns, PrintTheMessageAndWriteNothing) {
    std::string pattern = *GetParam() == '\0' ? "" : folder_.path() + "/" + GetParam();
    const int64_t failures = g_save_failures();
    EXPECT_EQ(stdout_of([&] {
                  g_save_frame(pattern.c_str());
                  g_finish();
              }),
              MSG_INVALID_PATTERN + "\n");
    EXPECT_TRUE(folder_.names().empty());
    EXPECT_EQ(g_save_failures(), failures + 1) << "the dropped frame file is a failed save";
}

INSTANTIATE_TEST_SUITE_P(Capture, InvalidPatterns,
                         ::testing::Values("f_%s.png", "f_%d_%d.png", "f_%5d.png", "f_%0d.png",
                                           "f_%010d.png", "f_%-3d.png", "f_%lld.png", "f_%n.png",
                                           "50%", ""));

// ------------------------------------------------------ unwritable paths

struct UnwritableCase {
    const char* name;
    const char* path;  // inside the scratch folder unless absolute
    const char* reason;
    Unwritable kind;
};

std::ostream& operator<<(std::ostream& os, const UnwritableCase& c) { return os << c.name; }

class UnwritablePaths : public SavedFrames, public ::testing::WithParamInterface<UnwritableCase> {};

// The message names the path and the reason; the frame is still presented
// (the frame number moves on and the events behind the swap are handled),
// the next request works, and nothing else appears in the folder.
TEST_P(UnwritablePaths, PrintOneLineAndPresentTheFrame) {
    const UnwritableCase& c = GetParam();
    std::string path = c.path[0] == '/' ? std::string(c.path) : file(c.path);
    if (path.back() == '.') path.pop_back();  // "." stands for the folder itself
    std::string after = file("after.png");
    prepare_unwritable(c.kind, path);
    EXPECT_EXIT_STDOUT(
        {
            int64_t number = g_frame_number;
            const int64_t failures = g_save_failures();
            draw_capture_scene();  // a file larger than stdio's buffer
            push_key(SDL_SCANCODE_A, SDLK_a, true);
            limit_child_writes(c.kind);
            g_save_frame(path.c_str());
            g_finish();
            lift_child_write_limit();
            bool presented = g_frame_number == number + 1 && g_key_state('a') == G_DOWN;
            bool counted = g_save_failures() == failures + 1;
            g_save_frame(after.c_str());
            g_finish();
            std::exit(presented && counted && file_exists(after) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), exactly(MSG_CANNOT_WRITE + path + ": " + c.reason + "\n"));
    // What the case made, and what a failed write left, are not the save's.
    if (c.kind != Unwritable::AS_IS) unlink(path.c_str());
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"after.png"});
}

INSTANTIATE_TEST_SUITE_P(
    Capture, UnwritablePaths,
    ::testing::Values(
        UnwritableCase{"MissingFolder", "missing/frame.png", "No such file or directory",
                       Unwritable::AS_IS},
        UnwritableCase{"Folder", ".", "Is a directory", Unwritable::AS_IS},
        UnwritableCase{"Device", "/dev/full", "not a regular file", Unwritable::AS_IS},
        UnwritableCase{"FifoWithoutReader", "fifo.png", "not a regular file", Unwritable::FIFO},
        UnwritableCase{"WriteFails", "large.png", "File too large", Unwritable::WRITE_FAILS}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- movies

struct MovieCase {
    int frames;
    int frames_per_second;
};

std::ostream& operator<<(std::ostream& os, const MovieCase& c) {
    return os << c.frames << " frames at " << c.frames_per_second << " per second";
}

class Movies : public SavedFrames, public ::testing::WithParamInterface<MovieCase> {};

// Every frame presented between start and stop is in the movie, at the
// drawable's size, with its rows top-down.
TEST_P(Movies, HoldEveryPresentedFrameTopDown) {
    const MovieCase& c = GetParam();
    std::string path = file("movie.mp4");
    g_start_movie(path.c_str(), c.frames_per_second);
    for (int i = 0; i < c.frames; ++i) {
        draw_red_over_blue();
        g_finish();
    }
    g_stop_movie();
    g_finish();  // after the stop: not in the movie

    EXPECT_GT(file_size(path), 0);
    MovieInfo info = probe_movie(path);
    EXPECT_EQ(info.frames, c.frames);
    EXPECT_EQ(info.width, sketra_width);
    EXPECT_EQ(info.height, sketra_height);

    std::vector<uint8_t> last = movie_frame(path, c.frames - 1);
    ASSERT_EQ(last.size(), static_cast<size_t>(sketra_width) * sketra_height * 3);
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &last[(static_cast<size_t>(y) * sketra_width + x) * 3];
        return Rgba{p[0], p[1], p[2], 255};
    };
    // 4:2:0 video is lossy: colours within a wide tolerance.
    EXPECT_TRUE(color_near(pixel(400, 100), rgba(1, 0, 0), 40)) << "top";
    EXPECT_TRUE(color_near(pixel(400, 500), rgba(0, 0, 1), 40)) << "bottom";
}

INSTANTIATE_TEST_SUITE_P(Capture, Movies,
                         ::testing::Values(MovieCase{1, 5}, MovieCase{12, 10}, MovieCase{30, 30}));

TEST_F(SavedFrames, MovieAndFrameFileOfTheSameFrameAgree) {
    std::string movie = file("both.mp4");
    std::string frame = file("both.png");
    g_start_movie(movie.c_str(), 10);
    draw_red_over_blue();
    g_save_frame(frame.c_str());
    g_finish();
    g_stop_movie();
    EXPECT_EQ(probe_movie(movie).frames, 1);
    Picture picture = read_png(frame);
    ASSERT_TRUE(picture.error.empty()) << picture.error;
    EXPECT_TRUE(color_near(picture.at(400, 100), rgba(1, 0, 0)));
    EXPECT_TRUE(color_near(picture.at(400, 500), rgba(0, 0, 1)));
}

// A movie is finished when the program ends through g_quit or exit without
// g_stop_movie; nothing is printed.
struct MovieEndCase {
    const char* name;
    bool through_quit;
};

std::ostream& operator<<(std::ostream& os, const MovieEndCase& c) { return os << c.name; }

class MovieEnds : public SavedFrames, public ::testing::WithParamInterface<MovieEndCase> {};

TEST_P(MovieEnds, FinishTheMovieWhenTheProgramEnds) {
    std::string path = file("ended.mp4");
    bool through_quit = GetParam().through_quit;
    EXPECT_EXIT_STDOUT(
        {
            g_start_movie(path.c_str(), 10);
            // Cleared frames only: a process that drew triangles and then
            // ends in g_quit shows 112 bytes to LeakSanitizer that it cannot
            // trace to an owner, with or without a movie.
            for (int i = 0; i < 5; ++i) {
                g_cls();
                g_finish();
            }
            if (through_quit) g_quit();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), exactly(""));
    MovieInfo info = probe_movie(path);
    EXPECT_EQ(info.frames, 5);
    EXPECT_EQ(info.width, WINDOW_WIDTH);
}

INSTANTIATE_TEST_SUITE_P(Capture, MovieEnds,
                         ::testing::Values(MovieEndCase{"Quit", true}, MovieEndCase{"Exit", false}),
                         [](const ::testing::TestParamInfo<MovieEndCase>& info) {
                             return info.param.name;
                         });

TEST_F(SavedFrames, MissingFfmpegPrintsOneLineAndTheProgramGoesOn) {
    std::string movie = file("movie.mp4");
    std::string still = file("still.png");
    std::string empty_path = folder_.path();  // no ffmpeg in there
    EXPECT_EXIT_STDOUT(
        {
            setenv("PATH", empty_path.c_str(), 1);
            g_start_movie(movie.c_str(), 10);
            int64_t number = g_frame_number;
            draw_red_over_blue();
            g_save_frame(still.c_str());
            g_finish();
            std::exit(g_frame_number == number + 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), exactly(MSG_NO_FFMPEG + "\n"));
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"still.png"});
}

volatile sig_atomic_t g_sigpipe_seen = 0;
void note_sigpipe(int) { g_sigpipe_seen = 1; }

// ffmpeg cannot create its output, so it exits after the first frames; the
// next write fails instead of killing the program, one line says so, the
// movie has ended, and the program's own SIGPIPE handler is back in place.
TEST_F(SavedFrames, DeadFfmpegEndsTheMovieAndNotTheProgram) {
    std::string path = file("missing/movie.mp4");
    EXPECT_EXIT_STDOUT(
        {
            struct sigaction own;
            std::memset(&own, 0, sizeof own);
            own.sa_handler = note_sigpipe;
            sigemptyset(&own.sa_mask);
            sigaction(SIGPIPE, &own, nullptr);
            g_start_movie(path.c_str(), 10);
            for (int i = 0; i < 60; ++i) {
                draw_red_over_blue();
                g_finish();
            }
            g_stop_movie();
            struct sigaction now;
            sigaction(SIGPIPE, nullptr, &now);
            std::exit(now.sa_handler == note_sigpipe && g_sigpipe_seen == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        escape_regex(MSG_FFMPEG_GONE + path) + " \\(exit status [0-9]+\\)\n" +
            escape_regex(MSG_NO_MOVIE) + "\n$");
    EXPECT_TRUE(folder_.names().empty());
}

// ------------------------------------------------------ misused movie calls

struct MisuseCase {
    const char* name;
    void (*call)(const std::string& folder);
    const std::string* message;
    std::vector<std::string> files;  // what the folder holds afterwards
};

std::ostream& operator<<(std::ostream& os, const MisuseCase& c) { return os << c.name; }

class MovieMisuse : public SavedFrames, public ::testing::WithParamInterface<MisuseCase> {};

TEST_P(MovieMisuse, PrintsOneLineAndRecordsNothing) {
    const MisuseCase& c = GetParam();
    std::string folder = folder_.path();
    EXPECT_EQ(stdout_of([&] { c.call(folder); }), *c.message + "\n");
    EXPECT_EQ(folder_.names(), c.files);
}

INSTANTIATE_TEST_SUITE_P(
    Capture, MovieMisuse,
    ::testing::Values(
        MisuseCase{"NullPath", [](const std::string&) { g_start_movie(nullptr, 10); },
                   &MSG_MOVIE_ARGUMENTS, {}},
        MisuseCase{"EmptyPath", [](const std::string&) { g_start_movie("", 10); },
                   &MSG_MOVIE_ARGUMENTS, {}},
        MisuseCase{"ZeroRate",
                   [](const std::string& f) { g_start_movie((f + "/m.mp4").c_str(), 0); },
                   &MSG_MOVIE_ARGUMENTS, {}},
        MisuseCase{"NegativeRate",
                   [](const std::string& f) { g_start_movie((f + "/m.mp4").c_str(), -5); },
                   &MSG_MOVIE_ARGUMENTS, {}},
        MisuseCase{"StopWithoutMovie", [](const std::string&) { g_stop_movie(); }, &MSG_NO_MOVIE, {}},
        MisuseCase{"SecondStart",
                   [](const std::string& f) {
                       g_start_movie((f + "/m.mp4").c_str(), 10);
                       g_start_movie((f + "/n.mp4").c_str(), 10);
                       g_finish();
                       g_stop_movie();
                   },
                   &MSG_MOVIE_RUNNING,
                   {"m.mp4"}}),  // only the first of the two movies is recorded
    [](const ::testing::TestParamInfo<MisuseCase>& info) { return info.param.name; });

TEST(MovieBeforeStartUp, PrintsOneLine) {
    EXPECT_EXIT_STDOUT(
        {
            g_start_movie("never.mp4", 10);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), exactly(MSG_MOVIE_BEFORE_INIT + "\n"));
    EXPECT_FALSE(file_exists("never.mp4"));
}

}  // namespace
