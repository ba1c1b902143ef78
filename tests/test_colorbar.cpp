// Colour bars: the fill's entries at their window rows or columns, the
// frame in the line colour, labels beside the bar in one format with the
// common power of ten written once, the label along the bar and inside the
// window, the current scale kept, and the calls that draw nothing.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr int SCALE = 3;

class Colorbar : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        g_def_scale_2D(SCALE, 0, 1, 0, 1, 50, 50, 400, 400);
        g_sel_scale(SCALE);
        g_line_color(0, 0, 0, 1);
        g_text_color(0, 0, 0, 1);
        g_text_size(12);
    }
    void TearDown() override { g_vertex_buffer_flush(); }
};

Rgba entry(int map, int k) {
    const G_COLOR c = g_colormap(map, (k + 0.5) / 256.0, 0.0, 1.0);
    return rgba(c.r, c.g, c.b);
}

int px(double window) { return static_cast<int>(window * g_screen_scale_factor); }

TEST_F(Colorbar, AVerticalBarRunsUpwardsOneEntryPerWindowUnit) {
    // 256 units tall: entry k fills the row 256 - k units below the top.
    g_colorbar(G_INFERNO, 0.0, 1.0, 600, 100, 31, 256, "u");
    for (int k : {1, 40, 128, 200, 254}) {
        const double y = 100 + 256 - k - 0.5;
        EXPECT_TRUE(window_pixel_is(615, y, entry(G_INFERNO, k), 1)) << "entry " << k;
    }
    EXPECT_TRUE(window_pixel_is(615, 100, rgba(0, 0, 0), 40)) << "the frame's top edge";
    EXPECT_GT(count_pixels(px(640), px(90), px(60), px(280), rgba(0, 0, 0), 60), 10)
        << "tick labels right of the bar";
}

TEST_F(Colorbar, AHorizontalBarRunsRightwards) {
    g_colorbar(G_VIRIDIS, -2.0, 2.0, 480, 500, 256, 20, nullptr);
    for (int k : {1, 64, 128, 250}) {
        const double x = 480 + k + 0.5;
        EXPECT_TRUE(window_pixel_is(x, 510, entry(G_VIRIDIS, k), 1)) << "entry " << k;
    }
    EXPECT_GT(count_pixels(px(470), px(522), px(280), px(30), rgba(0, 0, 0), 60), 10)
        << "tick labels below the bar";
}

TEST_F(Colorbar, TheCurrentScaleStaysSelected) {
    const G_MATRICES_BLOCK before = read_matrices();
    g_colorbar(G_GREY, 0.0, 1.0, 600, 100, 20, 200, "label");
    const G_MATRICES_BLOCK after = read_matrices();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    EXPECT_EQ(g_current_scale_ptr, &sketra_inner_scale[SCALE]);
}

TEST_F(Colorbar, BadCallsPrintOneLineAndDrawNothing) {
    struct Case {
        int map;
        double vmin, vmax, w, h;
        const char* message;
    };
    const Case cases[] = {
        {9, 0, 1, 20, 200,
         "g_colorbar: the map must be one of G_VIRIDIS .. G_GREY; nothing drawn\n"},
        {G_GREY, 1, 1, 20, 200,
         "g_colorbar: vmin and vmax must be finite and different; nothing drawn\n"},
        {G_GREY, 0, 1, 0, 200,
         "g_colorbar: the bar needs a finite position and a positive width and height; nothing "
         "drawn\n"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        g_colorbar(c.map, c.vmin, c.vmax, 600, 100, c.w, c.h, "x");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(count_pixels(px(590), px(90), px(100), px(220), background(), 0),
                  px(100) * px(220));
    }
}

// ---------------------------------------------------------------- labels

// Digits after the decimal point of a label (0 without a point).
int decimals_of(const std::string& text) {
    const size_t point = text.find('.');
    return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// The minus sign U+2212 that negative numbers are written with.
constexpr const char* MINUS_SIGN = "\xE2\x88\x92";

// "x10^k" (with the multiplication sign) for the common power 10^k; a
// negative k with the minus sign.
std::string power_text(int k) {
    return "\xC3\x97"
           "10^" +
           (k < 0 ? MINUS_SIGN + std::to_string(-k) : std::to_string(k));
}

// A label's value, its minus sign read as a hyphen.
double value_of(const std::string& label) {
    std::string ascii = label;
    for (size_t at; (at = ascii.find(MINUS_SIGN)) != std::string::npos;) ascii.replace(at, 3, "-");
    return std::strtod(ascii.c_str(), nullptr);
}

TEST_F(Colorbar, TickLabelsShareOneFormatAndTheCommonPowerIsWrittenOnce) {
    struct Case {
        double vmin, vmax;
        int exponent;  // of the common power; 0 for none
    };
    // Worked by hand: a power of ten is written once when a value reaches
    // 1e5 (10^6 for values up to 2.5e6) or the ticks lie less than 1e-4
    // apart (ticks of a few 1e-6 up to 1e-5: 10^-5); it is the largest
    // magnitude's power.
    const Case cases[] = {
        {0, 2.5e6, 6}, {1000, 1001, 0},   {-0.2, 0.2, 0},
        {0, 1e-5, -5}, {0.5, 1000.75, 0}, {-3e5, 1e5, 5},
    };
    for (bool vertical : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.vmin) + " .. " + std::to_string(c.vmax) +
                         (vertical ? ", upright" : ", lying"));
            sketra::G_COLORBAR_LAYOUT layout;
            ASSERT_TRUE(sketra::colorbar_layout(c.vmin, c.vmax, 600, 100, vertical ? 20 : 300,
                                                vertical ? 300 : 20, nullptr, layout));
            EXPECT_EQ(layout.vertical, vertical);
            const size_t n = layout.values.size();
            ASSERT_GE(n, 2u);
            ASSERT_EQ(layout.texts.size(), n + (c.exponent != 0 ? 1 : 0));
            if (c.exponent != 0) {
                EXPECT_EQ(layout.texts[n], power_text(c.exponent));
            }
            const int decimals = decimals_of(layout.texts[0]);
            bool some_last_digit_needed = decimals == 0;
            const double step = std::fabs(layout.values[1] - layout.values[0]);
            for (size_t k = 0; k < n; ++k) {
                const std::string& t = layout.texts[k];
                SCOPED_TRACE("label \"" + t + "\" of " + std::to_string(layout.values[k]));
                EXPECT_EQ(t.find_first_of("eE"), std::string::npos);
                EXPECT_EQ(decimals_of(t), decimals);
                // The label shows its value exactly, in units of the power.
                EXPECT_EQ(t.find('-'), std::string::npos) << "a hyphen for the minus sign";
                const double shown = value_of(t) * std::pow(10.0, c.exponent);
                EXPECT_NEAR(shown, layout.values[k], step * 1e-6);
                if (decimals > 0 && t.back() != '0') some_last_digit_needed = true;
            }
            EXPECT_TRUE(some_last_digit_needed) << "fewer decimals would do";
        }
}

// Bounds near the ends of the double range, farther apart than a double
// holds: the round ticks at -1e308, -5e307, 0, 5e307 and 1e308 (those of
// -1 .. 1 at the power 308) sit where their fractions of the bar put
// them, and the fill runs through the whole map.
TEST_F(Colorbar, BoundsAtTheEndsOfTheDoublesGiveTicksAndFill) {
    sketra::G_COLORBAR_LAYOUT layout;
    std::string printed = stdout_of([&] {
        ASSERT_TRUE(sketra::colorbar_layout(-1e308, 1e308, 600, 100, 20, 256, nullptr, layout));
    });
    EXPECT_EQ(printed, "");
    const std::vector<double> values = {-1e308, -5e307, 0, 5e307, 1e308};
    ASSERT_EQ(layout.values, values);
    ASSERT_EQ(layout.ticks.size(), values.size());
    for (size_t k = 0; k < values.size(); ++k)
        EXPECT_NEAR(layout.ticks[k], 100 + 256 * (1.0 - 0.25 * k), 1e-3) << "tick " << values[k];
    ASSERT_EQ(layout.texts.size(), values.size() + 1);
    EXPECT_EQ(layout.texts.back(), power_text(308));

    printed = stdout_of([&] { g_colorbar(G_GREY, -1e308, 1e308, 600, 100, 31, 256, "u"); });
    EXPECT_EQ(printed, "");
    for (int k : {1, 64, 128, 200, 254}) {
        const double y = 100 + 256 - k - 0.5;
        EXPECT_TRUE(window_pixel_is(615, y, entry(G_GREY, k), 1)) << "entry " << k;
    }
}

// The label's ink lies in its box: the pixels that the label adds to the
// bar are all inside it, and they are there.
void expect_label_ink_in_box(const sketra::G_LABEL_BOX& box, double x, double y, double w, double h,
                             const char* label) {
    const int sf = static_cast<int>(g_screen_scale_factor);
    g_cls();
    g_colorbar(G_VIRIDIS, 0, 1, x, y, w, h, nullptr);
    const std::vector<Rgba> without = drawable_region(0, 0, sketra_width, sketra_height);
    g_cls();
    g_colorbar(G_VIRIDIS, 0, 1, x, y, w, h, label);
    const std::vector<Rgba> with = drawable_region(0, 0, sketra_width, sketra_height);
    int inside = 0, outside = 0;
    for (int py = 0; py < sketra_height; ++py)
        for (int px = 0; px < sketra_width; ++px) {
            const size_t i = static_cast<size_t>(py) * sketra_width + px;
            if (with[i] == without[i]) continue;
            const bool in = px >= box.left * sf - 1 && px <= box.right * sf + 1 &&
                            py >= box.top * sf - 1 && py <= box.bottom * sf + 1;
            (in ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 20) << "the label's ink";
    EXPECT_EQ(outside, 0) << "ink outside the label's box";
}

TEST_F(Colorbar, TheLabelRunsAlongTheBarBeyondTheTickLabelsAndInsideTheWindow) {
    const char* label = "concentration u [mol/l]";
    struct Case {
        const char* name;
        double x, y, w, h;
        bool beyond_tick_labels;  // there is room for it beyond them
    };
    const Case cases[] = {
        {"upright bar with room on its right", 600, 100, 20, 400, true},
        {"upright bar at the window's right edge", 770, 100, 20, 400, false},
        {"lying bar with room below", 200, 480, 400, 20, true},
        {"lying bar at the window's bottom edge", 200, 575, 400, 20, false},
        {"upright bar shorter than its label", 600, 5, 20, 60, true},
    };
    const float win_w = static_cast<float>(WINDOW_WIDTH), win_h = static_cast<float>(WINDOW_HEIGHT);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sketra::G_COLORBAR_LAYOUT layout;
        ASSERT_TRUE(sketra::colorbar_layout(0, 1, c.x, c.y, c.w, c.h, label, layout));
        ASSERT_FALSE(layout.texts.empty());
        EXPECT_EQ(layout.texts.back(), label);
        const sketra::G_LABEL_BOX b = layout.boxes.back();
        const G_TEXT_EXTENT e = g_text_measure("%s", label);
        // Along the bar: an upright bar's label is turned, as long as the
        // text is wide.
        if (layout.vertical) {
            EXPECT_NEAR(b.bottom - b.top, e.width, 0.01);
            EXPECT_NEAR(b.right - b.left, e.ascent + e.descent, 0.01);
        } else {
            EXPECT_NEAR(b.right - b.left, e.width, 0.01);
        }
        EXPECT_GE(b.left, 0.0f);
        EXPECT_GE(b.top, 0.0f);
        EXPECT_LE(b.right, win_w);
        EXPECT_LE(b.bottom, win_h);
        // Centred on the bar when the window leaves room for that.
        const double middle = layout.vertical ? (b.top + b.bottom) / 2.0 : (b.left + b.right) / 2.0;
        const double bar_middle = layout.vertical ? c.y + c.h / 2 : c.x + c.w / 2;
        if (c.h > 60) {
            EXPECT_NEAR(middle, bar_middle, 0.5);
        }
        // Clear of the tick labels, beyond them when there is room.
        for (size_t k = 0; k + 1 < layout.boxes.size(); ++k) {
            const sketra::G_LABEL_BOX& t = layout.boxes[k];
            const bool apart =
                t.right <= b.left || b.right <= t.left || t.bottom <= b.top || b.bottom <= t.top;
            EXPECT_TRUE(apart) << "overlaps the tick label " << layout.texts[k];
            if (c.beyond_tick_labels) {
                if (layout.vertical)
                    EXPECT_GT(b.left, t.right);
                else
                    EXPECT_GT(b.top, t.bottom);
            }
        }
        expect_label_ink_in_box(b, c.x, c.y, c.w, c.h, label);
    }
}

// ------------------------------------------------------------ beside a plot

constexpr double NaN_LIMIT = std::numeric_limits<double>::quiet_NaN();

// A 0..100 ramp drawn as a field image in scale `id`'s lower left quarter.
void draw_ramp(int id, int map) {
    const float ramp[5] = {0.0f, 25.0f, 50.0f, 75.0f, 100.0f};
    g_sel_scale(id);
    g_image_2D(ramp, 5, 1, 0.0, 0.0, 0.5, 0.5, map, NaN_LIMIT, NaN_LIMIT);
}

// The bar's column 12 + 8 units right of the plot: entry k of the map lies
// at the row (k + 0.5) / 256 of the plot's height from its bottom.
struct BesideCase {
    const char* what;
    double x, y, w, h;
};

TEST_F(Colorbar, ABarBesideAPlotIsAsTallAsItAndShowsItsLastMapping) {
    const BesideCase cases[] = {
        {"a tall plot", 50, 50, 400, 400},
        {"a low plot lower down", 100, 300, 300, 160},
    };
    for (const BesideCase& c : cases) {
        g_cls();
        g_def_scale_2D(SCALE, 0, 1, 0, 1, c.x, c.y, c.w, c.h);
        draw_ramp(SCALE, G_VIRIDIS);
        draw_ramp(SCALE, G_MAGMA);  // the last one drawn is shown
        g_sel_scale(4 == SCALE ? 5 : 4);
        const int before = g_current_scale_id;
        g_colorbar_2D(SCALE, "u");
        EXPECT_EQ(g_current_scale_id, before) << c.what << ": the current scale is kept";
        g_vertex_buffer_flush();
        const double column = c.x + c.w + 12 + 8;
        for (int k : {2, 64, 128, 200, 253}) {
            const double row = c.y + c.h * (1.0 - (k + 0.5) / 256.0);
            EXPECT_TRUE(window_pixel_is(column, row, entry(G_MAGMA, k), 2))
                << c.what << ", entry " << k;
        }
        // Nothing of the bar above or below the plot.
        EXPECT_TRUE(window_pixel_is(column, c.y - 3, background())) << c.what;
        EXPECT_TRUE(window_pixel_is(column, c.y + c.h + 3, background())) << c.what;
        // Labels right of it.
        EXPECT_GT(
            count_pixels(px(c.x + c.w + 12 + 16 + 5), px(c.y), px(60), px(c.h), rgba(0, 0, 0), 60),
            10)
            << c.what << ": tick labels right of the bar";
    }
}

TEST_F(Colorbar, ABarBesideAPlotAtTheWindowEdgeStaysInsideTheWindow) {
    g_def_scale_2D(SCALE, 0, 1, 0, 1, 450, 50, 350, 400);  // reaches the window's right edge
    draw_ramp(SCALE, G_VIRIDIS);
    g_colorbar_2D(SCALE, "a long label for the bar");
    g_vertex_buffer_flush();
    // The bar's colours show, and no ink reaches the window's last columns.
    EXPECT_GT(count_pixels(px(450), px(50), px(350), px(400), entry(G_VIRIDIS, 250), 2), 10)
        << "the bar is drawn inside the window";
    const int right = px(WINDOW_WIDTH) - px(2);
    for (int y = px(40); y < px(470); ++y) {
        const Rgba p = drawable_pixel(right, y);
        if (!color_within(p, background(), 2)) {
            ADD_FAILURE() << "ink at the window's edge, pixel row " << y << ": " << p;
            break;
        }
    }
}

TEST_F(Colorbar, NaNLimitsOfABarAreThoseOfTheScalesLastMapping) {
    draw_ramp(SCALE, G_VIRIDIS);
    // The same bar twice, once with the ramp's limits given: the same pixels.
    g_colorbar(G_VIRIDIS, 0.0, 100.0, 600, 100, 31, 256, "u");
    g_vertex_buffer_flush();
    const std::vector<Rgba> given = drawable_region(px(590), px(60), px(200), px(330));
    g_cls();
    draw_ramp(SCALE, G_VIRIDIS);
    EXPECT_EQ(
        stdout_of([] { g_colorbar(G_VIRIDIS, NaN_LIMIT, NaN_LIMIT, 600, 100, 31, 256, "u"); }), "");
    g_vertex_buffer_flush();
    EXPECT_TRUE(given == drawable_region(px(590), px(60), px(200), px(330)))
        << "NaN limits draw the bar of the limits 0..100";
}

TEST_F(Colorbar, BarsBesidePlotsWithoutAMappingPrintOneLine) {
    g_def_scale_3D_fix(41, 0, 1, 0, 1, 0, 1, 0, 0, 100, 100);
    g_def_scale_2D(42, 0, 1, 0, 1, 100, 100, 100, 100);
    draw_ramp(SCALE, G_VIRIDIS);
    g_finish();  // the mapping belongs to the frame it was drawn in
    g_cls();
    g_sel_scale(SCALE);
    const struct {
        std::function<void()> call;
        const char* said;
    } cases[] = {
        {[] { g_colorbar_2D(128, nullptr); },
         "g_colorbar_2D: the id must lie within 0..127; nothing drawn\n"},
        {[] { g_colorbar_2D(-1, nullptr); },
         "g_colorbar_2D: the id must lie within 0..127; nothing drawn\n"},
        {[] { g_colorbar_2D(41, nullptr); },
         "g_colorbar_2D: scale 41 is not a 2D scale; nothing drawn\n"},
        {[] { g_colorbar_2D(42, nullptr); },
         "g_colorbar_2D: nothing colour-mapped was drawn in scale 42 this frame; nothing drawn\n"},
        {[] { g_colorbar_2D(SCALE, nullptr); },
         "g_colorbar_2D: nothing colour-mapped was drawn in scale 3 this frame; nothing drawn\n"},
        {[] { g_colorbar(G_VIRIDIS, NaN_LIMIT, NaN_LIMIT, 600, 100, 31, 256, nullptr); },
         "g_colorbar: vmin and vmax must be finite and different; nothing drawn\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stdout_of(c.call), c.said);
        g_vertex_buffer_flush();
        EXPECT_EQ(count_pixels(0, 0, px(WINDOW_WIDTH), px(WINDOW_HEIGHT), background(), 0),
                  px(WINDOW_WIDTH) * px(WINDOW_HEIGHT))
            << "nothing drawn after: " << c.said;
    }
}

}  // namespace
