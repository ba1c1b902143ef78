// PENDING: placeholder until this module is written; replace the whole file.
#include "sketra_internal.h"
// Defines the triangle buffer's shared globals and gives its functions empty bodies. Nothing here
// allocates or assigns: the pointers start null, the indices start at zero, and init, append,
// merge and flush leave them so.
G_TRIANGLE* triangle_buffer; float* triangle_r; int32_t* camera_id; int32_t* aligned_index; int32_t* final_index; int32_t* merge_buffer; int32_t* triangle_index;
int32_t current_index[G_SCALE_COUNT]; int32_t buffer_index, temp_index, aligned_index_index, final_index_index;
void g_triangle_buffer_init() {}
void g_triangle_buffer_reset() {}
void g_triangle_buffer_append(const G_TRIANGLE*) {}
void g_triangle_buffer_flush() {}
void g_triangle_buffer_draw() {}
void g_triangle_quick(int32_t*, const float*, int, int) {}
void g_triangle_merge(const int32_t*, const int32_t*, int32_t*, const float*, unsigned, unsigned) {}
void g_triangle_buffer_merge() {}
