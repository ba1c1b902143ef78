// Fuzz target "triangle_sort": the transparent buffer's ordering with any
// keys (NaN and infinities included) and any run lengths. First the
// quicksort and the two-way merge on their own, then the whole path:
// triangles stored in up to four scales with runs closed by flushes (as
// scale selections close them) and by the run-length limit, merged into
// the final order. Every index must come out exactly once and the finite
// keys in ascending order; the calls must end.
#include <algorithm>
#include <cmath>
#include <vector>

#include "fuzz_reader.h"
#include "fuzz_targets.h"
#include "reference_sort.h"
#include "sketra_internal.h"

using namespace sketra;

namespace sketra_fuzz {

namespace {

constexpr const char* NAME = "triangle_sort";
constexpr int MAX_KEYS = 600;
constexpr int BUFFER_TRIANGLES = 1024;  // capacity when this target allocates the buffer
constexpr int SCALES_USED = 4;

bool is_permutation_of(const int32_t* index, size_t n) {
    std::vector<bool> seen(n, false);
    for (size_t k = 0; k < n; ++k) {
        if (index[k] < 0 || static_cast<size_t>(index[k]) >= n || seen[index[k]]) return false;
        seen[index[k]] = true;
    }
    return true;
}

// The finite keys of `index[0..n)`, read in order, never decrease.
bool finite_keys_ascend(const int32_t* index, size_t n, const float* key) {
    bool have_previous = false;
    float previous = 0.0f;
    for (size_t k = 0; k < n; ++k) {
        const float value = key[index[k]];
        if (!std::isfinite(value)) continue;
        if (have_previous && value < previous) return false;
        previous = value;
        have_previous = true;
    }
    return true;
}

bool any_nan(const std::vector<float>& keys) {
    return std::any_of(keys.begin(), keys.end(), [](float k) { return std::isnan(k); });
}

// The quicksort and merge on their own. Both compare with plain < and >,
// so with a NaN among the keys only termination and the permutation are
// promised; without one the finite keys (infinities included) must ascend.
void sort_and_merge(Reader& in) {
    const int n = std::min<int>(static_cast<int>(in.remaining() / 4), MAX_KEYS);
    if (n == 0) return;
    std::vector<float> keys(static_cast<size_t>(n));
    for (float& k : keys) k = in.f32();
    const bool ordered = !any_nan(keys);

    std::vector<int32_t> index(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) index[k] = k;
    sketra_test::reference_run_sort(index.data(), keys.data(), 0, n - 1);
    if (!is_permutation_of(index.data(), index.size()))
        report_failure(NAME, "quicksort lost or repeated an index");
    if (ordered && !finite_keys_ascend(index.data(), index.size(), keys.data()))
        report_failure(NAME, "quicksort left keys out of order");

    // Two sorted lists, split where the input says, merged back together.
    const int split = in.pick(n + 1);
    std::vector<int32_t> a(index.size()), b;
    for (int k = 0; k < n; ++k) a[k] = k;
    b.assign(a.begin() + split, a.end());
    a.resize(static_cast<size_t>(split));
    if (!a.empty()) sketra_test::reference_run_sort(a.data(), keys.data(), 0, static_cast<int>(a.size()) - 1);
    if (!b.empty()) sketra_test::reference_run_sort(b.data(), keys.data(), 0, static_cast<int>(b.size()) - 1);
    std::vector<int32_t> merged(static_cast<size_t>(n) + 1, -7);
    g_triangle_merge(a.data(), b.data(), merged.data(), keys.data(),
                     static_cast<unsigned>(a.size()), static_cast<unsigned>(b.size()));
    if (merged[static_cast<size_t>(n)] != -7) report_failure(NAME, "merge wrote past its output");
    if (!is_permutation_of(merged.data(), static_cast<size_t>(n)))
        report_failure(NAME, "merge lost or repeated an index");
    if (ordered && !finite_keys_ascend(merged.data(), static_cast<size_t>(n), keys.data()))
        report_failure(NAME, "merge left keys out of order");
}

// Saves what the buffer path changes and puts it back, so that the other
// targets and tests of the process see the library as it was.
struct SavedState {
    int transparent = g_enable_transparent;
    int n = TRIANGLE_BUFFER_SIZE;
    int m = TEMPORARY_TRIANGLE_BUFFER_SIZE;
    int scale_id = g_current_scale_id;
    G_CAMERA cameras[SCALES_USED];
    SavedState() {
        for (int s = 0; s < SCALES_USED; ++s) cameras[s] = sketra_inner_scale[s].camera;
    }
    ~SavedState() {
        g_triangle_buffer_reset();
        for (int s = 0; s < SCALES_USED; ++s) sketra_inner_scale[s].camera = cameras[s];
        g_current_scale_id = scale_id;
        TEMPORARY_TRIANGLE_BUFFER_SIZE = m;
        TRIANGLE_BUFFER_SIZE = n;
        g_enable_transparent = transparent;
    }
};

void store_triangle(float z, float depth_row_x) {
    G_TRIANGLE t{};
    t.vertex[0].position = {depth_row_x, 0.0f, z};
    t.vertex[1].position = {0.0f, 1.0f, z};
    t.vertex[2].position = {1.0f, 0.0f, z};
    g_triangle_buffer_append(&t);
}

// Triangles in up to four scales whose views take a triangle's key from
// its corners' z (and, through the fuzzed third row, from x and y too).
void stored_triangles(Reader& in) {
    // The buffer is allocated once per process and kept: by the library's
    // start-up when transparency is on, else here.
    static int capacity = 0;
    static int run_capacity = 0;
    if (capacity == 0) {
        if (triangle_buffer == nullptr) {
            SavedState saved;
            g_enable_transparent = 1;
            TRIANGLE_BUFFER_SIZE = TEMPORARY_TRIANGLE_BUFFER_SIZE = BUFFER_TRIANGLES;
            g_triangle_buffer_init();
            capacity = run_capacity = BUFFER_TRIANGLES;
        } else {
            capacity = TRIANGLE_BUFFER_SIZE;
            run_capacity = TEMPORARY_TRIANGLE_BUFFER_SIZE;
        }
    }

    SavedState saved;
    g_enable_transparent = 1;
    TRIANGLE_BUFFER_SIZE = capacity;
    TEMPORARY_TRIANGLE_BUFFER_SIZE = 1 + in.pick(std::min(run_capacity, 255));
    for (int s = 0; s < SCALES_USED; ++s) {
        float* view = sketra_inner_scale[s].camera.view;
        for (int i = 0; i < 16; ++i) view[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        if (in.byte() & 1) {
            view[2] = in.f32();
            view[6] = in.f32();
            view[10] = in.f32();
        }
    }
    g_triangle_buffer_reset();
    g_current_scale_id = 0;

    while (!in.empty()) {
        const uint8_t op = in.byte();
        if (op < 200) {
            if (buffer_index >= TRIANGLE_BUFFER_SIZE) break;  // one more is the specified exit
            store_triangle(in.f32(), (op & 1) ? in.f32() : 0.0f);
        } else if (op < 230) {
            g_triangle_buffer_flush();
        } else {
            // What g_sel_scale does to the buffer: close the run, then switch.
            g_triangle_buffer_flush();
            g_current_scale_id = op % SCALES_USED;
        }
    }
    g_triangle_buffer_flush();
    g_triangle_buffer_merge();

    const size_t n = static_cast<size_t>(buffer_index);
    if (final_index_index != buffer_index)
        report_failure(NAME, "merged order does not hold every stored triangle");
    if (!is_permutation_of(final_index, n))
        report_failure(NAME, "merged order lost or repeated a triangle");
    for (size_t k = 1; k < n; ++k)
        if (camera_id[final_index[k - 1]] > camera_id[final_index[k]])
            report_failure(NAME, "merged order is not grouped by ascending scale");
    size_t start = 0;
    while (start < n) {
        size_t end = start;
        while (end < n && camera_id[final_index[end]] == camera_id[final_index[start]]) ++end;
        if (!finite_keys_ascend(final_index + start, end - start, triangle_r))
            report_failure(NAME, "a scale's finite keys are not in ascending order");
        start = end;
    }
}

}  // namespace

int triangle_sort(const uint8_t* data, size_t size) {
    Reader in(data, size);
    const uint8_t mode = in.byte();
    if (mode & 1)
        sort_and_merge(in);
    else
        stored_triangles(in);
    return 0;
}

}  // namespace sketra_fuzz
