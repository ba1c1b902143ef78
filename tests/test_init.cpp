#include "sketra_test.h"

using namespace sketra_test;

TEST_F(SketraTest, StartUpLeavesTheDefaultWindowAndBackground) {
    EXPECT_EQ(g_window_width, WINDOW_WIDTH);
    EXPECT_EQ(g_window_height, WINDOW_HEIGHT);
    EXPECT_EQ(g_enable_transparent, 0);
    g_cls();
    EXPECT_TRUE(window_pixel_is(400, 300, background(), 1));
}
