// Histogram bins and counts (g_histogram_counts), without a window: the bin
// edges and counts of numpy's histogram for given and automatic bin
// numbers, given and data ranges, values on edges, NaN and infinities, and
// the size query and bad inputs.
//
// Every expected table below was produced once by Debian's python3-numpy
// 1.24.2 (numpy.histogram(data, bins=..., range=...), bins='auto' for the
// automatic cases) and written here as literals.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "sketra_test.h"

using namespace sketra_test;

namespace {

const std::vector<double> NORMAL_40 = {
    0.001,  0.299,  -0.274, -0.891, -0.455, -0.992, 0.06,   1.34,   -0.492, -0.62,
    0.49,   0.357,  0.105,  -0.93,  -0.029, 0.695,  -1.344, -0.458, -1.901, -1.29,
    -1.842, -0.235, -1.267, 0.271,  0.157,  -0.187, -2.517, -0.539, -0.049, 0.113,
    -1.53,  -0.478, -0.979, -0.809, 1.061,  -0.808, -0.033, 0.884,  -0.584, -0.112};

const std::vector<double> WITH_NAN = {0.5, NAN, 1.5, INFINITY, -INFINITY, 2.5, 2.5, 3.0, -1.0, 3.5};

std::vector<double> squares() {
    std::vector<double> v;
    for (int i = 0; i < 1000; ++i) v.push_back(static_cast<double>(i) * i / 1000.0);
    return v;
}

struct Answer {
    std::vector<double> counts;
    std::vector<double> edges;
};

// numpy's seven bins over NORMAL_40's range; bins='auto' chose seven bins
// there and gave the same table.
const Answer NORMAL_40_SEVEN_BINS = {
    {1, 3, 7, 9, 12, 5, 3},
    {-2.517, -1.9659999999999997, -1.4149999999999998, -0.8639999999999999, -0.3129999999999997,
     0.23800000000000043, 0.7890000000000001, 1.34}};

// numpy's four bins over WITH_NAN's finite extent; bins='auto' chose four
// bins there and gave the same table.
const Answer WITH_NAN_FOUR_BINS = {{1, 1, 1, 4}, {-1.0, 0.125, 1.25, 2.375, 3.5}};

struct Case {
    const char* name;
    std::vector<double> data;
    int bins;
    double lo, hi;
    std::vector<double> counts;
    std::vector<double> edges;
};

const double NO_RANGE = 0.0;  // lo == hi: the data's own range

const std::vector<Case> CASES = {
    {"auto bins over the data", NORMAL_40, 0, NO_RANGE, NO_RANGE, NORMAL_40_SEVEN_BINS.counts,
     NORMAL_40_SEVEN_BINS.edges},
    {"seven bins over the data", NORMAL_40, 7, NO_RANGE, NO_RANGE, NORMAL_40_SEVEN_BINS.counts,
     NORMAL_40_SEVEN_BINS.edges},
    {"five bins over a given range",
     NORMAL_40,
     5,
     -1.0,
     1.0,
     {7, 8, 10, 4, 2},
     {-1.0, -0.6, -0.19999999999999996, 0.20000000000000018, 0.6000000000000001, 1.0}},
    {"auto bins over a given range count only the values inside",
     NORMAL_40,
     -1,
     -1.0,
     1.0,
     {6, 7, 3, 8, 4, 2, 1},
     {-1.0, -0.7142857142857143, -0.4285714285714286, -0.1428571428571429, 0.1428571428571428,
      0.4285714285714284, 0.7142857142857142, 1.0}},
    {"values on edges open their bin; the last bin is closed",
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
     10,
     0,
     10,
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 2},
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"an inexact edge decides by its own value",
     {0.1, 0.2, 0.3, 0.7},
     3,
     0.1,
     0.7,
     {2, 1, 1},
     {0.1, 0.3, 0.5, 0.7}},
    {"a single value spans one unit", {5.0}, 0, NO_RANGE, NO_RANGE, {1}, {4.5, 5.5}},
    {"equal values span one unit", {2, 2, 2}, 0, NO_RANGE, NO_RANGE, {3}, {1.5, 2.5}},
    {"a zero IQR falls back on Sturges",
     {1, 1, 1, 1, 1, 1, 1, 1, 1, 10},
     0,
     NO_RANGE,
     NO_RANGE,
     {9, 0, 0, 0, 1},
     {1.0, 2.8, 4.6, 6.4, 8.2, 10.0}},
    {"no data: one bin over [0, 1]", {}, 0, NO_RANGE, NO_RANGE, {0}, {0.0, 1.0}},
    {"NaN, infinities and values outside are not counted",
     WITH_NAN,
     3,
     0,
     3,
     {1, 1, 3},
     {0, 1, 2, 3}},
    {"auto bins over a range skip NaN and infinities",
     WITH_NAN,
     0,
     0,
     3,
     {1, 0, 1, 3},
     {0.0, 0.75, 1.5, 2.25, 3.0}},
    {"the data's range is its finite extent", WITH_NAN, 4, NO_RANGE, NO_RANGE,
     WITH_NAN_FOUR_BINS.counts, WITH_NAN_FOUR_BINS.edges},
    {"auto over the finite extent", WITH_NAN, 0, NO_RANGE, NO_RANGE, WITH_NAN_FOUR_BINS.counts,
     WITH_NAN_FOUR_BINS.edges},
};

TEST(HistogramCounts, MatchNumpy) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.data.size());
        const double* data = c.data.empty() ? WITH_NAN.data() : c.data.data();
        const int b = g_histogram_counts(data, n, c.bins, c.lo, c.hi, nullptr, nullptr, 0);
        ASSERT_EQ(b, static_cast<int>(c.counts.size()));
        std::vector<double> edges(b + 1, -7.0), counts(b, -7.0);
        EXPECT_EQ(g_histogram_counts(data, n, c.bins, c.lo, c.hi, edges.data(), counts.data(), b),
                  b);
        for (int k = 0; k < b; ++k) EXPECT_EQ(counts[k], c.counts[k]) << "bin " << k;
        // numpy prints the shortest decimal that reads back as its double,
        // so the literals are the very doubles it computed.
        for (int k = 0; k <= b; ++k) EXPECT_EQ(edges[k], c.edges[k]) << "edge " << k;
    }
}

// numpy: bins='auto' over (i*i/1000 for i in 0..999) gives 11 bins, the
// first counts 302, 124, 96, 81, 71, the last three 52, 49, 47, and the
// second edge 90.72736363636363.
TEST(HistogramCounts, AutoBinsOfASkewedSample) {
    const std::vector<double> v = squares();
    const int n = static_cast<int>(v.size());
    const int b = g_histogram_counts(v.data(), n, 0, 0, 0, nullptr, nullptr, 0);
    ASSERT_EQ(b, 11);
    std::vector<double> edges(b + 1), counts(b);
    g_histogram_counts(v.data(), n, 0, 0, 0, edges.data(), counts.data(), b);
    const std::vector<double> head = {302, 124, 96, 81, 71}, tail = {52, 49, 47};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(counts[k], head[k]) << "bin " << k;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(counts[8 + k], tail[k]) << "bin " << 8 + k;
    EXPECT_EQ(edges[1], 90.72736363636363);
    EXPECT_EQ(edges[11], 998.001);
}

// Counts add up to the values inside the range: an invariant over many
// random data sets and bin numbers.
TEST(HistogramCounts, CountsAddUpToTheValuesInside) {
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) / 16777216.0;
    };
    for (int trial = 0; trial < 50; ++trial) {
        std::vector<double> v(1 + trial * 7);
        for (double& x : v) x = std::floor(next() * 40) / 4 - 3;  // many values on edges
        const double lo = -2, hi = 5;
        int inside = 0;
        for (double x : v) inside += x >= lo && x <= hi;
        const int bins = trial % 9;
        const int n = static_cast<int>(v.size());
        const int b = g_histogram_counts(v.data(), n, bins, lo, hi, nullptr, nullptr, 0);
        std::vector<double> edges(b + 1), counts(b);
        g_histogram_counts(v.data(), n, bins, lo, hi, edges.data(), counts.data(), b);
        double total = 0;
        for (double c : counts) total += c;
        EXPECT_EQ(total, inside) << "trial " << trial << ", " << b << " bins";
        EXPECT_EQ(edges[0], lo);
        EXPECT_EQ(edges[b], hi);
    }
}

TEST(HistogramCounts, TooFewRoomWritesNothing) {
    const double v[] = {1, 2, 3, 4};
    double edges[3] = {-7, -7, -7}, counts[2] = {-7, -7};
    EXPECT_EQ(g_histogram_counts(v, 4, 4, 0, 0, edges, counts, 2), 4);
    EXPECT_EQ(edges[0], -7);
    EXPECT_EQ(counts[0], -7);
}

// Bounds whose distance a double cannot hold (or cannot divide by the
// number of bins) still give finite, increasing edges and every value
// inside counted once, in the bin that the worked edges put it in.
struct ExtremeCase {
    const char* name;
    std::vector<double> data;
    int bins;
    double lo, hi;
    int expected_bins;
    std::vector<double> counts;
};

const std::vector<ExtremeCase> EXTREME_CASES = {
    // Edges i * 1e-321: 0 opens bin 0 and 1e-320, the last edge, closes bin 9.
    {"a subnormal span", {0.0, 1e-320}, 10, NO_RANGE, NO_RANGE, 10, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
    // Edges -1e308, -5e307, 0, 5e307, 1e308.
    {"data spanning the whole double range",
     {-1e308, 1e308},
     4,
     NO_RANGE,
     NO_RANGE,
     4,
     {1, 0, 0, 1}},
    {"a given range wider than the largest double",
     {0.0, 1.0, 2.0, -7e307, 7e307},
     4,
     -1e308,
     1e308,
     4,
     {1, 0, 3, 1}},
    // Sturges: 2e308 / 3; Freedman-Diaconis: 2 (1.25e307 + 1.25e307) 2 /
    // 4^(1/3) = 6.3e307, the smaller: ceil(2e308 / 6.3e307) = 4 bins.
    {"automatic bins over data holding both extremes",
     {-1e308, 0.0, 1e308, 5.0},
     0,
     NO_RANGE,
     NO_RANGE,
     4,
     {1, 0, 2, 1}},
};

TEST(HistogramCounts, ExtremeSpansGiveFiniteEdges) {
    for (const ExtremeCase& c : EXTREME_CASES) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.data.size());
        const int b = g_histogram_counts(c.data.data(), n, c.bins, c.lo, c.hi, nullptr, nullptr, 0);
        ASSERT_EQ(b, c.expected_bins);
        std::vector<double> edges(b + 1), counts(b);
        g_histogram_counts(c.data.data(), n, c.bins, c.lo, c.hi, edges.data(), counts.data(), b);
        for (int k = 0; k <= b; ++k) {
            EXPECT_TRUE(std::isfinite(edges[k])) << "edge " << k << " is " << edges[k];
            if (k > 0) {
                EXPECT_LT(edges[k - 1], edges[k]) << "edge " << k;
            }
        }
        for (int k = 0; k < b; ++k) EXPECT_EQ(counts[k], c.counts[k]) << "bin " << k;
    }
}

// A number of bins beyond the automatic choice's limit is brought down to
// it with one line, before anything is allocated; from the drawing call as
// well, whose bars are then made from that many bins.
TEST(HistogramCounts, BinsBeyondTheLimitAreCapped) {
    const double v[] = {0.0, 1.0, 2.0};
    for (int bins : {(1 << 24) + 1, INT_MAX}) {
        int b = 0;
        EXPECT_EQ(stdout_of([&] { b = g_histogram_counts(v, 3, bins, 0, 0, nullptr, nullptr, 0); }),
                  "g_histogram_counts: more than 16777216 bins asked for; 16777216 are used\n")
            << bins << " bins";
        EXPECT_EQ(b, 1 << 24) << bins << " bins";
    }
    // The limit itself is no fault.
    EXPECT_EQ(stdout_of([&] {
                  EXPECT_EQ(g_histogram_counts(v, 3, 1 << 24, 0, 0, nullptr, nullptr, 0), 1 << 24);
              }),
              "");
}

class HistogramDrawing : public SketraTest {};

TEST_F(HistogramDrawing, TooManyBinsDrawTheCappedHistogram) {
    g_def_scale_2D(0, 0, 2, 0, 2, 100, 100, 400, 300);
    g_sel_scale(0);
    const double v[] = {0.25, 0.5, 1.75};
    EXPECT_EQ(stdout_of([&] { g_histogram_2D(nullptr, v, 3, INT_MAX, 0, 2); }),
              "g_histogram_counts: more than 16777216 bins asked for; 16777216 are used\n");
}

TEST(HistogramCounts, BadInputsSayWhichCall) {
    const double v[] = {1, 2};
    struct Bad {
        const char* name;
        const double* values;
        int n;
        std::string message;
    };
    for (const Bad& c : {Bad{"negative n", v, -1, "g_histogram_counts: n is negative\n"},
                         Bad{"null values", nullptr, 2, "g_histogram_counts: values is null\n"}}) {
        int b = -1;
        EXPECT_EQ(
            stdout_of([&] { b = g_histogram_counts(c.values, c.n, 3, 0, 1, nullptr, nullptr, 0); }),
            c.message)
            << c.name;
        EXPECT_EQ(b, 0) << c.name;
    }
    // No data at all is an empty data set, not an error.
    EXPECT_EQ(stdout_of([&] { g_histogram_counts(nullptr, 0, 3, 0, 1, nullptr, nullptr, 0); }), "");
}

}  // namespace
