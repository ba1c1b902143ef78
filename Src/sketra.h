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
    float angle;  // text angle in degrees, counterclockwise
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

// Turned and measured text.
//
// g_text_angle(degrees): every later text call (g_text_standard and the
// virtual forms) turns its text counterclockwise by this angle about the
// start of its baseline (90: reading upwards). 0 at start-up; g_def_text and
// g_def_text_core keep the current angle in the preset and g_sel_text
// selects it again. Turned glyphs larger than 256 drawable pixels are not
// drawn.
//
// g_text_measure(format, ...): the extent of the formatted text, unturned,
// for the current font and size, in window units: its advance width (where
// the pen ends) and its ink's ascent above and descent below the baseline
// (0, 0, 0 without a font). Draws nothing.
struct G_TEXT_EXTENT {
    float width;
    float ascent;
    float descent;
};

extern float g_current_text_angle;

void g_text_angle(float degrees);
G_TEXT_EXTENT g_text_measure(const char* format, ...) __attribute__((format(printf, 1, 2)));
G_TEXT_EXTENT g_text_measure_v(const char* format, va_list args);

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

// ======================================================================
// Pointer, wheel and navigation
// ======================================================================
//
// Polled like the key states; a program that does not call these sees the
// library behave as before.
//
// g_mouse_position(x, y): the pointer's last known position in window units
// (the units and factors of the click position of g_input_state), from
// mouse motion and button events; either pointer may be null. Waits in
// g_sleep keep it current too.
//
// g_mouse_wheel(): the wheel steps that the last g_poll_events received,
// positive away from the user (also with the platform's natural scrolling);
// the next poll clears them. Like key events, wheel steps taken by a wait
// in g_sleep are dropped.
//
// g_mouse_clicks(key): for the mouse key codes 1..3, SDL's click count of
// the last press the last poll received (1 a single click, 2 a double
// click, ...), or 0 when that poll received no press of the button.
//
// g_in_scale(id, x, y): 1 when window point (x, y) lies in scale id's
// rectangle (left and top edges included, right and bottom excluded).
//
// g_window_to_data_2D(id, window_x, window_y, x, y): the user coordinates
// that 2D scale id shows at window point (window_x, window_y), as it will
// be drawn at its next selection (the navigated view included), inverting
// its matrix; on a log axis (g_log_axes) the value, not its decade.
// Returns 1 and stores them; returns 0, storing nothing, for a
// 3D scale or a slot not yet defined. Needs no window.
//
// g_navigate_2D(id): call once per frame for a 2D scale, before drawing in
// it. While the pointer is in the scale's rectangle: a left drag pans (the
// data point under the pointer stays under it); each wheel step zooms by
// G_NAVIGATE_ZOOM_STEP about the pointer; a right drag shows a box, drawn
// in the scale at g_finish over everything the frame drew (a g_cls before
// then takes it away), and zooms to it on release; a left double click shows the range last given
// to g_def_scale_2D again. The range defined stays as g_def_scale_2D set
// it: navigation keeps its own view per scale and shows it from the next
// selection on (at once when the scale is current); a new g_def_scale_2D
// of the id shows the defined range again. The view is held between a
// millionth and a million times the defined extent, within a million
// defined extents of the defined centre, and never narrower than float
// precision allows around its centre.
//
// g_navigate_3D(id): call once per frame for a 3D scale, before drawing in
// it and after any g_vision of the frame. While the pointer is in the
// scale's rectangle: a left drag turns the camera about the frame box's
// centre, keeping its distance: each window unit of horizontal drag turns
// it G_ORBIT_DEGREES_PER_UNIT about the up vector (dragging right turns the
// box to the right), each unit of vertical drag tilts it as much (dragging
// down shows the box more from above), up to G_ORBIT_MAX_ELEVATION_DEGREES
// from the plane normal to the up vector, so the picture never flips; each
// wheel step zooms by G_NAVIGATE_ZOOM_STEP; a left double click shows the
// camera last given to g_vision (or the default) again. The turns and the
// zoom apply to that camera, so a program that moves it with g_vision
// keeps them; a new g_def_scale_3D forgets them.

constexpr double G_NAVIGATE_ZOOM_STEP = 1.25;
constexpr double G_ORBIT_DEGREES_PER_UNIT = 0.5;
constexpr double G_ORBIT_MAX_ELEVATION_DEGREES = 85.0;

void g_mouse_position(int* x, int* y);
int g_mouse_wheel();
int g_mouse_clicks(int key);

int g_in_scale(int id, double x, double y);
int g_window_to_data_2D(int id, double window_x, double window_y, double* x, double* y);

void g_navigate_2D(int id);
void g_navigate_3D(int id);

// ======================================================================
// Ticks, tick labels and axes
// ======================================================================
//
// g_ticks(lo, hi, count, ticks, max_ticks): about `count` round tick values
// for the data range between lo and hi (in either order), written to
// ticks[0..] in increasing order; returns how many were written (at most
// max_ticks). The values are q x 10^z x n for a nice number q of
// 1, 5, 2, 2.5, 4, 3 (simplest first) and whole n, chosen by the extended
// Wilkinson method (Talbot, Lin and Hanrahan): simplicity, coverage, density
// and legibility weighed 0.25, 0.2, 0.5, 0.05. The extreme ticks may lie
// inside the range or up to a little outside it. Each value is the double
// nearest its decimal value (0.3, not 0.30000000000000004).
// Special cases: count < 2 asks for 2 and counts above 200 for 200; equal
// bounds (or bounds closer than 1e-12 of their size) give the one tick lo;
// max_ticks == 1 gives the first tick of the best labelling with 2 or more;
// NaN or infinite bounds or an infinite width give 0 and the line
// "g_ticks: the range is not finite"; a null array or max_ticks < 1 gives
// 0 and "g_ticks: no room for ticks". Needs no window.
//
// g_tick_format(ticks, count): how one axis shows its tick values: the
// power of ten written once beside the axis (0 for none; otherwise the
// largest magnitude's, used when a value reaches 1e5 or the ticks lie less
// than 1e-4 apart) and the fewest decimals that show every mantissa
// exactly. g_tick_label(value, format, label, size) writes one label
// (never "-0"). Both need no window.

struct G_TICK_FORMAT {
    int decimals;  // digits after the point of every label
    int exponent;  // labels show value / 10^exponent; 0 for plain values
};

int g_ticks(double lo, double hi, int count, double* ticks, int max_ticks);
G_TICK_FORMAT g_tick_format(const double* ticks, int count);
void g_tick_label(double value, G_TICK_FORMAT format, char* label, int size);

// Log axes. g_log_axes(id, log_x, log_y): the x and/or y axis of the 2D scale
// `id` become logarithmic (base 10); its bounds, as given to g_def_scale_2D,
// are then decades (x_0 = 0, x_1 = 3 spans 1 to 1000). g_marker_2D,
// g_move_2D, g_plot_2D, g_triangle_2D and g_text_2D_virtual in that scale
// take their coordinates through log10 first, so a segment is straight in
// log space; the _s forms take scale coordinates (decades) unchanged. A
// point with a coordinate <= 0 (or NaN) on a log axis is left out: a marker
// or text is not drawn, a triangle is dropped whole, and a polyline breaks
// there (the next g_plot_2D only moves the pen); the line "Non-positive
// coordinates on a log axis are left out of the drawing." is printed once
// per frame at most. g_def_scale_2D makes the scale's axes linear again;
// a 3D scale is refused with "g_log_axes: the scale is not a 2D scale".
// g_log_axis(id, axis): 1 when axis 0 (x) or 1 (y) of scale id is
// logarithmic, else 0.
void g_log_axes(int id, int log_x, int log_y);
int g_log_axis(int id, int axis);

// Axes, grids and titles. They draw around the current scale's rectangle in
// the current line attributes (frame, ticks, grid lines) and text attributes
// (labels, title; the text angle is ignored), and leave every attribute, the
// pen and the current scale as they were.
//
// g_axes_2D(x_label, y_label): the current 2D scale's frame, major ticks
// pointing out with labels (x below, y at the left), minor ticks, the x
// label centred below the tick labels and the y label turned a quarter
// left of them (null or "" for none). There is about one x tick per 100 and
// one y tick per 60 window units, fewer when labels would come closer than
// half an em; labels share one number of decimals, and very large or small
// values show a common "x10^k" once (right of the x labels, above the y
// labels). A log axis (g_log_axes) has its major ticks at whole decades,
// labelled 10^k (every n-th when they crowd), and minor ticks at 2..9. A y
// label longer than the rectangle is high may reach the x labels' row.
// Without a current 2D scale: "Call g_sel_scale with a 2D scale before
// g_axes_2D", nothing drawn.
//
// g_grid_2D(minor): lines across the rectangle at the major ticks g_axes_2D
// chooses, and at the minor ticks too when minor != 0.
//
// g_title(format, ...): printf-style text centred above the current
// scale's rectangle.
//
// g_axes_3D(x_label, y_label, z_label): the current 3D scale's data box as a
// wire frame, and ticks with labels in data units on one x, one y and one z
// edge, chosen afresh at every call from the camera: among the edges
// between a face turned to the viewer and one turned away (the box's
// outline), the lowest on the screen for x and y and the leftmost for z.
// Ticks and labels point away from the box; each axis label (with the
// labels' common "x10^k") lies beyond its tick labels at the edge's middle.
// Without a current 3D scale: "Call g_sel_scale with a 3D scale before
// g_axes_3D", nothing drawn.
void g_axes_2D(const char* x_label, const char* y_label);
void g_axes_3D(const char* x_label, const char* y_label, const char* z_label);
void g_grid_2D(int minor);
void g_title(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Legends. g_legend_line(name), g_legend_marker(name) and g_legend_area(name)
// add an entry with the current line, marker or area attributes.
// g_legend(corner) draws the entries, in the order added, as a white box
// framed in thin black and sized to its names, inside the given corner of
// the current scale's rectangle: per entry a 28-unit sample of the style and
// the name in the current text attributes. It then forgets the entries and
// leaves attributes, pen and scale as they were. Without a current scale:
// "Call g_sel_scale before g_legend", and the entries are forgotten.
enum G_LEGEND_CORNER {
    G_LEGEND_TOP_LEFT = 0,
    G_LEGEND_TOP_RIGHT = 1,
    G_LEGEND_BOTTOM_LEFT = 2,
    G_LEGEND_BOTTOM_RIGHT = 3,
};

void g_legend_line(const char* name);
void g_legend_marker(const char* name);
void g_legend_area(const char* name);
void g_legend(int corner);

// ======================================================================
// Vector figures
// ======================================================================
//
// g_save_svg(pattern): the frame presented next is also written as an SVG
// 1.1 file, every primitive drawn from this call on as a vector element
// (call it before drawing the frame, e.g. before g_cls: what was drawn
// earlier in the frame is not in the file). File names, numbering,
// messages (prefixed "g_save_svg") and the null pattern are as for
// g_save_frame. The figure has the drawable's size in pixels and shows, in
// the screen's order and look: the clear colour; each scale's drawing
// clipped to its rectangle unless clipping was off; 2D triangles as
// polygons in call order; lines as strokes of their width, stipple patterns
// as dash arrays in the screen's phase; square and disc markers as
// rectangles and circles, sphere markers as circles with a radial gradient
// of the screen's shading; 3D primitives projected with the scale's camera,
// ordered far to near within each scale (the depth buffer's picture where
// they do not intersect; intersecting triangles overlap whole instead of
// cutting each other), lit triangles coloured with the screen's lighting
// formula and lights, cut into small pieces where their colour varies;
// translucency as opacity; text as the font's glyph outlines (turned text
// turned by the text angle about each glyph's pen), above the 3D
// drawing of its scale. Field images (g_image_2D, g_image_table_2D,
// g_image_rgba_2D) are embedded as PNG pixels over their rectangle, coloured
// as on the screen, NaN cells transparent, each pixel a flat rectangle: one
// pixel per cell, or after g_image_smooth(1) the smoothed field sampled at
// up to 8 pixels per cell (as many as keep the image within 512 pixels a
// side; fields that wide or wider show their cells flat), each pixel
// repeated to about one drawable pixel so that viewers which smooth scaled
// images keep the cells' edges sharp. A program that
// never calls g_save_svg draws and runs exactly as before.
void g_save_svg(const char* pattern);

// ======================================================================
// Colour maps, field images, surfaces and colour bars
// ======================================================================
//
// g_colormap(map, value, vmin, vmax): the colour of `value` in one of the
// eight 256-entry maps below. With t = (value - vmin) / (vmax - vmin) the
// entry is floor(256 t) clamped to 0..255: vmin gives entry 0, vmax entry
// 255, values below vmin entry 0 and above vmax entry 255; alpha is 1.
// vmin > vmax runs the map backwards. A NaN value gives (0, 0, 0, 0). Bounds
// that are equal or not finite print one line and give the map's middle
// entry (128) for every value that is not NaN; an unknown map prints one
// line and gives (0, 0, 0, 0). No window is needed.
//
// g_image_2D(values, nx, ny, x0, y0, x1, y1, map, vmin, vmax): draws an
// nx x ny field in the current scale: cell (i, j) is values[j * nx + i] and
// covers [x0 + (x1 - x0) i / nx, x0 + (x1 - x0) (i + 1) / nx] x
// [y0 + (y1 - y0) j / ny, y0 + (y1 - y0) (j + 1) / ny], in the colour
// g_colormap gives it (the same entry; the bounds rules above, the message
// once per call). NaN cells are left transparent. Cells are flat unless
// g_image_smooth(1): then the values are interpolated bilinearly between the
// cell centres (NaN neighbours left out) before the look-up. The image is a
// 2D primitive: clipped to the scale's rectangle like the others (not when
// clipping is off), above everything drawn before it and below everything
// drawn after it; in a 3D scale it lies in the plane z = 0. It is drawn at
// once, except in a 3D scale with transparency on: there it is drawn at
// g_finish, just before the translucent triangles, which then meet it by
// depth whatever the frame drew in between (a g_cls before then takes it
// away). The values are read during the call only (they are copied when
// the image waits for g_finish).
// Fields larger than the GL's texture limit are drawn in tiles. A null
// pointer, a size below 1, a non-finite corner or an unknown map prints one
// line and draws nothing.
//
// g_image_table_2D: the same with the caller's own 256-entry table of
// colours (its alpha used as given) in place of a map.
//
// g_image_rgba_2D(rgba, width, height, x0, y0, x1, y1): a picture of
// width x height 8-bit RGBA pixels, pixel (i, j) at rgba[4 (j * width + i)]
// covering the cell (i, j) as above (row 0 at y0), blended by its alpha.
//
// g_surface_3D(heights, values, nx, ny, x0, y0, x1, y1, map, vmin, vmax):
// in the current 3D scale, the surface z = heights[j * nx + i] over the
// grid point (x0 + (x1 - x0) i / (nx - 1), y0 + (y1 - y0) j / (ny - 1)), as
// smooth lit triangles (two per grid square) whose corner normals come from
// central differences (one-sided at the edges). Each corner is coloured by
// g_colormap(map, v, vmin, vmax) with v its height, or values[j * nx + i]
// when `values` is not null; the area colour's alpha is kept, so with
// transparency on a translucent surface is sorted like any triangle. Needs
// nx, ny >= 2; squares with a NaN corner are left out.
//
// g_colorbar(map, vmin, vmax, x, y, width, height, label): a colour bar in
// window units: the rectangle (x, y, width, height) filled with the map from
// vmin to vmax (upwards when the bar is taller than wide, else rightwards),
// framed and ticked in the current line colour, with tick labels in the
// current text colour and size beside it, in one format as an axis' are
// (g_tick_format: the same decimals, a common power of ten written once),
// and, when not null, `label` beyond them along the bar (turned a quarter
// left beside an upright bar), kept inside the window. Needs a current scale, which stays selected. An unknown map, bounds that
// are equal or not finite, or a rectangle without area: one line, nothing
// drawn.

enum G_COLORMAP_ID {
    G_VIRIDIS = 0,
    G_MAGMA = 1,
    G_INFERNO = 2,
    G_PLASMA = 3,
    G_CIVIDIS = 4,
    G_TURBO = 5,
    G_COOLWARM = 6,
    G_GREY = 7,
};
constexpr int G_COLORMAP_COUNT = 8;
constexpr int G_COLORMAP_ENTRIES = 256;
constexpr int G_COLORMAP_MIDDLE = 128;

G_COLOR g_colormap(int map, double value, double vmin, double vmax);

void g_image_2D(const float* values, int nx, int ny, double x0, double y0, double x1, double y1,
                int map, double vmin, double vmax);
void g_image_table_2D(const float* values, int nx, int ny, double x0, double y0, double x1,
                      double y1, const G_COLOR* table, double vmin, double vmax);
void g_image_rgba_2D(const unsigned char* rgba, int width, int height, double x0, double y0,
                     double x1, double y1);
void g_image_smooth(int flag);

void g_surface_3D(const float* heights, const float* values, int nx, int ny, double x0, double y0,
                  double x1, double y1, int map, double vmin, double vmax);

void g_colorbar(int map, double vmin, double vmax, double x, double y, double width, double height,
                const char* label);
