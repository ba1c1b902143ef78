// Fuzz target "histogram": g_histogram_counts with any values, bin numbers
// (the extremes of int among them) and ranges (bounds farther apart than a
// double holds, subnormal spans). Nothing may crash or overflow; the number
// of bins lies in 1 .. 2^24, nothing is written past the room given, the
// edges are finite and increasing, and the counts add up to the values
// between the first and last edge.
#include <climits>
#include <cmath>
#include <vector>

#include "fuzz_reader.h"
#include "fuzz_targets.h"
#include "sketra.h"

namespace sketra_fuzz {

namespace {

constexpr const char* NAME = "histogram";
constexpr int MAX_VALUES = 64;
constexpr int MAX_BINS = 1 << 24;
// Bins are written out (and checked) up to this many.
constexpr int MAX_WRITTEN_BINS = 4096;
constexpr double UNWRITTEN = -7.0;
constexpr int SPECIAL_BINS[] = {0, -1, 1, 2, MAX_BINS, MAX_BINS + 1, INT_MAX, INT_MIN};

int bins_of(Reader& in) {
    switch (in.pick(3)) {
        case 0: return in.i32();
        case 1: return SPECIAL_BINS[in.pick(sizeof SPECIAL_BINS / sizeof SPECIAL_BINS[0])];
        default: return in.pick(40) - 4;
    }
}

}  // namespace

int histogram(const uint8_t* data, size_t size) {
    Reader in(data, size);
    const int bins = bins_of(in);
    const double lo = in.extreme_double(), hi = in.extreme_double();
    const int n = in.pick(MAX_VALUES + 1);
    std::vector<double> values(static_cast<size_t>(n));
    for (double& v : values) v = in.extreme_double();
    const int b = g_histogram_counts(values.data(), n, bins, lo, hi, nullptr, nullptr, 0);
    if (b < 1 || b > MAX_BINS) report_failure(NAME, "the number of bins is outside 1 .. 2^24");
    if (b < 1 || b > MAX_WRITTEN_BINS) return 0;
    // One slot more than the room given in each array.
    std::vector<double> edges(static_cast<size_t>(b) + 2, UNWRITTEN);
    std::vector<double> counts(static_cast<size_t>(b) + 1, UNWRITTEN);
    if (g_histogram_counts(values.data(), n, b, lo, hi, edges.data(), counts.data(), b) != b)
        report_failure(NAME, "the bins asked for by number differ");
    if (edges[static_cast<size_t>(b) + 1] != UNWRITTEN ||
        counts[static_cast<size_t>(b)] != UNWRITTEN)
        report_failure(NAME, "written past the room given");
    for (int k = 0; k <= b; ++k) {
        if (!std::isfinite(edges[static_cast<size_t>(k)]))
            report_failure(NAME, "an edge is not finite");
        if (k > 0 && !(edges[static_cast<size_t>(k) - 1] <= edges[static_cast<size_t>(k)]))
            report_failure(NAME, "the edges decrease");
    }
    double inside = 0.0, total = 0.0;
    for (double v : values) inside += v >= edges[0] && v <= edges[static_cast<size_t>(b)];
    for (int k = 0; k < b; ++k) total += counts[static_cast<size_t>(k)];
    if (total != inside) report_failure(NAME, "the counts do not add up to the values inside");
    return 0;
}

}  // namespace sketra_fuzz
