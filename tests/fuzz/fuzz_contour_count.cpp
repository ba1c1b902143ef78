// Fuzz target "contour_count": g_contour_segments with any field sizes
// (sizes whose segment count could pass an int among them, which must be
// refused before the values are read), rectangles, levels and room.
// Nothing may crash or read or write out of bounds; the count is never
// negative, exactly 4 x count numbers are written when they fit and none
// otherwise, and a field the call accepts gives finite coordinates.
#include <climits>
#include <cmath>
#include <vector>

#include "fuzz_reader.h"
#include "fuzz_targets.h"
#include "sketra.h"

namespace sketra_fuzz {

namespace {

constexpr const char* NAME = "contour_count";
constexpr int MAX_SIDE = 12;
constexpr double UNWRITTEN = -7.0;
// Sizes far beyond any array given: the call must refuse them unread.
constexpr int HUGE_SIDES[][2] = {{32769, 32769}, {2, INT_MAX}, {INT_MAX, INT_MAX}, {46342, 23172}};

}  // namespace

int contour_count(const uint8_t* data, size_t size) {
    Reader in(data, size);
    int nx = 2 + in.pick(MAX_SIDE - 1), ny = 2 + in.pick(MAX_SIDE - 1);
    std::vector<float> values(static_cast<size_t>(nx) * ny);
    for (float& v : values) v = static_cast<float>(in.extreme_double());
    double r[4];
    for (double& c : r) c = in.extreme_double();
    const double level = in.extreme_double();
    const int room = in.pick(4 * MAX_SIDE * MAX_SIDE);
    const bool huge = in.pick(8) == 0;
    if (huge) {
        const int* sides = HUGE_SIDES[in.pick(sizeof HUGE_SIDES / sizeof HUGE_SIDES[0])];
        nx = sides[0];
        ny = sides[1];
    }
    const int count =
        g_contour_segments(values.data(), nx, ny, r[0], r[1], r[2], r[3], level, nullptr, 0);
    if (count < 0) report_failure(NAME, "a negative count");
    if (huge && count != 0) report_failure(NAME, "a field too large to count was counted");
    if (count <= 0) return 0;
    std::vector<double> out(4 * static_cast<size_t>(room) + 4, UNWRITTEN);
    if (g_contour_segments(values.data(), nx, ny, r[0], r[1], r[2], r[3], level, out.data(),
                           room) != count)
        report_failure(NAME, "the count changed with room given");
    const size_t written = count <= room ? 4 * static_cast<size_t>(count) : 0;
    for (size_t k = 0; k < out.size(); ++k) {
        const bool untouched = out[k] == UNWRITTEN;
        if (k >= written && !untouched) report_failure(NAME, "written past the segments that fit");
        if (k < written && !std::isfinite(out[k]))
            report_failure(NAME, "a coordinate is not finite");
    }
    return 0;
}

}  // namespace sketra_fuzz
