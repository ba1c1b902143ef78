// g_text: formatted text drawn glyph by glyph with FreeType.
//
// Owns the FreeType library, the current face and the faces of preset fonts
// (kept by path, so g_sel_text reads no file twice), the faces fontconfig
// names for fallback and bold (g_font), the HarfBuzz fonts and buffer, the
// glyph texture, its sampler and the full-viewport quad (g_texture,
// g_sampler, g_quad_vao), the current text colour and size, the math
// switch and the 128 text presets (sketra_g_def_text). The state private to
// this file (FreeType, the faces and font numbers, the glyph atlas and the
// large glyphs, the kept layouts, the turned-text program, the text batch
// and the ink record) lives in G_TEXT_STATE TEXT and two small structs.
// Offers g_text_init, fonts (files, family names), text attributes and
// presets, g_text_math, and text placed in window units (g_text_standard)
// or at virtual points (g_text_*_virtual). While a layer keeps an ink
// record (open_ink_record), each text call adds the box its ink covers, so
// a layout can leave room for it.
//
// Under the hood: a text is first laid out: decoded (g_utf8), split into
// runs by the face that holds each character (the current face, else the
// one fontconfig names for it), and each run shaped by HarfBuzz, which
// picks the glyphs (ligatures, marks) and adds the font's kerning to
// FreeType's hinted advances; with math read, g_math_text arranges such
// runs into scripts, fractions and roots, with rules. The layout is kept
// for texts drawn again. Each glyph is rendered by FreeType once to an
// 8-bit coverage bitmap and kept: in a glyph atlas, one texture keyed by
// font, pixel size and glyph, from which a text call draws all its glyphs
// with one draw call (the atlas program, private to this module), every
// pixel getting the very texel, colour and depth it would get from the
// glyph's own bitmap in a viewport of its own; glyphs too large for the
// atlas are kept in memory (bounded) and drawn that way, one viewport
// each: the viewport is pointed at the glyph's rectangle, the bitmap is
// uploaded into g_texture and one quad is drawn with the text program
// (g_shader_program). A text call first flushes the vertex batches
// (g_vertex_buffer) and afterwards selects the current scale again
// (g_scale), restoring its viewport.
//
// Text may be turned by the text angle (g_text_angle): its glyphs then come
// from the same atlas but are drawn as turned quads by a second private
// program that carries atlas texel coordinates per corner; rules are such
// quads over a solid row of the atlas. g_text_measure gives a text's
// extent from the same layout without drawing.
//
// Sections: module state, fonts, the glyph atlas, shaping and layout,
// turned text, rules and measuring, the public calls.
#include <ft2build.h>

#include "sketra_internal.h"
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

G_COLOR g_current_text_color = {0.0f, 0.0f, 0.0f, 0.0f};
float g_current_text_size = 0.0f;
G_DEF_TEXT sketra_g_def_text[G_PRESET_COUNT];
float g_current_text_angle = 0.0f;

GLuint g_texture = 0;
GLuint g_sampler = 0;
GLuint g_quad_vao = 0;

namespace {

// The default font lives under the user's home directory.
constexpr const char* DEFAULT_FONT_RELATIVE_PATH = "/Library/Fonts/NotoSansCJKjp-Regular.otf";
constexpr float DEFAULT_TEXT_SIZE = 24.0f;

// vsnprintf's buffer: at most TEXT_BUFFER_SIZE - 1 bytes of text are drawn.
constexpr size_t TEXT_BUFFER_SIZE = 256;

// A text call draws at most one quad per byte of its text.
constexpr size_t MAX_QUADS = TEXT_BUFFER_SIZE - 1;
constexpr int VERTICES_PER_QUAD = 6;

// FreeType positions and advances are 26.6 fixed-point values.
constexpr int FT_UNITS_PER_PIXEL = 64;

// Bounds of the text geometry: the largest em asked of FreeType, and how
// far from the drawable's corner a pen may start.
constexpr int MAX_EM_PIXELS = 4096;
constexpr double MAX_PEN_PIXELS = 16777216.0;

constexpr GLuint GLYPH_TEXTURE_UNIT = 0;
constexpr GLsizei QUAD_VERTEX_COUNT = 4;
// Corners in triangle-strip order; the text program maps (-1, 1) to texture
// coordinate (0, 0), so the bitmap's first row lands at the top.
constexpr float QUAD_CORNERS[2 * QUAD_VERTEX_COUNT] = {-1.0f, -1.0f, 1.0f, -1.0f,
                                                       -1.0f, 1.0f,  1.0f, 1.0f};

// One rendered glyph: its coverage bitmap (rows tightly packed, top row
// first), its bearings and its advance in 26.6 units. The bitmap belongs to
// whoever rendered it and stays valid until the next glyph is rendered.
struct G_GLYPH {
    const unsigned char* bitmap;
    int width;
    int rows;
    int left;
    int top;
    long advance_x;
    long advance_y;
};

// A glyph's pixel rectangle in GL's convention: lower-left corner counted
// from the bottom-left of the drawable, width and height.
struct G_GLYPH_RECT {
    int x, y, width, height;
};

// ---------------------------------------------------------------- module state

// Every font file that has been loaded gets a number that stays its own for
// the rest of the run, so that glyphs rendered from it can be found again
// after the file is loaded anew (g_text_font_core reads the file at every
// call). A face is known by its file's device, inode, size and
// modification time and its index in the file: a file replaced or
// rewritten at the same path is a new font.
struct G_FONT_FILE {
    dev_t device;
    ino_t inode;
    off_t size;
    timespec modified;
    int index;
};

constexpr uint32_t NO_FONT = 0;

// The faces of preset fonts, by path, loaded at a preset's first selection
// and kept for the rest of the run: selecting a preset again makes its face
// current without reading the file (FreeType keeps the file open). A face
// loaded by g_text_font_core alone is released when another one replaces
// it; a kept face never is.
struct G_KEPT_FACE {
    FT_Face face;
    uint32_t font;  // its font number
};

// The key of a glyph kept in the caches: font number, em in pixels, glyph
// index.
struct G_GLYPH_KEY {
    uint32_t font;
    int32_t pixels;
    uint32_t glyph;
    bool operator==(const G_GLYPH_KEY& o) const {
        return font == o.font && pixels == o.pixels && glyph == o.glyph;
    }
};

struct G_GLYPH_KEY_HASH {
    size_t operator()(const G_GLYPH_KEY& k) const {
        uint64_t h = (static_cast<uint64_t>(k.font) << 40) ^
                     (static_cast<uint64_t>(static_cast<uint32_t>(k.pixels)) << 21) ^ k.glyph;
        return static_cast<size_t>(h * 0x9E3779B97F4A7C15ull);
    }
};

// A kept glyph: where its bitmap lies in the atlas, its size, bearings and
// advance (26.6 units).
struct G_ATLAS_GLYPH {
    int atlas_x, atlas_y;
    int width, rows;
    int left, top;
    long advance_x, advance_y;
};

// A glyph too large for the atlas, kept in memory with its bitmap.
struct G_LARGE_GLYPH {
    std::vector<unsigned char> bitmap;
    int width, rows;
    int left, top;
    long advance_x, advance_y;
};

// Turned glyphs are quads with any orientation: each corner carries its
// atlas texel coordinates, and the glyph's texel rectangle (flat) keeps
// nearest sampling on the glyph's own texels along the edges.
struct G_TURNED_VERTEX {
    float x, y;  // drawable pixels, bottom-left origin
    float u, v;  // atlas texels
    int32_t bounds[4];
};

}  // namespace

// A loaded face as layouts name it: the FreeType face, its HarfBuzz font,
// its font number and the em it was last sized to.
struct sketra::G_TEXT_FACE {
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;
    uint32_t font = 0;
    int pixels = -1;  // the em the face has now; -1 before the first size
};

namespace {

using sketra::G_TEXT_BOX;
using sketra::G_TEXT_FACE;
using sketra::G_TEXT_STYLE;

// The module's mutable state.
struct G_TEXT_STATE {
    // FreeType and the current face.
    FT_Library library = nullptr;  // the FreeType library, from g_text_init
    FT_Face face = nullptr;        // the current face; null without a font

    // Fonts.
    std::vector<G_FONT_FILE> known_fonts;  // font number n is entry n - 1
    uint32_t current_font = NO_FONT;       // the font of `face`; NO_FONT without one
    uint32_t unidentified_fonts = 0;       // fonts stat could not identify
    // The faces of preset fonts, by path.
    std::unordered_map<std::string, G_KEPT_FACE> kept_faces;
    bool face_is_kept = false;  // `face` belongs to kept_faces
    // The faces layouts use, by FreeType face: the current one and every
    // face loaded for fallback or bold, released only with their face.
    std::unordered_map<FT_Face, G_TEXT_FACE> records;
    // Faces fontconfig named (fallbacks, bold faces), by "file#index"; null
    // where the file would not load. Kept for the rest of the run.
    std::unordered_map<std::string, FT_Face> named_faces;
    // The bold face of each family asked for.
    std::unordered_map<std::string, FT_Face> bold_faces;
    // The face each code point the current face lacks is drawn from, for
    // the current face (cleared when it changes).
    std::unordered_map<uint32_t, FT_Face> fallback_for;
    hb_buffer_t* shaping = nullptr;  // one buffer, reused by every run
    // The size request failed and was reported; not again until a face is
    // loaded or a request succeeds.
    bool size_failure_reported = false;

    // Math: g_text_math's flag and the labels of the plot layer.
    bool math = false;
    int label_math = 0;

    // The glyph atlas and its program.
    GLuint atlas_texture = 0;            // the atlas texture
    GLuint atlas_program = 0;            // the atlas program
    GLint atlas_color_location = -1;     // its "color" uniform
    GLint atlas_drawable_location = -1;  // its "drawable" uniform
    GLuint atlas_vao = 0;                // its vertex array
    GLuint atlas_vbo = 0;                // its stream buffer
    // The glyphs kept in the atlas.
    std::unordered_map<G_GLYPH_KEY, G_ATLAS_GLYPH, G_GLYPH_KEY_HASH> atlas_glyphs;
    int shelf_x = 0;       // where the next glyph goes on the current shelf
    int shelf_y = 0;       // the top of the current shelf
    int shelf_height = 0;  // the tallest glyph on the current shelf
    // Glyphs too large for the atlas, and the bytes their bitmaps hold.
    std::unordered_map<G_GLYPH_KEY, G_LARGE_GLYPH, G_GLYPH_KEY_HASH> large_glyphs;
    size_t large_bytes = 0;
    uint64_t renderings = 0;  // FreeType renderings so far

    // The quads of the current text call not drawn yet.
    G_ATLAS_VERTEX pending_quads[MAX_QUADS * VERTICES_PER_QUAD];
    size_t pending_count = 0;  // vertices in pending_quads
    G_COLOR pending_color{};   // the text colour they are drawn in

    // The turned-text program.
    GLuint turned_program = 0;            // 0 until the first turned text
    GLint turned_color_location = -1;     // its "color" uniform
    GLint turned_drawable_location = -1;  // its "drawable" uniform
    GLuint turned_vao = 0;                // its vertex array
    GLuint turned_vbo = 0;                // its stream buffer
    // The quads of one turned text.
    G_TURNED_VERTEX turned_quads[MAX_QUADS * VERTICES_PER_QUAD];

    // Between sketra::begin_text_batch and end_text_batch, text calls leave the
    // current scale unselected: selecting it uploads the matrices, and a GL
    // that renders a frame's draws in one pass (llvmpipe) then has to render
    // everything queued so far first. Their flat glyphs wait in pending_quads
    // and are drawn with one call (each draw call costs such a GL a setup of
    // its own) at the batch's end, or earlier when text of another colour,
    // turned text or a glyph drawn alone comes. Only text calls come inside
    // a batch (sketra::begin_text_batch).
    bool text_batch = false;

    // The ink record (sketra::open_ink_record): the box of the record open
    // now, and how many records are open, nested.
    sketra::G_INK_BOX ink_record = {false, 0.0f, 0.0f, 0.0f, 0.0f};
    int ink_depth = 0;
};
// NOTE: made once and never destroyed, like the faces and HarfBuzz fonts it
// holds: destroyed at exit, its maps would drop the last pointers to them
// while the process still ends, and a leak checker would report them.
G_TEXT_STATE& TEXT = *new G_TEXT_STATE;

// ---------------------------------------------------------------- fonts

// The font number of face `index` of the file at `path` (see G_FONT_FILE).
uint32_t font_number(const char* path, int index) {
    struct stat info;
    if (stat(path, &info) != 0) {
        // Never found again: its glyphs are not shared with any later load.
        TEXT.known_fonts.push_back({0, 0, -1, {0, ++TEXT.unidentified_fonts}, index});
        return static_cast<uint32_t>(TEXT.known_fonts.size());
    }
    for (size_t n = 0; n < TEXT.known_fonts.size(); ++n) {
        const G_FONT_FILE& k = TEXT.known_fonts[n];
        if (k.size >= 0 && k.device == info.st_dev && k.inode == info.st_ino &&
            k.size == info.st_size && k.modified.tv_sec == info.st_mtim.tv_sec &&
            k.modified.tv_nsec == info.st_mtim.tv_nsec && k.index == index)
            return static_cast<uint32_t>(n + 1);
    }
    TEXT.known_fonts.push_back({info.st_dev, info.st_ino, info.st_size, info.st_mtim, index});
    return static_cast<uint32_t>(TEXT.known_fonts.size());
}

// The layout record of a loaded face, made at its first use.
G_TEXT_FACE* record_of(FT_Face face, uint32_t font) {
    if (face == nullptr) return nullptr;
    auto found = TEXT.records.find(face);
    if (found != TEXT.records.end()) return &found->second;
    G_TEXT_FACE& r = TEXT.records[face];
    r.face = face;
    r.font = font;
    r.shaper = hb_ft_font_create_referenced(face);
    return &r;
}

void forget_record(FT_Face face) {
    auto found = TEXT.records.find(face);
    if (found == TEXT.records.end()) return;
    hb_font_destroy(found->second.shaper);
    TEXT.records.erase(found);
}

void forget_layouts();

// Forgets the current face, releasing it unless it is kept.
void release_face() {
    if (TEXT.face != nullptr && !TEXT.face_is_kept) {
        forget_record(TEXT.face);
        FT_Error error = FT_Done_Face(TEXT.face);
        if (error != 0) g_error_f("Unable to destroy previous face object.\nError: %d\n", error);
    }
    TEXT.face = nullptr;
    TEXT.face_is_kept = false;
    TEXT.current_font = NO_FONT;
    TEXT.fallback_for.clear();
    forget_layouts();
}

// Makes face `index` of the file at `path` current; prints the load
// message and leaves no face when FreeType cannot load it.
void load_current_face(const char* path, int index) {
    release_face();
    // A new font: a size failure with it is reported again.
    TEXT.size_failure_reported = false;
    FT_Error error = FT_New_Face(TEXT.library, path, index, &TEXT.face);
    if (error != 0) {
        g_error_f("Unable to load font'%s'.\nError: %d\n", path, error);
        TEXT.face = nullptr;
        return;
    }
    TEXT.current_font = font_number(path, index);
}

// Whether `name` is written as a font file's name: with a slash or ending
// in a font file's extension.
bool names_a_file(const char* name) {
    if (std::strchr(name, '/') != nullptr) return true;
    static constexpr const char* EXTENSIONS[] = {".ttf", ".otf", ".ttc",  ".otc",
                                                 ".pfa", ".pfb", ".woff", ".woff2"};
    const size_t length = std::strlen(name);
    for (const char* e : EXTENSIONS) {
        const size_t n = std::strlen(e);
        if (length >= n && strcasecmp(name + length - n, e) == 0) return true;
    }
    return false;
}

// A face fontconfig named, loaded once and kept; null if it will not load.
FT_Face named_face(const sketra::G_FONT_MATCH& match) {
    if (!match.found) return nullptr;
    const std::string key = match.file + "#" + std::to_string(match.index);
    auto found = TEXT.named_faces.find(key);
    if (found != TEXT.named_faces.end()) return found->second;
    FT_Face face = nullptr;
    if (FT_New_Face(TEXT.library, match.file.c_str(), match.index, &face) != 0) face = nullptr;
    TEXT.named_faces.emplace(key, face);
    if (face != nullptr) record_of(face, font_number(match.file.c_str(), match.index));
    return face;
}

// A preset's font: its kept face, or the file loaded as g_text_font_core
// loads it and then kept. A file that fails to load is tried again at the
// next selection.
void select_preset_font(const char* path) {
    const auto kept = TEXT.kept_faces.find(path);
    if (kept != TEXT.kept_faces.end()) {
        release_face();
        TEXT.face = kept->second.face;
        TEXT.current_font = kept->second.font;
        TEXT.face_is_kept = true;
        return;
    }
    g_text_font_core(path);
    if (TEXT.face == nullptr) return;
    TEXT.kept_faces.emplace(path, G_KEPT_FACE{TEXT.face, TEXT.current_font});
    TEXT.face_is_kept = true;
}

// ---------------------------------------------------------------- the glyph atlas

// The atlas texture is filled shelf by shelf. When a glyph no longer fits,
// the atlas starts again empty. Glyphs wider or taller than ATLAS_MAX_GLYPH
// are kept apart (G_LARGE_GLYPH) and drawn one by one.
constexpr int ATLAS_MAX_GLYPH = 256;
// Glyphs without ink (spaces) take no texels; this bounds them too.
constexpr size_t ATLAS_MAX_GLYPHS = 8192;
// The atlas's last row is fully covered and never given to a glyph: rules
// (fraction and radical bars) are quads that sample one texel of it.
constexpr int ATLAS_GLYPH_ROWS = G_ATLAS_SIZE - 1;
constexpr int32_t SOLID_TEXEL[4] = {0, ATLAS_GLYPH_ROWS, 0, ATLAS_GLYPH_ROWS};
// Large glyphs are kept up to this many bytes of bitmaps in all; the cache
// starts again empty when a glyph would pass it.
constexpr size_t LARGE_GLYPH_BYTES = 128u << 20;

// Creates a glyph program with its "color" and "drawable" locations and its
// "atlas" sampler on the glyph unit (the current program is kept), and a
// vertex array with a stream buffer of `buffer_size` bytes, both left bound
// for the caller's vertex layout.
void create_glyph_program(const char* vertex_source, const char* fragment_source,
                          GLsizeiptr buffer_size, GLuint& program, GLint& color_location,
                          GLint& drawable_location, GLuint& vao, GLuint& vbo) {
    program = g_create_program(vertex_source, fragment_source);
    color_location = glGetUniformLocation(program, "color");
    drawable_location = glGetUniformLocation(program, "drawable");
    const GLuint previous_program = g_current_program;
    g_use_program(program);
    glUniform1i(glGetUniformLocation(program, "atlas"), static_cast<GLint>(GLYPH_TEXTURE_UNIT));
    g_use_program(previous_program);

    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, buffer_size, nullptr, GL_STREAM_DRAW);
}

void create_atlas() {
    TEXT.atlas_texture = g_create_atlas_texture(nullptr);
    const std::vector<unsigned char> solid(G_ATLAS_SIZE, 255);
    glBindTexture(GL_TEXTURE_2D, TEXT.atlas_texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, ATLAS_GLYPH_ROWS, G_ATLAS_SIZE, 1, GL_RED,
                    GL_UNSIGNED_BYTE, solid.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    create_glyph_program(G_ATLAS_VERTEX_SOURCE, G_ATLAS_FRAGMENT_SOURCE, sizeof TEXT.pending_quads,
                         TEXT.atlas_program, TEXT.atlas_color_location,
                         TEXT.atlas_drawable_location, TEXT.atlas_vao, TEXT.atlas_vbo);
    g_set_atlas_vertex_attributes();
    glBindVertexArray(0);
}

// Draws `count` vertices of glyph quads from the atlas with one draw call
// over the whole drawable, in `color`: the flat and the turned programs
// alike (`capacity` bytes is the size of their vertex buffer).
void draw_atlas_quads(GLuint program, GLint color_location, GLint drawable_location, GLuint vao,
                      GLuint vbo, const void* vertices, size_t vertex_bytes, size_t capacity,
                      size_t count, const G_COLOR& color) {
    g_use_program(program);
    glUniform4f(color_location, color.r, color.g, color.b, color.a);
    glUniform2f(drawable_location, static_cast<float>(sketra_width),
                static_cast<float>(sketra_height));
    glViewport(0, 0, sketra_width, sketra_height);
    glActiveTexture(GL_TEXTURE0 + GLYPH_TEXTURE_UNIT);
    glBindTexture(GL_TEXTURE_2D, TEXT.atlas_texture);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // NOTE: fresh storage for every call: writing into storage that an
    // earlier text call's draw still reads makes the GL wait for all the
    // drawing queued so far, once per text call.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * vertex_bytes), vertices);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(count));
}

// Draws the pending quads with one draw call over the whole drawable, in
// the colour they were queued in.
void draw_pending_quads() {
    if (TEXT.pending_count == 0) return;
    draw_atlas_quads(TEXT.atlas_program, TEXT.atlas_color_location, TEXT.atlas_drawable_location,
                     TEXT.atlas_vao, TEXT.atlas_vbo, TEXT.pending_quads, sizeof(G_ATLAS_VERTEX),
                     sizeof TEXT.pending_quads, TEXT.pending_count, TEXT.pending_color);
    TEXT.pending_count = 0;
}

// Queues a glyph's quad in the current text colour. Quads of another
// colour, or a full queue, are drawn first.
void queue_quad(const G_ATLAS_GLYPH& glyph, const G_GLYPH_RECT& rect) {
    constexpr size_t QUEUE_VERTICES = sizeof TEXT.pending_quads / sizeof TEXT.pending_quads[0];
    if (TEXT.pending_count > 0 &&
        (TEXT.pending_count + VERTICES_PER_QUAD > QUEUE_VERTICES ||
         std::memcmp(&TEXT.pending_color, &g_current_text_color, sizeof(G_COLOR)) != 0))
        draw_pending_quads();
    if (TEXT.pending_count == 0) TEXT.pending_color = g_current_text_color;
    const float x0 = static_cast<float>(rect.x);
    const float y0 = static_cast<float>(rect.y);
    const float x1 = static_cast<float>(rect.x + rect.width);
    const float y1 = static_cast<float>(rect.y + rect.height);
    const int32_t g[4] = {glyph.atlas_x, glyph.atlas_y, rect.x, rect.y + rect.height};
    const float corners[VERTICES_PER_QUAD][2] = {{x0, y0}, {x1, y0}, {x0, y1},
                                                 {x0, y1}, {x1, y0}, {x1, y1}};
    for (const auto& c : corners) {
        G_ATLAS_VERTEX& v = TEXT.pending_quads[TEXT.pending_count++];
        v.x = c[0];
        v.y = c[1];
        std::memcpy(v.glyph, g, sizeof g);
    }
}

// Forgets every kept glyph. Quads queued from the old contents are drawn
// first.
void reset_atlas() {
    draw_pending_quads();
    TEXT.atlas_glyphs.clear();
    TEXT.shelf_x = TEXT.shelf_y = TEXT.shelf_height = 0;
}

// Finds room for a width x rows bitmap, starting the atlas again when it is
// full. False when the glyph is too large to be kept.
bool place_in_atlas(int width, int rows, int& x, int& y) {
    if (width > ATLAS_MAX_GLYPH || rows > ATLAS_MAX_GLYPH) return false;
    if (TEXT.atlas_glyphs.size() >= ATLAS_MAX_GLYPHS) reset_atlas();
    if (TEXT.shelf_x + width > G_ATLAS_SIZE) {
        TEXT.shelf_x = 0;
        TEXT.shelf_y += TEXT.shelf_height;
        TEXT.shelf_height = 0;
    }
    if (TEXT.shelf_y + rows > ATLAS_GLYPH_ROWS) reset_atlas();
    x = TEXT.shelf_x;
    y = TEXT.shelf_y;
    TEXT.shelf_x += width;
    if (rows > TEXT.shelf_height) TEXT.shelf_height = rows;
    return true;
}

void print_invalid_text() { g_message("Invalid text."); }

// The user's home directory: HOME, or the password database's entry for
// this account when HOME is not set. Null when neither gives one.
const char* home_directory() {
    if (const char* home = std::getenv("HOME")) return home;
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr) return entry->pw_dir;
    return nullptr;
}

// Keeps its own copy so that the caller's string may change or go away.
// Returns null for a null path.
char* copy_font_path(const char* font) {
    if (font == nullptr) return nullptr;
    char* copy = strdup(font);
    if (copy == nullptr) {
        g_fail_out_of_memory();
    }
    return copy;
}

void set_preset(int id, char* font, float r, float g, float b, float a, float size) {
    G_DEF_TEXT& slot = sketra_g_def_text[id];
    std::free(slot.font);
    slot.color = {r, g, b, a};
    slot.font = font;
    slot.size = size;
    slot.angle = g_current_text_angle;
}

// The em of the current text size in drawable pixels, truncated toward
// zero. Sizes are never refused, but the em is held inside 0..MAX_EM_PIXELS:
// NaN and negative sizes ask for 0 (FreeType's smallest em, as a size of 0
// does), and a huge size for an em far larger than any window whose
// glyphs FreeType and GL can still hold.
int text_pixels() {
    const float pixels = g_current_text_size * g_screen_scale_factor;
    if (!(pixels > 0.0f)) return 0;
    if (pixels >= static_cast<float>(MAX_EM_PIXELS)) return MAX_EM_PIXELS;
    return static_cast<int>(pixels);
}

// A pen position (drawable pixels) from which text can reach the window:
// finite and within MAX_PEN_PIXELS, so that the pen and every glyph
// rectangle stay far inside the int range. Text farther out is not drawn.
bool pen_is_usable(double px, double py) {
    return std::fabs(px) <= MAX_PEN_PIXELS && std::fabs(py) <= MAX_PEN_PIXELS;
}

// Gives `face` an em of `pixels` drawable pixels. False on failure.
bool size_face(G_TEXT_FACE& face, int pixels) {
    // The face keeps its size: asking again for the em it has changes
    // nothing, and costs a size request each text call.
    if (face.pixels == pixels && pixels > 0) return true;
    if (face.face->size != nullptr && pixels > 0 && face.face->size->metrics.x_ppem == pixels &&
        face.face->size->metrics.y_ppem == pixels) {
        face.pixels = pixels;
        hb_ft_font_changed(face.shaper);
        return true;
    }
    if (FT_Set_Char_Size(face.face, 0, pixels * FT_UNITS_PER_PIXEL, 0, 0) != 0) {
        face.pixels = -1;
        return false;
    }
    face.pixels = pixels;
    hb_ft_font_changed(face.shaper);
    return true;
}

// Asks FreeType for an em of `pixels` drawable pixels in the current face,
// reporting a failure once (until a request succeeds or a face is loaded:
// text drawn every frame without a face does not repeat it). False on
// failure.
bool set_char_size(int pixels) {
    G_TEXT_FACE* current = record_of(TEXT.face, TEXT.current_font);
    FT_Error error = 0;
    if (current == nullptr) {
        error = FT_Set_Char_Size(nullptr, 0, pixels * FT_UNITS_PER_PIXEL, 0, 0);
    } else if (!size_face(*current, pixels)) {
        error = FT_Set_Char_Size(current->face, 0, pixels * FT_UNITS_PER_PIXEL, 0, 0);
    }
    if (error == 0) {
        TEXT.size_failure_reported = false;
        return true;
    }
    if (!TEXT.size_failure_reported) g_message_f("Unable to set font size.\nError: %d\n", error);
    TEXT.size_failure_reported = true;
    return false;
}

// Renders glyph `index` of `face` at the em it has now. False when FreeType
// cannot load it.
bool render_glyph(FT_Face face, uint32_t index, G_GLYPH& glyph) {
    ++TEXT.renderings;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return false;
    const FT_GlyphSlot slot = face->glyph;
    glyph.bitmap = slot->bitmap.buffer;
    glyph.width = static_cast<int>(slot->bitmap.width);
    glyph.rows = static_cast<int>(slot->bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.advance_x = slot->advance.x;
    glyph.advance_y = slot->advance.y;
    return true;
}

// Where a glyph whose pen (on the baseline) is at drawable pixel (px, py),
// counted from the top-left corner, lies in GL's bottom-up convention.
G_GLYPH_RECT glyph_rect(int width, int rows, int left, int top, int px, int py) {
    return {px + left, sketra_height - py + top - rows, width, rows};
}

enum class G_GLYPH_SOURCE { NONE, ATLAS, ALONE };

// Keeps a large glyph's bitmap, starting the cache again when it would
// pass its bound. Returns the kept copy (null if it can never fit).
const G_LARGE_GLYPH* keep_large(const G_GLYPH_KEY& key, const G_GLYPH& rendered) {
    const size_t bytes = static_cast<size_t>(rendered.width) * static_cast<size_t>(rendered.rows);
    if (bytes > LARGE_GLYPH_BYTES) return nullptr;
    if (TEXT.large_bytes + bytes > LARGE_GLYPH_BYTES) {
        TEXT.large_glyphs.clear();
        TEXT.large_bytes = 0;
    }
    G_LARGE_GLYPH large;
    large.bitmap.assign(rendered.bitmap, rendered.bitmap + bytes);
    large.width = rendered.width;
    large.rows = rendered.rows;
    large.left = rendered.left;
    large.top = rendered.top;
    large.advance_x = rendered.advance_x;
    large.advance_y = rendered.advance_y;
    TEXT.large_bytes += bytes;
    return &TEXT.large_glyphs.emplace(key, std::move(large)).first->second;
}

G_GLYPH glyph_of(const G_LARGE_GLYPH& large) {
    return {large.bitmap.data(), large.width,     large.rows,     large.left,
            large.top,           large.advance_x, large.advance_y};
}

// Finds glyph `index` of `face` at `pixels`: kept in the atlas (or rendered
// now and kept there), or to be drawn alone: kept among the large glyphs,
// or rendered now when `keep` is false. NONE when FreeType cannot load it
// or the face cannot take that em.
G_GLYPH_SOURCE find_glyph(G_TEXT_FACE& face, uint32_t index, int pixels, bool keep,
                          const G_ATLAS_GLYPH*& kept, G_GLYPH& rendered) {
    const G_GLYPH_KEY key = {face.font, pixels, index};
    if (keep) {
        auto found = TEXT.atlas_glyphs.find(key);
        if (found != TEXT.atlas_glyphs.end()) {
            kept = &found->second;
            return G_GLYPH_SOURCE::ATLAS;
        }
        auto large = TEXT.large_glyphs.find(key);
        if (large != TEXT.large_glyphs.end()) {
            rendered = glyph_of(large->second);
            return G_GLYPH_SOURCE::ALONE;
        }
    }
    // The current face draws even at an em it refused, as it always did.
    if (!size_face(face, pixels) && face.face != TEXT.face) return G_GLYPH_SOURCE::NONE;
    if (!render_glyph(face.face, index, rendered)) return G_GLYPH_SOURCE::NONE;
    if (!keep) return G_GLYPH_SOURCE::ALONE;
    int x = 0, y = 0;
    if (!place_in_atlas(rendered.width, rendered.rows, x, y)) {
        if (const G_LARGE_GLYPH* large = keep_large(key, rendered)) rendered = glyph_of(*large);
        return G_GLYPH_SOURCE::ALONE;
    }
    if (rendered.width > 0 && rendered.rows > 0) {
        glBindTexture(GL_TEXTURE_2D, TEXT.atlas_texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, rendered.width, rendered.rows, GL_RED,
                        GL_UNSIGNED_BYTE, rendered.bitmap);
    }
    const G_ATLAS_GLYPH glyph = {x,
                                 y,
                                 rendered.width,
                                 rendered.rows,
                                 rendered.left,
                                 rendered.top,
                                 rendered.advance_x,
                                 rendered.advance_y};
    kept = &TEXT.atlas_glyphs.emplace(key, glyph).first->second;
    return G_GLYPH_SOURCE::ATLAS;
}

// ---------------------------------------------------------------- shaping and layout

// The glyphs of one text call are kept (in the atlas or among the large
// glyphs) unless the current face could not take the em asked for.
struct G_LAYOUT_STATE {
    bool keep = false;
};
G_LAYOUT_STATE LAYOUT;

// The face a code point is drawn from: the current face when it holds it,
// else the face fontconfig names for it (once per code point and face).
// Control characters and code points no face holds stay with the current
// face, which draws its missing-glyph shape for them as before.
G_TEXT_FACE* face_for_code(G_TEXT_FACE* primary, uint32_t code) {
    if (code < 0x20 || FT_Get_Char_Index(primary->face, code) != 0) return primary;
    // Only the current face's gaps are filled; a bold face's gaps are
    // filled from its regular sibling's fallbacks.
    auto known = TEXT.fallback_for.find(code);
    FT_Face face = nullptr;
    if (known != TEXT.fallback_for.end()) {
        face = known->second;
    } else {
        face = named_face(sketra::font_for_code(code));
        if (face != nullptr && FT_Get_Char_Index(face, code) == 0) face = nullptr;
        TEXT.fallback_for.emplace(code, face);
    }
    if (face == nullptr) return primary;
    return &TEXT.records.find(face)->second;
}

// The bold face of the current face's family; the current face itself
// where fontconfig has none.
G_TEXT_FACE* bold_face(G_TEXT_FACE* regular) {
    const char* family = regular->face->family_name;
    if (family == nullptr) return regular;
    auto found = TEXT.bold_faces.find(family);
    FT_Face face = nullptr;
    if (found != TEXT.bold_faces.end()) {
        face = found->second;
    } else {
        face = named_face(sketra::font_bold_match(family));
        TEXT.bold_faces.emplace(family, face);
    }
    if (face == nullptr) return regular;
    return &TEXT.records.find(face)->second;
}

// Adds a glyph's ink (its bitmap's rectangle with the pen at (x, y), y
// down) to a box's bounds (y up).
void add_glyph_ink(G_TEXT_BOX& box, int x, int y, int left, int top, int width, int rows) {
    if (width <= 0 || rows <= 0) return;
    const int l = x + left, r = x + left + width, t = top - y, b = top - y - rows;
    if (!box.ink) {
        box.ink = true;
        box.left = l, box.right = r, box.top = t, box.bottom = b;
        return;
    }
    box.left = std::min(box.left, l);
    box.right = std::max(box.right, r);
    box.top = std::max(box.top, t);
    box.bottom = std::min(box.bottom, b);
}

// Shapes codes[from, to) in one face with HarfBuzz and appends the glyphs
// to `box` from its pen on. Each glyph advances the pen by FreeType's
// hinted advance, truncated to whole pixels as unshaped text always did;
// what the font's positioning adds to HarfBuzz's nominal advance (pair
// kerning) and its offsets (combining marks) come on top, rounded.
void shape_in_face(G_TEXT_FACE& face, const uint32_t* codes, size_t n, size_t from, size_t to,
                   int pixels, G_TEXT_BOX& box) {
    const bool sized = size_face(face, pixels);
    hb_buffer_t* buffer = TEXT.shaping;
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_codepoints(buffer, codes, static_cast<int>(n), static_cast<unsigned>(from),
                             static_cast<int>(to - from));
    hb_buffer_guess_segment_properties(buffer);
    if (sized) {
        hb_shape(face.shaper, buffer, nullptr, 0);
    } else {
        // Without a size the face's glyphs are taken one per code point.
        unsigned count = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        for (unsigned k = 0; k < count; ++k)
            info[k].codepoint = FT_Get_Char_Index(face.face, info[k].codepoint);
    }
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* position =
        sized ? hb_buffer_get_glyph_positions(buffer, &count) : nullptr;
    for (unsigned k = 0; k < count; ++k) {
        const uint32_t index = info[k].codepoint;
        const G_ATLAS_GLYPH* kept = nullptr;
        G_GLYPH rendered;
        const G_GLYPH_SOURCE source = find_glyph(face, index, pixels, LAYOUT.keep, kept, rendered);
        if (source == G_GLYPH_SOURCE::NONE) continue;
        const int left = kept != nullptr ? kept->left : rendered.left;
        const int top = kept != nullptr ? kept->top : rendered.top;
        const int width = kept != nullptr ? kept->width : rendered.width;
        const int rows = kept != nullptr ? kept->rows : rendered.rows;
        const long advance = kept != nullptr ? kept->advance_x : rendered.advance_x;
        long kern = 0, dx = 0, dy = 0;
        if (position != nullptr) {
            kern =
                std::lround(static_cast<double>(position[k].x_advance -
                                                hb_font_get_glyph_h_advance(face.shaper, index)) /
                            FT_UNITS_PER_PIXEL);
            dx = std::lround(static_cast<double>(position[k].x_offset) / FT_UNITS_PER_PIXEL);
            dy = -std::lround(static_cast<double>(position[k].y_offset) / FT_UNITS_PER_PIXEL);
        }
        const int x = box.width + static_cast<int>(dx);
        const int y = static_cast<int>(dy);
        box.glyphs.push_back({&face, codes[info[k].cluster], index, pixels, x, y});
        add_glyph_ink(box, x, y, left, top, width, rows);
        box.width += static_cast<int>(advance / FT_UNITS_PER_PIXEL + kern);
    }
}

// The shaper the math layout is handed: `n` code points at `pixels` in the
// current face (or its bold sibling) with fallbacks for what it lacks.
G_TEXT_BOX shape_run(const uint32_t* codes, size_t n, int pixels, G_TEXT_STYLE style) {
    G_TEXT_BOX box;
    G_TEXT_FACE* primary = record_of(TEXT.face, TEXT.current_font);
    if (primary == nullptr || n == 0) return box;
    G_TEXT_FACE* regular = primary;
    if (style == G_TEXT_STYLE::BOLD) primary = bold_face(primary);
    for (size_t from = 0; from < n;) {
        G_TEXT_FACE* face = face_for_code(primary, codes[from]);
        if (face == regular && primary != regular) face = primary;
        size_t to = from + 1;
        while (to < n) {
            G_TEXT_FACE* next = face_for_code(primary, codes[to]);
            if (next == regular && primary != regular) next = primary;
            if (next != face) break;
            ++to;
        }
        shape_in_face(*face, codes, n, from, to, pixels, box);
        from = to;
    }
    return box;
}

bool math_is_read() { return TEXT.math || TEXT.label_math > 0; }

// Lays out a formatted text at `pixels`: as math when math is read and its
// dollars and braces pair up, else as it stands, up to its first invalid
// UTF-8 (`invalid` is then set).
G_TEXT_BOX compute_layout(const char* text, int pixels, bool& invalid) {
    G_TEXT_BOX box;
    if (text[0] == '\0') return box;
    if (math_is_read() && std::strchr(text, '$') != nullptr &&
        sketra::math_layout(text, pixels, shape_run, box))
        return box;
    std::vector<uint32_t> codes;
    for (const char* next = text; *next != '\0';) {
        const G_UTF8_CHAR ch = g_utf8_decode(next);
        if (ch.length == 0) {
            invalid = true;
            break;
        }
        codes.push_back(ch.code);
        next += ch.length;
    }
    return shape_run(codes.data(), codes.size(), pixels, G_TEXT_STYLE::REGULAR);
}

// Texts drawn every frame (tick labels, legends, a simulator's lines) are
// shaped once: their layouts are kept by text, em, face and math reading
// until the current face changes, up to MAX_KEPT_LAYOUTS at a time.
constexpr size_t MAX_KEPT_LAYOUTS = 1024;

struct G_KEPT_LAYOUT {
    G_TEXT_BOX box;
    bool invalid;
};

struct G_LAYOUT_CACHE {
    std::unordered_map<std::string, G_KEPT_LAYOUT> kept;
};
G_LAYOUT_CACHE& LAYOUTS = *new G_LAYOUT_CACHE;  // never destroyed, as TEXT

void forget_layouts() { LAYOUTS.kept.clear(); }

// The layout of `text` at `pixels`, with "Invalid text." printed when it
// holds invalid UTF-8 and `report_invalid`.
G_TEXT_BOX layout_text(const char* text, int pixels, bool report_invalid) {
    bool invalid = false;
    if (!LAYOUT.keep || TEXT.face == nullptr) {
        G_TEXT_BOX box = compute_layout(text, pixels, invalid);
        if (invalid && report_invalid) print_invalid_text();
        return box;
    }
    std::string key(text);
    key.push_back('\0');
    key.append(reinterpret_cast<const char*>(&pixels), sizeof pixels);
    key.append(reinterpret_cast<const char*>(&TEXT.face), sizeof TEXT.face);
    key.push_back(math_is_read() ? 'm' : 'p');
    auto found = LAYOUTS.kept.find(key);
    if (found == LAYOUTS.kept.end()) {
        G_TEXT_BOX box = compute_layout(text, pixels, invalid);
        if (LAYOUTS.kept.size() >= MAX_KEPT_LAYOUTS) LAYOUTS.kept.clear();
        found = LAYOUTS.kept.emplace(std::move(key), G_KEPT_LAYOUT{std::move(box), invalid}).first;
    }
    if (found->second.invalid && report_invalid) print_invalid_text();
    return found->second.box;
}

void bind_text_state() {
    g_use_program(g_texture_program);
    glActiveTexture(GL_TEXTURE0 + GLYPH_TEXTURE_UNIT);
    glBindTexture(GL_TEXTURE_2D, g_texture);
    glBindSampler(GLYPH_TEXTURE_UNIT, g_sampler);
    glBindVertexArray(g_quad_vao);
    glUniform1i(g_texture_sampler_location, static_cast<GLint>(GLYPH_TEXTURE_UNIT));
    glUniform4f(g_texture_color_location, g_current_text_color.r, g_current_text_color.g,
                g_current_text_color.b, g_current_text_color.a);
}

// Draws one glyph the plain way: the viewport is the glyph's rectangle, the
// bitmap is uploaded into g_texture and the quad fills the viewport with it.
// Quads queued before it are drawn first, so that glyphs keep their order.
void draw_glyph_alone(const G_GLYPH& glyph, const G_GLYPH_RECT& rect) {
    draw_pending_quads();
    bind_text_state();
    glViewport(rect.x, rect.y, rect.width, rect.height);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, glyph.width, glyph.rows, 0, GL_RED, GL_UNSIGNED_BYTE,
                 glyph.bitmap);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, QUAD_VERTEX_COUNT);
}

void create_quad() {
    glGenVertexArrays(1, &g_quad_vao);
    glBindVertexArray(g_quad_vao);
    glEnableVertexAttribArray(0);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof QUAD_CORNERS, QUAD_CORNERS, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
}

// Sends a laid-out glyph to the frame stream with its face at its em.
void stream_glyph(const sketra::G_TEXT_GLYPH& g, double x, double y, double degrees) {
    if (!size_face(*g.face, g.pixels) && g.face->face != TEXT.face) return;
    sketra::stream_glyph(g.face->face, g.code, g.glyph, x, y, degrees, g_current_text_color);
}

// ---------------------------------------------------------------- turned text, rules and measuring

constexpr const char* TURNED_VERTEX_SOURCE = R"(#version 330 core
layout(location = 0) in vec2 in_corner;
layout(location = 1) in vec2 in_texel;
layout(location = 2) in ivec4 in_bounds;
uniform vec2 drawable;
out vec2 texel;
flat out ivec4 bounds;
void main() {
    gl_Position = vec4(in_corner * (2.0 / drawable) - 1.0, 0.0, 1.0);
    texel = in_texel;
    bounds = in_bounds;
}
)";

constexpr const char* TURNED_FRAGMENT_SOURCE = R"(#version 330 core
uniform sampler2D atlas;
uniform vec4 color;
in vec2 texel;
flat in ivec4 bounds;
out vec4 out_color;
void main() {
    ivec2 t = clamp(ivec2(floor(texel)), bounds.xy, bounds.zw);
    out_color = vec4(color.rgb, color.a * texelFetch(atlas, t, 0).r);
}
)";

void create_turned_program() {
    create_glyph_program(TURNED_VERTEX_SOURCE, TURNED_FRAGMENT_SOURCE, sizeof TEXT.turned_quads,
                         TEXT.turned_program, TEXT.turned_color_location,
                         TEXT.turned_drawable_location, TEXT.turned_vao, TEXT.turned_vbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(G_TURNED_VERTEX), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(G_TURNED_VERTEX),
                          reinterpret_cast<const void*>(offsetof(G_TURNED_VERTEX, u)));
    glVertexAttribIPointer(2, 4, GL_INT, sizeof(G_TURNED_VERTEX),
                           reinterpret_cast<const void*>(offsetof(G_TURNED_VERTEX, bounds)));
    glBindVertexArray(0);
}

// Quads turned by `degrees` counterclockwise about a pen at drawable pixel
// (px, py) (top-left origin), gathered and drawn with the turned program.
class G_TURNED_QUADS {
public:
    G_TURNED_QUADS(double px, double py, double degrees) : px_(px), py_(py) {
        const double radians = degrees * (M_PI / 180.0);
        c_ = std::cos(radians);
        s_ = std::sin(radians);
        if (TEXT.turned_program == 0) create_turned_program();
    }
    ~G_TURNED_QUADS() { draw(); }
    G_TURNED_QUADS(const G_TURNED_QUADS&) = delete;
    G_TURNED_QUADS& operator=(const G_TURNED_QUADS&) = delete;

    // The rectangle x0..x1 along the baseline and y0..y1 down from it,
    // sampling the atlas texels (u0, v0)..(u1, v1) held inside `bounds`.
    void add(double x0, double y0, double x1, double y1, float u0, float v0, float u1, float v1,
             const int32_t* bounds) {
        constexpr size_t CAPACITY = sizeof TEXT.turned_quads / sizeof TEXT.turned_quads[0];
        if (count_ + VERTICES_PER_QUAD > CAPACITY) draw();
        G_TURNED_VERTEX* q = TEXT.turned_quads + count_;
        corner(x0, y0, u0, v0, bounds, q[0]);
        corner(x1, y0, u1, v0, bounds, q[1]);
        corner(x0, y1, u0, v1, bounds, q[2]);
        q[3] = q[2];
        q[4] = q[1];
        corner(x1, y1, u1, v1, bounds, q[5]);
        count_ += VERTICES_PER_QUAD;
    }

    // A filled rule: every pixel samples the atlas's solid row.
    void add_rule(const sketra::G_TEXT_RULE& r) {
        const float u = static_cast<float>(SOLID_TEXEL[0]) + 0.5f;
        const float v = static_cast<float>(SOLID_TEXEL[1]) + 0.5f;
        add(r.x0, r.y0, r.x1, r.y1, u, v, u, v, SOLID_TEXEL);
        if (sketra::frame_stream_listened)
            sketra::stream_rule(px_, py_, r.x0, r.y0, r.x1, r.y1, degrees(), g_current_text_color);
    }

    void draw() {
        if (count_ == 0) return;
        draw_atlas_quads(TEXT.turned_program, TEXT.turned_color_location,
                         TEXT.turned_drawable_location, TEXT.turned_vao, TEXT.turned_vbo,
                         TEXT.turned_quads, sizeof(G_TURNED_VERTEX), sizeof TEXT.turned_quads,
                         count_, g_current_text_color);
        count_ = 0;
    }

    // The screen point of an offset (dx along the baseline, dy down).
    double x_of(double dx, double dy) const { return px_ + dx * c_ + dy * s_; }
    double y_of(double dx, double dy) const { return py_ - dx * s_ + dy * c_; }

private:
    double degrees() const { return std::atan2(s_, c_) * (180.0 / M_PI); }

    void corner(double dx, double dy, float u, float v, const int32_t* bounds,
                G_TURNED_VERTEX& out) const {
        out.x = static_cast<float>(x_of(dx, dy));
        out.y = static_cast<float>(sketra_height - y_of(dx, dy));
        out.u = u;
        out.v = v;
        std::memcpy(out.bounds, bounds, sizeof out.bounds);
    }

    double px_, py_, c_, s_;
    size_t count_ = 0;
};

// Draws a laid-out text with its pen at drawable pixel (px, py) (top-left
// origin), turned by the text angle counterclockwise about that point.
// Glyphs are laid out exactly as unturned text and then turned as a whole.
// Glyphs too large for the atlas are left out.
void draw_turned_text(const G_TEXT_BOX& box, double px, double py) {
    // Flat glyphs of earlier texts of a batch lie under this one.
    draw_pending_quads();
    const double degrees = static_cast<double>(g_current_text_angle);
    G_TURNED_QUADS quads(px, py, degrees);
    for (const sketra::G_TEXT_GLYPH& g : box.glyphs) {
        const G_ATLAS_GLYPH* kept = nullptr;
        G_GLYPH rendered;
        if (find_glyph(*g.face, g.glyph, g.pixels, LAYOUT.keep, kept, rendered) !=
            G_GLYPH_SOURCE::ATLAS)
            continue;
        if (kept->width > 0 && kept->rows > 0) {
            const double x0 = static_cast<double>(g.x + kept->left);
            const double y0 = static_cast<double>(g.y - kept->top);
            const float u0 = static_cast<float>(kept->atlas_x);
            const float v0 = static_cast<float>(kept->atlas_y);
            const int32_t bounds[4] = {kept->atlas_x, kept->atlas_y,
                                       kept->atlas_x + kept->width - 1,
                                       kept->atlas_y + kept->rows - 1};
            quads.add(x0, y0, x0 + kept->width, y0 + kept->rows, u0, v0,
                      u0 + static_cast<float>(kept->width), v0 + static_cast<float>(kept->rows),
                      bounds);
        }
        if (sketra::frame_stream_listened)
            stream_glyph(g, quads.x_of(g.x, g.y), quads.y_of(g.x, g.y), degrees);
    }
    for (const sketra::G_TEXT_RULE& r : box.rules) quads.add_rule(r);
}

// The text's extent from its layout, in window units.
G_TEXT_EXTENT extent_of(const G_TEXT_BOX& box) {
    const float s = g_screen_scale_factor;
    G_TEXT_EXTENT extent = {static_cast<float>(box.width) / s, 0.0f, 0.0f};
    if (box.ink) {
        extent.ascent = static_cast<float>(std::max(0, box.top)) / s;
        extent.descent = static_cast<float>(std::max(0, -box.bottom)) / s;
    }
    return extent;
}
}  // namespace

// The texel of a pixel is the one the glyph's own viewport and quad would
// sample there with GL_NEAREST: column (x - left), row (top - 1 - y) of the
// bitmap, counted from its first (top) row. The corners carry that position
// in texels, interpolated to each pixel's centre and floored. It is not
// read from gl_FragCoord: after the window shrinks, Mesa's software
// rasteriser may keep the old height for gl_FragCoord's origin, and every
// glyph then samples empty texels.
const char* const G_ATLAS_VERTEX_SOURCE = R"(#version 330 core
layout(location = 0) in vec2 in_corner;
layout(location = 1) in ivec4 in_glyph;
uniform vec2 drawable;
out vec2 texel;
void main() {
    gl_Position = vec4(in_corner * (2.0 / drawable) - 1.0, 0.0, 1.0);
    texel = vec2(in_glyph.xy) + vec2(in_corner.x - float(in_glyph.z), float(in_glyph.w) - in_corner.y);
}
)";

const char* const G_ATLAS_FRAGMENT_SOURCE = R"(#version 330 core
uniform sampler2D atlas;
uniform vec4 color;
in vec2 texel;
out vec4 out_color;
void main() {
    out_color = vec4(color.rgb, color.a * texelFetch(atlas, ivec2(floor(texel)), 0).r);
}
)";

GLuint g_create_atlas_texture(const unsigned char* texels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Complete without mipmaps whatever sampler is bound; texelFetch reads
    // level 0 only.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, G_ATLAS_SIZE, G_ATLAS_SIZE, 0, GL_RED, GL_UNSIGNED_BYTE,
                 texels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

void g_set_atlas_vertex_attributes() {
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(G_ATLAS_VERTEX), nullptr);
    glVertexAttribIPointer(1, 4, GL_INT, sizeof(G_ATLAS_VERTEX),
                           reinterpret_cast<const void*>(offsetof(G_ATLAS_VERTEX, glyph)));
}

void g_text_init() {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    glGenTextures(1, &g_texture);
    glGenSamplers(1, &g_sampler);
    glSamplerParameteri(g_sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(g_sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(g_sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(g_sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    create_quad();
    create_atlas();

    FT_Error error = FT_Init_FreeType(&TEXT.library);
    if (error != 0) {
        g_fatal_error_f("Unable to init Freetype. Abort.\nError : %d\n", error);
        g_quit();
    }
    TEXT.shaping = hb_buffer_create();

    if (const char* home = home_directory()) {
        std::string path = std::string(home) + DEFAULT_FONT_RELATIVE_PATH;
        g_text_font_core(path.c_str());
    } else {
        g_message("No home directory found; no default font is loaded.");
    }
    // Without the default file, the sans-serif face fontconfig finds: text
    // is drawn, and the one message above stays the only one.
    if (TEXT.face == nullptr) {
        const sketra::G_FONT_MATCH match = sketra::font_default_match();
        if (match.found) load_current_face(match.file.c_str(), match.index);
    }

    g_current_text_size = DEFAULT_TEXT_SIZE;
}

// A path names a file; a string without a slash or a font file's extension
// that names no file is a family name or fontconfig pattern ("DejaVu Serif",
// "Noto Sans Mono:bold"), so that a mistyped file name is still reported.
void g_text_font_core(const char* path) {
    if (path == nullptr) return;
    struct stat info;
    if (!names_a_file(path) && stat(path, &info) != 0) {
        const sketra::G_FONT_MATCH match = sketra::font_match(path);
        if (match.found) {
            load_current_face(match.file.c_str(), match.index);
            return;
        }
    }
    load_current_face(path, 0);
}

void g_text_math(int flag) { TEXT.math = flag != 0; }

sketra::G_LABEL_MATH::G_LABEL_MATH() { ++TEXT.label_math; }

sketra::G_LABEL_MATH::~G_LABEL_MATH() { --TEXT.label_math; }

uint64_t sketra::text_glyph_renderings() { return TEXT.renderings; }

void g_text_size(float size) { g_current_text_size = size; }

void g_text_color(float r, float g, float b, float a) { g_current_text_color = {r, g, b, a}; }

void g_text_color_s(G_COLOR color) { g_current_text_color = color; }

void g_text_standard(double x, double y, const char* format, ...) {
    va_list args;
    va_start(args, format);
    g_text_standard_v(x, y, format, args);
    va_end(args);
}

void g_text_2D_virtual(double x, double y, const char* format, ...) {
    if (!sketra::log_map_2D(x, y)) return;
    va_list args;
    va_start(args, format);
    g_text_3D_virtual_v(x, y, 0.0, format, args);
    va_end(args);
}

void g_text_3D_virtual(double x, double y, double z, const char* format, ...) {
    va_list args;
    va_start(args, format);
    g_text_3D_virtual_v(x, y, z, format, args);
    va_end(args);
}

namespace sketra {

bool ink_record_open = false;

void add_ink(G_INK_BOX& box, float left, float top, float right, float bottom) {
    if (!box.any) {
        box = {true, left, top, right, bottom};
        return;
    }
    box.left = std::min(box.left, left);
    box.top = std::min(box.top, top);
    box.right = std::max(box.right, right);
    box.bottom = std::max(box.bottom, bottom);
}

G_INK_BOX open_ink_record() {
    const G_INK_BOX outer = TEXT.ink_record;
    TEXT.ink_record = {false, 0.0f, 0.0f, 0.0f, 0.0f};
    ++TEXT.ink_depth;
    ink_record_open = true;
    return outer;
}

G_INK_BOX close_ink_record(const G_INK_BOX& outer) {
    const G_INK_BOX inner = TEXT.ink_record;
    TEXT.ink_record = outer;
    if (inner.any) add_ink(TEXT.ink_record, inner.left, inner.top, inner.right, inner.bottom);
    if (--TEXT.ink_depth <= 0) {
        TEXT.ink_depth = 0;
        ink_record_open = false;
    }
    return inner;
}

// The ink box of `text` with its pen at window point (x, y), turned by the
// text angle about the pen.
void note_ink(double x, double y, const char* text) {
    if (text[0] == '\0') return;
    const G_TEXT_EXTENT e = g_text_measure("%s", text);
    if (e.width <= 0.0f && e.ascent <= 0.0f && e.descent <= 0.0f) return;
    const double radians = static_cast<double>(g_current_text_angle) * (M_PI / 180.0);
    const double c = std::isfinite(radians) ? std::cos(radians) : 1.0;
    const double sn = std::isfinite(radians) ? std::sin(radians) : 0.0;
    // Corners as (along the baseline, down) offsets from the pen.
    const double corners[4][2] = {
        {0.0, -e.ascent}, {e.width, -e.ascent}, {0.0, e.descent}, {e.width, e.descent}};
    for (const auto& k : corners) {
        const float px = static_cast<float>(x + k[0] * c + k[1] * sn);
        const float py = static_cast<float>(y - k[0] * sn + k[1] * c);
        add_ink(TEXT.ink_record, px, py, px, py);
    }
}

}  // namespace sketra

void g_text_standard_v(double x, double y, const char* format, va_list args) {
    char text[TEXT_BUFFER_SIZE];
    std::vsnprintf(text, sizeof text, format, args);

    if (sketra::ink_record_open) sketra::note_ink(x, y, text);

    // Everything drawn before the text lies under it.
    g_vertex_buffer_flush();
    // Text is not clipped by the scale; the re-selection below clips again.
    g_scale_unclip();
    const int pixels = text_pixels();
    // After a failed size request the face does not have the size asked
    // for, so nothing rendered then is kept under that size.
    LAYOUT.keep = set_char_size(pixels) && TEXT.current_font != NO_FONT;

    bool drew = false;
    G_GLYPH_RECT last = {0, 0, 0, 0};
    const double s = g_screen_scale_factor;
    if (text[0] != '\0' && pen_is_usable(x * s, y * s)) {
        const G_TEXT_BOX box = layout_text(text, pixels, true);
        if (g_current_text_angle != 0.0f && std::isfinite(g_current_text_angle)) {
            draw_turned_text(box, x * s, y * s);
        } else {
            const int px = static_cast<int>(x * s);
            const int py = static_cast<int>(y * s);
            for (const sketra::G_TEXT_GLYPH& g : box.glyphs) {
                const G_ATLAS_GLYPH* kept = nullptr;
                G_GLYPH rendered;
                const G_GLYPH_SOURCE source =
                    find_glyph(*g.face, g.glyph, g.pixels, LAYOUT.keep, kept, rendered);
                if (source == G_GLYPH_SOURCE::NONE) continue;
                if (source == G_GLYPH_SOURCE::ATLAS) {
                    last = glyph_rect(kept->width, kept->rows, kept->left, kept->top, px + g.x,
                                      py + g.y);
                    if (last.width > 0 && last.height > 0) queue_quad(*kept, last);
                } else {
                    last = glyph_rect(rendered.width, rendered.rows, rendered.left, rendered.top,
                                      px + g.x, py + g.y);
                    draw_glyph_alone(rendered, last);
                }
                drew = true;
                if (sketra::frame_stream_listened) stream_glyph(g, px + g.x, py + g.y, 0.0);
            }
            if (!box.rules.empty()) {
                draw_pending_quads();
                G_TURNED_QUADS rules(px, py, 0.0);
                for (const sketra::G_TEXT_RULE& r : box.rules) rules.add_rule(r);
            }
            // In a batch the quads wait for the next texts': one draw for all.
            if (!TEXT.text_batch) draw_pending_quads();
        }
    }

    // The text program stays current with the text's colour, as if every
    // glyph had been drawn alone.
    bind_text_state();
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    if (g_current_scale_ptr != nullptr) {
        if (!TEXT.text_batch) g_current_scale_ptr->select();
    } else if (drew) {
        // Without a current scale the viewport stays at the last glyph's
        // rectangle, where drawing each glyph alone would have left it.
        glViewport(last.x, last.y, last.width, last.height);
    }
}

void g_text_3D_virtual_v(double x, double y, double z, const char* format, va_list args) {
    if (g_current_scale_ptr == nullptr) {
        g_fail_without_scale("g_text_2D_virtual/g_text_3D_virtual");
    }
    const float p[4] = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 1.0f};
    const G_CAMERA& camera = g_current_scale_ptr->camera;
    float e[4];
    float c[4];
    for (int i = 0; i < 4; ++i)
        e[i] = camera.view[i] * p[0] + camera.view[4 + i] * p[1] + camera.view[8 + i] * p[2] +
               camera.view[12 + i] * p[3];
    for (int i = 0; i < 4; ++i)
        c[i] = camera.proj[i] * e[0] + camera.proj[4 + i] * e[1] + camera.proj[8 + i] * e[2] +
               camera.proj[12 + i] * e[3];

    const G_SCREEN& r = g_current_scale_ptr->screen;
    const float sx =
        static_cast<float>(r.x) + static_cast<float>(r.width) * (c[0] / c[3] + 1.0f) * 0.5f;
    const float sy =
        static_cast<float>(r.y) + static_cast<float>(r.height) * (1.0f - c[1] / c[3]) * 0.5f;
    g_text_standard_v(sx, sy, format, args);
}

void g_def_text(int id, float r, float g, float b, float a, float size) {
    if (!g_check_preset_id(id, "g_def_text")) return;
    set_preset(id, nullptr, r, g, b, a, size);
}

void g_def_text_core(int id, const char* font, float r, float g, float b, float a, float size) {
    if (!g_check_preset_id(id, "g_def_text_core")) return;
    // Copy before the old copy is freed: `font` may be that very string.
    set_preset(id, copy_font_path(font), r, g, b, a, size);
}

void g_sel_text(int id) {
    if (!g_check_preset_id(id, "g_sel_text")) return;
    const G_DEF_TEXT& slot = sketra_g_def_text[id];
    g_current_text_color = slot.color;
    if (slot.font != nullptr) select_preset_font(slot.font);
    g_current_text_size = slot.size;
    g_current_text_angle = slot.angle;
}

void g_text_angle(float degrees) { g_current_text_angle = degrees; }

G_TEXT_EXTENT g_text_measure(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const G_TEXT_EXTENT extent = g_text_measure_v(format, args);
    va_end(args);
    return extent;
}

G_TEXT_EXTENT g_text_measure_v(const char* format, va_list args) {
    char text[TEXT_BUFFER_SIZE];
    std::vsnprintf(text, sizeof text, format, args);
    if (TEXT.face == nullptr) return {0.0f, 0.0f, 0.0f};
    LAYOUT.keep = set_char_size(text_pixels()) && TEXT.current_font != NO_FONT;
    return extent_of(layout_text(text, text_pixels(), false));
}

void sketra::begin_text_batch() { TEXT.text_batch = true; }

// The batch's texts left the viewport at their glyphs and the scissor off;
// selecting the scale again puts back both, with the widened viewport and
// narrowed projection that clipping uses, as after a single text call. The
// layers that batch their texts drew with a window camera before, so a
// figure being recorded is given the scale again too.
void sketra::end_text_batch() {
    TEXT.text_batch = false;
    if (TEXT.pending_count > 0) {
        draw_pending_quads();
        // As after a single text call.
        bind_text_state();
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindVertexArray(0);
    }
    if (g_current_scale_ptr == nullptr) return;
    sketra::reselect_scale();
}
