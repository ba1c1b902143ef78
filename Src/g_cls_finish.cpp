// g_cls_finish: the frame cycle.
//
// Owns nothing but the clear colour, which lives in GL state. g_cls clears
// the whole drawable; g_finish draws the sorted translucent triangles
// (g_triangle_buffer), flushes the vertex batches (g_vertex_buffer),
// hands the finished picture to g_capture (frame files, movies), presents
// the frame and polls events (g_sdl_wrapper). Layers that work between
// frames (g_layout) register a function here, which g_finish calls last
// without knowing what it does.
#include <vector>

#include "sketra_internal.h"

namespace {
std::vector<void (*)()> frame_end_work;
}  // namespace

void sketra::at_frame_end(void (*work)()) {
    for (void (*known)() : frame_end_work)
        if (known == work) return;
    frame_end_work.push_back(work);
}

void g_scr_color(float r, float g, float b) { glClearColor(r, g, b, 1.0f); }

// The whole drawable, not only the current scale's scissored rectangle.
void g_cls() {
    g_scissor_suspend();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    g_scissor_restore();
    if (sketra::record.active) sketra::record_clear();
}

void g_finish() {
    g_triangle_buffer_flush();
    g_triangle_buffer_draw();
    g_vertex_buffer_flush();
    g_capture_frame();
    g_swap_buffers();
    g_poll_events();
    for (void (*work)() : frame_end_work) work();
}
