// g_capture: presented frames kept as PNG files and movies.
//
// Owns the pending frame-file request, the read-back buffers and the movie
// recorder (an ffmpeg child process and the pipe that feeds it), all in one
// struct (G_CAPTURE_STATE CAPTURE). Offers g_save_frame, g_start_movie and
// g_stop_movie to applications, with g_save_failures (the count of saves
// that failed, so that a program can tell); a host (the Python module) may
// ask it to keep each presented frame's pixels
// (sketra::keep_presented_frame). The first such request
// registers the capture with the frame cycle (the FINISHED stage of
// g_finish: after the last drawing, before the swap) and a movie's with
// g_quit (g_sdl_wrapper), which finishes it. The file name patterns and the
// messages about them are shared with g_svg.
//
// Under the hood: when a frame file is asked for or a movie is running, the
// back buffer is read once with glReadPixels (rows bottom-up, RGBA), through
// a single-sampled copy when it is multisampled. A frame file is written
// through libpng's simplified API as 8-bit RGB, the picture the window
// shows, with a negative row stride so that libpng turns the rows top-down.
// A movie is ffmpeg started with posix_spawnp (an argument list, no shell)
// reading raw top-down RGBA frames of the drawable's size at start from its
// standard input; SIGPIPE is ignored only while a frame is written, so a
// dead ffmpeg ends the movie with a message instead of the program.
#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sketra_internal.h"

extern char** environ;

namespace {

// ------------------------------------------------------------- messages

// Both follow the name of the call that was asked for the file.
constexpr const char* MSG_INVALID_PATTERN =
    ": invalid file name pattern; use at most one %d or %0Nd (N from 1 to 9) and "
    "%% for a percent sign";
// Followed by the path, ": " and the reason.
constexpr const char* MSG_CANNOT_WRITE = ": cannot write ";
constexpr const char* SAVE_FRAME_CALLER = "g_save_frame";
constexpr const char* EMPTY_DRAWABLE = "the drawable is empty";
constexpr const char* NOT_REGULAR_FILE = "not a regular file";
// Read and write for everyone, less the umask, as fopen creates files.
constexpr mode_t OUTPUT_MODE = 0666;
constexpr const char* MSG_MOVIE_BEFORE_INIT = "g_start_movie must be called after g_init(_core)";
constexpr const char* MSG_MOVIE_ARGUMENTS =
    "g_start_movie: the movie needs a file name and at least 1 frame per second";
constexpr const char* MSG_MOVIE_RUNNING =
    "g_start_movie: a movie is already being recorded; this call is ignored";
constexpr const char* MSG_NO_FFMPEG =
    "g_start_movie: ffmpeg is not installed (not found on PATH); no movie is recorded";
constexpr const char* MSG_CANNOT_START = "g_start_movie: cannot start ffmpeg: ";
constexpr const char* MSG_NO_MOVIE = "g_stop_movie: no movie is being recorded";
constexpr const char* MSG_FFMPEG_GONE = "g_finish: ffmpeg stopped taking frames; the movie ends: ";
// Preceded by the call that ended the movie, followed by the path and how
// ffmpeg ended.
constexpr const char* MSG_FFMPEG_FAILED = ": ffmpeg could not finish the movie ";
// The caller named when a movie is ended by the process's exit.
constexpr const char* AT_EXIT_CALLER = "SKETRA";

// ------------------------------------------------------------ constants

constexpr int MAX_NUMBER_WIDTH = 9;
constexpr size_t RGBA_BYTES = 4;
constexpr size_t RGB_BYTES = 3;
constexpr int FIRST_FREE_DESCRIPTOR = 3;  // above standard input, output and error
constexpr const char* FFMPEG = "ffmpeg";
// The library anchors the picture at the top-left corner; odd sizes are
// padded by one black row or column for the 4:2:0 chroma subsampling that
// every common player expects.
constexpr const char* FFMPEG_EVEN_SIZE = "pad=ceil(iw/2)*2:ceil(ih/2)*2";
constexpr const char* FFMPEG_OUTPUT_PIXELS = "yuv420p";
// ffmpeg reads an output name that starts with a protocol ("pipe:", "http:")
// or a dash as something other than a file; the file protocol pins it.
constexpr const char* FFMPEG_FILE_PROTOCOL = "file:";

// ---------------------------------------------------------------- state

struct G_MOVIE {
    bool recording;
    pid_t pid;
    int pipe;  // write end; ffmpeg's standard input
    int width, height;
    std::string path;
    std::vector<uint8_t> frame;  // RGBA, rows top-down
};

// A single-sampled copy of a multisampled back buffer, kept between frames.
struct G_RESOLVE_TARGET {
    GLuint framebuffer, renderbuffer;
    int width, height;
};

// The module's mutable state.
struct G_CAPTURE_STATE {
    bool frame_requested = false;  // a frame file is asked for (g_save_frame)
    std::string frame_path;        // the path of that frame file

    // The back buffer as read: rows bottom-up, RGBA.
    std::vector<uint8_t> frame_pixels;
    int frame_width = 0;   // its width in pixels
    int frame_height = 0;  // its height in pixels

    std::vector<uint8_t> png_rows;  // RGB, rows bottom-up

    // The movie recorder: ffmpeg's process and pipe, the size and path of
    // the movie and the frame sent to it.
    G_MOVIE movie = {false, -1, -1, 0, 0, std::string(), std::vector<uint8_t>()};
    bool movie_exit_hook = false;  // the movie is finished at the process's exit

    // Files and movies that could not be written or finished, each also told
    // by its message; only ever grows.
    int64_t failed_saves = 0;

    // The single-sampled copy the back buffer is resolved into.
    G_RESOLVE_TARGET resolve = {0, 0, 0, 0};

    // Whether the capture keeps every presented frame for a host, and whether
    // frame_pixels holds the frame presented last.
    bool keep_presented = false;
    bool presented_kept = false;
};
G_CAPTURE_STATE CAPTURE;

// ------------------------------------------------------------- helpers

// A caller's path inside a message: control characters would break the
// message's single line, so they are shown as '?'.
std::string printable(const std::string& text) {
    std::string out = text;
    for (char& ch : out)
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';
    return out;
}

void report(const std::string& message) { g_message(message.c_str()); }

// A save that failed: its message, counted for g_save_failures.
void report_failed_save(const std::string& message) {
    ++CAPTURE.failed_saves;
    report(message);
}

}  // namespace

// Expands a frame file pattern for `number`: "%%" becomes '%', and one "%d"
// or "%0Nd" (N = 1..9, zero-padded to N digits) becomes the number. Any
// other use of '%', or a second conversion, makes the pattern invalid. The
// pattern is never handed to a printf-style function.
bool g_expand_file_pattern(const char* pattern, int64_t number, std::string* out) {
    out->clear();
    bool converted = false;
    for (const char* p = pattern; *p != '\0'; ++p) {
        if (*p != '%') {
            out->push_back(*p);
            continue;
        }
        ++p;
        if (*p == '%') {
            out->push_back('%');
            continue;
        }
        int width = 0;
        if (*p == '0') {
            ++p;
            if (*p < '1' || *p > '0' + MAX_NUMBER_WIDTH) return false;
            width = *p - '0';
            ++p;
        }
        if (*p != 'd' || converted) return false;
        converted = true;
        std::string digits = std::to_string(number);
        if (static_cast<int>(digits.size()) < width) out->append(width - digits.size(), '0');
        out->append(digits);
    }
    return true;
}

bool g_frame_file_path(const char* caller, const char* pattern, std::string* path) {
    if (g_expand_file_pattern(pattern, g_frame_number, path) && !path->empty()) return true;
    // The file asked for will not be written: a failed save like any other.
    report_failed_save(caller + std::string(MSG_INVALID_PATTERN));
    return false;
}

// A FIFO would block the frame until some reader came (the open waits for
// one, the writes for room); devices and sockets are no files to keep
// frames in either. So the path is looked at first, opened without
// waiting, and written only when it is a regular file, truncated only then.
FILE* g_open_output(const std::string& path, std::string* reason) {
    struct stat seen;
    if (stat(path.c_str(), &seen) == 0 && !S_ISREG(seen.st_mode) && !S_ISDIR(seen.st_mode)) {
        *reason = NOT_REGULAR_FILE;
        return nullptr;
    }
    // "Close on exec": the descriptor is closed in ffmpeg, should a movie
    // start meanwhile.
    const int fd =
        open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, OUTPUT_MODE);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return nullptr;
    }
    struct stat opened;
    if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        *reason = NOT_REGULAR_FILE;
        close(fd);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (ftruncate(fd, 0) != 0 || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        *reason = std::strerror(errno);
        close(fd);
        return nullptr;
    }
    FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        *reason = std::strerror(errno);
        close(fd);
    }
    return file;
}

void g_report_cannot_write(const char* caller, const std::string& path, const std::string& reason) {
    report_failed_save(caller + std::string(MSG_CANNOT_WRITE) + printable(path) + ": " + reason);
}

namespace {

// WARNING: glReadPixels from a multisampled default framebuffer returns
// one sample per pixel (Mesa), not the smoothed colour the window shows
// after the swap. The back buffer is therefore resolved into a
// single-sampled framebuffer by a blit, and that is read. Returns false
// when the back buffer is single-sampled and can be read as it is.
bool resolve_back_buffer(int width, int height) {
    GLint sample_buffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sample_buffers);
    if (sample_buffers == 0) return false;
    if (CAPTURE.resolve.framebuffer == 0) {
        glGenFramebuffers(1, &CAPTURE.resolve.framebuffer);
        glGenRenderbuffers(1, &CAPTURE.resolve.renderbuffer);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, CAPTURE.resolve.framebuffer);
    if (CAPTURE.resolve.width != width || CAPTURE.resolve.height != height) {
        glBindRenderbuffer(GL_RENDERBUFFER, CAPTURE.resolve.renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  CAPTURE.resolve.renderbuffer);
        CAPTURE.resolve.width = width;
        CAPTURE.resolve.height = height;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // The blit obeys the scissor rectangle of the current scale.
    g_scissor_suspend();
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    g_scissor_restore();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, CAPTURE.resolve.framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    return true;
}

// Reads the whole drawable from the back buffer, after everything has been
// drawn; the pack alignment and the framebuffer bindings are put back.
void read_back_buffer() {
    CAPTURE.frame_width = sketra_width;
    CAPTURE.frame_height = sketra_height;
    CAPTURE.frame_pixels.resize(static_cast<size_t>(CAPTURE.frame_width) * CAPTURE.frame_height *
                                RGBA_BYTES);
    if (CAPTURE.frame_pixels.empty()) return;
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!resolve_back_buffer(CAPTURE.frame_width, CAPTURE.frame_height)) glReadBuffer(GL_BACK);
    glReadPixels(0, 0, CAPTURE.frame_width, CAPTURE.frame_height, GL_RGBA, GL_UNSIGNED_BYTE,
                 CAPTURE.frame_pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
}

// Writes the frame read last to `path` as an 8-bit RGB PNG. Only that path
// is opened; on failure one line names it and the reason.
void write_frame_file(const std::string& path) {
    size_t pixels = static_cast<size_t>(CAPTURE.frame_width) * CAPTURE.frame_height;
    if (pixels == 0) {
        g_report_cannot_write(SAVE_FRAME_CALLER, path, EMPTY_DRAWABLE);
        return;
    }
    CAPTURE.png_rows.resize(pixels * RGB_BYTES);
    for (size_t i = 0; i < pixels; ++i)
        std::memcpy(&CAPTURE.png_rows[i * RGB_BYTES], &CAPTURE.frame_pixels[i * RGBA_BYTES],
                    RGB_BYTES);

    std::string reason;
    FILE* file = g_open_output(path, &reason);
    if (file != nullptr) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(CAPTURE.frame_width);
        image.height = static_cast<png_uint_32>(CAPTURE.frame_height);
        image.format = PNG_FORMAT_RGB;
        // A negative stride: the rows are stored bottom-up, as GL reads them.
        png_int_32 stride = -static_cast<png_int_32>(CAPTURE.frame_width * RGB_BYTES);
        errno = 0;
        bool written = png_image_write_to_stdio(&image, file, 0, CAPTURE.png_rows.data(), stride,
                                                nullptr) != 0;
        int write_error = errno;
        errno = 0;
        bool flushed = std::fflush(file) == 0;
        int flush_error = errno;
        // A failed write names the system's reason rather than libpng's
        // "Write Error"; libpng's own message covers everything else.
        if (!flushed || std::ferror(file)) {
            int error = !flushed ? flush_error : write_error;
            reason = std::strerror(error != 0 ? error : EIO);
        } else if (!written) {
            reason = image.message;
        }
        if (std::fclose(file) != 0 && reason.empty()) reason = std::strerror(errno);
    }
    if (!reason.empty()) g_report_cannot_write(SAVE_FRAME_CALLER, path, reason);
}

// ----------------------------------------------------------------- movie

// Writes all of `data` to the movie's pipe. SIGPIPE is ignored meanwhile so
// that a dead reader shows as EPIPE; the caller's disposition is restored.
bool write_to_pipe(int fd, const uint8_t* data, size_t size) {
    struct sigaction ignore;
    std::memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction previous;
    sigaction(SIGPIPE, &ignore, &previous);
    bool ok = true;
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    sigaction(SIGPIPE, &previous, nullptr);
    return ok;
}

// Closes the pipe (ffmpeg then finishes the file) and waits for ffmpeg.
// Returns "" when ffmpeg ended well, else how it ended, for a message.
std::string end_movie() {
    CAPTURE.movie.recording = false;
    close(CAPTURE.movie.pipe);
    CAPTURE.movie.pipe = -1;
    int status = 0;
    pid_t waited;
    do {
        waited = waitpid(CAPTURE.movie.pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    CAPTURE.movie.pid = -1;
    // A host that ignores SIGCHLD has its children reaped for it: no status.
    if (waited < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) return std::string();
    if (WIFEXITED(status)) return " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    return " (signal " + std::to_string(WTERMSIG(status)) + ")";
}

// Ends a running movie; `caller` names the call in the line printed when
// ffmpeg failed.
void finish_movie(const char* caller) {
    if (!CAPTURE.movie.recording) return;
    std::string failure = end_movie();
    if (!failure.empty())
        report_failed_save(caller + std::string(MSG_FFMPEG_FAILED) + printable(CAPTURE.movie.path) +
                           failure);
}

void finish_movie_at_exit() { finish_movie(AT_EXIT_CALLER); }

// Sends the frame read last, cut or padded to the movie's size from the
// top-left corner (the window may have been resized), rows top-down.
void send_movie_frame() {
    size_t row_bytes = static_cast<size_t>(CAPTURE.movie.width) * RGBA_BYTES;
    std::fill(CAPTURE.movie.frame.begin(), CAPTURE.movie.frame.end(), 0);
    int rows =
        CAPTURE.movie.height < CAPTURE.frame_height ? CAPTURE.movie.height : CAPTURE.frame_height;
    int columns =
        CAPTURE.movie.width < CAPTURE.frame_width ? CAPTURE.movie.width : CAPTURE.frame_width;
    for (int row = 0; row < rows; ++row) {
        const uint8_t* source =
            &CAPTURE.frame_pixels[static_cast<size_t>(CAPTURE.frame_height - 1 - row) *
                                  CAPTURE.frame_width * RGBA_BYTES];
        std::memcpy(&CAPTURE.movie.frame[row * row_bytes], source, columns * RGBA_BYTES);
    }
    if (write_to_pipe(CAPTURE.movie.pipe, CAPTURE.movie.frame.data(), CAPTURE.movie.frame.size()))
        return;
    std::string failure = end_movie();
    report_failed_save(MSG_FFMPEG_GONE + printable(CAPTURE.movie.path) + failure);
}

// Moves a descriptor above the standard ones (close-on-exec kept), so that
// ffmpeg's dup2 onto standard input always makes a fresh descriptor.
int above_standard(int fd) {
    if (fd >= FIRST_FREE_DESCRIPTOR) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, FIRST_FREE_DESCRIPTOR);
    close(fd);
    return moved;
}

// Starts ffmpeg reading raw frames from a pipe. Returns the error number of
// a failed start, 0 on success.
int spawn_ffmpeg(const std::string& path, int width, int height, int frames_per_second) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return errno;
    int read_end = above_standard(fds[0]);
    int write_end = above_standard(fds[1]);
    if (read_end < 0 || write_end < 0) {
        int error = errno;
        if (read_end >= 0) close(read_end);
        if (write_end >= 0) close(write_end);
        return error;
    }

    std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string rate = std::to_string(frames_per_second);
    std::string output = FFMPEG_FILE_PROTOCOL + path;
    const char* arguments[] = {
        FFMPEG, "-hide_banner", "-loglevel", "error", "-nostats",
        // Input: raw RGBA frames, rows top-down, on standard input.
        "-f", "rawvideo", "-pix_fmt", "rgba", "-video_size", size.c_str(), "-framerate",
        rate.c_str(), "-i", "pipe:0",
        // Output: even size, 4:2:0 chroma; the file is replaced if it exists.
        "-vf", FFMPEG_EVEN_SIZE, "-pix_fmt", FFMPEG_OUTPUT_PIXELS, "-y", output.c_str(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, read_end, STDIN_FILENO);
    // ffmpeg gets SIGPIPE's default action and an empty signal mask, whatever
    // the host has set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, empty;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &empty);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    int error = posix_spawnp(&pid, FFMPEG, &actions, &attributes,
                             const_cast<char* const*>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(read_end);
    if (error != 0) {
        close(write_end);
        return error;
    }
    CAPTURE.movie.pid = pid;
    CAPTURE.movie.pipe = write_end;
    return 0;
}

}  // namespace

// --------------------------------------------------- the presented frame

namespace {

// The FINISHED stage of g_finish: the picture is read back once when a
// frame file, a movie or a host wants it.
void capture_frame() {
    CAPTURE.presented_kept = false;
    if (!CAPTURE.frame_requested && !CAPTURE.movie.recording && !CAPTURE.keep_presented) return;
    read_back_buffer();
    CAPTURE.presented_kept = CAPTURE.keep_presented;
    if (CAPTURE.frame_requested) {
        CAPTURE.frame_requested = false;
        write_frame_file(CAPTURE.frame_path);
    }
    if (CAPTURE.movie.recording) send_movie_frame();
}

void finish_movie_at_quit() { finish_movie("g_quit"); }

// Every request makes sure the frame cycle hands the capture its frames.
void capture_frames() { g_at_frame_end(G_FRAME_END_STAGE::FINISHED, {capture_frame, nullptr}); }

}  // namespace

// ---------------------------------------------------------------- public

void g_save_frame(const char* pattern) {
    if (pattern == nullptr) {
        CAPTURE.frame_requested = false;
        return;
    }
    std::string path;
    if (!g_frame_file_path(SAVE_FRAME_CALLER, pattern, &path)) return;
    CAPTURE.frame_path = path;
    CAPTURE.frame_requested = true;
    capture_frames();
}

void g_start_movie(const char* path, int frames_per_second) {
    if (g_window == nullptr) {
        g_message(MSG_MOVIE_BEFORE_INIT);
        return;
    }
    if (path == nullptr || *path == '\0' || frames_per_second < 1) {
        g_message(MSG_MOVIE_ARGUMENTS);
        return;
    }
    if (CAPTURE.movie.recording) {
        g_message(MSG_MOVIE_RUNNING);
        return;
    }
    int error = spawn_ffmpeg(path, sketra_width, sketra_height, frames_per_second);
    if (error == ENOENT) {
        report_failed_save(MSG_NO_FFMPEG);
        return;
    }
    if (error != 0) {
        report_failed_save(MSG_CANNOT_START + std::string(std::strerror(error)));
        return;
    }
    CAPTURE.movie.recording = true;
    CAPTURE.movie.width = sketra_width;
    CAPTURE.movie.height = sketra_height;
    CAPTURE.movie.path = path;
    CAPTURE.movie.frame.resize(static_cast<size_t>(sketra_width) * sketra_height * RGBA_BYTES);
    capture_frames();
    sketra::at_quit(finish_movie_at_quit);
    // A program that returns from main while recording still gets a whole file.
    if (!CAPTURE.movie_exit_hook) {
        CAPTURE.movie_exit_hook = true;
        std::atexit(finish_movie_at_exit);
    }
}

void g_stop_movie() {
    if (!CAPTURE.movie.recording) {
        g_message(MSG_NO_MOVIE);
        return;
    }
    finish_movie("g_stop_movie");
}

void sketra::keep_presented_frame(bool keep) {
    CAPTURE.keep_presented = keep;
    if (!keep) CAPTURE.presented_kept = false;
    if (keep) capture_frames();
}

const uint8_t* sketra::presented_frame(int* width, int* height) {
    if (!CAPTURE.presented_kept || CAPTURE.frame_pixels.empty()) return nullptr;
    *width = CAPTURE.frame_width;
    *height = CAPTURE.frame_height;
    return CAPTURE.frame_pixels.data();
}

int64_t g_save_failures() { return CAPTURE.failed_saves; }
