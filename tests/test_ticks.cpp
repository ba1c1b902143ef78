// Tick positions and tick labels (g_ticks, g_tick_format, g_tick_label):
// pure functions, tested without a window.
#include <gtest/gtest.h>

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

TEST(Ticks, MatchTheExtendedWilkinsonLabellingOfKnownRanges) {
    for (const TickCase& c : TICK_CASES) {
        // Exact equality: every value must be the double nearest its decimal.
        EXPECT_EQ(ticks_of(c.lo, c.hi, c.count), c.expected)
            << "range " << c.lo << " .. " << c.hi << " count " << c.count << ": got "
            << show(ticks_of(c.lo, c.hi, c.count)) << " expected " << show(c.expected);
    }
}

TEST(Ticks, ReversedBoundsGiveTheTicksOfTheIncreasingRange) {
    for (const TickCase& c : TICK_CASES)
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
        for (double v : t) {
            EXPECT_TRUE(has_no_residue(v)) << v;
            // Every tick is a whole multiple of the step.
            EXPECT_NEAR(v / step, std::round(v / step), 1e-6);
        }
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
        {"infinite width", -1e308, 1e308, 5, 8, false, {}, "g_ticks: the range is not finite\n"},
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
        {"tenths", {-0.6, -0.4, -0.2, 0, 0.2}, 0, {"-0.6", "-0.4", "-0.2", "0.0", "0.2"}},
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
        {"negative large", {-2e7, -1e7, 0}, 7, {"-2", "-1", "0"}},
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
            const double shown = std::strtod(label, nullptr) * std::pow(10.0, f.exponent);
            EXPECT_NEAR(shown, v, 1e-9 * (std::fabs(t.back() - t.front()))) << label;
            EXPECT_NE(labels.back(), "-0");
        }
        for (size_t i = 1; i < labels.size(); ++i) EXPECT_NE(labels[i], labels[i - 1]) << show(t);
        EXPECT_LE(f.decimals, 15);
    }
}

}  // namespace
