// g_move_plot: markers and the pen.
//
// Owns the pen current_position, where the next plotted segment starts; it
// belongs to no scale and survives scale changes. Offers the markers
// (g_marker_2D/3D/s) and the pen polylines (g_move_* sets the pen,
// g_plot_* draws a segment from it and moves it) and the scale frame
// g_boundary. Every call converts its
// coordinates to float, switches the primitive mode and emits through
// g_vertex_buffer; nothing is drawn here until a batch flushes.
#include "sketra_internal.h"

namespace sketra {
G_VECTOR current_position = {0.0f, 0.0f, 0.0f};
}  // namespace sketra

using namespace sketra;

namespace {

G_VECTOR make_point(double x, double y, double z) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

}  // namespace

void g_marker_s(G_VECTOR p) {
    g_begin_points();
    g_emit_point(p);
}

void g_marker_2D(double x, double y) {
    if (!sketra::log_map_2D(x, y)) return;
    g_marker_s(make_point(x, y, 0.0));
}

void g_marker_3D(double x, double y, double z) { g_marker_s(make_point(x, y, z)); }

// A move enters lines mode too, although it emits nothing, so that a move
// alone still requires a current scale.
void g_move_s(G_VECTOR p) {
    g_begin_lines();
    sketra::log_pen_lost = false;
    current_position = p;
}

// On a log axis a point without a logarithm breaks the polyline: the next
// plotted point only moves the pen.
void g_move_2D(double x, double y) {
    sketra::log_pen_lost = !sketra::log_map_2D(x, y);
    if (sketra::log_pen_lost) return;
    g_move_s(make_point(x, y, 0.0));
}

void g_move_3D(double x, double y, double z) { g_move_s(make_point(x, y, z)); }

void g_plot_s(G_VECTOR p) {
    g_begin_lines();
    g_emit_line(current_position, p);
    current_position = p;
}

void g_plot_2D(double x, double y) {
    const bool lost = sketra::log_pen_lost;
    sketra::log_pen_lost = !sketra::log_map_2D(x, y);
    if (sketra::log_pen_lost) return;
    if (lost) {
        g_move_s(make_point(x, y, 0.0));
    } else {
        g_plot_s(make_point(x, y, 0.0));
    }
}

void g_plot_3D(double x, double y, double z) { g_plot_s(make_point(x, y, z)); }

// The scale frame: the pen around the current scale's rectangle.
void g_boundary() {
    if (g_current_scale_ptr == nullptr) {
        g_fail_without_scale("g_boundary");
    }
    // A camera in window units over the whole drawable, so the frame is
    // centred on the rectangle's edges and never clipped by the scale.
    sketra::select_window_camera();

    const G_SCREEN s = g_current_scale_ptr->screen;
    const double left = s.x, top = s.y;
    const double right = s.x + s.width, bottom = s.y + s.height;
    g_move_3D(left, top, 0.0);
    g_plot_3D(right, top, 0.0);
    g_plot_3D(right, bottom, 0.0);
    g_plot_3D(left, bottom, 0.0);
    g_plot_3D(left, top, 0.0);
    g_vertex_buffer_flush();

    sketra::reselect_scale();
}
