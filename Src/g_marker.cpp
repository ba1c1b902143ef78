// PENDING: placeholder until this module is written; replace the whole file.
#include "sketra_internal.h"
G_COLOR g_current_marker_color; float g_current_marker_size; int32_t g_current_marker_type, g_current_marker_size_type;
G_DEF_MARKER sketra_g_def_marker[G_PRESET_COUNT];
void g_marker_color(float, float, float, float) {}
void g_marker_color_s(G_COLOR) {}
void g_marker_size(float) {}
void g_marker_radius(float) {}
void g_marker_type(int) {}
void g_def_marker(int, float, float, float, float, float, int) {}
void g_sel_marker(int) {}
