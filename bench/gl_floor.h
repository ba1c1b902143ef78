// Floors drawn with plain OpenGL, in the process where the library runs: a
// raw vertex batch (48-byte vertices written into memory, one upload and
// one draw per full batch) and text from a prebuilt glyph atlas (one draw
// call for any number of lines). They use the library's programs and
// uniform blocks where the library would, so a figure and its floor differ
// only in what the library does on the way to the GPU.
#pragma once

#include <string>
#include <vector>

#include "sketra_internal.h"

namespace bench {

// A vertex array over a new buffer of `count` vertices in the library's
// 48-byte layout (position, colour, normal), filled from `data` unless it is
// null. Returns the array; the buffer's name goes to `buffer`.
GLuint make_vertex_array(const G_VERTEX* data, size_t count, GLenum usage, GLuint* buffer);

class RawBatch {
public:
    // `capacity` vertices of `primitive` (GL_POINTS, GL_LINES, GL_TRIANGLES).
    RawBatch(uint32_t capacity, GLenum primitive);

    // Draws with `program` from now on; for the line program, `stipple` is
    // uploaded at each draw as the library does.
    void begin(GLuint program, GLint stipple_location = -1, GLint stipple = 0);

    void add(const G_VERTEX& v) {
        vertices_[length_] = v;
        if (++length_ == capacity_) draw();
    }
    G_VERTEX* reserve(uint32_t count) {
        if (length_ + count > capacity_) draw();
        G_VERTEX* out = &vertices_[length_];
        length_ += count;
        return out;
    }
    // Draws what is queued (one upload, one draw).
    void draw();

private:
    std::vector<G_VERTEX> vertices_;
    uint32_t capacity_;
    uint32_t length_ = 0;
    GLenum primitive_;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint program_ = 0;
    GLint stipple_location_ = -1;
    GLint stipple_ = 0;
};

struct TextLine {
    double x, y;  // window units, baseline start, as g_text_standard takes them
    std::string text;
};

// The glyphs of some lines of text rendered once into an atlas, and the
// lines' quads uploaded once into a GPU buffer.
class AtlasText {
public:
    AtlasText(const std::string& font_path, float size, const std::vector<TextLine>& lines);
    // Draws every line with one draw call in `colour`.
    void draw(const G_COLOR& colour);
    // Draws line `index` alone, with one draw call.
    void draw_line(size_t index, const G_COLOR& colour);
    int glyph_count() const { return glyph_count_; }

private:
    GLuint program_ = 0;
    GLint colour_location_ = -1;
    GLint drawable_location_ = -1;
    GLuint texture_ = 0;
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    void bind(const G_COLOR& colour);
    void unbind();

    int vertex_count_ = 0;
    int glyph_count_ = 0;
    std::vector<int> line_first_;  // first vertex of each line, and the end
};

// The library's default font, as g_text_init finds it.
std::string default_font_path();

}  // namespace bench
