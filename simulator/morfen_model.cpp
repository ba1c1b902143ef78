// morfen_model: the simulator's fields, parameters and time step, and the
// frame that shows them.
//
// Owns the four reaction parameters. Offers the reaction terms f and g,
// rand_range, the seeded initial field, the ghost-cell refresh, the explicit
// step, and the frame (text, scale frame, colour map). Draws only through
// SKETRA's public calls and g_color_map.
//
// NOTE: this file is built with -ffp-contract=off. The step's sums and
// products are written in the order the model fixes, so that every run and
// every build gives the same field bit for bit; keep them that way.
#include "morfen_model.h"

#include <cstdlib>
#include <cstring>

#include "g_color_map.h"
#include "sketra.h"

namespace morfen {
double a = 3.0;
double b = 2.0;
double c = 0.0;
double d = 1.0;
}  // namespace morfen

using namespace morfen;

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

// The plot area and the colour map's view of u.
constexpr int PLOT_SCALE = 0;
constexpr double PLOT_MIN = -50.0;
constexpr double PLOT_MAX = 50.0;
constexpr double PLOT_LEFT = 20.0;
constexpr double PLOT_TOP = 20.0;
constexpr double PLOT_SIZE = 560.0;
constexpr double CELL_PITCH = 1.0;
constexpr double FIRST_CELL_CENTRE = -49.5;  // cell (0, 0), a ghost cell, at the corner
constexpr double COLOR_MAX = 0.2;            // drawn pure red
constexpr double COLOR_MIN = -0.2;           // drawn pure blue

// The text beside the plot: eleven lines, baselines 30 window units apart.
constexpr float TEXT_SIZE = 16.0f;
constexpr double TEXT_X = 610.0;
constexpr double TEXT_FIRST_BASELINE = 40.0;
constexpr double TEXT_LINE_PITCH = 30.0;
constexpr double OWNER_X = 368.0;
constexpr double OWNER_Y = 594.0;
constexpr const char* OWNER_TEXT = "Morfen Simulator - the SKETRA developers";

double text_line(int line) { return TEXT_FIRST_BASELINE + line * TEXT_LINE_PITCH; }

// The second difference along one direction, formed left to right with 2x
// as x + x: (before - 2x) + after.
double second_difference(double before, double x, double after) { return before - (x + x) + after; }

}  // namespace

double morfen::f(double u, double v) { return d * (u * (1.0 - u * u) - v); }

double morfen::g(double u, double v) { return (u - c) * a - v * b; }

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
            u_next[k] = uc + U_DIFFUSION * u_x + U_DIFFUSION * u_y + TIME_STEP * f(uc, vc);
            v_next[k] = vc + V_DIFFUSION * v_x + V_DIFFUSION * v_y + TIME_STEP * g(uc, vc);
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

void morfen_define_plot_scale() {
    g_def_scale_2D(PLOT_SCALE, PLOT_MIN, PLOT_MAX, PLOT_MIN, PLOT_MAX, PLOT_LEFT, PLOT_TOP,
                   PLOT_SIZE, PLOT_SIZE);
}

void morfen_draw_frame(const double* u, uint32_t step) {
    g_cls();
    g_text_size(TEXT_SIZE);
    g_text_color(0, 0, 0, 1);
    g_text_standard(TEXT_X, text_line(0), "u_t = Du∇・∇u + f(u,v)");
    g_text_standard(TEXT_X, text_line(1), "v_t = Dv∇・∇v + g(u,v)");
    g_text_standard(TEXT_X, text_line(2), " ");
    g_text_standard(TEXT_X, text_line(3), "f(u,v)=d ( u(1 - u*u) - v )");
    g_text_standard(TEXT_X, text_line(4), "g(u,v)=a ( u - c ) - b v");
    g_text_standard(TEXT_X, text_line(5), " ");
    g_text_standard(TEXT_X, text_line(6), "a = %f", a);
    g_text_standard(TEXT_X, text_line(7), "b = %f", b);
    g_text_standard(TEXT_X, text_line(8), "c = %f", c);
    g_text_standard(TEXT_X, text_line(9), "d = %f", d);
    // The count is unsigned and wraps at 2^32; printed as signed it would
    // turn negative after 2^31 steps.
    g_text_standard(TEXT_X, text_line(10), "Step is %u", step);
    g_text_standard(OWNER_X, OWNER_Y, "%s", OWNER_TEXT);

    g_sel_scale(PLOT_SCALE);
    g_line_color(0, 0, 0, 1);
    g_boundary();
    g_line_color(1, 0, 0, 1);
    g_color_map(u, CELL_PITCH, CELL_PITCH, FIRST_CELL_CENTRE, FIRST_CELL_CENTRE, COLOR_MAX,
                COLOR_MIN);
}
