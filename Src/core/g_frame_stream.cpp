// g_frame_stream: the frame stream's listeners and its delivery.
//
// Owns the list of listeners and `sketra::frame_stream_listened`. The
// modules that draw (g_vertex_buffer, g_triangle_buffer, g_scale, g_light,
// g_cls_finish, g_text, g_image) issue their commands here; the layers that
// want them (the vector figure's recorder) register. Calls nothing else.
//
// Under the hood: a short list walked in registration order; the flag is
// kept equal to "the list is not empty" so that issuing modules test one
// byte before they make a command.
#include "sketra_internal.h"

namespace sketra {

bool frame_stream_listened = false;

}  // namespace sketra

namespace {

// Listeners at once: the recorder, a test, a host's own.
constexpr int LISTENER_CAPACITY = 8;

sketra::G_HOOK_LIST<sketra::G_FRAME_LISTENER, LISTENER_CAPACITY> listeners;

}  // namespace

namespace sketra {

void frame_stream_listen(G_FRAME_LISTENER listener) {
    if (listener == nullptr) return;
    listeners.add(listener, [listener](G_FRAME_LISTENER l) { return l == listener; });
    frame_stream_listened = true;
}

void frame_stream_unlisten(G_FRAME_LISTENER listener) {
    listeners.remove([listener](G_FRAME_LISTENER l) { return l == listener; });
    frame_stream_listened = !listeners.empty();
}

void frame_stream_send(const G_FRAME_COMMAND& command) {
    // A listener may leave the stream while it takes a command: walk a copy.
    const auto now = listeners;
    for (G_FRAME_LISTENER listener : now) listener(command);
}

}  // namespace sketra
