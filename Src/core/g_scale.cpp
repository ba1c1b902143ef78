// g_scale: the coordinate scales.
//
// Owns the table of 128 scales (sketra_inner_scale), the current scale
// (g_current_scale_id, g_current_scale_ptr), the clipping switch and the 3D
// definitions (def_scale) from which g_vision recomputes a camera; its own
// state (G_SCALE_STATE SCALE) says which axes of which 2D scales are
// logarithmic and holds the registered scale actions, the 2D definitions,
// the scissor and the layout recipes. Offers 2D and 3D scale definition,
// selection (viewport, "Matrices" block, front face), clipping, log axes
// (g_log_axes, g_log_axis) and the one mapping that every 2D entry
// point calls on a point (sketra::log_map_2D: log10 on the log axes before
// the scale's matrix applies; a point without a logarithm there is left out,
// with one message per frame at most). Keeps the rectangles a layout
// decided as recipes (edges that are a fraction of the window plus units)
// and places them again whenever the drawable changes.
//
// Under the hood: definitions only write the tables; selection builds a
// fresh G_MATRICES_BLOCK image and uploads it (g_shader_program). With
// clipping on, the viewport is the rectangle widened by a margin and the
// scissor test cuts at the rectangle (see clip_margin); code that draws
// outside the scale (text, the frame, the clear) turns the scissor off
// through g_scale_unclip / g_scissor_suspend. Selecting
// a scale first closes the translucent run (g_triangle_buffer) and flushes
// the batches (g_vertex_buffer). A window-unit camera over the whole
// drawable serves the scale frame (g_boundary, in g_move_plot) and the axes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "sketra_internal.h"
#include "sketra_vector.h"

G_SCALE sketra_inner_scale[G_SCALE_COUNT];
int g_current_scale_id = 0;
G_SCALE* g_current_scale_ptr = nullptr;
int g_clipping_enabled = 1;
G_DEF_SCALE sketra::def_scale[G_SCALE_COUNT];
bool sketra::window_camera_active = false;

using namespace sketra;

// ------------------------------------------------------------- log axes

namespace {

constexpr const char* MSG_NOT_POSITIVE =
    "Non-positive coordinates on a log axis are left out of the drawing.";
constexpr const char* MSG_NOT_2D = "g_log_axes: the scale is not a 2D scale";
constexpr const char* MSG_LOG_BOUNDS_DEF =
    "g_def_scale_2D: a log axis needs two positive bounds; scale not changed";
constexpr const char* MSG_LOG_BOUNDS_AXES =
    "g_log_axes: a log axis needs two positive bounds; scale not changed";

// Room for what the drawing modules register (sketra::at_scale_event).
constexpr int MAX_SCALE_ACTIONS = 4;

constexpr int MATRIX_SIZE = 16;
constexpr int PROJ_X = 0;   // (0,0): x scale
constexpr int PROJ_Y = 5;   // (1,1): y scale
constexpr int PROJ_Z = 10;  // (2,2)
constexpr int PROJ_W = 11;  // (3,2): perspective divide
constexpr int PROJ_TX = 12;
constexpr int PROJ_TY = 13;
constexpr int PROJ_TZ = 14;
constexpr int PROJ_ONE = 15;
constexpr int TRANSLATION = 12;  // first index of the fourth column

// The three matrices lie back to back, so one pass can check them all.
static_assert(sizeof(G_CAMERA) == 3 * MATRIX_SIZE * sizeof(float), "G_CAMERA is 48 floats");

// Default camera of a new 3D scale, as multiples of the frame box's extent.
constexpr double DEFAULT_EYE_X = 1.3;
constexpr double DEFAULT_EYE_Y = -2.4;
constexpr double DEFAULT_EYE_Z = 2.0;
constexpr G_VECTOR DEFAULT_UP = {0.0f, 0.0f, 1.0f};
constexpr double DEFAULT_ZOOM = 1.0;
// The near plane stands at this fraction of the eye's distance to the centre.
constexpr float NEAR_FRACTION = 0.25f;

const char* const MSG_SPAN_OVERFLOWS =
    "g_def_scale_2D: the span between the bounds of an axis is beyond the doubles; scale not "
    "changed";
const char* const MSG_EQUAL_2D_BOUNDS =
    "g_def_scale_2D: each axis needs two different finite bounds; scale not changed";
const char* const MSG_EYE_INSIDE =
    "3D scale: the eye must stand outside the frame box's bounding sphere; scale not changed";
const char* const MSG_UP_PARALLEL =
    "3D scale: the up vector must not be parallel to the line of sight; scale not changed";
const char* const MSG_BAD_ZOOM = "3D scale: the zoom must be positive; scale not changed";
const char* const MSG_FLAT_DATA_BOX =
    "3D scale: the data box must not be flat on any axis; scale not changed";
const char* const MSG_NON_FINITE =
    "3D scale: these values give a non-finite camera; scale not changed";
const char* const MSG_BAD_RECTANGLE_2D =
    "g_def_scale_2D: the rectangle needs finite values within +-16777216 window units; scale "
    "not changed";
const char* const MSG_BAD_RECTANGLE_3D =
    "3D scale: the rectangle needs finite values within +-16777216 window units; scale not "
    "changed";

// A scale's rectangle is kept in int window units, summed (y + height) and
// multiplied by the screen factor; values beyond 2^24 units, far past any
// display, or not numbers at all, could not be converted or summed safely.
constexpr double MAX_RECTANGLE_UNITS = 16777216.0;
// Pixel positions are held inside +-2^30, which no viewport reaches, so
// that the conversions and sums below never leave the int range.
constexpr float MAX_PIXELS = 1073741824.0f;

// The module's state.
struct G_SCALE_STATE {
    // Which axes of which scales are logarithmic.
    bool log_x[G_SCALE_COUNT] = {};
    bool log_y[G_SCALE_COUNT] = {};
    // Whether the message about a point left out was printed in this frame.
    bool message_given = false;
    // What the drawing modules registered (sketra::at_scale_event), per event.
    G_ACTION_LIST<MAX_SCALE_ACTIONS> selection_actions;
    G_ACTION_LIST<MAX_SCALE_ACTIONS> mapping_change_actions;
    // What each 2D scale was defined with, kept while another range is shown.
    G_RANGE_2D defined_range[G_SCALE_COUNT] = {};
    // How many times each slot was defined (2D or 3D; not g_vision), so that
    // a layer keeping a view of a scale can tell a new definition.
    uint32_t definition_count[G_SCALE_COUNT] = {};
    // The scissor that clips the current scale: whether the library has it
    // on, and its box (the scale's rectangle in drawable pixels at selection).
    bool scissor_on = false;
    G_SCREEN scissor_box = {0, 0, 0, 0};
    // Rectangles a layout placed: whether each scale has one, and its edges,
    // which follow the window (see set_screen_recipe).
    bool recipe_set[G_SCALE_COUNT] = {};
    sketra::G_SCREEN_RECIPE recipes[G_SCALE_COUNT] = {};
    // GL_MAX_VIEWPORT_DIMS, asked for once (0 until then; see clip_margin).
    GLint max_viewport_dims[2] = {0, 0};
    // How each 2D scale's values (after log10) become the scale units its
    // vertices and matrix hold (see G_SCALE_UNITS).
    sketra::G_SCALE_UNITS units[G_SCALE_COUNT];
    // Equal aspect: the ratio of each 2D scale (0: free) and the range last
    // asked of it, which the shown range widens to keep the ratio.
    double aspect[G_SCALE_COUNT] = {};
    G_RANGE_2D asked[G_SCALE_COUNT] = {};
    // Twin scales: 1 + the id whose rectangle each one shares (0: none).
    int twin_of[G_SCALE_COUNT] = {};
    // Told every point log_map_2D takes, in values (sketra::at_data_point).
    void (*point_listener)(double x, double y) = nullptr;
};

G_SCALE_STATE SCALE;

void identity(float* m) {
    std::memset(m, 0, sizeof(float) * MATRIX_SIZE);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

bool all_finite(const float* values, int count) {
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

// The orthographic projection taking [x_0, x_1] x [y_0, y_1] onto clip space
// with z passed through unchanged (index 10 is +1: clip z is the vertex z).
void ortho_projection(float x_0, float x_1, float y_0, float y_1, float* proj) {
    const float ix = 1.0f / (x_1 - x_0);
    const float iy = 1.0f / (y_1 - y_0);
    std::memset(proj, 0, sizeof(float) * MATRIX_SIZE);
    proj[PROJ_X] = 2.0f * ix;
    proj[PROJ_Y] = 2.0f * iy;
    proj[PROJ_Z] = 1.0f;
    proj[PROJ_TX] = -(x_0 + x_1) * ix;
    proj[PROJ_TY] = -(y_0 + y_1) * iy;
    proj[PROJ_ONE] = 1.0f;
}

// Fills the image's matrices and pixel_scale; `proj` may differ from the
// camera's own (the unclipped projection).
G_MATRICES_BLOCK make_image(const G_CAMERA& camera, const float* proj, float width, float height) {
    G_MATRICES_BLOCK image;
    std::memcpy(image.proj, proj, sizeof image.proj);
    std::memcpy(image.view, camera.view, sizeof image.view);
    std::memcpy(image.view_normal, camera.view_normal, sizeof image.view_normal);
    image.pixel_scale[0] = 1.0f / (width * proj[PROJ_X]);
    image.pixel_scale[1] = 1.0f / (height * proj[PROJ_Y]);
    image.screen_scale = g_screen_scale_factor;
    return image;
}

void upload(const G_MATRICES_BLOCK& image) {
    g_update_uniform(G_MATRICES_BINDING, sizeof image, &image);
}

bool rectangle_fits(double x_pos, double y_pos, double width, double height) {
    for (double v : {x_pos, y_pos, width, height})
        if (!(std::fabs(v) <= MAX_RECTANGLE_UNITS)) return false;
    return true;
}

// Window units to drawable pixels, truncated toward zero.
int to_pixels(int window_units) {
    const float pixels = static_cast<float>(window_units) * g_screen_scale_factor;
    if (pixels >= MAX_PIXELS) return static_cast<int>(MAX_PIXELS);
    if (pixels <= -MAX_PIXELS) return -static_cast<int>(MAX_PIXELS);
    if (pixels != pixels) return 0;  // NaN: no drawable yet
    return static_cast<int>(pixels);
}

// NOTE: with clipping on, a scale is drawn through a viewport widened by a
// margin on every side and clipped by the scissor at its rectangle. Software
// GL sends every batch holding a vertex outside the viewport down a slow
// clipping path; with the margin, geometry that merely straddles the
// rectangle (a colour map's ghost cells, a frame line on the edge, a vertex
// that rounds just outside) stays inside the viewport and is cut by the
// scissor at no cost. Half the rectangle's size, so that the projection's
// factor is 1/2 (exact in floating point) whenever the size is even; at
// least half the largest point sprite, so that a marker that overlaps the
// rectangle always has its centre inside the viewport.
constexpr int MIN_CLIP_MARGIN = 128;

int clip_margin(int pixels) {
    if (pixels <= 0) return 0;  // undefined or empty rectangle: nothing to draw
    if (SCALE.max_viewport_dims[0] == 0)
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, SCALE.max_viewport_dims);
    const GLint max_size = SCALE.max_viewport_dims[0] < SCALE.max_viewport_dims[1]
                               ? SCALE.max_viewport_dims[0]
                               : SCALE.max_viewport_dims[1];
    int margin = (pixels + 1) / 2;
    if (margin < MIN_CLIP_MARGIN) margin = MIN_CLIP_MARGIN;
    const int room = (max_size - pixels) / 2;
    if (margin > room) margin = room > 0 ? room : 0;
    return margin;
}

void clip_to(const G_SCREEN& rect) {
    SCALE.scissor_on = true;
    SCALE.scissor_box = rect;
    glScissor(rect.x, rect.y, rect.width > 0 ? rect.width : 0, rect.height > 0 ? rect.height : 0);
    glEnable(GL_SCISSOR_TEST);
}

void unclip() {
    SCALE.scissor_on = false;
    glDisable(GL_SCISSOR_TEST);
}

// ------------------------------------------------------------------ 3D

G_VECTOR frame_centre(const G_DEF_SCALE& def) {
    return {(def.frame_min.x + def.frame_max.x) * 0.5f, (def.frame_min.y + def.frame_max.y) * 0.5f,
            (def.frame_min.z + def.frame_max.z) * 0.5f};
}

// Maps one data axis [d_0, d_1] linearly onto the frame axis [f_0, f_1].
void axis_mapping(float d_0, float d_1, float f_0, float f_1, float* s, float* t) {
    *s = (f_1 - f_0) / (d_1 - d_0);
    *t = (d_1 * f_0 - d_0 * f_1) / (d_1 - d_0);
}

// Computes the scale of a 3D definition into `out`. Returns the message to
// print instead when the input leaves the camera undefined; `out` is then
// partly written and must be thrown away.
const char* compute_3D_scale(const G_DEF_SCALE& def, G_SCALE* out) {
    if (!rectangle_fits(def.x_pos, def.y_pos, def.width, def.height)) return MSG_BAD_RECTANGLE_3D;
    if (def.data_min.x == def.data_max.x || def.data_min.y == def.data_max.y ||
        def.data_min.z == def.data_max.z)
        return MSG_FLAT_DATA_BOX;
    if (!(def.zoom > 0.0)) return MSG_BAD_ZOOM;

    const G_VECTOR m = frame_centre(def);
    const G_VECTOR v = sub(def.eye, m);
    const float d = length(v);
    const float rho = 0.5f * length(sub(def.frame_max, def.frame_min));
    if (d <= rho) return MSG_EYE_INSIDE;

    const float ratio = d / rho;
    const float cot =
        static_cast<float>(static_cast<double>(std::sqrt(ratio * ratio - 1.0f)) * def.zoom);
    const float asp = static_cast<float>(def.width) / static_cast<float>(def.height);
    const float n = NEAR_FRACTION * d;
    const float f = rho + d;

    G_CAMERA& camera = out->camera;
    float* proj = camera.proj;
    std::memset(proj, 0, sizeof camera.proj);
    proj[PROJ_X] = cot / asp;
    proj[PROJ_Y] = cot;
    proj[PROJ_Z] = (n + f) / (n - f);
    proj[PROJ_W] = -1.0f;
    proj[PROJ_TZ] = 2.0f * n * f / (n - f);

    const G_VECTOR k = {v.x / d, v.y / d, v.z / d};
    const G_VECTOR up_k = cross(def.up, k);
    const float up_k_length = length(up_k);
    if (up_k_length == 0.0f) return MSG_UP_PARALLEL;
    const G_VECTOR a = scaled(up_k, 1.0f / up_k_length);
    const G_VECTOR k_a = cross(k, a);
    const G_VECTOR b = scaled(k_a, 1.0f / length(k_a));

    float sx, sy, sz, tx, ty, tz;
    axis_mapping(def.data_min.x, def.data_max.x, def.frame_min.x, def.frame_max.x, &sx, &tx);
    axis_mapping(def.data_min.y, def.data_max.y, def.frame_min.y, def.frame_max.y, &sy, &ty);
    axis_mapping(def.data_min.z, def.data_max.z, def.frame_min.z, def.frame_max.z, &sz, &tz);
    const G_VECTOR t = {tx, ty, tz};

    const float s[3] = {sx, sy, sz};
    const float a_c[3] = {a.x, a.y, a.z};
    const float b_c[3] = {b.x, b.y, b.z};
    const float k_c[3] = {k.x, k.y, k.z};
    float* view = camera.view;
    float* view_normal = camera.view_normal;
    for (int j = 0; j < 3; ++j) {
        const float inv = 1.0f / s[j];
        view[4 * j + 0] = s[j] * a_c[j];
        view[4 * j + 1] = s[j] * b_c[j];
        view[4 * j + 2] = s[j] * k_c[j];
        view[4 * j + 3] = 0.0f;
        view_normal[4 * j + 0] = a_c[j] * inv;
        view_normal[4 * j + 1] = b_c[j] * inv;
        view_normal[4 * j + 2] = k_c[j] * inv;
        view_normal[4 * j + 3] = 0.0f;
    }
    // The normal matrix repeats view's translation column; normals are
    // transformed with w = 0, so it has no effect there.
    view[TRANSLATION + 0] = view_normal[TRANSLATION + 0] = dot(a, t) - dot(a, def.eye);
    view[TRANSLATION + 1] = view_normal[TRANSLATION + 1] = dot(b, t) - dot(b, def.eye);
    view[TRANSLATION + 2] = view_normal[TRANSLATION + 2] = dot(k, t) - dot(k, def.eye);
    view[TRANSLATION + 3] = view_normal[TRANSLATION + 3] = 1.0f;

    if (!all_finite(camera.proj, 3 * MATRIX_SIZE)) return MSG_NON_FINITE;

    out->screen = g_make_screen(static_cast<int>(def.x_pos), static_cast<int>(def.y_pos),
                                static_cast<int>(def.width), static_cast<int>(def.height));
    out->is_3D = true;
    out->is_mirrored = sy * sx * sz < 0.0f;
    return nullptr;
}

// Stores a 3D definition and its scale together, or neither: a refused
// camera leaves both tables as they were. Returns whether it stored them.
bool define_3D(int id, const G_DEF_SCALE& def) {
    G_SCALE scale = sketra_inner_scale[id];
    if (const char* message = compute_3D_scale(def, &scale)) {
        g_message(message);
        return false;
    }
    def_scale[id] = def;
    sketra_inner_scale[id] = scale;
    return true;
}

// NOTE: vertices and matrices are single precision. An axis whose bounds lie
// far from 0 for their span (a time series at 1.7e9 s over ten seconds) or
// beyond what floats hold is drawn in its own units instead: its first bound
// subtracted in double precision before anything is rounded to float (and
// a span beyond the floats' range scaled by a power of two, which loses
// nothing), so that a series at any offset draws exactly as the same series
// from 0. Axes that floats show to well within a pixel keep their values as
// scale units, exactly as always.
constexpr double FLOAT_SAFE_RATIO = 1000.0;  // largest |bound| / span kept as it is
constexpr double FLOAT_SAFE_MAGNITUDE = 1e30;
constexpr double FLOAT_SAFE_SPAN = 1e-30;

bool float_safe(double b_0, double b_1) {
    const double span = std::fabs(b_1 - b_0);
    const double magnitude = std::max(std::fabs(b_0), std::fabs(b_1));
    return magnitude <= FLOAT_SAFE_RATIO * span && magnitude <= FLOAT_SAFE_MAGNITUDE &&
           span >= FLOAT_SAFE_SPAN;
}

void axis_units(double b_0, double b_1, double* origin, double* factor) {
    const double span = std::fabs(b_1 - b_0);
    if (float_safe(b_0, b_1)) {
        *origin = 0.0;
        *factor = 1.0;
        return;
    }
    *origin = b_0;
    // NOTE: equal bounds and spans beyond the doubles are refused by the
    // caller; ilogb of 0 or infinity would be INT_MIN or INT_MAX.
    if (!(span > 0.0) || !std::isfinite(span)) {
        *factor = 1.0;
        return;
    }
    *factor = span >= FLOAT_SAFE_SPAN && span <= FLOAT_SAFE_MAGNITUDE
                  ? 1.0
                  : std::ldexp(1.0, -std::ilogb(span));
}

// A log axis' bounds as decades; false, changing neither, when one of them
// has no logarithm.
bool to_decades(bool log, double& b_0, double& b_1) {
    if (!log) return true;
    if (!(b_0 > 0.0 && b_1 > 0.0)) return false;
    b_0 = std::log10(b_0);
    b_1 = std::log10(b_1);
    return true;
}

// The range widened about its middle, on one axis, so that one unit of y
// spans `ratio` units of x on the scale's rectangle.
G_RANGE_2D with_aspect(int id, G_RANGE_2D r) {
    const double ratio = SCALE.aspect[id];
    const G_SCREEN& s = sketra_inner_scale[id].screen;
    if (!(ratio > 0.0) || s.width <= 0 || s.height <= 0) return r;
    const double dx = r.x_1 - r.x_0, dy = r.y_1 - r.y_0;
    const double y_unit = s.height / std::fabs(dy), x_units = ratio * s.width / std::fabs(dx);
    if (!std::isfinite(y_unit) || !std::isfinite(x_units)) return r;
    if (y_unit > x_units) {
        const double half = 0.5 * dy * (y_unit / x_units), middle = r.y_0 / 2 + r.y_1 / 2;
        r.y_0 = middle - half;
        r.y_1 = middle + half;
    } else {
        const double half = 0.5 * dx * (x_units / y_unit), middle = r.x_0 / 2 + r.x_1 / 2;
        r.x_0 = middle - half;
        r.x_1 = middle + half;
    }
    return r;
}

// Twins take the rectangle (and its recipe) of the scale they twin.
void follow_twins(int id) {
    for (int t = 0; t < G_SCALE_COUNT; ++t) {
        if (SCALE.twin_of[t] != id + 1 || t == id) continue;
        sketra_inner_scale[t].screen = sketra_inner_scale[id].screen;
        SCALE.recipe_set[t] = SCALE.recipe_set[id];
        SCALE.recipes[t] = SCALE.recipes[id];
        if (SCALE.aspect[t] > 0.0) g_show_range_2D(t, SCALE.asked[t]);
        if (g_current_scale_ptr == &sketra_inner_scale[t]) {
            SCALE.mapping_change_actions.run();
            sketra::reselect_scale();
        }
    }
}

[[noreturn]] void frame_box_error(const char* message) { g_fail_misuse_exit(message, false); }

}  // namespace

// ====================================================================== ids

void g_check_scale_id(int id) {
    if (id >= G_SCALE_COUNT) g_fail_misuse_exit("too large id number", true);
    if (id < 0) g_fail_misuse_exit("negative id number", true);
}

G_SCREEN g_make_screen(int x, int y, int width, int height) { return {x, y, width, height}; }

// ================================================================ scissor

void g_scale_unclip() { unclip(); }

void g_scissor_suspend() {
    if (SCALE.scissor_on) glDisable(GL_SCISSOR_TEST);
}

void g_scissor_restore() {
    if (SCALE.scissor_on) {
        glScissor(SCALE.scissor_box.x, SCALE.scissor_box.y,
                  SCALE.scissor_box.width > 0 ? SCALE.scissor_box.width : 0,
                  SCALE.scissor_box.height > 0 ? SCALE.scissor_box.height : 0);
        glEnable(GL_SCISSOR_TEST);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
}

// ============================================================ recipes

namespace sketra {

double window_units_width() {
    return g_screen_scale_factor > 0.0f ? sketra_width / static_cast<double>(g_screen_scale_factor)
                                        : 0.0;
}

double window_units_height() {
    return g_screen_scale_factor > 0.0f ? sketra_height / static_cast<double>(g_screen_scale_factor)
                                        : 0.0;
}

void set_screen_recipe(int id, const G_SCREEN_RECIPE& recipe) {
    g_check_scale_id(id);
    SCALE.recipe_set[id] = true;
    SCALE.recipes[id] = recipe;
    // From now on the recipes are placed again whenever the drawable changes.
    at_drawable_resize(place_screen_recipes);
    place_screen_recipes();
    follow_twins(id);
}

void clear_screen_recipe(int id) {
    g_check_scale_id(id);
    SCALE.recipe_set[id] = false;
}

bool has_screen_recipe(int id) {
    g_check_scale_id(id);
    return SCALE.recipe_set[id];
}

void place_screen_recipes() {
    const double w = window_units_width(), h = window_units_height();
    auto edge = [](const G_EDGE_RECIPE& e, double size) {
        const double v = std::floor(e.fraction * size + e.offset);
        return static_cast<int>(std::fmax(-MAX_RECTANGLE_UNITS, std::fmin(v, MAX_RECTANGLE_UNITS)));
    };
    for (int id = 0; id < G_SCALE_COUNT; ++id) {
        if (!SCALE.recipe_set[id] || sketra_inner_scale[id].is_3D) continue;
        const G_SCREEN_RECIPE& r = SCALE.recipes[id];
        const int left = edge(r.left, w), top = edge(r.top, h);
        // Never narrower than one unit, so that the matrices stay usable.
        const int right = std::max(edge(r.right, w), left + 1);
        const int bottom = std::max(edge(r.bottom, h), top + 1);
        G_SCREEN& screen = sketra_inner_scale[id].screen;
        const G_SCREEN placed = g_make_screen(left, top, right - left, bottom - top);
        if (std::memcmp(&screen, &placed, sizeof placed) == 0) continue;
        screen = placed;
        if (SCALE.aspect[id] > 0.0) g_show_range_2D(id, SCALE.asked[id]);
        // The current scale shows its new rectangle from the next primitive.
        if (g_current_scale_ptr == &sketra_inner_scale[id]) {
            SCALE.mapping_change_actions.run();
            reselect_scale();
        }
    }
}

}  // namespace sketra

// ====================================================================== 2D

void g_def_scale_2D(int id, double x_0, double x_1, double y_0, double y_1, double x_pos,
                    double y_pos, double width, double height) {
    g_check_scale_id(id);
    // The bounds of a log axis are data values; the scale keeps their decades.
    if (!to_decades(SCALE.log_x[id], x_0, x_1) || !to_decades(SCALE.log_y[id], y_0, y_1)) {
        g_message(MSG_LOG_BOUNDS_DEF);
        return;
    }
    if (std::isfinite(x_0) && std::isfinite(x_1) && std::isfinite(y_0) && std::isfinite(y_1) &&
        (!std::isfinite(x_1 - x_0) || !std::isfinite(y_1 - y_0))) {
        g_message(MSG_SPAN_OVERFLOWS);
        return;
    }
    G_SCALE_UNITS units;
    axis_units(x_0, x_1, &units.x_origin, &units.x_factor);
    axis_units(y_0, y_1, &units.y_origin, &units.y_factor);
    const float fx_0 = static_cast<float>(units.x(x_0)), fx_1 = static_cast<float>(units.x(x_1));
    const float fy_0 = static_cast<float>(units.y(y_0)), fy_1 = static_cast<float>(units.y(y_1));
    float proj[MATRIX_SIZE];
    ortho_projection(fx_0, fx_1, fy_0, fy_1, proj);
    // Equal bounds (or bounds so close that 1/(x_1 - x_0) overflows) would
    // give a matrix of infinities that no later selection could use.
    if (fx_0 == fx_1 || fy_0 == fy_1 || !all_finite(proj, MATRIX_SIZE) || proj[PROJ_X] == 0.0f ||
        proj[PROJ_Y] == 0.0f) {
        g_message(MSG_EQUAL_2D_BOUNDS);
        return;
    }
    if (!rectangle_fits(x_pos, y_pos, width, height)) {
        g_message(MSG_BAD_RECTANGLE_2D);
        return;
    }
    G_SCALE& scale = sketra_inner_scale[id];
    std::memcpy(scale.camera.proj, proj, sizeof proj);
    identity(scale.camera.view);
    // A laid-out scale keeps the rectangle its layout gives it.
    if (!SCALE.recipe_set[id])
        scale.screen = g_make_screen(static_cast<int>(x_pos), static_cast<int>(y_pos),
                                     static_cast<int>(width), static_cast<int>(height));
    scale.is_3D = false;
    scale.is_mirrored = false;
    if (SCALE.recipe_set[id]) sketra::place_screen_recipes();
    SCALE.defined_range[id] = {x_0, x_1, y_0, y_1};
    SCALE.units[id] = units;
    SCALE.asked[id] = SCALE.defined_range[id];
    ++SCALE.definition_count[id];
    // A twin keeps the rectangle of the scale it twins.
    if (SCALE.twin_of[id] != 0) scale.screen = sketra_inner_scale[SCALE.twin_of[id] - 1].screen;
    if (SCALE.aspect[id] > 0.0) g_show_range_2D(id, SCALE.asked[id]);
    follow_twins(id);
}

void g_aspect_2D(int id, double ratio) {
    if (id < 0 || id >= G_SCALE_COUNT || sketra_inner_scale[id].is_3D || !(ratio >= 0.0) ||
        !std::isfinite(ratio)) {
        g_message_f("g_aspect_2D: %s\n",
                    id < 0 || id >= G_SCALE_COUNT || sketra_inner_scale[id].is_3D
                        ? "no 2D scale has this id"
                        : "the ratio is not a number >= 0");
        return;
    }
    SCALE.aspect[id] = ratio;
    if (SCALE.definition_count[id] == 0) return;
    SCALE.mapping_change_actions.run();
    g_show_range_2D(id, SCALE.asked[id]);
    if (g_current_scale_ptr == &sketra_inner_scale[id]) reselect_scale();
}

void sketra::set_twin(int id, int twin) {
    SCALE.twin_of[twin] = id + 1;
    follow_twins(id);
}

G_RANGE_2D sketra::shown_range_2D(int id) {
    g_check_scale_id(id);
    return SCALE.asked[id];
}

int sketra::twin_of(int id) { return id >= 0 && id < G_SCALE_COUNT ? SCALE.twin_of[id] - 1 : -1; }

const sketra::G_SCALE_UNITS& sketra::scale_units(int id) {
    static const G_SCALE_UNITS plain;
    return id >= 0 && id < G_SCALE_COUNT ? SCALE.units[id] : plain;
}

G_RANGE_2D g_defined_range_2D(int id) {
    g_check_scale_id(id);
    return SCALE.defined_range[id];
}

const G_DEF_SCALE& g_definition_3D(int id) {
    g_check_scale_id(id);
    return def_scale[id];
}

uint32_t g_scale_definition_count(int id) {
    g_check_scale_id(id);
    return SCALE.definition_count[id];
}

bool g_show_range_2D(int id, G_RANGE_2D range) {
    g_check_scale_id(id);
    G_SCALE& scale = sketra_inner_scale[id];
    if (scale.is_3D) return false;
    const G_RANGE_2D asked = range;
    range = with_aspect(id, range);
    // A range that the scale's units no longer show well (a fit or a pan
    // far from the definition) gets units of its own; what was queued in
    // the old ones is drawn first.
    float proj[MATRIX_SIZE];
    G_SCALE_UNITS u = SCALE.units[id];
    if (!float_safe(u.x(range.x_0), u.x(range.x_1)))
        axis_units(range.x_0, range.x_1, &u.x_origin, &u.x_factor);
    if (!float_safe(u.y(range.y_0), u.y(range.y_1)))
        axis_units(range.y_0, range.y_1, &u.y_origin, &u.y_factor);
    const float x_0 = static_cast<float>(u.x(range.x_0)), x_1 = static_cast<float>(u.x(range.x_1));
    const float y_0 = static_cast<float>(u.y(range.y_0)), y_1 = static_cast<float>(u.y(range.y_1));
    ortho_projection(x_0, x_1, y_0, y_1, proj);
    if (x_0 == x_1 || y_0 == y_1 || !all_finite(proj, MATRIX_SIZE) || proj[PROJ_X] == 0.0f ||
        proj[PROJ_Y] == 0.0f)
        return false;
    if (std::memcmp(&u, &SCALE.units[id], sizeof u) != 0) {
        SCALE.mapping_change_actions.run();
        SCALE.units[id] = u;
    }
    std::memcpy(scale.camera.proj, proj, sizeof proj);
    SCALE.asked[id] = asked;
    return true;
}

G_SCREEN G_SCALE::viewport() {
    return g_make_screen(to_pixels(screen.x), sketra_height - to_pixels(screen.y + screen.height),
                         to_pixels(screen.width), to_pixels(screen.height));
}

void G_SCALE::select() {
    sketra::window_camera_active = false;
    const float width = static_cast<float>(screen.width);
    const float height = static_cast<float>(screen.height);
    G_MATRICES_BLOCK image;
    if (g_clipping_enabled) {
        const G_SCREEN rect = viewport();
        const int margin_x = clip_margin(rect.width);
        const int margin_y = clip_margin(rect.height);
        glViewport(rect.x - margin_x, rect.y - margin_y, rect.width + 2 * margin_x,
                   rect.height + 2 * margin_y);
        // The projection shrinks by the rectangle's share of the widened
        // viewport, so a point lands on the same pixel as without the margin.
        const float sx =
            static_cast<float>(rect.width) / static_cast<float>(rect.width + 2 * margin_x);
        const float sy =
            static_cast<float>(rect.height) / static_cast<float>(rect.height + 2 * margin_y);
        float proj[MATRIX_SIZE];
        for (int j = 0; j < 4; ++j) {
            const float* column = camera.proj + 4 * j;
            proj[4 * j + 0] = sx * column[0];
            proj[4 * j + 1] = sy * column[1];
            proj[4 * j + 2] = column[2];
            proj[4 * j + 3] = column[3];
        }
        // pixel_scale keeps the stored projection and the rectangle: both
        // shrink together, so the value the programs see is the same.
        image = make_image(camera, camera.proj, width, height);
        std::memcpy(image.proj, proj, sizeof image.proj);
        clip_to(rect);
    } else {
        glViewport(0, 0, sketra_width, sketra_height);
        // The drawable's edges in the scale's normalised coordinates; the
        // projection is then re-fitted so that the user box still lands on
        // the scale's rectangle inside the whole-drawable viewport.
        const float x = static_cast<float>(screen.x);
        const float y = static_cast<float>(screen.y);
        const float wd = static_cast<float>(sketra_width);
        const float hd = static_cast<float>(sketra_height);
        const float w_px = static_cast<float>(to_pixels(screen.width));
        const float h_px = static_cast<float>(to_pixels(screen.height));
        const float left = -2.0f * x / width - 1.0f;
        const float right = left + 2.0f * wd / w_px;
        const float top = 2.0f * y / height + 1.0f;
        const float bottom = top - 2.0f * hd / h_px;
        const float sx = 2.0f / (right - left);
        const float tx = -(right + left) / (right - left);
        const float sy = 2.0f / (top - bottom);
        const float ty = -(top + bottom) / (top - bottom);
        float proj[MATRIX_SIZE];
        for (int j = 0; j < 4; ++j) {
            const float* column = camera.proj + 4 * j;
            proj[4 * j + 0] = sx * column[0] + tx * column[3];
            proj[4 * j + 1] = sy * column[1] + ty * column[3];
            proj[4 * j + 2] = column[2];
            proj[4 * j + 3] = column[3];
        }
        // pixel_scale as with clipping on: the viewport's extent in window
        // units grows by the factor by which the projection shrinks, so
        // their product is the rectangle's, and widths stay in window units.
        image = make_image(camera, camera.proj, width, height);
        std::memcpy(image.proj, proj, sizeof image.proj);
        unclip();
    }
    upload(image);
    // Culling stays off; the front face only decides gl_FrontFacing, which
    // must flip with a mirrored mapping for the lighting to face the viewer.
    glFrontFace(is_mirrored ? GL_CW : GL_CCW);
}

void G_CAMERA::select(float width, float height) { upload(make_image(*this, proj, width, height)); }

void sketra::at_data_point(void (*listener)(double x, double y)) {
    SCALE.point_listener = listener;
}

void sketra::at_scale_event(G_SCALE_EVENT event, void (*action)()) {
    (event == G_SCALE_EVENT::BEFORE_SELECTION ? SCALE.selection_actions
                                              : SCALE.mapping_change_actions)
        .add(action);
}

void g_sel_scale(int id) {
    g_check_scale_id(id);
    // The translucent run closes; everything queued so far belongs to the
    // previous scale's viewport.
    SCALE.selection_actions.run();
    SCALE.mapping_change_actions.run();
    g_clipping_enabled = 1;
    g_current_scale_id = id;
    g_current_scale_ptr = &sketra_inner_scale[id];
    sketra::reselect_scale();
}

void g_clipping(int flag) {
    if (g_current_scale_ptr == nullptr) {
        g_fail_without_scale("g_clipping");
    }
    g_clipping_enabled = flag;
    sketra::reselect_scale();
}

// ====================================================================== 3D

void g_def_scale_3D(int id, double x_0, double x_1, double y_0, double y_1, double z_0, double z_1,
                    double x_0_f, double x_1_f, double y_0_f, double y_1_f, double z_0_f,
                    double z_1_f, double x_pos, double y_pos, double width, double height) {
    if (x_0_f >= x_1_f)
        frame_box_error("ERROR: SKETRA requires the condition x_0_f < x_1_f: EXIT...");
    if (y_0_f >= y_1_f)
        frame_box_error("ERROR: SKETRA requires the condition y_0_f < y_1_f: EXIT...");
    if (z_0_f >= z_1_f)
        frame_box_error("ERROR: SKETRA requires the condition z_0_f < z_1_f: EXIT...");
    g_check_scale_id(id);

    G_DEF_SCALE def;
    def.data_min = {static_cast<float>(x_0), static_cast<float>(y_0), static_cast<float>(z_0)};
    def.data_max = {static_cast<float>(x_1), static_cast<float>(y_1), static_cast<float>(z_1)};
    def.frame_min = {static_cast<float>(x_0_f), static_cast<float>(y_0_f),
                     static_cast<float>(z_0_f)};
    def.frame_max = {static_cast<float>(x_1_f), static_cast<float>(y_1_f),
                     static_cast<float>(z_1_f)};
    const G_VECTOR m = frame_centre(def);
    def.eye = {static_cast<float>(DEFAULT_EYE_X * (x_1_f - x_0_f)) + m.x,
               static_cast<float>(DEFAULT_EYE_Y * (y_1_f - y_0_f)) + m.y,
               static_cast<float>(DEFAULT_EYE_Z * (z_1_f - z_0_f)) + m.z};
    def.up = DEFAULT_UP;
    def.zoom = DEFAULT_ZOOM;
    def.x_pos = x_pos;
    def.y_pos = y_pos;
    def.width = width;
    def.height = height;
    if (define_3D(id, def)) {
        ++SCALE.definition_count[id];
        SCALE.log_x[id] = SCALE.log_y[id] = false;
    }
}

void g_def_scale_3D_fix(int id, double x_0, double x_1, double y_0, double y_1, double z_0,
                        double z_1, double x_pos, double y_pos, double width, double height) {
    g_def_scale_3D(id, x_0, x_1, y_0, y_1, z_0, z_1, x_0, x_1, y_0, y_1, z_0, z_1, x_pos, y_pos,
                   width, height);
}

void g_vision(int id, double eye_x, double eye_y, double eye_z, double up_x, double up_y,
              double up_z, double zoom) {
    g_check_scale_id(id);
    G_DEF_SCALE def = def_scale[id];
    const G_VECTOR m = frame_centre(def);
    def.eye = {static_cast<float>(eye_x) + m.x, static_cast<float>(eye_y) + m.y,
               static_cast<float>(eye_z) + m.z};
    def.up = {static_cast<float>(up_x), static_cast<float>(up_y), static_cast<float>(up_z)};
    def.zoom = zoom;
    define_3D(id, def);
}

bool g_show_camera_3D(int id, G_VECTOR eye, G_VECTOR up, double zoom) {
    g_check_scale_id(id);
    if (!sketra_inner_scale[id].is_3D) return false;
    G_DEF_SCALE def = def_scale[id];
    def.eye = eye;
    def.up = up;
    def.zoom = zoom;
    G_SCALE scale = sketra_inner_scale[id];
    if (compute_3D_scale(def, &scale) != nullptr) return false;
    sketra_inner_scale[id] = scale;
    return true;
}

void g_calc_matrix(int id, G_DEF_SCALE* table) {
    g_check_scale_id(id);
    G_SCALE scale = sketra_inner_scale[id];
    if (const char* message = compute_3D_scale(table[id], &scale)) {
        g_message(message);
        return;
    }
    sketra_inner_scale[id] = scale;
}

// ============================================================ scale frame

namespace {

// The window camera: window units over the whole drawable, y down.
G_CAMERA window_camera(float* width, float* height) {
    *width = static_cast<float>(sketra_width) / g_screen_scale_factor;
    *height = static_cast<float>(sketra_height) / g_screen_scale_factor;
    G_CAMERA camera;
    ortho_projection(0.0f, *width, *height, 0.0f, camera.proj);
    identity(camera.view);
    identity(camera.view_normal);
    return camera;
}

// A view of the frame stream: `camera`'s "Matrices" block for a rectangle of
// `width` x `height` units, as a selection makes it, over `rect` in
// drawable pixels.
sketra::G_FRAME_VIEW frame_view(const G_CAMERA& camera, float width, float height,
                                const G_SCREEN& rect, bool clip, bool is_3D, bool mirrored) {
    return {make_image(camera, camera.proj, width, height),
            static_cast<float>(rect.x),
            static_cast<float>(rect.y),
            static_cast<float>(rect.width),
            static_cast<float>(rect.height),
            clip,
            is_3D,
            mirrored};
}

// The current scale's view: its own mapping, whether or not the GL viewport
// is the whole drawable (an unclipped scale lands on the same rectangle).
sketra::G_FRAME_VIEW scale_frame_view() {
    G_SCALE& scale = *g_current_scale_ptr;
    return frame_view(scale.camera, static_cast<float>(scale.screen.width),
                      static_cast<float>(scale.screen.height), scale.viewport(),
                      g_clipping_enabled != 0, scale.is_3D, scale.is_mirrored);
}

}  // namespace

namespace sketra {

void select_window_camera() {
    SCALE.mapping_change_actions.run();
    g_scale_unclip();
    glViewport(0, 0, sketra_width, sketra_height);
    float w, h;
    G_CAMERA camera = window_camera(&w, &h);
    camera.select(w, h);
    window_camera_active = true;
    if (frame_stream_listened)
        stream_view(
            frame_view(camera, w, h, {0, 0, sketra_width, sketra_height}, false, false, false));
}

bool current_frame_view(G_FRAME_VIEW* view) {
    if (g_current_scale_ptr == nullptr) return false;
    *view = scale_frame_view();
    return true;
}

}  // namespace sketra

void sketra::reselect_scale() {
    g_current_scale_ptr->select();
    if (frame_stream_listened) stream_view(scale_frame_view());
}

sketra::G_WINDOW_MAP sketra::window_map_2D() {
    const G_SCALE& scale = *g_current_scale_ptr;
    const float* p = scale.camera.proj;
    const float* m = scale.camera.view;
    // proj * view applied to the unit directions (w stays 1 in a 2D scale).
    double col[2][2];
    for (int k = 0; k < 2; ++k)
        for (int r = 0; r < 2; ++r)
            col[k][r] = p[r] * m[4 * k] + p[4 + r] * m[4 * k + 1] + p[8 + r] * m[4 * k + 2];
    const double hx = 0.5 * scale.screen.width, hy = 0.5 * scale.screen.height;
    return {col[0][0] * hx, col[1][0] * hx, col[0][1] * hy, col[1][1] * hy};
}

bool sketra::G_WINDOW_MAP::invert(double wx, double wy, double* x, double* y) const {
    const double det = a * d - b * c;
    if (!(det != 0.0) || !std::isfinite(det)) return false;
    *x = (d * wx - b * wy) / det;
    *y = (-c * wx + a * wy) / det;
    return true;
}

// The check of the plot layer's calls that draw in a 2D scale only (items,
// contours, vector fields): their one line when none is current.
bool g_check_scale_2D(const char* call) {
    static constexpr const char* MSG_CALL_SEL_SCALE_2D = "Call g_sel_scale with a 2D scale before ";
    if (g_current_scale_ptr != nullptr && !g_current_scale_ptr->is_3D) return true;
    g_message_f("%s%s\n", MSG_CALL_SEL_SCALE_2D, call);
    return false;
}

// ============================================================= log axes

namespace sketra {

bool log_pen_lost = false;

void log_frame_end() { SCALE.message_given = false; }

bool log_map_2D(double& x, double& y) {
    const int id = g_current_scale_id;
    if (g_current_scale_ptr == nullptr || g_current_scale_ptr->is_3D || id < 0 ||
        id >= G_SCALE_COUNT)
        return true;
    if (!(SCALE.log_x[id] || SCALE.log_y[id])) {
        if (SCALE.point_listener != nullptr) SCALE.point_listener(x, y);
        SCALE.units[id].to_units(x, y);
        return true;
    }
    if ((SCALE.log_x[id] && !(x > 0.0)) || (SCALE.log_y[id] && !(y > 0.0))) {
        if (!SCALE.message_given) {
            SCALE.message_given = true;
            g_message(MSG_NOT_POSITIVE);
        }
        return false;
    }
    if (SCALE.log_x[id]) x = std::log10(x);
    if (SCALE.log_y[id]) y = std::log10(y);
    if (SCALE.point_listener != nullptr) SCALE.point_listener(x, y);
    SCALE.units[id].to_units(x, y);
    return true;
}

void to_current_units(double& x, double& y) {
    if (g_current_scale_ptr == nullptr || g_current_scale_ptr->is_3D) return;
    scale_units(g_current_scale_id).to_units(x, y);
}

}  // namespace sketra

void g_log_axes(int id, int log_x_axis, int log_y_axis) {
    g_check_scale_id(id);
    if (sketra_inner_scale[id].is_3D) {
        g_message(MSG_NOT_2D);
        return;
    }
    const bool log_x = log_x_axis != 0, log_y = log_y_axis != 0;
    // A defined scale keeps showing the same values: the defined bounds turn
    // into decades (or back), and the defined range is shown afresh.
    G_RANGE_2D range = SCALE.defined_range[id];
    const bool defined = SCALE.definition_count[id] > 0;
    if (defined) {
        if ((log_x && !SCALE.log_x[id] && !to_decades(true, range.x_0, range.x_1)) ||
            (log_y && !SCALE.log_y[id] && !to_decades(true, range.y_0, range.y_1))) {
            g_message(MSG_LOG_BOUNDS_AXES);
            return;
        }
        if (!log_x && SCALE.log_x[id]) {
            range.x_0 = std::pow(10.0, range.x_0);
            range.x_1 = std::pow(10.0, range.x_1);
        }
        if (!log_y && SCALE.log_y[id]) {
            range.y_0 = std::pow(10.0, range.y_0);
            range.y_1 = std::pow(10.0, range.y_1);
        }
    }
    if (log_x == SCALE.log_x[id] && log_y == SCALE.log_y[id]) return;
    // Points already queued were mapped the old way.
    SCALE.mapping_change_actions.run();
    SCALE.log_x[id] = log_x;
    SCALE.log_y[id] = log_y;
    const G_SCALE_UNITS units = SCALE.units[id];
    if (defined) {
        axis_units(range.x_0, range.x_1, &SCALE.units[id].x_origin, &SCALE.units[id].x_factor);
        axis_units(range.y_0, range.y_1, &SCALE.units[id].y_origin, &SCALE.units[id].y_factor);
    }
    if (!defined) {
    } else if (!g_show_range_2D(id, range)) {
        SCALE.units[id] = units;
    } else {
        SCALE.defined_range[id] = range;
        // Views kept of the scale (navigation, fits) start afresh.
        ++SCALE.definition_count[id];
        if (g_current_scale_ptr == &sketra_inner_scale[id]) reselect_scale();
    }
}

int g_log_axis(int id, int axis) {
    if (id < 0 || id >= G_SCALE_COUNT) return 0;
    return axis == 0 ? SCALE.log_x[id] : axis == 1 ? SCALE.log_y[id] : 0;
}
