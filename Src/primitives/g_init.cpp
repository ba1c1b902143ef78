// g_init: library start-up.
//
// Owns the start-up sequence g_init_core, which calls into every
// module in a fixed order: the window and context (g_sdl_wrapper), the fixed
// GL state, the shader programs (g_shader_program), text (g_text), the
// default attributes (g_line, g_marker, g_area, g_light, g_text) and, when
// asked, the transparent triangle buffer (g_triangle_buffer), whose
// settings (g_enable_transparent and the two capacities) it sets. Its state
// (G_INIT_STATE INIT) is whether start-up has already run.
// Also home of the allocation-failure message that several modules print,
// and of the allocator policy the frame cycle needs (below).
#include <cstdio>

#include "sketra_internal.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

constexpr int DEFAULT_WINDOW_X = 0;
constexpr int DEFAULT_WINDOW_Y = 60;
constexpr float DEFAULT_BACKGROUND = 0.95f;

constexpr size_t MESSAGE_LENGTH = 128;

// The module's mutable state.
struct G_INIT_STATE {
    bool started = false;  // g_init(_core) has run once
};
G_INIT_STATE INIT;

// NOTE: a software GL driver (Mesa's llvmpipe) allocates its per-frame
// buffers, megabytes of them, afresh for every frame and frees them when
// the frame is done. With glibc's default thresholds each free hands the top
// of the heap back to the kernel (trimming above 128 KiB), and the next
// frame page-faults all of it in again: the Morfen Simulator's frame, drawn
// back to back, takes about three times as long that way. Start-up
// therefore sets the thresholds that glibc's own adaptive rule reaches
// after its first large free (allocations up to 32 MiB from the heap, and
// up to 64 MiB of free heap kept), so that such buffers are reused from
// frame to frame. It is set before the window and context exist, so that
// the driver's first frame already runs under it. An application that wants
// another policy calls mallopt after g_init.
constexpr int HEAP_ALLOCATION_LIMIT = 32 << 20;  // M_MMAP_THRESHOLD
constexpr int HEAP_KEPT_FREE = 64 << 20;         // M_TRIM_THRESHOLD

void keep_driver_buffers_in_the_heap() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, HEAP_ALLOCATION_LIMIT);
    mallopt(M_TRIM_THRESHOLD, HEAP_KEPT_FREE);
#endif
}

// A capacity of 0 asks for the default. A negative one would make the
// buffer's full-check pass forever and let appends run past its end, and
// one above G_MAX_TRIANGLE_BUFFER_SIZE indices the run list cannot hold (it
// would only be reported as exhausted memory), so both are refused the
// same way, with a line naming the argument.
int triangle_capacity(int requested, const char* argument) {
    if (requested < 0 || requested > G_MAX_TRIANGLE_BUFFER_SIZE) {
        char message[MESSAGE_LENGTH];
        std::snprintf(message, sizeof message,
                      "Invalid %s passed in g_init_core; the default %d is used.", argument,
                      G_DEFAULT_TRIANGLE_BUFFER_SIZE);
        g_message(message);
    }
    return requested > 0 && requested <= G_MAX_TRIANGLE_BUFFER_SIZE
               ? requested
               : G_DEFAULT_TRIANGLE_BUFFER_SIZE;
}

}  // namespace

void g_init(const char* title, int width, int height) {
    g_init_core(title, width, height, DEFAULT_WINDOW_X, DEFAULT_WINDOW_Y, 0, DEFAULT_BACKGROUND,
                DEFAULT_BACKGROUND, DEFAULT_BACKGROUND, 0, 0);
}

void g_init_core(const char* title, int width, int height, int x, int y, int transparent, float r,
                 float g, float b, int temporary_triangle_buffer_size, int triangle_buffer_size) {
    if (INIT.started) {
        g_message("g_init(_core) has already been called; this call is ignored");
        return;
    }
    INIT.started = true;

    keep_driver_buffers_in_the_heap();
    g_sdl_init(title, x, y, width, height);

    glDepthFunc(GL_LEQUAL);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);

    g_shader_program_init();
    g_vertex_buffer_init();
    g_text_init();

    glEnable(GL_PROGRAM_POINT_SIZE);

    g_marker_size(1);
    g_line_width(2);
    g_line_type(0);
    g_init_light(0, 0, 0, 1);
    g_scr_color(r, g, b);
    g_marker_color(1, 0, 0, 1);
    g_line_color(0, 0, 0, 1);
    g_area_color(1, 0, 0, 1);
    g_text_color(0, 0, 0, 1);

    g_enable_transparent = transparent;
    if (transparent != 0) {
        TEMPORARY_TRIANGLE_BUFFER_SIZE =
            triangle_capacity(temporary_triangle_buffer_size, "temporary_triangle_buffer_size");
        TRIANGLE_BUFFER_SIZE = triangle_capacity(triangle_buffer_size, "triangle_buffer_size");
        g_triangle_buffer_init();
    }
}
