// Vector figures: what g_save_svg writes. Each scene is drawn once with both
// a PNG and an SVG asked for; the SVG is rendered by rsvg-convert at the
// frame's size and compared with the presented pixels. The file must parse
// as XML (xmllint), hold vector elements of the kinds drawn, follow the
// frame file naming rules and print the frame files' messages.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "capture_files.h"
#include "morfen_model.h"
#include "morfen_view.h"
#include "sketra_test.h"

using namespace sketra_test;

namespace {

const std::string MSG_INVALID_PATTERN =
    "g_save_svg: invalid file name pattern; use at most one %d or %0Nd (N from 1 to 9) and "
    "%% for a percent sign";
const std::string MSG_CANNOT_WRITE = "g_save_svg: cannot write ";

// Channels within this many levels count as the same colour.
constexpr int TOLERANCE = 16;

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The share of pixels of two same-sized pictures whose channels all lie
// within TOLERANCE, with the first differing pixel for the message.
struct Agreement {
    double share = 0.0;
    std::string detail;
};

Agreement agreement(const Picture& a, const Picture& b) {
    Agreement result;
    if (a.width != b.width || a.height != b.height || a.rgba.empty()) {
        result.detail = "sizes " + std::to_string(a.width) + "x" + std::to_string(a.height) +
                        " and " + std::to_string(b.width) + "x" + std::to_string(b.height);
        return result;
    }
    long same = 0, total = static_cast<long>(a.width) * a.height;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const Rgba p = a.at(x, y), q = b.at(x, y);
            if (std::abs(p.r - q.r) <= TOLERANCE && std::abs(p.g - q.g) <= TOLERANCE &&
                std::abs(p.b - q.b) <= TOLERANCE) {
                ++same;
            } else if (result.detail.empty()) {
                std::ostringstream os;
                os << "first difference at (" << x << ", " << y << "): screen " << p << ", figure "
                   << q;
                result.detail = os.str();
            }
        }
    }
    result.share = static_cast<double>(same) / static_cast<double>(total);
    return result;
}

class SvgFigures : public SketraTest {
protected:
    void TearDown() override {
        g_line_type(0);
        g_line_width(2);
        g_line_color(0, 0, 0, 1);
        g_marker_type(0);
        g_marker_size(1);
        g_marker_color(1, 0, 0, 1);
        g_area_color(1, 0, 0, 1);
        g_text_color(0, 0, 0, 1);
        g_text_size(24);
        g_scr_color(0.95f, 0.95f, 0.95f);
        g_init_light(0, 0, 0, 1);
        g_disable_light(1);
        g_disable_light(2);
        if (g_current_scale_ptr != nullptr) g_clipping(1);
        folder_.remove();
    }
    std::string file(const std::string& name) const { return folder_.file(name); }

    // Asks for both files of the next frame, draws it with `scene` and
    // presents it; returns the screen's picture and the figure's rendering.
    template <typename Scene>
    void capture(Scene scene, Picture* screen, Picture* figure, std::string* svg_text) {
        const std::string png = file("screen.png"), svg = file("figure.svg");
        const std::string rendered = file("figure.png");
        g_save_svg(svg.c_str());
        g_save_frame(png.c_str());
        scene();
        g_finish();
        *svg_text = read_text(svg);
        ASSERT_FALSE(svg_text->empty()) << "no figure written at " << svg;
        CommandResult xml = run_command({"xmllint", "--noout", svg});
        EXPECT_EQ(xml.status, 0) << "the figure is not well-formed XML";
        CommandResult r = run_command({"rsvg-convert", "-w", std::to_string(sketra_width), "-h",
                                       std::to_string(sketra_height), "-o", rendered, svg});
        ASSERT_EQ(r.status, 0) << "rsvg-convert could not render " << svg;
        *screen = read_png(png);
        *figure = read_png(rendered);
        ASSERT_TRUE(screen->error.empty()) << screen->error;
        ASSERT_TRUE(figure->error.empty()) << figure->error;
    }

    ScratchFolder folder_;
};

// ---------------------------------------------------------------- scenes

// A 2D plot: filled and translucent triangles, every line type on slanted
// and level segments, square and disc markers, text and the scale frame.
void scene_2d() {
    g_scr_color(1.0f, 1.0f, 0.96f);
    g_cls();
    g_def_scale_2D(0, 0, 100, 0, 50, 40, 40, 500, 300);
    g_sel_scale(0);
    g_area_color(0.2f, 0.5f, 0.9f, 1);
    g_triangle_2D(0, 1, 5, 5, 45, 8, 20, 40);
    g_area_color(0.9f, 0.3f, 0.1f, 0.5f);
    g_triangle_2D(0, 1, 25, 10, 60, 20, 30, 45);
    g_line_width(3);
    for (int type = 0; type < G_LINE_TYPE_COUNT; ++type) {
        g_line_type(type);
        g_line_color(0.1f * type, 0.2f, 0.6f - 0.05f * type, 1);
        g_move_2D(62, 4 + 5 * type);
        g_plot_2D(78, 6 + 5 * type);
        g_plot_2D(96, 6 + 5 * type);
    }
    g_line_type(0);
    g_line_width(1.5f);
    g_line_color(0, 0.5f, 0, 1);
    g_move_2D(5, 48);
    g_plot_2D(95, 30);
    g_marker_size(9);
    g_marker_color(0.8f, 0, 0.6f, 1);
    g_marker_type(0);
    for (int i = 0; i < 5; ++i) g_marker_2D(10 + 8 * i, 46);
    g_marker_type(1);
    g_marker_size(12);
    g_marker_color(0, 0.6f, 0.6f, 1);
    for (int i = 0; i < 5; ++i) g_marker_2D(10 + 8 * i, 30 - 3 * i);
    g_line_color(0, 0, 0, 1);
    g_line_width(2);
    g_boundary();
    g_text_color(0.1f, 0.1f, 0.4f, 1);
    g_text_size(22);
    g_text_standard(60, 380, "Figure 1: y = f(x), 0.5 < t < 2");
    g_text_size(16);
    g_text_color(0.5f, 0, 0, 1);
    g_text_2D_virtual(50, 25, "virtual label");
}

// A scale whose y axis points down, with clipping on (the big triangle and
// the dashed line are cut at the rectangle) and then off (a second triangle
// and a marker reach out of it).
void scene_mirrored() {
    g_cls();
    g_def_scale_2D(1, 0, 1000, 125, -125, 100, 100, 400, 100);
    g_sel_scale(1);
    g_area_color(0.3f, 0.7f, 0.3f, 1);
    g_triangle_2D(0, 1, -200, -150, 1200, -50, 500, 120);
    g_line_width(4);
    g_line_type(3);
    g_line_color(0.7f, 0.1f, 0.1f, 1);
    g_move_2D(0, 100);
    g_plot_2D(1100, -130);
    // Selected again, so that nothing queued under clipping is left over.
    g_sel_scale(1);
    g_clipping(0);
    g_area_color(0.2f, 0.2f, 0.8f, 0.6f);
    g_triangle_2D(0, 1, 900, 0, 1150, -250, 1150, 200);
    g_marker_type(1);
    g_marker_size(14);
    g_marker_color(0.9f, 0.6f, 0, 1);
    g_marker_2D(-60, 40);
}

// A lit 3D scene: a smooth hemisphere of small triangles, a large flat
// triangle, two lights, sphere markers and a wire edge.
void scene_3d() {
    g_scr_color(0.95f, 0.95f, 0.95f);
    g_cls();
    g_def_scale_3D_fix(2, -1, 1, -1, 1, -1, 1, 50, 20, 700, 560);
    g_sel_scale(2);
    g_init_light(0, 0.3, 0.4, 1);
    g_init_light_core(1, -1, 0.2, 0.3, 0.4f);
    g_area_color(0.8f, 0.5f, 0.2f, 1);
    g_triangle_3D(0, 1, -1, -1, -0.9, 1, -1, -0.9, 1, 1, -0.9);
    g_area_color(0.3f, 0.6f, 0.9f, 1);
    const int n = 16;
    auto point = [](double u, double v) {
        const double phi = u * M_PI, theta = v * 0.5 * M_PI;
        return G_VECTOR{static_cast<float>(0.7 * std::cos(phi) * std::cos(theta)),
                        static_cast<float>(0.7 * std::sin(phi) * std::cos(theta)),
                        static_cast<float>(0.7 * std::sin(theta) - 0.3)};
    };
    auto normal = [&](G_VECTOR p) { return G_VECTOR{p.x / 0.7f, p.y / 0.7f, (p.z + 0.3f) / 0.7f}; };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n / 2; ++j) {
            const double u0 = 2.0 * i / n, u1 = 2.0 * (i + 1) / n;
            const double v0 = 2.0 * j / n, v1 = 2.0 * (j + 1) / n;
            G_VECTOR a = point(u0, v0), b = point(u1, v0), c = point(u1, v1), d = point(u0, v1);
            g_triangle_3D_smooth_s(0, 1, a, b, c, normal(a), normal(b), normal(c));
            g_triangle_3D_smooth_s(0, 1, a, c, d, normal(a), normal(c), normal(d));
        }
    }
    g_marker_type(2);
    g_marker_radius(0.12f);
    g_marker_color(0.9f, 0.2f, 0.2f, 1);
    g_marker_3D(0.85, 0.85, 0.1);
    g_marker_3D(-0.85, 0.6, 0.2);
    g_line_width(2);
    g_line_color(0, 0, 0, 1);
    g_move_3D(-1, -1, -0.9);
    g_plot_3D(1, -1, -0.9);
    g_text_color(0, 0, 0, 1);
    g_text_size(18);
    g_text_3D_virtual(1, 1, -0.9, "corner");
}

// A shaded surface (one map colour throughout, so that only the shading
// varies): a dome seen from the side under two lights.
void scene_surface() {
    g_scr_color(0.95f, 0.95f, 0.95f);
    g_cls();
    g_def_scale_3D_fix(2, -1.5, 1.5, -1.5, 1.5, -0.2, 1.4, 100, 20, 600, 560);
    g_vision(2, 2.5, -3, 2, 0, 0, 1, 1);
    g_sel_scale(2);
    g_init_light(0, 0.3, 0.4, 1);
    g_init_light_core(1, -1, 0.2, 0.3, 0.4f);
    constexpr int N = 41;
    std::vector<float> z(N * N), v(N * N, 0.6f);
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i) {
            const double x = -1.5 + 3.0 * i / (N - 1), y = -1.5 + 3.0 * j / (N - 1);
            z[j * N + i] = static_cast<float>(std::sqrt(std::max(0.0, 1.44 - x * x - y * y)));
        }
    g_surface_3D(z.data(), v.data(), N, N, -1.5, -1.5, 1.5, 1.5, G_VIRIDIS, 0, 1);
}

struct SceneCase {
    const char* name;
    void (*draw)();
    double share;  // the least share of agreeing pixels
};

std::ostream& operator<<(std::ostream& os, const SceneCase& c) { return os << c.name; }

class SvgScenes : public SvgFigures, public ::testing::WithParamInterface<SceneCase> {};

}  // namespace

// ------------------------------------------------------------ the pictures

TEST_P(SvgScenes, FigureLooksLikeTheScreen) {
    const SceneCase& c = GetParam();
    Picture screen, figure;
    std::string svg;
    capture(c.draw, &screen, &figure, &svg);
    if (HasFatalFailure()) return;
    const Agreement a = agreement(screen, figure);
    EXPECT_GE(a.share, c.share) << c.name << ": " << a.share * 100.0 << "% of pixels agree; "
                                << a.detail;
}

INSTANTIATE_TEST_SUITE_P(Svg, SvgScenes,
                         ::testing::Values(SceneCase{"Plot2D", scene_2d, 0.99},
                                           SceneCase{"MirroredAndUnclipped", scene_mirrored, 0.99},
                                           SceneCase{"Lit3D", scene_3d, 0.97},
                                           SceneCase{"ShadedSurface", scene_surface, 0.995}),
                         [](const ::testing::TestParamInfo<SceneCase>& info) {
                             return info.param.name;
                         });

// The figure is made of vector elements: polygons, stroked paths with dash
// arrays for the stipple types, rectangles and circles for markers, glyph
// outlines for text, a clip path for the clipped scale, no raster image.
TEST_F(SvgFigures, EveryPrimitiveIsAVectorElement) {
    Picture screen, figure;
    std::string svg;
    capture(scene_2d, &screen, &figure, &svg);
    if (HasFatalFailure()) return;
    EXPECT_EQ(count_of(svg, "<polygon"), 2);
    // Types 1..8 are stippled: one dashed path per segment, two segments each.
    EXPECT_EQ(count_of(svg, "stroke-dasharray"), 16);
    EXPECT_EQ(count_of(svg, "<rect"), 1 + 5 + 1);  // background, squares, clip rectangle
    EXPECT_EQ(count_of(svg, "<circle"), 5);
    EXPECT_EQ(count_of(svg, "<clipPath"), 1);
    EXPECT_GT(count_of(svg, "<path d="), 20);  // glyph outlines
    EXPECT_EQ(count_of(svg, "<image"), 0);
    EXPECT_NE(svg.find("fill-opacity=\"0.5\""), std::string::npos) << "translucent triangle";
}

// What is drawn after the plot layer's calls (axes, then a legend, then
// data) lands in the figure where it lands on the screen: the layers give
// the figure the scale back as they give it to the screen.
TEST_F(SvgFigures, DrawingAfterTheAxesAndTheLegendStaysInTheScale) {
    Picture screen, figure;
    std::string svg;
    capture(
        [] {
            g_cls();
            // Data units are window units from (100, 500), y up.
            g_def_scale_2D(0, 0, 600, 0, 400, 100, 100, 600, 400);
            g_sel_scale(0);
            g_text_size(14);
            g_axes_2D("x", "y");
            g_line_color(0, 0, 1, 1);
            g_legend_line("line");
            g_legend(G_LEGEND_TOP_RIGHT);
            g_area_color(1, 0, 0, 1);
            g_triangle_2D(0, 1, 100, 100, 300, 100, 300, 200);
            g_triangle_2D(0, 1, 100, 100, 300, 200, 100, 200);
        },
        &screen, &figure, &svg);
    if (HasFatalFailure()) return;
    const int sf = static_cast<int>(g_screen_scale_factor);
    // The red rectangle spans window x 200 .. 400, y 300 .. 400.
    const Rgba red = rgba(1, 0, 0);
    for (const Picture* p : {&screen, &figure}) {
        const char* which = p == &screen ? "screen" : "figure";
        EXPECT_TRUE(color_near(p->at(300 * sf, 350 * sf), red, 8)) << which;
        EXPECT_TRUE(color_near(p->at(450 * sf, 350 * sf), background(), 8)) << which;
    }
}

// Sphere markers shade with a radial gradient: bright at the centre, dark
// at the rim, like the screen's sprites.
TEST_F(SvgFigures, SphereMarkersAreShadedDiscs) {
    Picture screen, figure;
    std::string svg;
    capture(scene_3d, &screen, &figure, &svg);
    if (HasFatalFailure()) return;
    EXPECT_EQ(count_of(svg, "<radialGradient"), 1);
    EXPECT_EQ(count_of(svg, "url(#s0)"), 2);
}

// Stippled lines alone, one per line type, of lengths that put the
// pattern's phase (anchored at each segment's midpoint) at different places
// of its start: along each line's middle row the figure shows dash and gap
// where the screen does, but for a few pixels where a dash ends on a pixel
// centre.
TEST_F(SvgFigures, DashesStartWhereTheScreensPatternStarts) {
    const int left = 40, top = 60, spacing = 50;
    auto draw = [&] {
        g_cls();
        g_def_scale_2D(3, 0, WINDOW_WIDTH, WINDOW_HEIGHT, 0, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
        g_sel_scale(3);
        g_line_width(6);
        g_line_color(0, 0, 0, 1);
        for (int type = 1; type < G_LINE_TYPE_COUNT; ++type) {
            g_line_type(type);
            const int y = top + spacing * (type - 1);
            g_move_2D(left, y);
            g_plot_2D(left + 300 + 13 * type, y);  // 13: a phase that moves by 13 units a type
            g_move_2D(left + 420, y);
            g_plot_2D(left + 700 - 5 * type, y);
        }
    };
    Picture screen, figure;
    std::string svg;
    capture(draw, &screen, &figure, &svg);
    if (HasFatalFailure()) return;
    const float s = g_screen_scale_factor;
    for (int type = 1; type < G_LINE_TYPE_COUNT; ++type) {
        const int row = static_cast<int>((top + spacing * (type - 1)) * s);
        int differing = 0, dark = 0;
        for (int x = 0; x < screen.width; ++x) {
            const bool on_screen = screen.at(x, row).r < 128;
            const bool in_figure = figure.at(x, row).r < 128;
            if (on_screen != in_figure) ++differing;
            if (on_screen) ++dark;
        }
        // A dash end that falls on a pixel centre may be settled either way;
        // a pattern out of phase by one bit (4 units) would differ by tens.
        EXPECT_LE(differing, 8) << "line type " << type << ": " << differing
                                << " of the row's pixels differ";
        EXPECT_GT(dark, 100) << "line type " << type << " shows no dashes on screen";
    }
}

// Images enter the figure as embedded PNG data over their rectangle: the
// first row at the rectangle's y1 side, so a scale whose y axis points down
// shows it upside down, as it maps the data.
struct ImageCase {
    const char* name;
    double y_bottom, y_top;  // the scale's y at the bottom and top edge
    bool first_row_on_top;
};

std::ostream& operator<<(std::ostream& os, const ImageCase& c) { return os << c.name; }

class SvgImages : public SvgFigures, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(SvgImages, ImageIsEmbeddedOverItsRectangle) {
    const ImageCase& c = GetParam();
    const uint8_t pixels[] = {255, 0, 0,   255, 0,   255, 0, 255,   // first row: red, green
                              0,   0, 255, 255, 255, 255, 0, 255};  // second row: blue, yellow
    auto draw = [&] {
        g_cls();
        g_def_scale_2D(4, 0, 1, c.y_bottom, c.y_top, 200, 100, 400, 400);
        g_sel_scale(4);
        // An image command between (0.25, 0.25) and (0.75, 0.75) of the
        // scale, first row at 0.75, as the image module issues it.
        sketra::stream_image(0.25, 0.25, 0.75, 0.75, 2, 2, pixels);
    };
    Picture screen, figure;
    std::string svg;
    capture(draw, &screen, &figure, &svg);
    if (HasFatalFailure()) return;
    EXPECT_EQ(count_of(svg, "data:image/png;base64,"), 1);
    const float s = g_screen_scale_factor;
    // The rectangle spans window units 300..500 across and 200..400 down.
    auto at = [&](double x, double y) {
        return figure.at(static_cast<int>(x * s), static_cast<int>(y * s));
    };
    const Rgba red = rgba(1, 0, 0), green = rgba(0, 1, 0), blue = rgba(0, 0, 1),
               yellow = rgba(1, 1, 0);
    const Rgba top_left = c.first_row_on_top ? red : blue;
    const Rgba top_right = c.first_row_on_top ? green : yellow;
    const Rgba bottom_left = c.first_row_on_top ? blue : red;
    const Rgba bottom_right = c.first_row_on_top ? yellow : green;
    EXPECT_TRUE(color_near(at(350, 250), top_left, TOLERANCE));
    EXPECT_TRUE(color_near(at(450, 250), top_right, TOLERANCE));
    EXPECT_TRUE(color_near(at(350, 350), bottom_left, TOLERANCE));
    EXPECT_TRUE(color_near(at(450, 350), bottom_right, TOLERANCE));
    EXPECT_TRUE(color_near(at(290, 300), rgba(0.95f, 0.95f, 0.95f), TOLERANCE)) << "outside";
}

INSTANTIATE_TEST_SUITE_P(Svg, SvgImages,
                         ::testing::Values(ImageCase{"YUp", 0, 1, true},
                                           ImageCase{"YDown", 1, 0, false}),
                         [](const ::testing::TestParamInfo<ImageCase>& info) {
                             return info.param.name;
                         });

// The part of a picture between window units (x0, y0) and (x1, y1).
Picture crop(const Picture& p, double x0, double y0, double x1, double y1) {
    const float s = g_screen_scale_factor;
    Picture c;
    const int left = static_cast<int>(x0 * s), top = static_cast<int>(y0 * s);
    c.width = std::min(p.width, static_cast<int>(x1 * s)) - left;
    c.height = std::min(p.height, static_cast<int>(y1 * s)) - top;
    if (c.width <= 0 || c.height <= 0 || p.rgba.empty()) return Picture{};
    for (int y = 0; y < c.height; ++y) {
        const uint8_t* row = &p.rgba[(static_cast<size_t>(top + y) * p.width + left) * 4];
        c.rgba.insert(c.rgba.end(), row, row + 4 * c.width);
    }
    return c;
}

// The screen and the figure agree on at least `least` of the pixels between
// window units (x0, y0) and (x1, y1).
void expect_region_agrees(const Picture& screen, const Picture& figure, double x0, double y0,
                          double x1, double y1, double least) {
    const Agreement agree = agreement(crop(screen, x0, y0, x1, y1), crop(figure, x0, y0, x1, y1));
    EXPECT_GE(agree.share, least) << agree.share * 100.0 << "% of pixels agree; " << agree.detail;
}

// The largest magnitude among the numbers of the figure's attributes
// (coordinates, widths, sizes), and how many characters the longest has.
struct Numbers {
    double largest = 0.0;
    size_t longest = 0;
};

Numbers numbers_in(const std::string& svg) {
    Numbers n;
    for (size_t at = 0; at < svg.size();) {
        const size_t begin = svg.find_first_of("-0123456789", at);
        if (begin == std::string::npos) break;
        size_t end = begin + 1;
        while (end < svg.size() &&
               (std::isdigit(static_cast<unsigned char>(svg[end])) || svg[end] == '.'))
            ++end;
        // Colours (#rrggbb) and ids (c0, s0) are not numbers.
        const char before = begin > 0 ? svg[begin - 1] : ' ';
        if (!std::isalpha(static_cast<unsigned char>(before)) && before != '#') {
            n.largest = std::max(n.largest, std::fabs(std::strtod(svg.c_str() + begin, nullptr)));
            n.longest = std::max(n.longest, end - begin);
        }
        at = end;
    }
    return n;
}

// The first stroked path's first segment, "M x0 y0L x1 y1", in drawable
// pixels; false when there is none.
bool first_segment(const std::string& svg, double* x0, double* y0, double* x1, double* y1) {
    const size_t path = svg.find("<path fill=\"none\"");
    if (path == std::string::npos) return false;
    const size_t d = svg.find(" d=\"M", path);
    if (d == std::string::npos) return false;
    return std::sscanf(svg.c_str() + d, " d=\"M%lf %lfL%lf %lf", x0, y0, x1, y1) == 4;
}

struct FarCase {
    const char* name;
    double x1, y1;  // the segment runs from (0.2, 0.3) of a unit scale
    float width;
};

// Segments that reach 1e30 scale units (about 1e32 drawable pixels) away,
// level, slanted and steep, and a line 1e30 window units wide. The figure
// holds only numbers within a few figure sizes (such numbers once overran
// the number writer's buffer); the line starts at its worked point and
// runs in the worked direction (the scale maps 0..1 onto 400 x 300 window
// units at (100, 100), y up) out of the figure; a triangle reaching as far
// looks as on the screen. The screen itself cannot draw lines that long
// (its floats overflow), so the lines are checked by their geometry.
TEST_F(SvgFigures, CoordinatesFarOutsideAreCutBeforeTheyAreWritten) {
    const FarCase cases[] = {
        {"level", 1e30, 0.3, 4},
        {"slanted", 1e30, 1e30, 4},
        {"steep downwards", 1e25, -1e30, 4},
        {"a line 1e30 units wide", 0.8, 0.3, 1e30f},
    };
    const double s = g_screen_scale_factor;
    for (const FarCase& c : cases) {
        SCOPED_TRACE(c.name);
        Picture screen, figure;
        std::string svg;
        capture(
            [&] {
                g_cls();
                g_def_scale_2D(0, 0, 1, 0, 1, 100, 100, 400, 300);
                g_sel_scale(0);
                g_line_width(c.width);
                g_line_color(0.1f, 0.2f, 0.7f, 1);
                const double x[] = {0.2, c.x1}, y[] = {0.3, c.y1};
                g_lines_2D(nullptr, x, y, 2);
                g_area_color(0.8f, 0.2f, 0.1f, 1);
                g_triangle_2D(0, 1, 0.5, 0.1, 1e30, 0.1, 0.5, 0.2);
            },
            &screen, &figure, &svg);
        if (HasFatalFailure()) return;
        const Numbers n = numbers_in(svg);
        EXPECT_LE(n.largest, 16.0 * std::max(sketra_width, sketra_height)) << svg;
        EXPECT_LE(n.longest, 12u) << svg;
        EXPECT_EQ(count_of(svg, "<polygon"), 1);
        double ax, ay, bx, by;
        ASSERT_TRUE(first_segment(svg, &ax, &ay, &bx, &by)) << svg;
        // Unsmoothed lines are written a 32nd of a pixel lower, where the
        // screen's rule for pixel centres on an edge puts their pixels.
        constexpr double CRISP_LINE_NUDGE = 1.0 / 32.0;
        EXPECT_NEAR(ax, 180 * s, 0.01);
        EXPECT_NEAR(ay, 310 * s + CRISP_LINE_NUDGE, 0.01);
        const double wx = 400 * (c.x1 - 0.2), wy = -300 * (c.y1 - 0.3);
        const double length = std::hypot(bx - ax, by - ay), worked = std::hypot(wx, wy);
        // The figure's numbers have two decimals.
        EXPECT_NEAR((bx - ax) / length, wx / worked, 0.02 / length);
        EXPECT_NEAR((by - ay) / length, wy / worked, 0.02 / length);
        if (c.width < 100) {
            EXPECT_TRUE(bx < 0 || bx > sketra_width || by < 0 || by > sketra_height)
                << "the line ends at (" << bx << ", " << by << ") inside the figure";
        }
        // The triangle's rows (data y 0.1 .. 0.2), right of the lines.
        expect_region_agrees(screen, figure, 250, 330, 800, 380, 0.99);
    }
}

// Field images drawn by the library's own calls: the figure embeds their
// cells coloured as on the screen, NaN cells transparent.
enum class ImageCall { MAP, TABLE, RGBA };

struct FieldImageCase {
    const char* name;
    ImageCall call;
    bool smooth;
    bool y_down;
};

std::ostream& operator<<(std::ostream& os, const FieldImageCase& c) { return os << c.name; }

class SvgFieldImages : public SvgFigures, public ::testing::WithParamInterface<FieldImageCase> {
protected:
    void TearDown() override {
        g_image_smooth(0);
        SvgFigures::TearDown();
    }
};

constexpr int FIELD_NX = 6, FIELD_NY = 4;
constexpr int NAN_I = 2, NAN_J = 1;

TEST_P(SvgFieldImages, FigureShowsTheScreensCells) {
    const FieldImageCase& c = GetParam();
    std::vector<float> values(FIELD_NX * FIELD_NY);
    std::vector<uint8_t> pixels(values.size() * 4);
    std::vector<G_COLOR> table(G_COLORMAP_ENTRIES);
    for (int k = 0; k < G_COLORMAP_ENTRIES; ++k)  // a ramp from dark green to orange
        table[k] = G_COLOR{k / 255.0f, 0.3f + 0.2f * (k / 255.0f), 0.1f, 1.0f};
    for (int j = 0; j < FIELD_NY; ++j) {
        for (int i = 0; i < FIELD_NX; ++i) {
            const int at = j * FIELD_NX + i;
            values[at] = static_cast<float>(i + FIELD_NX * j) / (FIELD_NX * FIELD_NY - 1);
            const uint8_t rgba[4] = {static_cast<uint8_t>(40 * i), static_cast<uint8_t>(60 * j),
                                     static_cast<uint8_t>(200 - 30 * i), 255};
            std::copy(rgba, rgba + 4, &pixels[at * 4]);
        }
    }
    values[NAN_J * FIELD_NX + NAN_I] = std::nanf("");
    pixels[(NAN_J * FIELD_NX + NAN_I) * 4 + 3] = 0;  // a transparent pixel
    auto draw = [&] {
        g_scr_color(1.0f, 1.0f, 1.0f);
        g_cls();
        // The scale spans window units 200..600 across and 100..500 down.
        g_def_scale_2D(4, 0, 1, c.y_down ? 1 : 0, c.y_down ? 0 : 1, 200, 100, 400, 400);
        g_sel_scale(4);
        g_image_smooth(c.smooth ? 1 : 0);
        switch (c.call) {
            case ImageCall::MAP:
                g_image_2D(values.data(), FIELD_NX, FIELD_NY, 0.1, 0.1, 0.9, 0.9, G_VIRIDIS, 0, 1);
                break;
            case ImageCall::TABLE:
                g_image_table_2D(values.data(), FIELD_NX, FIELD_NY, 0.1, 0.1, 0.9, 0.9,
                                 table.data(), 0, 1);
                break;
            case ImageCall::RGBA:
                g_image_rgba_2D(pixels.data(), FIELD_NX, FIELD_NY, 0.1, 0.1, 0.9, 0.9);
                break;
        }
    };
    Picture screen, figure;
    std::string svg;
    capture(draw, &screen, &figure, &svg);
    if (HasFatalFailure()) return;
    EXPECT_EQ(count_of(svg, "data:image/png;base64,"), 1);
    // The image's rectangle (window units 240..560 both ways) and a margin.
    expect_region_agrees(screen, figure, 230, 130, 570, 470, 0.99);
    // The NaN (or transparent) cell shows the white background on both.
    const double cell_x = 240 + (NAN_I + 0.5) * 320.0 / FIELD_NX;
    const double cell_y =
        c.y_down ? 140 + (NAN_J + 0.5) * 320.0 / FIELD_NY : 460 - (NAN_J + 0.5) * 320.0 / FIELD_NY;
    const float s = g_screen_scale_factor;
    const int px = static_cast<int>(cell_x * s), py = static_cast<int>(cell_y * s);
    EXPECT_TRUE(color_near(screen.at(px, py), rgba(1, 1, 1), TOLERANCE)) << "screen";
    EXPECT_TRUE(color_near(figure.at(px, py), rgba(1, 1, 1), TOLERANCE)) << "figure";
    // A coloured cell: the field is really drawn.
    EXPECT_FALSE(color_near(figure.at(static_cast<int>(250 * s), static_cast<int>(300 * s)),
                            rgba(1, 1, 1), TOLERANCE));
}

INSTANTIATE_TEST_SUITE_P(
    Svg, SvgFieldImages,
    ::testing::Values(FieldImageCase{"MapFlat", ImageCall::MAP, false, false},
                      FieldImageCase{"MapFlatYDown", ImageCall::MAP, false, true},
                      FieldImageCase{"MapSmooth", ImageCall::MAP, true, false},
                      FieldImageCase{"TableFlat", ImageCall::TABLE, false, false},
                      FieldImageCase{"TableSmoothYDown", ImageCall::TABLE, true, true},
                      FieldImageCase{"RgbaFlat", ImageCall::RGBA, false, false}),
    [](const ::testing::TestParamInfo<FieldImageCase>& info) { return info.param.name; });

// A colour bar reaches the figure through the same path as the screen: its
// fill (a map image), frame and ticks stand where the screen shows them.
TEST_F(SvgFigures, ColourBarFillIsInTheFigure) {
    auto draw = [] {
        g_scr_color(1.0f, 1.0f, 1.0f);
        g_cls();
        g_def_scale_2D(4, 0, 1, 0, 1, 100, 100, 400, 400);
        g_sel_scale(4);
        g_line_color(0, 0, 0, 1);
        g_colorbar(G_VIRIDIS, 0.0, 1.0, 600, 100, 40, 400, nullptr);
    };
    Picture screen, figure;
    std::string svg;
    capture(draw, &screen, &figure, &svg);
    if (HasFatalFailure()) return;
    EXPECT_EQ(count_of(svg, "data:image/png;base64,"), 1);
    expect_region_agrees(screen, figure, 595, 95, 645, 505, 0.97);
    // Inside the bar: the map's top (yellow) near its top, its bottom
    // (purple) near its bottom, on both pictures.
    const float s = g_screen_scale_factor;
    const int x = static_cast<int>(620 * s);
    const int top = static_cast<int>(110 * s), bottom = static_cast<int>(490 * s);
    auto map_at = [](double t) {
        const G_COLOR c = g_colormap(G_VIRIDIS, t, 0, 1);
        return rgba(c.r, c.g, c.b);
    };
    for (const Picture* p : {&screen, &figure}) {
        SCOPED_TRACE(p == &screen ? "screen" : "figure");
        EXPECT_TRUE(color_near(p->at(x, top), map_at(0.975), 20));
        EXPECT_TRUE(color_near(p->at(x, bottom), map_at(0.025), 20));
    }
}

// Turned text enters the figure as the font's outlines turned about each
// glyph's pen, where the screen draws it (math too: its rules as filled
// paths, its fallback characters in their own face): compared in the label's
// neighbourhood, a square around the pen as wide as the label is long.
struct TurnedTextCase {
    const char* name;
    const char* text;  // drawn with math read (g_text_math)
    float degrees;
    double pen_x, pen_y;  // window units
    // The least share of inked pixels that agree: at right angles the
    // screen's glyph bitmaps land on whole pixels; at other angles they are
    // resampled and only the ink's place and amount are compared.
    double ink_share;
};

// The centre of a picture's ink (darkness) in its pixels, and its amount.
struct Ink {
    double x = 0, y = 0, mass = 0;
};

Ink ink_of(const Picture& p) {
    Ink ink;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const Rgba c = p.at(x, y);
            const double dark = 3 * 255 - (c.r + c.g + c.b);
            ink.x += dark * x;
            ink.y += dark * y;
            ink.mass += dark;
        }
    }
    if (ink.mass > 0) {
        ink.x /= ink.mass;
        ink.y /= ink.mass;
    }
    return ink;
}

std::ostream& operator<<(std::ostream& os, const TurnedTextCase& c) { return os << c.name; }

constexpr const char* LABEL = "Turned label Wy 90";
constexpr const char* MATH_LABEL =
    "$\\frac{\\partial u}{\\partial t} = D_u \\nabla^2 u$ W m\u207B\u00B2";

class SvgTurnedText : public SvgFigures, public ::testing::WithParamInterface<TurnedTextCase> {
protected:
    void TearDown() override {
        g_text_angle(0);
        SvgFigures::TearDown();
    }
};

TEST_P(SvgTurnedText, OutlinesLieWhereTheScreenDrawsTheGlyphs) {
    const TurnedTextCase& c = GetParam();
    const double PEN_X = c.pen_x, PEN_Y = c.pen_y;
    constexpr double REACH = 230;
    auto draw = [&] {
        g_scr_color(1.0f, 1.0f, 1.0f);
        g_cls();
        g_text_size(24);
        g_text_color(0.1f, 0.2f, 0.6f, 1);
        g_text_angle(c.degrees);
        g_text_math(1);
        g_text_standard(PEN_X, PEN_Y, "%s", c.text);
        g_text_math(0);
        g_text_angle(0);
    };
    Picture screen, figure;
    std::string svg;
    capture(draw, &screen, &figure, &svg);
    if (HasFatalFailure()) return;
    EXPECT_GE(count_of(svg, "<path"), 14) << "one outline per visible glyph";
    const Picture a = crop(screen, PEN_X - REACH, PEN_Y - REACH, PEN_X + REACH, PEN_Y + REACH);
    const Picture b = crop(figure, PEN_X - REACH, PEN_Y - REACH, PEN_X + REACH, PEN_Y + REACH);
    long inked = 0;
    for (size_t k = 0; k < a.rgba.size(); k += 4) inked += a.rgba[k] < 128;
    EXPECT_GT(inked, 500) << "the screen shows the label";
    const Agreement agree = agreement(a, b);
    EXPECT_GE(agree.share, 0.99) << agree.share * 100.0 << "% of pixels agree; " << agree.detail;
    // The same among the pixels inked on either side, where a glyph turned
    // the wrong way or placed off its pen would show at once.
    long either = 0, same = 0;
    for (size_t k = 0; k < a.rgba.size(); k += 4) {
        bool ink = false, close = true;
        for (size_t ch = 0; ch < 3; ++ch) {
            ink = ink || a.rgba[k + ch] < 255 - TOLERANCE || b.rgba[k + ch] < 255 - TOLERANCE;
            close = close && std::abs(a.rgba[k + ch] - b.rgba[k + ch]) <= TOLERANCE;
        }
        either += ink;
        same += ink && close;
    }
    const double ink_share = either > 0 ? static_cast<double>(same) / either : 0.0;
    EXPECT_GE(ink_share, c.ink_share) << same << " of " << either << " inked pixels agree";
    const Ink on_screen = ink_of(a), in_figure = ink_of(b);
    const double s = g_screen_scale_factor;
    EXPECT_LE(std::hypot(on_screen.x - in_figure.x, on_screen.y - in_figure.y), 1.0 * s)
        << "the ink's centre: screen (" << on_screen.x << ", " << on_screen.y << "), figure ("
        << in_figure.x << ", " << in_figure.y << ")";
    EXPECT_NEAR(in_figure.mass / on_screen.mass, 1.0, 0.15) << "the amount of ink";
}

INSTANTIATE_TEST_SUITE_P(
    Svg, SvgTurnedText,
    ::testing::Values(TurnedTextCase{"Up90", LABEL, 90.0f, 400, 300, 0.9},
                      TurnedTextCase{"Down90", LABEL, -90.0f, 400, 300, 0.9},
                      TurnedTextCase{"Slanted30", LABEL, 30.0f, 400, 300, 0.0},
                      // A pen between pixels: the screen's bitmap
                      // still lands on whole pixels.
                      TurnedTextCase{"Up90BetweenPixels", LABEL, 90.0f, 400.37, 300.62, 0.9},
                      TurnedTextCase{"Down90BetweenPixels", LABEL, -90.0f, 399.6, 300.3, 0.9},
                      TurnedTextCase{"HalfTurnBetweenPixels", LABEL, 180.0f, 400.45, 299.55, 0.9},
                      // Math: scripts at their own sizes, a fraction's bar,
                      // a character from a fallback face.
                      TurnedTextCase{"MathUpright", MATH_LABEL, 0.0f, 400, 300, 0.9},
                      TurnedTextCase{"MathUp90", MATH_LABEL, 90.0f, 400, 300, 0.9}),
    [](const ::testing::TestParamInfo<TurnedTextCase>& info) { return info.param.name; });

// Unsmoothed lines on whole window coordinates, whose sides run through
// pixel centres: level and upright lines one and three units wide, and
// slanted ones, cover the same pixels in the figure as on the screen.
TEST_F(SvgFigures, UnsmoothedLinesCoverTheScreensPixels) {
    if (g_antialiasing_level != 0) GTEST_SKIP() << "the screen smooths its edges";
    auto draw = [] {
        g_scr_color(1.0f, 1.0f, 1.0f);
        g_cls();
        // Window units, y down.
        g_def_scale_2D(0, 0, 800, 600, 0, 0, 0, 800, 600);
        g_sel_scale(0);
        g_line_color(0, 0, 0, 1);
        for (float width : {1.0f, 3.0f}) {
            g_line_width(width);
            const double at = width == 1.0f ? 100 : 300;
            for (int k = 0; k < 4; ++k) {
                g_move_2D(100, at + 17 * k);
                g_plot_2D(600, at + 17 * k);
                g_move_2D(at + 17 * k + 300, 80);
                g_plot_2D(at + 17 * k + 300, 560);
            }
            g_move_2D(120, at + 90);
            g_plot_2D(580, at + 150);
        }
    };
    Picture screen, figure;
    std::string svg;
    capture(draw, &screen, &figure, &svg);
    if (HasFatalFailure()) return;
    long inked = 0;
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) inked += screen.at(x, y).r < 128;
    EXPECT_GT(inked, 4000) << "the screen shows the lines";
    const Agreement a = agreement(screen, figure);
    EXPECT_GE(a.share, 0.9995) << a.share * 100.0 << "% of pixels agree; " << a.detail;
}

// The simulator's frame (41,616 triangles and its text) as a figure. Its
// cells are under three pixels wide, and each cell's four triangles meet on
// diagonals through pixel centres, where the screen's fill rule and the SVG
// renderer settle ties differently: a few per cent of the pixels.
TEST_F(SvgFigures, SimulatorFrame) {
    std::vector<double> u(MORFEN_CELLS, 0.0), v(MORFEN_CELLS, 0.0);
    morfen_initialise(u.data(), v.data());
    morfen_define_plot_scale();
    Picture screen, figure;
    std::string svg;
    capture([&] { morfen_draw_frame(u.data(), 1234); }, &screen, &figure, &svg);
    if (HasFatalFailure()) return;
    const Agreement a = agreement(screen, figure);
    EXPECT_GE(a.share, 0.97) << a.share * 100.0 << "% of pixels agree; " << a.detail;
    EXPECT_GE(count_of(svg, "<polygon"), 41616);
}

// ------------------------------------------------------------ the files

TEST_F(SvgFigures, PatternNumbersTheFileWithTheFrameNumber) {
    const int64_t number = g_frame_number;
    g_save_svg((folder_.path() + "/f_%05d.svg").c_str());
    g_finish();
    std::string name = std::to_string(number);
    name.insert(0, 5 - std::min<size_t>(5, name.size()), '0');
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"f_" + name + ".svg"});
}

TEST_F(SvgFigures, NullPatternCancelsTheRequest) {
    g_save_svg(file("cancelled.svg").c_str());
    g_save_svg(nullptr);
    g_finish();
    EXPECT_TRUE(folder_.names().empty());
}

TEST_F(SvgFigures, OnlyTheNextFrameIsWritten) {
    g_save_svg(file("once.svg").c_str());
    g_finish();
    unlink(file("once.svg").c_str());
    g_finish();
    EXPECT_TRUE(folder_.names().empty());
}

class SvgInvalidPatterns : public SvgFigures, public ::testing::WithParamInterface<const char*> {};

TEST_P(SvgInvalidPatterns, PrintTheMessageAndWriteNothing) {
    std::string pattern = *GetParam() == '\0' ? "" : folder_.path() + "/" + GetParam();
    const int64_t failures = g_save_failures();
    EXPECT_EQ(stdout_of([&] {
                  g_save_svg(pattern.c_str());
                  g_finish();
              }),
              MSG_INVALID_PATTERN + "\n");
    EXPECT_TRUE(folder_.names().empty());
    EXPECT_EQ(g_save_failures(), failures + 1) << "the dropped figure is a failed save";
}

INSTANTIATE_TEST_SUITE_P(Svg, SvgInvalidPatterns,
                         ::testing::Values("f_%s.svg", "f_%d_%d.svg", "f_%010d.svg", "50%", ""));

struct UnwritableCase {
    const char* name;
    const char* path;
    const char* reason;
    Unwritable kind;
};

std::ostream& operator<<(std::ostream& os, const UnwritableCase& c) { return os << c.name; }

class SvgUnwritablePaths : public SvgFigures,
                           public ::testing::WithParamInterface<UnwritableCase> {};

// One line names the path and the reason; the frame is presented all the
// same and the next request works.
TEST_P(SvgUnwritablePaths, PrintOneLineAndPresentTheFrame) {
    const UnwritableCase& c = GetParam();
    std::string path = c.path[0] == '/' ? std::string(c.path) : file(c.path);
    if (path.back() == '.') path.pop_back();
    const std::string after = file("after.svg");
    prepare_unwritable(c.kind, path);
    EXPECT_EXIT_STDOUT(
        {
            const int64_t number = g_frame_number;
            const int64_t failures = g_save_failures();
            g_save_svg(path.c_str());
            scene_2d();  // a figure larger than stdio's buffer
            limit_child_writes(c.kind);
            g_finish();
            lift_child_write_limit();
            const bool presented = g_frame_number == number + 1;
            const bool counted = g_save_failures() == failures + 1;
            g_save_svg(after.c_str());
            g_finish();
            std::exit(presented && counted && file_exists(after) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), exactly(MSG_CANNOT_WRITE + path + ": " + c.reason + "\n"));
    // What the case made, and what a failed write left, are not the save's.
    if (c.kind != Unwritable::AS_IS) unlink(path.c_str());
    EXPECT_EQ(folder_.names(), std::vector<std::string>{"after.svg"});
}

INSTANTIATE_TEST_SUITE_P(
    Svg, SvgUnwritablePaths,
    ::testing::Values(
        UnwritableCase{"MissingFolder", "missing/figure.svg", "No such file or directory",
                       Unwritable::AS_IS},
        UnwritableCase{"Folder", ".", "Is a directory", Unwritable::AS_IS},
        UnwritableCase{"Device", "/dev/full", "not a regular file", Unwritable::AS_IS},
        UnwritableCase{"FifoWithoutReader", "fifo.svg", "not a regular file", Unwritable::FIFO},
        UnwritableCase{"WriteFails", "large.svg", "File too large", Unwritable::WRITE_FAILS}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) { return info.param.name; });
