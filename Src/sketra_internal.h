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
}  // namespace sketra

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
