// g_triangle: 2D and 3D triangles.
//
// Keeps no state. The 2D forms emit edges and area through the vertex
// batches (g_vertex_buffer), so they take the 2D depth counter. The 3D forms
// build finished G_TRIANGLE records (corners, normals, the current area
// colour of g_area) on the stack, optionally after subdividing the triangle
// 4^level times, and hand each record to g_set_triangle (g_triangle_buffer),
// which batches it or, with transparency on, keeps it for the frame's
// far-to-near draw. Edges always go into the line batch at once.
#include "sketra_internal.h"
#include "sketra_vector.h"

#include <cmath>

namespace {

// Triangles built here carry no size; the triangle programs read x, y, z only.
constexpr float RECORD_VERTEX_SIZE = 0.0f;

G_VECTOR make_vector(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

G_VECTOR midpoint(const G_VECTOR& a, const G_VECTOR& b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

// Unit normal by the right-hand rule. Corners on one line (or coinciding)
// have no normal; they get a zero one instead of the NaNs the division
// would produce, so the record stays harmless to the lighting pass.
G_VECTOR face_normal(const G_VECTOR& p0, const G_VECTOR& p1, const G_VECTOR& p2) {
    const G_VECTOR k = sketra::cross(sketra::sub(p1, p0), sketra::sub(p2, p0));
    const float length_squared = sketra::dot(k, k);
    if (length_squared == 0.0f) return {0.0f, 0.0f, 0.0f};
    return sketra::scaled(k, 1.0f / std::sqrt(length_squared));
}

void set_vertex(G_VERTEX& v, const G_VECTOR& p, const G_VECTOR& n, const G_COLOR& color) {
    v.position = p;
    v.size = RECORD_VERTEX_SIZE;
    v.color = color;
    v.normal[0] = n.x;
    v.normal[1] = n.y;
    v.normal[2] = n.z;
    v.normal[3] = 0.0f;
}

// The leaf step of every 3D form: one record in the current area colour.
void output_record(const G_VECTOR& p0, const G_VECTOR& p1, const G_VECTOR& p2, const G_VECTOR& n0,
                   const G_VECTOR& n1, const G_VECTOR& n2) {
    G_TRIANGLE record;
    const G_COLOR color = g_current_area_color;
    set_vertex(record.vertex[0], p0, n0, color);
    set_vertex(record.vertex[1], p1, n1, color);
    set_vertex(record.vertex[2], p2, n2, color);
    g_set_triangle(&record);
}

void emit_edges(const G_VECTOR& p0, const G_VECTOR& p1, const G_VECTOR& p2) {
    g_begin_lines();
    g_emit_line(p0, p1);
    g_emit_line(p1, p2);
    g_emit_line(p2, p0);
}

void flat_triangle(int wire, int fill, const G_VECTOR& p0, const G_VECTOR& p1, const G_VECTOR& p2) {
    if (fill != 0) {
        const G_VECTOR n = face_normal(p0, p1, p2);
        output_record(p0, p1, p2, n, n, n);
    }
    if (wire != 0) emit_edges(p0, p1, p2);
}

void flat_core_triangle(int level, int wire, int fill, const G_VECTOR& p0, const G_VECTOR& p1,
                        const G_VECTOR& p2) {
    if (fill != 0) {
        const G_VECTOR n = face_normal(p0, p1, p2);
        g_triangle_3D_smooth_worker(level, p0, p1, p2, n, n, n);
    }
    if (wire != 0) emit_edges(p0, p1, p2);
}

void smooth_triangle(int wire, int fill, const G_VECTOR& p0, const G_VECTOR& p1, const G_VECTOR& p2,
                     const G_VECTOR& n0, const G_VECTOR& n1, const G_VECTOR& n2) {
    if (fill != 0) output_record(p0, p1, p2, n0, n1, n2);
    if (wire != 0) emit_edges(p0, p1, p2);
}

void smooth_core_triangle(int level, int wire, int fill, const G_VECTOR& p0, const G_VECTOR& p1,
                          const G_VECTOR& p2, const G_VECTOR& n0, const G_VECTOR& n1,
                          const G_VECTOR& n2) {
    if (fill != 0) g_triangle_3D_smooth_worker(level, p0, p1, p2, n0, n1, n2);
    if (wire != 0) emit_edges(p0, p1, p2);
}

}  // namespace

// ---------------------------------------------------------------- 2D

void g_triangle_2D(int wire, int fill, double x0, double y0, double x1, double y1, double x2,
                   double y2) {
    if (!sketra::log_map_2D(x0, y0) || !sketra::log_map_2D(x1, y1) ||
        !sketra::log_map_2D(x2, y2))
        return;
    g_triangle_2D_s(wire, fill, make_vector(x0, y0, 0.0), make_vector(x1, y1, 0.0),
                    make_vector(x2, y2, 0.0));
}

// Edges first, area second: in a 2D scale the later primitive lies above,
// so the area covers the inner half of each edge.
void g_triangle_2D_s(int wire, int fill, G_VECTOR p0, G_VECTOR p1, G_VECTOR p2) {
    if (wire != 0) emit_edges(p0, p1, p2);
    if (fill != 0) {
        g_begin_triangles();
        g_emit_triangle(p0, p1, p2);
    }
}

// ---------------------------------------------------------------- 3D

void g_triangle_3D(int wire, int fill, double x0, double y0, double z0, double x1, double y1,
                   double z1, double x2, double y2, double z2) {
    flat_triangle(wire, fill, make_vector(x0, y0, z0), make_vector(x1, y1, z1),
                  make_vector(x2, y2, z2));
}

void g_triangle_3D_s(int wire, int fill, G_VECTOR p0, G_VECTOR p1, G_VECTOR p2) {
    flat_triangle(wire, fill, p0, p1, p2);
}

void g_triangle_3D_core(int level, int wire, int fill, double x0, double y0, double z0, double x1,
                        double y1, double z1, double x2, double y2, double z2) {
    flat_core_triangle(level, wire, fill, make_vector(x0, y0, z0), make_vector(x1, y1, z1),
                       make_vector(x2, y2, z2));
}

void g_triangle_3D_core_s(int level, int wire, int fill, G_VECTOR p0, G_VECTOR p1, G_VECTOR p2) {
    flat_core_triangle(level, wire, fill, p0, p1, p2);
}

void g_triangle_3D_smooth(int wire, int fill, double x0, double y0, double z0, double x1, double y1,
                          double z1, double x2, double y2, double z2, double nx0, double ny0,
                          double nz0, double nx1, double ny1, double nz1, double nx2, double ny2,
                          double nz2) {
    smooth_triangle(wire, fill, make_vector(x0, y0, z0), make_vector(x1, y1, z1),
                    make_vector(x2, y2, z2), make_vector(nx0, ny0, nz0), make_vector(nx1, ny1, nz1),
                    make_vector(nx2, ny2, nz2));
}

void g_triangle_3D_smooth_s(int wire, int fill, G_VECTOR p0, G_VECTOR p1, G_VECTOR p2, G_VECTOR N0,
                            G_VECTOR N1, G_VECTOR N2) {
    smooth_triangle(wire, fill, p0, p1, p2, N0, N1, N2);
}

void g_triangle_3D_smooth_core(int level, int wire, int fill, double x0, double y0, double z0,
                               double x1, double y1, double z1, double x2, double y2, double z2,
                               double nx0, double ny0, double nz0, double nx1, double ny1,
                               double nz1, double nx2, double ny2, double nz2) {
    smooth_core_triangle(level, wire, fill, make_vector(x0, y0, z0), make_vector(x1, y1, z1),
                         make_vector(x2, y2, z2), make_vector(nx0, ny0, nz0),
                         make_vector(nx1, ny1, nz1), make_vector(nx2, ny2, nz2));
}

void g_triangle_3D_smooth_core_s(int level, int wire, int fill, G_VECTOR p0, G_VECTOR p1,
                                 G_VECTOR p2, G_VECTOR N0, G_VECTOR N1, G_VECTOR N2) {
    smooth_core_triangle(level, wire, fill, p0, p1, p2, N0, N1, N2);
}

// ---------------------------------------------------------------- workers

// Halving every edge keeps each sub-triangle's winding; the records leave
// depth first: corner p0, corner p1, corner p2, centre. Averaged normals are
// left unnormalised, since the lighting pass normalises anyway.
void g_triangle_3D_smooth_worker(int level, G_VECTOR p0, G_VECTOR p1, G_VECTOR p2, G_VECTOR N0,
                                 G_VECTOR N1, G_VECTOR N2) {
    if (level < 1) {
        output_record(p0, p1, p2, N0, N1, N2);
        return;
    }
    const G_VECTOR m01 = midpoint(p0, p1);
    const G_VECTOR m12 = midpoint(p1, p2);
    const G_VECTOR m02 = midpoint(p0, p2);
    const G_VECTOR n01 = midpoint(N0, N1);
    const G_VECTOR n12 = midpoint(N1, N2);
    const G_VECTOR n02 = midpoint(N0, N2);
    const int next = level - 1;
    g_triangle_3D_smooth_worker(next, p0, m01, m02, N0, n01, n02);
    g_triangle_3D_smooth_worker(next, p1, m12, m01, N1, n12, n01);
    g_triangle_3D_smooth_worker(next, p2, m02, m12, N2, n02, n12);
    g_triangle_3D_smooth_worker(next, m01, m12, m02, n01, n12, n02);
}

void g_triangle_3D_flat_worker(int level, G_VECTOR p0, G_VECTOR p1, G_VECTOR p2) {
    const G_VECTOR n = face_normal(p0, p1, p2);
    g_triangle_3D_smooth_worker(level, p0, p1, p2, n, n, n);
}

void g_triangle_3D_wire_worker(G_VECTOR p0, G_VECTOR p1, G_VECTOR p2) { emit_edges(p0, p1, p2); }
