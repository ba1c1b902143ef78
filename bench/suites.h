// The benchmark suites. Each one that draws starts the library itself and
// therefore runs in a process of its own (bench::run_suite).
#pragma once

#include <vector>

#include "harness.h"

namespace bench {

// Per-primitive cost of markers, pen segments, 2D and 3D triangles, and
// text per glyph.
std::vector<Result> primitives_suite(int rounds);

// The transparent triangle buffer: 100,000 and 1,000,000 triangles per frame.
std::vector<Result> transparent_suite(int rounds);

// Fields drawn as images against a plain-GL texture floor and against the
// triangle colour map; g_colormap per call.
std::vector<Result> image_suite(int rounds);

// The simulator's step.
std::vector<Result> step_suite(int rounds);

// The simulator's frame and its growth with the colour map's cells.
std::vector<Result> frame_suite(int rounds);

// The simulator's frame drawn `frames` times without the pause; prints its
// findings and returns the process status (0 when both checks hold).
int run_soak(int frames);

// Axes, grids and legends: what they add to a frame of two 2D plots.
std::vector<Result> axes_suite(int rounds);

// Plot items over arrays: long lines with axes against the raw-GL floor
// drawing every point (matplotlib's time in the row names), and scatter
// against per-point markers.
std::vector<Result> items_suite(int rounds);
// Contours: g_contour_2D of a 1000² field at 10 levels against drawing the
// same polylines, and the simulator's frame with its fronts.
std::vector<Result> contour_suite(int rounds);

// Edges smoothed by coverage: a long line and a dashed line against the same
// with whole pixels, and a smoothed scatter against matplotlib's.
std::vector<Result> smooth_suite(int rounds);

// Starts the library the way the simulator does (800 x 600 window).
void start_like_the_simulator();

}  // namespace bench
