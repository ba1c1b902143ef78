// Where the library's modules meet: internal functions, module state that
// other modules read, the uniform block images and the shared messages.
// Applications use sketra.h only; tests may include this header to look at
// the state behind the public calls.
//
// Module state that other modules read lives in `namespace sketra`, so that
// only g_/G_/sketra_-prefixed names and the sketra:: namespace leave the
// archive and no generic name (`lights`, `input_key`) can collide with a
// name of the program linking the library.
//
// The layers, lowest first. A module (one source) belongs to the layer of
// its folder and uses its own layer and those below; a lower layer reaches
// a higher one only through what that one registered with it (the frame
// cycle's stages, the platform's quit and resize actions). The layering
// test (tests/packaging/layering.py) reads this table and the archive.
//
//   layer       folder           what it holds
//   platform    Src/platform/    messages and their handler; the window,
//                                context and event pump; key states
//   core        Src/core/        GL programs and uniform blocks; the frame
//                                stream; the vertex and triangle batches;
//                                scales and the log mapping; the current
//                                attributes (lines, markers, areas, lights,
//                                colour maps); the frame cycle
//   primitives  Src/primitives/  the pen and markers, triangles, surfaces,
//                                text, images; start-up
//   plot        Src/plot/        axes and ticks, legends, colour bars, plot
//                                items and histograms, contours, vector
//                                fields, layouts, navigation
//   export      Src/export/      frame files and movies, the frame record
//                                and SVG figures
#pragma once

#include "sketra.h"

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>

// ======================================================================
// g_message: the message sink and the ending of each kind of failure
// ======================================================================

// Every message goes through the handler (g_message_handler) with a level;
// the default handler writes the bytes given here to the stream named.
//
// One line on standard output, written with a line-terminating put: how
// misuse is reported (G_MESSAGE_WARNING). The text carries no newline of
// its own.
void g_message(const char* line);
// Formatted text on standard output or standard error, written as is
// (G_MESSAGE_WARNING).
void g_message_f(const char* format, ...) __attribute__((format(printf, 1, 2)));
void g_error_f(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formatted text on standard output that reports no fault (G_MESSAGE_INFO).
void g_info_f(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The message of an ending that the caller then brings about
// (G_MESSAGE_FATAL): a line on standard output, or formatted text on
// standard error.
void g_fatal_message(const char* line);
void g_fatal_error_f(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Misuse that leaves nothing sensible to draw with: the line, then g_quit.
[[noreturn]] void g_fail_misuse(const char* line);
// "Call g_sel_scale before <call>", then g_quit: `call` used without a
// current scale.
[[noreturn]] void g_fail_without_scale(const char* call);
// Misuse refused with exit status 0 after its line (on standard error when
// `on_stderr`): bad scale ids, an empty 3D frame box.
[[noreturn]] void g_fail_misuse_exit(const char* line, bool on_stderr);
// Ends the process with `status` (standard output flushed) once the caller
// has printed its message: a full triangle buffer, a failed start-up.
[[noreturn]] void g_fail_exit(int status);
// Exhausted memory, everywhere: "failed to allocate memory\a\n" and
// "SKETRA will abort\n" on standard error, then abort.
[[noreturn]] void g_fail_out_of_memory();
// A broken internal invariant: the line glibc's assert() writes
// ("prog: file:line: function: Assertion `text' failed."), then abort;
// checked in every build type.
[[noreturn]] void g_fail_assertion(const char* assertion, const char* file, unsigned line,
                                   const char* function);

namespace sketra {
// The library's own handler, for a host handler that wants a message
// written as the library writes it: during a delivery, the message's exact
// bytes on its stream; outside one, `message` as a line on standard output.
void default_message_handler(int level, const char* message, void* user);
// For a host that turns misuse into its own error (the Python module):
// `escape` is called with the line of every misuse found before anything
// was changed (g_fail_misuse, g_fail_without_scale, g_fail_misuse_exit),
// before the handler, and may leave by throwing; when it returns, the
// ending goes on as usual. Null (the default) for none.
void set_misuse_escape(void (*escape)(const char* message));
// How misuse that leaves nothing to draw with ends once the window module
// has started (g_quit, which it registers); before, the process exits with
// status 0 after standard output is flushed.
void set_quit_ending(void (*ending)());
}  // namespace sketra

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

namespace sketra {
// Functions that a layer registers with a layer below it, the lower layer's
// only way up: each entry once (adding one that `same` finds again is
// ignored), at most CAPACITY of them (more is a broken invariant).
template <typename ENTRY, int CAPACITY>
class G_HOOK_LIST {
public:
    template <typename SAME>
    void add(const ENTRY& entry, SAME same) {
        for (int i = 0; i < count_; ++i)
            if (same(entries_[i])) return;
        if (count_ == CAPACITY)
            g_fail_assertion("hook count < capacity", "Src/sketra_internal.h", __LINE__, __func__);
        entries_[count_++] = entry;
    }
    // Removes the entry that `same` finds (none: nothing happens).
    template <typename SAME>
    void remove(SAME same) {
        for (int i = 0; i < count_; ++i) {
            if (!same(entries_[i])) continue;
            for (int k = i + 1; k < count_; ++k) entries_[k - 1] = entries_[k];
            --count_;
            return;
        }
    }
    bool empty() const { return count_ == 0; }
    const ENTRY* begin() const { return entries_; }
    const ENTRY* end() const { return entries_ + count_; }

private:
    ENTRY entries_[CAPACITY] = {};
    int count_ = 0;
};

// Plain actions, each once, run in registration order.
template <int CAPACITY>
class G_ACTION_LIST : public G_HOOK_LIST<void (*)(), CAPACITY> {
public:
    void add(void (*action)()) {
        G_HOOK_LIST<void (*)(), CAPACITY>::add(action,
                                               [action](void (*f)()) { return f == action; });
    }
    void run() const {
        for (void (*action)() : *this) action();
    }
};

// Work of the layers above the platform that must happen on its events: the
// layer registers a function once (again: ignored). g_quit runs the quit
// actions, in registration order, before the window closes (a movie being
// recorded is finished); a change of the drawable's size or density runs
// the resize actions once the new size is read (laid-out scales are placed
// again).
void at_quit(void (*action)());
void at_drawable_resize(void (*action)());
}  // namespace sketra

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

// Edges smoothed by pixel coverage (g_smooth_edges): the programs for 2D
// lines and triangles, and the program of every marker shape but the
// sphere, used for the new shapes and for smoothed or outlined markers.
// The first three marker types (square, disc, sphere) keep their own
// programs (g_marker_programs) otherwise.
constexpr int G_CLASSIC_MARKER_TYPE_COUNT = 3;
struct G_MARKER_SHAPE_UNIFORMS {
    int32_t size_type, smooth_edges, edge_width, edge_color;
};
extern uint32_t g_smooth_line_program;
extern uint32_t g_smooth_triangle_program;
extern uint32_t g_marker_shape_programs[];  // one per marker type
extern int32_t g_smooth_line_stipple_location;
extern G_MARKER_SHAPE_UNIFORMS g_marker_shape_uniforms[];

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
// True when a 2D scale is current; otherwise one line, "Call g_sel_scale
// with a 2D scale before <call>", and false: the plot items, contours and
// vector fields then draw nothing.
bool g_check_scale_2D(const char* call);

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

namespace sketra {
// g_scale: how a 2D scale's values (decades on a log axis) become the units
// its vertices and matrix hold: u = (v - origin) * factor, which is v itself
// (origin 0, factor 1) unless floats could not show the defined range
// (bounds far from 0 for their span, or beyond the floats' range).
struct G_SCALE_UNITS {
    double x_origin = 0.0, x_factor = 1.0;
    double y_origin = 0.0, y_factor = 1.0;
    double x(double v) const { return (v - x_origin) * x_factor; }
    double y(double v) const { return (v - y_origin) * y_factor; }
    double x_value(double u) const { return u / x_factor + x_origin; }
    double y_value(double u) const { return u / y_factor + y_origin; }
    void to_units(double& vx, double& vy) const {
        vx = x(vx);
        vy = y(vy);
    }
};
const G_SCALE_UNITS& scale_units(int id);
// Twin scales: `twin` takes the rectangle (and layout recipe) of `id` from
// now on; twin_of gives the scale a twin follows, or -1.
void set_twin(int id, int twin);
int twin_of(int id);
// The range a 2D scale was last asked to show (defined, navigated, fitted;
// before an aspect ratio widens it), in values (decades on a log axis).
G_RANGE_2D shown_range_2D(int id);
// Values (decades on a log axis) of the current 2D scale into its units; no
// change without one.
void to_current_units(double& x, double& y);
}  // namespace sketra
// The 3D definition of slot `id`: the camera last given to it by
// g_def_scale_3D or g_vision.
const G_DEF_SCALE& g_definition_3D(int id);
uint32_t g_scale_definition_count(int id);
// False, changing nothing, when the scale is 3D or the range gives no usable
// matrix (equal or non-finite bounds).
// With an aspect ratio (g_aspect_2D) one axis of the range is widened.
bool g_show_range_2D(int id, G_RANGE_2D range);
// `eye` in frame coordinates (absolute). False, changing nothing, when the
// scale is not 3D or the camera is unusable (see compute_3D_scale).
bool g_show_camera_3D(int id, G_VECTOR eye, G_VECTOR up, double zoom);

namespace sketra {
// The current 2D scale's linear map from scale units to window units (y up),
// without its offset: window = (a x + b y, c x + d y) + offset. For the
// layers that shape what they draw in window units (arrow heads, labels
// along contours, stipple phases along polylines).
struct G_WINDOW_MAP {
    double a, b, c, d;
    // The scale units of a window-unit step; false when the map is singular.
    bool invert(double wx, double wy, double* x, double* y) const;
};
G_WINDOW_MAP window_map_2D();
}  // namespace sketra

namespace sketra {
// Work of the modules that queue drawing for the current scale (the vertex
// batches, the translucent triangles), registered once when they start:
// BEFORE_SELECTION actions run as a scale is about to be selected, then the
// BEFORE_MAPPING_CHANGE actions, which also run before anything else changes
// how the current scale maps (the window camera, a rectangle placed again,
// log axes): what is queued was made for the old mapping.
enum class G_SCALE_EVENT { BEFORE_SELECTION, BEFORE_MAPPING_CHANGE };
void at_scale_event(G_SCALE_EVENT event, void (*action)());
}  // namespace sketra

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
// Selects the current scale again (viewport, matrices, scissor) and gives it
// to a figure being recorded: after a window camera or a text batch.
void reselect_scale();
}  // namespace sketra

// ======================================================================
// g_frame_stream: what the primitives draw, as one stream of commands
// ======================================================================
//
// Everything drawn leaves the primitives as a command of the frame stream,
// in call order: the clear, each selection of a scale or of the window
// camera, the lights, and every run of markers, lines, flat and lit
// triangles, glyphs and images, each carrying what it takes to draw it (its
// points and attributes, the view it is drawn under). The module that issues
// a command feeds the screen's batches with it and sends it to the stream's
// listeners: exporters (the vector figure's recorder) and any other layer
// that registers. Commands are delivered as they are issued and kept by no
// one but a listener; while nothing listens, issuing costs one test, and a
// command whose making costs work (an image's colours, a glyph's outline)
// is only made while something listens. The pointers of a command are valid
// during its delivery only.

struct FT_FaceRec_;

namespace sketra {

// Marker types (G_MARKER_SQUARE .. G_MARKER_STAR): a marker's style is its
// type plus G_MARKER_TYPE_COUNT times its size type.
constexpr int G_MARKER_TYPE_COUNT = 9;

enum class G_COMMAND_KIND : uint8_t {
    CLEAR,    // the whole drawable takes `color`; what was drawn is gone
    VIEW,     // drawing goes on under `view` (a scale or the window camera)
    LIGHTS,   // the enabled lights are now `lights`
    MARKERS,  // `n` markers at `points` in marker style `style`; `color`
              // and `size` for each, unless `colors`/`sizes` give one per
              // marker
    LINES,    // the polyline through `n` points (n - 1 segments) in `color`,
              // width `size` and stipple pattern `style`; `phases`, when not
              // null, holds each segment's pattern coordinate (periods) at
              // its midpoint (n - 1 values), else every segment has 0
    AREAS,    // n / 3 unlit triangles (points 3k..3k+2) in `color`
    LIT,      // one lit triangle: `vertices` (3), normals and colours in them
    GLYPH,    // glyph `glyph` (standing for character `code`) of `face` at
              // its current size, its pen at drawable pixel (x, y) from the
              // top-left corner, its baseline turned by `degrees`
              // counterclockwise, in `color`; with a null `face`, a filled
              // rule of text (a fraction bar): the rectangle x0..x1 along
              // the baseline and y0..y1 down from it, in drawable pixels
    IMAGE,    // `width` x `height` RGBA texels (rows top-down) over the
              // rectangle (x0, y0)-(x1, y1) of the view: first column at x0,
              // first row at y1
};

// How drawing reaches the drawable: the "Matrices" block of the scale's
// camera, the scale's rectangle in drawable pixels (bottom-left origin),
// whether drawing is clipped to it.
struct G_FRAME_VIEW {
    G_MATRICES_BLOCK matrices;
    float x, y, width, height;
    bool clip;
    bool is_3D;
    bool mirrored;
};

struct G_FRAME_COMMAND {
    G_COMMAND_KIND kind;
    // MARKERS, LINES, AREAS
    const G_VECTOR* points;
    size_t n;
    G_COLOR color;  // also CLEAR, GLYPH
    float size;
    int32_t style;
    const G_COLOR* colors;
    const float* sizes;
    const float* phases;
    // MARKERS: the outline (width in window units, 0: none)
    float edge_width;
    G_COLOR edge_color;
    // MARKERS, LINES, AREAS: edges smoothed by coverage (g_smooth_edges)
    bool smooth;
    // LIT
    const G_VERTEX* vertices;
    // VIEW, LIGHTS
    const G_FRAME_VIEW* view;
    const G_LIGHTS_BLOCK* lights;
    // GLYPH
    FT_FaceRec_* face;
    uint32_t code;
    uint32_t glyph;
    double x, y, degrees;
    // IMAGE
    double x0, y0, x1, y1;
    int width, height;
    const uint8_t* rgba;
};

// A listener takes every command issued while it is registered.
using G_FRAME_LISTENER = void (*)(const G_FRAME_COMMAND& command);
// Registers a listener (again: ignored) / removes it (absent: ignored).
void frame_stream_listen(G_FRAME_LISTENER listener);
void frame_stream_unlisten(G_FRAME_LISTENER listener);
// True while a listener is registered: the one test an issuing module pays.
extern bool frame_stream_listened;
// Delivers `command` to every listener, in registration order.
void frame_stream_send(const G_FRAME_COMMAND& command);

// What the screen shows in the rectangle (x, y, width, height) of drawable
// pixels, bottom-left origin: RGBA rows bottom-up (the caller draws what is
// batched first).
void read_screen(int x, int y, int width, int height, std::vector<uint8_t>& rgba);

// The commands, made and sent: what the drawing modules call (while
// frame_stream_listened) where they feed the screen.
void stream_clear(const G_COLOR& color);
void stream_view(const G_FRAME_VIEW& view);
void stream_lights(const G_LIGHTS_BLOCK& lights);
// A run of MARKERS, LINES or AREAS; `colors`, `sizes` (markers) and
// `phases` (lines) may be null; `smooth`: drawn with smoothed edges.
void stream_run(G_COMMAND_KIND kind, const G_VECTOR* points, size_t n, const G_COLOR& color,
                float size, int32_t style, const G_COLOR* colors, const float* sizes,
                const float* phases, bool smooth = false);
// A run of MARKERS with their outline.
void stream_markers(const G_VECTOR* points, size_t n, const G_COLOR& color, float size,
                    int32_t style, const G_COLOR* colors, const float* sizes, float edge_width,
                    const G_COLOR& edge_color, bool smooth);
void stream_lit(const G_VERTEX* vertices);
void stream_glyph(FT_FaceRec_* face, uint32_t code, uint32_t glyph, double x, double y,
                  double degrees, const G_COLOR& color);
void stream_rule(double x, double y, double x0, double y0, double x1, double y1, double degrees,
                 const G_COLOR& color);
void stream_image(double x0, double y0, double x1, double y1, int width, int height,
                  const uint8_t* rgba);

// What a listener that starts in the middle of a frame needs to know: the
// current scale's view (false when no scale has been selected yet), the
// enabled lights, and the colour the drawable was last cleared to
// (g_scale, g_light, g_cls_finish).
bool current_frame_view(G_FRAME_VIEW* view);
G_LIGHTS_BLOCK enabled_lights();
G_COLOR clear_color();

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
// Runs for the plot layer: the polyline through points[0..n-1] (n - 1
// segments) in the current line attributes, and n markers in the current
// marker type with per-marker colours and sizes (null: the current ones).
// A run enters its mode itself, takes one depth for all its primitives
// and is one command of the frame stream (a vector figure continues one
// path along a polyline). A stippled polyline's pattern runs on across the
// joints, from `*phase` periods at its first point (0 when null); `*phase`
// is left at its last point, so that a line handed over in several runs
// keeps its pattern.
void g_emit_polyline(const G_VECTOR* points, size_t n, double* phase = nullptr);
void g_emit_markers(const G_VECTOR* points, size_t n, const G_COLOR* colors, const float* sizes);
// Edges smoothed by pixel coverage (g_smooth_edges) and the outline of
// filled markers (g_marker_edge): like the stipple, properties of whole
// batches, so a change first draws what is queued.
extern bool g_current_smooth_edges;
extern float g_current_marker_edge_width;
extern G_COLOR g_current_marker_edge_color;
void g_set_marker_edge(float width, const G_COLOR& color);
void g_vertex_buffer_flush();
// Registers the batches' work on scale events (g_scale): everything queued
// is drawn, and the next emission chooses its program afresh.
void g_vertex_buffer_init();
// Points attributes 0, 1 and 2 of the bound vertex array at the position,
// colour and normal of G_VERTEX records in the bound GL_ARRAY_BUFFER.
void g_set_vertex_attributes();

// ======================================================================
// g_triangle_buffer: translucent triangles sorted far to near
// ======================================================================

constexpr int G_DEFAULT_TRIANGLE_BUFFER_SIZE = 0x100000;  // 1,048,576 triangles
// The largest capacity: the run list holds 2N int32 indices.
constexpr int G_MAX_TRIANGLE_BUFFER_SIZE = INT32_MAX / 2;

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

// The stipple pattern of a solid line (g_stipple_type[0]): every eighth of
// the period drawn.
constexpr int32_t G_SOLID_STIPPLE = 255;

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
// matrices are not uploaded again after every call) and their flat glyphs
// wait to be drawn with one call; end_text_batch draws them and selects the
// current scale again (viewport, scissor and matrices, and the view of a
// figure being recorded). Only text calls belong between the two: other
// drawing would come out before the waiting glyphs.
void begin_text_batch();
void end_text_batch();
}  // namespace sketra

void g_text_init();

// One character decoded from UTF-8 text (g_utf8): its code point and its length in
// bytes, or length 0 when the text holds no valid character there (a lead
// byte 0x80..0xBF or 0xF0..0xFF, or a sequence cut short by the text's end).
struct G_UTF8_CHAR {
    uint32_t code;
    int length;
};
G_UTF8_CHAR g_utf8_decode(const char* text);

namespace sketra {
// Fonts found through fontconfig (g_font): a file and its face index, or
// found = false.
struct G_FONT_MATCH {
    bool found = false;
    std::string file;
    int index = 0;
};
// The best face for a family name or fontconfig pattern ("DejaVu Serif",
// "Noto Sans Mono:bold").
G_FONT_MATCH font_match(const char* name);
// The sans-serif face text falls back on when the default file is missing:
// Noto Sans CJK where installed, else DejaVu Sans, else fontconfig's choice.
G_FONT_MATCH font_default_match();
// The bold face of `family` (the regular one where there is no bold).
G_FONT_MATCH font_bold_match(const char* family);
// The best face that holds code point `code`; found = false when none does.
G_FONT_MATCH font_for_code(uint32_t code);

// Laid-out text (g_text shapes runs, g_math_text arranges them): glyphs of
// loaded faces (G_TEXT_FACE belongs to g_text) at pen offsets in drawable
// pixels from the start of the baseline, x right and y down, each at an em
// of its own, and filled rules (fraction bars, radical bars). The box's ink
// bounds are in pixels, x right and y up from the pen; `ink` is false when
// nothing has ink.
struct G_TEXT_FACE;
struct G_TEXT_GLYPH {
    G_TEXT_FACE* face;
    uint32_t code;   // the character it stands for (the first of a ligature)
    uint32_t glyph;  // glyph index in the face
    int32_t pixels;  // em in drawable pixels
    int32_t x, y;
};
struct G_TEXT_RULE {
    int32_t x0, y0, x1, y1;  // along the baseline and down from it, x0 < x1, y0 < y1
};
struct G_TEXT_BOX {
    std::vector<G_TEXT_GLYPH> glyphs;
    std::vector<G_TEXT_RULE> rules;
    int32_t width = 0;  // where the pen ends
    bool ink = false;
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};
enum class G_TEXT_STYLE { REGULAR, BOLD };
// Shapes `n` code points as one run at an em of `pixels` in `style` (the
// current face with its fallbacks, kerned): what g_text offers the math
// layout.
using G_TEXT_SHAPER = G_TEXT_BOX (*)(const uint32_t* codes, size_t n, int pixels,
                                     G_TEXT_STYLE style);
// Lays out `text` reading $...$ as math (g_math_text), with `\$` a dollar
// outside math. False when the text's dollars or braces do not pair up: it
// is then to be drawn as it stands. Unpaired dollars or braces, unknown
// commands and invalid UTF-8 are reported once per text.
bool math_layout(const char* text, int pixels, G_TEXT_SHAPER shape, G_TEXT_BOX& out);

// While one of these lives, every text call reads $...$ as math whatever
// g_text_math says: how the plot layer draws and measures its labels.
class G_LABEL_MATH {
public:
    G_LABEL_MATH();
    ~G_LABEL_MATH();
    G_LABEL_MATH(const G_LABEL_MATH&) = delete;
    G_LABEL_MATH& operator=(const G_LABEL_MATH&) = delete;
};
// FreeType renderings of glyphs made so far: how the glyph caches are seen
// at work.
uint64_t text_glyph_renderings();
}  // namespace sketra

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

// File name patterns of the saving calls: "%%" is a percent sign and one
// "%d" or "%0Nd" (N = 1..9) the number; false for any other use of '%'.
bool g_expand_file_pattern(const char* pattern, int64_t number, std::string* out);
// The path of the frame now being drawn (g_frame_number) from a saving
// call's pattern; false, after the line "<caller>: invalid file name
// pattern; ..." on standard output, when the pattern is invalid or empty.
bool g_frame_file_path(const char* caller, const char* pattern, std::string* path);
// One line on standard output, "<caller>: cannot write <path>: <reason>",
// control characters of the path shown as '?'.
void g_report_cannot_write(const char* caller, const std::string& path, const std::string& reason);
// Opens a frame file or figure for writing, replacing its contents: only a
// regular file (created if missing), never waiting for a FIFO's reader;
// null with the reason ("not a regular file" or the system's) otherwise.
FILE* g_open_output(const std::string& path, std::string* reason);

// ======================================================================
// g_scale: the mapping of the 2D entry points on log axes
// ======================================================================

namespace sketra {

// Takes a point of the current 2D scale through log10 on its log axes, then
// into the scale's units (G_SCALE_UNITS). False when a coordinate on a log
// axis is not positive (the point is left out; a message at most once per
// frame); true and unchanged without log axes or units of its own.
bool log_map_2D(double& x, double& y);
// The 2D pen stands on a point that was left out: the next g_plot_2D only
// moves it.
extern bool log_pen_lost;
// The frame cycle ends a frame: the next point left out is reported again.
void log_frame_end();

}  // namespace sketra

// ======================================================================
// g_ticks: how many ticks an axis asks for
// ======================================================================

namespace sketra {

// An axis asks for about one major tick per AXIS_X_TICK_SPACING
// (upright: AXIS_Y_TICK_SPACING) window units, at least AXIS_MIN_TICKS and
// at first at most AXIS_MAX_TARGET_TICKS.
constexpr float AXIS_X_TICK_SPACING = 100.0f;
constexpr float AXIS_Y_TICK_SPACING = 60.0f;
constexpr int AXIS_MIN_TICKS = 2;
constexpr int AXIS_MAX_TARGET_TICKS = 12;

// The tick count g_axes_2D first asks of g_ticks for an axis `length`
// window units long (upright when `vertical`); a fitted range (g_layout)
// is widened to the ticks of the same count.
int axis_tick_count(float length, bool vertical);

// Writes the minus sign U+2212 for each hyphen-minus of the formatted
// number in `text` (a buffer of `size` bytes), as far as the buffer holds
// the longer text: how the plot layer's numbers show their sign.
void use_minus_sign(char* text, size_t size);

// The labels of calendar ticks (g_time_ticks) of one axis, in the unit their
// step shows (years; months as "Mar"; days as "Mar 10"; times of day as
// "14:30", "14:30:05" or "14:30:05.25"), and what every tick shares, written
// once at the axis' end ("2024", "2024-03-10"; empty for nothing).
void time_labels(const double* ticks, int n, std::vector<std::string>& labels, std::string& offset);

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

// What g_axes_3D would draw for the current 3D scale, per axis (x, y, z):
// the length of the edge that carries the ticks (window units), the major
// tick values and the window box and text of every tick label. False (and
// an empty layout) without a current 3D scale.
struct G_AXES_3D_LAYOUT {
    float edge_length[3];
    std::vector<double> ticks[3];
    std::vector<G_LABEL_BOX> boxes[3];
    std::vector<std::string> texts[3];
};
bool axes_3D_layout(G_AXES_3D_LAYOUT& out);

}  // namespace sketra

// ======================================================================
// g_record: the frame recorder behind vector figures (g_svg)
// ======================================================================
//
// A listener of the frame stream while a figure is asked for: it keeps the
// primitives in call order, each with the view it was drawn under. Idle, it
// is not registered and costs nothing.

namespace sketra {

enum class G_RECORD_KIND : uint8_t {
    MARKER,  // v[0]; param = marker type + 3 * size type
    LINE,    // v[0], v[1]; param = stipple pattern; v[0].normal[0] = the pattern's
             // phase at the midpoint, v[0].normal[1] = 1 when the segment
             // continues the previous one (a joined polyline)
    AREA,    // v[0..2] in one colour, unlit
    LIT,     // v[0..2] with their normals, lit
    GLYPH,   // param = index into G_FRAME_RECORD::glyphs
    IMAGE,   // v[0], v[1]: opposite corners; param = index into G_FRAME_RECORD::images
};

// A view of the stream with the lights enabled under it.
struct G_RECORD_VIEW : G_FRAME_VIEW {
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
    bool smooth = false;  // something was drawn with smoothed edges
};

extern G_FRAME_RECORD record;

// Starts recording from the state of the moment (a no-op while recording)
// / ends it, freeing the record.
void record_start();
void record_stop();

}  // namespace sketra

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

// Colour limits from the data: when vmin and vmax are both NaN they become
// the finite minimum and maximum of values[0..n-1] (a single value v:
// v - 0.5 .. v + 0.5, its map's middle; no finite value: 0 .. 1); any
// other pair is left as given.
void colormap_data_limits(const float* values, size_t n, double& vmin, double& vmax);
void colormap_data_limits(const double* values, size_t n, double& vmin, double& vmax);
bool colormap_limits_from_data(double vmin, double vmax);

// The last colour-mapped item drawn in each scale in the frame now drawn:
// its table (a map's, or a copy of the caller's) and limits, which colour
// bars show. note_colour_mapping records it for the current scale.
struct G_COLOUR_MAPPING {
    const G_COLOR* table;  // valid until the next note for the scale
    double vmin, vmax;
};
void note_colour_mapping(const G_COLOR* table, double vmin, double vmax);
bool last_colour_mapping(int id, G_COLOUR_MAPPING& out);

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
// g_capture: the presented frame kept for a host
// ======================================================================

namespace sketra {
// While on, g_finish keeps the frame it presents (read back like a frame
// file); off, the default, nothing is read for it.
void keep_presented_frame(bool keep);
// The frame g_finish presented last while the keep was on, RGBA rows
// bottom-up, and its size in pixels; null when there is none.
const uint8_t* presented_frame(int* width, int* height);
}  // namespace sketra

// ======================================================================
// g_surface: shading that keeps the colour map readable
// ======================================================================

namespace sketra {
// The amount set by g_surface_shading (G_DEFAULT_SURFACE_SHADING at load).
extern double surface_shading;
// Surface corners carry SURFACE_SHADING_MARK + amount in their normal's w,
// every other lit triangle 0; the lighting program and the vector figure
// (g_svg) shade a corner with w above half the mark as a surface.
constexpr float SURFACE_SHADING_MARK = 1.0f;
}  // namespace sketra

// ======================================================================
// g_legend: entries added by the plot items (g_items)
// ======================================================================

namespace sketra {

// The sample an entry shows: LINE, MARKER and AREA as g_legend_line,
// g_legend_marker and g_legend_area; BAR a rectangle in the area colour
// outlined with the line; ERROR_BAR an upright line with caps; STEM an
// upright line with a marker on top.
enum class G_LEGEND_STYLE { LINE, MARKER, AREA, BAR, ERROR_BAR, STEM };

// Adds an entry with the current attributes of its style.
void legend_add(G_LEGEND_STYLE style, const char* name);

// g_items: what a box plot shows of its values: the quartiles as numpy's
// default percentile interpolates them, the whiskers at the furthest values
// within 1.5 interquartile ranges of the box, and the values beyond them.
struct G_BOX_STATS {
    double q1, median, q3;
    double whisker_low, whisker_high;
    std::vector<double> fliers;  // in increasing order
};
// False, with `out` empty, for no values, a null array or a value that is
// not finite.
bool box_stats(const double* values, int n, G_BOX_STATS& out);

}  // namespace sketra

// ======================================================================
// Layout support in the core: rectangles that follow the window, data
// extents, ink boxes and the frame's end
// ======================================================================
//
// The layout layer (g_layout) decides; the core only keeps what it decided
// and what it needs to see, so that the core never calls up into it.

namespace sketra {

// g_scale: a scale's rectangle as edges that follow the window: each edge is
// `fraction` of the window's size in units (drawable size / screen factor)
// plus `offset` units. While a recipe is set, g_def_scale_2D keeps the
// rectangle it gives and every change of the drawable places it again.
struct G_EDGE_RECIPE {
    double fraction, offset;
};
struct G_SCREEN_RECIPE {
    G_EDGE_RECIPE left, top, right, bottom;
};
void set_screen_recipe(int id, const G_SCREEN_RECIPE& recipe);
void clear_screen_recipe(int id);
bool has_screen_recipe(int id);
// Places every 2D scale that has a recipe in the window as it is now.
void place_screen_recipes();
// The window's size in units as the recipes see it.
double window_units_width();
double window_units_height();

// g_scale: true while the window camera (select_window_camera) is in the
// "Matrices" block instead of the current scale's own matrices.
extern bool window_camera_active;

// g_vertex_buffer: the extent, in scale coordinates, of what 2D primitives
// drew in each watched scale through its own matrices (decades on a log
// axis), since the layer last took it. Watching costs one test per
// primitive while no scale is watched.
struct G_DATA_EXTENT {
    bool any;
    double x_min, x_max, y_min, y_max;
};
void watch_data_extent(int id, bool on);
G_DATA_EXTENT take_data_extent(int id);
// Filled regions (images, filled contours) keep an extent of their own,
// which a fit shows exactly: what is drawn between begin and end, and the
// rectangles noted.
G_DATA_EXTENT take_exact_data_extent(int id);
void begin_exact_data();
void end_exact_data();
// Adds a rectangle of scale coordinates drawn in the current scale (field
// images, which are not made of emitted vertices).
void note_data_rectangle(double x0, double y0, double x1, double y1);
// A point of the current 2D scale in its values (decades on a log axis), as
// every 2D entry point takes it (log_map_2D): the extent in double precision.
void note_data_point(double x, double y);
// g_scale: `listener` is told every point log_map_2D takes, before the
// scale's units apply (g_vertex_buffer listens, for the data extents).
void at_data_point(void (*listener)(double x, double y));
// Drawing between pause and resume is not data (grids, legend boxes, the
// zoom box): layers that draw in a scale's own coordinates bracket it.
void pause_data_extent();
void resume_data_extent();

// g_text: while an ink record is open, every text call adds the box its ink
// covers (turned with the text angle) in window units, top-left origin.
struct G_INK_BOX {
    bool any;
    float left, top, right, bottom;
};
// Starts a new record and returns the one that was open, which
// close_ink_record merges the new one into.
G_INK_BOX open_ink_record();
G_INK_BOX close_ink_record(const G_INK_BOX& outer);
void add_ink(G_INK_BOX& box, float left, float top, float right, float bottom);
extern bool ink_record_open;

// g_cls_finish: work that layers do between two frames registers with
// g_at_frame_end at the BETWEEN_FRAMES stage (below).

}  // namespace sketra

// ======================================================================
// g_layout: what the decorations of a laid-out scale measure
// ======================================================================

namespace sketra {

// Brackets a decoration (axes, title, colour bar, outside legend) of the
// current scale: while a layout holds the scale, the ink of its text and the
// boxes added here are what the layout leaves room for next frame. Costs
// nothing for scales outside a layout.
// `text` as an axis label of the current scale may show it along `room`
// window units: as it is, unless the scale is laid out and the text (in the
// current text size) is longer; then its longest start that fits with an
// ellipsis after it. Null gives "".
std::string layout_fit_text(const char* text, double room);

class G_DECORATION {
public:
    G_DECORATION();
    ~G_DECORATION();
    G_DECORATION(const G_DECORATION&) = delete;
    G_DECORATION& operator=(const G_DECORATION&) = delete;
    // A box drawn in window units besides text (a colour bar, a frame).
    void add(float left, float top, float right, float bottom);

private:
    int id_;
    G_INK_BOX outer_;
    G_INK_BOX extra_;
};

// The range navigation returns to and holds its limits around: the fitted
// (or linked) range of the scale when it has one, else its defined range.
G_RANGE_2D home_range_2D(int id);
// Navigation moved scale id to `range`: the scales linked to it follow.
void follow_links_2D(int id, const G_RANGE_2D& range);

// g_navigate: what the layer that fits and links ranges (g_layout) tells
// navigation, registered when it is first used: a scale's home range
// (home_range_2D) and the work after navigation moved a scale
// (follow_links_2D). Until then a scale's home is its defined range and a
// move moves no other scale.
struct G_NAVIGATION_HOOKS {
    G_RANGE_2D (*home)(int id);
    void (*moved)(int id, const G_RANGE_2D& range);
};
void set_navigation_hooks(const G_NAVIGATION_HOOKS& hooks);

// g_navigate: shows `range` in scale id as if navigation had moved it there
// (the view's gesture state is kept); false when the range is unusable.
bool navigation_show_2D(int id, const G_RANGE_2D& range);
// True when navigation shows another range than the scale's home.
bool navigation_moved_2D(int id);
// The range navigation shows in scale id (its home when it has no view).
G_RANGE_2D navigation_range_2D(int id);
// Forgets every view (tests).
void navigation_reset();

// Forgets every layout, fit and link (tests).
void layout_reset();

}  // namespace sketra

// ======================================================================
// g_contour / g_vectors: the geometry behind contours and streamlines
// ======================================================================

namespace sketra {

struct G_POINT_2D {
    double x, y;
};

// The contour of `level` as traced polylines (closed ones end on their
// first point again), each running with the higher values on its left in
// index space; as g_contour_2D draws them, before any log mapping.
void contour_polylines(const float* values, int nx, int ny, double x0, double y0, double x1,
                       double y1, double level, std::vector<std::vector<G_POINT_2D>>& out);

// The pieces of the filled bands between consecutive `levels` (ascending,
// at least two): for each, the band (0 = between levels[0] and levels[1])
// and a convex polygon, counter-clockwise in index space. Whole cells of one
// band come merged along rows unless `merge_rows` is false; then every side
// a piece shares with another has the same two ends in both, bit for bit.
// The lowest level counts inclusively.
void contour_band_pieces(const float* values, int nx, int ny, double x0, double y0, double x1,
                         double y1, const std::vector<double>& levels,
                         const std::function<void(int, const G_POINT_2D*, int)>& sink,
                         bool merge_rows = true);
// The perimeter steps the last contour_band_pieces took (tests bound it).
size_t contour_band_work();

// A field's rectangle must be finite and have an area; otherwise one line
// names the call ("<call>: the field's rectangle is not finite or has no
// area") and the result is false.
bool check_field_rectangle(const char* call, double x0, double y0, double x1, double y1);

// The streamlines g_streamlines_2D draws, as polylines in field units, the
// spacing widened to at least `least_spacing` (g_streamlines_2D: what keeps
// the lines three window units apart in its plot). Returns the work done
// (field evaluations, seeds and neighbour points looked at).
size_t streamlines(const float* u, const float* v, int nx, int ny, double x0, double y0, double x1,
                   double y1, double spacing, std::vector<std::vector<G_POINT_2D>>& out,
                   double least_spacing = 0.0);
// The work of the last g_streamlines_2D (tests bound it by the plot's size).
size_t streamlines_last_work();

}  // namespace sketra

// ======================================================================
// g_cls_finish: drawings left for the frame's end, work between frames
// ======================================================================

// A module that draws something only at the frame's end registers a hook
// once: g_finish calls `draw` every frame at the hook's stage (the module
// draws what it holds, if anything, and forgets it), and g_cls calls
// `discard` (what waited belongs to the picture g_cls clears). A hook may
// select scales: the translucent triangles and the capture follow anyway.
// A FINISHED hook draws nothing: it reads the finished frame (g_frame_number
// is still the frame's own). A BETWEEN_FRAMES hook draws nothing: it runs
// once the frame is presented and the events are polled (resizes included),
// for layers that prepare the next frame (layouts, fitted ranges). The
// `discard` of a hook that draws nothing may be null.
enum class G_FRAME_END_STAGE {
    BEFORE_TRANSLUCENT,  // before the sorted translucent triangles, with depth
    ON_TOP,              // after everything else of the frame
    FINISHED,            // the finished picture, before it is presented:
                         // exporters read it (frame files, movies, figures)
    BETWEEN_FRAMES,      // after the frame is presented and the events polled
};
struct G_FRAME_END_HOOK {
    void (*draw)();
    void (*discard)();
};
void g_at_frame_end(G_FRAME_END_STAGE stage, G_FRAME_END_HOOK hook);  // again: ignored
// Everything g_finish draws before it hands the frame to the exporters and
// presents it: the hooks, the translucent triangles, the batches.
void g_draw_frame_end();
