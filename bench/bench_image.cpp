// Row 7: fields drawn as images. g_image_2D of a 1000² and a 4000² field
// (flat cells, viridis) in the simulator's plot rectangle, each sample
// ending with glFinish; floor: the same floats uploaded into an R32F
// texture with plain GL and one quad drawn with a minimal program that
// fetches the cell and its colour from a 256-entry table. Then the 1000²
// field through the triangle colour map (four triangles a cell, as the
// simulator draws its field) against the image: the image must take at most
// a fiftieth of the time. Last, g_colormap per call on the CPU against the
// same look-up written inline.
#include <cmath>
#include <vector>

#include "sketra_internal.h"
#include "suites.h"

namespace bench {
namespace {

constexpr int PLOT_SCALE = 0;
constexpr int SMALL_FIELD = 1000;
constexpr int LARGE_FIELD = 4000;
constexpr int COLORMAP_CALLS = 10000000;

const char* const FLOOR_VERTEX_SOURCE = R"(#version 330 core
layout(std140) uniform Matrices {
    mat4 proj;
    mat4 view;
    mat4 view_normal;
    vec2 pixel_scale;
    float screen_scale;
};
layout(location = 0) in vec4 in_corner;
uniform float depth;
out vec2 cell;
void main() {
    gl_Position = proj * (view * vec4(in_corner.xy, depth, 1.0));
    cell = in_corner.zw;
}
)";

const char* const FLOOR_FRAGMENT_SOURCE = R"(#version 330 core
uniform sampler2D field;
uniform sampler2D table;
uniform vec2 lookup;
in vec2 cell;
out vec4 out_color;
void main() {
    float v = texelFetch(field, ivec2(cell), 0).r;
    int k = int(clamp((v - lookup.x) * lookup.y, 0.0, 255.0));
    out_color = texelFetch(table, ivec2(k, 0), 0);
}
)";

std::vector<float> wave(int n) {
    std::vector<float> field(static_cast<size_t>(n) * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            field[static_cast<size_t>(j) * n + i] =
                static_cast<float>(std::sin(0.03 * i) * std::cos(0.02 * j));
    return field;
}

// Plain GL: one R32F texture, the viridis table, a quad over the plot.
class ImageFloor {
public:
    ImageFloor() {
        program_ = g_create_program(FLOOR_VERTEX_SOURCE, FLOOR_FRAGMENT_SOURCE);
        g_bind_uniform_block(program_, "Matrices", G_MATRICES_BINDING);
        glGenTextures(1, &field_);
        glGenTextures(1, &table_);
        for (GLuint t : {field_, table_}) {
            glBindTexture(GL_TEXTURE_2D, t);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, G_COLORMAP_ENTRIES, 1, 0, GL_RGBA, GL_FLOAT,
                     sketra::colormap_table(G_VIRIDIS));
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, 16 * sizeof(float), nullptr, GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        glBindVertexArray(0);
    }

    void draw(const float* values, int n) {
        glUseProgram(program_);
        g_current_program = program_;
        glUniform1i(glGetUniformLocation(program_, "field"), 1);
        glUniform1i(glGetUniformLocation(program_, "table"), 2);
        glUniform2f(glGetUniformLocation(program_, "lookup"), -1.0f, 128.0f);
        // The same depth the image would take, so both pass the depth test
        // at every fragment.
        glUniform1f(glGetUniformLocation(program_, "depth"), g_take_2d_depth());
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, table_);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, field_);
        if (size_ != n) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R32F, n, n, 0, GL_RED, GL_FLOAT, values);
            size_ = n;
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, n, n, GL_RED, GL_FLOAT, values);
        }
        glActiveTexture(GL_TEXTURE0);
        const float c = static_cast<float>(n);
        const float quad[16] = {-50, -50, 0, 0, 50, -50, c, 0, -50, 50, 0, c, 50, 50, c, c};
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof quad, quad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

private:
    GLuint program_ = 0, field_ = 0, table_ = 0, vao_ = 0, vbo_ = 0;
    int size_ = 0;
};

// Each sample first draws one untimed frame, so that the texture already
// has the field's size (the rows alternate between sizes) on both sides.
Sample image_frame(const std::vector<float>& field, int n) {
    g_image_2D(field.data(), n, n, -50, -50, 50, 50, G_VIRIDIS, -1.0, 1.0);
    glFinish();
    return time_units(1, 1e3, [&field, n] {
        g_image_2D(field.data(), n, n, -50, -50, 50, 50, G_VIRIDIS, -1.0, 1.0);
        glFinish();
    });
}

Sample floor_frame(ImageFloor& floor, const std::vector<float>& field, int n) {
    floor.draw(field.data(), n);
    glFinish();
    return time_units(1, 1e3, [&floor, &field, n] {
        floor.draw(field.data(), n);
        glFinish();
    });
}

// The simulator's way: four flat triangles a cell, fanned around its centre.
Sample triangle_frame(const std::vector<float>& field, int n) {
    return time_units(1, 1e3, [&field, n] {
        const double d = 100.0 / n, h = d / 2;
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                const G_COLOR c =
                    g_colormap(G_VIRIDIS, field[static_cast<size_t>(j) * n + i], -1.0, 1.0);
                const double x = -50 + (i + 0.5) * d, y = -50 + (j + 0.5) * d;
                g_area_color_s(c);
                g_triangle_2D(0, 1, x, y, x - h, y - h, x + h, y - h);
                g_triangle_2D(0, 1, x, y, x + h, y - h, x + h, y + h);
                g_triangle_2D(0, 1, x, y, x + h, y + h, x - h, y + h);
                g_triangle_2D(0, 1, x, y, x - h, y + h, x - h, y - h);
            }
        }
        g_vertex_buffer_flush();
        glFinish();
    });
}

std::vector<double> colormap_inputs() {
    std::vector<double> v(4096);
    for (size_t k = 0; k < v.size(); ++k) v[k] = std::sin(0.37 * k);
    return v;
}

Sample colormap_calls(const std::vector<double>& inputs) {
    return time_units(COLORMAP_CALLS, 1e9, [&inputs] {
        float sum = 0.0f;
        for (int k = 0; k < COLORMAP_CALLS; ++k)
            sum += g_colormap(G_TURBO, inputs[k & 4095], -1.0, 1.0).g;
        keep(sum);
    });
}

// The bounds are read at run time, so the division stays a division (a
// constant range of 2 would become a multiplication).
volatile double floor_vmin = -1.0;
volatile double floor_vmax = 1.0;

Sample inline_lookups(const std::vector<double>& inputs) {
    const G_COLOR* table = sketra::colormap_table(G_TURBO);
    const double vmin = floor_vmin, range = floor_vmax - floor_vmin;
    return time_units(COLORMAP_CALLS, 1e9, [&inputs, table, vmin, range] {
        float sum = 0.0f;
        for (int k = 0; k < COLORMAP_CALLS; ++k) {
            const double s = 256.0 * (inputs[k & 4095] - vmin) / range;
            const int i = s < 1.0 ? 0 : s >= 255.0 ? 255 : static_cast<int>(s);
            sum += table[i].g;
        }
        keep(sum);
    });
}

}  // namespace

std::vector<Result> image_suite(int rounds) {
    start_like_the_simulator();
    g_sel_scale(PLOT_SCALE);
    static const std::vector<float> small = wave(SMALL_FIELD);
    static const std::vector<float> large = wave(LARGE_FIELD);
    static const std::vector<double> inputs = colormap_inputs();
    static ImageFloor floor;
    const char* const floor_name = "the floats uploaded into a texture with plain GL, 1 quad";

    std::vector<Row> rows;
    rows.push_back({"field image, 1000² cells (g_image_2D)", "ms/frame",
                    [] { return image_frame(small, SMALL_FIELD); },
                    [] { return floor_frame(floor, small, SMALL_FIELD); }, 1.5, floor_name, true});
    rows.push_back({"field image, 4000² cells (g_image_2D)", "ms/frame",
                    [] { return image_frame(large, LARGE_FIELD); },
                    [] { return floor_frame(floor, large, LARGE_FIELD); }, 1.5, floor_name, true});
    rows.push_back({"field image against the triangle colour map, 1000² cells", "ms/frame",
                    [] { return image_frame(small, SMALL_FIELD); },
                    [] { return triangle_frame(small, SMALL_FIELD); }, 0.02,
                    "the same field as 4 triangles a cell (g_area_color_s, g_triangle_2D)"});
    rows.push_back({"g_colormap, per call", "ns/call", [] { return colormap_calls(inputs); },
                    [] { return inline_lookups(inputs); }, 0.0,
                    "the same entry rule and table read written inline"});
    return measure(rows, rounds);
}

}  // namespace bench
