// A flow past two vortices, shown twice: on the left as arrows at the
// samples of a coarse 20 x 20 grid (g_vectors_2D), on the right as evenly
// spaced streamlines of a finer 100 x 100 sampling (g_streamlines_2D) with
// arrow heads showing the way the flow runs, over its speed as a field image.
#include <cmath>
#include <vector>

#include "sketra.h"

namespace {

constexpr int ARROWS = 0, LINES = 1;  // scale ids
constexpr double LO = -2, HI = 2;

// A uniform stream to the right plus two opposite vortices.
void flow(double x, double y, double* u, double* v) {
    *u = 0.6;
    *v = 0.0;
    const double cx[2] = {-0.7, 0.8}, cy[2] = {0.5, -0.6}, strength[2] = {1.2, -1.0};
    for (int k = 0; k < 2; ++k) {
        const double dx = x - cx[k], dy = y - cy[k];
        const double r2 = dx * dx + dy * dy + 0.05;
        *u += -strength[k] * dy / r2;
        *v += strength[k] * dx / r2;
    }
}

void sample(int n, std::vector<float>& u, std::vector<float>& v, std::vector<float>* speed) {
    u.resize(static_cast<size_t>(n) * n);
    v.resize(u.size());
    if (speed != nullptr) speed->resize(u.size());
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            double a, b;
            flow(LO + (HI - LO) * (i + 0.5) / n, LO + (HI - LO) * (j + 0.5) / n, &a, &b);
            const size_t k = static_cast<size_t>(j) * n + i;
            u[k] = static_cast<float>(a);
            v[k] = static_cast<float>(b);
            if (speed != nullptr) (*speed)[k] = static_cast<float>(std::hypot(a, b));
        }
}

}  // namespace

int main() {
    g_init("Vector field", 800, 600);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    std::vector<float> cu, cv, fu, fv, speed;
    sample(20, cu, cv, nullptr);
    sample(100, fu, fv, &speed);
    g_def_scale_2D(ARROWS, LO, HI, LO, HI, 50, 110, 340, 340);
    g_def_scale_2D(LINES, LO, HI, LO, HI, 430, 110, 340, 340);
    for (;;) {
        g_cls();
        g_sel_scale(ARROWS);
        g_line_color(0.1f, 0.2f, 0.6f, 1);
        g_line_width(1.2f);
        g_vectors_2D(cu.data(), cv.data(), 20, 20, LO, LO, HI, HI, 0.1);
        g_line_color(0, 0, 0, 1);
        g_line_width(1);
        g_text_color(0, 0, 0, 1);
        g_text_size(14);
        g_axes_2D("x", "y");
        g_text_size(16);
        g_title("Arrows: 0.1 x velocity");

        g_sel_scale(LINES);
        g_image_smooth(1);
        g_image_2D(speed.data(), 100, 100, LO, LO, HI, HI, G_GREY, 0, 3);
        g_image_smooth(0);
        g_line_color(0.8f, 0.1f, 0.1f, 1);
        g_line_width(1.5f);
        g_streamlines_2D(fu.data(), fv.data(), 100, 100, LO, LO, HI, HI, 0.15);
        g_line_color(0, 0, 0, 1);
        g_line_width(1);
        g_text_size(14);
        g_axes_2D("x", nullptr);
        g_text_size(16);
        g_title("Streamlines 0.15 apart, over the speed");
        g_finish();
    }
}
