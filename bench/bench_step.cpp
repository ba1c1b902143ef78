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

// morfen_step with its interior loop in memory order: i outer, j inner, so
// that the inner loop walks one contiguous column. Every cell reads only the
// current fields, so the order of the cells cannot change a result; the
// suite checks that it gives the same fields bit for bit. Not the
// simulator's code: a measure of what the step costs with that one change.
constexpr double U_DIFFUSION = 0.001;
constexpr double V_DIFFUSION = 0.01;
constexpr double TIME_STEP = 0.001;

inline double second_difference(double before, double x, double after) {
    return before - (x + x) + after;
}

void column_order_next(const double* __restrict cu, const double* __restrict cv,
                       double* __restrict nu, double* __restrict nv) {
    for (int i = 1; i <= MORFEN_INTERIOR; ++i) {
        for (int j = 1; j <= MORFEN_INTERIOR; ++j) {
            const int k = morfen_cell(i, j);
            const double uc = cu[k];
            const double vc = cv[k];
            const double u_x = second_difference(cu[k - MORFEN_GRID], uc, cu[k + MORFEN_GRID]);
            const double u_y = second_difference(cu[k - 1], uc, cu[k + 1]);
            const double v_x = second_difference(cv[k - MORFEN_GRID], vc, cv[k + MORFEN_GRID]);
            const double v_y = second_difference(cv[k - 1], vc, cv[k + 1]);
            const double fu = d * (uc * (1.0 - uc * uc) - vc);
            const double gu = (uc - c) * a - vc * b;
            nu[k] = uc + U_DIFFUSION * u_x + U_DIFFUSION * u_y + TIME_STEP * fu;
            nv[k] = vc + V_DIFFUSION * v_x + V_DIFFUSION * v_y + TIME_STEP * gu;
        }
    }
}

__attribute__((noinline)) void column_order_step(double* cu, double* cv, double* nu, double* nv) {
    column_order_next(cu, cv, nu, nv);
    for (int i = 1; i <= MORFEN_INTERIOR; ++i) {
        const int k = morfen_cell(i, 1);
        std::memcpy(cu + k, nu + k, MORFEN_INTERIOR * sizeof(double));
        std::memcpy(cv + k, nv + k, MORFEN_INTERIOR * sizeof(double));
    }
    morfen_refresh_ghosts(cu);
    morfen_refresh_ghosts(cv);
}

double copy_u[MORFEN_CELLS];
double copy_v[MORFEN_CELLS];
double copy_u_next[MORFEN_CELLS];
double copy_v_next[MORFEN_CELLS];

// The copy must compute what the model computes, bit for bit.
bool column_order_matches_the_model() {
    double mu[MORFEN_CELLS], mv[MORFEN_CELLS], mun[MORFEN_CELLS], mvn[MORFEN_CELLS];
    morfen_initialise(mu, mv);
    morfen_initialise(copy_u, copy_v);
    for (int s = 0; s < STEPS; ++s) {
        morfen_step(mu, mv, mun, mvn);
        column_order_step(copy_u, copy_v, copy_u_next, copy_v_next);
    }
    return std::memcmp(mu, copy_u, sizeof mu) == 0 && std::memcmp(mv, copy_v, sizeof mv) == 0;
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
    if (!column_order_matches_the_model()) {
        std::fprintf(stderr, "bench: the column-order step differs from the model\n");
        std::exit(1);
    }
    rows.push_back({"for comparison: the same step, interior loop in memory order",
                    "ns/cell update",
                    [] {
                        return time_units(CELL_UPDATES * FRAMES_PER_SAMPLE, 1e9, [] {
                            for (int f = 0; f < FRAMES_PER_SAMPLE; ++f)
                                for (int s = 0; s < STEPS; ++s)
                                    column_order_step(copy_u, copy_v, copy_u_next, copy_v_next);
                            keep(copy_u[morfen_cell(50, 50)]);
                        });
                    },
                    rows[0].floor, 1.5, rows[0].floor_name});
    return measure(rows, rounds);
}

}  // namespace bench
