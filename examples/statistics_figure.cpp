// A statistics figure from arrays: on the left, the histogram of 5,000
// normal samples with numpy's automatic bins and the density it should
// follow as stairs; on the right, group means as bars with their standard
// errors as error bars, and a daily series as its running mean with a
// mean ± one standard deviation band. Every item takes its arrays whole and
// names itself in the legend.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "sketra.h"

namespace {

constexpr int HISTOGRAM = 0, GROUPS = 1;  // scale ids
constexpr int SAMPLES = 5000;
constexpr int GROUP_COUNT = 5;
constexpr int DAYS = 120;
constexpr int WINDOW = 15;  // days in a running mean
constexpr int AUTOMATIC_BINS = 0;

}  // namespace

int main() {
    g_init("Statistics figure", 1000, 500);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    g_def_scale_2D(HISTOGRAM, -4, 4, 0, 550, 70, 50, 380, 380);
    g_def_scale_2D(GROUPS, 0, DAYS, 0, 12, 560, 50, 400, 380);

    std::mt19937 generator(4242);
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<double> samples(SAMPLES);
    for (double& s : samples) s = normal(generator);

    // The expected count per bin of the standard normal density.
    const int bins =
        g_histogram_counts(samples.data(), SAMPLES, AUTOMATIC_BINS, 0, 0, nullptr, nullptr, 0);
    std::vector<double> edges(bins + 1), counts(bins), expected(bins);
    g_histogram_counts(samples.data(), SAMPLES, AUTOMATIC_BINS, 0, 0, edges.data(), counts.data(),
                       bins);
    for (int k = 0; k < bins; ++k) {
        const double a = edges[k] / std::sqrt(2.0), b = edges[k + 1] / std::sqrt(2.0);
        expected[k] = SAMPLES * 0.5 * (std::erf(b) - std::erf(a));
    }

    // Five groups: means and standard errors; a daily series around a trend.
    std::vector<double> group_x, group_mean, group_error;
    for (int g = 0; g < GROUP_COUNT; ++g) {
        group_x.push_back(12 + 24 * g);
        group_mean.push_back(3 + 1.2 * g + 0.6 * normal(generator));
        group_error.push_back(0.5 + 0.2 * std::abs(normal(generator)));
    }
    std::vector<double> day(DAYS), value(DAYS), mean(DAYS), low(DAYS), high(DAYS);
    for (int d = 0; d < DAYS; ++d) {
        day[d] = d + 0.5;
        value[d] = 4 + 3 * std::sin(d / 19.0) + 0.8 * normal(generator);
    }
    for (int d = 0; d < DAYS; ++d) {
        const int from = std::max(0, d - WINDOW / 2), to = std::min(DAYS, d + WINDOW / 2 + 1);
        double sum = 0, squares = 0;
        for (int k = from; k < to; ++k) sum += value[k];
        mean[d] = sum / (to - from);
        for (int k = from; k < to; ++k) squares += (value[k] - mean[d]) * (value[k] - mean[d]);
        const double deviation = std::sqrt(squares / (to - from - 1));
        low[d] = mean[d] - deviation;
        high[d] = mean[d] + deviation;
    }

    g_text_color(0, 0, 0, 1);
    for (;;) {
        g_cls();
        g_sel_scale(HISTOGRAM);
        g_area_color(0.35f, 0.55f, 0.85f, 1);
        g_line_color(0.15f, 0.25f, 0.45f, 1);
        g_line_width(1);
        g_histogram_2D("5,000 samples", samples.data(), SAMPLES, AUTOMATIC_BINS, 0, 0);
        g_line_color(0.85f, 0.25f, 0.1f, 1);
        g_line_width(2);
        g_stairs_2D("normal density", edges.data(), expected.data(), bins);
        g_text_size(14);
        g_legend(G_LEGEND_TOP_LEFT);
        g_line_color(0, 0, 0, 1);
        g_line_width(1.5f);
        g_axes_2D("value", "count per bin");
        g_text_size(17);
        g_title("Histogram, automatic bins");

        g_sel_scale(GROUPS);
        g_area_color(0.6f, 0.8f, 0.6f, 0.5f);
        g_fill_between_2D("mean ± std", day.data(), low.data(), high.data(), DAYS);
        g_line_color(0.1f, 0.45f, 0.1f, 1);
        g_line_width(2);
        g_lines_2D("running mean", day.data(), mean.data(), DAYS);
        g_marker_color(0.1f, 0.45f, 0.1f, 1);
        g_marker_size(4);
        g_marker_type(1);
        g_scatter_2D("daily value", day.data(), value.data(), DAYS);
        g_area_color(0.95f, 0.7f, 0.3f, 0.85f);
        g_line_color(0.4f, 0.25f, 0.05f, 1);
        g_line_width(1);
        g_bars_2D("group mean", group_x.data(), group_mean.data(), GROUP_COUNT, 10);
        g_line_width(1.5f);
        g_error_bars_2D("standard error", group_x.data(), group_mean.data(), group_error.data(),
                        nullptr, GROUP_COUNT);
        g_text_size(14);
        g_legend(G_LEGEND_TOP_LEFT);
        g_line_color(0, 0, 0, 1);
        g_axes_2D("day", "value");
        g_text_size(17);
        g_title("Groups and a daily series");
        g_finish();
    }
}
