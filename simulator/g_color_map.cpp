// g_color_map: the simulator's colour map of one field.
//
// Owns no state. Turns every cell of a square field (102 x 102 for the
// simulator's own run) into four flat triangles and draws them through
// SKETRA's public calls (g_area_color, g_triangle_2D), leaving the batching
// (41,616 triangles for 102 x 102) to the library. Knows nothing of the
// model: the field's size is an argument. Neighbouring cells meet with equal colours along their
// common edge because both triangles over it take the same mean.
#include "g_color_map.h"

#include "sketra.h"

namespace {

constexpr int NO_WIRE = 0;
constexpr int FILL = 1;

struct POINT_2D {
    double x, y;
};

// The colour of value w on the ramp from min (blue) to max (red). The ratio
// and 1 - r are formed in double precision and only then rounded to float.
// NOTE: an empty range (max == min) has no ramp; rather than dividing by
// zero into NaN colours, it splits the values into red above, blue below
// and purple at the single value.
void set_area_color(double w, double max, double min) {
    double r;
    if (max == min) {
        r = w > max ? 1.0 : (w < min ? 0.0 : 0.5);
    } else {
        r = (w - min) / (max - min);
    }
    g_area_color(static_cast<float>(r), 0.0f, static_cast<float>(1.0 - r), 1.0f);
}

// The mean of a cell's value and its neighbour's.
double mean(double cell, double neighbour) { return 0.5 * cell + 0.5 * neighbour; }

void triangle(const POINT_2D& p0, const POINT_2D& p1, const POINT_2D& p2, double w, double max,
              double min) {
    set_area_color(w, max, min);
    g_triangle_2D(NO_WIRE, FILL, p0.x, p0.y, p1.x, p1.y, p2.x, p2.y);
}

}  // namespace

void g_color_map(const double* field, double dx, double dy, double x0, double y0, double max,
                 double min, int grid) {
    const int last = grid - 1;  // last row or column of the field
    auto cell = [grid](int i, int j) { return static_cast<long>(i) * grid + j; };
    const double hx = dx * 0.5;
    const double hy = dy * 0.5;
    for (int j = 0; j <= last; ++j) {
        for (int i = 0; i <= last; ++i) {
            const double value = field[cell(i, j)];
            const double xc = x0 + i * dx;
            const double yc = y0 + j * dy;
            const POINT_2D centre{xc, yc};
            const POINT_2D bottom_left{xc - hx, yc - hy};
            const POINT_2D bottom_right{xc + hx, yc - hy};
            const POINT_2D top_right{xc + hx, yc + hy};
            const POINT_2D top_left{xc - hx, yc + hy};

            // Counter-clockwise in a y-up frame; at the field's border the
            // cell's own value stands in for the missing neighbour.
            const double bottom = j >= 1 ? mean(value, field[cell(i, j - 1)]) : value;
            const double right = i < last ? mean(value, field[cell(i + 1, j)]) : value;
            const double top = j < last ? mean(value, field[cell(i, j + 1)]) : value;
            const double left = i >= 1 ? mean(value, field[cell(i - 1, j)]) : value;
            triangle(centre, bottom_left, bottom_right, bottom, max, min);
            triangle(centre, bottom_right, top_right, right, max, min);
            triangle(centre, top_right, top_left, top, max, min);
            triangle(centre, top_left, bottom_left, left, max, min);
        }
    }
}
