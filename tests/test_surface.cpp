// Surfaces: the records g_surface_3D queues (corners, central-difference
// normals of a plane and a paraboloid, colours by height or by a second
// field), the translucent route, and the calls that draw nothing.
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

constexpr int SCALE_3D = 1;
constexpr int SCALE_2D = 2;

void select_3d_scale() {
    g_def_scale_3D_fix(SCALE_3D, -5, 5, -5, 5, -5, 15, 100, 100, 400, 400);
    g_sel_scale(SCALE_3D);
}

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
    for (const G_VERTEX& v : vs)
        if (std::fabs(v.position.x - x) < 1e-6f && std::fabs(v.position.y - y) < 1e-6f) return &v;
    return nullptr;
}

::testing::AssertionResult normal_is(const G_VERTEX* v, double nx, double ny, double nz) {
    if (v == nullptr) return ::testing::AssertionFailure() << "no vertex there";
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    const double ex = nx / length, ey = ny / length, ez = nz / length;
    if (std::fabs(v->normal[0] - ex) < 1e-6 && std::fabs(v->normal[1] - ey) < 1e-6 &&
        std::fabs(v->normal[2] - ez) < 1e-6 && v->normal[3] == 0.0f)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "normal " << show(v->normal[0], v->normal[1], v->normal[2]) << ", expected "
           << show(static_cast<float>(ex), static_cast<float>(ey), static_cast<float>(ez));
}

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
    g_vertex_buffer_flush();
    // z = 0.5 x - 0.25 y on a 3 x 3 grid over (-1, -1)-(1, 1).
    float z[9];
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) z[j * 3 + i] = 0.5f * (i - 1) - 0.25f * (j - 1);
    g_surface_3D(z, nullptr, 3, 3, -1, -1, 1, 1, G_VIRIDIS, -1, 1);
    const std::vector<G_VERTEX> vs = queued_vertices();
    ASSERT_EQ(vs.size(), 2u * 2 * 2 * 3) << "two triangles per grid square";
    for (const G_VERTEX& v : vs) {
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
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 4; ++i) z[j * 4 + i] = static_cast<float>(i * i + j * j);
    g_surface_3D(z, nullptr, 4, 3, 0, 0, 3, 2, G_GREY, 0, 13);
    const std::vector<G_VERTEX> vs = queued_vertices();
    ASSERT_EQ(vs.size(), 3u * 2 * 2 * 3);
    struct Expected {
        float x, y;
        double nx, ny;
    };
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
    const G_VERTEX* mid = vertex_at(vs, 1, 2);
    ASSERT_TRUE(low && high && mid);
    EXPECT_EQ(low->color.r, 0.0f);
    EXPECT_EQ(high->color.r, 1.0f);
    EXPECT_NEAR(mid->color.r, 98.0 / 255.0, 1e-6);
    EXPECT_EQ(mid->color.a, 1.0f);
}

TEST_F(Surface, ASecondFieldColoursTheCornersAndAlphaIsKept) {
    select_3d_scale();
    g_vertex_buffer_flush();
    const float z[4] = {0, 0, 0, 0};
    const float v[4] = {0.0f, 1.0f, 0.5f, std::numeric_limits<float>::quiet_NaN()};
    g_area_color(1, 1, 1, 0.5f);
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
    EXPECT_EQ(d->color.a, 0.0f) << "a NaN value leaves its corner transparent";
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
    for (const G_VERTEX& v : queued_vertices()) EXPECT_FALSE(std::isnan(v.normal[0]));
}

TEST_F(Surface, LitSurfaceIsDrawnInItsColours) {
    select_3d_scale();
    g_vertex_buffer_flush();
    std::vector<float> z(100);
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i) z[j * 10 + i] = 0.0f;
    g_surface_3D(z.data(), nullptr, 10, 10, -4, -4, 4, 4, G_VIRIDIS, -1, 1);
    g_vertex_buffer_flush();
    // The flat surface faces up; somewhere near the middle of the scale the
    // picture is greenish (viridis entry 128, lit) and not the background.
    const Rgba c = window_pixel(300, 300);
    EXPECT_FALSE(color_near(c, background(), 8)) << c;
    EXPECT_GT(c.g, c.r) << c;
}

struct BadSurface {
    const char* what;
    void (*call)();
    const char* message;
};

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
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.what;
        EXPECT_EQ(g_vertex_buffer_triangles.length, 0u) << c.what;
    }
    g_def_scale_2D(SCALE_2D, 0, 1, 0, 1, 0, 0, 100, 100);
    g_sel_scale(SCALE_2D);
    testing::internal::CaptureStdout();
    g_surface_3D(Z4, nullptr, 2, 2, 0, 0, 1, 1, G_GREY, 0, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "g_surface_3D: needs a 3D scale; nothing drawn\n");
    EXPECT_EQ(g_vertex_buffer_triangles.length, 0u);
}

TEST(SurfaceTranslucent, GoesThroughTheSortedBufferWithItsAlpha) {
    auto child = [] {
        g_init_core("translucent", WINDOW_WIDTH, WINDOW_HEIGHT, 0, 60, 1, 0.95f, 0.95f, 0.95f, 0,
                    0);
        select_3d_scale();
        g_area_color(1, 1, 1, 0.25f);
        const float z[6] = {0, 1, 2, 1, 2, 3};
        g_surface_3D(z, nullptr, 3, 2, 0, 0, 2, 1, G_PLASMA, 0, 3);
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
