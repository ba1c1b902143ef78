// g_histogram: histogram bins and counts, without a window.
//
// Keeps no state. Offers g_histogram_counts: equal bins over a given range
// or over the data's finite extent, their number given or chosen from the
// data (the smaller of Sturges' and the Freedman-Diaconis width, as numpy's
// 'auto' does), each value counted in the bin whose half-open interval
// holds it (the last bin closed). g_items draws the counts as bars. Calls
// only g_message.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sketra_internal.h"

namespace {

constexpr const char* CALL = "g_histogram_counts";

// No histogram has more bins than this: an automatic choice stops there (a
// few extreme outliers can make the Freedman-Diaconis width tiny against
// the range) and a larger number asked for is brought down to it.
constexpr int MAX_BINS = 1 << 24;
const char* const MSG_TOO_MANY_BINS = "more than 16777216 bins asked for; 16777216 are used";

// The value at fraction q of the sorted data, linearly interpolated between
// its neighbours, written as numpy's percentile evaluates it so that the
// bin width agrees to the last bit. `v` is reordered.
double quantile(std::vector<double>& v, double q) {
    const double position = q * static_cast<double>(v.size() - 1);
    const size_t below = static_cast<size_t>(std::floor(position));
    const size_t above = std::min(below + 1, v.size() - 1);
    std::nth_element(v.begin(), v.begin() + below, v.end());
    const double a = v[below];
    const double b = *std::min_element(v.begin() + below + (above > below ? 1 : 0), v.end());
    const double t = position - static_cast<double>(below);
    const double difference = b - a;
    return t >= 0.5 ? b - difference * (1.0 - t) : a + difference * t;
}

// numpy's 'auto' bin width over the counted values: Freedman-Diaconis
// (2 IQR m^(-1/3)) when smaller than Sturges ((max - min) / (log2 m + 1)),
// Sturges alone when the IQR is 0.
double automatic_width(std::vector<double>& v) {
    const double m = static_cast<double>(v.size());
    const auto extent = std::minmax_element(v.begin(), v.end());
    const double sturges = (*extent.second - *extent.first) / (std::log2(m) + 1.0);
    const double q75 = quantile(v, 0.75);
    const double q25 = quantile(v, 0.25);
    const double fd = 2.0 * (q75 - q25) * std::pow(m, -1.0 / 3.0);
    return fd != 0.0 ? std::min(fd, sturges) : sturges;
}

}  // namespace

int g_histogram_counts(const double* values, int n, int bins, double lo, double hi, double* edges,
                       double* counts, int max_bins) {
    if (n < 0 || (values == nullptr && n > 0)) {
        g_message_f("%s: %s\n", CALL, n < 0 ? "n is negative" : "values is null");
        return 0;
    }
    // The range: [lo, hi] when it is one, else the data's finite extent.
    double first = lo, last = hi;
    if (!(std::isfinite(lo) && std::isfinite(hi) && lo < hi)) {
        first = INFINITY;
        last = -INFINITY;
        for (int i = 0; i < n; ++i) {
            if (!std::isfinite(values[i])) continue;
            first = std::min(first, values[i]);
            last = std::max(last, values[i]);
        }
        if (first > last) {
            first = 0.0;
            last = 1.0;
        } else if (first == last) {
            first -= 0.5;
            last += 0.5;
        }
    }
    // Finite bounds can lie more than the largest double apart: then every
    // length is taken at half size, which is exact for numbers that large
    // and cannot overflow.
    const double span = last - first;
    const bool halved = !std::isfinite(span);
    const double scale = halved ? 0.5 : 1.0;
    const double scaled_span = halved ? last * 0.5 - first * 0.5 : span;
    int b = bins;
    if (bins > MAX_BINS) {
        g_message_f("%s: %s\n", CALL, MSG_TOO_MANY_BINS);
        b = MAX_BINS;
    } else if (bins <= 0) {
        std::vector<double> kept;
        for (int i = 0; i < n; ++i)
            if (values[i] >= first && values[i] <= last) kept.push_back(values[i] * scale);
        const double width = kept.empty() ? 0.0 : automatic_width(kept);
        const double wanted = std::ceil(scaled_span / width);
        // A zero width, or one that the span cannot be divided by, gives one bin.
        b = width > 0.0 && wanted >= 1.0 ? static_cast<int>(std::min(wanted, double{MAX_BINS})) : 1;
    }
    if (b > max_bins || edges == nullptr || counts == nullptr) return b;

    const double step = scaled_span / b;
    for (int i = 0; i < b; ++i)
        edges[i] = halved ? (first * 0.5 + i * step) * 2.0 : first + i * step;
    edges[b] = last;
    std::fill(counts, counts + b, 0.0);
    for (int i = 0; i < n; ++i) {
        const double v = values[i];
        if (!(v >= first && v <= last)) continue;
        // The bin from the position within the span (divided first, so
        // that a subnormal span cannot make the factor infinite), then
        // corrected against the edges themselves, so that a value on an
        // edge always falls in the bin the edge opens.
        const double offset = halved ? v * 0.5 - first * 0.5 : v - first;
        const double position = offset / scaled_span * b;
        int k =
            position >= 0.0 ? static_cast<int>(std::min(position, static_cast<double>(b - 1))) : 0;
        if (v < edges[k]) {
            --k;
        } else if (k != b - 1 && v >= edges[k + 1]) {
            ++k;
        }
        counts[k] += 1.0;
    }
    return b;
}
