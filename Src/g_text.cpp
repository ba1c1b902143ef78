// PENDING: placeholder until this module is written; replace the whole file.
#include "sketra_internal.h"
G_COLOR g_current_text_color; float g_current_text_size; G_DEF_TEXT sketra_g_def_text[G_PRESET_COUNT];
GLuint g_texture, g_sampler, g_quad_vao;
void g_text_init() {}
void g_text_font_core(const char*) {}
void g_text_size(float) {}
void g_text_color(float, float, float, float) {}
void g_text_color_s(G_COLOR) {}
void g_text_standard(double, double, const char*, ...) {}
void g_text_2D_virtual(double, double, const char*, ...) {}
void g_text_3D_virtual(double, double, double, const char*, ...) {}
void g_text_standard_v(double, double, const char*, va_list) {}
void g_text_3D_virtual_v(double, double, double, const char*, va_list) {}
void g_def_text(int, float, float, float, float, float) {}
void g_def_text_core(int, const char*, float, float, float, float, float) {}
void g_sel_text(int) {}
