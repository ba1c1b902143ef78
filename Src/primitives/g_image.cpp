// g_image: fields and pictures drawn as textures.
//
// Owns the image programs, their quad, the value, colour and look-up textures,
// the smoothing switch, the tile limit and the images waiting for the
// frame's end, all in one struct (G_IMAGE_STATE IMAGE). Offers g_image_2D,
// g_image_table_2D, g_image_rgba_2D, g_image_smooth, and the internal
// sketra::image_draw_table for the colour bar. Calls g_colormap for the
// tables and bounds, g_vertex_buffer for the flush and the 2D depth, and
// g_shader_program for compiling and switching programs.
//
// Under the hood: a field is uploaded as a float texture (one texel per
// cell) and a map as a 256 x 1 float texture; one quad covers the field's
// rectangle and its fragment shader fetches the cell under each pixel (or
// the four around it when smoothing), picks the table entry the same way
// g_colormap does and writes that colour. The quad goes through the current
// "Matrices" block like every primitive, so the scale's clipping applies.
// The batches are flushed first and the quad takes the next 2D depth, which
// keeps it in call order with the primitives around it. A field wider or
// taller than the tile limit is drawn as several quads; each tile's texture
// carries one extra cell on every side, so the fetches at a tile's edge (and
// the smoothing across it) see the same cells as without tiles: no seam.
// NOTE: with transparency on, an image in a 3D scale is copied and drawn at
// the frame's end, just before the translucent triangles (a frame-end hook
// of g_cls_finish): drawn at the call, its depth could be cleared by a 2D
// scale's flush before the triangles come, which then covered it wherever
// they lay.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "sketra_internal.h"

// ======================================================================
// Shader sources
// ======================================================================

namespace {

const char* const IMAGE_VERTEX_SOURCE = R"(#version 330 core
layout(std140) uniform Matrices {
    mat4 proj;
    mat4 view;
    mat4 view_normal;
    vec2 pixel_scale;
    float screen_scale;
};
layout(location = 0) in vec4 in_corner;  // x, y in the scale; the cell coordinates there
uniform float depth;
out vec2 cell;
void main() {
    gl_Position = proj * (view * vec4(in_corner.xy, depth, 1.0));
    cell = in_corner.zw;
}
)";

// `lookup`: (vmin, 256 / (vmax - vmin), 0), or (0, 0, 128) for bounds that
// are equal or not finite: every value then takes the middle entry. NaN is tested on the bits,
// which no optimisation of float comparisons can fold away. The source is compiled four times, with
// COLOURS (the field holds RGBA colours rather than values) and SMOOTH (bilinear between cell
// centres) each 0 or 1, so that no fragment pays for a branch it never takes.
const char* const IMAGE_FRAGMENT_BODY = R"(
uniform sampler2D field;
uniform sampler2D table;
uniform ivec2 cells;     // the whole field's size
uniform ivec2 origin;    // the cell held by texel (0, 0)
uniform ivec2 texels;    // the texture's size
uniform vec3 lookup;
in vec2 cell;
out vec4 out_color;

bool is_nan(float v) {
    return (floatBitsToUint(v) & 0x7fffffffu) > 0x7f800000u;
}
vec4 fetch(ivec2 c) {
    c = clamp(c, ivec2(0), cells - 1);
    return texelFetch(field, clamp(c - origin, ivec2(0), texels - 1), 0);
}
vec4 colour_of(float v) {
    // clamp() takes infinities to the end entries; the one NaN possible here,
    // an infinite value times the zero scale of equal bounds, picks an end
    // entry too.
    float s = (v - lookup.x) * lookup.y + lookup.z;
    return texelFetch(table, ivec2(int(clamp(s, 0.0, 255.0)), 0), 0);
}
void main() {
    vec4 sample = fetch(ivec2(floor(cell)));
#if !COLOURS
    if (is_nan(sample.r)) discard;
#endif
#if SMOOTH
    vec2 p = cell - 0.5;
    ivec2 i0 = ivec2(floor(p));
    vec2 f = p - vec2(i0);
    vec4 sum = vec4(0.0);
    float weight = 0.0;
    for (int k = 0; k < 4; ++k) {
        ivec2 d = ivec2(k & 1, k >> 1);
        vec4 s = fetch(i0 + d);
        float w = (d.x == 1 ? f.x : 1.0 - f.x) * (d.y == 1 ? f.y : 1.0 - f.y);
#if !COLOURS
        if (is_nan(s.r)) continue;
#endif
        sum += w * s;
        weight += w;
    }
    if (weight > 0.0) sample = sum / weight;
#endif
#if COLOURS
    vec4 c = sample;
#else
    vec4 c = colour_of(sample.r);
#endif
    if (c.a <= 0.0) discard;
    out_color = c;
}
)";

// ======================================================================
// Module state
// ======================================================================

// Texture units of the field and the table; unit 0 belongs to the text.
constexpr GLuint FIELD_UNIT = 1;
constexpr GLuint TABLE_UNIT = 2;
// Extra cells a tile's texture carries on each side.
constexpr int TILE_BORDER = 1;
// Tiles stay within this side even where the GL allows more: a float
// texture of 8192^2 texels already takes 256 MiB.
constexpr int MAX_TILE_SIDE = 8192;
constexpr int CORNER_FLOATS = 4;
constexpr int QUAD_CORNERS = 4;

enum class G_FIELD_KIND { VALUES = 0, COLOURS = 1 };

struct G_TEXTURE_SLOT {
    GLuint name = 0;
    int width = 0, height = 0;
};

// One compiled variant of the image program and its uniform locations.
struct G_IMAGE_PROGRAM {
    GLuint name = 0;
    GLint depth, cells, origin, texels, lookup;
};

const char* const MSG_BAD_FIELD = "%s: needs data and at least one cell each way; nothing drawn\n";
const char* const MSG_BAD_CORNERS = "%s: the rectangle's corners must be finite; nothing drawn\n";
const char* const MSG_BAD_MAP = "%s: the map must be one of G_VIRIDIS .. G_GREY; nothing drawn\n";
const char* const MSG_BAD_BOUNDS =
    "%s: vmin and vmax must be finite and different; the map's middle colour is used\n";

// An image of a 3D scale waiting for the frame's end, with copies of what
// the caller lent: its cells, and a table that is not one of the maps.
struct G_WAITING_IMAGE {
    int scale;
    G_FIELD_KIND kind;
    std::vector<float> values;
    std::vector<unsigned char> rgba;
    int nx, ny;
    double x0, y0, x1, y1;
    const G_COLOR* map_table;  // a map's own table, or null for `table`
    std::vector<G_COLOR> table;
    double vmin, vmax;
    bool smooth;
};

// The module's mutable state.
struct G_IMAGE_STATE {
    G_IMAGE_PROGRAM image_programs[2][2];         // indexed by [field kind][smoothing]
    GLuint quad_vao = 0;                          // the quad's vertex array; 0 before first use
    GLuint quad_vbo = 0;                          // the quad's corner buffer
    G_TEXTURE_SLOT value_texture;                 // the texture of value fields
    G_TEXTURE_SLOT colour_texture;                // the texture of RGBA fields
    GLuint table_texture = 0;                     // the 256 x 1 look-up table
    const G_COLOR* uploaded_table = nullptr;      // a map's table now in table_texture
    bool smoothing_enabled = false;               // g_image_smooth's switch
    int tile_limit = 0;                           // 0: the GL's own
    std::vector<G_WAITING_IMAGE> waiting_images;  // images left for the frame's end
};
G_IMAGE_STATE IMAGE;

// ======================================================================
// Helpers
// ======================================================================

void create_texture(GLuint* name) {
    glGenTextures(1, name);
    glBindTexture(GL_TEXTURE_2D, *name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

G_IMAGE_PROGRAM compile_variant(int colours, int smooth) {
    const std::string fragment = std::string("#version 330 core\n#define COLOURS ") +
                                 std::to_string(colours) + "\n#define SMOOTH " +
                                 std::to_string(smooth) + "\n" + IMAGE_FRAGMENT_BODY;
    G_IMAGE_PROGRAM p;
    p.name = g_create_program(IMAGE_VERTEX_SOURCE, fragment.c_str());
    g_bind_uniform_block(p.name, "Matrices", G_MATRICES_BINDING);
    p.depth = glGetUniformLocation(p.name, "depth");
    p.cells = glGetUniformLocation(p.name, "cells");
    p.origin = glGetUniformLocation(p.name, "origin");
    p.texels = glGetUniformLocation(p.name, "texels");
    p.lookup = glGetUniformLocation(p.name, "lookup");
    g_use_program(p.name);
    glUniform1i(glGetUniformLocation(p.name, "field"), static_cast<GLint>(FIELD_UNIT));
    glUniform1i(glGetUniformLocation(p.name, "table"), static_cast<GLint>(TABLE_UNIT));
    return p;
}

void ensure_gl_objects() {
    if (IMAGE.quad_vao != 0) return;
    glGenVertexArrays(1, &IMAGE.quad_vao);
    glBindVertexArray(IMAGE.quad_vao);
    glGenBuffers(1, &IMAGE.quad_vbo);
    glBindBuffer(GL_ARRAY_BUFFER, IMAGE.quad_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(float) * CORNER_FLOATS * QUAD_CORNERS, nullptr,
                 GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, CORNER_FLOATS, GL_FLOAT, GL_FALSE, sizeof(float) * CORNER_FLOATS,
                          nullptr);
    glBindVertexArray(0);

    create_texture(&IMAGE.value_texture.name);
    create_texture(&IMAGE.colour_texture.name);
    create_texture(&IMAGE.table_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, G_COLORMAP_ENTRIES, 1, 0, GL_RGBA, GL_FLOAT,
                 nullptr);
}

// The variant for this kind of field and the smoothing switch, compiled on
// first use and made current.
const G_IMAGE_PROGRAM& use_program(G_FIELD_KIND kind) {
    ensure_gl_objects();
    G_IMAGE_PROGRAM& p =
        IMAGE.image_programs[static_cast<int>(kind)][IMAGE.smoothing_enabled ? 1 : 0];
    if (p.name == 0) p = compile_variant(static_cast<int>(kind), IMAGE.smoothing_enabled ? 1 : 0);
    g_use_program(p.name);
    return p;
}

int tile_side() {
    if (IMAGE.tile_limit > 0) return IMAGE.tile_limit;
    GLint gl_limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &gl_limit);
    return std::min(static_cast<int>(gl_limit), MAX_TILE_SIDE);
}

void upload_table(const G_COLOR* table, bool is_map) {
    glActiveTexture(GL_TEXTURE0 + TABLE_UNIT);
    glBindTexture(GL_TEXTURE_2D, IMAGE.table_texture);
    if (is_map && table == IMAGE.uploaded_table) return;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, G_COLORMAP_ENTRIES, 1, GL_RGBA, GL_FLOAT, table);
    IMAGE.uploaded_table = is_map ? table : nullptr;
}

// Uploads cells [i0, i1) x [j0, j1) of the field into its texture. Rows of
// floats or RGBA bytes need no padding, so the unpack alignment (which the
// text module keeps at 1 for its glyph bitmaps) is left alone; the row
// length and skips are set back to 0 afterwards.
void upload_cells(G_TEXTURE_SLOT& slot, G_FIELD_KIND kind, const void* data, int nx, int i0, int j0,
                  int width, int height) {
    const bool values = kind == G_FIELD_KIND::VALUES;
    const GLenum format = values ? GL_RED : GL_RGBA;
    const GLenum type = values ? GL_FLOAT : GL_UNSIGNED_BYTE;
    glActiveTexture(GL_TEXTURE0 + FIELD_UNIT);
    glBindTexture(GL_TEXTURE_2D, slot.name);
    // Only a tile needs the row length and skips: with them set, some
    // drivers leave their straight-copy path even when they say nothing new.
    const bool part = width != nx || i0 != 0 || j0 != 0;
    if (part) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, nx);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, i0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, j0);
    }
    // The texture only grows: a field that fits is written into its corner
    // (the shader clamps its fetches to `texels`), so fields of changing
    // sizes do not allocate texture storage at every call.
    if (width > slot.width || height > slot.height) {
        slot.width = std::max(width, slot.width);
        slot.height = std::max(height, slot.height);
        glTexImage2D(GL_TEXTURE_2D, 0, values ? GL_R32F : GL_RGBA8, slot.width, slot.height, 0,
                     format, type, nullptr);
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, type, data);
    if (part) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    }
}

float along(double a, double b, int k, int n) { return static_cast<float>(a + (b - a) * k / n); }

// Draws the whole field, tile by tile, with the program's uniforms set.
void draw_tiles(const G_IMAGE_PROGRAM& program, G_FIELD_KIND kind, const void* data, int nx, int ny,
                double x0, double y0, double x1, double y1) {
    G_TEXTURE_SLOT& slot =
        kind == G_FIELD_KIND::VALUES ? IMAGE.value_texture : IMAGE.colour_texture;
    const int limit = tile_side();
    const bool one_tile = nx <= limit && ny <= limit;
    // With several tiles, each texture holds its tile plus the border.
    const int step = one_tile ? std::max(nx, ny) : std::max(1, limit - 2 * TILE_BORDER);
    glUniform2i(program.cells, nx, ny);
    glBindVertexArray(IMAGE.quad_vao);
    glBindBuffer(GL_ARRAY_BUFFER, IMAGE.quad_vbo);
    for (int cj0 = 0; cj0 < ny; cj0 += step) {
        const int cj1 = std::min(ny, cj0 + step);
        const int tj0 = std::max(0, cj0 - TILE_BORDER);
        const int tj1 = std::min(ny, cj1 + TILE_BORDER);
        for (int ci0 = 0; ci0 < nx; ci0 += step) {
            const int ci1 = std::min(nx, ci0 + step);
            const int ti0 = std::max(0, ci0 - TILE_BORDER);
            const int ti1 = std::min(nx, ci1 + TILE_BORDER);
            upload_cells(slot, kind, data, nx, ti0, tj0, ti1 - ti0, tj1 - tj0);
            glUniform2i(program.origin, ti0, tj0);
            glUniform2i(program.texels, ti1 - ti0, tj1 - tj0);
            const float xa = along(x0, x1, ci0, nx), xb = along(x0, x1, ci1, nx);
            const float ya = along(y0, y1, cj0, ny), yb = along(y0, y1, cj1, ny);
            const float a = static_cast<float>(ci0), b = static_cast<float>(ci1);
            const float c = static_cast<float>(cj0), d = static_cast<float>(cj1);
            const float corners[QUAD_CORNERS][CORNER_FLOATS] = {
                {xa, ya, a, c}, {xb, ya, b, c}, {xa, yb, a, d}, {xb, yb, b, d}};
            glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof corners, corners);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, QUAD_CORNERS);
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

// Sets the program up for values through `table` and draws them.
void draw_values(const float* values, int nx, int ny, double x0, double y0, double x1, double y1,
                 const G_COLOR* table, bool is_map, double vmin, double vmax, float z) {
    const G_IMAGE_PROGRAM& program = use_program(G_FIELD_KIND::VALUES);
    upload_table(table, is_map);
    glUniform1f(program.depth, z);
    if (sketra::colormap_bounds_valid(vmin, vmax)) {
        glUniform3f(program.lookup, static_cast<float>(vmin),
                    static_cast<float>(G_COLORMAP_ENTRIES / (vmax - vmin)), 0.0f);
    } else {
        glUniform3f(program.lookup, 0.0f, 0.0f, static_cast<float>(G_COLORMAP_MIDDLE));
    }
    draw_tiles(program, G_FIELD_KIND::VALUES, values, nx, ny, x0, y0, x1, y1);
}

// The checks every image call makes: one line and false when nothing can be
// drawn; ends the process without a current scale.
bool check_image(const char* caller, const void* data, int nx, int ny, double x0, double y0,
                 double x1, double y1) {
    if (data == nullptr || nx < 1 || ny < 1) {
        g_message_f(MSG_BAD_FIELD, caller);
        return false;
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        g_message_f(MSG_BAD_CORNERS, caller);
        return false;
    }
    if (g_current_scale_ptr == nullptr) {
        g_fail_without_scale(caller);
    }
    return true;
}

void check_bounds(const char* caller, double vmin, double vmax) {
    if (!sketra::colormap_bounds_valid(vmin, vmax)) g_message_f(MSG_BAD_BOUNDS, caller);
}

// ---------------------------------------------------------------- figures

// A recorded image holds up to this many pixels per cell when smoothing:
// enough for the figure to show the gradients between the cell centres of
// a small field; fields this many cells wide or more are embedded one pixel
// per cell, flat.
constexpr int FIGURE_SMOOTH_PIXELS = 512;
constexpr int FIGURE_MAX_UPSAMPLE = 8;

struct G_SAMPLE {
    float c[4];
};

// Cell (i, j) of the field, clamped to it, as the shader fetches it.
G_SAMPLE cell_sample(G_FIELD_KIND kind, const void* data, int nx, int ny, int i, int j) {
    i = std::clamp(i, 0, nx - 1);
    j = std::clamp(j, 0, ny - 1);
    const size_t at = static_cast<size_t>(j) * nx + i;
    G_SAMPLE s = {{0.0f, 0.0f, 0.0f, 0.0f}};
    if (kind == G_FIELD_KIND::VALUES) {
        s.c[0] = static_cast<const float*>(data)[at];
    } else {
        const unsigned char* p = static_cast<const unsigned char*>(data) + 4 * at;
        for (int k = 0; k < 4; ++k) s.c[k] = p[k] / 255.0f;
    }
    return s;
}

// The field at cell coordinates (cx, cy), as the fragment shader samples it:
// the cell under the point, or with smoothing the bilinear blend of the four
// centres around it (NaN values left out). False where the shader discards.
bool field_sample(G_FIELD_KIND kind, const void* data, int nx, int ny, double cx, double cy,
                  bool smooth, G_SAMPLE* out) {
    const bool values = kind == G_FIELD_KIND::VALUES;
    G_SAMPLE s = cell_sample(kind, data, nx, ny, static_cast<int>(std::floor(cx)),
                             static_cast<int>(std::floor(cy)));
    if (values && std::isnan(s.c[0])) return false;
    if (smooth) {
        const double px = cx - 0.5, py = cy - 0.5;
        const int i0 = static_cast<int>(std::floor(px)), j0 = static_cast<int>(std::floor(py));
        const double fx = px - i0, fy = py - j0;
        double sum[4] = {0, 0, 0, 0}, weight = 0;
        for (int k = 0; k < 4; ++k) {
            const int di = k & 1, dj = k >> 1;
            const G_SAMPLE n = cell_sample(kind, data, nx, ny, i0 + di, j0 + dj);
            if (values && std::isnan(n.c[0])) continue;
            const double w = (di ? fx : 1 - fx) * (dj ? fy : 1 - fy);
            for (int c = 0; c < 4; ++c) sum[c] += w * n.c[c];
            weight += w;
        }
        if (weight > 0)
            for (int c = 0; c < 4; ++c) s.c[c] = static_cast<float>(sum[c] / weight);
    }
    *out = s;
    return true;
}

uint8_t to_byte(float c) {
    return static_cast<uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

// The field as a command of the frame stream, coloured on the CPU as the
// shader colours it: one texel per cell, or with smoothing several per cell
// of a small field.
void send_field(G_FIELD_KIND kind, const void* data, int nx, int ny, double x0, double y0,
                double x1, double y1, const G_COLOR* table, double vmin, double vmax) {
    const int up = IMAGE.smoothing_enabled
                       ? std::clamp(FIGURE_SMOOTH_PIXELS / std::max(nx, ny), 1, FIGURE_MAX_UPSAMPLE)
                       : 1;
    const int width = nx * up, height = ny * up;
    const bool bounds = sketra::colormap_bounds_valid(vmin, vmax);
    const double scale = bounds ? G_COLORMAP_ENTRIES / (vmax - vmin) : 0.0;
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    for (int row = 0; row < height; ++row) {
        const double cy = (height - 1 - row + 0.5) / up;  // rows top-down
        for (int col = 0; col < width; ++col) {
            const double cx = (col + 0.5) / up;
            G_SAMPLE s;
            if (!field_sample(kind, data, nx, ny, cx, cy, IMAGE.smoothing_enabled, &s)) continue;
            G_COLOR c;
            if (kind == G_FIELD_KIND::VALUES) {
                const double e = bounds ? (s.c[0] - vmin) * scale : G_COLORMAP_MIDDLE;
                const int entry = std::isnan(e) ? 0 : static_cast<int>(std::clamp(e, 0.0, 255.0));
                c = table[entry];
            } else {
                c = {s.c[0], s.c[1], s.c[2], s.c[3]};
            }
            if (c.a <= 0.0f) continue;
            uint8_t* p = &rgba[(static_cast<size_t>(row) * width + col) * 4];
            p[0] = to_byte(c.r);
            p[1] = to_byte(c.g);
            p[2] = to_byte(c.b);
            p[3] = to_byte(c.a);
        }
    }
    sketra::stream_image(x0, y0, x1, y1, width, height, rgba.data());
}

// Everything queued so far is drawn first, then the image takes its depth.
float enter_call_order() {
    g_vertex_buffer_flush();
    return g_take_2d_depth();
}

// ----------------------------------------------------- images left for g_finish

// The images wait when transparency is on and the current scale is 3D.
bool must_wait() { return g_current_scale_ptr->is_3D && g_triangle_buffer_active(); }

void draw_waiting_images() {
    if (IMAGE.waiting_images.empty()) return;
    const int previous_id = g_current_scale_id;
    const int clipping = g_clipping_enabled;
    const bool smooth = IMAGE.smoothing_enabled;
    for (const G_WAITING_IMAGE& w : IMAGE.waiting_images) {
        g_sel_scale(w.scale);
        IMAGE.smoothing_enabled = w.smooth;
        if (w.kind == G_FIELD_KIND::VALUES) {
            const G_COLOR* table = w.map_table != nullptr ? w.map_table : w.table.data();
            draw_values(w.values.data(), w.nx, w.ny, w.x0, w.y0, w.x1, w.y1, table,
                        w.map_table != nullptr, w.vmin, w.vmax, g_take_2d_depth());
        } else {
            const G_IMAGE_PROGRAM& program = use_program(G_FIELD_KIND::COLOURS);
            glUniform1f(program.depth, g_take_2d_depth());
            draw_tiles(program, G_FIELD_KIND::COLOURS, w.rgba.data(), w.nx, w.ny, w.x0, w.y0, w.x1,
                       w.y1);
        }
    }
    IMAGE.smoothing_enabled = smooth;
    IMAGE.waiting_images.clear();
    g_sel_scale(previous_id);
    if (!clipping) g_clipping(0);
}

void discard_waiting_images() { IMAGE.waiting_images.clear(); }

void wait_for_frame_end(G_WAITING_IMAGE image) {
    g_at_frame_end(G_FRAME_END_STAGE::BEFORE_TRANSLUCENT,
                   {draw_waiting_images, discard_waiting_images});
    image.scale = g_current_scale_id;
    image.smooth = IMAGE.smoothing_enabled;
    IMAGE.waiting_images.push_back(std::move(image));
}

void wait_with_values(const float* values, int nx, int ny, double x0, double y0, double x1,
                      double y1, const G_COLOR* table, bool is_map, double vmin, double vmax) {
    G_WAITING_IMAGE w = {};
    w.kind = G_FIELD_KIND::VALUES;
    w.values.assign(values, values + static_cast<size_t>(nx) * ny);
    w.nx = nx;
    w.ny = ny;
    w.x0 = x0, w.y0 = y0, w.x1 = x1, w.y1 = y1;
    w.map_table = is_map ? table : nullptr;
    if (!is_map) w.table.assign(table, table + G_COLORMAP_ENTRIES);
    w.vmin = vmin;
    w.vmax = vmax;
    wait_for_frame_end(std::move(w));
}

}  // namespace

// ======================================================================
// Internal services
// ======================================================================

namespace sketra {

void image_set_tile_limit(int texels) { IMAGE.tile_limit = texels > 2 * TILE_BORDER ? texels : 0; }

void image_draw_table(const float* values, int nx, int ny, double x0, double y0, double x1,
                      double y1, const G_COLOR* table, double vmin, double vmax, float z) {
    draw_values(values, nx, ny, x0, y0, x1, y1, table, false, vmin, vmax, z);
    // A figure being recorded gets the fill as the screen does.
    if (frame_stream_listened)
        send_field(G_FIELD_KIND::VALUES, values, nx, ny, x0, y0, x1, y1, table, vmin, vmax);
}

}  // namespace sketra

// ======================================================================
// Public calls
// ======================================================================

void g_image_smooth(int flag) { IMAGE.smoothing_enabled = flag != 0; }

void g_image_2D(const float* values, int nx, int ny, double x0, double y0, double x1, double y1,
                int map, double vmin, double vmax) {
    const char* const caller = "g_image_2D";
    if (!sketra::colormap_valid(map)) {
        g_message_f(MSG_BAD_MAP, caller);
        return;
    }
    if (!check_image(caller, values, nx, ny, x0, y0, x1, y1)) return;
    sketra::colormap_data_limits(values, static_cast<size_t>(nx) * ny, vmin, vmax);
    // Corners in the current 2D scale's units, as its vertices hold them.
    sketra::to_current_units(x0, y0);
    sketra::to_current_units(x1, y1);
    check_bounds(caller, vmin, vmax);
    if (must_wait()) {
        wait_with_values(values, nx, ny, x0, y0, x1, y1, sketra::colormap_table(map), true, vmin,
                         vmax);
    } else {
        const float z = enter_call_order();
        draw_values(values, nx, ny, x0, y0, x1, y1, sketra::colormap_table(map), true, vmin, vmax,
                    z);
    }
    sketra::note_data_rectangle(x0, y0, x1, y1);
    sketra::note_colour_mapping(sketra::colormap_table(map), vmin, vmax);
    if (sketra::frame_stream_listened)
        send_field(G_FIELD_KIND::VALUES, values, nx, ny, x0, y0, x1, y1,
                   sketra::colormap_table(map), vmin, vmax);
}

void g_image_table_2D(const float* values, int nx, int ny, double x0, double y0, double x1,
                      double y1, const G_COLOR* table, double vmin, double vmax) {
    const char* const caller = "g_image_table_2D";
    if (!check_image(caller, table == nullptr ? nullptr : values, nx, ny, x0, y0, x1, y1)) return;
    sketra::colormap_data_limits(values, static_cast<size_t>(nx) * ny, vmin, vmax);
    // Corners in the current 2D scale's units, as its vertices hold them.
    sketra::to_current_units(x0, y0);
    sketra::to_current_units(x1, y1);
    check_bounds(caller, vmin, vmax);
    if (must_wait()) {
        wait_with_values(values, nx, ny, x0, y0, x1, y1, table, false, vmin, vmax);
    } else {
        const float z = enter_call_order();
        draw_values(values, nx, ny, x0, y0, x1, y1, table, false, vmin, vmax, z);
    }
    sketra::note_data_rectangle(x0, y0, x1, y1);
    sketra::note_colour_mapping(table, vmin, vmax);
    if (sketra::frame_stream_listened)
        send_field(G_FIELD_KIND::VALUES, values, nx, ny, x0, y0, x1, y1, table, vmin, vmax);
}

void g_image_rgba_2D(const unsigned char* rgba, int width, int height, double x0, double y0,
                     double x1, double y1) {
    if (!check_image("g_image_rgba_2D", rgba, width, height, x0, y0, x1, y1)) return;
    // Corners in the current 2D scale's units, as its vertices hold them.
    sketra::to_current_units(x0, y0);
    sketra::to_current_units(x1, y1);
    if (must_wait()) {
        G_WAITING_IMAGE w = {};
        w.kind = G_FIELD_KIND::COLOURS;
        w.rgba.assign(rgba, rgba + static_cast<size_t>(width) * height * 4);
        w.nx = width;
        w.ny = height;
        w.x0 = x0, w.y0 = y0, w.x1 = x1, w.y1 = y1;
        wait_for_frame_end(std::move(w));
    } else {
        const float z = enter_call_order();
        const G_IMAGE_PROGRAM& program = use_program(G_FIELD_KIND::COLOURS);
        glUniform1f(program.depth, z);
        draw_tiles(program, G_FIELD_KIND::COLOURS, rgba, width, height, x0, y0, x1, y1);
    }
    sketra::note_data_rectangle(x0, y0, x1, y1);
    if (sketra::frame_stream_listened)
        send_field(G_FIELD_KIND::COLOURS, rgba, width, height, x0, y0, x1, y1, nullptr, 0, 0);
}
