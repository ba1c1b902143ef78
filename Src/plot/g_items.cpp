// g_items: plot items over arrays in the current 2D scale.
//
// Keeps only scratch storage reused between calls, in one struct
// (G_ITEMS_STATE ITEMS). Offers lines, scatter (plain and colour-mapped),
// bars, error bars, bands between two curves, stairs, stems and
// histograms: each takes its arrays whole, maps them once
// (log axes as the pen maps them, NaN and infinities left out), writes whole
// runs into the vertex batches (g_emit_polyline, g_emit_markers,
// g_emit_line/g_emit_triangle of g_vertex_buffer, each also a command of the
// frame stream) and, given a label, adds its legend entry (g_legend). Reads the
// current scale's camera and rectangle (g_scale), the attributes (g_area,
// g_line, g_marker) and the colour maps (g_colormap); counts histogram bins
// with g_histogram.
//
// Under the hood: a line with far more points than its rectangle has pixel
// columns, drawn opaque, solid and thin, is decimated per drawable pixel
// column to the column's first, lowest, highest and last point, in their
// order in the data (M4 aggregation, Jugel et al., VLDB 2014). The segments
// between columns are the line's own, and within a column the kept points
// span every height the line reaches there, so the picture stays the same
// to within the rasteriser's treatment of the joints (bench/RESULTS.md gives
// the measured difference). Every other line is drawn whole.
//
// Sections: messages and constants, state, the scale as items see it,
// polylines and decimation, the items.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "sketra_internal.h"

namespace {

// ======================================================================
// Messages and constants
// ======================================================================

constexpr const char* MSG_NEGATIVE = "n is negative";
constexpr const char* MSG_NULL = "a data array is null";
constexpr const char* MSG_BAD_WIDTH = "the width is not a positive number";

// Points per run handed to the batches: big enough to pay each run's
// set-up rarely, small enough to stay in the cache.
constexpr size_t RUN_POINTS = 4096;
// Decimation needs at least this many points per pixel column on average
// (below that it would save little) and a line no wider, in drawable
// pixels, than this (a wider line's round of joints shows what was left out).
constexpr double DECIMATION_POINTS_PER_COLUMN = 4.0;
constexpr double DECIMATION_MAX_WIDTH_PIXELS = 1.5;

// ======================================================================
// State
// ======================================================================

// The module's mutable state: scratch kept between calls.
struct G_ITEMS_STATE {
    std::vector<G_VECTOR> decimated;      // the decimated line (a NaN x marks a break)
    std::vector<uint8_t> covered_pixels;  // per drawable pixel: covered by a marker of the call
};
G_ITEMS_STATE ITEMS;

// ======================================================================
// The scale as items see it
// ======================================================================

// The current 2D scale: log axes, and the affine map of scale coordinates
// (after log10) to normalised device coordinates, drawable pixels and
// window units.
struct G_ITEM_VIEW {
    bool log_x, log_y;
    double sx, tx, sy, ty;              // ndc = s * u + t
    double px_x, px_y;                  // drawable pixel at ndc -1 (left, bottom)
    double px_per_ndc_x, px_per_ndc_y;  // drawable pixels per ndc unit
    double units_x;                     // window units per ndc unit (x)
    double pixels_per_unit;             // drawable pixels per window unit
    double bottom;                      // scale y at the rectangle's bottom edge
    double clip_x, clip_y;              // scale values a rectangle's size below its lower edges
    int columns;                        // the rectangle's width in drawable pixels
};

void report(const char* call, const char* what) {
    g_message((std::string(call) + ": " + what).c_str());
}

// Checks the common inputs; false (after one line naming `call`) when the
// item cannot be drawn. Arrays in `needed` must not be null when n > 0.
bool begin_item(const char* call, int n, std::initializer_list<const void*> needed,
                G_ITEM_VIEW& view) {
    if (n < 0) {
        report(call, MSG_NEGATIVE);
        return false;
    }
    for (const void* array : needed)
        if (array == nullptr && n > 0) {
            report(call, MSG_NULL);
            return false;
        }
    if (!g_check_scale_2D(call)) return false;
    const G_SCALE& scale = *g_current_scale_ptr;
    const float* proj = scale.camera.proj;
    const G_SCREEN rect = g_current_scale_ptr->viewport();
    view.log_x = g_log_axis(g_current_scale_id, 0) != 0;
    view.log_y = g_log_axis(g_current_scale_id, 1) != 0;
    view.sx = proj[0];
    view.tx = proj[12];
    view.sy = proj[5];
    view.ty = proj[13];
    view.px_x = rect.x;
    view.px_y = rect.y;
    view.px_per_ndc_x = rect.width / 2.0;
    view.px_per_ndc_y = rect.height / 2.0;
    view.units_x = scale.screen.width / 2.0;
    view.pixels_per_unit = static_cast<double>(rect.width) / std::max(scale.screen.width, 1);
    view.bottom = (-1.0 - view.ty) / view.sy;
    const double left = (-1.0 - view.tx) / view.sx, right = (1.0 - view.tx) / view.sx;
    const double top = (1.0 - view.ty) / view.sy;
    view.clip_x = std::min(left, right) - std::fabs(right - left);
    view.clip_y = std::min(view.bottom, top) - std::fabs(top - view.bottom);
    view.columns = rect.width;
    return true;
}

// Scale coordinates through the scale's log axes as the pen takes them
// (sketra::log_map_2D: a non-positive value is left out with its message);
// NaN and infinities are left out quietly.
inline bool map_point(double x, double y, G_VECTOR& out) {
    if (!std::isfinite(x) || !std::isfinite(y) || !sketra::log_map_2D(x, y)) return false;
    out = {static_cast<float>(x), static_cast<float>(y), 0.0f};
    return true;
}

// One coordinate alone (1 stands for the other, which every axis takes).
inline bool map_x(double& x) {
    double y = 1.0;
    return std::isfinite(x) && sketra::log_map_2D(x, y);
}

inline bool map_y(double& y) {
    double x = 1.0;
    return std::isfinite(y) && sketra::log_map_2D(x, y);
}

// The end of an error bar, band, bar or stem: on a log axis a finite value
// without a logarithm lies below the axis, so the item is clipped there
// (quietly, as it is drawn) instead of left out.
inline bool end_x(const G_ITEM_VIEW& v, double& x) {
    if (v.log_x && std::isfinite(x) && !(x > 0.0)) {
        x = v.clip_x;
        return true;
    }
    return map_x(x);
}

inline bool end_y(const G_ITEM_VIEW& v, double& y) {
    if (v.log_y && std::isfinite(y) && !(y > 0.0)) {
        y = v.clip_y;
        return true;
    }
    return map_y(y);
}

// An end point: x as a position (left out on a log axis when not positive),
// y as an end.
inline bool end_point_y(const G_ITEM_VIEW& v, double x, double y, G_VECTOR& out) {
    if (!std::isfinite(y) || !map_x(x) || !end_y(v, y)) return false;
    out = {static_cast<float>(x), static_cast<float>(y), 0.0f};
    return true;
}

inline bool end_point_x(const G_ITEM_VIEW& v, double x, double y, G_VECTOR& out) {
    if (!std::isfinite(x) || !end_x(v, x) || !map_y(y)) return false;
    out = {static_cast<float>(x), static_cast<float>(y), 0.0f};
    return true;
}

// The y a bar, stem or stair outline starts from: 0, or on a log y axis the
// bottom of the rectangle (in scale units).
double base_y(const G_ITEM_VIEW& v) { return v.log_y ? v.bottom : 0.0; }

void add_legend(sketra::G_LEGEND_STYLE style, const char* label) {
    if (label != nullptr && label[0] != '\0') sketra::legend_add(style, label);
}

// ======================================================================
// Polylines and decimation
// ======================================================================

// A polyline handed to the batches in runs of RUN_POINTS (each run repeats
// the last point of the one before), its stipple pattern carried from run
// to run.
class G_POLYLINE {
public:
    G_POLYLINE() { points_.reserve(RUN_POINTS); }
    ~G_POLYLINE() { end(); }

    void add(const G_VECTOR& p) {
        points_.push_back(p);
        if (points_.size() == RUN_POINTS) {
            emit();
            const G_VECTOR last = points_.back();
            points_.clear();
            points_.push_back(last);
        }
    }

    // The line breaks: the next point starts a new piece.
    void end() {
        emit();
        points_.clear();
    }

private:
    void emit() {
        if (points_.size() >= 2) g_emit_polyline(points_.data(), points_.size(), &phase_);
    }

    double phase_ = 0.0;
    std::vector<G_VECTOR> points_;
};

// True when a line of n points may be decimated without a visible change.
bool may_decimate(const G_ITEM_VIEW& v, int n) {
    return g_current_line_color.a >= 1.0f && g_current_line_stipple == g_stipple_type[0] &&
           g_current_line_size * v.pixels_per_unit <= DECIMATION_MAX_WIDTH_PIXELS &&
           n > DECIMATION_POINTS_PER_COLUMN * v.columns;
}

// The M4 points of one pixel column: indices in the data and mapped y.
struct G_COLUMN {
    int i_first, i_low, i_high, i_last;
    float low, high;
};

// Point i as the line draws it (it is known to map).
G_VECTOR mapped(const double* x, const double* y, int i) {
    G_VECTOR p = {};
    map_point(x[i], y[i], p);
    return p;
}

void close_column(const double* x, const double* y, const G_COLUMN& c) {
    ITEMS.decimated.push_back(mapped(x, y, c.i_first));
    const int i_a = std::min(c.i_low, c.i_high), i_b = std::max(c.i_low, c.i_high);
    if (i_a != c.i_first) ITEMS.decimated.push_back(mapped(x, y, i_a));
    if (i_b != i_a && i_b != c.i_first) ITEMS.decimated.push_back(mapped(x, y, i_b));
    if (c.i_last != i_b && c.i_last != c.i_first) ITEMS.decimated.push_back(mapped(x, y, c.i_last));
}

// log10 on a log axis, NaN where there is none (a finite value then leaves
// the pen's message, through map_x or map_y). Decimation reads every point
// of a long line: the axes are known per instantiation, not looked up per
// point.
template <bool LOG>
inline double axis_value(double u, bool is_x) {
    if (!LOG) return u;
    if (u > 0.0) return std::log10(u);
    if (u - u == 0.0) is_x ? map_x(u) : map_y(u);
    return NAN;
}

// Decimates the line into `decimated`; false, leaving it unusable, when x
// decreases somewhere (the caller then draws the whole line). Pixel columns
// follow the mapped x as the GL receives it (rounded to float); as x never
// decreases, a point usually stays in the column of the one before, which
// one comparison tells.
template <bool LOG_X, bool LOG_Y>
bool decimate(const G_ITEM_VIEW& v, const double* x, const double* y, int n) {
    ITEMS.decimated.clear();
    G_COLUMN c = {};
    bool open = false;
    double column_left = 0.0, column_right = -1.0;  // the open column's pixel bounds
    double previous_x = -INFINITY;
    const double scale = v.sx * v.px_per_ndc_x;
    const double offset = (v.tx + 1.0) * v.px_per_ndc_x + v.px_x;
    constexpr double FAR_COLUMN = 1e15;  // beyond every drawable, inside int64
    const G_VECTOR gap = {NAN, NAN, 0.0f};
    const sketra::G_SCALE_UNITS& units = sketra::scale_units(g_current_scale_id);
    for (int i = 0; i < n; ++i) {
        const double xi = x[i];
        if (xi < previous_x) return false;
        if (xi == xi) previous_x = xi;
        const double mx = units.x(axis_value<LOG_X>(xi, true));
        const double my = units.y(axis_value<LOG_Y>(y[i], false));
        if (!(mx - mx == 0.0 && my - my == 0.0)) {
            if (open) {
                close_column(x, y, c);
                ITEMS.decimated.push_back(gap);
            }
            open = false;
            continue;
        }
        const float fy = static_cast<float>(my);
        const double px = scale * static_cast<float>(mx) + offset;
        if (!open || !(px >= column_left && px < column_right)) {
            if (open) close_column(x, y, c);
            column_left = std::floor(std::clamp(px, -FAR_COLUMN, FAR_COLUMN));
            column_right = column_left + 1.0;
            c = {i, i, i, i, fy, fy};
            open = true;
            continue;
        }
        if (fy < c.low) {
            c.low = fy;
            c.i_low = i;
        }
        if (fy > c.high) {
            c.high = fy;
            c.i_high = i;
        }
        c.i_last = i;
    }
    if (open) close_column(x, y, c);
    return true;
}

bool decimate(const G_ITEM_VIEW& v, const double* x, const double* y, int n) {
    if (v.log_x)
        return v.log_y ? decimate<true, true>(v, x, y, n) : decimate<true, false>(v, x, y, n);
    return v.log_y ? decimate<false, true>(v, x, y, n) : decimate<false, false>(v, x, y, n);
}

void draw_points(const std::vector<G_VECTOR>& points) {
    G_POLYLINE line;
    for (const G_VECTOR& p : points) {
        if (std::isnan(p.x)) {
            line.end();
        } else {
            line.add(p);
        }
    }
}

void draw_whole_line(const double* x, const double* y, int n) {
    G_POLYLINE line;
    for (int i = 0; i < n; ++i) {
        G_VECTOR p;
        if (map_point(x[i], y[i], p)) {
            line.add(p);
        } else {
            line.end();
        }
    }
}

// ======================================================================
// Markers
// ======================================================================

// Markers handed to the batches in runs, with their own colours and sizes
// when given; the caller hands over the last run with finish().
// WARNING: never from the destructor: handing markers over may find misuse
// (a sphere in a 2D scale), which a host's misuse escape unwinds from, and a
// destructor may not throw.
class G_MARKERS {
public:
    G_MARKERS(bool colours, bool sizes) : colours_(colours), sizes_(sizes) {}

    void add(const G_VECTOR& p, const G_COLOR& colour, float size) {
        points_.push_back(p);
        if (colours_) colours_v_.push_back(colour);
        if (sizes_) sizes_v_.push_back(size);
        if (points_.size() == RUN_POINTS) emit();
    }
    void finish() { emit(); }

private:
    void emit() {
        g_emit_markers(points_.data(), points_.size(), colours_ ? colours_v_.data() : nullptr,
                       sizes_ ? sizes_v_.data() : nullptr);
        points_.clear();
        colours_v_.clear();
        sizes_v_.clear();
    }

    const bool colours_, sizes_;
    std::vector<G_VECTOR> points_;
    std::vector<G_COLOR> colours_v_;
    std::vector<float> sizes_v_;
};

// Opaque square markers of one colour and a whole number of pixels across,
// neither smoothed nor outlined, cover exactly the pixels an earlier marker
// on the same pixels covered: such a marker changes nothing and is left out. Which pixels a marker
// covers is decided only where no pixel centre lies within
// COVER_MARGIN_PIXELS of its square's edge (the GL snaps positions to a
// sub-pixel grid); a marker near that edge is always drawn. While the frame
// stream is listened to (a figure is recorded) every marker is drawn, so
// its listeners get them all. The
// window-sized map of covered pixels is cleared for each call: only calls of
// at least a run of markers pay for it.
constexpr double COVER_MARGIN_PIXELS = 1.0 / 64.0;

class G_COVERED {
public:
    G_COVERED(const G_ITEM_VIEW& v, int n) : v_(v) {
        const double side = static_cast<double>(g_current_marker_size) * g_screen_scale_factor;
        on_ = n >= static_cast<int>(RUN_POINTS) && !sketra::frame_stream_listened &&
              g_current_marker_type == 0 && g_current_marker_size_type == 0 &&
              !g_current_smooth_edges && !(g_current_marker_edge_width > 0.0f) &&
              g_current_marker_color.a >= 1.0f && side >= 1.0 && side == std::floor(side) &&
              sketra_width > 0 && sketra_height > 0;
        if (!on_) return;
        half_ = side / 2 + 0.5;
        ITEMS.covered_pixels.assign(static_cast<size_t>(sketra_width) * sketra_height, 0);
    }

    // False when the marker at p would cover only pixels covered already.
    bool first_at(const G_VECTOR& p) {
        if (!on_) return true;
        const double px = v_.px_x + (v_.sx * p.x + v_.tx + 1.0) * v_.px_per_ndc_x - half_;
        const double py = v_.px_y + (v_.sy * p.y + v_.ty + 1.0) * v_.px_per_ndc_y - half_;
        const double i = std::ceil(px), j = std::ceil(py);
        if (i - px < COVER_MARGIN_PIXELS || i - px > 1.0 - COVER_MARGIN_PIXELS ||
            j - py < COVER_MARGIN_PIXELS || j - py > 1.0 - COVER_MARGIN_PIXELS)
            return true;
        if (!(i >= 0 && i < sketra_width && j >= 0 && j < sketra_height)) return true;
        uint8_t& seen =
            ITEMS.covered_pixels[static_cast<size_t>(j) * sketra_width + static_cast<size_t>(i)];
        if (seen != 0) return false;
        seen = 1;
        return true;
    }

private:
    const G_ITEM_VIEW& v_;
    bool on_ = false;
    double half_ = 0.0;
};

// ======================================================================
// Rectangles and segments
// ======================================================================

void emit_segment(const G_VECTOR& a, const G_VECTOR& b) {
    g_begin_lines();
    g_emit_line(a, b);
}

// A bar: filled in the area colour, then outlined in the line attributes.
void emit_bar(float x0, float y0, float x1, float y1) {
    const G_VECTOR a = {x0, y0, 0.0f}, b = {x1, y0, 0.0f};
    const G_VECTOR c = {x1, y1, 0.0f}, d = {x0, y1, 0.0f};
    g_begin_triangles();
    g_emit_triangle(a, b, c);
    g_emit_triangle(a, c, d);
    const G_VECTOR outline[] = {a, b, c, d, a};
    g_emit_polyline(outline, 5);
}

void draw_bars(const G_ITEM_VIEW& v, const double* x, const double* heights, int n, double width) {
    const double base = base_y(v);
    for (int i = 0; i < n; ++i) {
        double left = x[i] - width / 2, right = x[i] + width / 2, top = heights[i];
        // A bar wholly below a log axis shows nothing.
        if (v.log_y && std::isfinite(top) && !(top > 0.0)) continue;
        if (!std::isfinite(x[i]) || !end_x(v, left) || !end_x(v, right) || !map_y(top)) continue;
        emit_bar(static_cast<float>(left), static_cast<float>(base), static_cast<float>(right),
                 static_cast<float>(top));
    }
}

}  // namespace

// ======================================================================
// The items
// ======================================================================

void g_lines_2D(const char* label, const double* x, const double* y, int n) {
    G_ITEM_VIEW v;
    if (!begin_item("g_lines_2D", n, {x, y}, v)) return;
    if (may_decimate(v, n) && decimate(v, x, y, n)) {
        draw_points(ITEMS.decimated);
    } else {
        draw_whole_line(x, y, n);
    }
    add_legend(sketra::G_LEGEND_STYLE::LINE, label);
}

void g_scatter_2D(const char* label, const double* x, const double* y, int n) {
    G_ITEM_VIEW v;
    if (!begin_item("g_scatter_2D", n, {x, y}, v)) return;
    {
        G_MARKERS markers(false, false);
        G_COVERED covered(v, n);
        for (int i = 0; i < n; ++i) {
            G_VECTOR p;
            if (map_point(x[i], y[i], p) && covered.first_at(p))
                markers.add(p, g_current_marker_color, 0.0f);
        }
        markers.finish();
    }
    add_legend(sketra::G_LEGEND_STYLE::MARKER, label);
}

void g_scatter_map_2D(const char* label, const double* x, const double* y, const double* values,
                      const double* sizes, int n, int map, double vmin, double vmax) {
    G_ITEM_VIEW v;
    if (!begin_item("g_scatter_map_2D", n, {x, y}, v)) return;
    bool bounds_valid = true;
    if (values != nullptr) {
        // g_colormap says once what is wrong with the map or the bounds.
        if (!sketra::colormap_valid(map)) {
            g_colormap(map, 0.0, vmin, vmax);
            return;
        }
        sketra::colormap_data_limits(values, static_cast<size_t>(n), vmin, vmax);
        bounds_valid = sketra::colormap_bounds_valid(vmin, vmax);
        if (!bounds_valid && n > 0) g_colormap(map, 0.0, vmin, vmax);
        sketra::note_colour_mapping(sketra::colormap_table(map), vmin, vmax);
    }
    {
        G_MARKERS markers(values != nullptr, sizes != nullptr);
        const G_COLOR* table = values != nullptr ? sketra::colormap_table(map) : nullptr;
        for (int i = 0; i < n; ++i) {
            G_VECTOR p;
            G_COLOR colour = g_current_marker_color;
            float size = g_current_marker_size;
            if (values != nullptr) {
                if (std::isnan(values[i])) continue;
                colour = bounds_valid ? table[sketra::colormap_index(values[i], vmin, vmax)]
                                      : table[G_COLORMAP_MIDDLE];
            }
            if (sizes != nullptr) {
                if (!(sizes[i] >= 0.0) || !std::isfinite(sizes[i])) continue;
                size = static_cast<float>(sizes[i]);
            }
            if (map_point(x[i], y[i], p)) markers.add(p, colour, size);
        }
        markers.finish();
    }
    add_legend(sketra::G_LEGEND_STYLE::MARKER, label);
}

void g_bars_2D(const char* label, const double* x, const double* heights, int n, double width) {
    G_ITEM_VIEW v;
    if (!begin_item("g_bars_2D", n, {x, heights}, v)) return;
    if (!(width > 0.0) || !std::isfinite(width)) {
        report("g_bars_2D", MSG_BAD_WIDTH);
        return;
    }
    draw_bars(v, x, heights, n, width);
    add_legend(sketra::G_LEGEND_STYLE::BAR, label);
}

void g_error_bars_2D(const char* label, const double* x, const double* y, const double* below,
                     const double* above, int n) {
    G_ITEM_VIEW v;
    if (!begin_item("g_error_bars_2D", n, {x, y, below}, v)) return;
    // Half a cap in scale units of x.
    const float half_cap = static_cast<float>(G_ERROR_CAP_WIDTH / 2 / v.units_x / std::abs(v.sx));
    for (int i = 0; i < n; ++i) {
        const double up = above != nullptr ? above[i] : below[i];
        G_VECTOR low, high;
        if (!std::isfinite(y[i]) || !std::isfinite(below[i]) || !std::isfinite(up) ||
            !end_point_y(v, x[i], y[i] - below[i], low) || !end_point_y(v, x[i], y[i] + up, high))
            continue;
        emit_segment(low, high);
        emit_segment({low.x - half_cap, low.y, 0.0f}, {low.x + half_cap, low.y, 0.0f});
        emit_segment({high.x - half_cap, high.y, 0.0f}, {high.x + half_cap, high.y, 0.0f});
    }
    add_legend(sketra::G_LEGEND_STYLE::ERROR_BAR, label);
}

void g_fill_between_2D(const char* label, const double* x, const double* y0, const double* y1,
                       int n) {
    G_ITEM_VIEW v;
    if (!begin_item("g_fill_between_2D", n, {x, y0, y1}, v)) return;
    G_VECTOR a_prev = {}, b_prev = {};
    bool have_prev = false;
    for (int i = 0; i < n; ++i) {
        G_VECTOR a, b;
        if (!end_point_y(v, x[i], y0[i], a) || !end_point_y(v, x[i], y1[i], b)) {
            have_prev = false;
            continue;
        }
        if (have_prev) {
            g_begin_triangles();
            const float d0 = b_prev.y - a_prev.y, d1 = b.y - a.y;
            if ((d0 < 0.0f && d1 > 0.0f) || (d0 > 0.0f && d1 < 0.0f)) {
                // The curves cross: two triangles meeting at the crossing.
                const float t = d0 / (d0 - d1);
                const G_VECTOR c = {a_prev.x + t * (a.x - a_prev.x),
                                    a_prev.y + t * (a.y - a_prev.y), 0.0f};
                g_emit_triangle(a_prev, b_prev, c);
                g_emit_triangle(c, a, b);
            } else {
                g_emit_triangle(a_prev, a, b);
                g_emit_triangle(a_prev, b, b_prev);
            }
        }
        a_prev = a;
        b_prev = b;
        have_prev = true;
    }
    add_legend(sketra::G_LEGEND_STYLE::AREA, label);
}

void g_stairs_2D(const char* label, const double* edges, const double* values, int n) {
    G_ITEM_VIEW v;
    if (!begin_item("g_stairs_2D", n, {edges, values}, v)) return;
    const float base = static_cast<float>(base_y(v));
    {
        G_POLYLINE line;
        bool open = false;
        float last_right = 0.0f;
        for (int k = 0; k < n; ++k) {
            double left = edges[k], right = edges[k + 1], value = values[k];
            if (!map_x(left) || !map_x(right) || !map_y(value)) {
                if (open) line.add({last_right, base, 0.0f});
                line.end();
                open = false;
                continue;
            }
            const float l = static_cast<float>(left), r = static_cast<float>(right);
            const float h = static_cast<float>(value);
            if (!open) line.add({l, base, 0.0f});
            line.add({l, h, 0.0f});
            line.add({r, h, 0.0f});
            last_right = r;
            open = true;
        }
        if (open) line.add({last_right, base, 0.0f});
    }
    add_legend(sketra::G_LEGEND_STYLE::LINE, label);
}

void g_stems_2D(const char* label, const double* x, const double* y, int n) {
    G_ITEM_VIEW v;
    if (!begin_item("g_stems_2D", n, {x, y}, v)) return;
    const float base = static_cast<float>(base_y(v));
    std::vector<G_VECTOR> tops;
    for (int i = 0; i < n; ++i) {
        G_VECTOR p;
        // A stem wholly below a log axis shows nothing.
        if (v.log_y && std::isfinite(y[i]) && !(y[i] > 0.0)) continue;
        if (!map_point(x[i], y[i], p)) continue;
        emit_segment({p.x, base, 0.0f}, p);
        tops.push_back(p);
    }
    for (size_t i = 0; i < tops.size(); i += RUN_POINTS)
        g_emit_markers(tops.data() + i, std::min(RUN_POINTS, tops.size() - i), nullptr, nullptr);
    add_legend(sketra::G_LEGEND_STYLE::STEM, label);
}

void g_histogram_2D(const char* label, const double* values, int n, int bins, double lo,
                    double hi) {
    G_ITEM_VIEW v;
    if (!begin_item("g_histogram_2D", n, {values}, v)) return;
    const int b = g_histogram_counts(values, n, bins, lo, hi, nullptr, nullptr, 0);
    std::vector<double> edges(b + 1), counts(b);
    // b bins asked for by number: the automatic choice is not made again.
    g_histogram_counts(values, n, b, lo, hi, edges.data(), counts.data(), b);
    // Bars over the bins' own edges, so that neighbours meet exactly; empty
    // bins show nothing.
    const double base = base_y(v);
    for (int k = 0; k < b; ++k) {
        double left = edges[k], right = edges[k + 1], top = counts[k];
        if (top == 0.0 || !map_x(left) || !map_x(right) || !map_y(top)) continue;
        emit_bar(static_cast<float>(left), static_cast<float>(base), static_cast<float>(right),
                 static_cast<float>(top));
    }
    add_legend(sketra::G_LEGEND_STYLE::BAR, label);
}

void g_error_bars_x_2D(const char* label, const double* x, const double* y, const double* left,
                       const double* right, int n) {
    G_ITEM_VIEW v;
    if (!begin_item("g_error_bars_x_2D", n, {x, y, left}, v)) return;
    // Half a cap in scale units of y.
    const double units_y = g_current_scale_ptr->screen.height / 2.0;
    const float half_cap = static_cast<float>(G_ERROR_CAP_WIDTH / 2 / units_y / std::abs(v.sy));
    for (int i = 0; i < n; ++i) {
        const double r = right != nullptr ? right[i] : left[i];
        G_VECTOR low, high;
        if (!std::isfinite(x[i]) || !std::isfinite(left[i]) || !std::isfinite(r) ||
            !end_point_x(v, x[i] - left[i], y[i], low) || !end_point_x(v, x[i] + r, y[i], high))
            continue;
        emit_segment(low, high);
        emit_segment({low.x, low.y - half_cap, 0.0f}, {low.x, low.y + half_cap, 0.0f});
        emit_segment({high.x, high.y - half_cap, 0.0f}, {high.x, high.y + half_cap, 0.0f});
    }
    add_legend(sketra::G_LEGEND_STYLE::ERROR_BAR, label);
}

// ======================================================================
// Box plots
// ======================================================================

namespace {

constexpr const char* MSG_NOT_FINITE = "a value is not finite";
constexpr double WHISKER_REACH = 1.5;  // in interquartile ranges beyond the box

// The value at fraction p of the sorted values, interpolated linearly
// between the two nearest ranks.
double percentile(const std::vector<double>& sorted, double p) {
    const double rank = p * static_cast<double>(sorted.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(rank));
    if (below + 1 >= sorted.size()) return sorted.back();
    const double fraction = rank - static_cast<double>(below);
    return sorted[below] + fraction * (sorted[below + 1] - sorted[below]);
}

}  // namespace

bool sketra::box_stats(const double* values, int n, G_BOX_STATS& out) {
    out = {};
    if (values == nullptr || n < 1) return false;
    std::vector<double> sorted(values, values + n);
    for (double value : sorted)
        if (!std::isfinite(value)) return false;
    std::sort(sorted.begin(), sorted.end());
    out.q1 = percentile(sorted, 0.25);
    out.median = percentile(sorted, 0.5);
    out.q3 = percentile(sorted, 0.75);
    const double reach = WHISKER_REACH * (out.q3 - out.q1);
    out.whisker_low = out.q1;
    out.whisker_high = out.q3;
    for (double value : sorted) {
        if (value >= out.q1 - reach) out.whisker_low = std::min(out.whisker_low, value);
        if (value <= out.q3 + reach) out.whisker_high = std::max(out.whisker_high, value);
    }
    for (double value : sorted)
        if (value < out.whisker_low || value > out.whisker_high) out.fliers.push_back(value);
    return true;
}

void g_box_2D(const char* label, const double* values, int n, double position, double width) {
    static constexpr const char* CALL = "g_box_2D";
    G_ITEM_VIEW v;
    if (!begin_item(CALL, n, {values}, v)) return;
    if (!(width > 0.0) || !std::isfinite(width)) {
        report(CALL, MSG_BAD_WIDTH);
        return;
    }
    sketra::G_BOX_STATS s;
    if (n > 0 && (!std::isfinite(position) || !sketra::box_stats(values, n, s))) {
        report(CALL, MSG_NOT_FINITE);
        return;
    }
    if (n > 0) {
        double left = position - width / 2, right = position + width / 2;
        double middle = position;
        double q1 = s.q1, q3 = s.q3, median = s.median, low = s.whisker_low, high = s.whisker_high;
        const double cap_left = position - width / 4, cap_right = position + width / 4;
        double cl = cap_left, cr = cap_right;
        if (end_x(v, left) && end_x(v, right) && map_x(middle) && end_y(v, q1) && end_y(v, q3) &&
            end_y(v, median) && end_y(v, low) && end_y(v, high) && end_x(v, cl) && end_x(v, cr)) {
            const float l = static_cast<float>(left), r = static_cast<float>(right);
            const float m = static_cast<float>(middle);
            emit_bar(l, static_cast<float>(q1), r, static_cast<float>(q3));
            const float fm = static_cast<float>(median);
            emit_segment({l, fm, 0.0f}, {r, fm, 0.0f});
            const double whiskers[2][2] = {{q1, low}, {q3, high}};  // box edge, whisker end
            for (const auto& w : whiskers) {
                const float box_edge = static_cast<float>(w[0]);
                const float e = static_cast<float>(w[1]);
                emit_segment({m, box_edge, 0.0f}, {m, e, 0.0f});
                emit_segment({static_cast<float>(cl), e, 0.0f}, {static_cast<float>(cr), e, 0.0f});
            }
            std::vector<G_VECTOR> fliers;
            for (double value : s.fliers) {
                G_VECTOR p;
                if (map_point(position, value, p)) fliers.push_back(p);
            }
            if (!fliers.empty()) g_emit_markers(fliers.data(), fliers.size(), nullptr, nullptr);
        }
    }
    add_legend(sketra::G_LEGEND_STYLE::BAR, label);
}
