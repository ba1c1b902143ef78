// PENDING: placeholder until the simulator is written.
#include "g_color_map.h"
void g_color_map(const double*, double, double, double, double, double, double) {}
