// A day of a sensor station as real data arrive: on the left, ten-minute
// temperatures stamped in UTC seconds since 1970 (about 1.7e9, drawn as
// exactly as a series at 0) on a time axis, the relative humidity on a
// second y axis at the right (a twin scale), the comfort band as a span, the
// mean as a reference line and the day's peak annotated with an arrow; on
// the right, the hourly temperature changes of each quarter of the day as
// box plots over named categories.
#include <cmath>
#include <random>
#include <vector>

#include "sketra.h"

namespace {

constexpr int TEMPERATURE = 0, HUMIDITY = 1, QUARTERS = 2;  // scale ids
constexpr double DAY_START = 1710028800;                    // 2024-03-10 00:00 UTC
constexpr double STEP = 600;                                // seconds between readings
constexpr int READINGS = 144;                               // one day
constexpr double PI = 3.14159265358979323846;
constexpr int DISC = 1;  // marker type

}  // namespace

int main() {
    g_init("Sensor day", 1100, 520);
    g_def_scale_2D(TEMPERATURE, DAY_START, DAY_START + READINGS * STEP, 0, 30, 80, 60, 560, 380);
    g_def_scale_2D(HUMIDITY, DAY_START, DAY_START + READINGS * STEP, 20, 100, 80, 60, 560, 380);
    g_twin_2D(TEMPERATURE, HUMIDITY);
    g_time_axes(TEMPERATURE, 1, 0);
    g_def_scale_2D(QUARTERS, 0.3, 4.7, -3, 3, 800, 60, 270, 380);
    const double quarter_x[] = {1, 2, 3, 4};
    const char* const quarter_names[] = {"night", "morning", "afternoon", "evening"};
    g_axis_ticks(QUARTERS, 0, quarter_x, quarter_names, 4);

    std::mt19937 generator(310);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> time(READINGS), temperature(READINGS), humidity(READINGS);
    double sum = 0;
    int peak = 0;
    for (int i = 0; i < READINGS; ++i) {
        const double hour = i * STEP / 3600;
        time[i] = DAY_START + i * STEP;
        temperature[i] = 14 + 8 * std::sin((hour - 9) * PI / 12) + 0.6 * noise(generator);
        humidity[i] = 65 - 20 * std::sin((hour - 9) * PI / 12) + 2 * noise(generator);
        sum += temperature[i];
        if (temperature[i] > temperature[peak]) peak = i;
    }
    const double mean = sum / READINGS;
    // Hourly changes, one box per six hours.
    std::vector<double> changes[4];
    for (int i = 6; i < READINGS; ++i)
        changes[(i * 4) / READINGS].push_back(temperature[i] - temperature[i - 6]);

    for (;;) {
        g_cls();
        g_sel_scale(TEMPERATURE);
        g_area_color(0.85f, 0.95f, 0.85f, 1);
        g_hspan_2D(18, 24);
        g_line_color(0.85f, 0.85f, 0.85f, 1);
        g_grid_2D(0);
        g_line_width(2);
        g_line_color(0.85f, 0.3f, 0.1f, 1);
        g_lines_2D("temperature", time.data(), temperature.data(), READINGS);
        g_line_width(1);
        g_line_type(2);
        g_hline_2D(mean);
        g_line_type(0);
        g_line_color(0.1f, 0.1f, 0.1f, 1);
        g_text_color(0.1f, 0.1f, 0.1f, 1);
        g_text_size(14);
        g_annotate_2D(time[peak], temperature[peak], time[peak] + 4 * 3600, 28, "peak %.1f °C",
                      temperature[peak]);
        g_axes_2D("", "temperature [°C]");
        g_legend(G_LEGEND_BOTTOM_LEFT);

        g_sel_scale(HUMIDITY);
        g_line_width(2);
        g_line_color(0.1f, 0.4f, 0.8f, 1);
        g_lines_2D("humidity", time.data(), humidity.data(), READINGS);
        g_line_width(1);
        g_line_color(0.1f, 0.1f, 0.1f, 1);
        g_axes_2D("", "relative humidity [%]");
        g_legend(G_LEGEND_BOTTOM_RIGHT);
        g_title("Station 7, one day in UTC");

        g_sel_scale(QUARTERS);
        g_line_color(0.85f, 0.85f, 0.85f, 1);
        g_hline_2D(0);
        g_line_color(0.1f, 0.1f, 0.1f, 1);
        g_area_color(0.95f, 0.75f, 0.5f, 1);
        g_marker_color(0.6f, 0.2f, 0.1f, 1);
        g_marker_type(DISC);
        g_marker_size(5);
        for (int q = 0; q < 4; ++q)
            g_box_2D(q == 0 ? "hourly change" : nullptr, changes[q].data(),
                     static_cast<int>(changes[q].size()), quarter_x[q], 0.6);
        g_axes_2D("quarter of the day", "change over an hour [°C]");
        g_legend(G_LEGEND_TOP_RIGHT);
        g_finish();
    }
}
