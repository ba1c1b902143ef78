"""The five everyday figures through the figure layer: a line plot with a
legend and a grid; 5,000 points coloured by a value with a colour bar; a
histogram beside bars with error bars and a band; a 2 x 2 dashboard; a 3D
surface with a colour bar. Each is written as a PNG file.

Run from a clone:  PYTHONPATH=build/python /usr/bin/python3 examples/python/everyday_figures.py
(writes everyday_*.png; SKETRA_EXAMPLE_OUTPUT names another directory).
"""
import numpy as np

import sketra
from example_loop import output_path

rng = np.random.default_rng(1)

# 1. Lines with a legend and a grid.
x = np.linspace(0, 10, 500)
fig = sketra.figure(width=800, height=500)
ax = fig.axes[0]
ax.plot(x, np.sin(x), label="sin x")
ax.plot(x, np.cos(x), label="cos x", style="--")
ax.plot(x, np.exp(-x / 3) * np.sin(3 * x), label="damped", marker="o")
ax.set(xlabel="time (s)", ylabel="signal", title="Three signals")
ax.legend()
ax.grid(True)
fig.savefig(output_path("everyday_lines.png"))

# 2. 5,000 points coloured by a value, with a colour bar.
px, py = rng.standard_normal((2, 5000))
fig = sketra.figure(width=700, height=600)
ax = fig.axes[0]
points = ax.scatter(px, py, c=np.hypot(px, py), s=16, cmap="plasma")
fig.colorbar(points, label="distance")
ax.set(xlabel="x", ylabel="y", title="5,000 points")
fig.savefig(output_path("everyday_scatter.png"))

# 3. A histogram beside bars with error bars and a band.
fig = sketra.figure(width=1000, height=450, cols=2)
left, right = fig.axes
left.hist(rng.normal(0, 1, 2000), label="samples")
left.set(xlabel="value", ylabel="count", title="Histogram")
groups = np.arange(5)
right.bar(groups, [3, 5, 4, 6, 2], yerr=[0.4, 0.6, 0.3, 0.8, 0.2], label="mean")
right.fill_between(groups, [2.5, 4, 3.5, 5, 1.5], [3.5, 6, 4.5, 7, 2.5], alpha=0.3,
                   label="range")
right.set(xlabel="group", ylabel="value", title="Bars and a band")
right.legend(loc="upper left")
fig.savefig(output_path("everyday_bars.png"))

# 4. A dashboard: image, labelled contours, streamlines, a log-log line.
yy, xx = np.mgrid[-2:2:100j, -3:3:150j]
field = np.sin(xx) * np.cos(yy) + 0.1 * xx
fig = sketra.figure(width=1000, height=800, rows=2, cols=2, title="Dashboard")
image = fig[0, 0].image(field, extent=(-3, 3, -2, 2))
fig.colorbar(image, ax=fig[0, 0], label="u")
fig[0, 1].contour(field, extent=(-3, 3, -2, 2), labels=True)
fig[1, 0].streamplot(-yy, xx, extent=(-3, 3, -2, 2))
f = np.logspace(0, 4, 200)
fig[1, 1].plot(f, 1 / np.sqrt(1 + (f / 100) ** 2), label="low pass")
fig[1, 1].set(xscale="log", yscale="log", xlabel="frequency", ylabel="gain")
fig.savefig(output_path("everyday_dashboard.png"))

# 5. A 3D surface with a colour bar.
yy, xx = np.mgrid[-2:2:60j, -2:2:60j]
fig = sketra.figure_3d(width=800, height=600)
ax = fig.axes[0]
surface = ax.surface(np.exp(-(xx ** 2 + yy ** 2)) * np.cos(2 * xx), extent=(-2, 2, -2, 2))
fig.colorbar(surface, label="height")
ax.set(xlabel="x", ylabel="y", zlabel="z", title="A surface")
fig.savefig(output_path("everyday_surface.png"))
