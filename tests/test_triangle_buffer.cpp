// The transparent triangle buffer: the sort and merge as pure functions, the
// run list and final order built from stored triangles, the capacity limit,
// and translucent triangles blended far to near on screen.
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "reference_sort.h"
#include "sketra_test.h"

using namespace sketra;
using namespace sketra_test;

namespace {

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

std::string show(const std::vector<int32_t>& v) {
    std::ostringstream out;
    out << "[";
    for (size_t i = 0; i < v.size(); ++i) out << (i ? ", " : "") << v[i];
    out << "]";
    return out.str();
}

std::vector<int32_t> run_list() {
    return std::vector<int32_t>(aligned_index, aligned_index + aligned_index_index);
}

std::vector<int32_t> final_order() {
    return std::vector<int32_t>(final_index, final_index + final_index_index);
}

// Every index 0..n-1 appears exactly once.
::testing::AssertionResult is_permutation_of_range(const std::vector<int32_t>& v) {
    std::vector<int> seen(v.size(), 0);
    for (int32_t x : v) {
        if (x < 0 || static_cast<size_t>(x) >= v.size() || seen[x]++)
            return ::testing::AssertionFailure() << show(v) << " is not a permutation";
    }
    return ::testing::AssertionSuccess();
}

// ------------------------------------------------------------ quicksort

struct QuickCase {
    const char* name;
    std::vector<float> keys;        // key of index i
    std::vector<int32_t> start;     // the index array before sorting
    std::vector<int32_t> expected;  // after sorting all of it
};

void PrintTo(const QuickCase& c, std::ostream* os) { *os << c.name; }

class QuickSortTable : public ::testing::TestWithParam<QuickCase> {};

TEST_P(QuickSortTable, SortsIndicesByAscendingKey) {
    const QuickCase& c = GetParam();
    std::vector<int32_t> index = c.start;
    reference_run_sort(index.data(), c.keys.data(), 0, static_cast<int>(index.size()) - 1);
    EXPECT_EQ(index, c.expected) << "got " << show(index) << ", expected " << show(c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuickSortTable,
    ::testing::Values(
        QuickCase{"KeysFiveOneThreeNewestFirst", {5, 1, 3}, {2, 1, 0}, {1, 2, 0}},
        QuickCase{"AlreadySorted", {1, 2, 3, 4}, {0, 1, 2, 3}, {0, 1, 2, 3}},
        QuickCase{"Reversed", {4, 3, 2, 1, 0}, {0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}},
        QuickCase{"SingleElement", {7}, {0}, {0}},
        QuickCase{"TwoEqualKeysSwapAroundThePivot", {1, 1}, {1, 0}, {0, 1}},
        QuickCase{"ThreeEqualKeys", {2, 2, 2}, {2, 1, 0}, {0, 1, 2}},
        QuickCase{"InfinitiesAtTheEnds", {0, INF, -INF, 1}, {0, 1, 2, 3}, {2, 0, 3, 1}},
        QuickCase{"NegativeAndPositive", {-1.5f, 2, -3, 0.25f}, {0, 1, 2, 3}, {2, 0, 3, 1}}),
    [](const ::testing::TestParamInfo<QuickCase>& info) { return info.param.name; });

TEST(QuickSort, EmptyRangeChangesNothing) {
    std::vector<int32_t> index = {3, 2, 1, 0};
    std::vector<float> keys = {0, 1, 2, 3};
    reference_run_sort(index.data(), keys.data(), 2, 1);
    EXPECT_EQ(index, (std::vector<int32_t>{3, 2, 1, 0}));
}

TEST(QuickSort, SortsOnlyTheGivenRange) {
    std::vector<int32_t> index = {0, 1, 2, 3, 4};
    std::vector<float> keys = {9, 8, 7, 6, 5};
    reference_run_sort(index.data(), keys.data(), 1, 3);
    EXPECT_EQ(index, (std::vector<int32_t>{0, 3, 2, 1, 4})) << show(index);
}

// NaN keys compare false both ways: the scans stop at them and they may land
// anywhere, but the sort must still end with every index exactly once.
TEST(QuickSort, NanKeysKeepEveryIndexOnce) {
    const std::vector<std::vector<float>> tables = {
        {NaN},          {NaN, NaN},     {NaN, NaN, NaN, NaN, NaN},     {3, NaN, 1},
        {NaN, 2, 1, 0}, {0, 1, 2, NaN}, {INF, NaN, -INF, NaN, 0, NaN},
    };
    for (const std::vector<float>& keys : tables) {
        std::vector<int32_t> index(keys.size());
        std::iota(index.begin(), index.end(), 0);
        reference_run_sort(index.data(), keys.data(), 0, static_cast<int>(keys.size()) - 1);
        EXPECT_TRUE(is_permutation_of_range(index));
    }
}

// Random tables of many sizes, some full of duplicates, NaNs and infinities.
TEST(QuickSort, RandomKeysStayAPermutationAndSortWhenFinite) {
    std::mt19937 random(12345);
    const float specials[] = {NaN, INF, -INF, 0.0f, -0.0f};
    for (int round = 0; round < 300; ++round) {
        const int n = 1 + static_cast<int>(random() % 300);
        const bool with_nan = round % 3 == 0;
        const int distinct = 1 + static_cast<int>(random() % 20);
        std::vector<float> keys(n);
        for (float& k : keys) {
            if (random() % 8 == 0) {
                k = specials[random() % (with_nan ? 5 : 4) + (with_nan ? 0 : 1)];
            } else {
                k = static_cast<float>(random() % distinct);
            }
        }
        std::vector<int32_t> index(n);
        std::iota(index.begin(), index.end(), 0);
        reference_run_sort(index.data(), keys.data(), 0, n - 1);
        ASSERT_TRUE(is_permutation_of_range(index)) << "round " << round;
        if (!with_nan) {
            for (int i = 1; i < n; ++i)
                ASSERT_LE(keys[index[i - 1]], keys[index[i]])
                    << "round " << round << ", positions " << i - 1 << " and " << i;
        }
    }
}

// Keys arranged so that every partition's middle element is the largest of
// its range: each partition then splits off a single element and leaves the
// rest on the left. Sorting this must not need a stack frame per element,
// so it runs on a thread with a small stack.
struct DeepSort {
    std::vector<float> keys;
    std::vector<int32_t> index;
};

void* run_deep_sort(void* arg) {
    DeepSort* sort = static_cast<DeepSort*>(arg);
    reference_run_sort(sort->index.data(), sort->keys.data(), 0,
                       static_cast<int>(sort->index.size()) - 1);
    return nullptr;
}

TEST(QuickSort, LargestMiddleKeysDoNotNeedDeepRecursion) {
    const int n = 10000;
    DeepSort sort;
    sort.keys.assign(n, 0.0f);
    sort.index.resize(n);
    std::iota(sort.index.begin(), sort.index.end(), 0);
    // Replay the partitions: the middle of [0, h] receives the largest key
    // left and is swapped to position h, leaving [0, h - 1].
    std::vector<int32_t> at(sort.index);
    for (int h = n - 1; h > 0; --h) {
        sort.keys[at[h / 2]] = static_cast<float>(h);
        std::swap(at[h / 2], at[h]);
    }

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    const size_t small_stack = 64 * 1024;  // far less than one frame per element
    pthread_attr_setstacksize(&attributes, small_stack);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, run_deep_sort, &sort), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);

    for (int i = 1; i < n; ++i)
        ASSERT_LT(sort.keys[sort.index[i - 1]], sort.keys[sort.index[i]]) << "position " << i;
}

// ------------------------------------------------------------ two-way merge

struct MergeCase {
    const char* name;
    std::vector<float> keys;
    std::vector<int32_t> a, b;
    std::vector<int32_t> expected;
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MergeTable : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTable, MergesTwoAscendingLists) {
    const MergeCase& c = GetParam();
    const int32_t untouched = 99;
    std::vector<int32_t> dst(c.expected.size() + 1, untouched);
    g_triangle_merge(c.a.data(), c.b.data(), dst.data(), c.keys.data(),
                     static_cast<unsigned>(c.a.size()), static_cast<unsigned>(c.b.size()));
    std::vector<int32_t> written(dst.begin(), dst.end() - 1);
    EXPECT_EQ(written, c.expected) << "got " << show(written) << ", expected " << show(c.expected);
    EXPECT_EQ(dst.back(), untouched) << "wrote past the merged length";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTable,
    ::testing::Values(
        MergeCase{"Interleaved", {1, 2, 3, 4}, {0, 2}, {1, 3}, {0, 1, 2, 3}},
        MergeCase{"EqualKeysTakeTheSecondListFirst", {5, 5, 5, 5}, {0, 1}, {2, 3}, {2, 3, 0, 1}},
        MergeCase{"FirstEmpty", {1, 2}, {}, {0, 1}, {0, 1}},
        MergeCase{"SecondEmpty", {1, 2}, {0, 1}, {}, {0, 1}},
        MergeCase{"BothEmptyWriteNothing", {0}, {}, {}, {}},
        MergeCase{"AllOfTheFirstBeforeTheSecond", {1, 2, 3, 4}, {0, 1}, {2, 3}, {0, 1, 2, 3}},
        MergeCase{"NanInTheFirstListLetsTheSecondGo", {NaN, 1, 2}, {0}, {1, 2}, {1, 2, 0}},
        MergeCase{"NanInTheSecondListGoesAtOnce", {1, NaN, 2}, {0, 2}, {1}, {1, 0, 2}},
        MergeCase{"Infinities", {-INF, INF, 0}, {0, 1}, {2}, {0, 2, 1}}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return info.param.name; });

// ------------------------------------------------ runs built from triangles

// Drives the buffer without a window: transparency on with small capacities,
// scales whose `view` is the identity (so a triangle's key is minus its
// centroid's z), and the current scale number set directly. Runs are closed
// with g_triangle_buffer_flush, as a scale selection would.
class StoredTriangles : public ::testing::Test {
protected:
    void SetUp() override {
        saved_transparent_ = g_enable_transparent;
        saved_n_ = TRIANGLE_BUFFER_SIZE;
        saved_m_ = TEMPORARY_TRIANGLE_BUFFER_SIZE;
        saved_scale_ = g_current_scale_id;
        for (int s = 0; s < 4; ++s) saved_views_[s] = sketra_inner_scale[s].camera;
        start(16, 16);
    }
    void TearDown() override {
        g_current_scale_id = saved_scale_;
        for (int s = 0; s < 4; ++s) sketra_inner_scale[s].camera = saved_views_[s];
        g_enable_transparent = saved_transparent_;
        TRIANGLE_BUFFER_SIZE = saved_n_;
        TEMPORARY_TRIANGLE_BUFFER_SIZE = saved_m_;
        // A library started earlier in this process gets buffers of its
        // own sizes back.
        if (g_enable_transparent != 0) g_triangle_buffer_init();
    }

    // A fresh buffer of n triangles and runs of at most m.
    static void start(int m, int n) {
        g_enable_transparent = 1;
        TEMPORARY_TRIANGLE_BUFFER_SIZE = m;
        TRIANGLE_BUFFER_SIZE = n;
        for (int s = 0; s < 4; ++s) {
            float* view = sketra_inner_scale[s].camera.view;
            for (int i = 0; i < 16; ++i) view[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        }
        g_triangle_buffer_init();
    }

    // Stores a triangle in `scale` whose key is `key`.
    static void store(int scale, float key) {
        g_current_scale_id = scale;
        G_TRIANGLE t{};
        t.vertex[0].position = {0, 0, -key};
        t.vertex[1].position = {1, 0, -key};
        t.vertex[2].position = {0, 1, -key};
        g_triangle_buffer_append(&t);
    }

private:
    int saved_transparent_ = 0, saved_n_ = 0, saved_m_ = 0, saved_scale_ = 0;
    G_CAMERA saved_views_[4];
};

TEST_F(StoredTriangles, InitLeavesTheResetState) {
    EXPECT_EQ(buffer_index, 0);
    EXPECT_EQ(temp_index, 0);
    EXPECT_EQ(final_index_index, 0);
    EXPECT_EQ(run_list(), (std::vector<int32_t>{-1}));
    for (int s = 0; s < G_SCALE_COUNT; ++s) ASSERT_EQ(current_index[s], -1) << "scale " << s;
}

TEST_F(StoredTriangles, StoringCopiesTheRecordAndNotesKeyAndScale) {
    float* view = sketra_inner_scale[3].camera.view;
    view[2] = 0.5f;
    view[6] = -2.0f;
    view[10] = 4.0f;
    view[14] = 100.0f;  // translation plays no part in the key
    g_current_scale_id = 3;
    G_TRIANGLE t{};
    t.vertex[0].position = {1, 2, 3};
    t.vertex[1].position = {4, 5, 6};
    t.vertex[2].position = {7, 8.5f, -9};
    t.vertex[1].color = {0.1f, 0.2f, 0.3f, 0.4f};
    t.vertex[2].normal[1] = 1.0f;
    g_triangle_buffer_append(&t);

    // The centroid is (4, 15.5 / 3, 0); its eye depth through the third row
    // (0.5, -2, 4) is 2 - 31 / 3 = -8.3333, and the key is its negation.
    const float expected_key = 8.333333f;
    EXPECT_EQ(buffer_index, 1);
    EXPECT_EQ(temp_index, 1);
    EXPECT_NEAR(triangle_r[0], expected_key, 1e-5f);
    EXPECT_EQ(camera_id[0], 3);
    EXPECT_EQ(current_index[3], 0);
    EXPECT_EQ(std::memcmp(&triangle_buffer[0], &t, sizeof t), 0) << "stored record differs";
}

TEST_F(StoredTriangles, KeysFiveOneThreeFormOneRunInAscendingOrder) {
    store(0, 5);
    store(0, 1);
    store(0, 3);
    g_triangle_buffer_flush();
    EXPECT_EQ(run_list(), (std::vector<int32_t>{-1, 1, 2, 0, -1})) << show(run_list());
    EXPECT_EQ(temp_index, 0);
    g_triangle_buffer_merge();
    EXPECT_EQ(final_order(), (std::vector<int32_t>{1, 2, 0})) << show(final_order());
    EXPECT_EQ(aligned_index[aligned_index_index - 1], -2);
}

TEST_F(StoredTriangles, RunsOfTwoMergeToTheOrderOfAllKeys) {
    start(2, 16);
    const float keys[] = {4, 2, 2, 1, 2};
    for (float k : keys) store(0, k);
    g_triangle_buffer_flush();
    // Runs of 2, 2 and 1, each listed in ascending key order.
    EXPECT_EQ(run_list(), (std::vector<int32_t>{-1, 1, 0, -1, 3, 2, -1, 4, -1}))
        << show(run_list());
    g_triangle_buffer_merge();
    // Equal keys: the later run's triangle comes first in the list, so the
    // earlier-stored one is drawn first.
    EXPECT_EQ(final_order(), (std::vector<int32_t>{3, 4, 2, 1, 0})) << show(final_order());
}

TEST_F(StoredTriangles, RunsOfOneScaleMergeAroundAnotherScale) {
    store(2, 3);
    store(2, 1);
    g_triangle_buffer_flush();
    store(0, 7);
    store(0, 8);
    g_triangle_buffer_flush();
    store(2, 2);
    store(2, 4);
    g_triangle_buffer_flush();
    g_triangle_buffer_merge();
    // Scale 0 first, then scale 2 with both runs merged.
    EXPECT_EQ(final_order(), (std::vector<int32_t>{2, 3, 1, 4, 0, 5})) << show(final_order());
}

TEST_F(StoredTriangles, EmptyRunsAreSkipped) {
    g_triangle_buffer_flush();
    store(1, 2);
    g_triangle_buffer_flush();
    g_triangle_buffer_flush();
    g_triangle_buffer_flush();
    store(1, 1);
    g_triangle_buffer_flush();
    EXPECT_EQ(run_list(), (std::vector<int32_t>{-1, -1, 0, -1, -1, -1, 1, -1})) << show(run_list());
    g_triangle_buffer_merge();
    EXPECT_EQ(final_order(), (std::vector<int32_t>{1, 0})) << show(final_order());
}

TEST_F(StoredTriangles, NoTrianglesMergeToNothingAndResetLeavesOneRunEnd) {
    g_triangle_buffer_flush();
    g_triangle_buffer_merge();
    EXPECT_EQ(final_index_index, 0);
    g_triangle_buffer_reset();
    EXPECT_EQ(run_list(), (std::vector<int32_t>{-1}));
}

TEST_F(StoredTriangles, NanKeysStillDrawEveryTriangleOnce) {
    const float keys[] = {NaN, 1, NaN, 3, 0, NaN};
    for (float k : keys) store(0, k);
    g_triangle_buffer_flush();
    for (float k : keys) store(0, k);
    g_triangle_buffer_flush();
    g_triangle_buffer_merge();
    std::vector<int32_t> order = final_order();
    ASSERT_EQ(order.size(), 12u);
    EXPECT_TRUE(is_permutation_of_range(order));
}

// The run list holds 2N entries at first; closing runs far more often than
// that (each scale selection closes one) must not write past its end.
TEST_F(StoredTriangles, RunListGrowsWhenScalesAreSelectedMoreThanTwiceNTimes) {
    start(4, 4);
    const int flushes = 1000;
    store(0, 2);
    for (int i = 0; i < flushes; ++i) g_triangle_buffer_flush();
    store(0, 1);
    g_triangle_buffer_flush();
    EXPECT_EQ(aligned_index_index, 1 + 1 + flushes + 1 + 1);
    EXPECT_EQ(aligned_index[1], 0);
    EXPECT_EQ(aligned_index[aligned_index_index - 2], 1);
    g_triangle_buffer_merge();
    EXPECT_EQ(final_order(), (std::vector<int32_t>{1, 0}));
}

// With runs of one triangle, a full frame alone needs 2N + 2 entries.
TEST_F(StoredTriangles, RunsOfOneFillingTheBufferFitTheRunList) {
    start(1, 4);
    for (float k : {3.0f, 1.0f, 4.0f, 2.0f}) store(0, k);
    g_triangle_buffer_flush();
    g_triangle_buffer_merge();
    EXPECT_EQ(aligned_index_index, 2 * 4 + 2);
    EXPECT_EQ(final_order(), (std::vector<int32_t>{1, 3, 0, 2})) << show(final_order());
}

TEST_F(StoredTriangles, ExactlyNTrianglesFit) {
    start(16, 3);
    store(0, 1);
    store(0, 2);
    store(0, 3);
    EXPECT_EQ(buffer_index, 3);
}

TEST_F(StoredTriangles, OneTriangleMoreThanNEndsTheProcess) {
    EXPECT_EXIT(
        {
            start(16, 3);
            for (int i = 0; i < 4; ++i) store(0, static_cast<float>(i));
        },
        ::testing::ExitedWithCode(1),
        exactly("too many triangles for triangle buffer\n"
                "triangle buffer can recieve less than 3\n"));
}

// Run in a fresh child so that no earlier test of this process has
// allocated the buffer already.
TEST(TransparencyOff, BufferCallsAllocateAndStoreNothing) {
    EXPECT_EXIT(
        {
            g_enable_transparent = 0;
            TRIANGLE_BUFFER_SIZE = 8;
            TEMPORARY_TRIANGLE_BUFFER_SIZE = 8;
            g_triangle_buffer_init();
            G_TRIANGLE t{};
            g_triangle_buffer_append(&t);
            g_triangle_buffer_flush();
            g_triangle_buffer_draw();
            g_triangle_buffer_reset();
            const bool nothing =
                triangle_buffer == nullptr && triangle_r == nullptr && camera_id == nullptr &&
                aligned_index == nullptr && final_index == nullptr && merge_buffer == nullptr &&
                triangle_index == nullptr && buffer_index == 0 && aligned_index_index == 0;
            std::fprintf(stderr, nothing ? "nothing allocated\n" : "something allocated\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), exactly("nothing allocated\n"));
}

// ------------------------------------------------- translucent on screen

// The library with transparency on: runs of at most 64 and 4096 triangles.
constexpr int RUN_SIZE = 64;
constexpr int FRAME_SIZE = 4096;

void start_transparent_library() {
    static bool started = false;
    if (started) return;
    started = true;
    g_init_core("sketra test", WINDOW_WIDTH, WINDOW_HEIGHT, 0, 60, 1, 0.95f, 0.95f, 0.95f, RUN_SIZE,
                FRAME_SIZE);
}

// 3D scales seen straight down their z axis from (0, 0, 10): a larger z is
// nearer. One light at (0.8, 0, 0.6) lights the surfaces facing the viewer
// with 0.6 times their colour plus a specular term of about 0.0008.
constexpr int SCALE = 1;
constexpr double LEFT = 200, TOP = 100, SIDE = 400;
const double CENTRE_X = LEFT + SIDE / 2, CENTRE_Y = TOP + SIDE / 2;
const float LIGHT[3] = {0.8f, 0.0f, 0.6f};

void define_top_view(int id) {
    g_def_scale_3D_fix(id, -1, 1, -1, 1, -1, 1, LEFT, TOP, SIDE, SIDE);
    g_vision(id, 0, 0, 10, 0, 1, 0, 1);
}

struct Layer {
    float r, g, b, a, z;
};

// The lit colour of a layer facing the viewer, at the centre pixel, where
// normal and eye direction are both (0, 0, 1): the light's diffuse factor
// is its z, 0.6, and its specular term, worked out by hand once, is
// ((0.8, 0, 1.6) / |(0.8, 0, 1.6)|)_z^64 = 0.8944^64 = 0.00079 on every
// channel. Clamped as the framebuffer stores it.
constexpr float LIGHT_DIFFUSE = 0.6f;
constexpr float LIGHT_SPECULAR = 0.00079f;

void lit(const Layer& layer, float out[3]) {
    const float colour[3] = {layer.r, layer.g, layer.b};
    for (int i = 0; i < 3; ++i)
        out[i] = std::min(1.0f, std::max(0.0f, LIGHT_DIFFUSE * colour[i] + LIGHT_SPECULAR));
}

// Blends the layers, in the order given, over a background of `under`.
Rgba blended(const std::vector<Layer>& layers, float under = 0.95f) {
    float c[3] = {under, under, under};
    for (const Layer& layer : layers) {
        float src[3];
        lit(layer, src);
        for (int i = 0; i < 3; ++i) c[i] = src[i] * layer.a + c[i] * (1 - layer.a);
    }
    return rgba(c[0], c[1], c[2], 1);
}

// A triangle covering the centre of the scale, facing the viewer.
void draw_layer(const Layer& layer) {
    g_area_color(layer.r, layer.g, layer.b, layer.a);
    g_triangle_3D(0, 1, -0.8, -0.8, layer.z, 0.8, -0.8, layer.z, 0, 0.8, layer.z);
}

// What g_finish does before presenting.
void end_frame() { g_draw_frame_end(); }

const Layer FAR_RED = {1, 0, 0, 0.5f, -0.5f};
const Layer MIDDLE_GREEN = {0, 1, 0, 0.5f, 0.0f};
const Layer NEAR_BLUE = {0, 0, 1, 0.5f, 0.5f};

class Translucent : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_transparent_library(); }
    void SetUp() override {
        g_triangle_buffer_reset();
        g_vertex_buffer_flush();
        g_cls();
        g_init_light(0, LIGHT[0], LIGHT[1], LIGHT[2]);
        define_top_view(SCALE);
        g_sel_scale(SCALE);
    }
};

TEST_F(Translucent, StartUpStoresTheCapacitiesAndAllocates) {
    EXPECT_EQ(g_enable_transparent, 1);
    EXPECT_EQ(TEMPORARY_TRIANGLE_BUFFER_SIZE, RUN_SIZE);
    EXPECT_EQ(TRIANGLE_BUFFER_SIZE, FRAME_SIZE);
    EXPECT_NE(triangle_buffer, nullptr);
    EXPECT_NE(triangle_index, nullptr);
}

struct OrderCase {
    const char* name;
    std::vector<Layer> calls;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class BlendOrder : public Translucent, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(BlendOrder, TrianglesBlendFarToNearWhateverTheCallOrder) {
    for (const Layer& layer : GetParam().calls) draw_layer(layer);
    EXPECT_EQ(g_vertex_buffer_triangles.length, 0u) << "translucent triangles wait for frame end";
    end_frame();
    EXPECT_TRUE(window_pixel_is(CENTRE_X, CENTRE_Y, blended({FAR_RED, MIDDLE_GREEN, NEAR_BLUE})));
    EXPECT_TRUE(window_pixel_is(LEFT + 5, TOP + 5, background()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlendOrder,
    ::testing::Values(OrderCase{"FarToNear", {FAR_RED, MIDDLE_GREEN, NEAR_BLUE}},
                      OrderCase{"NearToFar", {NEAR_BLUE, MIDDLE_GREEN, FAR_RED}},
                      OrderCase{"MiddleFirst", {MIDDLE_GREEN, NEAR_BLUE, FAR_RED}},
                      OrderCase{"MiddleLast", {NEAR_BLUE, FAR_RED, MIDDLE_GREEN}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

TEST_F(Translucent, RunsClosedBySelectionsStillBlendFarToNear) {
    draw_layer(NEAR_BLUE);
    g_sel_scale(SCALE);
    draw_layer(FAR_RED);
    g_sel_scale(SCALE);
    draw_layer(MIDDLE_GREEN);
    end_frame();
    EXPECT_TRUE(window_pixel_is(CENTRE_X, CENTRE_Y, blended({FAR_RED, MIDDLE_GREEN, NEAR_BLUE})));
}

// Scales are drawn in descending number, each far to near; the draw ends
// in the lowest-numbered scale that held triangles.
TEST_F(Translucent, HigherScaleNumbersAreDrawnFirst) {
    define_top_view(0);
    define_top_view(2);
    g_sel_scale(0);
    draw_layer(NEAR_BLUE);
    g_sel_scale(2);
    draw_layer(FAR_RED);
    draw_layer(MIDDLE_GREEN);
    end_frame();
    EXPECT_TRUE(window_pixel_is(CENTRE_X, CENTRE_Y, blended({FAR_RED, MIDDLE_GREEN, NEAR_BLUE})));
    EXPECT_EQ(g_current_scale_id, 0);
}

// With the near triangle in the higher scale it is drawn first, and the
// farther one of scale 0 then fails the depth test.
TEST_F(Translucent, ScalesAreNotSortedAgainstEachOther) {
    define_top_view(0);
    define_top_view(2);
    g_sel_scale(2);
    draw_layer(NEAR_BLUE);
    g_sel_scale(0);
    draw_layer(FAR_RED);
    end_frame();
    EXPECT_TRUE(window_pixel_is(CENTRE_X, CENTRE_Y, blended({NEAR_BLUE})));
}

// Whatever else the frame drew is flushed before the first translucent
// triangle, so the translucent ones blend over it.
TEST_F(Translucent, OpaqueLinesOfTheFrameAreDrawnFirst) {
    draw_layer(NEAR_BLUE);
    g_line_color(0, 0, 0, 1);
    g_line_width(12);
    g_move_3D(-0.9, 0, -0.5);
    g_plot_3D(0.9, 0, -0.5);
    end_frame();
    EXPECT_TRUE(window_pixel_is(CENTRE_X, CENTRE_Y, blended({NEAR_BLUE}, 0.0f)));
}

TEST_F(Translucent, AFrameWithoutTrianglesSelectsNoScale) {
    define_top_view(5);
    g_sel_scale(5);
    end_frame();
    EXPECT_EQ(g_current_scale_id, 5);
    EXPECT_EQ(run_list(), (std::vector<int32_t>{-1}));
    EXPECT_EQ(buffer_index, 0);
}

// The records go to the buffer; the edges go into the line batch at once.
TEST_F(Translucent, SubdividedRecordsAreStoredAndEdgesQueuedAtOnce) {
    g_area_color(0.1f, 0.2f, 0.3f, 0.4f);
    g_triangle_3D_core(1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0);
    ASSERT_EQ(buffer_index, 4);
    EXPECT_EQ(g_vertex_buffer_triangles.length, 0u);
    EXPECT_EQ(g_vertex_buffer_lines.length, 6u);
    const float first_x[4] = {0.0f, 1.0f, 0.0f, 0.5f};  // p0, p1, p2, centre
    const float first_y[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    for (int t = 0; t < 4; ++t) {
        const G_VERTEX& v = triangle_buffer[t].vertex[0];
        EXPECT_EQ(v.position.x, first_x[t]) << "record " << t;
        EXPECT_EQ(v.position.y, first_y[t]) << "record " << t;
        EXPECT_EQ(v.normal[2], 1.0f) << "record " << t;
        EXPECT_EQ(v.color.a, 0.4f) << "record " << t;
        EXPECT_EQ(camera_id[t], SCALE);
    }
    EXPECT_EQ(current_index[SCALE], 3);
}

// The public triangle calls reach the same limit: the fourth record of a
// subdivided triangle does not fit a buffer of three.
TEST_F(Translucent, TheRecordPastTheCapacityEndsTheProcess) {
    EXPECT_EXIT(
        {
            TRIANGLE_BUFFER_SIZE = 3;
            g_triangle_buffer_init();
            g_triangle_3D_core(1, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0);
        },
        ::testing::ExitedWithCode(1),
        exactly("too many triangles for triangle buffer\n"
                "triangle buffer can recieve less than 3\n"));
}

// Selecting scales far more often than the run list's first size allows
// (2N entries) loses nothing and draws the frame's triangles.
TEST_F(Translucent, ManySelectionsInOneFrameKeepTheRunListSound) {
    TRIANGLE_BUFFER_SIZE = 4;
    TEMPORARY_TRIANGLE_BUFFER_SIZE = 4;
    g_triangle_buffer_init();
    define_top_view(4);
    draw_layer(FAR_RED);
    const int selections = 100;
    for (int i = 1; i <= selections; ++i) g_sel_scale(i % 2 == 0 ? SCALE : 4);
    g_sel_scale(SCALE);
    draw_layer(NEAR_BLUE);
    g_triangle_buffer_flush();
    EXPECT_EQ(aligned_index_index, 1 + 2 + selections + 2);
    g_triangle_buffer_draw();
    g_vertex_buffer_flush();
    EXPECT_TRUE(window_pixel_is(CENTRE_X, CENTRE_Y, blended({FAR_RED, NEAR_BLUE})));
    TRIANGLE_BUFFER_SIZE = FRAME_SIZE;
    TEMPORARY_TRIANGLE_BUFFER_SIZE = RUN_SIZE;
    g_triangle_buffer_init();
}

// An image in a 3D scale lies in the plane z = 0 and meets the translucent
// triangles by depth: the far red one is hidden behind the (opaque, white)
// image, the near blue one blends over it, whichever was called first and
// whatever a 2D scale drew over the window afterwards (its flush clears
// the depth buffer inside its rectangle).
TEST_F(Translucent, AnImageMeetsTheTrianglesByDepthWhateverIsDrawnAfterIt) {
    struct Case {
        const char* name;
        bool image_first;
        bool then_2D;  // a 2D scale over the whole window draws afterwards
    };
    const Case cases[] = {
        {"image, then triangles", true, false},
        {"triangles, then image", false, false},
        {"image, triangles, then a 2D scale", true, true},
        {"triangles, image, then a 2D scale", false, true},
    };
    const float white[1] = {1.0f};
    // Below the image's lower edge (y = -0.5) but inside both triangles.
    const double below_x = CENTRE_X, below_y = CENTRE_Y + 75;
    auto frame = [&](const Case& c, bool with_image) {
        g_cls();
        define_top_view(SCALE);
        g_sel_scale(SCALE);
        if (with_image && c.image_first)
            g_image_2D(white, 1, 1, -0.5, -0.5, 0.5, 0.5, G_GREY, 0.0, 1.0);
        draw_layer(FAR_RED);
        draw_layer(NEAR_BLUE);
        if (with_image && !c.image_first)
            g_image_2D(white, 1, 1, -0.5, -0.5, 0.5, 0.5, G_GREY, 0.0, 1.0);
        if (c.then_2D) {
            g_def_scale_2D(6, 0, 1, 0, 1, 0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
            g_sel_scale(6);
            g_marker_2D(0.02, 0.02);
        }
        end_frame();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame(c, false);
        const Rgba only_triangles = window_pixel(below_x, below_y);
        frame(c, true);
        EXPECT_TRUE(window_pixel_is(CENTRE_X, CENTRE_Y, blended({NEAR_BLUE}, 1.0f)))
            << "the white image with the blue triangle over it";
        EXPECT_TRUE(window_pixel_is(below_x, below_y, only_triangles));
        EXPECT_FALSE(only_triangles == background()) << "the triangles reach below the image";
    }
    // What waits for the frame's end goes with the picture that g_cls clears.
    g_sel_scale(SCALE);
    g_image_2D(white, 1, 1, -0.5, -0.5, 0.5, 0.5, G_GREY, 0.0, 1.0);
    g_cls();
    end_frame();
    EXPECT_TRUE(window_pixel_is(CENTRE_X, CENTRE_Y, background()));
}

}  // namespace
