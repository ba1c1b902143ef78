// Rows 3 and 4: what one primitive costs through the API, and one glyph of
// text. Every sample draws a large number of primitives, flushes and waits
// for the GL (glFinish); its floor writes the same 48-byte vertices into
// memory and draws them with one upload and one draw per batch, with the
// same programs, or draws the same text from a prebuilt glyph atlas.
#include <cmath>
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

// The 2D depth of the n-th primitive since a flush, as the library forms it.
inline float depth_2d(uint32_t n) { return static_cast<float>(n) * -(1.0f / 65536.0f) + 1.0f; }

G_VERTEX vertex(float x, float y, float z, float size, const G_COLOR& c) {
    G_VERTEX v;
    v.position = {x, y, z};
    v.size = size;
    v.color = c;
    v.normal[0] = v.normal[1] = v.normal[2] = v.normal[3] = 0.0f;
    return v;
}

G_VECTOR face_normal(const G_VECTOR& p0, const G_VECTOR& p1, const G_VECTOR& p2) {
    const G_VECTOR a = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const G_VECTOR b = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
    G_VECTOR k = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    const float s = 1.0f / std::sqrt((k.x * k.x + k.y * k.y) + k.z * k.z);
    return {k.x * s, k.y * s, k.z * s};
}

G_VECTOR midpoint(const G_VECTOR& a, const G_VECTOR& b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

void subdivide(int level, G_VECTOR p0, G_VECTOR p1, G_VECTOR p2, std::vector<G_VECTOR>& out) {
    if (level < 1) {
        out.push_back(p0);
        out.push_back(p1);
        out.push_back(p2);
        return;
    }
    const G_VECTOR m01 = midpoint(p0, p1), m12 = midpoint(p1, p2), m02 = midpoint(p0, p2);
    subdivide(level - 1, p0, m01, m02, out);
    subdivide(level - 1, p1, m12, m01, out);
    subdivide(level - 1, p2, m02, m12, out);
    subdivide(level - 1, m01, m12, m02, out);
}

// Geometry shared by a figure and its floor: doubles for the API, the same
// points as floats for the floor.
struct Geometry {
    std::vector<double> xy;        // 2D points (x, y), for markers and the pen
    std::vector<double> tri2;      // 2D triangles, 6 doubles each
    std::vector<double> tri3;      // 3D triangles, 9 doubles each
    std::vector<G_VECTOR> normal;  // face normal of each 3D triangle
    std::vector<G_VECTOR> sub;     // the subdivided 3D triangles, 3 corners each
    std::vector<G_VECTOR> sub_normal;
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
        G_VECTOR p[3];
        for (int c = 0; c < 3; ++c) {
            const double px = cx + d[3 * c], py = cy + d[3 * c + 1], pz = cz + d[3 * c + 2];
            g.tri3.push_back(px);
            g.tri3.push_back(py);
            g.tri3.push_back(pz);
            p[c] = {static_cast<float>(px), static_cast<float>(py), static_cast<float>(pz)};
        }
        g.normal.push_back(face_normal(p[0], p[1], p[2]));
    }
    // Only every 16th triangle is subdivided, so that level 2 draws as many
    // triangles as the flat row.
    for (int k = 0; k < PRIMITIVES / SUBDIVIDED_TRIANGLES; ++k) {
        const double* t = &g.tri3[9 * static_cast<size_t>(k)];
        G_VECTOR p[3];
        for (int c = 0; c < 3; ++c)
            p[c] = {static_cast<float>(t[3 * c] * 4), static_cast<float>(t[3 * c + 1] * 4),
                    static_cast<float>(t[3 * c + 2])};
        subdivide(SUBDIVISION_LEVEL, p[0], p[1], p[2], g.sub);
        g.sub_normal.push_back(face_normal(p[0], p[1], p[2]));
    }
    return g;
}

void set_up_scales() {
    // Virtual units = window units, y up; and a unit box in perspective.
    g_def_scale_2D(PLANE_SCALE, 0, 800, 0, 600, 0, 0, 800, 600);
    g_def_scale_3D_fix(SPACE_SCALE, -1, 1, -1, 1, -1, 1, 0, 0, 800, 600);
}

Sample sample(double units, const std::function<void()>& work) {
    return time_units(units, 1e9, work);
}

std::vector<Row> primitive_rows(const Geometry& g) {
    static RawBatch points(G_POINTS_CAPACITY, GL_POINTS);
    static RawBatch lines(G_LINES_CAPACITY, GL_LINES);
    static RawBatch triangles(G_TRIANGLES_CAPACITY, GL_TRIANGLES);
    const std::string floor = "vertices written, 1 upload + 1 draw per batch";
    std::vector<Row> rows;

    rows.push_back(
        {"markers", "ns/primitive",
         [&g] {
             return sample(PRIMITIVES, [&g] {
                 g_sel_scale(PLANE_SCALE);
                 g_marker_size(MARKER_SIZE);
                 for (int k = 0; k < PRIMITIVES; ++k) g_marker_2D(g.xy[2 * k], g.xy[2 * k + 1]);
                 g_vertex_buffer_flush();
                 glFinish();
             });
         },
         [&g] {
             return sample(PRIMITIVES, [&g] {
                 g_sel_scale(PLANE_SCALE);
                 points.begin(
                     g_marker_programs[g_current_marker_size_type * 3 + g_current_marker_type]);
                 const G_COLOR c = g_current_marker_color;
                 for (int k = 0; k < PRIMITIVES; ++k)
                     points.add(vertex(static_cast<float>(g.xy[2 * k]),
                                       static_cast<float>(g.xy[2 * k + 1]),
                                       depth_2d(static_cast<uint32_t>(k)), MARKER_SIZE, c));
                 points.draw();
                 glFinish();
             });
         },
         2.0, floor});

    rows.push_back({"pen segments", "ns/primitive",
                    [&g] {
                        return sample(PRIMITIVES, [&g] {
                            g_sel_scale(PLANE_SCALE);
                            g_move_2D(g.xy[0], g.xy[1]);
                            for (int k = 1; k <= PRIMITIVES; ++k)
                                g_plot_2D(g.xy[2 * k], g.xy[2 * k + 1]);
                            g_vertex_buffer_flush();
                            glFinish();
                        });
                    },
                    [&g] {
                        return sample(PRIMITIVES, [&g] {
                            g_sel_scale(PLANE_SCALE);
                            lines.begin(g_line_program, g_line_stipple_location,
                                        g_current_line_stipple);
                            const G_COLOR c = g_current_line_color;
                            const float w = g_current_line_size;
                            for (int k = 1; k <= PRIMITIVES; ++k) {
                                const float z = depth_2d(static_cast<uint32_t>(k - 1));
                                G_VERTEX* v = lines.reserve(2);
                                v[0] = vertex(static_cast<float>(g.xy[2 * k - 2]),
                                              static_cast<float>(g.xy[2 * k - 1]), z, w, c);
                                v[1] = vertex(static_cast<float>(g.xy[2 * k]),
                                              static_cast<float>(g.xy[2 * k + 1]), z, w, c);
                            }
                            lines.draw();
                            glFinish();
                        });
                    },
                    2.0, floor});

    rows.push_back({"2D triangles", "ns/primitive",
                    [&g] {
                        return sample(PRIMITIVES, [&g] {
                            g_sel_scale(PLANE_SCALE);
                            const double* t = g.tri2.data();
                            for (int k = 0; k < PRIMITIVES; ++k, t += 6)
                                g_triangle_2D(0, 1, t[0], t[1], t[2], t[3], t[4], t[5]);
                            g_vertex_buffer_flush();
                            glFinish();
                        });
                    },
                    [&g] {
                        return sample(PRIMITIVES, [&g] {
                            g_sel_scale(PLANE_SCALE);
                            triangles.begin(g_constant_program);
                            const G_COLOR c = g_current_area_color;
                            const double* t = g.tri2.data();
                            for (int k = 0; k < PRIMITIVES; ++k, t += 6) {
                                const float z = depth_2d(static_cast<uint32_t>(k));
                                G_VERTEX* v = triangles.reserve(3);
                                for (int i = 0; i < 3; ++i)
                                    v[i] = vertex(static_cast<float>(t[2 * i]),
                                                  static_cast<float>(t[2 * i + 1]), z, 1.0f, c);
                            }
                            triangles.draw();
                            glFinish();
                        });
                    },
                    2.0, floor});

    auto floor_3d = [](const G_VECTOR* corners, const G_VECTOR* normals, int count,
                       int per_normal) {
        g_sel_scale(SPACE_SCALE);
        triangles.begin(g_lighting_program);
        const G_COLOR c = g_current_area_color;
        for (int k = 0; k < count; ++k) {
            const G_VECTOR& n = normals[k / per_normal];
            G_VERTEX* v = triangles.reserve(3);
            for (int i = 0; i < 3; ++i) {
                const G_VECTOR& p = corners[3 * k + i];
                v[i] = vertex(p.x, p.y, p.z, 0.0f, c);
                v[i].normal[0] = n.x;
                v[i].normal[1] = n.y;
                v[i].normal[2] = n.z;
            }
        }
        triangles.draw();
        glFinish();
    };

    static std::vector<G_VECTOR> flat_corners;
    flat_corners.clear();
    for (size_t k = 0; k < g.tri3.size(); k += 3)
        flat_corners.push_back({static_cast<float>(g.tri3[k]), static_cast<float>(g.tri3[k + 1]),
                                static_cast<float>(g.tri3[k + 2])});

    rows.push_back({"3D triangles, flat", "ns/primitive",
                    [&g] {
                        return sample(PRIMITIVES, [&g] {
                            g_sel_scale(SPACE_SCALE);
                            const double* t = g.tri3.data();
                            for (int k = 0; k < PRIMITIVES; ++k, t += 9)
                                g_triangle_3D(0, 1, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7],
                                              t[8]);
                            g_vertex_buffer_flush();
                            glFinish();
                        });
                    },
                    [&g, floor_3d] {
                        return sample(PRIMITIVES, [&g, floor_3d] {
                            floor_3d(flat_corners.data(), g.normal.data(), PRIMITIVES, 1);
                        });
                    },
                    2.0, floor});

    rows.push_back(
        {"3D triangles, subdivided (level 2)", "ns/primitive",
         [&g] {
             return sample(PRIMITIVES, [&g] {
                 g_sel_scale(SPACE_SCALE);
                 const double* t = g.tri3.data();
                 for (int k = 0; k < PRIMITIVES / SUBDIVIDED_TRIANGLES; ++k, t += 9)
                     g_triangle_3D_core(SUBDIVISION_LEVEL, 0, 1, t[0] * 4, t[1] * 4, t[2], t[3] * 4,
                                        t[4] * 4, t[5], t[6] * 4, t[7] * 4, t[8]);
                 g_vertex_buffer_flush();
                 glFinish();
             });
         },
         [&g, floor_3d] {
             return sample(PRIMITIVES, [&g, floor_3d] {
                 floor_3d(g.sub.data(), g.sub_normal.data(), PRIMITIVES, SUBDIVIDED_TRIANGLES);
             });
         },
         2.0, floor});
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

}  // namespace

std::vector<Result> primitives_suite(int rounds) {
    g_init("sketra bench", 800, 600);
    set_up_scales();
    static const Geometry geometry = make_geometry();
    std::vector<Row> rows = primitive_rows(geometry);
    rows.push_back(text_row());
    return measure(rows, rounds);
}

}  // namespace bench
