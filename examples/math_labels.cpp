// Math in labels and units: Planck's law for three temperatures, with the
// axis labels, title and legend entries written as scientists write them
// ($\lambda$ [nm], W m$^{-2}$ nm$^{-1}$, $T = 5800$ K), which the plot
// layer always reads as math. Free text reads math after g_text_math(1):
// the law itself with a fraction, and units whose superscript minus and
// subscript digits the default face lacks, drawn from a fallback face.
// Tick labels of negative values show the minus sign.
#include <cmath>

#include "sketra.h"

namespace {

constexpr int PLOT = 0;                                // scale id
constexpr double LAMBDA_MIN = 100, LAMBDA_MAX = 2500;  // nm
constexpr double LOG_MIN = -3.5, LOG_MAX = 1.5;        // log10 of the radiance

constexpr double H = 6.62607015e-34;  // J s
constexpr double C = 2.99792458e8;    // m / s
constexpr double K = 1.380649e-23;    // J / K

constexpr int STEPS = 300;
constexpr double TEMPERATURES[] = {3000, 4500, 5800};
constexpr const char* NAMES[] = {"$T = 3000$ K", "$T = 4500$ K", "$T = 5800$ K (the Sun)"};
constexpr float COLOURS[][3] = {{0.8f, 0.2f, 0.1f}, {0.9f, 0.6f, 0.1f}, {0.2f, 0.4f, 0.9f}};

// Spectral radiance in W m^-2 sr^-1 nm^-1 at wavelength `nm`.
double planck(double nm, double t) {
    const double l = nm * 1e-9;
    return 2 * H * C * C / std::pow(l, 5) / (std::exp(H * C / (l * K * t)) - 1) * 1e-9 * 1e-6;
}

}  // namespace

int main() {
    g_init("Math labels", 800, 600);
    g_def_scale_2D(PLOT, LAMBDA_MIN, LAMBDA_MAX, LOG_MIN, LOG_MAX, 100, 60, 660, 420);

    for (;;) {
        g_cls();
        g_sel_scale(PLOT);
        for (size_t k = 0; k < sizeof TEMPERATURES / sizeof TEMPERATURES[0]; ++k) {
            g_line_color(COLOURS[k][0], COLOURS[k][1], COLOURS[k][2], 1);
            g_line_width(2.5f);
            for (int i = 0; i <= STEPS; ++i) {
                const double nm = LAMBDA_MIN + (LAMBDA_MAX - LAMBDA_MIN) * i / STEPS;
                const double y = std::log10(planck(nm, TEMPERATURES[k]));
                if (i == 0)
                    g_move_2D(nm, y);
                else
                    g_plot_2D(nm, y);
            }
            g_legend_line(NAMES[k]);
        }
        g_line_color(0, 0, 0, 1);
        g_line_width(1.5f);
        g_text_color(0, 0, 0, 1);
        g_text_size(16);
        g_axes_2D("wavelength $\\lambda$ [nm]",
                  "$\\log_{10} B_\\lambda$ [MW m$^{-2}$ sr$^{-1}$ nm$^{-1}$]");
        g_legend(G_LEGEND_TOP_RIGHT);
        g_text_size(20);
        g_title("Black-body radiance $B_\\lambda(T)$");

        g_text_math(1);
        g_text_size(18);
        g_text_standard(430, 300,
                        "$B_\\lambda = \\frac{2hc^2}{\\lambda^5}\\,"
                        "\\frac{1}{e^{hc/\\lambda k T} - 1}$");
        g_text_size(14);
        g_text_standard(430, 350, "$\\lambda_{max} T \\approx 2.898 \\times 10^{-3}$ m K");
        g_text_math(0);
        g_text_standard(430, 380, "units: W m\u207B\u00B2 sr\u207B\u00B9, CO\u2082 bands");
        g_finish();
    }
}
