// Contour lines of a function of two variables: a landscape of three hills
// and a hollow sampled on a 200 x 150 grid, its levels drawn with
// g_contour_2D as joined polylines: the positive levels solid, the negative
// ones dashed (the dashes run on along each line), the zero level thick,
// each line labelled with its height where it runs straight
// (g_contour_labels). Axes and a title around it.
#include <cmath>
#include <vector>

#include "sketra.h"

namespace {

constexpr int PLOT = 0;  // scale id
constexpr int NX = 200, NY = 150;
constexpr double X_MIN = -3, X_MAX = 3, Y_MIN = -2.25, Y_MAX = 2.25;
constexpr int SOLID = 0, DASHED = 3;

double landscape(double x, double y) {
    auto bump = [](double x, double y, double cx, double cy, double r) {
        return std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (r * r));
    };
    return 1.2 * bump(x, y, -1.4, 0.6, 0.9) + 0.9 * bump(x, y, 1.3, 0.9, 0.7) +
           0.7 * bump(x, y, 0.6, -1.2, 0.6) - 1.1 * bump(x, y, -0.3, -0.6, 0.8) +
           0.15 * std::sin(2 * x) * std::cos(1.5 * y);
}

// Samples at the centres of NX x NY cells over the plot's range.
std::vector<float> sample() {
    std::vector<float> z(static_cast<size_t>(NX) * NY);
    for (int j = 0; j < NY; ++j)
        for (int i = 0; i < NX; ++i)
            z[static_cast<size_t>(j) * NX + i] =
                static_cast<float>(landscape(X_MIN + (X_MAX - X_MIN) * (i + 0.5) / NX,
                                             Y_MIN + (Y_MAX - Y_MIN) * (j + 0.5) / NY));
    return z;
}

}  // namespace

int main() {
    g_init("Contour lines", 800, 600);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    const std::vector<float> z = sample();
    const double positive[] = {0.2, 0.4, 0.6, 0.8, 1.0};
    const double negative[] = {-0.8, -0.6, -0.4, -0.2};
    const double zero = 0.0;
    g_def_scale_2D(PLOT, X_MIN, X_MAX, Y_MIN, Y_MAX, 90, 60, 640, 480);
    for (;;) {
        g_cls();
        g_sel_scale(PLOT);
        g_contour_labels(1);
        g_text_size(12);
        g_text_color(0.3f, 0.3f, 0.3f, 1);
        g_line_width(1.5f);
        g_line_type(SOLID);
        g_line_color(0.75f, 0.2f, 0.1f, 1);
        g_contour_2D(z.data(), NX, NY, X_MIN, Y_MIN, X_MAX, Y_MAX, positive, 5);
        g_line_type(DASHED);
        g_line_color(0.1f, 0.3f, 0.8f, 1);
        g_contour_2D(z.data(), NX, NY, X_MIN, Y_MIN, X_MAX, Y_MAX, negative, 4);
        g_line_type(SOLID);
        g_line_width(3);
        g_line_color(0, 0, 0, 1);
        g_contour_2D(z.data(), NX, NY, X_MIN, Y_MIN, X_MAX, Y_MAX, &zero, 1);
        g_contour_labels(0);

        g_line_width(1);
        g_text_color(0, 0, 0, 1);
        g_text_size(15);
        g_axes_2D("x", "y");
        g_text_size(18);
        g_title("Contours of a landscape: heights 0.2 apart, below zero dashed");
        g_finish();
    }
}
