// g_navigate: pan and zoom of 2D scales, orbit of 3D scales, window to data.
//
// Owns one view record per scale: for a 2D scale the range it shows and
// the gesture in progress (a pan holding a data point, a zoom box); for a
// 3D scale the turns and zoom added to the camera of its definition. These,
// the zoom boxes waiting for the frame's end and the hooks the layouts
// registered are kept in one struct (G_NAVIGATE_STATE NAVIGATE). Offers
// g_navigate_2D, g_navigate_3D and the pure helpers g_in_scale and
// g_window_to_data_2D.
//
// Under the hood: a layer above the core. It reads the pointer, wheel and
// button states (g_input) and the scale table, and shows its view through
// g_show_range_2D and g_show_camera_3D (g_scale), which change a scale's
// matrices but not its definition. A view remembers the definition count of
// its slot, so a new definition starts it afresh. The zoom box is drawn
// at the frame's end, over the data drawn after g_navigate_2D (a frame-end
// hook of g_cls_finish), with the pen (g_move_plot) in the scale itself;
// the current scale and the line attributes are restored afterwards. The
// range a 2D view returns to and holds its limits around is the scale's
// home: the defined range, or a fitted or linked one that the layouts
// (g_layout) give through the hooks they register; a view the user moves
// moves the scales linked to it through the same hooks.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "sketra_internal.h"
#include "sketra_vector.h"

namespace {

// Mouse key codes of g_input.
constexpr int LEFT_BUTTON = 1;
constexpr int RIGHT_BUTTON = 3;
constexpr int DOWN_BIT = 1;
constexpr int DOUBLE_CLICK = 2;

// Limits of a 2D view, per axis, relative to the defined range.
constexpr double MIN_DEFINED_FRACTION = 1e-6;  // zoomed in a million times at most
constexpr double MAX_DEFINED_MULTIPLE = 1e6;   // zoomed out a million times at most
constexpr double MAX_PAN_EXTENTS = 1e6;        // centre within this many defined extents
// The scale's matrix is single precision: a range narrower than this
// fraction of its centre's magnitude would be drawn in visible steps.
constexpr double MIN_RELATIVE_WIDTH = 1e-4;
// More wheel steps than this in one frame zoom no further than the limits.
constexpr int MAX_WHEEL_STEPS = 200;
// A right drag shorter than this (window units) on either axis zooms nothing.
constexpr int MIN_BOX_UNITS = 3;

// The zoom box's outline.
constexpr G_COLOR BOX_COLOR = {0.1f, 0.1f, 0.1f, 1.0f};
constexpr float BOX_WIDTH = 1.5f;
constexpr int SOLID_LINE = 0;

// Limits of the zoom a 3D view adds to its camera.
constexpr double MIN_ORBIT_ZOOM = 1e-3;
constexpr double MAX_ORBIT_ZOOM = 1e3;
constexpr double PI = 3.14159265358979323846;
constexpr double RADIANS_PER_UNIT = G_ORBIT_DEGREES_PER_UNIT * PI / 180.0;
constexpr double MAX_ELEVATION = G_ORBIT_MAX_ELEVATION_DEGREES * PI / 180.0;

const char* const MSG_NOT_2D = "g_navigate_2D: scale %d is not a 2D scale; nothing done\n";
const char* const MSG_NOT_3D = "g_navigate_3D: scale %d is not a 3D scale; nothing done\n";

struct View2D {
    bool known = false;
    uint32_t definition = 0;  // g_scale_definition_count when the view began
    G_RANGE_2D range{};       // the range shown
    G_RANGE_2D home{};        // the home range (home_of) last seen
    bool panning = false;
    double grab_x = 0, grab_y = 0;  // the data point held under the pointer
    bool boxing = false;
    int box_x = 0, box_y = 0;  // where the right drag began, window units
};

struct View3D {
    bool known = false;
    uint32_t definition = 0;
    double azimuth = 0;    // radians about the up vector, added to the camera's
    double elevation = 0;  // radians toward the up vector, added to the camera's
    double zoom = 1;       // multiplies the camera's zoom
    bool turning = false;
    int last_x = 0, last_y = 0;  // pointer at the last frame of the drag
};

// A zoom box waiting for the frame's end: its corners in window units and
// the range shown when g_navigate_2D met it.
struct WaitingBox {
    bool waiting = false;
    G_RANGE_2D range{};
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The module's mutable state.
struct G_NAVIGATE_STATE {
    // What the layouts registered (sketra::set_navigation_hooks).
    sketra::G_NAVIGATION_HOOKS hooks = {nullptr, nullptr};
    View2D views_2D[G_SCALE_COUNT];           // per scale, its 2D view
    View3D views_3D[G_SCALE_COUNT];           // per scale, its 3D view
    WaitingBox waiting_boxes[G_SCALE_COUNT];  // per scale, its zoom box, if one waits
};
G_NAVIGATE_STATE NAVIGATE;

// The range a 2D view returns to: the layouts' home, or the defined range.
G_RANGE_2D home_of(int id) {
    return NAVIGATE.hooks.home != nullptr ? NAVIGATE.hooks.home(id) : g_defined_range_2D(id);
}

struct Rect {
    double x, y, width, height;
};

Rect scale_rect(int id) {
    const G_SCREEN& s = sketra_inner_scale[id].screen;
    return {static_cast<double>(s.x), static_cast<double>(s.y), static_cast<double>(s.width),
            static_cast<double>(s.height)};
}

// ------------------------------------------------------------- 2D ranges

// The point of `range` at window point (wx, wy) of `rect`: x_0 at the left
// edge, y_0 at the bottom edge. Navigation works in the scale's own
// coordinates, decades on a log axis, so a log axis pans and zooms evenly.
void range_point(const G_RANGE_2D& range, const Rect& rect, double wx, double wy, double* x,
                 double* y) {
    *x = range.x_0 + (wx - rect.x) / rect.width * (range.x_1 - range.x_0);
    *y = range.y_1 + (wy - rect.y) / rect.height * (range.y_0 - range.y_1);
}

// Holds one axis [a, b] inside the limits set by the defined axis
// [defined_a, defined_b], keeping its direction. An axis that is not
// finite, has no width or runs the other way becomes the defined one.
void constrain_axis(double* a, double* b, double defined_a, double defined_b) {
    const double defined_width = defined_b - defined_a;
    const double defined_extent = std::fabs(defined_width);
    double width = *b - *a;
    double centre = 0.5 * (*a + *b);
    if (!std::isfinite(width) || !std::isfinite(centre) || !(width * defined_width > 0.0)) {
        *a = defined_a;
        *b = defined_b;
        return;
    }
    const double defined_centre = 0.5 * (defined_a + defined_b);
    const double max_shift = defined_extent * MAX_PAN_EXTENTS;
    centre = std::clamp(centre, defined_centre - max_shift, defined_centre + max_shift);
    // Never asks for more than the defined extent: the defined range itself
    // is always allowed.
    const double min_extent = std::min(
        std::max(defined_extent * MIN_DEFINED_FRACTION, std::fabs(centre) * MIN_RELATIVE_WIDTH),
        defined_extent);
    const double max_extent = defined_extent * MAX_DEFINED_MULTIPLE;
    const double extent = std::clamp(std::fabs(width), min_extent, max_extent);
    width = std::copysign(extent, width);
    *a = centre - 0.5 * width;
    *b = centre + 0.5 * width;
}

G_RANGE_2D constrained(G_RANGE_2D range, const G_RANGE_2D& defined) {
    constrain_axis(&range.x_0, &range.x_1, defined.x_0, defined.x_1);
    constrain_axis(&range.y_0, &range.y_1, defined.y_0, defined.y_1);
    return range;
}

// Zooms one axis by `factor` (the new width over the old) about `fixed`,
// the factor first held so that the width stays within its limits.
void zoom_axis(double* a, double* b, double fixed, double factor, double defined_a,
               double defined_b) {
    const double defined_extent = std::fabs(defined_b - defined_a);
    const double extent = std::fabs(*b - *a);
    const double min_extent = std::min(
        std::max(defined_extent * MIN_DEFINED_FRACTION, std::fabs(fixed) * MIN_RELATIVE_WIDTH),
        defined_extent);
    const double max_extent = defined_extent * MAX_DEFINED_MULTIPLE;
    const double target = std::clamp(extent * factor, min_extent, max_extent);
    factor = target / extent;
    *a = fixed + (*a - fixed) * factor;
    *b = fixed + (*b - fixed) * factor;
}

bool same_range(const G_RANGE_2D& p, const G_RANGE_2D& q) {
    return p.x_0 == q.x_0 && p.x_1 == q.x_1 && p.y_0 == q.y_0 && p.y_1 == q.y_1;
}

// Makes the scale's matrices show `range`. A scale that is current now is
// selected again, so that what is drawn next uses the new matrices. False
// (what is shown kept) when the range is unusable.
bool show_range(int id, View2D* view, const G_RANGE_2D& range) {
    if (!g_show_range_2D(id, range)) return false;
    view->range = range;
    if (g_current_scale_ptr == &sketra_inner_scale[id]) {
        const int clipping = g_clipping_enabled;
        g_sel_scale(id);
        if (!clipping) g_clipping(0);
    }
    return true;
}

// Whether the view belongs to the scale's current definition.
bool view_is_current(const View2D& view, int id) {
    return view.known && view.definition == g_scale_definition_count(id);
}

// Begins the view afresh for the scale's definition, showing its home.
void start_view(View2D& view, uint32_t definition, const G_RANGE_2D& home) {
    view = View2D{};
    view.known = true;
    view.definition = definition;
    view.range = home;
    view.home = home;
}

// The zoom box from window point (x0, y0) to (x1, y1), as a solid outline
// drawn in the scale now; the current scale, clipping and line attributes
// are as they were afterwards.
void draw_box(int id, const G_RANGE_2D& range, double x0, double y0, double x1, double y1) {
    const int previous_id = g_current_scale_ptr != nullptr ? g_current_scale_id : -1;
    const int clipping = g_clipping_enabled;
    const G_COLOR color = g_current_line_color;
    const float width = g_current_line_size;
    int type = SOLID_LINE;
    for (int t = 0; t < G_LINE_TYPE_COUNT; ++t)
        if (g_stipple_type[t] == g_current_line_stipple) type = t;

    g_sel_scale(id);
    sketra::pause_data_extent();  // the box is not data to fit
    g_line_color_s(BOX_COLOR);
    g_line_width(BOX_WIDTH);
    g_line_type(SOLID_LINE);
    const Rect rect = scale_rect(id);
    double left, top, right, bottom;
    range_point(range, rect, x0, y0, &left, &top);
    range_point(range, rect, x1, y1, &right, &bottom);
    // Scale coordinates (decades on a log axis): the _s forms take them as
    // they are.
    auto at = [](double x, double y) {
        return G_VECTOR{static_cast<float>(x), static_cast<float>(y), 0.0f};
    };
    g_move_s(at(left, top));
    g_plot_s(at(right, top));
    g_plot_s(at(right, bottom));
    g_plot_s(at(left, bottom));
    g_plot_s(at(left, top));
    sketra::resume_data_extent();

    g_line_type(type);
    g_line_width(width);
    g_line_color_s(color);
    if (previous_id >= 0) {
        g_sel_scale(previous_id);
        if (!clipping) g_clipping(0);
    }
}

void draw_waiting_boxes() {
    for (int id = 0; id < G_SCALE_COUNT; ++id) {
        WaitingBox& b = NAVIGATE.waiting_boxes[id];
        if (!b.waiting) continue;
        b.waiting = false;
        // A scale redefined as 3D since has no box to show.
        if (!sketra_inner_scale[id].is_3D) draw_box(id, b.range, b.x0, b.y0, b.x1, b.y1);
    }
}

void discard_waiting_boxes() {
    for (WaitingBox& b : NAVIGATE.waiting_boxes) b.waiting = false;
}

double clamp_to(double value, double low, double high) { return std::clamp(value, low, high); }

// ------------------------------------------------------------- 3D camera

using sketra::G_VEC3;
using sketra::to_vector;
using sketra::vec3;

// The camera's eye offset from the frame box's centre, split into its
// length, its elevation above the plane normal to `up` and the unit
// directions along `up` and in that plane. False when the eye lies on the
// up axis (no azimuth to turn).
struct Orbit {
    double distance, elevation;
    G_VEC3 up, horizontal, side;
};

bool orbit_of(G_VEC3 offset, G_VEC3 up, Orbit* orbit) {
    const double up_length = length(up);
    if (!(up_length > 0.0)) return false;
    orbit->up = up * (1.0 / up_length);
    const double along = dot(offset, orbit->up);
    const G_VEC3 horizontal = offset - orbit->up * along;
    const double h = length(horizontal);
    if (!(h > 0.0)) return false;
    orbit->horizontal = horizontal * (1.0 / h);
    orbit->side = cross(orbit->up, orbit->horizontal);
    orbit->distance = length(offset);
    orbit->elevation = std::atan2(along, h);
    return true;
}

// The elevations a drag may reach from a camera at `elevation`: short of
// the poles, though a camera the program placed beyond that limit may stay
// where it is.
double min_elevation(double elevation) { return std::min(-MAX_ELEVATION, elevation); }
double max_elevation(double elevation) { return std::max(MAX_ELEVATION, elevation); }

// Shows the scale's defined camera turned and zoomed by `view`.
void show_camera(int id, View3D* view) {
    const G_DEF_SCALE& def = g_definition_3D(id);
    const G_VECTOR centre = {(def.frame_min.x + def.frame_max.x) * 0.5f,
                             (def.frame_min.y + def.frame_max.y) * 0.5f,
                             (def.frame_min.z + def.frame_max.z) * 0.5f};
    const double zoom = def.zoom * view->zoom;
    Orbit orbit;
    if ((view->azimuth == 0.0 && view->elevation == 0.0) ||
        !orbit_of(vec3(def.eye) - vec3(centre), vec3(def.up), &orbit)) {
        g_show_camera_3D(id, def.eye, def.up, zoom);
        return;
    }
    const double elevation =
        clamp_to(orbit.elevation + view->elevation, min_elevation(orbit.elevation),
                 max_elevation(orbit.elevation));
    view->elevation = elevation - orbit.elevation;
    const G_VEC3 horizontal =
        orbit.horizontal * std::cos(view->azimuth) + orbit.side * std::sin(view->azimuth);
    const G_VEC3 offset =
        (horizontal * std::cos(elevation) + orbit.up * std::sin(elevation)) * orbit.distance;
    g_show_camera_3D(id, to_vector(vec3(centre) + offset), def.up, zoom);
}

}  // namespace

// ====================================================================== helpers

int g_in_scale(int id, double x, double y) {
    g_check_scale_id(id);
    const Rect r = scale_rect(id);
    const double left = std::min(r.x, r.x + r.width), right = std::max(r.x, r.x + r.width);
    const double top = std::min(r.y, r.y + r.height), bottom = std::max(r.y, r.y + r.height);
    return x >= left && x < right && y >= top && y < bottom;
}

int g_window_to_data_2D(int id, double window_x, double window_y, double* x, double* y) {
    g_check_scale_id(id);
    const G_SCALE& scale = sketra_inner_scale[id];
    const float* proj = scale.camera.proj;
    if (scale.is_3D || proj[0] == 0.0f || proj[5] == 0.0f || scale.screen.width == 0 ||
        scale.screen.height == 0)
        return 0;
    // Normalised device coordinates of the point, then the inverse of the
    // orthographic matrix, as the GPU maps the scale onto its rectangle;
    // on a log axis that gives the decade.
    const Rect r = scale_rect(id);
    const double ndc_x = 2.0 * (window_x - r.x) / r.width - 1.0;
    const double ndc_y = 1.0 - 2.0 * (window_y - r.y) / r.height;
    double scale_x = (ndc_x - proj[12]) / proj[0];
    double scale_y = (ndc_y - proj[13]) / proj[5];
    scale_x = sketra::scale_units(id).x_value(scale_x);
    scale_y = sketra::scale_units(id).y_value(scale_y);
    if (g_log_axis(id, 0)) scale_x = std::pow(10.0, scale_x);
    if (g_log_axis(id, 1)) scale_y = std::pow(10.0, scale_y);
    if (x != nullptr) *x = scale_x;
    if (y != nullptr) *y = scale_y;
    return 1;
}

// ====================================================================== 2D

void g_navigate_2D(int id) {
    g_check_scale_id(id);
    const uint32_t definition = g_scale_definition_count(id);
    if (sketra_inner_scale[id].is_3D || definition == 0) {
        g_message_f(MSG_NOT_2D, id);
        return;
    }
    View2D& view = NAVIGATE.views_2D[id];
    // The range to return to: the defined one, or the fitted or linked one
    // (g_layout), which a view not moved by the user follows.
    const G_RANGE_2D defined = home_of(id);
    if (!view_is_current(view, id)) start_view(view, definition, defined);
    if (!same_range(view.home, defined)) {
        if (same_range(view.range, view.home)) view.range = defined;
        view.home = defined;
    }

    const Rect rect = scale_rect(id);
    int px, py, cx, cy;
    g_mouse_position(&px, &py);
    const G_INPUT_STATE left = g_input_state(LEFT_BUTTON, &cx, &cy);
    const bool click_inside = g_in_scale(id, cx, cy);
    const bool pointer_inside = g_in_scale(id, px, py);
    G_RANGE_2D range = view.range;

    // Left button: a double click shows the defined range; a press starts a
    // pan holding the data point under the click.
    if (g_mouse_clicks(LEFT_BUTTON) >= DOUBLE_CLICK && click_inside) {
        range = defined;
        view.panning = false;
    } else if (g_mouse_clicks(LEFT_BUTTON) > 0 && click_inside && (left & DOWN_BIT)) {
        view.panning = true;
        range_point(range, rect, cx, cy, &view.grab_x, &view.grab_y);
    }
    if (view.panning) {
        if (!(left & DOWN_BIT)) {
            view.panning = false;
        } else {
            double x, y;
            range_point(range, rect, px, py, &x, &y);
            range.x_0 += view.grab_x - x;
            range.x_1 += view.grab_x - x;
            range.y_0 += view.grab_y - y;
            range.y_1 += view.grab_y - y;
            range = constrained(range, defined);
        }
    }

    // Wheel: zoom about the data point under the pointer.
    const int steps = std::clamp(g_mouse_wheel(), -MAX_WHEEL_STEPS, MAX_WHEEL_STEPS);
    if (steps != 0 && pointer_inside) {
        const double factor = std::pow(G_NAVIGATE_ZOOM_STEP, -steps);
        double x, y;
        range_point(range, rect, px, py, &x, &y);
        zoom_axis(&range.x_0, &range.x_1, x, factor, defined.x_0, defined.x_1);
        zoom_axis(&range.y_0, &range.y_1, y, factor, defined.y_0, defined.y_1);
        range = constrained(range, defined);
    }

    // Right button: a box from the press to the pointer, zoomed to on release.
    int rx, ry;
    const G_INPUT_STATE right = g_input_state(RIGHT_BUTTON, &rx, &ry);
    if (g_mouse_clicks(RIGHT_BUTTON) > 0 && (right & DOWN_BIT) && g_in_scale(id, rx, ry)) {
        view.boxing = true;
        view.box_x = rx;
        view.box_y = ry;
    }
    bool draw = false;
    double end_x = 0, end_y = 0;
    if (view.boxing) {
        const bool released = !(right & DOWN_BIT);
        // The box stays inside the rectangle wherever the pointer goes.
        end_x = clamp_to(released ? rx : px, std::min(rect.x, rect.x + rect.width),
                         std::max(rect.x, rect.x + rect.width));
        end_y = clamp_to(released ? ry : py, std::min(rect.y, rect.y + rect.height),
                         std::max(rect.y, rect.y + rect.height));
        if (released) {
            view.boxing = false;
            if (std::fabs(end_x - view.box_x) >= MIN_BOX_UNITS &&
                std::fabs(end_y - view.box_y) >= MIN_BOX_UNITS) {
                // The box's left, right, bottom and top edges become the
                // range's, so a mirrored axis stays mirrored.
                const double box_left = std::min<double>(view.box_x, end_x);
                const double box_right = std::max<double>(view.box_x, end_x);
                const double box_top = std::min<double>(view.box_y, end_y);
                const double box_bottom = std::max<double>(view.box_y, end_y);
                G_RANGE_2D boxed;
                range_point(range, rect, box_left, box_bottom, &boxed.x_0, &boxed.y_0);
                range_point(range, rect, box_right, box_top, &boxed.x_1, &boxed.y_1);
                range = constrained(boxed, defined);
            }
        } else {
            draw = true;
        }
    }

    if (!same_range(range, view.range)) {
        show_range(id, &view, range);
        if (NAVIGATE.hooks.moved != nullptr) NAVIGATE.hooks.moved(id, view.range);
    }
    if (draw) {
        g_at_frame_end(G_FRAME_END_STAGE::ON_TOP, {draw_waiting_boxes, discard_waiting_boxes});
        NAVIGATE.waiting_boxes[id] = {
            true,  view.range, static_cast<double>(view.box_x), static_cast<double>(view.box_y),
            end_x, end_y};
    }
}

// ====================================================================== layers

namespace sketra {

bool navigation_show_2D(int id, const G_RANGE_2D& range) {
    g_check_scale_id(id);
    View2D& view = NAVIGATE.views_2D[id];
    if (!view_is_current(view, id)) {
        const uint32_t definition = g_scale_definition_count(id);
        if (definition == 0 || sketra_inner_scale[id].is_3D) return false;
        start_view(view, definition, home_of(id));
    }
    if (!show_range(id, &view, range)) return false;
    // The home may have moved (a new fit): the view is moved only when it
    // shows something else.
    view.home = home_of(id);
    return true;
}

bool navigation_moved_2D(int id) {
    g_check_scale_id(id);
    const View2D& view = NAVIGATE.views_2D[id];
    return view_is_current(view, id) && !same_range(view.range, view.home);
}

G_RANGE_2D navigation_range_2D(int id) {
    g_check_scale_id(id);
    const View2D& view = NAVIGATE.views_2D[id];
    if (view_is_current(view, id)) return view.range;
    return home_of(id);
}

void set_navigation_hooks(const G_NAVIGATION_HOOKS& navigation_hooks) {
    NAVIGATE.hooks = navigation_hooks;
}

void navigation_reset() {
    for (View2D& view : NAVIGATE.views_2D) view = View2D{};
    for (View3D& view : NAVIGATE.views_3D) view = View3D{};
}

}  // namespace sketra

// ====================================================================== 3D

void g_navigate_3D(int id) {
    g_check_scale_id(id);
    if (!sketra_inner_scale[id].is_3D) {
        g_message_f(MSG_NOT_3D, id);
        return;
    }
    View3D& view = NAVIGATE.views_3D[id];
    const uint32_t definition = g_scale_definition_count(id);
    if (!view.known || view.definition != definition) {
        view = View3D{};
        view.known = true;
        view.definition = definition;
    }

    int px, py, cx, cy;
    g_mouse_position(&px, &py);
    const G_INPUT_STATE left = g_input_state(LEFT_BUTTON, &cx, &cy);
    const bool click_inside = g_in_scale(id, cx, cy);

    if (g_mouse_clicks(LEFT_BUTTON) >= DOUBLE_CLICK && click_inside) {
        view.azimuth = view.elevation = 0.0;
        view.zoom = 1.0;
        view.turning = false;
    } else if (g_mouse_clicks(LEFT_BUTTON) > 0 && click_inside && (left & DOWN_BIT)) {
        view.turning = true;
        view.last_x = cx;
        view.last_y = cy;
    }
    if (view.turning) {
        if (!(left & DOWN_BIT)) {
            view.turning = false;
        } else {
            // Dragging right turns the box to the right: the camera goes the
            // other way round the up vector. Dragging down raises it.
            view.azimuth -= (px - view.last_x) * RADIANS_PER_UNIT;
            view.azimuth = std::remainder(view.azimuth, 2.0 * PI);
            view.elevation += (py - view.last_y) * RADIANS_PER_UNIT;
            view.last_x = px;
            view.last_y = py;
        }
    }

    const int steps = std::clamp(g_mouse_wheel(), -MAX_WHEEL_STEPS, MAX_WHEEL_STEPS);
    if (steps != 0 && g_in_scale(id, px, py))
        view.zoom = clamp_to(view.zoom * std::pow(G_NAVIGATE_ZOOM_STEP, steps), MIN_ORBIT_ZOOM,
                             MAX_ORBIT_ZOOM);

    const G_CAMERA before = sketra_inner_scale[id].camera;
    show_camera(id, &view);
    const bool changed = std::memcmp(&before, &sketra_inner_scale[id].camera, sizeof before) != 0;
    if (changed && g_current_scale_ptr == &sketra_inner_scale[id]) {
        const int clipping = g_clipping_enabled;
        g_sel_scale(id);
        if (!clipping) g_clipping(0);
    }
}
