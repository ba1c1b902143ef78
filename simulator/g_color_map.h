// PENDING: placeholder until the simulator is written.
#pragma once
void g_color_map(const double* field, double dx, double dy, double x0, double y0, double max, double min);
