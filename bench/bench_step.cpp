// Row 1: the simulator's step, 200 steps of the 100 x 100 grid exactly as the
// simulator runs them (morfen_step), in nanoseconds per cell update.
// Floor: a loop over the same four arrays that reads each cell's five-point
// neighbourhoods of u and v and writes u' and v' with one add per term.
// Both are built with -ffp-contract=off, as the model is.
//
// Rows 1b-1f: the fast step (morfen::FastStepper, every core, the same bits)
// at 100², 1000² and 4000², against (a) today's step on one core
// (morfen::reference_step, the simulator's step for any size) and (b) one
// sweep per step of the same memory traffic on every core: each thread
// reads the 5-point neighbourhoods of u and v over its share of the columns
// and writes two fields, as many times as there are steps. Only several
// steps per pass over cached tiles can go below (b).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "morfen_fast_step.h"
#include "morfen_model.h"
#include "suites.h"

namespace bench {
namespace {

constexpr int STEPS = MORFEN_STEPS_PER_FRAME;
constexpr double CELL_UPDATES = static_cast<double>(STEPS) * MORFEN_INTERIOR * MORFEN_INTERIOR;

// Aligned like any static double array; the model's own fields in main.cpp
// are static arrays too.
double u[MORFEN_CELLS];
double v[MORFEN_CELLS];
double u_next[MORFEN_CELLS];
double v_next[MORFEN_CELLS];
// The floor's own copies, so that it never disturbs the model's fields.
double floor_u[MORFEN_CELLS];
double floor_v[MORFEN_CELLS];
double floor_u_next[MORFEN_CELLS];
double floor_v_next[MORFEN_CELLS];

// Reads the centre and its four neighbours of u and of v, writes one value
// of each next field: four adds per field, one per term of the step.
__attribute__((noinline)) void floor_sweep(const double* __restrict cu, const double* __restrict cv,
                                           double* __restrict nu, double* __restrict nv) {
    for (int i = 1; i <= MORFEN_INTERIOR; ++i) {
        for (int j = 1; j <= MORFEN_INTERIOR; ++j) {
            const int k = morfen_cell(i, j);
            nu[k] = cu[k] + cu[k - MORFEN_GRID] + cu[k + MORFEN_GRID] + cu[k - 1] + cu[k + 1];
            nv[k] = cv[k] + cv[k - MORFEN_GRID] + cv[k + MORFEN_GRID] + cv[k - 1] + cv[k + 1];
        }
    }
}

// One size's fields, shared by the figure and both floors: the fast step
// and today's step advance the same valid state, the floor (b) only reads
// u and v and writes the spares.
struct Grid {
    int n;
    std::vector<double> storage[4];
    morfen::Fields fields;
    explicit Grid(int size) : n(size) {
        for (std::vector<double>& f : storage) f.assign(morfen::field_cells(n), 0.0);
        fields = {storage[0].data(), storage[1].data(), storage[2].data(), storage[3].data()};
        morfen::initialise(n, MORFEN_SEED, fields.u, fields.v);
    }
    double cell_updates(int steps) const { return static_cast<double>(steps) * n * n; }
};

morfen::FastStepper& stepper() {
    static morfen::FastStepper pool;
    return pool;
}

void todays_steps(Grid& g, int steps) {
    const morfen::Coefficients k;
    for (int s = 0; s < steps; ++s)
        morfen::reference_step(g.n, k, g.fields.u, g.fields.v, g.fields.u_spare, g.fields.v_spare);
    keep(g.fields.u[g.n + 3]);
}

void fast_steps(Grid& g, int steps) {
    stepper().run(g.n, morfen::Coefficients{}, g.fields, steps);
    keep(g.fields.u[g.n + 3]);
}

// Columns c0..c1 of an n x n grid: the floor's sweep, any size.
__attribute__((noinline)) void floor_columns(const double* __restrict cu,
                                             const double* __restrict cv, double* __restrict nu,
                                             double* __restrict nv, long n, long c0, long c1) {
    const long grid = n + 2;
    for (long i = c0; i <= c1; ++i) {
        for (long j = 1; j <= n; ++j) {
            const long k = i * grid + j;
            nu[k] = cu[k] + cu[k - grid] + cu[k + grid] + cu[k - 1] + cu[k + 1];
            nv[k] = cv[k] + cv[k - grid] + cv[k + grid] + cv[k - 1] + cv[k + 1];
        }
    }
}

// Floor (b): `steps` sweeps on every core, each thread on its own columns.
void floor_all_cores(Grid& g, int steps) {
    const int threads = stepper().threads();
    std::vector<std::thread> workers;
    const morfen::Fields f = g.fields;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&g, f, t, threads, steps] {
            const long c0 = 1 + static_cast<long>(g.n) * t / threads;
            const long c1 = static_cast<long>(g.n) * (t + 1) / threads;
            for (int s = 0; s < steps; ++s)
                floor_columns(f.u, f.v, f.u_spare, f.v_spare, g.n, c0, c1);
        });
    for (std::thread& w : workers) w.join();
    keep(g.fields.u_spare[g.n + 3]);
}

}  // namespace

std::vector<Result> step_suite(int rounds) {
    morfen_initialise(u, v);
    for (int k = 0; k < MORFEN_CELLS; ++k) {
        floor_u[k] = u[k];
        floor_v[k] = v[k];
    }
    // Many samples of one frame's worth of steps each: a sample is short
    // (about 10 ms), so several make one round.
    constexpr int FRAMES_PER_SAMPLE = 10;
    std::vector<Row> rows;
    rows.push_back({"simulator step, 200 steps of 100 x 100", "ns/cell update",
                    [] {
                        return time_units(CELL_UPDATES * FRAMES_PER_SAMPLE, 1e9, [] {
                            for (int f = 0; f < FRAMES_PER_SAMPLE; ++f)
                                for (int s = 0; s < STEPS; ++s) morfen_step(u, v, u_next, v_next);
                            keep(u[morfen_cell(50, 50)]);
                        });
                    },
                    [] {
                        return time_units(CELL_UPDATES * FRAMES_PER_SAMPLE, 1e9, [] {
                            for (int f = 0; f < FRAMES_PER_SAMPLE; ++f)
                                for (int s = 0; s < STEPS; ++s)
                                    floor_sweep(floor_u, floor_v, floor_u_next, floor_v_next);
                            keep(floor_u_next[morfen_cell(50, 50)]);
                        });
                    },
                    1.5, "5-point reads of u and v, one add per term"});

    // Steps per sample: a multiple of the fast step's steps per pass, and
    // samples of a few tens of milliseconds or more.
    struct Size {
        int n, steps;
        double against_today;  // target ratio against today's step; 0: none
        bool against_sweep;    // a row against floor (b)
    };
    static std::vector<std::unique_ptr<Grid>> grids;
    for (const Size& size :
         {Size{100, 2000, 0.5, false}, Size{1000, 16, 1.0 / 3, true}, Size{4000, 8, 0, true}}) {
        grids.push_back(std::make_unique<Grid>(size.n));
        Grid* g = grids.back().get();
        const int steps = size.steps;
        const std::string side = std::to_string(size.n) + " x " + std::to_string(size.n);
        auto fast = [g, steps] {
            return time_units(g->cell_updates(steps), 1e9, [g, steps] { fast_steps(*g, steps); });
        };
        rows.push_back({"fast step, " + side + ", against today's step", "ns/cell update", fast,
                        [g, steps] {
                            return time_units(g->cell_updates(steps), 1e9,
                                              [g, steps] { todays_steps(*g, steps); });
                        },
                        size.against_today, "(a) today's step, one core"});
        if (size.against_sweep)
            rows.push_back({"fast step, " + side + ", against one sweep per step", "ns/cell update",
                            fast,
                            [g, steps] {
                                return time_units(g->cell_updates(steps), 1e9,
                                                  [g, steps] { floor_all_cores(*g, steps); });
                            },
                            1.0, "(b) one sweep per step of the same traffic, all cores"});
    }
    std::printf("fast step: %d threads, %s sweeps\n", stepper().threads(),
                morfen::step_vector_isa());
    return measure(rows, rounds);
}

}  // namespace bench
