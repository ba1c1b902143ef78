// g_legend: a framed legend box in a corner of the current scale.
//
// Owns the legend entries collected since the last g_legend: each a name
// with the line, marker or area attributes current when it was added; kept
// in one struct (G_LEGEND_STATE LEGEND) with how the box is being drawn.
// Offers g_legend_line, g_legend_marker, g_legend_area, sketra::legend_add
// (the plot items' entries: bars, error bars, stems) and g_legend, which
// draws the entries (a sample of each style and its name) in a white box
// framed in thin black, sized to its text, in one corner of the current
// scale's rectangle or, for G_LEGEND_BEST, where it covers the least of
// what the plot shows so far (read back through g_frame_stream), and then
// forgets them. A layer above the core: it
// measures and draws text with g_text, draws through the pen, g_marker_s
// and g_triangle_2D_s with a camera in window units, as g_axes does, and
// selects the current scale again (g_scale).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "sketra_internal.h"

namespace {

using Kind = sketra::G_LEGEND_STYLE;

struct Entry {
    Kind kind;
    std::string name;
    // The line of LINE, the outline of BAR, the upright line of ERROR_BAR
    // and STEM.
    G_COLOR line_color;
    float line_size;
    int32_t line_stipple;
    // The marker's colour (MARKER, STEM) or the area's (AREA, BAR).
    G_COLOR color = {0.0f, 0.0f, 0.0f, 0.0f};
    float size = 0.0f;      // marker size
    int32_t type = 0;       // marker type
    int32_t size_type = 0;  // marker size type
    // The marker's outline.
    float edge_width = 0.0f;
    G_COLOR edge_color = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Lengths in window units.
constexpr float MARGIN = 8.0f;   // rectangle edge to the box
constexpr float PADDING = 6.0f;  // box edge to its contents
constexpr float SAMPLE_WIDTH = 28.0f;
constexpr float ROW_GAP = 4.0f;
constexpr float AREA_SAMPLE_HEIGHT = 10.0f;
constexpr float CAP_SAMPLE_WIDTH = 8.0f;  // error bar sample's caps
constexpr G_COLOR BOX_COLOR = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr G_COLOR FRAME_COLOR = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float FRAME_WIDTH = 1.0f;
constexpr int32_t SPHERE_MARKER = 2;
constexpr int32_t DISC_MARKER = 1;
constexpr int32_t RADIUS_SIZE_TYPE = 1;

constexpr const char* MSG_NO_SCALE = "Call g_sel_scale before g_legend";
constexpr const char* MSG_BAD_CORNER = "g_legend: the corner is not one of G_LEGEND_CORNER";
// The last corner of G_LEGEND_CORNER: the best place, which follows the
// outside one.
constexpr int LAST_CORNER = G_LEGEND_BEST;
static_assert(G_LEGEND_OUTSIDE_RIGHT < LAST_CORNER, "a corner lies beyond the last one");
constexpr const char* MSG_WIDER_THAN_WINDOW =
    "g_legend: the legend is wider than the window; it is cut at the window's edge";

constexpr float WINDOW_EDGE = 4.0f;  // an outside legend's ink to the window's edge
// The best place: a pixel differing from the plot's own background by more
// than this in a channel is ink; places are tried this many steps apart
// across the room the box leaves.
constexpr int INK_TOLERANCE = 8;
constexpr int BEST_STEPS = 12;
constexpr int BACKGROUND_SAMPLE_STRIDE = 7;

// The module's mutable state.
struct G_LEGEND_STATE {
    std::vector<Entry> entries;  // added since the last g_legend
    bool in_scale = false;       // the box being drawn is in the scale's own coordinates
    // The place G_LEGEND_BEST chose: the box's top-left corner, window units.
    bool best_place = false;
    float best_x = 0.0f, best_y = 0.0f;
    std::vector<uint8_t> pixels;  // the plot as read for the choice
    std::vector<int> ink_sums;    // summed-area table of its ink
};
G_LEGEND_STATE LEGEND;

// Sets the line stipple through its type number when it is one of the
// library's patterns; otherwise (never, for entries made by this module)
// leaves it.
void set_line_stipple(int32_t stipple) {
    for (int i = 0; i < G_LINE_TYPE_COUNT; ++i)
        if (g_stipple_type[i] == stipple) {
            g_line_type(i);
            return;
        }
}

void set_marker(int32_t type, float size, int32_t size_type) {
    if (size_type == RADIUS_SIZE_TYPE) {
        g_marker_radius(size);
    } else {
        g_marker_size(size);
    }
    g_marker_type(type);
}

// In a 2D scale the box, lying inside the rectangle, is drawn in the
// scale's own coordinates (no camera change, which would make a one-pass GL
// render everything queued first); in a 3D scale through a window camera.
G_VECTOR at(float x, float y) {
    if (!LEGEND.in_scale) return {x, y, 0.0f};
    const G_SCALE& scale = *g_current_scale_ptr;
    const float* proj = scale.camera.proj;
    const float nx = (x - static_cast<float>(scale.screen.x)) / scale.screen.width * 2 - 1;
    const float ny = 1 - (y - static_cast<float>(scale.screen.y)) / scale.screen.height * 2;
    return {(nx - proj[12]) / proj[0], (ny - proj[13]) / proj[5], 0.0f};
}

void move_to(float x, float y) { g_move_s(at(x, y)); }
void plot_to(float x, float y) { g_plot_s(at(x, y)); }

void rectangle(float x0, float y0, float x1, float y1) {
    g_triangle_2D_s(0, 1, at(x0, y0), at(x1, y0), at(x1, y1));
    g_triangle_2D_s(0, 1, at(x0, y0), at(x1, y1), at(x0, y1));
}

void outline(float x0, float y0, float x1, float y1) {
    move_to(x0, y0);
    plot_to(x1, y0);
    plot_to(x1, y1);
    plot_to(x0, y1);
    plot_to(x0, y0);
}

// The sample's outline or upright line in the entry's line attributes.
void set_entry_line(const Entry& e) {
    g_line_color_s(e.line_color);
    g_line_width(e.line_size);
    set_line_stipple(e.line_stipple);
}

// The sample's marker at (x, y); a sphere, which needs a 3D scale, shows as
// a disc.
void marker_sample(const Entry& e, float x, float y) {
    g_marker_color_s(e.color);
    const bool sphere = e.type == SPHERE_MARKER && !g_current_scale_ptr->is_3D;
    set_marker(sphere ? DISC_MARKER : e.type, e.size, e.size_type);
    g_marker_edge(e.edge_width, e.edge_color.r, e.edge_color.g, e.edge_color.b, e.edge_color.a);
    g_marker_s(at(x, y));
}

// The colour most of the rectangle shows: the plot's own background.
uint32_t background_of(const std::vector<uint8_t>& pixels) {
    std::unordered_map<uint32_t, int> counts;
    uint32_t best = 0;
    int most = 0;
    for (size_t k = 0; k + 4 <= pixels.size(); k += 4 * BACKGROUND_SAMPLE_STRIDE) {
        uint32_t c;
        std::memcpy(&c, &pixels[k], sizeof c);
        const int n = ++counts[c];
        if (n > most) {
            most = n;
            best = c;
        }
    }
    return best;
}

// G_LEGEND_BEST: reads what the plot shows so far and puts the box where it
// covers the fewest ink pixels, trying the four corners first (top right,
// top left, bottom left, bottom right) and then places across the plot, so
// that a tie keeps the earlier. Returns the corner whose margins the place
// takes when one of the corners won, else notes the place in LEGEND.
int best_corner(const G_SCREEN& r, float width, float height) {
    const double f = g_screen_scale_factor;
    const int px0 = std::max(0, static_cast<int>(std::floor(r.x * f)));
    const int px1 = std::min(sketra_width, static_cast<int>(std::ceil((r.x + r.width) * f)));
    const int top = std::max(0, static_cast<int>(std::floor(r.y * f)));
    const int bottom = std::min(sketra_height, static_cast<int>(std::ceil((r.y + r.height) * f)));
    const int w = px1 - px0, h = bottom - top;
    const float free_x = static_cast<float>(r.width) - 2 * MARGIN - width;
    const float free_y = static_cast<float>(r.height) - 2 * MARGIN - height;
    if (w <= 0 || h <= 0 || free_x < 0.0f || free_y < 0.0f) return G_LEGEND_TOP_RIGHT;
    g_vertex_buffer_flush();
    sketra::read_screen(px0, sketra_height - bottom, w, h, LEGEND.pixels);
    const uint32_t background = background_of(LEGEND.pixels);
    uint8_t back[4];
    std::memcpy(back, &background, sizeof back);
    // Summed-area table of the ink, rows top-down, one extra row and column.
    std::vector<int>& sums = LEGEND.ink_sums;
    sums.assign(static_cast<size_t>(w + 1) * (h + 1), 0);
    for (int j = 0; j < h; ++j) {
        const uint8_t* row = &LEGEND.pixels[static_cast<size_t>(h - 1 - j) * w * 4];
        int run = 0;
        for (int i = 0; i < w; ++i) {
            const uint8_t* p = row + 4 * i;
            bool ink = false;
            for (int c = 0; c < 3; ++c) ink = ink || std::abs(p[c] - back[c]) > INK_TOLERANCE;
            run += ink ? 1 : 0;
            sums[static_cast<size_t>(j + 1) * (w + 1) + i + 1] =
                sums[static_cast<size_t>(j) * (w + 1) + i + 1] + run;
        }
    }
    auto ink_at = [&](float x, float y) {
        const int i0 = std::clamp(static_cast<int>(std::floor(x * f)) - px0, 0, w);
        const int i1 = std::clamp(static_cast<int>(std::ceil((x + width) * f)) - px0, 0, w);
        const int j0 = std::clamp(static_cast<int>(std::floor(y * f)) - top, 0, h);
        const int j1 = std::clamp(static_cast<int>(std::ceil((y + height) * f)) - top, 0, h);
        auto s = [&](int i, int j) { return sums[static_cast<size_t>(j) * (w + 1) + i]; };
        return s(i1, j1) - s(i0, j1) - s(i1, j0) + s(i0, j0);
    };
    const float left = static_cast<float>(r.x) + MARGIN, upper = static_cast<float>(r.y) + MARGIN;
    const struct {
        int corner;
        float x, y;
    } corners[] = {{G_LEGEND_TOP_RIGHT, left + free_x, upper},
                   {G_LEGEND_TOP_LEFT, left, upper},
                   {G_LEGEND_BOTTOM_LEFT, left, upper + free_y},
                   {G_LEGEND_BOTTOM_RIGHT, left + free_x, upper + free_y}};
    int best = G_LEGEND_TOP_RIGHT;
    int least = ink_at(corners[0].x, corners[0].y);
    for (const auto& c : corners) {
        const int ink = ink_at(c.x, c.y);
        if (ink < least) {
            least = ink;
            best = c.corner;
        }
    }
    for (int v = 0; v <= BEST_STEPS && least > 0; ++v)
        for (int u = 0; u <= BEST_STEPS && least > 0; ++u) {
            const float x = left + free_x * u / BEST_STEPS, y = upper + free_y * v / BEST_STEPS;
            const int ink = ink_at(x, y);
            if (ink < least) {
                least = ink;
                best = G_LEGEND_BEST;
                LEGEND.best_x = x;
                LEGEND.best_y = y;
            }
        }
    LEGEND.best_place = best == G_LEGEND_BEST;
    return best;
}

}  // namespace

namespace sketra {

void legend_add(G_LEGEND_STYLE style, const char* name) {
    Entry e = {style, name != nullptr ? name : "", g_current_line_color, g_current_line_size,
               g_current_line_stipple};
    if (style == Kind::MARKER || style == Kind::STEM) {
        e.color = g_current_marker_color;
        e.size = g_current_marker_size;
        e.type = g_current_marker_type;
        e.size_type = g_current_marker_size_type;
        e.edge_width = g_current_marker_edge_width;
        e.edge_color = g_current_marker_edge_color;
    } else if (style == Kind::AREA || style == Kind::BAR) {
        e.color = g_current_area_color;
    }
    LEGEND.entries.push_back(e);
}

}  // namespace sketra

void g_legend_line(const char* name) { sketra::legend_add(Kind::LINE, name); }

void g_legend_marker(const char* name) { sketra::legend_add(Kind::MARKER, name); }

void g_legend_area(const char* name) { sketra::legend_add(Kind::AREA, name); }

void g_legend(int corner) {
    if (corner < 0 || corner > LAST_CORNER) {
        g_message(MSG_BAD_CORNER);
        LEGEND.entries.clear();
        return;
    }
    const sketra::G_LABEL_MATH math;  // labels read $...$ as math
    if (g_current_scale_ptr == nullptr) {
        g_message(MSG_NO_SCALE);
        LEGEND.entries.clear();
        return;
    }
    if (LEGEND.entries.empty()) return;
    const G_VECTOR pen = sketra::current_position;
    const bool pen_lost = sketra::log_pen_lost;
    const float angle = g_current_text_angle;
    const G_COLOR line_color = g_current_line_color, marker_color = g_current_marker_color;
    const G_COLOR area_color = g_current_area_color;
    const float line_size = g_current_line_size, marker_size = g_current_marker_size;
    const int32_t stipple = g_current_line_stipple, marker_type = g_current_marker_type;
    const int32_t marker_size_type = g_current_marker_size_type;
    const float edge_width = g_current_marker_edge_width;
    const G_COLOR edge = g_current_marker_edge_color;
    g_text_angle(0.0f);

    // One row per entry, as high as the tallest name (or sample).
    const G_TEXT_EXTENT probe = g_text_measure("Mg");
    float row = probe.ascent + probe.descent;
    float text_width = 0.0f;
    for (const Entry& e : LEGEND.entries) {
        text_width = std::max(text_width, g_text_measure("%s", e.name.c_str()).width);
        if ((e.kind == Kind::MARKER || e.kind == Kind::STEM) && e.size_type != RADIUS_SIZE_TYPE)
            row = std::max(row, e.size);
    }
    const float width = PADDING + SAMPLE_WIDTH + PADDING + text_width + PADDING;
    const float height =
        2 * PADDING + LEGEND.entries.size() * row + (LEGEND.entries.size() - 1) * ROW_GAP;
    const G_SCREEN r = g_current_scale_ptr->screen;
    if (corner == G_LEGEND_BEST) corner = best_corner(r, width, height);
    const bool right = corner == G_LEGEND_TOP_RIGHT || corner == G_LEGEND_BOTTOM_RIGHT;
    const bool bottom = corner == G_LEGEND_BOTTOM_LEFT || corner == G_LEGEND_BOTTOM_RIGHT;
    const bool outside = corner == G_LEGEND_OUTSIDE_RIGHT;
    float x0 = right ? static_cast<float>(r.x + r.width) - MARGIN - width
                     : static_cast<float>(r.x) + MARGIN;
    float y0 = bottom ? static_cast<float>(r.y + r.height) - MARGIN - height
                      : static_cast<float>(r.y) + MARGIN;
    // Outside: right of the rectangle, level with its top, not clipped by it.
    if (outside) {
        x0 = static_cast<float>(r.x + r.width) + MARGIN;
        y0 = static_cast<float>(r.y);
        // Without a layout to make room it is moved left into the window.
        const float window_width = static_cast<float>(sketra::window_units_width());
        if (!sketra::has_screen_recipe(g_current_scale_id) &&
            x0 + width + WINDOW_EDGE > window_width) {
            if (width + 2 * WINDOW_EDGE > window_width) g_message(MSG_WIDER_THAN_WINDOW);
            x0 = std::max(WINDOW_EDGE, window_width - WINDOW_EDGE - width);
        }
    } else if (LEGEND.best_place) {
        x0 = LEGEND.best_x;
        y0 = LEGEND.best_y;
    }
    LEGEND.best_place = false;
    sketra::G_DECORATION decoration;  // what a layout leaves room for
    if (outside) decoration.add(x0, y0, x0 + width, y0 + height);
    sketra::pause_data_extent();  // the box and samples are not data to fit

    LEGEND.in_scale = !g_current_scale_ptr->is_3D && !outside;
    if (!LEGEND.in_scale) sketra::select_window_camera();
    g_area_color_s(BOX_COLOR);
    // NOTE: outside the rectangle a 2D scale's flush (at every line type
    // change) clears no depth, so samples drawn after one would lie behind
    // a fill drawn before it: an outside legend stands on the background.
    if (!outside) rectangle(x0, y0, x0 + width, y0 + height);
    g_line_color_s(FRAME_COLOR);
    g_line_width(FRAME_WIDTH);
    g_line_type(0);
    outline(x0, y0, x0 + width, y0 + height);
    for (size_t i = 0; i < LEGEND.entries.size(); ++i) {
        const Entry& e = LEGEND.entries[i];
        const float middle = y0 + PADDING + i * (row + ROW_GAP) + row / 2;
        const float left = x0 + PADDING;
        switch (e.kind) {
            case Kind::LINE:
                set_entry_line(e);
                move_to(left, middle);
                plot_to(left + SAMPLE_WIDTH, middle);
                break;
            case Kind::MARKER: marker_sample(e, left + SAMPLE_WIDTH / 2, middle); break;
            case Kind::AREA:
                g_area_color_s(e.color);
                rectangle(left, middle - AREA_SAMPLE_HEIGHT / 2, left + SAMPLE_WIDTH,
                          middle + AREA_SAMPLE_HEIGHT / 2);
                break;
            case Kind::BAR: {
                const float top = middle - AREA_SAMPLE_HEIGHT / 2;
                const float bottom = middle + AREA_SAMPLE_HEIGHT / 2;
                g_area_color_s(e.color);
                rectangle(left, top, left + SAMPLE_WIDTH, bottom);
                set_entry_line(e);
                outline(left, top, left + SAMPLE_WIDTH, bottom);
                break;
            }
            case Kind::ERROR_BAR: {
                const float x = left + SAMPLE_WIDTH / 2;
                const float top = middle - row / 2, bottom = middle + row / 2;
                set_entry_line(e);
                move_to(x, top);
                plot_to(x, bottom);
                move_to(x - CAP_SAMPLE_WIDTH / 2, top);
                plot_to(x + CAP_SAMPLE_WIDTH / 2, top);
                move_to(x - CAP_SAMPLE_WIDTH / 2, bottom);
                plot_to(x + CAP_SAMPLE_WIDTH / 2, bottom);
                break;
            }
            case Kind::STEM: {
                const float x = left + SAMPLE_WIDTH / 2;
                const float top = middle - row / 2 + e.size / 2;
                set_entry_line(e);
                move_to(x, middle + row / 2);
                plot_to(x, top);
                marker_sample(e, x, top);
                break;
            }
        }
    }
    if (!LEGEND.in_scale) g_vertex_buffer_flush();
    g_line_color_s(line_color);
    g_line_width(line_size);
    set_line_stipple(stipple);
    g_marker_color_s(marker_color);
    set_marker(marker_type, marker_size, marker_size_type);
    g_marker_edge(edge_width, edge.r, edge.g, edge.b, edge.a);
    g_area_color_s(area_color);
    if (!LEGEND.in_scale) g_current_scale_ptr->select();
    sketra::resume_data_extent();

    sketra::begin_text_batch();
    for (size_t i = 0; i < LEGEND.entries.size(); ++i) {
        const float middle = y0 + PADDING + i * (row + ROW_GAP) + row / 2;
        g_text_standard(x0 + 2 * PADDING + SAMPLE_WIDTH,
                        middle + (probe.ascent - probe.descent) / 2, "%s",
                        LEGEND.entries[i].name.c_str());
    }
    sketra::end_text_batch();
    LEGEND.entries.clear();
    sketra::current_position = pen;
    sketra::log_pen_lost = pen_lost;
    g_text_angle(angle);
}
