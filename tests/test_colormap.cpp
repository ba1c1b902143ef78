// Colour maps: g_colormap against entries of the published tables (typed in
// here from those tables, not from the library's data file), the entry rule
// at and around the bounds, reversed bounds, NaN and the bad-bound rules.
// No window is needed.
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

// Checks g_colormap as a plain function from map, value and bounds to a colour, mostly by walking
// tables of cases. Known colours are read at entry centres through centre_of, and the grey map
// then serves as a ruler that turns a returned colour back into an entry number. Colours are
// compared by colours_equal, which prints both through show on a mismatch. The tests of bad bounds
// and unknown maps also capture stdout around each call, because the printed line is part of the
// result.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

std::string show(const G_COLOR& c) {
    std::ostringstream out;
    // Nine significant digits tell any two different floats apart, so a mismatch never prints as
    // two equal colours.
    out.precision(9);
    out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
    return out.str();
}

::testing::AssertionResult colours_equal(const G_COLOR& actual, const G_COLOR& expected,
                                         float tolerance = 1e-6f) {
    // A NaN channel makes its comparison false, so it ends in the failure branch and cannot pass
    // as equal. Alpha counts too, which separates opaque black from no colour.
    if (std::fabs(actual.r - expected.r) <= tolerance &&
        std::fabs(actual.g - expected.g) <= tolerance &&
        std::fabs(actual.b - expected.b) <= tolerance &&
        std::fabs(actual.a - expected.a) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << show(actual) << ", expected " << show(expected);
}

// The value at the middle of entry k on the bounds 0..1.
double centre_of(int k) { return (k + 0.5) / 256.0; }

// One known colour: entry is the index 0..255 within map. Alpha is not stored, since the test
// expects 1 for each of these.
struct PublishedEntry {
    const char* name;
    int map;
    int entry;
    float r, g, b;
};

// Entries 0, 64, 128, 192 and 255 as published.
const PublishedEntry PUBLISHED[] = {
    {"viridis", G_VIRIDIS, 0, 0.267004f, 0.004874f, 0.329415f},
    {"viridis", G_VIRIDIS, 64, 0.229739f, 0.322361f, 0.545706f},
    {"viridis", G_VIRIDIS, 128, 0.127568f, 0.566949f, 0.550556f},
    {"viridis", G_VIRIDIS, 192, 0.369214f, 0.788888f, 0.382914f},
    {"viridis", G_VIRIDIS, 255, 0.993248f, 0.906157f, 0.143936f},
    {"magma", G_MAGMA, 0, 0.001462f, 0.000466f, 0.013866f},
    {"magma", G_MAGMA, 128, 0.716387f, 0.214982f, 0.475290f},
    {"magma", G_MAGMA, 255, 0.987053f, 0.991438f, 0.749504f},
    {"inferno", G_INFERNO, 0, 0.001462f, 0.000466f, 0.013866f},
    {"inferno", G_INFERNO, 128, 0.735683f, 0.215906f, 0.330245f},
    {"inferno", G_INFERNO, 255, 0.988362f, 0.998364f, 0.644924f},
    {"plasma", G_PLASMA, 0, 0.050383f, 0.029803f, 0.527975f},
    {"plasma", G_PLASMA, 128, 0.798216f, 0.280197f, 0.469538f},
    {"plasma", G_PLASMA, 255, 0.940015f, 0.975158f, 0.131326f},
    {"cividis", G_CIVIDIS, 0, 0.000000f, 0.135112f, 0.304751f},
    {"cividis", G_CIVIDIS, 255, 0.995737f, 0.909344f, 0.217772f},
    {"turbo", G_TURBO, 0, 0.18995f, 0.07176f, 0.23217f},
    {"turbo", G_TURBO, 128, 0.64362f, 0.98999f, 0.23356f},
    {"turbo", G_TURBO, 255, 0.47960f, 0.01583f, 0.01055f},
    {"coolwarm", G_COOLWARM, 0, 0.2298057f, 0.298717966f, 0.753683153f},
    {"coolwarm", G_COOLWARM, 255, 0.705673158f, 0.01555616f, 0.150232812f},
    {"grey", G_GREY, 0, 0.0f, 0.0f, 0.0f},
    {"grey", G_GREY, 51, 0.2f, 0.2f, 0.2f},
    {"grey", G_GREY, 255, 1.0f, 1.0f, 1.0f},
};

TEST(Colormap, EnumeratorsKeepTheirNumbers) {
    // Listed in the order of their numbers, 0 to 7. Code that passes a map as a plain int depends
    // on these values.
    const int maps[] = {G_VIRIDIS, G_MAGMA, G_INFERNO,  G_PLASMA,
                        G_CIVIDIS, G_TURBO, G_COOLWARM, G_GREY};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(maps[k], k);
}

TEST(Colormap, EntryCentresGiveThePublishedColours) {
    for (const PublishedEntry& e : PUBLISHED) {
        // The centre lies half an entry from both edges, so rounding cannot tip the lookup into a
        // neighbour: entry 64 is read at 64.5 / 256 = 0.251953125.
        const G_COLOR expected = {e.r, e.g, e.b, 1.0f};
        EXPECT_TRUE(colours_equal(g_colormap(e.map, centre_of(e.entry), 0.0, 1.0), expected))
            << e.name << " entry " << e.entry;
    }
}

TEST(Colormap, CoolwarmIsGreyishInTheMiddleAndSymmetricInLightness) {
    // Moreland's map passes near (0.865, 0.865, 0.865) between entries 127 and 128.
    const G_COLOR lower = g_colormap(G_COOLWARM, centre_of(127), 0.0, 1.0);
    const G_COLOR upper = g_colormap(G_COOLWARM, centre_of(128), 0.0, 1.0);
    // Neither entry is exactly grey, hence the wide tolerance of 0.01; the two checks after the
    // loop tell the halves apart.
    for (const G_COLOR& c : {lower, upper}) {
        EXPECT_NEAR(c.r, 0.865, 0.01) << show(c);
        EXPECT_NEAR(c.g, 0.865, 0.01) << show(c);
        EXPECT_NEAR(c.b, 0.865, 0.01) << show(c);
    }
    EXPECT_LT(lower.r, lower.b) << "the lower half is the blue one";
    EXPECT_GT(upper.r, upper.b) << "the upper half is the red one";
}

// The value rule, read through the grey map, whose entry k is k / 255.
struct EntryCase {
    // Printed when the case fails; entry is the index expected for value on vmin..vmax.
    const char* what;
    double value, vmin, vmax;
    int entry;
};

// The entry is 256 t rounded down and held within 0..255, with t = (value - vmin) / (vmax - vmin).
// Reversed bounds need no rule of their own: 5 on 6..2 gives t = -1 / -4 = 0.25, entry 64. At vmax
// t = 1 would give 256, so it is held at 255. On -1e308..1e308 the plain difference overflows to
// infinity, yet -5e307 must still give entry 64.
const EntryCase ENTRY_CASES[] = {
    {"vmin gives entry 0", 2.0, 2.0, 6.0, 0},
    {"just above vmin stays in entry 0", 2.0 + 1e-9, 2.0, 6.0, 0},
    {"below vmin clamps to entry 0", -100.0, 2.0, 6.0, 0},
    {"minus infinity clamps to entry 0", -INF, 2.0, 6.0, 0},
    {"t = 1/256 starts entry 1", 2.0 + 4.0 / 256.0, 2.0, 6.0, 1},
    {"just below t = 1/256 is entry 0", 2.0 + 4.0 / 256.0 - 1e-12, 2.0, 6.0, 0},
    {"the middle is entry 128", 4.0, 2.0, 6.0, 128},
    {"just below the middle is entry 127", 4.0 - 1e-12, 2.0, 6.0, 127},
    {"just below vmax is entry 255", 6.0 - 1e-12, 2.0, 6.0, 255},
    {"vmax gives entry 255", 6.0, 2.0, 6.0, 255},
    {"above vmax clamps to entry 255", 1e300, 2.0, 6.0, 255},
    {"plus infinity clamps to entry 255", INF, 2.0, 6.0, 255},
    {"reversed: vmin (the larger) gives entry 0", 6.0, 6.0, 2.0, 0},
    {"reversed: vmax (the smaller) gives entry 255", 2.0, 6.0, 2.0, 255},
    {"reversed: below both gives entry 255", -5.0, 6.0, 2.0, 255},
    {"reversed: a quarter of the way is entry 64", 5.0, 6.0, 2.0, 64},
    {"reversed: plus infinity gives entry 0", INF, 6.0, 2.0, 0},
    {"a range wider than the doubles still clamps", INF, -1e308, 1e308, 255},
    {"halfway to a bound near the largest double is entry 128", 5e307, 0.0, 1e308, 128},
    {"a value near the largest double below vmax", 9e307, 0.0, 1e308, 230},
    {"the middle of a range wider than the doubles is entry 128", 0.0, -1e308, 1e308, 128},
    {"a quarter of a range wider than the doubles is entry 64", -5e307, -1e308, 1e308, 64},
    {"reversed: the middle of a range wider than the doubles", 0.0, 1e308, -1e308, 128},
};

TEST(Colormap, ValuesPickTheirEntryAndClampAtTheBounds) {
    for (const EntryCase& c : ENTRY_CASES) {
        // Divided by 255, not 256, so that entry 255 is exactly white. Neighbouring greys differ
        // by about 0.0039, far more than the tolerance of 1e-6, so being one entry off fails.
        const float k = static_cast<float>(c.entry / 255.0);
        EXPECT_TRUE(colours_equal(g_colormap(G_GREY, c.value, c.vmin, c.vmax), {k, k, k, 1.0f}))
            << c.what << " (value " << c.value << " on " << c.vmin << ".." << c.vmax << ")";
    }
}

TEST(Colormap, EveryEntryOfEveryMapIsReachedInOrder) {
    // Walking the entry centres visits 256 distinct, opaque, finite colours
    // in grey in increasing order (the other maps: no entry is skipped).
    for (int map = 0; map < G_COLORMAP_COUNT; ++map) {
        // Entry 0 is the starting point, so the loop begins at 1 and makes 255 comparisons of
        // neighbours.
        G_COLOR previous = g_colormap(map, centre_of(0), 0.0, 1.0);
        for (int k = 1; k < 256; ++k) {
            const G_COLOR c = g_colormap(map, centre_of(k), 0.0, 1.0);
            // Checked first because NaN is unequal to everything and would slip through the
            // comparison with the previous entry.
            ASSERT_TRUE(std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b));
            EXPECT_EQ(c.a, 1.0f);
            // A difference in one channel is enough.
            EXPECT_FALSE(c.r == previous.r && c.g == previous.g && c.b == previous.b)
                << "map " << map << " entries " << k - 1 << " and " << k << " are equal";
            if (map == G_GREY) {
                EXPECT_GT(c.r, previous.r) << "entry " << k;
            }
            previous = c;
        }
    }
}

TEST(Colormap, NaNHasNoColour) {
    // Alpha 0 is what marks the missing colour: entry 0 of the grey map is black as well, but
    // opaque.
    for (int map = 0; map < G_COLORMAP_COUNT; ++map)
        EXPECT_TRUE(colours_equal(g_colormap(map, NaN, 0.0, 1.0), {0, 0, 0, 0})) << "map " << map;
}

// Compared as a whole with the captured output, so a second line or a missing newline fails too.
const char* const BAD_BOUNDS =
    "g_colormap: vmin and vmax must be finite and different; the map's middle colour is used\n";

// There is no expected entry here, as each case must give the middle one.
struct BoundsCase {
    const char* what;
    double value, vmin, vmax;
};

// With equal bounds the value's side must not matter: below, on and above them all give the middle
// entry, with no clamping to an end. The other cases spoil one bound each and keep the value at
// 0.5.
const BoundsCase BAD_BOUND_CASES[] = {
    {"equal bounds, value below", 0.0, 1.0, 1.0},
    {"equal bounds, value on them", 1.0, 1.0, 1.0},
    {"equal bounds, value above", 2.0, 1.0, 1.0},
    {"infinite vmax", 0.5, 0.0, INF},
    {"infinite vmin", 0.5, -INF, 1.0},
    {"NaN vmin", 0.5, NaN, 1.0},
};

TEST(Colormap, BadBoundsGiveTheMiddleEntryAndOneLine) {
    // Taken with good bounds and before any capture starts, so this call adds nothing to the text
    // compared below.
    const G_COLOR middle = g_colormap(G_MAGMA, centre_of(128), 0.0, 1.0);
    for (const BoundsCase& c : BAD_BOUND_CASES) {
        // A fresh capture for each case shows that the line is printed on every bad call, not just
        // on the first.
        testing::internal::CaptureStdout();
        const G_COLOR got = g_colormap(G_MAGMA, c.value, c.vmin, c.vmax);
        // Reading the text also ends the capture, which must happen before the next case starts
        // another.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), BAD_BOUNDS) << c.what;
        EXPECT_TRUE(colours_equal(got, middle)) << c.what;
    }
}

TEST(Colormap, NaNWithBadBoundsStaysTransparentWithoutAMessage) {
    testing::internal::CaptureStdout();
    // Both rules apply to this call, and the one for a NaN value wins over the one for equal
    // bounds.
    const G_COLOR got = g_colormap(G_VIRIDIS, NaN, 1.0, 1.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(colours_equal(got, {0, 0, 0, 0}));
}

TEST(Colormap, UnknownMapsPrintOneLineAndGiveNoColour) {
    // The valid maps are 0..7, so -1 and 8 are the nearest numbers outside on either side.
    for (int map : {-1, 8, 1000}) {
        testing::internal::CaptureStdout();
        const G_COLOR got = g_colormap(map, 0.5, 0.0, 1.0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "g_colormap: the map must be one of G_VIRIDIS .. G_GREY\n")
            << "map " << map;
        // Unlike bad bounds, an unknown map has no middle entry to fall back on, so the result is
        // fully transparent.
        EXPECT_TRUE(colours_equal(got, {0, 0, 0, 0})) << "map " << map;
    }
}

}  // namespace
