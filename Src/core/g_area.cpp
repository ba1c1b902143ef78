// g_area: the area colour and its presets.
//
// Owns the preset table sketra_g_def_area; sets g_current_area_color, the
// colour of every filled triangle (2D and 3D), kept with the vertex batches
// that read it. Offers g_area_color(_s),
// g_def_area and g_sel_area, and the preset slot check g_check_preset_id
// shared by every preset table (area, line, marker, text). Calls nothing:
// the colour travels in each vertex (g_vertex_buffer), so no setter here
// ever flushes.
#include <cstdio>

#include "sketra_internal.h"

G_COLOR sketra_g_def_area[G_PRESET_COUNT] = {};

bool g_check_preset_id(int id, const char* caller) {
    if (id >= 0 && id < G_PRESET_COUNT) return true;
    g_message_f("%s: preset id %d is outside 0..%d; call ignored\n", caller, id,
                G_PRESET_COUNT - 1);
    return false;
}

void g_area_color(float r, float g, float b, float a) { g_current_area_color = {r, g, b, a}; }

void g_area_color_s(G_COLOR color) { g_current_area_color = color; }

void g_def_area(int id, float r, float g, float b, float a) {
    if (!g_check_preset_id(id, "g_def_area")) return;
    sketra_g_def_area[id] = {r, g, b, a};
}

void g_sel_area(int id) {
    if (!g_check_preset_id(id, "g_sel_area")) return;
    g_current_area_color = sketra_g_def_area[id];
}
