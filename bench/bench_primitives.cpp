// Rows 3 and 4: what one primitive costs through the API, and one glyph of
// text. Every sample draws a large number of primitives, flushes and waits
// for the GL (glFinish); its floor writes the same 48-byte vertices into
// memory and draws them with one upload and one draw per batch, with the
// same programs, or draws the same text from a prebuilt glyph atlas. The
// floor's vertices are the library's own: written once by the same calls
// and taken from the batch before they are drawn. Text at the largest em
// is drawn again from the glyphs kept at its first drawing; its floor
// uploads bitmaps FreeType rendered beforehand, one viewport and quad per
// glyph.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "gl_floor.h"
#include "suites.h"

namespace bench {
namespace {

// Six full batches of every kind: 16384 points, segments or triangles each.
constexpr int PRIMITIVES = 6 * 16384;
constexpr int SUBDIVISION_LEVEL = 2;
constexpr int SUBDIVIDED_TRIANGLES = 16;  // 4^level
constexpr int TEXT_LINES = 40;
constexpr const char* TEXT_LINE = "The quick brown fox jumps";  // 25 characters
constexpr float TEXT_SIZE = 16.0f;
constexpr float MARKER_SIZE = 3.0f;

constexpr int PLANE_SCALE = 0;
constexpr int SPACE_SCALE = 1;

// Points, as doubles for the API, shared by a figure and its floor.
struct Geometry {
    std::vector<double> xy;    // 2D points (x, y), for markers and the pen
    std::vector<double> tri2;  // 2D triangles, 6 doubles each
    std::vector<double> tri3;  // 3D triangles, 9 doubles each
};

Geometry make_geometry() {
    std::mt19937 random(20240613);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Geometry g;
    // A random walk of short steps inside the window, for markers and pen.
    double x = 400, y = 300;
    for (int k = 0; k <= PRIMITIVES; ++k) {
        x += 8 * (unit(random) - 0.5);
        y += 8 * (unit(random) - 0.5);
        x = std::fmin(std::fmax(x, 10), 790);
        y = std::fmin(std::fmax(y, 10), 590);
        g.xy.push_back(x);
        g.xy.push_back(y);
    }
    for (int k = 0; k < PRIMITIVES; ++k) {
        const double cx = 10 + 780 * unit(random), cy = 10 + 580 * unit(random);
        for (int c = 0; c < 3; ++c) {
            g.tri2.push_back(cx + 6 * (unit(random) - 0.5));
            g.tri2.push_back(cy + 6 * (unit(random) - 0.5));
        }
    }
    for (int k = 0; k < PRIMITIVES; ++k) {
        const double cx = 2 * unit(random) - 1, cy = 2 * unit(random) - 1,
                     cz = 2 * unit(random) - 1;
        // Counter-clockwise seen from +z, about a hundredth of the box.
        const double d[9] = {-0.01, -0.01, 0.002, 0.01, -0.01, 0.0, 0.0, 0.012, -0.002};
        for (int c = 0; c < 3; ++c) {
            g.tri3.push_back(cx + d[3 * c]);
            g.tri3.push_back(cy + d[3 * c + 1]);
            g.tri3.push_back(cz + d[3 * c + 2]);
        }
    }
    return g;
}

// The API calls of each figure, one primitive (or one subdivided triangle)
// per call; the pen's call 0 also moves to the first point.
void marker_call(const Geometry& g, int k) { g_marker_2D(g.xy[2 * k], g.xy[2 * k + 1]); }
void pen_call(const Geometry& g, int k) {
    if (k == 0) g_move_2D(g.xy[0], g.xy[1]);
    g_plot_2D(g.xy[2 * k + 2], g.xy[2 * k + 3]);
}
void triangle_2d_call(const Geometry& g, int k) {
    const double* t = &g.tri2[6 * static_cast<size_t>(k)];
    g_triangle_2D(0, 1, t[0], t[1], t[2], t[3], t[4], t[5]);
}
void flat_call(const Geometry& g, int k) {
    const double* t = &g.tri3[9 * static_cast<size_t>(k)];
    g_triangle_3D(0, 1, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8]);
}
// Only every 16th triangle is subdivided, so that level 2 draws as many
// triangles as the flat row.
void subdivided_call(const Geometry& g, int k) {
    const double* t = &g.tri3[9 * static_cast<size_t>(k)];
    g_triangle_3D_core(SUBDIVISION_LEVEL, 0, 1, t[0] * 4, t[1] * 4, t[2], t[3] * 4, t[4] * 4, t[5],
                       t[6] * 4, t[7] * 4, t[8]);
}

// The vertices the library writes into `batch` for `calls` calls, in the
// order it writes them: the floors draw exactly these. The batch is emptied
// after every call without being drawn, so nothing reaches the GPU and no
// vertex goes to a flush; the 2D depth starts where a sample starts it.
std::vector<G_VERTEX> library_vertices(G_VERTEX_BUFFER& batch, const Geometry& g, int calls,
                                       void (*call)(const Geometry&, int)) {
    std::vector<G_VERTEX> vertices;
    g_current_2d_depth = 0;
    for (int k = 0; k < calls; ++k) {
        call(g, k);
        vertices.insert(vertices.end(), batch.buffer, batch.buffer + batch.length);
        batch.length = 0;
    }
    g_current_2d_depth = 0;
    return vertices;
}

struct Captured {
    std::vector<G_VERTEX> markers, pen, triangles_2d, flat, subdivided;
};

Captured capture(const Geometry& g) {
    Captured c;
    g_sel_scale(PLANE_SCALE);
    g_marker_size(MARKER_SIZE);
    c.markers = library_vertices(g_vertex_buffer_points, g, PRIMITIVES, marker_call);
    c.pen = library_vertices(g_vertex_buffer_lines, g, PRIMITIVES, pen_call);
    c.triangles_2d = library_vertices(g_vertex_buffer_triangles, g, PRIMITIVES, triangle_2d_call);
    g_sel_scale(SPACE_SCALE);
    c.flat = library_vertices(g_vertex_buffer_triangles, g, PRIMITIVES, flat_call);
    c.subdivided = library_vertices(g_vertex_buffer_triangles, g, PRIMITIVES / SUBDIVIDED_TRIANGLES,
                                    subdivided_call);
    return c;
}

void set_up_scales() {
    // Virtual units = window units, y up; and a unit box in perspective.
    g_def_scale_2D(PLANE_SCALE, 0, 800, 0, 600, 0, 0, 800, 600);
    g_def_scale_3D_fix(SPACE_SCALE, -1, 1, -1, 1, -1, 1, 0, 0, 800, 600);
}

Sample sample(double units, const std::function<void()>& work) {
    return time_units(units, 1e9, work);
}

// A figure: `calls` API calls in `scale`, then a flush, waiting for the GL.
// The call is a template argument so that it is inlined, as a loop of API
// calls in an application would be.
template <void (*CALL)(const Geometry&, int)>
Sample figure(int scale, const Geometry& g, int calls) {
    return sample(PRIMITIVES, [scale, &g, calls] {
        g_sel_scale(scale);
        g_marker_size(MARKER_SIZE);
        for (int k = 0; k < calls; ++k) CALL(g, k);
        g_vertex_buffer_flush();
        glFinish();
    });
}

// Its floor: the same vertices written into a raw batch drawn with
// `program`, one upload and one draw per full batch.
Sample floor_sample(int scale, RawBatch& batch, GLuint program,
                    const std::vector<G_VERTEX>& vertices, bool stippled = false) {
    return sample(PRIMITIVES, [scale, &batch, program, &vertices, stippled] {
        g_sel_scale(scale);
        if (stippled)
            batch.begin(program, g_line_stipple_location, g_current_line_stipple);
        else
            batch.begin(program);
        for (const G_VERTEX& v : vertices) batch.add(v);
        batch.draw();
        glFinish();
    });
}

std::vector<Row> primitive_rows(const Geometry& g, const Captured& c) {
    static RawBatch points(G_POINTS_CAPACITY, GL_POINTS);
    static RawBatch lines(G_LINES_CAPACITY, GL_LINES);
    static RawBatch triangles(G_TRIANGLES_CAPACITY, GL_TRIANGLES);
    const std::string written = "vertices written, 1 upload + 1 draw per batch";
    const GLuint marker_program =
        g_marker_programs[g_current_marker_size_type * 3 + g_current_marker_type];
    std::vector<Row> rows;
    rows.push_back({"markers", "ns/primitive",
                    [&g] { return figure<marker_call>(PLANE_SCALE, g, PRIMITIVES); },
                    [&c, marker_program] {
                        return floor_sample(PLANE_SCALE, points, marker_program, c.markers);
                    },
                    2.0, written});
    rows.push_back({"pen segments", "ns/primitive",
                    [&g] { return figure<pen_call>(PLANE_SCALE, g, PRIMITIVES); },
                    [&c] { return floor_sample(PLANE_SCALE, lines, g_line_program, c.pen, true); },
                    2.0, written});
    rows.push_back(
        {"2D triangles", "ns/primitive",
         [&g] { return figure<triangle_2d_call>(PLANE_SCALE, g, PRIMITIVES); },
         [&c] { return floor_sample(PLANE_SCALE, triangles, g_constant_program, c.triangles_2d); },
         2.0, written});
    rows.push_back(
        {"3D triangles, flat", "ns/primitive",
         [&g] { return figure<flat_call>(SPACE_SCALE, g, PRIMITIVES); },
         [&c] { return floor_sample(SPACE_SCALE, triangles, g_lighting_program, c.flat); }, 2.0,
         written});
    rows.push_back(
        {"3D triangles, subdivided (level 2)", "ns/primitive",
         [&g] {
             return figure<subdivided_call>(SPACE_SCALE, g, PRIMITIVES / SUBDIVIDED_TRIANGLES);
         },
         [&c] { return floor_sample(SPACE_SCALE, triangles, g_lighting_program, c.subdivided); },
         2.0, written});
    return rows;
}

Row text_row() {
    static std::vector<TextLine> lines;
    for (int k = 0; k < TEXT_LINES; ++k) lines.push_back({20.0, 30.0 + 14.0 * k, TEXT_LINE});
    static AtlasText atlas(default_font_path(), TEXT_SIZE, lines);
    const double glyphs = static_cast<double>(atlas.glyph_count());
    return {"text, 25-character line",
            "µs/glyph",
            [glyphs] {
                return time_units(glyphs, 1e6, [] {
                    g_sel_scale(PLANE_SCALE);
                    g_text_size(TEXT_SIZE);
                    g_text_color(0, 0, 0, 1);
                    for (const TextLine& line : lines)
                        g_text_standard(line.x, line.y, "%s", line.text.c_str());
                    glFinish();
                });
            },
            [glyphs] {
                return time_units(glyphs, 1e6, [] {
                    g_sel_scale(PLANE_SCALE);
                    const G_COLOR black = {0, 0, 0, 1};
                    for (size_t k = 0; k < lines.size(); ++k) atlas.draw_line(k, black);
                    glFinish();
                });
            },
            0.0,
            "prebuilt glyph atlas, 1 draw per line"};
}

// Text at an em of 4096 pixels, most of it beyond the window.
constexpr float LARGE_TEXT_SIZE = 4096.0f;
constexpr const char* LARGE_TEXT = "Wa";
constexpr double LARGE_PEN_X = -200.0, LARGE_PEN_Y = 2600.0;

// The large text's glyphs, rendered once, drawn the plain way.
class LargeGlyphs {
public:
    LargeGlyphs() {
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        const std::string path = default_font_path();
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0) {
            std::fprintf(stderr, "bench: cannot load %s\n", path.c_str());
            std::exit(1);
        }
        const int pixels = static_cast<int>(LARGE_TEXT_SIZE * g_screen_scale_factor);
        FT_Set_Char_Size(face, 0, pixels * 64, 0, 0);
        int px = static_cast<int>(LARGE_PEN_X * g_screen_scale_factor);
        const int py = static_cast<int>(LARGE_PEN_Y * g_screen_scale_factor);
        for (const char* c = LARGE_TEXT; *c != '\0'; ++c) {
            if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_RENDER) != 0) continue;
            const FT_GlyphSlot slot = face->glyph;
            Glyph g;
            g.width = static_cast<int>(slot->bitmap.width);
            g.rows = static_cast<int>(slot->bitmap.rows);
            g.x = px + slot->bitmap_left;
            g.y = sketra_height - py + slot->bitmap_top - g.rows;
            g.bitmap.assign(slot->bitmap.buffer,
                            slot->bitmap.buffer + static_cast<size_t>(g.width) * g.rows);
            glyphs_.push_back(std::move(g));
            px += static_cast<int>(slot->advance.x / 64);
        }
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }

    void draw() const {
        g_use_program(g_texture_program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, g_texture);
        glBindSampler(0, g_sampler);
        glBindVertexArray(g_quad_vao);
        glUniform1i(g_texture_sampler_location, 0);
        glUniform4f(g_texture_color_location, 0, 0, 0, 1);
        for (const Glyph& g : glyphs_) {
            glViewport(g.x, g.y, g.width, g.rows);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RED, g.width, g.rows, 0, GL_RED, GL_UNSIGNED_BYTE,
                         g.bitmap.data());
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glBindVertexArray(0);
    }

private:
    struct Glyph {
        int x, y, width, rows;
        std::vector<unsigned char> bitmap;
    };
    std::vector<Glyph> glyphs_;
};

Row large_text_row() {
    static LargeGlyphs glyphs;
    return {"text at an em of 4096 pixels, drawn again",
            "ms/text",
            [] {
                return time_units(1, 1e3, [] {
                    g_sel_scale(PLANE_SCALE);
                    g_text_size(LARGE_TEXT_SIZE);
                    g_text_color(0, 0, 0, 1);
                    g_text_standard(LARGE_PEN_X, LARGE_PEN_Y, "%s", LARGE_TEXT);
                    glFinish();
                });
            },
            [] {
                return time_units(1, 1e3, [] {
                    g_sel_scale(PLANE_SCALE);
                    glyphs.draw();
                    glFinish();
                });
            },
            1.5,
            "bitmaps rendered beforehand, 1 upload + 1 quad per glyph"};
}

}  // namespace

std::vector<Result> primitives_suite(int rounds) {
    g_init("sketra bench", 800, 600);
    set_up_scales();
    static const Geometry geometry = make_geometry();
    static const Captured captured = capture(geometry);
    std::vector<Row> rows = primitive_rows(geometry, captured);
    rows.push_back(text_row());
    rows.push_back(large_text_row());
    return measure(rows, rounds);
}

}  // namespace bench
