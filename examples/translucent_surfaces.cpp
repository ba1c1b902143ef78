// Translucent surfaces: a paraboloid and a tilted plane that cut through
// each other, around an opaque ball. With transparency switched on at
// start-up (g_init_core), every 3D triangle of a frame is kept back and
// drawn at g_finish sorted far to near, so the surfaces blend correctly
// from any side. Subdivision cuts the large triangles into small pieces,
// which sort well where the surfaces cross. The camera circles slowly.
#include <cmath>
#include <initializer_list>

#include "sketra.h"

namespace {

constexpr int SCENE = 0;  // scale id
constexpr double PI = 3.14159265358979323846;
constexpr int TRANSPARENT = 1;
constexpr int GRID = 12;        // cells per side of each surface
constexpr int SUBDIVISION = 2;  // each grid triangle becomes 16 pieces
constexpr int BALL_SEGMENTS = 24;
constexpr double DEGREES_PER_FRAME = 0.3;
constexpr double EYE_DISTANCE = 6;

double paraboloid(double x, double y) { return 0.8 * (x * x + y * y) - 0.9; }
double plane(double x, double) { return 0.45 * x; }

// A surface z = f(x, y) over [-1, 1]² with normals from central differences.
void draw_surface(double (*f)(double, double)) {
    const double h = 2.0 / GRID, d = 1e-4;
    auto p = [&](double x, double y) {
        return G_VECTOR{static_cast<float>(x), static_cast<float>(y), static_cast<float>(f(x, y))};
    };
    auto n = [&](double x, double y) {
        return G_VECTOR{static_cast<float>(-(f(x + d, y) - f(x - d, y)) / (2 * d)),
                        static_cast<float>(-(f(x, y + d) - f(x, y - d)) / (2 * d)), 1.0f};
    };
    for (int i = 0; i < GRID; ++i) {
        for (int j = 0; j < GRID; ++j) {
            double x = -1 + i * h, y = -1 + j * h;
            g_triangle_3D_smooth_core_s(SUBDIVISION, 0, 1, p(x, y), p(x + h, y), p(x + h, y + h),
                                        n(x, y), n(x + h, y), n(x + h, y + h));
            g_triangle_3D_smooth_core_s(SUBDIVISION, 0, 1, p(x, y), p(x + h, y + h), p(x, y + h),
                                        n(x, y), n(x + h, y + h), n(x, y + h));
        }
    }
}

// A ball of radius r at the origin; on a sphere the normal is the position.
void draw_ball(double r) {
    auto at = [](double theta, double phi) {
        return G_VECTOR{static_cast<float>(std::sin(theta) * std::cos(phi)),
                        static_cast<float>(std::sin(theta) * std::sin(phi)),
                        static_cast<float>(std::cos(theta))};
    };
    auto scaled = [r](G_VECTOR v) {
        return G_VECTOR{static_cast<float>(r * v.x), static_cast<float>(r * v.y),
                        static_cast<float>(r * v.z)};
    };
    for (int i = 0; i < BALL_SEGMENTS / 2; ++i) {
        for (int j = 0; j < BALL_SEGMENTS; ++j) {
            double t0 = PI * i / (BALL_SEGMENTS / 2), t1 = PI * (i + 1) / (BALL_SEGMENTS / 2);
            double p0 = 2 * PI * j / BALL_SEGMENTS, p1 = 2 * PI * (j + 1) / BALL_SEGMENTS;
            G_VECTOR a = at(t0, p0), b = at(t1, p0), c = at(t1, p1), e = at(t0, p1);
            g_triangle_3D_smooth_s(0, 1, scaled(a), scaled(b), scaled(c), a, b, c);
            g_triangle_3D_smooth_s(0, 1, scaled(a), scaled(c), scaled(e), a, c, e);
        }
    }
}

void draw_box() {
    const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (double z : {-1.0, 1.0}) {
        g_move_3D(corners[3][0], corners[3][1], z);
        for (const auto& c : corners) g_plot_3D(c[0], c[1], z);
    }
    for (const auto& c : corners) {
        g_move_3D(c[0], c[1], -1);
        g_plot_3D(c[0], c[1], 1);
    }
}

}  // namespace

int main() {
    // Transparency on, default background, default buffer capacities (0).
    g_init_core("Translucent surfaces", 800, 600, 0, 60, TRANSPARENT, 0.95f, 0.95f, 0.95f, 0, 0);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    g_def_scale_3D_fix(SCENE, -1, 1, -1, 1, -1, 1, 0, 0, 800, 600);
    g_init_light_core(1, -1, 0.5f, 1, 0.4f);

    for (long frame = 0;; ++frame) {
        double a = (-60 + DEGREES_PER_FRAME * frame) * PI / 180, e = 30 * PI / 180;
        g_vision(SCENE, EYE_DISTANCE * std::cos(e) * std::cos(a),
                 EYE_DISTANCE * std::cos(e) * std::sin(a), EYE_DISTANCE * std::sin(e), 0, 0, 1, 1);
        g_cls();
        g_sel_scale(SCENE);
        g_line_color(0.4f, 0.4f, 0.4f, 1);
        g_line_width(1);
        draw_box();

        g_area_color(0.9f, 0.6f, 0.1f, 1);  // opaque
        draw_ball(0.3);
        g_area_color(0.2f, 0.4f, 0.95f, 0.45f);
        draw_surface(paraboloid);
        g_area_color(0.95f, 0.25f, 0.3f, 0.45f);
        draw_surface(plane);

        g_text_size(18);
        g_text_color(0, 0, 0, 1);
        g_text_standard(20, 30, "z = 0.8(x² + y²) - 0.9 and z = 0.45x, alpha 0.45");
        g_finish();  // sorts and draws the translucent triangles, then presents
    }
}
