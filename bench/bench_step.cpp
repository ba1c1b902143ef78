// Row 1: the simulator's step, 200 steps of the 100 x 100 grid exactly as the
// simulator runs them (morfen_step), in nanoseconds per cell update.
// Floor: a loop over the same four arrays that reads each cell's five-point
// neighbourhoods of u and v and writes u' and v' with one add per term.
// Both are built with -ffp-contract=off, as the model is.
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    return measure(rows, rounds);
}

}  // namespace bench
