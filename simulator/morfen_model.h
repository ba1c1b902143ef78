// PENDING: placeholder until the simulator is written.
#pragma once
extern double a, b, c, d;
double f(double u, double v);
double g(double u, double v);
double rand_range(double lo, double hi);
