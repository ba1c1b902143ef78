// Row 6: the transparent triangle buffer. One frame stores N translucent 3D
// triangles, sorts them far to near and draws them (g_finish, then glFinish).
// Floor: std::sort of the same N depth keys. Two more rows show where the
// time goes: the buffer's own work without the drawing (store, close the
// run, merge) against the same floor, and the whole frame against a floor
// that adds the GL's share: std::sort, then the same triangles, already in
// far-to-near order in a filled GPU buffer, drawn with one call, and a swap.
#include <algorithm>
#include <random>

#include "sketra_internal.h"
#include "gl_floor.h"
#include "suites.h"

namespace bench {
namespace {

constexpr int SCALE = 1;
constexpr int SMALL_FRAME = 100000;
constexpr int LARGE_FRAME = 1000000;
constexpr G_COLOR COLOUR = {0.2f, 0.4f, 0.8f, 0.5f};

struct Triangles {
    std::vector<double> corners;      // 9 doubles per triangle
    std::vector<float> keys;          // the buffer's depth key of each
    std::vector<G_TRIANGLE> records;  // the buffer's record of each
};

Triangles make_triangles(int count) {
    std::mt19937 random(19830413);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Triangles t;
    for (int k = 0; k < count; ++k) {
        const double cx = 2 * unit(random) - 1, cy = 2 * unit(random) - 1,
                     cz = 2 * unit(random) - 1;
        const double d[9] = {-0.01, -0.01, 0.002, 0.01, -0.01, 0.0, 0.0, 0.012, -0.002};
        for (int i = 0; i < 9; ++i)
            t.corners.push_back((i % 3 == 0 ? cx : i % 3 == 1 ? cy : cz) + d[i]);
    }
    return t;
}

void store(const Triangles& t, int count) {
    g_sel_scale(SCALE);
    g_area_color(COLOUR.r, COLOUR.g, COLOUR.b, COLOUR.a);
    const double* c = t.corners.data();
    for (int k = 0; k < count; ++k, c += 9)
        g_triangle_3D(0, 1, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
}

// Stores the triangles through the library once and takes the depth keys
// and records it made of them from the buffer, which is then emptied.
void take_from_the_buffer(Triangles& t) {
    const int count = static_cast<int>(t.corners.size() / 9);
    store(t, count);
    t.keys.assign(sketra::triangle_r, sketra::triangle_r + count);
    t.records.assign(sketra::triangle_buffer, sketra::triangle_buffer + count);
    g_triangle_buffer_reset();
}

Sample frame(const Triangles& t, int count) {
    return time_units(1, 1e3, [&t, count] {
        g_cls();
        store(t, count);
        g_finish();
        glFinish();
    });
}

Sample sort_floor(const Triangles& t, int count) {
    static std::vector<float> keys;
    keys.assign(t.keys.begin(), t.keys.begin() + count);
    return time_units(1, 1e3, [] {
        std::sort(keys.begin(), keys.end());
        keep(keys[0]);
    });
}

// The buffer's records as it draws them, far to near, in one GPU buffer.
class SortedTriangles {
public:
    SortedTriangles(const Triangles& t, int count) {
        std::vector<int32_t> order(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) order[static_cast<size_t>(k)] = k;
        std::sort(order.begin(), order.end(),
                  [&t](int32_t p, int32_t q) { return t.keys[p] > t.keys[q]; });
        std::vector<G_VERTEX> vertices;
        vertices.reserve(3 * static_cast<size_t>(count));
        for (int32_t k : order)
            for (const G_VERTEX& v : t.records[static_cast<size_t>(k)].vertex)
                vertices.push_back(v);
        count_ = static_cast<GLsizei>(vertices.size());
        GLuint vbo = 0;
        vao_ = make_vertex_array(vertices.data(), vertices.size(), GL_STATIC_DRAW, &vbo);
    }

    void draw() {
        g_use_program(g_lighting_program);
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLES, 0, count_);
        glBindVertexArray(0);
    }

private:
    GLuint vao_ = 0;
    GLsizei count_ = 0;
};

}  // namespace

std::vector<Result> transparent_suite(int rounds) {
    // Transparency on, both capacities at their default of 1,048,576.
    g_init_core("sketra bench", 800, 600, 0, 60, 1, 0.95f, 0.95f, 0.95f, 0, 0);
    g_def_scale_3D_fix(SCALE, -1, 1, -1, 1, -1, 1, 0, 0, 800, 600);
    static Triangles triangles = make_triangles(LARGE_FRAME);
    take_from_the_buffer(triangles);
    const std::string floor = "std::sort of the same keys";
    std::vector<Row> rows;
    for (int count : {SMALL_FRAME, LARGE_FRAME}) {
        const std::string n = count == SMALL_FRAME ? "100,000" : "1,000,000";
        rows.push_back({"transparent buffer, " + n + " triangles: store, sort, draw", "ms/frame",
                        [count] { return frame(triangles, count); },
                        [count] { return sort_floor(triangles, count); }, 2.0, floor, true});
    }
    rows.push_back({"transparent buffer, 1,000,000 triangles: store, sort (no drawing)", "ms/frame",
                    [] {
                        return time_units(1, 1e3, [] {
                            store(triangles, LARGE_FRAME);
                            g_triangle_buffer_flush();
                            g_triangle_buffer_merge();
                            g_triangle_buffer_reset();
                        });
                    },
                    [] { return sort_floor(triangles, LARGE_FRAME); }, 2.0, floor});
    static SortedTriangles sorted(triangles, LARGE_FRAME);
    rows.push_back({"transparent buffer, 1,000,000 triangles: store, sort, draw (GL in the floor)",
                    "ms/frame", [] { return frame(triangles, LARGE_FRAME); },
                    [] {
                        return time_units(1, 1e3, [] {
                            g_cls();
                            static std::vector<float> keys;
                            keys.assign(triangles.keys.begin(), triangles.keys.end());
                            std::sort(keys.begin(), keys.end());
                            keep(keys[0]);
                            g_sel_scale(SCALE);
                            sorted.draw();
                            g_swap_buffers();
                            glFinish();
                        });
                    },
                    2.0, "std::sort, then the sorted triangles drawn from a filled buffer (1 draw)",
                    true});
    return measure(rows, rounds);
}

}  // namespace bench
