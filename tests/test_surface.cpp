// Surfaces: the records g_surface_3D queues (corners, central-difference
// normals of a plane and a paraboloid, colours by height or by a second
// field), the translucent route, and the calls that draw nothing.
#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

// Scale numbers share one table in the library, so each test scale needs its own.
// OtherLitTrianglesKeepTheirPixels adds SCALE_3D + 2, which is 3 and collides with neither of
// these.
constexpr int SCALE_3D = 1;
constexpr int SCALE_2D = 2;

// The z range of -5 to 15 holds every height the tests with this scale use, the largest being the
// paraboloid's 13. The drawing square starts at (100, 100) and is 400 wide and high, so its centre
// is window pixel (300, 300).
void select_3d_scale() {
    g_def_scale_3D_fix(SCALE_3D, -5, 5, -5, 5, -5, 15, 100, 100, 400, 400);
    g_sel_scale(SCALE_3D);
}

// Returns a copy, so the vertices can still be examined after a flush empties the buffer. The
// length counts vertices, three to a triangle.
std::vector<G_VERTEX> queued_vertices() {
    return std::vector<G_VERTEX>(
        g_vertex_buffer_triangles.buffer,
        g_vertex_buffer_triangles.buffer + g_vertex_buffer_triangles.length);
}

std::string show(float x, float y, float z) {
    std::ostringstream out;
    out << "(" << x << ", " << y << ", " << z << ")";
    return out.str();
}

// The first queued vertex at (x, y), or null.
const G_VERTEX* vertex_at(const std::vector<G_VERTEX>& vs, float x, float y) {
    // A grid point shared by several triangles is queued several times, and the first copy is
    // returned. The pointer leads into vs, so the caller must keep that vector alive and unchanged
    // while using it.
    for (const G_VERTEX& v : vs)
        if (std::fabs(v.position.x - x) < 1e-6f && std::fabs(v.position.y - y) < 1e-6f) return &v;
    return nullptr;
}

::testing::AssertionResult normal_is(const G_VERTEX* v, double nx, double ny, double nz) {
    // A missing vertex becomes a test failure here, so callers can pass the result of vertex_at
    // without checking it.
    if (v == nullptr) return ::testing::AssertionFailure() << "no vertex there";
    // The expected normal may have any length; it is scaled to 1 before comparing. For (-2, -2, 1)
    // the length is 3, so the vertex must hold (-2/3, -2/3, 1/3). The sign counts: a normal
    // pointing down fails.
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    const double ex = nx / length, ey = ny / length, ez = nz / length;
    if (std::fabs(v->normal[0] - ex) < 1e-6 && std::fabs(v->normal[1] - ey) < 1e-6 &&
        std::fabs(v->normal[2] - ez) < 1e-6)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "normal " << show(v->normal[0], v->normal[1], v->normal[2]) << ", expected "
           << show(static_cast<float>(ex), static_cast<float>(ey), static_cast<float>(ez));
}

// The area colour and the vertex buffer are global, so each test starts from opaque white and
// leaves an empty buffer and the same colour behind. Tests that need another alpha set it
// themselves.
class Surface : public SketraTest {
protected:
    void SetUp() override {
        SketraTest::SetUp();
        g_area_color(1, 1, 1, 1);
    }
    void TearDown() override {
        g_vertex_buffer_flush();
        g_area_color(1, 1, 1, 1);
    }
};

TEST_F(Surface, APlaneHasOneNormalEverywhere) {
    select_3d_scale();
    // Empties the buffer so that the counts below include only vertices from this surface.
    g_vertex_buffer_flush();
    // z = 0.5 x - 0.25 y on a 3 x 3 grid over (-1, -1)-(1, 1).
    float z[9];
    // Heights are stored row by row with x running fastest. They span -0.75 to 0.75, inside the
    // colour limits -1 to 1.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) z[j * 3 + i] = 0.5f * (i - 1) - 0.25f * (j - 1);
    g_surface_3D(z, nullptr, 3, 3, -1, -1, 1, 1, G_VIRIDIS, -1, 1);
    const std::vector<G_VERTEX> vs = queued_vertices();
    ASSERT_EQ(vs.size(), 2u * 2 * 2 * 3) << "two triangles per grid square";
    for (const G_VERTEX& v : vs) {
        // The upward normal of z = f(x, y) is (-df/dx, -df/dy, 1), here (-0.5, 0.25, 1). One-sided
        // differences of a plane equal its slope too, so edge points must agree with the middle
        // one.
        EXPECT_TRUE(normal_is(&v, -0.5, 0.25, 1.0))
            << "at " << show(v.position.x, v.position.y, v.position.z);
        EXPECT_NEAR(v.position.z, 0.5f * v.position.x - 0.25f * v.position.y, 1e-6f);
    }
}

TEST_F(Surface, AParaboloidsNormalsComeFromCentralDifferences) {
    select_3d_scale();
    g_vertex_buffer_flush();
    // z = x^2 + y^2 on x = 0..3, y = 0..2 (spacing 1). Central differences
    // of a quadratic are exact inside (2x, 2y); at the edges the one-sided
    // differences give 2x + 1 at the low end and 2x - 1 at the high end.
    float z[12];
    // Four columns and three rows: the unequal counts make a mix-up of row and column length show.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) z[j * 4 + i] = static_cast<float>(i * i + j * j);
    g_surface_3D(z, nullptr, 4, 3, 0, 0, 3, 2, G_GREY, 0, 13);
    const std::vector<G_VERTEX> vs = queued_vertices();
    ASSERT_EQ(vs.size(), 3u * 2 * 2 * 3);
    // A grid point and the x and y parts of its normal before scaling, with z taken as 1.
    struct Expected {
        float x, y;
        double nx, ny;
    };
    // At (1, 1) the x slope is (5 - 1) / 2 = 2, and the y slope is the same, giving (-2, -2). At
    // the corner (3, 2) the one-sided slopes are 13 - 8 = 5 and 13 - 10 = 3, giving (-5, -3).
    const Expected cases[] = {
        {1, 1, -2, -2}, {2, 1, -4, -2}, {0, 0, -1, -1},
        {3, 2, -5, -3}, {0, 2, -1, -3}, {3, 0, -5, -1},
    };
    for (const Expected& e : cases)
        EXPECT_TRUE(normal_is(vertex_at(vs, e.x, e.y), e.nx, e.ny, 1.0))
            << "grid point (" << e.x << ", " << e.y << ")";
    // Coloured by height through grey on 0..13: 0 is black, 13 white, 5 entry 98.
    const G_VERTEX* low = vertex_at(vs, 0, 0);
    const G_VERTEX* high = vertex_at(vs, 3, 2);
    // The height here is 1 + 4 = 5, and 5 / 13 x 255 = 98.08, hence entry 98.
    const G_VERTEX* mid = vertex_at(vs, 1, 2);
    ASSERT_TRUE(low && high && mid);
    EXPECT_EQ(low->color.r, 0.0f);
    EXPECT_EQ(high->color.r, 1.0f);
    EXPECT_NEAR(mid->color.r, 98.0 / 255.0, 1e-6);
    EXPECT_EQ(mid->color.a, 1.0f);
}

TEST_F(Surface, NaNLimitsSpanTheHeightsOrTheValues) {
    select_3d_scale();
    g_vertex_buffer_flush();
    // NaN as a limit asks g_surface_3D to take that limit from the data.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Heights -3 .. 5 through grey: the lowest corner black, the highest
    // white, 1 (the middle) entry 128.
    const float z[4] = {-3.0f, 1.0f, 1.0f, 5.0f};
    g_surface_3D(z, nullptr, 2, 2, 0, 0, 1, 1, G_GREY, nan, nan);
    std::vector<G_VERTEX> vs = queued_vertices();
    ASSERT_EQ(vs.size(), 6u);
    ASSERT_TRUE(vertex_at(vs, 0, 0) && vertex_at(vs, 1, 0) && vertex_at(vs, 1, 1));
    EXPECT_EQ(vertex_at(vs, 0, 0)->color.r, 0.0f);
    // Height 1 lies (1 + 3) / 8 = 0.5 of the way up, and 0.5 x 255 = 127.5 rounds up to entry 128.
    EXPECT_NEAR(vertex_at(vs, 1, 0)->color.r, 128.0 / 255.0, 1e-6);
    EXPECT_EQ(vertex_at(vs, 1, 1)->color.r, 1.0f);
    // The next surface covers the same grid points. Without this flush vertex_at would find the
    // first surface's vertices.
    g_vertex_buffer_flush();
    // A second field colours by its own finite extent, its NaN left out.
    const float flat[4] = {0, 0, 0, 0};
    const float v[4] = {10.0f, 20.0f, std::numeric_limits<float>::quiet_NaN(), 30.0f};
    // The limits become 10 and 30, so the first corner is black and the last white, although all
    // heights are equal.
    g_surface_3D(flat, v, 2, 2, 0, 0, 1, 1, G_GREY, nan, nan);
    vs = queued_vertices();
    ASSERT_TRUE(vertex_at(vs, 0, 0) && vertex_at(vs, 1, 1));
    EXPECT_EQ(vertex_at(vs, 0, 0)->color.r, 0.0f);
    EXPECT_EQ(vertex_at(vs, 1, 1)->color.r, 1.0f);
}

TEST_F(Surface, ASecondFieldColoursTheCornersAndAlphaIsKept) {
    select_3d_scale();
    g_vertex_buffer_flush();
    const float z[4] = {0, 0, 0, 0};
    const float v[4] = {0.0f, 1.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()};
    // Only the alpha of the area colour should reach the vertices; red, green and blue come from
    // the map.
    g_area_color(1, 1, 1, 0.5f);
    // Index 1 of both arrays is the corner (1, 0) and index 2 is (0, 1), so the value 0.5 belongs
    // to c below.
    g_surface_3D(z, v, 2, 2, 0, 0, 1, 1, G_VIRIDIS, 0, 1);
    const std::vector<G_VERTEX> vs = queued_vertices();
    ASSERT_EQ(vs.size(), 6u);
    const G_VERTEX* a = vertex_at(vs, 0, 0);
    const G_VERTEX* b = vertex_at(vs, 1, 0);
    const G_VERTEX* c = vertex_at(vs, 0, 1);
    const G_VERTEX* d = vertex_at(vs, 1, 1);
    ASSERT_TRUE(a && b && c && d);
    EXPECT_NEAR(a->color.r, 0.267004f, 1e-6f);
    EXPECT_NEAR(b->color.r, 0.993248f, 1e-6f);
    EXPECT_NEAR(c->color.g, 0.566949f, 1e-6f) << "0.5 is entry 128";
    EXPECT_EQ(a->color.a, 0.5f);
    // A NaN value keeps its square, so all six vertices are queued. A NaN height instead removes
    // the squares around it, as the next test shows.
    EXPECT_EQ(d->color.a, 0.0f) << "a NaN value leaves its corner transparent";
    // Normals follow the heights alone: the surface is flat, so they point straight up whatever
    // the second field does.
    EXPECT_TRUE(normal_is(a, 0, 0, 1));
}

TEST_F(Surface, SquaresWithANaNCornerAreLeftOut) {
    select_3d_scale();
    g_vertex_buffer_flush();
    std::vector<float> z(9, 1.0f);
    z[0] = std::numeric_limits<float>::quiet_NaN();
    g_surface_3D(z.data(), nullptr, 3, 3, 0, 0, 2, 2, G_VIRIDIS, 0, 2);
    // Of the lower-left square's two triangles, both touch grid point 0.
    EXPECT_EQ(queued_vertices().size(), 6u * 3);
    // Grid points (1, 0) and (0, 1) remain as corners of the other squares, yet a central
    // difference there would read the NaN height. Their normals must still be numbers.
    for (const G_VERTEX& v : queued_vertices()) EXPECT_FALSE(std::isnan(v.normal[0]));
}

TEST_F(Surface, LitSurfaceIsDrawnInItsColours) {
    select_3d_scale();
    g_vertex_buffer_flush();
    std::vector<float> z(100);
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) z[j * 10 + i] = 0.0f;
    g_surface_3D(z.data(), nullptr, 10, 10, -4, -4, 4, 4, G_VIRIDIS, -1, 1);
    // Queued vertices reach the window only when flushed, so this must come before pixels are
    // read.
    g_vertex_buffer_flush();
    // The flat surface faces up; somewhere near the middle of the scale the
    // picture is greenish (viridis entry 128, lit) and not the background.
    const Rgba c = window_pixel(300, 300);
    EXPECT_FALSE(color_near(c, background(), 8)) << c;
    EXPECT_GT(c.g, c.r) << c;
}

// ------------------------------------------------------------- shading

// A dome z = sqrt(1.2^2 - r^2) (0 outside) over (-1.5, -1.5)-(1.5, 1.5),
// coloured with one value throughout, seen from the side and above: its
// normals turn through every direction from facing the eye to turned away
// from the headlight.
void draw_dome(double value) {
    g_def_scale_3D_fix(SCALE_3D, -1.5, 1.5, -1.5, 1.5, -0.2, 1.4, 150, 50, 500, 500);
    g_vision(SCALE_3D, 2.5, -3, 2, 0, 0, 1, 1);
    g_sel_scale(SCALE_3D);
    constexpr int N = 61;
    // One value for all grid points gives the whole dome a single map colour, so differences
    // between pixels come from lighting.
    std::vector<float> z(N * N), v(N * N, static_cast<float>(value));
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i) {
            const double x = -1.5 + 3.0 * i / (N - 1), y = -1.5 + 3.0 * j / (N - 1);
            // Outside radius 1.2 the root's argument is negative. Clamping it to 0 gives a flat
            // rim; a NaN there would drop those squares.
            z[j * N + i] = static_cast<float>(std::sqrt(std::max(0.0, 1.44 - x * x - y * y)));
        }
    g_surface_3D(z.data(), v.data(), N, N, -1.5, -1.5, 1.5, 1.5, G_VIRIDIS, 0, 1);
    g_vertex_buffer_flush();
}

// Hue in degrees and value (the largest channel, 0..255) of a colour.
double hue_of(const Rgba& c) {
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    // A grey has no hue; returning 0 also avoids dividing by zero below.
    if (hi == lo) return 0.0;
    const double d = hi - lo;
    // The largest channel picks the third of the colour circle, counted in steps of 60 degrees.
    // For (255, 0, 128) this gives -128 / 255 = -0.502, or -30.1 degrees, which the last line
    // wraps to 329.9.
    double h = hi == c.r   ? std::fmod((c.g - c.b) / d, 6.0)
               : hi == c.g ? (c.b - c.r) / d + 2.0
                           : (c.r - c.g) / d + 4.0;
    h *= 60.0;
    return h < 0.0 ? h + 360.0 : h;
}

// Hue is a circle, so the shorter way round counts: 350 and 10 differ by 20, not 340.
double hue_distance(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 360.0 - d);
}

int value_of(const Rgba& c) { return std::max({c.r, c.g, c.b}); }

// The drawable pixels that are not the background.
std::vector<Rgba> surface_pixels() {
    std::vector<Rgba> out;
    for (const Rgba& p : drawable_region(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT))
        if (!(p == background())) out.push_back(p);
    return out;
}

// The shading amount is global and outlives a test, so it is put back to the default here.
class SurfaceShading : public Surface {
protected:
    void TearDown() override {
        Surface::TearDown();
        g_surface_shading(G_DEFAULT_SURFACE_SHADING);
    }
};

struct MapColourCase {
    const char* name;
    double value;  // into viridis over 0..1
    // Changes the lights after the start-up state is restored and before the dome is drawn; an
    // empty function keeps the start-up lighting.
    void (*lights)();
};

// At the default amount every pixel keeps the map colour's hue (within
// 8 degrees, the rounding of dark colours included) and a brightness from
// 60 % of the map colour's to 0.1 above it: flanks are darkened, never
// black, and highlights are faint, never white. Some pixels reach the
// darkest and some the full colour, so the dome shows its shape.
TEST_F(SurfaceShading, EveryNormalKeepsTheMapColourRecognisable) {
    const MapColourCase cases[] = {
        {"dark blue, headlight", 0.1, [] {}},
        {"teal, headlight", 0.5, [] {}},
        {"yellow-green, headlight", 0.9, [] {}},
        {"teal, two lights", 0.5, [] { g_init_light_core(1, 1, 1, 0.5f, 0.8f); }},
        {"teal, side light only", 0.5,
         [] {
             g_disable_light(0);
             g_init_light(1, 1, 0, 0);
         }},
    };
    for (const MapColourCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one test, so lights set by the previous case must be undone, and its
        // dome cleared, because surface_pixels reads the whole window.
        restore_start_up_state();
        g_cls();
        c.lights();
        draw_dome(c.value);
        const Rgba map = [&] {
            const G_COLOR m = g_colormap(G_VIRIDIS, c.value, 0, 1);
            return rgba(m.r, m.g, m.b);
        }();
        const std::vector<Rgba> pixels = surface_pixels();
        // Without a minimum count, an empty picture would pass the pixel loop.
        ASSERT_GT(pixels.size(), 50000u) << "the dome is drawn";
        int darkest = 255, brightest = 0, wrong = 0;
        Rgba first_wrong = {};
        for (const Rgba& p : pixels) {
            darkest = std::min(darkest, value_of(p));
            brightest = std::max(brightest, value_of(p));
            const bool hue_kept = hue_distance(hue_of(p), hue_of(map)) <= 8.0;
            // The 2 here and below allows for rounding to whole levels. For a map colour of value
            // 145, pixels from 85 to 172 are accepted.
            const bool bright_enough = value_of(p) >= 0.6 * value_of(map) - 2;
            const bool not_washed = value_of(p) <= value_of(map) + 0.1 * 255 + 2;
            // The count goes up only for a failing pixel, and the first such pixel is kept for the
            // message.
            if (!(hue_kept && bright_enough && not_washed) && wrong++ == 0) first_wrong = p;
        }
        EXPECT_EQ(wrong, 0) << "pixels unlike the map colour " << map << ", first " << first_wrong;
        // An unshaded dome would pass the loop above; this check demands visible shading. For a
        // map value of 145, some pixel must lie below 116.
        EXPECT_LT(darkest, 0.8 * value_of(map)) << "flanks are darkened";
        EXPECT_GE(brightest, value_of(map) - 2) << "lit parts show the full colour";
    }
}

TEST_F(SurfaceShading, AmountZeroGivesExactlyTheMapColour) {
    // With amount 0 even the second light set on the next line must leave no trace, so pixels are
    // compared exactly.
    g_surface_shading(0);
    g_init_light_core(1, 1, 1, 0.5f, 0.8f);
    draw_dome(0.3);
    const G_COLOR m = g_colormap(G_VIRIDIS, 0.3, 0, 1);
    const Rgba map = rgba(m.r, m.g, m.b);
    const std::vector<Rgba> pixels = surface_pixels();
    ASSERT_GT(pixels.size(), 50000u);
    int other = 0;
    Rgba first = {};
    for (const Rgba& p : pixels)
        if (!(p == map) && other++ == 0) first = p;
    EXPECT_EQ(other, 0) << "pixels other than " << map << ", first " << first;
}

// A lit triangle keeps the lighting it had, whatever the surfaces drawn
// with it: 0.4 x (0.2, 0.3, 0.4) diffuse plus 0.4 specular from a 0.4
// headlight facing it, and the same pixels with any shading amount.
TEST_F(SurfaceShading, OtherLitTrianglesKeepTheirPixels) {
    // Draws the same scene for the reference and for each comparison. It selects its own scale,
    // view and colour, so it does not depend on what was drawn before.
    auto draw_triangles = [] {
        g_def_scale_3D_fix(SCALE_3D, -1, 1, -1, 1, -1, 1, 200, 100, 400, 400);
        g_vision(SCALE_3D, 0, 0, 10, 0, 1, 0, 1);
        g_sel_scale(SCALE_3D);
        g_area_color(0.2f, 0.3f, 0.4f, 1);
        g_triangle_3D(0, 1, -0.8, -0.8, 0, 0.8, -0.8, 0, 0, 0.8, 0);
        g_triangle_3D_smooth(0, 1, -0.9, -0.9, 0.1, -0.5, -0.9, 0.1, -0.9, -0.5, 0.1, 1, 0, 1, 0, 1,
                             1, -1, 0, 1);
        g_vertex_buffer_flush();
    };
    g_init_light_core(0, 0, 0, 1, 0.4f);
    draw_triangles();
    // The pixel is the centre of the 400 x 400 square at (200, 100). Red is 0.4 x 0.2 + 0.4 =
    // 0.48; green and blue follow as 0.52 and 0.56.
    EXPECT_TRUE(window_pixel_is(400, 300, rgba(0.48f, 0.52f, 0.56f), 1));
    const std::vector<Rgba> alone = drawable_region(200, 100, 400, 400);
    for (double amount : {0.0, G_DEFAULT_SURFACE_SHADING, 1.0}) {
        SCOPED_TRACE(::testing::Message() << "amount " << amount);
        g_cls();
        g_surface_shading(amount);
        const float z[4] = {0, 0, 0, 0};
        // The surface gets its own scale in the window's corner. It ends at x = 150, left of the
        // compared region starting at 200, so it cannot cover the triangles.
        g_def_scale_3D_fix(SCALE_3D + 2, -1, 1, -1, 1, -1, 1, 0, 0, 150, 150);
        g_vision(SCALE_3D + 2, 0, 0, 10, 0, 1, 0, 1);
        g_sel_scale(SCALE_3D + 2);
        g_surface_3D(z, nullptr, 2, 2, -1, -1, 1, 1, G_VIRIDIS, 0, 1);
        draw_triangles();
        const std::vector<Rgba> with_surface = drawable_region(200, 100, 400, 400);
        int differing = 0;
        for (size_t i = 0; i < alone.size(); ++i) differing += alone[i] == with_surface[i] ? 0 : 1;
        EXPECT_EQ(differing, 0) << "triangle pixels changed";
        // Proves that a surface really was drawn alongside; otherwise equal pixels would say
        // nothing.
        EXPECT_FALSE(window_pixel_is(75, 75, background(), 4)) << "the surface is drawn";
    }
}

TEST_F(SurfaceShading, AmountsOutsideZeroToOneAreRefused) {
    g_surface_shading(0.25);
    // The cast gives the list a single element type, since NAN is a float and the other entries
    // are doubles.
    for (double bad : {-0.1, 1.5, static_cast<double>(NAN)}) {
        EXPECT_EQ(stdout_of([&] { g_surface_shading(bad); }),
                  "g_surface_shading: the amount must be a number from 0 to 1; it stays 0.25\n")
            << bad;
        // Besides printing the message, a refused call must leave the earlier amount in force.
        EXPECT_EQ(sketra::surface_shading, 0.25);
    }
}

// The call is a plain function pointer, so its lambda cannot capture anything. The message is the
// complete expected output, newline included.
struct BadSurface {
    const char* what;
    void (*call)();
    const char* message;
};

// Kept at namespace scope so that the captureless lambdas below can use it.
const float Z4[4] = {0, 0, 0, 0};

const BadSurface BAD_SURFACES[] = {
    {"null heights", [] { g_surface_3D(nullptr, nullptr, 2, 2, 0, 0, 1, 1, G_GREY, 0, 1); },
     "g_surface_3D: needs heights and at least two grid points each way; nothing drawn\n"},
    {"one column", [] { g_surface_3D(Z4, nullptr, 1, 4, 0, 0, 1, 1, G_GREY, 0, 1); },
     "g_surface_3D: needs heights and at least two grid points each way; nothing drawn\n"},
    {"NaN corner", [] { g_surface_3D(Z4, nullptr, 2, 2, NAN, 0, 1, 1, G_GREY, 0, 1); },
     "g_surface_3D: the rectangle's corners must be finite; nothing drawn\n"},
    {"unknown map", [] { g_surface_3D(Z4, nullptr, 2, 2, 0, 0, 1, 1, -1, 0, 1); },
     "g_surface_3D: the map must be one of G_VIRIDIS .. G_GREY; nothing drawn\n"},
};

TEST_F(Surface, BadCallsPrintOneLineAndQueueNothing) {
    select_3d_scale();
    g_vertex_buffer_flush();
    for (const BadSurface& c : BAD_SURFACES) {
        testing::internal::CaptureStdout();
        c.call();
        // The whole output is compared, so a second message would fail as well as a wrong one.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.what;
        EXPECT_EQ(g_vertex_buffer_triangles.length, 0u) << c.what;
    }
    // The arguments used with this scale are otherwise valid, leaving the 2D scale as the only
    // reason to refuse.
    g_def_scale_2D(SCALE_2D, 0, 1, 0, 1, 0, 0, 100, 100);
    g_sel_scale(SCALE_2D);
    testing::internal::CaptureStdout();
    g_surface_3D(Z4, nullptr, 2, 2, 0, 0, 1, 1, G_GREY, 0, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "g_surface_3D: needs a 3D scale; nothing drawn\n");
    EXPECT_EQ(g_vertex_buffer_triangles.length, 0u);
}

TEST(SurfaceTranslucent, GoesThroughTheSortedBufferWithItsAlpha) {
    // Runs in the child process of EXPECT_EXIT, so initialising with other settings leaves the
    // remaining tests' state alone. It reports its result through the exit code and never returns.
    auto child = [] {
        g_init_core("translucent", WINDOW_WIDTH, WINDOW_HEIGHT, 0, 60, 1, 0.95f, 0.95f, 0.95f, 0,
                    0);
        select_3d_scale();
        g_area_color(1, 1, 1, 0.25f);
        const float z[6] = {0, 1, 2, 1, 2, 3};
        g_surface_3D(z, nullptr, 3, 2, 0, 0, 2, 1, G_PLASMA, 0, 3);
        // A 3 x 2 grid has two squares, hence four triangles. They must all be in the translucent
        // buffer, which counts triangles, and none in the ordinary one.
        const bool stored = sketra::buffer_index == 4 && g_vertex_buffer_triangles.length == 0;
        const bool alpha = sketra::triangle_buffer[0].vertex[0].color.a == 0.25f;
        if (!stored || !alpha) {
            std::fprintf(stderr, "stored %d (%d records), alpha %d\n", stored, sketra::buffer_index,
                         alpha);
            std::exit(1);
        }
        std::exit(0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
