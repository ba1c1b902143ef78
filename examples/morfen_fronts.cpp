// The Morfen Simulator with its fronts: the simulator's own run (the model,
// its frame, its keys) started as morfen_simulator --contour 0 would start
// it, so that the u = 0 contour, where the red and the blue phases meet, is
// drawn over the field every frame. C hides and shows it; Escape quits.
#include "morfen_app.h"
#include "morfen_options.h"
#include "morfen_view.h"
#include "sketra.h"

int main() {
    MorfenOptions options;
    options.contour = true;
    options.contour_level = 0.0;
    g_enable_highdpi();
    g_init("Morfen Simulator", 800, 600);
    g_smooth_edges(1);  // edges smoothed by pixel coverage
    morfen_define_plot_scale();
    static MorfenApp app(options);
    return app.run();
}
