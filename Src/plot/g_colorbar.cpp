// g_colorbar: a colour map shown as a bar beside the plots.
//
// Keeps no state. Offers g_colorbar, drawn in window units, and
// g_colorbar_2D, the bar right of a 2D plot for the last colour-mapped item
// drawn in it this frame (g_colormap keeps its table and limits): the bar's fill
// (one entry per step, through the field-image module), a frame and ticks
// through the pen in the current line colour, and tick labels and the
// optional label through the text module in the current text colour and
// size; and sketra::colorbar_layout, where those texts go. Calls g_colormap,
// g_image, g_scale (the window-unit camera, then the current scale again),
// g_move_plot, g_text and g_axes (the common power of ten). The tick values
// are the round numbers of g_ticks that lie on the bar, labelled in one
// format as an axis is (g_tick_format); the label runs along the bar, and
// is kept inside the window.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sketra_internal.h"

namespace {

const char* const MSG_BAD_MAP =
    "g_colorbar: the map must be one of G_VIRIDIS .. G_GREY; nothing drawn";
const char* const MSG_BAD_RECTANGLE =
    "g_colorbar: the bar needs a finite position and a positive width and height; nothing drawn";
const char* const MSG_BAD_BOUNDS =
    "g_colorbar: vmin and vmax must be finite and different; nothing drawn";

const char* const MSG_BAD_ID_2D = "g_colorbar_2D: the id must lie within 0..127; nothing drawn";
const char* const MSG_NOT_2D = "g_colorbar_2D: scale %d is not a 2D scale; nothing drawn\n";
const char* const MSG_NOTHING_MAPPED =
    "g_colorbar_2D: nothing colour-mapped was drawn in scale %d this frame; nothing drawn\n";

// The bar g_colorbar_2D puts right of a plot, window units.
constexpr double COLORBAR_2D_GAP = 12.0;    // plot frame to bar
constexpr double COLORBAR_2D_WIDTH = 16.0;  // the bar itself
constexpr double COLORBAR_2D_EDGE = 4.0;    // ink to the window's edge

constexpr int TICK_COUNT = 5;        // ticks asked of g_ticks
constexpr int MAX_TICKS = 16;        // room for what g_ticks returns
constexpr double TICK_LENGTH = 5.0;  // window units, outwards from the frame
constexpr float LABEL_GAP = 4.0f;    // window units between a tick and its label
constexpr int LABEL_CHARS = 32;
constexpr float QUARTER_TURN = 90.0f;     // the label of an upright bar reads upwards
constexpr float LABEL_SPACING_EM = 0.5f;  // least room between tick labels, in ems

bool rectangle_valid(double x, double y, double width, double height) {
    return std::isfinite(x) && std::isfinite(y) && width > 0.0 && height > 0.0 &&
           std::isfinite(width) && std::isfinite(height);
}

// A text of the bar and where it goes: its pen and its ink's box.
struct Placed {
    std::string text;
    float pen_x, pen_y;
    sketra::G_LABEL_BOX box;
};

// The bar's ticks and texts: every text drawn unturned except the label of
// an upright bar, turned a quarter left.
struct Layout {
    bool vertical;
    std::vector<double> values;
    std::vector<double> at;  // window position of each tick along the bar
    std::vector<Placed> labels;
    bool has_power = false;
    int exponent = 0;
    Placed power;
    bool has_label = false;
    Placed label;
};

sketra::G_LABEL_BOX box_at(float pen_x, float pen_y, const G_TEXT_EXTENT& e) {
    return {pen_x, pen_y - e.ascent, pen_x + e.width, pen_y + e.descent};
}

// Moves `p` by the least amount that brings its box inside [0, w] x [0, h]
// (towards the top-left when it is larger than the window).
void keep_inside(Placed& p, float w, float h) {
    float dx = 0.0f, dy = 0.0f;
    if (p.box.right > w) dx = w - p.box.right;
    if (p.box.left + dx < 0.0f) dx = -p.box.left;
    if (p.box.bottom > h) dy = h - p.box.bottom;
    if (p.box.top + dy < 0.0f) dy = -p.box.top;
    p.pen_x += dx;
    p.pen_y += dy;
    p.box = {p.box.left + dx, p.box.top + dy, p.box.right + dx, p.box.bottom + dy};
}

// The ticks of about `count` values on the bar and their labels, placed
// beside it in one format with one baseline offset (from their tallest ink).
void place_ticks(Layout& l, double vmin, double vmax, double x, double y, double width,
                 double height, int count, float beside, G_TICK_FORMAT* format, float* ascent,
                 float* descent) {
    l.values.clear();
    l.at.clear();
    l.labels.clear();
    double found[MAX_TICKS];
    const int found_count = g_ticks(vmin, vmax, count, found, MAX_TICKS);
    // g_ticks may reach a little past the range; only ticks on the bar stay.
    // Bounds near the ends of the double range may lie farther apart than a
    // double holds: then the distances are taken at half size.
    const bool halved = !std::isfinite(vmax - vmin);
    const double range = halved ? vmax * 0.5 - vmin * 0.5 : vmax - vmin;
    for (int k = 0; k < found_count; ++k) {
        const double t = (halved ? found[k] * 0.5 - vmin * 0.5 : found[k] - vmin) / range;
        if (!(t >= 0.0 && t <= 1.0)) continue;
        l.values.push_back(found[k]);
        l.at.push_back(l.vertical ? y + height * (1.0 - t) : x + width * t);
    }
    *format = g_tick_format(l.values.data(), static_cast<int>(l.values.size()));
    std::vector<G_TEXT_EXTENT> extents;
    *ascent = *descent = 0.0f;
    for (double v : l.values) {
        char text[LABEL_CHARS];
        g_tick_label(v, *format, text, sizeof text);
        l.labels.push_back({text, 0.0f, 0.0f, {}});
        extents.push_back(g_text_measure("%s", text));
        *ascent = std::max(*ascent, extents.back().ascent);
        *descent = std::max(*descent, extents.back().descent);
    }
    for (size_t k = 0; k < l.labels.size(); ++k) {
        Placed& p = l.labels[k];
        const float at = static_cast<float>(l.at[k]);
        if (l.vertical) {
            p.pen_x = beside;
            p.pen_y = at + (*ascent - *descent) / 2;
        } else {
            p.pen_x = at - extents[k].width / 2;
            p.pen_y = beside + *ascent;
        }
        p.box = box_at(p.pen_x, p.pen_y, extents[k]);
    }
}

// True when two neighbouring tick labels come closer than `room` along the bar.
bool touching(const Layout& l, float room) {
    for (size_t k = 1; k < l.labels.size(); ++k) {
        const sketra::G_LABEL_BOX& a = l.labels[k - 1].box;
        const sketra::G_LABEL_BOX& b = l.labels[k].box;
        const bool apart = l.vertical
                               ? std::max(a.top, b.top) - std::min(a.bottom, b.bottom) >= room
                               : std::max(a.left, b.left) - std::min(a.right, b.right) >= room;
        if (!apart) return true;
    }
    return false;
}

// Lays the bar out in the current text size (unturned measures).
Layout make_layout(double vmin, double vmax, double x, double y, double width, double height,
                   const char* label) {
    Layout l;
    l.vertical = height > width;
    const float beside = static_cast<float>(l.vertical ? x + width : y + height) +
                         static_cast<float>(TICK_LENGTH) + LABEL_GAP;
    const float room = LABEL_SPACING_EM * std::max(g_text_measure("M").width, 1.0f);
    G_TICK_FORMAT format = {0, 0};
    float ascent = 0.0f, descent = 0.0f;
    // Fewer ticks are asked for while neighbouring labels would come closer
    // than half an em, as an axis does; labels that still would are left
    // out with their ticks, every other one first.
    for (int count = TICK_COUNT;; --count) {
        place_ticks(l, vmin, vmax, x, y, width, height, count, beside, &format, &ascent, &descent);
        if (count <= 2 || !touching(l, room)) break;
    }
    while (touching(l, room) && l.labels.size() > 2) {
        for (size_t k = l.labels.size() - 2; k >= 1 && k < l.labels.size(); k -= 2) {
            l.labels.erase(l.labels.begin() + static_cast<long>(k));
            l.values.erase(l.values.begin() + static_cast<long>(k));
            l.at.erase(l.at.begin() + static_cast<long>(k));
        }
    }
    if (touching(l, room) && l.labels.size() == 2) {
        l.labels.pop_back();
        l.values.pop_back();
        l.at.pop_back();
    }
    // How far the texts beside the bar reach from it (right of an upright
    // bar, below a lying one).
    float reach = beside - LABEL_GAP;
    for (const Placed& p : l.labels)
        reach = std::max(reach, l.vertical ? p.box.right : p.box.bottom);

    // The common power of ten: above the labels of an upright bar, right of
    // those of a lying one.
    if (format.exponent != 0 && !l.values.empty()) {
        l.has_power = true;
        l.exponent = format.exponent;
        const G_TEXT_EXTENT e = sketra::power_of_ten_extent(format.exponent);
        Placed& p = l.power;
        p.text = sketra::power_of_ten_text(format.exponent);
        if (l.vertical) {
            float top = static_cast<float>(y);
            for (const Placed& q : l.labels) top = std::min(top, q.box.top);
            p.pen_x = beside;
            p.pen_y = top - LABEL_GAP - e.descent;
        } else {
            float right = static_cast<float>(x + width);
            for (const Placed& q : l.labels) right = std::max(right, q.box.right);
            p.pen_x = right + LABEL_GAP;
            p.pen_y = beside + ascent;
        }
        p.box = box_at(p.pen_x, p.pen_y, e);
        reach = std::max(reach, l.vertical ? p.box.right : p.box.bottom);
    }

    // The label, beyond the tick labels and along the bar; on the other
    // side of the bar when it would leave the window there, and kept inside.
    // Beside a laid-out scale it stays beyond the tick labels, unmoved: the
    // layout (g_layout) makes room for it there by the next frame, where the
    // other side would put it between the bar and the plot.
    if (label != nullptr && label[0] != '\0') {
        l.has_label = true;
        const bool may_turn_over =
            g_current_scale_ptr == nullptr || !sketra::has_screen_recipe(g_current_scale_id);
        const G_TEXT_EXTENT e = g_text_measure("%s", label);
        const float win_w = static_cast<float>(sketra::window_units_width());
        const float win_h = static_cast<float>(sketra::window_units_height());
        Placed& p = l.label;
        p.text = label;
        if (l.vertical) {
            // Turned a quarter left, the ink spans x in [pen - ascent, pen +
            // descent] and y in [pen - width, pen].
            const float centre = static_cast<float>(y + height / 2);
            p.pen_x = reach + LABEL_GAP + e.ascent;
            if (may_turn_over && p.pen_x + e.descent > win_w)
                p.pen_x = static_cast<float>(x) - LABEL_GAP - e.descent;
            p.pen_y = centre + e.width / 2;
            p.box = {p.pen_x - e.ascent, p.pen_y - e.width, p.pen_x + e.descent, p.pen_y};
        } else {
            p.pen_x = static_cast<float>(x + width / 2) - e.width / 2;
            p.pen_y = reach + LABEL_GAP + e.ascent;
            if (may_turn_over && p.pen_y + e.descent > win_h)
                p.pen_y = static_cast<float>(y) - LABEL_GAP - e.descent;
            p.box = box_at(p.pen_x, p.pen_y, e);
        }
        // A layout reads where the label wants to be (its ink may leave the
        // window for a frame) and makes room for it.
        if (may_turn_over) keep_inside(p, win_w, win_h);
    }
    return l;
}

void segment(double xa, double ya, double xb, double yb) {
    g_move_3D(xa, ya, 0.0);
    g_plot_3D(xb, yb, 0.0);
}

// The bar through `table`; the arguments have been checked.
void draw_bar(const G_COLOR* table, double vmin, double vmax, double x, double y, double width,
              double height, const char* label) {
    const sketra::G_LABEL_MATH math;  // labels read $...$ as math
    const float angle = g_current_text_angle;
    g_text_angle(0.0f);
    const Layout layout = make_layout(vmin, vmax, x, y, width, height, label);
    const bool vertical = layout.vertical;
    // The bar and its ticks; the labels add their own ink.
    sketra::G_DECORATION decoration;
    decoration.add(x, y, x + width + (vertical ? TICK_LENGTH : 0.0),
                   y + height + (vertical ? 0.0 : TICK_LENGTH));
    sketra::select_window_camera();

    // The fill: the middle of every entry, entry 0 at the bottom or left,
    // as fractions of the bar (bounds beyond the float range have no float
    // values to give).
    float steps[G_COLORMAP_ENTRIES];
    for (int k = 0; k < G_COLORMAP_ENTRIES; ++k)
        steps[k] = static_cast<float>((k + 0.5) / G_COLORMAP_ENTRIES);
    const float z = g_take_2d_depth();
    if (vertical)
        sketra::image_draw_table(steps, 1, G_COLORMAP_ENTRIES, x, y + height, x + width, y, table,
                                 0.0, 1.0, z);
    else
        sketra::image_draw_table(steps, G_COLORMAP_ENTRIES, 1, x, y + height, x + width, y, table,
                                 0.0, 1.0, z);

    // Frame and ticks, on the right of a vertical bar, below a horizontal one.
    segment(x, y, x + width, y);
    segment(x + width, y, x + width, y + height);
    segment(x + width, y + height, x, y + height);
    segment(x, y + height, x, y);
    for (double at : layout.at) {
        if (vertical)
            segment(x + width, at, x + width + TICK_LENGTH, at);
        else
            segment(at, y + height, at, y + height + TICK_LENGTH);
    }
    g_vertex_buffer_flush();

    sketra::begin_text_batch();
    for (const Placed& p : layout.labels) g_text_standard(p.pen_x, p.pen_y, "%s", p.text.c_str());
    if (layout.has_power)
        sketra::draw_power_of_ten(layout.exponent, layout.power.pen_x, layout.power.pen_y);
    if (layout.has_label) {
        if (vertical) g_text_angle(QUARTER_TURN);
        g_text_standard(layout.label.pen_x, layout.label.pen_y, "%s", label);
    }
    sketra::end_text_batch();
    g_text_angle(angle);
}

// How far right of x = `x` the ink of an upright bar there reaches.
double bar_reach(double vmin, double vmax, double x, double y, double height, const char* label) {
    const Layout l = make_layout(vmin, vmax, x, y, COLORBAR_2D_WIDTH, height, label);
    double right = x + COLORBAR_2D_WIDTH + TICK_LENGTH;
    for (const Placed& p : l.labels) right = std::max(right, static_cast<double>(p.box.right));
    if (l.has_power) right = std::max(right, static_cast<double>(l.power.box.right));
    if (l.has_label) right = std::max(right, static_cast<double>(l.label.box.right));
    return right - x;
}

}  // namespace

void g_colorbar(int map, double vmin, double vmax, double x, double y, double width, double height,
                const char* label) {
    if (!sketra::colormap_valid(map)) {
        g_message(MSG_BAD_MAP);
        return;
    }
    if (!rectangle_valid(x, y, width, height)) {
        g_message(MSG_BAD_RECTANGLE);
        return;
    }
    // NaN limits: those of the last colour-mapped item of the current scale.
    sketra::G_COLOUR_MAPPING last;
    if (sketra::colormap_limits_from_data(vmin, vmax) && g_current_scale_ptr != nullptr &&
        sketra::last_colour_mapping(g_current_scale_id, last)) {
        vmin = last.vmin;
        vmax = last.vmax;
    }
    if (!sketra::colormap_bounds_valid(vmin, vmax)) {
        g_message(MSG_BAD_BOUNDS);
        return;
    }
    if (g_current_scale_ptr == nullptr) {
        g_fail_without_scale("g_colorbar");
    }
    draw_bar(sketra::colormap_table(map), vmin, vmax, x, y, width, height, label);
}

void g_colorbar_2D(int id, const char* label) {
    if (id < 0 || id >= G_SCALE_COUNT) {
        g_message(MSG_BAD_ID_2D);
        return;
    }
    if (g_scale_definition_count(id) == 0 || sketra_inner_scale[id].is_3D) {
        g_message_f(MSG_NOT_2D, id);
        return;
    }
    sketra::G_COLOUR_MAPPING last;
    if (!sketra::last_colour_mapping(id, last)) {
        g_message_f(MSG_NOTHING_MAPPED, id);
        return;
    }
    if (!sketra::colormap_bounds_valid(last.vmin, last.vmax)) {
        g_message(MSG_BAD_BOUNDS);
        return;
    }
    const int previous = g_current_scale_ptr != nullptr ? g_current_scale_id : -1;
    if (previous != id) g_sel_scale(id);
    const G_SCREEN& s = sketra_inner_scale[id].screen;
    double x = s.x + s.width + COLORBAR_2D_GAP;
    // Without a layout the bar and its labels stay inside the window,
    // closer to the plot (over its edge at worst) when the window ends first.
    if (!sketra::has_screen_recipe(id)) {
        const double reach = bar_reach(last.vmin, last.vmax, x, s.y, s.height, label);
        const double over = x + reach + COLORBAR_2D_EDGE - sketra::window_units_width();
        if (over > 0.0) x = std::max(0.0, x - over);
    }
    draw_bar(last.table, last.vmin, last.vmax, x, s.y, COLORBAR_2D_WIDTH, s.height, label);
    if (previous >= 0 && previous != id) g_sel_scale(previous);
}

namespace sketra {

bool colorbar_layout(double vmin, double vmax, double x, double y, double width, double height,
                     const char* label, G_COLORBAR_LAYOUT& out) {
    const sketra::G_LABEL_MATH math;  // labels read $...$ as math
    out = {};
    if (!rectangle_valid(x, y, width, height) || !colormap_bounds_valid(vmin, vmax)) return false;
    const Layout l = make_layout(vmin, vmax, x, y, width, height, label);
    out.vertical = l.vertical;
    out.values = l.values;
    for (double at : l.at) out.ticks.push_back(static_cast<float>(at));
    for (const Placed& p : l.labels) {
        out.boxes.push_back(p.box);
        out.texts.push_back(p.text);
    }
    if (l.has_power) {
        out.boxes.push_back(l.power.box);
        out.texts.push_back(l.power.text);
    }
    if (l.has_label) {
        out.boxes.push_back(l.label.box);
        out.texts.push_back(l.label.text);
    }
    return true;
}

}  // namespace sketra
