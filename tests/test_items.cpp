// Plot items over arrays: each item's pixels on a small scale (bars' edges,
// caps, bands and their crossings, stairs, stems, colour-mapped markers),
// decimated long lines against the same line drawn whole by the pen,
// scatter against per-point markers, stipple patterns running on along a
// polyline, NaN and log-axis gaps, legend entries from labels, bad inputs,
// and vector figures.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "capture_files.h"
#include "sketra_test.h"

using namespace sketra_test;

namespace {

// Scale ITEM_SCALE: x 0..10 and y 0..10 on the 400 x 400 square at
// (100, 100): window x = 100 + 40 x, window y = 500 - 40 y.
constexpr int ITEM_SCALE = 41;
// One data unit is SIDE / 10 = 40 pixels while the axes run 0..10. wx and wy write that 40 out, so
// a new SIDE needs a new factor there too.
constexpr int LEFT = 100, TOP = 100, SIDE = 400;

// Data to window coordinates, valid only for the linear 0..10 axes that SetUp defines. Window y
// grows downwards, hence the subtraction: wy(7) = 500 - 280 = 220. Tests that switch to a log or
// mirrored axis must give window positions themselves.
double wx(double x) { return LEFT + 40 * x; }
double wy(double y) { return TOP + SIDE - 40 * y; }

// The first three match the line, marker and area colours of SetUp, so the colour of a pixel tells
// which part of an item painted it: outline or stem black, fill red, marker blue.
const Rgba RED = {255, 0, 0, 255};
const Rgba BLUE = {0, 0, 255, 255};
const Rgba BLACK = {0, 0, 0, 255};
const Rgba GREEN = {0, 255, 0, 255};

// Gives each test the same scale and drawing attributes. Tests change attributes freely and rely
// on the next SetUp to set them again, so an attribute that a new test depends on belongs there.
class ItemsTest : public SketraTest {
protected:
    // The base class goes first, since the scale and attributes below are set on top of what it
    // prepares. Line width 2 puts one pixel on either side of an edge, and marker type 0 is a
    // square, which the pixel counts below depend on.
    void SetUp() override {
        SketraTest::SetUp();
        define(0, 10, 0, 10);
        g_line_color(0, 0, 0, 1);
        g_line_width(2);
        g_area_color(1, 0, 0, 1);
        g_marker_color(0, 0, 1, 1);
        g_marker_size(6);
        g_marker_type(0);
    }
    // Turns ITEM_SCALE back into a linear 0..1 scale over 800 x 600. The scale is selected again
    // because a test may have left another one, or none, current. The closing flush and clear come
    // after g_legend so that the box it draws does not stay in the frame.
    void TearDown() override {
        g_log_axes(ITEM_SCALE, 0, 0);
        g_def_scale_2D(ITEM_SCALE, 0, 1, 0, 1, 0, 0, 800, 600);
        g_sel_scale(ITEM_SCALE);
        // Legend entries a test's labels made but did not show leave with it
        // (g_legend takes them), so that the next test starts with none.
        g_legend(G_LEGEND_TOP_LEFT);
        g_vertex_buffer_flush();
        g_cls();
    }
    // A linear scale; on a log axis the bounds are values (g_log_axes after).
    static void define(double x0, double x1, double y0, double y1) {
        // Drops the log flags of an earlier definition first, because the same scale number is
        // reused. A test that wants a log axis has to call g_log_axes after define, or this line
        // undoes it.
        g_log_axes(ITEM_SCALE, 0, 0);
        g_def_scale_2D(ITEM_SCALE, x0, x1, y0, y1, LEFT, TOP, SIDE, SIDE);
        g_sel_scale(ITEM_SCALE);
    }
    // The scale's rectangle after `draw`, drawn on a cleared frame.
    static std::vector<Rgba> picture(const std::function<void()>& draw) {
        // Drawing calls are batched, so the flush must come before the pixels are read. The result
        // holds SIDE * SIDE pixels row by row, with the pixel of a column and row at row * SIDE +
        // col, which lets two pictures be compared index by index.
        g_cls();
        draw();
        g_vertex_buffer_flush();
        return drawable_region(LEFT, TOP, SIDE, SIDE);
    }
};

// ---------------------------------------------------------------- bars

TEST_F(ItemsTest, BarsFillFromZeroAndOutlineTheirEdges) {
    // The x values are bar centres: 2 with width 2.0 gives 1..3. Samples sit at half coordinates,
    // the middle of a pixel, so 139.5 and 140.5 are the two outline pixels around the edge at 140,
    // while 137.5 and 142.5 are clear of it.
    const double x[] = {2, 7}, h[] = {4, 6};
    g_bars_2D(nullptr, x, h, 2, 2.0);
    g_vertex_buffer_flush();
    // Bar 0 spans x 1..3 (window 140..220), y 0..4 (window 340..500); the
    // 2-unit outline covers one pixel either side of each edge.
    EXPECT_TRUE(window_pixel_is(180.5, 420.5, RED)) << "inside";
    EXPECT_TRUE(window_pixel_is(139.5, 420.5, BLACK)) << "left edge";
    EXPECT_TRUE(window_pixel_is(140.5, 420.5, BLACK)) << "left edge";
    EXPECT_TRUE(window_pixel_is(137.5, 420.5, background())) << "left of the bar";
    EXPECT_TRUE(window_pixel_is(142.5, 420.5, RED)) << "just inside the left edge";
    EXPECT_TRUE(window_pixel_is(180.5, 340.5, BLACK)) << "top edge";
    EXPECT_TRUE(window_pixel_is(180.5, 337.5, background())) << "above the top";
    EXPECT_TRUE(window_pixel_is(219.5, 420.5, BLACK)) << "right edge";
    // Bar 1: x 6..8, up to y 6 (window 260).
    EXPECT_TRUE(window_pixel_is(380.5, 270.5, RED));
    EXPECT_TRUE(window_pixel_is(380.5, 257.5, background()));
}

// Zero has no place on a log axis, so the bar has to stand on the lower bound, here 1. Without
// that rule its foot would have no finite position.
TEST_F(ItemsTest, BarsOnALogYAxisStartAtTheBottom) {
    define(0, 10, 1, 100);  // y decades 0..2 on the square
    g_log_axes(ITEM_SCALE, 0, 1);
    const double x[] = {5}, h[] = {10};
    g_bars_2D(nullptr, x, h, 1, 2.0);
    g_vertex_buffer_flush();
    // Height 10 is decade 1: window y 300; the bar reaches down to 500.
    EXPECT_TRUE(window_pixel_is(300.5, 310.5, RED));
    EXPECT_TRUE(window_pixel_is(300.5, 490.5, RED));
    // The top edge is at 300 and its outline reaches one pixel further, to 299, so 295.5 must
    // already be background.
    EXPECT_TRUE(window_pixel_is(300.5, 295.5, background()));
}

// ---------------------------------------------------------------- error bars

TEST_F(ItemsTest, ErrorBarsReachBelowAndAboveWithCaps) {
    // below and above are distances from y, not positions: 5 - 1 = 4 and 5 + 2 = 7. They differ so
    // that a swap of the two would move both caps and fail the checks.
    const double x[] = {5}, y[] = {5}, below[] = {1}, above[] = {2};
    g_error_bars_2D(nullptr, x, y, below, above, 1);
    g_vertex_buffer_flush();
    // From y 4 (window 340) to y 7 (window 220), caps 6 units across.
    EXPECT_TRUE(window_pixel_is(300.5, 280.5, BLACK)) << "the bar";
    EXPECT_TRUE(window_pixel_is(302.5, 220.5, BLACK)) << "top cap";
    EXPECT_TRUE(window_pixel_is(297.5, 340.5, BLACK)) << "bottom cap";
    EXPECT_TRUE(window_pixel_is(305.5, 220.5, background())) << "beyond the cap";
    EXPECT_TRUE(window_pixel_is(302.5, 280.5, background())) << "beside the bar";
    EXPECT_TRUE(window_pixel_is(300.5, 216.5, background())) << "above the top";
    EXPECT_TRUE(window_pixel_is(300.5, 344.5, background())) << "below the bottom";
}

// With a null above array the below distances serve both directions, so 5 - 2 = 3 and 5 + 2 = 7
// carry the caps. Null is allowed for above only; a null below is reported as a bad input.
TEST_F(ItemsTest, ErrorBarsWithoutAboveAreSymmetric) {
    const double x[] = {5}, y[] = {5}, below[] = {2};
    g_error_bars_2D(nullptr, x, y, below, nullptr, 1);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(302.5, 220.5, BLACK)) << "top cap at y 7";
    EXPECT_TRUE(window_pixel_is(302.5, 380.5, BLACK)) << "bottom cap at y 3";
}

// ---------------------------------------------------------------- bands

TEST_F(ItemsTest, BandsFillBetweenCurvesAndMeetWhereTheyCross) {
    // y0 climbs and y1 falls by 0.5 per unit of x, so they swap order at x = 5 and the band has to
    // be filled on both sides of the swap. Two plain triangles over the whole interval would be
    // wrong: (1, 1), (1, 5), (9, 5) covers y 3..5 at x = 5 and would paint the sample at y 3.3.
    const double x[] = {1, 9}, y0[] = {1, 5}, y1[] = {5, 1};
    g_fill_between_2D(nullptr, x, y0, y1, 2);
    g_vertex_buffer_flush();
    // At x = 3 the band runs from y 2 to y 4; the curves cross at (5, 3).
    EXPECT_TRUE(window_pixel_is(wx(3), wy(3), RED));
    EXPECT_TRUE(window_pixel_is(wx(3), wy(4.3), background()));
    EXPECT_TRUE(window_pixel_is(wx(3), wy(1.7), background()));
    EXPECT_TRUE(window_pixel_is(wx(7), wy(3), RED));
    EXPECT_TRUE(window_pixel_is(wx(5), wy(3.3), background())) << "crossing";
    EXPECT_TRUE(window_pixel_is(wx(5), wy(2.7), background())) << "crossing";
}

// Where neighbouring pieces of the band overlap, half-transparent red would be blended twice and
// show as a darker stripe. An opaque colour would hide such an overlap, hence alpha 0.5.
TEST_F(ItemsTest, TranslucentBandsBlendOnce) {
    g_area_color(1, 0, 0, 0.5f);
    std::vector<double> x, y0, y1;
    for (int i = 0; i <= 40; ++i) {
        x.push_back(1 + 0.2 * i);
        y0.push_back(2 + std::sin(i * 0.3));
        y1.push_back(7 + std::cos(i * 0.2));
    }
    g_fill_between_2D(nullptr, x.data(), y0.data(), y1.data(), 41);
    g_vertex_buffer_flush();
    // Every pixel well inside is the background blended once with red.
    const Rgba once = drawable_pixel(static_cast<int>(wx(5)), static_cast<int>(wy(4.5)));
    // 0.5 red over the 242 grey background.
    EXPECT_TRUE(color_near(once, {249, 121, 121, 255}, 2));
    // The rectangle covers x 1.5..8.5 and y 3.5..5.5. It lies wholly within the band, since y0
    // never exceeds 2 + 1 = 3 and y1 never drops below 7 - 1 = 6. All 280 x 80 pixels must match,
    // so a single seam fails the test.
    const int inside = count_pixels(static_cast<int>(wx(1.5)), static_cast<int>(wy(5.5)),
                                    static_cast<int>(40 * 7), 40 * 2, once, 1);
    EXPECT_EQ(inside, 280 * 80);
}

// ---------------------------------------------------------------- stairs, stems

TEST_F(ItemsTest, StairsOutlineTheSteps) {
    // There is one more edge than there are values: value k spans edges[k] to edges[k + 1], and n
    // counts the values. Step 0 is thus y 2 over x 1..3 and step 1 is y 4 over x 3..5.
    const double edges[] = {1, 3, 5}, values[] = {2, 4};
    g_stairs_2D(nullptr, edges, values, 2);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(wx(2), wy(2), BLACK)) << "first step";
    EXPECT_TRUE(window_pixel_is(wx(4), wy(4), BLACK)) << "second step";
    EXPECT_TRUE(window_pixel_is(wx(3), wy(3), BLACK)) << "rise between the steps";
    EXPECT_TRUE(window_pixel_is(wx(1), wy(1), BLACK)) << "down to 0 at the start";
    EXPECT_TRUE(window_pixel_is(wx(5), wy(1), BLACK)) << "down to 0 at the end";
    EXPECT_TRUE(window_pixel_is(wx(2), wy(1), background())) << "not filled";
    EXPECT_TRUE(window_pixel_is(wx(2), wy(3), background())) << "not filled";
}

// The marker is painted over the end of its stem, so the data point itself must be blue and not
// black. A square of size 6 reaches 3 pixels from its centre: an offset of 2 is inside, one of 6
// outside.
TEST_F(ItemsTest, StemsRiseFromZeroToAMarker) {
    const double x[] = {3, 6}, y[] = {6, 2};
    g_stems_2D(nullptr, x, y, 2);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(wx(3), wy(6), BLUE)) << "marker";
    EXPECT_TRUE(window_pixel_is(wx(3) + 2, wy(6) + 2, BLUE)) << "marker";
    EXPECT_TRUE(window_pixel_is(wx(3), wy(3), BLACK)) << "stem";
    EXPECT_TRUE(window_pixel_is(wx(3), wy(0) - 1, BLACK)) << "stem foot";
    EXPECT_TRUE(window_pixel_is(wx(3), wy(6) - 6, background())) << "above the marker";
    EXPECT_TRUE(window_pixel_is(wx(6), wy(2), BLUE));
    EXPECT_TRUE(window_pixel_is(wx(6), wy(4), background()));
}

// ---------------------------------------------------------------- histogram

TEST_F(ItemsTest, HistogramBarsStandOnTheirBins) {
    // The values are chosen so that bin k holds k + 1 of them, which puts its top at wy(k + 1).
    // Samples 3 pixels above and below that top miss the outline, which takes up one pixel on each
    // side.
    const double v[] = {0.5, 1.5, 1.5, 2.5, 2.5, 2.5};
    g_histogram_2D(nullptr, v, 6, 3, 0, 3);
    g_vertex_buffer_flush();
    // Bins [0,1), [1,2), [2,3] hold 1, 2 and 3 values.
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(window_pixel_is(wx(k + 0.5), wy(k + 1) + 3, RED)) << "bin " << k;
        EXPECT_TRUE(window_pixel_is(wx(k + 0.5), wy(k + 1) - 3, background())) << "bin " << k;
    }
    EXPECT_TRUE(window_pixel_is(wx(1), wy(0.5), BLACK)) << "edge between bins 0 and 1";
}

// ---------------------------------------------------------------- scatter

TEST_F(ItemsTest, ScatterIsPixelIdenticalToMarkers) {
    struct Style {
        const char* name;
        int type;
        float alpha;
        float size;
    };
    std::vector<double> x, y;
    // A fixed seed gives the same points on every run, so a failure can be repeated. The unsigned
    // arithmetic wraps modulo 2^32 by definition.
    uint32_t seed = 99;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 give a number from 0 up to but not including 1,
        // stretched to -0.5..10.5. Some points therefore fall outside the axes, and both ways of
        // drawing must treat them alike.
        x.push_back((seed >> 8) / 16777216.0 * 11 - 0.5);
        seed = seed * 1664525u + 1013904223u;
        y.push_back((seed >> 8) / 16777216.0 * 11 - 0.5);
    }
    // A dense cluster too, where most squares fall on pixels covered before.
    for (int i = 0; i < 20000; ++i) {
        // x[i] and y[i] here are points of the first loop, shrunk to a small jitter. The cluster
        // stays within about 4..6.3 on both axes, so 20000 markers share roughly 90 x 90 pixels.
        x.push_back(4 + 0.05 * (i % 37) + x[i] / 40);
        y.push_back(4 + 0.05 * (i % 41) + y[i] / 40);
    }
    // Leaving out an opaque square that is already covered changes no pixel, but at alpha 0.3 the
    // colour depends on how many markers lie on a pixel, so there each one counts. Odd sizes are
    // included because their edges fall differently on the pixel grid.
    for (const Style& s : {Style{"squares", 0, 1.0f, 6}, Style{"odd squares", 0, 1.0f, 3},
                           Style{"translucent discs", 1, 0.3f, 6}, Style{"discs", 1, 1.0f, 5}}) {
        g_marker_type(s.type);
        g_marker_size(s.size);
        g_marker_color(0.1f, 0.4f, 0.9f, s.alpha);
        const std::vector<Rgba> each = picture([&] {
            for (size_t i = 0; i < x.size(); ++i) g_marker_2D(x[i], y[i]);
        });
        const std::vector<Rgba> whole =
            picture([&] { g_scatter_2D(nullptr, x.data(), y.data(), static_cast<int>(x.size())); });
        int differ = 0;
        for (size_t i = 0; i < each.size(); ++i) differ += !(each[i] == whole[i]);
        EXPECT_EQ(differ, 0) << s.name;
    }
}

// The markers are squares, so a marker of size s must cover s * s pixels of its own colour: 100,
// 16 and 100. The centres are 120 pixels apart, so each 16 x 16 counting window holds one marker
// only. The fourth point has a valid position and size, and only its NaN value keeps it out.
TEST_F(ItemsTest, ColourMappedMarkersTakeTheirColourAndSize) {
    const double x[] = {2, 5, 8, 5}, y[] = {5, 5, 5, 8}, values[] = {0, 0.5, 1, NAN};
    const double sizes[] = {10, 4, 10, 10};
    g_scatter_map_2D(nullptr, x, y, values, sizes, 4, G_VIRIDIS, 0, 1);
    g_vertex_buffer_flush();
    for (int i = 0; i < 3; ++i) {
        const G_COLOR c = g_colormap(G_VIRIDIS, values[i], 0, 1);
        const Rgba expected = rgba(c.r, c.g, c.b);
        const int count = count_pixels(static_cast<int>(wx(x[i])) - 8,
                                       static_cast<int>(wy(y[i])) - 8, 16, 16, expected, 2);
        EXPECT_EQ(count, static_cast<int>(sizes[i] * sizes[i])) << "marker " << i;
    }
    EXPECT_TRUE(window_pixel_is(wx(5), wy(8), background())) << "NaN value left out";
}

// ---------------------------------------------------------------- lines

TEST_F(ItemsTest, LinesBreakAtNaNAndAtNonPositiveLogValues) {
    // One NaN removes both segments that touch it, 3..5 and 5..7, which is why x = 4 and x = 6 are
    // both sampled. The line must then resume at x = 7.
    const double x[] = {1, 3, 5, 7, 9}, y[] = {5, 5, NAN, 5, 5};
    g_lines_2D(nullptr, x, y, 5);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(wx(2), wy(5), BLACK));
    EXPECT_TRUE(window_pixel_is(wx(4), wy(5), background())) << "gap before NaN";
    EXPECT_TRUE(window_pixel_is(wx(6), wy(5), background())) << "gap after NaN";
    EXPECT_TRUE(window_pixel_is(wx(8), wy(5), BLACK));

    g_cls();
    // 0.1..10 is two decades, so y = 1 lies halfway up, at window y 300. wy does not apply on this
    // axis, so the samples below name 300 directly.
    define(0, 10, 0.1, 10);
    g_log_axes(ITEM_SCALE, 0, 1);
    const double ly[] = {1, 1, -1, 1, 1};
    const std::string out = stdout_of([&] { g_lines_2D(nullptr, x, ly, 5); });
    // The whole output is compared, so the warning must appear exactly once for the call, although
    // two segments meet at the bad point.
    EXPECT_EQ(out, "Non-positive coordinates on a log axis are left out of the drawing.\n");
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(wx(2), 300, BLACK));
    EXPECT_TRUE(window_pixel_is(wx(4), 300, background()));
    EXPECT_TRUE(window_pixel_is(wx(8), 300, BLACK));
}

// A dashed line of many segments each shorter than the pattern keeps the
// pattern's own dashes (16 units on, 16 off for type 3) instead of starting
// it afresh at every joint.
TEST_F(ItemsTest, StipplePatternsRunOnAcrossJoints) {
    // A full period is 32 units and a segment only 4. If the pattern began again at each joint,
    // every segment would show just its first 4 units and no dash of 16 with its gap could form.
    g_line_type(3);
    std::vector<double> x, y;
    for (int i = 0; i <= 80; ++i) {
        x.push_back(0.5 + 0.1 * i);  // 4 window units apart
        y.push_back(5);
    }
    g_lines_2D(nullptr, x.data(), y.data(), static_cast<int>(x.size()));
    g_vertex_buffer_flush();
    // 240 pixels hold 7.5 periods of the pattern, enough for the five runs asked for below. The
    // row at 300 is one of the two that the line of width 2 covers around y 5.
    const std::vector<Rgba> row = drawable_region(static_cast<int>(wx(1)), 300, 240, 1);
    std::vector<int> runs;
    int run = 0;
    for (const Rgba& p : row) {
        const bool dark = color_within(p, BLACK, 8);
        if (dark) {
            ++run;
        } else if (run > 0) {
            // A dash is stored only once a lighter pixel ends it, so one that is still open at the
            // end of the row is not counted.
            runs.push_back(run);
            run = 0;
        }
    }
    ASSERT_GE(runs.size(), 5u);
    // The first and last stored runs are left out, since the start of the row may cut through a
    // dash and shorten it.
    for (size_t i = 1; i + 1 < runs.size(); ++i) EXPECT_NEAR(runs[i], 16, 2) << "dash " << i;
}

// A long line against the same line drawn whole by the pen, one segment
// per g_plot_2D: the decimated line must look the same.
struct LineCase {
    const char* name;
    int shape;  // 0 random walk, 1 one-sample spikes, 2 steps, 3 fast sine
    int scale;  // 0 plain, 1 mirrored (y down), 2 log y, 3 log x
};

// Builds n samples of one shape, the same on each call because the seed depends on the shape
// alone. All values stay within 0.5..9.5, inside the 0..10 axis, so the top and bottom of the line
// in a column are its own and not the clip edge.
std::vector<double> shape_of(int shape, int n) {
    std::vector<double> y(n);
    uint32_t seed = 2024 + shape;
    double walk = 5;
    for (int i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double u = (seed >> 8) / 16777216.0;
        switch (shape) {
            case 0:
                walk += (u - 0.5) * 0.08;
                // Each step moves by at most 0.04, but over many samples the walk could drift off
                // the axis. The clamp holds it in range.
                walk = std::clamp(walk, 0.5, 9.5);
                y[i] = walk;
                break;
            // Each spike is a single sample, up to 9 or down to 1. A decimation that kept every
            // k-th point would lose most of them; keeping the extremes of each pixel column does
            // not.
            case 1: y[i] = i % 997 == 500 ? 9 : i % 1301 == 7 ? 1 : 5; break;
            // The division is an integer one, so the level holds for 4999 samples and then moves
            // on through 2, 3.5, 5, 6.5 and 8 before falling back to 2.
            case 2: y[i] = 2 + (i / 4999) % 5 * 1.5; break;
            // One period is about 511 samples. With 120000 samples over 400 columns, 300 to a
            // column, the curve swings through its full height within two columns.
            default: y[i] = 5 + 4 * std::sin(i * 0.0123); break;
        }
    }
    return y;
}

TEST_F(ItemsTest, DecimatedLinesLookLikeWholeLines) {
    constexpr int N = 120000;
    // Width 1 is needed here: the lines of width 2 in LinesThatCannotBeDecimatedAreDrawnWhole are
    // drawn segment by segment, and the segment limit below would fail.
    g_line_width(1);
    const LineCase cases[] = {
        {"random walk", 0, 0}, {"spikes", 1, 0},        {"steps", 2, 0},
        {"fast sine", 3, 0},   {"walk, y down", 0, 1},  {"spikes, y down", 1, 1},
        {"walk, log y", 0, 2}, {"spikes, log y", 1, 2}, {"sine, log x", 3, 3},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> x(N), y = shape_of(c.shape, N);
        for (int i = 0; i < N; ++i) x[i] = 10.0 * i / (N - 1);
        switch (c.scale) {
            // The y bounds are given in reverse, which turns the axis over, so the largest value
            // in a column is now its lowest pixel.
            case 1: define(0, 10, 10, 0); break;
            case 2:
                define(0, 10, 1, 10);
                g_log_axes(ITEM_SCALE, 0, 1);
                // The logarithm of the new value is v / 10, so on the 1..10 axis it sits at the
                // same height as v on the plain 0..10 axis. For example v = 5 becomes 3.16,
                // halfway up. The log x case below treats x the same way.
                for (double& v : y) v = std::pow(10.0, v / 10);
                break;
            case 3:
                define(1, 10, 0, 10);
                g_log_axes(ITEM_SCALE, 1, 0);
                for (double& v : x) v = std::pow(10.0, v / 10);
                break;
            default: define(0, 10, 0, 10); break;
        }
        const std::vector<Rgba> whole = picture([&] {
            // The reference picture: N - 1 separate pen segments with no thinning, drawn under the
            // same scale and attributes as the call it is compared with.
            g_move_2D(x[0], y[0]);
            for (int i = 1; i < N; ++i) g_plot_2D(x[i], y[i]);
        });
        size_t segments = 0;
        const std::vector<Rgba> decimated = picture([&] {
            // Recording surrounds only the g_lines_2D call, so the LINE items counted are its own.
            // The limit is 4 * 400 + 4 = 1604 of them, against 119999 for the line drawn whole.
            sketra::record_start();
            g_lines_2D(nullptr, x.data(), y.data(), N);
            for (const auto& item : sketra::record.items)
                segments += item.kind == sketra::G_RECORD_KIND::LINE;
            sketra::record_stop();
        });
        // Four points per pixel column at most.
        EXPECT_LE(segments, 4u * SIDE + 4) << "the line was not decimated";
        int differ = 0;
        int worst_top = 0, worst_bottom = 0;
        for (int col = 0; col < SIDE; ++col) {
            // First and last inked row of a column, index 0 for the whole line and 1 for the
            // decimated one; -1 means that no ink was found. Comparing them catches a clipped
            // spike, which changes too few pixels to show in the overall share.
            int top[2] = {-1, -1}, bottom[2] = {-1, -1};
            for (int row = 0; row < SIDE; ++row) {
                const Rgba a = whole[row * SIDE + col], b = decimated[row * SIDE + col];
                differ += !(a == b);
                const Rgba* p[2] = {&a, &b};
                for (int k = 0; k < 2; ++k)
                    if (!(*p[k] == background())) {
                        if (top[k] < 0) top[k] = row;
                        bottom[k] = row;
                    }
            }
            worst_top = std::max(worst_top, std::abs(top[0] - top[1]));
            worst_bottom = std::max(worst_bottom, std::abs(bottom[0] - bottom[1]));
        }
        // 0.999 of 160000 pixels leaves room for about 160 that differ, across the whole square.
        const double same = 1.0 - static_cast<double>(differ) / (SIDE * SIDE);
        EXPECT_GE(same, 0.999) << differ << " pixels differ";
        EXPECT_LE(worst_top, 1) << "topmost pixel of a column";
        EXPECT_LE(worst_bottom, 1) << "bottommost pixel of a column";
        g_def_scale_2D(ITEM_SCALE, 0, 10, 0, 10, LEFT, TOP, SIDE, SIDE);
    }
}

// Translucent, dashed, wide and backward lines are drawn whole.
TEST_F(ItemsTest, LinesThatCannotBeDecimatedAreDrawnWhole) {
    constexpr int N = 20000;
    std::vector<double> x(N), y = shape_of(0, N);
    // The data is an ascending walk with 50 samples to a pixel column, dense enough to be worth
    // thinning. Only the one property that each case changes should stop that.
    for (int i = 0; i < N; ++i) x[i] = 10.0 * i / (N - 1);
    struct Case {
        const char* name;
        std::function<void()> set;
        bool backward;
    };
    const Case cases[] = {
        {"translucent", [] { g_line_color(0, 0, 0, 0.5f); }, false},
        {"dashed", [] { g_line_type(2); }, false},
        {"wide", [] { g_line_width(2); }, false},
        {"x going back", [] {}, true},
    };
    for (const Case& c : cases) {
        // Back to the thin, solid, opaque line before each case, so that the attribute set by the
        // previous one does not carry over and hide which property matters.
        g_line_width(1);
        g_line_type(0);
        g_line_color(0, 0, 0, 1);
        c.set();
        std::vector<double> xs = x;
        // One swapped pair in the middle is enough to make x step back once. The swap works on a
        // copy, so x stays ascending for the other cases.
        if (c.backward) std::swap(xs[N / 2], xs[N / 2 + 1]);
        sketra::record_start();
        g_lines_2D(nullptr, xs.data(), y.data(), N);
        size_t segments = 0;
        for (const auto& item : sketra::record.items)
            segments += item.kind == sketra::G_RECORD_KIND::LINE;
        sketra::record_stop();
        // N points make N - 1 segments, and each must be recorded. A smaller number means that the
        // line was thinned after all.
        EXPECT_EQ(segments, static_cast<size_t>(N - 1)) << c.name;
    }
}

// ---------------------------------------------------------------- legend

TEST_F(ItemsTest, LabelsAddLegendEntriesInTheItemsStyles) {
    const double x[] = {1, 2}, y[] = {1, 2}, h[] = {1, 1};
    g_line_color(0, 1, 0, 1);
    g_line_width(3);
    // The entry has to keep the style in force at this call. The line colour goes back to black
    // right after, so the green counted in the legend can only come from here.
    g_lines_2D("line", x, y, 2);
    g_line_color(0, 0, 0, 1);
    g_line_width(1);
    g_bars_2D("bars", x, h, 2, 0.5);
    g_scatter_2D("", x, y, 2);  // no entry
    // Blue is set so that an entry made by mistake for the null label would show up in the blue
    // count below.
    g_marker_color(0, 0, 1, 1);
    g_scatter_2D(nullptr, x, y, 2);  // no entry
    // Clears what the items themselves drew but not their legend entries, so the pixels counted
    // from here on belong to the legend alone.
    g_cls();
    g_legend(G_LEGEND_TOP_RIGHT);
    g_vertex_buffer_flush();
    // The box lies in the top right corner of the rectangle: two samples
    // (a green line, a red bar), nothing blue.
    const int box_left = LEFT + SIDE - 200, box_top = TOP;
    EXPECT_GT(count_pixels(box_left, box_top, 200, 80, GREEN, 8), 40);
    EXPECT_GT(count_pixels(box_left, box_top, 200, 80, RED, 8), 100);
    EXPECT_EQ(count_pixels(box_left, box_top, 200, 80, BLUE, 8), 0);
    // Two rows only: below them the rectangle is untouched.
    EXPECT_EQ(count_pixels(box_left, box_top + 80, 200, 100, background(), 0), 200 * 100);
}

// ---------------------------------------------------------------- bad inputs

TEST_F(ItemsTest, BadInputsNameTheCallAndDrawNothing) {
    // Every call carries the label "x", so a call that added its legend entry before checking its
    // input would be caught by g_legend. The last case expects the message of g_colormap, which
    // the item lets through under that name.
    const double a[] = {1, 2, 3}, b[] = {4, 5, 6};
    struct Bad {
        const char* name;
        std::function<void()> call;
        std::string message;
    };
    const std::vector<Bad> cases = {
        {"lines, n < 0", [&] { g_lines_2D("x", a, b, -1); }, "g_lines_2D: n is negative"},
        {"lines, null y", [&] { g_lines_2D("x", a, nullptr, 3); },
         "g_lines_2D: a data array is null"},
        {"scatter, null x", [&] { g_scatter_2D("x", nullptr, b, 3); },
         "g_scatter_2D: a data array is null"},
        {"map, n < 0", [&] { g_scatter_map_2D("x", a, b, a, nullptr, -2, G_VIRIDIS, 0, 1); },
         "g_scatter_map_2D: n is negative"},
        {"bars, null heights", [&] { g_bars_2D("x", a, nullptr, 3, 1); },
         "g_bars_2D: a data array is null"},
        {"bars, zero width", [&] { g_bars_2D("x", a, b, 3, 0); },
         "g_bars_2D: the width is not a positive number"},
        {"bars, NaN width", [&] { g_bars_2D("x", a, b, 3, NAN); },
         "g_bars_2D: the width is not a positive number"},
        {"error bars, null below", [&] { g_error_bars_2D("x", a, b, nullptr, b, 3); },
         "g_error_bars_2D: a data array is null"},
        {"band, null y1", [&] { g_fill_between_2D("x", a, b, nullptr, 3); },
         "g_fill_between_2D: a data array is null"},
        {"stairs, n < 0", [&] { g_stairs_2D("x", a, b, -1); }, "g_stairs_2D: n is negative"},
        {"stems, null x", [&] { g_stems_2D("x", nullptr, b, 3); },
         "g_stems_2D: a data array is null"},
        {"histogram, null values", [&] { g_histogram_2D("x", nullptr, 3, 0, 0, 0); },
         "g_histogram_2D: a data array is null"},
        {"histogram, n < 0", [&] { g_histogram_2D("x", a, -3, 0, 0, 0); },
         "g_histogram_2D: n is negative"},
        {"unknown colour map", [&] { g_scatter_map_2D("x", a, b, a, nullptr, 3, 99, 0, 1); },
         "g_colormap: the map must be one of G_VIRIDIS .. G_GREY"},
    };
    for (const Bad& c : cases) {
        g_cls();
        const std::string out = stdout_of(c.call);
        g_legend(G_LEGEND_TOP_LEFT);  // an entry would show here
        g_vertex_buffer_flush();
        EXPECT_EQ(out, c.message + "\n") << c.name;
        // Zero tolerance over the full square: neither a part of the item nor a legend box may
        // have left a pixel.
        EXPECT_EQ(count_pixels(LEFT, TOP, SIDE, SIDE, background(), 0), SIDE * SIDE)
            << c.name << ": something was drawn";
    }
}

TEST_F(ItemsTest, ItemsNeedA2DScale) {
    const double a[] = {1, 2, 3};
    // Covers the two ways to lack a 2D scale: none selected at all, and then a 3D one. The message
    // must name the item that was called.
    restore_start_up_state();  // no current scale
    EXPECT_EQ(stdout_of([&] { g_lines_2D(nullptr, a, a, 3); }),
              "Call g_sel_scale with a 2D scale before g_lines_2D\n");
    // The 3D scale gets a number of its own, so ITEM_SCALE is not turned into a 3D scale, and
    // TearDown selects ITEM_SCALE again.
    g_def_scale_3D(ITEM_SCALE + 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, LEFT, TOP, SIDE, SIDE);
    g_sel_scale(ITEM_SCALE + 1);
    EXPECT_EQ(stdout_of([&] { g_histogram_2D(nullptr, a, 3, 0, 0, 0); }),
              "Call g_sel_scale with a 2D scale before g_histogram_2D\n");
    g_vertex_buffer_flush();
    EXPECT_EQ(count_pixels(LEFT, TOP, SIDE, SIDE, background(), 0), SIDE * SIDE);
}

// A type of its own, so that the handler in sphere_markers_escape takes only what the escape threw
// and any other exception still ends the child process.
struct Escaped : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The misuse escape receives the message and must not come back to its caller; throwing is how it
// leaves. The exception keeps its own copy of the text, so the message can be read after
// unwinding.
[[noreturn]] void throw_escaped(const char* message) { throw Escaped(message); }

using MarkerItem = std::function<void(const double*, const double*, int)>;

// In a child process: the item of n sphere markers unwinds to the escape
// with the misuse line, then draws square markers as usual; the status
// tells.
[[noreturn]] void sphere_markers_escape(const MarkerItem& item, int n) {
    std::vector<double> x(n), y(n);
    // The points run along the diagonal from (0, 0) to exactly (5, 5), where the last marker is
    // looked for afterwards. n must be at least 2, as n = 1 would divide zero by zero.
    for (int i = 0; i < n; ++i) x[i] = y[i] = 5.0 * i / (n - 1);
    sketra::set_misuse_escape(throw_escaped);
    g_marker_type(2);
    std::string caught;
    try {
        item(x.data(), y.data(), n);
    } catch (const Escaped& e) {
        caught = e.what();
    }
    // The escape is taken away before the second call, so that call runs under ordinary
    // conditions. If nothing was thrown, caught is still empty and the comparison below fails.
    sketra::set_misuse_escape(nullptr);
    EXPECT_EQ(caught, "Sphere marker cannot be used in 2D");
    g_marker_type(0);
    // The same item again, now with squares: whatever the interrupted call had begun must not stop
    // this one from drawing.
    item(x.data(), y.data(), n);
    g_vertex_buffer_flush();
    const Rgba drawn = window_pixel(wx(5), wy(5));
    EXPECT_FALSE(color_within(drawn, background(), 2)) << "no marker at (5, 5): " << drawn;
    // The child must not return into the test runner. Failed expectations do not end it by
    // themselves, so they are turned into status 1 here, and the parent accepts only 0.
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
}

// Sphere markers in a 2D scale are misuse that a host's misuse escape (the
// Python module's MisuseError) unwinds from, out of a short call and out of
// one long enough to hand its markers over in several runs; the item then
// draws as usual. Each in a child process: an escape that cannot unwind
// ends the process.
TEST_F(ItemsTest, SphereMarkersIn2DReachTheMisuseEscape) {
    struct Case {
        const char* name;
        MarkerItem item;
    };
    const std::vector<Case> cases = {
        {"g_scatter_2D",
         [](const double* x, const double* y, int n) { g_scatter_2D(nullptr, x, y, n); }},
        {"g_scatter_map_2D", [](const double* x, const double* y, int n) {
             g_scatter_map_2D(nullptr, x, y, x, nullptr, n, G_VIRIDIS, 0, 10);
         }}};
    // Three points make the short call and 10000 the long one, for both items.
    for (const Case& c : cases)
        for (int n : {3, 10000}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(n) + " points");
            EXPECT_EXIT(sphere_markers_escape(c.item, n), ::testing::ExitedWithCode(0), "");
        }
}

// With n = 0 null arrays are allowed: the call neither reads them nor reports them. The same null
// with n = 3 is an error in BadInputsNameTheCallAndDrawNothing.
TEST_F(ItemsTest, NoPointsDrawNothingQuietly) {
    const std::string out = stdout_of([] {
        g_lines_2D("empty", nullptr, nullptr, 0);
        g_scatter_2D(nullptr, nullptr, nullptr, 0);
        g_histogram_2D(nullptr, nullptr, 0, 0, 0, 0);
    });
    EXPECT_EQ(out, "");
}

// ---------------------------------------------------------------- figures

TEST_F(ItemsTest, ItemsReachVectorFigures) {
    ScratchFolder folder;
    const std::string svg = folder.file("items.svg"), png = folder.file("items.png");
    const std::string rendered = folder.file("rendered.png");
    // Both files are requested before anything is drawn and read only after g_finish, so that the
    // figure and the screenshot show the same drawing.
    g_save_svg(svg.c_str());
    g_save_frame(png.c_str());
    g_cls();
    g_sel_scale(ITEM_SCALE);
    std::vector<double> x(50000), y = shape_of(0, 50000);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 10.0 * i / (x.size() - 1);
    g_line_width(1);
    g_lines_2D(nullptr, x.data(), y.data(), static_cast<int>(x.size()));  // decimated
    const double bx[] = {2, 5}, bh[] = {3, 4}, sx[] = {1, 9}, sy[] = {9, 9};
    g_bars_2D(nullptr, bx, bh, 2, 1);
    g_scatter_2D(nullptr, sx, sy, 2);
    // A dashed line of short segments along y = 9.5: its pattern runs on.
    std::vector<double> dx, dy;
    for (int i = 0; i <= 80; ++i) {
        dx.push_back(0.5 + 0.1 * i);
        dy.push_back(9.5);
    }
    g_line_type(3);
    g_line_width(2);
    g_lines_2D(nullptr, dx.data(), dy.data(), static_cast<int>(dx.size()));
    g_finish();
    std::ifstream in(svg);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    ASSERT_FALSE(s.empty());
    int polygons = 0, rects = 0, segments = 0;
    for (size_t at = s.find("<rect"); at != std::string::npos; at = s.find("<rect", at + 1))
        ++rects;
    for (size_t at = s.find("<polygon"); at != std::string::npos; at = s.find("<polygon", at + 1))
        ++polygons;
    // Counts the line-to commands of the SVG paths by their letter. Any other capital L in the
    // file counts as well, which the loose limits below allow for.
    for (char ch : s) segments += ch == 'L';
    EXPECT_EQ(polygons, 4) << "two bars of two triangles";
    EXPECT_GE(rects, 2 + 1) << "two square markers and the background";
    // The decimated line, the bars' outlines and the dashed line: a few
    // points per column.
    EXPECT_GT(segments, SIDE);
    // At most 4 * 400 + 200 = 1800, far below the 49999 segments of the long line alone, so this
    // fails if the figure is given the line undecimated.
    EXPECT_LT(segments, 4 * SIDE + 200);

    // The dashes lie where the screen shows them.
    CommandResult r = run_command({"rsvg-convert", "-w", std::to_string(sketra_width), "-h",
                                   std::to_string(sketra_height), "-o", rendered, svg});
    ASSERT_EQ(r.status, 0) << "rsvg-convert could not render " << svg;
    const Picture screen = read_png(png), figure = read_png(rendered);
    ASSERT_TRUE(screen.error.empty() && figure.error.empty()) << screen.error << figure.error;
    // The figure is rendered at the window's own size, so one column and row mean the same place
    // in both pictures. Row 120 is one of the two that the dashed line covers.
    const int row = static_cast<int>(wy(9.5));
    int inked = 0, agree = 0;
    for (int col = static_cast<int>(wx(1)); col < static_cast<int>(wx(8)); ++col) {
        const bool a = color_within(screen.at(col, row), BLACK, 60);
        const bool b = color_within(figure.at(col, row), BLACK, 60);
        // Counts pixels dark in either picture, then those dark in both. Gaps that are light in
        // both are left out, as they would raise the agreement without showing anything about the
        // dashes.
        inked += a || b;
        agree += a == b && a;
    }
    // The 280 columns hold about 140 dark pixels when half of each period is drawn. This limit
    // keeps the next check from passing on an empty row, where 0 of 0 would agree.
    EXPECT_GT(inked, 100);
    EXPECT_GE(agree, inked * 9 / 10) << agree << " of " << inked << " dash pixels agree";
}

}  // namespace
