// PENDING: placeholder until this module is written; replace the whole file.
#include "sketra_internal.h"
G_COLOR g_current_area_color; G_COLOR sketra_g_def_area[G_PRESET_COUNT];
bool g_check_preset_id(int, const char*) { return true; }
void g_area_color(float, float, float, float) {}
void g_area_color_s(G_COLOR) {}
void g_def_area(int, float, float, float, float) {}
void g_sel_area(int) {}
