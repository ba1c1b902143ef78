// g_axes: axes, grids and titles drawn around a scale's rectangle.
//
// Keeps, per 2D scale and axis, whether it holds times and the ticks a
// program chose (G_AXES_STATE AXES). Offers g_axes_2D (frame, major and
// minor ticks, tick labels, axis labels), g_grid_2D, g_title, g_axes_3D,
// g_time_axes and g_axis_ticks, and
// to tests the 2D layout behind them (sketra::axes_2D_layout). A layer above
// the core: it chooses ticks with g_ticks and labels with g_tick_format
// (g_ticks), measures and draws text with g_text, and draws lines through
// the pen (g_move_plot) with a camera in window units, as g_boundary does;
// afterwards it selects the current scale again (g_scale).
//
// Under the hood: a 2D axis asks g_ticks for about one tick per
// AXIS_X_TICK_SPACING (upright: AXIS_Y_TICK_SPACING) window units, measures
// the labels, and asks for one tick fewer while two neighbouring labels
// would come closer than half an em; labels that still collide (two ticks asked for) are
// thinned. A log axis puts its ticks at whole decades (every n-th when
// labels crowd) with minor ticks at 2..9, labelled 10^k.
//
// Sections: constants, label text, 2D layout, drawing, public calls, 3D.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sketra_internal.h"

namespace {

// ---------------------------------------------------------------- constants

// Lengths in window units.
constexpr float TICK_LENGTH = 6.0f;
constexpr float MINOR_TICK_LENGTH = 3.0f;
constexpr float TICK_LABEL_GAP = 4.0f;    // tick end to its label
constexpr float AXIS_LABEL_GAP = 6.0f;    // tick labels to the axis label
constexpr float TITLE_GAP = 8.0f;         // rectangle to the title's ink
constexpr float LABEL_SPACING_EM = 0.5f;  // least room between labels, in ems
// An axis this long (window units, along the axis) shows at least three,
// or four, labelled major ticks when their labels fit.
constexpr float THREE_LABELS_FROM = 150.0f;
constexpr float FOUR_LABELS_FROM = 300.0f;
// Labelling every n-th major tick is tried up to this n.
constexpr int MAX_LABEL_STRIDE = 5;
constexpr int MAX_AXIS_TICKS = 64;
// A superscript: its size and how far its baseline is raised, as fractions
// of the base text's size and ascent.
constexpr float SUPERSCRIPT_SIZE = 0.7f;
constexpr float SUPERSCRIPT_RAISE = 0.55f;
// Bounds recovered from a scale's float matrix are rounded to this many
// significant digits beyond the range's own, so that 9.9999996 reads 10.
constexpr int BOUND_DIGITS = 5;
constexpr int MAX_BOUND_DIGITS = 17;
// Ticks farther than this fraction of the range outside it are not drawn.
constexpr double RANGE_TOLERANCE = 1e-5;
constexpr int LABEL_SIZE = 32;
constexpr int NICE_MINOR_COUNT = 8;  // minor ticks 2..9 of a decade
// Labels of an axis whose values lie this many spans or more from 0 show
// their difference from a round offset, written once at the axis' end.
constexpr double OFFSET_FROM = 1e4;
constexpr int OFFSET_DIGITS = 16;
constexpr double MAX_DECADE = 300.0;

constexpr const char* MSG_NO_2D_SCALE = "Call g_sel_scale with a 2D scale before g_axes_2D";
constexpr const char* MSG_NO_2D_GRID = "Call g_sel_scale with a 2D scale before g_grid_2D";
constexpr const char* MSG_NO_TITLE_SCALE = "Call g_sel_scale before g_title";
constexpr const char* MSG_NO_3D_SCALE = "Call g_sel_scale with a 3D scale before g_axes_3D";
constexpr const char* MSG_BAD_ID = "no 2D scale has this id";
constexpr const char* MSG_BAD_AXIS = "the axis is neither 0 (x) nor 1 (y)";
constexpr const char* MSG_NEGATIVE = "n is negative";
constexpr const char* MSG_NULL = "the values are null";
constexpr const char* MSG_NOT_FINITE = "a value is not finite";
constexpr const char* TIMES_TEN =
    "\xC3\x97"
    "10";  // "x10" with the multiplication sign

// ---------------------------------------------------------------- state

// The ticks a program chose for one axis.
struct G_CHOSEN_TICKS {
    bool on = false;
    std::vector<double> values;
    std::vector<std::string> labels;
    std::vector<bool> labelled;  // false: the value is formatted
};

struct G_AXES_STATE {
    bool time[G_SCALE_COUNT][2] = {};
    G_CHOSEN_TICKS chosen[G_SCALE_COUNT][2];
};
G_AXES_STATE AXES;

// One line naming the call when `id` is no 2D scale's slot.
bool check_id_2D(const char* call, int id) {
    if (id < 0 || id >= G_SCALE_COUNT || sketra_inner_scale[id].is_3D) {
        g_message_f("%s: %s\n", call, MSG_BAD_ID);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- label text

// A label: base text and an optional superscript (a power of ten).
struct LabelText {
    char base[LABEL_SIZE];
    char power[LABEL_SIZE];  // empty for none
};

struct Extent {
    float width, ascent, descent;
};

Extent measure_label(const LabelText& t) {
    const G_TEXT_EXTENT b = g_text_measure("%s", t.base);
    Extent e = {b.width, b.ascent, b.descent};
    if (t.power[0] != '\0') {
        const float size = g_current_text_size;
        const G_TEXT_EXTENT digits = g_text_measure("10");
        g_text_size(size * SUPERSCRIPT_SIZE);
        const G_TEXT_EXTENT p = g_text_measure("%s", t.power);
        g_text_size(size);
        e.width += p.width;
        e.ascent = std::max(e.ascent, digits.ascent * SUPERSCRIPT_RAISE + p.ascent);
    }
    return e;
}

// Draws a label with its pen at (x, y) (window units), unturned.
void draw_label(const LabelText& t, float x, float y) {
    g_text_standard(x, y, "%s", t.base);
    if (t.power[0] == '\0') return;
    const float size = g_current_text_size;
    const float width = g_text_measure("%s", t.base).width;
    const float raise = g_text_measure("10").ascent * SUPERSCRIPT_RAISE;
    g_text_size(size * SUPERSCRIPT_SIZE);
    g_text_standard(x + width, y - raise, "%s", t.power);
    g_text_size(size);
}

void set_label(LabelText& t, const char* base, int power, bool with_power) {
    std::snprintf(t.base, sizeof t.base, "%s", base);
    if (with_power) {
        std::snprintf(t.power, sizeof t.power, "%d", power);
        sketra::use_minus_sign(t.power, sizeof t.power);
    } else {
        t.power[0] = '\0';
    }
}

// The common power of ten of an axis' labels: "x10" and the exponent.
LabelText power_label(int exponent) {
    LabelText t;
    set_label(t, TIMES_TEN, exponent, true);
    return t;
}

// A label as the layouts write it: the superscript after a '^'.
std::string layout_text(const LabelText& t) {
    return t.power[0] != '\0' ? std::string(t.base) + "^" + t.power : std::string(t.base);
}

// ---------------------------------------------------------------- 2D layout

struct Label {
    LabelText text;
    float x, y;  // pen
    sketra::G_LABEL_BOX box;
    bool shown;
};

struct Axis {
    bool vertical;
    bool log;
    bool right;                    // an upright axis at the rectangle's right (a twin's)
    bool time;                     // the values are UTC times
    const G_CHOSEN_TICKS* chosen;  // the program's ticks, or null
    double v0, v1;                 // scale values at the rectangle's start and end
    float start, along;            // window position of v0, and of v1 minus it
    std::vector<double> major, minor;
    std::vector<Label> labels;
    bool has_power;
    Label power;  // the common power of ten, when has_power

    float position(double v) const {
        return start + static_cast<float>((v - v0) / (v1 - v0)) * along;
    }
};

struct Layout {
    G_SCREEN rect;
    Axis x, y;
    float em;
};

double round_bound(double v, double range) {
    const double size = std::max(std::fabs(v), range);
    int digits = BOUND_DIGITS + static_cast<int>(std::ceil(std::log10(size / range)));
    digits = std::min(std::max(digits, BOUND_DIGITS), MAX_BOUND_DIGITS);
    char text[48];
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    return std::strtod(text, nullptr);
}

bool inside(double v, double lo, double hi) {
    const double tolerance = (hi - lo) * RANGE_TOLERANCE;
    return v >= lo - tolerance && v <= hi + tolerance;
}

// Minor ticks between (and beyond) linear majors: 4 or 5 parts of a step
// whose leading digit is 1, 2, 2.5, 4 or 5; 3 parts of a 3.
void linear_minor(Axis& a, double lo, double hi) {
    a.minor.clear();
    if (a.major.size() < 2) return;
    const double step = a.major[1] - a.major[0];
    const double lead = step / std::pow(10.0, std::floor(std::log10(step)));
    const int parts = std::fabs(lead - 3.0) < 1e-6                                     ? 3
                      : (std::fabs(lead - 2.0) < 1e-6 || std::fabs(lead - 4.0) < 1e-6) ? 4
                                                                                       : 5;
    const double minor_step = step / parts;
    const double first = a.major.front() - step;
    for (int i = 0; i <= (static_cast<int>(a.major.size()) + 1) * parts; ++i) {
        if (i % parts == 0) continue;
        const double v = first + i * minor_step;
        if (inside(v, lo, hi)) a.minor.push_back(v);
    }
}

// The program's ticks inside the range, with its labels or formatted values.
void choose_given_ticks(Axis& a, double lo, double hi) {
    const G_CHOSEN_TICKS& c = *a.chosen;
    std::vector<double> shown;
    std::vector<size_t> index;
    for (size_t i = 0; i < c.values.size(); ++i) {
        const double value = c.values[i];
        if (a.log && !(value > 0.0)) continue;
        const double v = a.log ? std::log10(value) : value;
        if (!inside(v, lo, hi)) continue;
        a.major.push_back(v);
        shown.push_back(value);
        index.push_back(i);
    }
    const G_TICK_FORMAT format = g_tick_format(shown.data(), static_cast<int>(shown.size()));
    bool formatted_power = false;
    for (size_t k = 0; k < shown.size(); ++k) {
        Label label = {};
        if (c.labelled[index[k]]) {
            std::snprintf(label.text.base, sizeof label.text.base, "%s",
                          c.labels[index[k]].c_str());
        } else {
            g_tick_label(shown[k], format, label.text.base, LABEL_SIZE);
            formatted_power = formatted_power || format.exponent != 0;
        }
        label.shown = true;
        a.labels.push_back(label);
    }
    if (formatted_power) {
        a.has_power = true;
        a.power = {};
        a.power.text = power_label(format.exponent);
        a.power.shown = true;
    }
}

// Calendar ticks of a time axis, with what the labels share at the end.
void choose_time_ticks(Axis& a, double lo, double hi, int count) {
    double values[MAX_AXIS_TICKS];
    const int n = g_time_ticks(lo, hi, count, values, MAX_AXIS_TICKS);
    std::vector<std::string> texts;
    std::string offset;
    sketra::time_labels(values, n, texts, offset);
    for (int i = 0; i < n; ++i) {
        a.major.push_back(values[i]);
        Label label = {};
        std::snprintf(label.text.base, sizeof label.text.base, "%s", texts[i].c_str());
        label.shown = true;
        a.labels.push_back(label);
    }
    if (!offset.empty()) {
        a.has_power = true;
        a.power = {};
        std::snprintf(a.power.text.base, sizeof a.power.text.base, "%s", offset.c_str());
        a.power.shown = true;
    }
}

// Labels far from 0 for their span ("+1.7x10^9" once, then 2, 4, 6): the
// ticks' differences from a round offset below the range, when these show
// without a power of ten of their own. False when no offset is needed.
bool choose_offset(Axis& a, double lo, double hi, const std::vector<double>& shown) {
    const double span = hi - lo;
    if (!(std::max(std::fabs(lo), std::fabs(hi)) >= OFFSET_FROM * span) || !(span > 0.0))
        return false;
    const double unit = std::pow(10.0, std::ceil(std::log10(span)) + 1);
    const double offset = std::floor(lo / unit) * unit;
    if (!std::isfinite(offset) || offset == 0.0) return false;
    std::vector<double> differences;
    for (double v : shown) differences.push_back(v - offset);
    const G_TICK_FORMAT format =
        g_tick_format(differences.data(), static_cast<int>(differences.size()));
    if (format.exponent != 0) return false;
    for (double d : differences) {
        Label label = {};
        g_tick_label(d, format, label.text.base, LABEL_SIZE);
        label.shown = true;
        a.labels.push_back(label);
    }
    // The offset as sign, mantissa and power of ten, with the digits it has.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(offset))));
    char mantissa[LABEL_SIZE - 8];  // room left for the sign and "x10"
    std::snprintf(mantissa, sizeof mantissa, "%.*g", OFFSET_DIGITS,
                  std::fabs(offset) / std::pow(10.0, exponent));
    char base[LABEL_SIZE];
    std::snprintf(base, sizeof base, "%s%s%s", offset < 0 ? "-" : "+", mantissa,
                  exponent != 0 ? TIMES_TEN : "");
    sketra::use_minus_sign(base, sizeof base);
    a.has_power = true;
    a.power = {};
    set_label(a.power.text, base, exponent, exponent != 0);
    a.power.shown = true;
    return true;
}

// Chooses the majors, minors and label texts of an axis for about `count`
// ticks (linear) or a label every `count`-th decade (log).
void choose_ticks(Axis& a, int count) {
    const double lo = std::min(a.v0, a.v1), hi = std::max(a.v0, a.v1);
    a.major.clear();
    a.minor.clear();
    a.labels.clear();
    a.has_power = false;
    std::vector<bool> labelled;
    if (a.chosen != nullptr) {
        choose_given_ticks(a, lo, hi);
        return;
    }
    if (a.time && !a.log) {
        choose_time_ticks(a, lo, hi, count);
        return;
    }
    // Decades beyond the doubles' exponent range have no ticks.
    // (A linear axis may reach beyond any int: its decades are not counted.)
    const bool decades_fit = std::fabs(lo) < MAX_DECADE && std::fabs(hi) < MAX_DECADE;
    if (a.log && !decades_fit) return;
    const int first_decade = decades_fit ? static_cast<int>(std::ceil(lo - RANGE_TOLERANCE)) : 0;
    const int last_decade = decades_fit ? static_cast<int>(std::floor(hi + RANGE_TOLERANCE)) : 0;
    if (a.log && last_decade - first_decade >= 1 && last_decade - first_decade < 400) {
        const int decades = last_decade - first_decade;
        const int stride = std::max(1, (decades + count - 1) / std::max(count - 1, 1));
        for (int k = static_cast<int>(std::floor(lo)); k <= last_decade; ++k) {
            if (k >= first_decade) {
                a.major.push_back(k);
                labelled.push_back((k - first_decade) % stride == 0);
            }
            for (int m = 2; m <= NICE_MINOR_COUNT + 1 && stride == 1; ++m) {
                const double v = k + std::log10(static_cast<double>(m));
                if (inside(v, lo, hi)) a.minor.push_back(v);
            }
        }
        for (size_t i = 0; i < a.major.size(); ++i) {
            Label label = {};
            set_label(label.text, "10", static_cast<int>(a.major[i]), true);
            label.shown = labelled[i];
            a.labels.push_back(label);
        }
        return;
    }
    double values[MAX_AXIS_TICKS];
    double data_lo = lo, data_hi = hi;
    if (a.log) {
        data_lo = std::pow(10.0, lo);
        data_hi = std::pow(10.0, hi);
    }
    const int n = g_ticks(data_lo, data_hi, count, values, MAX_AXIS_TICKS);
    std::vector<double> shown;
    for (int i = 0; i < n; ++i) {
        if (a.log && !(values[i] > 0.0)) continue;
        const double v = a.log ? std::log10(values[i]) : values[i];
        if (!inside(v, lo, hi)) continue;
        a.major.push_back(v);
        shown.push_back(values[i]);
    }
    if (!a.log) linear_minor(a, lo, hi);
    if (!a.log && !shown.empty() && choose_offset(a, lo, hi, shown)) return;
    const G_TICK_FORMAT format = g_tick_format(shown.data(), static_cast<int>(shown.size()));
    for (double v : shown) {
        Label label = {};
        g_tick_label(v, format, label.text.base, LABEL_SIZE);
        label.shown = true;
        a.labels.push_back(label);
    }
    if (format.exponent != 0 && !shown.empty()) {
        a.has_power = true;
        a.power = {};
        a.power.text = power_label(format.exponent);
        a.power.shown = true;
    }
}

// Places the labels of an axis beside the rectangle: below it (x) or to its
// left (y). All labels of an axis share one ascent and descent.
void place_labels(Axis& a, const G_SCREEN& r) {
    float ascent = 0.0f, descent = 0.0f;
    std::vector<Extent> extents;
    for (const Label& l : a.labels) {
        extents.push_back(measure_label(l.text));
        ascent = std::max(ascent, extents.back().ascent);
        descent = std::max(descent, extents.back().descent);
    }
    const float bottom = static_cast<float>(r.y + r.height);
    const float left = static_cast<float>(r.x);
    for (size_t i = 0; i < a.labels.size(); ++i) {
        Label& l = a.labels[i];
        const float p = a.position(a.major[i]);
        const float w = extents[i].width;
        if (!a.vertical) {
            const float top = bottom + TICK_LENGTH + TICK_LABEL_GAP;
            l.x = p - w / 2;
            l.y = top + ascent;
            l.box = {l.x, top, l.x + w, top + ascent + descent};
        } else if (a.right) {
            const float start = static_cast<float>(r.x + r.width) + TICK_LENGTH + TICK_LABEL_GAP;
            l.x = start;
            l.y = p + (ascent - descent) / 2;
            l.box = {start, p - (ascent + descent) / 2, start + w, p + (ascent + descent) / 2};
        } else {
            const float right = left - TICK_LENGTH - TICK_LABEL_GAP;
            l.x = right - w;
            l.y = p + (ascent - descent) / 2;
            l.box = {l.x, p - (ascent + descent) / 2, right, p + (ascent + descent) / 2};
        }
    }
}

bool overlap(const sketra::G_LABEL_BOX& a, const sketra::G_LABEL_BOX& b, float room) {
    return a.left < b.right + room && b.left < a.right + room && a.top < b.bottom + room &&
           b.top < a.bottom + room;
}

// True when two shown labels of the axis come closer than `room`.
bool crowded(const Axis& a, float room) {
    const Label* previous = nullptr;
    std::vector<const Label*> shown;
    for (const Label& l : a.labels)
        if (l.shown) shown.push_back(&l);
    std::sort(shown.begin(), shown.end(), [&](const Label* p, const Label* q) {
        return a.vertical ? p->box.top < q->box.top : p->box.left < q->box.left;
    });
    for (const Label* l : shown) {
        if (previous != nullptr && overlap(previous->box, l->box, room)) return true;
        previous = l;
    }
    return false;
}

// Hides labels that collide with the one kept before them.
void thin(Axis& a, float room) {
    std::vector<Label*> shown;
    for (Label& l : a.labels)
        if (l.shown) shown.push_back(&l);
    std::sort(shown.begin(), shown.end(), [&](const Label* p, const Label* q) {
        return a.vertical ? p->box.top < q->box.top : p->box.left < q->box.left;
    });
    const Label* kept = nullptr;
    for (Label* l : shown) {
        if (kept != nullptr && overlap(kept->box, l->box, room)) {
            l->shown = false;
        } else {
            kept = l;
        }
    }
}

// The least number of labelled major ticks for an axis `length` long.
int least_labelled(float length) {
    return length >= FOUR_LABELS_FROM    ? 4
           : length >= THREE_LABELS_FROM ? 3
                                         : sketra::AXIS_MIN_TICKS;
}

int labelled(const Axis& a) {
    return static_cast<int>(
        std::count_if(a.labels.begin(), a.labels.end(), [](const Label& l) { return l.shown; }));
}

void layout_axis(Axis& a, const G_SCREEN& r, float room) {
    const float size = a.vertical ? static_cast<float>(r.height) : static_cast<float>(r.width);
    int count = sketra::axis_tick_count(size, a.vertical);
    // Ticks may lie outside the range (the labelling covers the data with
    // ticks beyond its ends): ask for more until enough are labelled inside,
    // or, where no count gives that many (a log axis over a few decades),
    // until two are.
    const int least = least_labelled(size);
    int two_labelled = -1;
    for (choose_ticks(a, count);; choose_ticks(a, ++count)) {
        if (two_labelled < 0 && labelled(a) >= sketra::AXIS_MIN_TICKS) two_labelled = count;
        if (labelled(a) >= least || count >= 2 * sketra::AXIS_MAX_TARGET_TICKS) break;
    }
    const int enough = labelled(a) >= least ? count : -1;
    if (enough < 0 && two_labelled >= 0) {
        count = two_labelled;
        choose_ticks(a, count);
    }
    place_labels(a, r);
    while (crowded(a, room) && count > sketra::AXIS_MIN_TICKS) {
        choose_ticks(a, count - 1);
        if (a.major.size() < 2) break;
        --count;
        place_labels(a, r);
    }
    choose_ticks(a, count);
    place_labels(a, r);
    thin(a, room);
    if (labelled(a) >= least || enough < 0 || a.log) return;
    // No labelling of fewer ticks fits `least` labels: the ticks of the
    // first one that had them stay, and every n-th of them is labelled
    // (multiples of n steps, so that the labels are as round as the ticks),
    // else as many as thinning leaves.
    Axis dense = a;
    choose_ticks(dense, enough);
    place_labels(dense, r);
    if (dense.major.size() < 2) return;
    const double step = dense.major[1] - dense.major[0];
    for (int n = 2; n <= MAX_LABEL_STRIDE; ++n) {
        for (size_t i = 0; i < dense.labels.size(); ++i)
            dense.labels[i].shown = std::llround(dense.major[i] / step) % n == 0;
        if (labelled(dense) >= least && !crowded(dense, room)) {
            a = dense;
            return;
        }
    }
    for (Label& l : dense.labels) l.shown = true;
    thin(dense, room);
    if (labelled(dense) >= least) a = dense;
}

bool make_layout(Layout& out) {
    const G_SCALE* scale = g_current_scale_ptr;
    if (scale == nullptr || scale->is_3D) return false;
    const G_SCREEN r = scale->screen;
    out.rect = r;
    const float* proj = scale->camera.proj;
    const float em = g_text_measure("M").width;
    out.em = em;
    const float room = LABEL_SPACING_EM * std::max(em, 1.0f);
    Axis& x = out.x;
    Axis& y = out.y;
    x.vertical = false;
    y.vertical = true;
    x.log = g_log_axis(g_current_scale_id, 0) != 0;
    y.log = g_log_axis(g_current_scale_id, 1) != 0;
    const int id = g_current_scale_id;
    x.time = AXES.time[id][0];
    y.time = AXES.time[id][1];
    x.chosen = AXES.chosen[id][0].on ? &AXES.chosen[id][0] : nullptr;
    y.chosen = AXES.chosen[id][1].on ? &AXES.chosen[id][1] : nullptr;
    // A twin shows only its y axis, on the right; the x axis is its first's.
    const bool twin = sketra::twin_of(id) >= 0;
    x.right = false;
    y.right = twin;
    // Clip x = proj[0] v + proj[12]: the rectangle's edges are at -1 and 1.
    // The matrix holds the scale's units; the axes show its values.
    const sketra::G_SCALE_UNITS& units = sketra::scale_units(g_current_scale_id);
    x.v0 = units.x_value((-1.0 - proj[12]) / proj[0]);
    x.v1 = units.x_value((1.0 - proj[12]) / proj[0]);
    y.v0 = units.y_value((-1.0 - proj[13]) / proj[5]);
    y.v1 = units.y_value((1.0 - proj[13]) / proj[5]);
    const double xr = std::fabs(x.v1 - x.v0), yr = std::fabs(y.v1 - y.v0);
    if (!(xr > 0.0) || !(yr > 0.0) || !std::isfinite(xr) || !std::isfinite(yr)) return false;
    x.v0 = round_bound(x.v0, xr);
    x.v1 = round_bound(x.v1, xr);
    y.v0 = round_bound(y.v0, yr);
    y.v1 = round_bound(y.v1, yr);
    x.start = static_cast<float>(r.x);
    x.along = static_cast<float>(r.width);
    y.start = static_cast<float>(r.y + r.height);
    y.along = -static_cast<float>(r.height);
    layout_axis(x, r, room);
    layout_axis(y, r, room);
    if (twin) {
        x.major.clear();
        x.minor.clear();
        x.labels.clear();
        x.has_power = false;
    }

    // The bottom y label may reach down to the x labels' row near the
    // corner: the y label gives way.
    for (Label& l : y.labels)
        for (const Label& k : x.labels)
            if (l.shown && k.shown && overlap(l.box, k.box, 0.0f)) l.shown = false;

    // Common powers of ten: right of the x labels, above the y labels.
    float x_right = static_cast<float>(r.x + r.width);
    float x_row_top = static_cast<float>(r.y + r.height) + TICK_LENGTH + TICK_LABEL_GAP;
    for (const Label& l : x.labels)
        if (l.shown) x_right = std::max(x_right, l.box.right);
    if (x.has_power) {
        const Extent e = measure_label(x.power.text);
        const float ascent = x.labels.empty() ? e.ascent : x.labels[0].y - x_row_top;
        x.power.x = x_right + room;
        x.power.y = x_row_top + ascent;
        x.power.box = {x.power.x, x.power.y - e.ascent, x.power.x + e.width, x.power.y + e.descent};
    }
    if (y.has_power) {
        const Extent e = measure_label(y.power.text);
        float top = static_cast<float>(r.y);
        for (const Label& l : y.labels)
            if (l.shown) top = std::min(top, l.box.top);
        y.power.x = y.right ? static_cast<float>(r.x + r.width) + TICK_LENGTH + TICK_LABEL_GAP
                            : static_cast<float>(r.x) - TICK_LENGTH - TICK_LABEL_GAP - e.width;
        y.power.y = top - room - e.descent;
        y.power.box = {y.power.x, y.power.y - e.ascent, y.power.x + e.width, y.power.y + e.descent};
    }
    return true;
}

// ---------------------------------------------------------------- drawing

void segment_in_scale(double x0, double y0, double x1, double y1) {
    sketra::to_current_units(x0, y0);
    sketra::to_current_units(x1, y1);
    g_move_3D(x0, y0, 0.0);
    g_plot_3D(x1, y1, 0.0);
}

void segment(float x0, float y0, float x1, float y1) {
    g_move_3D(x0, y0, 0.0);
    g_plot_3D(x1, y1, 0.0);
}

// What a layer call changes of the pen and text state, put back afterwards.
struct SavedState {
    G_VECTOR pen = sketra::current_position;
    bool pen_lost = sketra::log_pen_lost;
    float angle = g_current_text_angle;
    float size = g_current_text_size;
    ~SavedState() {
        sketra::current_position = pen;
        sketra::log_pen_lost = pen_lost;
        g_current_text_angle = angle;
        g_current_text_size = size;
    }
};

void draw_ticks(const Axis& a, const G_SCREEN& r) {
    const float bottom = static_cast<float>(r.y + r.height);
    const float left = static_cast<float>(r.x);
    const float right = static_cast<float>(r.x + r.width);
    auto tick = [&](double v, float length) {
        const float p = a.position(v);
        if (a.vertical && a.right) {
            segment(right, p, right + length, p);
        } else if (a.vertical) {
            segment(left, p, left - length, p);
        } else {
            segment(p, bottom, p, bottom + length);
        }
    };
    for (double v : a.major) tick(v, TICK_LENGTH);
    for (double v : a.minor) tick(v, MINOR_TICK_LENGTH);
}

// Grid lines lie inside the rectangle, so they are drawn in the scale's own
// coordinates (the other axis' bounds at the ends): no camera change, which
// would make a one-pass GL render everything queued first.
void draw_grid(const Axis& a, const Axis& other, bool minor) {
    auto line = [&](double v) {
        if (a.vertical) {
            segment_in_scale(other.v0, v, other.v1, v);
        } else {
            segment_in_scale(v, other.v0, v, other.v1);
        }
    };
    for (double v : a.major) line(v);
    if (minor)
        for (double v : a.minor) line(v);
}

void draw_axis_labels(const Axis& a) {
    for (const Label& l : a.labels)
        if (l.shown) draw_label(l.text, l.x, l.y);
    if (a.has_power) draw_label(a.power.text, a.power.x, a.power.y);
}

// Where the axis labels go: x centred below the x labels, y turned a
// quarter left of the y labels. Fills the boxes; false for empty labels.
struct AxisTitles {
    bool has_x, has_y;
    float x_pen[2], y_pen[2];
    sketra::G_LABEL_BOX x_box, y_box;
};

AxisTitles place_axis_titles(const Layout& layout, const char* x_label, const char* y_label) {
    AxisTitles t = {};
    const G_SCREEN& r = layout.rect;
    float below = static_cast<float>(r.y + r.height) + TICK_LENGTH;
    for (const Label& l : layout.x.labels)
        if (l.shown) below = std::max(below, l.box.bottom);
    if (layout.x.has_power) below = std::max(below, layout.x.power.box.bottom);
    float left = static_cast<float>(r.x) - TICK_LENGTH;
    for (const Label& l : layout.y.labels)
        if (l.shown) left = std::min(left, l.box.left);
    if (x_label != nullptr && x_label[0] != '\0') {
        const G_TEXT_EXTENT e = g_text_measure("%s", x_label);
        const float top = below + AXIS_LABEL_GAP;
        t.has_x = true;
        t.x_pen[0] = static_cast<float>(r.x) + static_cast<float>(r.width) / 2 - e.width / 2;
        t.x_pen[1] = top + e.ascent;
        t.x_box = {t.x_pen[0], top, t.x_pen[0] + e.width, top + e.ascent + e.descent};
    }
    if (y_label != nullptr && y_label[0] != '\0' && layout.y.right) {
        // Beyond the labels on the right, turned a quarter left as well.
        float beyond = static_cast<float>(r.x + r.width) + TICK_LENGTH;
        for (const Label& l : layout.y.labels)
            if (l.shown) beyond = std::max(beyond, l.box.right);
        const G_TEXT_EXTENT e = g_text_measure("%s", y_label);
        const float start = beyond + AXIS_LABEL_GAP;
        const float centre = static_cast<float>(r.y) + static_cast<float>(r.height) / 2;
        t.has_y = true;
        t.y_pen[0] = start + e.ascent;
        t.y_pen[1] = centre + e.width / 2;
        t.y_box = {start, t.y_pen[1] - e.width, start + e.ascent + e.descent, t.y_pen[1]};
    } else if (y_label != nullptr && y_label[0] != '\0') {
        const G_TEXT_EXTENT e = g_text_measure("%s", y_label);
        const float right = left - AXIS_LABEL_GAP;
        const float centre = static_cast<float>(r.y) + static_cast<float>(r.height) / 2;
        t.has_y = true;
        // Turned a quarter left, the ink spans x in [pen - ascent, pen +
        // descent] and y in [pen - width, pen].
        t.y_pen[0] = right - e.descent;
        t.y_pen[1] = centre + e.width / 2;
        t.y_box = {right - e.descent - e.ascent, t.y_pen[1] - e.width, right, t.y_pen[1]};
    }
    return t;
}

}  // namespace

// ---------------------------------------------------------------- for tests and layers

namespace sketra {

bool axes_2D_layout(const char* x_label, const char* y_label, G_AXES_LAYOUT& out) {
    const sketra::G_LABEL_MATH math;  // labels read $...$ as math
    out = {};
    Layout layout;
    if (!make_layout(layout)) return false;
    for (const Axis* a : {&layout.x, &layout.y}) {
        std::vector<float>& ticks = a->vertical ? out.y_ticks : out.x_ticks;
        std::vector<double>& values = a->vertical ? out.y_values : out.x_values;
        for (double v : a->major) {
            ticks.push_back(a->position(v));
            values.push_back(v);
        }
        for (const Label& l : a->labels)
            if (l.shown) {
                out.boxes.push_back(l.box);
                out.texts.push_back(layout_text(l.text));
            }
        if (a->has_power) {
            out.boxes.push_back(a->power.box);
            out.texts.push_back(layout_text(a->power.text));
        }
    }
    const AxisTitles t = place_axis_titles(layout, x_label, y_label);
    if (t.has_x) {
        out.boxes.push_back(t.x_box);
        out.texts.push_back(x_label);
    }
    if (t.has_y) {
        out.boxes.push_back(t.y_box);
        out.texts.push_back(y_label);
    }
    return true;
}

std::string power_of_ten_text(int exponent) { return layout_text(power_label(exponent)); }

G_TEXT_EXTENT power_of_ten_extent(int exponent) {
    const Extent e = measure_label(power_label(exponent));
    return {e.width, e.ascent, e.descent};
}

void draw_power_of_ten(int exponent, float x, float y) { draw_label(power_label(exponent), x, y); }

}  // namespace sketra

// ---------------------------------------------------------------- public calls

void g_axes_2D(const char* x_label, const char* y_label) {
    const sketra::G_LABEL_MATH math;  // labels read $...$ as math
    sketra::G_DECORATION decoration;  // what a layout leaves room for
    SavedState saved;
    g_text_angle(0.0f);
    Layout layout;
    if (!make_layout(layout)) {
        g_message(MSG_NO_2D_SCALE);
        return;
    }
    const G_SCREEN& r = layout.rect;
    sketra::select_window_camera();
    const float x0 = static_cast<float>(r.x), x1 = static_cast<float>(r.x + r.width);
    const float y0 = static_cast<float>(r.y), y1 = static_cast<float>(r.y + r.height);
    g_move_3D(x0, y0, 0.0);
    g_plot_3D(x1, y0, 0.0);
    g_plot_3D(x1, y1, 0.0);
    g_plot_3D(x0, y1, 0.0);
    g_plot_3D(x0, y0, 0.0);
    draw_ticks(layout.x, r);
    draw_ticks(layout.y, r);
    g_vertex_buffer_flush();
    g_current_scale_ptr->select();

    sketra::begin_text_batch();
    draw_axis_labels(layout.x);
    draw_axis_labels(layout.y);
    // In a layout a label longer than its plot is shortened, not given room.
    const std::string x_fit = sketra::layout_fit_text(x_label, r.width);
    const std::string y_fit = sketra::layout_fit_text(y_label, r.height);
    const AxisTitles t = place_axis_titles(layout, x_fit.c_str(), y_fit.c_str());
    if (t.has_x) g_text_standard(t.x_pen[0], t.x_pen[1], "%s", x_fit.c_str());
    if (t.has_y) {
        g_text_angle(90.0f);
        g_text_standard(t.y_pen[0], t.y_pen[1], "%s", y_fit.c_str());
    }
    sketra::end_text_batch();
}

void g_twin_2D(int id, int twin) {
    static constexpr const char* CALL = "g_twin_2D";
    if (!check_id_2D(CALL, id) || !check_id_2D(CALL, twin)) return;
    if (id == twin || sketra::twin_of(id) >= 0) {
        g_message_f("%s: %s\n", CALL, "the twin must be another scale that twins none");
        return;
    }
    sketra::set_twin(id, twin);
    // The twin shows id's x range now and follows it from now on.
    const G_RANGE_2D shown_x = sketra::shown_range_2D(id);
    G_RANGE_2D range = sketra::shown_range_2D(twin);
    range.x_0 = shown_x.x_0;
    range.x_1 = shown_x.x_1;
    g_show_range_2D(twin, range);
    g_link_axes(id, twin, 0);
}

void g_time_axes(int id, int time_x, int time_y) {
    if (!check_id_2D("g_time_axes", id)) return;
    AXES.time[id][0] = time_x != 0;
    AXES.time[id][1] = time_y != 0;
}

void g_axis_ticks(int id, int axis, const double* values, const char* const* labels, int n) {
    static constexpr const char* CALL = "g_axis_ticks";
    if (!check_id_2D(CALL, id)) return;
    const char* problem = axis != 0 && axis != 1       ? MSG_BAD_AXIS
                          : n < 0                      ? MSG_NEGATIVE
                          : n > 0 && values == nullptr ? MSG_NULL
                                                       : nullptr;
    for (int i = 0; problem == nullptr && i < n; ++i)
        if (!std::isfinite(values[i])) problem = MSG_NOT_FINITE;
    if (problem != nullptr) {
        g_message_f("%s: %s\n", CALL, problem);
        return;
    }
    G_CHOSEN_TICKS& c = AXES.chosen[id][axis];
    c = {};
    c.on = n > 0;
    for (int i = 0; i < n; ++i) {
        const bool labelled = labels != nullptr && labels[i] != nullptr;
        c.values.push_back(values[i]);
        c.labels.push_back(labelled ? labels[i] : "");
        c.labelled.push_back(labelled);
    }
}

void g_grid_2D(int minor) {
    SavedState saved;
    g_text_angle(0.0f);
    Layout layout;
    if (!make_layout(layout)) {
        g_message(MSG_NO_2D_GRID);
        return;
    }
    sketra::pause_data_extent();  // grid lines are not data to fit
    draw_grid(layout.x, layout.y, minor != 0);
    draw_grid(layout.y, layout.x, minor != 0);
    sketra::resume_data_extent();
}

void g_title(const char* format, ...) {
    const sketra::G_LABEL_MATH math;  // labels read $...$ as math
    if (g_current_scale_ptr == nullptr) {
        g_message(MSG_NO_TITLE_SCALE);
        return;
    }
    sketra::G_DECORATION decoration;
    SavedState saved;
    g_text_angle(0.0f);
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const G_SCREEN& r = g_current_scale_ptr->screen;
    const G_TEXT_EXTENT e = g_text_measure("%s", text);
    g_text_standard(static_cast<float>(r.x) + static_cast<float>(r.width) / 2 - e.width / 2,
                    static_cast<float>(r.y) - TITLE_GAP - e.descent, "%s", text);
}

// ---------------------------------------------------------------- 3D

namespace {

constexpr float TICK_SPACING_3D = 80.0f;  // window units of edge per tick
constexpr int MAX_TARGET_TICKS_3D = 8;

struct Point2 {
    float x, y;
    bool in_front;  // in front of the eye
};

// A data point's window position through the current 3D camera.
Point2 project(const G_SCALE& scale, const double p[3]) {
    const float q[4] = {static_cast<float>(p[0]), static_cast<float>(p[1]),
                        static_cast<float>(p[2]), 1.0f};
    float e[4], c[4];
    for (int i = 0; i < 4; ++i)
        e[i] = scale.camera.view[i] * q[0] + scale.camera.view[4 + i] * q[1] +
               scale.camera.view[8 + i] * q[2] + scale.camera.view[12 + i] * q[3];
    for (int i = 0; i < 4; ++i)
        c[i] = scale.camera.proj[i] * e[0] + scale.camera.proj[4 + i] * e[1] +
               scale.camera.proj[8 + i] * e[2] + scale.camera.proj[12 + i] * e[3];
    const G_SCREEN& r = scale.screen;
    if (!(c[3] > 0.0f)) return {0.0f, 0.0f, false};
    return {static_cast<float>(r.x) + static_cast<float>(r.width) * (c[0] / c[3] + 1.0f) * 0.5f,
            static_cast<float>(r.y) + static_cast<float>(r.height) * (1.0f - c[1] / c[3]) * 0.5f,
            true};
}

struct Box3 {
    double lo[3], hi[3];
    // The corner with side[i] (0: data_min, 1: data_max) on axis i.
    void corner(const int side[3], double out[3]) const {
        for (int i = 0; i < 3; ++i) out[i] = side[i] != 0 ? hi[i] : lo[i];
    }
};

// A face (axis a at side s) is seen from outside when its corners, taken
// counterclockwise about its outward normal, turn counterclockwise on the
// screen (y up); a mirrored scale turns them the other way.
bool face_visible(const G_SCALE& scale, const Box3& box, int a, int s) {
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    const int order[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    float area = 0.0f;
    Point2 q[4];
    for (int i = 0; i < 4; ++i) {
        int side[3];
        side[a] = s;
        // The outward normal -e_a reverses the turn: walk the square backwards.
        const int k = s != 0 ? i : 3 - i;
        side[b] = order[k][0];
        side[c] = order[k][1];
        double p[3];
        box.corner(side, p);
        q[i] = project(scale, p);
    }
    for (int i = 0; i < 4; ++i) {
        const Point2& p = q[i];
        const Point2& n = q[(i + 1) % 4];
        area += p.x * (-n.y) - n.x * (-p.y);
    }
    return (scale.is_mirrored ? -area : area) > 0.0f;
}

struct Edge3 {
    int axis;
    int side[3];               // sides of the two other axes (the axis' own is unused)
    Point2 from, to, outward;  // window ends and the unit outward direction
};

// Chooses, for axis a, the edge that carries its ticks: among the edges
// between a seen and a hidden face (all four when none is), the lowest on
// the screen for x and y, the leftmost for z.
Edge3 choose_edge(const G_SCALE& scale, const Box3& box, int a, bool visible[3][2], Point2 centre) {
    const int b = a == 0 ? 1 : 0, c = a == 2 ? 1 : 2;
    Edge3 best = {};
    bool found = false;
    float best_key = 0.0f;
    for (int pass = 0; pass < 2 && !found; ++pass) {
        for (int sb = 0; sb < 2; ++sb)
            for (int sc = 0; sc < 2; ++sc) {
                const bool silhouette = visible[b][sb] != visible[c][sc];
                if (pass == 0 && !silhouette) continue;
                Edge3 e = {};
                e.axis = a;
                e.side[b] = sb;
                e.side[c] = sc;
                e.side[a] = 0;
                double p[3];
                box.corner(e.side, p);
                e.from = project(scale, p);
                e.side[a] = 1;
                box.corner(e.side, p);
                e.to = project(scale, p);
                const float mx = (e.from.x + e.to.x) / 2, my = (e.from.y + e.to.y) / 2;
                const float key = a == 2 ? -mx : my;
                if (!found || key > best_key + 1e-3f) {
                    best = e;
                    best_key = key;
                    found = true;
                }
            }
    }
    // Outward: across the edge, away from the box's centre on the screen.
    float dx = best.to.x - best.from.x, dy = best.to.y - best.from.y;
    const float length = std::hypot(dx, dy);
    float nx = 0.0f, ny = 1.0f;
    if (length > 0.0f) {
        nx = -dy / length;
        ny = dx / length;
    }
    const float mx = (best.from.x + best.to.x) / 2 - centre.x;
    const float my = (best.from.y + best.to.y) / 2 - centre.y;
    if (nx * mx + ny * my < 0.0f) {
        nx = -nx;
        ny = -ny;
    }
    best.outward = {nx, ny, true};
    return best;
}

struct Label3 {
    LabelText text;
    float x, y;  // pen
    sketra::G_LABEL_BOX box;
};

// Places a label whose centre lies `distance` beyond `at` along `out`,
// where the distance is measured to the label's near side.
Label3 place_outward(const LabelText& text, float at_x, float at_y, const Point2& out,
                     float distance) {
    const Extent e = measure_label(text);
    const float h = e.ascent + e.descent;
    const float reach = distance + std::fabs(out.x) * e.width / 2 + std::fabs(out.y) * h / 2;
    const float cx = at_x + out.x * reach, cy = at_y + out.y * reach;
    Label3 l;
    l.text = text;
    l.x = cx - e.width / 2;
    l.y = cy + (e.ascent - e.descent) / 2;
    l.box = {cx - e.width / 2, cy - h / 2, cx + e.width / 2, cy + h / 2};
    return l;
}

struct Axis3 {
    Edge3 edge;
    std::vector<double> ticks;
    std::vector<Point2> tick_points;
    std::vector<Label3> labels;
    bool has_title;
    Label3 title;
};

// Lays out the ticks and labels of an axis. A label that would touch one
// of `taken` (the labels of the axes laid out before, which meet this one
// at a corner or pass close by on the screen) is left out; its tick stays.
void layout_axis_3D(const G_SCALE& scale, const Box3& box, Axis3& axis, const char* name,
                    float room, const std::vector<Label3>& taken) {
    const Edge3& e = axis.edge;
    const int a = e.axis;
    const double lo = std::min(box.lo[a], box.hi[a]), hi = std::max(box.lo[a], box.hi[a]);
    const float length = std::hypot(e.to.x - e.from.x, e.to.y - e.from.y);
    const int base =
        std::min(std::max(static_cast<int>(length / TICK_SPACING_3D), sketra::AXIS_MIN_TICKS),
                 MAX_TARGET_TICKS_3D);
    G_TICK_FORMAT format = {0, 0};
    // Lays the axis out for about `count` ticks; true when two neighbouring
    // labels come closer than `room`.
    auto is_taken = [&](const Label3& l) {
        for (const Label3& k : taken)
            if (overlap(l.box, k.box, room)) return true;
        return false;
    };
    auto lay_out = [&](int count) {
        double values[MAX_AXIS_TICKS];
        const int n = g_ticks(lo, hi, count, values, MAX_AXIS_TICKS);
        axis.ticks.clear();
        axis.tick_points.clear();
        axis.labels.clear();
        for (int i = 0; i < n; ++i)
            if (inside(values[i], lo, hi)) axis.ticks.push_back(values[i]);
        format = g_tick_format(axis.ticks.data(), static_cast<int>(axis.ticks.size()));
        bool clash = false;
        for (double v : axis.ticks) {
            int side[3] = {e.side[0], e.side[1], e.side[2]};
            double p[3];
            box.corner(side, p);
            p[a] = v;
            const Point2 q = project(scale, p);
            axis.tick_points.push_back(q);
            LabelText t = {};
            g_tick_label(v, format, t.base, LABEL_SIZE);
            const Label3 l = place_outward(t, q.x, q.y, e.outward, TICK_LENGTH + TICK_LABEL_GAP);
            if (is_taken(l)) continue;
            axis.labels.push_back(l);
            const size_t k = axis.labels.size();
            if (k > 1 && overlap(axis.labels[k - 2].box, axis.labels[k - 1].box, room))
                clash = true;
        }
        return clash;
    };
    // Ticks may lie beyond the data's ends, and labels may be left out at a
    // corner: more ticks are asked for until enough labels are drawn, then
    // fewer while labels clash.
    const size_t least = static_cast<size_t>(least_labelled(length));
    int count = base;
    bool clash = lay_out(count);
    while (axis.labels.size() < least && count < 2 * MAX_TARGET_TICKS_3D) clash = lay_out(++count);
    if (axis.labels.size() < least) clash = lay_out(count = base);
    while (clash && count > sketra::AXIS_MIN_TICKS) clash = lay_out(--count);
    // The axis' name (with the labels' common power of ten) beyond the
    // labels, at the edge's middle.
    float beyond = TICK_LENGTH + TICK_LABEL_GAP;
    for (const Label3& l : axis.labels)
        beyond = std::max(beyond, TICK_LENGTH + TICK_LABEL_GAP +
                                      std::fabs(e.outward.x) * (l.box.right - l.box.left) +
                                      std::fabs(e.outward.y) * (l.box.bottom - l.box.top));
    LabelText t = {};
    std::snprintf(t.base, sizeof t.base, "%s%s%s", name != nullptr ? name : "",
                  format.exponent != 0 && name != nullptr && name[0] != '\0' ? " " : "",
                  format.exponent != 0 ? TIMES_TEN : "");
    if (format.exponent != 0) std::snprintf(t.power, sizeof t.power, "%d", format.exponent);
    sketra::use_minus_sign(t.power, sizeof t.power);
    axis.has_title = t.base[0] != '\0';
    if (axis.has_title)
        axis.title = place_outward(t, (e.from.x + e.to.x) / 2, (e.from.y + e.to.y) / 2, e.outward,
                                   beyond + AXIS_LABEL_GAP);
}

bool make_layout_3D(const char* const names[3], Axis3 axes[3]) {
    const G_SCALE* scale = g_current_scale_ptr;
    if (scale == nullptr || !scale->is_3D) return false;
    const G_DEF_SCALE& def = sketra::def_scale[g_current_scale_id];
    const Box3 box = {{def.data_min.x, def.data_min.y, def.data_min.z},
                      {def.data_max.x, def.data_max.y, def.data_max.z}};
    bool visible[3][2];
    for (int a = 0; a < 3; ++a)
        for (int s = 0; s < 2; ++s) visible[a][s] = face_visible(*scale, box, a, s);
    const double middle[3] = {(box.lo[0] + box.hi[0]) / 2, (box.lo[1] + box.hi[1]) / 2,
                              (box.lo[2] + box.hi[2]) / 2};
    const Point2 centre = project(*scale, middle);
    const float room = LABEL_SPACING_EM * std::max(g_text_measure("M").width, 1.0f);
    std::vector<Label3> taken;
    for (int a = 0; a < 3; ++a) {
        axes[a] = {};
        axes[a].edge = choose_edge(*scale, box, a, visible, centre);
        layout_axis_3D(*scale, box, axes[a], names[a], room, taken);
        taken.insert(taken.end(), axes[a].labels.begin(), axes[a].labels.end());
    }
    return true;
}

}  // namespace

namespace sketra {

bool axes_3D_layout(G_AXES_3D_LAYOUT& out) {
    out = {};
    const char* const names[3] = {"", "", ""};
    Axis3 axes[3];
    if (!make_layout_3D(names, axes)) return false;
    for (int a = 0; a < 3; ++a) {
        const Edge3& e = axes[a].edge;
        out.edge_length[a] = std::hypot(e.to.x - e.from.x, e.to.y - e.from.y);
        out.ticks[a] = axes[a].ticks;
        for (const Label3& l : axes[a].labels) {
            out.boxes[a].push_back(l.box);
            out.texts[a].push_back(l.text.base);
        }
    }
    return true;
}

bool axes_3D_edges(int sides[3][2]) {
    const char* const names[3] = {"", "", ""};
    Axis3 axes[3];
    if (!make_layout_3D(names, axes)) return false;
    for (int a = 0; a < 3; ++a) {
        const int b = a == 0 ? 1 : 0, c = a == 2 ? 1 : 2;
        sides[a][0] = axes[a].edge.side[b];
        sides[a][1] = axes[a].edge.side[c];
    }
    return true;
}

}  // namespace sketra

void g_axes_3D(const char* x_label, const char* y_label, const char* z_label) {
    const sketra::G_LABEL_MATH math;  // labels read $...$ as math
    SavedState saved;
    g_text_angle(0.0f);
    const char* const names[3] = {x_label, y_label, z_label};
    Axis3 axes[3];
    if (!make_layout_3D(names, axes)) {
        g_message(MSG_NO_3D_SCALE);
        return;
    }
    // The frame box's edges behind the data, in data units through the
    // scale: an edge between two faces seen from outside lies in front of
    // everything inside the box and would cross the data, so only the edges
    // of the hidden faces (the outline and the back) are drawn.
    const G_DEF_SCALE& def = sketra::def_scale[g_current_scale_id];
    const Box3 box = {{def.data_min.x, def.data_min.y, def.data_min.z},
                      {def.data_max.x, def.data_max.y, def.data_max.z}};
    bool visible[3][2];
    for (int a = 0; a < 3; ++a)
        for (int s = 0; s < 2; ++s) visible[a][s] = face_visible(*g_current_scale_ptr, box, a, s);
    for (int a = 0; a < 3; ++a)
        for (int sb = 0; sb < 2; ++sb)
            for (int sc = 0; sc < 2; ++sc) {
                if (visible[(a + 1) % 3][sb] && visible[(a + 2) % 3][sc]) continue;
                int side[3];
                side[(a + 1) % 3] = sb;
                side[(a + 2) % 3] = sc;
                double p[3], q[3];
                side[a] = 0;
                box.corner(side, p);
                side[a] = 1;
                box.corner(side, q);
                g_move_3D(p[0], p[1], p[2]);
                g_plot_3D(q[0], q[1], q[2]);
            }
    // Ticks in window units, pointing out of the box.
    sketra::select_window_camera();
    for (const Axis3& axis : axes)
        for (const Point2& q : axis.tick_points)
            segment(q.x, q.y, q.x + axis.edge.outward.x * TICK_LENGTH,
                    q.y + axis.edge.outward.y * TICK_LENGTH);
    g_vertex_buffer_flush();
    g_current_scale_ptr->select();
    sketra::begin_text_batch();
    for (const Axis3& axis : axes) {
        for (const Label3& l : axis.labels) draw_label(l.text, l.x, l.y);
        if (axis.has_title) draw_label(axis.title.text, axis.title.x, axis.title.y);
    }
    sketra::end_text_batch();
}
