// g_triangle_buffer: translucent triangles, drawn far to near at frame end.
//
// Owns the transparency settings (g_enable_transparent and the two buffer
// capacities, set by g_init), the frame's triangle records with their depth
// keys and scale numbers, the run list `aligned_index` and the index arrays
// of the sort and merge; the run list's capacity and the sort's entries are
// in G_TRIANGLE_BUFFER_STATE TRIANGLE_BUFFER. Every finished 3D triangle
// record (g_triangle, g_surface) is routed here by g_set_triangle: with
// transparency on it is stored, otherwise it enters the triangle batch at
// once (g_triangle_terminal). Every scale selection (g_scale)
// and the frame end close the open run: its indices are quicksorted by key
// and appended to the run list. g_finish (g_cls_finish) then merges the runs
// of each scale, walks the result from the far end, selects each scale
// again (g_sel_scale) and queues the records through g_triangle_terminal.
// Only 32-bit indices move (each beside its key while a run is sorted); the
// 144-byte records stay where they were stored.
// With transparency off nothing is allocated and every call returns at once.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "sketra_internal.h"

int g_enable_transparent = 0;
int TEMPORARY_TRIANGLE_BUFFER_SIZE = 0;
int TRIANGLE_BUFFER_SIZE = 0;

namespace sketra {
G_TRIANGLE* triangle_buffer = nullptr;
float* triangle_r = nullptr;
int32_t* camera_id = nullptr;
int32_t* aligned_index = nullptr;
int32_t* final_index = nullptr;
int32_t* merge_buffer = nullptr;
int32_t* triangle_index = nullptr;
int32_t current_index[G_SCALE_COUNT];
int32_t buffer_index = 0;
int32_t temp_index = 0;
int32_t aligned_index_index = 0;
int32_t final_index_index = 0;
}  // namespace sketra

using namespace sketra;

namespace {

constexpr int32_t RUN_END = -1;   // separates runs in the run list
constexpr int32_t LIST_END = -2;  // ends the run list before the merge
constexpr int32_t NO_TRIANGLE = -1;
constexpr int NO_SCALE = -1;

// 0x3EAAAAAB: the float nearest to 1/3, the centroid's weight.
constexpr float ONE_THIRD = 0.33333334f;
constexpr float FARTHEST_KEY = std::numeric_limits<float>::infinity();

// One entry of a run while it is sorted: the triangle's key beside its
// index, so that the sort finds each key where it moves the index instead
// of fetching it from anywhere in `triangle_r` (a cache miss per comparison
// once a frame holds many triangles).
struct G_RUN_ENTRY {
    float key;
    int32_t index;
};

// The module's own state (the buffers the other modules read are in namespace
// sketra above).
struct G_TRIANGLE_BUFFER_STATE {
    // Entries `aligned_index` can hold. It starts at 2N: one entry per stored
    // triangle and one run end per closed run fit only while a frame closes
    // fewer than about N runs. Many scale selections in one frame, or runs of
    // one triangle, need more, so the list grows instead of overflowing.
    size_t aligned_index_capacity = 0;
    G_RUN_ENTRY* run_entries = nullptr;  // M entries, allocated with the rest
};

G_TRIANGLE_BUFFER_STATE TRIANGLE_BUFFER;

bool buffer_active() { return g_enable_transparent != 0 && triangle_buffer != nullptr; }

template <typename T>
T* allocate(size_t count) {
    void* p = std::malloc(count * sizeof(T));
    if (p == nullptr) g_fail_out_of_memory();
    return static_cast<T*>(p);
}

// Makes room for `extra` more entries in the run list, doubling it as
// often as needed; the list is never written past its end.
void reserve_run_list(size_t extra) {
    const size_t needed = static_cast<size_t>(aligned_index_index) + extra;
    if (needed <= TRIANGLE_BUFFER.aligned_index_capacity) return;
    size_t capacity =
        TRIANGLE_BUFFER.aligned_index_capacity > 0 ? TRIANGLE_BUFFER.aligned_index_capacity : 1;
    while (capacity < needed) capacity *= 2;
    void* p = std::realloc(aligned_index, capacity * sizeof(int32_t));
    if (p == nullptr) g_fail_out_of_memory();
    aligned_index = static_cast<int32_t*>(p);
    TRIANGLE_BUFFER.aligned_index_capacity = capacity;
}

void append_to_run_list(int32_t entry) {
    reserve_run_list(1);
    aligned_index[aligned_index_index++] = entry;
}

// Quicksort of (key, index) entries by key. Hoare partition around the
// middle key: the scans stop at any key that is not strictly on their side
// of the pivot, NaN included, so each scan is stopped by an element the
// other scan left behind; indices stay in range and elements only swap
// places, whatever the keys. The smaller part is sorted by recursion and
// the larger one by the loop, which bounds the stack depth by log2 of the
// range.
void sort_run(G_RUN_ENTRY* entry, int lo, int hi) {
    while (lo < hi) {
        const float pivot = entry[lo + (hi - lo) / 2].key;
        int i = lo - 1;
        int j = hi + 1;
        for (;;) {
            do ++i;
            while (entry[i].key < pivot);
            do --j;
            while (entry[j].key > pivot);
            if (i >= j) break;
            const G_RUN_ENTRY swap = entry[i];
            entry[i] = entry[j];
            entry[j] = swap;
        }
        if ((i - 1) - lo < hi - (j + 1)) {
            if (lo < i - 1) sort_run(entry, lo, i - 1);
            lo = j + 1;
        } else {
            if (j + 1 < hi) sort_run(entry, j + 1, hi);
            hi = i - 1;
        }
    }
}

// The run is the last `temp_index` records stored; they are listed newest
// first, which fixes where equal keys end after the (unstable) sort. The
// sorted indices are left in `triangle_index` and appended to the run list.
void close_open_run() {
    if (temp_index > 0) {
        for (int32_t k = 0; k < temp_index; ++k) {
            const int32_t t = buffer_index - 1 - k;
            TRIANGLE_BUFFER.run_entries[k] = {triangle_r[t], t};
        }
        sort_run(TRIANGLE_BUFFER.run_entries, 0, temp_index - 1);
        reserve_run_list(static_cast<size_t>(temp_index));
        int32_t* run = aligned_index + aligned_index_index;
        for (int32_t k = 0; k < temp_index; ++k)
            triangle_index[k] = run[k] = TRIANGLE_BUFFER.run_entries[k].index;
        aligned_index_index += temp_index;
    }
    append_to_run_list(RUN_END);
    temp_index = 0;
}

// Eye-space depth of the centroid through the third row of `view`, negated
// so that a larger key lies farther from the viewer (the camera looks along
// -z). The order of the float operations is part of the result.
// NOTE: corners that are not finite can give a NaN. A NaN compares false
// both ways, so in the sort and the merge it would let the finite keys
// around it end out of order; such a triangle counts as the farthest one
// instead and is drawn first.
float depth_key(const G_TRIANGLE& t, const float* view) {
    const G_VECTOR& p0 = t.vertex[0].position;
    const G_VECTOR& p1 = t.vertex[1].position;
    const G_VECTOR& p2 = t.vertex[2].position;
    const float mx = ((p0.x + p1.x) + p2.x) * ONE_THIRD;
    const float my = ((p0.y + p1.y) + p2.y) * ONE_THIRD;
    const float mz = ((p0.z + p1.z) + p2.z) * ONE_THIRD;
    const float d = mz * view[10] + (my * view[6] + mx * view[2]);
    if (std::isnan(d)) return FARTHEST_KEY;
    return -d;
}

// How many records ahead the draw's walk asks for the next ones.
constexpr int32_t PREFETCH_DISTANCE = 16;
constexpr size_t CACHE_LINE = 64;

void prefetch_record(int32_t t) {
    const char* record = reinterpret_cast<const char*>(&triangle_buffer[t]);
    for (size_t offset = 0; offset < sizeof(G_TRIANGLE); offset += CACHE_LINE)
        __builtin_prefetch(record + offset);
    __builtin_prefetch(record + sizeof(G_TRIANGLE) - 1);
    __builtin_prefetch(&camera_id[t]);
}

// The frame cannot be drawn as asked: a failure, so the status says so
// (the message is kept as it always was).
constexpr int BUFFER_FULL_STATUS = 1;

[[noreturn]] void report_buffer_full() {
    g_fatal_error_f(
        "too many triangles for triangle buffer\ntriangle buffer can recieve less than %d\n",
        TRIANGLE_BUFFER_SIZE);
    g_fail_exit(BUFFER_FULL_STATUS);
}

// Start-up initialises the buffer once; a later initialisation (new sizes)
// gives the earlier storage back first instead of losing it.
void release_storage() {
    std::free(triangle_buffer);
    std::free(triangle_r);
    std::free(camera_id);
    std::free(aligned_index);
    std::free(final_index);
    std::free(merge_buffer);
    std::free(triangle_index);
    std::free(TRIANGLE_BUFFER.run_entries);
}

}  // namespace

void g_triangle_buffer_init() {
    // Selecting a scale closes the open run (the runs are kept per scale).
    sketra::at_scale_event(sketra::G_SCALE_EVENT::BEFORE_SELECTION, g_triangle_buffer_flush);
    if (g_enable_transparent == 0) return;
    release_storage();
    const size_t n = static_cast<size_t>(TRIANGLE_BUFFER_SIZE);
    const size_t m = static_cast<size_t>(TEMPORARY_TRIANGLE_BUFFER_SIZE);
    triangle_buffer = allocate<G_TRIANGLE>(n);
    triangle_r = allocate<float>(n);
    camera_id = allocate<int32_t>(n);
    aligned_index = allocate<int32_t>(2 * n);
    TRIANGLE_BUFFER.aligned_index_capacity = 2 * n;
    final_index = allocate<int32_t>(n);
    merge_buffer = allocate<int32_t>(n);
    triangle_index = allocate<int32_t>(m);
    TRIANGLE_BUFFER.run_entries = allocate<G_RUN_ENTRY>(m);
    g_triangle_buffer_reset();
}

bool g_triangle_buffer_active() { return buffer_active(); }

void g_triangle_buffer_reset() {
    if (aligned_index == nullptr) return;
    for (int32_t& last : current_index) last = NO_TRIANGLE;
    buffer_index = 0;
    temp_index = 0;
    final_index_index = 0;
    aligned_index[0] = RUN_END;
    aligned_index_index = 1;
}

void g_triangle_buffer_append(const G_TRIANGLE* triangle) {
    if (!buffer_active()) return;
    if (buffer_index == TRIANGLE_BUFFER_SIZE) report_buffer_full();
    if (temp_index >= TEMPORARY_TRIANGLE_BUFFER_SIZE) close_open_run();

    const int scale = g_current_scale_id;
    triangle_r[buffer_index] = depth_key(*triangle, sketra_inner_scale[scale].camera.view);
    triangle_buffer[buffer_index] = *triangle;
    camera_id[buffer_index] = scale;
    current_index[scale] = buffer_index;
    ++buffer_index;
    ++temp_index;
}

void g_triangle_buffer_flush() {
    if (!buffer_active()) return;
    close_open_run();
}

// On equal keys (or a NaN) the second list's element goes first.
void g_triangle_merge(const int32_t* a, const int32_t* b, int32_t* dst, const float* key,
                      unsigned na, unsigned nb) {
    unsigned ja = 0;
    unsigned ib = 0;
    unsigned o = 0;
    while (ja < na && ib < nb) {
        if (key[b[ib]] > key[a[ja]]) {
            dst[o++] = a[ja++];
        } else {
            dst[o++] = b[ib++];
        }
    }
    while (ja < na) dst[o++] = a[ja++];
    while (ib < nb) dst[o++] = b[ib++];
}

// Per scale, in ascending scale number, the runs are merged one after
// another into the scale's accumulated list; the result is `final_index`,
// grouped by scale, ascending key within each scale.
void g_triangle_buffer_merge() {
    if (!buffer_active()) return;
    append_to_run_list(LIST_END);
    int32_t output = 0;
    for (int s = 0; s < G_SCALE_COUNT; ++s) {
        if (current_index[s] == NO_TRIANGLE) continue;
        int32_t* region = final_index + output;
        unsigned d = 0;
        int32_t pos = 0;
        while (aligned_index[pos] != LIST_END) {
            // aligned_index[pos] is a run end; the run follows it.
            const int32_t start = pos + 1;
            int32_t end = start;
            while (aligned_index[end] >= 0) ++end;
            const unsigned length = static_cast<unsigned>(end - start);
            if (length > 0 && camera_id[aligned_index[start]] == s) {
                g_triangle_merge(merge_buffer, aligned_index + start, region, triangle_r, d,
                                 length);
                d += length;
                std::memcpy(merge_buffer, region, d * sizeof(int32_t));
            }
            pos = end;
        }
        output += static_cast<int32_t>(d);
    }
    final_index_index = output;
}

// The walk visits the records in depth order, not in the order they were
// stored, so each one is fetched from memory a few steps before it is used.
void g_triangle_buffer_draw() {
    if (!buffer_active()) return;
    g_triangle_buffer_merge();
    int selected = NO_SCALE;
    for (int32_t k = final_index_index - 1; k >= 0; --k) {
        if (k >= PREFETCH_DISTANCE) prefetch_record(final_index[k - PREFETCH_DISTANCE]);
        const int32_t t = final_index[k];
        const int s = camera_id[t];
        if (s != selected) {
            g_sel_scale(s);
            selected = s;
        }
        g_triangle_terminal(&triangle_buffer[t]);
    }
    g_triangle_buffer_reset();
}

// ---------------------------------------------------------------- routing

// With transparency on, the record waits for the frame's far-to-near draw;
// otherwise its vertices enter the triangle batch as they are, keeping their
// own z (no 2D depth counter) and their normals.
void g_set_triangle(const G_TRIANGLE* triangle) {
    if (sketra::frame_stream_listened) sketra::stream_lit(triangle->vertex);
    if (g_enable_transparent != 0) {
        g_triangle_buffer_append(triangle);
        return;
    }
    g_triangle_terminal(triangle);
}

void g_triangle_terminal(const G_TRIANGLE* triangle) {
    g_begin_triangles();
    g_vertex_buffer_append(&triangle->vertex[0]);
    g_vertex_buffer_append(&triangle->vertex[1]);
    g_vertex_buffer_append(&triangle->vertex[2]);
}
