// g_annotations: reference lines, spans and annotations in the current 2D scale.
//
// Keeps no state. Offers g_hline_2D and g_vline_2D (a line across the whole
// rectangle), g_hspan_2D and g_vspan_2D (a band across it) and g_annotate_2D
// (text at one point of the scale with an arrow to another). A layer above
// the core: it reads the current scale's mapping (g_scale: log axes, the
// camera, the rectangle), writes lines and triangles into the vertex batches
// (g_vertex_buffer), draws the arrow in window units through the window
// camera (g_scale) and the text through g_text.
//
// Under the hood: the lines and spans reach from one edge of the rectangle
// to the other in the scale's own coordinates, whatever range the scale
// shows (navigation, fits); they are decorations, not data a fit reaches
// for. An annotation's arrow starts where the line from the text's centre
// to the point leaves the text's box (plus a gap) and ends in a filled head
// whose tip is the point, shaped in window units like tick marks.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "sketra_internal.h"

namespace {

constexpr const char* MSG_NOT_FINITE = "a value is not finite";
constexpr const char* MSG_NO_LOG = "a value has no logarithm on its log axis";

// The arrow of an annotation, in window units.
constexpr double ARROW_HEAD_LENGTH = 10.0;
constexpr double ARROW_HEAD_HALF_WIDTH = 4.0;
constexpr double ARROW_GAP = 3.0;  // the text's box to the arrow's start
constexpr int ANNOTATION_SIZE = 1024;

void report(const char* call, const char* what) {
    g_message((std::string(call) + ": " + what).c_str());
}

// The current 2D scale's axes: the mapped values at the rectangle's edges.
struct G_EDGES {
    double left, right, bottom, top;
};

G_EDGES edges() {
    const float* proj = g_current_scale_ptr->camera.proj;
    return {(-1.0 - proj[12]) / proj[0], (1.0 - proj[12]) / proj[0], (-1.0 - proj[13]) / proj[5],
            (1.0 - proj[13]) / proj[5]};
}

// One value of an axis through its logarithm (axis 0: x, 1: y); false,
// after one line naming `call`, when it cannot be drawn.
bool map_value(const char* call, int axis, double& v) {
    if (!std::isfinite(v)) {
        report(call, MSG_NOT_FINITE);
        return false;
    }
    if (g_log_axis(g_current_scale_id, axis) != 0) {
        if (!(v > 0.0)) {
            report(call, MSG_NO_LOG);
            return false;
        }
        v = std::log10(v);
    }
    const sketra::G_SCALE_UNITS& u = sketra::scale_units(g_current_scale_id);
    v = axis == 0 ? u.x(v) : u.y(v);
    return true;
}

G_VECTOR at(double x, double y) { return {static_cast<float>(x), static_cast<float>(y), 0.0f}; }

void line(const char* call, int axis, double v) {
    if (!g_check_scale_2D(call) || !map_value(call, axis, v)) return;
    const G_EDGES e = edges();
    sketra::pause_data_extent();
    g_begin_lines();
    if (axis == 1) {
        g_emit_line(at(e.left, v), at(e.right, v));
    } else {
        g_emit_line(at(v, e.bottom), at(v, e.top));
    }
    sketra::resume_data_extent();
}

void span(const char* call, int axis, double v0, double v1) {
    if (!g_check_scale_2D(call) || !map_value(call, axis, v0) || !map_value(call, axis, v1)) return;
    const G_EDGES e = edges();
    G_VECTOR a, b, c, d;
    if (axis == 1) {
        a = at(e.left, v0), b = at(e.right, v0), c = at(e.right, v1), d = at(e.left, v1);
    } else {
        a = at(v0, e.bottom), b = at(v1, e.bottom), c = at(v1, e.top), d = at(v0, e.top);
    }
    sketra::pause_data_extent();
    g_begin_triangles();
    g_emit_triangle(a, b, c);
    g_emit_triangle(a, c, d);
    sketra::resume_data_extent();
}

// Window units of a mapped point of the current 2D scale (y down).
void to_window(double x, double y, double* wx, double* wy) {
    const float* proj = g_current_scale_ptr->camera.proj;
    const G_SCREEN& r = g_current_scale_ptr->screen;
    *wx = r.x + (proj[0] * x + proj[12] + 1.0) / 2.0 * r.width;
    *wy = r.y + (1.0 - (proj[5] * y + proj[13])) / 2.0 * r.height;
}

// How far along (dx, dy) from the centre of a box of half sizes (hw, hh)
// the line leaves it, as a fraction of (dx, dy).
double leave_box(double dx, double dy, double hw, double hh) {
    double t = INFINITY;
    if (dx != 0.0) t = std::min(t, hw / std::fabs(dx));
    if (dy != 0.0) t = std::min(t, hh / std::fabs(dy));
    return t;
}

}  // namespace

void g_hline_2D(double y) { line("g_hline_2D", 1, y); }

void g_vline_2D(double x) { line("g_vline_2D", 0, x); }

void g_hspan_2D(double y0, double y1) { span("g_hspan_2D", 1, y0, y1); }

void g_vspan_2D(double x0, double x1) { span("g_vspan_2D", 0, x0, x1); }

void g_annotate_2D(double x, double y, double text_x, double text_y, const char* format, ...) {
    static constexpr const char* CALL = "g_annotate_2D";
    const sketra::G_LABEL_MATH math;  // the text reads $...$ as math
    if (!g_check_scale_2D(CALL)) return;
    if (format == nullptr) {
        report(CALL, "the text is null");
        return;
    }
    if (!map_value(CALL, 0, x) || !map_value(CALL, 1, y) || !map_value(CALL, 0, text_x) ||
        !map_value(CALL, 1, text_y))
        return;
    char text[ANNOTATION_SIZE];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);

    const float angle = g_current_text_angle;
    const G_VECTOR pen = sketra::current_position;
    const bool pen_lost = sketra::log_pen_lost;
    g_text_angle(0.0f);
    const G_TEXT_EXTENT e = g_text_measure("%s", text);
    double tip_x, tip_y, centre_x, centre_y;
    to_window(x, y, &tip_x, &tip_y);
    to_window(text_x, text_y, &centre_x, &centre_y);
    const double dx = tip_x - centre_x, dy = tip_y - centre_y;
    const double length = std::hypot(dx, dy);
    const double start = length > 0.0 ? leave_box(dx, dy, e.width / 2.0 + ARROW_GAP,
                                                  (e.ascent + e.descent) / 2.0 + ARROW_GAP) *
                                            length
                                      : INFINITY;
    // The arrow is drawn only where it has room beyond its head.
    if (start + ARROW_HEAD_LENGTH < length) {
        const double ux = dx / length, uy = dy / length;
        const double base_x = tip_x - ux * ARROW_HEAD_LENGTH,
                     base_y = tip_y - uy * ARROW_HEAD_LENGTH;
        const G_COLOR area = g_current_area_color;
        sketra::pause_data_extent();
        sketra::select_window_camera();
        g_move_3D(centre_x + ux * start, centre_y + uy * start, 0.0);
        g_plot_3D(base_x, base_y, 0.0);
        g_area_color_s(g_current_line_color);
        g_begin_triangles();
        g_emit_triangle(
            at(tip_x, tip_y),
            at(base_x - uy * ARROW_HEAD_HALF_WIDTH, base_y + ux * ARROW_HEAD_HALF_WIDTH),
            at(base_x + uy * ARROW_HEAD_HALF_WIDTH, base_y - ux * ARROW_HEAD_HALF_WIDTH));
        g_vertex_buffer_flush();
        g_area_color_s(area);
        sketra::reselect_scale();
        sketra::resume_data_extent();
    }
    g_text_standard(centre_x - e.width / 2.0, centre_y + (e.ascent - e.descent) / 2.0, "%s", text);
    g_text_angle(angle);
    sketra::current_position = pen;
    sketra::log_pen_lost = pen_lost;
}
