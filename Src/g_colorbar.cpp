// g_colorbar: a colour map shown as a bar beside the plots.
//
// Keeps no state. Offers g_colorbar, drawn in window units: the bar's fill
// (one entry per step, through the field-image module), a frame and ticks
// through the pen in the current line colour, and tick labels and the
// optional label through the text module in the current text attributes.
// Calls g_colormap, g_image, g_scale (the window-unit camera, then the
// current scale again), g_move_plot and g_text. The tick values are the
// round numbers of g_ticks that lie on the bar.
#include <cmath>
#include <cstdio>

#include "sketra_internal.h"

namespace {

const char* const MSG_BAD_MAP =
    "g_colorbar: the map must be one of G_VIRIDIS .. G_GREY; nothing drawn";
const char* const MSG_BAD_RECTANGLE =
    "g_colorbar: the bar needs a finite position and a positive width and height; nothing drawn";
const char* const MSG_BAD_BOUNDS =
    "g_colorbar: vmin and vmax must be finite and different; nothing drawn";

constexpr int TICK_COUNT = 5;           // ticks asked of g_ticks
constexpr int MAX_TICKS = 16;           // room for what g_ticks returns
constexpr double TICK_LENGTH = 5.0;     // window units, outwards from the frame
constexpr double LABEL_GAP = 4.0;       // window units between a tick and its label
constexpr double CHAR_WIDTH = 0.55;     // rough label width per character, in text sizes
constexpr double BASELINE_DROP = 0.35;  // centres a label's digits on its tick, in text sizes
constexpr int LABEL_CHARS = 32;

void segment(double xa, double ya, double xb, double yb) {
    g_move_3D(xa, ya, 0.0);
    g_plot_3D(xb, yb, 0.0);
}

}  // namespace

void g_colorbar(int map, double vmin, double vmax, double x, double y, double width, double height,
                const char* label) {
    if (!sketra::colormap_valid(map)) {
        g_message(MSG_BAD_MAP);
        return;
    }
    if (!std::isfinite(x) || !std::isfinite(y) || !(width > 0.0) || !(height > 0.0) ||
        !std::isfinite(width) || !std::isfinite(height)) {
        g_message(MSG_BAD_RECTANGLE);
        return;
    }
    if (!sketra::colormap_bounds_valid(vmin, vmax)) {
        g_message(MSG_BAD_BOUNDS);
        return;
    }
    if (g_current_scale_ptr == nullptr) {
        g_fail_without_scale("g_colorbar");
    }
    const bool vertical = height > width;
    // The bar and its ticks; the labels add their own ink.
    sketra::G_DECORATION decoration;
    decoration.add(x, y, x + width + (vertical ? TICK_LENGTH : 0.0),
                   y + height + (vertical ? 0.0 : TICK_LENGTH));
    sketra::select_window_camera();

    // The fill: the middle value of every entry, entry 0 at the bottom or left.
    float steps[G_COLORMAP_ENTRIES];
    for (int k = 0; k < G_COLORMAP_ENTRIES; ++k)
        steps[k] = static_cast<float>(vmin + (vmax - vmin) * (k + 0.5) / G_COLORMAP_ENTRIES);
    const float z = g_take_2d_depth();
    if (vertical)
        sketra::image_draw_table(steps, 1, G_COLORMAP_ENTRIES, x, y + height, x + width, y,
                                 sketra::colormap_table(map), vmin, vmax, z);
    else
        sketra::image_draw_table(steps, G_COLORMAP_ENTRIES, 1, x, y + height, x + width, y,
                                 sketra::colormap_table(map), vmin, vmax, z);

    // Frame and ticks, on the right of a vertical bar, below a horizontal one.
    segment(x, y, x + width, y);
    segment(x + width, y, x + width, y + height);
    segment(x + width, y + height, x, y + height);
    segment(x, y + height, x, y);
    double found[MAX_TICKS];
    const int found_count = g_ticks(vmin, vmax, TICK_COUNT, found, MAX_TICKS);
    // g_ticks may reach a little past the range; only ticks on the bar stay.
    double ticks[MAX_TICKS], at[MAX_TICKS];
    int count = 0;
    for (int k = 0; k < found_count; ++k) {
        const double t = (found[k] - vmin) / (vmax - vmin);
        if (!(t >= 0.0 && t <= 1.0)) continue;
        ticks[count] = found[k];
        at[count] = vertical ? y + height * (1.0 - t) : x + width * t;
        if (vertical)
            segment(x + width, at[count], x + width + TICK_LENGTH, at[count]);
        else
            segment(at[count], y + height, at[count], y + height + TICK_LENGTH);
        ++count;
    }
    g_vertex_buffer_flush();

    const double size = g_current_text_size;
    for (int k = 0; k < count; ++k) {
        char text[LABEL_CHARS];
        const int length = std::snprintf(text, sizeof text, "%g", ticks[k]);
        const double w = CHAR_WIDTH * size * length;
        if (vertical)
            g_text_standard(x + width + TICK_LENGTH + LABEL_GAP, at[k] + BASELINE_DROP * size, "%s",
                            text);
        else
            g_text_standard(at[k] - 0.5 * w, y + height + TICK_LENGTH + LABEL_GAP + size, "%s",
                            text);
    }
    if (label != nullptr) {
        if (vertical)
            g_text_standard(x, y - 2.0 * LABEL_GAP - size, "%s", label);
        else
            g_text_standard(x, y + height + TICK_LENGTH + 2.0 * (LABEL_GAP + size), "%s", label);
    }
    g_current_scale_ptr->select();
}
