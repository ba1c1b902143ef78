// How exhausted memory ends the process: the same way wherever an allocation
// fails, two lines on standard error and then abort. Each case runs in a
// child process whose address space is capped, so that the allocation fails
// for certain.
#include <sys/resource.h>

#include <cctype>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>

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
        // INT_MAX triangles of 144 bytes: about 290 GiB.
        MemoryCase{"transparent triangle storage",
                   [] {
                       limit_address_space(START_UP_HEADROOM);
                       g_init_core("sketra test", 200, 200, 0, 60, 1, 1, 1, 1, 0, INT_MAX);
                   }}),
    [](const ::testing::TestParamInfo<MemoryCase>& info) {
        std::string name;
        for (const char* p = info.param.behaviour; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

}  // namespace
