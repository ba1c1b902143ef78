"""A random walk of a million steps, drawn live: each frame adds a fresh
walk's worth of steps to the one shown and rescales the axes to it.

Run from a clone:  PYTHONPATH=build/python /usr/bin/python3 examples/python/random_walk.py

The line goes through sketra.lines_2D, one call for the whole array; the
library draws only what each pixel column can show.
"""
import numpy as np

import sketra
from example_loop import frames

POINTS = 1_000_000
WIDTH, HEIGHT = 900, 600

sketra.init("Random walk", WIDTH, HEIGHT)
rng = np.random.default_rng(1)
x = np.arange(POINTS, dtype=np.float64)
y = np.cumsum(rng.standard_normal(POINTS))
sketra.text_size(14)

for frame in frames():
    # Keep walking: the newest tenth of the steps are redrawn each frame.
    tail = POINTS // 10
    y[:-tail] = y[tail:]
    y[-tail:] = y[-tail - 1] + np.cumsum(rng.standard_normal(tail))
    lo, hi = float(y.min()), float(y.max())

    sketra.cls()
    sketra.def_scale_2D(0, 0, POINTS, lo, hi, 80, 40, WIDTH - 160, HEIGHT - 100)
    sketra.sel_scale(0)
    sketra.line_color(0.1, 0.3, 0.8, 1)
    sketra.line_width(1)
    sketra.lines_2D(x, y)
    sketra.line_color(0, 0, 0, 1)
    sketra.text_color(0, 0, 0, 1)
    sketra.axes_2D("step", "position")
    sketra.title(f"a random walk of {POINTS:,} points, frame {frame}")
    sketra.finish()
