// Wide lines keep their width on screen in every direction and every kind
// of scale, and selecting a scale always makes the next drawing call choose
// its program afresh, even right after a batch has drawn itself full.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "sketra_test.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace sketra_test;

namespace {

constexpr int LINE_SCALE = 5;
// The scale's rectangle in window units (x, y from the top-left, width, height).
constexpr double BOX_X = 250, BOX_Y = 150, BOX_SIDE = 300;
constexpr double CENTRE_X = BOX_X + BOX_SIDE / 2, CENTRE_Y = BOX_Y + BOX_SIDE / 2;
constexpr double LINE_WIDTH = 20;        // window units
constexpr double HALF_LENGTH = 140;      // of the drawn segment, window units
constexpr double MEASURED_LENGTH = 100;  // of the stretch whose pixels are counted
constexpr double PI = 3.14159265358979323846;

enum class Kind { Y_UP, Y_DOWN, UNEQUAL_UNITS, PERSPECTIVE };

const char* name_of(Kind k) {
    switch (k) {
        case Kind::Y_UP: return "y up";
        case Kind::Y_DOWN: return "y down";
        case Kind::UNEQUAL_UNITS: return "x 0..1, y 0..1000";
        case Kind::PERSPECTIVE: return "3D perspective, plane z = 0";
    }
    return "";
}

struct Point {
    double x, y;
};

void define_scale(Kind k) {
    switch (k) {
        case Kind::Y_UP:
            g_def_scale_2D(LINE_SCALE, 0, 300, 0, 300, BOX_X, BOX_Y, BOX_SIDE, BOX_SIDE);
            break;
        case Kind::Y_DOWN:
            g_def_scale_2D(LINE_SCALE, 0, 300, 300, 0, BOX_X, BOX_Y, BOX_SIDE, BOX_SIDE);
            break;
        case Kind::UNEQUAL_UNITS:
            g_def_scale_2D(LINE_SCALE, 0, 1, 0, 1000, BOX_X, BOX_Y, BOX_SIDE, BOX_SIDE);
            break;
        case Kind::PERSPECTIVE:
            g_def_scale_3D_fix(LINE_SCALE, -1, 1, -1, 1, -1, 1, BOX_X, BOX_Y, BOX_SIDE, BOX_SIDE);
            break;
    }
}

// The user point drawn at window point w. 2D: the scale's linear map read
// backwards (the box's top edge is y_1). 3D: the point of the plane z = 0
// seen at w, found by inverting the plane's projective map (rows x, y, w
// and columns x, y, 1 of proj * view) computed here on the CPU.
Point user_point(Kind k, Point w) {
    const double u = (w.x - BOX_X) / BOX_SIDE;  // 0 at the left edge, 1 at the right
    const double v = (w.y - BOX_Y) / BOX_SIDE;  // 0 at the top edge, 1 at the bottom
    switch (k) {
        case Kind::Y_UP: return {300 * u, 300 * (1 - v)};
        case Kind::Y_DOWN: return {300 * u, 300 * v};
        case Kind::UNEQUAL_UNITS: return {u, 1000 * (1 - v)};
        case Kind::PERSPECTIVE: break;
    }
    const G_CAMERA& cam = sketra_inner_scale[LINE_SCALE].camera;
    double m[4][4];  // proj * view, m[row][column]
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            m[i][j] = 0;
            for (int k2 = 0; k2 < 4; ++k2) m[i][j] += cam.proj[4 * k2 + i] * cam.view[4 * j + k2];
        }
    const int rows[3] = {0, 1, 3}, cols[3] = {0, 1, 3};
    double h[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) h[i][j] = m[rows[i]][cols[j]];
    const double det = h[0][0] * (h[1][1] * h[2][2] - h[1][2] * h[2][1]) -
                       h[0][1] * (h[1][0] * h[2][2] - h[1][2] * h[2][0]) +
                       h[0][2] * (h[1][0] * h[2][1] - h[1][1] * h[2][0]);
    double inv[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
            inv[i][j] = (h[a][c] * h[b][d] - h[a][d] * h[b][c]) / det;
        }
    const double ndc[3] = {2 * u - 1, 1 - 2 * v, 1};
    double p[3];
    for (int i = 0; i < 3; ++i) p[i] = inv[i][0] * ndc[0] + inv[i][1] * ndc[1] + inv[i][2] * ndc[2];
    return {p[0] / p[2], p[1] / p[2]};
}

struct CrossSection {
    double width;   // drawable pixels: counted area / counted length
    double centre;  // mean signed distance of the drawn pixels from the segment
};

// Counts the drawn pixels whose centres lie within MEASURED_LENGTH / 2 of
// the segment's midpoint along it and within 2 line widths across it.
CrossSection measure(double angle_degrees, const Rgba& colour) {
    const double sf = g_screen_scale_factor;
    const double a = angle_degrees * PI / 180;
    // Along the segment and across it, in window units (y grows downward).
    const double ux = std::cos(a), uy = -std::sin(a);
    const double nx = std::sin(a), ny = std::cos(a);
    const int left = static_cast<int>(BOX_X * sf), top = static_cast<int>(BOX_Y * sf);
    const int side = static_cast<int>(BOX_SIDE * sf);
    const std::vector<Rgba> pixels = drawable_region(left, top, side, side);
    int count = 0;
    double offset_sum = 0;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            const double dx = (left + column + 0.5) / sf - CENTRE_X;
            const double dy = (top + row + 0.5) / sf - CENTRE_Y;
            const double along = dx * ux + dy * uy, across = dx * nx + dy * ny;
            if (std::fabs(along) > MEASURED_LENGTH / 2 || std::fabs(across) > 2 * LINE_WIDTH)
                continue;
            if (!color_within(pixels[static_cast<size_t>(row) * side + column], colour, 2)) continue;
            ++count;
            offset_sum += across * sf;
        }
    return {count / (MEASURED_LENGTH * sf), count > 0 ? offset_sum / count : 0.0};
}

class LineGeometry : public SketraTest {
protected:
    void TearDown() override {
        if (sketra_width != WINDOW_WIDTH) {
            resize_window(WINDOW_WIDTH, WINDOW_HEIGHT);
            g_swap_buffers();
        }
        g_line_width(1);
        g_line_type(0);
        g_line_color(0, 0, 0, 1);
    }
};

void draw_segment(Kind k, double angle_degrees) {
    const double a = angle_degrees * PI / 180;
    const Point p =
        user_point(k, {CENTRE_X - HALF_LENGTH * std::cos(a), CENTRE_Y + HALF_LENGTH * std::sin(a)});
    const Point q =
        user_point(k, {CENTRE_X + HALF_LENGTH * std::cos(a), CENTRE_Y - HALF_LENGTH * std::sin(a)});
    if (k == Kind::PERSPECTIVE) {
        g_move_3D(p.x, p.y, 0);
        g_plot_3D(q.x, q.y, 0);
    } else {
        g_move_2D(p.x, p.y);
        g_plot_2D(q.x, q.y);
    }
    g_vertex_buffer_flush();
}

}  // namespace

TEST_F(LineGeometry, CrossSectionIsTheLineWidthInEveryDirectionAndScale) {
    const Rgba red = rgba(1, 0, 0);
    for (int sf : {1, 2}) {
        if (sf == 2) {
            resize_window(2 * WINDOW_WIDTH, 2 * WINDOW_HEIGHT);
            g_swap_buffers();
            ASSERT_EQ(g_screen_scale_factor, 2.0f);
        }
        // 20 window units: 20 drawable pixels, 40 on a double-density display.
        const double expected = sf == 1 ? 20.0 : 40.0;
        for (Kind k : {Kind::Y_UP, Kind::Y_DOWN, Kind::UNEQUAL_UNITS, Kind::PERSPECTIVE}) {
            for (double angle : {0.0, 30.0, 45.0, 90.0}) {
                SCOPED_TRACE(std::string(name_of(k)) + ", " + std::to_string(angle) +
                             " degrees, factor " + std::to_string(sf));
                g_cls();
                define_scale(k);
                g_sel_scale(LINE_SCALE);
                g_line_color(1, 0, 0, 1);
                g_line_width(static_cast<float>(LINE_WIDTH));
                draw_segment(k, angle);
                const CrossSection c = measure(angle, red);
                EXPECT_NEAR(c.width, expected, 1.0) << "drawn width in drawable pixels";
                EXPECT_NEAR(c.centre, 0.0, 0.5) << "the line is not centred on the segment";
            }
        }
    }
}

// A horizontal segment on a pixel edge covers exactly its width in rows, and
// a vertical one exactly its width in columns, in every kind of 2D scale.
TEST_F(LineGeometry, AxisParallelLinesCoverExactlyTheirWidthInPixels) {
    const Rgba red = rgba(1, 0, 0);
    for (Kind k : {Kind::Y_UP, Kind::Y_DOWN, Kind::UNEQUAL_UNITS}) {
        for (double angle : {0.0, 90.0}) {
            SCOPED_TRACE(std::string(name_of(k)) + ", " + std::to_string(angle) + " degrees");
            g_cls();
            define_scale(k);
            g_sel_scale(LINE_SCALE);
            g_line_color(1, 0, 0, 1);
            g_line_width(static_cast<float>(LINE_WIDTH));
            draw_segment(k, angle);
            // Across the segment at the box's centre: rows 290..309 or
            // columns 390..409 and nothing else.
            const int across = angle == 0.0 ? count_pixels(400, 150, 1, 300, red)
                                            : count_pixels(250, 300, 300, 1, red);
            EXPECT_EQ(across, 20);
            if (angle == 0.0) {
                EXPECT_TRUE(window_pixel_is(CENTRE_X, 290.5, red));
                EXPECT_TRUE(window_pixel_is(CENTRE_X, 309.5, red));
            } else {
                EXPECT_TRUE(window_pixel_is(390.5, CENTRE_Y, red));
                EXPECT_TRUE(window_pixel_is(409.5, CENTRE_Y, red));
            }
        }
    }
}

// ------------------------------------------------------ primitive mode

namespace {

// A child that drew and then ends through g_quit leaves about 112 bytes in
// the GL driver, which SDL unloads before the leak report (so no suppression
// can name them); the child's exit status and message are what is checked.
void ignore_leaks_at_exit() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
}

}  // namespace

namespace {

constexpr int SCALE_2D = 0;
constexpr int SCALE_3D = 1;
constexpr uint32_t FULL_BATCH = 16384;  // triangles or points that fill a batch

void define_mode_scales() {
    g_def_scale_2D(SCALE_2D, 0, 800, 600, 0, 0, 0, 800, 600);
    g_def_scale_3D_fix(SCALE_3D, -1, 1, -1, 1, -1, 1, 400, 100, 300, 300);
}

// `count` triangles that cover no pixel.
void queue_3D_triangles(uint32_t count) {
    g_area_color(0, 0, 1, 1);
    for (uint32_t i = 0; i < count; ++i) g_triangle_3D(0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

void queue_2D_fills(uint32_t count) {
    g_area_color(0, 0, 1, 1);
    for (uint32_t i = 0; i < count; ++i) g_triangle_2D(0, 1, 700, 500, 700, 500, 700, 500);
}

// A lit 3D triangle facing up, around the frame's centre.
void draw_lit_triangle() {
    g_area_color(1, 0, 0, 1);
    g_triangle_3D(0, 1, -0.5, -0.5, 0, 0.5, -0.5, 0, 0, 0.5, 0);
    g_vertex_buffer_flush();
}

Rgba frame_centre_pixel() { return window_pixel(550, 250); }

class PrimitiveMode : public SketraTest {};

}  // namespace

TEST_F(PrimitiveMode, A2DFillAfter3DTrianglesUsesTheConstantColour) {
    for (uint32_t queued : {FULL_BATCH, FULL_BATCH - 1}) {
        SCOPED_TRACE(queued == FULL_BATCH ? "exactly one full batch" : "one short of full");
        g_cls();
        define_mode_scales();
        g_sel_scale(SCALE_3D);
        queue_3D_triangles(queued);
        ASSERT_EQ(g_vertex_buffer_triangles.length, queued == FULL_BATCH ? 0u : 3 * queued)
            << "the batch did not fill as the case needs";
        g_sel_scale(SCALE_2D);
        g_area_color(1, 0, 0, 1);
        g_triangle_2D(0, 1, 100, 100, 200, 100, 100, 200);
        g_vertex_buffer_flush();
        EXPECT_TRUE(window_pixel_is(120, 120, rgba(1, 0, 0)));
    }
}

TEST_F(PrimitiveMode, A3DTriangleAfter2DFillsIsLit) {
    // The lit triangle drawn with nothing queued before it.
    define_mode_scales();
    g_sel_scale(SCALE_3D);
    draw_lit_triangle();
    const Rgba lit = frame_centre_pixel();
    ASSERT_FALSE(color_near(lit, background(), 2)) << "the reference triangle is not drawn";
    for (uint32_t queued : {FULL_BATCH, FULL_BATCH - 1}) {
        SCOPED_TRACE(queued == FULL_BATCH ? "exactly one full batch" : "one short of full");
        g_cls();
        g_sel_scale(SCALE_2D);
        queue_2D_fills(queued);
        ASSERT_EQ(g_vertex_buffer_triangles.length, queued == FULL_BATCH ? 0u : 3 * queued);
        g_sel_scale(SCALE_3D);
        draw_lit_triangle();
        EXPECT_TRUE(color_near(frame_centre_pixel(), lit, 2))
            << frame_centre_pixel() << " instead of the lit " << lit;
    }
}

TEST(PrimitiveModeExits, ASphereMarkerIn2DIsRefusedAfterSphereMarkersIn3D) {
    for (uint32_t queued : {FULL_BATCH, FULL_BATCH - 1}) {
        SCOPED_TRACE(queued == FULL_BATCH ? "exactly one full batch" : "one short of full");
        EXPECT_EXIT_STDOUT(
            {
                ignore_leaks_at_exit();
                start_library();
                define_mode_scales();
                g_sel_scale(SCALE_3D);
                g_marker_type(2);
                for (uint32_t i = 0; i < queued; ++i) g_marker_3D(0, 0, 0);
                if (g_vertex_buffer_points.length != (queued == FULL_BATCH ? 0u : queued))
                    std::exit(3);
                g_sel_scale(SCALE_2D);
                g_marker_2D(100, 100);
                g_vertex_buffer_flush();
                std::exit(4);
            },
            ::testing::ExitedWithCode(0), exactly("Sphere marker cannot be used in 2D\n"));
    }
}
