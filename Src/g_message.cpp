// g_message: where the library's messages go and how each kind of failure
// ends.
//
// Owns nothing but the sink: lines on standard output for misuse, text on
// standard error for failures. Offers the sink (g_message, g_message_f,
// g_error_f) and one ending per kind of failure: misuse that leaves nothing
// to draw with (the message, then g_quit), an ending with a given exit
// status (bad ids, a full triangle buffer, a failed start-up), exhausted
// memory (two lines on standard error, then abort) and a broken internal
// invariant (glibc's assertion line, then abort). Calls g_quit (g_sdl_wrapper)
// and nothing else of the library, so every module may call it.
#include <errno.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "sketra_internal.h"

namespace {

constexpr const char* MSG_OUT_OF_MEMORY = "failed to allocate memory\a\n";
constexpr const char* MSG_WILL_ABORT = "SKETRA will abort\n";
constexpr const char* MSG_CALL_SEL_SCALE = "Call g_sel_scale before ";

}  // namespace

// ================================================================== sink

void g_message(const char* line) { std::puts(line); }

void g_message_f(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

void g_error_f(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

// =============================================================== endings

void g_fail_misuse(const char* line) {
    g_message(line);
    g_quit();
}

void g_fail_without_scale(const char* call) {
    g_message_f("%s%s\n", MSG_CALL_SEL_SCALE, call);
    g_quit();
}

void g_fail_exit(int status) {
    std::fflush(stdout);
    std::exit(status);
}

void g_fail_out_of_memory() {
    std::fputs(MSG_OUT_OF_MEMORY, stderr);
    std::fputs(MSG_WILL_ABORT, stderr);
    std::abort();
}

// The line glibc's assert() writes, so that the failure reads the same as
// an assertion while being checked in every build type (NDEBUG or not).
void g_fail_assertion(const char* assertion, const char* file, unsigned line,
                      const char* function) {
    const char* program = program_invocation_short_name;
    std::fprintf(stderr, "%s%s%s:%u: %s: Assertion `%s' failed.\n", program,
                 program[0] != '\0' ? ": " : "", file, line, function, assertion);
    std::abort();
}
