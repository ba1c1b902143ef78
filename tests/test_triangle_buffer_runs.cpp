// A closed run of the transparent triangle buffer lies in the run list in
// exactly the order the reference run sort gives its newest-first indices, ties
// and infinite keys included, for runs closed by a flush and runs closed
// early by the run limit. Drives the buffer without a window, as the
// buffer's own tests do: transparency on, identity views, the current scale
// number set directly.
#include <random>
#include <sstream>
#include <vector>

#include "reference_sort.h"
#include "sketra_test.h"

using namespace sketra;

namespace {

constexpr int SCALE = 2;

struct RunCase {
    const char* behaviour;
    int triangles;
    int run_limit;      // TEMPORARY_TRIANGLE_BUFFER_SIZE
    int distinct_keys;  // few distinct keys make many ties
};

std::ostream& operator<<(std::ostream& os, const RunCase& c) { return os << c.behaviour; }

class ClosedRuns : public ::testing::TestWithParam<RunCase> {
protected:
    void SetUp() override {
        saved_transparent_ = g_enable_transparent;
        saved_n_ = TRIANGLE_BUFFER_SIZE;
        saved_m_ = TEMPORARY_TRIANGLE_BUFFER_SIZE;
        saved_scale_ = g_current_scale_id;
        saved_camera_ = sketra_inner_scale[SCALE].camera;
    }
    void TearDown() override {
        g_current_scale_id = saved_scale_;
        sketra_inner_scale[SCALE].camera = saved_camera_;
        g_enable_transparent = saved_transparent_;
        TRIANGLE_BUFFER_SIZE = saved_n_;
        TEMPORARY_TRIANGLE_BUFFER_SIZE = saved_m_;
        if (g_enable_transparent != 0) g_triangle_buffer_init();
    }

private:
    int saved_transparent_ = 0, saved_n_ = 0, saved_m_ = 0, saved_scale_ = 0;
    G_CAMERA saved_camera_{};
};

TEST_P(ClosedRuns, RunsAreInTheOrderOfTheQuicksort) {
    const RunCase& c = GetParam();
    g_enable_transparent = 1;
    TRIANGLE_BUFFER_SIZE = c.triangles;
    TEMPORARY_TRIANGLE_BUFFER_SIZE = c.run_limit;
    float* view = sketra_inner_scale[SCALE].camera.view;
    for (int i = 0; i < 16; ++i) view[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    g_triangle_buffer_init();
    g_current_scale_id = SCALE;

    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(0, c.distinct_keys - 1);
    for (int k = 0; k < c.triangles; ++k) {
        G_TRIANGLE t{};
        const int p = pick(random);
        // One key in fifty is infinitely far.
        const float z = p == 0 ? -std::numeric_limits<float>::infinity() : static_cast<float>(p);
        t.vertex[0].position = {0, 0, z};
        t.vertex[1].position = {1, 0, z};
        t.vertex[2].position = {0, 1, z};
        g_triangle_buffer_append(&t);
    }
    g_triangle_buffer_flush();

    // The runs hold the triangles in storing order, run after run.
    const std::vector<int32_t> list(aligned_index, aligned_index + aligned_index_index);
    ASSERT_FALSE(list.empty());
    ASSERT_EQ(list[0], -1);
    int32_t first = 0;
    size_t pos = 1;
    int runs = 0;
    while (first < c.triangles) {
        const int32_t length = std::min(c.run_limit, c.triangles - first);
        std::vector<int32_t> expected(static_cast<size_t>(length));
        for (int32_t k = 0; k < length; ++k) expected[k] = first + length - 1 - k;
        sketra_test::reference_run_sort(expected.data(), triangle_r, 0, length - 1);
        ASSERT_LE(pos + length, list.size()) << "run " << runs;
        const std::vector<int32_t> actual(list.begin() + static_cast<long>(pos),
                                          list.begin() + static_cast<long>(pos + length));
        for (int32_t k = 0; k < length; ++k)
            ASSERT_EQ(actual[k], expected[k])
                << c.behaviour << ": run " << runs << ", position " << k << " (key "
                << triangle_r[actual[k]] << " against " << triangle_r[expected[k]] << ")";
        ASSERT_EQ(list[pos + length], -1) << "run " << runs << " is not closed";
        pos += length + 1;
        first += length;
        ++runs;
    }
    EXPECT_EQ(pos, list.size()) << "entries after the last run";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClosedRuns,
    ::testing::Values(RunCase{"one run with many ties", 5000, 5000, 50},
                      RunCase{"one run of nearly distinct keys", 5000, 5000, 100000},
                      RunCase{"runs closed early by the limit", 5000, 700, 20}),
    [](const ::testing::TestParamInfo<RunCase>& info) {
        std::string name;
        for (const char* p = info.param.behaviour; *p != '\0'; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

}  // namespace
