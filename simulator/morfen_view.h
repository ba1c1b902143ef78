// The Morfen Simulator's view: the frame that shows a field of the model
// beside its equations, parameters and step count, drawn with SKETRA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What one frame shows: u (grid x grid doubles, cell (i, j) at
// i * grid + j, one ghost cell on each side), the parameters and the step
// count, and optional lines of text below the step count.
struct MorfenFrame {
    const double* u = nullptr;
    int grid = 0;
    uint32_t step = 0;
    double a = 0, b = 0, c = 0, d = 0;
    std::vector<std::string> notes;
    // Draw u as a smoothed image (g_image_table_2D) instead of triangles.
    bool image = false;
    // Draw the contour u = contour_level over the field (g_contour_2D).
    bool contour = false;
    double contour_level = 0.0;
    // Write the equations as math (g_text_math) instead of plain text.
    bool math = false;
};

// The plot area, scale 0: virtual -50..50 in both directions on the
// 560 x 560 window rectangle at (20, 20).
void morfen_define_plot_scale();

// Draws one frame into the back buffer: clears it, writes the equations,
// the parameters, the step count and the notes, frames scale 0 and draws u
// as a colour map filling it (the interior's first cell at the plot's
// bottom-left corner, preceded by its ghost column and row). Scale 0 must
// be defined as the plot area. Presenting and pacing are left to the caller.
// With frame.image the map is one smoothed image over the same cells, its
// 256-entry table the triangles' blue-to-red ramp: each cell's colour at its
// centre, interpolated bilinearly between centres (so the image and the
// triangles agree at the cells' centres and edge midpoints of a smooth
// field), drawn in one call however large the grid.
void morfen_draw_frame(const MorfenFrame& frame);

// The simulator's own frame: the 102 x 102 field u with the model's
// current parameters and no notes.
void morfen_draw_frame(const double* u, uint32_t step);
