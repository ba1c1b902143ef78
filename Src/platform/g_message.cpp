// g_message: where the library's messages go and how each kind of failure
// ends.
//
// Owns the sink, in G_MESSAGE_STATE MESSAGE: the host's message handler
// (g_message_handler) and its user pointer, the misuse escape a host may
// set, the quit ending and the message being delivered. Offers the sink
// (g_message, g_message_f, g_error_f for lines that let the program go on;
// g_info_f for reports; g_fatal_message and g_fatal_error_f for the text of
// an ending) and one ending per kind of failure: misuse that leaves nothing
// to draw with (the message, then g_quit), misuse refused with an exit
// status (bad ids, an empty 3D frame box), an ending with a given exit
// status (a full triangle buffer, a failed start-up), exhausted memory (two
// lines on standard error, then abort) and a broken internal invariant
// (glibc's assertion line, then abort). Calls nothing else of the library,
// so every module may call it: misuse ends through the quit the window
// module registers when it starts (g_quit), and before that the way
// g_quit ends a process that has no window (standard output flushed, exit
// status 0).
//
// Under the hood: every message is formatted into one text, exactly the
// bytes the library has always written, and handed to the handler without
// its trailing newline, with its level. The default handler writes those
// bytes to the stream the message belongs to (standard output for misuse
// and reports, standard error for failures), so a program that sets no
// handler prints exactly what it printed before. A fatal message reaches
// the handler before the process ends.
#include <errno.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sketra_internal.h"

namespace {

constexpr const char* MSG_OUT_OF_MEMORY = "failed to allocate memory\a\n";
constexpr const char* MSG_WILL_ABORT = "SKETRA will abort\n";
constexpr const char* MSG_CALL_SEL_SCALE = "Call g_sel_scale before ";
// Room for a message formatted without a heap allocation: exhausted memory
// and most lines fit; longer texts (shader logs) are formatted again on the
// heap.
constexpr size_t MESSAGE_ROOM = 1024;

enum class G_STREAM { OUT, ERR };

// ---------------------------------------------------------------- state

struct G_MESSAGE_STATE {
    G_MESSAGE_HANDLER handler = nullptr;  // the host's handler; null: the default handler
    void* handler_user = nullptr;         // the user pointer handed to the host's handler
    // The host's misuse escape (sketra::set_misuse_escape), or null.
    void (*misuse_escape)(const char* message) = nullptr;
    void (*quit_ending)() = nullptr;  // set by sketra::set_quit_ending
    // The message being delivered, as the default handler writes it: its
    // text, whether a newline ended it and the stream it belongs to.
    const char* delivered_text = nullptr;
    bool delivered_newline = false;
    G_STREAM delivered_stream = G_STREAM::OUT;
};

G_MESSAGE_STATE MESSAGE;

// Misuse that leaves nothing to draw with ends as g_quit ends the process:
// through g_quit itself once the window module registered it, before that
// with standard output flushed and status 0, as g_quit has nothing else to
// close then.
[[noreturn]] void end_as_quit() {
    if (MESSAGE.quit_ending != nullptr) MESSAGE.quit_ending();
    g_fail_exit(0);
}

// The message being delivered is put back as it was when the delivery ends,
// also when a host's handler leaves by throwing.
struct DELIVERY {
    char* newline;  // where the trailing newline was cut off, or null
    const char* text;
    bool had_newline;
    G_STREAM stream;

    ~DELIVERY() {
        if (newline != nullptr) *newline = '\n';
        MESSAGE.delivered_text = text;
        MESSAGE.delivered_newline = had_newline;
        MESSAGE.delivered_stream = stream;
    }
};

// Hands `bytes` (the message as written by default, normally ending in a
// newline) to the handler: the text without its trailing newline, cut off
// in place so that no memory is needed (exhausted memory comes here too).
void deliver(int level, G_STREAM stream, char* bytes, size_t length) {
    const bool newline = length > 0 && bytes[length - 1] == '\n';
    const DELIVERY restore = {newline ? &bytes[length - 1] : nullptr, MESSAGE.delivered_text,
                              MESSAGE.delivered_newline, MESSAGE.delivered_stream};
    if (newline) bytes[length - 1] = '\0';
    MESSAGE.delivered_text = bytes;
    MESSAGE.delivered_newline = newline;
    MESSAGE.delivered_stream = stream;
    if (MESSAGE.handler == nullptr) {
        sketra::default_message_handler(level, bytes, nullptr);
    } else {
        MESSAGE.handler(level, bytes, MESSAGE.handler_user);
    }
}

void deliver_line(int level, G_STREAM stream, const char* line) {
    std::string bytes = std::string(line) + '\n';
    deliver(level, stream, &bytes[0], bytes.size());
}

void deliver_v(int level, G_STREAM stream, const char* format, va_list args) {
    char room[MESSAGE_ROOM];
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(room, sizeof room, format, args);
    if (length < 0) {
        va_end(again);
        return;
    }
    if (static_cast<size_t>(length) < sizeof room) {
        deliver(level, stream, room, static_cast<size_t>(length));
    } else {
        std::string text(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(&text[0], text.size(), format, again);
        deliver(level, stream, &text[0], static_cast<size_t>(length));
    }
    va_end(again);
}

// A misuse found before anything was changed: a host that set an escape
// takes it there (and may unwind to its own error); otherwise the line is
// the fatal message of the ending that follows.
void deliver_misuse(G_STREAM stream, const char* line) {
    if (MESSAGE.misuse_escape != nullptr) MESSAGE.misuse_escape(line);
    deliver_line(G_MESSAGE_FATAL, stream, line);
}

}  // namespace

// ============================================================= handlers

void g_message_handler(G_MESSAGE_HANDLER handler, void* user) {
    MESSAGE.handler = handler;
    MESSAGE.handler_user = handler != nullptr ? user : nullptr;
}

// Writes the message being delivered exactly as the library always has;
// outside a delivery, the given text as one line on standard output.
void sketra::default_message_handler(int, const char* message, void*) {
    if (MESSAGE.delivered_text == nullptr) {
        if (message != nullptr) std::puts(message);
        return;
    }
    FILE* stream = MESSAGE.delivered_stream == G_STREAM::ERR ? stderr : stdout;
    std::fputs(MESSAGE.delivered_text, stream);
    if (MESSAGE.delivered_newline) std::fputc('\n', stream);
}

void sketra::set_misuse_escape(void (*escape)(const char* message)) {
    MESSAGE.misuse_escape = escape;
}

void sketra::set_quit_ending(void (*ending)()) { MESSAGE.quit_ending = ending; }

// ================================================================== sink

void g_message(const char* line) { deliver_line(G_MESSAGE_WARNING, G_STREAM::OUT, line); }

void g_message_f(const char* format, ...) {
    va_list args;
    va_start(args, format);
    deliver_v(G_MESSAGE_WARNING, G_STREAM::OUT, format, args);
    va_end(args);
}

void g_error_f(const char* format, ...) {
    va_list args;
    va_start(args, format);
    deliver_v(G_MESSAGE_WARNING, G_STREAM::ERR, format, args);
    va_end(args);
}

void g_info_f(const char* format, ...) {
    va_list args;
    va_start(args, format);
    deliver_v(G_MESSAGE_INFO, G_STREAM::OUT, format, args);
    va_end(args);
}

void g_fatal_message(const char* line) { deliver_line(G_MESSAGE_FATAL, G_STREAM::OUT, line); }

void g_fatal_error_f(const char* format, ...) {
    va_list args;
    va_start(args, format);
    deliver_v(G_MESSAGE_FATAL, G_STREAM::ERR, format, args);
    va_end(args);
}

// =============================================================== endings

void g_fail_misuse(const char* line) {
    deliver_misuse(G_STREAM::OUT, line);
    end_as_quit();
}

void g_fail_without_scale(const char* call) {
    const std::string line = std::string(MSG_CALL_SEL_SCALE) + call;
    deliver_misuse(G_STREAM::OUT, line.c_str());
    end_as_quit();
}

void g_fail_misuse_exit(const char* line, bool on_stderr) {
    deliver_misuse(on_stderr ? G_STREAM::ERR : G_STREAM::OUT, line);
    g_fail_exit(0);
}

void g_fail_exit(int status) {
    std::fflush(stdout);
    std::exit(status);
}

void g_fail_out_of_memory() {
    // Formatted in place: the heap is what ran out.
    char bytes[MESSAGE_ROOM];
    const int length =
        std::snprintf(bytes, sizeof bytes, "%s%s", MSG_OUT_OF_MEMORY, MSG_WILL_ABORT);
    deliver(G_MESSAGE_FATAL, G_STREAM::ERR, bytes, static_cast<size_t>(length));
    std::abort();
}

// The line glibc's assert() writes, so that the failure reads the same as
// an assertion while being checked in every build type (NDEBUG or not).
void g_fail_assertion(const char* assertion, const char* file, unsigned line,
                      const char* function) {
    const char* program = program_invocation_short_name;
    g_fatal_error_f("%s%s%s:%u: %s: Assertion `%s' failed.\n", program,
                    program[0] != '\0' ? ": " : "", file, line, function, assertion);
    std::abort();
}
