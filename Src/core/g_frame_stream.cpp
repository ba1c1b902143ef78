// g_frame_stream: the frame stream's listeners and its delivery.
//
// Owns the list of listeners (in G_FRAME_STREAM_STATE FRAME_STREAM) and
// `sketra::frame_stream_listened`. Offers the commands, made and sent
// (stream_*): the modules that draw
// (g_vertex_buffer, g_triangle_buffer, g_scale, g_light, g_cls_finish,
// g_text, g_image) issue them here; the layers that want them (the vector
// figure's recorder) register; and read_screen, what the screen shows so
// far (the legend's choice of place). Calls nothing else but GL.
//
// Under the hood: a short list walked in registration order; the flag is
// kept equal to "the list is not empty" so that issuing modules test one
// byte before they make a command.
#include <algorithm>

#include "sketra_internal.h"

namespace sketra {

bool frame_stream_listened = false;

}  // namespace sketra

namespace {

// Listeners at once: the recorder, a test, a host's own.
constexpr int LISTENER_CAPACITY = 8;

struct G_FRAME_STREAM_STATE {
    // The listeners, in registration order.
    sketra::G_HOOK_LIST<sketra::G_FRAME_LISTENER, LISTENER_CAPACITY> listeners;
};

G_FRAME_STREAM_STATE FRAME_STREAM;

}  // namespace

namespace sketra {

void frame_stream_listen(G_FRAME_LISTENER listener) {
    if (listener == nullptr) return;
    FRAME_STREAM.listeners.add(listener, [listener](G_FRAME_LISTENER l) { return l == listener; });
    frame_stream_listened = true;
}

void frame_stream_unlisten(G_FRAME_LISTENER listener) {
    FRAME_STREAM.listeners.remove([listener](G_FRAME_LISTENER l) { return l == listener; });
    frame_stream_listened = !FRAME_STREAM.listeners.empty();
}

void frame_stream_send(const G_FRAME_COMMAND& command) {
    // A listener may leave the stream while it takes a command: walk a copy.
    const auto now = FRAME_STREAM.listeners;
    for (G_FRAME_LISTENER listener : now) listener(command);
}

// What the screen shows in a rectangle of drawable pixels: the back buffer
// as read (one sample per pixel where it is multisampled, enough to tell
// ink from background).
void read_screen(int x, int y, int width, int height, std::vector<uint8_t>& rgba) {
    rgba.assign(static_cast<size_t>(std::max(width, 0)) * std::max(height, 0) * 4, 0);
    if (rgba.empty()) return;
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
}

}  // namespace sketra

// ------------------------------------------------------------ the commands

namespace {

using sketra::G_COMMAND_KIND;
using sketra::G_FRAME_COMMAND;

G_FRAME_COMMAND command_of(G_COMMAND_KIND kind) {
    G_FRAME_COMMAND command{};
    command.kind = kind;
    return command;
}

}  // namespace

namespace sketra {

void stream_clear(const G_COLOR& color) {
    G_FRAME_COMMAND c = command_of(G_COMMAND_KIND::CLEAR);
    c.color = color;
    frame_stream_send(c);
}

void stream_view(const G_FRAME_VIEW& view) {
    G_FRAME_COMMAND c = command_of(G_COMMAND_KIND::VIEW);
    c.view = &view;
    frame_stream_send(c);
}

void stream_lights(const G_LIGHTS_BLOCK& lights) {
    G_FRAME_COMMAND c = command_of(G_COMMAND_KIND::LIGHTS);
    c.lights = &lights;
    frame_stream_send(c);
}

namespace {

// A run of markers, lines or areas in the attributes its vertices take.
G_FRAME_COMMAND run_command(G_COMMAND_KIND kind, const G_VECTOR* points, size_t n,
                            const G_COLOR& color, float size, int32_t style,
                            const G_COLOR* colors, const float* sizes, bool smooth) {
    G_FRAME_COMMAND c = command_of(kind);
    c.points = points;
    c.n = n;
    c.color = color;
    c.size = size;
    c.style = style;
    c.colors = colors;
    c.sizes = sizes;
    c.smooth = smooth;
    return c;
}

}  // namespace

void stream_run(G_COMMAND_KIND kind, const G_VECTOR* points, size_t n, const G_COLOR& color,
                float size, int32_t style, const G_COLOR* colors, const float* sizes,
                const float* phases, bool smooth) {
    G_FRAME_COMMAND c = run_command(kind, points, n, color, size, style, colors, sizes, smooth);
    c.phases = phases;
    frame_stream_send(c);
}

void stream_markers(const G_VECTOR* points, size_t n, const G_COLOR& color, float size,
                    int32_t style, const G_COLOR* colors, const float* sizes, float edge_width,
                    const G_COLOR& edge_color, bool smooth) {
    G_FRAME_COMMAND c = run_command(G_COMMAND_KIND::MARKERS, points, n, color, size, style,
                                    colors, sizes, smooth);
    c.edge_width = edge_width;
    c.edge_color = edge_color;
    frame_stream_send(c);
}

void stream_lit(const G_VERTEX* vertices) {
    G_FRAME_COMMAND c = command_of(G_COMMAND_KIND::LIT);
    c.vertices = vertices;
    frame_stream_send(c);
}

void stream_glyph(FT_FaceRec_* face, uint32_t code, uint32_t glyph, double x, double y,
                  double degrees, const G_COLOR& color) {
    G_FRAME_COMMAND c = command_of(G_COMMAND_KIND::GLYPH);
    c.face = face;
    c.code = code;
    c.glyph = glyph;
    c.x = x;
    c.y = y;
    c.degrees = degrees;
    c.color = color;
    frame_stream_send(c);
}

void stream_rule(double x, double y, double x0, double y0, double x1, double y1, double degrees,
                 const G_COLOR& color) {
    G_FRAME_COMMAND c = command_of(G_COMMAND_KIND::GLYPH);
    c.x = x;
    c.y = y;
    c.x0 = x0;
    c.y0 = y0;
    c.x1 = x1;
    c.y1 = y1;
    c.degrees = degrees;
    c.color = color;
    frame_stream_send(c);
}

void stream_image(double x0, double y0, double x1, double y1, int width, int height,
                  const uint8_t* rgba) {
    G_FRAME_COMMAND c = command_of(G_COMMAND_KIND::IMAGE);
    c.x0 = x0;
    c.y0 = y0;
    c.x1 = x1;
    c.y1 = y1;
    c.width = width;
    c.height = height;
    c.rgba = rgba;
    frame_stream_send(c);
}

}  // namespace sketra
