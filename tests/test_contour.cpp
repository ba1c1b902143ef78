// Contours of sampled fields: the segments and polylines marching squares
// gives for fields with worked answers and against an independent contour
// generator, the lines and filled bands on the screen, and bad input.
#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "capture_files.h"
#include "sketra_test.h"

using namespace sketra_test;
using sketra::G_POINT_2D;

namespace {

struct Segment {
    double ax, ay, bx, by;
};

std::vector<Segment> segments_of(const std::vector<float>& values, int nx, int ny, double x0,
                                 double y0, double x1, double y1, double level) {
    const int n = g_contour_segments(values.data(), nx, ny, x0, y0, x1, y1, level, nullptr, 0);
    std::vector<double> raw(static_cast<size_t>(4 * std::max(n, 1)));
    EXPECT_EQ(g_contour_segments(values.data(), nx, ny, x0, y0, x1, y1, level, raw.data(), n), n);
    std::vector<Segment> out;
    for (int k = 0; k < n; ++k)
        out.push_back({raw[4 * k], raw[4 * k + 1], raw[4 * k + 2], raw[4 * k + 3]});
    return out;
}

bool same_point(double ax, double ay, double bx, double by, double tolerance) {
    return std::fabs(ax - bx) <= tolerance && std::fabs(ay - by) <= tolerance;
}

// Either way round.
bool same_segment(const Segment& s, const Segment& t, double tolerance) {
    return (same_point(s.ax, s.ay, t.ax, t.ay, tolerance) &&
            same_point(s.bx, s.by, t.bx, t.by, tolerance)) ||
           (same_point(s.ax, s.ay, t.bx, t.by, tolerance) &&
            same_point(s.bx, s.by, t.ax, t.ay, tolerance));
}

std::string describe(const Segment& s) {
    char text[160];
    std::snprintf(text, sizeof text, "(%.9g, %.9g)-(%.9g, %.9g)", s.ax, s.ay, s.bx, s.by);
    return text;
}

// Every segment of `actual` matches one of `expected` and the counts agree.
void expect_same_segments(const std::vector<Segment>& actual, const std::vector<Segment>& expected,
                          double tolerance) {
    EXPECT_EQ(actual.size(), expected.size());
    std::vector<bool> used(expected.size(), false);
    for (const Segment& s : actual) {
        bool found = false;
        for (size_t k = 0; k < expected.size() && !found; ++k)
            if (!used[k] && same_segment(s, expected[k], tolerance)) used[k] = found = true;
        EXPECT_TRUE(found) << "unexpected segment " << describe(s);
    }
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_TRUE(used[k]) << "missing segment " << describe(expected[k]);
}

// ------------------------------------------------------------ worked fields

// The ramp z = i (the column) over nx x ny samples, rows of nx.
std::vector<float> ramp(int nx, int ny) {
    std::vector<float> z;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) z.push_back(static_cast<float>(i));
    return z;
}

// z = i over 5 x 4 samples, x centres 1, 3, 5, 7, 9 and y centres 1, 3, 5,
// 7: the level 1.5 lies halfway between x = 3 and x = 5, in each of the
// three rows of squares.
TEST(ContourSegments, ALinearRampGivesAStraightLineAtTheWorkedPosition) {
    const std::vector<float> z = ramp(5, 4);
    const std::vector<Segment> s = segments_of(z, 5, 4, 0, 0, 10, 8, 1.5);
    // Higher values (larger x) on the left: the segments run downwards.
    const std::vector<Segment> expected = {{4, 3, 4, 1}, {4, 5, 4, 3}, {4, 7, 4, 5}};
    ASSERT_EQ(s.size(), expected.size());
    for (size_t k = 0; k < s.size(); ++k) {
        EXPECT_DOUBLE_EQ(s[k].ax, expected[k].ax) << k;
        EXPECT_DOUBLE_EQ(s[k].ay, expected[k].ay) << k;
        EXPECT_DOUBLE_EQ(s[k].bx, expected[k].bx) << k;
        EXPECT_DOUBLE_EQ(s[k].by, expected[k].by) << k;
    }
}

// z = i + j on 4 x 4 samples, x centres 0.5..3.5 and y mirrored (row 0 at
// the top, y = 7 - 2 j): the level 2.5 crosses the edges where i + j = 2
// halfway, at six worked points, joined into one polyline.
TEST(ContourSegments, ASlantedRampOnAMirroredUnequalGridGivesOneLine) {
    std::vector<float> z;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) z.push_back(static_cast<float>(i + j));
    std::vector<std::vector<G_POINT_2D>> lines;
    sketra::contour_polylines(z.data(), 4, 4, 0, 8, 4, 0, 2.5, lines);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 6u);
    const G_POINT_2D worked[] = {{3, 7}, {2.5, 6}, {2, 5}, {1.5, 4}, {1, 3}, {0.5, 2}};
    for (const G_POINT_2D& w : worked) {
        bool found = false;
        for (const G_POINT_2D& p : lines[0]) found |= same_point(p.x, p.y, w.x, w.y, 1e-12);
        EXPECT_TRUE(found) << "no line point at (" << w.x << ", " << w.y << ")";
    }
    // Consecutive points are neighbours along the line (no jumps).
    for (size_t k = 1; k < lines[0].size(); ++k)
        EXPECT_NEAR(
            std::hypot(lines[0][k].x - lines[0][k - 1].x, lines[0][k].y - lines[0][k - 1].y),
            std::hypot(0.5, 1.0), 1e-12);
    EXPECT_EQ(g_contour_segments(z.data(), 4, 4, 0, 8, 4, 0, 2.5, nullptr, 0), 5);
    // Higher values on the left in index space: the index-space normal to
    // the left of each segment points up the gradient (1, 1).
    for (const Segment& s : segments_of(z, 4, 4, 0, 8, 4, 0, 2.5)) {
        const double di = (s.bx - s.ax) / 1.0, dj = (s.by - s.ay) / -2.0;
        EXPECT_GT(-dj * 1.0 + di * 1.0, 0.0) << describe(s);
    }
}

// z = distance from the centre over 41 x 41 samples on [-2.05, 2.05]^2
// (pitch 0.1): the level 1.2 is one closed ring whose points lie on the
// circle of radius 1.2, up to the linear interpolation's error (pitch^2 /
// (8 r) ~ 0.001).
TEST(ContourSegments, AConeGivesAClosedRingAtTheWorkedRadius) {
    const int n = 41;
    std::vector<float> z;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            z.push_back(static_cast<float>(std::hypot(-2.0 + 0.1 * i, -2.0 + 0.1 * j)));
    std::vector<std::vector<G_POINT_2D>> lines;
    sketra::contour_polylines(z.data(), n, n, -2.05, -2.05, 2.05, 2.05, 1.2, lines);
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<G_POINT_2D>& ring = lines[0];
    ASSERT_GT(ring.size(), 40u);
    EXPECT_EQ(ring.front().x, ring.back().x);
    EXPECT_EQ(ring.front().y, ring.back().y);
    double length = 0.0;
    for (size_t k = 0; k < ring.size(); ++k) {
        EXPECT_NEAR(std::hypot(ring[k].x, ring[k].y), 1.2, 2e-3) << "point " << k;
        if (k > 0) length += std::hypot(ring[k].x - ring[k - 1].x, ring[k].y - ring[k - 1].y);
    }
    EXPECT_NEAR(length, 2 * M_PI * 1.2, 0.01 * 2 * M_PI * 1.2);
    // Higher values outside: running with them on the left goes clockwise.
    double area = 0.0;
    for (size_t k = 1; k < ring.size(); ++k)
        area += ring[k - 1].x * ring[k].y - ring[k].x * ring[k - 1].y;
    EXPECT_LT(area, 0.0);
}

// One square with samples 1, 0, 1, 0 round its corners (mean 0.5), centres
// at 0 and 1: below the mean the corners at 1 are joined and the line cuts
// off the two 0 corners; above it the other way round.
TEST(ContourSegments, SaddlesKeepTheMeansSideConnected) {
    // values[j * 2 + i]: (0,0) = 1, (1,0) = 0, (0,1) = 0, (1,1) = 1.
    const std::vector<float> z = {1, 0, 0, 1};
    struct Case {
        const char* name;
        double level;
        std::vector<Segment> expected;
    };
    const Case cases[] = {
        {"level 0.4 (mean above): the 0 corners cut off",
         0.4,
         {{0.6, 0, 1, 0.4}, {0.4, 1, 0, 0.6}}},
        {"level 0.6 (mean below): the 1 corners cut off",
         0.6,
         {{0, 0.4, 0.4, 0}, {1, 0.6, 0.6, 1}}},
        {"level 0.5 (mean at the level counts below)", 0.5, {{0, 0.5, 0.5, 0}, {1, 0.5, 0.5, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_same_segments(segments_of(z, 2, 2, -0.5, -0.5, 1.5, 1.5, c.level), c.expected,
                             1e-12);
    }
}

// z = i on 5 x 5 samples with a NaN at (2, 2): the four squares touching it
// give nothing, so the level 2.5 keeps only its first and last squares.
TEST(ContourSegments, NaNSamplesLeaveHoles) {
    std::vector<float> z = ramp(5, 5);
    EXPECT_EQ(g_contour_segments(z.data(), 5, 5, 0, 0, 5, 5, 2.5, nullptr, 0), 4);
    z[2 * 5 + 2] = NAN;
    const std::vector<Segment> s = segments_of(z, 5, 5, 0, 0, 5, 5, 2.5);
    expect_same_segments(s, {{3, 1.5, 3, 0.5}, {3, 4.5, 3, 3.5}}, 1e-12);
    std::vector<std::vector<G_POINT_2D>> lines;
    sketra::contour_polylines(z.data(), 5, 5, 0, 0, 5, 5, 2.5, lines);
    EXPECT_EQ(lines.size(), 2u);
}

// Levels compared with float samples exactly as doubles: 0.1f lies above
// the double 0.1 and below 0.10000001; levels beyond the floats see only
// the infinities on their far side.
TEST(ContourSegments, LevelsBetweenAndBeyondTheFloatsCompareExactly) {
    struct Case {
        const char* name;
        std::vector<float> values;  // 2 x 2, rows of two
        double level;
        int segments;
    };
    const Case cases[] = {
        {"0.1f is above 0.1", {0.1f, 0.0f, 0.1f, 0.0f}, 0.1, 1},
        {"0.1f is below 0.10000001", {0.1f, 0.0f, 0.1f, 0.0f}, 0.10000001, 0},
        {"the level itself counts below", {0.5f, 0.0f, 0.5f, 0.0f}, 0.5, 0},
        {"nothing above 1e300", {3e38f, 0.0f, 3e38f, 0.0f}, 1e300, 0},
        {"infinity above 1e300", {INFINITY, 0.0f, INFINITY, 0.0f}, 1e300, 1},
        {"everything finite above -1e300", {-3e38f, 0.0f, -3e38f, 0.0f}, -1e300, 0},
        {"minus infinity below -1e300", {-INFINITY, 0.0f, -INFINITY, 0.0f}, -1e300, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A square of one cell: segments through its left and right edges
        // appear only when the columns lie on different sides.
        std::vector<float> z = {c.values[0], c.values[1], c.values[2], c.values[3]};
        const std::vector<Segment> s = segments_of(z, 2, 2, 0, 0, 1, 1, c.level);
        EXPECT_EQ(static_cast<int>(s.size()), c.segments);
        // An infinite sample (the centres lie at x = 0.25 and 0.75) puts the
        // crossing on its finite neighbour.
        if (!std::isinf(c.values[0])) continue;
        for (const Segment& segment : s) {
            EXPECT_EQ(segment.ax, 0.75) << describe(segment);
            EXPECT_EQ(segment.bx, 0.75) << describe(segment);
        }
    }
}

// Too small an array: the count alone, nothing written.
TEST(ContourSegments, ReturnsTheCountAndWritesNothingWhenItDoesNotFit) {
    const std::vector<float> z = ramp(5, 4);
    std::vector<double> out(8, -7.0);
    EXPECT_EQ(g_contour_segments(z.data(), 5, 4, 0, 0, 10, 8, 1.5, out.data(), 2), 3);
    for (double v : out) EXPECT_EQ(v, -7.0);
}

// A 7 x 6 field of random values (numpy's default_rng(7), rounded to three
// decimals) on x from -1 to 2.5 and y mirrored from 0.5 to -1.5. The
// expected segments are the lines that Debian's python3-contourpy 1.0.7
// (contour_generator, name='serial', line_type='Separate', corner_mask=False)
// gave on the same sample points and float values, cut into segments; run
// once, written here as literals.
const std::vector<float> RANDOM_FIELD = {
    0.625f, 0.897f, 0.776f, 0.225f, 0.300f, 0.874f, 0.005f, 0.821f, 0.797f, 0.468f, 0.303f,
    0.278f, 0.255f, 0.445f, 0.505f, 0.553f, 0.996f, 0.793f, 0.622f, 0.989f, 0.215f, 0.160f,
    0.613f, 0.044f, 0.036f, 0.515f, 0.466f, 0.917f, 0.629f, 0.514f, 0.497f, 0.248f, 0.012f,
    0.192f, 0.692f, 0.201f, 0.370f, 0.004f, 0.830f, 0.154f, 0.268f, 0.880f};

const std::vector<Segment> CONTOURPY_0_3 = {
    {0.68194192192949421, 0.33333333333333337, 0.75, 0.012820524576851679},
    {0.75, 0.012820524576851679, 0.81000004768370459, 0},
    {0.81000004768370459, 0, 1.25, -0.02131783335256621},
    {1.25, -0.02131783335256621, 1.75, -0.020435968711189811},
    {1.75, -0.020435968711189811, 1.8684210666659138, 0},
    {1.8684210666659138, 0, 1.75, 0.024232635156577413},
    {1.75, 0.024232635156577413, 1.25, 0.33333315271331887},
    {1.25, 0.33333315271331887, 1.249999920527159, 0.33333333333333337},
    {2.0802646745090505, 0.33333333333333337, 2.25, 0.1098484811876559},
    {2.25, -0.21014492697286091, 2.1950904429229516, -0.33333333333333326},
    {2.1950904429229516, -0.33333333333333326, 2.25, -0.37369420578175527},
    {-0.75, -0.76616915429208388, -0.5954746026636436, -0.66666666666666652},
    {-0.5954746026636436, -0.66666666666666652, -0.75, -0.53140096226084377},
    {-0.45710060611575398, -1.3333333333333333, -0.75, -1.2562305340527391},
    {0.42917675899440871, -1.3333333333333333, 0.25, -1.133198110461386},
    {0.25, -1.133198110461386, -0.15437157938152357, -1.3333333333333333},
    {1.7761437858845293, -1.3333333333333333, 1.858000004768372, -1},
    {1.858000004768372, -1, 1.75, -0.86861313545750651},
    {1.75, -0.86861313545750651, 1.25, -0.80914512382636328},
    {1.25, -0.80914512382636328, 1.0255741216908494, -0.66666666666666652},
    {1.0255741216908494, -0.66666666666666652, 0.75, -0.55041831484109671},
    {0.75, -0.55041831484109671, 0.25, -0.57703081150065361},
    {0.25, -0.57703081150065361, 0.02504392700138186, -0.66666666666666652},
    {0.02504392700138186, -0.66666666666666652, 0.25, -0.85504046734251049},
    {0.25, -0.85504046734251049, 0.64558232657742243, -1},
    {0.64558232657742243, -1, 0.75000000000000011, -1.0297823626472635},
    {0.75000000000000011, -1.0297823626472635, 1.1420118311695753, -1.3333333333333333},
};

const std::vector<Segment> CONTOURPY_0_55 = {
    {0.45508167972370706, 0.33333333333333337, 0.25, 0.088744586315097393},
    {0.25, 0.088744586315097393, 0.12537992979333668, 0},
    {0.12537992979333668, 0, 0.25, -0.051767680359554508},
    {0.25, -0.051767680359554508, 0.75, -0.16802721572521429},
    {0.75, -0.16802721572521429, 1.25, -0.26356590812821423},
    {1.25, -0.26356590812821423, 1.75, -0.13396911618739471},
    {1.75, -0.13396911618739471, 2.0335917388426403, -0.33333333333333326},
    {2.0335917388426403, -0.33333333333333326, 2.25, -0.49240265915399062},
    {1.9364211783847742, 0.33333333333333337, 1.75, 0.15885837176099563},
    {1.75, 0.15885837176099563, 1.4677700240973064, 0.33333333333333337},
    {-0.75, -0.94385216337001521, -0.40652173236998435, -1},
    {-0.40652173236998435, -1, -0.75, -1.0615264856184878},
    {0.58050848121519827, -1.3333333333333333, 0.75, -1.1729667872909717},
    {0.75, -1.1729667872909717, 0.95710058422913535, -1.3333333333333333},
    {1.9803921557169428, -1.3333333333333335, 2.1080000196695341, -1},
    {2.1080000196695341, -1, 1.8431263950840311, -0.66666666666666652},
    {1.8431263950840311, -0.66666666666666652, 1.75, -0.61312937909153886},
    {1.75, -0.61312937909153886, 1.25, -0.55763234738703216},
    {1.25, -0.55763234738703216, 0.75, -0.44033464898581837},
    {0.75, -0.44033464898581837, 0.25, -0.48949579677161736},
    {0.25, -0.48949579677161736, -0.19463973783173488, -0.66666666666666652},
    {-0.19463973783173488, -0.66666666666666652, -0.25, -0.8787878459478462},
    {-0.25, -0.8787878459478462, -0.31953640018323493, -0.66666666666666652},
    {-0.31953640018323493, -0.66666666666666652, -0.28124973612514947, -0.33333333333333326},
    {-0.28124973612514947, -0.33333333333333326, -0.75, -0.28586497158090629},
};

TEST(ContourSegments, ARandomFieldMatchesContourpy) {
    SCOPED_TRACE("level 0.3");
    expect_same_segments(segments_of(RANDOM_FIELD, 7, 6, -1.0, 0.5, 2.5, -1.5, 0.3), CONTOURPY_0_3,
                         1e-9);
    SCOPED_TRACE("level 0.55");
    expect_same_segments(segments_of(RANDOM_FIELD, 7, 6, -1.0, 0.5, 2.5, -1.5, 0.55),
                         CONTOURPY_0_55, 1e-9);
}

// The traced polylines hold exactly the loose segments, each once.
TEST(ContourSegments, PolylinesAreTheSegmentsJoined) {
    for (double level : {0.3, 0.55}) {
        std::vector<std::vector<G_POINT_2D>> lines;
        sketra::contour_polylines(RANDOM_FIELD.data(), 7, 6, -1.0, 0.5, 2.5, -1.5, level, lines);
        std::vector<Segment> joined;
        for (const auto& line : lines)
            for (size_t k = 1; k < line.size(); ++k)
                joined.push_back({line[k - 1].x, line[k - 1].y, line[k].x, line[k].y});
        SCOPED_TRACE(level);
        expect_same_segments(joined, segments_of(RANDOM_FIELD, 7, 6, -1.0, 0.5, 2.5, -1.5, level),
                             0.0);
        EXPECT_LT(lines.size(), joined.size() / 2);
    }
}

// ----------------------------------------------------------- filled bands

double polygon_area(const G_POINT_2D* p, int n) {
    double a = 0.0;
    for (int k = 0; k < n; ++k) {
        const G_POINT_2D& q = p[(k + 1) % n];
        a += p[k].x * q.y - q.x * p[k].y;
    }
    return 0.5 * a;
}

// With levels spanning the field the bands tile the samples' hull: the
// pieces, all counter-clockwise, have areas adding up to the hull's, so they
// neither overlap nor leave gaps.
TEST(ContourBands, BandsTileTheHullWithoutGapsOrOverlaps) {
    std::vector<double> levels = {0.0, 0.2, 0.45, 0.5, 0.8, 1.0};
    double total = 0.0;
    int negative = 0, pieces = 0;
    sketra::contour_band_pieces(RANDOM_FIELD.data(), 7, 6, -1.0, -1.5, 2.5, 0.5, levels,
                                [&](int band, const G_POINT_2D* p, int n) {
                                    EXPECT_GE(band, 0);
                                    EXPECT_LT(band, 5);
                                    const double a = polygon_area(p, n);
                                    if (a < -1e-15) ++negative;
                                    total += a;
                                    ++pieces;
                                });
    // Hull: x from -0.75 to 2.25, y from -1.3333 to 0.3333.
    EXPECT_NEAR(total, 3.0 * (5.0 / 3.0), 1e-12);
    EXPECT_EQ(negative, 0);
    EXPECT_GT(pieces, 30);
}

// Two bands of a ramp z = i (0..4), levels 0, 2, 4: band 0 left of x = 2's
// centre, band 1 right of it, in their maps' colours at 1 and 3; a level
// above everything leaves the rest unfilled.
class ContourDrawing : public SketraTest {
protected:
    void stipple_along_a_zigzag();
    void TearDown() override {
        g_line_color(0, 0, 0, 1);
        g_line_width(2);
        g_line_type(0);
        g_area_color(1, 0, 0, 1);
        g_contour_labels(0);
    }
};

// One level of a field of nx x ny samples over the rectangle (x0, y0) to
// (x1, y1), drawn as a blue line 3 window units wide.
void draw_blue_level(const std::vector<float>& z, int nx, int ny, double x0, double y0, double x1,
                     double y1, double level) {
    g_line_color(0, 0, 1, 1);
    g_line_width(3);
    g_contour_2D(z.data(), nx, ny, x0, y0, x1, y1, &level, 1);
}

TEST_F(ContourDrawing, FilledBandsTakeTheMapsColourAtTheirMiddles) {
    // Scale 0..100 both ways on a 400 x 400 rectangle at (100, 100); five
    // columns of cells 20 wide: sample centres at x = 10, 30, 50, 70, 90.
    g_def_scale_2D(0, 0, 100, 0, 100, 100, 100, 400, 400);
    g_sel_scale(0);
    const std::vector<float> z = ramp(5, 5);
    const double levels[] = {4, 0, 2};  // any order
    g_contour_filled_2D(z.data(), 5, 5, 0, 0, 100, 100, levels, 3, G_VIRIDIS);
    g_vertex_buffer_flush();
    const G_COLOR low = g_colormap(G_VIRIDIS, 1, 0, 4), high = g_colormap(G_VIRIDIS, 3, 0, 4);
    // x = 30 (value 1) and x = 70 (value 3); y = 50.
    EXPECT_TRUE(window_pixel_is(100 + 30 * 4, 300, rgba(low.r, low.g, low.b)));
    EXPECT_TRUE(window_pixel_is(100 + 48 * 4, 300, rgba(low.r, low.g, low.b)));
    EXPECT_TRUE(window_pixel_is(100 + 52 * 4, 300, rgba(high.r, high.g, high.b)));
    EXPECT_TRUE(window_pixel_is(100 + 70 * 4, 300, rgba(high.r, high.g, high.b)));
    // Outside the samples' hull (x < 10): not filled.
    EXPECT_TRUE(window_pixel_is(100 + 5 * 4, 300, background()));
    // The area colour is left as it was.
    EXPECT_EQ(g_current_area_color.r, 1.0f);
    EXPECT_EQ(g_current_area_color.g, 0.0f);
}

// A random field, its levels spanning its range: no pixel inside the hull
// is left unfilled (cracks between bands or cells would show the
// background), on a mirrored scale with unequal units.
TEST_F(ContourDrawing, FilledBandsLeaveNoPixelUncovered) {
    g_scr_color(1, 0, 1);  // magenta shows any hole
    g_cls();
    g_def_scale_2D(0, -1, 2.5, 0.5, -1.5, 50, 60, 700, 480);
    g_sel_scale(0);
    const double levels[] = {0.004, 0.1, 0.3, 0.45, 0.5, 0.55, 0.8, 0.996};
    g_contour_filled_2D(RANDOM_FIELD.data(), 7, 6, -1.0, 0.5, 2.5, -1.5, levels, 8, G_TURBO);
    g_vertex_buffer_flush();
    // Hull: x -0.75..2.25 -> window 50 + 700 (x + 1) / 3.5; y from 0.3333
    // (top) to -1.3333 -> window 60 + 480 (0.5 - y) / 2. Stay a pixel in.
    const int left = static_cast<int>(50 + 700 * 0.25 / 3.5) + 2;
    const int right = static_cast<int>(50 + 700 * 3.25 / 3.5) - 2;
    const int top = static_cast<int>(60 + 480 * (0.5 - 1.0 / 3.0) / 2.0) + 2;
    const int bottom = static_cast<int>(60 + 480 * (0.5 + 4.0 / 3.0) / 2.0) - 2;
    const int holes = count_pixels(left, top, right - left, bottom - top, rgba(1, 0, 1), 8);
    EXPECT_EQ(holes, 0) << "inside (" << left << ", " << top << ")-(" << right << ", " << bottom
                        << ")";
    g_scr_color(0.95f, 0.95f, 0.95f);
}

// The ramp z = i, level 1.5: a vertical line at x = 40 (between the
// centres 30 and 50, each cell 20 wide in a 0..100 scale on 400 units).
TEST_F(ContourDrawing, LinesAreDrawnWhereTheLevelIs) {
    g_def_scale_2D(0, 0, 100, 0, 100, 100, 100, 400, 400);
    g_sel_scale(0);
    draw_blue_level(ramp(5, 5), 5, 5, 0, 0, 100, 100, 1.5);
    g_vertex_buffer_flush();
    const Rgba blue = rgba(0, 0, 1);
    for (double y : {30.0, 50.0, 70.0}) {
        EXPECT_TRUE(window_pixel_is(100 + 40 * 4 + 0.5, 500 - y * 4, blue));
        EXPECT_TRUE(window_pixel_is(100 + 40 * 4 + 5, 500 - y * 4, background()));
        EXPECT_TRUE(window_pixel_is(100 + 40 * 4 - 5, 500 - y * 4, background()));
    }
    // The line ends at the outer samples' centres (y = 10 and 90).
    EXPECT_TRUE(window_pixel_is(100 + 40 * 4 + 0.5, 500 - 5 * 4, background()));
}

// Labels: the ramp's level 1.5 is a straight vertical line at x = 40
// (window x 260) from y = 10 to 90 (window 460 to 140): its label "1.5"
// sits at its middle (window y 300), turned to read upwards, in the text
// colour, and the line is broken for the text's width and 3 units either
// side.
TEST_F(ContourDrawing, LabelsSitInAGapOfTheLine) {
    g_def_scale_2D(0, 0, 100, 0, 100, 100, 100, 400, 400);
    g_sel_scale(0);
    g_text_size(14);
    g_text_color(0, 0.6f, 0, 1);
    const float angle = g_current_text_angle;
    const double need = g_text_measure("1.5").width + 2 * 3.0;
    g_contour_labels(1);
    draw_blue_level(ramp(5, 5), 5, 5, 0, 0, 100, 100, 1.5);
    g_contour_labels(0);
    g_vertex_buffer_flush();
    const Rgba blue = rgba(0, 0, 1), green = rgba(0, 0.6f, 0);
    const int gap_top = static_cast<int>(300 - need / 2) + 2;
    const int gap_bottom = static_cast<int>(300 + need / 2) - 2;
    EXPECT_EQ(count_pixels(255, gap_top, 10, gap_bottom - gap_top, blue, 60), 0)
        << "line pixels in the gap " << gap_top << ".." << gap_bottom;
    EXPECT_GT(count_pixels(250, gap_top, 20, gap_bottom - gap_top, green, 60), 10);
    EXPECT_TRUE(window_pixel_is(260.5, 150, blue));
    EXPECT_TRUE(window_pixel_is(260.5, 450, blue));
    EXPECT_TRUE(window_pixel_is(260.5, gap_top - 6, blue));
    EXPECT_TRUE(window_pixel_is(260.5, gap_bottom + 6, blue));
    EXPECT_EQ(g_current_text_angle, angle);
}

// The pixels of one colour in a scale's rectangle (window units), in
// window units, with their centre and the direction of their longest
// spread (degrees, 0..180, y down).
struct InkSpread {
    int count = 0;
    double x = 0, y = 0;
    double degrees = 0;
};

InkSpread ink_spread(double left, double top, double width, double height, const Rgba& colour) {
    const double s = g_screen_scale_factor;
    const int px = static_cast<int>(left * s), py = static_cast<int>(top * s);
    const int pw = static_cast<int>(width * s), ph = static_cast<int>(height * s);
    const std::vector<Rgba> pixels = drawable_region(px, py, pw, ph);
    std::vector<std::pair<double, double>> points;
    for (int j = 0; j < ph; ++j)
        for (int i = 0; i < pw; ++i)
            if (color_within(pixels[static_cast<size_t>(j) * pw + i], colour, 60))
                points.push_back({(px + i + 0.5) / s, (py + j + 0.5) / s});
    InkSpread out;
    out.count = static_cast<int>(points.size());
    if (points.empty()) return out;
    for (const auto& p : points) {
        out.x += p.first;
        out.y += p.second;
    }
    out.x /= out.count;
    out.y /= out.count;
    double xx = 0, yy = 0, xy = 0;
    for (const auto& p : points) {
        xx += (p.first - out.x) * (p.first - out.x);
        yy += (p.second - out.y) * (p.second - out.y);
        xy += (p.first - out.x) * (p.second - out.y);
    }
    out.degrees = 0.5 * std::atan2(2 * xy, xx - yy) * 180.0 / M_PI;
    if (out.degrees < 0) out.degrees += 180.0;
    return out;
}

// The angle between two directions (degrees), either way round: 0..90.
double direction_difference(double a, double b) {
    double d = std::fmod(std::fabs(a - b), 180.0);
    return std::min(d, 180.0 - d);
}

// Every level of z = sin x cos y over [0, 2 pi]^2 has contours long enough
// for its label (the levels +-0.75 only as small closed loops round the
// peaks, about 300 window units round): each level shows its label.
TEST_F(ContourDrawing, EveryLevelWithALongEnoughLineIsLabelled) {
    constexpr int N = 64;
    std::vector<float> z;
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i) {
            const double x = 2 * M_PI * (i + 0.5) / N, y = 2 * M_PI * (j + 0.5) / N;
            z.push_back(static_cast<float>(std::sin(x) * std::cos(y)));
        }
    g_def_scale_2D(0, 0, 2 * M_PI, 0, 2 * M_PI, 100, 100, 420, 420);
    const Rgba green = rgba(0, 0.6f, 0);
    for (double level : {-0.75, -0.5, -0.25, 0.0, 0.25, 0.5, 0.75}) {
        SCOPED_TRACE("level " + std::to_string(level));
        g_cls();
        g_sel_scale(0);
        g_text_size(14);
        g_text_color(0, 0.6f, 0, 1);
        g_contour_labels(1);
        draw_blue_level(z, N, N, 0, 0, 2 * M_PI, 2 * M_PI, level);
        g_contour_labels(0);
        g_vertex_buffer_flush();
        EXPECT_GT(ink_spread(100, 100, 420, 420, green).count, 20) << "no label drawn";
        // Each point of the level's traced lines is drawn, or lies in a
        // label's gap: within the 3 units beyond the text's ends, or beside
        // it (half the text's height and a curved line's sag).
        const std::vector<Rgba> pixels = drawable_region(100, 100, 420, 420);
        auto near = [&](double x, double y, double reach, const Rgba& colour) {
            for (int j = static_cast<int>(y - reach); j <= static_cast<int>(y + reach); ++j)
                for (int i = static_cast<int>(x - reach); i <= static_cast<int>(x + reach); ++i)
                    if (i >= 0 && j >= 0 && i < 420 && j < 420 &&
                        color_within(pixels[static_cast<size_t>(j) * 420 + i], colour, 60))
                        return true;
            return false;
        };
        const double gap_reach = 10;
        std::vector<std::vector<G_POINT_2D>> lines;
        sketra::contour_polylines(z.data(), N, N, 0, 0, 2 * M_PI, 2 * M_PI, level, lines);
        int missing = 0;
        for (const auto& line : lines)
            for (const G_POINT_2D& p : line) {
                const double x = p.x * 420 / (2 * M_PI), y = 420 - p.y * 420 / (2 * M_PI);
                if (!near(x, y, 2, rgba(0, 0, 1)) && !near(x, y, gap_reach, green)) ++missing;
            }
        EXPECT_EQ(missing, 0) << "points of the level neither drawn nor beside a label";
    }
}

// A small closed contour: the circle r = 0.3 of the field r = sqrt(x^2 +
// y^2) over [-1, 1]^2 (an ellipse where the units differ), some 60 window
// units across. Its label sits on the line, turned along its tangent (the
// ink's longest spread), and the line is broken under it; for a y axis
// pointing down, unequal units and at screen factors 1 and 2.
TEST_F(ContourDrawing, SmallClosedContoursAreLabelledAlongTheirCurve) {
    struct Case {
        const char* name;
        double y0, y1;  // the scale's y range
        double width, height;
    };
    const Case cases[] = {{"equal units", -1, 1, 420, 420},
                          {"y down", 1, -1, 420, 420},
                          {"unequal units", -1, 1, 600, 300}};
    constexpr int N = 101;
    std::vector<float> z;
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i) {
            const double x = -1 + 2.0 * (i + 0.5) / N, y = -1 + 2.0 * (j + 0.5) / N;
            z.push_back(static_cast<float>(std::hypot(x, y)));
        }
    const Rgba green = rgba(0, 0.6f, 0), blue = rgba(0, 0, 1);
    at_screen_factors_1_and_2([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            constexpr double LEFT = 100, TOP = 100;
            g_def_scale_2D(0, -1, 1, c.y0, c.y1, LEFT, TOP, c.width, c.height);
            g_cls();
            g_sel_scale(0);
            g_text_size(14);
            g_text_color(0, 0.6f, 0, 1);
            const double text_width = g_text_measure("0.3").width;
            g_contour_labels(1);
            g_line_color(0, 0, 1, 1);
            g_line_width(2);
            const double level = 0.3;
            g_contour_2D(z.data(), N, N, -1, -1, 1, 1, &level, 1);
            g_contour_labels(0);
            g_vertex_buffer_flush();
            const InkSpread label = ink_spread(LEFT, TOP, c.width, c.height, green);
            ASSERT_GT(label.count, 20) << "no label drawn";
            // The label's centre in data units lies on the circle.
            const double sx = c.width / 2, sy = c.height / (c.y1 - c.y0);
            const double x = (label.x - LEFT) / sx - 1;
            const double y = c.y1 - (label.y - TOP) / sy;
            EXPECT_NEAR(std::hypot(x, y), 0.3, 4.0 / std::min(c.width, c.height) * 2)
                << "label centre (" << label.x << ", " << label.y << ") = data (" << x << ", " << y
                << ")";
            // The tangent there, (-y, x) in data units, on the screen.
            const double tangent = std::atan2(-x * sy, -y * sx) * 180.0 / M_PI;
            EXPECT_LE(direction_difference(label.degrees, tangent), 15.0)
                << "label along " << label.degrees << " degrees, tangent " << tangent;
            // No line under the text; the rest of the circle is drawn.
            const double s = g_screen_scale_factor;
            const int px = static_cast<int>((label.x - text_width / 2) * s);
            const int py = static_cast<int>((label.y - text_width / 2) * s);
            const int side = static_cast<int>(text_width * s);
            const std::vector<Rgba> pixels = drawable_region(px, py, side, side);
            int under_text = 0;
            for (int j = 0; j < side; ++j)
                for (int i = 0; i < side; ++i) {
                    const double wx = (px + i + 0.5) / s - label.x;
                    const double wy = (py + j + 0.5) / s - label.y;
                    if (std::hypot(wx, wy) < text_width / 2 &&
                        color_within(pixels[static_cast<size_t>(j) * side + i], blue, 60))
                        ++under_text;
                }
            EXPECT_EQ(under_text, 0) << "line pixels under the label";
            // Every 5 degrees round the circle, away from the label's gap
            // (the text's width and 3 units either side), the line is drawn.
            for (int degrees = 0; degrees < 360; degrees += 5) {
                const double t = degrees * M_PI / 180.0;
                const double wx = LEFT + (0.3 * std::cos(t) + 1) * sx;
                const double wy = TOP + (c.y1 - 0.3 * std::sin(t)) * sy;
                if (std::hypot(wx - label.x, wy - label.y) < text_width / 2 + 3 + 4) continue;
                EXPECT_GT(ink_spread(wx - 2.5, wy - 2.5, 5, 5, blue).count, 0)
                    << "no line at " << degrees << " degrees round, window (" << wx << ", " << wy
                    << ")";
            }
        }
    });
}

// On a log x axis (1 to 1000) the line of z = i over x centres 100, 300,
// 500, ... at level 0.5 lies at x = 200, drawn at log10(200).
TEST_F(ContourDrawing, LinesFollowLogAxes) {
    g_def_scale_2D(0, 1, 1000, 0, 1, 100, 100, 600, 300);
    g_log_axes(0, 1, 0);
    g_sel_scale(0);
    draw_blue_level(ramp(5, 3), 5, 3, 0, 0, 1000, 1, 0.5);
    g_vertex_buffer_flush();
    const double x = 100 + 600 * std::log10(200.0) / 3.0;
    EXPECT_TRUE(window_pixel_is(x, 250, rgba(0, 0, 1)));
    EXPECT_TRUE(window_pixel_is(100 + 600 * std::log10(150.0) / 3.0, 250, background()));
    g_log_axes(0, 0, 0);
    g_def_scale_2D(0, 0, 100, 0, 100, 100, 100, 400, 400);
}

// A dashed contour made of segments much shorter than a stipple bit keeps
// the pattern running: seven eighths of the line show (type 7, XXXXXXX-),
// where segments each anchored at their own middle would show bit 0 or bit
// 7 about half the time each. The line zigzags by half a window unit from
// row to row (z = i + 0.5 (j mod 2)), so no point of it is left out as
// lying on the line through its neighbours.
TEST_F(ContourDrawing, StippleRunsOnAlongAPolyline) {
    at_screen_factors_1_and_2([this] { stipple_along_a_zigzag(); });
}

void ContourDrawing::stipple_along_a_zigzag() {
    // 200 columns 1 window unit wide, 100 rows 2 units tall.
    g_def_scale_2D(0, 0, 100, 0, 100, 100, 100, 200, 200);
    g_sel_scale(0);
    std::vector<float> z;
    for (int j = 0; j < 100; ++j)
        for (int i = 0; i < 200; ++i) z.push_back(static_cast<float>(i + 0.5 * (j % 2)));
    g_line_type(7);
    draw_blue_level(z, 200, 100, 0, 0, 100, 100, 99.75);
    g_vertex_buffer_flush();
    // The line zigzags between window x 199.5 and 200; rows 110..290.
    int on = 0, total = 0;
    for (int y = 110; y < 290; ++y, ++total)
        if (color_within(window_pixel(200.2, y + 0.5), rgba(0, 0, 1), 8)) ++on;
    int bits = 0;
    for (int b = 0; b < 8; ++b) bits += (g_stipple_type[7] >> b) & 1;
    EXPECT_NEAR(static_cast<double>(on) / total, bits / 8.0, 0.15)
        << on << " of " << total << " pixels drawn";
}

// A polyline whose points lie on a straight line within a tenth of a
// window unit is drawn with fewer segments, looking the same: the level of
// a fine ramp (1000 rows over 200 units, 999 segments) is one straight
// line, drawn in pieces of 33 segments (runs of at most 32 points are left
// out at a time).
TEST_F(ContourDrawing, PointsOnAStraightLineAreLeftOut) {
    g_def_scale_2D(0, 0, 100, 0, 100, 100, 100, 200, 200);
    g_sel_scale(0);
    const std::vector<float> z = ramp(4, 1000);
    const double level = 1.5;
    g_contour_2D(z.data(), 4, 1000, 0, 0, 100, 100, &level, 1);
    EXPECT_LE(g_vertex_buffer_lines.length, 2u * (999 / 33 + 1));
    g_vertex_buffer_flush();
    // Still drawn from the first sample row to the last (y 0.05 .. 99.95).
    EXPECT_TRUE(window_pixel_is(200.5, 299, rgba(0, 0, 0)));
    EXPECT_TRUE(window_pixel_is(200.5, 101, rgba(0, 0, 0)));
    EXPECT_TRUE(window_pixel_is(200.5, 200, rgba(0, 0, 0)));
}

// ----------------------------------------------------------- bad input

TEST_F(ContourDrawing, BadInputPrintsOneLineAndDrawsNothing) {
    g_def_scale_2D(0, 0, 100, 0, 100, 100, 100, 400, 400);
    const float z[4] = {0, 1, 2, 3};
    const double one = 0.5, two[] = {0, 1}, bad[] = {0, NAN};
    const float* none = nullptr;
    expect_bad_calls_draw_nothing({
        {"null values", true, [&] { g_contour_2D(none, 2, 2, 0, 0, 1, 1, &one, 1); },
         "g_contour_2D: the field needs at least 2 x 2 values\n"},
        {"nx below 2", true, [&] { g_contour_2D(z, 1, 4, 0, 0, 1, 1, &one, 1); },
         "g_contour_2D: the field needs at least 2 x 2 values\n"},
        {"no levels", true, [&] { g_contour_2D(z, 2, 2, 0, 0, 1, 1, &one, 0); },
         "g_contour_2D: needs at least 1 level\n"},
        {"a NaN level", true, [&] { g_contour_2D(z, 2, 2, 0, 0, 1, 1, bad, 2); },
         "g_contour_2D: the levels must be finite numbers\n"},
        {"no area", true, [&] { g_contour_2D(z, 2, 2, 0, 0, 0, 1, &one, 1); },
         "g_contour_2D: the field's rectangle is not finite or has no area\n"},
        {"no scale", false, [&] { g_contour_2D(z, 2, 2, 0, 0, 1, 1, &one, 1); },
         "Call g_sel_scale with a 2D scale before g_contour_2D\n"},
        {"filled, one level", true,
         [&] { g_contour_filled_2D(z, 2, 2, 0, 0, 1, 1, &one, 1, G_VIRIDIS); },
         "g_contour_filled_2D: needs at least 2 levels\n"},
        {"filled, unknown map", true, [&] { g_contour_filled_2D(z, 2, 2, 0, 0, 1, 1, two, 2, 99); },
         "g_contour_filled_2D: unknown colour map 99\n"},
        {"filled, equal levels", true,
         [&] {
             const double same[] = {1, 1};
             g_contour_filled_2D(z, 2, 2, 0, 0, 1, 1, same, 2, G_VIRIDIS);
         },
         "g_contour_filled_2D: needs at least two different levels\n"},
        {"filled, no scale", false,
         [&] { g_contour_filled_2D(z, 2, 2, 0, 0, 1, 1, two, 2, G_VIRIDIS); },
         "Call g_sel_scale with a 2D scale before g_contour_filled_2D\n"},
        {"segments, null values", false,
         [&] { EXPECT_EQ(g_contour_segments(none, 2, 2, 0, 0, 1, 1, 0.5, nullptr, 0), 0); },
         "g_contour_segments: the field needs at least 2 x 2 values\n"},
        {"segments, infinite level", false,
         [&] { EXPECT_EQ(g_contour_segments(z, 2, 2, 0, 0, 1, 1, INFINITY, nullptr, 0), 0); },
         "g_contour_segments: the level must be a finite number\n"},
        // Every sample of such a rectangle would lie at infinity (these
        // once gave 47 segments of NaN and infinite coordinates).
        {"segments, corners at both ends of the doubles", false,
         [&] { EXPECT_EQ(g_contour_segments(z, 2, 2, -1e308, 0, 1e308, 1, 1.5, nullptr, 0), 0); },
         "g_contour_segments: the field's rectangle is not finite or has no area\n"},
        {"lines, a rectangle taller than a double holds", true,
         [&] { g_contour_2D(z, 2, 2, 0, 1e308, 1, -1e308, &one, 1); },
         "g_contour_2D: the field's rectangle is not finite or has no area\n"},
        {"filled, a rectangle wider than a double holds", true,
         [&] { g_contour_filled_2D(z, 2, 2, -1.7e308, 0, 1.7e308, 1, two, 2, G_VIRIDIS); },
         "g_contour_filled_2D: the field's rectangle is not finite or has no area\n"},
    });
}

// ------------------------------------------------------- counts and work

// A field that could hold more segments than an int counts (two per
// square) is refused before any of its values is read: the array here
// holds four values only. The count once wrapped, and a buffer sized from
// it overflowed.
TEST(ContourSegments, FieldsWhoseCountCouldPassAnIntAreRefused) {
    const float z[4] = {0, 1, 2, 3};
    struct Size {
        int nx, ny;
    };
    for (const Size& s : {Size{32769, 32769}, Size{2, INT_MAX}, Size{46342, 23172}}) {
        int count = -1;
        EXPECT_EQ(stdout_of([&] {
                      count = g_contour_segments(z, s.nx, s.ny, 0, 0, 1, 1, 1.5, nullptr, 0);
                  }),
                  "g_contour_segments: the field has more than 1073741823 cells; its segments "
                  "cannot be counted\n")
            << s.nx << " x " << s.ny;
        EXPECT_EQ(count, 0);
    }
}

// Exactly as many segments as there is room for are written, and nothing
// beyond.
TEST(ContourSegments, WritesNoMoreThanTheRoomGiven) {
    const std::vector<float> z = ramp(5, 4);
    const int count = g_contour_segments(z.data(), 5, 4, 0, 0, 10, 8, 1.5, nullptr, 0);
    ASSERT_EQ(count, 3);
    std::vector<double> out(4 * count + 4, -7.0);
    EXPECT_EQ(g_contour_segments(z.data(), 5, 4, 0, 0, 10, 8, 1.5, out.data(), count), count);
    for (int k = 0; k < 4 * count; ++k) EXPECT_NE(out[k], -7.0) << "value " << k;
    for (int k = 4 * count; k < 4 * count + 4; ++k) EXPECT_EQ(out[k], -7.0) << "value " << k;
}

// One square from 0 to 1e6 crossed by many levels: the band pieces cost a
// bounded number of steps per crossing (pairing each crossing by search
// took 20 s for 100,000 levels).
TEST(ContourBands, OneSquareCrossedByManyLevelsTakesStepsLinearInTheLevels) {
    const float z[4] = {0.0f, 1e6f, 0.0f, 1e6f};  // rising along x
    for (int n : {1000, 10000, 100000}) {
        std::vector<double> levels(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) levels[static_cast<size_t>(k)] = (k + 0.5) * 1e6 / n;
        int pieces = 0;
        sketra::contour_band_pieces(z, 2, 2, 0, 0, 1, 1, levels,
                                    [&](int, const G_POINT_2D*, int) { ++pieces; });
        // The levels cut the square into n - 1 whole bands, each one piece.
        EXPECT_EQ(pieces, n - 1) << n << " levels";
        EXPECT_LE(sketra::contour_band_work(), static_cast<size_t>(8 * n + 64)) << n << " levels";
    }
}

// ------------------------------------------------------------- re-entry

// A message handler that calls a contour call while another runs (here
// during the log-axis line, for a field reaching below 0 on a log x axis):
// the inner call is refused with its line, and the outer one draws what it
// draws without the handler. (Such calls once shared the scratch of the
// running call: a crash or heap use after free.)
struct Reentry {
    std::function<void()> inner;
    std::vector<std::string> messages;
    bool called = false;
};

void reentering_handler(int, const char* message, void* user) {
    Reentry& r = *static_cast<Reentry*>(user);
    r.messages.push_back(message);
    if (r.called) return;
    r.called = true;
    r.inner();
}

TEST_F(ContourDrawing, ContourCallsFromAHandlerDuringAContourAreRefused) {
    const int n = 24;
    std::vector<float> z;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            z.push_back(static_cast<float>(std::sin(0.4 * i) * std::cos(0.3 * j)));
    const double levels[] = {-0.5, 0.0, 0.5};
    float small[4] = {0, 1, 2, 3};
    double room[64];
    struct Case {
        const char* name;
        std::function<void()> outer;
        std::function<void()> inner;
        const char* refused;
    };
    const Case cases[] = {
        {"segments inside lines", [&] { g_contour_2D(z.data(), n, n, -1, 0, 3, 1, levels, 3); },
         [&] { EXPECT_EQ(g_contour_segments(small, 2, 2, 0, 0, 1, 1, 1.5, room, 16), 0); },
         "g_contour_segments"},
        {"lines inside lines", [&] { g_contour_2D(z.data(), n, n, -1, 0, 3, 1, levels, 3); },
         [&] { g_contour_2D(z.data(), n, n, 0.1, 0, 3, 1, levels, 3); }, "g_contour_2D"},
        {"bands inside bands",
         [&] { g_contour_filled_2D(z.data(), n, n, -1, 0, 3, 1, levels, 3, G_VIRIDIS); },
         [&] { g_contour_filled_2D(z.data(), n, n, 0.1, 0, 3, 1, levels, 3, G_MAGMA); },
         "g_contour_filled_2D"},
    };
    g_def_scale_2D(0, 0.1, std::pow(10.0, 0.5), 0, 1, 100, 100, 400, 300);
    g_log_axes(0, 1, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The picture without a handler.
        g_cls();
        g_sel_scale(0);
        sketra::log_frame_end();
        stdout_of(c.outer);
        g_vertex_buffer_flush();
        const std::vector<Rgba> expected = drawable_region(0, 0, sketra_width, sketra_height);

        g_cls();
        g_sel_scale(0);
        sketra::log_frame_end();
        Reentry r;
        r.inner = c.inner;
        g_message_handler(reentering_handler, &r);
        c.outer();
        g_message_handler(nullptr, nullptr);
        g_vertex_buffer_flush();
        EXPECT_TRUE(r.called) << "no message reached the handler";
        ASSERT_EQ(r.messages.size(), 2u);
        EXPECT_EQ(r.messages[1], std::string(c.refused) +
                                     ": called while another contour call is running (from a "
                                     "message handler); nothing is done");
        EXPECT_TRUE(drawable_region(0, 0, sketra_width, sketra_height) == expected)
            << "the outer call drew another picture";
    }
    g_log_axes(0, 0, 0);
    sketra::log_frame_end();
}

// ------------------------------------------------------------ SVG figures

// Channels within this many levels count as the same colour.
constexpr int FIGURE_TOLERANCE = 16;

class ContourFigures : public ContourDrawing {
protected:
    void TearDown() override {
        ContourDrawing::TearDown();
        folder_.remove();
    }
    // Draws `scene` into a frame saved both as PNG and SVG; the SVG's text
    // and the share of pixels its rsvg-convert rendering shares with the
    // screen.
    template <typename Scene>
    double figure_agreement(Scene scene, std::string* svg_text) {
        const std::string png = folder_.file("screen.png"), svg = folder_.file("figure.svg");
        const std::string rendered = folder_.file("figure.png");
        g_save_svg(svg.c_str());
        g_save_frame(png.c_str());
        scene();
        g_finish();
        std::ifstream in(svg);
        std::stringstream text;
        text << in.rdbuf();
        *svg_text = text.str();
        CommandResult r = run_command({"rsvg-convert", "-w", std::to_string(sketra_width), "-h",
                                       std::to_string(sketra_height), "-o", rendered, svg});
        EXPECT_EQ(r.status, 0) << "rsvg-convert could not render " << svg;
        const Picture a = read_png(png), b = read_png(rendered);
        EXPECT_TRUE(a.error.empty()) << a.error;
        EXPECT_TRUE(b.error.empty()) << b.error;
        if (a.width != b.width || a.height != b.height || a.rgba.empty()) return 0.0;
        long same = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const Rgba p = a.at(x, y), q = b.at(x, y);
                if (std::abs(p.r - q.r) <= FIGURE_TOLERANCE &&
                    std::abs(p.g - q.g) <= FIGURE_TOLERANCE &&
                    std::abs(p.b - q.b) <= FIGURE_TOLERANCE)
                    ++same;
            }
        return static_cast<double>(same) / (static_cast<double>(a.width) * a.height);
    }
    // A cleared frame and the cone's square scale selected: -2.05..2.05
    // both ways on a 500 x 500 rectangle at (100, 50).
    static void clear_and_select_cone_scale() {
        g_cls();
        g_def_scale_2D(0, -2.05, 2.05, -2.05, 2.05, 100, 50, 500, 500);
        g_sel_scale(0);
    }
    ScratchFolder folder_;
};

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::vector<float> cone(int n) {
    std::vector<float> z;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            z.push_back(static_cast<float>(std::hypot(-2.0 + 0.1 * i, -2.0 + 0.1 * j)));
    return z;
}

// A ring drawn solid and one drawn dashed: each is one path with a single
// subpath (one move, then line-tos), and the figure looks like the screen.
TEST_F(ContourFigures, EachPolylineIsOnePath) {
    const std::vector<float> z = cone(41);
    std::string svg;
    const double share = figure_agreement(
        [&] {
            clear_and_select_cone_scale();
            g_line_color(0, 0, 1, 1);
            g_line_width(3);
            const double solid = 1.2;
            g_contour_2D(z.data(), 41, 41, -2.05, -2.05, 2.05, 2.05, &solid, 1);
            g_line_type(3);
            g_line_color(1, 0, 0, 1);
            const double dashed = 1.8;
            g_contour_2D(z.data(), 41, 41, -2.05, -2.05, 2.05, 2.05, &dashed, 1);
        },
        &svg);
    EXPECT_GE(share, 0.995);
    EXPECT_EQ(count_of(svg, "<path fill=\"none\""), 2) << svg.substr(0, 2000);
    EXPECT_EQ(count_of(svg, "M"), 2);
    EXPECT_GT(count_of(svg, "L"), 80);
    EXPECT_EQ(count_of(svg, "stroke-dasharray"), 1);
}

// Filled bands, their contour lines and streamlines over them: the figure
// shows what the screen shows.
TEST_F(ContourFigures, FilledContoursLinesAndStreamlinesMatchTheScreen) {
    const std::vector<float> z = cone(41);
    std::vector<float> u, v;
    for (int j = 0; j < 21; ++j)
        for (int i = 0; i < 21; ++i) {
            u.push_back(static_cast<float>(-(-2.0 + 0.2 * j)));
            v.push_back(static_cast<float>(-2.0 + 0.2 * i));
        }
    std::string svg;
    const double share = figure_agreement(
        [&] {
            clear_and_select_cone_scale();
            const double levels[] = {0, 0.5, 1.0, 1.5, 2.0, 2.5, 2.9};
            g_contour_filled_2D(z.data(), 41, 41, -2.05, -2.05, 2.05, 2.05, levels, 7, G_VIRIDIS);
            g_line_color(0, 0, 0, 1);
            g_line_width(1.5f);
            g_contour_2D(z.data(), 41, 41, -2.05, -2.05, 2.05, 2.05, levels, 7);
            g_line_color(1, 1, 1, 1);
            g_streamlines_2D(u.data(), v.data(), 21, 21, -2.1, -2.1, 2.1, 2.1, 0.3);
        },
        &svg);
    EXPECT_GE(share, 0.97);
    EXPECT_GT(count_of(svg, "<polygon"), 100);
}

}  // namespace
