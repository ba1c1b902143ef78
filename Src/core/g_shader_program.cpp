// g_shader_program: every GPU program of the library and its two uniform buffers.
//
// Owns the program names (constant, lighting, six marker programs, line, text),
// the cached current program, the three uniform locations of the line and text
// programs, and `g_uniforms`, the buffers behind the "Matrices" (binding 0) and
// "Lights" (binding 1) blocks. Offers start-up (g_shader_program_init), cached
// program switching (g_use_program), whole-block uploads (g_update_uniform) and
// the small compile/link helpers. Calls only OpenGL; compile and link logs go
// to standard output and nothing else follows a failure.
//
// Sections: shader sources, module state, helpers, start-up, run-time services.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "sketra_internal.h"

// ======================================================================
// Shader sources
// ======================================================================
//
// The blocks are declared std140 so that their offsets are the ones written
// by G_MATRICES_BLOCK and G_LIGHTS_BLOCK on the C++ side.

namespace {

#define G_GLSL_VERSION "#version 330 core\n"

#define G_MATRICES_DECLARATION            \
    "layout(std140) uniform Matrices {\n" \
    "    mat4 proj;\n"                    \
    "    mat4 view;\n"                    \
    "    mat4 view_normal;\n"             \
    "    vec2 pixel_scale;\n"             \
    "    float screen_scale;\n"           \
    "};\n"

#define G_MARKER_VARYINGS  \
    "{\n"                  \
    "    vec4 color;\n"    \
    "    vec3 position;\n" \
    "    float radius;\n"  \
    "}"

#define G_LINE_VARYINGS      \
    "{\n"                    \
    "    vec4 color;\n"      \
    "    vec3 position;\n"   \
    "    vec2 half_width;\n" \
    "    float phase;\n"     \
    "}"

#define G_LINE_FRAGMENT_VARYINGS       \
    "{\n"                              \
    "    vec4 color;\n"                \
    "    noperspective float coord;\n" \
    "}"

const char* const CONSTANT_VERTEX_SOURCE = G_GLSL_VERSION G_MATRICES_DECLARATION R"(
layout(location = 0) in vec3 in_position;
layout(location = 1) in vec4 in_color;
out VS_TO_FS {
    vec4 color;
} Output;
void main() {
    gl_Position = proj * (view * vec4(in_position, 1.0));
    Output.color = in_color;
}
)";

const char* const CONSTANT_FRAGMENT_SOURCE = G_GLSL_VERSION R"(
in VS_TO_FS {
    vec4 color;
} Input;
out vec4 out_color;
void main() {
    out_color = Input.color;
}
)";

const char* const LIGHTING_VERTEX_SOURCE = G_GLSL_VERSION G_MATRICES_DECLARATION R"(
layout(location = 0) in vec3 in_position;
layout(location = 1) in vec4 in_color;
layout(location = 2) in vec4 in_normal;
out VS_TO_FS {
    vec4 color;
    vec4 normal;
    vec4 position;
    flat float shading;
} Output;
void main() {
    vec4 view_pos = view * vec4(in_position, 1.0);
    gl_Position = proj * view_pos;
    Output.color = in_color;
    Output.normal = normalize(view_normal * vec4(in_normal.xyz, 0.0));
    Output.position = view_pos;
    Output.shading = in_normal.w;
}
)";

const char* const LIGHTING_FRAGMENT_SOURCE = G_GLSL_VERSION R"(
struct G_LIGHT {
    vec3 direction;
    float power;
};
layout(std140) uniform Lights {
    G_LIGHT lights[3];
    int num_lights;
};
in VS_TO_FS {
    vec4 color;
    vec4 normal;
    vec4 position;
    flat float shading;
} Input;
out vec4 out_color;
vec3 calc_light(vec3 n, G_LIGHT light) {
    vec3 half_vec = normalize(light.direction - normalize(Input.position.xyz));
    float amb_dif = light.power * max(dot(light.direction, n), 0.0);
    float spec = light.power * pow(max(dot(n, half_vec), 0.0), 64.0);
    return amb_dif * Input.color.rgb + vec3(spec);
}
// Surfaces that keep their colour map readable (g_surface_3D) carry
// 1 + amount in their normals' w, other triangles 0. The light scales the
// colour's brightness between 1 - amount (turned away) and 1 (facing the
// light) and adds a weak highlight, so that every point keeps the map's hue.
const float SURFACE_MARK = 0.5;
const float SURFACE_HIGHLIGHT = 0.25;
vec3 surface_light(vec3 n, float amount) {
    float diffuse = 0.0;
    float spec = 0.0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && i >= num_lights) break;
        vec3 half_vec = normalize(lights[i].direction - normalize(Input.position.xyz));
        diffuse += lights[i].power * max(dot(lights[i].direction, n), 0.0);
        spec += lights[i].power * pow(max(dot(n, half_vec), 0.0), 64.0);
    }
    float brightness = 1.0 - amount + amount * clamp(diffuse, 0.0, 1.0);
    return brightness * Input.color.rgb + vec3(SURFACE_HIGHLIGHT * amount * clamp(spec, 0.0, 1.0));
}
void main() {
    vec3 n = normalize(Input.normal.xyz);
    // Back faces are lit like their front, so a surface shows both sides.
    if (!gl_FrontFacing) n = -n;
    if (Input.shading > SURFACE_MARK) {
        out_color = vec4(surface_light(n, Input.shading - 1.0), Input.color.a);
        return;
    }
    vec3 sum = calc_light(n, lights[0]);
    if (num_lights >= 2) sum += calc_light(n, lights[1]);
    if (num_lights >= 3) sum += calc_light(n, lights[2]);
    out_color = vec4(sum, Input.color.a);
}
)";

const char* const MARKER_WINDOW_SIZE_VERTEX_SOURCE =
    G_GLSL_VERSION G_MATRICES_DECLARATION "out VS_TO_FS " G_MARKER_VARYINGS
                                          " Output;\n"
                                          R"(
layout(location = 0) in vec4 in_position;
layout(location = 1) in vec4 in_color;
void main() {
    vec4 view_pos = view * vec4(in_position.xyz, 1.0);
    float size = in_position.w;
    gl_Position = proj * view_pos;
    gl_PointSize = size * screen_scale;
    Output.color = in_color;
    Output.position = view_pos.xyz;
    // Half the sprite's width in eye-space units at the point's depth (a
    // scale whose y axis points down has a negative pixel_scale.y).
    Output.radius = size * gl_Position.w * abs(pixel_scale.y);
}
)";

const char* const MARKER_SCALE_RADIUS_VERTEX_SOURCE =
    G_GLSL_VERSION G_MATRICES_DECLARATION "out VS_TO_FS " G_MARKER_VARYINGS
                                          " Output;\n"
                                          R"(
layout(location = 0) in vec4 in_position;
layout(location = 1) in vec4 in_color;
void main() {
    vec4 view_pos = view * vec4(in_position.xyz, 1.0);
    float size = in_position.w;
    gl_Position = proj * view_pos;
    // As wide on screen as a sphere of radius `size` in eye-space units.
    // (abs: a scale whose y axis points down has a negative pixel_scale.y).
    gl_PointSize = size * screen_scale / (abs(pixel_scale.y) * gl_Position.w);
    Output.color = in_color;
    Output.position = view_pos.xyz;
    Output.radius = size;
}
)";

const char* const MARKER_SQUARE_FRAGMENT_SOURCE = G_GLSL_VERSION "in VS_TO_FS " G_MARKER_VARYINGS
                                                                 " Input;\n"
                                                                 R"(
out vec4 out_color;
void main() {
    out_color = Input.color;
}
)";

const char* const MARKER_DISC_FRAGMENT_SOURCE = G_GLSL_VERSION "in VS_TO_FS " G_MARKER_VARYINGS
                                                               " Input;\n"
                                                               R"(
out vec4 out_color;
void main() {
    vec2 coord = gl_PointCoord * 2.0 - 1.0;
    float discriminant = 1.0 - dot(coord, coord);
    if (discriminant <= 0.0) discard;
    out_color = Input.color;
}
)";

const char* const MARKER_SPHERE_FRAGMENT_SOURCE =
    G_GLSL_VERSION G_MATRICES_DECLARATION "in VS_TO_FS " G_MARKER_VARYINGS
                                          " Input;\n"
                                          R"(
out vec4 out_color;
void main() {
    vec2 coord = gl_PointCoord * 2.0 - 1.0;
    float discriminant = 1.0 - dot(coord, coord);
    if (discriminant <= 0.0) discard;
    vec3 normal = vec3(coord.x, coord.y, sqrt(discriminant));
    // The depth of the sphere's surface, so spheres meet each other and the
    // scene where they really intersect instead of as flat sprites.
    vec4 pos = proj * vec4(Input.position + normal * Input.radius, 1.0);
    out_color = vec4(Input.color.rgb * normal.z, Input.color.a);
    gl_FragDepth = pos.z / pos.w * 0.5 + 0.5;
}
)";

const char* const LINE_VERTEX_SOURCE =
    G_GLSL_VERSION G_MATRICES_DECLARATION "out VS_TO_GS " G_LINE_VARYINGS
                                          " Output;\n"
                                          R"(
layout(location = 0) in vec4 in_position;
layout(location = 1) in vec4 in_color;
layout(location = 2) in vec4 in_normal;
void main() {
    vec4 view_pos = view * vec4(in_position.xyz, 1.0);
    gl_Position = proj * view_pos;
    Output.color = in_color;
    Output.position = view_pos.xyz;
    // A line narrower than one drawable pixel would fall between the pixel
    // centres and vanish; it is drawn one drawable pixel wide instead.
    float width = in_position.w;
    if (width != 0.0 && abs(width) * screen_scale < 1.0) width = sign(width) / screen_scale;
    Output.half_width = width * pixel_scale;
    Output.phase = in_normal.x;
}
)";

// The quad's sides lie width/2 window units either side of the segment in
// every direction: its perpendicular is taken in window units, from the
// ends' normalised device coordinates times the viewport's half-size in
// window units. That half-size is 1 / (2 pixel_scale proj_ii), since
// pixel_scale is 1 / (extent in window units * proj_ii) for the viewport's
// projection. The offset is then proj * (half_width * r * w), whose x and y
// are (width / 2) * r / half-size * w: r in window units, back to clip space.
// A perpendicular taken in scale units instead would tilt wherever the two
// axes differ in units or direction (unequal ranges, a y axis pointing down).
// NOTE: 128 = 4 window units per stipple bit * 8 bits * 2 (the per-component
// division by pixel_scale doubles the length) * 2 (coord runs from -len to
// +len): the pattern repeats every 32 window units, anchored at the midpoint.
// A segment of a stippled polyline (g_emit_polyline) carries in its normal's
// x the pattern coordinate of its midpoint, so that the pattern runs on
// across the joints; every other segment carries 0.
const char* const LINE_GEOMETRY_SOURCE =
    G_GLSL_VERSION G_MATRICES_DECLARATION "in VS_TO_GS " G_LINE_VARYINGS
                                          " Input[2];\n"
                                          "out GS_TO_FS " G_LINE_FRAGMENT_VARYINGS
                                          " Output;\n"
                                          R"(
layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;
void emit_vertices(int id, vec2 r, float coord) {
    vec4 center = gl_in[id].gl_Position;
    vec4 offset = proj * vec4(Input[id].half_width * r * center.w, 0.0, 0.0);
    Output.color = Input[id].color;
    Output.coord = coord;
    gl_Position = center + offset;
    EmitVertex();
    Output.color = Input[id].color;
    Output.coord = coord;
    gl_Position = center - offset;
    EmitVertex();
}
void main() {
    vec2 half_size = 0.5 / abs(pixel_scale * vec2(proj[0][0], proj[1][1]));
    vec2 A = gl_in[0].gl_Position.xy / gl_in[0].gl_Position.w * half_size;
    vec2 B = gl_in[1].gl_Position.xy / gl_in[1].gl_Position.w * half_size;
    vec2 r = normalize(vec2(A.y - B.y, B.x - A.x));
    vec2 P = Input[0].position.xy / gl_in[0].gl_Position.w;
    vec2 Q = Input[1].position.xy / gl_in[1].gl_Position.w;
    float len = length((P - Q) / pixel_scale) / 128.0;
    emit_vertices(0, r, Input[0].phase - len);
    emit_vertices(1, r, Input[0].phase + len);
    EndPrimitive();
}
)";

const char* const LINE_FRAGMENT_SOURCE = G_GLSL_VERSION "in GS_TO_FS " G_LINE_FRAGMENT_VARYINGS
                                                        " Input;\n"
                                                        R"(
uniform int stipple;
out vec4 out_color;
void main() {
    int i = int(fract(Input.coord) * 8.0);
    if (((stipple >> i) & 1) == 0) discard;
    out_color = vec4(Input.color.rgb, Input.color.a);
}
)";

// ---------------------------------------------------------------------
// Coverage-smoothed programs (g_smooth_edges). Each works in drawable
// pixels: a geometry stage widens its primitive by a fringe of half a pixel
// (the filter's reach: a pixel centre farther out is not covered at all)
// and hands the fragment its position relative to the shape, whose signed
// distance sd gives the covered share of the pixel as clamp(0.5 - sd), the
// shape seen through a one-pixel box filter. A pixel's ink then integrates
// to the shape's area, so thin lines fade instead of vanishing.
// NOTE: pixels per unit of normalised device coordinates are the
// viewport's half-size in window units, 1 / (2 |pixel_scale proj_ii|),
// times screen_scale.

const char* const SMOOTH_LINE_VERTEX_SOURCE = G_GLSL_VERSION G_MATRICES_DECLARATION R"(
layout(location = 0) in vec4 in_position;
layout(location = 1) in vec4 in_color;
layout(location = 2) in vec4 in_normal;
out VS_TO_GS {
    vec4 color;
    float width;
    float phase;
    vec4 previous;
    float joined;
} Output;
void main() {
    vec4 view_pos = view * vec4(in_position.xyz, 1.0);
    gl_Position = proj * view_pos;
    Output.color = in_color;
    Output.width = abs(in_position.w) * screen_scale;
    Output.phase = in_normal.x;
    // A segment that continues a polyline carries the start of the segment
    // before it, so that it can fill the joint without drawing over it.
    Output.previous = proj * (view * vec4(in_normal.yz, in_position.z, 1.0));
    Output.joined = in_normal.w;
}
)";

// The quad reaches half a pixel beyond the stroke on every side, and at a
// joint back over the previous segment's end by the half-width, where the
// round join lies. The fragment's position travels in the segment's own
// frame: along it from its start, across it from its centre line.
const char* const SMOOTH_LINE_GEOMETRY_SOURCE = G_GLSL_VERSION G_MATRICES_DECLARATION R"(
layout(lines) in;
layout(triangle_strip, max_vertices = 4) out;
uniform int stipple;
in VS_TO_GS {
    vec4 color;
    float width;
    float phase;
    vec4 previous;
    float joined;
} Input[2];
out GS_TO_FS {
    vec4 color;
    noperspective vec2 local;
    noperspective float coord;
    flat float len;
    flat float half_width;
    flat vec3 previous;
} Output;
const float FRINGE = 0.5;
const int SOLID = 255;
void main() {
    vec2 px = 0.5 * screen_scale / abs(pixel_scale * vec2(proj[0][0], proj[1][1]));
    vec4 c0 = gl_in[0].gl_Position;
    vec4 c1 = gl_in[1].gl_Position;
    vec2 A = c0.xy / c0.w * px;
    vec2 B = c1.xy / c1.w * px;
    float len = length(B - A);
    if (!(len > 1e-6)) return;
    vec2 t = (B - A) / len;
    vec2 n = vec2(-t.y, t.x);
    float half_width = 0.5 * Input[0].width;
    vec3 previous = vec3(0.0);
    float back = FRINGE;
    if (Input[0].joined > 0.5 && stipple == SOLID) {
        vec2 P = Input[0].previous.xy / Input[0].previous.w * px;
        vec2 e = A - P;
        float lp = length(e);
        if (lp > 1e-3) {
            previous = vec3(dot(e, t) / lp, dot(e, n) / lp, lp);
            back = half_width + FRINGE;
        }
    }
    float side = half_width + FRINGE;
    // 32 window units per pattern period, anchored at the midpoint.
    float periods_per_pixel = 1.0 / (32.0 * screen_scale);
    float z0 = c0.z / c0.w;
    float z1 = c1.z / c1.w;
    float u[4] = float[4](-back, -back, len + FRINGE, len + FRINGE);
    float v[4] = float[4](side, -side, side, -side);
    for (int k = 0; k < 4; ++k) {
        vec2 q = A + t * u[k] + n * v[k];
        float z = mix(z0, z1, clamp(u[k] / len, 0.0, 1.0));
        gl_Position = vec4(q / px, z, 1.0);
        Output.color = Input[k < 2 ? 0 : 1].color;
        Output.local = vec2(u[k], v[k]);
        Output.coord = Input[0].phase + (u[k] - 0.5 * len) * periods_per_pixel;
        Output.len = len;
        Output.half_width = half_width;
        Output.previous = previous;
        EmitVertex();
    }
    EndPrimitive();
}
)";

// A joined segment owns the round join at its start minus what the
// previous segment covers: union(previous, joint, this) - previous. So
// the two add up to the union, with no gap and no pixel blended twice
// (a translucent polyline shows no darker joints).
const char* const SMOOTH_LINE_FRAGMENT_SOURCE = G_GLSL_VERSION G_MATRICES_DECLARATION R"(
uniform int stipple;
in GS_TO_FS {
    vec4 color;
    noperspective vec2 local;
    noperspective float coord;
    flat float len;
    flat float half_width;
    flat vec3 previous;
} Input;
out vec4 out_color;
const int SOLID = 255;
// Signed distance to the butt-ended stroke from (0, 0) to (len, 0).
float stroke(vec2 p, float len, float half_width) {
    vec2 q = vec2(abs(p.x - 0.5 * len) - 0.5 * len, abs(p.y) - half_width);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
}
bool drawn(int bit) {
    return ((stipple >> (bit & 7)) & 1) != 0;
}
// The share of the pixel's extent along the line that lies in a dash: the
// pattern's sections seen through the same one-pixel filter (a section is
// 4 window units, wider than the filter, so only the nearer end counts).
float dash(float coord) {
    if (stipple == SOLID) return 1.0;
    float section = 4.0 * screen_scale;
    float f = fract(coord) * 8.0;
    int i = min(int(f), 7);
    float into = (f - float(i)) * section;
    bool on = drawn(i);
    float share = on ? 1.0 : 0.0;
    float start = max(0.0, 0.5 - into);
    float end = max(0.0, 0.5 - (section - into));
    if (drawn(i + 7) != on) share += on ? -start : start;
    if (drawn(i + 1) != on) share += on ? -end : end;
    return share;
}
void main() {
    float half_width = Input.half_width;
    // Across a stroke narrower than a pixel no pixel is covered fully.
    float peak = min(1.0, 2.0 * half_width);
    float sd = stroke(Input.local, Input.len, half_width);
    float cover;
    if (Input.previous.z > 0.0) {
        vec2 d = Input.previous.xy;
        vec2 q = vec2(dot(Input.local, d) + Input.previous.z, dot(Input.local, vec2(-d.y, d.x)));
        float sd_previous = stroke(q, Input.previous.z, half_width);
        float sd_joint = length(Input.local) - half_width;
        cover = clamp(0.5 - min(min(sd, sd_joint), sd_previous), 0.0, peak) -
                clamp(0.5 - sd_previous, 0.0, peak);
    } else {
        cover = clamp(0.5 - sd, 0.0, peak);
    }
    cover *= dash(Input.coord);
    if (cover <= 0.0) discard;
    out_color = vec4(Input.color.rgb, Input.color.a * cover);
}
)";

// 2D triangles: every edge not shared with another triangle of the batch
// moves half a pixel outwards, the corners moving to where the moved edges
// meet, no further than MITER_LIMIT. The fragment gets its signed distance
// to each edge line; shared edges stay hard and exact, so the triangles of
// a mesh still tile without seams. The first corner's normal w marks its
// edge: 0 smoothed, 1 shared within the batch, 2 shared with a triangle of
// the batch drawn before, whose smoothed edge this one covers by moving
// half a pixel outwards, hard.
const char* const SMOOTH_TRIANGLE_VERTEX_SOURCE = G_GLSL_VERSION G_MATRICES_DECLARATION R"(
layout(location = 0) in vec3 in_position;
layout(location = 1) in vec4 in_color;
layout(location = 2) in vec4 in_normal;
out VS_TO_GS {
    vec4 color;
    float shared_edge;
} Output;
void main() {
    gl_Position = proj * (view * vec4(in_position, 1.0));
    Output.color = in_color;
    Output.shared_edge = in_normal.w;
}
)";

const char* const SMOOTH_TRIANGLE_GEOMETRY_SOURCE = G_GLSL_VERSION G_MATRICES_DECLARATION R"(
layout(triangles) in;
layout(triangle_strip, max_vertices = 15) out;
in VS_TO_GS {
    vec4 color;
    float shared_edge;
} Input[3];
out GS_TO_FS {
    vec4 color;
    noperspective vec3 inside;
} Output;
const float FRINGE = 0.5;
// The distance a hard edge passes on: far enough inside that its pixels
// are whole (the rasteriser cuts the triangle there).
const float HARD = 1e4;
const float COVER = 0.5;  // how far an edge covering an earlier smoothed one moves
const float MITER_LIMIT = 8.0;
vec2 p[3];           // the corners, in half pixels
// NOTE: set before corner() reads it; the initialiser only keeps Mesa's
// compiler from warning that corner() may read it unset.
vec2 normal[3] = vec2[3](vec2(0.0), vec2(0.0), vec2(0.0));  // edge i, inwards
bool smoothed[3];
vec2 q[3];           // the corners moved with their edges
vec4 moved_position[3];
// Emits corner j, moved or at its exact position.
void corner(int j, bool moved) {
    vec2 v = moved ? q[j] : p[j];
    for (int i = 0; i < 3; ++i) Output.inside[i] = smoothed[i] ? dot(normal[i], v - p[i]) : HARD;
    Output.color = Input[j].color;
    gl_Position = moved ? moved_position[j] : gl_in[j].gl_Position;
    EmitVertex();
}
void main() {
    vec2 px = 0.5 * screen_scale / abs(pixel_scale * vec2(proj[0][0], proj[1][1]));
    for (int i = 0; i < 3; ++i) p[i] = gl_in[i].gl_Position.xy / gl_in[i].gl_Position.w * px;
    vec2 e01 = p[1] - p[0];
    vec2 e02 = p[2] - p[0];
    float area = e01.x * e02.y - e01.y * e02.x;
    if (abs(area) < 1e-6) return;
    float s = sign(area);
    float offset[3];
    bool any_shared = false;
    for (int i = 0; i < 3; ++i) {
        vec2 e = p[(i + 1) % 3] - p[i];
        normal[i] = s * normalize(vec2(-e.y, e.x));
        float mark = Input[i].shared_edge;
        offset[i] = mark > 1.5 ? COVER : (mark > 0.5 ? 0.0 : FRINGE);
        smoothed[i] = mark < 0.5;
        any_shared = any_shared || offset[i] == 0.0;
    }
    for (int j = 0; j < 3; ++j) {
        // Corner j joins edge j - 1 (ending there) and edge j (starting).
        vec2 a = normal[(j + 2) % 3];
        vec2 b = normal[j];
        float ra = -offset[(j + 2) % 3];
        float rb = -offset[j];
        float det = a.x * b.y - a.y * b.x;
        vec2 delta = vec2(0.0);
        if (abs(det) > 1e-4) delta = vec2(ra * b.y - a.y * rb, a.x * rb - ra * b.x) / det;
        float reach = length(delta);
        if (reach > MITER_LIMIT) delta *= MITER_LIMIT / reach;
        q[j] = p[j] + delta;
        // An unmoved corner keeps its exact position, so that a shared edge
        // is rasterised alike by both its triangles.
        moved_position[j] = delta == vec2(0.0)
            ? gl_in[j].gl_Position
            : vec4(q[j] / px, gl_in[j].gl_Position.z / gl_in[j].gl_Position.w, 1.0);
    }
    if (!any_shared) {
        for (int j = 0; j < 3; ++j) corner(j, true);
        EndPrimitive();
        return;
    }
    // A corner moved along a shared edge lands on that edge's line at a
    // point the neighbour does not share, and the rasteriser would then cut
    // the two slightly differently, leaving or doubling pixels along it.
    // So the triangle itself keeps its exact corners, and each moved edge
    // adds the band between its place and its moved place.
    for (int j = 0; j < 3; ++j) corner(j, false);
    EndPrimitive();
    for (int i = 0; i < 3; ++i) {
        if (offset[i] == 0.0) continue;
        int k = (i + 1) % 3;
        corner(i, false);
        corner(i, true);
        corner(k, false);
        corner(k, true);
        EndPrimitive();
    }
}
)";

const char* const SMOOTH_TRIANGLE_FRAGMENT_SOURCE = G_GLSL_VERSION R"(
in GS_TO_FS {
    vec4 color;
    noperspective vec3 inside;
} Input;
out vec4 out_color;
void main() {
    vec3 edge = clamp(0.5 + Input.inside, 0.0, 1.0);
    float cover = edge.x * edge.y * edge.z;
    if (cover <= 0.0) discard;
    out_color = vec4(Input.color.rgb, Input.color.a * cover);
}
)";

// Markers of every shape but the sphere, as signed-distance shapes in one
// point sprite each: smoothed or hard, with or without an outline. The
// sprite is centred on the marker's exact position, so smoothed markers
// sit at sub-pixel positions.
const char* const MARKER_SHAPE_VERTEX_SOURCE = G_GLSL_VERSION G_MATRICES_DECLARATION R"(
layout(location = 0) in vec4 in_position;
layout(location = 1) in vec4 in_color;
uniform int size_type;
uniform int smooth_edges;
uniform float edge_width;
out VS_TO_FS {
    vec4 color;
    flat float radius;
    flat float sprite;
} Output;
const float FRINGE = 0.5;
void main() {
    vec4 view_pos = view * vec4(in_position.xyz, 1.0);
    gl_Position = proj * view_pos;
    float size = in_position.w;
    // size type 0: the full width in window units; 1: a radius in eye-space
    // units, as wide as a sphere of that radius.
    float width = size_type == 0 ? size * screen_scale
                                 : size * screen_scale / (abs(pixel_scale.y) * gl_Position.w);
    float sprite = width + max(edge_width, 0.0) * screen_scale;
    if (smooth_edges != 0) sprite += 2.0 * FRINGE;
    gl_PointSize = sprite;
    Output.color = in_color;
    Output.radius = 0.5 * width;
    Output.sprite = sprite;
}
)";

// Compiled once per shape with SHAPE defined to its marker type, so that a
// marker's fragments run only its own shape's distance.
const char* const MARKER_SHAPE_FRAGMENT_BODY = G_MATRICES_DECLARATION R"(
uniform int smooth_edges;
uniform float edge_width;
uniform vec4 edge_color;
in VS_TO_FS {
    vec4 color;
    flat float radius;
    flat float sprite;
} Input;
out vec4 out_color;
const float INNER_STAR = 0.381966;  // inner to outer radius of a regular star
float box(vec2 p, vec2 half_size) {
    vec2 q = abs(p) - half_size;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0);
}
// Signed distance to a closed polygon; inside by the even-odd rule.
float polygon(vec2 p, vec2 v[10], int n) {
    float d = 1e20;
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i, ++i) {
        vec2 e = v[i] - v[j];
        vec2 w = p - v[j];
        vec2 b = w - e * clamp(dot(w, e) / dot(e, e), 0.0, 1.0);
        d = min(d, dot(b, b));
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -sqrt(d) : sqrt(d);
}
// Drawable pixels from the centre, y down; r is half the marker's width.
float shape_distance(vec2 p, float r) {
#if SHAPE == 0
    return box(p, vec2(r));
#elif SHAPE == 3 || SHAPE == 4
    vec2 v[10];
    float up = SHAPE == 3 ? 1.0 : -1.0;
    v[0] = vec2(0.0, -r * up);
    v[1] = vec2(r, r * up);
    v[2] = vec2(-r, r * up);
    return polygon(p, v, 3);
#elif SHAPE == 5
    return (abs(p.x) + abs(p.y) - r) * 0.70710678;
#elif SHAPE == 6 || SHAPE == 7
#if SHAPE == 7
    p = vec2(p.x + p.y, p.y - p.x) * 0.70710678;
#endif
    float arm = r / 3.0;
    return min(box(p, vec2(r, arm)), box(p, vec2(arm, r)));
#elif SHAPE == 8
    vec2 v[10];
    for (int k = 0; k < 10; ++k) {
        float angle = 3.14159265 * float(k) / 5.0;
        float reach = (k % 2 == 0) ? r : r * INNER_STAR;
        v[k] = reach * vec2(sin(angle), -cos(angle));
    }
    return polygon(p, v, 10);
#else
    return length(p) - r;
#endif
}
void main() {
    vec2 p = (gl_PointCoord - 0.5) * Input.sprite;
    float sd = shape_distance(p, Input.radius);
    float half_edge = 0.5 * max(edge_width, 0.0) * screen_scale;
    float outer;
    float inner;
    if (smooth_edges != 0) {
        outer = clamp(0.5 - (sd - half_edge), 0.0, 1.0);
        inner = clamp(0.5 - (sd + half_edge), 0.0, 1.0);
    } else {
        outer = sd - half_edge < 0.0 ? 1.0 : 0.0;
        inner = sd + half_edge < 0.0 ? 1.0 : 0.0;
    }
    if (outer <= 0.0) discard;
    vec4 color = half_edge > 0.0 ? mix(edge_color, Input.color, inner / outer) : Input.color;
    out_color = vec4(color.rgb, color.a * outer);
}
)";

const char* const TEXT_VERTEX_SOURCE = G_GLSL_VERSION R"(
layout(location = 0) in vec2 in_position;
out vec2 vary_texcoord;
void main() {
    gl_Position = vec4(in_position.xy, 0.0, 1.0);
    // The top of the quad samples texture row 0, the glyph's top row.
    vary_texcoord = in_position * vec2(0.5, -0.5) + 0.5;
}
)";

const char* const TEXT_FRAGMENT_SOURCE = G_GLSL_VERSION R"(
uniform sampler2D tex;
uniform vec4 color;
in vec2 vary_texcoord;
out vec4 out_color;
void main() {
    out_color = vec4(color.rgb, color.a * texture(tex, vary_texcoord).r);
}
)";

#undef G_GLSL_VERSION
#undef G_MATRICES_DECLARATION
#undef G_MARKER_VARYINGS
#undef G_LINE_VARYINGS
#undef G_LINE_FRAGMENT_VARYINGS

}  // namespace

// ======================================================================
// Module state
// ======================================================================

uint32_t g_constant_program;
uint32_t g_lighting_program;
uint32_t g_marker_programs[6];
uint32_t g_line_program;
uint32_t g_texture_program;
uint32_t g_current_program;
int32_t g_line_stipple_location;
int32_t g_texture_sampler_location;
int32_t g_texture_color_location;
uint32_t g_uniforms[2];
uint32_t g_smooth_line_program;
uint32_t g_smooth_triangle_program;
uint32_t g_marker_shape_programs[sketra::G_MARKER_TYPE_COUNT];
int32_t g_smooth_line_stipple_location;
G_MARKER_SHAPE_UNIFORMS g_marker_shape_uniforms[sketra::G_MARKER_TYPE_COUNT];

// ======================================================================
// Helpers
// ======================================================================

namespace {

constexpr int MARKER_SIZE_TYPE_COUNT = 2;  // window-unit size, scale-unit radius
constexpr int UNIFORM_BUFFER_COUNT = 2;
static_assert(sizeof(g_marker_programs) / sizeof(g_marker_programs[0]) ==
                  G_CLASSIC_MARKER_TYPE_COUNT * MARKER_SIZE_TYPE_COUNT,
              "one marker program per size type and marker type");
static_assert(sizeof(g_uniforms) / sizeof(g_uniforms[0]) == UNIFORM_BUFFER_COUNT,
              "one uniform buffer per block");

const char* const MATRICES_BLOCK_NAME = "Matrices";
const char* const LIGHTS_BLOCK_NAME = "Lights";
const char* const COMPILE_FAILED_MESSAGE = "Compile Failed.";
const char* const LINK_FAILED_MESSAGE = "Link Failed.";

using G_GET_INT = void (*)(GLuint, GLenum, GLint*);
using G_GET_LOG = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

// Shared by the compile and the link report: prints the object's log (when
// it has one) and then, when the status is false, the failure line. An empty
// log means success on this path, so the status is not even queried.
void report_log(GLuint object, G_GET_INT get_int, G_GET_LOG get_log, GLenum status_parameter,
                const char* failure_message) {
    GLint length = 0;
    get_int(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return;
    char* log = static_cast<char*>(std::malloc(static_cast<size_t>(length)));
    if (log == nullptr) {
        g_fail_out_of_memory();
    }
    log[0] = '\0';
    get_log(object, length, nullptr, log);
    g_info_f("%s\n", log);
    std::free(log);
    GLint status = GL_FALSE;
    get_int(object, status_parameter, &status);
    if (status == GL_FALSE) g_message(failure_message);
}

void get_shader_iv(GLuint shader, GLenum parameter, GLint* value) {
    glGetShaderiv(shader, parameter, value);
}
void get_shader_log(GLuint shader, GLsizei size, GLsizei* length, GLchar* log) {
    glGetShaderInfoLog(shader, size, length, log);
}
void get_program_iv(GLuint program, GLenum parameter, GLint* value) {
    glGetProgramiv(program, parameter, value);
}
void get_program_log(GLuint program, GLsizei size, GLsizei* length, GLchar* log) {
    glGetProgramInfoLog(program, size, length, log);
}

// A program of a vertex, a geometry and a fragment stage, its "Matrices"
// block at binding point 0.
GLuint create_program_with_geometry(const char* vertex_source, const char* geometry_source,
                                    const char* fragment_source) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, g_create_shader(GL_VERTEX_SHADER, vertex_source));
    glAttachShader(program, g_create_shader(GL_GEOMETRY_SHADER, geometry_source));
    glAttachShader(program, g_create_shader(GL_FRAGMENT_SHADER, fragment_source));
    g_link_program(program);
    g_bind_uniform_block(program, MATRICES_BLOCK_NAME, G_MATRICES_BINDING);
    return program;
}

}  // namespace

// ======================================================================
// Start-up
// ======================================================================

void g_shader_program_init() {
    // Binding creates the buffer object; it holds no data until the first
    // g_update_uniform for its index.
    glGenBuffers(UNIFORM_BUFFER_COUNT, g_uniforms);
    glBindBuffer(GL_UNIFORM_BUFFER, g_uniforms[G_MATRICES_BINDING]);

    g_constant_program = g_create_program(CONSTANT_VERTEX_SOURCE, CONSTANT_FRAGMENT_SOURCE);
    g_bind_uniform_block(g_constant_program, MATRICES_BLOCK_NAME, G_MATRICES_BINDING);

    g_lighting_program = g_create_program(LIGHTING_VERTEX_SOURCE, LIGHTING_FRAGMENT_SOURCE);
    g_bind_uniform_block(g_lighting_program, MATRICES_BLOCK_NAME, G_MATRICES_BINDING);

    const GLuint marker_vertex[MARKER_SIZE_TYPE_COUNT] = {
        g_create_shader(GL_VERTEX_SHADER, MARKER_WINDOW_SIZE_VERTEX_SOURCE),
        g_create_shader(GL_VERTEX_SHADER, MARKER_SCALE_RADIUS_VERTEX_SOURCE),
    };
    const GLuint marker_fragment[G_CLASSIC_MARKER_TYPE_COUNT] = {
        g_create_shader(GL_FRAGMENT_SHADER, MARKER_SQUARE_FRAGMENT_SOURCE),
        g_create_shader(GL_FRAGMENT_SHADER, MARKER_DISC_FRAGMENT_SOURCE),
        g_create_shader(GL_FRAGMENT_SHADER, MARKER_SPHERE_FRAGMENT_SOURCE),
    };
    for (int size_type = 0; size_type < MARKER_SIZE_TYPE_COUNT; ++size_type) {
        for (int marker_type = 0; marker_type < G_CLASSIC_MARKER_TYPE_COUNT; ++marker_type) {
            const GLuint program = glCreateProgram();
            glAttachShader(program, marker_vertex[size_type]);
            glAttachShader(program, marker_fragment[marker_type]);
            g_link_program(program);
            g_marker_programs[size_type * G_CLASSIC_MARKER_TYPE_COUNT + marker_type] = program;
            g_bind_uniform_block(program, MATRICES_BLOCK_NAME, G_MATRICES_BINDING);
        }
    }

    g_line_program = glCreateProgram();
    glAttachShader(g_line_program, g_create_shader(GL_VERTEX_SHADER, LINE_VERTEX_SOURCE));
    glAttachShader(g_line_program, g_create_shader(GL_GEOMETRY_SHADER, LINE_GEOMETRY_SOURCE));
    glAttachShader(g_line_program, g_create_shader(GL_FRAGMENT_SHADER, LINE_FRAGMENT_SOURCE));
    g_link_program(g_line_program);
    g_bind_uniform_block(g_line_program, MATRICES_BLOCK_NAME, G_MATRICES_BINDING);
    g_line_stipple_location = glGetUniformLocation(g_line_program, "stipple");

    glBindBuffer(GL_UNIFORM_BUFFER, g_uniforms[G_LIGHTS_BINDING]);
    g_bind_uniform_block(g_lighting_program, LIGHTS_BLOCK_NAME, G_LIGHTS_BINDING);

    g_texture_program = g_create_program(TEXT_VERTEX_SOURCE, TEXT_FRAGMENT_SOURCE);
    g_texture_sampler_location = glGetUniformLocation(g_texture_program, "tex");
    g_texture_color_location = glGetUniformLocation(g_texture_program, "color");

    g_smooth_line_program = create_program_with_geometry(
        SMOOTH_LINE_VERTEX_SOURCE, SMOOTH_LINE_GEOMETRY_SOURCE, SMOOTH_LINE_FRAGMENT_SOURCE);
    g_smooth_line_stipple_location = glGetUniformLocation(g_smooth_line_program, "stipple");
    g_smooth_triangle_program =
        create_program_with_geometry(SMOOTH_TRIANGLE_VERTEX_SOURCE, SMOOTH_TRIANGLE_GEOMETRY_SOURCE,
                                     SMOOTH_TRIANGLE_FRAGMENT_SOURCE);
    const GLuint shape_vertex = g_create_shader(GL_VERTEX_SHADER, MARKER_SHAPE_VERTEX_SOURCE);
    for (int shape = 0; shape < sketra::G_MARKER_TYPE_COUNT; ++shape) {
        const std::string source = std::string("#version 330 core\n#define SHAPE ") +
                                   std::to_string(shape) + "\n" + MARKER_SHAPE_FRAGMENT_BODY;
        const GLuint program =
            g_create_program(shape_vertex, g_create_shader(GL_FRAGMENT_SHADER, source.c_str()));
        g_bind_uniform_block(program, MATRICES_BLOCK_NAME, G_MATRICES_BINDING);
        g_marker_shape_programs[shape] = program;
        G_MARKER_SHAPE_UNIFORMS& u = g_marker_shape_uniforms[shape];
        u.size_type = glGetUniformLocation(program, "size_type");
        u.smooth_edges = glGetUniformLocation(program, "smooth_edges");
        u.edge_width = glGetUniformLocation(program, "edge_width");
        u.edge_color = glGetUniformLocation(program, "edge_color");
    }
}

// ======================================================================
// Run-time services and compile/link helpers
// ======================================================================

void g_use_program(GLuint program) {
    if (program == g_current_program) return;
    glUseProgram(program);
    g_current_program = program;
}

void g_update_uniform(unsigned index, int size, const void* data) {
    glBindBufferBase(GL_UNIFORM_BUFFER, index, g_uniforms[index]);
    glBufferData(GL_UNIFORM_BUFFER, size, data, GL_DYNAMIC_DRAW);
}

GLuint g_create_shader(GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    g_check_shader_compile_status(shader);
    return shader;
}

void g_check_shader_compile_status(GLuint shader) {
    report_log(shader, get_shader_iv, get_shader_log, GL_COMPILE_STATUS, COMPILE_FAILED_MESSAGE);
}

void g_link_program(GLuint program) {
    glLinkProgram(program);
    report_log(program, get_program_iv, get_program_log, GL_LINK_STATUS, LINK_FAILED_MESSAGE);
}

GLuint g_create_program(const char* vertex_source, const char* fragment_source) {
    const GLuint vertex_shader = g_create_shader(GL_VERTEX_SHADER, vertex_source);
    const GLuint fragment_shader = g_create_shader(GL_FRAGMENT_SHADER, fragment_source);
    return g_create_program(vertex_shader, fragment_shader);
}

GLuint g_create_program(GLuint vertex_shader, GLuint fragment_shader) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex_shader);
    glAttachShader(program, fragment_shader);
    g_link_program(program);
    return program;
}

void g_bind_uniform_block(GLuint program, const char* block_name, GLuint binding) {
    const GLuint block_index = glGetUniformBlockIndex(program, block_name);
    glUniformBlockBinding(program, block_index, binding);
}

GLint g_get_shader_int(GLuint shader, GLenum parameter) {
    GLint value = 0;
    glGetShaderiv(shader, parameter, &value);
    return value;
}

GLint g_get_program_info(GLuint program, GLenum parameter) {
    GLint value = 0;
    glGetProgramiv(program, parameter, &value);
    return value;
}
