// The Morfen model: a two-species reaction-diffusion system on a 100 x 100
// grid with periodic boundaries, advanced by explicit (Jacobi-style) steps.
// The physics only: the frame that shows it lives in morfen_view.h.
//
//   u_t = Du div grad u + f(u, v),  f(u, v) = d (u (1 - u u) - v)
//   v_t = Dv div grad v + g(u, v),  g(u, v) = a (u - c) - b v
//
// A field is MORFEN_GRID x MORFEN_GRID doubles: cell (i, j), column i (x on
// screen) and row j (y), at index i * MORFEN_GRID + j. The interior is
// i, j in 1..MORFEN_INTERIOR; rows and columns 0 and MORFEN_GRID - 1 are
// ghost cells holding copies of the opposite interior edge.
#pragma once

#include <cstdint>

constexpr int MORFEN_INTERIOR = 100;                     // interior cells per direction
constexpr int MORFEN_GRID = MORFEN_INTERIOR + 2;         // with one ghost cell on each side
constexpr int MORFEN_CELLS = MORFEN_GRID * MORFEN_GRID;  // doubles in one field
constexpr unsigned MORFEN_SEED = 19830413;               // seed of the initial field
constexpr uint32_t MORFEN_STEPS_PER_FRAME = 200;

namespace morfen {

// The reaction parameters, read by f, g and the frame.
extern double a, b, c, d;

// The reaction terms, with the current parameters.
double f(double u, double v);
double g(double u, double v);

}  // namespace morfen

// Index of cell (i, j) in a field.
constexpr int morfen_cell(int i, int j) { return i * MORFEN_GRID + j; }

// One draw of rand() scaled onto lo..hi.
double rand_range(double lo, double hi);

// Seeds rand() with MORFEN_SEED, fills the interior of u and v with draws in
// -1..1 (row by row, u before v in each cell) and refreshes the ghost cells.
void morfen_initialise(double* u, double* v);

// Copies the opposite interior edges into the ghost cells of one field:
// first the ghost columns (rows 1..100), then the ghost rows (all columns).
void morfen_refresh_ghosts(double* field);

// Computes the next interior values of both fields from u and v alone.
// The ghost cells of u_next and v_next are not written; the four fields
// must not overlap.
void morfen_next(const double* u, const double* v, double* u_next, double* v_next);

// One whole step: morfen_next, the interiors copied back into u and v, and
// the ghost cells of both refreshed.
void morfen_step(double* u, double* v, double* u_next, double* v_next);

// ------------------------------------------------------------ any grid size
//
// The same model on an n x n interior (cell (i, j) at i * (n + 2) + j), with
// its coefficients given rather than read from the globals. These are the
// scalar reference the fast step (morfen_fast_step.h) is held to, bit for
// bit; with n = 100 and the default coefficients they compute exactly what
// morfen_initialise and morfen_step do.
namespace morfen {

struct Coefficients {
    double u_diffusion = 0.001;  // Du dt / h^2
    double v_diffusion = 0.01;   // Dv dt / h^2
    double time_step = 0.001;    // dt, scaling the reaction terms
    double a = 3.0, b = 2.0, c = 0.0, d = 1.0;
};

// The default coefficients with the current parameters a, b, c, d.
Coefficients current_coefficients();

// Doubles in one field of an n x n interior.
inline long field_cells(int n) { return static_cast<long>(n + 2) * (n + 2); }

// Seeds rand() with `seed` and fills the interiors as morfen_initialise
// does (row by row, u before v), then refreshes the ghost cells.
void initialise(int n, unsigned seed, double* u, double* v);

// The periodic ghost cells of one field, as morfen_refresh_ghosts.
void refresh_ghosts(int n, double* field);

// The next interior values of both fields, written out cell by cell in the
// model's order of operations. The four fields must not overlap.
void reference_next(int n, const Coefficients& k, const double* u, const double* v, double* u_next,
                    double* v_next);

// One whole step as morfen_step does it: reference_next, the interiors
// copied back, the ghosts refreshed.
void reference_step(int n, const Coefficients& k, double* u, double* v, double* u_next,
                    double* v_next);

}  // namespace morfen
