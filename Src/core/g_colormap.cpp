// g_colormap: colour maps as plain look-ups.
//
// Owns nothing but constant data: the eight 256-entry tables live in
// g_colormap_tables (written by scripts/colormap_tables). Offers g_colormap,
// the public look-up, and sketra::colormap_index / colormap_table, which the
// field images, surfaces and colour bars share so that a cell on the GPU and
// a call on the CPU pick the same entry. Calls only the message sink
// (g_message) and no GL.
//
// A value v between vmin and vmax picks entry floor(256 (v - vmin) / (vmax -
// vmin)), clamped to 0..255: vmin gives entry 0, vmax entry 255, values
// beyond either bound the end entry on their side; vmin > vmax runs the map
// backwards. A NaN value has no colour: (0, 0, 0, 0).
#include <cmath>

#include "sketra_internal.h"

namespace {

constexpr G_COLOR NO_COLOR = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr double ENTRY_SCALE = G_COLORMAP_ENTRIES;

const char* const MSG_BAD_MAP = "g_colormap: the map must be one of G_VIRIDIS .. G_GREY";
const char* const MSG_BAD_BOUNDS =
    "g_colormap: vmin and vmax must be finite and different; the map's middle colour is used";

}  // namespace

namespace sketra {

bool colormap_valid(int map) { return map >= 0 && map < G_COLORMAP_COUNT; }

bool colormap_bounds_valid(double vmin, double vmax) {
    return std::isfinite(vmin) && std::isfinite(vmax) && vmin != vmax;
}

const G_COLOR* colormap_table(int map) { return colormap_tables[map]; }

int colormap_index(double value, double vmin, double vmax) {
    if (std::isnan(value)) return -1;
    // An infinite value lies beyond the bound on its side (computed directly:
    // with a range that overflows to infinity the quotient would be NaN).
    if (std::isinf(value)) return (value > 0.0) == (vmax > vmin) ? G_COLORMAP_ENTRIES - 1 : 0;
    // Bounds near the ends of the double range can lie farther apart than a
    // double holds: then both distances are taken at half size (exact for
    // numbers that large), whose quotient is the same t.
    double offset = value - vmin, range = vmax - vmin;
    if (!std::isfinite(offset) || !std::isfinite(range)) {
        offset = value * 0.5 - vmin * 0.5;
        range = vmax * 0.5 - vmin * 0.5;
    }
    // Scaling by 256 is exact, so this is floor(256 t) of t = offset / range;
    // t is taken first so that the scaling cannot overflow.
    const double s = ENTRY_SCALE * (offset / range);
    if (!(s >= 1.0)) return 0;
    if (s >= G_COLORMAP_ENTRIES - 1) return G_COLORMAP_ENTRIES - 1;
    return static_cast<int>(s);
}

}  // namespace sketra

G_COLOR g_colormap(int map, double value, double vmin, double vmax) {
    // The common case in one test: a known map, finite bounds a finite
    // distance apart and a value between them (NaN and every bad bound fail
    // one of these comparisons and take the careful path below).
    const double range = vmax - vmin;
    const double s = ENTRY_SCALE * ((value - vmin) / range);
    if (static_cast<unsigned>(map) < static_cast<unsigned>(G_COLORMAP_COUNT) && s >= 0.0 &&
        s < ENTRY_SCALE && range - range == 0.0)
        return sketra::colormap_tables[map][static_cast<int>(s)];
    if (!sketra::colormap_valid(map)) {
        g_message(MSG_BAD_MAP);
        return NO_COLOR;
    }
    if (std::isnan(value)) return NO_COLOR;
    if (!sketra::colormap_bounds_valid(vmin, vmax)) {
        g_message(MSG_BAD_BOUNDS);
        return sketra::colormap_tables[map][G_COLORMAP_MIDDLE];
    }
    return sketra::colormap_tables[map][sketra::colormap_index(value, vmin, vmax)];
}
