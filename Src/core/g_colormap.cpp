// g_colormap: colour maps as plain look-ups.
//
// Owns the constant tables (the eight 256-entry maps live in
// g_colormap_tables, written by scripts/colormap_tables) and, per scale, the
// last colour mapping drawn in the frame (G_COLORMAP_STATE COLORMAP), which
// colour bars show. Offers g_colormap, the public look-up, and
// sketra::colormap_index / colormap_table, which the field images, surfaces
// and colour bars share so that a cell on the GPU and a call on the CPU pick
// the same entry, and the colour limits taken from the data (NaN limits).
// Calls only the message sink (g_message) and no GL.
//
// A value v between vmin and vmax picks entry floor(256 (v - vmin) / (vmax -
// vmin)), clamped to 0..255: vmin gives entry 0, vmax entry 255, values
// beyond either bound the end entry on their side; vmin > vmax runs the map
// backwards. A NaN value has no colour: (0, 0, 0, 0).
#include <algorithm>
#include <cmath>
#include <vector>

#include "sketra_internal.h"

namespace {

constexpr G_COLOR NO_COLOR = {0.0f, 0.0f, 0.0f, 0.0f};
constexpr double ENTRY_SCALE = G_COLORMAP_ENTRIES;

const char* const MSG_BAD_MAP = "g_colormap: the map must be one of G_VIRIDIS .. G_GREY";
const char* const MSG_BAD_BOUNDS =
    "g_colormap: vmin and vmax must be finite and different; the map's middle colour is used";

// Limits taken from data of a single value reach this far on each side.
constexpr double FLAT_LIMITS_HALF_WIDTH = 0.5;

// One scale's last colour mapping.
struct Mapping {
    int64_t frame = -1;  // g_frame_number when noted; -1: never
    std::vector<G_COLOR> table;
    double vmin = 0.0, vmax = 1.0;
};

struct G_COLORMAP_STATE {
    Mapping last[G_SCALE_COUNT];
};

G_COLORMAP_STATE COLORMAP;

template <typename T>
void data_limits(const T* values, size_t n, double& vmin, double& vmax) {
    if (!sketra::colormap_limits_from_data(vmin, vmax)) return;
    bool any = false;
    double lo = 0.0, hi = 1.0;
    for (size_t k = 0; values != nullptr && k < n; ++k) {
        const double v = values[k];
        if (!std::isfinite(v)) continue;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    }
    if (any && lo == hi) {
        lo -= FLAT_LIMITS_HALF_WIDTH;
        hi += FLAT_LIMITS_HALF_WIDTH;
    }
    vmin = lo;
    vmax = hi;
}

}  // namespace

namespace sketra {

bool colormap_limits_from_data(double vmin, double vmax) {
    return std::isnan(vmin) && std::isnan(vmax);
}

void colormap_data_limits(const float* values, size_t n, double& vmin, double& vmax) {
    data_limits(values, n, vmin, vmax);
}

void colormap_data_limits(const double* values, size_t n, double& vmin, double& vmax) {
    data_limits(values, n, vmin, vmax);
}

void note_colour_mapping(const G_COLOR* table, double vmin, double vmax) {
    if (g_current_scale_ptr == nullptr || table == nullptr) return;
    Mapping& m = COLORMAP.last[g_current_scale_id];
    m.frame = g_frame_number;
    m.table.assign(table, table + G_COLORMAP_ENTRIES);
    m.vmin = vmin;
    m.vmax = vmax;
}

bool last_colour_mapping(int id, G_COLOUR_MAPPING& out) {
    if (id < 0 || id >= G_SCALE_COUNT) return false;
    const Mapping& m = COLORMAP.last[id];
    if (m.frame != g_frame_number) return false;
    out = {m.table.data(), m.vmin, m.vmax};
    return true;
}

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
