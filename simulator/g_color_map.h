// g_color_map: a field of the simulator drawn as a blue-to-red colour map.
#pragma once

// The simulator's field: 102 x 102 cells, ghost cells included.
constexpr int G_COLOR_MAP_GRID = 102;

// Draws the grid x grid doubles of `field` (cell (i, j) at i * grid + j) in
// the current 2D scale. Cell (i, j) is centred at
// (x0 + i dx, y0 + j dy) and drawn as four flat triangles fanned around its
// centre, one over each edge, each coloured by the mean of the cell and its
// neighbour across that edge (the cell alone at the field's border). A value
// w is drawn as (r, 0, 1 - r, 1) with r = (w - min) / (max - min): min blue,
// max red, nothing clamped. With max equal to min, values above are red,
// values below blue and equal values purple. Leaves the area colour at the
// last triangle's colour.
void g_color_map(const double* field, double dx, double dy, double x0, double y0, double max,
                 double min, int grid = G_COLOR_MAP_GRID);
