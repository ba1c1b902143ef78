// g_surface: height fields as lit, coloured 3D surfaces.
//
// Keeps no state. Offers g_surface_3D, which turns an nx x ny grid of
// heights into smooth triangle records (two per grid square) with corner
// normals from central differences and corner colours from a colour map,
// and hands them to the triangle module's router (g_set_triangle), so they
// go straight into the triangle batch or, with transparency on, into the
// sorted translucent buffer like any 3D triangle. Calls g_colormap for the
// colours and g_triangle for the routing. Owns the shading amount
// (g_surface_shading): the lighting program recognises surface corners by
// the amount their normals carry in w (1 + amount; other triangles carry 0)
// and shades them so that the colour map stays readable.
#include <cmath>

#include "sketra_internal.h"

namespace {

const char* const MSG_BAD_GRID =
    "g_surface_3D: needs heights and at least two grid points each way; nothing drawn";
const char* const MSG_BAD_CORNERS =
    "g_surface_3D: the rectangle's corners must be finite; nothing drawn";
const char* const MSG_BAD_MAP =
    "g_surface_3D: the map must be one of G_VIRIDIS .. G_GREY; nothing drawn";
const char* const MSG_NOT_3D = "g_surface_3D: needs a 3D scale; nothing drawn";
const char* const MSG_BAD_BOUNDS =
    "g_surface_3D: vmin and vmax must be finite and different; the map's middle colour is used";

const char* const MSG_BAD_SHADING =
    "g_surface_shading: the amount must be a number from 0 to 1; it stays %g\n";

// Records built here carry no size; the triangle programs read x, y, z only.
constexpr float RECORD_VERTEX_SIZE = 0.0f;

struct G_GRID {
    const float* z;
    int nx, ny;
    double x0, y0, hx, hy;  // the first grid point and the spacing

    float at(int i, int j) const { return z[static_cast<size_t>(j) * nx + i]; }
};

// The slope along one grid line through point k of n: a central difference
// inside, one-sided at the ends (or next to a NaN neighbour), 0 when no
// neighbour has a number.
double slope(const G_GRID& g, int i, int j, int di, int dj, double h) {
    const int k = di != 0 ? i : j;
    const int n = di != 0 ? g.nx : g.ny;
    const double here = g.at(i, j);
    const double before = k > 0 ? g.at(i - di, j - dj) : NAN;
    const double after = k < n - 1 ? g.at(i + di, j + dj) : NAN;
    if (!std::isnan(before) && !std::isnan(after)) return (after - before) / (2.0 * h);
    if (!std::isnan(after)) return (after - here) / h;
    if (!std::isnan(before)) return (here - before) / h;
    return 0.0;
}

G_VECTOR normal_at(const G_GRID& g, int i, int j) {
    const double zx = slope(g, i, j, 1, 0, g.hx);
    const double zy = slope(g, i, j, 0, 1, g.hy);
    const double length = std::sqrt(zx * zx + zy * zy + 1.0);
    return {static_cast<float>(-zx / length), static_cast<float>(-zy / length),
            static_cast<float>(1.0 / length)};
}

struct G_PAINT {
    const float* values;  // null: colour by height
    const G_COLOR* table;
    double vmin, vmax;
    bool bounds_valid;
    float alpha;
};

G_COLOR colour_at(const G_GRID& g, const G_PAINT& paint, int i, int j) {
    const double v =
        paint.values != nullptr ? paint.values[static_cast<size_t>(j) * g.nx + i] : g.at(i, j);
    G_COLOR c;
    if (std::isnan(v))
        c = {0.0f, 0.0f, 0.0f, 0.0f};
    else if (!paint.bounds_valid)
        c = paint.table[G_COLORMAP_MIDDLE];
    else
        c = paint.table[sketra::colormap_index(v, paint.vmin, paint.vmax)];
    c.a *= paint.alpha;
    return c;
}

void set_corner(G_VERTEX& v, const G_GRID& g, const G_PAINT& paint, int i, int j) {
    v.position = {static_cast<float>(g.x0 + g.hx * i), static_cast<float>(g.y0 + g.hy * j),
                  g.at(i, j)};
    v.size = RECORD_VERTEX_SIZE;
    v.color = colour_at(g, paint, i, j);
    const G_VECTOR n = normal_at(g, i, j);
    v.normal[0] = n.x;
    v.normal[1] = n.y;
    v.normal[2] = n.z;
    v.normal[3] = static_cast<float>(sketra::SURFACE_SHADING_MARK + sketra::surface_shading);
}

void emit(const G_GRID& g, const G_PAINT& paint, const int (&corners)[3][2]) {
    G_TRIANGLE record;
    for (int k = 0; k < 3; ++k) {
        const int i = corners[k][0], j = corners[k][1];
        if (std::isnan(g.at(i, j))) return;
        set_corner(record.vertex[k], g, paint, i, j);
    }
    g_set_triangle(&record);
}

}  // namespace

double sketra::surface_shading = G_DEFAULT_SURFACE_SHADING;

void g_surface_shading(double amount) {
    if (!(amount >= 0.0 && amount <= 1.0)) {
        g_message_f(MSG_BAD_SHADING, sketra::surface_shading);
        return;
    }
    sketra::surface_shading = amount;
}

void g_surface_3D(const float* heights, const float* values, int nx, int ny, double x0, double y0,
                  double x1, double y1, int map, double vmin, double vmax) {
    if (heights == nullptr || nx < 2 || ny < 2) {
        g_message(MSG_BAD_GRID);
        return;
    }
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        g_message(MSG_BAD_CORNERS);
        return;
    }
    if (!sketra::colormap_valid(map)) {
        g_message(MSG_BAD_MAP);
        return;
    }
    if (g_current_scale_ptr == nullptr) {
        g_fail_without_scale("g_surface_3D");
    }
    if (!g_current_scale_ptr->is_3D) {
        g_message(MSG_NOT_3D);
        return;
    }
    sketra::colormap_data_limits(values != nullptr ? values : heights, static_cast<size_t>(nx) * ny,
                                 vmin, vmax);
    const bool bounds_valid = sketra::colormap_bounds_valid(vmin, vmax);
    if (!bounds_valid) g_message(MSG_BAD_BOUNDS);
    sketra::note_colour_mapping(sketra::colormap_table(map), vmin, vmax);
    const G_GRID grid = {heights, nx, ny, x0, y0, (x1 - x0) / (nx - 1), (y1 - y0) / (ny - 1)};
    const G_PAINT paint = {values,       sketra::colormap_table(map), vmin, vmax,
                           bounds_valid, g_current_area_color.a};
    for (int j = 0; j + 1 < ny; ++j) {
        for (int i = 0; i + 1 < nx; ++i) {
            emit(grid, paint, {{i, j}, {i + 1, j}, {i + 1, j + 1}});
            emit(grid, paint, {{i, j}, {i + 1, j + 1}, {i, j + 1}});
        }
    }
}
