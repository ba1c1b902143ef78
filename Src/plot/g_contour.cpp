// g_contour: contour lines and filled contours of sampled fields.
//
// Owns the scratch buffers of one contouring call (the blocks' ranges, the
// cells' cases, the polyline being traced), kept between calls so that
// a program contouring every frame allocates nothing, and the labelling
// flag, all in one struct (G_CONTOUR_STATE CONTOUR). Offers
// g_contour_segments (pure: no window), g_contour_2D, g_contour_filled_2D,
// and to tests the traced polylines and band polygons (sketra::contour_*).
// Calls the log-axis mapping (g_scale), the colour maps (g_colormap), the
// message sink and the internal emission calls of g_vertex_buffer.
//
// Under the hood: marching squares. Sample (i, j) sits at the centre of its
// cell of the field's rectangle; each square between four neighbouring
// samples is a "cell" here, with corners 0 (i, j), 1 (i + 1, j),
// 2 (i + 1, j + 1), 3 (i, j + 1) and edges 0 (bottom, 0-1), 1 (right, 1-2),
// 2 (top, 3-2), 3 (left, 0-3). A sample is above a level when its value is
// greater than the level (a sample exactly at the level counts as below).
// A segment joins the crossings on two edges, linearly interpolated between
// the edge's two samples, always from the lower-indexed sample so that both
// cells of an edge compute the same point bit for bit. A saddle (diagonal
// corners on one side) keeps the diagonal pair on the side of the mean of
// the four samples connected. Segments run with the higher values on their
// left (in index space: i to the right, j up), so a line is traced by
// stepping from a segment's exit edge into the neighbour cell. Filled bands
// walk each cell's perimeter: between the crossings the walk follows the
// cell's edges, at a crossing it turns along that level's segment; the
// pieces are convex (a square cut by chords that do not cross), so a fan
// triangulates them. Cells wholly inside one band are merged along rows.
// A level only visits the blocks of 8 x 8 cells whose range it crosses;
// drawn polylines leave out the points that lie within a tenth of a window
// unit of the line through their neighbours (fine fields give many cells
// per pixel).
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "sketra_internal.h"

namespace {

using sketra::G_POINT_2D;

constexpr const char* CONTOUR_SEGMENTS = "g_contour_segments";
constexpr const char* CONTOUR_2D = "g_contour_2D";
constexpr const char* CONTOUR_FILLED_2D = "g_contour_filled_2D";
constexpr int MIN_SAMPLES = 2;
constexpr int CORNERS = 4;
// g_contour_segments counts in an int, two segments at most per cell.
constexpr int MAX_COUNTED_CELLS = INT32_MAX / 2;
constexpr int NO_EDGE = -1;
// Sides of a sample in the scratch array.
constexpr uint8_t BELOW = 0;
constexpr uint8_t ABOVE = 1;
constexpr uint8_t MISSING = 2;
// A cell's byte: bits 0-3 the corners above, bit 4 the saddle's mean above,
// bits 5 and 6 its two segments traced.
constexpr uint8_t CASE_MASK = 0x1F;
constexpr uint8_t MEAN_ABOVE = 0x10;
constexpr uint8_t TRACED_FIRST = 0x20;

// ----------------------------------------------------------------- state

// Blocks of BLOCK x BLOCK cells with the range of their samples, so that a
// level skips the blocks it does not cross (most of a smooth field).
constexpr int BLOCK = 8;

struct G_BLOCKS {
    int bx = 0, by = 0;
    std::vector<float> low, high;  // NaN samples make a block's range NaN
    std::vector<uint8_t> active;   // crossed by the level being traced
};

// One cell's perimeter point: a corner (level -1) or a crossing.
struct G_RIM_POINT {
    G_POINT_2D p;
    int level;
    int edge;
    int partner;  // index of the crossing its segment leads to
    int count;    // levels below the perimeter just after this point
};

struct G_LABEL {
    double x, y;    // the label's centre, scale units
    double dx, dy;  // its reading direction, window units (unit length)
};

// The module's mutable state: scratch kept between calls, and whether
// lines are labelled.
struct G_CONTOUR_STATE {
    // Lines.
    std::vector<uint8_t> cells;           // per cell: case, mean bit, traced bits
    std::vector<G_POINT_2D> line_points;  // the polyline being traced
    std::vector<G_VECTOR> strip;          // the polyline being drawn, scale units
    G_BLOCKS blocks;                      // the field's blocks and their ranges
    sketra::G_WINDOW_MAP drawn_map;       // the scale's window map while a level is drawn
    // Window positions of the points left out since the last kept.
    std::vector<G_POINT_2D> skipped;

    // Labels.
    bool labels_on = false;       // g_contour_labels
    std::vector<G_LABEL> labels;  // placed for the level being drawn
    // The extent of the level's text, window units.
    double label_width = 0.0, label_ascent = 0.0, label_descent = 0.0;
    char label_text[32];  // the level's text

    // Filled bands: one cell's perimeter and the band piece being walked.
    std::vector<G_RIM_POINT> rim;
    std::vector<uint8_t> rim_done;  // per perimeter point: walked already
    std::vector<G_POINT_2D> piece;
    size_t band_work = 0;  // perimeter steps of the last band call (tests)

    // A public contour call is running: the scratch above is its own.
    bool running = false;
};
G_CONTOUR_STATE CONTOUR;

// A message handler may call back into the library while a contour call
// runs (the log-axis line of g_contour_2D, a colour map's line), and the
// scratch belongs to the running call: a contour call made then is refused
// with one line. Held for the whole of each public call.
class G_CONTOUR_CALL {
public:
    explicit G_CONTOUR_CALL(const char* call) : entered_(!CONTOUR.running) {
        if (entered_) {
            CONTOUR.running = true;
        } else {
            g_message_f(
                "%s: called while another contour call is running (from a message handler); "
                "nothing is done\n",
                call);
        }
    }
    ~G_CONTOUR_CALL() {
        if (entered_) CONTOUR.running = false;
    }
    G_CONTOUR_CALL(const G_CONTOUR_CALL&) = delete;
    G_CONTOUR_CALL& operator=(const G_CONTOUR_CALL&) = delete;
    bool entered() const { return entered_; }

private:
    bool entered_;
};

// ---------------------------------------------------------------- tables

// Corner positions and edge midpoints of the unit cell, to orient segments.
constexpr double CORNER_X[CORNERS] = {0, 1, 1, 0};
constexpr double CORNER_Y[CORNERS] = {0, 0, 1, 1};
constexpr double EDGE_X[CORNERS] = {0.5, 1, 0.5, 0};
constexpr double EDGE_Y[CORNERS] = {0, 0.5, 1, 0.5};
// The two corners of each edge, lower index first.
constexpr int EDGE_CORNERS[CORNERS][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}};
// The two edges at each corner.
constexpr int CORNER_EDGES[CORNERS][2] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
// The neighbour across each edge (di, dj) and the edge it shares.
constexpr int ACROSS_I[CORNERS] = {0, 1, 0, -1};
constexpr int ACROSS_J[CORNERS] = {-1, 0, 1, 0};
constexpr int OPPOSITE_EDGE[CORNERS] = {2, 3, 0, 1};

struct G_CELL_SEGMENTS {
    int count;
    int from[2], to[2];  // edges; the higher values on the left going from -> to
};

bool corner_above(int cell_case, int corner) { return (cell_case >> corner) & 1; }

// Orients the segment between edges a and b so that the above side is on
// its left, judged at the corner between the edges (corner 0 for opposite
// edges).
void add_segment(G_CELL_SEGMENTS& s, int cell_case, int a, int b) {
    int corner = 0;
    for (int k = 0; k < CORNERS; ++k)
        if ((CORNER_EDGES[k][0] == a || CORNER_EDGES[k][1] == a) &&
            (CORNER_EDGES[k][0] == b || CORNER_EDGES[k][1] == b))
            corner = k;
    const double cross = (EDGE_X[b] - EDGE_X[a]) * (CORNER_Y[corner] - EDGE_Y[a]) -
                         (EDGE_Y[b] - EDGE_Y[a]) * (CORNER_X[corner] - EDGE_X[a]);
    const bool left = cross > 0.0;
    if (left != corner_above(cell_case, corner)) std::swap(a, b);
    s.from[s.count] = a;
    s.to[s.count] = b;
    ++s.count;
}

// Indexed by the corners above (bits 0-3) and, for saddles, MEAN_ABOVE.
std::array<G_CELL_SEGMENTS, 32> make_segment_table() {
    std::array<G_CELL_SEGMENTS, 32> table{};
    for (int index = 0; index < 32; ++index) {
        const int cell_case = index & 0xF;
        const bool mean_above = (index & MEAN_ABOVE) != 0;
        G_CELL_SEGMENTS& s = table[static_cast<size_t>(index)];
        s.count = 0;
        const bool saddle = cell_case == 0x5 || cell_case == 0xA;
        if (saddle) {
            // The corners on the other side than the mean are cut off.
            for (int k = 0; k < CORNERS; ++k)
                if (corner_above(cell_case, k) != mean_above)
                    add_segment(s, cell_case, CORNER_EDGES[k][0], CORNER_EDGES[k][1]);
            continue;
        }
        int crossed[2], n = 0;
        for (int e = 0; e < CORNERS; ++e)
            if (corner_above(cell_case, EDGE_CORNERS[e][0]) !=
                corner_above(cell_case, EDGE_CORNERS[e][1]))
                crossed[n++] = e;
        if (n == 2) add_segment(s, cell_case, crossed[0], crossed[1]);
    }
    return table;
}

const std::array<G_CELL_SEGMENTS, 32>& segment_table() {
    static const std::array<G_CELL_SEGMENTS, 32> table = make_segment_table();
    return table;
}

// ----------------------------------------------------------------- field

struct G_FIELD {
    const float* values;
    int nx, ny;
    double x0, y0, dx, dy;

    double x(int i) const { return x0 + (i + 0.5) * dx; }
    double y(int j) const { return y0 + (j + 0.5) * dy; }
    double z(int i, int j) const { return values[static_cast<size_t>(j) * nx + i]; }
};

G_FIELD make_field(const float* values, int nx, int ny, double x0, double y0, double x1,
                   double y1) {
    return {values, nx, ny, x0, y0, (x1 - x0) / nx, (y1 - y0) / ny};
}

// Where `level` crosses edge e of cell (i, j); computed from the edge's
// lower-indexed sample, so that both cells of the edge agree exactly.
G_POINT_2D crossing(const G_FIELD& f, int i, int j, int e, double level) {
    const int ci = i + (e == 1 ? 1 : 0);
    const int cj = j + (e == 2 ? 1 : 0);
    const bool horizontal = e == 0 || e == 2;
    const double za = f.z(ci, cj);
    const double zb = horizontal ? f.z(ci + 1, cj) : f.z(ci, cj + 1);
    double t = (level - za) / (zb - za);
    // An infinite sample leaves the crossing at its finite neighbour.
    if (!(t >= 0.0 && t <= 1.0))
        t = std::isinf(za) == std::isinf(zb) ? 0.5 : std::isinf(za) ? 1.0 : 0.0;
    if (horizontal) {
        const double xa = f.x(ci);
        return {xa + t * (f.x(ci + 1) - xa), f.y(cj)};
    }
    const double ya = f.y(cj);
    return {f.x(ci), ya + t * (f.y(cj + 1) - ya)};
}

// ---------------------------------------------------------------- blocks

void measure_blocks(const G_FIELD& f) {
    const int cx = f.nx - 1, cy = f.ny - 1;
    CONTOUR.blocks.bx = (cx + BLOCK - 1) / BLOCK;
    CONTOUR.blocks.by = (cy + BLOCK - 1) / BLOCK;
    const size_t count = static_cast<size_t>(CONTOUR.blocks.bx) * CONTOUR.blocks.by;
    CONTOUR.blocks.low.assign(count, INFINITY);
    CONTOUR.blocks.high.assign(count, -INFINITY);
    CONTOUR.blocks.active.assign(count, 0);
    CONTOUR.cells.assign(static_cast<size_t>(cx) * cy, 0);
    for (int j = 0; j < f.ny; ++j) {
        // Sample row j belongs to the blocks of cell rows j - 1 and j.
        const int b0 = std::max(0, (j - 1) / BLOCK),
                  b1 = std::min(CONTOUR.blocks.by - 1, j / BLOCK);
        const float* row = f.values + static_cast<size_t>(j) * f.nx;
        for (int b = 0; b < CONTOUR.blocks.bx; ++b) {
            const int i0 = b * BLOCK, i1 = std::min(f.nx - 1, i0 + BLOCK);
            float lo = INFINITY, hi = -INFINITY;
            bool missing = false;
            for (int i = i0; i <= i1; ++i) {
                const float v = row[i];
                missing |= std::isnan(v);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            for (int r = b0; r <= b1; ++r) {
                const size_t k = static_cast<size_t>(r) * CONTOUR.blocks.bx + b;
                if (missing) {
                    CONTOUR.blocks.low[k] = NAN;
                    CONTOUR.blocks.high[k] = NAN;
                } else if (!std::isnan(CONTOUR.blocks.low[k])) {
                    CONTOUR.blocks.low[k] = std::min(CONTOUR.blocks.low[k], lo);
                    CONTOUR.blocks.high[k] = std::max(CONTOUR.blocks.high[k], hi);
                }
            }
        }
    }
}

// Sorts every cell of the blocks `level` crosses to its case; the other
// cells get none. `at_or_above`: a sample at the level counts as above
// (the lowest level of filled bands, so that the field's minimum is filled).
void classify(const G_FIELD& f, double level, bool at_or_above) {
    const int cx = f.nx - 1, cy = f.ny - 1;
    // The cells of the blocks the previous level crossed are cleared; the
    // others are still clear.
    for (int b = 0; b < CONTOUR.blocks.by; ++b)
        for (int a = 0; a < CONTOUR.blocks.bx; ++a) {
            if (!CONTOUR.blocks.active[static_cast<size_t>(b) * CONTOUR.blocks.bx + a]) continue;
            const int i0 = a * BLOCK, i_end = std::min(cx, i0 + BLOCK);
            for (int j = b * BLOCK; j < std::min(cy, (b + 1) * BLOCK); ++j)
                std::fill_n(&CONTOUR.cells[static_cast<size_t>(j) * cx + i0], i_end - i0, 0);
        }
    uint8_t lower[BLOCK + 1], upper[BLOCK + 1];
    // The sides in float: for a level between two floats, a float sample is
    // above it exactly when it is above the lower of the two (whether a
    // sample at the level counts or not, none can be at it).
    // Levels beyond the floats compare with the largest finite float
    // instead: no finite sample lies between the two.
    const double clamped =
        std::clamp(level, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX));
    float at = static_cast<float>(clamped);
    bool inclusive = at_or_above;
    if (static_cast<double>(at) != level) {
        if (static_cast<double>(at) > level) at = std::nextafter(at, -INFINITY);
        inclusive = false;
    }
    // Branch-free: ABOVE, BELOW, or MISSING for NaN (which compares false
    // with everything).
    auto sides_of = [&](const float* row, int count, uint8_t* out) {
        if (inclusive) {
            for (int i = 0; i < count; ++i)
                out[i] = static_cast<uint8_t>((row[i] >= at) | ((row[i] != row[i]) << 1));
        } else {
            for (int i = 0; i < count; ++i)
                out[i] = static_cast<uint8_t>((row[i] > at) | ((row[i] != row[i]) << 1));
        }
    };
    for (int b = 0; b < CONTOUR.blocks.by; ++b)
        for (int a = 0; a < CONTOUR.blocks.bx; ++a) {
            const size_t k = static_cast<size_t>(b) * CONTOUR.blocks.bx + a;
            const float lo = CONTOUR.blocks.low[k], hi = CONTOUR.blocks.high[k];
            // All on one side: no crossing (NaN ranges are looked at).
            const bool one_side =
                at_or_above ? (lo >= level || hi < level) : (lo > level || hi <= level);
            CONTOUR.blocks.active[k] = !one_side;
            if (one_side) continue;
            const int i0 = a * BLOCK, i_end = std::min(cx, i0 + BLOCK);
            const int j0 = b * BLOCK, j_end = std::min(cy, j0 + BLOCK);
            // At most BLOCK (i_end is): said again so that the compiler sees
            // the sides fit `lower` and `upper`.
            const int width = std::min(i_end - i0, BLOCK);
            sides_of(f.values + static_cast<size_t>(j0) * f.nx + i0, width + 1, lower);
            for (int j = j0; j < j_end; ++j) {
                sides_of(f.values + static_cast<size_t>(j + 1) * f.nx + i0, width + 1, upper);
                uint8_t* out = &CONTOUR.cells[static_cast<size_t>(j) * cx + i0];
                for (int i = 0; i < width; ++i) {
                    const uint8_t p = lower[i], q = lower[i + 1], r = upper[i + 1], t = upper[i];
                    if ((p | q | r | t) & MISSING) continue;
                    uint8_t cell_case = static_cast<uint8_t>(p | (q << 1) | (r << 2) | (t << 3));
                    if (cell_case == 0x5 || cell_case == 0xA) {
                        const int ci = i0 + i;
                        const double mean =
                            (f.z(ci, j) + f.z(ci + 1, j) + f.z(ci + 1, j + 1) + f.z(ci, j + 1)) *
                            0.25;
                        if (at_or_above ? mean >= level : mean > level) cell_case |= MEAN_ABOVE;
                    }
                    out[i] = cell_case;
                }
                std::copy(upper, upper + width + 1, lower);
            }
        }
}

// ------------------------------------------------------------- tracing

struct G_SEGMENT_REF {
    int i, j, s;
};

const G_CELL_SEGMENTS& segments_of(const G_FIELD& f, int i, int j) {
    return segment_table()[CONTOUR.cells[static_cast<size_t>(j) * (f.nx - 1) + i] & CASE_MASK];
}

// The segment of the neighbour across edge e that continues (forward) or
// precedes (backward) a segment using e; false at the field's border, a
// missing sample or a traced segment.
bool step_across(const G_FIELD& f, G_SEGMENT_REF& at, bool forward) {
    const G_CELL_SEGMENTS& here = segments_of(f, at.i, at.j);
    const int e = forward ? here.to[at.s] : here.from[at.s];
    const int i = at.i + ACROSS_I[e], j = at.j + ACROSS_J[e];
    if (i < 0 || j < 0 || i >= f.nx - 1 || j >= f.ny - 1) return false;
    const G_CELL_SEGMENTS& there = segments_of(f, i, j);
    const int shared = OPPOSITE_EDGE[e];
    for (int s = 0; s < there.count; ++s)
        if ((forward ? there.from[s] : there.to[s]) == shared) {
            at = {i, j, s};
            return true;
        }
    return false;
}

uint8_t& cell_byte(const G_FIELD& f, int i, int j) {
    return CONTOUR.cells[static_cast<size_t>(j) * (f.nx - 1) + i];
}

bool traced(const G_FIELD& f, const G_SEGMENT_REF& r) {
    return (cell_byte(f, r.i, r.j) & (TRACED_FIRST << r.s)) != 0;
}

// Calls `sink` with each polyline of the classified level (closed ones end
// with their first point again).
template <typename SINK>
void trace_level(const G_FIELD& f, double level, SINK&& sink) {
    const int cx = f.nx - 1, cy = f.ny - 1;
    for (int j = 0; j < cy; ++j)
        for (int i = 0; i < cx; ++i) {
            if (!CONTOUR.blocks
                     .active[static_cast<size_t>(j / BLOCK) * CONTOUR.blocks.bx + i / BLOCK]) {
                i = (i / BLOCK + 1) * BLOCK - 1;
                continue;
            }
            const uint8_t cell_case = CONTOUR.cells[static_cast<size_t>(j) * cx + i] & 0xF;
            if (cell_case == 0 || cell_case == 0xF) continue;
            const G_CELL_SEGMENTS& segs = segments_of(f, i, j);
            for (int s = 0; s < segs.count; ++s) {
                G_SEGMENT_REF start = {i, j, s};
                if (traced(f, start)) continue;
                // Back to where the line begins, or once round a ring.
                G_SEGMENT_REF first = start;
                for (G_SEGMENT_REF at = start; step_across(f, at, false);) {
                    if (at.i == start.i && at.j == start.j && at.s == start.s) break;
                    first = at;
                }
                CONTOUR.line_points.clear();
                G_SEGMENT_REF at = first;
                CONTOUR.line_points.push_back(
                    crossing(f, at.i, at.j, segments_of(f, at.i, at.j).from[at.s], level));
                for (;;) {
                    cell_byte(f, at.i, at.j) |= static_cast<uint8_t>(TRACED_FIRST << at.s);
                    CONTOUR.line_points.push_back(
                        crossing(f, at.i, at.j, segments_of(f, at.i, at.j).to[at.s], level));
                    if (!step_across(f, at, true) || traced(f, at)) break;
                }
                sink(CONTOUR.line_points);
            }
        }
}

// ---------------------------------------------------------------- checks

// One line naming the call for each kind of bad input; true when usable.
bool check_field(const char* call, const float* values, int nx, int ny, double x0, double y0,
                 double x1, double y1) {
    if (values == nullptr || nx < MIN_SAMPLES || ny < MIN_SAMPLES) {
        g_message_f("%s: the field needs at least 2 x 2 values\n", call);
        return false;
    }
    return sketra::check_field_rectangle(call, x0, y0, x1, y1);
}

bool check_levels(const char* call, const double* levels, int n_levels, int least) {
    if (levels == nullptr || n_levels < least) {
        g_message_f("%s: needs at least %d level%s\n", call, least, least == 1 ? "" : "s");
        return false;
    }
    for (int k = 0; k < n_levels; ++k)
        if (!std::isfinite(levels[k])) {
            g_message_f("%s: the levels must be finite numbers\n", call);
            return false;
        }
    return true;
}

// ------------------------------------------------------------- emission

// Points closer than this (window units) to the line through the points
// kept around them are left out of drawn polylines; runs left out are at
// most SIMPLIFY_RUN points long.
constexpr double SIMPLIFY_TOLERANCE = 0.1;
constexpr size_t SIMPLIFY_RUN = 32;

struct G_STRIP_POINT {
    G_VECTOR scale;
    G_POINT_2D window;
};

// Whether every skipped point lies within the tolerance of the segment
// from `from` to `to` (window units).
bool skipped_near(const G_POINT_2D& from, const G_POINT_2D& to) {
    const double ex = to.x - from.x, ey = to.y - from.y;
    const double length2 = ex * ex + ey * ey;
    if (!(length2 > 0.0)) return false;
    const double limit = SIMPLIFY_TOLERANCE * SIMPLIFY_TOLERANCE * length2;
    for (const G_POINT_2D& p : CONTOUR.skipped) {
        const double px = p.x - from.x, py = p.y - from.y;
        const double cross = ex * py - ey * px;
        const double along = ex * px + ey * py;
        if (cross * cross > limit || along < 0.0 || along > length2) return false;
    }
    return true;
}

// ---------------------------------------------------------------- labels

// Labels (g_contour_labels): the level's text along each line that can
// hold it. The label's box lies along the line: the text's width and
// LABEL_PAD window units either side long, its height and LABEL_MARGIN
// above and below high; the line is broken from where it enters the box to
// where it leaves. A place holds the label when the line, walked both ways
// from it, leaves the box through its two ends and no other part of the
// line comes into the box. The box is turned along the chord between the
// line's exits (first along the chord across the label's length). Up to
// LABEL_TRIES places spread along the line are tried from its middle
// outwards (round a closed line from its start); the first where no point
// of the line in the box lies farther than LABEL_STRAIGHTNESS window units
// from the label's axis is taken, else the one where the farthest lies
// nearest.
constexpr double LABEL_PAD = 3.0;
constexpr double LABEL_MARGIN = 1.0;
constexpr double LABEL_STRAIGHTNESS = 1.0;
constexpr int LABEL_TRIES = 64;
// A part of the line within this distance (window units) inside the box's
// sides counts as touching it, not coming into it.
constexpr double LABEL_TOUCH = 1e-6;

G_POINT_2D window_of(const G_VECTOR& p) {
    return {CONTOUR.drawn_map.a * p.x + CONTOUR.drawn_map.b * p.y,
            CONTOUR.drawn_map.c * p.x + CONTOUR.drawn_map.d * p.y};
}

// The strip being labelled, with its points in window units and the arc
// length (window units) up to each; a closed strip is run round twice so
// that every place has line on both sides.
struct G_LABEL_PATH {
    std::vector<G_VECTOR> scale;
    std::vector<G_POINT_2D> window;
    std::vector<double> arc;
    bool closed = false;
    double length = 0.0;  // of the strip (once round)
};

struct G_PATH_POINT {
    G_VECTOR scale;
    G_POINT_2D window;
};

// The point `at` along the path, and the index of the point before it.
G_PATH_POINT point_at(const G_LABEL_PATH& p, double at, size_t* before) {
    const size_t n = p.arc.size();
    size_t k =
        static_cast<size_t>(std::upper_bound(p.arc.begin(), p.arc.end(), at) - p.arc.begin());
    k = std::min(std::max(k, static_cast<size_t>(1)), n - 1);
    *before = k - 1;
    const double span = p.arc[k] - p.arc[k - 1];
    const double t = span > 0.0 ? std::min(std::max((at - p.arc[k - 1]) / span, 0.0), 1.0) : 0.0;
    const G_VECTOR& a = p.scale[k - 1];
    const G_VECTOR& b = p.scale[k];
    const G_POINT_2D& wa = p.window[k - 1];
    const G_POINT_2D& wb = p.window[k];
    return {{static_cast<float>(a.x + t * (b.x - a.x)), static_cast<float>(a.y + t * (b.y - a.y)),
             0.0f},
            {wa.x + t * (wb.x - wa.x), wa.y + t * (wb.y - wa.y)}};
}

// The label's box: centred on `centre`, its long axis along the unit `dir`
// (window units), reaching `half_length` along it and `half_height` across
// either way.
struct G_LABEL_BOX {
    G_POINT_2D centre, dir;
    double half_length, half_height;
    double along(const G_POINT_2D& q) const {
        return (q.x - centre.x) * dir.x + (q.y - centre.y) * dir.y;
    }
    double across(const G_POINT_2D& q) const {
        return (q.y - centre.y) * dir.x - (q.x - centre.x) * dir.y;
    }
};

// Where the path, walked from `from` (inside the box) forwards (step 1) or
// backwards (step -1), first leaves the box: its arc position in *leave,
// and whether through one of the box's ends. False when the path ends in
// the box.
bool leave_box(const G_LABEL_PATH& p, const G_LABEL_BOX& box, double from, int step, double* leave,
               bool* through_end) {
    size_t before;
    G_POINT_2D q = point_at(p, from, &before).window;
    double at = from;
    const long n = static_cast<long>(p.arc.size());
    for (long k = step > 0 ? static_cast<long>(before) + 1 : static_cast<long>(before);
         k >= 0 && k < n; k += step) {
        const G_POINT_2D& r = p.window[static_cast<size_t>(k)];
        const double u0 = box.along(q), v0 = box.across(q);
        const double du = box.along(r) - u0, dv = box.across(r) - v0;
        // The first parameter in (0, 1] at which the segment q-r reaches a
        // side: an end (|along| = half_length) or a long side.
        double t_end = HUGE_VAL, t_side = HUGE_VAL;
        if (du > 0.0) t_end = (box.half_length - u0) / du;
        if (du < 0.0) t_end = (-box.half_length - u0) / du;
        if (dv > 0.0) t_side = (box.half_height - v0) / dv;
        if (dv < 0.0) t_side = (-box.half_height - v0) / dv;
        const double t = std::min(t_end, t_side);
        const double span = std::fabs(p.arc[static_cast<size_t>(k)] - at);
        if (t <= 1.0) {
            *leave = at + step * std::max(t, 0.0) * span;
            *through_end = t_end <= t_side;
            return true;
        }
        q = r;
        at = p.arc[static_cast<size_t>(k)];
    }
    return false;
}

// Whether the segment a-b comes into the box (more than LABEL_TOUCH inside
// its sides).
bool enters_box(const G_LABEL_BOX& box, const G_POINT_2D& a, const G_POINT_2D& b) {
    const double u0 = box.along(a), v0 = box.across(a);
    const double du = box.along(b) - u0, dv = box.across(b) - v0;
    double t0 = 0.0, t1 = 1.0;
    const double bounds[2] = {box.half_length - LABEL_TOUCH, box.half_height - LABEL_TOUCH};
    const double start[2] = {u0, v0}, delta[2] = {du, dv};
    for (int axis = 0; axis < 2; ++axis) {
        const double lo = -bounds[axis] - start[axis], hi = bounds[axis] - start[axis];
        const double d = delta[axis];
        if (d == 0.0) {
            if (lo >= 0.0 || hi <= 0.0) return false;
            continue;
        }
        double ta = lo / d, tb = hi / d;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 >= t1) return false;
    }
    return true;
}

// The part of the path from arc `from` to arc `to`.
void path_part(const G_LABEL_PATH& p, double from, double to, std::vector<G_PATH_POINT>& out) {
    out.clear();
    size_t first, last;
    out.push_back(point_at(p, from, &first));
    const G_PATH_POINT end = point_at(p, to, &last);
    for (size_t k = first + 1; k <= last; ++k)
        if (p.arc[k] > from && p.arc[k] < to) out.push_back({p.scale[k], p.window[k]});
    out.push_back(end);
}

bool part_enters_box(const std::vector<G_PATH_POINT>& part, const G_LABEL_BOX& box) {
    for (size_t k = 0; k + 1 < part.size(); ++k)
        if (enters_box(box, part[k].window, part[k + 1].window)) return true;
    return false;
}

G_POINT_2D unit(double x, double y) {
    const double length = std::hypot(x, y);
    if (!(length > 0.0) || !std::isfinite(length)) return {0.0, 0.0};
    return {x / length, y / length};
}

// A place for the label and what it leaves of the line.
struct G_LABEL_PLACE {
    G_LABEL_BOX box;
    G_VECTOR centre;          // scale units
    double gap_from, gap_to;  // arc positions of the line's exits
    double deviation;         // the farthest point in the box from the label's axis
};

// Tries the label at arc position `at`; true with the place when it fits.
bool try_label_at(const G_LABEL_PATH& p, double at, double half_length, double half_height,
                  G_LABEL_PLACE* place, std::vector<G_PATH_POINT>& part) {
    size_t before;
    const G_PATH_POINT centre = point_at(p, at, &before);
    const double total = p.arc.back();
    const G_POINT_2D a = point_at(p, std::max(at - half_length, 0.0), &before).window;
    const G_POINT_2D b = point_at(p, std::min(at + half_length, total), &before).window;
    G_LABEL_BOX box = {centre.window, unit(b.x - a.x, b.y - a.y), half_length, half_height};
    double gap_from = 0.0, gap_to = 0.0;
    // Turned along the chord between the exits, then the exits found again.
    for (int round = 0; round < 2; ++round) {
        if (box.dir.x == 0.0 && box.dir.y == 0.0) return false;
        bool end_before = false, end_after = false;
        if (!leave_box(p, box, at, -1, &gap_from, &end_before) ||
            !leave_box(p, box, at, 1, &gap_to, &end_after) || !end_before || !end_after)
            return false;
        if (round == 0) {
            const G_POINT_2D e0 = point_at(p, gap_from, &before).window;
            const G_POINT_2D e1 = point_at(p, gap_to, &before).window;
            box.dir = unit(e1.x - e0.x, e1.y - e0.y);
        }
    }
    // A closed line must come round outside the box; its gap is counted
    // from the first lap, so that the rest of the line (from the gap's end
    // once round to its start) lies on the doubled path.
    if (p.closed && !(gap_to - gap_from < p.length)) return false;
    if (p.closed && gap_from >= p.length) {
        gap_from -= p.length;
        gap_to -= p.length;
    }
    double deviation = 0.0;
    path_part(p, gap_from, gap_to, part);
    for (const G_PATH_POINT& q : part)
        deviation = std::max(deviation, std::fabs(box.across(q.window)));
    if (p.closed) {
        path_part(p, gap_to, gap_from + p.length, part);
        if (part_enters_box(part, box)) return false;
    } else {
        path_part(p, 0.0, gap_from, part);
        if (part_enters_box(part, box)) return false;
        path_part(p, gap_to, total, part);
        if (part_enters_box(part, box)) return false;
    }
    *place = {box, centre.scale, gap_from, gap_to, deviation};
    return true;
}

void emit_part(const std::vector<G_PATH_POINT>& part, std::vector<G_VECTOR>& points) {
    points.clear();
    for (const G_PATH_POINT& q : part) points.push_back(q.scale);
    if (points.size() >= 2) g_emit_polyline(points.data(), points.size());
}

// Emits the strip with a gap for a label where it can hold one; false
// (nothing emitted) when it nowhere can.
bool emit_labelled() {
    const size_t n = CONTOUR.strip.size();
    const double half_length = 0.5 * CONTOUR.label_width + LABEL_PAD;
    const double half_height = 0.5 * (CONTOUR.label_ascent + CONTOUR.label_descent) + LABEL_MARGIN;
    G_LABEL_PATH p;
    p.closed = n >= 3 && CONTOUR.strip.front().x == CONTOUR.strip.back().x &&
               CONTOUR.strip.front().y == CONTOUR.strip.back().y;
    const size_t laps = p.closed ? 2 : 1;
    p.scale.reserve(laps * n);
    for (size_t lap = 0; lap < laps; ++lap)
        for (size_t k = lap == 0 ? 0 : 1; k < n; ++k) p.scale.push_back(CONTOUR.strip[k]);
    p.window.resize(p.scale.size());
    p.arc.assign(p.scale.size(), 0.0);
    for (size_t k = 0; k < p.scale.size(); ++k) {
        p.window[k] = window_of(p.scale[k]);
        if (k > 0)
            p.arc[k] = p.arc[k - 1] + std::hypot(p.window[k].x - p.window[k - 1].x,
                                                 p.window[k].y - p.window[k - 1].y);
    }
    p.length = p.arc[n - 1];
    if (!std::isfinite(p.arc.back()) || !(p.length > 2.0 * half_length)) return false;
    // The places tried: open lines from the middle of the stretch where the
    // label's length fits, closed ones round from the start of the second lap.
    const double lowest = p.closed ? 0.5 * p.length : half_length;
    const double highest = p.closed ? 1.5 * p.length : p.length - half_length;
    const double middle = p.closed ? p.length : 0.5 * (lowest + highest);
    const double step = (highest - lowest) / LABEL_TRIES;
    const int tries = step > 0.0 ? LABEL_TRIES : 1;
    std::vector<G_PATH_POINT> part;
    G_LABEL_PLACE best{}, here{};
    bool found = false;
    for (int attempt = 0; attempt < tries; ++attempt) {
        // middle, one step after, one before, two after, ...
        const int offset = (attempt + 1) / 2 * (attempt % 2 ? 1 : -1);
        const double at = middle + offset * step;
        if (at < lowest || at > highest) continue;
        if (!try_label_at(p, at, half_length, half_height, &here, part)) continue;
        if (!found || here.deviation < best.deviation) {
            best = here;
            found = true;
        }
        if (best.deviation <= LABEL_STRAIGHTNESS) break;
    }
    if (!found) return false;
    std::vector<G_VECTOR> points;
    if (p.closed) {
        path_part(p, best.gap_to, best.gap_from + p.length, part);
        emit_part(part, points);
    } else {
        path_part(p, 0.0, best.gap_from, part);
        emit_part(part, points);
        path_part(p, best.gap_to, p.arc.back(), part);
        emit_part(part, points);
    }
    CONTOUR.labels.push_back({best.centre.x, best.centre.y, best.box.dir.x, best.box.dir.y});
    return true;
}

void flush_strip() {
    // Without a font there is no text to make room for.
    if (CONTOUR.strip.size() >= 2 &&
        !(CONTOUR.labels_on && CONTOUR.label_width > 0.0 && emit_labelled()))
        g_emit_polyline(CONTOUR.strip.data(), CONTOUR.strip.size());
    CONTOUR.strip.clear();
}

// Draws the labels placed for one level, turned along their lines and kept
// upright, centred on their gaps; the text angle is left as it was.
void draw_labels() {
    if (CONTOUR.labels.empty()) return;
    const float saved_angle = g_current_text_angle;
    const int id = g_current_scale_id;
    for (const G_LABEL& label : CONTOUR.labels) {
        double dx = label.dx, dy = label.dy;
        if (dx < 0.0 || (dx == 0.0 && dy < 0.0)) {
            dx = -dx;
            dy = -dy;
        }
        // From the centre back to the baseline's start, in window units.
        const double rise = 0.5 * (CONTOUR.label_ascent - CONTOUR.label_descent);
        const double wx = -0.5 * CONTOUR.label_width * dx + rise * dy;
        const double wy = -0.5 * CONTOUR.label_width * dy - rise * dx;
        double x, y;
        if (!CONTOUR.drawn_map.invert(wx, wy, &x, &y)) continue;
        x += label.x;
        y += label.y;
        // g_text_2D_virtual takes user coordinates: back from the scale's
        // units and decades.
        x = sketra::scale_units(id).x_value(x);
        y = sketra::scale_units(id).y_value(y);
        if (g_log_axis(id, 0)) x = std::pow(10.0, x);
        if (g_log_axis(id, 1)) y = std::pow(10.0, y);
        g_text_angle(static_cast<float>(std::atan2(dy, dx) * 180.0 / M_PI));
        g_text_2D_virtual(x, y, "%s", CONTOUR.label_text);
    }
    g_text_angle(saved_angle);
    CONTOUR.labels.clear();
}

// Emits a polyline through the log axes (a point without a logarithm
// breaks it), leaving out the points the eye cannot tell from the line.
void emit_polyline(const std::vector<G_POINT_2D>& points) {
    CONTOUR.strip.clear();
    CONTOUR.skipped.clear();
    G_STRIP_POINT kept{}, previous{};
    bool pending = false;  // `previous` is not in the strip yet
    for (const G_POINT_2D& p : points) {
        double x = p.x, y = p.y;
        if (!sketra::log_map_2D(x, y)) {
            if (pending) CONTOUR.strip.push_back(previous.scale);
            flush_strip();
            CONTOUR.skipped.clear();
            pending = false;
            continue;
        }
        const G_STRIP_POINT here = {{static_cast<float>(x), static_cast<float>(y), 0.0f},
                                    {CONTOUR.drawn_map.a * x + CONTOUR.drawn_map.b * y,
                                     CONTOUR.drawn_map.c * x + CONTOUR.drawn_map.d * y}};
        if (CONTOUR.strip.empty()) {
            CONTOUR.strip.push_back(here.scale);
            kept = here;
            pending = false;
        } else {
            if (pending) CONTOUR.skipped.push_back(previous.window);
            if (!CONTOUR.skipped.empty() && (CONTOUR.skipped.size() > SIMPLIFY_RUN ||
                                             !skipped_near(kept.window, here.window))) {
                // The previous point is needed: keep it, and go on from it.
                CONTOUR.strip.push_back(previous.scale);
                kept = previous;
                CONTOUR.skipped.clear();
            }
            pending = true;
        }
        previous = here;
    }
    if (pending) CONTOUR.strip.push_back(previous.scale);
    flush_strip();
}

// ---------------------------------------------------------- filled bands

// How many levels `z` counts as above (the lowest one inclusively); the
// levels ascend, so a binary search finds it.
int levels_below(double z, const std::vector<double>& levels) {
    if (!(z >= levels[0])) return 0;
    return static_cast<int>(std::lower_bound(levels.begin() + 1, levels.end(), z) - levels.begin());
}

// The case of level m in a cell of corner values z, with the saddle's mean.
int cell_case_of(const double* z, int m, double level) {
    const bool inclusive = m == 0;
    int cell_case = 0;
    for (int k = 0; k < CORNERS; ++k)
        if (inclusive ? z[k] >= level : z[k] > level) cell_case |= 1 << k;
    if (cell_case == 0x5 || cell_case == 0xA) {
        const double mean = (z[0] + z[1] + z[2] + z[3]) * 0.25;
        if (inclusive ? mean >= level : mean > level) cell_case |= MEAN_ABOVE;
    }
    return cell_case;
}

// The corner at the start of each perimeter step, counter-clockwise, and
// the edge walked.
constexpr int RIM_EDGE[CORNERS] = {0, 1, 2, 3};

using G_PIECE_SINK = std::function<void(int band, const G_POINT_2D* points, int count)>;

// The band pieces of cell (i, j), whose corners lie in different bands.
void cell_pieces(const G_FIELD& f, int i, int j, const std::vector<double>& levels, const double* z,
                 const int* counts, const G_PIECE_SINK& sink) {
    const int bands = static_cast<int>(levels.size()) - 1;
    const G_POINT_2D corner[CORNERS] = {
        {f.x(i), f.y(j)}, {f.x(i + 1), f.y(j)}, {f.x(i + 1), f.y(j + 1)}, {f.x(i), f.y(j + 1)}};
    CONTOUR.rim.clear();
    // Where each edge's crossings lie in the perimeter: one per level from
    // the lower count of its corners up, in rising or falling order, so that
    // the crossing of a level on an edge is found without a search.
    int edge_first[CORNERS], edge_low[CORNERS], edge_high[CORNERS];
    bool edge_rising[CORNERS];
    for (int k = 0; k < CORNERS; ++k) {
        const int next = (k + 1) % CORNERS;
        CONTOUR.rim.push_back({corner[k], -1, NO_EDGE, -1, counts[k]});
        const int e = RIM_EDGE[k];
        edge_first[e] = static_cast<int>(CONTOUR.rim.size());
        edge_low[e] = std::min(counts[k], counts[next]);
        edge_high[e] = std::max(counts[k], counts[next]);
        edge_rising[e] = counts[k] < counts[next];
        if (counts[k] < counts[next])
            for (int m = counts[k]; m < counts[next]; ++m)
                CONTOUR.rim.push_back(
                    {crossing(f, i, j, e, levels[static_cast<size_t>(m)]), m, e, -1, m + 1});
        else
            for (int m = counts[k] - 1; m >= counts[next]; --m)
                CONTOUR.rim.push_back(
                    {crossing(f, i, j, e, levels[static_cast<size_t>(m)]), m, e, -1, m});
    }
    // Pair the crossings of each level along its segments.
    const int n = static_cast<int>(CONTOUR.rim.size());
    for (int a = 0; a < n; ++a) {
        if (CONTOUR.rim[static_cast<size_t>(a)].level < 0 ||
            CONTOUR.rim[static_cast<size_t>(a)].partner >= 0)
            continue;
        const int m = CONTOUR.rim[static_cast<size_t>(a)].level;
        const G_CELL_SEGMENTS& segs = segment_table()[static_cast<size_t>(
            cell_case_of(z, m, levels[static_cast<size_t>(m)]))];
        const int e = CONTOUR.rim[static_cast<size_t>(a)].edge;
        int other = NO_EDGE;
        for (int s = 0; s < segs.count; ++s) {
            if (segs.from[s] == e) other = segs.to[s];
            if (segs.to[s] == e) other = segs.from[s];
        }
        ++CONTOUR.band_work;
        if (other == NO_EDGE || m < edge_low[other] || m >= edge_high[other]) continue;
        const int b = edge_first[other] +
                      (edge_rising[other] ? m - edge_low[other] : edge_high[other] - 1 - m);
        CONTOUR.rim[static_cast<size_t>(a)].partner = b;
        CONTOUR.rim[static_cast<size_t>(b)].partner = a;
    }
    CONTOUR.rim_done.assign(static_cast<size_t>(n), 0);
    for (int start = 0; start < n; ++start) {
        if (CONTOUR.rim_done[static_cast<size_t>(start)]) continue;
        const int band = CONTOUR.rim[static_cast<size_t>(start)].count - 1;
        if (band < 0 || band >= bands) {
            CONTOUR.rim_done[static_cast<size_t>(start)] = 1;
            continue;
        }
        CONTOUR.piece.clear();
        int at = start;
        // Each step visits a perimeter stretch at most once; the bound only
        // guards against an inconsistent pairing.
        for (int guard = 0; guard <= 2 * n; ++guard) {
            ++CONTOUR.band_work;
            CONTOUR.rim_done[static_cast<size_t>(at)] = 1;
            CONTOUR.piece.push_back(CONTOUR.rim[static_cast<size_t>(at)].p);
            const int next = (at + 1) % n;
            const G_RIM_POINT& r = CONTOUR.rim[static_cast<size_t>(next)];
            if (r.level >= 0 && r.partner >= 0) {
                CONTOUR.piece.push_back(r.p);
                at = r.partner;
            } else {
                at = next;
            }
            if (at == start) break;
        }
        if (CONTOUR.piece.size() >= 3)
            sink(band, CONTOUR.piece.data(), static_cast<int>(CONTOUR.piece.size()));
    }
}

}  // namespace

namespace sketra {

bool check_field_rectangle(const char* call, double x0, double y0, double x1, double y1) {
    // Corners at both ends of the double range have no finite extent: every
    // sample would lie at infinity.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) ||
        !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0) || x0 == x1 || y0 == y1) {
        g_message_f("%s: the field's rectangle is not finite or has no area\n", call);
        return false;
    }
    return true;
}

void contour_polylines(const float* values, int nx, int ny, double x0, double y0, double x1,
                       double y1, double level, std::vector<std::vector<G_POINT_2D>>& out) {
    out.clear();
    const G_FIELD f = make_field(values, nx, ny, x0, y0, x1, y1);
    measure_blocks(f);
    classify(f, level, false);
    trace_level(f, level, [&](const std::vector<G_POINT_2D>& points) { out.push_back(points); });
}

void contour_band_pieces(const float* values, int nx, int ny, double x0, double y0, double x1,
                         double y1, const std::vector<double>& levels,
                         const std::function<void(int, const G_POINT_2D*, int)>& sink,
                         bool merge_rows) {
    CONTOUR.band_work = 0;
    const G_FIELD f = make_field(values, nx, ny, x0, y0, x1, y1);
    const int bands = static_cast<int>(levels.size()) - 1;
    if (bands < 1) return;
    std::vector<int> below(static_cast<size_t>(nx) * ny);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const double v = f.z(i, j);
            below[static_cast<size_t>(j) * nx + i] = std::isnan(v) ? -1 : levels_below(v, levels);
        }
    for (int j = 0; j + 1 < ny; ++j) {
        int run_band = -1, run_start = 0;
        auto end_run = [&](int i_end) {
            if (run_band < 0) return;
            const G_POINT_2D quad[4] = {{f.x(run_start), f.y(j)},
                                        {f.x(i_end), f.y(j)},
                                        {f.x(i_end), f.y(j + 1)},
                                        {f.x(run_start), f.y(j + 1)}};
            sink(run_band, quad, 4);
            run_band = -1;
        };
        for (int i = 0; i + 1 < nx; ++i) {
            const int counts[CORNERS] = {below[static_cast<size_t>(j) * nx + i],
                                         below[static_cast<size_t>(j) * nx + i + 1],
                                         below[static_cast<size_t>(j + 1) * nx + i + 1],
                                         below[static_cast<size_t>(j + 1) * nx + i]};
            if (counts[0] < 0 || counts[1] < 0 || counts[2] < 0 || counts[3] < 0) {
                end_run(i);
                continue;
            }
            if (counts[0] == counts[1] && counts[0] == counts[2] && counts[0] == counts[3]) {
                const int band = counts[0] - 1;
                if (band != run_band || !merge_rows) {
                    end_run(i);
                    if (band >= 0 && band < bands) {
                        run_band = band;
                        run_start = i;
                    }
                }
                continue;
            }
            end_run(i);
            const double z[CORNERS] = {f.z(i, j), f.z(i + 1, j), f.z(i + 1, j + 1), f.z(i, j + 1)};
            cell_pieces(f, i, j, levels, z, counts, sink);
        }
        end_run(nx - 1);
    }
}

size_t contour_band_work() { return CONTOUR.band_work; }

}  // namespace sketra

// ======================================================================
// Public calls
// ======================================================================

int g_contour_segments(const float* values, int nx, int ny, double x0, double y0, double x1,
                       double y1, double level, double* segments, int max_segments) {
    const G_CONTOUR_CALL call(CONTOUR_SEGMENTS);
    if (!call.entered()) return 0;
    if (!check_field(CONTOUR_SEGMENTS, values, nx, ny, x0, y0, x1, y1)) return 0;
    if (!std::isfinite(level)) {
        g_message_f("%s: the level must be a finite number\n", CONTOUR_SEGMENTS);
        return 0;
    }
    // A cell holds at most two segments: a field that could hold more than
    // an int counts is refused before anything is read.
    const int64_t cells = static_cast<int64_t>(nx - 1) * (ny - 1);
    if (cells > MAX_COUNTED_CELLS) {
        g_message_f("%s: the field has more than %d cells; its segments cannot be counted\n",
                    CONTOUR_SEGMENTS, MAX_COUNTED_CELLS);
        return 0;
    }
    const G_FIELD f = make_field(values, nx, ny, x0, y0, x1, y1);
    measure_blocks(f);
    classify(f, level, false);
    int count = 0;
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) count += segments_of(f, i, j).count;
    if (segments == nullptr || count > max_segments) return count;
    double* out = segments;
    int written = 0;
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const G_CELL_SEGMENTS& segs = segments_of(f, i, j);
            for (int s = 0; s < segs.count && written < max_segments; ++s, ++written) {
                const G_POINT_2D a = crossing(f, i, j, segs.from[s], level);
                const G_POINT_2D b = crossing(f, i, j, segs.to[s], level);
                *out++ = a.x;
                *out++ = a.y;
                *out++ = b.x;
                *out++ = b.y;
            }
        }
    return count;
}

void g_contour_2D(const float* values, int nx, int ny, double x0, double y0, double x1, double y1,
                  const double* levels, int n_levels) {
    const G_CONTOUR_CALL call(CONTOUR_2D);
    if (!call.entered()) return;
    if (!check_field(CONTOUR_2D, values, nx, ny, x0, y0, x1, y1) ||
        !check_levels(CONTOUR_2D, levels, n_levels, 1) || !g_check_scale_2D(CONTOUR_2D))
        return;
    const G_FIELD f = make_field(values, nx, ny, x0, y0, x1, y1);
    measure_blocks(f);
    CONTOUR.drawn_map = sketra::window_map_2D();
    g_begin_lines();
    for (int k = 0; k < n_levels; ++k) {
        if (CONTOUR.labels_on) {
            std::snprintf(CONTOUR.label_text, sizeof CONTOUR.label_text, "%g", levels[k]);
            sketra::use_minus_sign(CONTOUR.label_text, sizeof CONTOUR.label_text);
            const G_TEXT_EXTENT extent = g_text_measure("%s", CONTOUR.label_text);
            CONTOUR.label_width = extent.width;
            CONTOUR.label_ascent = extent.ascent;
            CONTOUR.label_descent = extent.descent;
        }
        classify(f, levels[k], false);
        trace_level(f, levels[k], emit_polyline);
        if (CONTOUR.labels_on && !CONTOUR.labels.empty()) {
            draw_labels();
            g_begin_lines();
        }
    }
}

void g_contour_labels(int flag) { CONTOUR.labels_on = flag != 0; }

void g_contour_filled_2D(const float* values, int nx, int ny, double x0, double y0, double x1,
                         double y1, const double* levels, int n_levels, int map) {
    const G_CONTOUR_CALL call(CONTOUR_FILLED_2D);
    if (!call.entered()) return;
    if (!check_field(CONTOUR_FILLED_2D, values, nx, ny, x0, y0, x1, y1) ||
        !check_levels(CONTOUR_FILLED_2D, levels, n_levels, 2) ||
        !g_check_scale_2D(CONTOUR_FILLED_2D))
        return;
    if (!sketra::colormap_valid(map)) {
        g_message_f("%s: unknown colour map %d\n", CONTOUR_FILLED_2D, map);
        return;
    }
    std::vector<double> sorted(levels, levels + n_levels);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.size() < 2) {
        g_message_f("%s: needs at least two different levels\n", CONTOUR_FILLED_2D);
        return;
    }
    const double low = sorted.front(), high = sorted.back();
    std::vector<G_COLOR> colors(sorted.size() - 1);
    for (size_t k = 0; k + 1 < sorted.size(); ++k)
        colors[k] = g_colormap(map, 0.5 * (sorted[k] + sorted[k + 1]), low, high);

    const G_COLOR saved = g_current_area_color;
    // Smoothed triangles leave hard only the edges two of them share: a
    // merged row would meet the cells above and below it part way along its
    // sides, so with smoothing every cell comes whole on its own.
    const bool merge_rows = !g_current_smooth_edges;
    g_begin_triangles();
    std::vector<G_VECTOR> mapped;
    sketra::begin_exact_data();  // the bands fill their field: a fit shows it exactly
    sketra::contour_band_pieces(
        values, nx, ny, x0, y0, x1, y1, sorted, [&](int band, const G_POINT_2D* points, int count) {
            mapped.clear();
            for (int k = 0; k < count; ++k) {
                double x = points[k].x, y = points[k].y;
                if (!sketra::log_map_2D(x, y)) return;
                mapped.push_back({static_cast<float>(x), static_cast<float>(y), 0.0f});
            }
            g_current_area_color = colors[static_cast<size_t>(band)];
            // A fan whose first corner lies on a side with further corners
            // has flat triangles there, which draw nothing: the side's parts
            // are then drawn by no triangle of their own, and where the next
            // batch meets them they cannot take over the neighbour's smoothed
            // edge. Smoothed, such a piece is fanned from its centre.
            bool flat = false;
            for (int k = 1; k + 1 < count && !merge_rows; ++k)
                flat = flat || (mapped[k].x - mapped[0].x) * (mapped[k + 1].y - mapped[0].y) ==
                                   (mapped[k].y - mapped[0].y) * (mapped[k + 1].x - mapped[0].x);
            if (flat) {
                G_VECTOR centre = {0.0f, 0.0f, 0.0f};
                for (const G_VECTOR& p : mapped) {
                    centre.x += p.x / static_cast<float>(count);
                    centre.y += p.y / static_cast<float>(count);
                }
                for (int k = 0; k < count; ++k)
                    g_emit_triangle(centre, mapped[k], mapped[(k + 1) % count]);
                return;
            }
            for (int k = 1; k + 1 < count; ++k)
                g_emit_triangle(mapped[0], mapped[k], mapped[k + 1]);
        },
        merge_rows);
    sketra::end_exact_data();
    g_current_area_color = saved;
}
