// The fast step of the Morfen model against the scalar model, bit for bit:
// every grid size, thread count and layout of the work must give exactly
// the fields one scalar step after another gives. The scalar model of any
// size is itself checked against a step written here from the equations
// (periodic neighbours found by wrapping indices, no ghost cells), and at
// 100 x 100 against the simulator's own step.
//
// NOTE: the equations' step must round like the model, which is built
// without contraction of multiplies and adds; so is this file.
#pragma GCC optimize("fp-contract=off")

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "morfen_fast_step.h"
#include "morfen_model.h"
#include "sketra_test.h"

namespace {

using Field = std::vector<double>;

constexpr unsigned SEED = 19830413;

struct State {
    Field u, v;
};

State initial_state(int n, unsigned seed = SEED) {
    State s{Field(morfen::field_cells(n)), Field(morfen::field_cells(n))};
    morfen::initialise(n, seed, s.u.data(), s.v.data());
    return s;
}

// Scalar steps, one after another.
State scalar_run(int n, const morfen::Coefficients& k, State s, int steps) {
    Field u_next(s.u.size()), v_next(s.v.size());
    for (int i = 0; i < steps; ++i)
        morfen::reference_step(n, k, s.u.data(), s.v.data(), u_next.data(), v_next.data());
    return s;
}

// The scalar fields after 1, 200 and 2000 steps of the default model,
// computed once per size for all the cases that need them.
const State& scalar_after(int n, int steps) {
    static std::map<std::pair<int, int>, State> cache;
    auto found = cache.find({n, steps});
    if (found != cache.end()) return found->second;
    int from = 0;
    State s = initial_state(n);
    for (const auto& entry : cache)
        if (entry.first.first == n && entry.first.second < steps && entry.first.second >= from) {
            from = entry.first.second;
            s = entry.second;
        }
    return cache[{n, steps}] = scalar_run(n, morfen::Coefficients{}, s, steps - from);
}

State fast_run(int n, const morfen::Coefficients& k, const State& start, int steps, int threads,
               morfen::StepPlan plan) {
    State s = start;
    Field u_spare(s.u.size()), v_spare(s.v.size());
    morfen::Fields fields{s.u.data(), s.v.data(), u_spare.data(), v_spare.data()};
    morfen::FastStepper stepper(threads);
    stepper.run(n, k, fields, steps, plan);
    return {Field(fields.u, fields.u + s.u.size()), Field(fields.v, fields.v + s.v.size())};
}

// The first cell (ghosts included) where two fields differ, or -1.
long first_difference(const Field& x, const Field& y) {
    for (size_t m = 0; m < x.size(); ++m)
        if (std::memcmp(&x[m], &y[m], sizeof(double)) != 0) return static_cast<long>(m);
    return -1;
}

::testing::AssertionResult same_bits(const State& fast, const State& scalar, int n) {
    const long grid = n + 2;
    for (int field = 0; field < 2; ++field) {
        const Field& x = field == 0 ? fast.u : fast.v;
        const Field& y = field == 0 ? scalar.u : scalar.v;
        const long m = first_difference(x, y);
        if (m >= 0)
            return ::testing::AssertionFailure()
                   << (field == 0 ? "u" : "v") << " differs at cell (" << m / grid << ", "
                   << m % grid << "): fast " << x[m] << ", scalar " << y[m];
    }
    return ::testing::AssertionSuccess();
}

const char* plan_name(morfen::StepPlan plan) {
    switch (plan) {
        case morfen::StepPlan::automatic: return "automatic";
        case morfen::StepPlan::whole_grid: return "whole_grid";
        case morfen::StepPlan::tiles: return "tiles";
    }
    return "?";
}

struct FastCase {
    int n, threads, steps;
    morfen::StepPlan plan;
};

std::string case_name(const ::testing::TestParamInfo<FastCase>& info) {
    const FastCase& c = info.param;
    return "n" + std::to_string(c.n) + "_threads" + std::to_string(c.threads) + "_steps" +
           std::to_string(c.steps) + "_" + plan_name(c.plan);
}

// Sizes 8, 9, 100, 257 and 1000 (odd sizes, a size smaller than a tile, one
// not a multiple of it), 1 to 4 threads, both layouts of the work and the
// automatic choice, after 1, 200 and 2000 steps; at 1000 x 1000, 2000
// scalar steps take too long for a test, so that size stops at 200.
std::vector<FastCase> fast_cases() {
    std::vector<FastCase> cases;
    for (int n : {8, 9, 100, 257, 1000})
        for (int steps : {1, 200, 2000}) {
            if (n == 1000 && steps == 2000) continue;
            for (int threads = 1; threads <= 4; ++threads) {
                cases.push_back({n, threads, steps, morfen::StepPlan::automatic});
                cases.push_back({n, threads, steps, morfen::StepPlan::tiles});
            }
            cases.push_back({n, 1, steps, morfen::StepPlan::whole_grid});
        }
    return cases;
}

class SimulatorFastStep : public ::testing::TestWithParam<FastCase> {};

TEST_P(SimulatorFastStep, GivesTheScalarModelsBits) {
    const FastCase& c = GetParam();
    const State fast =
        fast_run(c.n, morfen::Coefficients{}, initial_state(c.n), c.steps, c.threads, c.plan);
    EXPECT_TRUE(same_bits(fast, scalar_after(c.n, c.steps), c.n))
        << "isa " << morfen::step_vector_isa();
}

INSTANTIATE_TEST_SUITE_P(Table, SimulatorFastStep, ::testing::ValuesIn(fast_cases()), case_name);

// Other coefficients and parameters reach every term: diffusion, time step
// and a, b, c, d each differ from the default and from one another.
TEST(SimulatorFastStepCoefficients, AreThoseOfTheScalarModel) {
    morfen::Coefficients k;
    k.u_diffusion = 0.03;
    k.v_diffusion = 0.2;
    k.time_step = 0.02;
    k.a = 2.5;
    k.b = 0.75;
    k.c = 0.125;
    k.d = 1.5;
    for (int n : {9, 300}) {
        const State start = initial_state(n, 7);
        const State scalar = scalar_run(n, k, start, 40);
        for (int threads : {1, 3})
            EXPECT_TRUE(
                same_bits(fast_run(n, k, start, 40, threads, morfen::StepPlan::tiles), scalar, n))
                << "n " << n << ", " << threads << " threads";
    }
}

TEST(SimulatorFastStepCoefficients, StepsOfZeroLeaveTheFields) {
    const State start = initial_state(9);
    EXPECT_TRUE(same_bits(fast_run(9, morfen::Coefficients{}, start, 0, 2, morfen::StepPlan::tiles),
                          start, 9));
}

// ------------------------------------------------------ the scalar model

// One step written from the equations, with wrapped indices.
State equations_step(int n, const State& s, double cu, double cv, double dt) {
    const int grid = n + 2;
    auto wrap = [n](int k) { return (k - 1 + n) % n + 1; };
    auto at = [grid](const Field& f, int i, int j) { return f[i * grid + j]; };
    State next = s;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            const double u = at(s.u, i, j), v = at(s.v, i, j);
            const double lu = at(s.u, wrap(i - 1), j), ru = at(s.u, wrap(i + 1), j);
            const double bu = at(s.u, i, wrap(j - 1)), tu = at(s.u, i, wrap(j + 1));
            const double lv = at(s.v, wrap(i - 1), j), rv = at(s.v, wrap(i + 1), j);
            const double bv = at(s.v, i, wrap(j - 1)), tv = at(s.v, i, wrap(j + 1));
            // Du = 1, Dv = 10 on spacing 1; f and g with a = 3, b = 2, c = 0,
            // d = 1.
            next.u[i * grid + j] = u + cu * (lu - (u + u) + ru) + cu * (bu - (u + u) + tu) +
                                   dt * (1.0 * (u * (1.0 - u * u) - v));
            next.v[i * grid + j] = v + cv * (lv - (v + v) + rv) + cv * (bv - (v + v) + tv) +
                                   dt * ((u - 0.0) * 3.0 - v * 2.0);
        }
    // Ghosts: copies of the opposite interior cells, corners included.
    for (int i = 0; i < grid; ++i)
        for (int j = 0; j < grid; ++j) {
            next.u[i * grid + j] = next.u[wrap(i) * grid + wrap(j)];
            next.v[i * grid + j] = next.v[wrap(i) * grid + wrap(j)];
        }
    return next;
}

TEST(SimulatorScalarModel, AnySizeFollowsTheEquations) {
    for (int n : {8, 9, 257}) {
        State s = initial_state(n);
        for (int step = 1; step <= 3; ++step) s = equations_step(n, s, 0.001, 0.01, 0.001);
        const State scalar = scalar_run(n, morfen::Coefficients{}, initial_state(n), 3);
        EXPECT_TRUE(same_bits(scalar, s, n)) << "n " << n;
    }
}

TEST(SimulatorScalarModel, AtOneHundredIsTheSimulatorsStep) {
    State mine = initial_state(100);
    Field u(MORFEN_CELLS), v(MORFEN_CELLS), u_next(MORFEN_CELLS), v_next(MORFEN_CELLS);
    morfen_initialise(u.data(), v.data());
    ASSERT_TRUE(same_bits(mine, State{u, v}, 100)) << "the initial fields";
    for (int step = 0; step < 50; ++step)
        morfen_step(u.data(), v.data(), u_next.data(), v_next.data());
    EXPECT_TRUE(
        same_bits(scalar_run(100, morfen::current_coefficients(), mine, 50), State{u, v}, 100));
}

}  // namespace
