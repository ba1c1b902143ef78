// g_text: formatted text drawn glyph by glyph with FreeType.
//
// Owns the FreeType library and the current face, the glyph texture, its
// sampler and the full-viewport quad (g_texture, g_sampler, g_quad_vao), the
// current text colour and size and the 128 text presets (sketra_g_def_text).
// Offers g_text_init, fonts, text attributes and presets, and text placed in
// window units (g_text_standard) or at virtual points (g_text_*_virtual).
//
// Under the hood: each glyph is rendered by FreeType to an 8-bit coverage
// bitmap, the viewport is pointed at the glyph's pixel rectangle, the bitmap
// is uploaded into g_texture and one quad is drawn with the text program
// (g_shader_program), which tints the coverage with the text colour. A text
// call first flushes the vertex batches (g_vertex_buffer) and afterwards
// selects the current scale again (g_scale), restoring its viewport.
#include <ft2build.h>

#include "sketra_internal.h"
#include FT_FREETYPE_H

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

G_COLOR g_current_text_color = {0.0f, 0.0f, 0.0f, 0.0f};
float g_current_text_size = 0.0f;
G_DEF_TEXT sketra_g_def_text[G_PRESET_COUNT];

GLuint g_texture = 0;
GLuint g_sampler = 0;
GLuint g_quad_vao = 0;

namespace {

FT_Library library = nullptr;
FT_Face face = nullptr;

// The default font lives under the user's home directory.
constexpr const char* DEFAULT_FONT_RELATIVE_PATH = "/Library/Fonts/NotoSansCJKjp-Regular.otf";
constexpr float DEFAULT_TEXT_SIZE = 24.0f;

// vsnprintf's buffer: at most TEXT_BUFFER_SIZE - 1 bytes of text are drawn.
constexpr size_t TEXT_BUFFER_SIZE = 256;

// FreeType positions and advances are 26.6 fixed-point values.
constexpr int FT_UNITS_PER_PIXEL = 64;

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

void print_invalid_text() { std::puts("Invalid text."); }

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
        g_report_allocation_failure();
        std::abort();
    }
    return copy;
}

void set_preset(int id, char* font, float r, float g, float b, float a, float size) {
    G_DEF_TEXT& slot = sketra_g_def_text[id];
    std::free(slot.font);
    slot.color = {r, g, b, a};
    slot.font = font;
    slot.size = size;
}

// Asks FreeType for an em of the current size in drawable pixels.
void set_char_size() {
    int pixels = static_cast<int>(g_current_text_size * g_screen_scale_factor);
    FT_Error error = FT_Set_Char_Size(face, 0, pixels * FT_UNITS_PER_PIXEL, 0, 0);
    if (error != 0) std::printf("Unable to set font size.\nError: %d\n", error);
}

// Renders one character of the current face at the current char size.
// False when FreeType cannot load it (no face, for instance).
bool render_glyph(uint32_t code, G_GLYPH& glyph) {
    if (FT_Load_Char(face, code, FT_LOAD_RENDER) != 0) return false;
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

// Draws a glyph whose pen (on the baseline) is at drawable pixel (px, py),
// counted from the top-left corner. The viewport is the glyph's rectangle
// in GL's bottom-up convention; the quad fills it with the bitmap.
void draw_glyph(const G_GLYPH& glyph, int px, int py) {
    glViewport(px + glyph.left, sketra_height - py + glyph.top - glyph.rows, glyph.width,
               glyph.rows);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, glyph.width, glyph.rows, 0, GL_RED, GL_UNSIGNED_BYTE,
                 glyph.bitmap);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, QUAD_VERTEX_COUNT);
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

}  // namespace

G_UTF8_CHAR g_utf8_decode(const char* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const unsigned b0 = bytes[0];
    if (b0 < 0x80) return {b0, 1};
    // Continuation bytes are not checked, except that a NUL ends the text:
    // a sequence cut short is never read past its terminator.
    if (b0 >= 0xC0 && b0 <= 0xDF) {
        if (bytes[1] == 0) return {0, 0};
        return {(b0 & 0x1Fu) << 6 | (bytes[1] & 0x3Fu), 2};
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (bytes[1] == 0 || bytes[2] == 0) return {0, 0};
        return {(b0 & 0x0Fu) << 12 | (bytes[1] & 0x3Fu) << 6 | (bytes[2] & 0x3Fu), 3};
    }
    return {0, 0};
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

    FT_Error error = FT_Init_FreeType(&library);
    if (error != 0) {
        std::fprintf(stderr, "Unable to init Freetype. Abort.\nError : %d\n", error);
        g_quit();
    }

    if (const char* home = home_directory()) {
        std::string path = std::string(home) + DEFAULT_FONT_RELATIVE_PATH;
        g_text_font_core(path.c_str());
    } else {
        std::puts("No home directory found; no default font is loaded.");
    }

    g_current_text_size = DEFAULT_TEXT_SIZE;
}

void g_text_font_core(const char* path) {
    if (path == nullptr) return;
    if (face != nullptr) {
        FT_Error error = FT_Done_Face(face);
        if (error != 0)
            std::fprintf(stderr, "Unable to destroy previous face object.\nError: %d\n", error);
        face = nullptr;
    }
    FT_Error error = FT_New_Face(library, path, 0, &face);
    if (error != 0) {
        std::fprintf(stderr, "Unable to load font'%s'.\nError: %d\n", path, error);
        face = nullptr;
    }
}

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

void g_text_standard_v(double x, double y, const char* format, va_list args) {
    char text[TEXT_BUFFER_SIZE];
    std::vsnprintf(text, sizeof text, format, args);

    // Everything drawn before the text lies under it.
    g_vertex_buffer_flush();
    bind_text_state();
    set_char_size();

    if (text[0] != '\0') {
        const double s = g_screen_scale_factor;
        int px = static_cast<int>(x * s);
        int py = static_cast<int>(y * s);
        const char* next = text;
        while (*next != '\0') {
            const G_UTF8_CHAR ch = g_utf8_decode(next);
            if (ch.length == 0) {
                print_invalid_text();
                break;
            }
            next += ch.length;
            G_GLYPH glyph;
            if (!render_glyph(ch.code, glyph)) continue;
            draw_glyph(glyph, px, py);
            px += static_cast<int>(glyph.advance_x / FT_UNITS_PER_PIXEL);
            py += static_cast<int>(glyph.advance_y / FT_UNITS_PER_PIXEL);
        }
    }

    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    // Without a current scale the viewport stays at the last glyph's rectangle.
    if (g_current_scale_ptr != nullptr) g_current_scale_ptr->select();
}

void g_text_3D_virtual_v(double x, double y, double z, const char* format, va_list args) {
    if (g_current_scale_ptr == nullptr) {
        std::puts("Call g_sel_scale before g_text_2D_virtual/g_text_3D_virtual");
        g_quit();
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
    if (slot.font != nullptr) g_text_font_core(slot.font);
    g_current_text_size = slot.size;
}
