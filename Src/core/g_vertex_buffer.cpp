// g_vertex_buffer: the three vertex batches and the primitive mode.
//
// Owns g_vertex_buffer_points / _lines / _triangles (CPU storage, GL buffer,
// vertex array and the program each is drawn with), g_primitive_mode, the
// 2D depth counter g_current_2d_depth and the current attributes of areas,
// lines and markers (set by g_area, g_line and g_marker). Offers the mode switch (g_begin_*),
// vertex emission (g_emit_*), g_vertex_buffer_append for ready-made triangle
// vertices and the global flush g_vertex_buffer_flush. Every emission and
// run is also a command of the frame stream (g_frame_stream). Keeps the
// extent of the 2D data drawn in the scales a layer watches (fitted ranges),
// in G_VERTEX_BUFFER_STATE VERTEX_BUFFER with the stream's polyline phases.
// Reads the current scale (g_scale) and the program handles
// (g_shader_program), and registers its flush with the scale's events;
// calls g_quit.
//
// Under the hood: the batches are drawn kind by kind (triangles, lines,
// points), not in call order, so in a 2D scale every primitive gets its own
// depth from a counter that grows with each primitive: a later primitive is
// nearer than every earlier one and covers it whichever batch it sits in.
// The global flush restarts the counter and clears the depth buffer inside
// the scale's rectangle, so the next primitives start again at the far plane.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "sketra_internal.h"

G_VERTEX_BUFFER g_vertex_buffer_points = {nullptr, G_POINTS_CAPACITY,       0, 0, 0,
                                          0,       G_PRIMITIVE_MODE::POINTS};
G_VERTEX_BUFFER g_vertex_buffer_lines = {nullptr, G_LINES_CAPACITY,       0, 0, 0,
                                         0,       G_PRIMITIVE_MODE::LINES};
G_VERTEX_BUFFER g_vertex_buffer_triangles = {nullptr, G_TRIANGLES_CAPACITY,       0, 0, 0,
                                             0,       G_PRIMITIVE_MODE::TRIANGLES};

G_PRIMITIVE_MODE g_primitive_mode = G_PRIMITIVE_MODE::UNDEFINED;
uint32_t g_current_2d_depth = 0;

// The current attributes: what the next vertices are made of. g_area,
// g_line and g_marker set them.
G_COLOR g_current_area_color = {0.0f, 0.0f, 0.0f, 0.0f};
G_COLOR g_current_line_color = {0.0f, 0.0f, 0.0f, 0.0f};
float g_current_line_size = 0.0f;
int32_t g_current_line_stipple = 0;
G_COLOR g_current_marker_color = {0.0f, 0.0f, 0.0f, 0.0f};
float g_current_marker_size = 0.0f;
int32_t g_current_marker_type = 0;
int32_t g_current_marker_size_type = 0;
bool g_current_smooth_edges = false;
float g_current_marker_edge_width = 0.0f;
G_COLOR g_current_marker_edge_color = {0.0f, 0.0f, 0.0f, 0.0f};

namespace {

// The n-th 2D primitive since the last global flush lies at z = 1 - n * step.
constexpr float DEPTH_STEP = 1.0f / 65536.0f;
// The last counter value whose z (-1) is still inside the clip volume.
constexpr uint32_t MAX_2D_DEPTH = 131072;

constexpr float TRIANGLE_VERTEX_SIZE = 1.0f;

// What a vertex emitted in each mode is made of, indexed by mode + 1 so that
// UNDEFINED (-1) finds no batch: one table look-up instead of a branch per
// mode on the hot path.
struct G_MODE_TARGET {
    G_VERTEX_BUFFER* batch;
    const G_COLOR* color;
    const float* size;
};

const G_MODE_TARGET mode_targets[] = {
    {nullptr, nullptr, nullptr},
    {&g_vertex_buffer_points, &g_current_marker_color, &g_current_marker_size},
    {&g_vertex_buffer_lines, &g_current_line_color, &g_current_line_size},
    {&g_vertex_buffer_triangles, &g_current_area_color, &TRIANGLE_VERTEX_SIZE},
};

const GLenum gl_primitive[] = {GL_POINTS, GL_LINES, GL_TRIANGLES};

// An edge of a queued triangle: its two ends' bits, the smaller first, and
// the vertex it starts at.
struct G_EDGE_KEY {
    uint64_t a, b;
    uint32_t vertex;
    bool operator<(const G_EDGE_KEY& o) const { return a != o.a ? a < o.a : b < o.b; }
};

// The module's own state (the batches and the current attributes, which
// other modules read, are the globals above).
struct G_VERTEX_BUFFER_STATE {
    // The data extents of watched scales (see watch_data_extent). `watching`
    // is the one test the hot path pays while no scale is watched.
    bool watching = false;
    bool watched[G_SCALE_COUNT];                   // which scales are watched
    sketra::G_DATA_EXTENT extents[G_SCALE_COUNT];  // each scale's extent so far
    // What filled regions drew (images, filled contours): a fit shows them
    // exactly, without the margin it leaves around points and lines.
    sketra::G_DATA_EXTENT exact_extents[G_SCALE_COUNT];
    // The points' extent in double precision, from the points given in scale
    // values (see note_data_point), for ranges that floats cannot tell apart.
    sketra::G_DATA_EXTENT precise[G_SCALE_COUNT];
    int extent_pauses = 0;  // pause_data_extent calls not yet resumed
    int exact_depth = 0;    // begin_exact_data calls not yet ended
    // A stippled polyline's segment coordinates, kept for its stream command.
    std::vector<float> polyline_phases;
    // The normal that g_emit_vertex gives the next vertices: zero, except
    // for a smoothed segment that continues a polyline (join_normal).
    float normal[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The last segment of non-zero length drawn since the mapping last
    // changed: a smoothed segment that starts at its end fills the joint.
    bool line_end_valid = false;
    G_VECTOR line_start{}, line_end{};
    // The shape and size type of the points batch when it uses a shape
    // program, chosen when points mode began (as the marker programs are).
    int32_t points_shape = 0;
    int32_t points_size_type = 0;
    // The corners' edges of the triangle batch, sorted to find shared ones;
    // those of the last batch drawn, and of the last two together.
    std::vector<G_EDGE_KEY> edges;
    std::vector<G_EDGE_KEY> last_edges;
    std::vector<G_EDGE_KEY> previous_edges;
    std::vector<G_EDGE_KEY> merged_edges;
};

G_VERTEX_BUFFER_STATE VERTEX_BUFFER;

void grow(sketra::G_DATA_EXTENT& e, double x, double y) {
    if (!e.any) {
        e = {true, x, x, y, y};
        return;
    }
    e.x_min = std::fmin(e.x_min, x);
    e.x_max = std::fmax(e.x_max, x);
    e.y_min = std::fmin(e.y_min, y);
    e.y_max = std::fmax(e.y_max, y);
}

bool extent_open() {
    return VERTEX_BUFFER.watching && g_current_scale_ptr != nullptr &&
           VERTEX_BUFFER.watched[g_current_scale_id] && !g_current_scale_ptr->is_3D &&
           !sketra::window_camera_active && VERTEX_BUFFER.extent_pauses == 0;
}

// True when floats hold the extent's range poorly (far from 0 for its span).
bool float_poor(double lo, double hi) {
    constexpr double FLOAT_POOR_RATIO = 1000.0;
    return std::max(std::fabs(lo), std::fabs(hi)) > FLOAT_POOR_RATIO * (hi - lo);
}

void grow_extent(const G_VECTOR& p) {
    if (!VERTEX_BUFFER.watched[g_current_scale_id] || g_current_scale_ptr->is_3D ||
        sketra::window_camera_active || VERTEX_BUFFER.extent_pauses > 0)
        return;
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    sketra::G_DATA_EXTENT& e = VERTEX_BUFFER.exact_depth > 0
                                   ? VERTEX_BUFFER.exact_extents[g_current_scale_id]
                                   : VERTEX_BUFFER.extents[g_current_scale_id];
    if (!e.any) {
        e = {true, p.x, p.x, p.y, p.y};
        return;
    }
    e.x_min = std::fmin(e.x_min, p.x);
    e.x_max = std::fmax(e.x_max, p.x);
    e.y_min = std::fmin(e.y_min, p.y);
    e.y_max = std::fmax(e.y_max, p.y);
}

uint64_t point_bits(const G_VECTOR& p) {
    uint32_t x, y;
    std::memcpy(&x, &p.x, sizeof x);
    std::memcpy(&y, &p.y, sizeof y);
    return (static_cast<uint64_t>(x) << 32) | y;
}

// Marks (normal w at its first corner) every edge that two triangles of the
// batch share (1), so that the smoothed triangle program leaves it hard: a
// mesh's inner edges then tile exactly instead of showing seams. An edge
// shared with one of the two batches drawn before (a mesh longer than a
// batch) is marked 2: it covers that batch's smoothed edge instead.
void mark_shared_edges(G_VERTEX* vertices, uint32_t length) {
    std::vector<G_EDGE_KEY>& edges = VERTEX_BUFFER.edges;
    edges.clear();
    for (uint32_t t = 0; t + 2 < length; t += 3) {
        for (uint32_t i = 0; i < 3; ++i) {
            const uint64_t p = point_bits(vertices[t + i].position);
            const uint64_t q = point_bits(vertices[t + (i + 1) % 3].position);
            edges.push_back({std::min(p, q), std::max(p, q), t + i});
        }
    }
    std::sort(edges.begin(), edges.end());
    const std::vector<G_EDGE_KEY>& before = VERTEX_BUFFER.previous_edges;
    for (size_t k = 0; k < edges.size(); ++k) {
        const bool with_next =
            k + 1 < edges.size() && edges[k].a == edges[k + 1].a && edges[k].b == edges[k + 1].b;
        const bool with_previous =
            k > 0 && edges[k].a == edges[k - 1].a && edges[k].b == edges[k - 1].b;
        if (with_next || with_previous) {
            vertices[edges[k].vertex].normal[3] = 1.0f;
        } else if (!before.empty() && std::binary_search(before.begin(), before.end(), edges[k])) {
            vertices[edges[k].vertex].normal[3] = 2.0f;
        }
    }
    // Two batches back: a batch cut short (the 2D depth counter restarting
    // flushes everything) must not hide the full one before it.
    std::vector<G_EDGE_KEY>& merged = VERTEX_BUFFER.merged_edges;
    merged.resize(edges.size() + VERTEX_BUFFER.last_edges.size());
    std::merge(edges.begin(), edges.end(), VERTEX_BUFFER.last_edges.begin(),
               VERTEX_BUFFER.last_edges.end(), merged.begin());
    std::swap(VERTEX_BUFFER.previous_edges, merged);
    std::swap(VERTEX_BUFFER.last_edges, edges);
}

// The normal of a smoothed 2D segment from p0 to p1: whether it continues
// the last segment (w) and where that one started (y, z). Updates the
// last segment.
void join_segment(const G_VECTOR& p0, const G_VECTOR& p1, float* normal) {
    normal[1] = normal[2] = normal[3] = 0.0f;
    if (p0.x == p1.x && p0.y == p1.y) return;
    if (VERTEX_BUFFER.line_end_valid && p0.x == VERTEX_BUFFER.line_end.x &&
        p0.y == VERTEX_BUFFER.line_end.y) {
        normal[1] = VERTEX_BUFFER.line_start.x;
        normal[2] = VERTEX_BUFFER.line_start.y;
        normal[3] = 1.0f;
    }
    VERTEX_BUFFER.line_end_valid = true;
    VERTEX_BUFFER.line_start = p0;
    VERTEX_BUFFER.line_end = p1;
}

// True while the lines batch is drawn by the smoothed line program.
inline bool joining_lines() {
    return g_vertex_buffer_lines.program == g_smooth_line_program &&
           g_primitive_mode == G_PRIMITIVE_MODE::LINES;
}

const G_MODE_TARGET& target_of(G_PRIMITIVE_MODE mode) {
    return mode_targets[static_cast<int>(mode) + 1];
}

// Steps 2-5 of the global flush, also run when every batch is empty (the
// depth overflow below needs the counter and depth buffer reset even then).
// `drawing_goes_on`: the flush only restarts the depth counter, and a mesh
// being drawn goes on in the next batch.
void flush_all(bool drawing_goes_on = false) {
    g_vertex_buffer_triangles.flush();
    g_vertex_buffer_lines.flush();
    g_vertex_buffer_points.flush();
    // Otherwise only a mesh that fills a batch goes on in the next one.
    if (!drawing_goes_on) {
        VERTEX_BUFFER.previous_edges.clear();
        VERTEX_BUFFER.last_edges.clear();
    }
    g_current_2d_depth = 0;
    if (g_current_scale_ptr != nullptr && !g_current_scale_ptr->is_3D) {
        G_SCREEN box = g_current_scale_ptr->viewport();
        glEnable(GL_SCISSOR_TEST);
        glScissor(box.x, box.y, box.width, box.height);
        glClear(GL_DEPTH_BUFFER_BIT);
        // Back to the scale's own clipping (or none).
        g_scissor_restore();
    }
    g_primitive_mode = G_PRIMITIVE_MODE::UNDEFINED;
}

// Called before each counted primitive. Past MAX_2D_DEPTH a 2D primitive
// would leave the clip volume, so everything queued is drawn and the
// counter restarts; the primitive about to be emitted re-enters its mode
// (the flush left it UNDEFINED) so it still gets its program and batch.
inline void keep_depth_in_range() {
    if (g_current_2d_depth <= MAX_2D_DEPTH) return;
    if (g_current_scale_ptr == nullptr || g_current_scale_ptr->is_3D) return;
    G_PRIMITIVE_MODE mode = g_primitive_mode;
    flush_all(true);
    g_set_primitive_mode(mode);
}

// The z of the next 2D primitive (0 in a 3D scale, where runs are 2D only).
inline float current_z() {
    if (g_current_scale_ptr->is_3D) return 0.0f;
    return static_cast<float>(g_current_2d_depth) * -DEPTH_STEP + 1.0f;
}

}  // namespace

// ======================================================================
// Batches
// ======================================================================

void g_set_vertex_attributes() {
    constexpr GLsizei stride = sizeof(G_VERTEX);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(G_VERTEX, position)));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(G_VERTEX, color)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(G_VERTEX, normal)));
}

void G_VERTEX_BUFFER::init() {
    buffer = static_cast<G_VERTEX*>(std::malloc(sizeof(G_VERTEX) * capacity));
    if (buffer == nullptr) {
        g_fail_out_of_memory();
    }
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(G_VERTEX) * capacity), nullptr,
                 GL_STREAM_DRAW);
    // The vertex array records the pointers together with vbo, which never
    // changes, so they are specified once here rather than at every draw.
    g_set_vertex_attributes();
}

void G_VERTEX_BUFFER::flush() {
    if (length == 0) return;
    if (g_primitive_mode == G_PRIMITIVE_MODE::UNDEFINED) {
        g_fail_assertion("g_primitive_mode != G_PRIMITIVE_MODE::UNDEFINED",
                         "Src/core/g_vertex_buffer.cpp", __LINE__, __PRETTY_FUNCTION__);
    }
    g_use_program(program);
    if (mode == G_PRIMITIVE_MODE::LINES)
        glUniform1i(program == g_smooth_line_program ? g_smooth_line_stipple_location
                                                     : g_line_stipple_location,
                    g_current_line_stipple);
    if (program == g_smooth_triangle_program) mark_shared_edges(buffer, length);
    if (mode == G_PRIMITIVE_MODE::POINTS &&
        program == g_marker_shape_programs[VERTEX_BUFFER.points_shape]) {
        const G_MARKER_SHAPE_UNIFORMS& u = g_marker_shape_uniforms[VERTEX_BUFFER.points_shape];
        glUniform1i(u.size_type, VERTEX_BUFFER.points_size_type);
        glUniform1i(u.smooth_edges, g_current_smooth_edges ? 1 : 0);
        glUniform1f(u.edge_width, g_current_marker_edge_width);
        const G_COLOR& e = g_current_marker_edge_color;
        glUniform4f(u.edge_color, e.r, e.g, e.b, e.a);
    }
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(sizeof(G_VERTEX) * length), buffer);
    glDrawArrays(gl_primitive[static_cast<int>(mode)], 0, static_cast<GLsizei>(length));
    length = 0;
}

// ======================================================================
// Mode switch
// ======================================================================

void g_prepare_points() {
    const int32_t type = g_current_marker_type;
    if (!g_current_scale_ptr->is_3D && type == G_MARKER_SPHERE) {
        g_fail_misuse("Sphere marker cannot be used in 2D");
    }
    // Shapes beyond the first three, and smoothed or outlined markers, are
    // signed-distance shapes of the shape program; spheres never are.
    const bool shaped =
        type >= G_CLASSIC_MARKER_TYPE_COUNT ||
        (type != G_MARKER_SPHERE && (g_current_smooth_edges || g_current_marker_edge_width > 0.0f));
    if (shaped) {
        VERTEX_BUFFER.points_shape = type;
        VERTEX_BUFFER.points_size_type = g_current_marker_size_type;
        g_vertex_buffer_points.program = g_marker_shape_programs[type];
        return;
    }
    g_vertex_buffer_points.program =
        g_marker_programs[g_current_marker_size_type * G_CLASSIC_MARKER_TYPE_COUNT + type];
}

// Smoothing applies to 2D drawing (a 2D scale or the window camera).
void g_prepare_lines() {
    const bool smooth =
        g_current_smooth_edges && (!g_current_scale_ptr->is_3D || sketra::window_camera_active);
    g_vertex_buffer_lines.program = smooth ? g_smooth_line_program : g_line_program;
}

void g_prepare_triangles() {
    g_vertex_buffer_triangles.program =
        g_current_scale_ptr->is_3D
            ? g_lighting_program
            : (g_current_smooth_edges ? g_smooth_triangle_program : g_constant_program);
}

void g_smooth_edges(int flag) {
    const bool on = flag != 0;
    if (on == g_current_smooth_edges) return;
    // What is queued is drawn as it was asked for; the next primitive
    // chooses its program again.
    g_vertex_buffer_flush();
    g_current_smooth_edges = on;
    g_set_primitive_mode(G_PRIMITIVE_MODE::UNDEFINED);
}

void g_set_marker_edge(float width, const G_COLOR& color) {
    const G_COLOR& e = g_current_marker_edge_color;
    if (width == g_current_marker_edge_width && color.r == e.r && color.g == e.g &&
        color.b == e.b && color.a == e.a)
        return;
    g_vertex_buffer_flush();
    g_current_marker_edge_width = width;
    g_current_marker_edge_color = color;
    if (g_primitive_mode == G_PRIMITIVE_MODE::POINTS)
        g_set_primitive_mode(G_PRIMITIVE_MODE::UNDEFINED);
}

void g_set_primitive_mode(G_PRIMITIVE_MODE mode) {
    if (mode == G_PRIMITIVE_MODE::UNDEFINED) {
        g_primitive_mode = mode;
        return;
    }
    if (g_current_scale_ptr == nullptr) {
        g_fail_without_scale("drawing");
    }
    if (mode == g_primitive_mode) return;
    switch (mode) {
        case G_PRIMITIVE_MODE::POINTS: g_prepare_points(); break;
        case G_PRIMITIVE_MODE::LINES: g_prepare_lines(); break;
        case G_PRIMITIVE_MODE::TRIANGLES: g_prepare_triangles(); break;
        case G_PRIMITIVE_MODE::UNDEFINED: break;
    }
    g_primitive_mode = mode;
}

void g_begin_points() { g_set_primitive_mode(G_PRIMITIVE_MODE::POINTS); }
void g_begin_lines() { g_set_primitive_mode(G_PRIMITIVE_MODE::LINES); }
void g_begin_triangles() { g_set_primitive_mode(G_PRIMITIVE_MODE::TRIANGLES); }

// ======================================================================
// Emission
// ======================================================================

void g_emit_vertex(const G_VECTOR& v) {
    const G_MODE_TARGET& target = target_of(g_primitive_mode);
    G_VERTEX_BUFFER* batch = target.batch;
    if (batch == nullptr) return;
    if (batch->buffer == nullptr) batch->init();

    G_VERTEX& out = batch->buffer[batch->length];
    out.position.x = v.x;
    out.position.y = v.y;
    out.position.z = g_current_scale_ptr->is_3D ? v.z : current_z();
    out.size = *target.size;
    out.color = *target.color;
    std::memcpy(out.normal, VERTEX_BUFFER.normal, sizeof out.normal);
    if (++batch->length == batch->capacity) batch->flush();
}

namespace {

// A run of `mode` as a command of the frame stream, in the attributes its
// vertices take (mode_targets) and the style of the mode's program.
void send_run(G_PRIMITIVE_MODE mode, const G_VECTOR* points, size_t n,
              const G_COLOR* colors = nullptr, const float* sizes = nullptr,
              const float* phases = nullptr) {
    const G_MODE_TARGET& target = target_of(mode);
    sketra::G_COMMAND_KIND kind = sketra::G_COMMAND_KIND::AREAS;
    int32_t style = 0;
    if (mode == G_PRIMITIVE_MODE::POINTS) {
        style = g_current_marker_type + sketra::G_MARKER_TYPE_COUNT * g_current_marker_size_type;
        const bool edged = g_current_marker_type != G_MARKER_SPHERE;
        sketra::stream_markers(points, n, *target.color, *target.size, style, colors, sizes,
                               edged ? g_current_marker_edge_width : 0.0f,
                               g_current_marker_edge_color, g_current_smooth_edges);
        return;
    }
    if (mode == G_PRIMITIVE_MODE::LINES) {
        kind = sketra::G_COMMAND_KIND::LINES;
        style = g_current_line_stipple;
    }
    sketra::stream_run(kind, points, n, *target.color, *target.size, style, colors, sizes, phases,
                       g_current_smooth_edges);
}

// A stipple period is 32 window units; the line program's pattern
// coordinate runs over one period per unit, from -len to +len along a
// segment, len = length / 64.
constexpr double WINDOW_UNITS_PER_HALF_COORD = 64.0;

}  // namespace

void g_emit_point(G_VECTOR p) {
    if (VERTEX_BUFFER.watching) grow_extent(p);
    keep_depth_in_range();
    g_emit_vertex(p);
    ++g_current_2d_depth;
    if (sketra::frame_stream_listened) send_run(G_PRIMITIVE_MODE::POINTS, &p, 1);
}

void g_emit_line(G_VECTOR p0, G_VECTOR p1) {
    if (VERTEX_BUFFER.watching) {
        grow_extent(p0);
        grow_extent(p1);
    }
    keep_depth_in_range();
    const bool join = joining_lines();
    if (join) join_segment(p0, p1, VERTEX_BUFFER.normal);
    g_emit_vertex(p0);
    g_emit_vertex(p1);
    if (join) VERTEX_BUFFER.normal[1] = VERTEX_BUFFER.normal[2] = VERTEX_BUFFER.normal[3] = 0.0f;
    ++g_current_2d_depth;
    if (sketra::frame_stream_listened) {
        const G_VECTOR points[2] = {p0, p1};
        send_run(G_PRIMITIVE_MODE::LINES, points, 2);
    }
}

void g_emit_triangle(G_VECTOR p0, G_VECTOR p1, G_VECTOR p2) {
    if (VERTEX_BUFFER.watching) {
        grow_extent(p0);
        grow_extent(p1);
        grow_extent(p2);
    }
    keep_depth_in_range();
    g_emit_vertex(p0);
    g_emit_vertex(p1);
    g_emit_vertex(p2);
    ++g_current_2d_depth;
    if (sketra::frame_stream_listened) {
        const G_VECTOR points[3] = {p0, p1, p2};
        send_run(G_PRIMITIVE_MODE::TRIANGLES, points, 3);
    }
}

// Runs: one mode switch and one depth for the whole run, the vertex
// template filled once, and the batch flushed only when full. A run is one
// command of the frame stream.
namespace {

// A run's vertex in the current mode's attributes, at the run's depth.
G_VERTEX_BUFFER& begin_run(G_VERTEX& v, float size, const G_COLOR& color) {
    keep_depth_in_range();
    G_VERTEX_BUFFER& batch = *target_of(g_primitive_mode).batch;
    if (batch.buffer == nullptr) batch.init();
    v.position.z = current_z();
    v.size = size;
    v.color = color;
    v.normal[0] = v.normal[1] = v.normal[2] = v.normal[3] = 0.0f;
    return batch;
}

}  // namespace

void g_emit_polyline(const G_VECTOR* points, size_t n, double* phase) {
    if (n < 2) return;
    if (VERTEX_BUFFER.watching)
        for (size_t k = 0; k < n; ++k) grow_extent(points[k]);
    g_begin_lines();
    G_VERTEX v;
    G_VERTEX_BUFFER& batch = begin_run(v, g_current_line_size, g_current_line_color);
    const bool is_3D = g_current_scale_ptr->is_3D;
    // A stippled 2D line carries each segment's pattern coordinate at its
    // midpoint (see the line program), measured along the line in window
    // units; a solid one, like every single segment, carries 0.
    const bool stippled = g_current_line_stipple != G_SOLID_STIPPLE && !is_3D;
    const sketra::G_WINDOW_MAP map = stippled ? sketra::window_map_2D() : sketra::G_WINDOW_MAP{};
    double start = phase != nullptr ? *phase : 0.0;  // the coordinate at the segment's start
    // The segments' pattern coordinates, for the stream's command.
    const bool send = sketra::frame_stream_listened;
    if (send && stippled) VERTEX_BUFFER.polyline_phases.assign(n - 1, 0.0f);
    const bool join = joining_lines();
    for (size_t k = 0; k + 1 < n; ++k) {
        if (join) join_segment(points[k], points[k + 1], v.normal);
        if (stippled) {
            const double dx = static_cast<double>(points[k + 1].x) - points[k].x;
            const double dy = static_cast<double>(points[k + 1].y) - points[k].y;
            double length = std::hypot(map.a * dx + map.b * dy, map.c * dx + map.d * dy);
            if (!std::isfinite(length)) length = 0.0;
            const double half = length / WINDOW_UNITS_PER_HALF_COORD;
            v.normal[0] = static_cast<float>(start + half);
            // Only the fraction matters to the pattern; keeping it small
            // keeps the float coordinate exact enough on long lines.
            start += 2.0 * half;
            start -= std::floor(start);
            if (send) VERTEX_BUFFER.polyline_phases[k] = v.normal[0];
        }
        G_VERTEX* out = batch.buffer + batch.length;
        for (int end = 0; end < 2; ++end) {
            out[end] = v;
            out[end].position.x = points[k + end].x;
            out[end].position.y = points[k + end].y;
            if (is_3D) out[end].position.z = points[k + end].z;
        }
        batch.length += 2;
        if (batch.length == batch.capacity) batch.flush();
    }
    if (phase != nullptr) *phase = start;
    ++g_current_2d_depth;
    if (send)
        send_run(G_PRIMITIVE_MODE::LINES, points, n, nullptr, nullptr,
                 stippled ? VERTEX_BUFFER.polyline_phases.data() : nullptr);
}

void g_emit_markers(const G_VECTOR* points, size_t n, const G_COLOR* colors, const float* sizes) {
    if (n == 0) return;
    if (VERTEX_BUFFER.watching)
        for (size_t k = 0; k < n; ++k) grow_extent(points[k]);
    g_begin_points();
    G_VERTEX v;
    G_VERTEX_BUFFER& batch = begin_run(v, g_current_marker_size, g_current_marker_color);
    for (size_t k = 0; k < n; ++k) {
        G_VERTEX& out = batch.buffer[batch.length];
        out = v;
        out.position.x = points[k].x;
        out.position.y = points[k].y;
        if (colors != nullptr) out.color = colors[k];
        if (sizes != nullptr) out.size = sizes[k];
        if (++batch.length == batch.capacity) batch.flush();
    }
    ++g_current_2d_depth;
    if (sketra::frame_stream_listened) send_run(G_PRIMITIVE_MODE::POINTS, points, n, colors, sizes);
}

float g_take_2d_depth() {
    if (g_current_scale_ptr->is_3D) return 0.0f;
    keep_depth_in_range();
    const float z = current_z();
    ++g_current_2d_depth;
    return z;
}

void g_vertex_buffer_append(const G_VERTEX* vertex) {
    G_VERTEX_BUFFER& batch = g_vertex_buffer_triangles;
    if (batch.buffer == nullptr) batch.init();
    std::memcpy(&batch.buffer[batch.length], vertex, sizeof(G_VERTEX));
    if (++batch.length == batch.capacity) batch.flush();
}

// ======================================================================
// Global flush
// ======================================================================

namespace {

// A scale's mapping is about to change: what is queued is drawn under the
// old one. The flush leaves the mode alone when nothing was queued, as after
// a batch that has just drawn itself full: the next drawing call must still
// choose its program for the new mapping.
void before_mapping_change() {
    VERTEX_BUFFER.line_end_valid = false;
    g_vertex_buffer_flush();
    g_set_primitive_mode(G_PRIMITIVE_MODE::UNDEFINED);
}

}  // namespace

void g_vertex_buffer_init() {
    sketra::at_scale_event(sketra::G_SCALE_EVENT::BEFORE_MAPPING_CHANGE, before_mapping_change);
    sketra::at_data_point(sketra::note_data_point);
}

void g_vertex_buffer_flush() {
    if (g_vertex_buffer_triangles.length == 0 && g_vertex_buffer_lines.length == 0 &&
        g_vertex_buffer_points.length == 0) {
        return;
    }
    flush_all();
}

// ======================================================================
// Data extents
// ======================================================================

namespace sketra {

void watch_data_extent(int id, bool on) {
    g_check_scale_id(id);
    VERTEX_BUFFER.watched[id] = on;
    VERTEX_BUFFER.extents[id].any = false;
    VERTEX_BUFFER.exact_extents[id].any = false;
    VERTEX_BUFFER.precise[id].any = false;
    VERTEX_BUFFER.watching = false;
    for (bool w : VERTEX_BUFFER.watched) VERTEX_BUFFER.watching = VERTEX_BUFFER.watching || w;
}

G_DATA_EXTENT take_data_extent(int id) {
    g_check_scale_id(id);
    G_DATA_EXTENT e = VERTEX_BUFFER.extents[id];
    const G_DATA_EXTENT exact = VERTEX_BUFFER.precise[id];
    VERTEX_BUFFER.extents[id].any = false;
    VERTEX_BUFFER.precise[id].any = false;
    // Vertices hold the scale's units; the extent is in its values.
    const G_SCALE_UNITS& u = scale_units(id);
    double x_a = u.x_value(e.x_min), x_b = u.x_value(e.x_max);
    double y_a = u.y_value(e.y_min), y_b = u.y_value(e.y_max);
    e.x_min = std::min(x_a, x_b), e.x_max = std::max(x_a, x_b);
    e.y_min = std::min(y_a, y_b), e.y_max = std::max(y_a, y_b);
    // NOTE: where floats could not tell the data apart, the points given in
    // double precision decide, and the vertices only where they reach
    // clearly beyond them (shapes drawn around the points).
    if (e.any && exact.any) {
        constexpr double ROUNDING = 1e-6;  // far above a float's rounding, relative
        if (float_poor(e.x_min, e.x_max)) {
            const double slack = ROUNDING * std::max(std::fabs(e.x_min), std::fabs(e.x_max));
            e.x_min = e.x_min < exact.x_min - slack ? e.x_min : exact.x_min;
            e.x_max = e.x_max > exact.x_max + slack ? e.x_max : exact.x_max;
        }
        if (float_poor(e.y_min, e.y_max)) {
            const double slack = ROUNDING * std::max(std::fabs(e.y_min), std::fabs(e.y_max));
            e.y_min = e.y_min < exact.y_min - slack ? e.y_min : exact.y_min;
            e.y_max = e.y_max > exact.y_max + slack ? e.y_max : exact.y_max;
        }
    }
    return e;
}

G_DATA_EXTENT take_exact_data_extent(int id) {
    g_check_scale_id(id);
    G_DATA_EXTENT e = VERTEX_BUFFER.exact_extents[id];
    VERTEX_BUFFER.exact_extents[id].any = false;
    // Vertices hold the scale's units; the extent is in its values.
    const G_SCALE_UNITS& u = scale_units(id);
    const double x_a = u.x_value(e.x_min), x_b = u.x_value(e.x_max);
    const double y_a = u.y_value(e.y_min), y_b = u.y_value(e.y_max);
    e.x_min = std::min(x_a, x_b), e.x_max = std::max(x_a, x_b);
    e.y_min = std::min(y_a, y_b), e.y_max = std::max(y_a, y_b);
    return e;
}

void begin_exact_data() { ++VERTEX_BUFFER.exact_depth; }
void end_exact_data() {
    if (VERTEX_BUFFER.exact_depth > 0) --VERTEX_BUFFER.exact_depth;
}

void note_data_point(double x, double y) {
    if (!extent_open() || VERTEX_BUFFER.exact_depth > 0 || !std::isfinite(x) || !std::isfinite(y))
        return;
    grow(VERTEX_BUFFER.precise[g_current_scale_id], x, y);
}

void note_data_rectangle(double x0, double y0, double x1, double y1) {
    if (!VERTEX_BUFFER.watching || g_current_scale_ptr == nullptr) return;
    begin_exact_data();
    for (double x : {x0, x1})
        for (double y : {y0, y1}) grow_extent({static_cast<float>(x), static_cast<float>(y), 0.0f});
    end_exact_data();
}

void pause_data_extent() { ++VERTEX_BUFFER.extent_pauses; }
void resume_data_extent() {
    if (VERTEX_BUFFER.extent_pauses > 0) --VERTEX_BUFFER.extent_pauses;
}

}  // namespace sketra
