// morfen_model: the simulator's fields, parameters and time step.
//
// Owns the four reaction parameters. Offers the reaction terms f and g,
// rand_range, the seeded initial field, the ghost-cell refresh and the
// explicit step. Pure computation: it calls no drawing and no SKETRA code.
//
// NOTE: this file is built with -ffp-contract=off. The step's sums and
// products are written in the order the model fixes, so that every run and
// every build gives the same field bit for bit; keep them that way.
#include "morfen_model.h"

#include <cstdlib>
#include <cstring>

namespace morfen {

double a = 3.0;
double b = 2.0;
double c = 0.0;
double d = 1.0;

double f(double u, double v) { return d * (u * (1.0 - u * u) - v); }

double g(double u, double v) { return (u - c) * a - v * b; }

}  // namespace morfen

namespace {

// rand_range divides by this, the largest value glibc's rand() returns.
constexpr double RAND_DIVISOR = 2147483647.0;
constexpr double INITIAL_LOW = -1.0;
constexpr double INITIAL_HIGH = 1.0;

// Time step 0.001 on a grid of spacing 1 with Du = 1 and Dv = 10; the
// coefficients are written out rather than multiplied, so that they are
// exactly these doubles.
constexpr double U_DIFFUSION = 0.001;  // Du dt / h^2
constexpr double V_DIFFUSION = 0.01;   // Dv dt / h^2
constexpr double TIME_STEP = 0.001;    // dt, scaling the reaction terms

constexpr int FIRST = 1;               // first interior index
constexpr int LAST = MORFEN_INTERIOR;  // last interior index
constexpr int GHOST_LOW = 0;           // ghost row or column before the interior
constexpr int GHOST_HIGH = LAST + 1;   // ghost row or column after it

// The second difference along one direction, formed left to right with 2x
// as x + x: (before - 2x) + after.
double second_difference(double before, double x, double after) { return before - (x + x) + after; }

}  // namespace

double rand_range(double lo, double hi) { return lo + std::rand() * (hi - lo) / RAND_DIVISOR; }

void morfen_initialise(double* u, double* v) {
    std::srand(MORFEN_SEED);
    for (int j = FIRST; j <= LAST; ++j) {
        for (int i = FIRST; i <= LAST; ++i) {
            // Two draws per cell, u first: the order is part of the result.
            u[morfen_cell(i, j)] = rand_range(INITIAL_LOW, INITIAL_HIGH);
            v[morfen_cell(i, j)] = rand_range(INITIAL_LOW, INITIAL_HIGH);
        }
    }
    morfen_refresh_ghosts(u);
    morfen_refresh_ghosts(v);
}

void morfen_refresh_ghosts(double* field) {
    for (int j = FIRST; j <= LAST; ++j) {
        field[morfen_cell(GHOST_LOW, j)] = field[morfen_cell(LAST, j)];
        field[morfen_cell(GHOST_HIGH, j)] = field[morfen_cell(FIRST, j)];
    }
    // The rows run over the ghost columns too, which fills the corners with
    // the opposite interior corners.
    for (int i = GHOST_LOW; i <= GHOST_HIGH; ++i) {
        field[morfen_cell(i, GHOST_LOW)] = field[morfen_cell(i, LAST)];
        field[morfen_cell(i, GHOST_HIGH)] = field[morfen_cell(i, FIRST)];
    }
}

// Every cell reads only the current fields and writes only the next ones,
// so the order in which cells are visited does not change a single bit of
// the result. The loop runs along each column (i outer, j inner), where
// neighbouring cells are adjacent in memory and the compiler can vectorise
// (the four fields never overlap).
void morfen_next(const double* __restrict u, const double* __restrict v, double* __restrict u_next,
                 double* __restrict v_next) {
    for (int i = FIRST; i <= LAST; ++i) {
        for (int j = FIRST; j <= LAST; ++j) {
            const int k = morfen_cell(i, j);
            const double uc = u[k];
            const double vc = v[k];
            const double u_x =
                second_difference(u[morfen_cell(i - 1, j)], uc, u[morfen_cell(i + 1, j)]);
            const double u_y =
                second_difference(u[morfen_cell(i, j - 1)], uc, u[morfen_cell(i, j + 1)]);
            const double v_x =
                second_difference(v[morfen_cell(i - 1, j)], vc, v[morfen_cell(i + 1, j)]);
            const double v_y =
                second_difference(v[morfen_cell(i, j - 1)], vc, v[morfen_cell(i, j + 1)]);
            u_next[k] = uc + U_DIFFUSION * u_x + U_DIFFUSION * u_y + TIME_STEP * morfen::f(uc, vc);
            v_next[k] = vc + V_DIFFUSION * v_x + V_DIFFUSION * v_y + TIME_STEP * morfen::g(uc, vc);
        }
    }
}

void morfen_step(double* u, double* v, double* u_next, double* v_next) {
    morfen_next(u, v, u_next, v_next);
    // Each column's interior is contiguous.
    for (int i = FIRST; i <= LAST; ++i) {
        const int k = morfen_cell(i, FIRST);
        std::memcpy(u + k, u_next + k, MORFEN_INTERIOR * sizeof(double));
        std::memcpy(v + k, v_next + k, MORFEN_INTERIOR * sizeof(double));
    }
    morfen_refresh_ghosts(u);
    morfen_refresh_ghosts(v);
}

namespace morfen {

Coefficients current_coefficients() {
    Coefficients k;
    k.a = a;
    k.b = b;
    k.c = c;
    k.d = d;
    return k;
}

void initialise(int n, unsigned seed, double* u, double* v) {
    const long grid = n + 2;
    std::srand(seed);
    for (int j = FIRST; j <= n; ++j) {
        for (int i = FIRST; i <= n; ++i) {
            u[i * grid + j] = rand_range(INITIAL_LOW, INITIAL_HIGH);
            v[i * grid + j] = rand_range(INITIAL_LOW, INITIAL_HIGH);
        }
    }
    refresh_ghosts(n, u);
    refresh_ghosts(n, v);
}

void refresh_ghosts(int n, double* field) {
    const long grid = n + 2;
    for (int j = FIRST; j <= n; ++j) {
        field[GHOST_LOW * grid + j] = field[n * grid + j];
        field[(n + 1) * grid + j] = field[FIRST * grid + j];
    }
    for (long i = GHOST_LOW; i <= n + 1; ++i) {
        field[i * grid + GHOST_LOW] = field[i * grid + n];
        field[i * grid + n + 1] = field[i * grid + FIRST];
    }
}

void reference_next(int n, const Coefficients& k, const double* __restrict u,
                    const double* __restrict v, double* __restrict u_next,
                    double* __restrict v_next) {
    const long grid = n + 2;
    for (long i = FIRST; i <= n; ++i) {
        for (long j = FIRST; j <= n; ++j) {
            const long m = i * grid + j;
            const double uc = u[m];
            const double vc = v[m];
            const double u_x = second_difference(u[m - grid], uc, u[m + grid]);
            const double u_y = second_difference(u[m - 1], uc, u[m + 1]);
            const double v_x = second_difference(v[m - grid], vc, v[m + grid]);
            const double v_y = second_difference(v[m - 1], vc, v[m + 1]);
            const double f_uv = k.d * (uc * (1.0 - uc * uc) - vc);
            const double g_uv = (uc - k.c) * k.a - vc * k.b;
            u_next[m] = uc + k.u_diffusion * u_x + k.u_diffusion * u_y + k.time_step * f_uv;
            v_next[m] = vc + k.v_diffusion * v_x + k.v_diffusion * v_y + k.time_step * g_uv;
        }
    }
}

void reference_step(int n, const Coefficients& k, double* u, double* v, double* u_next,
                    double* v_next) {
    reference_next(n, k, u, v, u_next, v_next);
    const long grid = n + 2;
    for (long i = FIRST; i <= n; ++i) {
        const long m = i * grid + FIRST;
        std::memcpy(u + m, u_next + m, n * sizeof(double));
        std::memcpy(v + m, v_next + m, n * sizeof(double));
    }
    refresh_ghosts(n, u);
    refresh_ghosts(n, v);
}

}  // namespace morfen
