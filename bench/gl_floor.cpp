/*
 * Draws vertex batches and text with direct GL calls, as floors for the benchmarks. A shared
 * helper ties a vertex array to its buffer; the batch fills such a buffer again at each draw. The
 * text class does its costly work once, in the constructor: FreeType renders the glyphs, they are
 * packed into one atlas, and their quads go into a static buffer, so a later draw only binds
 * state, sets uniforms and issues one call. A GL context must be current before either class is
 * constructed.
 */
#include "gl_floor.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bench {

// Returns the vertex array and hands the buffer's name back through the pointer; both belong to
// the caller. A null data pointer only reserves room for count vertices, which is how RawBatch
// uses it.
GLuint make_vertex_array(const G_VERTEX* data, size_t count, GLenum usage, GLuint* buffer) {
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, buffer);
    glBindBuffer(GL_ARRAY_BUFFER, *buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(G_VERTEX)), data, usage);
    // Must follow the binding of the buffer, because a vertex array records for each attribute the
    // buffer bound at that moment.
    g_set_vertex_attributes();
    glBindVertexArray(0);
    return vao;
}

RawBatch::RawBatch(uint32_t capacity, GLenum primitive)
    : vertices_(capacity), capacity_(capacity), primitive_(primitive) {
    vao_ = make_vertex_array(nullptr, capacity, GL_STREAM_DRAW, &vbo_);
}

// Only remembers the state; nothing reaches the GL until draw. A negative stipple location means
// that the program has no such uniform to set.
void RawBatch::begin(GLuint program, GLint stipple_location, GLint stipple) {
    program_ = program;
    stipple_location_ = stipple_location;
    stipple_ = stipple;
}

// Uploads and draws the vertices gathered so far, then sets the length to 0 so the next batch
// starts at the front of the same storage. An empty batch costs no GL call.
void RawBatch::draw() {
    if (length_ == 0) return;
    // Through the library's program cache, which must stay truthful.
    g_use_program(program_);
    if (stipple_location_ >= 0) glUniform1i(stipple_location_, stipple_);
    glBindVertexArray(vao_);
    // Binding the vertex array does not restore GL_ARRAY_BUFFER, which is the target
    // glBufferSubData writes to, so the buffer is bound explicitly.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(G_VERTEX) * length_),
                    vertices_.data());
    glDrawArrays(primitive_, 0, static_cast<GLsizei>(length_));
    length_ = 0;
}

// ------------------------------------------------------------------ text

std::string default_font_path() {
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/Library/Fonts/NotoSansCJKjp-Regular.otf";
}

// Lays out every line once, in pixels, and builds the atlas, the quads and the GL objects from
// that. A font that cannot be loaded ends the program.
AtlasText::AtlasText(const std::string& font_path, float size, const std::vector<TextLine>& lines) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, font_path.c_str(), 0, &face) != 0) {
        std::fprintf(stderr, "bench: cannot load %s\n", font_path.c_str());
        std::exit(1);
    }
    const int pixels = static_cast<int>(size * g_screen_scale_factor);
    // FreeType takes sizes in 64ths of a point, and a resolution of 0 means 72 dpi, where a point
    // is a pixel. Size 14 at a screen factor of 2 gives 28 pixels, passed as 1792.
    FT_Set_Char_Size(face, 0, pixels * 64, 0, 0);

    std::vector<unsigned char> atlas(static_cast<size_t>(G_ATLAS_SIZE) * G_ATLAS_SIZE, 0);
    // Glyphs are packed left to right on shelves; each shelf is as high as its tallest glyph.
    int shelf_x = 0, shelf_y = 0, shelf_height = 0;
    std::vector<G_ATLAS_VERTEX> vertices;
    const double s = g_screen_scale_factor;
    for (const TextLine& line : lines) {
        // Index of the line's first vertex. A line without visible glyphs gets the same index as
        // the next one and so draws nothing.
        line_first_.push_back(static_cast<int>(vertices.size()));
        int px = static_cast<int>(line.x * s);
        int py = static_cast<int>(line.y * s);
        const char* next = line.text.c_str();
        while (*next != '\0') {
            const G_UTF8_CHAR ch = g_utf8_decode(next);
            if (ch.length == 0) break;
            next += ch.length;
            // A character that fails to load is skipped without moving the pen or being counted.
            if (FT_Load_Char(face, ch.code, FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot slot = face->glyph;
            const int w = static_cast<int>(slot->bitmap.width);
            const int h = static_cast<int>(slot->bitmap.rows);
            // A space has no bitmap, so it gets no quad, but it still counts as a glyph and moves
            // the pen below.
            if (w > 0 && h > 0) {
                if (shelf_x + w > G_ATLAS_SIZE) {
                    shelf_x = 0;
                    shelf_y += shelf_height;
                    shelf_height = 0;
                }
                if (shelf_y + h > G_ATLAS_SIZE) {
                    std::fprintf(stderr, "bench: the floor's atlas is full\n");
                    std::exit(1);
                }
                // Copied row by row, because rows lie pitch bytes apart in the bitmap but
                // G_ATLAS_SIZE bytes apart in the atlas.
                for (int row = 0; row < h; ++row)
                    std::memcpy(&atlas[static_cast<size_t>(shelf_y + row) * G_ATLAS_SIZE + shelf_x],
                                slot->bitmap.buffer + row * slot->bitmap.pitch,
                                static_cast<size_t>(w));
                const int x0 = px + slot->bitmap_left;
                // Line positions count down from the top of the window, GL's up from the bottom.
                // With height 600, py 100, bitmap_top 20 and h 25, the quad's lower edge is 600 -
                // 100 + 20 - 25 = 495 and its upper edge 520.
                const int y0 = sketra_height - py + slot->bitmap_top - h;
                const G_ATLAS_VERTEX corner[4] = {{static_cast<float>(x0),
                                                static_cast<float>(y0),
                                                {shelf_x, shelf_y, x0, y0 + h}},
                                               {static_cast<float>(x0 + w),
                                                static_cast<float>(y0),
                                                {shelf_x, shelf_y, x0, y0 + h}},
                                               {static_cast<float>(x0),
                                                static_cast<float>(y0 + h),
                                                {shelf_x, shelf_y, x0, y0 + h}},
                                               {static_cast<float>(x0 + w),
                                                static_cast<float>(y0 + h),
                                                {shelf_x, shelf_y, x0, y0 + h}}};
                // Two triangles sharing the diagonal between corners 1 and 2, both
                // counter-clockwise.
                const int order[6] = {0, 1, 2, 2, 1, 3};
                for (int k : order) vertices.push_back(corner[k]);
                shelf_x += w;
                if (h > shelf_height) shelf_height = h;
            }
            ++glyph_count_;
            // The advance is in 64ths of a pixel; the division keeps the pen on whole pixels.
            px += static_cast<int>(slot->advance.x / 64);
            py += static_cast<int>(slot->advance.y / 64);
        }
    }
    // One extra entry marks the end, so draw_line can subtract neighbouring entries for the last
    // line too.
    line_first_.push_back(static_cast<int>(vertices.size()));
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    program_ = g_create_program(G_ATLAS_VERTEX_SOURCE, G_ATLAS_FRAGMENT_SOURCE);
    colour_location_ = glGetUniformLocation(program_, "color");
    drawable_location_ = glGetUniformLocation(program_, "drawable");
    g_use_program(program_);
    // Sets the sampler to texture unit 0, the unit bind uses. glUniform1i acts on the program in
    // use, hence the call before it.
    glUniform1i(glGetUniformLocation(program_, "atlas"), 0);

    texture_ = g_create_atlas_texture(atlas.data());

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(G_ATLAS_VERTEX)),
                 vertices.data(), GL_STATIC_DRAW);
    g_set_atlas_vertex_attributes();
    glBindVertexArray(0);
    vertex_count_ = static_cast<int>(vertices.size());
}

void AtlasText::draw(const G_COLOR& colour) {
    bind(colour);
    glDrawArrays(GL_TRIANGLES, 0, vertex_count_);
    unbind();
}

void AtlasText::draw_line(size_t index, const G_COLOR& colour) {
    bind(colour);
    glDrawArrays(GL_TRIANGLES, line_first_[index], line_first_[index + 1] - line_first_[index]);
    unbind();
}

void AtlasText::bind(const G_COLOR& colour) {
    g_use_program(program_);
    glUniform4f(colour_location_, colour.r, colour.g, colour.b, colour.a);
    glUniform2f(drawable_location_, static_cast<float>(sketra_width),
                static_cast<float>(sketra_height));
    glViewport(0, 0, sketra_width, sketra_height);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // A sampler object left on unit 0 would override the atlas texture's own filtering and
    // wrapping.
    glBindSampler(0, 0);
    glBindVertexArray(vao_);
}

void AtlasText::unbind() {
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace bench
