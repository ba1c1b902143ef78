// Where the library's modules meet: internal functions, module state that
// other modules read, the uniform block images and the shared messages.
// Applications use sketra.h only; tests may include this header to look at
// the state behind the public calls.
//
// Module state that other modules read lives in `namespace sketra`, so that
// only g_/G_/sketra_-prefixed names and the sketra:: namespace leave the
// archive and no generic name (`lights`, `input_key`) can collide with a
// name of the program linking the library.
#pragma once

#include "sketra.h"

#include <cstddef>
#include <string>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>

// ======================================================================
// g_message: the message sink and the ending of each kind of failure
// ======================================================================

// One line on standard output, written with a line-terminating put: how
// misuse is reported. The text carries no newline of its own.
void g_message(const char* line);
// Formatted text on standard output or standard error, written as is.
void g_message_f(const char* format, ...) __attribute__((format(printf, 1, 2)));
void g_error_f(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Misuse that leaves nothing sensible to draw with: the line, then g_quit.
[[noreturn]] void g_fail_misuse(const char* line);
// "Call g_sel_scale before <call>", then g_quit: `call` used without a
// current scale.
[[noreturn]] void g_fail_without_scale(const char* call);
// Ends the process with `status` (standard output flushed) once the caller
// has printed its message: bad scale ids, a full triangle buffer, a failed
// start-up.
[[noreturn]] void g_fail_exit(int status);
// Exhausted memory, everywhere: "failed to allocate memory\a\n" and
// "SKETRA will abort\n" on standard error, then abort.
[[noreturn]] void g_fail_out_of_memory();
// A broken internal invariant: the line glibc's assert() writes
// ("prog: file:line: function: Assertion `text' failed."), then abort;
// checked in every build type.
[[noreturn]] void g_fail_assertion(const char* assertion, const char* file, unsigned line,
                                   const char* function);

// ======================================================================
// g_sdl_wrapper: window, context, event pump, key and button mapping
// ======================================================================

extern SDL_Window* g_window;
extern SDL_GLContext g_context;

void g_sdl_init(const char* title, int x, int y, int width, int height);
void g_check_event(SDL_Event& event);
void g_keyboard_event(SDL_Keysym keysym, G_INPUT_STATE state);
void g_mouse_event(SDL_MouseButtonEvent button_event, G_INPUT_STATE state);
int g_scancode_map(SDL_Scancode scancode);
int g_keycode_map(SDL_Keycode keycode);
int g_mouse_button_map(uint8_t button);

// ======================================================================
// g_input: key states and the last click position
// ======================================================================

namespace sketra {
extern int input_key[G_KEY_CODE_COUNT];
extern int click_pos[2];
// Advances every key state by one poll (G_DOWN/G_HOLD -> G_HOLD, G_UP/G_NONE
// -> G_NONE) and clears the wheel steps and click counts; g_poll_events
// calls it first.
void update_input_key_state();
}  // namespace sketra

// From the pump: the pointer's position as SDL reports it (converted like a
// click position), the wheel steps of one event (positive away from the
// user) and the click count of a press of key code `key` (1 single, 2
// double, ...).
void g_pointer_event(int x, int y);
void g_wheel_event(int steps);
void g_press_clicks(int key, int clicks);

// ======================================================================
// g_shader_program: programs and the two uniform blocks
// ======================================================================

// The "Matrices" block (binding point 0), byte for byte.
struct G_MATRICES_BLOCK {
    float proj[16];
    float view[16];
    float view_normal[16];
    float pixel_scale[2];
    float screen_scale;
};
static_assert(sizeof(G_MATRICES_BLOCK) == 204, "Matrices block is 204 bytes");
static_assert(offsetof(G_MATRICES_BLOCK, view) == 64, "Matrices.view at 64");
static_assert(offsetof(G_MATRICES_BLOCK, view_normal) == 128, "Matrices.view_normal at 128");
static_assert(offsetof(G_MATRICES_BLOCK, pixel_scale) == 192, "Matrices.pixel_scale at 192");
static_assert(offsetof(G_MATRICES_BLOCK, screen_scale) == 200, "Matrices.screen_scale at 200");

// One light of the "Lights" block (binding point 1).
struct G_LIGHT {
    G_VECTOR direction;  // unit direction towards the light, eye space
    float power;
};
static_assert(sizeof(G_LIGHT) == 16, "a light is 16 bytes");

struct G_LIGHTS_BLOCK {
    G_LIGHT lights[G_LIGHT_COUNT];
    int32_t num_lights;
};
static_assert(sizeof(G_LIGHTS_BLOCK) == 52, "Lights block is 52 bytes");
static_assert(offsetof(G_LIGHTS_BLOCK, num_lights) == 48, "Lights.num_lights at 48");

constexpr unsigned G_MATRICES_BINDING = 0;
constexpr unsigned G_LIGHTS_BINDING = 1;

void g_shader_program_init();
void g_use_program(GLuint program);
void g_update_uniform(unsigned index, int size, const void* data);
GLuint g_create_shader(GLenum type, const char* source);
void g_check_shader_compile_status(GLuint shader);
void g_link_program(GLuint program);
GLuint g_create_program(const char* vertex_source, const char* fragment_source);
GLuint g_create_program(GLuint vertex_shader, GLuint fragment_shader);
void g_bind_uniform_block(GLuint program, const char* block_name, GLuint binding);
GLint g_get_shader_int(GLuint shader, GLenum parameter);
GLint g_get_program_info(GLuint program, GLenum parameter);

// ======================================================================
// g_scale: scale ids, screens and 3D definitions
// ======================================================================

namespace sketra {
extern G_DEF_SCALE def_scale[G_SCALE_COUNT];
}  // namespace sketra

// Ends the process with status 0 after the bad-id message when `id` lies
// outside 0..127; returns otherwise.
void g_check_scale_id(int id);
G_SCREEN g_make_screen(int x, int y, int width, int height);
void g_calc_matrix(int id, G_DEF_SCALE* table);

// Shown views. A layer may show another range of a 2D scale, or another
// camera of a 3D scale, than the one defined: the scale's matrices change,
// its definition (the 2D range, def_scale) stays, and the next selection
// uploads the view. Each new definition of the slot (g_def_scale_2D,
// g_def_scale_3D; not g_vision) shows the defined view again and counts one
// more in g_scale_definition_count.
struct G_RANGE_2D {
    double x_0, x_1;  // user x at the rectangle's left and right edges
    double y_0, y_1;  // user y at its bottom and top edges
};
G_RANGE_2D g_defined_range_2D(int id);
// The 3D definition of slot `id`: the camera last given to it by
// g_def_scale_3D or g_vision.
const G_DEF_SCALE& g_definition_3D(int id);
uint32_t g_scale_definition_count(int id);
// False, changing nothing, when the scale is 3D or the range gives no usable
// matrix (equal or non-finite bounds).
bool g_show_range_2D(int id, const G_RANGE_2D& range);
// `eye` in frame coordinates (absolute). False, changing nothing, when the
// scale is not 3D or the camera is unusable (see compute_3D_scale).
bool g_show_camera_3D(int id, G_VECTOR eye, G_VECTOR up, double zoom);

// With clipping on, the current scale is clipped by the scissor test at its
// rectangle. g_scale_unclip turns it off until the next selection (for
// drawing with a viewport of one's own, like text and the scale frame);
// g_scissor_suspend turns it off for a moment and g_scissor_restore puts
// back what the current selection set (box included).
void g_scale_unclip();
void g_scissor_suspend();
void g_scissor_restore();

namespace sketra {
// Draws what is queued, then selects a camera in window units (top-left
// origin) over the whole drawable, unclipped and recorded for figures, as
// g_boundary and the axes use it. The caller selects the current scale again
// when it is done.
void select_window_camera();
}  // namespace sketra

// ======================================================================
// g_vertex_buffer: primitive modes, emission and flushing
// ======================================================================

constexpr uint32_t G_POINTS_CAPACITY = 16384;
constexpr uint32_t G_LINES_CAPACITY = 32768;
constexpr uint32_t G_TRIANGLES_CAPACITY = 49152;

void g_begin_points();
void g_begin_lines();
void g_begin_triangles();
void g_set_primitive_mode(G_PRIMITIVE_MODE mode);
void g_prepare_points();
void g_prepare_lines();
void g_prepare_triangles();
void g_emit_point(G_VECTOR p);
void g_emit_line(G_VECTOR p0, G_VECTOR p1);
void g_emit_triangle(G_VECTOR p0, G_VECTOR p1, G_VECTOR p2);
void g_emit_vertex(const G_VECTOR& v);
void g_vertex_buffer_append(const G_VERTEX* vertex);
void g_vertex_buffer_flush();
// Points attributes 0, 1 and 2 of the bound vertex array at the position,
// colour and normal of G_VERTEX records in the bound GL_ARRAY_BUFFER.
void g_set_vertex_attributes();

// ======================================================================
// g_triangle_buffer: translucent triangles sorted far to near
// ======================================================================

constexpr int G_DEFAULT_TRIANGLE_BUFFER_SIZE = 0x100000;  // 1,048,576 triangles

namespace sketra {
extern G_TRIANGLE* triangle_buffer;
extern float* triangle_r;
extern int32_t* camera_id;
extern int32_t* aligned_index;
extern int32_t* final_index;
extern int32_t* merge_buffer;
extern int32_t* triangle_index;
extern int32_t current_index[G_SCALE_COUNT];
extern int32_t buffer_index;
extern int32_t temp_index;
extern int32_t aligned_index_index;
extern int32_t final_index_index;
}  // namespace sketra

void g_triangle_buffer_init();
// Whether transparency is on and translucent triangles wait for g_finish.
bool g_triangle_buffer_active();
void g_triangle_buffer_reset();
void g_triangle_buffer_append(const G_TRIANGLE* triangle);
void g_triangle_buffer_flush();
void g_triangle_buffer_draw();
void g_triangle_merge(const int32_t* a, const int32_t* b, int32_t* dst, const float* key,
                      unsigned na, unsigned nb);
void g_triangle_buffer_merge();

// ======================================================================
// g_area / g_line / g_marker: preset slots
// ======================================================================

// True for a slot id in 0..127. Otherwise prints one line naming `caller`
// and the id on standard output and returns false; the caller then ignores
// the call.
bool g_check_preset_id(int id, const char* caller);

// ======================================================================
// g_move_plot: the pen
// ======================================================================

namespace sketra {
extern G_VECTOR current_position;
}  // namespace sketra

// ======================================================================
// g_light
// ======================================================================

namespace sketra {
extern G_LIGHT lights[G_LIGHT_COUNT];
extern bool is_lights_enabled[G_LIGHT_COUNT];

void update_lights();
}  // namespace sketra

// ======================================================================
// g_text
// ======================================================================

extern GLuint g_texture;
extern GLuint g_sampler;
extern GLuint g_quad_vao;

namespace sketra {
// Text calls between these two leave the current scale unselected (its
// matrices are not uploaded again after every call); end_text_batch
// selects the current scale again (viewport, scissor and matrices, and the
// view of a figure being recorded).
void begin_text_batch();
void end_text_batch();
}  // namespace sketra

void g_text_init();

// One character decoded from UTF-8 text: its code point and its length in
// bytes, or length 0 when the text holds no valid character there (a lead
// byte 0x80..0xBF or 0xF0..0xFF, or a sequence cut short by the text's end).
struct G_UTF8_CHAR {
    uint32_t code;
    int length;
};
G_UTF8_CHAR g_utf8_decode(const char* text);

// The program that draws text from the glyph atlas: each quad carries its
// glyph's atlas origin and bitmap placement (uniforms `drawable`, `atlas`,
// `color`).
extern const char* const G_ATLAS_VERTEX_SOURCE;
extern const char* const G_ATLAS_FRAGMENT_SOURCE;

// One vertex of a glyph quad: the corner in drawable pixels (bottom-left
// origin) and, the same at all six vertices, the glyph's atlas position and
// the rectangle's left column and top edge (one past its top row).
struct G_ATLAS_VERTEX {
    float x, y;
    int32_t glyph[4];
};

// The atlas is one R8 texture of G_ATLAS_SIZE x G_ATLAS_SIZE texels.
constexpr GLsizei G_ATLAS_SIZE = 1024;
// A new atlas texture holding `texels` (rows of G_ATLAS_SIZE bytes, the
// first row at the bottom), or undefined texels when null.
GLuint g_create_atlas_texture(const unsigned char* texels);
// Points attributes 0 and 1 of the bound vertex array at G_ATLAS_VERTEX
// records in the bound GL_ARRAY_BUFFER.
void g_set_atlas_vertex_attributes();

// ======================================================================
// g_capture: frame files and movies
// ======================================================================

// Called by g_finish once everything is drawn, just before the swap: writes
// the requested frame file, sends the frame to a running movie and advances
// g_frame_number.
void g_capture_frame();
// Called by g_quit: ends a running movie and waits for ffmpeg to finish it.
void g_capture_quit();
// File name patterns of the saving calls: "%%" is a percent sign and one
// "%d" or "%0Nd" (N = 1..9) the number; false for any other use of '%'.
bool g_expand_file_pattern(const char* pattern, int64_t number, std::string* out);
// One line on standard output, "<caller>: invalid file name pattern; ...".
void g_report_invalid_pattern(const char* caller);
// One line on standard output, "<caller>: cannot write <path>: <reason>",
// control characters of the path shown as '?'.
void g_report_cannot_write(const char* caller, const std::string& path, const std::string& reason);

// ======================================================================
// g_log_axes: the mapping of the 2D entry points on log axes
// ======================================================================

namespace sketra {

// Takes a point of the current 2D scale through log10 on its log axes. False
// when a coordinate on a log axis is not positive (the point is left out;
// a message at most once per frame); true and unchanged without log axes.
bool log_map_2D(double& x, double& y);
// The 2D pen stands on a point that was left out: the next g_plot_2D only
// moves it.
extern bool log_pen_lost;
// g_def_scale_2D makes both axes of the scale linear again.
void clear_log_axes(int id);

}  // namespace sketra

// ======================================================================
// g_axes: the 2D axes' layout, for tests
// ======================================================================

namespace sketra {

// A label's ink box in window units (top-left origin).
struct G_LABEL_BOX {
    float left, top, right, bottom;
};

// Where g_axes_2D would put its ticks and labels for the current scale:
// the major ticks' window positions (x along the bottom edge, y along the
// left edge) and values in scale units, and the box and text of every label
// it would draw (tick labels, common powers "x10^k", axis labels).
struct G_AXES_LAYOUT {
    std::vector<float> x_ticks, y_ticks;
    std::vector<double> x_values, y_values;
    std::vector<G_LABEL_BOX> boxes;
    std::vector<std::string> texts;
};

// False (and an empty layout) without a current 2D scale.
bool axes_2D_layout(const char* x_label, const char* y_label, G_AXES_LAYOUT& out);

// The common power of ten of an axis' labels, "x10" with the exponent as a
// superscript, as g_axes_2D draws it (pen at x, y, unturned; window units),
// its extent in the current text size, and its text as the layouts write it
// ("x10^k"). For other layers' labels.
std::string power_of_ten_text(int exponent);
G_TEXT_EXTENT power_of_ten_extent(int exponent);
void draw_power_of_ten(int exponent, float x, float y);

// Where g_colorbar(map, vmin, vmax, x, y, width, height, label) puts its
// ticks and texts in the current text size: the ticks' window positions
// along the bar and their values, and the box and text of each tick label,
// of the common power ("x10^k") and of the label (turned along an upright
// bar). False (and an empty layout) for the bounds or rectangle g_colorbar
// refuses.
struct G_COLORBAR_LAYOUT {
    bool vertical;
    std::vector<float> ticks;
    std::vector<double> values;
    std::vector<G_LABEL_BOX> boxes;
    std::vector<std::string> texts;
};

bool colorbar_layout(double vmin, double vmax, double x, double y, double width, double height,
                     const char* label, G_COLORBAR_LAYOUT& out);

// The edges g_axes_3D would tick for the current 3D scale: for the x axis
// the sides (0: data minimum, 1: maximum) of y and z, for y those of x and
// z, for z those of x and y. False without a current 3D scale.
bool axes_3D_edges(int sides[3][2]);

}  // namespace sketra

// ======================================================================
// g_record: the frame recorder behind vector figures (g_svg)
// ======================================================================
//
// Idle, the recorder costs one test of `record.active` at each hook. While
// a figure is asked for, the primitives are kept as they enter the batches,
// in call order, each with the scale state it was drawn under.

struct FT_FaceRec_;

namespace sketra {

enum class G_RECORD_KIND : uint8_t {
    MARKER,  // v[0]; param = marker type + 3 * size type
    LINE,    // v[0], v[1]; param = stipple pattern
    AREA,    // v[0..2] in one colour, unlit
    LIT,     // v[0..2] with their normals, lit
    GLYPH,   // param = index into G_FRAME_RECORD::glyphs
    IMAGE,   // v[0], v[1]: opposite corners; param = index into G_FRAME_RECORD::images
};

// How a primitive reached the drawable: the scale's matrices, its rectangle
// in drawable pixels (bottom-left origin), whether drawing was clipped to
// it, and the lights at the time.
struct G_RECORD_VIEW {
    float proj[16];
    float view[16];
    float view_normal[16];
    float x, y, width, height;
    float pixel_scale_y;  // the Matrices block's pixel_scale.y
    bool clip;
    bool is_3D;
    bool mirrored;
    G_LIGHTS_BLOCK lights;
};

struct G_RECORD_ITEM {
    G_RECORD_KIND kind;
    int32_t view;  // index into G_FRAME_RECORD::views
    int32_t param;
    G_VERTEX v[3];
};

// One glyph as an outline path in drawable pixels, y down from the top.
struct G_RECORD_GLYPH {
    std::string path;
    G_COLOR color;
};

// A raster image: RGBA rows, the first row at the top.
struct G_RECORD_IMAGE {
    int width, height;
    std::vector<uint8_t> rgba;
};

struct G_FRAME_RECORD {
    bool active;
    G_COLOR background;
    std::vector<G_RECORD_VIEW> views;
    std::vector<G_RECORD_ITEM> items;
    std::vector<G_RECORD_GLYPH> glyphs;
    std::vector<G_RECORD_IMAGE> images;
};

extern G_FRAME_RECORD record;

// Starts recording (a no-op while recording) / ends it, freeing the record.
void record_start();
void record_stop();
// The hooks. Each is called only while record.active.
void record_clear();          // g_cls: the record restarts
void record_scale();          // a scale was selected or its clipping changed
void record_window_camera();  // g_boundary's whole-drawable window-unit camera
void record_lights();         // the lights changed
void record_point(G_VECTOR p);
void record_line(G_VECTOR p0, G_VECTOR p1);
void record_area(G_VECTOR p0, G_VECTOR p1, G_VECTOR p2);
void record_lit(const G_TRIANGLE& triangle);
// The glyph of `code` in `face` (at its current size) with its pen at
// drawable pixel (px, py) from the top-left corner, its baseline turned by
// `degrees` counterclockwise about the pen. Reloads the face's glyph slot.
void record_glyph(FT_FaceRec_* face, uint32_t code, double px, double py, double degrees = 0.0);
// A width x height RGBA image (rows top-down) drawn over the rectangle
// between (x0, y0) and (x1, y1) of the current scale: its first column at
// x0, its first row at y1. For drawing calls that show images.
void record_image(double x0, double y0, double x1, double y1, int width, int height,
                  const uint8_t* rgba);

}  // namespace sketra

// Called by g_capture_frame: writes the requested vector figure of the
// frame just drawn and ends the recording.
void g_svg_capture_frame();

// ======================================================================
// g_colormap / g_image: colour tables and field images
// ======================================================================

namespace sketra {

// The tables behind g_colormap, indexed by map and entry (g_colormap_tables).
extern const G_COLOR colormap_tables[G_COLORMAP_COUNT][G_COLORMAP_ENTRIES];

bool colormap_valid(int map);
// Both bounds finite and different.
bool colormap_bounds_valid(double vmin, double vmax);
const G_COLOR* colormap_table(int map);
// The entry g_colormap picks for `value` between valid bounds; -1 for NaN.
int colormap_index(double value, double vmin, double vmax);

// The largest tile side, in texels, a field image is uploaded in; 0 (the
// default) uses GL_MAX_TEXTURE_SIZE. Lets tests cross the tile seams with
// small fields.
void image_set_tile_limit(int texels);

// Draws a field through `table` into the rectangle (x0, y0)-(x1, y1) of the
// camera now in the "Matrices" block, without a depth of its own (z = `z`)
// and without touching the scale selection: the colour bar's fill.
void image_draw_table(const float* values, int nx, int ny, double x0, double y0, double x1,
                      double y1, const G_COLOR* table, double vmin, double vmax, float z);

}  // namespace sketra

// g_vertex_buffer: takes the next 2D depth for a primitive drawn outside the
// batches (the batches must have been flushed) and returns its z; 0 in a 3D
// scale.
float g_take_2d_depth();

// ======================================================================
// g_cls_finish: drawings left for the frame's end
// ======================================================================

// A module that draws something only at the frame's end registers a hook
// once: g_finish calls `draw` every frame at the hook's stage (the module
// draws what it holds, if anything, and forgets it), and g_cls calls
// `discard` (what waited belongs to the picture g_cls clears). A hook may
// select scales: the translucent triangles and the capture follow anyway.
enum class G_FRAME_END_STAGE {
    BEFORE_TRANSLUCENT,  // before the sorted translucent triangles, with depth
    ON_TOP,              // after everything else of the frame
};
struct G_FRAME_END_HOOK {
    void (*draw)();
    void (*discard)();
};
void g_at_frame_end(G_FRAME_END_STAGE stage, G_FRAME_END_HOOK hook);  // again: ignored
// Everything g_finish draws before it hands the frame to the capture and
// presents it: the hooks, the translucent triangles, the batches.
void g_draw_frame_end();
