// g_record: the frame recorder behind vector figures.
//
// Owns `sketra::record`: the views (scale states), the primitives in call
// order and the glyph outlines of the frame being recorded. Offers start and
// stop (g_svg) and the hooks that the core calls where primitives enter the
// batches (g_vertex_buffer, g_triangle), where scales are selected (g_scale),
// lights change (g_light), the drawable is cleared (g_cls_finish) and glyphs
// are drawn (g_text). Calls FreeType for glyph outlines and reads the scale,
// attribute and light state; it draws nothing.
//
// Under the hood: every hook is behind a test of `record.active`, so a
// program that never asks for a figure pays one predictable branch per
// primitive. Primitives keep their own coordinates and the index of the view
// they were drawn under; projection, lighting and depth order are left to
// the writer (g_svg), which runs once per figure.
#include <ft2build.h>

#include "sketra_internal.h"
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdio>
#include <cstring>

namespace sketra {

G_FRAME_RECORD record = {false, {0.0f, 0.0f, 0.0f, 1.0f}, {}, {}, {}, {}};

}  // namespace sketra

namespace {

using namespace sketra;

constexpr int NO_VIEW = -1;
// FreeType outline coordinates are 26.6 fixed-point values.
constexpr double FT_UNITS_PER_PIXEL = 64.0;
constexpr int MARKER_TYPES = 3;

int32_t current_view = NO_VIEW;

G_LIGHTS_BLOCK current_lights() {
    G_LIGHTS_BLOCK block{};
    for (int i = 0; i < G_LIGHT_COUNT; ++i)
        if (is_lights_enabled[i]) block.lights[block.num_lights++] = lights[i];
    return block;
}

void push_view(const G_RECORD_VIEW& view) {
    record.views.push_back(view);
    current_view = static_cast<int32_t>(record.views.size() - 1);
}

void ortho_window_units(float width, float height, float* proj) {
    std::memset(proj, 0, sizeof(float) * 16);
    proj[0] = 2.0f / width;
    proj[5] = -2.0f / height;
    proj[10] = -1.0f;
    proj[12] = -1.0f;
    proj[13] = 1.0f;
    proj[15] = 1.0f;
}

void identity(float* m) {
    std::memset(m, 0, sizeof(float) * 16);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

G_RECORD_ITEM& new_item(G_RECORD_KIND kind, int32_t param) {
    // Primitives before any scale cannot be drawn; the core ends the process
    // before they get here, so a view always exists.
    record.items.emplace_back();
    G_RECORD_ITEM& item = record.items.back();
    item.kind = kind;
    item.view = current_view;
    item.param = param;
    return item;
}

void set_vertex(G_VERTEX& v, G_VECTOR p, float size, G_COLOR color) {
    v.position = p;
    v.size = size;
    v.color = color;
    v.normal[0] = v.normal[1] = v.normal[2] = v.normal[3] = 0.0f;
}

// Outline callbacks: the path is written in drawable pixels, y down.
struct G_OUTLINE_SINK {
    std::string* path;
    double x, y;      // the pen
    double cos, sin;  // of the baseline's turn, counterclockwise on the screen
};

// An outline point (right and up from the pen, in 26.6 units) turned about
// the pen into drawable pixels, y down.
void append_point(G_OUTLINE_SINK* sink, const FT_Vector* p) {
    const double right = p->x / FT_UNITS_PER_PIXEL, down = -p->y / FT_UNITS_PER_PIXEL;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f %.2f ",
                  sink->x + right * sink->cos + down * sink->sin,
                  sink->y - right * sink->sin + down * sink->cos);
    sink->path->append(buffer);
}

int outline_move(const FT_Vector* to, void* user) {
    auto* sink = static_cast<G_OUTLINE_SINK*>(user);
    if (!sink->path->empty()) sink->path->append("Z ");
    sink->path->append("M");
    append_point(sink, to);
    return 0;
}

int outline_line(const FT_Vector* to, void* user) {
    auto* sink = static_cast<G_OUTLINE_SINK*>(user);
    sink->path->append("L");
    append_point(sink, to);
    return 0;
}

int outline_conic(const FT_Vector* control, const FT_Vector* to, void* user) {
    auto* sink = static_cast<G_OUTLINE_SINK*>(user);
    sink->path->append("Q");
    append_point(sink, control);
    append_point(sink, to);
    return 0;
}

int outline_cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    auto* sink = static_cast<G_OUTLINE_SINK*>(user);
    sink->path->append("C");
    append_point(sink, c1);
    append_point(sink, c2);
    append_point(sink, to);
    return 0;
}

}  // namespace

namespace sketra {

void record_start() {
    if (record.active) return;
    record.active = true;
    record.items.clear();
    record.views.clear();
    record.glyphs.clear();
    record.images.clear();
    current_view = NO_VIEW;
    record_clear();
    if (g_current_scale_ptr != nullptr) record_scale();
}

void record_stop() {
    record.active = false;
    std::vector<G_RECORD_ITEM>().swap(record.items);
    std::vector<G_RECORD_VIEW>().swap(record.views);
    std::vector<G_RECORD_GLYPH>().swap(record.glyphs);
    std::vector<G_RECORD_IMAGE>().swap(record.images);
    current_view = NO_VIEW;
}

// The whole drawable takes the clear colour; everything recorded so far is
// gone from the picture, but the views stay valid for what follows.
void record_clear() {
    float clear[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Before g_init there is no context to ask; start-up clears to black.
    if (g_context != nullptr) glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    record.background = {clear[0], clear[1], clear[2], clear[3]};
    record.items.clear();
    record.glyphs.clear();
    record.images.clear();
}

void record_scale() {
    const G_SCALE& scale = *g_current_scale_ptr;
    G_RECORD_VIEW view;
    std::memcpy(view.proj, scale.camera.proj, sizeof view.proj);
    std::memcpy(view.view, scale.camera.view, sizeof view.view);
    std::memcpy(view.view_normal, scale.camera.view_normal, sizeof view.view_normal);
    // The scale's own mapping, whether or not the GL viewport is the whole
    // drawable: an unclipped scale lands on the same rectangle.
    G_SCALE copy = scale;
    const G_SCREEN rect = copy.viewport();
    view.x = static_cast<float>(rect.x);
    view.y = static_cast<float>(rect.y);
    view.width = static_cast<float>(rect.width);
    view.height = static_cast<float>(rect.height);
    view.pixel_scale_y = 1.0f / (static_cast<float>(scale.screen.height) * scale.camera.proj[5]);
    view.clip = g_clipping_enabled != 0;
    view.is_3D = scale.is_3D;
    view.mirrored = scale.is_mirrored;
    view.lights = current_lights();
    push_view(view);
}

void record_window_camera() {
    G_RECORD_VIEW view;
    const float w = static_cast<float>(sketra_width) / g_screen_scale_factor;
    const float h = static_cast<float>(sketra_height) / g_screen_scale_factor;
    ortho_window_units(w, h, view.proj);
    identity(view.view);
    identity(view.view_normal);
    view.x = 0.0f;
    view.y = 0.0f;
    view.width = static_cast<float>(sketra_width);
    view.height = static_cast<float>(sketra_height);
    view.pixel_scale_y = 1.0f / (h * view.proj[5]);
    view.clip = false;
    view.is_3D = false;
    view.mirrored = false;
    view.lights = current_lights();
    push_view(view);
}

void record_lights() {
    if (current_view == NO_VIEW) return;
    G_RECORD_VIEW view = record.views[current_view];
    view.lights = current_lights();
    push_view(view);
}

void record_point(G_VECTOR p) {
    G_RECORD_ITEM& item = new_item(
        G_RECORD_KIND::MARKER, g_current_marker_type + MARKER_TYPES * g_current_marker_size_type);
    set_vertex(item.v[0], p, g_current_marker_size, g_current_marker_color);
}

void record_line(G_VECTOR p0, G_VECTOR p1, float phase, bool joined) {
    G_RECORD_ITEM& item = new_item(G_RECORD_KIND::LINE, g_current_line_stipple);
    set_vertex(item.v[0], p0, g_current_line_size, g_current_line_color);
    set_vertex(item.v[1], p1, g_current_line_size, g_current_line_color);
    item.v[0].normal[0] = phase;
    item.v[0].normal[1] = joined ? 1.0f : 0.0f;
}

void record_area(G_VECTOR p0, G_VECTOR p1, G_VECTOR p2) {
    G_RECORD_ITEM& item = new_item(G_RECORD_KIND::AREA, 0);
    set_vertex(item.v[0], p0, 1.0f, g_current_area_color);
    set_vertex(item.v[1], p1, 1.0f, g_current_area_color);
    set_vertex(item.v[2], p2, 1.0f, g_current_area_color);
}

void record_lit(const G_TRIANGLE& triangle) {
    G_RECORD_ITEM& item = new_item(G_RECORD_KIND::LIT, 0);
    std::memcpy(item.v, triangle.vertex, sizeof item.v);
}

void record_glyph(FT_FaceRec_* face, uint32_t code, double px, double py, const G_COLOR& color,
                  double degrees) {
    // The same load as the rendered glyph's, without the bitmap: the same
    // hinted outline that the coverage was computed from.
    if (FT_Load_Char(face, code, FT_LOAD_NO_BITMAP) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_contours == 0) return;
    G_RECORD_GLYPH glyph;
    glyph.color = color;
    const double radians = degrees * (M_PI / 180.0);
    G_OUTLINE_SINK sink = {&glyph.path, px, py, std::cos(radians), std::sin(radians)};
    FT_Outline_Funcs funcs;
    funcs.move_to = outline_move;
    funcs.line_to = outline_line;
    funcs.conic_to = outline_conic;
    funcs.cubic_to = outline_cubic;
    funcs.shift = 0;
    funcs.delta = 0;
    if (FT_Outline_Decompose(&slot->outline, &funcs, &sink) != 0) return;
    glyph.path.append("Z");
    record.glyphs.push_back(std::move(glyph));
    new_item(G_RECORD_KIND::GLYPH, static_cast<int32_t>(record.glyphs.size() - 1));
}

void record_image(double x0, double y0, double x1, double y1, int width, int height,
                  const uint8_t* rgba) {
    if (width <= 0 || height <= 0 || rgba == nullptr || current_view == NO_VIEW) return;
    G_RECORD_IMAGE image;
    image.width = width;
    image.height = height;
    image.rgba.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
    record.images.push_back(std::move(image));
    G_RECORD_ITEM& item =
        new_item(G_RECORD_KIND::IMAGE, static_cast<int32_t>(record.images.size() - 1));
    const G_COLOR none = {0.0f, 0.0f, 0.0f, 0.0f};
    set_vertex(item.v[0], {static_cast<float>(x0), static_cast<float>(y1), 0.0f}, 0.0f, none);
    set_vertex(item.v[1], {static_cast<float>(x1), static_cast<float>(y0), 0.0f}, 0.0f, none);
}

}  // namespace sketra
