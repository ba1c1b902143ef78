// PENDING: placeholder until this module is written; replace the whole file.
#include "sketra_internal.h"
G_COLOR g_current_line_color; float g_current_line_size; int32_t g_current_line_stipple;
const int32_t g_stipple_type[G_LINE_TYPE_COUNT] = {255, 85, 119, 15, 17, 95, 87, 127, 55};
G_DEF_LINE sketra_g_def_line[G_PRESET_COUNT];
void g_line_color(float, float, float, float) {}
void g_line_color_s(G_COLOR) {}
void g_line_width(float) {}
void g_line_type(int) {}
void g_def_line(int, float, float, float, float, float, int) {}
void g_sel_line(int) {}
