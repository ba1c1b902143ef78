// A lit 3D surface z = f(x, y) built from smooth triangles: every grid cell
// is two triangles with the surface's true normals at their corners, cut
// into four by one level of subdivision. The default headlight and a second
// light from above shade it; the arrow keys turn the camera around the box
// (g_key_state, g_vision), and the mouse turns it further: drag to turn,
// wheel to zoom, double-click to go back to the keys' camera
// (g_navigate_3D).
#include <cmath>
#include <initializer_list>

#include "sketra.h"

namespace {

constexpr int SURFACE = 0;  // scale id
constexpr double PI = 3.14159265358979323846;
constexpr double XY_MAX = PI;  // x and y run over [-π, π]
constexpr int GRID = 32;       // cells per side
constexpr int SUBDIVISION = 1;

// Key codes of the arrow keys, and how far one frame of a held key turns.
constexpr int KEY_LEFT = 28, KEY_UP = 29, KEY_RIGHT = 30, KEY_DOWN = 31;
constexpr double TURN_DEGREES = 2.0;
constexpr double MAX_ELEVATION = 80.0;  // keeps the up vector off the line of sight
constexpr double EYE_DISTANCE = 4.5;    // frame units from the box's centre

double f(double x, double y) { return std::sin(x) * std::cos(0.7 * y); }

// The normal of the surface z = f(x, y): (-df/dx, -df/dy, 1).
G_VECTOR normal(double x, double y) {
    return {static_cast<float>(-std::cos(x) * std::cos(0.7 * y)),
            static_cast<float>(0.7 * std::sin(x) * std::sin(0.7 * y)), 1.0f};
}

G_VECTOR point(double x, double y) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(f(x, y))};
}

// A colour ramp over the height: deep blue, teal, sand.
void set_area_color_for(double z) {
    double s = 0.5 * (z + 1.0);
    g_area_color(static_cast<float>(0.15 + 0.8 * s), static_cast<float>(0.35 + 0.45 * s),
                 static_cast<float>(0.75 - 0.4 * s), 1);
}

void smooth_triangle(double x0, double y0, double x1, double y1, double x2, double y2) {
    set_area_color_for((f(x0, y0) + f(x1, y1) + f(x2, y2)) / 3);
    g_triangle_3D_smooth_core_s(SUBDIVISION, 0, 1, point(x0, y0), point(x1, y1), point(x2, y2),
                                normal(x0, y0), normal(x1, y1), normal(x2, y2));
}

bool is_down(int key) {
    G_INPUT_STATE state = g_key_state(key);
    return state == G_DOWN || state == G_HOLD;
}

}  // namespace

int main() {
    g_init("Lit surface", 800, 600);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    // Data box [-π, π]² × [-1, 1], shown in a frame box half as tall as wide.
    g_def_scale_3D(SURFACE, -XY_MAX, XY_MAX, -XY_MAX, XY_MAX, -1, 1, -1, 1, -1, 1, -0.5, 0.5, 0, 0,
                   800, 600);
    // Light 0, the headlight, is on from start-up; add one from above.
    g_init_light_core(1, 0, 1, 1, 0.5f);

    double azimuth = -60, elevation = 35;
    for (;;) {
        if (is_down(KEY_LEFT)) azimuth -= TURN_DEGREES;
        if (is_down(KEY_RIGHT)) azimuth += TURN_DEGREES;
        if (is_down(KEY_UP)) elevation = std::fmin(elevation + TURN_DEGREES, MAX_ELEVATION);
        if (is_down(KEY_DOWN)) elevation = std::fmax(elevation - TURN_DEGREES, -MAX_ELEVATION);
        double a = azimuth * PI / 180, e = elevation * PI / 180;
        g_vision(SURFACE, EYE_DISTANCE * std::cos(e) * std::cos(a),
                 EYE_DISTANCE * std::cos(e) * std::sin(a), EYE_DISTANCE * std::sin(e), 0, 0, 1, 1);
        g_navigate_3D(SURFACE);

        g_cls();
        g_sel_scale(SURFACE);
        const double h = 2 * XY_MAX / GRID;
        for (int i = 0; i < GRID; ++i) {
            for (int j = 0; j < GRID; ++j) {
                double x = -XY_MAX + i * h, y = -XY_MAX + j * h;
                smooth_triangle(x, y, x + h, y, x + h, y + h);
                smooth_triangle(x, y, x + h, y + h, x, y + h);
            }
        }
        g_line_color(0.3f, 0.3f, 0.3f, 1);
        g_line_width(1);
        // The box with ticks on its front outline, chosen anew as the
        // camera turns.
        g_text_size(15);
        g_text_color(0, 0, 0, 1);
        g_axes_3D("x", "y", "z");

        g_text_size(18);
        g_text_standard(20, 30, "z = sin x cos 0.7y");
        g_text_size(15);
        g_text_standard(20, 560, "Arrow keys or a drag turn the camera, the wheel zooms,");
        g_text_standard(20, 580, "a double-click resets; Escape quits.");
        g_finish();
    }
}
