// PENDING: placeholder until this module is written; replace the whole file.
#include "sketra_internal.h"
// Gives the triangle drawing calls bodies that do nothing: a call evaluates its arguments, returns
// and draws nothing. No function here calls another or touches shared state, so the order of calls
// makes no difference and none of them needs a window first.
void g_triangle_2D(int, int, double, double, double, double, double, double) {}
void g_triangle_2D_s(int, int, G_VECTOR, G_VECTOR, G_VECTOR) {}
void g_triangle_3D(int, int, double, double, double, double, double, double, double, double, double) {}
void g_triangle_3D_s(int, int, G_VECTOR, G_VECTOR, G_VECTOR) {}
// Takes one more leading int than g_triangle_3D, so a call cannot be switched between the two
// without changing its arguments.
void g_triangle_3D_core(int, int, int, double, double, double, double, double, double, double, double, double) {}
void g_triangle_3D_core_s(int, int, int, G_VECTOR, G_VECTOR, G_VECTOR) {}
void g_triangle_3D_smooth(int, int, double, double, double, double, double, double, double, double, double, double, double, double, double, double, double, double, double, double) {}
void g_triangle_3D_smooth_s(int, int, G_VECTOR, G_VECTOR, G_VECTOR, G_VECTOR, G_VECTOR, G_VECTOR) {}
void g_triangle_3D_smooth_core(int, int, int, double, double, double, double, double, double, double, double, double, double, double, double, double, double, double, double, double, double) {}
void g_triangle_3D_smooth_core_s(int, int, int, G_VECTOR, G_VECTOR, G_VECTOR, G_VECTOR, G_VECTOR, G_VECTOR) {}
void g_triangle_3D_smooth_worker(int, G_VECTOR, G_VECTOR, G_VECTOR, G_VECTOR, G_VECTOR, G_VECTOR) {}
void g_triangle_3D_flat_worker(int, G_VECTOR, G_VECTOR, G_VECTOR) {}
void g_triangle_3D_wire_worker(G_VECTOR, G_VECTOR, G_VECTOR) {}
// The pointer is not read, so even null passes through without effect.
void g_set_triangle(const G_TRIANGLE*) {}
void g_triangle_terminal(const G_TRIANGLE*) {}
