// A height field as a lit surface coloured by height: a sum of Gaussian
// hills and a pit on a 90 x 90 grid, drawn with g_surface_3D in the viridis
// map, with a colour bar for the heights. The camera turns slowly around
// the box; the arrow keys tilt it up and down.
#include <cmath>
#include <vector>

#include "sketra.h"

namespace {

constexpr int SURFACE = 0;  // scale id
constexpr int N = 90;       // grid points per side
constexpr double XY = 3.0;  // x and y run over [-3, 3]
constexpr double Z_MIN = -1.0, Z_MAX = 1.5;
constexpr double PI = 3.14159265358979323846;
constexpr int KEY_UP = 29, KEY_DOWN = 31;
constexpr double EYE_DISTANCE = 4.5;

double hill(double x, double y, double cx, double cy, double width, double height) {
    const double dx = x - cx, dy = y - cy;
    return height * std::exp(-(dx * dx + dy * dy) / (2 * width * width));
}

std::vector<float> heights() {
    std::vector<float> z(N * N);
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i) {
            const double x = -XY + 2 * XY * i / (N - 1), y = -XY + 2 * XY * j / (N - 1);
            z[j * N + i] = static_cast<float>(hill(x, y, -1.0, -0.8, 0.7, 1.3) +
                                              hill(x, y, 1.2, 0.9, 0.9, 0.8) +
                                              hill(x, y, 0.6, -1.4, 0.5, -0.9));
        }
    return z;
}

bool is_down(int key) {
    const G_INPUT_STATE state = g_key_state(key);
    return state == G_DOWN || state == G_HOLD;
}

}  // namespace

int main() {
    g_init("Surface coloured by height", 800, 600);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    g_def_scale_3D(SURFACE, -XY, XY, -XY, XY, Z_MIN, Z_MAX, -1, 1, -1, 1, -0.4, 0.4, 0, 20, 640,
                   560);
    g_init_light_core(1, 0, 1, 1, 0.5f);
    const std::vector<float> z = heights();
    double azimuth = -60, elevation = 30;
    for (;;) {
        azimuth += 0.5;
        if (is_down(KEY_UP)) elevation = std::fmin(elevation + 2, 80);
        if (is_down(KEY_DOWN)) elevation = std::fmax(elevation - 2, -80);
        const double a = azimuth * PI / 180, e = elevation * PI / 180;
        g_vision(SURFACE, EYE_DISTANCE * std::cos(e) * std::cos(a),
                 EYE_DISTANCE * std::cos(e) * std::sin(a), EYE_DISTANCE * std::sin(e), 0, 0, 1, 1);
        g_cls();
        g_sel_scale(SURFACE);
        g_area_color(1, 1, 1, 1);
        g_surface_3D(z.data(), nullptr, N, N, -XY, -XY, XY, XY, G_VIRIDIS, Z_MIN, Z_MAX);
        g_line_color(0, 0, 0, 1);
        g_text_color(0, 0, 0, 1);
        g_text_size(14);
        g_colorbar(G_VIRIDIS, Z_MIN, Z_MAX, 680, 80, 24, 420, "height");
        g_text_size(18);
        g_text_standard(20, 30, "Gaussian hills, coloured by height");
        g_text_size(14);
        g_text_standard(20, 585, "Up and down keys tilt the camera; Escape quits.");
        g_finish();
    }
}
