// Fuzz target "svg_numbers": a figure (g_save_svg) of lines, triangles and
// markers at any coordinates, widths and sizes, in a 2D scale of any
// range. Nothing may crash or overrun; the figure is written whole and
// every number in it lies within the writer's bound (coordinates far
// outside the figure are cut before they are written).
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_reader.h"
#include "fuzz_targets.h"
#include "sketra.h"

namespace sketra_fuzz {

namespace {

constexpr const char* NAME = "svg_numbers";
constexpr int MAX_OPERATIONS = 16;
// The largest magnitude the figure's writer gives any number.
constexpr double LARGEST_WRITTEN = 1e15;

std::string figure_path() {
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "/tmp") + "/fuzz_svg_numbers.svg";
}

// Every number of the figure's attributes, past colours (#rrggbb) and ids.
void check_numbers(const std::string& svg) {
    for (size_t at = 0; at < svg.size();) {
        const size_t begin = svg.find_first_of("-0123456789", at);
        if (begin == std::string::npos) break;
        size_t end = begin + 1;
        while (end < svg.size() &&
               (std::isdigit(static_cast<unsigned char>(svg[end])) || svg[end] == '.'))
            ++end;
        const char before = begin > 0 ? svg[begin - 1] : ' ';
        if (!std::isalpha(static_cast<unsigned char>(before)) && before != '#' &&
            !(std::fabs(std::strtod(svg.c_str() + begin, nullptr)) <= LARGEST_WRITTEN))
            report_failure(NAME, "a number beyond the writer's bound");
        at = end;
    }
}

}  // namespace

int svg_numbers(const uint8_t* data, size_t size) {
    start_library();
    Reader in(data, size);
    double range[4];
    for (double& v : range) v = in.extreme_double();
    g_def_scale_2D(0, range[0], range[1], range[2], range[3], 50, 50, 300, 200);
    g_sel_scale(0);
    const std::string path = figure_path();
    g_save_svg(path.c_str());
    g_cls();
    for (int op = 0; op < MAX_OPERATIONS && !in.empty(); ++op) {
        double v[6];
        for (double& c : v) c = in.extreme_double();
        switch (in.pick(5)) {
            case 0: g_line_width(static_cast<float>(in.extreme_double())); break;
            case 1: {
                const double x[] = {v[0], v[2]}, y[] = {v[1], v[3]};
                g_lines_2D(nullptr, x, y, 2);
                break;
            }
            case 2: g_triangle_2D(in.byte() & 1, 1, v[0], v[1], v[2], v[3], v[4], v[5]); break;
            case 3:
                g_marker_type(in.pick(2));
                g_marker_size(static_cast<float>(in.extreme_double()));
                g_marker_2D(v[0], v[1]);
                break;
            default: g_line_type(in.pick(9)); break;
        }
    }
    g_finish();
    std::ifstream file(path, std::ios::binary);
    const std::string svg((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    unlink(path.c_str());
    if (svg.size() < 7 || svg.compare(svg.size() - 7, 7, "</svg>\n") != 0)
        report_failure(NAME, "the figure is not written whole");
    check_numbers(svg);
    g_line_width(2);
    g_line_type(0);
    g_marker_type(0);
    g_marker_size(1);
    return 0;
}

}  // namespace sketra_fuzz
