// g_vectors: arrows and streamlines of sampled vector fields.
//
// Owns only the work count of the last streamlines drawn (G_VECTORS_STATE
// VECTORS, for tests). Offers g_vectors_2D (an arrow per sample),
// g_streamlines_2D (evenly spaced streamlines with arrow heads) and, to
// tests, the streamlines as polylines (sketra::streamlines). Calls the
// log-axis mapping (g_scale), the current scale's matrices (to shape
// arrow heads in window units), the message sink and the internal emission
// calls of g_vertex_buffer.
//
// Under the hood: samples sit at the centres of the field's cells, as for
// g_image_2D; between them the field is interpolated bilinearly. Streamlines
// are placed by the evenly-spaced seeding of Jobard and Lefer (1997): a
// line is integrated both ways from a seed with fourth-order Runge-Kutta
// steps of fixed length along the field's direction, and stops at the
// samples' hull, at a zero or missing vector, within half the spacing of
// another line, or where it comes back to itself (a closed orbit is closed
// on its first point). New seeds are tried at one spacing either side of
// every point of the lines drawn, in order, then over a grid of the whole
// hull; a seed closer than the spacing to a line is refused, and so is a
// line shorter than one spacing. A grid of
// buckets one spacing wide finds the neighbours of a point. The plot bounds
// the work: the spacing is widened until the hull holds no more spacings
// along an axis than a third of the window units it shows there, so that any
// field and rectangle in a plot of a few hundred units is done in well
// under a second.
#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "sketra_internal.h"

namespace {

using sketra::G_POINT_2D;

constexpr const char* VECTORS_2D = "g_vectors_2D";
constexpr const char* STREAMLINES_2D = "g_streamlines_2D";
constexpr int MIN_SAMPLES = 2;

// Arrows: the head is this fraction of the arrow's length, its barbs this
// many degrees off the shaft (both judged in window units).
constexpr double HEAD_FRACTION = 0.3;
constexpr double HEAD_HALF_ANGLE_DEGREES = 22.0;
// Streamlines: a line stops within TEST_FRACTION spacings of another;
// integration steps are STEP_FRACTION spacings long; the heads are
// STREAM_HEAD_FRACTION spacings long.
constexpr double TEST_FRACTION = 0.5;
constexpr double STEP_FRACTION = 0.1;
constexpr double STREAM_HEAD_FRACTION = 0.35;
// A line closes on itself only after this many spacings along it; lines
// shorter than MIN_LENGTH_SPACINGS (tiny loops about a still point) are
// dropped.
constexpr double SELF_GAP_SPACINGS = 2.0;
constexpr double MIN_LENGTH_SPACINGS = 1.0;
// At most this many buckets (the spacing is widened beyond; buckets grow
// wider than the spacing along a very long side) and steps per direction of
// one line.
constexpr double MAX_BUCKETS = 1.0e6;
constexpr int MAX_STEPS = 100000;
// Nor more spacings than this along the hull's longer side (a long thin
// hull would otherwise hold a million along one line).
constexpr double MAX_SPACINGS_ALONG = 1000.0;
// Drawn lines lie at least this many window units apart (closer ones could
// not be told apart anyway).
constexpr double MIN_WINDOW_SPACING = 3.0;

// The module's mutable state.
struct G_VECTORS_STATE {
    size_t last_work = 0;  // work of the last g_streamlines_2D (tests)
};
G_VECTORS_STATE VECTORS;

// ------------------------------------------------------------------ field

struct G_VECTOR_FIELD {
    const float *u, *v;
    int nx, ny;
    double x0, y0, dx, dy;  // the first sample's centre and the pitch

    // The bilinear vector at (x, y); false outside the samples' hull or
    // next to a missing value.
    bool at(double x, double y, double* ou, double* ov) const {
        const double fi = (x - x0) / dx, fj = (y - y0) / dy;
        if (!(fi >= 0.0 && fj >= 0.0 && fi <= nx - 1 && fj <= ny - 1)) return false;
        const int i = std::min(static_cast<int>(fi), nx - 2);
        const int j = std::min(static_cast<int>(fj), ny - 2);
        const double s = fi - i, t = fj - j;
        const size_t k = static_cast<size_t>(j) * nx + i;
        const size_t up = k + static_cast<size_t>(nx);
        const double w00 = (1 - s) * (1 - t), w10 = s * (1 - t), w01 = (1 - s) * t, w11 = s * t;
        *ou = w00 * u[k] + w10 * u[k + 1] + w01 * u[up] + w11 * u[up + 1];
        *ov = w00 * v[k] + w10 * v[k + 1] + w01 * v[up] + w11 * v[up + 1];
        return std::isfinite(*ou) && std::isfinite(*ov);
    }

    // The unit direction at (x, y), times `sign`.
    bool direction(double x, double y, double sign, double* dx_out, double* dy_out) const {
        double a, b;
        if (!at(x, y, &a, &b)) return false;
        const double n = std::hypot(a, b);
        if (!(n > 0.0)) return false;
        *dx_out = sign * a / n;
        *dy_out = sign * b / n;
        return true;
    }
};

G_VECTOR_FIELD make_vector_field(const float* u, const float* v, int nx, int ny, double x0,
                                 double y0, double x1, double y1) {
    const double dx = (x1 - x0) / nx, dy = (y1 - y0) / ny;
    return {u, v, nx, ny, x0 + 0.5 * dx, y0 + 0.5 * dy, dx, dy};
}

// -------------------------------------------------------------- checks

bool check_input(const char* call, const float* u, const float* v, int nx, int ny, double x0,
                 double y0, double x1, double y1) {
    if (u == nullptr || v == nullptr || nx < MIN_SAMPLES || ny < MIN_SAMPLES) {
        g_message_f("%s: the field needs two arrays of at least 2 x 2 values\n", call);
        return false;
    }
    return sketra::check_field_rectangle(call, x0, y0, x1, y1);
}

// ------------------------------------------------------ window-unit shapes

using sketra::G_WINDOW_MAP;

G_VECTOR point(double x, double y) { return {static_cast<float>(x), static_cast<float>(y), 0.0f}; }

// A head at `tip` (scale units) pointing along the window-unit direction
// (wx, wy), `length` window units long: two barbs.
void emit_head(const G_WINDOW_MAP& map, double tip_x, double tip_y, double wx, double wy,
               double length) {
    const double n = std::hypot(wx, wy);
    if (!(n > 0.0) || !(length > 0.0)) return;
    const double angle = HEAD_HALF_ANGLE_DEGREES * M_PI / 180.0;
    const double ux = -wx / n * length, uy = -wy / n * length;
    const double c = std::cos(angle), s = std::sin(angle);
    const G_VECTOR tip = point(tip_x, tip_y);
    for (double side : {1.0, -1.0}) {
        const double bx = ux * c - side * uy * s, by = side * ux * s + uy * c;
        double sx, sy;
        if (!map.invert(bx, by, &sx, &sy)) return;
        g_emit_line(point(tip_x + sx, tip_y + sy), tip);
    }
}

// -------------------------------------------------------------- streamlines

// Whole buckets along one side of the grid, from a length in (possibly
// huge) numbers of buckets: limited before it becomes an int.
int bucket_count(double buckets, double most) {
    return static_cast<int>(std::clamp(std::ceil(buckets), 1.0, std::max(1.0, most)));
}

// The bucket of a coordinate, clamped to the grid before it becomes an int.
int bucket_index(double offset, double size, int count) {
    const double k = std::floor(offset / size);
    return static_cast<int>(std::clamp(k, 0.0, static_cast<double>(count - 1)));
}

struct G_BUCKETS {
    double x0, y0, size_x, size_y;  // each at least the neighbour distance
    int cols, rows;
    std::vector<int> head;  // first point of each bucket, -1 for none
    std::vector<int> next;  // the next point in the same bucket
    std::vector<G_POINT_2D> points;
    std::vector<int> tag;  // per point: the step along its line (own-line test)
    size_t* work;          // counts every point looked at

    void init(double bx, double by, double width, double height, double cell, size_t* counter) {
        x0 = bx;
        y0 = by;
        work = counter;
        cols = bucket_count(width / cell, MAX_BUCKETS);
        rows = bucket_count(height / cell, MAX_BUCKETS / cols);
        size_x = std::max(cell, width / cols);
        size_y = std::max(cell, height / rows);
        head.assign(static_cast<size_t>(cols) * rows, -1);
        next.clear();
        points.clear();
        tag.clear();
    }

    // Empties the grid in the time its points take (a grid per line would
    // otherwise cost its whole size for every line tried).
    void clear() {
        for (const G_POINT_2D& p : points) head[static_cast<size_t>(bucket(p.x, p.y))] = -1;
        next.clear();
        points.clear();
        tag.clear();
    }

    int bucket(double x, double y) const {
        return bucket_index(y - y0, size_y, rows) * cols + bucket_index(x - x0, size_x, cols);
    }

    void add(const G_POINT_2D& p, int step) {
        const int b = bucket(p.x, p.y);
        points.push_back(p);
        tag.push_back(step);
        next.push_back(head[static_cast<size_t>(b)]);
        head[static_cast<size_t>(b)] = static_cast<int>(points.size() - 1);
    }

    // True when a point lies within `distance` (<= the bucket sizes) of p;
    // with `far_from` >= 0 only points whose step differs from `step` by
    // more than that count.
    bool near(const G_POINT_2D& p, double distance, int step = 0, int far_from = -1) const {
        const int c = bucket_index(p.x - x0, size_x, cols);
        const int r = bucket_index(p.y - y0, size_y, rows);
        const double d2 = distance * distance;
        for (int rr = std::max(0, r - 1); rr <= std::min(rows - 1, r + 1); ++rr)
            for (int cc = std::max(0, c - 1); cc <= std::min(cols - 1, c + 1); ++cc)
                for (int k = head[static_cast<size_t>(rr) * cols + cc]; k >= 0;
                     k = next[static_cast<size_t>(k)]) {
                    ++*work;
                    if (far_from >= 0 && std::abs(tag[static_cast<size_t>(k)] - step) <= far_from)
                        continue;
                    const double ex = points[static_cast<size_t>(k)].x - p.x;
                    const double ey = points[static_cast<size_t>(k)].y - p.y;
                    if (ex * ex + ey * ey < d2) return true;
                }
        return false;
    }
};

struct G_PLACER {
    const G_VECTOR_FIELD& f;
    double sep, test, step;
    int self_gap;
    double lo_x, lo_y, hi_x, hi_y;  // the samples' hull
    G_BUCKETS all;                  // points of the accepted lines
    G_BUCKETS own;                  // points of the line being integrated
    size_t work = 0;                // field evaluations and points looked at

    bool inside(const G_POINT_2D& p) const {
        return p.x >= lo_x && p.x <= hi_x && p.y >= lo_y && p.y <= hi_y;
    }

    // One Runge-Kutta step along the direction field; false when it leaves
    // the field or meets a zero or missing vector.
    bool rk4(const G_POINT_2D& p, double sign, G_POINT_2D* out) {
        work += 4;
        double k1x, k1y, k2x, k2y, k3x, k3y, k4x, k4y;
        const double h = step;
        if (!f.direction(p.x, p.y, sign, &k1x, &k1y)) return false;
        if (!f.direction(p.x + 0.5 * h * k1x, p.y + 0.5 * h * k1y, sign, &k2x, &k2y)) return false;
        if (!f.direction(p.x + 0.5 * h * k2x, p.y + 0.5 * h * k2y, sign, &k3x, &k3y)) return false;
        if (!f.direction(p.x + h * k3x, p.y + h * k3y, sign, &k4x, &k4y)) return false;
        *out = {p.x + h / 6.0 * (k1x + 2 * k2x + 2 * k3x + k4x),
                p.y + h / 6.0 * (k1y + 2 * k2y + 2 * k3y + k4y)};
        return inside(*out);
    }

    // Integrates one way from the seed, appending to `half`; true when the
    // line came back to its seed (a closed orbit).
    bool integrate(const G_POINT_2D& seed, double sign, std::vector<G_POINT_2D>& half) {
        G_POINT_2D p = seed;
        for (int n = 1; n <= MAX_STEPS; ++n) {
            G_POINT_2D q;
            if (!rk4(p, sign, &q)) return false;
            // A step below the coordinates' resolution (far from 0) goes
            // nowhere: the line ends there.
            if (q.x == p.x && q.y == p.y) return false;
            if (all.near(q, test)) return false;
            const int tag = static_cast<int>(sign) * n;
            if (own.near(q, test, tag, self_gap)) {
                const double back = std::hypot(q.x - seed.x, q.y - seed.y);
                if (sign > 0 && back < test) {
                    half.push_back(seed);
                    return true;
                }
                return false;
            }
            half.push_back(q);
            own.add(q, tag);
            p = q;
        }
        return false;
    }

    // The line through `seed`, or an empty one.
    void line_from(const G_POINT_2D& seed, std::vector<G_POINT_2D>& line) {
        line.clear();
        own.clear();
        own.add(seed, 0);
        std::vector<G_POINT_2D> forward, backward;
        const bool closed = integrate(seed, 1.0, forward);
        if (!closed) integrate(seed, -1.0, backward);
        line.assign(backward.rbegin(), backward.rend());
        line.push_back(seed);
        line.insert(line.end(), forward.begin(), forward.end());
        double length = 0.0;
        for (size_t k = 1; k < line.size(); ++k)
            length += std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
        if (line.size() < 2 || length < MIN_LENGTH_SPACINGS * sep) line.clear();
    }

    bool seed_valid(const G_POINT_2D& p) {
        ++work;
        double a, b;
        return inside(p) && f.direction(p.x, p.y, 1.0, &a, &b) && !all.near(p, sep);
    }
};

// The least spacing, in field units, that keeps the lines
// MIN_WINDOW_SPACING window units apart along both axes of the current
// plot: the hull's extent per window unit it covers there (at least one),
// where a hull larger than the plot (or one a log axis cannot map) counts
// as the plot's own size.
double least_plot_spacing(const G_WINDOW_MAP& map, int nx, int ny, double x0, double y0, double x1,
                          double y1) {
    const double dx = (x1 - x0) / nx, dy = (y1 - y0) / ny;
    const double hull_x = std::fabs((nx - 1) * dx), hull_y = std::fabs((ny - 1) * dy);
    double ax = x0 + 0.5 * dx, ay = y0 + 0.5 * dy;
    double bx = x1 - 0.5 * dx, by = y1 - 0.5 * dy;
    const G_SCREEN& plot = g_current_scale_ptr->screen;
    double shown_x = std::max(1, plot.width), shown_y = std::max(1, plot.height);
    if (sketra::log_map_2D(ax, ay) && sketra::log_map_2D(bx, by)) {
        const double ex = bx - ax, ey = by - ay;
        const double wide = std::fabs(map.a * ex) + std::fabs(map.b * ey);
        const double high = std::fabs(map.c * ex) + std::fabs(map.d * ey);
        if (std::isfinite(wide)) shown_x = std::clamp(wide, 1.0, shown_x);
        if (std::isfinite(high)) shown_y = std::clamp(high, 1.0, shown_y);
    }
    return MIN_WINDOW_SPACING * std::max(hull_x / shown_x, hull_y / shown_y);
}

}  // namespace

namespace sketra {

size_t streamlines(const float* u, const float* v, int nx, int ny, double x0, double y0, double x1,
                   double y1, double spacing, std::vector<std::vector<G_POINT_2D>>& out,
                   double least_spacing) {
    out.clear();
    const G_VECTOR_FIELD f = make_vector_field(u, v, nx, ny, x0, y0, x1, y1);
    const double lo_x = std::min(f.x0, f.x0 + (nx - 1) * f.dx);
    const double hi_x = std::max(f.x0, f.x0 + (nx - 1) * f.dx);
    const double lo_y = std::min(f.y0, f.y0 + (ny - 1) * f.dy);
    const double hi_y = std::max(f.y0, f.y0 + (ny - 1) * f.dy);
    const double width = hi_x - lo_x, height = hi_y - lo_y;
    // Too fine a spacing would need more buckets than is sensible.
    const double sep = std::max({spacing, std::sqrt(width * height / MAX_BUCKETS),
                                 std::max(width, height) / MAX_SPACINGS_ALONG, least_spacing});
    G_PLACER placer{f,
                    sep,
                    TEST_FRACTION * sep,
                    STEP_FRACTION * sep,
                    static_cast<int>(SELF_GAP_SPACINGS / STEP_FRACTION),
                    lo_x,
                    lo_y,
                    hi_x,
                    hi_y,
                    {},
                    {},
                    0};
    placer.all.init(lo_x, lo_y, width, height, sep, &placer.work);
    placer.own.init(lo_x, lo_y, width, height, sep, &placer.work);

    std::vector<G_POINT_2D> line;
    size_t queued = 0;  // lines whose neighbours have been seeded
    auto accept = [&]() {
        for (const G_POINT_2D& p : line) placer.all.add(p, 0);
        out.push_back(line);
    };
    auto seed_from_lines = [&]() {
        while (queued < out.size()) {
            const std::vector<G_POINT_2D> source = out[queued++];
            for (size_t k = 0; k < source.size(); ++k) {
                const G_POINT_2D& p = source[k];
                double dx, dy;
                if (!f.direction(p.x, p.y, 1.0, &dx, &dy)) continue;
                for (double side : {1.0, -1.0}) {
                    const G_POINT_2D s = {p.x - side * dy * sep, p.y + side * dx * sep};
                    if (!placer.seed_valid(s)) continue;
                    placer.line_from(s, line);
                    if (!line.empty()) accept();
                }
            }
        }
    };
    const G_POINT_2D centre = {0.5 * (lo_x + hi_x), 0.5 * (lo_y + hi_y)};
    if (placer.seed_valid(centre)) {
        placer.line_from(centre, line);
        if (!line.empty()) accept();
    }
    seed_from_lines();
    // Regions the lines never reached (a still centre, a separate eddy).
    // Counted in whole steps: far from 0 a step may be below the
    // coordinates' resolution.
    const int columns = bucket_count(width / sep, MAX_BUCKETS);
    const int rows = bucket_count(height / sep, MAX_BUCKETS / columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const G_POINT_2D s = {lo_x + (c + 0.5) * sep, lo_y + (r + 0.5) * sep};
            if (!placer.seed_valid(s)) continue;
            placer.line_from(s, line);
            if (line.empty()) continue;
            accept();
            seed_from_lines();
        }
    return placer.work;
}

size_t streamlines_last_work() { return VECTORS.last_work; }

}  // namespace sketra

// ======================================================================
// Public calls
// ======================================================================

void g_vectors_2D(const float* u, const float* v, int nx, int ny, double x0, double y0, double x1,
                  double y1, double scale) {
    if (!check_input(VECTORS_2D, u, v, nx, ny, x0, y0, x1, y1)) return;
    if (!std::isfinite(scale)) {
        g_message_f("%s: the scale must be a finite number\n", VECTORS_2D);
        return;
    }
    if (!g_check_scale_2D(VECTORS_2D)) return;
    const G_WINDOW_MAP map = sketra::window_map_2D();
    const double dx = (x1 - x0) / nx, dy = (y1 - y0) / ny;
    g_begin_lines();
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const size_t k = static_cast<size_t>(j) * nx + i;
            const double a = u[k], b = v[k];
            if (!std::isfinite(a) || !std::isfinite(b) || (a == 0.0 && b == 0.0)) continue;
            double tx = x0 + (i + 0.5) * dx, ty = y0 + (j + 0.5) * dy;
            double hx = tx + scale * a, hy = ty + scale * b;
            if (!sketra::log_map_2D(tx, ty) || !sketra::log_map_2D(hx, hy)) continue;
            const double ex = hx - tx, ey = hy - ty;
            const double wx = map.a * ex + map.b * ey, wy = map.c * ex + map.d * ey;
            g_emit_line(point(tx, ty), point(hx, hy));
            emit_head(map, hx, hy, wx, wy, HEAD_FRACTION * std::hypot(wx, wy));
        }
}

void g_streamlines_2D(const float* u, const float* v, int nx, int ny, double x0, double y0,
                      double x1, double y1, double spacing) {
    if (!check_input(STREAMLINES_2D, u, v, nx, ny, x0, y0, x1, y1)) return;
    if (!std::isfinite(spacing) || !(spacing > 0.0)) {
        g_message_f("%s: the spacing must be a positive finite number\n", STREAMLINES_2D);
        return;
    }
    if (!g_check_scale_2D(STREAMLINES_2D)) return;
    const G_WINDOW_MAP map = sketra::window_map_2D();
    std::vector<std::vector<G_POINT_2D>> lines;
    VECTORS.last_work = sketra::streamlines(u, v, nx, ny, x0, y0, x1, y1, spacing, lines,
                                            least_plot_spacing(map, nx, ny, x0, y0, x1, y1));
    std::vector<G_VECTOR> strip;
    g_begin_lines();
    for (const std::vector<G_POINT_2D>& line : lines) {
        strip.clear();
        auto flush = [&]() {
            if (strip.size() >= 2) g_emit_polyline(strip.data(), strip.size());
            strip.clear();
        };
        for (const G_POINT_2D& p : line) {
            double x = p.x, y = p.y;
            if (!sketra::log_map_2D(x, y)) {
                flush();
                continue;
            }
            strip.push_back(point(x, y));
        }
        flush();
        // The head halfway along the line, pointing the way it runs.
        double length = 0.0;
        for (size_t k = 1; k < line.size(); ++k)
            length += std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
        double walked = 0.0;
        for (size_t k = 1; k < line.size(); ++k) {
            const double piece = std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
            if (walked + piece < 0.5 * length) {
                walked += piece;
                continue;
            }
            double ax = line[k - 1].x, ay = line[k - 1].y, bx = line[k].x, by = line[k].y;
            if (!sketra::log_map_2D(ax, ay) || !sketra::log_map_2D(bx, by)) break;
            const double ex = bx - ax, ey = by - ay;
            const double wx = map.a * ex + map.b * ey, wy = map.c * ex + map.d * ey;
            // The head spans STREAM_HEAD_FRACTION spacings of the line's own
            // direction, measured in window units.
            const double n = std::hypot(line[k].x - line[k - 1].x, line[k].y - line[k - 1].y);
            const double ux = (line[k].x - line[k - 1].x) / n * spacing * STREAM_HEAD_FRACTION;
            const double uy = (line[k].y - line[k - 1].y) / n * spacing * STREAM_HEAD_FRACTION;
            const double head = std::hypot(map.a * ux + map.b * uy, map.c * ux + map.d * uy);
            emit_head(map, bx, by, wx, wy, head);
            break;
        }
    }
}
