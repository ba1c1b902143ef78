// SKETRA: a 2D/3D scientific plotting library on SDL2, OpenGL 3.3 core and
// FreeType.
//
// This is the one header a program includes, and the reference of the flat
// `g_` API: one section per family of calls, one line per call (a paragraph
// where a call needs more). The library's own state (module globals, the
// vertex batches, the scale tables, the triangle workers) is declared in
// sketra_state.h, which this header includes at its end: programs that read
// it keep compiling, but it is the library's state, not its interface.
//
// Contents (section: its calls; the modules behind them)
//    1. Capacities and shared types: G_VECTOR, G_COLOR, G_INPUT_STATE
//    2. Start-up and the frame cycle: g_init .. g_finish (g_init, g_cls_finish)
//    3. Window and events: g_enable_highdpi .. g_sleep (g_sdl_wrapper)
//    4. Keyboard and mouse state: g_key_state .. g_mouse_func (g_input)
//    5. Scales: g_def_scale_2D .. g_vision (g_scale)
//    6. Attributes and presets: g_area_*, g_line_*, g_marker_* (g_area, g_line, g_marker)
//    7. Markers, pen, 2D triangles, frame: g_marker_2D .. g_boundary (g_move_plot, g_triangle)
//    8. 3D triangles: g_triangle_3D .. g_triangle_3D_smooth_core_s (g_triangle)
//    9. Lights: g_init_light_core .. g_disable_light (g_light)
//   10. Text: g_text_*, g_def_text, g_sel_text (g_text)
//   11. Saving frames, movies, headless: g_save_frame .. g_save_failures (g_capture)
//   12. Pointer, wheel and navigation: g_mouse_position .. g_navigate_3D (g_input, g_navigate)
//   13. Ticks, axes, log axes, legends: g_ticks .. g_legend (g_ticks, g_axes, g_scale, g_legend)
//   14. Vector figures: g_save_svg (g_svg)
//   15. Colour maps, images, surfaces, colour bars: g_colormap .. g_colorbar
//       (g_colormap, g_image, g_surface, g_colorbar)
//   16. Messages: g_message_handler (g_message)
//   17. Plot items over arrays: g_lines_2D .. g_histogram_2D (g_items, g_histogram)
//   18. Layouts, fits, links, resizing: g_layout_grid .. g_window_resizable (g_layout)
//   19. Contours, arrows, streamlines: g_contour_labels .. g_streamlines_2D (g_contour, g_vectors)
//
// Every call belongs to the thread that called g_init_core. Coordinates given
// as separate numbers are doubles and are rounded to float on entry; colours,
// widths and sizes are floats. Ids of scales and presets run 0..127; a bad
// scale id ends the process with a message.
#pragma once

#include <cstdarg>
#include <cstdint>

// ======================================================================
// 1. Capacities and shared types
// ======================================================================

constexpr int G_SCALE_COUNT = 128;     // numbered scales 0..127
constexpr int G_PRESET_COUNT = 128;    // preset slots 0..127 of every table
constexpr int G_KEY_CODE_COUNT = 128;  // key codes 0..127
constexpr int G_LIGHT_COUNT = 3;       // directional lights 0..2
constexpr int G_LINE_TYPE_COUNT = 9;   // stipple patterns 0..8

struct G_VECTOR {
    float x, y, z;
};

struct G_COLOR {
    float r, g, b, a;  // 0..1; a is opacity
};

enum G_INPUT_STATE {
    G_NONE = 0,  // up, and not released since the last poll
    G_DOWN = 1,  // pressed since the last poll
    G_UP = 2,    // released since the last poll
    G_HOLD = 3,  // down, and already down at the last poll
};

// ======================================================================
// 2. Start-up and the frame cycle
// ======================================================================

// A window titled `title` of width x height window units, opaque triangles,
// a light grey background; then the defaults of every attribute.
void g_init(const char* title, int width, int height);
// The same at window position (x, y), with translucent triangles sorted far
// to near when `transparent` (the two buffers' capacities in triangles; 0:
// the default; negative or above 1073741823: one line, the default),
// background (r, g, b); a null title: a hidden window. More translucent
// triangles in a frame than the buffer holds end the process with its
// message and status 1.
void g_init_core(const char* title, int width, int height, int x, int y, int transparent, float r,
                 float g, float b, int temporary_triangle_buffer_size, int triangle_buffer_size);
void g_scr_color(float r, float g, float b);  // the colour g_cls clears to
void g_cls();     // clears the whole drawable (colour and depth)
void g_finish();  // draws what waits, presents the frame, polls the events

// ======================================================================
// 3. Window and events
// ======================================================================

void g_enable_highdpi();              // before g_init: draw at the display's density
void g_set_antialiasing(int level);   // before g_init: 0 (off), 1..4 (2^level samples)
void g_update_drawable_size();        // reads the drawable's size again (after a resize)
void g_swap_buffers();                // presents the back buffer
[[noreturn]] void g_quit();           // ends a movie, closes the window, exit(0)
void g_poll_events();                 // key and mouse states; Escape and closing quit
void g_sleep(double seconds);         // waits, keeping the window responsive

// ======================================================================
// 4. Keyboard and mouse state
// ======================================================================
//
// Key codes 0..127: 1..3 the mouse buttons, 33..126 the keys of the
// printable ASCII characters, the others named keys (Enter, arrows, F1..);
// g_key_code_string names each.

// The name of each key code ("Left Click", "A", "F1", ...); read-only.
extern const char* const g_key_code_string[G_KEY_CODE_COUNT];

G_INPUT_STATE g_key_state(int key);                       // state of a key code at the last poll
G_INPUT_STATE g_input_state(int key, int* x, int* y);     // the same, with the last click position
void g_keyboard_func(int key, G_INPUT_STATE state);       // records a key event
void g_mouse_func(int key, G_INPUT_STATE state, int x, int y);  // records a button event at (x, y)

// ======================================================================
// 5. Scales
// ======================================================================
//
// A scale maps user coordinates onto a rectangle of the window (window units
// from the top-left corner). Drawing calls use the current scale.

// 2D scale `id`: x_0..x_1 by y_0..y_1 (y_0 at the bottom; swapped bounds
// mirror an axis) onto the rectangle at (x_pos, y_pos), width x height.
void g_def_scale_2D(int id, double x_0, double x_1, double y_0, double y_1, double x_pos,
                    double y_pos, double width, double height);
void g_sel_scale(int id);   // makes scale `id` current (its viewport, matrices, clipping on)
void g_clipping(int flag);  // 0: the current scale draws beyond its rectangle; 1: clipped

// 3D scale `id`: the data box x_0..z_1 shown in the frame box x_0_f..z_1_f,
// seen by the default camera, on the rectangle at (x_pos, y_pos).
void g_def_scale_3D(int id, double x_0, double x_1, double y_0, double y_1, double z_0, double z_1,
                    double x_0_f, double x_1_f, double y_0_f, double y_1_f, double z_0_f,
                    double z_1_f, double x_pos, double y_pos, double width, double height);
// The same with the frame box in the data box's proportions.
void g_def_scale_3D_fix(int id, double x_0, double x_1, double y_0, double y_1, double z_0,
                        double z_1, double x_pos, double y_pos, double width, double height);
// Moves scale `id`'s camera: eye position, up direction and zoom.
void g_vision(int id, double eye_x, double eye_y, double eye_z, double up_x, double up_y,
              double up_z, double zoom);

// ======================================================================
// 6. Attributes and presets
// ======================================================================
//
// The current area, line and marker attributes apply to what is drawn from
// then on. Each table has preset slots 0..127: g_def_* stores a slot,
// g_sel_* makes it current.

void g_area_color(float r, float g, float b, float a);  // fill of triangles, bars, bands
void g_area_color_s(G_COLOR color);
void g_def_area(int id, float r, float g, float b, float a);
void g_sel_area(int id);

void g_line_color(float r, float g, float b, float a);
void g_line_color_s(G_COLOR color);
void g_line_width(float width);  // window units
void g_line_type(int type);      // stipple pattern 0 (solid) .. 8
void g_def_line(int id, float r, float g, float b, float a, float width, int type);
void g_sel_line(int id);

void g_marker_color(float r, float g, float b, float a);
void g_marker_color_s(G_COLOR color);
void g_marker_size(float size);      // diameter in window units
void g_marker_radius(float radius);  // radius in eye-space units (a 2D scale's own units)
void g_marker_type(int type);        // G_MARKER_SQUARE .. G_MARKER_STAR (below)
void g_def_marker(int id, float r, float g, float b, float a, float size, int type);
void g_sel_marker(int id);

// Marker shapes for g_marker_type. Every shape but the sphere fills the
// marker's width; the triangles point up or down, the plus and cross have
// arms a third of the width thick, the star has five points.
enum {
    G_MARKER_SQUARE = 0,
    G_MARKER_DISC = 1,
    G_MARKER_SPHERE = 2,  // 3D scales only
    G_MARKER_TRIANGLE_UP = 3,
    G_MARKER_TRIANGLE_DOWN = 4,
    G_MARKER_DIAMOND = 5,
    G_MARKER_PLUS = 6,
    G_MARKER_CROSS = 7,
    G_MARKER_STAR = 8
};
void g_marker_edge(float width, float r, float g, float b, float a);  // outline of filled markers,
                                                                      // centred on the shape's
                                                                      // border (window units; 0:
                                                                      // none; not on spheres)

// Edges smoothed by pixel coverage: each pixel an edge crosses takes the
// share of it the shape covers, for 2D lines of any width and stipple (thin
// lines fade instead of vanishing, joints neither gap nor blend twice),
// markers of every shape but the sphere at sub-pixel positions, and 2D
// triangles (edges shared by two triangles drawn together stay hard, so a
// mesh shows no seams). Text keeps its own smoothing; 3D lines, triangles
// and spheres are drawn as before. Off at start-up.
void g_smooth_edges(int flag);  // non-zero: edges smoothed by pixel coverage from now on; 0: whole pixels

// ======================================================================
// 7. Markers, pen polylines, 2D triangles and the scale frame
// ======================================================================

void g_marker_2D(double x, double y);  // a marker in the current attributes
void g_marker_3D(double x, double y, double z);
void g_marker_s(G_VECTOR p);

void g_move_2D(double x, double y);  // moves the pen without drawing
void g_move_3D(double x, double y, double z);
void g_move_s(G_VECTOR p);
void g_plot_2D(double x, double y);  // draws a line from the pen and moves it
void g_plot_3D(double x, double y, double z);
void g_plot_s(G_VECTOR p);

// A 2D triangle: its edges in the line attributes when `wire`, its inside in
// the area colour when `fill`.
void g_triangle_2D(int wire, int fill, double x0, double y0, double x1, double y1, double x2,
                   double y2);
void g_triangle_2D_s(int wire, int fill, G_VECTOR p0, G_VECTOR p1, G_VECTOR p2);

void g_boundary();  // the current scale's rectangle, in the line attributes

// ======================================================================
// 8. 3D triangles
// ======================================================================
//
// Lit by the lights, in the area colour; `wire` draws the edges, `fill` the
// face. The _core forms subdivide each triangle 4^level times; the _smooth
// forms take a normal per corner (else the face's normal).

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

// ======================================================================
// 9. Lights
// ======================================================================

// Directional light `id` (0..2) from direction (x, y, z) at `power`.
void g_init_light_core(int id, float x, float y, float z, float power);
void g_init_light(int id, float x, float y, float z);  // the same at power 1
void g_disable_light(int id);

// ======================================================================
// 10. Text
// ======================================================================

void g_text_font_core(const char* path);  // loads a font file for the current text
void g_text_size(float size);             // in window units
void g_text_color(float r, float g, float b, float a);
void g_text_color_s(G_COLOR color);
// printf-style text with its baseline starting at window point (x, y).
void g_text_standard(double x, double y, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The same at a point of the current 2D or 3D scale.
void g_text_2D_virtual(double x, double y, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void g_text_3D_virtual(double x, double y, double z, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void g_text_standard_v(double x, double y, const char* format, va_list args);
void g_text_3D_virtual_v(double x, double y, double z, const char* format, va_list args);
void g_def_text(int id, float r, float g, float b, float a, float size);  // a preset, default font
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

void g_text_angle(float degrees);
G_TEXT_EXTENT g_text_measure(const char* format, ...) __attribute__((format(printf, 1, 2)));
G_TEXT_EXTENT g_text_measure_v(const char* format, va_list args);

// Fonts, fallback and math.
//
// g_text_font_core and the presets take a font file or, for a string
// without a slash that names no file, a family name or fontconfig pattern
// ("DejaVu Serif", "Noto Sans Mono:bold"). Without the default font file
// the default face is fontconfig's sans-serif (Noto Sans CJK where
// installed, else DejaVu Sans). A character the current face lacks is drawn
// from the face fontconfig names for it, at the same size and baseline.
// Text is shaped with HarfBuzz: kerning, ligatures and combining marks as
// the font defines them, in what is drawn, measured and exported alike.
//
// g_text_math(flag): non-zero makes every later text call read $...$ as
// math (superscripts ^ and subscripts _ with braces, \frac{}{}, \sqrt{},
// Greek letters \alpha ... \Omega, operators and symbols such as \nabla
// \partial \cdot \times \pm \infty \leq \approx \propto \sum \int, \mathrm{}
// \mathbf{}, spaces \, \; \quad, accents \hat{} \bar{} \dot{} \vec{}); \$
// is a dollar. Unpaired dollars or braces leave the text as it stands;
// unknown commands are drawn as they stand; each fault is reported once per
// text. 0 (the start-up value) draws text as it stands. The plot layer's
// labels (axis labels, titles, legend entries, colour bar labels) always
// read math.
void g_text_math(int flag);  // non-zero: the text calls read $...$ as math; 0: drawn as it stands

// ======================================================================
// 11. Saving frames, recording movies and running without a display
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
// Only regular files are written: a FIFO, device or socket is refused with
// one line ("not a regular file"), without waiting for a reader.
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
// How many saves have failed since the program started: frame files and
// vector figures not written (an invalid file name pattern included),
// movies that could not start, whose ffmpeg
// stopped taking frames or could not finish the file. Each failure still
// prints its one line; a program that must not lose its output compares
// the count before and after g_finish (or g_stop_movie).
int64_t g_save_failures();

// ======================================================================
// 12. Pointer, wheel and navigation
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
// 13. Ticks, tick labels and axes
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
// (never "-0"), negative values with the minus sign U+2212 ("\xE2\x88\x92",
// three bytes) where the buffer holds it; a format with decimals outside
// 0..15 or an exponent outside -324..308 prints one line and the nearest
// such format is used. Both need no window. g_ticks takes any finite
// bounds, also ones farther apart than a double holds.

struct G_TICK_FORMAT {
    int decimals;  // digits after the point of every label
    int exponent;  // labels show value / 10^exponent; 0 for plain values
};

int g_ticks(double lo, double hi, int count, double* ticks, int max_ticks);
G_TICK_FORMAT g_tick_format(const double* ticks, int count);
void g_tick_label(double value, G_TICK_FORMAT format, char* label, int size);

// Time axes and chosen ticks.
// g_time_ticks(t0, t1, count, ticks, max_ticks): ticks inside [t0, t1] (UTC
// seconds since 1970-01-01, in either order) on calendar boundaries with a
// uniform step of 1, 2 or 5 ms, 10, 20 or 50 ms, 0.1, 0.2 or 0.5 s; 1, 2, 5,
// 10, 15 or 30 seconds or minutes; 1, 2, 3, 6 or 12 hours; 1 or 2 days, 1 or
// 2 weeks (from Mondays); 1, 2, 3, 4 or 6 months (first days); 1, 2, 5, 10,
// 20, 50, 100 ... years (first of January): the step whose number of ticks
// comes closest to `count`. Returns how many were written (at most
// max_ticks). Bounds that are not finite or beyond 1e15 s: 0 and
// "g_time_ticks: the range is not finite"; a null array or max_ticks < 1:
// 0 and "g_time_ticks: no room for ticks". Needs no window.
// g_time_axes(id, time_x, time_y): the x and/or y axis of the 2D scale id
// hold UTC times: g_axes_2D and g_grid_2D tick them with g_time_ticks,
// labelled concisely ("14:30", "Mar 10", "2024") with what every label
// shares (the date, the year) once at the axis' end. A log axis keeps its
// decades.
// g_axis_ticks(id, axis, values, labels, n): axis 0 (x) or 1 (y) of the 2D
// scale id gets major ticks at the n values (in the scale's values, not
// decades) labelled with labels[i] (labels null, or a null label: the value
// formatted as g_axes_2D formats its own); no minor ticks. n = 0 makes the
// axis choose its ticks again. Copies of the arrays are kept.
// Bad input to these two (an id outside 0..127, a 3D scale, an axis other
// than 0 or 1, n < 0, null values with n > 0, a value that is not finite):
// one line naming the call, nothing changed.
// g_twin_2D(id, twin): the 2D scale `twin` shares id's rectangle (also as a
// layout places it) and x range (linked as g_link_axes(id, twin, 0) links
// them), with its own y range: g_axes_2D in the twin draws only its y axis,
// on the right (ticks, labels and the y label right of the rectangle), and
// g_grid_2D only its y lines. Define both scales first.
// g_aspect_2D(id, ratio): one unit of y spans `ratio` units of x on the
// screen: the range shown (defined, navigated, fitted) is widened on one axis
// about its middle to keep it, also whenever a layout or the window changes
// the rectangle; 0 makes the axes free again.
// Bad input (an id that is no 2D scale, a twin of itself or of a twin, a
// ratio that is negative or not finite): one line naming the call, nothing
// changed.
void g_twin_2D(int id, int twin);
void g_aspect_2D(int id, double ratio);
int g_time_ticks(double t0, double t1, int count, double* ticks, int max_ticks);
void g_time_axes(int id, int time_x, int time_y);
void g_axis_ticks(int id, int axis, const double* values, const char* const* labels, int n);

// Log axes. g_log_axes(id, log_x, log_y): the x and/or y axis of the 2D scale
// `id` become logarithmic (base 10) or linear again. Bounds are data values
// whatever the order of the calls: g_def_scale_2D(id, 1, 1000, ...) then
// g_log_axes, or g_log_axes then g_def_scale_2D, span 1 to 1000 (the scale
// keeps their decades, and shows its defined range afresh when an axis
// changes). A log axis needs two positive bounds: otherwise
// "g_def_scale_2D: a log axis needs two positive bounds; scale not changed"
// or "g_log_axes: a log axis needs two positive bounds; scale not changed",
// and nothing changes. g_def_scale_2D keeps the axes' kinds; a 3D
// definition makes them linear. g_marker_2D,
// g_move_2D, g_plot_2D, g_triangle_2D and g_text_2D_virtual in that scale
// take their coordinates through log10 first, so a segment is straight in
// log space; the _s forms take scale coordinates (decades) unchanged. A
// point with a coordinate <= 0 (or NaN) on a log axis is left out: a marker
// or text is not drawn, a triangle is dropped whole, and a polyline breaks
// there (the next g_plot_2D only moves the pen); the line "Non-positive
// coordinates on a log axis are left out of the drawing." is printed once
// per frame at most. A 3D scale is refused with "g_log_axes: the scale is
// not a 2D scale".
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
// wire frame of the edges behind the data (every edge but those between two
// faces turned to the viewer, which would cross in front of what the box
// holds), and ticks with labels in data units on one x, one y and one z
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
// "Call g_sel_scale before g_legend", and the entries are forgotten; so
// they are after "g_legend: the corner is not one of G_LEGEND_CORNER".
// G_LEGEND_OUTSIDE_RIGHT puts the frame and entries right of the rectangle,
// level with its top, on the window's background (a layout leaves room;
// without a layout it is moved left as far as it takes to stay inside the
// window, and one wider than the window says so and is cut at its edge).
// G_LEGEND_BEST puts the box inside the rectangle where it hides the fewest
// pixels of what the scale shows when g_legend is called (every pixel
// unlike the plot's most common colour counts), trying the four corners
// first (top right, top left, bottom left, bottom right, the first of
// equals kept) and then places across the plot: a place free of ink is
// taken whenever there is one.
enum G_LEGEND_CORNER {
    G_LEGEND_TOP_LEFT = 0,
    G_LEGEND_TOP_RIGHT = 1,
    G_LEGEND_BOTTOM_LEFT = 2,
    G_LEGEND_BOTTOM_RIGHT = 3,
    G_LEGEND_OUTSIDE_RIGHT = 4,
    G_LEGEND_BEST = 5,  // inside the plot where it hides the least of what was drawn
};

void g_legend_line(const char* name);
void g_legend_marker(const char* name);
void g_legend_area(const char* name);
void g_legend(int corner);

// ======================================================================
// 14. Vector figures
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
// 15. Colour maps, field images, surfaces and colour bars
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
// left beside an upright bar), kept inside the window. Needs a current
// scale, which stays selected. An unknown map, bounds that are equal or not
// finite, or a rectangle without area: one line, nothing drawn. vmin and
// vmax both NaN take the limits of the last colour-mapped item drawn in the
// current scale in this frame.
//
// Colour limits from the data: vmin and vmax both NaN in g_image_2D,
// g_image_table_2D, g_surface_3D and g_scatter_map_2D mean the finite
// minimum and maximum of the values drawn (of the heights for a surface
// without values); a single value v gives v - 0.5 .. v + 0.5 (its map's
// middle colour), no finite value 0 .. 1.
//
// g_colorbar_2D(id, label): a colour bar right of 2D scale id's rectangle,
// as tall as it, 16 units wide and 12 units from it, for the last
// colour-mapped item drawn in the scale in this frame (its map or table
// and its limits), ticked and labelled as g_colorbar's. A layout leaves
// room for it; without a layout it is moved left as far as it takes to
// keep its ink inside the window. Scale id is current while it is drawn;
// the scale current before is selected again. An id outside 0..127, a
// scale that is not 2D, or nothing colour-mapped drawn in it this frame:
// one line, nothing drawn.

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

// Surface shading: how strongly the lights shade the surfaces drawn from
// then on, from 0 (each point exactly its map colour) to 1 (brightness from
// black where a surface turns away from every light to the full colour
// where it faces one). The colour is only scaled, plus a weak highlight, so
// it keeps the map's hue and the colour bar stays readable. An amount
// outside 0..1 prints one line and changes nothing.
constexpr double G_DEFAULT_SURFACE_SHADING = 0.4;
void g_surface_shading(double amount);  // 0..1, G_DEFAULT_SURFACE_SHADING at start

void g_colorbar(int map, double vmin, double vmax, double x, double y, double width, double height,
                const char* label);
void g_colorbar_2D(int id, const char* label);  // a colour bar for scale id's colour-mapped data

// ======================================================================
// 16. Messages
// ======================================================================
//
// g_message_handler(handler, user): every message of the library goes to
// `handler` from then on, as level, text and the given `user` pointer, in
// place of the library's own output. The text is the message without its
// trailing newline (a message may hold several lines, e.g. a shader log);
// it is valid during the call only. g_message_handler(NULL, NULL) puts the
// default handler back, which writes exactly what the library writes
// without a handler: misuse lines and reports on standard output, failures
// (bad scale ids, start-up and font failures, a full triangle buffer,
// exhausted memory, a broken invariant) on standard error.
//
// Levels: G_MESSAGE_INFO for reports that are not about a fault (a shader
// compiler's log); G_MESSAGE_WARNING for misuse and problems after which
// the program goes on (an invalid setting ignored, nothing drawn, a file
// that cannot be written); G_MESSAGE_FATAL for the message of an ending
// (drawing without a scale, a sphere marker in 2D, a bad scale id, an empty
// 3D frame box, a full triangle buffer, a failed start-up, exhausted
// memory, a broken invariant). A fatal message reaches the handler first;
// when the handler returns, the process ends as it would without one.
// The handler must return: one that leaves by throwing a C++ exception (or
// a longjmp) takes the ending's place and leaves the library halfway
// through the call, in a state no later call may rely on.
// The handler runs on the library's thread, inside the call that printed.
// It may call the library, except that a contour call (g_contour_segments,
// g_contour_2D, g_contour_filled_2D) made while another is running prints
// one line and does nothing (0 segments).
typedef void (*G_MESSAGE_HANDLER)(int level, const char* message, void* user);
void g_message_handler(G_MESSAGE_HANDLER handler, void* user);
enum { G_MESSAGE_INFO = 0, G_MESSAGE_WARNING = 1, G_MESSAGE_FATAL = 2 };

// ======================================================================
// 17. Plot items over arrays
// ======================================================================
//
// Each item draws arrays whole in the current 2D scale with the current
// attributes: coordinates go through log10 on log axes (g_log_axes), where
// a non-positive value is left out as the pen leaves it out (same message,
// once per frame); NaN and infinite values are left out too, and a line
// breaks there. A label that is neither null nor "" adds a legend entry in
// the item's own style for the next g_legend. n < 0, a null array where
// data are needed, or no current 2D scale: one line naming the call,
// nothing drawn. Items reach vector figures (g_save_svg) like the pen.
//
// g_lines_2D: one polyline through (x[i], y[i]) in the line attributes, a
// stipple pattern running on across the joints. A line with more than 4
// points per pixel column of its rectangle, drawn opaque, solid and at most
// 1.5 drawable pixels wide, with x never decreasing, is drawn from each
// pixel column's first, lowest, highest and last point only (M4
// decimation; the picture differs by a few joint pixels at most).
// g_scatter_2D: a marker at each point, as g_marker_2D would draw it.
// g_scatter_map_2D: the same, point i coloured g_colormap(map, values[i],
// vmin, vmax) (values null: the marker colour; NaN values left out; bad
// bounds: g_colormap's line once and its middle colour; an unknown map: its
// line, nothing drawn) and sized sizes[i] in the marker's size units (sizes
// null: the marker size; negative or NaN sizes left out).
// g_bars_2D: bars centred on x[i], `width` data units wide (a positive
// number, else one line), from 0 (on a log y axis: the rectangle's bottom)
// to heights[i], filled with the area colour and outlined with the line.
// g_error_bars_2D: upright lines from y - below to y + above with caps
// G_ERROR_CAP_WIDTH window units across; above null: above = below.
// g_fill_between_2D: the band between (x, y0) and (x, y1) in the area colour
// (translucency as usual); where the curves cross, the band meets at the
// crossing.
// g_stairs_2D: the outline of a histogram: value k over [edges[k],
// edges[k+1]] (n + 1 edges), down to 0 (log y: the bottom) at both ends and
// at NaN values.
// g_stems_2D: a line from 0 (log y: the bottom) up to y at each x with a
// marker on top.
// g_histogram_counts(values, n, bins, lo, hi, edges, counts, max_bins):
// numpy's histogram, without a window. Returns the number of bins b and,
// when b <= max_bins and both arrays are given, writes edges[0..b] and
// counts[0..b-1]. The bins are equal, over [lo, hi] when lo < hi (both
// finite), else over the data's finite minimum and maximum (one value v:
// [v - 0.5, v + 0.5]; none: [0, 1]); edge i is first + i (last - first) / b
// and the last edge exactly `last`; each bin is half-open [e_i, e_i+1) but
// the last, which is closed; values outside, NaN and infinities are not
// counted. bins > 0 is the number of bins; bins <= 0 chooses as numpy's
// 'auto': the smaller of Sturges' width (max - min) / (log2 m + 1) and the
// Freedman-Diaconis width 2 IQR m^(-1/3) over the m counted values
// (Sturges' alone when the IQR is 0), b = ceil((last - first) / width), one
// bin when the width is 0 or m = 0 (at most 2^24 bins). More than 2^24
// bins asked for: one line, 2^24 used. Bounds more than the largest double
// apart work as any others. n = 0 is an empty data set; n < 0 or null
// values with n > 0: one line, 0 returned.
// g_histogram_2D: those bins drawn as bars over their edges (empty bins
// left out).
constexpr double G_ERROR_CAP_WIDTH = 6.0;

void g_lines_2D(const char* label, const double* x, const double* y, int n);
void g_scatter_2D(const char* label, const double* x, const double* y, int n);
void g_scatter_map_2D(const char* label, const double* x, const double* y, const double* values,
                      const double* sizes, int n, int map, double vmin, double vmax);
void g_bars_2D(const char* label, const double* x, const double* heights, int n, double width);
void g_error_bars_2D(const char* label, const double* x, const double* y, const double* below,
                     const double* above, int n);
void g_fill_between_2D(const char* label, const double* x, const double* y0, const double* y1,
                       int n);
void g_stairs_2D(const char* label, const double* edges, const double* values, int n);
void g_stems_2D(const char* label, const double* x, const double* y, int n);
int g_histogram_counts(const double* values, int n, int bins, double lo, double hi, double* edges,
                       double* counts, int max_bins);
void g_histogram_2D(const char* label, const double* values, int n, int bins, double lo,
                    double hi);

// Error bars, bands, bars and stems whose end has no logarithm on a log axis
// (a value <= 0) reach down past the axis instead of being left out.
// g_error_bars_x_2D: level lines from x - left to x + right with upright caps
// G_ERROR_CAP_WIDTH window units tall; right null: right = left.
// g_box_2D: a box plot of n values at x = `position`, `width` data units wide:
// a box from the first to the third quartile (filled with the area colour,
// outlined with the line), a line at the median, whiskers to the furthest
// values within 1.5 interquartile ranges of the box with caps half the box
// wide, and the values beyond them as markers. Quartiles interpolate
// linearly between ranks (numpy's default percentile). A value that is not
// finite: "g_box_2D: a value is not finite", nothing drawn.
void g_error_bars_x_2D(const char* label, const double* x, const double* y, const double* left,
                       const double* right, int n);
void g_box_2D(const char* label, const double* values, int n, double position, double width);

// Reference lines, spans and annotations in the current 2D scale, in the
// current attributes; not data that a fit (g_fit_2D) reaches for.
// g_hline_2D(y) / g_vline_2D(x): a line across the whole rectangle at y / x.
// g_hspan_2D(y0, y1) / g_vspan_2D(x0, x1): the band between y0 and y1
// (x0 and x1) across the whole rectangle, in the area colour.
// g_annotate_2D(x, y, text_x, text_y, format, ...): printf-formatted text
// centred on (text_x, text_y) in the text attributes, with an arrow in the
// line attributes from the text's box to its tip at (x, y) (a filled head 10
// window units long; no arrow when the point lies too close to the text);
// the text reads $...$ as math, like every label of the plot layer.
// All coordinates are the scale's (through log10 on log axes). A value that
// is not finite, or not positive on a log axis: one line naming the call
// ("g_hline_2D: a value is not finite", "...: a value has no logarithm on
// its log axis"), nothing drawn.
void g_hline_2D(double y);
void g_vline_2D(double x);
void g_hspan_2D(double y0, double y1);
void g_vspan_2D(double x0, double x1);
void g_annotate_2D(double x, double y, double text_x, double text_y, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// ======================================================================
// 18. Layouts, fitted ranges, linked axes and resizable windows
// ======================================================================
//
// g_layout_grid(first_id, rows, cols): the 2D scales first_id ..
// first_id + rows * cols - 1, row by row from the top left, get rectangles
// that tile the window: the window is cut into equal cells, and each plot
// fills its cell but for its column's left and right gaps and its row's
// top and bottom gaps, each just wide enough for what the previous frame
// drew around the plots of that column or row (tick and axis labels,
// titles, colour bars and legends outside, each drawn while its scale is
// current), so a long label narrows only its own column; an axis label
// longer than its plot's side is shortened with an ellipsis; the first frame
// keeps room estimated from the text size. Room grows at once and shrinks
// only when the need falls well below it, so plots settle. The rectangles
// follow the window when its size or density changes (in the frame the
// change is seen). The scales keep their ranges; g_def_scale_2D of a
// laid-out scale sets its range and keeps the layout's rectangle; a 3D
// scale in the grid keeps its own rectangle and leaves its cell empty.
// Other text longer than its whole cell cannot fit: the plot keeps 16
// units and the text reaches past the cell. A new grid replaces
// the old one, whose scales keep their last rectangles. Ids outside 0..127
// or rows or cols below 1: one line, nothing changed.
//
// g_fit_2D(id): from the next frame on, the 2D scale shows the extent of
// what its primitives and images drew in the frame before, in its own
// coordinates (not the decorations: axes, grids, legends, the zoom box):
// the extent of its points and lines and 5% of it beyond each end (of its
// decades on a log axis; a single value is first widened by a tenth of
// itself, or by 1 at 0), joined with the rectangles of field images and
// the bands of filled contours, which it shows exactly; a mirrored axis
// stays mirrored. A frame without data keeps the range. g_navigate_2D
// returns to the fitted range on a double click and leaves it while the
// user has panned or zoomed. Calling it again in a frame shows the fitted
// range at once (after a g_def_scale_2D of the scale). A 3D scale or an id
// outside 0..127: one line, nothing changed.
//
// A figure with fits or a layout is final from its third frame on (frame
// 2, counting from 0) while its data stay the same: each frame's end
// decides the ranges and the room of the frames after it. A program that
// saves such a figure draws it three times first.
//
// g_link_axes(id, other, axis): axis 0 (x), 1 (y) or 2 (both) of scale
// `other` follows that of `id`: it shows the same range of scale
// coordinates, and pans, zooms, box zooms, fits and double clicks in either
// move both. Links chain (c following b following a moves all three);
// fitted scales of a chain fit all their data together; without a fit the
// chain shows the range defined for the scale it follows. A new link of
// other's axis replaces the old one; axis -1 unlinks other from id. Bad ids
// or axis: one line, nothing changed.
//
// g_window_resizable(flag): non-zero: the user may resize the window and
// its size in window units follows it (g_window_width, g_window_height),
// the screen factor staying the display's density; laid-out scales fill the
// new window and the other scales keep their rectangles. 0: the window
// keeps its size (its units stay as they are now). Without a call the
// window behaves as before: a resize rescales the whole picture.
void g_layout_grid(int first_id, int rows, int cols);
void g_fit_2D(int id);
void g_link_axes(int id, int other, int axis);
void g_window_resizable(int flag);

// ======================================================================
// 19. Contours, vector arrows and streamlines
// ======================================================================
//
// Fields are laid out as for g_image_2D: values[j * nx + i], row j = 0 at
// y0, each sample at the centre of its cell, x = x0 + (i + 0.5)(x1 - x0)/nx,
// y = y0 + (j + 0.5)(y1 - y0)/ny. Contours are traced by marching squares
// over the squares between four neighbouring samples: a sample counts as
// above a level when its value is greater (a sample exactly at the level
// counts as below); the line crosses a square's edge where the linear
// interpolation between the edge's two samples meets the level; a saddle
// square (diagonal corners on the same side) keeps connected the diagonal
// pair on the side of the mean of its four samples, the line cutting off
// the other two corners. Squares touching a NaN sample give no line and no
// fill. The drawing calls use the current 2D scale (its log axes too) and
// the current attributes, and reach the screen and the SVG figure alike.
// Bad input (null arrays, nx or ny below 2, no or non-finite levels, a
// non-finite scale or spacing, a rectangle without area or whose sides are
// longer than a double holds, no current 2D scale) prints one line naming
// the call and draws nothing.
//
// g_contour_segments: the `level` contour as loose segments, needing no
// window: returns their number s and, only when s <= max_segments, writes
// (x_a, y_a, x_b, y_b) for each into segments[4 s], in the order of the
// squares (i fastest), each segment running with the higher values on its
// left (with i to the right and j up). A field of more than 1073741823
// squares (whose count could pass an int) prints one line and gives 0.
//
// g_contour_2D: the contours of the n_levels levels as joined polylines
// (closed where the contour closes) in the current line colour, width and
// stipple, the stipple running on along each polyline; one path per
// polyline in SVG figures.
//
// g_contour_filled_2D: the bands between consecutive levels (sorted, equal
// ones merged; the lowest level inclusive) filled, band k in
// g_colormap(map, (l_k + l_k+1) / 2, lowest, highest), as exact polygons
// between the sample centres' hull; neighbouring bands share their edge
// vertices exactly, so nothing shows between them. Values outside the
// levels stay unfilled. The area colour is left as it was.
//
// g_vectors_2D: an arrow at every sample, from its centre along (u, v),
// scale * |(u, v)| long in field units, with a two-barbed head 0.3 of its
// length (22 degrees either side, shaped in window units). Zero and NaN
// vectors draw nothing.
//
// g_streamlines_2D: streamlines about `spacing` field units apart, placed
// by the evenly-spaced seeding of Jobard and Lefer (1997) and integrated
// with fourth-order Runge-Kutta steps over the bilinearly interpolated
// field inside the sample centres' hull; each line stops half a spacing
// from the others and closes on itself where it comes round (lines
// shorter than the spacing, such as tiny loops about a still point, are
// left out), and carries one arrow head halfway along, pointing the way
// the field runs. Spacings
// finer than a millionth of the hull's area allows, or than a thousandth of
// its longer side, are widened to that, and so are spacings that would put
// lines closer than three window units in the current plot (along either
// axis; a hull larger than the plot counts as the plot's size), so that
// the work is bounded by the plot's size whatever the field and rectangle.
// g_contour_labels(flag): with flag != 0, later g_contour_2D calls write
// each level's value ("%g") once along each of its lines that can hold it,
// in the current text attributes, turned along the line (the chord across
// the label) and kept upright; the line is broken under the label, from
// where it enters the label's box (the text's width and 3 window units
// either side, its height and a unit above and below) to where it leaves.
// A line holds the label where it crosses the box end to end and nowhere
// else comes into it; the place is the one nearest the line's middle where
// the line runs straight (within a window unit), or else the straightest,
// so curved lines and small closed ones are labelled too. Lines too short
// or curved too tightly stay unlabelled. 0 at start-up.
void g_contour_labels(int flag);
int g_contour_segments(const float* values, int nx, int ny, double x0, double y0, double x1,
                       double y1, double level, double* segments, int max_segments);
void g_contour_2D(const float* values, int nx, int ny, double x0, double y0, double x1, double y1,
                  const double* levels, int n_levels);
void g_contour_filled_2D(const float* values, int nx, int ny, double x0, double y0, double x1,
                         double y1, const double* levels, int n_levels, int map);
void g_vectors_2D(const float* u, const float* v, int nx, int ny, double x0, double y0, double x1,
                  double y1, double scale);
void g_streamlines_2D(const float* u, const float* v, int nx, int ny, double x0, double y0,
                      double x1, double y1, double spacing);

// ======================================================================
// The library's state (module globals, batches, tables, workers)
// ======================================================================

#include "sketra_state.h"
