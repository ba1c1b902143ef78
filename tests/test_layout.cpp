// Figures that lay themselves out: grids of scales whose gaps follow what
// is drawn around each plot, fitted ranges, linked axes and resizable
// windows. Layouts are judged from the back buffer: every scale draws its
// decorations in a colour of its own, and the boxes those pixels cover must
// keep apart and inside the window. Ranges are read back where the GPU
// uses them (the scale's matrices through g_window_to_data_2D) and checked
// against worked limits; links are driven by injected pointer events.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

// ---------------------------------------------------------------- support

class LayoutTest : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        reset_input_for_synthetic_pointer();
    }
    void TearDown() override {
        reset_input_for_synthetic_pointer();
        sketra::layout_reset();
        sketra::navigation_reset();
        if (resizable_) {
            // Back to 800 x 600 units at factor 1, then to the start-up
            // behaviour: a titled window that the user may resize, whose
            // resizes rescale the picture.
            resize_window(WINDOW_WIDTH, WINDOW_HEIGHT);
            g_window_resizable(0);
            SDL_SetWindowResizable(g_window, SDL_TRUE);
        }
        g_text_size(24);
        ignore_real_pointer(false);
    }
    void make_resizable() {
        resizable_ = true;
        g_window_resizable(1);
    }

private:
    bool resizable_ = false;
};

// A frame: g_cls, the caller's drawing, everything drawn but not presented.
void frame(const std::function<void()>& draw) {
    g_cls();
    draw();
    g_vertex_buffer_flush();
}

// A frame presented with g_finish, which runs the work between frames.
void finished_frame(const std::function<void()>& draw) {
    frame(draw);
    g_finish();
}

// ---------------------------------------------------------------- pixel boxes

// The colour each scale of a grid draws its frame, ticks and labels in:
// text is blended with the grey background or the plots' white, which
// keeps two channels equal and the third apart, or all three equal.
constexpr int GRID_SCALES = 4;
const G_COLOR INK[GRID_SCALES] = {{1, 0, 0, 1}, {0, 0.7f, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}};

int ink_of(const Rgba& p) {
    const int tie = 4, apart = 40;
    if (std::abs(p.g - p.b) <= tie && p.r - p.g >= apart) return 0;
    if (std::abs(p.r - p.b) <= tie && p.g - p.r >= apart) return 1;
    if (std::abs(p.r - p.g) <= tie && p.b - p.r >= apart) return 2;
    if (std::abs(p.r - p.g) <= tie && std::abs(p.g - p.b) <= tie && p.r <= 200) return 3;
    return -1;
}

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // drawable pixels, inclusive
    int count = 0;
    bool empty() const { return count == 0; }
    void add(int x, int y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        ++count;
    }
};

std::string str(const Box& b) {
    std::ostringstream os;
    os << "[" << b.left << ".." << b.right << "] x [" << b.top << ".." << b.bottom << "] ("
       << b.count << " pixels)";
    return os.str();
}

bool intersect(const Box& a, const Box& b) {
    return !a.empty() && !b.empty() && a.left <= b.right && b.left <= a.right &&
           a.top <= b.bottom && b.top <= a.bottom;
}

// The box of each scale's ink in the back buffer's pixels.
std::vector<Box> ink_boxes(const std::vector<Rgba>& pixels, int scales) {
    std::vector<Box> boxes(scales);
    for (int y = 0; y < sketra_height; ++y)
        for (int x = 0; x < sketra_width; ++x) {
            const int k = ink_of(pixels[static_cast<size_t>(y) * sketra_width + x]);
            if (k >= 0 && k < scales) boxes[k].add(x, y);
        }
    return boxes;
}

std::vector<Box> ink_boxes(int scales) {
    return ink_boxes(drawable_region(0, 0, sketra_width, sketra_height), scales);
}

// The white plot around drawable pixel (x, y), grown while white.
Box white_plot(const std::vector<Rgba>& pixels, int x, int y) {
    const Rgba white = rgba(1, 1, 1);
    auto at = [&](int px, int py) { return pixels[static_cast<size_t>(py) * sketra_width + px]; };
    Box b;
    if (!(at(x, y) == white)) return b;
    int l = x, r = x, t = y, btm = y;
    while (l > 0 && at(l - 1, y) == white) --l;
    while (r + 1 < sketra_width && at(r + 1, y) == white) ++r;
    while (t > 0 && at(x, t - 1) == white) --t;
    while (btm + 1 < sketra_height && at(x, btm + 1) == white) ++btm;
    b.add(l, t);
    b.add(r, btm);
    return b;
}

// ---------------------------------------------------------------- grid cases

struct Labels {
    const char* name;
    const char* x_label;
    const char* y_label;
    const char* title;
    double x_0, x_1, y_0, y_1;  // ranges whose tick labels are short or long
};

const Labels SHORT_LABELS = {"short", "x", "y", "A", 0.0, 1.0, 0.0, 1.0};
const Labels LONG_LABELS = {"long",
                            "Distance along the channel (km)",
                            "Water level (m)",
                            "Gauge readings in spring",
                            -123456.5,
                            987654.3,
                            -12345.678,
                            -12345.601};

struct GridCase {
    int rows, cols;
};

constexpr int GRID_FIRST = 20;
constexpr int SETTLE_FRAMES = 4;

void define_grid_scales(const GridCase& g, const Labels& labels) {
    for (int k = 0; k < g.rows * g.cols; ++k)
        g_def_scale_2D(GRID_FIRST + k, labels.x_0, labels.x_1, labels.y_0, labels.y_1, 0, 0, 10,
                       10);
}

// Every scale of the grid: a white plot, then axes, labels and title in its
// own ink.
void draw_grid(const GridCase& g, const Labels& labels, float text_size) {
    for (int k = 0; k < g.rows * g.cols; ++k) {
        g_sel_scale(GRID_FIRST + k);
        g_area_color(1, 1, 1, 1);
        g_triangle_2D(0, 1, labels.x_0, labels.y_0, labels.x_1, labels.y_0, labels.x_1, labels.y_1);
        g_triangle_2D(0, 1, labels.x_0, labels.y_0, labels.x_1, labels.y_1, labels.x_0, labels.y_1);
        g_line_color_s(INK[k]);
        g_text_color_s(INK[k]);
        g_text_size(text_size);
        g_axes_2D(labels.x_label, labels.y_label);
        g_title("%s", labels.title);
    }
}

// The drawn boxes keep apart, inside the window, and every plot is there.
void expect_tidy(const GridCase& g, const std::string& where) {
    const int scales = g.rows * g.cols;
    const std::vector<Rgba> pixels = drawable_region(0, 0, sketra_width, sketra_height);
    const std::vector<Box> boxes = ink_boxes(pixels, scales);
    for (int s = 0; s < scales; ++s) {
        const Box& b = boxes[s];
        ASSERT_FALSE(b.empty()) << where << ": scale " << s << " drew nothing";
        EXPECT_GE(b.left, 1) << where << ": scale " << s << " reaches the left edge: " << str(b);
        EXPECT_GE(b.top, 1) << where << ": scale " << s << " reaches the top edge: " << str(b);
        EXPECT_LE(b.right, sketra_width - 2)
            << where << ": scale " << s << " reaches the right edge: " << str(b);
        EXPECT_LE(b.bottom, sketra_height - 2)
            << where << ": scale " << s << " reaches the bottom edge: " << str(b);
        for (int t = s + 1; t < scales; ++t)
            EXPECT_FALSE(intersect(b, boxes[t]))
                << where << ": the ink of scales " << s << " and " << t << " overlaps: " << str(b)
                << " and " << str(boxes[t]);
        // The plot itself, found by its white pixels from the box's middle:
        // inside its own ink's box and clear of every other scale's.
        const G_SCREEN& r = sketra_inner_scale[GRID_FIRST + s].screen;
        const Box plot =
            white_plot(pixels, static_cast<int>((r.x + r.width / 2.0) * g_screen_scale_factor),
                       static_cast<int>((r.y + r.height / 2.0) * g_screen_scale_factor));
        ASSERT_FALSE(plot.empty()) << where << ": no white plot in the middle of scale " << s;
        EXPECT_GT(plot.right - plot.left, 20 * g_screen_scale_factor)
            << where << ": scale " << s << "'s plot is too narrow: " << str(plot);
        for (int t = 0; t < scales; ++t) {
            if (t == s) continue;
            EXPECT_FALSE(intersect(plot, boxes[t]))
                << where << ": the ink of scale " << t << " reaches the plot of scale " << s << ": "
                << str(boxes[t]) << " and " << str(plot);
        }
    }
}

TEST_F(LayoutTest, GridsKeepEveryLabelClearOfTheOthersAndOfTheWindowEdge) {
    const GridCase grids[] = {{1, 1}, {1, 2}, {2, 2}, {3, 1}};
    const Labels* label_sets[] = {&SHORT_LABELS, &LONG_LABELS};
    const float sizes[] = {10.0f, 15.0f, 20.0f};
    const float factors[] = {1.0f, 2.0f};
    for (float factor : factors) {
        // Factor 2: the 800 x 600 window's picture on a drawable twice as large.
        if (factor == 2.0f) resize_window(2 * WINDOW_WIDTH, 2 * WINDOW_HEIGHT);
        ASSERT_EQ(g_screen_scale_factor, factor);
        for (const GridCase& g : grids)
            for (const Labels* labels : label_sets)
                for (float size : sizes) {
                    std::ostringstream where;
                    where << g.rows << "x" << g.cols << " grid, " << labels->name
                          << " labels, text size " << size << ", factor " << factor;
                    define_grid_scales(g, *labels);
                    g_layout_grid(GRID_FIRST, g.rows, g.cols);
                    for (int f = 0; f < SETTLE_FRAMES; ++f)
                        finished_frame([&] { draw_grid(g, *labels, size); });
                    frame([&] { draw_grid(g, *labels, size); });
                    expect_tidy(g, where.str());
                    sketra::layout_reset();
                }
    }
    resize_window(WINDOW_WIDTH, WINDOW_HEIGHT);
}

// Things beside the plots: a legend outside the first plot's right edge,
// a colour bar beside the second's, both in their scale's ink.
void draw_beside(const GridCase& g, float text_size) {
    for (int k = 0; k < g.rows * g.cols; ++k) {
        g_sel_scale(GRID_FIRST + k);
        g_area_color(1, 1, 1, 1);
        g_triangle_2D(0, 1, 0, 0, 1, 0, 1, 1);
        g_triangle_2D(0, 1, 0, 0, 1, 1, 0, 1);
        g_line_color_s(INK[k]);
        g_text_color_s(INK[k]);
        g_text_size(text_size);
        g_axes_2D("position", "amplitude");
        g_title("Panel %d", k);
        if (k % 2 == 0) {
            g_legend_line("a rather long legend entry");
            g_legend_line("another one");
            g_legend(G_LEGEND_OUTSIDE_RIGHT);
        } else {
            const G_SCREEN& r = sketra_inner_scale[GRID_FIRST + k].screen;
            g_colorbar(G_VIRIDIS, 0, 1, r.x + r.width + 12, r.y, 12, r.height, "level");
        }
    }
}

// Two scales only: the colour bar's fill and the legend's black frame hold
// colours that would pass for the third and fourth inks.
TEST_F(LayoutTest, GridsLeaveRoomForLegendsOutsideAndColourBarsBeside) {
    const GridCase grids[] = {{1, 2}, {2, 1}};
    for (const GridCase& g : grids)
        for (float size : {10.0f, 18.0f}) {
            std::ostringstream where;
            where << g.rows << "x" << g.cols << " grid with a legend and a colour bar, text size "
                  << size;
            for (int k = 0; k < g.rows * g.cols; ++k)
                g_def_scale_2D(GRID_FIRST + k, 0, 1, 0, 1, 0, 0, 10, 10);
            g_layout_grid(GRID_FIRST, g.rows, g.cols);
            for (int f = 0; f < SETTLE_FRAMES; ++f) finished_frame([&] { draw_beside(g, size); });
            frame([&] { draw_beside(g, size); });
            expect_tidy(g, where.str());
            // The legend's and the bar's ink lie right of their plots.
            const std::vector<Box> boxes = ink_boxes(g.rows * g.cols);
            for (int k = 0; k < 2; ++k) {
                const G_SCREEN& r = sketra_inner_scale[GRID_FIRST + k].screen;
                EXPECT_GT(boxes[k].right, (r.x + r.width + 40) * g_screen_scale_factor)
                    << where.str() << ": nothing drawn beside plot " << k << ": " << str(boxes[k]);
            }
            sketra::layout_reset();
        }
}

// A colour bar at the window's right edge: its label stays beyond the tick
// labels, where the layout makes room for it, never between the bar and its
// plot (nor outside the window once the layout has settled).
TEST_F(LayoutTest, AColourBarsLabelAtTheWindowEdgeGetsRoomBesideTheBar) {
    g_def_scale_2D(GRID_FIRST, 0, 1, 0, 1, 0, 0, 10, 10);
    g_layout_grid(GRID_FIRST, 1, 1);
    const Rgba red = rgba(1, 0, 0);
    float bar_left = 0, bar_right = 0;
    auto draw = [&] {
        g_sel_scale(GRID_FIRST);
        g_line_color(0, 0, 0, 1);
        g_text_color(0, 0, 0, 1);
        g_text_size(16);
        g_axes_2D("x", "y");
        const G_SCREEN& r = sketra_inner_scale[GRID_FIRST].screen;
        bar_left = r.x + r.width + 12;
        bar_right = bar_left + 14;
        g_text_color(1, 0, 0, 1);
        g_colorbar(G_GREY, 0, 1, bar_left, r.y, 14, r.height, "a long colour bar label");
    };
    for (int f = 0; f < SETTLE_FRAMES; ++f) finished_frame(draw);
    frame(draw);
    const float sf = g_screen_scale_factor;
    const int left_of_bar = static_cast<int>(bar_left * sf) - 1;
    const int right_of_bar = static_cast<int>(std::ceil(bar_right * sf)) + 1;
    EXPECT_EQ(count_pixels(0, 0, left_of_bar, sketra_height, red, 60), 0)
        << "the label's ink lies left of the bar (over its plot)";
    EXPECT_GT(count_pixels(right_of_bar, 0, sketra_width - right_of_bar, sketra_height, red, 60),
              20)
        << "the label is drawn right of the bar";
    EXPECT_EQ(count_pixels(sketra_width - 1, 0, 1, sketra_height, red, 60), 0)
        << "the label reaches the window's edge";
    sketra::layout_reset();
}

TEST_F(LayoutTest, AResizedWindowIsLaidOutAgainInTheNextFrame) {
    make_resizable();
    const GridCase g = {2, 2};
    define_grid_scales(g, LONG_LABELS);
    g_def_scale_2D(10, 0, 1, 0, 1, 30, 40, 50, 60);  // not in the layout
    g_layout_grid(GRID_FIRST, g.rows, g.cols);
    for (int f = 0; f < SETTLE_FRAMES; ++f)
        finished_frame([&] { draw_grid(g, LONG_LABELS, 15.0f); });
    frame([&] { draw_grid(g, LONG_LABELS, 15.0f); });
    expect_tidy(g, "800 x 600");

    // The window grows through the window system (which reports a resize
    // by the user as SDL's resize event); the frame that sees the event
    // presents the old layout, the next one fills the new window.
    set_window_size_and_wait(1100, 750);
    push_resize(1100, 750);
    g_finish();
    frame([&] { draw_grid(g, LONG_LABELS, 15.0f); });
    EXPECT_EQ(g_window_width, 1100);
    EXPECT_EQ(g_window_height, 750);
    EXPECT_EQ(g_screen_scale_factor, 1.0f);
    ASSERT_EQ(sketra_width, 1100);
    expect_tidy(g, "grown to 1100 x 750");
    const std::vector<Box> grown = ink_boxes(GRID_SCALES);
    EXPECT_GT(grown[3].right, 1000)
        << "the bottom right scale stays where it was: " << str(grown[3]);
    EXPECT_GT(grown[3].bottom, 650)
        << "the bottom right scale stays where it was: " << str(grown[3]);
    const G_SCREEN kept = sketra_inner_scale[10].screen;
    EXPECT_EQ(kept.x, 30);
    EXPECT_EQ(kept.y, 40);
    EXPECT_EQ(kept.width, 50);
    EXPECT_EQ(kept.height, 60);

    // And shrinks again.
    set_window_size_and_wait(640, 480);
    push_resize(640, 480);
    g_finish();
    frame([&] { draw_grid(g, LONG_LABELS, 10.0f); });
    g_finish();
    frame([&] { draw_grid(g, LONG_LABELS, 10.0f); });
    ASSERT_EQ(sketra_width, 640);
    expect_tidy(g, "shrunk to 640 x 480");
}

TEST_F(LayoutTest, ALabelLongerThanItsCellLeavesThePlotStanding) {
    const GridCase g = {1, 2};
    const Labels too_long = {"too long",
                             "an x label far longer than half of the window could ever hold, "
                             "running on and on",
                             "y",
                             "T",
                             0.0,
                             1.0,
                             0.0,
                             1.0};
    define_grid_scales(g, too_long);
    g_layout_grid(GRID_FIRST, g.rows, g.cols);
    for (int f = 0; f < 2 * SETTLE_FRAMES; ++f)
        finished_frame([&] { draw_grid(g, too_long, 20.0f); });
    frame([&] { draw_grid(g, too_long, 20.0f); });
    const std::vector<Rgba> pixels = drawable_region(0, 0, sketra_width, sketra_height);
    for (int k = 0; k < 2; ++k) {
        const G_SCREEN& r = sketra_inner_scale[GRID_FIRST + k].screen;
        const Box plot = white_plot(pixels, r.x + r.width / 2, r.y + r.height / 2);
        ASSERT_FALSE(plot.empty()) << "no white plot in the middle of scale " << k;
        // 16 units between the frame lines' centres; the lines cover one each.
        EXPECT_GE(plot.right - plot.left + 1, 14) << "scale " << k << ": " << str(plot);
        EXPECT_GT(plot.bottom - plot.top, 100) << "scale " << k << ": " << str(plot);
    }
}

TEST_F(LayoutTest, ALongLabelWidensOnlyItsOwnColumn) {
    // A 2 x 2 grid whose left column may carry long tick labels and a
    // 47-character y label, longer than the plot is high: the right
    // column's plots keep the rectangles they have with short labels
    // everywhere, the left column's plots give up the room the tick labels
    // take, and no plot gets lower (the long label ends in an ellipsis).
    const GridCase g = {2, 2};
    const char* const long_y = "Mean surface temperature anomaly per decade (K)";
    ASSERT_EQ(std::string(long_y).size(), 47u);
    auto settle = [&](bool long_label) {
        define_grid_scales(g, SHORT_LABELS);
        // Tick labels of six characters ("−20000" .. "80000"), with no power
        // of ten and no offset written at the axis' end: those take room
        // above the plot, which the whole row shares.
        if (long_label)
            for (int k : {0, 2})
                g_def_scale_2D(GRID_FIRST + k, 0, 1, -12345.5, 98765.5, 0, 0, 10, 10);
        g_layout_grid(GRID_FIRST, g.rows, g.cols);
        auto draw = [&] {
            for (int k = 0; k < 4; ++k) {
                g_sel_scale(GRID_FIRST + k);
                g_text_size(15.0f);
                g_axes_2D("x", long_label && k % 2 == 0 ? long_y : "y");
            }
        };
        for (int f = 0; f < SETTLE_FRAMES; ++f) finished_frame(draw);
        std::vector<G_SCREEN> rects;
        for (int k = 0; k < 4; ++k) rects.push_back(sketra_inner_scale[GRID_FIRST + k].screen);
        sketra::layout_reset();
        return rects;
    };
    const std::vector<G_SCREEN> short_rects = settle(false);
    const std::vector<G_SCREEN> long_rects = settle(true);
    for (int k = 0; k < 4; ++k) {
        const G_SCREEN& a = short_rects[k];
        const G_SCREEN& b = long_rects[k];
        EXPECT_NEAR(b.y, a.y, 0.5) << "scale " << k << ": rows keep their heights";
        EXPECT_NEAR(b.height, a.height, 0.5) << "scale " << k;
        if (k % 2 == 1) {
            EXPECT_NEAR(b.x, a.x, 0.5) << "right column, scale " << k;
            EXPECT_NEAR(b.width, a.width, 0.5) << "right column, scale " << k;
        } else {
            EXPECT_GT(b.x, a.x + 5) << "left column, scale " << k << ": room for its tick labels";
            EXPECT_LT(b.width, a.width - 5) << "left column, scale " << k;
        }
    }
}

TEST_F(LayoutTest, ALaterDefinitionSetsTheRangeAndKeepsTheLayoutsRectangle) {
    g_def_scale_2D(GRID_FIRST, 0, 1, 0, 1, 0, 0, 10, 10);
    g_def_scale_2D(GRID_FIRST + 1, 0, 1, 0, 1, 0, 0, 10, 10);
    g_layout_grid(GRID_FIRST, 1, 2);
    const G_SCREEN laid = sketra_inner_scale[GRID_FIRST + 1].screen;
    EXPECT_GT(laid.x, WINDOW_WIDTH / 2 - 100) << "the right cell starts near the middle";
    g_def_scale_2D(GRID_FIRST + 1, 5, 6, 7, 8, 1, 2, 3, 4);
    const G_SCREEN after = sketra_inner_scale[GRID_FIRST + 1].screen;
    EXPECT_EQ(after.x, laid.x);
    EXPECT_EQ(after.y, laid.y);
    EXPECT_EQ(after.width, laid.width);
    EXPECT_EQ(after.height, laid.height);
    double x = 0, y = 0;
    ASSERT_EQ(g_window_to_data_2D(GRID_FIRST + 1, laid.x, laid.y + laid.height, &x, &y), 1);
    EXPECT_NEAR(x, 5.0, 1e-5);
    EXPECT_NEAR(y, 7.0, 1e-5);
}

TEST_F(LayoutTest, BadGridsPrintOneLineAndChangeNothing) {
    g_def_scale_2D(GRID_FIRST, 0, 1, 0, 1, 11, 12, 13, 14);
    const std::string line =
        "g_layout_grid: the scales must lie within 0..127 and rows and cols be at least 1; "
        "nothing changed\n";
    const struct {
        int first, rows, cols;
    } bad[] = {{-1, 1, 1}, {128, 1, 1}, {127, 1, 2}, {GRID_FIRST, 0, 1}, {GRID_FIRST, 1, -3}};
    for (const auto& b : bad) {
        EXPECT_EQ(stdout_of([&] { g_layout_grid(b.first, b.rows, b.cols); }), line)
            << b.first << ", " << b.rows << ", " << b.cols;
        const G_SCREEN s = sketra_inner_scale[GRID_FIRST].screen;
        EXPECT_EQ(s.x, 11);
        EXPECT_EQ(s.width, 13);
    }
}

// ---------------------------------------------------------------- fitting

constexpr int FIT_ID = 40;
// A 500 x 300 rectangle: g_ticks is asked for 5 ticks on either axis.
constexpr int FIT_X = 150, FIT_Y = 100, FIT_W = 500, FIT_H = 300;

struct Range {
    double x_0, x_1, y_0, y_1;
};

// What the scale shows at its rectangle's corners (values on log axes).
Range shown(int id) {
    const G_SCREEN& s = sketra_inner_scale[id].screen;
    Range r{};
    g_window_to_data_2D(id, s.x, s.y + s.height, &r.x_0, &r.y_0);
    g_window_to_data_2D(id, s.x + s.width, s.y, &r.x_1, &r.y_1);
    return r;
}

std::string str(const Range& r) {
    std::ostringstream os;
    os << "x " << r.x_0 << " .. " << r.x_1 << ", y " << r.y_0 << " .. " << r.y_1;
    return os.str();
}

void expect_range(const Range& actual, const Range& expected, const std::string& where,
                  double tolerance = 1e-4) {
    const double sx = std::fabs(expected.x_1 - expected.x_0) * tolerance;
    const double sy = std::fabs(expected.y_1 - expected.y_0) * tolerance;
    EXPECT_NEAR(actual.x_0, expected.x_0, sx) << where << ": shows " << str(actual);
    EXPECT_NEAR(actual.x_1, expected.x_1, sx) << where << ": shows " << str(actual);
    EXPECT_NEAR(actual.y_0, expected.y_0, sy) << where << ": shows " << str(actual);
    EXPECT_NEAR(actual.y_1, expected.y_1, sy) << where << ": shows " << str(actual);
}

struct FitCase {
    const char* name;
    bool log;
    bool mirrored;
    std::function<void()> draw;
    Range expected;
};

// Worked by hand: the range is the data's extent and 5% of it beyond each
// end (of its decades on a log axis); an image fills its rectangle exactly.
const FitCase FIT_CASES[] = {
    {"markers and a polyline",
     false,
     false,
     [] {
         g_marker_2D(0.3, 1.0);
         g_marker_2D(9.7, -2.2);
         g_move_2D(4.0, 3.1);
         g_plot_2D(5.0, 0.0);
     },
     // x: 0.3 .. 9.7 and 0.47 beyond; y: -2.2 .. 3.1 and 0.265 beyond.
     {-0.17, 10.17, -2.465, 3.365}},
    {"array items: a line and a scatter",
     false,
     false,
     [] {
         const double lx[] = {4.0, 5.0};
         const double ly[] = {3.1, 0.0};
         const double sx[] = {0.3, 9.7};
         const double sy[] = {1.0, -2.2};
         g_lines_2D(nullptr, lx, ly, 2);
         g_scatter_2D(nullptr, sx, sy, 2);
     },
     {-0.17, 10.17, -2.465, 3.365}},
    {"a decimated line of many points",
     false,
     false,
     [] {
         // 200,001 points across 0.3 .. 9.7 (far more than the rectangle's
         // columns): the extremes -2.2 and 3.1 are single samples.
         static std::vector<double> x, y;
         if (x.empty()) {
             const int n = 200001;
             for (int i = 0; i < n; ++i) {
                 x.push_back(0.3 + 9.4 * i / (n - 1));
                 y.push_back(i == 70001 ? -2.2 : i == 130001 ? 3.1 : 0.5 * std::sin(i * 0.01));
             }
         }
         g_lines_2D(nullptr, x.data(), y.data(), static_cast<int>(x.size()));
     },
     {-0.17, 10.17, -2.465, 3.365}},
    {"a mirrored y axis keeps its direction",
     false,
     true,
     [] {
         g_marker_2D(0.3, 1.0);
         g_marker_2D(9.7, -2.2);
         g_marker_2D(4.0, 3.1);
     },
     {-0.17, 10.17, 3.365, -2.465}},
    {"a field image",
     false,
     false,
     [] {
         const float values[4] = {0, 1, 2, 3};
         g_image_2D(values, 2, 2, 2.0, 1.0, 7.0, 4.0, G_VIRIDIS, 0, 3);
     },
     {2.0, 7.0, 1.0, 4.0}},
    {"a flat x extent is widened by a tenth",
     false,
     false,
     [] { g_triangle_2D(0, 1, 5.0, -0.1, 5.0, 0.1, 5.0, 0.0); },
     // x: 5 widened to 4.5 .. 5.5, then 0.05 beyond; y: 0.01 beyond.
     {4.45, 5.55, -0.11, 0.11}},
    {"log axes take whole decades",
     true,
     false,
     [] {
         g_marker_2D(3.0, 0.02);
         g_marker_2D(470.0, 0.5);
     },
     // Decades log 3 = 0.477121 .. log 470 = 2.672098 (0.109749 beyond) and
     // log 0.02 = -1.698970 .. log 0.5 = -0.301030 (0.069897 beyond).
     {std::pow(10.0, 0.367372), std::pow(10.0, 2.781847), std::pow(10.0, -1.768867),
      std::pow(10.0, -0.231133)}},
    {"an image and markers beyond it: the markers' margin, the image exactly",
     false,
     false,
     [] {
         const float values[4] = {0, 1, 2, 3};
         g_image_2D(values, 2, 2, 2.0, 1.0, 7.0, 4.0, G_VIRIDIS, 0, 3);
         g_marker_2D(3.0, 0.0);
         g_marker_2D(4.0, 2.0);
     },
     // x: the image's 2 .. 7; y: markers 0 .. 2 reach -0.1, the image 4.
     {2.0, 7.0, -0.1, 4.0}},
    {"filled contours exactly their bands",
     false,
     false,
     [] {
         // Samples at the cell centres x 1.5, 2.5, 3.5 and y 11, 13.
         const float values[6] = {0, 1, 2, 1, 2, 3};
         const double levels[3] = {0, 1.5, 3};
         g_contour_filled_2D(values, 3, 2, 1.0, 10.0, 4.0, 14.0, levels, 3, G_VIRIDIS);
     },
     {1.5, 3.5, 11.0, 13.0}},
};

TEST_F(LayoutTest, FittedRangesReachFivePercentBeyondTheData) {
    for (const FitCase& c : FIT_CASES) {
        // A log axis' bounds are values: 1 .. 10 there.
        const double lo = c.log ? 1 : 0, hi = c.log ? 10 : 1;
        if (c.mirrored)
            g_def_scale_2D(FIT_ID, lo, hi, hi, lo, FIT_X, FIT_Y, FIT_W, FIT_H);
        else
            g_def_scale_2D(FIT_ID, lo, hi, lo, hi, FIT_X, FIT_Y, FIT_W, FIT_H);
        g_log_axes(FIT_ID, c.log, c.log);
        g_fit_2D(FIT_ID);
        auto draw = [&] {
            g_sel_scale(FIT_ID);
            c.draw();
            // Decorations are not data: a grid across the range, a legend.
            g_grid_2D(1);
            g_legend_line("line");
            g_legend(G_LEGEND_TOP_RIGHT);
        };
        finished_frame(draw);
        expect_range(shown(FIT_ID), c.expected, c.name);
        // The range holds steady frame after frame.
        finished_frame(draw);
        expect_range(shown(FIT_ID), c.expected, std::string(c.name) + ", next frame");
        // A frame without data keeps it.
        finished_frame([] { g_sel_scale(FIT_ID); });
        expect_range(shown(FIT_ID), c.expected, std::string(c.name) + ", empty frame");
        sketra::layout_reset();
        g_log_axes(FIT_ID, 0, 0);
    }
}

TEST_F(LayoutTest, AFittedRangeIsWhereTheDataLandOnTheScreen) {
    g_def_scale_2D(FIT_ID, 0, 1, 0, 1, FIT_X, FIT_Y, FIT_W, FIT_H);
    g_fit_2D(FIT_ID);
    auto draw = [] {
        g_sel_scale(FIT_ID);
        g_marker_type(0);
        g_marker_size(6);
        g_marker_color(0, 0, 1, 1);
        g_marker_2D(0.3, -2.2);
        g_marker_2D(9.7, 3.1);
    };
    finished_frame(draw);
    frame(draw);
    // x -0.17 .. 10.17 over 500 units, y -2.465 .. 3.365 over 300 units.
    const double left_x = FIT_X + (0.3 + 0.17) / 10.34 * FIT_W;
    const double low_y = FIT_Y + FIT_H - (-2.2 + 2.465) / 5.83 * FIT_H;
    const double right_x = FIT_X + (9.7 + 0.17) / 10.34 * FIT_W;
    const double high_y = FIT_Y + FIT_H - (3.1 + 2.465) / 5.83 * FIT_H;
    EXPECT_TRUE(window_pixel_is(left_x, low_y, rgba(0, 0, 1)));
    EXPECT_TRUE(window_pixel_is(right_x, high_y, rgba(0, 0, 1)));
    EXPECT_TRUE(window_pixel_is(left_x - 6, low_y, background()));
}

// A small dashboard: two laid-out scales, both fitted; an image with limits
// from its data and its colour bar on the left, two curves and a legend in
// its best place on the right.
void dashboard_frame() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    static std::vector<float> field;
    static std::vector<double> t, s, c;
    if (field.empty()) {
        for (int j = 0; j < 20; ++j)
            for (int i = 0; i < 30; ++i) field.push_back(static_cast<float>(i * j % 37));
        for (int i = 0; i <= 200; ++i) {
            t.push_back(0.05 * i);
            s.push_back(3e9 * std::sin(t.back()));
            c.push_back(3e9 * std::cos(t.back()));
        }
    }
    g_sel_scale(GRID_FIRST);
    g_text_size(14.0f);
    g_image_2D(field.data(), 30, 20, 0.0, 0.0, 3.0, 2.0, G_VIRIDIS, nan, nan);
    g_axes_2D("x", "y");
    g_colorbar_2D(GRID_FIRST, "value");
    g_sel_scale(GRID_FIRST + 1);
    g_line_color(0, 0, 1, 1);
    g_lines_2D("sin", t.data(), s.data(), static_cast<int>(t.size()));
    g_line_color(1, 0, 0, 1);
    g_lines_2D("cos", t.data(), c.data(), static_cast<int>(t.size()));
    g_line_color(0, 0, 0, 1);
    g_axes_2D("time", "signal");
    g_legend(G_LEGEND_BEST);
}

TEST_F(LayoutTest, AFittedLaidOutFigureSettlesByItsThirdFrame) {
    // The decisions of a frame (fitted ranges, the room kept around the
    // plots) are taken at its end and used by the next one: the figure is
    // final from frame 2 on, as the documentation tells programs that save
    // their first frames.
    for (int k = 0; k < 2; ++k) g_def_scale_2D(GRID_FIRST + k, 0, 1, 0, 1, 0, 0, 10, 10);
    g_layout_grid(GRID_FIRST, 1, 2);
    g_fit_2D(GRID_FIRST);
    g_fit_2D(GRID_FIRST + 1);
    std::vector<std::vector<Rgba>> frames;
    for (int f = 0; f <= 10; ++f) {
        g_cls();
        dashboard_frame();
        g_vertex_buffer_flush();
        frames.push_back(drawable_region(0, 0, sketra_width, sketra_height));
        g_finish();
    }
    EXPECT_TRUE(frames[2] == frames[10]) << "frame 2 differs from frame 10";
    EXPECT_TRUE(frames[5] == frames[10]) << "frame 5 differs from frame 10";
    g_line_color(0, 0, 0, 1);
}

TEST_F(LayoutTest, BadFitsPrintOneLine) {
    EXPECT_EQ(stdout_of([] { g_fit_2D(128); }),
              "g_fit_2D: the id must lie within 0..127; nothing changed\n");
    EXPECT_EQ(stdout_of([] { g_fit_2D(-1); }),
              "g_fit_2D: the id must lie within 0..127; nothing changed\n");
    g_def_scale_3D_fix(41, 0, 1, 0, 1, 0, 1, 0, 0, 100, 100);
    EXPECT_EQ(stdout_of([] { g_fit_2D(41); }),
              "g_fit_2D: scale 41 is not a 2D scale; nothing changed\n");
}

// ---------------------------------------------------------------- links

// Window units to the SDL points an event carries.
int sdl(double units) {
    return static_cast<int>(std::lround(units * g_screen_scale_factor / g_retina_scale_factor));
}

constexpr int LEAD = 30, FOLLOWER = 31, THIRD = 32;

void navigate_all() {
    for (int id : {LEAD, FOLLOWER, THIRD}) g_navigate_2D(id);
}

void poll_and_navigate() {
    g_poll_events();
    navigate_all();
}

void drag(double x0, double y0, double x1, double y1) {
    push_mouse_motion(sdl(x0), sdl(y0));
    push_mouse_button(SDL_BUTTON_LEFT, true, sdl(x0), sdl(y0));
    poll_and_navigate();
    push_mouse_motion(sdl(x1), sdl(y1));
    poll_and_navigate();
    push_mouse_button(SDL_BUTTON_LEFT, false, sdl(x1), sdl(y1));
    poll_and_navigate();
}

void define_linked_scales() {
    g_def_scale_2D(LEAD, 0, 10, 0, 1, 50, 50, 300, 200);
    g_def_scale_2D(FOLLOWER, 0, 100, 5, 6, 450, 50, 300, 400);
    g_def_scale_2D(THIRD, -1, 1, -1, 1, 50, 300, 200, 200);
}

TEST_F(LayoutTest, LinkedAxesPanAndZoomTogether) {
    define_linked_scales();
    g_link_axes(LEAD, FOLLOWER, 0);
    navigate_all();
    expect_range(shown(FOLLOWER), {0, 10, 5, 6}, "linked: the follower shows the lead's x");

    // 60 units of drag across the lead's 300 pan it by 2 data units; the
    // follower's x moves as much, its y stays.
    drag(200, 150, 260, 150);
    expect_range(shown(LEAD), {-2, 8, 0, 1}, "after a drag in the lead");
    expect_range(shown(FOLLOWER), {-2, 8, 5, 6}, "after a drag in the lead");

    // A drag in the follower moves the lead: 150 of its 300 units are 5.
    drag(600, 200, 450, 300);
    expect_range(shown(FOLLOWER), {3, 13, 5.25, 6.25}, "after a drag in the follower");
    expect_range(shown(LEAD), {3, 13, 0, 1}, "after a drag in the follower");

    // A wheel step in the follower zooms both x axes about the pointer.
    push_mouse_motion(sdl(600), sdl(250));
    push_wheel(1);
    poll_and_navigate();
    const Range zoomed = shown(LEAD);
    const double w = 10.0 / G_NAVIGATE_ZOOM_STEP;
    const double at = 3 + 150.0 / 300 * 10;  // the x under the pointer
    expect_range(
        zoomed,
        {at - (at - 3) / G_NAVIGATE_ZOOM_STEP, at - (at - 3) / G_NAVIGATE_ZOOM_STEP + w, 0, 1},
        "after a wheel step in the follower");
    expect_range(shown(FOLLOWER),
                 {zoomed.x_0, zoomed.x_1, shown(FOLLOWER).y_0, shown(FOLLOWER).y_1},
                 "after a wheel step in the follower");

    // A double click in the lead returns both to the lead's defined x.
    for (int clicks : {1, 2}) {
        push_mouse_button(SDL_BUTTON_LEFT, true, sdl(100), sdl(100), clicks);
        poll_and_navigate();
        push_mouse_button(SDL_BUTTON_LEFT, false, sdl(100), sdl(100));
        poll_and_navigate();
    }
    expect_range(shown(LEAD), {0, 10, 0, 1}, "after a double click");
    EXPECT_NEAR(shown(FOLLOWER).x_0, 0.0, 1e-4);
    EXPECT_NEAR(shown(FOLLOWER).x_1, 10.0, 1e-4);
}

TEST_F(LayoutTest, LinksChainAndUnlink) {
    define_linked_scales();
    g_link_axes(LEAD, FOLLOWER, 2);
    g_link_axes(FOLLOWER, THIRD, 2);
    navigate_all();
    expect_range(shown(THIRD), {0, 10, 0, 1}, "the end of the chain");
    // 100 units of the third's 200 are 5 in x and half in y.
    drag(150, 400, 50, 300);
    expect_range(shown(LEAD), {5, 15, -0.5, 0.5}, "a drag at the chain's end moves its start");
    expect_range(shown(FOLLOWER), {5, 15, -0.5, 0.5}, "and the middle");

    g_link_axes(FOLLOWER, THIRD, -1);
    drag(200, 150, 230, 150);  // 30 of 300 units: 1 in x
    expect_range(shown(FOLLOWER), {4, 14, -0.5, 0.5}, "still linked");
    expect_range(shown(THIRD), {5, 15, -0.5, 0.5}, "unlinked: stays");
}

TEST_F(LayoutTest, FitsOfLinkedScalesCoverAllTheirData) {
    define_linked_scales();
    g_link_axes(LEAD, FOLLOWER, 0);
    g_fit_2D(FOLLOWER);
    auto draw = [] {
        g_sel_scale(LEAD);
        g_marker_2D(50, 0.5);  // the lead is not fitted: its data do not count
        g_sel_scale(FOLLOWER);
        g_marker_2D(0.3, 1.0);
        g_marker_2D(9.7, -2.2);
    };
    navigate_all();
    finished_frame(draw);
    navigate_all();
    // x 0.3 .. 9.7 and 0.47 beyond.
    expect_range(shown(FOLLOWER), {-0.17, 10.17, shown(FOLLOWER).y_0, shown(FOLLOWER).y_1},
                 "the fitted follower");
    expect_range(shown(LEAD), {-0.17, 10.17, 0, 1}, "a fit of the follower moves the lead");
}

TEST_F(LayoutTest, NavigationTakesOverAFitAndADoubleClickReturnsToIt) {
    g_def_scale_2D(FIT_ID, 0, 1, 0, 1, FIT_X, FIT_Y, FIT_W, FIT_H);
    g_fit_2D(FIT_ID);
    auto draw = [](double shift) {
        return [shift] {
            g_navigate_2D(FIT_ID);
            g_sel_scale(FIT_ID);
            g_marker_2D(0.3 + shift, -2.2);
            g_marker_2D(9.7 + shift, 3.1);
        };
    };
    finished_frame(draw(0));
    finished_frame(draw(0));
    const Range fitted = {-0.17, 10.17, -2.465, 3.365};
    expect_range(shown(FIT_ID), fitted, "fitted");

    // A wheel step zooms about the middle; the data moving on does not
    // move the zoomed view.
    const double mx = FIT_X + FIT_W / 2.0, my = FIT_Y + FIT_H / 2.0;
    push_mouse_motion(sdl(mx), sdl(my));
    push_wheel(1);
    g_poll_events();
    finished_frame(draw(20));
    const Range zoomed = shown(FIT_ID);
    EXPECT_NEAR(zoomed.x_1 - zoomed.x_0, 10.34 / G_NAVIGATE_ZOOM_STEP, 1e-3) << str(zoomed);
    finished_frame(draw(20));
    expect_range(shown(FIT_ID), zoomed, "zoomed, while the data moved on");

    // A double click shows the range fitted to the data of now:
    // 20.3 .. 29.7 and 0.47 beyond.
    for (int clicks : {1, 2}) {
        push_mouse_button(SDL_BUTTON_LEFT, true, sdl(mx), sdl(my), clicks);
        g_poll_events();
        finished_frame(draw(20));
        push_mouse_button(SDL_BUTTON_LEFT, false, sdl(mx), sdl(my));
        g_poll_events();
        finished_frame(draw(20));
    }
    expect_range(shown(FIT_ID), {19.83, 30.17, -2.465, 3.365}, "after a double click");
}

TEST_F(LayoutTest, BadLinksPrintOneLine) {
    const std::string line =
        "g_link_axes: the ids must be two different scales within 0..127 and the axis 0, 1, 2 "
        "or -1; nothing changed\n";
    EXPECT_EQ(stdout_of([] { g_link_axes(1, 1, 0); }), line);
    EXPECT_EQ(stdout_of([] { g_link_axes(1, 128, 0); }), line);
    EXPECT_EQ(stdout_of([] { g_link_axes(-1, 2, 0); }), line);
    EXPECT_EQ(stdout_of([] { g_link_axes(1, 2, 3); }), line);
    EXPECT_EQ(stdout_of([] { g_link_axes(1, 2, -2); }), line);
}

}  // namespace
