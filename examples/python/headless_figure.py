"""A figure written as a PNG and an SVG file without any display.

Run from a clone:  PYTHONPATH=build/python /usr/bin/python3 examples/python/headless_figure.py
(writes figure.png and figure.svg; SKETRA_EXAMPLE_OUTPUT names another
directory).
"""
import numpy as np

import sketra
from example_loop import output_path

sketra.init("Headless figure", 640, 480, headless=True)
png = output_path("figure.png")
svg = output_path("figure.svg")

x = np.linspace(0, 4 * np.pi, 400)
sketra.save_frame(png)
sketra.save_svg(svg)
sketra.cls()
sketra.def_scale_2D(0, 0, 4 * np.pi, -1.2, 1.2, 70, 40, 540, 380)
sketra.sel_scale(0)
sketra.text_size(14)
sketra.text_color(0, 0, 0, 1)
sketra.line_width(2)
for phase, colour, name in ((0.0, (0.8, 0.1, 0.1), "sin x"), (np.pi / 2, (0.1, 0.3, 0.8), "cos x")):
    sketra.line_color(*colour, 1)
    sketra.lines_2D(x, np.sin(x + phase), label=name)
sketra.line_color(0.8, 0.8, 0.8, 1)
sketra.line_width(1)
sketra.grid_2D(0)
sketra.line_color(0, 0, 0, 1)
sketra.axes_2D("x", "y")
sketra.title("Two waves")
sketra.legend()  # placed where it hides the least of the curves
sketra.finish()
print(f"wrote {png} and {svg}")
