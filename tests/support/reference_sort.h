// The quicksort of one run of the transparent buffer, written on plain
// index arrays: the order the buffer's run sort must give (same pivots,
// comparisons and swaps, so equal keys and NaNs land in the same places).
// Tests and the triangle-sort fuzz target compare the buffer against it.
#pragma once

#include <cstdint>

namespace sketra_test {

// Sorts index[lo..hi] by key[index[k]], ascending. Hoare partition around
// the middle key; the scans stop at any key that is not strictly on their
// side of the pivot, NaN included, so indices stay in range and elements
// only swap places. The smaller part is sorted by recursion, the larger one
// by the loop.
inline void reference_run_sort(int32_t* index, const float* key, int lo, int hi) {
    while (lo < hi) {
        const float pivot = key[index[lo + (hi - lo) / 2]];
        int i = lo - 1;
        int j = hi + 1;
        for (;;) {
            do ++i;
            while (key[index[i]] < pivot);
            do --j;
            while (key[index[j]] > pivot);
            if (i >= j) break;
            const int32_t swap = index[i];
            index[i] = index[j];
            index[j] = swap;
        }
        if ((i - 1) - lo < hi - (j + 1)) {
            if (lo < i - 1) reference_run_sort(index, key, lo, i - 1);
            lo = j + 1;
        } else {
            if (j + 1 < hi) reference_run_sort(index, key, j + 1, hi);
            hi = i - 1;
        }
    }
}

}  // namespace sketra_test
