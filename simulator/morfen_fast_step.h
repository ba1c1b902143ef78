// The Morfen model's fast step: the same arithmetic per cell as
// morfen::reference_step, bit for bit, computed with the widest vectors the
// processor offers, on a fixed pool of threads, and for grids larger than
// the cache several steps per pass over tiles kept in cache.
#pragma once

#include <memory>

#include "morfen_model.h"

namespace morfen {

// The two current fields and a spare for each (all of field_cells(n)
// doubles). A run of steps may exchange a field with its spare: read the
// result through u and v afterwards.
struct Fields {
    double* u = nullptr;
    double* v = nullptr;
    double* u_spare = nullptr;
    double* v_spare = nullptr;
};

// How the steps are laid out. Automatic takes whole-grid sweeps on one
// thread while the four fields fit in the cache, tiles otherwise.
enum class StepPlan { automatic, whole_grid, tiles };

class FastStepper {
public:
    // threads: the size of the pool; 0 takes one thread per core.
    explicit FastStepper(int threads = 0);
    ~FastStepper();
    FastStepper(const FastStepper&) = delete;
    FastStepper& operator=(const FastStepper&) = delete;

    // Advances the fields by `steps` steps; afterwards fields.u and fields.v
    // hold the result with its ghost cells refreshed.
    void run(int n, const Coefficients& k, Fields& fields, int steps,
             StepPlan plan = StepPlan::automatic);

    int threads() const;

private:
    struct Pool;
    std::unique_ptr<Pool> pool_;
};

// The instruction set the step's sweeps run with on this processor:
// "avx512f", "avx2" or "default".
const char* step_vector_isa();

}  // namespace morfen
