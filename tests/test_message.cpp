// Where messages go and how failures end. A host's handler
// (g_message_handler) receives every message with its level and its text
// without the trailing newline, fatal ones before the process ends; the
// default handler, set again with null, writes exactly the library's own
// bytes. Exhausted memory ends the process the same way wherever an
// allocation fails, two lines on standard error and then abort: each such
// case runs in a child process whose address space is capped, so that the
// allocation fails for certain.
#include <sys/resource.h>

#include <cctype>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;  // the sanitizer reports exhausted memory itself
#else
constexpr bool SANITIZED = false;
#endif

constexpr const char* OUT_OF_MEMORY = "failed to allocate memory\a\nSKETRA will abort\n";

// Lets the process map at most `headroom` bytes more than it has mapped now.
void limit_address_space(size_t headroom) {
    size_t pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%zu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const rlim_t limit = static_cast<rlim_t>(pages) * 4096 + headroom;
    const rlimit cap = {limit, limit};
    setrlimit(RLIMIT_AS, &cap);
}

constexpr size_t SMALL_HEADROOM = size_t{64} << 20;
constexpr size_t START_UP_HEADROOM = size_t{4} << 30;  // a window and a software GL context

struct MemoryCase {
    const char* behaviour;
    void (*run)();
};

std::ostream& operator<<(std::ostream& os, const MemoryCase& c) { return os << c.behaviour; }

class ExhaustedMemory : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(ExhaustedMemory, PrintsTheTwoLinesAndAborts) {
    if (SANITIZED) GTEST_SKIP() << "the sanitizer's allocator does not return null";
    EXPECT_EXIT(GetParam().run(), ::testing::KilledBySignal(SIGABRT), exactly(OUT_OF_MEMORY))
        << GetParam().behaviour;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExhaustedMemory,
    ::testing::Values(
        // A batch of 2^24 vertices needs 768 MiB of CPU storage.
        MemoryCase{"vertex batch storage",
                   [] {
                       limit_address_space(SMALL_HEADROOM);
                       G_VERTEX_BUFFER batch = {
                           nullptr, 1u << 24, 0, 0, 0, 0, G_PRIMITIVE_MODE::TRIANGLES};
                       batch.init();
                   }},
        // The largest capacity, 2^30 - 1 triangles of 144 bytes: about 145 GiB.
        MemoryCase{"transparent triangle storage",
                   [] {
                       limit_address_space(START_UP_HEADROOM);
                       g_init_core("sketra test", 200, 200, 0, 60, 1, 1, 1, 1, 0,
                                   G_MAX_TRIANGLE_BUFFER_SIZE);
                   }}),
    [](const ::testing::TestParamInfo<MemoryCase>& info) {
        std::string name;
        for (const char* p = info.param.behaviour; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// ------------------------------------------------------------- handlers

struct Received {
    int level;
    std::string text;
};

std::ostream& operator<<(std::ostream& os, const Received& r) {
    return os << "{level " << r.level << ", \"" << r.text << "\"}";
}
bool operator==(const Received& x, const Received& y) {
    return x.level == y.level && x.text == y.text;
}

void collect(int level, const char* message, void* user) {
    static_cast<std::vector<Received>*>(user)->push_back({level, message});
}

// Sets the collecting handler for the test and puts the default back after
// it, as the next test of the process expects.
class MessageHandler : public SketraTest {
protected:
    std::vector<Received> received;
    void SetUp() override {
        SketraTest::SetUp();
        g_message_handler(collect, &received);
    }
    void TearDown() override { g_message_handler(nullptr, nullptr); }
};

struct MessageCase {
    const char* behaviour;
    void (*call)();
    Received expected;
};

std::ostream& operator<<(std::ostream& os, const MessageCase& c) { return os << c.behaviour; }

class HandlerReceives : public MessageHandler, public ::testing::WithParamInterface<MessageCase> {};

// Each kind of message once: the level and the exact text (no trailing
// newline; inner newlines kept), and nothing on standard output.
TEST_P(HandlerReceives, TheLevelAndTheTextWithoutItsNewline) {
    const MessageCase& c = GetParam();
    const std::string out = stdout_of(c.call);
    EXPECT_EQ(out, "") << c.behaviour;
    ASSERT_EQ(received.size(), 1u) << c.behaviour;
    EXPECT_EQ(received[0], c.expected) << c.behaviour;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HandlerReceives,
    ::testing::Values(
        MessageCase{
            "a misuse line", [] { g_line_type(9); }, {G_MESSAGE_WARNING, "Invlid line type."}},
        MessageCase{
            "a formatted line",
            [] { g_def_area(G_PRESET_COUNT, 0, 0, 0, 1); },
            {G_MESSAGE_WARNING, "g_def_area: preset id 128 is outside 0..127; call ignored"}},
        MessageCase{"a line of a call that needs no window",
                    [] {
                        double ticks[4];
                        g_ticks(0.0, std::nan(""), 5, ticks, 4);
                    },
                    {G_MESSAGE_WARNING, "g_ticks: the range is not finite"}},
        // Written on standard error by default: two lines in one message.
        MessageCase{
            "a failure that lets the program go on",
            [] { g_text_font_core("/nonexistent/sketra-font.otf"); },
            {G_MESSAGE_WARNING, "Unable to load font'/nonexistent/sketra-font.otf'.\nError: 1"}}),
    [](const ::testing::TestParamInfo<MessageCase>& info) {
        std::string name;
        for (const char* p = info.param.behaviour; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A shader that does not compile: the compiler's log is a report (its
// wording is the driver's; it names the culprit), the failure line a
// warning.
TEST_F(MessageHandler, AShaderLogIsInformationAndItsFailureAWarning) {
    g_create_shader(GL_FRAGMENT_SHADER, "#version 330 core\nvoid main() { undeclared = 1; }\n");
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].level, G_MESSAGE_INFO);
    EXPECT_NE(received[0].text.find("undeclared"), std::string::npos) << received[0];
    EXPECT_EQ(received[1], (Received{G_MESSAGE_WARNING, "Compile Failed."}));
}

// Several messages arrive in order, one per line printed, each with the
// user pointer given (the collector's list).
TEST_F(MessageHandler, MessagesArriveInOrderOnePerLine) {
    g_set_antialiasing(7);
    const std::vector<Received> expected = {
        {G_MESSAGE_WARNING, "g_set_antialiasing must be called before g_init(_core)"}};
    EXPECT_EQ(received, expected);
    received.clear();
    g_line_type(-1);
    g_line_type(G_LINE_TYPE_COUNT);
    EXPECT_EQ(received, (std::vector<Received>{{G_MESSAGE_WARNING, "Invlid line type."},
                                               {G_MESSAGE_WARNING, "Invlid line type."}}));
}

// After g_message_handler(NULL, NULL) the library's own bytes come back:
// the handler set before sees nothing more.
TEST_F(MessageHandler, TheDefaultHandlerRestoredWritesTheLibrarysBytes) {
    g_message_handler(nullptr, nullptr);
    EXPECT_EQ(stdout_of([] { g_line_type(9); }), "Invlid line type.\n");
    EXPECT_EQ(stdout_of([] { g_def_line(-1, 0, 0, 0, 1, 1, 0); }),
              "g_def_line: preset id -1 is outside 0..127; call ignored\n");
    EXPECT_TRUE(received.empty()) << received.size() << " messages after the handler was reset";
}

void throw_on_message(int, const char* message, void*) { throw std::runtime_error(message); }

// A host's handler may leave by throwing (a binding's own error): the
// message it left is not kept half-delivered, and the default written
// afterwards is whole.
TEST_F(MessageHandler, AHandlerThatThrowsLeavesTheSinkWhole) {
    g_message_handler(throw_on_message, nullptr);
    std::string caught;
    try {
        g_def_area(-3, 0, 0, 0, 1);
    } catch (const std::runtime_error& e) {
        caught = e.what();
    }
    EXPECT_EQ(caught, "g_def_area: preset id -3 is outside 0..127; call ignored");
    g_message_handler(nullptr, nullptr);
    EXPECT_EQ(stdout_of([] { g_line_type(9); }), "Invlid line type.\n");
    EXPECT_EQ(stdout_of([] { g_def_area(-3, 0, 0, 0, 1); }),
              "g_def_area: preset id -3 is outside 0..127; call ignored\n");
}

TEST(DefaultHandler, FailuresThatLetTheProgramGoOnAreWrittenOnStandardError) {
    EXPECT_EXIT(
        {
            start_library();
            g_message_handler(collect, nullptr);
            g_message_handler(nullptr, nullptr);
            g_text_font_core("/nonexistent/sketra-font.otf");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        exactly("Unable to load font'/nonexistent/sketra-font.otf'.\nError: 1\n"));
}

// ---------------------------------------------------------- fatal endings

// Writes what it receives on standard error, so that the parent sees it.
void write_to_stderr(int level, const char* message, void*) {
    std::fprintf(stderr, "[%d] %s|\n", level, message);
    std::fflush(stderr);
}

struct FatalCase {
    const char* behaviour;
    void (*run)();
    const char* expected;  // what the handler writes on standard error
};

std::ostream& operator<<(std::ostream& os, const FatalCase& c) { return os << c.behaviour; }

class FatalMessage : public ::testing::TestWithParam<FatalCase> {};

// The handler gets the fatal message, and then the process ends with the
// status it has without a handler (0: g_quit or the bad-id exit); the
// library writes nothing of its own.
TEST_P(FatalMessage, ReachesTheHandlerBeforeTheProcessEnds) {
    const FatalCase& c = GetParam();
    EXPECT_EXIT(
        {
            redirect_stdout_to_stderr();
            c.run();
            std::fprintf(stderr, "still running\n");
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), exactly(c.expected))
        << c.behaviour;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FatalMessage,
    ::testing::Values(FatalCase{"too large scale id",
                                [] {
                                    g_message_handler(write_to_stderr, nullptr);
                                    g_sel_scale(G_SCALE_COUNT);
                                },
                                "[2] too large id number|\n"},
                      FatalCase{"negative scale id",
                                [] {
                                    g_message_handler(write_to_stderr, nullptr);
                                    g_def_scale_2D(-1, 0, 1, 0, 1, 0, 0, 10, 10);
                                },
                                "[2] negative id number|\n"},
                      FatalCase{"drawing without a scale",
                                [] {
                                    start_library();
                                    g_message_handler(write_to_stderr, nullptr);
                                    g_marker_2D(0, 0);
                                },
                                "[2] Call g_sel_scale before drawing|\n"},
                      FatalCase{"a sphere marker in 2D",
                                [] {
                                    start_library();
                                    g_def_scale_2D(0, 0, 1, 0, 1, 0, 0, 100, 100);
                                    g_sel_scale(0);
                                    g_marker_type(2);
                                    g_message_handler(write_to_stderr, nullptr);
                                    g_marker_2D(0.5, 0.5);
                                },
                                "[2] Sphere marker cannot be used in 2D|\n"},
                      FatalCase{
                          "an empty 3D frame box",
                          [] {
                              g_message_handler(write_to_stderr, nullptr);
                              g_def_scale_3D(0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 0, 1, 0, 0, 100, 100);
                          },
                          "[2] ERROR: SKETRA requires the condition x_0_f < x_1_f: EXIT...|\n"}),
    [](const ::testing::TestParamInfo<FatalCase>& info) {
        std::string name;
        for (const char* p = info.param.behaviour; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// A batch of 2^24 vertices needs 768 MiB of CPU storage.
void allocate_huge_batch() {
    limit_address_space(SMALL_HEADROOM);
    G_VERTEX_BUFFER batch = {nullptr, 1u << 24, 0, 0, 0, 0, G_PRIMITIVE_MODE::TRIANGLES};
    batch.init();
}

// Exhausted memory aborts as before, after the handler has the two lines.
TEST(FatalMessageOfExhaustedMemory, ReachesTheHandlerBeforeTheAbort) {
    if (SANITIZED) GTEST_SKIP() << "the sanitizer's allocator does not return null";
    EXPECT_EXIT(
        {
            g_message_handler(write_to_stderr, nullptr);
            allocate_huge_batch();
        },
        ::testing::KilledBySignal(SIGABRT),
        exactly("[2] failed to allocate memory\a\nSKETRA will abort|\n"));
}

// The default handler keeps the fatal bytes and streams: the bad-id line on
// standard error, the misuse line on standard output.
// Misuse that leaves nothing to draw with ends through g_quit once the
// window is open: what the layers registered to run at g_quit (a movie's
// end) runs after the message; before start-up the process just ends.
void say_quit_action_ran() { std::fprintf(stderr, "quit action\n"); }

TEST(MisuseEnding, RunsTheQuitActionsOnceTheWindowIsOpen) {
    EXPECT_EXIT(
        {
            start_library();
            redirect_stdout_to_stderr();
            sketra::at_quit(say_quit_action_ran);
            g_marker_2D(0, 0);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), exactly("Call g_sel_scale before drawing\nquit action\n"));
    EXPECT_EXIT(
        {
            redirect_stdout_to_stderr();
            g_marker_2D(0, 0);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), exactly("Call g_sel_scale before drawing\n"));
}

TEST(FatalMessageByDefault, KeepsTheLibrarysBytes) {
    EXPECT_EXIT(g_sel_scale(G_SCALE_COUNT + 5), ::testing::ExitedWithCode(0),
                exactly("too large id number\n"));
    EXPECT_EXIT_STDOUT(g_def_scale_3D(0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 0, 0, 100, 100),
                       ::testing::ExitedWithCode(0),
                       exactly("ERROR: SKETRA requires the condition z_0_f < z_1_f: EXIT...\n"));
}

// ------------------------------------------------------------ misuse escape

struct Escaped : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void throw_escaped(const char* message) { throw Escaped(message); }

// A host's escape takes misuse found before anything changed, in place of
// the handler and the ending; the library goes on working afterwards.
TEST_F(MessageHandler, AMisuseEscapeUnwindsInsteadOfEnding) {
    sketra::set_misuse_escape(throw_escaped);
    std::string caught;
    try {
        g_sel_scale(G_SCALE_COUNT);
    } catch (const Escaped& e) {
        caught = e.what();
    }
    EXPECT_EQ(caught, "too large id number");
    caught.clear();
    try {
        g_marker_2D(0.5, 0.5);
    } catch (const Escaped& e) {
        caught = e.what();
    }
    EXPECT_EQ(caught, "Call g_sel_scale before drawing");
    sketra::set_misuse_escape(nullptr);
    EXPECT_TRUE(received.empty()) << received.size() << " messages reached the handler";

    g_def_scale_2D(0, 0, 1, 0, 1, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    g_sel_scale(0);
    g_marker_color(1, 0, 0, 1);
    g_marker_size(20);
    g_marker_2D(0.5, 0.5);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(WINDOW_WIDTH / 2.0, WINDOW_HEIGHT / 2.0, rgba(1, 0, 0)));
}

}  // namespace
