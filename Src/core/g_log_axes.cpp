// g_log_axes: logarithmic (base 10) axes of 2D scales.
//
// Owns which axes of which scales are logarithmic, and whether the 2D pen
// lost its place on one. Offers g_log_axes and g_log_axis to applications
// and, to the 2D entry points (g_move_plot, g_triangle, g_text), the one
// mapping they call on entry: a point of a scale with log axes is taken
// through log10 on those axes before the scale's matrix applies, and a
// point that has no logarithm there is left out of its primitive, with one
// message per frame at most (through g_message). Calls g_scale (the current
// scale) and reads
// g_frame_number (g_cls_finish).
#include <cmath>

#include "sketra_internal.h"

namespace {

constexpr const char* MSG_NOT_POSITIVE =
    "Non-positive coordinates on a log axis are left out of the drawing.";
constexpr const char* MSG_NOT_2D = "g_log_axes: the scale is not a 2D scale";

bool log_x[G_SCALE_COUNT] = {};
bool log_y[G_SCALE_COUNT] = {};
int64_t last_message_frame = -1;

}  // namespace

namespace sketra {

bool log_pen_lost = false;

void clear_log_axes(int id) {
    if (id < 0 || id >= G_SCALE_COUNT) return;
    log_x[id] = log_y[id] = false;
}

bool log_map_2D(double& x, double& y) {
    const int id = g_current_scale_id;
    if (g_current_scale_ptr == nullptr || g_current_scale_ptr->is_3D || id < 0 ||
        id >= G_SCALE_COUNT || !(log_x[id] || log_y[id]))
        return true;
    if ((log_x[id] && !(x > 0.0)) || (log_y[id] && !(y > 0.0))) {
        if (last_message_frame != g_frame_number) {
            last_message_frame = g_frame_number;
            g_message(MSG_NOT_POSITIVE);
        }
        return false;
    }
    if (log_x[id]) x = std::log10(x);
    if (log_y[id]) y = std::log10(y);
    return true;
}

}  // namespace sketra

void g_log_axes(int id, int log_x_axis, int log_y_axis) {
    g_check_scale_id(id);
    if (sketra_inner_scale[id].is_3D) {
        g_message(MSG_NOT_2D);
        return;
    }
    // Points already queued were mapped the old way.
    g_vertex_buffer_flush();
    log_x[id] = log_x_axis != 0;
    log_y[id] = log_y_axis != 0;
}

int g_log_axis(int id, int axis) {
    if (id < 0 || id >= G_SCALE_COUNT) return 0;
    return axis == 0 ? log_x[id] : axis == 1 ? log_y[id] : 0;
}
