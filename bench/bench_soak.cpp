// The soak: the simulator's loop without its pause, `frames` frames of 200
// steps each. Every frame must leave glGetError at GL_NO_ERROR, and resident
// memory after the warm-up may grow by at most 1 MiB. The heap's bytes in
// use are shown beside it: a leak grows both, while the GL driver's own
// high-water marks (another scene of the software rasteriser, kept for
// reuse) grow only the resident memory.
#include <chrono>
#include <cstdio>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "morfen_model.h"
#include "morfen_view.h"
#include "sketra_internal.h"
#include "suites.h"

namespace bench {
namespace {

// NOTE: the warm-up covers the GL driver's first replacement of its 1 MiB
// streaming upload buffer. Mesa's llvmpipe fills that buffer a few hundred
// bytes per frame of this loop and allocates the next one after about 2,700
// frames, while the first is still referenced; from then on it keeps two
// and resident memory is flat (10,000-frame runs: +1.0 MiB between frames
// 2,500 and 2,750, then +0.05 MiB at most).
constexpr int WARM_UP_FRAMES = 3000;
constexpr uint64_t ALLOWED_GROWTH = 1u << 20;

double u[MORFEN_CELLS];
double v[MORFEN_CELLS];
double u_next[MORFEN_CELLS];
double v_next[MORFEN_CELLS];

double mib(uint64_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// Bytes the heap holds in use (0 where glibc's statistics are missing).
uint64_t heap_in_use() {
#ifdef __GLIBC__
    return mallinfo2().uordblks;
#else
    return 0;
#endif
}

}  // namespace

int run_soak(int frames) {
    g_enable_highdpi();
    g_init("Morfen Simulator", 800, 600);
    morfen_define_plot_scale();
    morfen_initialise(u, v);
    while (glGetError() != GL_NO_ERROR) {
    }

    const int warm_up = frames > WARM_UP_FRAMES * 2 ? WARM_UP_FRAMES : frames / 2;
    uint64_t after_warm_up = 0, highest = 0, faults_after_warm_up = 0;
    uint64_t heap_after_warm_up = 0, heap_highest = 0;
    int error_frames = 0;
    GLenum first_error = GL_NO_ERROR;
    int first_error_frame = -1;
    const auto start = std::chrono::steady_clock::now();
    uint32_t n = 0;
    for (int frame = 0; frame < frames; ++frame) {
        morfen_draw_frame(u, n);
        g_finish();
        const GLenum error = glGetError();
        if (error != GL_NO_ERROR) {
            if (error_frames == 0) {
                first_error = error;
                first_error_frame = frame;
            }
            ++error_frames;
            while (glGetError() != GL_NO_ERROR) {
            }
        }
        for (uint32_t s = 0; s < MORFEN_STEPS_PER_FRAME; ++s, ++n)
            morfen_step(u, v, u_next, v_next);

        const uint64_t resident = resident_bytes();
        const uint64_t heap = heap_in_use();
        if (frame + 1 == warm_up) {
            after_warm_up = resident;
            heap_after_warm_up = heap;
            faults_after_warm_up = page_faults();
        }
        if (frame + 1 > warm_up && resident > highest) highest = resident;
        if (frame + 1 > warm_up && heap > heap_highest) heap_highest = heap;
        if ((frame + 1) % 1000 == 0)
            std::fprintf(stderr, "  soak: %d frames, resident %.2f MiB\n", frame + 1,
                         mib(resident));
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const uint64_t last = resident_bytes();
    const double faults_per_frame =
        static_cast<double>(page_faults() - faults_after_warm_up) / (frames - warm_up);
    const uint64_t growth = highest > after_warm_up ? highest - after_warm_up : 0;

    const bool memory_ok = growth <= ALLOWED_GROWTH;
    const bool errors_ok = error_frames == 0;
    std::printf("| Soak | Figure | Limit | Met |\n|---|---:|---:|:---:|\n");
    std::printf(
        "| frames drawn (200 steps each, no pause) | %d in %.1f s (%.2f ms/frame) | - | - |\n",
        frames, seconds, 1e3 * seconds / frames);
    std::printf("| page faults per frame after the warm-up | %.2f | - | - |\n", faults_per_frame);
    std::printf("| resident memory after %d warm-up frames | %.2f MiB | - | - |\n", warm_up,
                mib(after_warm_up));
    std::printf("| highest resident memory after the warm-up | %.2f MiB | - | - |\n", mib(highest));
    std::printf("| resident memory at the end | %.2f MiB | - | - |\n", mib(last));
    std::printf("| growth after the warm-up | %.3f MiB | ≤ 1 MiB | %s |\n", mib(growth),
                memory_ok ? "yes" : "NO");
    std::printf(
        "| heap in use after the warm-up, highest, at the end | %.2f, %.2f, %.2f MiB | - | - |\n",
        mib(heap_after_warm_up), mib(heap_highest), mib(heap_in_use()));
    if (errors_ok)
        std::printf("| frames with a GL error | 0 | 0 | yes |\n");
    else
        std::printf("| frames with a GL error | %d (first: 0x%04x at frame %d) | 0 | NO |\n",
                    error_frames, first_error, first_error_frame);
    std::fflush(stdout);
    return memory_ok && errors_ok ? 0 : 1;
}

}  // namespace bench
