// g_record: the frame recorder behind vector figures.
//
// Owns `sketra::record`: the views (scale states with their lights), the
// primitives in call order and the glyph outlines of the frame being
// recorded; the view and lights current meanwhile are kept in one struct
// (G_RECORD_STATE RECORD). Offers start and stop (g_svg). While recording
// it listens to the frame stream (g_frame_stream) and keeps what each
// command draws; at its start it takes the state of the moment (the view,
// the lights, the clear colour) from the core. Calls FreeType for glyph
// outlines; it draws nothing.
//
// Under the hood: idle, the recorder is not registered, so the stream costs
// drawing one test per command. Primitives keep their own coordinates and
// the index of the view they were drawn under; projection, lighting and
// depth order are left to the writer (g_svg), which runs once per figure.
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

// The module's mutable state.
struct G_RECORD_STATE {
    int32_t current_view = NO_VIEW;  // the view primitives are recorded under (index)
    // The lights enabled now, given to every view that follows.
    G_LIGHTS_BLOCK current_lights{};
};
G_RECORD_STATE RECORD;

void push_view(const G_RECORD_VIEW& view) {
    record.views.push_back(view);
    RECORD.current_view = static_cast<int32_t>(record.views.size() - 1);
}

G_RECORD_ITEM& new_item(G_RECORD_KIND kind, int32_t param) {
    // Primitives before any scale cannot be drawn; the core ends the process
    // before they get here, so a view always exists.
    record.items.emplace_back();
    G_RECORD_ITEM& item = record.items.back();
    item.kind = kind;
    item.view = RECORD.current_view;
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

// ------------------------------------------------------------ the commands

void clear(const G_COLOR& color) {
    record.background = color;
    record.items.clear();
    record.smooth = false;
    record.glyphs.clear();
    record.images.clear();
}

void take_view(const G_FRAME_VIEW& frame_view) {
    G_RECORD_VIEW view;
    static_cast<G_FRAME_VIEW&>(view) = frame_view;
    view.lights = RECORD.current_lights;
    push_view(view);
}

void take_lights(const G_LIGHTS_BLOCK& lights_now) {
    RECORD.current_lights = lights_now;
    if (RECORD.current_view == NO_VIEW) return;
    G_RECORD_VIEW view = record.views[RECORD.current_view];
    view.lights = RECORD.current_lights;
    push_view(view);
}

void take_markers(const G_FRAME_COMMAND& c) {
    for (size_t k = 0; k < c.n; ++k) {
        G_RECORD_ITEM& item = new_item(G_RECORD_KIND::MARKER, c.style);
        set_vertex(item.v[0], c.points[k], c.sizes != nullptr ? c.sizes[k] : c.size,
                   c.colors != nullptr ? c.colors[k] : c.color);
        // The outline rides in the second vertex: its width and colour.
        set_vertex(item.v[1], c.points[k], c.edge_width, c.edge_color);
    }
}

// A polyline's segments; a segment after the first continues the path.
void take_lines(const G_FRAME_COMMAND& c) {
    for (size_t k = 0; k + 1 < c.n; ++k) {
        G_RECORD_ITEM& item = new_item(G_RECORD_KIND::LINE, c.style);
        set_vertex(item.v[0], c.points[k], c.size, c.color);
        set_vertex(item.v[1], c.points[k + 1], c.size, c.color);
        item.v[0].normal[0] = c.phases != nullptr ? c.phases[k] : 0.0f;
        item.v[0].normal[1] = k > 0 ? 1.0f : 0.0f;
    }
}

void take_areas(const G_FRAME_COMMAND& c) {
    for (size_t k = 0; k + 2 < c.n; k += 3) {
        G_RECORD_ITEM& item = new_item(G_RECORD_KIND::AREA, 0);
        for (int corner = 0; corner < 3; ++corner)
            set_vertex(item.v[corner], c.points[k + corner], c.size, c.color);
    }
}

// A turn within this many degrees of a quarter turn counts as one.
constexpr double QUARTER_TURN_TOLERANCE = 1e-6;

// Where the screen effectively puts a pen coordinate of a glyph turned by a
// quarter turn: each pixel takes the bitmap texel under its centre, so the
// bitmap lands moved to the nearest whole pixel; `rising` when the texels
// count up along the coordinate (which decides a tie).
double pixel_grid_pen(double v, bool rising) {
    return rising ? std::ceil(v - 0.5) : std::floor(v + 0.5);
}

// A rule of text: its rectangle turned about the pen.
void take_rule(const G_FRAME_COMMAND& c) {
    G_RECORD_GLYPH glyph;
    glyph.color = c.color;
    const double radians = c.degrees * (M_PI / 180.0);
    const double cs = std::cos(radians), sn = std::sin(radians);
    const double corners[4][2] = {{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}};
    for (int k = 0; k < 4; ++k) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%s%.2f %.2f ", k == 0 ? "M" : "L",
                      c.x + corners[k][0] * cs + corners[k][1] * sn,
                      c.y - corners[k][0] * sn + corners[k][1] * cs);
        glyph.path.append(buffer);
    }
    glyph.path.append("Z");
    record.glyphs.push_back(std::move(glyph));
    new_item(G_RECORD_KIND::GLYPH, static_cast<int32_t>(record.glyphs.size() - 1));
}

void take_glyph(const G_FRAME_COMMAND& c) {
    if (c.face == nullptr) {
        take_rule(c);
        return;
    }
    // The same load as the rendered glyph's, without the bitmap: the same
    // hinted outline that the coverage was computed from.
    FT_Face face = c.face;
    if (FT_Load_Glyph(face, c.glyph, FT_LOAD_NO_BITMAP) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_contours == 0) return;
    G_RECORD_GLYPH glyph;
    glyph.color = c.color;
    const double radians = c.degrees * (M_PI / 180.0);
    double x = c.x, y = c.y;
    // NOTE: at a quarter turn the screen's glyph keeps the hinted bitmap's
    // whole-pixel stems, wherever the pen lies; an outline at a pen between
    // pixels would spread each stem over two pixels and look lighter. It is
    // moved to the pixel grid the screen's bitmap lands on (the bitmap's
    // columns run along the baseline, its rows down from it).
    const double quarters = c.degrees / 90.0;
    if (std::fabs(quarters - std::round(quarters)) < QUARTER_TURN_TOLERANCE / 90.0) {
        const double cs = std::round(std::cos(radians)), sn = std::round(std::sin(radians));
        x = pixel_grid_pen(x, (cs != 0.0 ? cs : sn) > 0.0);
        y = pixel_grid_pen(y, (sn != 0.0 ? -sn : cs) > 0.0);
    }
    G_OUTLINE_SINK sink = {&glyph.path, x, y, std::cos(radians), std::sin(radians)};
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

void take_image(const G_FRAME_COMMAND& c) {
    if (c.width <= 0 || c.height <= 0 || c.rgba == nullptr || RECORD.current_view == NO_VIEW)
        return;
    G_RECORD_IMAGE image;
    image.width = c.width;
    image.height = c.height;
    image.rgba.assign(c.rgba, c.rgba + static_cast<size_t>(c.width) * c.height * 4);
    record.images.push_back(std::move(image));
    G_RECORD_ITEM& item =
        new_item(G_RECORD_KIND::IMAGE, static_cast<int32_t>(record.images.size() - 1));
    const G_COLOR none = {0.0f, 0.0f, 0.0f, 0.0f};
    set_vertex(item.v[0], {static_cast<float>(c.x0), static_cast<float>(c.y1), 0.0f}, 0.0f, none);
    set_vertex(item.v[1], {static_cast<float>(c.x1), static_cast<float>(c.y0), 0.0f}, 0.0f, none);
}

void take(const G_FRAME_COMMAND& c) {
    if (c.smooth) record.smooth = true;
    switch (c.kind) {
        case G_COMMAND_KIND::CLEAR: clear(c.color); break;
        case G_COMMAND_KIND::VIEW: take_view(*c.view); break;
        case G_COMMAND_KIND::LIGHTS: take_lights(*c.lights); break;
        case G_COMMAND_KIND::MARKERS: take_markers(c); break;
        case G_COMMAND_KIND::LINES: take_lines(c); break;
        case G_COMMAND_KIND::AREAS: take_areas(c); break;
        case G_COMMAND_KIND::LIT:
            std::memcpy(new_item(G_RECORD_KIND::LIT, 0).v, c.vertices, sizeof(G_RECORD_ITEM::v));
            break;
        case G_COMMAND_KIND::GLYPH: take_glyph(c); break;
        case G_COMMAND_KIND::IMAGE: take_image(c); break;
    }
}

}  // namespace

namespace sketra {

void record_start() {
    if (record.active) return;
    record.active = true;
    record.views.clear();
    RECORD.current_view = NO_VIEW;
    RECORD.current_lights = enabled_lights();
    clear(clear_color());
    G_FRAME_VIEW view;
    if (current_frame_view(&view)) take_view(view);
    frame_stream_listen(take);
}

void record_stop() {
    frame_stream_unlisten(take);
    record.active = false;
    std::vector<G_RECORD_ITEM>().swap(record.items);
    std::vector<G_RECORD_VIEW>().swap(record.views);
    std::vector<G_RECORD_GLYPH>().swap(record.glyphs);
    std::vector<G_RECORD_IMAGE>().swap(record.images);
    RECORD.current_view = NO_VIEW;
}

}  // namespace sketra
