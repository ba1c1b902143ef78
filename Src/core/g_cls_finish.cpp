// g_cls_finish: the frame cycle.
//
// Owns the clear colour (in GL state) and, in G_CLS_FINISH_STATE CLS_FINISH,
// the frame-end hooks: drawings that modules above the vertex batches leave
// for the frame's end (a 3D image that must meet the translucent triangles'
// depth, a zoom box over the data). g_cls clears the whole drawable and
// discards what waits for the frame's end; g_finish draws, in this order, the
// waiting drawings of the BEFORE_TRANSLUCENT stage, the sorted translucent
// triangles (g_triangle_buffer), the vertex batches (g_vertex_buffer) and the
// ON_TOP drawings, hands the finished picture to the exporters that
// registered for the FINISHED stage (g_capture's frame files and movies,
// g_svg's figures), advances the frame number (g_frame_number), presents the
// frame and polls events (g_sdl_wrapper), then runs the work that layers do
// between frames (the BETWEEN_FRAMES stage: g_layout places its scales for
// the next frame).
// The hooks are function pointers that the modules register: the frame
// cycle knows none of them.
#include "sketra_internal.h"

int64_t g_frame_number = 0;

namespace {

// More than the library's own users of the hooks need.
constexpr int MAX_FRAME_END_HOOKS = 16;

struct G_REGISTERED_HOOK {
    G_FRAME_END_STAGE stage;
    G_FRAME_END_HOOK hook;
};

struct G_CLS_FINISH_STATE {
    // The hooks the modules registered, each with the stage it runs at.
    sketra::G_HOOK_LIST<G_REGISTERED_HOOK, MAX_FRAME_END_HOOKS> frame_end_hooks;
};

G_CLS_FINISH_STATE CLS_FINISH;

void run_frame_end_hooks(G_FRAME_END_STAGE stage) {
    for (const G_REGISTERED_HOOK& h : CLS_FINISH.frame_end_hooks)
        if (h.stage == stage) h.hook.draw();
}

}  // namespace

void g_at_frame_end(G_FRAME_END_STAGE stage, G_FRAME_END_HOOK hook) {
    CLS_FINISH.frame_end_hooks.add(
        {stage, hook}, [&hook](const G_REGISTERED_HOOK& h) { return h.hook.draw == hook.draw; });
}

void g_draw_frame_end() {
    g_triangle_buffer_flush();
    run_frame_end_hooks(G_FRAME_END_STAGE::BEFORE_TRANSLUCENT);
    g_triangle_buffer_draw();
    g_vertex_buffer_flush();
    run_frame_end_hooks(G_FRAME_END_STAGE::ON_TOP);
    g_vertex_buffer_flush();
}

void g_scr_color(float r, float g, float b) { glClearColor(r, g, b, 1.0f); }

// The whole drawable, not only the current scale's scissored rectangle.
void g_cls() {
    g_scissor_suspend();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    g_scissor_restore();
    // What waited for the frame's end belongs to the picture just cleared.
    for (const G_REGISTERED_HOOK& h : CLS_FINISH.frame_end_hooks)
        if (h.hook.discard != nullptr) h.hook.discard();
    if (sketra::frame_stream_listened) sketra::stream_clear(sketra::clear_color());
}

G_COLOR sketra::clear_color() {
    float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Before g_init there is no context to ask; start-up clears to black.
    if (g_context != nullptr) glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    return {clear[0], clear[1], clear[2], clear[3]};
}

void g_finish() {
    g_draw_frame_end();
    run_frame_end_hooks(G_FRAME_END_STAGE::FINISHED);
    ++g_frame_number;
    sketra::log_frame_end();
    g_swap_buffers();
    g_poll_events();
    run_frame_end_hooks(G_FRAME_END_STAGE::BETWEEN_FRAMES);
}
