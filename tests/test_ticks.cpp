// Tick positions and tick labels (g_ticks, g_tick_format, g_tick_label):
// pure functions, tested without a window.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "sketra_test.h"

namespace {

std::vector<double> ticks_of(double lo, double hi, int count, int max_ticks = 64) {
    std::vector<double> out(static_cast<size_t>(max_ticks > 0 ? max_ticks : 1));
    const int n = g_ticks(lo, hi, count, out.data(), max_ticks);
    out.resize(static_cast<size_t>(n > 0 ? n : 0));
    return out;
}

std::string show(const std::vector<double>& v) {
    std::string s;
    char buf[40];
    for (double x : v) {
        std::snprintf(buf, sizeof buf, "%.17g ", x);
        s += buf;
    }
    return s;
}

// Expected labellings of the extended Wilkinson method with Q = (1, 5, 2,
// 2.5, 4, 3) and weights (0.25, 0.2, 0.5, 0.05), as produced by an
// independent implementation of the published method (R's labeling
// package, extended()), written here as decimal literals.
struct TickCase {
    double lo, hi;
    int count;
    std::vector<double> expected;
};

const TickCase TICK_CASES[] = {
    {0, 1, 5, {0, 0.25, 0.5, 0.75, 1}},
    {0, 10, 5, {0, 2.5, 5, 7.5, 10}},
    {0, 100, 5, {0, 25, 50, 75, 100}},
    {-1, 1, 5, {-1, -0.5, 0, 0.5, 1}},
    {0.1, 0.9, 5, {0, 0.25, 0.5, 0.75, 1}},
    {3, 97, 5, {0, 25, 50, 75, 100}},
    {-3.7, 12.2, 5, {-4, 0, 4, 8, 12}},
    {0, 1, 10, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1}},
    {0, 1, 3, {0, 0.5, 1}},
    {1, 2, 4, {1, 1.5, 2}},
    {0.001, 0.0093, 5, {0, 0.0025, 0.005, 0.0075, 0.01}},
    {-1000, 5000, 6, {-1000, 0, 1000, 2000, 3000, 4000, 5000}},
    {12345, 67890, 5, {10000, 20000, 30000, 40000, 50000, 60000, 70000}},
    {8.3, 8.7, 4, {8.3, 8.4, 8.5, 8.6, 8.7}},
    {-0.5, 0.5, 7, {-0.6, -0.4, -0.2, 0, 0.2, 0.4, 0.6}},
    {0, 7, 5, {0, 2, 4, 6, 8}},
    {1e5, 3e5, 5, {100000, 150000, 200000, 250000, 300000}},
    {2.2, 2.8, 5, {2.2, 2.3, 2.4, 2.5, 2.6, 2.7, 2.8}},
    {0, 3, 4, {0, 1, 2, 3}},
    {-273.15, 100, 6, {-300, -200, -100, 0, 100}},
    {0, 360, 8, {0, 50, 100, 150, 200, 250, 300, 350}},
    {0.3, 1.7, 3, {0.5, 1, 1.5}},
    {1, 1000, 4, {0, 500, 1000}},
    {-2, -1, 5, {-2, -1.75, -1.5, -1.25, -1}},
};

// The answers of R's labeling package (Debian r-cran-labeling), run once
// as
//   labeling::extended(lo, hi, count, Q = c(1, 5, 2, 2.5, 4, 3),
//                      only.loose = FALSE, w = c(0.25, 0.2, 0.5, 0.05))
// on random ranges of magnitude 1e-6 to 1e9 (bounds rounded to 6 digits),
// its values printed with "%.15g". Most of these labellings skip multiples
// (j > 1) and start at a multiple of q x 10^z that is not a multiple of the
// step, like the first one; the rest are ordinary ones of the same run.
// clang-format off: one range a line, as the oracle answered it.
const TickCase ORACLE_CASES[] = {
    {0.00299291, 0.0104764, 5, {0.003, 0.005, 0.007, 0.009, 0.011}},
    {-652022, -634637, 2, {-650000, -635000}},
    {-286780, -283420, 3, {-287000, -285000, -283000}},
    {-0.000315271, -0.000314884, 3, {-0.0003153, -0.0003151, -0.0003149}},
    {-50.1792, -5.15703, 10, {-50, -45, -40, -35, -30, -25, -20, -15, -10, -5, 0}},
    {16050.7, 34190.5, 2, {15000, 25000, 35000}},
    {-0.0233334,
     -0.0231839,
     8,
     {-0.02334, -0.02332, -0.0233, -0.02328, -0.02326, -0.02324, -0.02322, -0.0232, -0.02318}},
    {5.14136, 5.22051, 2, {5.14, 5.22}},
    {0.00154099, 0.00166889, 2, {0.00155, 0.00165}},
    {126217, 187528, 4, {130000, 150000, 170000, 190000}},
    {-1.36956e-07, -1.31596e-07, 4, {-1.37e-07, -1.35e-07, -1.33e-07, -1.31e-07}},
    {-661009, -658828, 2, {-661000, -659000}},
    {5.45081, 5.69726, 5, {5.45, 5.5, 5.55, 5.6, 5.65, 5.7}},
    {-6.41197e-05, -5.1499e-05, 2, {-6.5e-05, -5e-05}},
    {-19379500, -18290800, 4, {-19400000, -19000000, -18600000, -18200000}},
    {-398.282, -395.504, 4, {-398.5, -397.5, -396.5, -395.5}},
    {-0.518262, -0.517658, 2, {-0.51825, -0.51775}},
    {-9.02011e-05, -8.7951e-05, 5, {-9e-05, -8.95e-05, -8.9e-05, -8.85e-05, -8.8e-05}},
    {1.82227e-06, 1.82366e-06, 2, {1.8224e-06, 1.8236e-06}},
    {2.13516e-05, 2.13634e-05, 2, {2.1352e-05, 2.1364e-05}},
    {169.881, 207.854, 2, {170, 210}},
    {-45519.1, -42712.5, 3, {-45500, -44000, -42500}},
    {0.0338092, 0.0341829, 2, {0.0338, 0.0342}},
    {0.0983325, 0.106755, 3, {0.098, 0.102, 0.106}},
    {807606, 937926, 2, {800000, 950000}},
    {0.00115125, 0.00122783, 2, {0.00115, 0.001225}},
    {4.45956e-07, 4.47975e-07, 2, {4.46e-07, 4.48e-07}},
    {-1.04637e-06,
     6.06108e-08,
     9,
     {-1e-06, -9e-07, -8e-07, -7e-07, -6e-07, -5e-07, -4e-07, -3e-07, -2e-07, -1e-07, 0}},
    {0.706277, 0.713329, 3, {0.706, 0.71, 0.714}},
    {397.182, 398.508, 5, {397.25, 397.5, 397.75, 398, 398.25, 398.5}},
    {-6689990, -6215970, 2, {-6750000, -6250000}},
    {-7.34856e-06,
     -7.34208e-06,
     9,
     {-7.349e-06, -7.348e-06, -7.347e-06, -7.346e-06, -7.345e-06, -7.344e-06, -7.343e-06,
      -7.342e-06}},
    {124370000, 129179000, 3, {125000000, 127000000, 129000000}},
    {0.0136885, 0.0143202, 4, {0.0137, 0.0139, 0.0141, 0.0143}},
    {5642380, 5790720, 5, {5640000, 5680000, 5720000, 5760000, 5800000}},
    {7.2047e-05, 7.26398e-05, 2, {7.2e-05, 7.26e-05}},
    {-386054, -385725, 2, {-386000, -385750}},
    {-4.53683, -3.68335, 2, {-4.5, -3.5}},
    {-1592.53,
     -1592.18,
     10,
     {-1592.55, -1592.5, -1592.45, -1592.4, -1592.35, -1592.3, -1592.25, -1592.2, -1592.15}},
    {824527, 835195, 2, {825000, 835000}},
    {5903990, 6285080, 3, {5900000, 6100000, 6300000}},
    {5.24127, 5.30123, 8, {5.24, 5.25, 5.26, 5.27, 5.28, 5.29, 5.3}},
    {-26.0549, -25.8362, 2, {-26.05, -25.85}},
    {1.00788e-05, 1.06872e-05, 2, {1e-05, 1.075e-05}},
    {2215.34, 2222.01, 2, {2215, 2222.5}},
    {3349150, 3367730, 2, {3350000, 3370000}},
    {3.05853, 5.41042, 2, {3, 5}},
    {9404790, 13023000, 3, {9000000, 11000000, 13000000}},
    {1531.48, 7945.9, 2, {2000, 8000}},
    {-46795.4, -26441.1, 3, {-45000, -35000, -25000}},
    {1.02241e-05, 4.41419e-05, 2, {1e-05, 4e-05}},
    {-1302.34, -1300.48, 2, {-1302.5, -1300.5}},
    {-0.299828,
     -0.298748,
     9,
     {-0.2998, -0.2997, -0.2996, -0.2995, -0.2994, -0.2993, -0.2992, -0.2991, -0.299, -0.2989,
      -0.2988}},
    {2.87506e-06, 2.87651e-06, 2, {2.875e-06, 2.8765e-06}},
    {-3.63701e-05,
     -3.55734e-05,
     8,
     {-3.64e-05, -3.63e-05, -3.62e-05, -3.61e-05, -3.6e-05, -3.59e-05, -3.58e-05, -3.57e-05,
      -3.56e-05}},
    {10835.2, 10848.3, 9, {10834, 10836, 10838, 10840, 10842, 10844, 10846, 10848}},
    {-1797910, -1428150, 2, {-1800000, -1400000}},
    {0.0120304, 0.0120581, 2, {0.01203, 0.01206}},
    {-0.887151, -0.886115, 7, {-0.8872, -0.887, -0.8868, -0.8866, -0.8864, -0.8862}},
    {5.67451, 6.10614, 3, {5.7, 5.9, 6.1}},
    {206351, 235134, 4, {205000, 215000, 225000, 235000}},
    {1.27112, 1.34658, 5, {1.27, 1.29, 1.31, 1.33, 1.35}},
    {-15.1756,
     -15.1678,
     8,
     {-15.176, -15.175, -15.174, -15.173, -15.172, -15.171, -15.17, -15.169, -15.168}},
    {-2.11795, -2.10781, 3, {-2.1175, -2.1125, -2.1075}},
    {5797.13, 5848.44, 3, {5800, 5825, 5850}},
    {-339.433, -332.222, 2, {-340, -332}},
    {7454920, 7524170, 2, {7450000, 7525000}},
    {0.00291844, 0.0029206, 2, {0.0029185, 0.0029205}},
    {-3.11205, -2.4697, 6, {-3.1, -3, -2.9, -2.8, -2.7, -2.6, -2.5}},
    {-2.15709e-07, -1.70241e-07, 3, {-2.1e-07, -1.9e-07, -1.7e-07}},
    {35829200, 35944000, 5, {35825000, 35850000, 35875000, 35900000, 35925000, 35950000}},
    {0.00593724, 0.0352249, 6, {0.005, 0.01, 0.015, 0.02, 0.025, 0.03, 0.035}},
    {0.413601, 0.416183, 4, {0.414, 0.415, 0.416}},
    {1.18015e-06, 1.18772e-06, 2, {1.18e-06, 1.188e-06}},
    {0.0553239, 0.068949, 2, {0.055, 0.07}},
    {-3576790,
     -3416830,
     10,
     {-3580000, -3560000, -3540000, -3520000, -3500000, -3480000, -3460000, -3440000, -3420000}},
    {1529600, 3486010, 2, {1500000, 2500000, 3500000}},
    {0.000448846, 0.000649311, 3, {0.00045, 0.00055, 0.00065}},
    {0.138456, 0.138742, 3, {0.13845, 0.13855, 0.13865, 0.13875}},
    {3.15459e-05, 3.18387e-05, 4, {3.155e-05, 3.165e-05, 3.175e-05, 3.185e-05}},
    {2.0432e-07, 2.04682e-07, 2, {2.043e-07, 2.045e-07, 2.047e-07}},
};
// clang-format on

TEST(Ticks, MatchTheExtendedWilkinsonLabellingOfKnownRanges) {
    std::vector<TickCase> cases(std::begin(TICK_CASES), std::end(TICK_CASES));
    cases.insert(cases.end(), std::begin(ORACLE_CASES), std::end(ORACLE_CASES));
    for (const TickCase& c : cases) {
        // Exact equality: every value must be the double nearest its decimal.
        EXPECT_EQ(ticks_of(c.lo, c.hi, c.count), c.expected)
            << "range " << c.lo << " .. " << c.hi << " count " << c.count << ": got "
            << show(ticks_of(c.lo, c.hi, c.count)) << " expected " << show(c.expected);
    }
}

TEST(Ticks, ReversedBoundsGiveTheTicksOfTheIncreasingRange) {
    for (const TickCase& c : TICK_CASES)
        EXPECT_EQ(ticks_of(c.hi, c.lo, c.count), c.expected) << c.hi << " .. " << c.lo;
    for (const TickCase& c : ORACLE_CASES)
        EXPECT_EQ(ticks_of(c.hi, c.lo, c.count), c.expected) << c.hi << " .. " << c.lo;
}

// The step j x q x 10^z of a labelling: q one of the nice numbers and j
// the whole number of its multiples the ticks skip (1 for all but a few
// sparse labellings).
bool step_is_nice(double step) {
    const double e = std::floor(std::log10(step));
    for (double q : {1.0, 5.0, 2.0, 2.5, 4.0, 3.0}) {
        for (int j = 1; j <= 10; ++j) {
            for (int d = -2; d <= 1; ++d) {
                const double candidate = j * q * std::pow(10.0, e + d);
                if (std::fabs(step - candidate) <= 1e-9 * step) return true;
            }
        }
    }
    return false;
}

// With a few ticks asked for, the step is q x 10^z itself.
bool step_is_nice_alone(double step) {
    const double e = std::floor(std::log10(step));
    for (double q : {1.0, 5.0, 2.0, 2.5, 4.0, 3.0, 10.0, 25.0, 50.0, 20.0, 40.0, 30.0})
        for (int d = -1; d <= 1; ++d)
            if (std::fabs(step - q * std::pow(10.0, e + d)) <= 1e-9 * step) return true;
    return false;
}

// The shortest decimal form ("%.15g") read back gives the very value: no
// residue like 0.30000000000000004 shows.
bool has_no_residue(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", v);
    return std::strtod(text, nullptr) == v;
}

// Some j (1..10) divides the step into a nice unit q x 10^z of which every
// tick is a whole multiple.
bool multiples_of_a_nice_unit(const std::vector<double>& t, double step) {
    for (int j = 1; j <= 10; ++j) {
        const double unit = step / j;
        if (!step_is_nice_alone(unit)) continue;
        bool whole = true;
        for (double v : t) whole = whole && std::fabs(v / unit - std::round(v / unit)) <= 1e-6;
        if (whole) return true;
    }
    return false;
}

TEST(Ticks, RandomRangesGiveIncreasingEvenNiceCoveringTicks) {
    std::mt19937_64 random(20101024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 3000; ++trial) {
        const double magnitude = std::pow(10.0, -8.0 + 16.0 * unit(random));
        const double a = (unit(random) * 2.0 - 1.0) * magnitude;
        const double width =
            magnitude * std::pow(10.0, -3.0 * unit(random)) * (0.01 + unit(random));
        const double b = a + width;
        const int count = 2 + static_cast<int>(unit(random) * 10);
        const std::vector<double> t = ticks_of(a, b, count);
        SCOPED_TRACE(::testing::Message()
                     << "range " << a << " .. " << b << " count " << count << ": " << show(t));
        ASSERT_GE(t.size(), 2u);
        const double step = t[1] - t[0];
        ASSERT_GT(step, 0.0);
        EXPECT_TRUE(step_is_nice(step)) << "step " << step;
        if (count >= 4) {
            EXPECT_TRUE(step_is_nice_alone(step)) << "step " << step;
        }
        for (size_t i = 1; i < t.size(); ++i) {
            EXPECT_GT(t[i], t[i - 1]);
            EXPECT_NEAR(t[i] - t[i - 1], step, 1e-9 * step);
        }
        // Every tick is a whole multiple of q x 10^z, the step divided by
        // the number of multiples it skips.
        EXPECT_TRUE(multiples_of_a_nice_unit(t, step)) << "step " << step;
        for (double v : t) EXPECT_TRUE(has_no_residue(v)) << v;
        // The range is covered within one step at each end.
        EXPECT_LE(t.front(), a + step);
        EXPECT_GE(t.back(), b - step);
        // Ticks reach out past the data by less than two steps (a little
        // farther than one only to take in zero).
        EXPECT_GT(t.front(), a - 2 * step);
        EXPECT_LT(t.back(), b + 2 * step);
    }
}

TEST(Ticks, MaxTicksBoundsTheLabelling) {
    // Asking for 10 ticks of 0..1 with room for only 4 gives a labelling of
    // at most 4 ticks that still covers the range.
    const std::vector<double> t = ticks_of(0, 1, 10, 4);
    ASSERT_GE(t.size(), 2u);
    ASSERT_LE(t.size(), 4u);
    EXPECT_LE(t.front(), 0.0);
    EXPECT_GE(t.back(), 1.0);
}

struct SpecialCase {
    const char* name;
    double lo, hi;
    int count, max_ticks;
    bool null_array;
    std::vector<double> expected;
    const char* message;
};

TEST(Ticks, SpecialInputsGiveDocumentedAnswers) {
    const double inf = INFINITY, nan = NAN;
    const SpecialCase cases[] = {
        {"equal bounds", 3.5, 3.5, 5, 8, false, {3.5}, ""},
        {"count below 2 asks for 2", 0, 10, 0, 8, false, {0, 10}, ""},
        {"one slot", 0, 1, 5, 1, false, {0}, ""},
        {"NaN bound", nan, 1, 5, 8, false, {}, "g_ticks: the range is not finite\n"},
        {"infinite bound", 0, inf, 5, 8, false, {}, "g_ticks: the range is not finite\n"},
        // The labelling of (-1, 1) for 5 ticks, at 10^308: bounds farther
        // apart than a double holds are no fault.
        {"wider than the doubles",
         -1e308,
         1e308,
         5,
         8,
         false,
         {-1e308, -5e307, 0, 5e307, 1e308},
         ""},
        {"no slots", 0, 1, 5, 0, false, {}, "g_ticks: no room for ticks\n"},
        {"null array", 0, 1, 5, 8, true, {}, "g_ticks: no room for ticks\n"},
    };
    for (const SpecialCase& c : cases) {
        SCOPED_TRACE(c.name);
        double out[8] = {};
        ::testing::internal::CaptureStdout();
        const int n = g_ticks(c.lo, c.hi, c.count, c.null_array ? nullptr : out, c.max_ticks);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed, c.message);
        ASSERT_EQ(n, static_cast<int>(c.expected.size()));
        for (int i = 0; i < n; ++i) EXPECT_EQ(out[i], c.expected[static_cast<size_t>(i)]);
    }
}

TEST(Ticks, HugeCountsEndQuickly) {
    const std::vector<double> t = ticks_of(0, 1, 1000000, 1000);
    EXPECT_GE(t.size(), 100u);
    EXPECT_LE(t.size(), 1000u);
}

// ---------------------------------------------------------------- labels

// Negative labels carry the minus sign U+2212, not the hyphen.
#define MINUS "\xE2\x88\x92"

// A label as a number: its minus sign read as a hyphen.
double label_value(const std::string& label) {
    std::string ascii = label;
    for (size_t at; (at = ascii.find(MINUS)) != std::string::npos;) ascii.replace(at, 3, "-");
    return std::strtod(ascii.c_str(), nullptr);
}

struct LabelCase {
    const char* name;
    std::vector<double> ticks;
    int exponent;
    std::vector<std::string> labels;
};

TEST(TickLabels, ShareTheFewestDecimalsAndOnePowerOfTen) {
    const LabelCase cases[] = {
        {"whole numbers", {0, 25, 50, 75, 100}, 0, {"0", "25", "50", "75", "100"}},
        {"quarters", {0, 0.25, 0.5, 0.75, 1}, 0, {"0.00", "0.25", "0.50", "0.75", "1.00"}},
        {"tenths",
         {-0.6, -0.4, -0.2, 0, 0.2},
         0,
         {MINUS "0.6", MINUS "0.4", MINUS "0.2", "0.0", "0.2"}},
        {"halves", {1, 1.5, 2}, 0, {"1.0", "1.5", "2.0"}},
        {"negative zero", {-0.0, 1, 2}, 0, {"0", "1", "2"}},
        {"large values", {0, 1e6, 2e6, 3e6}, 6, {"0", "1", "2", "3"}},
        {"large values with halves",
         {100000, 150000, 200000, 250000, 300000},
         5,
         {"1.0", "1.5", "2.0", "2.5", "3.0"}},
        {"just below the large limit", {0, 40000, 80000}, 0, {"0", "40000", "80000"}},
        {"tiny step", {0, 2e-5, 4e-5, 6e-5}, -5, {"0", "2", "4", "6"}},
        {"tiny step near one", {1, 1.00005, 1.0001}, 0, {"1.00000", "1.00005", "1.00010"}},
        {"small values, ordinary step", {0, 0.0025, 0.005}, 0, {"0.0000", "0.0025", "0.0050"}},
        {"negative large", {-2e7, -1e7, 0}, 7, {MINUS "2", MINUS "1", "0"}},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const G_TICK_FORMAT f = g_tick_format(c.ticks.data(), static_cast<int>(c.ticks.size()));
        EXPECT_EQ(f.exponent, c.exponent);
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            char label[32];
            g_tick_label(c.ticks[i], f, label, sizeof label);
            EXPECT_EQ(std::string(label), c.labels[i]) << "tick " << c.ticks[i];
        }
    }
}

// The smallest doubles need a power of ten no double holds: their labels
// still read back as the ticks (they once all read "inf").
TEST(TickLabels, SubnormalTicksGiveFiniteMantissas) {
    const double ticks[] = {5e-324, 1e-323};
    const G_TICK_FORMAT f = g_tick_format(ticks, 2);
    EXPECT_EQ(f.exponent, -324);
    for (double t : ticks) {
        char label[64];
        g_tick_label(t, f, label, sizeof label);
        const std::string decimal = std::string(label) + "e" + std::to_string(f.exponent);
        EXPECT_EQ(std::strtod(decimal.c_str(), nullptr), t)
            << "tick " << t << " labelled " << label;
    }
}

// Formats that no tick format gives are brought to the nearest one with a
// line: no label takes more than 15 decimals, none a power beyond the
// doubles' (the largest decimals once took a minute and gigabytes).
TEST(TickLabels, ExtremeFormatsAreClampedWithOneLine) {
    const char* const line =
        "g_tick_label: a format has 0 to 15 decimals and an exponent from -324 to 308; the "
        "nearest is used\n";
    struct FormatCase {
        const char* name;
        double value;
        G_TICK_FORMAT format;
        const char* label;
    };
    const FormatCase cases[] = {
        {"the most decimals", 0.5, {INT_MAX, 0}, "0.500000000000000"},
        {"negative decimals", 2.5, {-3, 0}, "2"},
        {"the smallest exponent", 5e-324, {0, INT_MIN}, "5"},
        {"an exponent beyond the doubles", 1.5e308, {1, 400}, "1.5"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        char label[64] = "unwritten";
        EXPECT_EQ(
            sketra_test::stdout_of([&] { g_tick_label(c.value, c.format, label, sizeof label); }),
            line);
        EXPECT_STREQ(label, c.label);
    }
    // The limits themselves are formats like any other.
    char label[64];
    EXPECT_EQ(sketra_test::stdout_of([&] {
                  g_tick_label(0.25, {15, 0}, label, sizeof label);
              }),
              "");
    EXPECT_EQ(sketra_test::stdout_of([&] {
                  g_tick_label(1e308, {1, 308}, label, sizeof label);
              }),
              "");
    EXPECT_STREQ(label, "1.0");
}

// The minus sign takes three bytes: a buffer too short for it keeps the
// hyphen rather than losing digits.
TEST(TickLabels, MinusSignOnlyWhereTheBufferHoldsIt) {
    const double ticks[] = {-0.5, 0.5};
    const G_TICK_FORMAT f = g_tick_format(ticks, 2);
    const struct {
        int size;
        const char* label;
    } cases[] = {{32, MINUS "0.5"}, {7, MINUS "0.5"}, {6, "-0.5"}, {5, "-0.5"}};
    for (const auto& c : cases) {
        char label[32];
        g_tick_label(-0.5, f, label, c.size);
        EXPECT_EQ(std::string(label), c.label) << "buffer of " << c.size;
    }
}

TEST(TickLabels, NeverNegativeZero) {
    const double ticks[] = {-1e-17, -0.4, 0.4};
    const G_TICK_FORMAT f = g_tick_format(ticks + 1, 2);
    char label[32];
    g_tick_label(ticks[0], f, label, sizeof label);
    EXPECT_EQ(std::string(label), "0.0");
    g_tick_label(-0.04, f, label, sizeof label);
    EXPECT_EQ(std::string(label), "0.0");
}

TEST(TickLabels, RandomTicksGiveDistinctLabels) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int trial = 0; trial < 1000; ++trial) {
        const double magnitude = std::pow(10.0, -9.0 + 18.0 * unit(random));
        const double a = (unit(random) * 2.0 - 1.0) * magnitude;
        const double b = a + magnitude * (0.001 + unit(random));
        const std::vector<double> t = ticks_of(a, b, 2 + trial % 9);
        const G_TICK_FORMAT f = g_tick_format(t.data(), static_cast<int>(t.size()));
        std::vector<std::string> labels;
        for (double v : t) {
            char label[32];
            g_tick_label(v, f, label, sizeof label);
            labels.emplace_back(label);
            // The label read back (times the power) is the tick itself.
            const double shown = label_value(label) * std::pow(10.0, f.exponent);
            EXPECT_NEAR(shown, v, 1e-9 * (std::fabs(t.back() - t.front()))) << label;
            EXPECT_NE(labels.back(), "-0");
            EXPECT_NE(labels.back(), MINUS "0");
            EXPECT_EQ(labels.back().find('-'), std::string::npos) << "a hyphen in " << label;
        }
        for (size_t i = 1; i < labels.size(); ++i) EXPECT_NE(labels[i], labels[i - 1]) << show(t);
        EXPECT_LE(f.decimals, 15);
    }
}

}  // namespace
