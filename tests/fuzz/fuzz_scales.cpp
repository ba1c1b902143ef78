// Fuzz target "scales": 2D and 3D scale definitions, camera moves,
// recomputation, selection and clipping with any doubles (NaN, infinities,
// huge, tiny, equal bounds, degenerate cameras). Ids stay in 0..127 and
// frame boxes strictly increasing, since the other cases are specified
// exits. Nothing may crash or overflow, and no stored matrix may ever hold
// a non-finite value: a definition the library refuses leaves the table as
// it was.
#include <cfloat>
#include <cmath>
#include <limits>

#include "fuzz_reader.h"
#include "fuzz_targets.h"
#include "sketra_internal.h"

using namespace sketra;

namespace sketra_fuzz {

namespace {

constexpr const char* NAME = "scales";
constexpr int MAX_OPERATIONS = 64;
constexpr int MATRIX_FLOATS = 3 * 16;

constexpr double SPECIALS[] = {
    0.0,
    -0.0,
    1.0,
    -1.0,
    0.5,
    1e-300,
    -1e-300,
    1e300,
    -1e300,
    DBL_MAX,
    -DBL_MAX,
    DBL_MIN,
    FLT_MAX,
    -FLT_MAX,
    2147483647.0,
    -2147483648.0,
    4294967296.0,
    1e10,
    -1e10,
    std::numeric_limits<double>::infinity(),
    -std::numeric_limits<double>::infinity(),
    std::numeric_limits<double>::quiet_NaN(),
    std::numeric_limits<double>::denorm_min(),
};

// Mostly values a caller might pass, often special ones, sometimes any bits.
double number(Reader& in) {
    switch (in.pick(4)) {
        case 0: return in.f64();
        case 1: return static_cast<int8_t>(in.byte());
        case 2: return SPECIALS[in.pick(sizeof SPECIALS / sizeof SPECIALS[0])];
        default: return static_cast<double>(static_cast<int8_t>(in.byte())) * 100.0 + in.byte();
    }
}

int scale_id(Reader& in) { return in.pick(G_SCALE_COUNT); }

void numbers(Reader& in, double* out, int count) {
    for (int i = 0; i < count; ++i) out[i] = number(in);
}

// The library exits on boxes that are not strictly increasing; such
// inputs are not fed.
bool increasing(const double* lower_upper_pairs) {
    for (int axis = 0; axis < 3; ++axis)
        if (!(lower_upper_pairs[2 * axis] < lower_upper_pairs[2 * axis + 1])) return false;
    return true;
}

void check_table() {
    for (int id = 0; id < G_SCALE_COUNT; ++id) {
        const float* m = sketra_inner_scale[id].camera.proj;
        for (int i = 0; i < MATRIX_FLOATS; ++i)
            if (!std::isfinite(m[i]))
                report_failure(NAME, "a stored matrix holds a non-finite value");
    }
}

}  // namespace

int scales(const uint8_t* data, size_t size) {
    start_library();
    Reader in(data, size);
    for (int op = 0; op < MAX_OPERATIONS && !in.empty(); ++op) {
        double v[16];
        switch (in.pick(7)) {
            case 0: {
                const int id = scale_id(in);
                numbers(in, v, 8);
                g_def_scale_2D(id, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
                break;
            }
            case 1: {
                const int id = scale_id(in);
                numbers(in, v, 16);
                if (!increasing(v + 6)) break;
                g_def_scale_3D(id, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9],
                               v[10], v[11], v[12], v[13], v[14], v[15]);
                break;
            }
            case 2: {
                const int id = scale_id(in);
                numbers(in, v, 10);
                if (!increasing(v)) break;
                g_def_scale_3D_fix(id, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]);
                break;
            }
            case 3: {
                const int id = scale_id(in);
                numbers(in, v, 7);
                g_vision(id, v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
                break;
            }
            case 4: g_calc_matrix(scale_id(in), def_scale); break;
            case 5: g_sel_scale(scale_id(in)); break;
            default:
                if (g_current_scale_ptr != nullptr) g_clipping(in.byte() & 1);
                break;
        }
        check_table();
    }
    return 0;
}

}  // namespace sketra_fuzz
