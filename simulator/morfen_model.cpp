// PENDING: placeholder until the simulator is written.
#include "morfen_model.h"
double a = 3.0, b = 2.0, c = 0.0, d = 1.0;
double f(double, double) { return 0; }
double g(double, double) { return 0; }
double rand_range(double, double) { return 0; }
