// g_line: the line attributes and their presets.
//
// Owns the pattern table g_stipple_type and the preset table
// sketra_g_def_line; sets the current line colour, width and stipple pattern
// (g_current_line_color, g_current_line_size, g_current_line_stipple, kept
// with the vertex batches that read them). Offers g_line_color(_s),
// g_line_width, g_line_type, g_def_line and g_sel_line. Colour and width
// travel in each vertex; the stipple is a uniform of the whole line batch, so
// a real change of it first draws what is queued (g_vertex_buffer_flush).
// Slot ids are checked by g_area's g_check_preset_id.
#include <cstdio>

#include "sketra_internal.h"

// Bit i (least significant first) says whether the i-th of the eight
// sections of a period is drawn.
const int32_t g_stipple_type[G_LINE_TYPE_COUNT] = {
    G_SOLID_STIPPLE,  // XXXXXXXX solid
    85,   // X-X-X-X-
    119,  // XXX-XXX-
    15,   // XXXX----
    17,   // X---X---
    95,   // XXXXX-X-
    87,   // XXX-X-X-
    127,  // XXXXXXX-
    55,   // XXX-XX--
};

G_DEF_LINE sketra_g_def_line[G_PRESET_COUNT] = {};

void g_line_color(float r, float g, float b, float a) { g_current_line_color = {r, g, b, a}; }

void g_line_color_s(G_COLOR color) { g_current_line_color = color; }

void g_line_width(float width) { g_current_line_size = width; }

void g_line_type(int type) {
    if (type < 0 || type >= G_LINE_TYPE_COUNT) {
        g_message("Invlid line type.");
        return;
    }
    int32_t pattern = g_stipple_type[type];
    if (pattern == g_current_line_stipple) return;
    // The lines already queued are drawn with the pattern they were given.
    g_vertex_buffer_flush();
    g_current_line_stipple = pattern;
}

void g_def_line(int id, float r, float g, float b, float a, float width, int type) {
    if (!g_check_preset_id(id, "g_def_line")) return;
    sketra_g_def_line[id] = {{r, g, b, a}, width, type};
}

void g_sel_line(int id) {
    if (!g_check_preset_id(id, "g_sel_line")) return;
    const G_DEF_LINE& slot = sketra_g_def_line[id];
    g_current_line_color = slot.color;
    g_current_line_size = slot.width;
    g_line_type(slot.type);
}
