// SKETRA: a 2D/3D scientific plotting library on SDL2, OpenGL 3.3 core and
// FreeType.
//
// This is the one public header. It declares the shared types, the module
// globals that applications and tests may read, and the flat `g_` API:
//
//   lifecycle and window   g_enable_highdpi .. g_quit          (g_init, g_cls_finish,
//   g_sdl_wrapper) input                  g_key_state, g_input_state          (g_input) scales
//   g_def_scale_2D/3D, g_sel_scale ...  (g_scale) attributes, presets    g_area_*, g_line_*,
//   g_marker_*      (g_area, g_line, g_marker) primitives             markers, pen, triangles,
//   frame      (g_move_plot, g_triangle) lights                 g_init_light*, g_disable_light
//   (g_light) text                   g_text_*                            (g_text)
//
// Every call belongs to the thread that called g_init_core. Coordinates given
// as separate numbers are doubles and are rounded to float on entry; colours,
// widths and sizes are floats.
#pragma once

#include <cstdarg>
#include <cstdint>

// ======================================================================
// Capacities
// ======================================================================

constexpr int G_SCALE_COUNT = 128;     // numbered scales 0..127
constexpr int G_PRESET_COUNT = 128;    // preset slots 0..127 of every table
constexpr int G_KEY_CODE_COUNT = 128;  // key codes 0..127
constexpr int G_LIGHT_COUNT = 3;       // directional lights 0..2
constexpr int G_LINE_TYPE_COUNT = 9;   // stipple patterns 0..8

// ======================================================================
// Shared types
// ======================================================================

struct G_VECTOR {
    float x, y, z;
};

struct G_COLOR {
    float r, g, b, a;
};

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

enum G_INPUT_STATE {
    G_NONE = 0,  // up, and not released since the last poll
    G_DOWN = 1,  // pressed since the last poll
    G_UP = 2,    // released since the last poll
    G_HOLD = 3,  // down, and already down at the last poll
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
};

// ======================================================================
// Lifecycle and frame cycle
// ======================================================================

extern int g_enable_transparent;
extern int TEMPORARY_TRIANGLE_BUFFER_SIZE;
extern int TRIANGLE_BUFFER_SIZE;

void g_init(const char* title, int width, int height);
void g_init_core(const char* title, int width, int height, int x, int y, int transparent, float r,
                 float g, float b, int temporary_triangle_buffer_size, int triangle_buffer_size);
void g_scr_color(float r, float g, float b);
void g_cls();
void g_finish();

// ======================================================================
// Window, display metrics and event pump
// ======================================================================

extern int g_window_width;  // window size in window units, fixed at start-up
extern int g_window_height;
extern int sketra_width;  // drawable size in pixels, updated on resize
extern int sketra_height;
extern float g_screen_scale_factor;  // drawable pixels per window unit
extern float g_retina_scale_factor;  // the same ratio at start-up; never updated
extern bool g_highdpi_enabled;
extern int g_antialiasing_level;

void g_enable_highdpi();
void g_set_antialiasing(int level);
void g_update_drawable_size();
void g_swap_buffers();
[[noreturn]] void g_quit();
void g_poll_events();
void g_sleep(double seconds);

// ======================================================================
// Keyboard and mouse state
// ======================================================================

// The name of each key code ("Left Click", "A", "F1", ...); read-only.
extern const char* const g_key_code_string[G_KEY_CODE_COUNT];

G_INPUT_STATE g_key_state(int key);
G_INPUT_STATE g_input_state(int key, int* x, int* y);
void g_keyboard_func(int key, G_INPUT_STATE state);
void g_mouse_func(int key, G_INPUT_STATE state, int x, int y);
// Advances every key state by one poll (G_DOWN/G_HOLD -> G_HOLD, G_UP/G_NONE
// -> G_NONE); g_poll_events calls it first. Its name carries no prefix but
// is the library's own.
void update_input_key_state();

// ======================================================================
// Scales
// ======================================================================

extern G_SCALE sketra_inner_scale[G_SCALE_COUNT];
extern int g_current_scale_id;
extern G_SCALE* g_current_scale_ptr;
extern int g_clipping_enabled;

void g_def_scale_2D(int id, double x_0, double x_1, double y_0, double y_1, double x_pos,
                    double y_pos, double width, double height);
void g_sel_scale(int id);
void g_clipping(int flag);

void g_def_scale_3D(int id, double x_0, double x_1, double y_0, double y_1, double z_0, double z_1,
                    double x_0_f, double x_1_f, double y_0_f, double y_1_f, double z_0_f,
                    double z_1_f, double x_pos, double y_pos, double width, double height);
void g_def_scale_3D_fix(int id, double x_0, double x_1, double y_0, double y_1, double z_0,
                        double z_1, double x_pos, double y_pos, double width, double height);
void g_vision(int id, double eye_x, double eye_y, double eye_z, double up_x, double up_y,
              double up_z, double zoom);

// ======================================================================
// Shader programs and vertex batches (read-only for applications)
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
// Drawing attributes and presets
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

void g_area_color(float r, float g, float b, float a);
void g_area_color_s(G_COLOR color);
void g_def_area(int id, float r, float g, float b, float a);
void g_sel_area(int id);

void g_line_color(float r, float g, float b, float a);
void g_line_color_s(G_COLOR color);
void g_line_width(float width);
void g_line_type(int type);
void g_def_line(int id, float r, float g, float b, float a, float width, int type);
void g_sel_line(int id);

void g_marker_color(float r, float g, float b, float a);
void g_marker_color_s(G_COLOR color);
void g_marker_size(float size);
void g_marker_radius(float radius);
void g_marker_type(int type);
void g_def_marker(int id, float r, float g, float b, float a, float size, int type);
void g_sel_marker(int id);

// ======================================================================
// Markers, pen polylines, 2D triangles and the scale frame
// ======================================================================

void g_marker_2D(double x, double y);
void g_marker_3D(double x, double y, double z);
void g_marker_s(G_VECTOR p);

void g_move_2D(double x, double y);
void g_move_3D(double x, double y, double z);
void g_move_s(G_VECTOR p);
void g_plot_2D(double x, double y);
void g_plot_3D(double x, double y, double z);
void g_plot_s(G_VECTOR p);

void g_triangle_2D(int wire, int fill, double x0, double y0, double x1, double y1, double x2,
                   double y2);
void g_triangle_2D_s(int wire, int fill, G_VECTOR p0, G_VECTOR p1, G_VECTOR p2);

void g_boundary();

// ======================================================================
// 3D triangles
// ======================================================================

void g_triangle_3D(int wire, int fill, double x0, double y0, double z0, double x1, double y1,
                   double z1, double x2, double y2, double z2);
void g_triangle_3D_s(int wire, int fill, G_VECTOR p0, G_VECTOR p1, G_VECTOR p2);
void g_triangle_3D_core(int level, int wire, int fill, double x0, double y0, double z0, double x1,
                        double y1, double z1, double x2, double y2, double z2);
void g_triangle_3D_core_s(int level, int wire, int fill, G_VECTOR p0, G_VECTOR p1, G_VECTOR p2);
void g_triangle_3D_smooth(int wire, int fill, double x0, double y0, double z0, double x1, double y1,
                          double z1, double x2, double y2, double z2, double nx0, double ny0,
                          double nz0, double nx1, double ny1, double nz1, double nx2, double ny2,
                          double nz2);
void g_triangle_3D_smooth_s(int wire, int fill, G_VECTOR p0, G_VECTOR p1, G_VECTOR p2, G_VECTOR N0,
                            G_VECTOR N1, G_VECTOR N2);
void g_triangle_3D_smooth_core(int level, int wire, int fill, double x0, double y0, double z0,
                               double x1, double y1, double z1, double x2, double y2, double z2,
                               double nx0, double ny0, double nz0, double nx1, double ny1,
                               double nz1, double nx2, double ny2, double nz2);
void g_triangle_3D_smooth_core_s(int level, int wire, int fill, G_VECTOR p0, G_VECTOR p1,
                                 G_VECTOR p2, G_VECTOR N0, G_VECTOR N1, G_VECTOR N2);

// Lower-level entry points of the triangle module.
void g_triangle_3D_smooth_worker(int level, G_VECTOR p0, G_VECTOR p1, G_VECTOR p2, G_VECTOR N0,
                                 G_VECTOR N1, G_VECTOR N2);
void g_triangle_3D_flat_worker(int level, G_VECTOR p0, G_VECTOR p1, G_VECTOR p2);
void g_triangle_3D_wire_worker(G_VECTOR p0, G_VECTOR p1, G_VECTOR p2);
void g_set_triangle(const G_TRIANGLE* triangle);
void g_triangle_terminal(const G_TRIANGLE* triangle);

// ======================================================================
// Lights
// ======================================================================

void g_init_light_core(int id, float x, float y, float z, float power);
void g_init_light(int id, float x, float y, float z);
void g_disable_light(int id);

// ======================================================================
// Text
// ======================================================================

extern G_COLOR g_current_text_color;
extern float g_current_text_size;
extern G_DEF_TEXT sketra_g_def_text[G_PRESET_COUNT];

void g_text_font_core(const char* path);
void g_text_size(float size);
void g_text_color(float r, float g, float b, float a);
void g_text_color_s(G_COLOR color);
void g_text_standard(double x, double y, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void g_text_2D_virtual(double x, double y, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void g_text_3D_virtual(double x, double y, double z, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void g_text_standard_v(double x, double y, const char* format, va_list args);
void g_text_3D_virtual_v(double x, double y, double z, const char* format, va_list args);
void g_def_text(int id, float r, float g, float b, float a, float size);
void g_def_text_core(int id, const char* font, float r, float g, float b, float a, float size);
// Makes slot `id` current. A slot's font file is loaded at its first
// selection and the face kept by path: later selections read no file.
// g_text_font_core always loads the file it is given.
void g_sel_text(int id);

// ======================================================================
// Saving frames, recording movies and running without a display
// ======================================================================
//
// These calls only look at what g_finish presents; a program that does not
// call them draws exactly as before.
//
// g_save_frame(pattern): the frame now being drawn is written as an 8-bit
// RGB PNG file when g_finish presents it (after every batch and the
// translucent triangles are drawn, before the swap), at the drawable's full
// pixel size. In the pattern, one "%d" or "%0Nd" (N = 1..9, zero-padded)
// stands for g_frame_number and "%%" for a percent sign; any other '%' makes
// the pattern invalid (a message, no file). A later call in the same frame
// replaces the request; a null pattern cancels it. A file that cannot be
// written gives one line on standard output and the frame is presented all
// the same. Only the named file is written; it is replaced if it exists.
//
// g_start_movie(path, frames_per_second): from this frame on, every frame
// g_finish presents goes to an ffmpeg process that encodes the movie `path`
// (its format follows the file name's extension, e.g. ".mp4"; an existing
// file is replaced). The movie keeps the drawable size of this call, anchored
// at the top-left corner should the window be resized. Needs g_init(_core)
// and ffmpeg on PATH (else one line, and the program goes on without a
// movie). g_stop_movie ends the movie and waits until ffmpeg has finished
// the file; g_quit and a normal end of the process (exit, a return from
// main) do the same.
//
// SKETRA_HEADLESS=1 in the environment makes g_init(_core) open its window
// and OpenGL 3.3 core context on SDL's offscreen driver: no display or X
// server is needed, drawing, saving and recording work as in a window, and
// no input events arrive.

// The number of the frame now being drawn: 0 until the first g_finish, then
// one more after each.
extern int64_t g_frame_number;

void g_save_frame(const char* pattern);
void g_start_movie(const char* path, int frames_per_second);
void g_stop_movie();
