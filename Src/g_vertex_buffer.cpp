// PENDING: placeholder until this module is written; replace the whole file.
#include "sketra_internal.h"
// Defines the vertex buffers and the primitive mode, with empty bodies for the functions around
// them, so points, lines and triangles emitted here are neither stored nor drawn.
G_VERTEX_BUFFER g_vertex_buffer_points, g_vertex_buffer_lines, g_vertex_buffer_triangles;
G_PRIMITIVE_MODE g_primitive_mode = G_PRIMITIVE_MODE::UNDEFINED;
uint32_t g_current_2d_depth;
void G_VERTEX_BUFFER::init() {}
void G_VERTEX_BUFFER::flush() {}
void g_begin_points() {}
void g_begin_lines() {}
void g_begin_triangles() {}
// The argument is dropped: g_primitive_mode keeps its value, UNDEFINED from start-up.
void g_set_primitive_mode(G_PRIMITIVE_MODE) {}
void g_prepare_points() {}
void g_prepare_lines() {}
void g_prepare_triangles() {}
void g_emit_point(G_VECTOR) {}
void g_emit_line(G_VECTOR, G_VECTOR) {}
void g_emit_triangle(G_VECTOR, G_VECTOR, G_VECTOR) {}
void g_emit_vertex(const G_VECTOR&) {}
void g_vertex_buffer_append(const G_VERTEX*) {}
void g_vertex_buffer_flush() {}
