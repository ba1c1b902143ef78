// Measured and turned text: g_text_measure's extent against the ink that
// the same text draws, and g_text_angle's turned text against the unturned
// ink turned by hand (90, 180, 270 degrees) or its direction (any angle),
// and presets keeping the angle.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr float TEST_TEXT_SIZE = 32.0f;
// The pen of the tests' text, in window units (the window is 800 x 600).
constexpr int PEN_X = 400;
constexpr int PEN_Y = 300;
constexpr int AREA = 260;  // half the side of the square searched for ink

struct Image {
    int left, top, width, height;
    std::vector<bool> ink;  // row by row
    bool at(int x, int y) const {
        if (x < left || y < top || x >= left + width || y >= top + height) return false;
        return ink[static_cast<size_t>(y - top) * width + (x - left)];
    }
};

struct Box {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    int count = 0;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << b.count << " ink pixels in x " << b.left << ".." << b.right << ", y " << b.top
              << ".." << b.bottom;
}

// Ink: pixels far from the background, in the square around the pen.
Image ink_image() {
    Image image{PEN_X - AREA, PEN_Y - AREA, 2 * AREA, 2 * AREA, {}};
    const std::vector<Rgba> pixels =
        drawable_region(image.left, image.top, image.width, image.height);
    const Rgba bg = background();
    for (const Rgba& p : pixels) image.ink.push_back(std::abs(p.r - bg.r) > 60);
    return image;
}

Box box_of(const Image& image) {
    Box b;
    for (int y = image.top; y < image.top + image.height; ++y)
        for (int x = image.left; x < image.left + image.width; ++x)
            if (image.at(x, y)) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
                ++b.count;
            }
    return b;
}

class TextMeasureTest : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        g_text_size(TEST_TEXT_SIZE);
        g_text_color(0, 0, 0, 1);
        g_text_angle(0);
    }
    void TearDown() override {
        g_text_angle(0);
        g_text_size(24.0f);
    }
    Image draw(const char* text, float angle) {
        g_cls();
        g_text_angle(angle);
        g_text_standard(PEN_X, PEN_Y, "%s", text);
        g_text_angle(0);
        return ink_image();
    }
};

TEST_F(TextMeasureTest, ExtentBoundsTheInkOfUnturnedText) {
    for (const char* text : {"Hg", "0.25", "x10", "Axes label"}) {
        SCOPED_TRACE(text);
        const G_TEXT_EXTENT e = g_text_measure("%s", text);
        const Box ink = box_of(draw(text, 0));
        ASSERT_GT(ink.count, 0);
        // Ink lies on [pen, pen + width) along the baseline, with at most a
        // pixel of side bearing out of it.
        EXPECT_GE(ink.left, PEN_X - 1) << ink;
        EXPECT_LE(ink.right, PEN_X + e.width) << ink << " width " << e.width;
        EXPECT_GE(ink.right, PEN_X + e.width - 0.25 * TEST_TEXT_SIZE) << ink;
        // Ascent and descent are the ink's own rows above and below.
        EXPECT_NEAR(ink.top, PEN_Y - e.ascent, 1.0) << ink << " ascent " << e.ascent;
        EXPECT_NEAR(ink.bottom + 1, PEN_Y + e.descent, 1.0) << ink << " descent " << e.descent;
    }
}

TEST_F(TextMeasureTest, ExtentGrowsWithTheTextAndItsSize) {
    const G_TEXT_EXTENT one = g_text_measure("1");
    const G_TEXT_EXTENT three = g_text_measure("111");
    EXPECT_NEAR(three.width, 3 * one.width, 1.0);
    EXPECT_EQ(g_text_measure("%d", 111).width, three.width);
    g_text_size(2 * TEST_TEXT_SIZE);
    const G_TEXT_EXTENT big = g_text_measure("111");
    EXPECT_NEAR(big.width, 2 * three.width, 2.0);
    EXPECT_NEAR(big.ascent, 2 * three.ascent, 2.0);
    // The empty text and a space have no ink.
    EXPECT_EQ(g_text_measure("%s", "").width, 0.0f);
    EXPECT_EQ(g_text_measure(" ").ascent, 0.0f);
    EXPECT_GT(g_text_measure(" ").width, 0.0f);
}

// Each quarter turn maps an unturned ink pixel (offset dx right, dy down of
// the pen) to a turned one; the turned text's ink is that image, pixel for
// pixel but for a few along the edges.
struct QuarterTurn {
    float angle;
    int (*x)(int dx, int dy);
    int (*y)(int dx, int dy);
};

TEST_F(TextMeasureTest, QuarterTurnsTurnTheInkAboutThePen) {
    const QuarterTurn turns[] = {
        // 90: the baseline reads upwards, glyph tops point left.
        {90.0f, [](int, int dy) { return dy; }, [](int dx, int) { return -dx - 1; }},
        {180.0f, [](int dx, int) { return -dx - 1; }, [](int, int dy) { return -dy - 1; }},
        {270.0f, [](int, int dy) { return -dy - 1; }, [](int dx, int) { return dx; }},
    };
    const char* text = "Fy7";
    const Image flat = draw(text, 0);
    const Box flat_box = box_of(flat);
    ASSERT_GT(flat_box.count, 20);
    for (const QuarterTurn& t : turns) {
        SCOPED_TRACE(::testing::Message() << "angle " << t.angle);
        const Image turned = draw(text, t.angle);
        const Box turned_box = box_of(turned);
        EXPECT_NEAR(turned_box.count, flat_box.count, flat_box.count / 20) << turned_box;
        int matched = 0;
        for (int y = flat.top; y < flat.top + flat.height; ++y)
            for (int x = flat.left; x < flat.left + flat.width; ++x)
                if (flat.at(x, y) &&
                    turned.at(PEN_X + t.x(x - PEN_X, y - PEN_Y), PEN_Y + t.y(x - PEN_X, y - PEN_Y)))
                    ++matched;
        EXPECT_GE(matched, flat_box.count * 9 / 10)
            << "flat " << flat_box << ", turned " << turned_box;
    }
}

TEST_F(TextMeasureTest, AnyAngleTurnsTheBaseline) {
    const char* text = "--------";
    const G_TEXT_EXTENT e = g_text_measure("%s", text);
    for (float angle : {30.0f, 45.0f, 135.0f, -60.0f}) {
        SCOPED_TRACE(::testing::Message() << "angle " << angle);
        const Image image = draw(text, angle);
        // The ink's centre lies half the text's width out along the turned
        // baseline (the dash sits a little above it).
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = image.top; y < image.top + image.height; ++y)
            for (int x = image.left; x < image.left + image.width; ++x)
                if (image.at(x, y)) {
                    sx += x + 0.5;
                    sy += y + 0.5;
                    ++n;
                }
        ASSERT_GT(n, 0);
        const double a = angle * M_PI / 180.0;
        const double dx = sx / n - PEN_X, dy = sy / n - PEN_Y;
        const double along = dx * std::cos(a) - dy * std::sin(a);
        const double across = -dx * std::sin(a) - dy * std::cos(a);  // up from the baseline
        EXPECT_NEAR(along, e.width / 2, 0.1 * e.width) << "centre " << dx << ", " << dy;
        EXPECT_GT(across, 0.1 * TEST_TEXT_SIZE);
        EXPECT_LT(across, 0.5 * TEST_TEXT_SIZE);
    }
}

TEST_F(TextMeasureTest, VirtualTextTurnsToo) {
    g_def_scale_2D(9, 0, 1, 0, 1, 0, 0, 800, 600);
    g_sel_scale(9);
    const Image flat = draw("Fy7", 0);
    g_cls();
    g_text_angle(90);
    g_text_2D_virtual(0.5, 0.5, "Fy7");
    g_text_angle(0);
    const Box turned = box_of(ink_image());
    const Box unturned = box_of(flat);
    // The same glyphs, standing on the pen at the window's centre.
    EXPECT_EQ(turned.right - turned.left, unturned.bottom - unturned.top) << turned;
    EXPECT_EQ(turned.bottom, PEN_Y - 1 - (unturned.left - PEN_X)) << turned;
}

TEST_F(TextMeasureTest, PresetsKeepTheAngle) {
    g_text_angle(90);
    g_def_text(17, 0, 0, 0, 1, TEST_TEXT_SIZE);
    g_text_angle(0);
    g_def_text(18, 0, 0, 0, 1, TEST_TEXT_SIZE);
    g_sel_text(17);
    EXPECT_EQ(g_current_text_angle, 90.0f);
    g_sel_text(18);
    EXPECT_EQ(g_current_text_angle, 0.0f);
}

}  // namespace
