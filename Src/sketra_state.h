// SKETRA's state: what the library's modules keep between calls (window
// metrics, scale tables, shader programs, vertex batches, current
// attributes, preset tables), the GPU vertex format and the triangle
// workers. sketra.h includes this header at its end, so programs written
// against these names keep compiling and linking; it is the library's state,
// not its interface: a program needs only the calls of sketra.h, and what
// is here is read-only for it unless a line says otherwise.
#pragma once

#include "sketra.h"

// ======================================================================
// The GPU vertex, the batches and the scale tables
// ======================================================================

// One vertex; also the GPU vertex format (attributes at offsets 0, 16, 32).
struct G_VERTEX {
    G_VECTOR position;
    float size;  // points: marker size; lines: line width; triangles: 1 or 0
    G_COLOR color;
    float normal[4];
};
static_assert(sizeof(G_VERTEX) == 48, "G_VERTEX is the 48-byte GPU vertex");

struct G_TRIANGLE {
    G_VERTEX vertex[3];
};
static_assert(sizeof(G_TRIANGLE) == 144, "G_TRIANGLE is three vertices");

enum class G_PRIMITIVE_MODE : int32_t {
    POINTS = 0,
    LINES = 1,
    TRIANGLES = 2,
    UNDEFINED = -1,
};

// One vertex batch: CPU storage, its GL buffer and array, and its program.
struct G_VERTEX_BUFFER {
    G_VERTEX* buffer;
    uint32_t capacity;
    uint32_t length;
    uint32_t vao;
    uint32_t vbo;
    uint32_t program;
    G_PRIMITIVE_MODE mode;

    void init();
    void flush();
};

// A rectangle: in window units from the top-left corner for a scale's
// screen; in drawable pixels from the bottom-left corner for viewports.
struct G_SCREEN {
    int32_t x, y, width, height;
};

// A scale's matrices, column-major (row i, column j at index 4*j + i); the
// first 192 bytes of the "Matrices" uniform block.
struct G_CAMERA {
    float proj[16];
    float view[16];
    float view_normal[16];

    void select(float width, float height);
};

struct G_SCALE {
    G_SCREEN screen;
    G_CAMERA camera;
    bool is_3D;
    bool is_mirrored;

    void select();
    G_SCREEN viewport();
};

// A 3D scale's definition, kept so that g_vision can move its camera.
struct G_DEF_SCALE {
    G_VECTOR data_min, data_max;
    G_VECTOR frame_min, frame_max;
    G_VECTOR eye;
    G_VECTOR up;
    double zoom;
    double x_pos, y_pos, width, height;
};

// Preset slots of the attribute and text tables.
struct G_DEF_LINE {
    G_COLOR color;
    float width;
    int32_t type;  // line type number 0..8 (not the pattern)
};

struct G_DEF_MARKER {
    G_COLOR color;
    float size;
    int32_t type;  // marker type 0..2
};

struct G_DEF_TEXT {
    G_COLOR color;
    char* font;  // the library's own copy of the font path, or null
    float size;
    float angle;  // text angle in degrees, counterclockwise
};

// ======================================================================
// Start-up settings and window metrics (g_init, g_sdl_wrapper)
// ======================================================================

extern int g_enable_transparent;  // translucent triangles sorted at g_finish
extern int TEMPORARY_TRIANGLE_BUFFER_SIZE;
extern int TRIANGLE_BUFFER_SIZE;

extern int g_window_width;  // window size in window units, fixed at start-up
extern int g_window_height;
extern int sketra_width;  // drawable size in pixels, updated on resize
extern int sketra_height;
extern float g_screen_scale_factor;  // drawable pixels per window unit
extern float g_retina_scale_factor;  // the same ratio at start-up; never updated
extern bool g_highdpi_enabled;
extern int g_antialiasing_level;  // lowered at start-up to the highest level the display offers

// ======================================================================
// Scales (g_scale)
// ======================================================================

extern G_SCALE sketra_inner_scale[G_SCALE_COUNT];
extern int g_current_scale_id;
extern G_SCALE* g_current_scale_ptr;
extern int g_clipping_enabled;

// ======================================================================
// Shader programs and vertex batches (g_shader_program, g_vertex_buffer)
// ======================================================================

extern uint32_t g_constant_program;
extern uint32_t g_lighting_program;
extern uint32_t g_marker_programs[6];  // index = size type * 3 + marker type
extern uint32_t g_line_program;
extern uint32_t g_texture_program;
extern uint32_t g_current_program;
extern int32_t g_line_stipple_location;
extern int32_t g_texture_sampler_location;
extern int32_t g_texture_color_location;
extern uint32_t g_uniforms[2];  // [0] "Matrices" (binding 0), [1] "Lights" (binding 1)

extern G_VERTEX_BUFFER g_vertex_buffer_points;
extern G_VERTEX_BUFFER g_vertex_buffer_lines;
extern G_VERTEX_BUFFER g_vertex_buffer_triangles;
extern G_PRIMITIVE_MODE g_primitive_mode;
extern uint32_t g_current_2d_depth;

// ======================================================================
// Current attributes (kept by g_vertex_buffer, set by g_area, g_line and
// g_marker) and preset tables (g_area, g_line, g_marker, g_text)
// ======================================================================

extern G_COLOR g_current_area_color;
extern G_COLOR g_current_line_color;
extern float g_current_line_size;
extern int32_t g_current_line_stipple;
extern G_COLOR g_current_marker_color;
extern float g_current_marker_size;
extern int32_t g_current_marker_type;
extern int32_t g_current_marker_size_type;

extern const int32_t g_stipple_type[G_LINE_TYPE_COUNT];
extern G_COLOR sketra_g_def_area[G_PRESET_COUNT];
extern G_DEF_LINE sketra_g_def_line[G_PRESET_COUNT];
extern G_DEF_MARKER sketra_g_def_marker[G_PRESET_COUNT];

extern G_COLOR g_current_text_color;
extern float g_current_text_size;
extern float g_current_text_angle;
extern G_DEF_TEXT sketra_g_def_text[G_PRESET_COUNT];

// ======================================================================
// Triangle workers (g_triangle, g_triangle_buffer)
// ======================================================================

// The steps beneath the 3D triangle calls: subdivision `level` times, flat
// and wire forms, and the routing of a finished record (g_set_triangle:
// into the sorted buffer with transparency on, else g_triangle_terminal,
// into the triangle batch).
void g_triangle_3D_smooth_worker(int level, G_VECTOR p0, G_VECTOR p1, G_VECTOR p2, G_VECTOR N0,
                                 G_VECTOR N1, G_VECTOR N2);
void g_triangle_3D_flat_worker(int level, G_VECTOR p0, G_VECTOR p1, G_VECTOR p2);
void g_triangle_3D_wire_worker(G_VECTOR p0, G_VECTOR p1, G_VECTOR p2);
void g_set_triangle(const G_TRIANGLE* triangle);
void g_triangle_terminal(const G_TRIANGLE* triangle);
