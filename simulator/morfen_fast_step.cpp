// morfen_fast_step: the model's step made fast without changing a bit.
//
// Owns a fixed pool of worker threads per FastStepper and their scratch
// tiles. Offers FastStepper::run. Calls only morfen_model (the ghost
// refresh) and the C++ runtime.
//
// Under the hood: every cell's new value is computed by the same
// operations, in the same order, as morfen::reference_next (this file is
// built with -ffp-contract=off, so nothing fuses into multiply-adds), and a
// cell reads only values of the previous step. Which cells are computed
// together, by which thread, in which vector lanes, therefore changes no
// result. Small grids are swept whole, one step at a time. Larger ones are
// cut into square tiles; a tile is copied with a halo as wide as the number
// of steps in the pass, stepped there several times while it sits in the
// cache (the valid area shrinking by one cell per step), and its interior
// written back. The halo is recomputed by neighbouring tiles, a small price
// for reading and writing the whole grid once per pass instead of once
// per step.
#include "morfen_fast_step.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace morfen {
namespace {

constexpr int TILE = 112;          // interior cells per tile side
constexpr int STEPS_PER_PASS = 8;  // steps per pass over the tiles, the halo's width
constexpr int TILE_SIDE = TILE + 2 * STEPS_PER_PASS;
constexpr long TILE_CELLS = static_cast<long>(TILE_SIDE) * TILE_SIDE;
// Four fields of up to this many doubles are swept whole.
constexpr long WHOLE_GRID_CELLS = 130L * 130L;

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define MORFEN_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define MORFEN_VECTOR_CLONES
#endif

// Columns c0..c1, rows r0..r1 of fields laid out column by column with
// `stride` doubles per column. The expression is reference_next's.
MORFEN_VECTOR_CLONES
void sweep(const double* __restrict u, const double* __restrict v, double* __restrict u_next,
           double* __restrict v_next, long stride, long c0, long c1, long r0, long r1,
           const Coefficients& k) {
    const double cu = k.u_diffusion;
    const double cv = k.v_diffusion;
    const double dt = k.time_step;
    const double a = k.a, b = k.b, c = k.c, d = k.d;
    for (long i = c0; i <= c1; ++i) {
        const double* __restrict uc = u + i * stride;
        const double* __restrict ul = uc - stride;
        const double* __restrict ur = uc + stride;
        const double* __restrict vc = v + i * stride;
        const double* __restrict vl = vc - stride;
        const double* __restrict vr = vc + stride;
        double* __restrict un = u_next + i * stride;
        double* __restrict vn = v_next + i * stride;
        for (long j = r0; j <= r1; ++j) {
            const double x = uc[j];
            const double y = vc[j];
            const double u_x = ul[j] - (x + x) + ur[j];
            const double u_y = uc[j - 1] - (x + x) + uc[j + 1];
            const double v_x = vl[j] - (y + y) + vr[j];
            const double v_y = vc[j - 1] - (y + y) + vc[j + 1];
            const double f_uv = d * (x * (1.0 - x * x) - y);
            const double g_uv = (x - c) * a - y * b;
            un[j] = x + cu * u_x + cu * u_y + dt * f_uv;
            vn[j] = y + cv * v_x + cv * v_y + dt * g_uv;
        }
    }
}

// The interior index 1..n that periodic index x stands for.
long wrap(long x, long n) { return ((x - 1) % n + n) % n + 1; }

// One thread's scratch: a tile of each field and its next step.
struct Scratch {
    std::vector<double> u, v, u_next, v_next;
    Scratch() : u(TILE_CELLS), v(TILE_CELLS), u_next(TILE_CELLS), v_next(TILE_CELLS) {}
};

// Copies the tile with corner (i0, j0), `side` cells with the halo, from a
// whole field into a tile laid out column by column, wrapping around.
void copy_in(const double* field, long n, long i0, long j0, long side, double* tile) {
    const long grid = n + 2;
    for (long lc = 0; lc < side; ++lc) {
        const double* column = field + wrap(i0 + lc, n) * grid;
        double* out = tile + lc * side;
        for (long lr = 0; lr < side;) {
            const long gj = wrap(j0 + lr, n);
            const long run = std::min(side - lr, n - gj + 1);
            std::memcpy(out + lr, column + gj, run * sizeof(double));
            lr += run;
        }
    }
}

}  // namespace

// A fixed set of threads, the caller being the first: job j of a batch
// always runs on thread j mod size, so the work of each thread is fixed.
struct FastStepper::Pool {
    int size = 1;
    std::vector<std::thread> workers;
    std::vector<Scratch> scratch;
    std::mutex mutex;
    std::condition_variable start, done;
    std::function<void(int, int)> job;  // (thread, job index)
    int jobs = 0;
    long generation = 0;
    int running = 0;
    bool stopping = false;

    explicit Pool(int threads) : size(threads), scratch(threads) {
        for (int t = 1; t < size; ++t) workers.emplace_back([this, t] { work(t); });
    }
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        start.notify_all();
        for (std::thread& w : workers) w.join();
    }
    void share(int thread) {
        for (int j = thread; j < jobs; j += size) job(thread, j);
    }
    void work(int thread) {
        long seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                start.wait(lock, [&] { return stopping || generation != seen; });
                if (stopping) return;
                seen = generation;
            }
            share(thread);
            std::lock_guard<std::mutex> lock(mutex);
            if (--running == 0) done.notify_one();
        }
    }
    void run(int count, std::function<void(int, int)> fn) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            job = std::move(fn);
            jobs = count;
            running = size - 1;
            ++generation;
        }
        start.notify_all();
        share(0);
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return running == 0; });
    }
};

FastStepper::FastStepper(int threads) {
    if (threads <= 0) threads = std::max(1u, std::thread::hardware_concurrency());
    pool_ = std::make_unique<Pool>(threads);
}

FastStepper::~FastStepper() = default;

int FastStepper::threads() const { return pool_->size; }

void FastStepper::run(int n, const Coefficients& k, Fields& f, int steps, StepPlan plan) {
    if (steps <= 0) return;
    const long grid = n + 2;
    if (plan == StepPlan::automatic)
        plan = grid * grid <= WHOLE_GRID_CELLS ? StepPlan::whole_grid : StepPlan::tiles;

    if (plan == StepPlan::whole_grid) {
        for (int s = 0; s < steps; ++s) {
            sweep(f.u, f.v, f.u_spare, f.v_spare, grid, 1, n, 1, n, k);
            refresh_ghosts(n, f.u_spare);
            refresh_ghosts(n, f.v_spare);
            std::swap(f.u, f.u_spare);
            std::swap(f.v, f.v_spare);
        }
        return;
    }

    const int tile = std::min(TILE, n);
    const int tiles_per_side = (n + tile - 1) / tile;
    for (int done = 0; done < steps;) {
        const int pass = std::min(STEPS_PER_PASS, steps - done);
        const double* u = f.u;
        const double* v = f.v;
        double* u_out = f.u_spare;
        double* v_out = f.v_spare;
        pool_->run(tiles_per_side * tiles_per_side, [&](int thread, int index) {
            Scratch& s = pool_->scratch[thread];
            const long i0 = 1 + static_cast<long>(index / tiles_per_side) * tile;
            const long j0 = 1 + static_cast<long>(index % tiles_per_side) * tile;
            const long width = std::min<long>(tile, n + 1 - i0);
            const long height = std::min<long>(tile, n + 1 - j0);
            // A square tile with the halo, as wide as the wider side.
            const long side = std::max(width, height) + 2 * pass;
            double* tu = s.u.data();
            double* tv = s.v.data();
            double* tu_next = s.u_next.data();
            double* tv_next = s.v_next.data();
            copy_in(u, n, i0 - pass, j0 - pass, side, tu);
            copy_in(v, n, i0 - pass, j0 - pass, side, tv);
            for (int step = 1; step <= pass; ++step) {
                sweep(tu, tv, tu_next, tv_next, side, step, side - 1 - step, step, side - 1 - step,
                      k);
                std::swap(tu, tu_next);
                std::swap(tv, tv_next);
            }
            for (long ci = 0; ci < width; ++ci) {
                const long from = (pass + ci) * side + pass;
                const long to = (i0 + ci) * grid + j0;
                std::memcpy(u_out + to, tu + from, height * sizeof(double));
                std::memcpy(v_out + to, tv + from, height * sizeof(double));
            }
        });
        refresh_ghosts(n, f.u_spare);
        refresh_ghosts(n, f.v_spare);
        std::swap(f.u, f.u_spare);
        std::swap(f.v, f.v_spare);
        done += pass;
    }
}

// The clone the resolver picks for sweep, checked in its order.
const char* step_vector_isa() {
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
    if (__builtin_cpu_supports("avx512f")) return "avx512f";
    if (__builtin_cpu_supports("avx2")) return "avx2";
#endif
    return "default";
}

}  // namespace morfen
