// A two-panel figure for a paper, saved as a vector SVG file beside the
// screen's PNG: on the left a 2D plot (a filled band, a solid and a dashed
// curve, measured points as discs, tick marks and labels), on the right a
// lit 3D surface with sphere markers.
//
//   svg_figure           shows the figure; S writes svg_figure.svg and
//                        svg_figure.png into the current folder; Escape ends
//   svg_figure FOLDER    writes FOLDER/svg_figure.svg and
//                        FOLDER/svg_figure_frame.png from the first frame
//                        and ends
#include <cmath>
#include <cstdio>
#include <string>

#include "sketra.h"

namespace {

constexpr int PLOT = 0;     // 2D scale id
constexpr int SURFACE = 1;  // 3D scale id
constexpr double PI = 3.14159265358979323846;
constexpr int CURVE_POINTS = 120;
constexpr int GRID = 24;  // surface cells per side
constexpr int KEY_ESCAPE = 27;
constexpr int KEY_S = 's';

double model(double x) { return std::exp(-0.25 * x) * std::sin(2.0 * x); }

void draw_plot() {
    g_sel_scale(PLOT);
    // The model's uncertainty band, translucent, under everything else.
    g_area_color(0.55f, 0.7f, 0.95f, 0.5f);
    for (int i = 0; i < CURVE_POINTS; ++i) {
        const double x0 = 6.0 * i / CURVE_POINTS, x1 = 6.0 * (i + 1) / CURVE_POINTS;
        const double w0 = 0.12 + 0.03 * x0, w1 = 0.12 + 0.03 * x1;
        g_triangle_2D(0, 1, x0, model(x0) - w0, x1, model(x1) - w1, x1, model(x1) + w1);
        g_triangle_2D(0, 1, x0, model(x0) - w0, x1, model(x1) + w1, x0, model(x0) + w0);
    }
    // The model, solid, and its envelope, dashed.
    g_line_width(2.5f);
    g_line_color(0.1f, 0.25f, 0.6f, 1);
    g_line_type(0);
    g_move_2D(0, model(0));
    for (int i = 1; i <= CURVE_POINTS; ++i) {
        const double x = 6.0 * i / CURVE_POINTS;
        g_plot_2D(x, model(x));
    }
    g_line_width(1.5f);
    g_line_color(0.6f, 0.1f, 0.1f, 1);
    g_line_type(2);
    g_move_2D(0, 1);
    for (int i = 1; i <= CURVE_POINTS; ++i) {
        const double x = 6.0 * i / CURVE_POINTS;
        g_plot_2D(x, std::exp(-0.25 * x));
    }
    g_line_type(0);
    // Measurements.
    g_marker_type(1);
    g_marker_size(8);
    g_marker_color(0.85f, 0.35f, 0.1f, 1);
    for (int i = 0; i < 12; ++i) {
        const double x = 0.25 + 0.5 * i;
        g_marker_2D(x, model(x) + 0.08 * std::sin(7.0 * x));
    }
    // Frame, ticks and labels.
    g_line_color(0, 0, 0, 1);
    g_line_width(1.5f);
    g_boundary();
    g_text_color(0, 0, 0, 1);
    g_text_size(14);
    for (int x = 0; x <= 6; ++x) {
        g_move_2D(x, -1);
        g_plot_2D(x, -0.95);
        g_text_2D_virtual(x - 0.05, -1.15, "%d", x);
    }
    for (int k = -2; k <= 2; ++k) {
        const double y = 0.5 * k;
        g_move_2D(0, y);
        g_plot_2D(0.1, y);
        g_text_2D_virtual(-0.45, y - 0.03, "%.1f", y);
    }
    g_text_size(18);
    g_text_standard(60, 36, "(a) damped oscillation: e^(-t/4) sin 2t");
}

double height(double x, double y) { return 0.6 * std::exp(-(x * x + y * y)) * std::cos(2.0 * x); }

G_VECTOR point(double x, double y) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(height(x, y))};
}

G_VECTOR normal(double x, double y) {
    const double e = 1e-4;
    const double dx = (height(x + e, y) - height(x - e, y)) / (2 * e);
    const double dy = (height(x, y + e) - height(x, y - e)) / (2 * e);
    return {static_cast<float>(-dx), static_cast<float>(-dy), 1.0f};
}

void draw_surface() {
    g_sel_scale(SURFACE);
    g_area_color(0.3f, 0.65f, 0.55f, 1);
    for (int i = 0; i < GRID; ++i) {
        for (int j = 0; j < GRID; ++j) {
            const double x0 = -2.0 + 4.0 * i / GRID, x1 = -2.0 + 4.0 * (i + 1) / GRID;
            const double y0 = -2.0 + 4.0 * j / GRID, y1 = -2.0 + 4.0 * (j + 1) / GRID;
            g_triangle_3D_smooth_s(0, 1, point(x0, y0), point(x1, y0), point(x1, y1),
                                   normal(x0, y0), normal(x1, y0), normal(x1, y1));
            g_triangle_3D_smooth_s(0, 1, point(x0, y0), point(x1, y1), point(x0, y1),
                                   normal(x0, y0), normal(x1, y1), normal(x0, y1));
        }
    }
    g_marker_type(2);
    g_marker_radius(0.12f);
    g_marker_color(0.9f, 0.3f, 0.2f, 1);
    g_marker_3D(1.5, 1.5, 0.5);
    g_marker_3D(-1.5, 1.2, 0.6);
    g_marker_type(0);
    g_text_color(0, 0, 0, 1);
    g_text_size(18);
    g_text_standard(500, 36, "(b) the surface z = f(x, y)");
}

void draw_figure() {
    g_cls();
    draw_plot();
    draw_surface();
}

}  // namespace

int main(int argc, char** argv) {
    g_init("SVG figure", 900, 450);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    g_scr_color(1, 1, 1);
    g_def_scale_2D(PLOT, -0.6, 6.2, -1.3, 1.3, 50, 50, 400, 360);
    g_def_scale_3D(SURFACE, -2, 2, -2, 2, -0.6, 0.6, -1, 1, -1, 1, -0.4, 0.4, 480, 50, 400, 380);
    g_init_light_core(1, -0.5, 1, 1, 0.4f);

    if (argc > 1) {
        const std::string folder = argv[1];
        // '%' would start a frame number in the patterns; "%%" keeps it.
        std::string escaped;
        for (char c : folder) escaped += c == '%' ? std::string("%%") : std::string(1, c);
        g_save_svg((escaped + "/svg_figure.svg").c_str());
        g_save_frame((escaped + "/svg_figure_frame.png").c_str());
        draw_figure();
        g_finish();
        std::printf("%s/svg_figure.svg\n%s/svg_figure_frame.png\n", folder.c_str(), folder.c_str());
        g_quit();
    }
    for (;;) {
        if (g_key_state(KEY_S) == G_DOWN) {
            g_save_svg("svg_figure.svg");
            g_save_frame("svg_figure.png");
            std::puts("writing svg_figure.svg and svg_figure.png");
        }
        if (g_key_state(KEY_ESCAPE) == G_DOWN) g_quit();
        draw_figure();
        g_finish();
        g_sleep(1.0 / 30);
    }
}
