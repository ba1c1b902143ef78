// g_marker: the marker attributes and their presets.
//
// Owns the preset table sketra_g_def_marker; sets the current marker colour,
// size, size type and marker type (g_current_marker_color, _size, _size_type,
// _type, kept with the vertex batches that read them). Offers
// g_marker_color(_s), g_marker_size, g_marker_radius, g_marker_type,
// g_marker_edge (the outline, kept with the batches: g_set_marker_edge),
// g_def_marker and g_sel_marker. Colour and size travel in each vertex; the
// marker type and size type choose the program of the points batch when
// points mode is entered (g_vertex_buffer), so a real type change first draws
// what is queued. Slot ids are checked by g_area's g_check_preset_id.
#include <cstdio>

#include "sketra_internal.h"

G_DEF_MARKER sketra_g_def_marker[G_PRESET_COUNT] = {};

namespace {

constexpr int32_t SIZE_IN_WINDOW_UNITS = 0;
constexpr int32_t RADIUS_IN_EYE_UNITS = 1;

}  // namespace

void g_marker_color(float r, float g, float b, float a) { g_current_marker_color = {r, g, b, a}; }

void g_marker_color_s(G_COLOR color) { g_current_marker_color = color; }

void g_marker_size(float size) {
    g_current_marker_size = size;
    g_current_marker_size_type = SIZE_IN_WINDOW_UNITS;
}

void g_marker_radius(float radius) {
    g_current_marker_size = radius;
    g_current_marker_size_type = RADIUS_IN_EYE_UNITS;
}

void g_marker_type(int type) {
    if (type < 0 || type >= sketra::G_MARKER_TYPE_COUNT) {
        g_message("Invalid marker type.");
        return;
    }
    if (type == g_current_marker_type) return;
    g_vertex_buffer_flush();
    g_current_marker_type = type;
    // A points batch that drew itself when full leaves points mode on with
    // nothing queued, so the flush above changed nothing; leaving points
    // mode here makes the next marker choose the new type's program.
    if (g_primitive_mode == G_PRIMITIVE_MODE::POINTS) {
        g_set_primitive_mode(G_PRIMITIVE_MODE::UNDEFINED);
    }
}

void g_marker_edge(float width, float r, float g, float b, float a) {
    g_set_marker_edge(width, {r, g, b, a});
}

void g_def_marker(int id, float r, float g, float b, float a, float size, int type) {
    if (!g_check_preset_id(id, "g_def_marker")) return;
    sketra_g_def_marker[id] = {{r, g, b, a}, size, type};
}

void g_sel_marker(int id) {
    if (!g_check_preset_id(id, "g_sel_marker")) return;
    const G_DEF_MARKER& slot = sketra_g_def_marker[id];
    g_current_marker_color = slot.color;
    g_marker_size(slot.size);
    g_marker_type(slot.type);
}
