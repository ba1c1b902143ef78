// Test support for saved frames and movies: PNG files decoded with libpng,
// ffprobe and ffmpeg run as child processes (argument lists, no shell),
// and a scratch folder inside the test process's private HOME, which the
// children of death tests share with their parent.
#pragma once

#include <dirent.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "sketra_test.h"

extern char** environ;

namespace sketra_test {

// ---------------------------------------------------------------- files

// A decoded PNG file, rows top-down, RGBA; `error` says why it is empty.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    std::string error;

    Rgba at(int x, int y) const {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
};

inline Picture read_png(const std::string& path) {
    Picture picture;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        picture.error = std::string("cannot read ") + path + ": " + image.message;
        return picture;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        picture.error = std::string("cannot decode ") + path + ": " + image.message;
        return picture;
    }
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba = std::move(pixels);
    return picture;
}

inline bool file_exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

inline long long file_size(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// The names in a folder, sorted, without "." and "..".
inline std::vector<std::string> list_folder(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A folder named after the running test inside the private HOME: the same
// path in a death test's child as in its parent. Created if missing;
// remove() deletes it with its files.
// What an unwritable-path case makes of its path before the save: nothing
// (the path itself is the fault), a FIFO no one reads, or a regular file
// whose writing fails (the process may write files of FILE_SIZE_LIMIT
// bytes only, and the signal that limit sends is ignored).
enum class Unwritable { AS_IS, FIFO, WRITE_FAILS };
constexpr rlim_t FILE_SIZE_LIMIT = 1000;
// A hang of the save ends the child process after this many seconds.
constexpr unsigned SAVE_ALARM_SECONDS = 30;

inline void prepare_unwritable(Unwritable kind, const std::string& path) {
    if (kind == Unwritable::FIFO) mkfifo(path.c_str(), 0600);
}

// In the child that saves: sets the limit for WRITE_FAILS, and an alarm.
inline void limit_child_writes(Unwritable kind) {
    alarm(SAVE_ALARM_SECONDS);
    if (kind != Unwritable::WRITE_FAILS) return;
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit = {FILE_SIZE_LIMIT, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
}

inline void lift_child_write_limit() {
    const rlimit none = {RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &none);
}

class ScratchFolder {
public:
    ScratchFolder() {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        std::replace(name.begin(), name.end(), '/', '_');
        path_ = private_home() + "/capture-" + name;
        mkdir(path_.c_str(), 0700);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> names() const { return list_folder(path_); }
    void remove() const {
        for (const std::string& name : names()) unlink(file(name).c_str());
        rmdir(path_.c_str());
    }

private:
    std::string path_;
};

// ---------------------------------------------------------- child programs

struct CommandResult {
    int status = -1;     // exit status, or -1 when the program did not start or exit
    std::string output;  // its standard output
};

// Runs a program found on PATH with the given arguments; its standard error
// goes to ours.
inline CommandResult run_command(const std::vector<std::string>& arguments) {
    CommandResult result;
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (error == 0) {
        char buffer[65536];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) result.output.append(buffer, static_cast<size_t>(n));
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    }
    close(fds[0]);
    return result;
}

// What ffprobe counts in a movie's first video stream.
struct MovieInfo {
    int width = 0;
    int height = 0;
    int frames = -1;
};

inline MovieInfo probe_movie(const std::string& path) {
    CommandResult r = run_command({"ffprobe", "-v", "error", "-count_frames", "-select_streams",
                                   "v:0", "-show_entries", "stream=width,height,nb_read_frames",
                                   "-of", "default=noprint_wrappers=1", "file:" + path});
    MovieInfo info;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq);
        int value = std::atoi(line.c_str() + eq + 1);
        if (key == "width") info.width = value;
        if (key == "height") info.height = value;
        if (key == "nb_read_frames") info.frames = value;
    }
    return info;
}

// Frame `index` of a movie decoded to RGB bytes, rows top-down (empty when
// ffmpeg cannot give it).
inline std::vector<uint8_t> movie_frame(const std::string& path, int index) {
    std::string select = "select=eq(n\\," + std::to_string(index) + ")";
    CommandResult r =
        run_command({"ffmpeg", "-v", "error", "-i", "file:" + path, "-vf", select, "-frames:v", "1",
                     "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"});
    return std::vector<uint8_t>(r.output.begin(), r.output.end());
}

// ---------------------------------------------------------------- scene

// One frame's worth of everything the library draws: a cleared background,
// a 2D scale with an area triangle, a stippled line, disc markers and its
// frame, a lit 3D triangle and text. The attributes it changes are put back
// to their start-up defaults afterwards.
inline void draw_capture_scene() {
    g_scr_color(0.85f, 0.9f, 1.0f);
    g_cls();
    g_scr_color(0.95f, 0.95f, 0.95f);
    g_def_scale_2D(0, 0, 100, 0, 100, 20, 20, 500, 500);
    g_sel_scale(0);
    g_area_color(0.2f, 0.6f, 0.3f, 1);
    g_triangle_2D(0, 1, 10, 10, 90, 10, 50, 80);
    g_line_color(0, 0, 1, 1);
    g_line_width(3);
    g_line_type(2);
    g_move_2D(5, 95);
    g_plot_2D(95, 50);
    g_marker_color(1, 0, 0, 1);
    g_marker_size(12);
    g_marker_type(1);
    g_marker_2D(80, 80);
    g_marker_2D(20, 85);
    g_line_type(0);
    g_line_color(0, 0, 0, 1);
    g_boundary();
    g_def_scale_3D_fix(1, -1, 1, -1, 1, -1, 1, 560, 20, 220, 220);
    g_sel_scale(1);
    g_area_color(0.9f, 0.5f, 0.1f, 1);
    g_triangle_3D(0, 1, -0.8, -0.8, 0, 0.8, -0.8, 0.3, 0, 0.8, -0.2);
    g_text_size(20);
    g_text_color(0, 0, 0, 1);
    g_text_standard(560, 300, "step %d", 42);
    g_marker_size(1);
    g_marker_type(0);
    g_line_width(2);
    g_marker_color(1, 0, 0, 1);
    g_area_color(1, 0, 0, 1);
}

// What g_finish draws before it presents: the translucent triangles, then
// the batches.
inline void draw_pending() {
    g_triangle_buffer_flush();
    g_triangle_buffer_draw();
    g_vertex_buffer_flush();
}

// The RGB of every drawable pixel, rows top-down, as `rgba` of a Picture.
inline std::vector<uint8_t> back_buffer_rgba() {
    std::vector<uint8_t> out;
    for (const Rgba& c : drawable_region(0, 0, sketra_width, sketra_height)) {
        out.push_back(static_cast<uint8_t>(c.r));
        out.push_back(static_cast<uint8_t>(c.g));
        out.push_back(static_cast<uint8_t>(c.b));
        out.push_back(255);
    }
    return out;
}

// Compares a picture with top-down RGBA bytes of the same size; names the
// first differing pixel and how many differ.
inline ::testing::AssertionResult same_pixels(const Picture& picture,
                                              const std::vector<uint8_t>& expected, int width,
                                              int height) {
    if (!picture.error.empty()) return ::testing::AssertionFailure() << picture.error;
    if (picture.width != width || picture.height != height)
        return ::testing::AssertionFailure()
               << "picture is " << picture.width << " x " << picture.height << ", expected "
               << width << " x " << height;
    long differing = 0;
    std::string first;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            size_t i = (static_cast<size_t>(y) * width + x) * 4;
            Rgba want = {expected[i], expected[i + 1], expected[i + 2], expected[i + 3]};
            Rgba got = picture.at(x, y);
            if (got == want) continue;
            if (differing++ == 0) {
                std::ostringstream out;
                out << "pixel (" << x << ", " << y << ") is " << got << ", expected " << want;
                first = out.str();
            }
        }
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ; first: " << first;
}

}  // namespace sketra_test
