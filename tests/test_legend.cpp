// Legends of 2D scales: the box, its frame, the samples and the names land
// in the chosen corner whatever the plot layer drew before them (axes,
// grid, title, colour bar, clipping off), and drawing after a layer call
// lands at its pixels and stays clipped to the rectangle.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr int PLOT = 12;
// The scale: t in 0..10, y in -1..1 (y up) or 1..-1 (y down), drawn in the
// rectangle at (100, 80), 600 x 440 window units.
constexpr double RECT_X = 100, RECT_Y = 80, RECT_W = 600, RECT_H = 440;
// The legend's box keeps this distance from the rectangle's edges.
constexpr double LEGEND_MARGIN = 8;

const Rgba WHITE = {255, 255, 255, 255};
const Rgba BLACK = {0, 0, 0, 255};
const Rgba RED = {255, 0, 0, 255};

// A box in drawable pixels: columns [left, right), rows [top, bottom).
struct Box {
    int left, top, right, bottom;
};

struct Order {
    const char* name;
    std::function<void()> between;  // what is drawn after the entry, before g_legend
};

std::vector<Order> orders() {
    return {{"nothing", [] {}},
            {"g_axes_2D", [] { g_axes_2D("x", "y"); }},
            {"g_grid_2D", [] { g_grid_2D(1); }},
            {"g_title", [] { g_title("a title"); }},
            {"g_axes_2D then g_title",
             [] {
                 g_axes_2D("x", "y");
                 g_title("a title");
             }},
            {"g_title then g_axes_2D",
             [] {
                 g_title("a title");
                 g_axes_2D("x", "y");
             }},
            {"g_grid_2D then g_axes_2D",
             [] {
                 g_grid_2D(0);
                 g_axes_2D("time t [s]", "y");
             }},
            {"g_colorbar beside the plot",
             [] { g_colorbar(G_VIRIDIS, 0, 1, 745, RECT_Y, 20, RECT_H, "v"); }},
            {"g_boundary", [] { g_boundary(); }},
            {"text in window units", [] { g_text_standard(10, 30, "note"); }},
            {"g_clipping(0)", [] { g_clipping(0); }},
            {"g_axes_2D with clipping off",
             [] {
                 g_clipping(0);
                 g_axes_2D("x", "y");
             }},
            {"g_axes_2D, then g_sel_scale", [] {
                 g_axes_2D("x", "y");
                 g_sel_scale(PLOT);
             }}};
}

class Legend : public SketraTest {
protected:
    void TearDown() override {
        if (g_current_scale_ptr != nullptr) g_clipping(1);
        g_line_width(2);
        g_text_size(24);
        set_screen_factor(1);
    }

    // A plot with one entry, `between`, then the legend at the top right.
    void draw(bool y_down, const std::function<void()>& between) {
        g_def_scale_2D(PLOT, 0, 10, y_down ? 1 : -1, y_down ? -1 : 1, RECT_X, RECT_Y, RECT_W,
                       RECT_H);
        g_cls();
        g_sel_scale(PLOT);
        g_text_size(14);
        g_line_color(1, 0, 0, 1);
        g_line_width(3);
        g_move_2D(0, -1);
        g_plot_2D(10, 1);
        g_legend_line("diagonal");
        g_line_color(0, 0, 0, 1);
        g_line_width(1);
        between();
        g_legend(G_LEGEND_TOP_RIGHT);
        g_vertex_buffer_flush();
    }
};

// The white inside of the legend box on screen, found from a point just
// inside the corner where the box belongs (3 units in from its top-right).
Box find_box(int sf) {
    const int inner_x = static_cast<int>((RECT_X + RECT_W - LEGEND_MARGIN - 3) * sf);
    const int inner_y = static_cast<int>((RECT_Y + LEGEND_MARGIN + 3) * sf);
    Box b = {inner_x, inner_y, inner_x, inner_y};
    while (b.left > 0 && drawable_pixel(b.left - 1, inner_y) == WHITE) --b.left;
    while (b.top > 0 && drawable_pixel(inner_x, b.top - 1) == WHITE) --b.top;
    while (b.right < sketra_width && drawable_pixel(b.right + 1, inner_y) == WHITE) ++b.right;
    while (b.bottom < sketra_height && drawable_pixel(inner_x, b.bottom + 1) == WHITE) ++b.bottom;
    ++b.right;
    ++b.bottom;
    return b;
}

}  // namespace

TEST_F(Legend, TheBoxSamplesAndNamesAreTheSameWhateverWasDrawnBefore) {
    for (int sf : {1, 2}) {
        set_screen_factor(sf);
        for (bool y_down : {false, true}) {
            draw(y_down, [] {});
            const Box inside = find_box(sf);
            // The frame, one unit wide, is centred on the box's edges, which
            // lie LEGEND_MARGIN in from the rectangle's.
            const int top_edge = static_cast<int>((RECT_Y + LEGEND_MARGIN) * sf);
            const int right_edge = static_cast<int>((RECT_X + RECT_W - LEGEND_MARGIN) * sf);
            EXPECT_NEAR(inside.top, top_edge + sf / 2.0, 1.0) << "factor " << sf;
            EXPECT_NEAR(inside.right, right_edge - sf / 2.0, 1.0) << "factor " << sf;
            // The box with its frame.
            const Box box = {inside.left - sf, inside.top - sf, inside.right + sf,
                             inside.bottom + sf};
            const int w = box.right - box.left, h = box.bottom - box.top;
            // At least the sample (28 units) and the name beside it, and one row.
            ASSERT_GT(w, 40 * sf) << "factor " << sf;
            ASSERT_GT(h, 14 * sf) << "factor " << sf;
            const std::vector<Rgba> reference = drawable_region(box.left, box.top, w, h);
            // The red sample lies in the box.
            int red = 0;
            for (const Rgba& p : reference) red += color_within(p, RED, 40);
            EXPECT_GE(red, 3 * 20 * sf * sf) << "factor " << sf;
            for (const Order& order : orders()) {
                SCOPED_TRACE(std::string(order.name) + ", factor " + std::to_string(sf) +
                             (y_down ? ", y down" : ", y up"));
                draw(y_down, order.between);
                // The frame's top and right sides: black just outside the
                // white near the box's top-right corner.
                EXPECT_TRUE(
                    color_near(drawable_pixel(inside.right - 3 * sf, inside.top - 1), BLACK, 60));
                EXPECT_TRUE(
                    color_near(drawable_pixel(inside.right, inside.top + 3 * sf), BLACK, 60));
                const std::vector<Rgba> picture = drawable_region(box.left, box.top, w, h);
                int differing = 0, first = -1;
                for (size_t i = 0; i < picture.size(); ++i)
                    if (!color_within(picture[i], reference[i], 2)) {
                        ++differing;
                        if (first < 0) first = static_cast<int>(i);
                    }
                EXPECT_EQ(differing, 0)
                    << "first at drawable pixel (" << box.left + first % w << ", "
                    << box.top + first / w << "): " << (first >= 0 ? picture[first] : Rgba{})
                    << " instead of " << (first >= 0 ? reference[first] : Rgba{});
            }
        }
    }
}

// What the layer calls leave behind: a marker drawn after them lands at its
// data point, and one outside the rectangle is still clipped away.
TEST_F(Legend, DrawingAfterALayerCallLandsAtItsPixelsAndStaysClipped) {
    const std::vector<Order> layer_calls = {
        {"g_axes_2D", [] { g_axes_2D("x", "y"); }},
        {"g_legend",
         [] {
             g_legend_area("band");
             g_legend(G_LEGEND_BOTTOM_LEFT);
         }},
        {"g_title", [] { g_title("a title"); }},
        {"g_colorbar", [] { g_colorbar(G_VIRIDIS, 0, 1, 745, RECT_Y, 20, RECT_H, nullptr); }},
    };
    for (int sf : {1, 2}) {
        set_screen_factor(sf);
        for (const Order& call : layer_calls) {
            SCOPED_TRACE(std::string(call.name) + ", factor " + std::to_string(sf));
            g_def_scale_2D(PLOT, 0, 10, -1, 1, RECT_X, RECT_Y, RECT_W, RECT_H);
            g_cls();
            g_sel_scale(PLOT);
            g_text_size(14);
            call.between();

            g_marker_color(1, 0, 0, 1);
            g_marker_type(0);
            g_marker_size(6);
            // (2.5, 0.5): window (250, 190). (10.5, 0): window (730, 300),
            // right of the rectangle.
            g_marker_2D(2.5, 0.5);
            g_marker_2D(10.5, 0);
            g_vertex_buffer_flush();
            EXPECT_TRUE(window_pixel_is(250, 190, RED));
            // Where a marker would land if the plot were drawn at half size
            // around the middle: the background.
            EXPECT_TRUE(window_pixel_is(325, 245, background()));
            EXPECT_TRUE(window_pixel_is(730, 300, background()));
            g_marker_size(1);
        }
    }
}

// The frame is FRAME_WIDTH (one window unit) wide on screen, with clipping
// on and off: its top side crosses a column near the box's right end in
// that many drawable pixels.
TEST_F(Legend, TheFrameIsOneWindowUnitWide) {
    for (int sf : {1, 2})
        for (bool clipping : {true, false}) {
            SCOPED_TRACE(std::string(clipping ? "clipping on" : "clipping off") + ", factor " +
                         std::to_string(sf));
            set_screen_factor(sf);
            draw(false, [&] { g_clipping(clipping ? 1 : 0); });
            const int column = static_cast<int>((RECT_X + RECT_W - LEGEND_MARGIN - 3) * sf);
            const int edge = static_cast<int>((RECT_Y + LEGEND_MARGIN) * sf);
            EXPECT_EQ(count_pixels(column, edge - 4 * sf, 1, 8 * sf, BLACK, 60), sf);
        }
}

// A corner that is none of G_LEGEND_CORNER's is refused with one line, the
// entries are forgotten (a later legend shows none of them) and nothing is
// drawn.
TEST_F(Legend, ACornerOutOfRangeIsRefusedAndForgetsTheEntries) {
    const int rect_px = static_cast<int>(RECT_X), rect_py = static_cast<int>(RECT_Y);
    const int rect_pw = static_cast<int>(RECT_W), rect_ph = static_cast<int>(RECT_H);
    for (int corner :
         {9, -1, 6, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        SCOPED_TRACE("corner " + std::to_string(corner));
        g_def_scale_2D(PLOT, 0, 10, -1, 1, RECT_X, RECT_Y, RECT_W, RECT_H);
        g_cls();
        g_sel_scale(PLOT);
        g_text_size(14);
        g_legend_line("diagonal");
        g_legend_area("band");
        EXPECT_EQ(stdout_of([&] { g_legend(corner); }),
                  "g_legend: the corner is not one of G_LEGEND_CORNER\n");
        EXPECT_EQ(stdout_of([] { g_legend(G_LEGEND_TOP_LEFT); }), "");
        g_vertex_buffer_flush();
        EXPECT_EQ(count_pixels(rect_px, rect_py, rect_pw, rect_ph, background(), 0),
                  rect_pw * rect_ph);
    }
}

// ---------------------------------------------------------------- the best place

namespace {

const Rgba BLUE = {0, 0, 255, 255};

// How many pixels of the plot's rectangle show the data's blue.
int blue_pixels() {
    return count_pixels(static_cast<int>(RECT_X * g_screen_scale_factor),
                        static_cast<int>(RECT_Y * g_screen_scale_factor),
                        static_cast<int>(RECT_W * g_screen_scale_factor),
                        static_cast<int>(RECT_H * g_screen_scale_factor), BLUE, 60);
}

struct BestCase {
    const char* name;
    bool y_down;
    std::function<void()> data;  // in blue, t 0..10, y -1..1
    std::vector<int> covering;   // the fixed corners that hide some of it
};

std::vector<BestCase> best_cases() {
    // Square markers 80 units wide in all four corners: every fixed corner
    // hides some; the middle of the left edge is free.
    auto corners = [] {
        g_marker_type(0);
        g_marker_size(80);
        g_marker_color(0, 0, 1, 1);
        for (double t : {0.5, 9.5})
            for (double y : {-0.85, 0.85}) g_marker_2D(t, y);
    };
    // The simplest line plot: sine and cosine over a period, 3 units wide.
    auto waves = [] {
        g_line_color(0, 0, 1, 1);
        g_line_width(3);
        std::vector<double> t, s, c;
        for (int i = 0; i <= 400; ++i) {
            t.push_back(10.0 * i / 400);
            s.push_back(0.9 * std::sin(2 * M_PI * t.back() / 10));
            c.push_back(0.9 * std::cos(2 * M_PI * t.back() / 10));
        }
        g_lines_2D(nullptr, t.data(), s.data(), static_cast<int>(t.size()));
        g_lines_2D(nullptr, t.data(), c.data(), static_cast<int>(t.size()));
    };
    const std::vector<int> all = {G_LEGEND_TOP_LEFT, G_LEGEND_TOP_RIGHT, G_LEGEND_BOTTOM_LEFT,
                                  G_LEGEND_BOTTOM_RIGHT};
    // The cosine starts and ends high: on the screen's top right (y up) or
    // bottom right (y down).
    return {{"markers in every corner", false, corners, all},
            {"markers in every corner, y down", true, corners, all},
            {"sine and cosine", false, waves, {G_LEGEND_TOP_RIGHT}},
            {"sine and cosine, y down", true, waves, {G_LEGEND_BOTTOM_RIGHT}}};
}

}  // namespace

TEST_F(Legend, TheBestPlaceHidesNoDataWhereTheCornersWould) {
    for (const BestCase& c : best_cases()) {
        std::vector<int> tried = c.covering;
        tried.push_back(G_LEGEND_BEST);
        for (int corner : tried) {
            g_def_scale_2D(PLOT, 0, 10, c.y_down ? 1 : -1, c.y_down ? -1 : 1, RECT_X, RECT_Y,
                           RECT_W, RECT_H);
            g_cls();
            g_sel_scale(PLOT);
            g_text_size(14);
            c.data();
            g_line_color(1, 0, 0, 1);  // samples apart from the data
            g_legend_line("first entry");
            g_legend_line("second entry");
            g_vertex_buffer_flush();
            const int before = blue_pixels();
            g_legend(corner);
            g_vertex_buffer_flush();
            const int after = blue_pixels();
            ASSERT_GT(before, 1000) << c.name;
            if (corner == G_LEGEND_BEST)
                EXPECT_EQ(after, before) << c.name << ": the best place hides no data pixel";
            else
                EXPECT_LT(after, before) << c.name << ": corner " << corner << " hides data";
        }
    }
    g_marker_size(1);
    g_marker_color(1, 0, 0, 1);
}

TEST_F(Legend, AnOutsideLegendWithoutALayoutStaysInsideTheWindow) {
    // The plot reaches the window's right edge: right of it there is no room.
    g_def_scale_2D(PLOT, 0, 10, -1, 1, 400, RECT_Y, 400, RECT_H);
    g_cls();
    g_sel_scale(PLOT);
    g_text_size(14);
    g_legend_line("a line with a name");
    EXPECT_EQ(stdout_of([] { g_legend(G_LEGEND_OUTSIDE_RIGHT); }), "");
    g_vertex_buffer_flush();
    // The frame's black shows inside the window, and not in its last column.
    const int edge = static_cast<int>(WINDOW_WIDTH * g_screen_scale_factor) - 1;
    EXPECT_GT(count_pixels(0, 0, edge, sketra_height, BLACK, 60), 20);
    EXPECT_EQ(count_pixels(edge, 0, 1, sketra_height, BLACK, 60), 0);
    // Wider than the window: said, and cut at the edge.
    g_legend_line(std::string(120, 'w').c_str());
    EXPECT_EQ(stdout_of([] { g_legend(G_LEGEND_OUTSIDE_RIGHT); }),
              "g_legend: the legend is wider than the window; it is cut at the window's edge\n");
}
