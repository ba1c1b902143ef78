// Colour bars: the fill's entries at their window rows or columns, the
// frame in the line colour, labels beside the bar, the current scale kept,
// and the calls that draw nothing.
#include <cstring>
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

}  // namespace
