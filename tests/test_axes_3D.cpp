// 3D axes: the edges that carry the ticks for cameras on four sides of the
// box, ticks drawn there and labels outside the box, and the exit-free
// refusal without a 3D scale.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr int SCALE_3D = 41;

struct CameraCase {
    const char* name;
    double eye_x, eye_y;
    // Sides (0: minimum, 1: maximum) of the x edge (y, z), the y edge
    // (x, z) and the z edge (x, y), worked out by hand: x and y lie on the
    // box's front outline at the bottom, z on its left outline.
    int x_edge[2], y_edge[2], z_edge[2];
};

// Looking down at the box from 30 degrees above, from four sides. From
// (+, +), +y runs to the right and +x to the left on the screen.
const CameraCase CAMERAS[] = {
    {"from +x +y", 3, 3, {1, 0}, {1, 0}, {1, 0}},
    {"from -x +y", -3, 3, {1, 0}, {0, 0}, {1, 1}},
    {"from -x -y", -3, -3, {0, 0}, {0, 0}, {0, 1}},
    {"from +x -y", 3, -3, {0, 0}, {1, 0}, {0, 0}},
};

class Axes3DTest : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        // An unequal data box: x -2..2, y 0..10, z -1..1 onto the unit cube.
        g_def_scale_3D(SCALE_3D, -2, 2, 0, 10, -1, 1, -1, 1, -1, 1, -1, 1, 150, 50, 500, 500);
        saved_line_ = g_current_line_color;
        saved_text_ = g_current_text_color;
        g_line_color(1, 0, 0, 1);
        g_text_color(0, 0, 1, 1);
    }
    void TearDown() override {
        g_line_color_s(saved_line_);
        g_text_color_s(saved_text_);
    }
    G_COLOR saved_line_, saved_text_;
};

TEST_F(Axes3DTest, TicksGoOnTheFrontOutlineForFourCameras) {
    for (const CameraCase& c : CAMERAS) {
        SCOPED_TRACE(c.name);
        g_vision(SCALE_3D, c.eye_x, c.eye_y, 2.5, 0, 0, 1, 1);
        g_sel_scale(SCALE_3D);
        int sides[3][2];
        ASSERT_TRUE(sketra::axes_3D_edges(sides));
        EXPECT_EQ(sides[0][0], c.x_edge[0]) << "x edge's y side";
        EXPECT_EQ(sides[0][1], c.x_edge[1]) << "x edge's z side";
        EXPECT_EQ(sides[1][0], c.y_edge[0]) << "y edge's x side";
        EXPECT_EQ(sides[1][1], c.y_edge[1]) << "y edge's z side";
        EXPECT_EQ(sides[2][0], c.z_edge[0]) << "z edge's x side";
        EXPECT_EQ(sides[2][1], c.z_edge[1]) << "z edge's y side";
    }
}

TEST_F(Axes3DTest, LabelsAreDrawnOutsideTheBox) {
    g_vision(SCALE_3D, 3, 3, 2.5, 0, 0, 1, 1);
    g_sel_scale(SCALE_3D);
    g_text_size(14);
    g_axes_3D("x", "y", "z");
    g_vertex_buffer_flush();
    // The box's projected outline, from the red frame: its pixel bounds.
    const std::vector<Rgba> pixels = drawable_region(0, 0, 800, 600);
    int red_left = 800, red_right = -1, red_top = 600, red_bottom = -1;
    int blue = 0, blue_inside = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const Rgba& p = pixels[static_cast<size_t>(y) * 800 + x];
            if (p.r > 200 && p.g < 80 && p.b < 80) {
                red_left = std::min(red_left, x);
                red_right = std::max(red_right, x);
                red_top = std::min(red_top, y);
                red_bottom = std::max(red_bottom, y);
            }
        }
    ASSERT_GE(red_right, 0) << "no frame drawn";
    // Text ink lies outside the box's central part (a margin of a tenth).
    const int mx = (red_right - red_left) / 5, my = (red_bottom - red_top) / 5;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const Rgba& p = pixels[static_cast<size_t>(y) * 800 + x];
            if (!(p.b > 200 && p.r < 80 && p.g < 80)) continue;
            ++blue;
            if (x > red_left + mx && x < red_right - mx && y > red_top + my && y < red_bottom - my)
                ++blue_inside;
        }
    EXPECT_GT(blue, 200) << "labels drawn";
    EXPECT_EQ(blue_inside, 0);
    g_text_size(24);
}

std::string describe_box(const sketra::G_AXES_3D_LAYOUT& layout, int axis, size_t i) {
    const sketra::G_LABEL_BOX& b = layout.boxes[axis][i];
    return std::string("xyz")[axis] + std::string(" label '") + layout.texts[axis][i] + "' [" +
           std::to_string(b.left) + ", " + std::to_string(b.top) + " .. " +
           std::to_string(b.right) + ", " + std::to_string(b.bottom) + "]";
}

bool boxes_overlap(const sketra::G_LABEL_BOX& a, const sketra::G_LABEL_BOX& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// More cameras: high above, close to the floor, and looking along an
// edge's diagonal.
const CameraCase MORE_CAMERAS[] = {
    {"high above", 1, 2, {}, {}, {}},
    {"near the floor", -3, 1, {}, {}, {}},
    {"down a diagonal", 3, 0.5, {}, {}, {}},
};

// An axis whose edge is 150 window units long or more shows at least three
// labelled ticks, 300 or more at least four; no
// two tick labels (of one axis or of two axes meeting at a corner) touch,
// and each label's ink lies in its box.
TEST_F(Axes3DTest, TickLabelsAreEnoughAndNeverOverlap) {
    std::vector<CameraCase> cameras(std::begin(CAMERAS), std::end(CAMERAS));
    cameras.insert(cameras.end(), std::begin(MORE_CAMERAS), std::end(MORE_CAMERAS));
    for (float text_size : {16.0f, 24.0f})
        for (const CameraCase& c : cameras) {
            const double eye_z = std::string(c.name) == "high above"       ? 6
                                 : std::string(c.name) == "near the floor" ? 0.4
                                                                           : 2.5;
            SCOPED_TRACE(::testing::Message() << c.name << ", text size " << text_size);
            g_text_size(text_size);
            g_vision(SCALE_3D, c.eye_x, c.eye_y, eye_z, 0, 0, 1, 1);
            g_sel_scale(SCALE_3D);
            sketra::G_AXES_3D_LAYOUT layout;
            ASSERT_TRUE(sketra::axes_3D_layout(layout));
            std::vector<std::pair<int, size_t>> all;
            for (int a = 0; a < 3; ++a) {
                const float length = layout.edge_length[a];
                const size_t least = length >= 300 ? 4 : length >= 150 ? 3 : 2;
                std::string texts;
                for (const std::string& t : layout.texts[a]) texts += " " + t;
                EXPECT_GE(layout.boxes[a].size(), least)
                    << "xyz"[a] << " axis " << length << " long, labels:" << texts;
                for (size_t i = 0; i < layout.boxes[a].size(); ++i) all.push_back({a, i});
            }
            for (size_t i = 0; i < all.size(); ++i)
                for (size_t j = i + 1; j < all.size(); ++j)
                    EXPECT_FALSE(boxes_overlap(layout.boxes[all[i].first][all[i].second],
                                               layout.boxes[all[j].first][all[j].second]))
                        << describe_box(layout, all[i].first, all[i].second) << " overlaps "
                        << describe_box(layout, all[j].first, all[j].second);

            g_cls();
            g_axes_3D("", "", "");
            g_vertex_buffer_flush();
            const std::vector<Rgba> pixels = drawable_region(0, 0, 800, 600);
            std::vector<int> ink(all.size(), 0);
            int stray = 0;
            for (int y = 0; y < 600; ++y)
                for (int x = 0; x < 800; ++x) {
                    const Rgba& p = pixels[static_cast<size_t>(y) * 800 + x];
                    if (!(p.b > 150 && p.r < 120 && p.g < 120)) continue;
                    bool found = false;
                    for (size_t k = 0; k < all.size(); ++k) {
                        const sketra::G_LABEL_BOX& b = layout.boxes[all[k].first][all[k].second];
                        if (x + 0.5 >= b.left - 1 && x + 0.5 <= b.right + 1 &&
                            y + 0.5 >= b.top - 1 && y + 0.5 <= b.bottom + 1) {
                            found = true;
                            ++ink[k];
                        }
                    }
                    if (!found) ++stray;
                }
            EXPECT_EQ(stray, 0) << "text pixels outside every label box";
            for (size_t k = 0; k < all.size(); ++k)
                EXPECT_GT(ink[k], 0) << describe_box(layout, all[k].first, all[k].second);
        }
    g_text_size(24);
}

// Where the GPU puts a data point: the centre of a green marker drawn there
// alone on a cleared frame.
struct Spot {
    double x, y;
    int count;
};

Spot where_drawn(double x, double y, double z) {
    g_cls();
    g_marker_type(0);
    g_marker_size(5);
    g_marker_color(0, 1, 0, 1);
    g_marker_3D(x, y, z);
    g_vertex_buffer_flush();
    const std::vector<Rgba> pixels = drawable_region(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    double sx = 0, sy = 0;
    int n = 0;
    for (int j = 0; j < WINDOW_HEIGHT; ++j)
        for (int i = 0; i < WINDOW_WIDTH; ++i)
            if (color_within(pixels[static_cast<size_t>(j) * WINDOW_WIDTH + i], rgba(0, 1, 0), 8)) {
                sx += i + 0.5;
                sy += j + 0.5;
                ++n;
            }
    g_marker_size(1);
    return {n ? sx / n : -1, n ? sy / n : -1, n};
}

// The frame's red pixels within `radius` drawable pixels of a spot.
int red_near(const std::vector<Rgba>& frame, const Spot& s, int radius) {
    int n = 0;
    for (int j = static_cast<int>(s.y) - radius; j <= static_cast<int>(s.y) + radius; ++j)
        for (int i = static_cast<int>(s.x) - radius; i <= static_cast<int>(s.x) + radius; ++i)
            if (i >= 0 && j >= 0 && i < WINDOW_WIDTH && j < WINDOW_HEIGHT &&
                color_within(frame[static_cast<size_t>(j) * WINDOW_WIDTH + i], rgba(1, 0, 0), 60))
                ++n;
    return n;
}

// The wire frame leaves out the three edges that meet at the corner nearest
// the eye (between two faces turned to the viewer, in front of the data)
// and draws those at the farthest corner, for cameras on four sides: seen
// at the middles of those edges (the two corners themselves lie close
// together on the screen, the eye looking nearly along the diagonal).
TEST_F(Axes3DTest, TheFrameLeavesOutTheEdgesInFrontOfTheData) {
    for (const CameraCase& c : CAMERAS) {
        SCOPED_TRACE(c.name);
        g_vision(SCALE_3D, c.eye_x, c.eye_y, 2.5, 0, 0, 1, 1);
        g_sel_scale(SCALE_3D);
        // The data box is x -2..2, y 0..10, z -1..1; the eye lies above it,
        // beyond its x and y sides in the eye's direction.
        const double near_x = c.eye_x > 0 ? 2 : -2, near_y = c.eye_y > 0 ? 10 : 0;
        const double far_x = -near_x, far_y = 10 - near_y;
        struct Point {
            const char* name;
            double x, y, z;
            bool drawn;
        };
        const Point points[] = {
            {"middle of the near x edge", 0, near_y, 1, false},
            {"middle of the near y edge", near_x, 5, 1, false},
            {"middle of the near z edge", near_x, near_y, 0, false},
            {"middle of the far x edge", 0, far_y, -1, true},
            {"middle of the far y edge", far_x, 5, -1, true},
            {"middle of the far z edge", far_x, far_y, 0, true},
        };
        std::vector<Spot> spots;
        for (const Point& p : points) {
            spots.push_back(where_drawn(p.x, p.y, p.z));
            ASSERT_GT(spots.back().count, 0) << p.name << " not on screen";
        }
        g_cls();
        g_axes_3D("", "", "");
        g_vertex_buffer_flush();
        const std::vector<Rgba> frame = drawable_region(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
        for (size_t i = 0; i < spots.size(); ++i) {
            const int red = red_near(frame, spots[i], 2);
            if (points[i].drawn) {
                EXPECT_GT(red, 0) << points[i].name << " at (" << spots[i].x << ", " << spots[i].y
                                  << "): no edge drawn";
            } else {
                EXPECT_EQ(red, 0) << points[i].name << " at (" << spots[i].x << ", " << spots[i].y
                                  << "): an edge in front of the data drawn";
            }
        }
    }
}

TEST_F(Axes3DTest, WithoutA3DScaleNothingIsDrawn) {
    EXPECT_EQ(stdout_of([] {
                  g_def_scale_2D(SCALE_3D + 1, 0, 1, 0, 1, 0, 0, 100, 100);
                  g_sel_scale(SCALE_3D + 1);
                  g_axes_3D("x", "y", "z");
              }),
              "Call g_sel_scale with a 3D scale before g_axes_3D\n");
}

}  // namespace
