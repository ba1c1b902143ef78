// PENDING: placeholder until the simulator is written.
#include "sketra.h"
int main() {
    g_enable_highdpi();
    g_init("Morfen Simulator", 800, 600);
    for (;;) {
        g_cls();
        g_finish();
        g_sleep(0.1);
    }
}
