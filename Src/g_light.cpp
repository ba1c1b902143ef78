// PENDING: placeholder until this module is written; replace the whole file.
#include "sketra_internal.h"
G_LIGHT lights[G_LIGHT_COUNT]; bool is_lights_enabled[G_LIGHT_COUNT];
void update_lights() {}
void g_init_light_core(int, float, float, float, float) {}
void g_init_light(int, float, float, float) {}
void g_disable_light(int) {}
