// PENDING: placeholder until this module is written; replace the whole file.
#include "sketra_internal.h"
// Defines the scale tables and the current-scale pointer shared with other modules; the functions
// here leave that state unchanged.
G_SCALE sketra_inner_scale[G_SCALE_COUNT];
int g_current_scale_id;
// Static storage makes this null at start, so g_colorbar and the virtual text calls test it before
// use, while g_text_standard_v merely skips reselecting the scale.
G_SCALE* g_current_scale_ptr;
int g_clipping_enabled = 1;
G_DEF_SCALE def_scale[G_SCALE_COUNT];
void g_check_scale_id(int) {}
G_SCREEN g_make_screen(int x, int y, int w, int h) { return {x, y, w, h}; }
void g_calc_matrix(int, G_DEF_SCALE*) {}
void g_def_scale_2D(int, double, double, double, double, double, double, double, double) {}
void g_sel_scale(int) {}
void g_clipping(int) {}
void g_def_scale_3D(int, double, double, double, double, double, double, double, double, double, double, double, double, double, double, double, double) {}
void g_def_scale_3D_fix(int, double, double, double, double, double, double, double, double, double, double) {}
void g_vision(int, double, double, double, double, double, double, double) {}
void G_SCALE::select() {}
// Empty braces value-initialise the result instead of leaving its fields indeterminate.
G_SCREEN G_SCALE::viewport() { return {}; }
void G_CAMERA::select(float, float) {}
void g_boundary() {}
