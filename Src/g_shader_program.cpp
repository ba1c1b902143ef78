// PENDING: placeholder until this module is written; replace the whole file.
#include "sketra_internal.h"
// Defines the shared program handles and uniform locations that text drawing reads; they start at
// zero and no function here assigns them.
uint32_t g_constant_program, g_lighting_program, g_marker_programs[6], g_line_program, g_texture_program, g_current_program;
// Text drawing calls g_use_program before passing its locations to glUniform, since GL applies
// them to the program in use.
int32_t g_line_stipple_location, g_texture_sampler_location, g_texture_color_location;
uint32_t g_uniforms[2];
void g_shader_program_init() {}
void g_use_program(GLuint) {}
void g_update_uniform(unsigned, int, const void*) {}
// GL never gives 0 to a real shader object.
GLuint g_create_shader(GLenum, const char*) { return 0; }
void g_check_shader_compile_status(GLuint) {}
void g_link_program(GLuint) {}
GLuint g_create_program(const char*, const char*) { return 0; }
GLuint g_create_program(GLuint, GLuint) { return 0; }
void g_bind_uniform_block(GLuint, const char*, GLuint) {}
GLint g_get_shader_int(GLuint, GLenum) { return 0; }
GLint g_get_program_info(GLuint, GLenum) { return 0; }
