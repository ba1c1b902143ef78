// The marker shapes and outlines in a vector figure: the figure saved with
// g_save_svg, rendered by rsvg-convert, shows the shapes the screen shows
// (smoothed on both sides), and writes each polygonal shape as a polygon
// with its outline as a stroke.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "capture_files.h"
#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr int TOLERANCE = 40;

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

class MarkerShapesSvg : public SketraTest {
protected:
    void TearDown() override {
        g_smooth_edges(0);
        g_marker_edge(0, 0, 0, 0, 0);
        g_marker_type(0);
        g_marker_size(1);
        g_marker_color(1, 0, 0, 1);
        folder_.remove();
    }
    ScratchFolder folder_;
};

// Every shape but the sphere, 40 window units wide, in a row, outlined in
// blue 3 units wide, on a white page.
void draw_shapes() {
    g_scr_color(1, 1, 1);
    g_cls();
    g_scr_color(0.95f, 0.95f, 0.95f);
    g_def_scale_2D(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT, 0, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    g_sel_scale(0);
    g_smooth_edges(1);
    g_marker_size(40);
    g_marker_color(0.9f, 0.4f, 0.1f, 1);
    g_marker_edge(3, 0, 0, 1, 1);
    int k = 0;
    for (const int type :
         {G_MARKER_SQUARE, G_MARKER_DISC, G_MARKER_TRIANGLE_UP, G_MARKER_TRIANGLE_DOWN,
          G_MARKER_DIAMOND, G_MARKER_PLUS, G_MARKER_CROSS, G_MARKER_STAR}) {
        g_marker_type(type);
        g_marker_2D(60.0 + 80.0 * k++, 300.3);
    }
}

TEST_F(MarkerShapesSvg, FigureShowsTheScreensShapes) {
    const std::string svg = folder_.file("shapes.svg"), png = folder_.file("screen.png");
    const std::string rendered = folder_.file("rendered.png");
    g_save_svg(svg.c_str());
    g_save_frame(png.c_str());
    draw_shapes();
    g_finish();
    const std::string text = read_text(svg);
    ASSERT_FALSE(text.empty());
    // Smoothed: the viewer smooths every shape too.
    EXPECT_EQ(count_of(text, "crispEdges"), 0);
    // Six polygonal shapes, eight outlines.
    EXPECT_EQ(count_of(text, "<polygon points="), 6) << text;
    EXPECT_EQ(count_of(text, "stroke=\"#0000ff\" stroke-width=\"3\""), 8) << text;
    CommandResult r = run_command({"rsvg-convert", "-w", std::to_string(sketra_width), "-h",
                                   std::to_string(sketra_height), "-o", rendered, svg});
    ASSERT_EQ(r.status, 0);
    const Picture screen = read_png(png), figure = read_png(rendered);
    ASSERT_TRUE(screen.error.empty()) << screen.error;
    ASSERT_TRUE(figure.error.empty()) << figure.error;
    ASSERT_EQ(screen.width, figure.width);
    // Around each marker, the pixels agree but for a few along the borders.
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        const int cx = 60 + 80 * k, cy = 300;
        int differ = 0;
        for (int y = cy - 30; y < cy + 30; ++y)
            for (int x = cx - 30; x < cx + 30; ++x) {
                const Rgba p = screen.at(x, y), q = figure.at(x, y);
                if (std::abs(p.r - q.r) > TOLERANCE || std::abs(p.g - q.g) > TOLERANCE ||
                    std::abs(p.b - q.b) > TOLERANCE)
                    ++differ;
            }
        EXPECT_LT(differ, 60) << "of 3600 pixels";
    }
}

}  // namespace
