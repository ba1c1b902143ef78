// Start-up's allocator policy: after g_init, blocks of the size a software
// GL driver allocates for every frame come from the heap and stay there
// when they are freed, instead of being mapped and unmapped (or trimmed
// off the heap) and faulted in again at the next frame.
#include <cstdlib>
#include <cstring>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "sketra_test.h"

using namespace sketra_test;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;  // the sanitizer's allocator replaces glibc's
#else
constexpr bool SANITIZED = false;
#endif

TEST(StartUpAllocator, FrameSizedBlocksAreReusedFromTheHeap) {
#ifndef __GLIBC__
    GTEST_SKIP() << "the policy is glibc's";
#else
    if (SANITIZED) GTEST_SKIP() << "glibc's allocator is not in use";
    start_library();
    constexpr size_t BLOCK = 8u << 20;  // a frame's worth of driver buffers
    const struct mallinfo2 before = mallinfo2();
    void* block = std::malloc(BLOCK);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, BLOCK);
    const struct mallinfo2 held = mallinfo2();
    EXPECT_EQ(held.hblks, before.hblks)
        << "the block was mapped on its own, not taken from the heap";
    std::free(block);
    const struct mallinfo2 after = mallinfo2();
    EXPECT_EQ(after.arena, held.arena)
        << "freeing the block gave heap back to the kernel (" << held.arena << " bytes before, "
        << after.arena << " after)";
#endif
}

}  // namespace
