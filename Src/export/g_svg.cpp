// g_svg: frames written as SVG 1.1 vector figures.
//
// Owns the pending figure request (its expanded path), in one struct
// (G_SVG_STATE SVG). Offers g_save_svg to applications; a request registers
// the writer with the frame cycle (the FINISHED stage of g_finish), which
// hands it the frame once it is drawn.
// Reads the frame record (g_record), which it starts and ends; shares the
// file name patterns and messages of g_capture.
//
// Under the hood: the record holds every primitive in call order with the
// scale state it was drawn under. Each run of primitives under one state
// becomes a group, clipped to the scale's rectangle unless clipping was off.
// 2D runs keep call order (on screen a later primitive covers an earlier
// one). 3D runs are sorted far to near by the mean depth of each primitive
// (painter's order), which gives the depth buffer's picture wherever
// primitives do not intersect; text stays above a 3D run. Lit triangles are
// lit here with the GPU's formula and lights: a triangle whose colour hardly
// varies is one polygon, others are cut into a grid of sub-triangles, each
// in the colour at its centre, fine enough that neighbours differ by a few
// levels at most. Opaque polygons get a hairline outline in their own colour
// so that anti-aliased renderers show no seams between neighbours. Stipple
// patterns become dash arrays whose phase matches the screen's on each
// segment; sphere markers are discs with a radial gradient following the
// screen's shading; text is the font's own outlines; images are embedded
// as PNG data (libpng), stretched over their rectangle.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "sketra_internal.h"
#include "sketra_vector.h"

namespace {

using namespace sketra;

// ------------------------------------------------------------ constants

constexpr const char* SAVE_SVG_CALLER = "g_save_svg";

constexpr int MARKER_TYPES = G_MARKER_TYPE_COUNT;
// Arms of plus and cross markers are a third of the marker's width thick;
// a star's inner corners lie at this share of its outer radius.
constexpr double ARM_SHARE = 1.0 / 3.0;
constexpr double INNER_STAR = 0.381966;
constexpr int SIZE_IN_WINDOW_UNITS = 0;
constexpr int PATTERN_BITS = 8;
constexpr int PATTERN_MASK = 0xFF;
// One stipple bit covers this many window units along a segment; the
// pattern's phase is zero at the segment's midpoint.
constexpr double UNITS_PER_BIT = 4.0;
constexpr double PATTERN_PERIOD = UNITS_PER_BIT * PATTERN_BITS;
constexpr double SPECULAR_EXPONENT = 64.0;
// The lighting program's highlight on surfaces, per unit of shading amount.
constexpr double SURFACE_HIGHLIGHT = 0.25;
// A lit triangle is cut until neighbouring pieces differ by at most this
// many colour levels, pieces no smaller than MIN_PIECE pixels across, and
// no more than MAX_CUTS pieces along an edge.
constexpr double LEVELS_PER_CUT = 4.0;
constexpr double MIN_PIECE = 3.0;
constexpr int MAX_CUTS = 16;
// Outline of opaque polygons in their own colour, in drawable pixels.
constexpr double SEAM_WIDTH = 0.5;
// How far (drawable pixels) unsmoothed lines are moved down in the figure;
// see G_WRITER::line.
constexpr double CRISP_LINE_NUDGE = 1.0 / 32.0;
// Radial gradient of sphere markers: the screen shades a sphere by the
// z component of its normal, sqrt(1 - t^2) at relative radius t.
constexpr double SPHERE_STOPS[] = {0.0,  0.2,  0.4,  0.55, 0.7,   0.8,
                                   0.87, 0.92, 0.96, 0.98, 0.995, 1.0};

// ---------------------------------------------------------------- state

// The module's mutable state.
struct G_SVG_STATE {
    bool svg_requested = false;  // a figure is asked for (g_save_svg)
    std::string svg_path;        // its expanded path
};
G_SVG_STATE SVG;

// ------------------------------------------------------------- numbers

// Clipping (below) keeps every coordinate and size written far within
// this many drawable pixels; the bound keeps any number within the buffer.
constexpr double LARGEST_NUMBER = 1e15;

void append_number(std::string& out, double value) {
    if (!std::isfinite(value)) value = 0.0;
    value = std::clamp(value, -LARGEST_NUMBER, LARGEST_NUMBER);
    char buffer[32];
    int n = std::snprintf(buffer, sizeof buffer, "%.2f", value);
    if (n < 0 || n >= static_cast<int>(sizeof buffer)) return;
    while (n > 0 && buffer[n - 1] == '0') --n;
    if (n > 0 && buffer[n - 1] == '.') --n;
    buffer[n] = '\0';
    if (std::strcmp(buffer, "-0") == 0) std::strcpy(buffer, "0");
    out.append(buffer);
}

int level(float c) {
    const float clamped = c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c);
    return static_cast<int>(std::lround(clamped * 255.0f));
}

std::string hex(double r, double g, double b) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", level(static_cast<float>(r)),
                  level(static_cast<float>(g)), level(static_cast<float>(b)));
    return buffer;
}

std::string hex(const G_COLOR& c) { return hex(c.r, c.g, c.b); }

void append_base64(std::string& out, const std::vector<uint8_t>& data) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        const uint32_t n = data[i] << 16 | data[i + 1] << 8 | data[i + 2];
        out.push_back(digits[n >> 18 & 63]);
        out.push_back(digits[n >> 12 & 63]);
        out.push_back(digits[n >> 6 & 63]);
        out.push_back(digits[n & 63]);
    }
    if (i < data.size()) {
        const bool two = i + 1 < data.size();
        const uint32_t n = data[i] << 16 | (two ? data[i + 1] << 8 : 0);
        out.push_back(digits[n >> 18 & 63]);
        out.push_back(digits[n >> 12 & 63]);
        out.push_back(two ? digits[n >> 6 & 63] : '=');
        out.push_back('=');
    }
}

// An RGBA image (rows top-down) as PNG file bytes; empty on failure.
std::vector<uint8_t> png_bytes(const G_RECORD_IMAGE& picture) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, picture.rgba.data(), 0, nullptr) == 0)
        return {};
    std::vector<uint8_t> bytes(size);
    if (png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.rgba.data(), 0,
                                  nullptr) == 0)
        return {};
    bytes.resize(size);
    return bytes;
}

// An embedded image's pixel is repeated until it covers at most one
// drawable pixel, within this side: viewers smooth a scaled-up image across
// each pixel's width, which would blur the edges of flat cells.
constexpr int MAX_REPEATED_SIDE = 4096;

// How often each pixel of a row of `count` pixels is repeated to span
// `extent` drawable pixels at about one each.
int repeat_for(int count, double extent) {
    const double wanted = std::ceil(std::fabs(extent) / count);
    const int most = std::max(1, MAX_REPEATED_SIDE / count);
    return std::max(1, std::min(most, static_cast<int>(std::min(wanted, 1.0e6))));
}

// The picture with each pixel repeated rx times across and ry times down.
G_RECORD_IMAGE repeated(const G_RECORD_IMAGE& picture, int rx, int ry) {
    G_RECORD_IMAGE big;
    big.width = picture.width * rx;
    big.height = picture.height * ry;
    big.rgba.resize(static_cast<size_t>(big.width) * big.height * 4);
    for (int y = 0; y < big.height; ++y) {
        const uint8_t* from = &picture.rgba[static_cast<size_t>(y / ry) * picture.width * 4];
        uint8_t* to = &big.rgba[static_cast<size_t>(y) * big.width * 4];
        for (int x = 0; x < big.width; ++x) std::memcpy(to + 4 * x, from + 4 * (x / rx), 4);
    }
    return big;
}

// ---------------------------------------------------------- projection

struct G_PLACE {
    double x, y;  // drawable pixels, y down from the top
    double z;     // normalised depth, -1 near .. 1 far
    double w;     // clip-space w; not positive behind the eye
};

void mul(const float* m, const double* in, double* out) {
    for (int i = 0; i < 4; ++i)
        out[i] = m[i] * in[0] + m[4 + i] * in[1] + m[8 + i] * in[2] + m[12 + i] * in[3];
}

void eye_of(const G_RECORD_VIEW& v, const G_VECTOR& p, double* eye) {
    const double in[4] = {p.x, p.y, p.z, 1.0};
    mul(v.matrices.view, in, eye);
}

G_PLACE place_eye(const G_RECORD_VIEW& v, const double* eye) {
    double c[4];
    mul(v.matrices.proj, eye, c);
    G_PLACE out;
    out.w = c[3];
    const double iw = c[3] != 0.0 ? 1.0 / c[3] : 0.0;
    out.x = v.x + (c[0] * iw + 1.0) * 0.5 * v.width;
    out.y = static_cast<double>(sketra_height) - (v.y + (c[1] * iw + 1.0) * 0.5 * v.height);
    out.z = c[2] * iw;
    return out;
}

G_PLACE place(const G_RECORD_VIEW& v, const G_VECTOR& p) {
    double eye[4];
    eye_of(v, p, eye);
    return place_eye(v, eye);
}

// Behind the eye or outside the near and far planes: the screen shows none
// of it (a primitive cut by a plane is left out whole).
bool hidden(const G_RECORD_VIEW& v, const G_PLACE& p) {
    if (p.w <= 0.0) return true;
    return v.is_3D && (p.z < -1.0 || p.z > 1.0);
}

// ------------------------------------------------------------- clipping

// Nothing far outside the figure is written. Segments and polygons are cut
// at a guard rectangle GUARD_MARGIN figure sizes (the larger side) around
// the figure, a line's widened by its half width, so that the figure shows
// exactly what it would show uncut; line widths and marker sides beyond
// LARGEST_SIZE figure sizes (which cover the whole figure from anywhere
// within the guard) are written as that size.
constexpr double GUARD_MARGIN = 1.0;
constexpr double LARGEST_SIZE = 4.0;
// A triangle cut by the four sides of a rectangle has at most this many
// corners.
constexpr int MAX_CUT_CORNERS = 3 + 4;

struct G_BOX {
    double left, top, right, bottom;
};

double figure_size() { return std::max({sketra_width, sketra_height, 1}); }

double largest_size() { return LARGEST_SIZE * figure_size(); }

G_BOX guard_box(double widening) {
    const double m = GUARD_MARGIN * figure_size() + widening;
    return {-m, -m, sketra_width + m, sketra_height + m};
}

bool inside_box(const G_BOX& box, double x, double y) {
    return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom;
}

// How far `p` lies inside side `side` of the box (left, right, top,
// bottom); negative outside.
double inside_side(const G_BOX& box, int side, const G_PLACE& p) {
    switch (side) {
        case 0: return p.x - box.left;
        case 1: return box.right - p.x;
        case 2: return p.y - box.top;
        default: return box.bottom - p.y;
    }
}

// Where the segment from `in` (inside a side, by `d_in`) to `out` (outside
// it, by `d_out`) crosses the side. Measured from the inside point: from a
// point 1e32 pixels away the difference would cancel every digit.
G_PLACE crossing(const G_PLACE& in, double d_in, const G_PLACE& out, double d_out) {
    const double t = d_in / (d_in - d_out);
    return {in.x + t * (out.x - in.x), in.y + t * (out.y - in.y), in.z, in.w};
}

// Cuts the segment a-b to the box, one side after the other; `start` is
// the fraction of the segment cut off at a. False when no part lies
// inside.
bool clip_segment(const G_BOX& box, G_PLACE& a, G_PLACE& b, double* start) {
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y))
        return false;
    const G_PLACE from = a;
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    for (int side = 0; side < 4; ++side) {
        const double da = inside_side(box, side, a), db = inside_side(box, side, b);
        if (da < 0.0 && db < 0.0) return false;
        if (da < 0.0) a = crossing(b, db, a, da);
        if (db < 0.0) b = crossing(a, da, b, db);
    }
    *start = length > 0.0 ? std::hypot(a.x - from.x, a.y - from.y) / length : 0.0;
    return true;
}

// Cuts a convex polygon to the box, one side after the other (Sutherland
// and Hodgman); returns the corners left in `out` (room for
// MAX_CUT_CORNERS), 0 when none.
int clip_triangle(const G_BOX& box, const G_PLACE* in, G_PLACE* out) {
    G_PLACE a[MAX_CUT_CORNERS], b[MAX_CUT_CORNERS];
    int n = 3;
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(in[i].x) || !std::isfinite(in[i].y)) return 0;
        a[i] = in[i];
    }
    for (int side = 0; side < 4 && n > 0; ++side) {
        int m = 0;
        for (int i = 0; i < n; ++i) {
            const G_PLACE& p = a[i];
            const G_PLACE& q = a[(i + 1) % n];
            const double dp = inside_side(box, side, p), dq = inside_side(box, side, q);
            if (dp >= 0.0) b[m++] = p;
            if (dp >= 0.0 && dq < 0.0) b[m++] = crossing(p, dp, q, dq);
            if (dp < 0.0 && dq >= 0.0) b[m++] = crossing(q, dq, p, dp);
        }
        n = m;
        std::copy(b, b + n, a);
    }
    std::copy(a, a + n, out);
    return n;
}

// ------------------------------------------------------------- lighting

// Calls term(diffuse, specular) with each light's terms, as the lighting
// program computes them, at eye-space point `pos` with unit normal `n`
// (already turned towards the viewer's side).
template <typename TERM>
void for_each_light(const G_LIGHTS_BLOCK& lights, G_VEC3 pos, G_VEC3 n, TERM term) {
    const G_VEC3 to_eye = normalized(pos) * -1.0;
    // Slot 0 is always evaluated (zeros when no light is on).
    const int count = lights.num_lights < 1 ? 1 : lights.num_lights;
    for (int i = 0; i < count && i < G_LIGHT_COUNT; ++i) {
        const G_LIGHT& light = lights.lights[i];
        const G_VEC3 l = {light.direction.x, light.direction.y, light.direction.z};
        const G_VEC3 half = normalized(l + to_eye);
        term(light.power * std::max(dot(l, n), 0.0),
             light.power * std::pow(std::max(dot(n, half), 0.0), SPECULAR_EXPONENT));
    }
}

// The lighting program's fragment colour at eye-space point `pos` with unit
// normal `n`.
G_VEC3 lit_color(const G_LIGHTS_BLOCK& lights, const G_COLOR& color, G_VEC3 pos, G_VEC3 n) {
    G_VEC3 sum = {0.0, 0.0, 0.0};
    for_each_light(lights, pos, n, [&](double diffuse, double specular) {
        sum = sum + G_VEC3{diffuse * color.r + specular, diffuse * color.g + specular,
                           diffuse * color.b + specular};
    });
    return sum;
}

// The lighting program's fragment colour for a surface corner shaded by
// `amount` (g_surface_shading): the colour's brightness scaled between
// 1 - amount and 1 by the diffuse light, plus a weak highlight.
G_VEC3 surface_lit_color(const G_LIGHTS_BLOCK& lights, const G_COLOR& color, G_VEC3 pos, G_VEC3 n,
                         double amount) {
    double diffuse = 0.0, specular = 0.0;
    for_each_light(lights, pos, n, [&](double d, double s) {
        diffuse += d;
        specular += s;
    });
    const double brightness = 1.0 - amount + amount * std::min(std::max(diffuse, 0.0), 1.0);
    const double highlight = SURFACE_HIGHLIGHT * amount * std::min(std::max(specular, 0.0), 1.0);
    return {brightness * color.r + highlight, brightness * color.g + highlight,
            brightness * color.b + highlight};
}

// ------------------------------------------------------------- the writer

struct G_WRITER {
    std::string out;
    // Without multisampling the screen's edges are not smoothed: the
    // figure asks renderers not to smooth them either (text excepted, which
    // the screen draws with the font's coverage). Smoothed figures outline
    // opaque polygons instead, against seams.
    bool crisp = false;
    bool clip_open = false;
    std::string clip_id;
    std::unordered_map<std::string, std::string> clip_paths;  // rectangle -> id
    std::unordered_map<std::string, int> gradients;           // colour and alpha -> gradient number
    // Consecutive solid opaque segments of one colour and width share a path;
    // the segments of a joined polyline continue its subpath (dashed or
    // translucent ones too, in a path of their own).
    std::string line_style;
    std::string line_base;  // line_style without its dashes
    std::string line_path;
    G_PLACE line_end{};
    bool line_open = false;  // line_path ends at line_end

    void flush_lines() {
        if (line_path.empty()) return;
        out.append("<path fill=\"none\" ");
        out.append(line_style);
        out.append(" d=\"");
        out.append(line_path);
        out.append("\"/>\n");
        line_path.clear();
        line_style.clear();
        line_base.clear();
        line_open = false;
    }

    void attribute(const char* name, double value) {
        out.push_back(' ');
        out.append(name);
        out.append("=\"");
        append_number(out, value);
        out.push_back('"');
    }

    void fill(const std::string& color, double alpha) {
        out.append(" fill=\"");
        out.append(color);
        out.push_back('"');
        if (level(static_cast<float>(alpha)) < 255) attribute("fill-opacity", alpha);
    }

    void polygon(const G_PLACE* corners, const std::string& color, double alpha) {
        G_PLACE p[MAX_CUT_CORNERS];
        const int n = clip_triangle(guard_box(0.0), corners, p);
        if (n < 3) return;
        flush_lines();
        out.append("<polygon points=\"");
        for (int i = 0; i < n; ++i) {
            if (i > 0) out.push_back(' ');
            append_number(out, p[i].x);
            out.push_back(',');
            append_number(out, p[i].y);
        }
        out.push_back('"');
        fill(color, alpha);
        if (!crisp && level(static_cast<float>(alpha)) == 255) {
            out.append(" stroke=\"");
            out.append(color);
            out.push_back('"');
        }
        out.append("/>\n");
    }

    void open_clip() {
        if (clip_id.empty() || clip_open) return;
        out.append("<g clip-path=\"url(#" + clip_id + ")\">\n");
        clip_open = true;
    }

    void close_clip() {
        flush_lines();
        if (!clip_open) return;
        out.append("</g>\n");
        clip_open = false;
    }

    void marker(const G_RECORD_VIEW& v, const G_RECORD_ITEM& item);
    void marker_outline(const G_VERTEX& edge);
    void line(const G_RECORD_VIEW& v, const G_RECORD_ITEM& item);
    void area(const G_RECORD_VIEW& v, const G_RECORD_ITEM& item);
    void lit(const G_RECORD_VIEW& v, const G_RECORD_ITEM& item);
    void glyph(const G_RECORD_ITEM& item);
    void image(const G_RECORD_VIEW& v, const G_RECORD_ITEM& item);
    void item(const G_RECORD_VIEW* v, const G_RECORD_ITEM& item);
    int sphere_gradient(const G_COLOR& color);
};

int G_WRITER::sphere_gradient(const G_COLOR& color) {
    const std::string key = hex(color) + std::to_string(level(color.a));
    auto found = gradients.find(key);
    if (found != gradients.end()) return found->second;
    const int id = static_cast<int>(gradients.size());
    gradients.emplace(key, id);
    out.append("<radialGradient id=\"s");
    out.append(std::to_string(id));
    out.append("\" cx=\"0.5\" cy=\"0.5\" r=\"0.5\">");
    for (double t : SPHERE_STOPS) {
        const double shade = std::sqrt(std::max(0.0, 1.0 - t * t));
        out.append("<stop offset=\"");
        append_number(out, t);
        out.append("\" stop-color=\"");
        out.append(hex(color.r * shade, color.g * shade, color.b * shade));
        out.push_back('"');
        if (level(color.a) < 255) {
            out.append(" stop-opacity=\"");
            append_number(out, color.a);
            out.push_back('"');
        }
        out.append("/>");
    }
    out.append("</radialGradient>\n");
    return id;
}

// The marker's outline (its record's second vertex: width in window units
// in `size`, colour), centred on the shape's border like the screen's.
void G_WRITER::marker_outline(const G_VERTEX& edge) {
    if (!(edge.size > 0.0f)) return;
    out.append(" stroke=\"");
    out.append(hex(edge.color));
    out.push_back('"');
    attribute("stroke-width", edge.size * g_screen_scale_factor);
    if (level(edge.color.a) < 255) attribute("stroke-opacity", edge.color.a);
}

namespace {

// The corners of a polygonal marker of half-width r around the origin,
// y down, as the screen's shapes draw them.
std::vector<std::pair<double, double>> marker_corners(int type, double r) {
    std::vector<std::pair<double, double>> c;
    const double a = r * ARM_SHARE;
    switch (type) {
        case G_MARKER_TRIANGLE_UP: c = {{0, -r}, {r, r}, {-r, r}}; break;
        case G_MARKER_TRIANGLE_DOWN: c = {{0, r}, {-r, -r}, {r, -r}}; break;
        case G_MARKER_DIAMOND: c = {{0, -r}, {r, 0}, {0, r}, {-r, 0}}; break;
        case G_MARKER_PLUS:
        case G_MARKER_CROSS:
            c = {{-a, -r}, {a, -r}, {a, -a}, {r, -a}, {r, a},   {a, a},
                 {a, r},   {-a, r}, {-a, a}, {-r, a}, {-r, -a}, {-a, -a}};
            if (type == G_MARKER_CROSS) {
                // The plus turned by 45 degrees.
                const double h = std::sqrt(0.5);
                for (auto& p : c) p = {h * (p.first - p.second), h * (p.first + p.second)};
            }
            break;
        case G_MARKER_STAR:
            for (int k = 0; k < 10; ++k) {
                const double angle = M_PI * k / 5.0;
                const double reach = k % 2 == 0 ? r : r * INNER_STAR;
                c.push_back({reach * std::sin(angle), -reach * std::cos(angle)});
            }
            break;
        default: break;
    }
    return c;
}

}  // namespace

void G_WRITER::marker(const G_RECORD_VIEW& v, const G_RECORD_ITEM& item) {
    const G_VERTEX& vertex = item.v[0];
    const G_PLACE p = place(v, vertex.position);
    if (hidden(v, p)) return;
    const int type = item.param % MARKER_TYPES;
    const int size_type = item.param / MARKER_TYPES;
    double side = vertex.size * g_screen_scale_factor;
    if (size_type != SIZE_IN_WINDOW_UNITS) side /= std::fabs(v.matrices.pixel_scale[1]) * p.w;
    if (!(side > 0.0)) return;
    side = std::min(side, largest_size());
    if (!inside_box(guard_box(side * 0.5), p.x, p.y)) return;
    flush_lines();
    const G_COLOR& c = vertex.color;
    if (type == G_MARKER_SQUARE) {
        out.append("<rect");
        attribute("x", p.x - side * 0.5);
        attribute("y", p.y - side * 0.5);
        attribute("width", side);
        attribute("height", side);
        fill(hex(c), c.a);
        marker_outline(item.v[1]);
        out.append("/>\n");
        return;
    }
    if (type != G_MARKER_DISC && type != G_MARKER_SPHERE) {
        out.append("<polygon points=\"");
        bool first = true;
        for (const auto& corner : marker_corners(type, side * 0.5)) {
            if (!first) out.push_back(' ');
            first = false;
            append_number(out, p.x + corner.first);
            out.push_back(',');
            append_number(out, p.y + corner.second);
        }
        out.push_back('"');
        fill(hex(c), c.a);
        marker_outline(item.v[1]);
        out.append("/>\n");
        return;
    }
    std::string paint;
    if (type == G_MARKER_DISC) {
        paint = hex(c);
    } else {
        const int id = sphere_gradient(c);
        paint = "url(#s" + std::to_string(id) + ")";
    }
    out.append("<circle");
    attribute("cx", p.x);
    attribute("cy", p.y);
    attribute("r", side * 0.5);
    out.append(" fill=\"");
    out.append(paint);
    out.push_back('"');
    if (type == G_MARKER_DISC && level(c.a) < 255) attribute("fill-opacity", c.a);
    if (type == G_MARKER_DISC) marker_outline(item.v[1]);
    out.append("/>\n");
}

// The dash array of an 8-bit pattern read from bit 0 on, started at a run
// of set bits, and where in the period (window units) that run starts.
// Empty when every bit is set.
std::vector<double> dash_runs(int pattern, double* start) {
    std::vector<double> runs;
    int first = -1;
    for (int i = 0; i < PATTERN_BITS; ++i) {
        const bool on = (pattern >> i) & 1;
        const bool previous = (pattern >> ((i + PATTERN_BITS - 1) % PATTERN_BITS)) & 1;
        if (on && !previous) {
            first = i;
            break;
        }
    }
    if (first < 0) return runs;
    *start = first * UNITS_PER_BIT;
    bool on = true;
    int length = 0;
    for (int k = 0; k < PATTERN_BITS; ++k) {
        const bool bit = (pattern >> ((first + k) % PATTERN_BITS)) & 1;
        if (bit == on) {
            ++length;
        } else {
            runs.push_back(length * UNITS_PER_BIT);
            on = bit;
            length = 1;
        }
    }
    runs.push_back(length * UNITS_PER_BIT);
    return runs;
}

void G_WRITER::line(const G_RECORD_VIEW& v, const G_RECORD_ITEM& item) {
    const int pattern = item.param & PATTERN_MASK;
    if (pattern == 0) return;
    G_PLACE p0 = place(v, item.v[0].position);
    G_PLACE p1 = place(v, item.v[1].position);
    if (hidden(v, p0) || hidden(v, p1)) return;
    // NOTE: a pixel whose centre lies exactly on a side of a level line (a
    // line of odd whole width on whole coordinates: the frames, axes and
    // ticks) goes to the side's lower pixel on the unsmoothed screen and to
    // its upper one in a renderer's crisp edges. Moved down a little, the
    // line covers the screen's pixels; nothing else about it changes.
    if (crisp) {
        p0.y += CRISP_LINE_NUDGE;
        p1.y += CRISP_LINE_NUDGE;
    }
    const G_COLOR& c = item.v[0].color;
    const double width =
        std::min(static_cast<double>(item.v[0].size * g_screen_scale_factor), largest_size());
    if (!(width > 0.0)) return;
    const double s = g_screen_scale_factor;
    // The whole segment's length sets the dashes' phase; the part cut off
    // at its start moves it on.
    const double length = std::hypot(p1.x - p0.x, p1.y - p0.y) / s;
    double cut_start = 0.0;
    if (!clip_segment(guard_box(width * 0.5), p0, p1, &cut_start)) return;

    std::string style = "stroke=\"" + hex(c) + "\"";
    style.append(" stroke-width=\"");
    append_number(style, width);
    style.push_back('"');
    if (level(c.a) < 255) {
        style.append(" stroke-opacity=\"");
        append_number(style, c.a);
        style.push_back('"');
    }

    std::string segment = "M";
    append_number(segment, p0.x);
    segment.push_back(' ');
    append_number(segment, p0.y);
    segment.append("L");
    append_number(segment, p1.x);
    segment.push_back(' ');
    append_number(segment, p1.y);

    const bool joined = item.v[0].normal[1] != 0.0f;
    if (joined && line_open && style == line_base && p0.x == line_end.x && p0.y == line_end.y) {
        line_path.push_back('L');
        append_number(line_path, p1.x);
        line_path.push_back(' ');
        append_number(line_path, p1.y);
        line_end = p1;
        return;
    }
    if (pattern == PATTERN_MASK && level(c.a) == 255) {
        if (style != line_style) flush_lines();
        line_style = style;
        line_base = style;
        line_path.append(segment);
        line_end = p1;
        line_open = true;
        return;
    }
    flush_lines();
    line_base = style;
    if (pattern != PATTERN_MASK) {
        double run_start = 0.0;
        const std::vector<double> runs = dash_runs(pattern, &run_start);
        // The screen's pattern coordinate, in window units within a period,
        // at the segment's start: the recorded phase (periods; zero but in
        // joined polylines) at the midpoint.
        const double middle = item.v[0].normal[0] * PATTERN_PERIOD;
        double phase = std::fmod(middle - 0.5 * length + cut_start * length, PATTERN_PERIOD);
        if (phase < 0.0) phase += PATTERN_PERIOD;
        double offset = std::fmod(phase - run_start, PATTERN_PERIOD);
        if (offset < 0.0) offset += PATTERN_PERIOD;
        std::swap(out, style);
        out.append(" stroke-dasharray=\"");
        for (size_t i = 0; i < runs.size(); ++i) {
            if (i > 0) out.push_back(' ');
            append_number(out, runs[i] * s);
        }
        out.push_back('"');
        attribute("stroke-dashoffset", offset * s);
        std::swap(out, style);
    }
    // Written when the path ends: a joined polyline may go on.
    line_style = style;
    line_path = segment;
    line_end = p1;
    line_open = true;
}

void G_WRITER::area(const G_RECORD_VIEW& v, const G_RECORD_ITEM& item) {
    G_PLACE p[3];
    for (int i = 0; i < 3; ++i) {
        p[i] = place(v, item.v[i].position);
        if (hidden(v, p[i])) return;
    }
    polygon(p, hex(item.v[0].color), item.v[0].color.a);
}

void G_WRITER::lit(const G_RECORD_VIEW& v, const G_RECORD_ITEM& item) {
    G_VEC3 eye[3], normal[3];
    G_PLACE p[3];
    for (int i = 0; i < 3; ++i) {
        double e[4];
        eye_of(v, item.v[i].position, e);
        eye[i] = {e[0], e[1], e[2]};
        p[i] = place_eye(v, e);
        if (hidden(v, p[i])) return;
        const double n[4] = {item.v[i].normal[0], item.v[i].normal[1], item.v[i].normal[2], 0.0};
        double vn[4];
        mul(v.matrices.view_normal, n, vn);
        normal[i] = normalized({vn[0], vn[1], vn[2]});
    }
    // Counter-clockwise on screen (y up) is the front, clockwise for a
    // mirrored scale; a back face is lit as its front.
    const double area =
        (p[1].x - p[0].x) * (p[0].y - p[2].y) - (p[2].x - p[0].x) * (p[0].y - p[1].y);
    const bool front = v.mirrored ? area < 0.0 : area > 0.0;
    const G_COLOR& color = item.v[0].color;
    const bool surface = item.v[0].normal[3] > sketra::SURFACE_SHADING_MARK / 2;
    const double amount = item.v[0].normal[3] - sketra::SURFACE_SHADING_MARK;
    auto shade = [&](double a, double b) {
        const double c = 1.0 - a - b;
        const G_VEC3 pos = eye[0] * c + eye[1] * a + eye[2] * b;
        G_VEC3 n = normalized(normal[0] * c + normal[1] * a + normal[2] * b);
        if (!front) n = n * -1.0;
        if (surface) return surface_lit_color(v.lights, color, pos, n, amount);
        return lit_color(v.lights, color, pos, n);
    };

    // How finely to cut: the colour's spread over seven samples and the
    // triangle's size on screen.
    const double samples[7][2] = {
        {0, 0}, {1, 0}, {0, 1}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}, {1.0 / 3, 1.0 / 3}};
    double low[3] = {1e9, 1e9, 1e9}, high[3] = {-1e9, -1e9, -1e9};
    for (const auto& s : samples) {
        const G_VEC3 c = shade(s[0], s[1]);
        const double channel[3] = {std::min(std::max(c.x, 0.0), 1.0),
                                   std::min(std::max(c.y, 0.0), 1.0),
                                   std::min(std::max(c.z, 0.0), 1.0)};
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], channel[k]);
            high[k] = std::max(high[k], channel[k]);
        }
    }
    const double spread = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]}) * 255.0;
    double edge = 0.0;
    for (int i = 0; i < 3; ++i)
        edge = std::max(edge, std::hypot(p[(i + 1) % 3].x - p[i].x, p[(i + 1) % 3].y - p[i].y));
    // Limited in floating point first: NaN colours or huge triangles must
    // not reach the conversion to int.
    double wanted = std::min(std::ceil(spread / LEVELS_PER_CUT), std::ceil(edge / MIN_PIECE));
    if (!(wanted >= 1.0)) wanted = 1.0;
    const int cuts = static_cast<int>(std::min(wanted, static_cast<double>(MAX_CUTS)));

    // Grid points (i along edge 0-1, j along edge 0-2).
    std::vector<G_PLACE> grid(static_cast<size_t>((cuts + 1) * (cuts + 2) / 2));
    auto index = [cuts](int i, int j) { return j * (cuts + 1) - j * (j - 1) / 2 + i; };
    for (int j = 0; j <= cuts; ++j) {
        for (int i = 0; i + j <= cuts; ++i) {
            const double a = static_cast<double>(i) / cuts, b = static_cast<double>(j) / cuts;
            const G_VEC3 e = eye[0] * (1.0 - a - b) + eye[1] * a + eye[2] * b;
            const double e4[4] = {e.x, e.y, e.z, 1.0};
            grid[index(i, j)] = place_eye(v, e4);
        }
    }
    // Neighbours cut differently meet with T-junctions, whose hairline
    // cracks a renderer may leave open: a whole triangle in the centre's
    // colour lies under the pieces of an opaque one.
    if (cuts > 1 && level(color.a) == 255) {
        const G_VEC3 c = shade(1.0 / 3, 1.0 / 3);
        polygon(p, hex(c.x, c.y, c.z), 1.0);
    }
    auto piece = [&](int i0, int j0, int i1, int j1, int i2, int j2) {
        const G_PLACE q[3] = {grid[index(i0, j0)], grid[index(i1, j1)], grid[index(i2, j2)]};
        const double a = (i0 + i1 + i2) / (3.0 * cuts), b = (j0 + j1 + j2) / (3.0 * cuts);
        const G_VEC3 c = shade(a, b);
        polygon(q, hex(c.x, c.y, c.z), color.a);
    };
    for (int j = 0; j < cuts; ++j) {
        for (int i = 0; i + j < cuts; ++i) {
            piece(i, j, i + 1, j, i, j + 1);
            if (i + j + 1 < cuts) piece(i + 1, j, i + 1, j + 1, i, j + 1);
        }
    }
}

// Text is never clipped to a scale.
void G_WRITER::glyph(const G_RECORD_ITEM& item) {
    close_clip();
    const G_RECORD_GLYPH& g = record.glyphs[static_cast<size_t>(item.param)];
    out.append("<path d=\"");
    out.append(g.path);
    out.push_back('"');
    fill(hex(g.color), g.color.a);
    if (crisp) out.append(" shape-rendering=\"auto\"");
    out.append("/>\n");
}

// The image's pixel grid mapped onto its rectangle; a mirrored scale
// mirrors it.
void G_WRITER::image(const G_RECORD_VIEW& v, const G_RECORD_ITEM& item) {
    const G_RECORD_IMAGE& recorded = record.images[static_cast<size_t>(item.param)];
    const G_PLACE a = place(v, item.v[0].position);
    const G_PLACE b = place(v, item.v[1].position);
    if (hidden(v, a) || hidden(v, b)) return;
    const int rx = repeat_for(recorded.width, b.x - a.x);
    const int ry = repeat_for(recorded.height, b.y - a.y);
    G_RECORD_IMAGE grown;
    if (rx > 1 || ry > 1) grown = repeated(recorded, rx, ry);
    const G_RECORD_IMAGE& picture = rx > 1 || ry > 1 ? grown : recorded;
    const std::vector<uint8_t> bytes = png_bytes(picture);
    if (bytes.empty()) return;
    flush_lines();
    out.append("<image");
    attribute("width", picture.width);
    attribute("height", picture.height);
    // Each pixel stays a flat rectangle, as the screen shows flat cells.
    out.append(
        " preserveAspectRatio=\"none\" image-rendering=\"optimizeSpeed\" transform=\"matrix(");
    append_number(out, (b.x - a.x) / picture.width);
    out.append(" 0 0 ");
    append_number(out, (b.y - a.y) / picture.height);
    out.push_back(' ');
    append_number(out, a.x);
    out.push_back(' ');
    append_number(out, a.y);
    out.append(")\" xlink:href=\"data:image/png;base64,");
    append_base64(out, bytes);
    out.append("\"/>\n");
}

void G_WRITER::item(const G_RECORD_VIEW* v, const G_RECORD_ITEM& item) {
    if (item.kind == G_RECORD_KIND::GLYPH) {
        glyph(item);
        return;
    }
    if (v == nullptr) return;
    open_clip();
    switch (item.kind) {
        case G_RECORD_KIND::MARKER: marker(*v, item); break;
        case G_RECORD_KIND::LINE: line(*v, item); break;
        case G_RECORD_KIND::AREA: area(*v, item); break;
        case G_RECORD_KIND::LIT: lit(*v, item); break;
        case G_RECORD_KIND::IMAGE: image(*v, item); break;
        case G_RECORD_KIND::GLYPH: break;
    }
}

// Far to near: the mean normalised depth of the primitive's corners; text
// comes last.
double depth_key(const G_RECORD_VIEW& v, const G_RECORD_ITEM& item) {
    int corners = 0;
    switch (item.kind) {
        case G_RECORD_KIND::GLYPH: return -HUGE_VAL;
        case G_RECORD_KIND::MARKER: corners = 1; break;
        case G_RECORD_KIND::LINE:
        case G_RECORD_KIND::IMAGE: corners = 2; break;
        case G_RECORD_KIND::AREA:
        case G_RECORD_KIND::LIT: corners = 3; break;
    }
    double sum = 0.0;
    for (int i = 0; i < corners; ++i) sum += place(v, item.v[i].position).z;
    const double key = sum / corners;
    return std::isfinite(key) ? key : HUGE_VAL;
}

// One clip path per distinct rectangle.
std::string clip_path(G_WRITER& w, const G_RECORD_VIEW& v) {
    std::string rect = "<rect";
    std::swap(rect, w.out);
    w.attribute("x", v.x);
    w.attribute("y", sketra_height - v.y - v.height);
    w.attribute("width", v.width);
    w.attribute("height", v.height);
    std::swap(rect, w.out);
    auto found = w.clip_paths.find(rect);
    if (found != w.clip_paths.end()) return found->second;
    const std::string id = "c" + std::to_string(w.clip_paths.size());
    w.clip_paths.emplace(rect, id);
    w.out.append("<clipPath id=\"" + id + "\">" + rect + "/></clipPath>\n");
    return id;
}

void write_group(G_WRITER& w, int32_t view, size_t begin, size_t end) {
    const G_RECORD_VIEW* v = view >= 0 ? &record.views[static_cast<size_t>(view)] : nullptr;
    w.clip_id = v != nullptr && v->clip ? clip_path(w, *v) : std::string();
    if (v != nullptr && v->is_3D) {
        std::vector<std::pair<double, size_t>> order;
        order.reserve(end - begin);
        for (size_t k = begin; k < end; ++k) order.emplace_back(depth_key(*v, record.items[k]), k);
        std::stable_sort(order.begin(), order.end(),
                         [](const std::pair<double, size_t>& a,
                            const std::pair<double, size_t>& b) { return a.first > b.first; });
        for (const auto& entry : order) w.item(v, record.items[entry.second]);
    } else {
        for (size_t k = begin; k < end; ++k) w.item(v, record.items[k]);
    }
    w.close_clip();
}

std::string build_svg() {
    G_WRITER w;
    w.out.reserve(256 + record.items.size() * 96);
    const std::string width = std::to_string(sketra_width);
    const std::string height = std::to_string(sketra_height);
    w.out.append("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n");
    w.out.append(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" version=\"1.1\" width=\"" +
        width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height + "\">\n");
    w.out.append("<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"" +
                 hex(record.background) + "\"/>\n");
    // Crisp like a screen without multisampling, unless edges were smoothed.
    w.crisp = g_antialiasing_level == 0 && !record.smooth;
    w.out.append("<g stroke-width=\"");
    append_number(w.out, SEAM_WIDTH);
    w.out.append("\" stroke-linejoin=\"round\"");
    if (w.crisp) w.out.append(" shape-rendering=\"crispEdges\"");
    w.out.append(">\n");
    size_t begin = 0;
    while (begin < record.items.size()) {
        const int32_t view = record.items[begin].view;
        size_t end = begin + 1;
        while (end < record.items.size() && record.items[end].view == view) ++end;
        write_group(w, view, begin, end);
        begin = end;
    }
    w.out.append("</g>\n</svg>\n");
    return w.out;
}

// Writes the figure to `path` only; one line names the path and the reason
// when that fails.
void write_svg(const std::string& path) {
    const std::string svg = build_svg();
    std::string reason;
    FILE* file = g_open_output(path, &reason);
    if (file != nullptr) {
        errno = 0;
        const bool written = std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
        int error = errno;
        if (std::fflush(file) != 0 && error == 0) error = errno;
        if (!written || std::ferror(file)) reason = std::strerror(error != 0 ? error : EIO);
        if (std::fclose(file) != 0 && reason.empty()) reason = std::strerror(errno);
    }
    if (!reason.empty()) g_report_cannot_write(SAVE_SVG_CALLER, path, reason);
}

// The FINISHED stage of g_finish: the requested figure of the frame just
// drawn is written and the recording ends.
void write_requested_figure() {
    if (!SVG.svg_requested) return;
    SVG.svg_requested = false;
    write_svg(SVG.svg_path);
    record_stop();
}

}  // namespace

// ---------------------------------------------------------------- public

void g_save_svg(const char* pattern) {
    if (pattern == nullptr) {
        SVG.svg_requested = false;
        record_stop();
        return;
    }
    std::string path;
    if (!g_frame_file_path(SAVE_SVG_CALLER, pattern, &path)) return;
    SVG.svg_path = path;
    SVG.svg_requested = true;
    record_start();
    g_at_frame_end(G_FRAME_END_STAGE::FINISHED, {write_requested_figure, nullptr});
}
