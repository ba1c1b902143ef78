// PENDING: placeholder until this module is written; replace the whole file.
#include "sketra_internal.h"
G_VECTOR current_position;
void g_marker_2D(double, double) {}
void g_marker_3D(double, double, double) {}
void g_marker_s(G_VECTOR) {}
void g_move_2D(double, double) {}
void g_move_3D(double, double, double) {}
void g_move_s(G_VECTOR) {}
void g_plot_2D(double, double) {}
void g_plot_3D(double, double, double) {}
void g_plot_s(G_VECTOR) {}
