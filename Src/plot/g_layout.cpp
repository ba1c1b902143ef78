// g_layout: figures that lay themselves out.
//
// Owns the grid layout (its scales and the room each side of every plot
// keeps for what is drawn around it), the fitted scales and their last data
// extents, and the axis links, all in one struct (G_LAYOUT_STATE LAYOUT).
// Offers g_layout_grid, g_fit_2D and g_link_axes, and to the other layers
// the decoration bracket (sketra::G_DECORATION), labels shortened with an
// ellipsis to fit a laid-out plot, the home range navigation returns to and
// the following of links.
//
// Under the hood: a layer above the core, working between frames. The
// decorations of a laid-out scale (g_axes, g_legend, g_colorbar) open an
// ink record in g_text while they draw; their boxes, relative to the plot,
// are what the next frame's layout leaves room for. At the frame's end
// (g_at_frame_end, g_cls_finish) the layout turns that room into rectangle
// recipes, edges that are a fraction of the window plus units, which the
// core (g_scale) places again whenever the drawable changes. The core keeps
// each fitted scale's data extent (g_vertex_buffer, g_image); the frame's
// end takes it, adds the margin around points and lines (filled regions
// are shown exactly) and shows the result through g_navigate, which
// returns to it on a double click and moves linked scales together.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sketra_internal.h"

namespace {

// ---------------------------------------------------------------- constants

// Window units.
constexpr double EDGE_PADDING = 4.0;   // window edge to the nearest ink
constexpr double CELL_SPACING = 10.0;  // between the ink of neighbouring cells
constexpr double MIN_MARGIN = 2.0;     // every side: a frame line's half width and more
// Room kept before anything was measured, in text sizes: tick labels of
// about four characters, the axis labels and a title.
constexpr double ESTIMATE_LEFT = 4.2;
constexpr double ESTIMATE_BOTTOM = 2.8;
constexpr double ESTIMATE_TOP = 1.6;
constexpr double ESTIMATE_RIGHT = 1.0;
constexpr double ESTIMATE_UNITS = 16.0;  // ticks and gaps
// Room never leaves a plot narrower or lower than this (window units).
constexpr double MIN_PLOT_UNITS = 16.0;
// Room shrinks only when the measured need falls this many text sizes below
// it, so that a plot whose tick labels change with its size (one tick more,
// one digit longer) settles instead of swinging between two layouts.
constexpr double SHRINK_SLACK = 0.75;
constexpr double MIN_SHRINK_SLACK = 4.0;

// A fitted range reaches this fraction of the data's extent beyond it on
// each side (of its decades on a log axis), so that markers on the extremes
// stay clear of the frame; filled regions (images, filled contours) are
// shown exactly.
constexpr double FIT_MARGIN = 0.05;
// A zero-width extent is widened by this fraction of its value (or by 1).
constexpr double FLAT_WIDENING = 0.1;
constexpr int FLOAT_DIGITS = 7;

// Labels too long for their plot end in an ellipsis.
constexpr const char* ELLIPSIS = "\u2026";
constexpr unsigned UTF8_CONTINUATION_MASK = 0xC0;
constexpr unsigned UTF8_CONTINUATION_BITS = 0x80;

enum Side { LEFT = 0, TOP = 1, RIGHT = 2, BOTTOM = 3, SIDES = 4 };
constexpr int AXES = 2;  // x, y
constexpr int BOTH_AXES = 2;
constexpr int UNLINK = -1;

const char* const MSG_BAD_GRID =
    "g_layout_grid: the scales must lie within 0..127 and rows and cols be at least 1; "
    "nothing changed";
const char* const MSG_BAD_FIT = "g_fit_2D: the id must lie within 0..127; nothing changed";
const char* const MSG_FIT_3D = "g_fit_2D: scale %d is not a 2D scale; nothing changed\n";
const char* const MSG_BAD_LINK =
    "g_link_axes: the ids must be two different scales within 0..127 and the axis 0, 1, 2 or "
    "-1; nothing changed";

// ---------------------------------------------------------------- state

struct Grid {
    bool active = false;
    int first = 0, rows = 0, cols = 0;
};

struct Room {
    bool measured = false;      // a decoration of the scale was measured
    double kept[SIDES] = {};    // room the layout keeps
    double needed[SIDES] = {};  // measured this frame
    bool seen = false;          // measured this frame
    float text_size = 0.0f;     // the largest text size measured this frame
    float kept_text_size = 0.0f;
};

// The module's mutable state.
struct G_LAYOUT_STATE {
    Grid grid;                        // the grid of g_layout_grid (inactive without one)
    Room rooms[G_SCALE_COUNT];        // per scale, the room kept around its plot
    bool fitted[G_SCALE_COUNT] = {};  // per scale, whether g_fit_2D fits it
    // Per scale, the last extents with data: of points and lines, and of
    // filled regions.
    sketra::G_DATA_EXTENT fit_extent[G_SCALE_COUNT] = {};
    sketra::G_DATA_EXTENT fit_exact[G_SCALE_COUNT] = {};
    int follow[AXES][G_SCALE_COUNT] = {};  // the scale each axis follows, or -1
    bool linked[G_SCALE_COUNT] = {};       // follows or is followed on some axis
    bool links_ready = false;              // `follow` has been set to UNLINK throughout
};
G_LAYOUT_STATE LAYOUT;

bool in_grid(int id) {
    return LAYOUT.grid.active && id >= LAYOUT.grid.first &&
           id < LAYOUT.grid.first + LAYOUT.grid.rows * LAYOUT.grid.cols;
}

bool valid_id(int id) { return id >= 0 && id < G_SCALE_COUNT; }

void ensure_links() {
    if (LAYOUT.links_ready) return;
    for (auto& axis : LAYOUT.follow) std::fill(std::begin(axis), std::end(axis), UNLINK);
    LAYOUT.links_ready = true;
}

void frame_end();

// What the layouts hand to the frame cycle and to navigation, once they
// are used.
void register_hooks() {
    g_at_frame_end(G_FRAME_END_STAGE::BETWEEN_FRAMES, {frame_end, nullptr});
    sketra::set_navigation_hooks({sketra::home_range_2D, sketra::follow_links_2D});
}

// ---------------------------------------------------------------- grid layout

double estimate(Side side, float text_size) {
    const double size = text_size;
    switch (side) {
        case LEFT: return ESTIMATE_UNITS + ESTIMATE_LEFT * size;
        case TOP: return ESTIMATE_UNITS + ESTIMATE_TOP * size;
        case RIGHT: return ESTIMATE_RIGHT * size;
        default: return ESTIMATE_UNITS + ESTIMATE_BOTTOM * size;
    }
}

double room(int id, Side side) {
    const Room& r = LAYOUT.rooms[id];
    const double kept = r.measured ? r.kept[side] : estimate(side, g_current_text_size);
    return std::max(MIN_MARGIN, std::ceil(kept));
}

// The plot edges along one direction: the window is cut into equal cells
// (EDGE_PADDING at the window's edges, CELL_SPACING between cells), and
// each plot keeps its own row's or column's gaps inside its cell, so that
// a long label narrows only the plots of its own column (or row). Each
// edge is a fraction of the window's size plus units.
void lay_out_line(int count, const std::vector<double>& before, const std::vector<double>& after,
                  std::vector<sketra::G_EDGE_RECIPE>& starts,
                  std::vector<sketra::G_EDGE_RECIPE>& ends) {
    // The units every cell gives up for the paddings and spacings.
    const double shared = (2.0 * EDGE_PADDING + (count - 1) * CELL_SPACING) / count;
    starts.assign(count, {});
    ends.assign(count, {});
    for (int i = 0; i < count; ++i) {
        const double cell_start = EDGE_PADDING + i * CELL_SPACING - i * shared;
        const double cell_end = EDGE_PADDING + i * CELL_SPACING - (i + 1) * shared;
        starts[i] = {static_cast<double>(i) / count, cell_start + before[i]};
        ends[i] = {static_cast<double>(i + 1) / count, cell_end - after[i]};
    }
}

void lay_out_grid() {
    if (!LAYOUT.grid.active) return;
    std::vector<double> left(LAYOUT.grid.cols, 0.0), right(LAYOUT.grid.cols, 0.0);
    std::vector<double> top(LAYOUT.grid.rows, 0.0), bottom(LAYOUT.grid.rows, 0.0);
    for (int r = 0; r < LAYOUT.grid.rows; ++r)
        for (int c = 0; c < LAYOUT.grid.cols; ++c) {
            const int id = LAYOUT.grid.first + r * LAYOUT.grid.cols + c;
            left[c] = std::max(left[c], room(id, LEFT));
            right[c] = std::max(right[c], room(id, RIGHT));
            top[r] = std::max(top[r], room(id, TOP));
            bottom[r] = std::max(bottom[r], room(id, BOTTOM));
        }
    // Room that would leave a plot less than MIN_PLOT_UNITS (labels longer
    // than the cell) is cut down, so that plots never vanish.
    auto hold = [](std::vector<double>& before, std::vector<double>& after, int count,
                   double window) {
        const double cell = (window - 2.0 * EDGE_PADDING - (count - 1) * CELL_SPACING) / count;
        const double most = std::max(cell - MIN_PLOT_UNITS, 0.0);
        for (int i = 0; i < count; ++i) {
            const double total = before[i] + after[i];
            if (total <= most || total <= 0.0) continue;
            before[i] *= most / total;
            after[i] *= most / total;
        }
    };
    hold(left, right, LAYOUT.grid.cols, sketra::window_units_width());
    hold(top, bottom, LAYOUT.grid.rows, sketra::window_units_height());
    std::vector<sketra::G_EDGE_RECIPE> x0, x1, y0, y1;
    lay_out_line(LAYOUT.grid.cols, left, right, x0, x1);
    lay_out_line(LAYOUT.grid.rows, top, bottom, y0, y1);
    for (int r = 0; r < LAYOUT.grid.rows; ++r)
        for (int c = 0; c < LAYOUT.grid.cols; ++c)
            sketra::set_screen_recipe(LAYOUT.grid.first + r * LAYOUT.grid.cols + c,
                                      {x0[c], y0[r], x1[c], y1[r]});
}

// Turns this frame's measurements into the room kept: grown at once,
// shrunk only past the slack.
void settle_rooms() {
    if (!LAYOUT.grid.active) return;
    for (int id = LAYOUT.grid.first; id < LAYOUT.grid.first + LAYOUT.grid.rows * LAYOUT.grid.cols;
         ++id) {
        Room& r = LAYOUT.rooms[id];
        if (!r.seen) {
            if (r.measured) {
                // Nothing drawn around the plot this frame: no room needed.
                for (double& n : r.needed) n = 0.0;
            } else {
                continue;  // keep the estimate until something is measured
            }
        }
        const float size = r.seen ? r.text_size : r.kept_text_size;
        const double slack = std::max(MIN_SHRINK_SLACK, SHRINK_SLACK * size);
        for (int side = 0; side < SIDES; ++side) {
            const double need = r.needed[side];
            if (!r.measured || need > r.kept[side] || need < r.kept[side] - slack)
                r.kept[side] = need;
        }
        r.measured = true;
        r.kept_text_size = size;
        r.seen = false;
        r.text_size = 0.0f;
        for (double& n : r.needed) n = 0.0;
    }
}

void note_decoration(int id, const sketra::G_INK_BOX& box) {
    if (!box.any || !in_grid(id)) return;
    const G_SCREEN& s = sketra_inner_scale[id].screen;
    const double need[SIDES] = {s.x - static_cast<double>(box.left),
                                s.y - static_cast<double>(box.top),
                                static_cast<double>(box.right) - (s.x + s.width),
                                static_cast<double>(box.bottom) - (s.y + s.height)};
    Room& r = LAYOUT.rooms[id];
    for (int side = 0; side < SIDES; ++side)
        if (std::isfinite(need[side])) r.needed[side] = std::max(r.needed[side], need[side]);
    r.seen = true;
    r.text_size = std::max(r.text_size, g_current_text_size);
}

// ---------------------------------------------------------------- fitting

// The shortest decimal that a float holds as `v` (7 significant digits).
double float_decimal(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*g", FLOAT_DIGITS, v);
    return std::strtod(text, nullptr);
}

// Whether [lo, hi] lies so far from 0 for its span that its float
// rounding would show.
bool far_from_zero(double lo, double hi) {
    constexpr double DOUBLE_EXTENT_RATIO = 1000.0;
    return hi != lo &&
           std::max(std::fabs(lo), std::fabs(hi)) > DOUBLE_EXTENT_RATIO * std::fabs(hi - lo);
}

// One axis of a fit, in scale coordinates (decades on a log axis): the
// extent of points and lines [lo, hi] (when `points`) plus the margin,
// joined with the extent of filled regions [exact_lo, exact_hi] (when
// `exact`) as it is. False when nothing sensible comes out.
bool fit_limits(bool points, double lo, double hi, bool exact, double exact_lo, double exact_hi,
                double* out_lo, double* out_hi) {
    if (!points && !exact) return false;
    double fit_lo = 0.0, fit_hi = 0.0;
    if (points) {
        if (!std::isfinite(lo) || !std::isfinite(hi)) return false;
        // The extent comes from single-precision vertices: -0.1 arrives as
        // -0.100000001; the margin is taken from the value the data meant.
        // Far from 0 for its span it comes from the points' doubles instead
        // (sketra::take_data_extent), and is kept to the last digit.
        if (!far_from_zero(lo, hi)) {
            lo = float_decimal(lo);
            hi = float_decimal(hi);
        }
        if (lo == hi && !exact) {
            const double widening = lo != 0.0 ? std::fabs(lo) * FLAT_WIDENING : 1.0;
            lo -= widening;
            hi += widening;
        }
        const double margin = FIT_MARGIN * (hi - lo);
        fit_lo = lo - margin;
        fit_hi = hi + margin;
    }
    if (exact) {
        if (!std::isfinite(exact_lo) || !std::isfinite(exact_hi)) return false;
        if (!far_from_zero(exact_lo, exact_hi)) {
            exact_lo = float_decimal(exact_lo);
            exact_hi = float_decimal(exact_hi);
        }
        fit_lo = points ? std::min(fit_lo, exact_lo) : exact_lo;
        fit_hi = points ? std::max(fit_hi, exact_hi) : exact_hi;
        if (fit_lo == fit_hi) {
            const double widening = fit_lo != 0.0 ? std::fabs(fit_lo) * FLAT_WIDENING : 1.0;
            fit_lo -= widening;
            fit_hi += widening;
        }
    }
    *out_lo = fit_lo;
    *out_hi = fit_hi;
    return std::isfinite(*out_lo) && std::isfinite(*out_hi) && *out_hi > *out_lo;
}

// Every scale linked to `id` on `axis`, `id` included, in id order.
std::vector<int> linked_group(int id, int axis) {
    ensure_links();
    std::vector<int> group = {id};
    std::vector<bool> in(G_SCALE_COUNT, false);
    in[id] = true;
    for (size_t k = 0; k < group.size(); ++k) {
        const int m = group[k];
        for (int other = 0; other < G_SCALE_COUNT; ++other) {
            if (in[other]) continue;
            if (LAYOUT.follow[axis][m] == other || LAYOUT.follow[axis][other] == m) {
                in[other] = true;
                group.push_back(other);
            }
        }
    }
    std::sort(group.begin(), group.end());
    return group;
}

// The scale a group follows: the one that follows nobody, or (in a ring of
// links) the lowest id.
int group_root(const std::vector<int>& group, int axis) {
    for (int m : group)
        if (LAYOUT.follow[axis][m] == UNLINK) return m;
    return group.front();
}

// One axis of a range: its value at the low and high end of the rectangle.
void get_axis(const G_RANGE_2D& r, int axis, double* a, double* b) {
    *a = axis == 0 ? r.x_0 : r.y_0;
    *b = axis == 0 ? r.x_1 : r.y_1;
}
void set_axis(G_RANGE_2D& r, int axis, double a, double b) {
    (axis == 0 ? r.x_0 : r.y_0) = a;
    (axis == 0 ? r.x_1 : r.y_1) = b;
}

bool usable_2D(int id) {
    return g_scale_definition_count(id) != 0 && !sketra_inner_scale[id].is_3D;
}

bool involved(int id) { return LAYOUT.fitted[id] || LAYOUT.linked[id]; }

void note_links() {
    std::fill(std::begin(LAYOUT.linked), std::end(LAYOUT.linked), false);
    for (const auto& f : LAYOUT.follow)
        for (int m = 0; m < G_SCALE_COUNT; ++m)
            if (f[m] != UNLINK) LAYOUT.linked[m] = LAYOUT.linked[f[m]] = true;
}

void frame_end() {
    settle_rooms();
    lay_out_grid();
    for (int id = 0; id < G_SCALE_COUNT; ++id) {
        if (!LAYOUT.fitted[id]) continue;
        const sketra::G_DATA_EXTENT e = sketra::take_data_extent(id);
        const sketra::G_DATA_EXTENT x = sketra::take_exact_data_extent(id);
        if (e.any || x.any) {
            LAYOUT.fit_extent[id] = e;
            LAYOUT.fit_exact[id] = x;
        }
    }
    ensure_links();
    for (int id = 0; id < G_SCALE_COUNT; ++id) {
        if (!usable_2D(id) || !involved(id) || sketra::navigation_moved_2D(id)) continue;
        const G_RANGE_2D home = sketra::home_range_2D(id);
        if (!sketra::navigation_show_2D(id, home)) g_show_range_2D(id, home);
    }
}

}  // namespace

// ---------------------------------------------------------------- decorations

namespace sketra {

G_DECORATION::G_DECORATION() : id_(-1), outer_{}, extra_{} {
    if (!LAYOUT.grid.active || g_current_scale_ptr == nullptr || !in_grid(g_current_scale_id))
        return;
    id_ = g_current_scale_id;
    outer_ = open_ink_record();
}

G_DECORATION::~G_DECORATION() {
    if (id_ < 0) return;
    G_INK_BOX box = close_ink_record(outer_);
    if (extra_.any) add_ink(box, extra_.left, extra_.top, extra_.right, extra_.bottom);
    note_decoration(id_, box);
}

void G_DECORATION::add(float left, float top, float right, float bottom) {
    if (id_ >= 0) add_ink(extra_, left, top, right, bottom);
}

// ---------------------------------------------------------------- ranges

G_RANGE_2D home_range_2D(int id) {
    g_check_scale_id(id);
    G_RANGE_2D home = g_defined_range_2D(id);
    if (!involved(id)) return home;
    for (int axis = 0; axis < AXES; ++axis) {
        const std::vector<int> group = linked_group(id, axis);
        // Fitted members: all their data together.
        bool points = false, exact = false;
        double lo = 0.0, hi = 0.0, exact_lo = 0.0, exact_hi = 0.0;
        auto join = [axis](const sketra::G_DATA_EXTENT& e, bool& any, double& l, double& h) {
            if (!e.any) return;
            const double e_lo = axis == 0 ? e.x_min : e.y_min;
            const double e_hi = axis == 0 ? e.x_max : e.y_max;
            l = any ? std::min(l, e_lo) : e_lo;
            h = any ? std::max(h, e_hi) : e_hi;
            any = true;
        };
        for (int m : group) {
            if (!LAYOUT.fitted[m]) continue;
            join(LAYOUT.fit_extent[m], points, lo, hi);
            join(LAYOUT.fit_exact[m], exact, exact_lo, exact_hi);
        }
        double a, b;
        const int root = group_root(group, axis);
        get_axis(usable_2D(root) ? g_defined_range_2D(root) : home, axis, &a, &b);
        double fit_lo, fit_hi;
        if (fit_limits(points, lo, hi, exact, exact_lo, exact_hi, &fit_lo, &fit_hi)) {
            // The defined direction stays: a mirrored axis stays mirrored.
            double d_a, d_b;
            get_axis(home, axis, &d_a, &d_b);
            a = d_a <= d_b ? fit_lo : fit_hi;
            b = d_a <= d_b ? fit_hi : fit_lo;
        }
        set_axis(home, axis, a, b);
    }
    return home;
}

void follow_links_2D(int id, const G_RANGE_2D& range) {
    if (!LAYOUT.links_ready) return;
    for (int axis = 0; axis < AXES; ++axis) {
        double a, b;
        get_axis(range, axis, &a, &b);
        for (int m : linked_group(id, axis)) {
            if (m == id || !usable_2D(m)) continue;
            G_RANGE_2D shown = navigation_range_2D(m);
            set_axis(shown, axis, a, b);
            navigation_show_2D(m, shown);
        }
    }
}

std::string layout_fit_text(const char* text, double room) {
    if (text == nullptr) return std::string();
    std::string whole = text;
    if (g_current_scale_ptr == nullptr || !in_grid(g_current_scale_id) || whole.empty() ||
        g_text_measure("%s", text).width <= room)
        return whole;
    // The longest start of the text, cut between characters (UTF-8 lead
    // bytes), that fits with the ellipsis after it.
    std::vector<size_t> cuts;
    for (size_t i = 1; i < whole.size(); ++i)
        if ((static_cast<unsigned char>(whole[i]) & UTF8_CONTINUATION_MASK) !=
            UTF8_CONTINUATION_BITS)
            cuts.push_back(i);
    auto shortened = [&](size_t cut) {
        std::string s = whole.substr(0, cut);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s + ELLIPSIS;
    };
    std::string best = ELLIPSIS;
    size_t lo = 0, hi = cuts.size();  // cuts[0 .. lo) fit, cuts[hi ..) do not
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const std::string s = shortened(cuts[mid]);
        if (g_text_measure("%s", s.c_str()).width <= room) {
            best = s;
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return best;
}

void layout_reset() {
    for (int id = 0; id < G_SCALE_COUNT; ++id) {
        if (in_grid(id)) clear_screen_recipe(id);
        LAYOUT.rooms[id] = Room{};
        if (LAYOUT.fitted[id]) watch_data_extent(id, false);
        LAYOUT.fitted[id] = false;
        LAYOUT.fit_extent[id] = {};
        LAYOUT.fit_exact[id] = {};
    }
    LAYOUT.grid = Grid{};
    LAYOUT.links_ready = false;
    ensure_links();
    note_links();
}

}  // namespace sketra

// ---------------------------------------------------------------- public calls

void g_layout_grid(int first_id, int rows, int cols) {
    if (!valid_id(first_id) || rows < 1 || cols < 1 || rows > G_SCALE_COUNT ||
        cols > G_SCALE_COUNT || first_id + rows * cols > G_SCALE_COUNT) {
        g_message(MSG_BAD_GRID);
        return;
    }
    // A new grid replaces the old one, whose scales keep their rectangles.
    if (LAYOUT.grid.active)
        for (int id = LAYOUT.grid.first;
             id < LAYOUT.grid.first + LAYOUT.grid.rows * LAYOUT.grid.cols; ++id)
            sketra::clear_screen_recipe(id);
    LAYOUT.grid = {true, first_id, rows, cols};
    for (int id = first_id; id < first_id + rows * cols; ++id) LAYOUT.rooms[id] = Room{};
    register_hooks();
    lay_out_grid();
}

void g_fit_2D(int id) {
    if (!valid_id(id)) {
        g_message(MSG_BAD_FIT);
        return;
    }
    if (sketra_inner_scale[id].is_3D) {
        g_message_f(MSG_FIT_3D, id);
        return;
    }
    register_hooks();
    if (!LAYOUT.fitted[id]) {
        LAYOUT.fitted[id] = true;
        sketra::watch_data_extent(id, true);
        return;
    }
    // Already fitted: a range the program defined since is replaced by the
    // fitted one at once.
    if (usable_2D(id) && !sketra::navigation_moved_2D(id)) {
        const G_RANGE_2D home = sketra::home_range_2D(id);
        if (!sketra::navigation_show_2D(id, home)) g_show_range_2D(id, home);
    }
}

void g_link_axes(int id, int other, int axis) {
    if (!valid_id(id) || !valid_id(other) || id == other || axis < UNLINK || axis > BOTH_AXES) {
        g_message(MSG_BAD_LINK);
        return;
    }
    ensure_links();
    register_hooks();
    if (axis == UNLINK) {
        for (auto& f : LAYOUT.follow)
            if (f[other] == id) f[other] = UNLINK;
        note_links();
        return;
    }
    for (int a = 0; a < AXES; ++a)
        if (axis == a || axis == BOTH_AXES) LAYOUT.follow[a][other] = id;
    note_links();
    // The follower shows the leader's axis at once.
    if (usable_2D(id) && usable_2D(other))
        sketra::follow_links_2D(id, sketra::navigation_range_2D(id));
}
