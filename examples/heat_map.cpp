// A heat map of a million cells: the escape times of the Mandelbrot set on a
// 1000 x 1000 grid, drawn each frame as one field image (g_image_2D) in the
// magma map, with a colour bar beside it. Points inside the set are NaN and
// stay transparent, showing the plot's dark background.
#include <cmath>
#include <limits>
#include <vector>

#include "sketra.h"

namespace {

constexpr int PLOT = 0;  // scale id
constexpr int N = 1000;  // cells per side
constexpr int MAX_ITERATIONS = 200;
constexpr double RE_MIN = -2.2, RE_MAX = 0.8, IM_MIN = -1.5, IM_MAX = 1.5;

// A smooth escape count (iterations plus a fraction from the last modulus),
// or NaN for points that have not escaped after MAX_ITERATIONS.
float escape_time(double cr, double ci) {
    double zr = 0, zi = 0;
    for (int k = 0; k < MAX_ITERATIONS; ++k) {
        const double rr = zr * zr, ii = zi * zi;
        if (rr + ii > 256.0) return static_cast<float>(k + 1 - std::log2(0.5 * std::log(rr + ii)));
        zi = 2 * zr * zi + ci;
        zr = rr - ii + cr;
    }
    return std::numeric_limits<float>::quiet_NaN();
}

std::vector<float> mandelbrot() {
    std::vector<float> field(static_cast<size_t>(N) * N);
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i)
            field[static_cast<size_t>(j) * N + i] =
                escape_time(RE_MIN + (RE_MAX - RE_MIN) * (i + 0.5) / N,
                            IM_MIN + (IM_MAX - IM_MIN) * (j + 0.5) / N);
    return field;
}

}  // namespace

int main() {
    g_init("Heat map", 800, 600);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    const std::vector<float> field = mandelbrot();
    g_def_scale_2D(PLOT, RE_MIN, RE_MAX, IM_MIN, IM_MAX, 60, 40, 520, 520);
    g_image_smooth(1);
    for (;;) {
        g_cls();
        g_navigate_2D(PLOT);  // drag to pan, wheel to zoom, right drag to zoom to a box
        g_sel_scale(PLOT);
        // The set itself (NaN cells) shows this dark square through the image.
        g_area_color(0.05f, 0.05f, 0.1f, 1);
        g_triangle_2D(0, 1, RE_MIN, IM_MIN, RE_MAX, IM_MIN, RE_MAX, IM_MAX);
        g_triangle_2D(0, 1, RE_MIN, IM_MIN, RE_MAX, IM_MAX, RE_MIN, IM_MAX);
        g_image_2D(field.data(), N, N, RE_MIN, IM_MIN, RE_MAX, IM_MAX, G_MAGMA, 0, 60);
        g_line_color(0, 0, 0, 1);
        g_boundary();

        g_text_color(0, 0, 0, 1);
        g_text_size(14);
        g_colorbar(G_MAGMA, 0, 60, 640, 60, 24, 480, "escape time");
        g_text_size(18);
        g_text_standard(60, 28, "Mandelbrot set, 1000 x 1000 cells");
        g_text_size(14);
        g_text_standard(60, 585, "Escape quits.");
        g_finish();
    }
}
