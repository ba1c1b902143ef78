// Triangles: 2D edges and areas on screen, 3D triangles placed by their
// scale's matrices, and the records the 3D forms queue (corners, normals,
// colour, subdivision order), read from the triangle batch before a flush.
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra;
using namespace sketra_test;

namespace {

// ------------------------------------------------------------- helpers

// The 2D scale of these tests: user box 0..100 on the window rectangle
// (100, 100, 400, 400), so one user unit is four window units.
constexpr int SCALE_2D = 0;
// An id other than SCALE_2D, so both scales can be defined side by side; project() reads this
// scale's matrices by the same id.
constexpr int SCALE_3D = 1;
// Both scales use this one square window rectangle, and window_x and window_y are only right for a
// scale defined on it.
constexpr double LEFT = 100, TOP = 100, SIDE = 400;

// User x 50 gives 100 + 50 * 400 / 100 = 300.
double window_x(double ux) { return LEFT + ux * SIDE / 100.0; }
// User y grows upwards and window y downwards, hence the subtraction from the bottom edge: user y
// 10 gives 100 + 400 - 40 = 460.
double window_y(double uy) { return TOP + SIDE - uy * SIDE / 100.0; }

void select_2d_scale() {
    g_def_scale_2D(SCALE_2D, 0, 100, 0, 100, LEFT, TOP, SIDE, SIDE);
    g_sel_scale(SCALE_2D);
}

// The data box runs from -1 to 1 on each axis, so points in these tests must stay inside it when
// their pixels are checked.
void select_3d_scale() {
    g_def_scale_3D_fix(SCALE_3D, -1, 1, -1, 1, -1, 1, LEFT, TOP, SIDE, SIDE);
    g_sel_scale(SCALE_3D);
}

// Copies the batch three vertices at a time, so it must be called before a flush empties it. Later
// drawing does not change the returned records.
std::vector<G_TRIANGLE> queued_triangles() {
    std::vector<G_TRIANGLE> out;
    const G_VERTEX* v = g_vertex_buffer_triangles.buffer;
    // The bound is written as i + 2 < length because length is unsigned: length - 2 would wrap
    // round to a huge value on an empty batch. One or two left-over vertices are not turned into a
    // record.
    for (uint32_t i = 0; i + 2 < g_vertex_buffer_triangles.length; i += 3)
        out.push_back({{v[i], v[i + 1], v[i + 2]}});
    return out;
}

// Returns the positions as a flat list in queue order, two entries for each line segment, so one
// triangle outline gives six.
std::vector<G_VECTOR> queued_line_vertices() {
    std::vector<G_VECTOR> out;
    for (uint32_t i = 0; i < g_vertex_buffer_lines.length; ++i)
        out.push_back(g_vertex_buffer_lines.buffer[i].position);
    return out;
}

std::string show(const G_VECTOR& v) {
    std::ostringstream out;
    out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
    return out.str();
}

::testing::AssertionResult vectors_equal(const G_VECTOR& actual, const G_VECTOR& expected,
                                         float tolerance = 1e-6f) {
    // The tolerance is inclusive and applies to each component on its own. A NaN component makes
    // its comparison false, so it is reported as a failure and never passes as equal.
    if (std::fabs(actual.x - expected.x) <= tolerance &&
        std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << show(actual) << ", expected " << show(expected);
}

// Leaves out the fourth component, which expect_record checks separately.
G_VECTOR normal_of(const G_VERTEX& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

// Works for positions and for normals alike; the result is a plain average and is not normalised.
// For P1 and P2 it gives (0.5, 0.5, 0.25).
G_VECTOR mid(const G_VECTOR& a, const G_VECTOR& b) {
    return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
}

// Checks one queued record: corners, normals, the fourth normal component,
// the size and the colour of each vertex.
void expect_record(const G_TRIANGLE& t, const G_VECTOR (&p)[3], const G_VECTOR (&n)[3],
                   const G_COLOR& color, const std::string& what) {
    // Positions and normals are computed values and get the tolerance of vectors_equal, while
    // size, colour and the fourth normal component must match exactly.
    for (int k = 0; k < 3; ++k) {
        const G_VERTEX& v = t.vertex[k];
        EXPECT_TRUE(vectors_equal(v.position, p[k])) << what << ", corner " << k;
        EXPECT_TRUE(vectors_equal(normal_of(v), n[k])) << what << ", normal " << k;
        EXPECT_EQ(v.normal[3], 0.0f) << what << ", vertex " << k;
        EXPECT_EQ(v.size, 0.0f) << what << ", vertex " << k;
        EXPECT_EQ(v.color.r, color.r) << what << ", vertex " << k;
        EXPECT_EQ(v.color.g, color.g) << what << ", vertex " << k;
        EXPECT_EQ(v.color.b, color.b) << what << ", vertex " << k;
        EXPECT_EQ(v.color.a, color.a) << what << ", vertex " << k;
    }
}

// A fresh frame with every batch empty.
class Triangles : public SketraTest {
protected:
    // The base set-up has to come first, and the flush after it: vertices still queued at that
    // point would be counted by the tests that read the batches from index 0.
    void SetUp() override {
        SketraTest::SetUp();
        g_vertex_buffer_flush();
    }
};

// ----------------------------------------------------- 2D on the screen

struct WireFillCase {
    // Also becomes the test name suffix, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    int wire, fill;
    bool edge_outside_black;  // the outer half of the bottom edge
    Rgba edge_inside;         // the inner half of the bottom edge
    Rgba deep_inside;
};

// GoogleTest finds this overload by argument type and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const WireFillCase& c, std::ostream* os) { *os << c.name; }

// Adds only the parameter interface, because Triangles already brings in the test base class;
// TestWithParam would bring in a second one.
class WireAndFill : public Triangles, public ::testing::WithParamInterface<WireFillCase> {};

// Bottom edge at user y = 10 (window y 460), line width 10 window units:
// the line covers window y 455..465. The area is emitted after the edges,
// so it lies above them and covers their inner half.
TEST_P(WireAndFill, EdgesAndAreaWhereAsked) {
    const WireFillCase& c = GetParam();
    select_2d_scale();
    g_line_width(10);
    g_line_color(0, 0, 0, 1);
    g_area_color(1, 0, 0, 1);
    g_triangle_2D(c.wire, c.fill, 10, 10, 90, 10, 50, 90);
    // The draw call only queues vertices; the pixels can be read once the batch has been flushed.
    g_vertex_buffer_flush();

    // The sample column is window x 300, midway between the ends of the bottom edge and directly
    // under the apex.
    const double x = window_x(50);
    const double edge = window_y(10);
    // Window y 463 lies below the edge on screen, so it is outside the area but still within the
    // line's 455..465.
    EXPECT_TRUE(window_pixel_is(x, edge + 3, c.edge_outside_black ? rgba(0, 0, 0) : background()));
    // Window y 457 is covered by both the line and the area, so this pixel shows which of them
    // lies on top.
    EXPECT_TRUE(window_pixel_is(x, edge - 3, c.edge_inside));
    // At user y 40 the triangle spans user x 25 to 75, so x 50 is 100 window units from either
    // slanted edge and no line reaches it.
    EXPECT_TRUE(window_pixel_is(x, window_y(40), c.deep_inside));
    // At user y 50 the left edge is at user x 30, so a sample at x 5 must stay background for
    // every combination of flags.
    EXPECT_TRUE(window_pixel_is(window_x(5), window_y(50), background()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WireAndFill,
    ::testing::Values(WireFillCase{"AreaLiesAboveItsEdges", 1, 1, true, rgba(1, 0, 0),
                                   rgba(1, 0, 0)},
                      WireFillCase{"WireOnly", 1, 0, true, rgba(0, 0, 0), background()},
                      WireFillCase{"FillOnly", 0, 1, false, rgba(1, 0, 0), rgba(1, 0, 0)},
                      WireFillCase{"Neither", 0, 0, false, background(), background()}),
    [](const ::testing::TestParamInfo<WireFillCase>& info) { return info.param.name; });

TEST_F(Triangles, Fill2DQueuesTheCornersInTheGivenOrder) {
    select_2d_scale();
    g_area_color(0.25f, 0.5f, 0.75f, 1);
    // Read beforehand so that the check is on the increase, whatever value the counter already
    // holds.
    const uint32_t depth_before = g_current_2d_depth;
    g_triangle_2D(0, 1, 10, 20, 30, 40, 50, 5);  // clockwise on screen
    std::vector<G_TRIANGLE> t = queued_triangles();
    ASSERT_EQ(t.size(), 1u);
    const G_VECTOR corners[3] = {{10, 20, 0}, {30, 40, 0}, {50, 5, 0}};
    // Only x and y are compared; the zeros in the third place of corners are fillers and say
    // nothing about the queued z.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(t[0].vertex[k].position.x, corners[k].x) << "corner " << k;
        EXPECT_EQ(t[0].vertex[k].position.y, corners[k].y) << "corner " << k;
    }
    EXPECT_EQ(g_current_2d_depth - depth_before, 1u) << "one primitive counted";
}

TEST_F(Triangles, Wire2DQueuesTheThreeEdgesInOrder) {
    select_2d_scale();
    const uint32_t depth_before = g_current_2d_depth;
    g_triangle_2D_s(1, 0, {1, 2, 0}, {3, 4, 0}, {5, 6, 0});
    std::vector<G_VECTOR> v = queued_line_vertices();
    ASSERT_EQ(v.size(), 6u);
    // Each edge is a pair of vertices: 1 to 3, 3 to 5, 5 back to 1. The three corners have
    // different x values, so x alone identifies the corner.
    const float xs[6] = {1, 3, 3, 5, 5, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(v[i].x, xs[i]) << "line vertex " << i;
    EXPECT_EQ(g_vertex_buffer_triangles.length, 0u);
    EXPECT_EQ(g_current_2d_depth - depth_before, 3u) << "three primitives counted";
}

TEST_F(Triangles, Triangle2DsKeepsItsZInA3DScaleAndTriangle2DUsesZero) {
    select_3d_scale();
    g_triangle_2D_s(0, 1, {0, 0, 0.25f}, {0.5f, 0, 0.5f}, {0, 0.5f, 0.75f});
    // This form has no z arguments, which is why its record, the second in the batch, is expected
    // at z 0.
    g_triangle_2D(0, 1, 0, 0, 0.5, 0, 0, 0.5);
    std::vector<G_TRIANGLE> t = queued_triangles();
    ASSERT_EQ(t.size(), 2u);
    const float zs[3] = {0.25f, 0.5f, 0.75f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(t[0].vertex[k].position.z, zs[k]) << "_s corner " << k;
        EXPECT_EQ(t[1].vertex[k].position.z, 0.0f) << "2D corner " << k;
    }
}

// ------------------------------------------------ no scale, no flags

void draw_every_form_without_flags() {
    // Calls each form once with wire and fill both 0. The core forms get level 2, so a subdivision
    // that ignored the flags would have something to emit.
    const G_VECTOR p = {0, 0, 0}, q = {1, 0, 0}, r = {0, 1, 0};
    g_triangle_2D(0, 0, 0, 0, 1, 0, 0, 1);
    g_triangle_2D_s(0, 0, p, q, r);
    g_triangle_3D(0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0);
    g_triangle_3D_s(0, 0, p, q, r);
    g_triangle_3D_core(2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0);
    g_triangle_3D_core_s(2, 0, 0, p, q, r);
    g_triangle_3D_smooth(0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1);
    g_triangle_3D_smooth_s(0, 0, p, q, r, p, q, r);
    g_triangle_3D_smooth_core(2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1);
    g_triangle_3D_smooth_core_s(2, 0, 0, p, q, r, p, q, r);
}

// Uses plain TEST, so the Triangles set-up does not run and no scale is selected here. Exit code 3
// comes from the test's own std::exit after all the calls have returned; an earlier exit with
// another code, or any text on standard output, fails the test.
TEST(TrianglesWithoutScale, NoFlagsDoNothingNotEvenTheScaleTest) {
    EXPECT_EXIT_STDOUT(
        {
            start_library();
            draw_every_form_without_flags();
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), exactly(""));
}

// ------------------------------------------------------- 3D records

const G_COLOR AREA = {0.2f, 0.4f, 0.6f, 0.8f};
// P2 is lifted to z 0.5 so that the face normal has two non-zero components; with all corners at z
// 0 it would be simply (0, 0, 1).
const G_VECTOR P0 = {0, 0, 0}, P1 = {1, 0, 0}, P2 = {0, 1, 0.5f};

// Face normal of P0, P1, P2 by the right-hand rule: (0, -0.5, 1) normalised.
G_VECTOR face_normal_of_p() {
    // The edges (1, 0, 0) and (0, 1, 0.5) have the cross product (0, -0.5, 1) with length
    // sqrt(1.25), so s is about 0.894 and the normal about (0, -0.447, 0.894).
    const float s = 1.0f / std::sqrt(0.25f + 1.0f);
    return {0.0f, -0.5f * s, 1.0f * s};
}

TEST_F(Triangles, Flat3DQueuesOneRecordWithTheFaceNormal) {
    select_3d_scale();
    g_area_color_s(AREA);
    g_triangle_3D(0, 1, P0.x, P0.y, P0.z, P1.x, P1.y, P1.z, P2.x, P2.y, P2.z);
    std::vector<G_TRIANGLE> t = queued_triangles();
    ASSERT_EQ(t.size(), 1u);
    const G_VECTOR n = face_normal_of_p();
    expect_record(t[0], {P0, P1, P2}, {n, n, n}, AREA, "record");
    // Fill without wire must leave the line batch untouched.
    EXPECT_EQ(g_vertex_buffer_lines.length, 0u);
}

TEST_F(Triangles, SwappingTwoCornersFlipsTheFaceNormal) {
    select_3d_scale();
    g_triangle_3D_s(0, 1, P0, P2, P1);
    std::vector<G_TRIANGLE> t = queued_triangles();
    ASSERT_EQ(t.size(), 1u);
    const G_VECTOR n = face_normal_of_p();
    // Exchanging the last two corners reverses the order of the cross product, which negates each
    // component.
    EXPECT_TRUE(vectors_equal(normal_of(t[0].vertex[0]), {-n.x, -n.y, -n.z}));
}

TEST_F(Triangles, DegenerateCornersGetAZeroNormal) {
    select_3d_scale();
    // The cross product is zero in each of these three calls. Dividing by its length would give
    // NaN, which vectors_equal rejects, so the zero normal has to be a case of its own.
    g_triangle_3D_s(0, 1, P0, P1, {2, 0, 0});   // on one line
    g_triangle_3D_s(0, 1, P1, P1, P1);          // one point
    g_triangle_3D_core_s(1, 0, 1, P0, P0, P2);  // two corners equal
    std::vector<G_TRIANGLE> t = queued_triangles();
    // One record from each of the two plain calls and four from the level 1 call.
    ASSERT_EQ(t.size(), 6u);
    for (size_t i = 0; i < t.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(vectors_equal(normal_of(t[i].vertex[k]), {0, 0, 0}))
                << "record " << i << ", vertex " << k;
}

// Level 1: corner p0, corner p1, corner p2, then the centre, all wound like
// the whole; the flat forms give every record the face normal of the whole.
TEST_F(Triangles, LevelOneGivesFourRecordsCornersFirstThenCentre) {
    select_3d_scale();
    g_area_color_s(AREA);
    g_triangle_3D_core_s(1, 0, 1, P0, P1, P2);
    std::vector<G_TRIANGLE> t = queued_triangles();
    ASSERT_EQ(t.size(), 4u);
    // The midpoints are (0.5, 0, 0), (0.5, 0.5, 0.25) and (0, 0.5, 0.25). Neighbouring records
    // share them, so a wrong midpoint shows up in more than one check.
    const G_VECTOR m01 = mid(P0, P1), m12 = mid(P1, P2), m02 = mid(P0, P2);
    const G_VECTOR n = face_normal_of_p();
    expect_record(t[0], {P0, m01, m02}, {n, n, n}, AREA, "corner p0");
    expect_record(t[1], {P1, m12, m01}, {n, n, n}, AREA, "corner p1");
    expect_record(t[2], {P2, m02, m12}, {n, n, n}, AREA, "corner p2");
    expect_record(t[3], {m01, m12, m02}, {n, n, n}, AREA, "centre");
}

TEST_F(Triangles, SmoothLevelOneAveragesTheCornerNormalsWithoutNormalising) {
    select_3d_scale();
    g_area_color_s(AREA);
    // Three perpendicular normals make each pairwise average different, so a midpoint given the
    // wrong pair cannot pass.
    const G_VECTOR n0 = {1, 0, 0}, n1 = {0, 1, 0}, n2 = {0, 0, 1};
    g_triangle_3D_smooth_core(1, 0, 1, P0.x, P0.y, P0.z, P1.x, P1.y, P1.z, P2.x, P2.y, P2.z, n0.x,
                              n0.y, n0.z, n1.x, n1.y, n1.z, n2.x, n2.y, n2.z);
    std::vector<G_TRIANGLE> t = queued_triangles();
    ASSERT_EQ(t.size(), 4u);
    const G_VECTOR m01 = mid(P0, P1), m12 = mid(P1, P2), m02 = mid(P0, P2);
    // These averages have length of about 0.707. A normalised n01 would be about (0.707, 0.707, 0)
    // and fail the comparison.
    const G_VECTOR n01 = {0.5f, 0.5f, 0}, n12 = {0, 0.5f, 0.5f}, n02 = {0.5f, 0, 0.5f};
    expect_record(t[0], {P0, m01, m02}, {n0, n01, n02}, AREA, "corner p0");
    expect_record(t[1], {P1, m12, m01}, {n1, n12, n01}, AREA, "corner p1");
    expect_record(t[2], {P2, m02, m12}, {n2, n02, n12}, AREA, "corner p2");
    expect_record(t[3], {m01, m12, m02}, {n01, n12, n02}, AREA, "centre");
}

TEST_F(Triangles, OppositeCornerNormalsAverageToZero) {
    select_3d_scale();
    g_triangle_3D_smooth_core_s(1, 0, 1, P0, P1, P2, {0, 0, 1}, {0, 0, -1}, {0, 0, 1});
    std::vector<G_TRIANGLE> t = queued_triangles();
    ASSERT_EQ(t.size(), 4u);
    // Vertex 1 of the first record is the p0-p1 midpoint, where (0, 0, 1) and (0, 0, -1) cancel.
    // The zero vector is the expected result and must not become NaN.
    EXPECT_TRUE(vectors_equal(normal_of(t[0].vertex[1]), {0, 0, 0})) << "at the p0-p1 midpoint";
}

TEST_F(Triangles, SmoothFormsUseTheGivenNormalsUnchanged) {
    select_3d_scale();
    // None of these has length 1, so any normalising on the way to the batch would change them and
    // be noticed.
    const G_VECTOR n0 = {3, 0, 0}, n1 = {0, -2, 0}, n2 = {0.1f, 0.2f, 0.3f};
    g_area_color_s(AREA);
    g_triangle_3D_smooth_s(0, 1, P0, P1, P2, n0, n1, n2);
    std::vector<G_TRIANGLE> t = queued_triangles();
    ASSERT_EQ(t.size(), 1u);
    expect_record(t[0], {P0, P1, P2}, {n0, n1, n2}, AREA, "record");
}

// Level 0 and negative levels give the single record of the plain form.
struct LevelCase {
    const char* name;
    int level;
    // Four to the power of the level, or 1 when the level is zero or below.
    size_t records;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class SubdivisionLevels : public Triangles, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(SubdivisionLevels, GiveFourToTheLevelRecordsWithTheWholeFaceNormal) {
    const LevelCase& c = GetParam();
    select_3d_scale();
    g_area_color_s(AREA);
    g_triangle_3D_core(c.level, 0, 1, P0.x, P0.y, P0.z, P1.x, P1.y, P1.z, P2.x, P2.y, P2.z);
    std::vector<G_TRIANGLE> t = queued_triangles();
    ASSERT_EQ(t.size(), c.records);
    const G_VECTOR n = face_normal_of_p();
    // ASSERT stops at the first wrong normal; at level 4 there are 256 records with three vertices
    // each, which could otherwise flood the output.
    for (size_t i = 0; i < t.size(); ++i)
        for (int k = 0; k < 3; ++k)
            ASSERT_TRUE(vectors_equal(normal_of(t[i].vertex[k]), n))
                << "record " << i << ", vertex " << k;
    // The positions are checked only for an undivided triangle, since the records of deeper levels
    // have other corners.
    if (c.records == 1) expect_record(t[0], {P0, P1, P2}, {n, n, n}, AREA, "single record");
}

INSTANTIATE_TEST_SUITE_P(Cases, SubdivisionLevels,
                         ::testing::Values(LevelCase{"Negative", -3, 1}, LevelCase{"Zero", 0, 1},
                                           LevelCase{"One", 1, 4}, LevelCase{"Two", 2, 16},
                                           LevelCase{"Four", 4, 256}),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                             return info.param.name;
                         });

// The sub-triangles tile the whole: their areas add up to it and each keeps
// its parent's winding (same normal direction of its own corners).
TEST_F(Triangles, SubdivisionKeepsTheWindingOfEveryRecord) {
    select_3d_scale();
    g_triangle_3D_core_s(3, 0, 1, P0, P1, P2);
    std::vector<G_TRIANGLE> t = queued_triangles();
    // Level 3 gives 4 * 4 * 4 records.
    ASSERT_EQ(t.size(), 64u);
    const G_VECTOR n = face_normal_of_p();
    for (size_t i = 0; i < t.size(); ++i) {
        const G_VECTOR& a = t[i].vertex[0].position;
        const G_VECTOR& b = t[i].vertex[1].position;
        const G_VECTOR& c = t[i].vertex[2].position;
        const G_VECTOR u = {b.x - a.x, b.y - a.y, b.z - a.z};
        const G_VECTOR w = {c.x - a.x, c.y - a.y, c.z - a.z};
        // The normal is worked out afresh from the record's own corners. The stored normal would
        // prove nothing, because the flat forms copy the normal of the whole into each record.
        const G_VECTOR k = {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
        // Each level halves the sides, so at level 3 the cross product is 1/64 of the whole's and
        // the dot product about 1.118 / 64 = 0.017. Reversed winding makes it negative and a
        // collapsed record makes it zero; both fail.
        EXPECT_GT(k.x * n.x + k.y * n.y + k.z * n.z, 0.0f) << "record " << i;
    }
}

TEST_F(Triangles, EachCallTakesTheAreaColourOfItsMoment) {
    select_3d_scale();
    g_area_color(1, 0, 0, 1);
    g_triangle_3D_core_s(1, 0, 1, P0, P1, P2);
    g_area_color(0, 0, 1, 0.5f);
    g_triangle_3D_s(0, 1, P0, P1, P2);
    std::vector<G_TRIANGLE> t = queued_triangles();
    ASSERT_EQ(t.size(), 5u);
    for (size_t i = 0; i < t.size(); ++i) {
        // The first four records come from the level 1 call made in red, the fifth from the blue
        // call. A colour read only at flush time would turn all five blue.
        const float expected_blue = i < 4 ? 0.0f : 1.0f;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(t[i].vertex[k].color.b, expected_blue) << "record " << i;
    }
}

// Edges are those of the caller's triangle, never of its subdivisions.
TEST_F(Triangles, WireDrawsTheThreeEdgesOfTheWholeTriangle) {
    select_3d_scale();
    g_triangle_3D_core_s(2, 1, 0, P0, P1, P2);
    std::vector<G_VECTOR> v = queued_line_vertices();
    // Outlining the 16 sub-triangles of level 2 would queue 96 line vertices instead of 6.
    ASSERT_EQ(v.size(), 6u);
    const G_VECTOR expected[6] = {P0, P1, P1, P2, P2, P0};
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(vectors_equal(v[i], expected[i])) << "vertex " << i;
    EXPECT_EQ(g_vertex_buffer_triangles.length, 0u);
}

TEST_F(Triangles, WireWorkerDrawsEdgesAndFlatWorkerSubdivides) {
    select_3d_scale();
    g_triangle_3D_wire_worker(P0, P1, P2);
    // The workers take no wire or fill flags: each does its one job whenever it is called, and
    // this one takes the level first.
    g_triangle_3D_flat_worker(1, P0, P1, P2);
    EXPECT_EQ(queued_line_vertices().size(), 6u);
    std::vector<G_TRIANGLE> t = queued_triangles();
    ASSERT_EQ(t.size(), 4u);
    const G_VECTOR n = face_normal_of_p();
    // Record 3 is the centre of the level 1 order, with the corners m01, m12, m02.
    EXPECT_TRUE(vectors_equal(normal_of(t[3].vertex[2]), n));
    EXPECT_TRUE(vectors_equal(t[3].vertex[0].position, mid(P0, P1)));
}

TEST_F(Triangles, SetTriangleAndTerminalQueueARecordUnchanged) {
    select_3d_scale();
    G_TRIANGLE record{};
    for (int k = 0; k < 3; ++k) {
        record.vertex[k].position = {0.1f * k, 0.2f, 0.3f};
        // The drawing forms queue size 0 and a fourth normal component of 0, so the non-zero
        // values here reveal a vertex that was rebuilt rather than copied.
        record.vertex[k].size = 7.0f;
        record.vertex[k].color = {0.5f, 0.25f, 0.125f, 1.0f};
        record.vertex[k].normal[0] = 1.0f;
        record.vertex[k].normal[3] = 9.0f;
    }
    g_set_triangle(&record);
    g_triangle_terminal(&record);
    std::vector<G_TRIANGLE> t = queued_triangles();
    ASSERT_EQ(t.size(), 2u);
    // The comparison is byte by byte, so it also covers the fields that the loop above leaves at
    // zero.
    EXPECT_EQ(std::memcmp(&t[0], &record, sizeof record), 0);
    EXPECT_EQ(std::memcmp(&t[1], &record, sizeof record), 0);
    EXPECT_EQ(g_primitive_mode, G_PRIMITIVE_MODE::TRIANGLES);
}

// In a 2D scale the 3D forms keep their own z (no depth counter) and are
// drawn with the constant-colour program.
TEST_F(Triangles, Triangle3DInA2DScaleKeepsItsZAndColour) {
    select_2d_scale();
    g_area_color(0, 0.5f, 1, 1);
    const uint32_t depth_before = g_current_2d_depth;
    g_triangle_3D(0, 1, 10, 10, 0.5, 90, 10, 0.5, 50, 90, 0.5);
    std::vector<G_TRIANGLE> t = queued_triangles();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].vertex[0].position.z, 0.5f);
    EXPECT_EQ(g_current_2d_depth, depth_before) << "no primitive counted";
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(window_x(50), window_y(40), rgba(0, 0.5f, 1)));
}

// ---------------------------------------------------- 3D on the screen

// Where scale `id`'s matrices send a data point, in window units.
void project(int id, const G_VECTOR& p, double* x, double* y) {
    // The matrices are stored column by column: the element in row r and column k is at index 4 *
    // k + r. The point goes through view first and proj second.
    const G_CAMERA& c = sketra_inner_scale[id].camera;
    float e[4], clip[4];
    const float in[4] = {p.x, p.y, p.z, 1};
    for (int r = 0; r < 4; ++r) {
        e[r] = 0;
        for (int k = 0; k < 4; ++k) e[r] += c.view[4 * k + r] * in[k];
    }
    for (int r = 0; r < 4; ++r) {
        clip[r] = 0;
        for (int k = 0; k < 4; ++k) clip[r] += c.proj[4 * k + r] * e[k];
    }
    // After division by clip[3], x from -1 to 1 maps to the left and right sides of the screen
    // rectangle. The y axis is flipped, so 1 maps to the top, s.y, and -1 to s.y + height.
    const G_SCREEN& s = sketra_inner_scale[id].screen;
    *x = s.x + (clip[0] / clip[3] + 1) * 0.5 * s.width;
    *y = s.y + (1 - clip[1] / clip[3]) * 0.5 * s.height;
}

// With every light off a lit triangle is black, whatever its normal.
TEST_F(Triangles, A3DTriangleLandsWhereItsScaleMatricesSendIt) {
    select_3d_scale();
    g_disable_light(0);
    const G_VECTOR points[] = {{0.5f, -0.3f, 0.2f}, {-0.6f, 0.4f, -0.5f}, {0.2f, 0.7f, 0.8f}};
    for (const G_VECTOR& c : points) {
        // Without this the triangle of the previous point would still be on screen and could spoil
        // the background checks.
        g_cls();
        // Half the base and half the height, which puts c midway between base and apex. At that
        // height the triangle is h wide, so c is well inside it.
        const float h = 0.1f;
        g_triangle_3D(0, 1, c.x - h, c.y - h, c.z, c.x + h, c.y - h, c.z, c.x, c.y + h, c.z);
        g_vertex_buffer_flush();
        double x = 0, y = 0;
        project(SCALE_3D, c, &x, &y);
        EXPECT_TRUE(window_pixel_is(x, y, rgba(0, 0, 0))) << "point " << show(c);
        EXPECT_TRUE(window_pixel_is(x + 30, y, background())) << "point " << show(c);
        EXPECT_TRUE(window_pixel_is(x, y + 30, background())) << "point " << show(c);
    }
    // Sets light 0 up again after the test switched it off. The checks above are EXPECT and do not
    // return early, so a wrong pixel does not skip this line.
    g_init_light(0, 0, 0, 1);
}

TEST_F(Triangles, TransparencyOffKeepsTheTransparentBufferUnallocated) {
    select_3d_scale();
    g_triangle_3D_s(0, 1, P0, P1, P2);
    EXPECT_EQ(queued_triangles().size(), 1u);
    // Both calls are made with no buffer allocated, so they must return without reading through
    // the null pointers checked below.
    g_triangle_buffer_flush();
    g_triangle_buffer_draw();
    EXPECT_EQ(triangle_buffer, nullptr);
    EXPECT_EQ(aligned_index, nullptr);
    EXPECT_EQ(buffer_index, 0);
    EXPECT_EQ(queued_triangles().size(), 1u) << "the batch is left alone";
}

}  // namespace
