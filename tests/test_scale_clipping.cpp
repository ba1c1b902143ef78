// Clipping a scale at its rectangle: nothing drawn in a scale reaches past
// the rectangle, everything inside is drawn as the rectangle alone as
// viewport would draw it, and the GL's scissor and viewport are what the
// current selection needs after selection, text, the scale frame, a clear
// and a change of the clipping switch.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr int SCALE = 3;
// The rectangle in window units, and its user box: one user unit per
// window unit, y up (user (x, y) is window (200 + x, 400 - y)).
constexpr int RECT_X = 200, RECT_Y = 150, RECT_W = 300, RECT_H = 250;
// How far around the rectangle the pictures are compared, window units.
constexpr int AROUND = 60;

const Rgba RED = {255, 0, 0, 255};

void define_2D() { g_def_scale_2D(SCALE, 0, RECT_W, 0, RECT_H, RECT_X, RECT_Y, RECT_W, RECT_H); }

// A cube much larger than the rectangle shows: its faces, edges and corners
// straddle every edge.
void define_3D() {
    g_def_scale_3D_fix(SCALE, -1, 1, -1, 1, -1, 1, RECT_X, RECT_Y, RECT_W, RECT_H);
    g_vision(SCALE, 2.6, -4.8, 4.0, 0, 0, 1, 2.5);
}

std::array<int, 4> gl_ints(GLenum name) {
    std::array<int, 4> v{};
    glGetIntegerv(name, v.data());
    return v;
}

// The rectangle in drawable pixels from the bottom-left, as GL takes it.
std::array<int, 4> rect_pixels() {
    const int sf = static_cast<int>(g_screen_scale_factor);
    return {RECT_X * sf, sketra_height - (RECT_Y + RECT_H) * sf, RECT_W * sf, RECT_H * sf};
}

struct Picture {
    int left, top, width, height;  // drawable pixels, top-left origin
    std::vector<Rgba> pixels;
};

Picture grab() {
    const int sf = static_cast<int>(g_screen_scale_factor);
    Picture p{(RECT_X - AROUND) * sf,
              (RECT_Y - AROUND) * sf,
              (RECT_W + 2 * AROUND) * sf,
              (RECT_H + 2 * AROUND) * sf,
              {}};
    p.pixels = drawable_region(p.left, p.top, p.width, p.height);
    return p;
}

// NOTE: Mesa's llvmpipe draws wide points one pixel row past the bottom
// of the scissor box (and of the viewport alike, so this is the picture
// clipping by the viewport's edge gave too); `points` lets that row pass.
::testing::AssertionResult nothing_outside(const Picture& p, bool points = false) {
    const int sf = static_cast<int>(g_screen_scale_factor);
    const int row_below = (RECT_Y + RECT_H) * sf - p.top;
    // The rectangle's columns and rows within the picture; every pixel of
    // the picture outside that box is looked at.
    const int first_column = RECT_X * sf - p.left, end_column = (RECT_X + RECT_W) * sf - p.left;
    const int first_row = RECT_Y * sf - p.top, end_row = (RECT_Y + RECT_H) * sf - p.top;
    const Rgba paper = background();
    int touched = 0;
    std::string first;
    for (int row = 0; row < p.height; ++row) {
        if (points && row == row_below) continue;
        const bool crosses_rect = row >= first_row && row < end_row;
        for (int column = 0; column < p.width; ++column) {
            if (crosses_rect && column == first_column) column = end_column;
            if (column >= p.width) break;
            const Rgba& c = p.pixels[static_cast<size_t>(row) * p.width + column];
            if (c == paper) continue;
            if (touched++ == 0) {
                std::ostringstream os;
                os << "drawable pixel (" << p.left + column << ", " << p.top + row << ") is " << c;
                first = os.str();
            }
        }
    }
    if (touched == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << touched << " pixels outside the rectangle are drawn; first: " << first;
}

// At most `allowed` pixels may differ.
::testing::AssertionResult same_picture(const Picture& a, const Picture& b, int allowed = 0) {
    if (a.pixels.size() == b.pixels.size() &&
        std::memcmp(a.pixels.data(), b.pixels.data(), a.pixels.size() * sizeof(Rgba)) == 0)
        return ::testing::AssertionSuccess();
    int differ = 0;
    std::string first;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if (a.pixels[i] == b.pixels[i]) continue;
        if (differ++ == 0) {
            std::ostringstream os;
            os << "drawable pixel (" << a.left + static_cast<int>(i % a.width) << ", "
               << a.top + static_cast<int>(i / a.width) << "): " << a.pixels[i] << " against "
               << b.pixels[i];
            first = os.str();
        }
    }
    if (differ <= allowed) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differ << " of " << a.pixels.size() << " pixels differ (" << allowed
           << " allowed); first at " << first;
}

// The pipeline that clips by the viewport's edge: the rectangle itself as
// viewport, the stored camera, no scissor.
void select_rectangle_viewport() {
    g_sel_scale(SCALE);
    g_scale_unclip();
    const G_SCREEN r = sketra_inner_scale[SCALE].viewport();
    glViewport(r.x, r.y, r.width, r.height);
    sketra_inner_scale[SCALE].camera.select(static_cast<float>(RECT_W), static_cast<float>(RECT_H));
}

struct Straddle {
    const char* name;
    bool is_3D;
    bool points;
    std::function<void()> draw;
    // Window points just inside the rectangle that the primitive covers.
    std::vector<std::array<double, 2>> inside;
};

// Just inside each edge, at the height (or across) of user y 125 / x 150.
const std::vector<std::array<double, 2>> EDGE_POINTS = {
    {200.5, 275.5}, {499.5, 275.5}, {350.5, 150.5}, {350.5, 399.5}};
const std::vector<std::array<double, 2>> CORNER_POINTS = {
    {200.5, 150.5}, {499.5, 150.5}, {200.5, 399.5}, {499.5, 399.5}};

std::vector<std::array<double, 2>> edges_and_corners() {
    std::vector<std::array<double, 2>> v = EDGE_POINTS;
    v.insert(v.end(), CORNER_POINTS.begin(), CORNER_POINTS.end());
    return v;
}

void markers_just_inside(int type) {
    g_marker_color(1, 0, 0, 1);
    g_marker_size(40);
    g_marker_type(type);
    for (const auto& p : std::vector<std::array<double, 2>>{
             {5, 125}, {295, 125}, {150, 245}, {150, 5}, {5, 5}, {295, 5}, {5, 245}, {295, 245}})
        g_marker_2D(p[0], p[1]);
}

void cube(bool faces, bool edges, bool spheres) {
    if (faces) {
        g_area_color(1, 0, 0, 1);
        g_triangle_3D(0, 1, -1, -1, 1, 1, -1, 1, 1, 1, 1);
        g_triangle_3D(0, 1, -1, -1, 1, 1, 1, 1, -1, 1, 1);
        g_triangle_3D(0, 1, -1, -1, -1, 1, -1, -1, 1, -1, 1);
        g_triangle_3D(0, 1, -1, -1, -1, 1, -1, 1, -1, -1, 1);
    }
    if (edges) {
        g_line_color(0, 0, 1, 1);
        g_line_width(6);
        for (int a = -1; a <= 1; a += 2)
            for (int b = -1; b <= 1; b += 2) {
                g_move_3D(-1.5, a, b);
                g_plot_3D(1.5, a, b);
                g_move_3D(a, -1.5, b);
                g_plot_3D(a, 1.5, b);
                g_move_3D(a, b, -1.5);
                g_plot_3D(a, b, 1.5);
            }
    }
    if (spheres) {
        g_marker_color(0, 1, 0, 1);
        g_marker_size(40);
        g_marker_type(2);
        for (int a = -1; a <= 1; a += 2)
            for (int b = -1; b <= 1; b += 2)
                for (int c = -1; c <= 1; c += 2) g_marker_3D(a, b, c);
    }
}

const std::vector<Straddle>& straddles() {
    static const std::vector<Straddle> cases = {
        {"filled triangle past every edge", false, false,
         [] {
             g_area_color(1, 0, 0, 1);
             g_triangle_2D(0, 1, -100, -100, 1000, -100, -100, 1000);
         },
         edges_and_corners()},
        {"wide lines across every edge", false, false,
         [] {
             g_line_color(1, 0, 0, 1);
             g_line_width(30);
             g_move_2D(-50, 125);
             g_plot_2D(350, 125);
             g_move_2D(150, -50);
             g_plot_2D(150, 300);
         },
         EDGE_POINTS},
        {"stippled lines with their midpoints on the edges", false, false,
         [] {
             g_line_color(1, 0, 0, 1);
             g_line_width(3);
             g_line_type(3);
             g_move_2D(-20, 125);
             g_plot_2D(20, 125);
             g_move_2D(320, 125);
             g_plot_2D(280, 125);
             g_move_2D(150, 270);
             g_plot_2D(150, 230);
             g_move_2D(150, -20);
             g_plot_2D(150, 20);
         },
         EDGE_POINTS},
        {"square markers centred just inside", false, true, [] { markers_just_inside(0); },
         edges_and_corners()},
        {"disc markers centred just inside", false, true, [] { markers_just_inside(1); },
         edges_and_corners()},
        {"cube faces (lit triangles)", true, false, [] { cube(true, false, false); }, {}},
        {"cube edges (wide lines)", true, false, [] { cube(false, true, false); }, {}},
        {"cube corners (sphere markers)", true, true, [] { cube(false, false, true); }, {}},
        {"all of the cube", true, true, [] { cube(true, true, true); }, {}},
    };
    return cases;
}

class ScaleClipping : public SketraTest {
protected:
    void TearDown() override {
        if (sketra_width != WINDOW_WIDTH) {
            resize_window(WINDOW_WIDTH, WINDOW_HEIGHT);
            g_swap_buffers();
        }
        g_line_width(1);
        g_line_type(0);
        g_marker_type(0);
        g_marker_size(1);
        if (g_current_scale_ptr != nullptr) g_clipping(1);
    }

    void set_factor(int sf) {
        if (sf == 2 && sketra_width != 2 * WINDOW_WIDTH) {
            resize_window(2 * WINDOW_WIDTH, 2 * WINDOW_HEIGHT);
            g_swap_buffers();
        }
        ASSERT_EQ(g_screen_scale_factor, static_cast<float>(sf));
    }
};

}  // namespace

TEST_F(ScaleClipping, StraddlingPrimitivesStayInsideAndMatchTheRectangleAsViewport) {
    for (int sf : {1, 2}) {
        set_factor(sf);
        for (const Straddle& c : straddles()) {
            SCOPED_TRACE(std::string(c.name) + ", factor " + std::to_string(sf));
            c.is_3D ? define_3D() : define_2D();

            g_cls();
            g_sel_scale(SCALE);
            c.draw();
            g_vertex_buffer_flush();
            const Picture clipped = grab();
            g_line_type(0);

            g_cls();
            select_rectangle_viewport();
            c.draw();
            g_vertex_buffer_flush();
            const Picture reference = grab();
            g_line_type(0);

            EXPECT_TRUE(nothing_outside(clipped, c.points));
            // NOTE: a triangle that crosses the viewport's edge is clipped
            // into a polygon whose new corners are rounded; the scissor
            // rasterizes the whole triangle instead, which may move a few
            // pixels along its other edges (seen on slanted wide lines).
            EXPECT_TRUE(same_picture(clipped, reference, c.is_3D ? 16 : 0));
            const Rgba paper = background();
            EXPECT_TRUE(std::any_of(clipped.pixels.begin(), clipped.pixels.end(),
                                    [&](const Rgba& p) { return !(p == paper); }))
                << "nothing drawn at all";
            g_cls();
            g_sel_scale(SCALE);
            c.draw();
            g_vertex_buffer_flush();
            for (const auto& p : c.inside) EXPECT_TRUE(window_pixel_is(p[0], p[1], RED));
            g_line_type(0);
        }
    }
}

// A wide marker whose centre lies just outside the rectangle shows the part
// of it that overlaps the rectangle; the viewport's edge used to drop it whole.
TEST_F(ScaleClipping, AMarkerCentredJustOutsideShowsItsPartInside) {
    for (int sf : {1, 2}) {
        set_factor(sf);
        SCOPED_TRACE("factor " + std::to_string(sf));
        define_2D();
        g_cls();
        g_sel_scale(SCALE);
        g_marker_color(1, 0, 0, 1);
        g_marker_size(40);
        for (const auto& p :
             std::vector<std::array<double, 2>>{{-5, 125}, {305, 125}, {150, 255}, {150, -5}})
            g_marker_2D(p[0], p[1]);
        g_vertex_buffer_flush();
        EXPECT_TRUE(nothing_outside(grab(), true));
        for (const auto& p : EDGE_POINTS) EXPECT_TRUE(window_pixel_is(p[0], p[1], RED));
        // 15 window units in from each edge the square (half-width 20,
        // centre 5 outside) is drawn, 16 in it is not.
        EXPECT_TRUE(window_pixel_is(214.5, 275.5, RED));
        EXPECT_TRUE(window_pixel_is(216.5, 275.5, background()));
    }
}

TEST_F(ScaleClipping, TextInAScaleIsNotClippedAndLeavesTheClippingAsItWas) {
    define_2D();
    Picture pictures[2];
    for (int clip : {1, 0}) {
        SCOPED_TRACE(clip ? "clipping on" : "clipping off");
        g_cls();
        g_sel_scale(SCALE);
        g_clipping(clip);
        const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
        const std::array<int, 4> box = gl_ints(GL_SCISSOR_BOX);
        const std::array<int, 4> viewport = gl_ints(GL_VIEWPORT);
        const G_MATRICES_BLOCK image = read_matrices();
        g_text_color(1, 0, 0, 1);
        g_text_size(24);
        g_text_standard(170, 300, "Wwww");  // starts 30 units left of the rectangle
        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), scissor);
        EXPECT_EQ(scissor, clip != 0);
        EXPECT_EQ(gl_ints(GL_SCISSOR_BOX), box);
        EXPECT_EQ(gl_ints(GL_VIEWPORT), viewport);
        const G_MATRICES_BLOCK after = read_matrices();
        EXPECT_EQ(std::memcmp(&image, &after, sizeof image), 0) << "Matrices block changed";
        pictures[clip] = grab();
        // Some of the text lies left of the rectangle, and is drawn.
        EXPECT_GT(count_pixels(170, 270, 30, 40, RED, 60), 0);
    }
    EXPECT_TRUE(same_picture(pictures[1], pictures[0]));
}

TEST_F(ScaleClipping, SelectionAndTheClippingSwitchSetScissorAndViewport) {
    for (int sf : {1, 2}) {
        set_factor(sf);
        SCOPED_TRACE("factor " + std::to_string(sf));
        const std::array<int, 4> rect = rect_pixels();
        define_2D();
        g_sel_scale(SCALE);
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_EQ(gl_ints(GL_SCISSOR_BOX), rect);
        const std::array<int, 4> v = gl_ints(GL_VIEWPORT);
        EXPECT_LE(v[0], rect[0]);
        EXPECT_LE(v[1], rect[1]);
        EXPECT_GE(v[0] + v[2], rect[0] + rect[2]);
        EXPECT_GE(v[1] + v[3], rect[1] + rect[3]);
        const G_SCREEN r = sketra_inner_scale[SCALE].viewport();
        EXPECT_EQ((std::array<int, 4>{r.x, r.y, r.width, r.height}), rect)
            << "G_SCALE::viewport is the rectangle";

        g_clipping(0);
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_EQ(gl_ints(GL_VIEWPORT), (std::array<int, 4>{0, 0, sketra_width, sketra_height}));
        g_clipping(1);
        EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_EQ(gl_ints(GL_SCISSOR_BOX), rect);
        EXPECT_EQ(gl_ints(GL_VIEWPORT), v);
    }
}

TEST_F(ScaleClipping, TheFrameAFlushAndAClearLeaveTheClippingAsItWas) {
    define_2D();
    for (int clip : {1, 0}) {
        SCOPED_TRACE(clip ? "clipping on" : "clipping off");
        g_sel_scale(SCALE);
        g_clipping(clip);
        const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
        const std::array<int, 4> box = gl_ints(GL_SCISSOR_BOX);
        const std::array<int, 4> viewport = gl_ints(GL_VIEWPORT);
        auto unchanged = [&](const char* after) {
            EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), scissor) << after;
            EXPECT_EQ(gl_ints(GL_SCISSOR_BOX), box) << after;
            EXPECT_EQ(gl_ints(GL_VIEWPORT), viewport) << after;
        };
        g_line_color(1, 0, 0, 1);
        g_line_width(4);
        g_boundary();
        unchanged("the frame");
        // The frame's ring reaches outside the rectangle.
        EXPECT_TRUE(window_pixel_is(199.5, 275.5, RED));
        g_marker_2D(10, 10);
        g_vertex_buffer_flush();
        unchanged("a flush with its depth clear");
        // The clear reaches the whole drawable, not only the rectangle.
        g_cls();
        unchanged("g_cls");
        EXPECT_TRUE(window_pixel_is(199.5, 275.5, background()));
        EXPECT_TRUE(window_pixel_is(5, 5, background()));
    }
}

TEST_F(ScaleClipping, WithClippingOffGeometryOutsideIsDrawn) {
    define_2D();
    g_cls();
    g_sel_scale(SCALE);
    g_clipping(0);
    g_area_color(1, 0, 0, 1);
    g_triangle_2D(0, 1, -100, -100, 1000, -100, -100, 1000);
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(150, 450, RED)) << "50 units left of and below the rectangle";
    EXPECT_TRUE(window_pixel_is(350.5, 275.5, RED));
}
