// Colour bars too short for all their tick labels thin them out as axes do:
// neighbouring labels never touch, upright or lying, and some stay.
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

// Lays out bars of growing length through sketra::colorbar_layout and checks the boxes it returns,
// so nothing is drawn. The first test sweeps upright and lying bars at two text sizes and compares
// each tick label's box with the one before it. The second pins the exact ticks of a bar long
// enough for all of them.
class ColorbarLabels : public SketraTest {};

TEST_F(ColorbarLabels, NeighbouringLabelsNeverTouch) {
    struct Case {
        double vmin, vmax;
        double width, height;
    };
    std::vector<Case> cases;
    // Taller than wide, so these bars stand upright; the 60 to 120 wide ones below lie.
    for (double h = 16; h <= 46; h += 3) cases.push_back({0, 1, 12, h});
    for (double h = 16; h <= 46; h += 3) cases.push_back({-2.5e6, 2.5e6, 12, h});
    for (double w = 60; w <= 120; w += 6) cases.push_back({-1000, 1000, w, 12});
    for (double w = 60; w <= 120; w += 6) cases.push_back({0.001, 0.0075, w, 12});
    // Text size outlives the loop, so it is put back at the end.
    const float size = g_current_text_size;
    for (float text_size : {12.0f, 16.0f}) {
        g_text_size(text_size);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.vmin) + " .. " + std::to_string(c.vmax) + ", " +
                         std::to_string(c.width) + " x " + std::to_string(c.height) + ", text " +
                         std::to_string(text_size));
            sketra::G_COLORBAR_LAYOUT l;
            ASSERT_TRUE(
                sketra::colorbar_layout(c.vmin, c.vmax, 300, 200, c.width, c.height, nullptr, l));
            const size_t n = l.values.size();
            ASSERT_GE(n, 1u) << "a label stays";
            ASSERT_EQ(l.ticks.size(), n);
            // The texts may hold a common power after the n tick labels, so the loop stops at n.
            for (size_t k = 1; k < n; ++k) {
                const sketra::G_LABEL_BOX& a = l.boxes[k - 1];
                const sketra::G_LABEL_BOX& b = l.boxes[k];
                // Strict comparisons: boxes that share an edge count as touching.
                const bool apart = l.vertical ? (a.top > b.bottom || b.top > a.bottom)
                                              : (a.left > b.right || b.left > a.right);
                EXPECT_TRUE(apart)
                    << "labels \"" << l.texts[k - 1] << "\" and \"" << l.texts[k] << "\" touch";
            }
        }
    }
    g_text_size(size);
}

// A bar with room keeps the labels it always had.
TEST_F(ColorbarLabels, ABarWithRoomKeepsItsTicks) {
    sketra::G_COLORBAR_LAYOUT l;
    // Ticks 0.1 apart lie 520 * 0.1 / 0.4 = 130 units apart here.
    ASSERT_TRUE(sketra::colorbar_layout(-0.2, 0.2, 600, 40, 20, 520, nullptr, l));
    EXPECT_EQ(l.values, (std::vector<double>{-0.2, -0.1, 0, 0.1, 0.2}));
}

}  // namespace
