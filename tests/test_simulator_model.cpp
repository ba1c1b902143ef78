// The Morfen model: reaction terms, rand_range, the seeded initial field,
// the ghost-cell refresh and the explicit step, checked bit for bit against
// a reference written here from the model's equations (periodic neighbours
// found by wrapping indices instead of through ghost cells).
//
// NOTE: the reference must round like the model, which is built without
// contraction of multiplies and adds; so is this file.
#pragma GCC optimize("fp-contract=off")

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "morfen_model.h"
#include "sketra_test.h"

using namespace morfen;

namespace {

constexpr int N = 100;       // interior cells per direction
constexpr int SIDE = N + 2;  // with the ghost cells
constexpr unsigned SEED = 19830413;
constexpr double RAND_TOP = 2147483647.0;

using Field = std::vector<double>;

Field make_field(double value = 0.0) { return Field(static_cast<size_t>(SIDE) * SIDE, value); }

double& at(Field& field, int i, int j) { return field[static_cast<size_t>(i) * SIDE + j]; }
double at(const Field& field, int i, int j) { return field[static_cast<size_t>(i) * SIDE + j]; }

// Interior index 1..N of any index, wrapping around the torus.
int wrap(int k) { return (k - 1 + N) % N + 1; }

// The model's parameters, restored after each test that changes them.
class SimulatorModelParameters : public ::testing::Test {
protected:
    void SetUp() override { saved_ = {a, b, c, d}; }
    void TearDown() override {
        a = saved_[0];
        b = saved_[1];
        c = saved_[2];
        d = saved_[3];
    }

private:
    std::vector<double> saved_;
};

// One step of the model, written straight from its equations.
void reference_step(Field& u, Field& v) {
    Field u1 = u, v1 = v;
    for (int j = 1; j <= N; ++j) {
        for (int i = 1; i <= N; ++i) {
            double uc = at(u, i, j), vc = at(v, i, j);
            double left_u = at(u, wrap(i - 1), j), right_u = at(u, wrap(i + 1), j);
            double down_u = at(u, i, wrap(j - 1)), up_u = at(u, i, wrap(j + 1));
            double left_v = at(v, wrap(i - 1), j), right_v = at(v, wrap(i + 1), j);
            double down_v = at(v, i, wrap(j - 1)), up_v = at(v, i, wrap(j + 1));
            double reaction_u = d * (uc * (1 - uc * uc) - vc);
            double reaction_v = (uc - c) * a - vc * b;
            at(u1, i, j) = uc + 0.001 * (left_u - 2 * uc + right_u) +
                           0.001 * (down_u - 2 * uc + up_u) + 0.001 * reaction_u;
            at(v1, i, j) = vc + 0.01 * (left_v - 2 * vc + right_v) +
                           0.01 * (down_v - 2 * vc + up_v) + 0.001 * reaction_v;
        }
    }
    // Ghosts as copies of the opposite interior cells, corners included.
    for (int j = 0; j < SIDE; ++j) {
        for (int i = 0; i < SIDE; ++i) {
            at(u1, i, j) = at(u1, wrap(i), wrap(j));
            at(v1, i, j) = at(v1, wrap(i), wrap(j));
        }
    }
    u = u1;
    v = v1;
}

void model_step(Field& u, Field& v) {
    Field u_next = make_field(), v_next = make_field();
    morfen_step(u.data(), v.data(), u_next.data(), v_next.data());
}

// Every ghost cell holds the periodic copy of an interior cell.
::testing::AssertionResult ghosts_are_periodic(const Field& field) {
    for (int k = 0; k < SIDE; ++k) {
        const std::pair<int, int> pairs[4][2] = {
            {{0, k}, {N, k}}, {{N + 1, k}, {1, k}}, {{k, 0}, {k, N}}, {{k, N + 1}, {k, 1}}};
        for (const auto& pair : pairs) {
            double ghost = at(field, pair[0].first, pair[0].second);
            double source = at(field, pair[1].first, pair[1].second);
            if (std::memcmp(&ghost, &source, sizeof ghost) != 0)
                return ::testing::AssertionFailure()
                       << "cell (" << pair[0].first << ", " << pair[0].second << ") holds " << ghost
                       << ", cell (" << pair[1].first << ", " << pair[1].second << ") holds "
                       << source;
        }
    }
    return ::testing::AssertionSuccess();
}

// Two fields equal bit for bit; the failure names the first cell that is not.
::testing::AssertionResult fields_identical(const Field& actual, const Field& expected) {
    for (int i = 0; i < SIDE; ++i) {
        for (int j = 0; j < SIDE; ++j) {
            double x = at(actual, i, j), y = at(expected, i, j);
            if (std::memcmp(&x, &y, sizeof x) != 0)
                return ::testing::AssertionFailure()
                       << "cell (" << i << ", " << j << "): " << x << ", expected " << y;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// -------------------------------------------------------- layout and terms

TEST(SimulatorModel, GridHasOneGhostCellOnEachSideOfOneHundredCells) {
    EXPECT_EQ(MORFEN_GRID, SIDE);
    EXPECT_EQ(MORFEN_CELLS, SIDE * SIDE);
    EXPECT_EQ(morfen_cell(3, 5), 3 * SIDE + 5) << "columns are contiguous";
}

TEST(SimulatorModel, ParametersStartAtTheirDefaults) {
    EXPECT_EQ(a, 3.0);
    EXPECT_EQ(b, 2.0);
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(d, 1.0);
}

struct ReactionCase {
    const char* name;
    double a, b, c, d;
    double u, v;
    double f, g;  // worked out by hand; every value is exact in binary
};

void PrintTo(const ReactionCase& c, std::ostream* os) { *os << c.name; }

class ReactionTerms : public SimulatorModelParameters,
                      public ::testing::WithParamInterface<ReactionCase> {};

TEST_P(ReactionTerms, FollowTheCurrentParameters) {
    const ReactionCase& r = GetParam();
    a = r.a;
    b = r.b;
    c = r.c;
    d = r.d;
    EXPECT_EQ(f(r.u, r.v), r.f);
    EXPECT_EQ(g(r.u, r.v), r.g);
}

INSTANTIATE_TEST_SUITE_P(
    SimulatorModel, ReactionTerms,
    ::testing::Values(
        // f = 1 (0.5 (1 - 0.25) - 0.25) = 0.125; g = 0.5 * 3 - 0.25 * 2 = 1
        ReactionCase{"Defaults", 3, 2, 0, 1, 0.5, 0.25, 0.125, 1.0},
        // f = 2 (-0.5 * 0.75 - 0.5) = -1.75; g = (-0.5 - 0.25) * 4 - 0.5 * 0.5 = -3.25
        ReactionCase{"OtherParameters", 4, 0.5, 0.25, 2, -0.5, 0.5, -1.75, -3.25},
        // f = 1 (2 (1 - 4) - 0) = -6; g = (2 - 0) * 3 - 0 = 6
        ReactionCase{"BeyondTheStableStates", 3, 2, 0, 1, 2, 0, -6, 6}),
    [](const ::testing::TestParamInfo<ReactionCase>& info) { return info.param.name; });

struct RangeCase {
    const char* name;
    double lo, hi;
    double first[3];  // the first three values after std::srand(12345)
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class RandRange : public ::testing::TestWithParam<RangeCase> {};

// The C library's first draws after std::srand(12345) are 383100999,
// 858300821 and 357768173 out of 2147483647; the values below were worked
// out by hand from them (lo plus the draw's fraction of hi - lo).
TEST_P(RandRange, ScalesOneDrawOntoTheRange) {
    const RangeCase& r = GetParam();
    std::srand(12345);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(rand_range(r.lo, r.hi), r.first[k], 1e-9) << "draw " << k;
    for (int k = 3; k < 100; ++k) {
        const double drawn = rand_range(r.lo, r.hi);
        EXPECT_GE(drawn, r.lo < r.hi ? r.lo : r.hi) << "draw " << k;
        EXPECT_LE(drawn, r.lo < r.hi ? r.hi : r.lo) << "draw " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    SimulatorModel, RandRange,
    ::testing::Values(RangeCase{"Symmetric", -1, 1, {-0.6432093911, -0.2006450692, -0.6668024239}},
                      RangeCase{"Positive", 2, 5, {2.5351859133, 3.1990323962, 2.4997963642}},
                      RangeCase{"Reversed", 1, -3, {0.2864187822, -0.5987098616, 0.3336048477}}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return info.param.name; });

// ---------------------------------------------------------- initialisation

TEST(SimulatorModel, InitialFieldTakesTheSeededDrawsRowByRowUFirst) {
    Field u = make_field(), v = make_field();
    morfen_initialise(u.data(), v.data());
    std::srand(SEED);
    for (int j = 1; j <= N; ++j) {
        for (int i = 1; i <= N; ++i) {
            double draw_u = -1.0 + std::rand() * 2.0 / RAND_TOP;
            double draw_v = -1.0 + std::rand() * 2.0 / RAND_TOP;
            ASSERT_EQ(at(u, i, j), draw_u) << "u(" << i << ", " << j << ")";
            ASSERT_EQ(at(v, i, j), draw_v) << "v(" << i << ", " << j << ")";
        }
    }
}

TEST(SimulatorModel, InitialisationDrawsTwiceForEachInteriorCellOnly) {
    Field u = make_field(), v = make_field();
    morfen_initialise(u.data(), v.data());
    int next_after_initialisation = std::rand();
    std::srand(SEED);
    for (int k = 0; k < 2 * N * N; ++k) std::rand();
    EXPECT_EQ(next_after_initialisation, std::rand());
}

TEST(SimulatorModel, InitialFieldIsTheSameOnEveryRunAndHasPeriodicGhosts) {
    Field u = make_field(), v = make_field();
    morfen_initialise(u.data(), v.data());
    std::srand(1);  // whatever came before, the seed decides
    Field u2 = make_field(7.0), v2 = make_field(7.0);
    morfen_initialise(u2.data(), v2.data());
    EXPECT_TRUE(fields_identical(u2, u));
    EXPECT_TRUE(fields_identical(v2, v));
    EXPECT_TRUE(ghosts_are_periodic(u));
    EXPECT_TRUE(ghosts_are_periodic(v));
}

// ----------------------------------------------------------- ghost refresh

TEST(SimulatorModel, RefreshCopiesOppositeEdgesIntoEveryGhostCell) {
    Field field = make_field(-7.0);  // stale ghosts
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j) at(field, i, j) = 1000.0 * i + j;
    morfen_refresh_ghosts(field.data());
    EXPECT_TRUE(ghosts_are_periodic(field));
    EXPECT_EQ(at(field, 0, 0), 100100.0) << "corner (0, 0) holds cell (100, 100)";
    EXPECT_EQ(at(field, N + 1, N + 1), 1001.0) << "corner (101, 101) holds cell (1, 1)";
    EXPECT_EQ(at(field, 0, N + 1), 100001.0) << "corner (0, 101) holds cell (100, 1)";
    EXPECT_EQ(at(field, N + 1, 0), 1100.0) << "corner (101, 0) holds cell (1, 100)";
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j)
            ASSERT_EQ(at(field, i, j), 1000.0 * i + j) << "interior cell changed";
}

// -------------------------------------------------------------------- step

TEST(SimulatorModel, StepsMatchTheReferenceBitForBit) {
    Field u = make_field(), v = make_field();
    morfen_initialise(u.data(), v.data());
    Field ref_u = u, ref_v = v;
    for (int step = 1; step <= 3; ++step) {
        model_step(u, v);
        reference_step(ref_u, ref_v);
        ASSERT_TRUE(fields_identical(u, ref_u)) << "u after step " << step;
        ASSERT_TRUE(fields_identical(v, ref_v)) << "v after step " << step;
    }
}

TEST_F(SimulatorModelParameters, StepMatchesTheReferenceWithOtherParameters) {
    a = 2.5;
    b = 0.75;
    c = 0.125;
    d = 1.5;
    Field u = make_field(), v = make_field();
    morfen_initialise(u.data(), v.data());
    Field ref_u = u, ref_v = v;
    model_step(u, v);
    reference_step(ref_u, ref_v);
    EXPECT_TRUE(fields_identical(u, ref_u));
    EXPECT_TRUE(fields_identical(v, ref_v));
}

TEST(SimulatorModel, NextStepReadsOnlyTheCurrentFields) {
    // A Jacobi step: the result does not depend on what the next-step
    // fields held before, nor does it touch the current fields.
    Field u = make_field(), v = make_field();
    morfen_initialise(u.data(), v.data());
    const Field u_before = u, v_before = v;
    Field u_next = make_field(0.0), v_next = make_field(0.0);
    Field u_other = make_field(9.0), v_other = make_field(-9.0);
    morfen_next(u.data(), v.data(), u_next.data(), v_next.data());
    morfen_next(u.data(), v.data(), u_other.data(), v_other.data());
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j) {
            ASSERT_EQ(at(u_next, i, j), at(u_other, i, j));
            ASSERT_EQ(at(v_next, i, j), at(v_other, i, j));
        }
    }
    EXPECT_TRUE(fields_identical(u, u_before));
    EXPECT_TRUE(fields_identical(v, v_before));
}

struct UniformCase {
    const char* name;
    double u, v;
};

void PrintTo(const UniformCase& c, std::ostream* os) { *os << c.name; }

class UniformFields : public ::testing::TestWithParam<UniformCase> {};

TEST_P(UniformFields, StayUniformAndChangeByTheReactionAlone) {
    const double u0 = GetParam().u, v0 = GetParam().v;
    Field u = make_field(u0), v = make_field(v0);
    model_step(u, v);
    // The second differences of a uniform field are exactly zero.
    const double u1 = u0 + 0.001 * (1.0 * (u0 * (1.0 - u0 * u0) - v0));
    const double v1 = v0 + 0.001 * ((u0 - 0.0) * 3.0 - v0 * 2.0);
    EXPECT_TRUE(fields_identical(u, make_field(u1)));
    EXPECT_TRUE(fields_identical(v, make_field(v1)));
    EXPECT_NE(u1, u0) << "the case should exercise the reaction";
}

INSTANTIATE_TEST_SUITE_P(SimulatorModel, UniformFields,
                         ::testing::Values(UniformCase{"Positive", 0.3, -0.2},
                                           UniformCase{"Negative", -0.7, 0.4},
                                           UniformCase{"Large", 1.5, 1.0}),
                         [](const ::testing::TestParamInfo<UniformCase>& info) {
                             return info.param.name;
                         });

struct WrapCase {
    const char* name;
    int bump_i, bump_j;      // the one non-zero cell of u
    int across_i, across_j;  // its neighbour across the periodic boundary
    int beyond_i, beyond_j;  // the next cell on, out of the bump's reach
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class PeriodicBoundaries : public ::testing::TestWithParam<WrapCase> {};

TEST_P(PeriodicBoundaries, CarryAPatternAcrossToTheOppositeSide) {
    const WrapCase& w = GetParam();
    const double bump = 0.5;
    Field u = make_field(), v = make_field();
    at(u, w.bump_i, w.bump_j) = bump;
    morfen_refresh_ghosts(u.data());
    model_step(u, v);
    // With u = v = 0 around it the reaction terms vanish (c = 0), so the
    // neighbour across the edge takes only the diffusion from the bump.
    EXPECT_EQ(at(u, w.across_i, w.across_j), 0.001 * bump);
    EXPECT_EQ(at(v, w.across_i, w.across_j), 0.0);
    // The cell beyond that neighbour is untouched.
    EXPECT_EQ(at(u, w.beyond_i, w.beyond_j), 0.0);
    EXPECT_TRUE(ghosts_are_periodic(u));
}

INSTANTIATE_TEST_SUITE_P(SimulatorModel, PeriodicBoundaries,
                         ::testing::Values(WrapCase{"RightToLeft", 100, 50, 1, 50, 2, 50},
                                           WrapCase{"LeftToRight", 1, 30, 100, 30, 99, 30},
                                           WrapCase{"TopToBottom", 40, 100, 40, 1, 40, 2},
                                           WrapCase{"BottomToTop", 70, 1, 70, 100, 70, 99}),
                         [](const ::testing::TestParamInfo<WrapCase>& info) {
                             return info.param.name;
                         });

// With the reaction switched off (a = b = d = 0, so that f and g vanish
// everywhere) the step is pure diffusion on a torus, which neither makes
// nor loses material: the sums of u and of v over the interior stay what
// they were, while the bump spreads out.
struct ConservationCase {
    const char* name;
    bool bump_in_u;
};

void PrintTo(const ConservationCase& c, std::ostream* os) { *os << c.name; }

class DiffusionAlone : public SimulatorModelParameters,
                       public ::testing::WithParamInterface<ConservationCase> {};

double interior_sum(const Field& field) {
    double sum = 0;
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j) sum += at(field, i, j);
    return sum;
}

TEST_P(DiffusionAlone, KeepsTheSumsOfUAndV) {
    a = 0;
    b = 0;
    d = 0;
    Field u = make_field(0.25), v = make_field(-0.5);
    Field& bumped = GetParam().bump_in_u ? u : v;
    // A bump of 2 x 2 cells across a corner of the torus.
    for (int i : {1, N})
        for (int j : {1, N}) at(bumped, i, j) += 3.0;
    morfen_refresh_ghosts(u.data());
    morfen_refresh_ghosts(v.data());
    const double u_sum = 0.25 * N * N + (GetParam().bump_in_u ? 12.0 : 0.0);
    const double v_sum = -0.5 * N * N + (GetParam().bump_in_u ? 0.0 : 12.0);
    ASSERT_DOUBLE_EQ(interior_sum(u), u_sum);
    ASSERT_DOUBLE_EQ(interior_sum(v), v_sum);
    const double peak = at(bumped, 1, 1);
    for (int step = 0; step < 200; ++step) model_step(u, v);
    EXPECT_NEAR(interior_sum(u), u_sum, 1e-9);
    EXPECT_NEAR(interior_sum(v), v_sum, 1e-9);
    EXPECT_LT(at(bumped, 1, 1), peak - 0.1) << "the bump should have spread";
    EXPECT_GT(at(bumped, 3, 3) - at(bumped, 50, 50), 0.0) << "towards its neighbours";
}

INSTANTIATE_TEST_SUITE_P(SimulatorModel, DiffusionAlone,
                         ::testing::Values(ConservationCase{"BumpInU", true},
                                           ConservationCase{"BumpInV", false}),
                         [](const ::testing::TestParamInfo<ConservationCase>& info) {
                             return info.param.name;
                         });
