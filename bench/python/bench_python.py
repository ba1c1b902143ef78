"""The Python module's bench rows: frames driven from Python against the
same frames driven from C++ in the same process (the module's bench hooks),
and against matplotlib's Agg back end drawing the same figure.

    PYTHONPATH=build-bench/python SKETRA_HEADLESS=1 /usr/bin/python3 bench/python/bench_python.py

(with a private HOME holding the default font, as scripts/bench makes one).
Each row runs interleaved rounds: one uncounted warm-up, then ROUNDS rounds
in which the figures are timed back to back in alternating order; figures
are medians over the rounds, ratios medians of the per-round ratios.
Prints a Markdown table.
"""
import os
import statistics
import sys
import time

import numpy as np

import sketra

ROUNDS = int(os.environ.get("SKETRA_BENCH_ROUNDS", "7"))
FRAMES = 5  # frames per timing
SIDE = 1000
POINTS = 1_000_000
FIGURE_POINTS = 10_000
WIDTH, HEIGHT = 800, 600


def timed(frame):
    start = time.perf_counter()
    for _ in range(FRAMES):
        frame()
    return (time.perf_counter() - start) / FRAMES * 1e3


def rounds(*frames):
    """ROUNDS interleaved rounds of the frames; per frame the list of ms."""
    for frame in frames:
        frame()
    results = [[] for _ in frames]
    for r in range(ROUNDS):
        order = list(range(len(frames)))
        if r % 2:
            order.reverse()
        for i in order:
            results[i].append(timed(frames[i]))
    return results


def ratio(a, b):
    return statistics.median(x / y for x, y in zip(a, b))


def matplotlib_field(field):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig = plt.figure(figsize=(WIDTH / 100, HEIGHT / 100), dpi=100)
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_axis_off()
    image = ax.imshow(field, cmap="viridis", vmin=-1, vmax=1, origin="lower",
                      interpolation="nearest")

    def frame():
        image.set_data(field)
        fig.canvas.draw()

    return frame


def matplotlib_line(x, y):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig = plt.figure(figsize=(WIDTH / 100, HEIGHT / 100), dpi=100)
    ax = fig.add_axes([0, 0, 1, 1])
    ax.set_axis_off()
    ax.set_xlim(0, POINTS)
    ax.set_ylim(float(y.min()), float(y.max()))
    (line,) = ax.plot(x, y, linewidth=1)

    def frame():
        line.set_data(x, y)
        fig.canvas.draw()

    return frame


def main():
    sketra.init("bench", WIDTH, HEIGHT, headless=True)
    rng = np.random.default_rng(3)
    field = np.sin(np.linspace(0, 20, SIDE * SIDE, dtype=np.float32)).reshape(SIDE, SIDE)
    x = np.arange(POINTS, dtype=np.float64)
    y = np.cumsum(rng.standard_normal(POINTS))

    def python_field():
        sketra.cls()
        sketra.sel_scale(0)
        sketra.image_2D(field, 0, 0, SIDE, SIDE, sketra.VIRIDIS, -1, 1)
        sketra.finish()

    def cxx_field():
        sketra._bench_field_frame(field, sketra.VIRIDIS, -1, 1)

    def python_line():
        sketra.cls()
        sketra.sel_scale(0)
        sketra.lines_2D(x, y)
        sketra.finish()

    def cxx_line():
        sketra._bench_line_frame(x, y)

    rows = []
    sketra.def_scale_2D(0, 0, SIDE, 0, SIDE, 0, 0, WIDTH, HEIGHT)
    py_f, cxx_f, mpl_f = rounds(python_field, cxx_field, matplotlib_field(field))
    rows.append(("1000² field image per frame (image_2D)", py_f, cxx_f, mpl_f))
    sketra.def_scale_2D(0, 0, POINTS, float(y.min()), float(y.max()), 0, 0, WIDTH, HEIGHT)
    py_l, cxx_l, mpl_l = rounds(python_line, cxx_line, matplotlib_line(x, y))
    rows.append(("1,000,000-point line per frame (lines_2D)", py_l, cxx_l,
                 mpl_l))

    # The figure layer: a line plot with a grid, labels, a title and a
    # legend, drawn and read back by Figure.pixels() against the same calls
    # (at the limits and rectangle the layer chose) from C++.
    fx = np.linspace(0, 100, FIGURE_POINTS)
    fy = np.sin(fx) + 0.1 * rng.standard_normal(FIGURE_POINTS)
    fig = sketra.figure(width=WIDTH, height=HEIGHT)
    ax = fig.axes[0]
    ax.plot(fx, fy, label="data")
    ax.set(xlabel="x", ylabel="y", title="Bench")
    ax.legend(loc="upper right")
    ax.grid(True)
    fig.pixels()
    view = fig._views[0][0]
    limits = np.array(view.xlim + view.ylim)
    rect = np.array(view.rect)

    def cxx_figure():
        sketra._bench_figure_frame(fx, fy, limits, rect, WIDTH, HEIGHT)
        sketra.frame_pixels()

    py_g, cxx_g = rounds(fig.pixels, cxx_figure)
    rows.append(("line figure, 10,000 points, grid, labels, title, legend (Figure.pixels)",
                 py_g, cxx_g, None))

    print(f"Python {sys.version.split()[0]}, NumPy {np.__version__}, {ROUNDS} rounds of "
          f"{FRAMES} frames, {WIDTH} x {HEIGHT} headless.")
    print()
    print("| Row | Python ms/frame | C++ ms/frame | Python / C++ | Target | matplotlib Agg "
          "ms/frame | matplotlib / Python | Target |")
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    for name, p, c, m in rows:
        if m is None:
            print(f"| {name} | {statistics.median(p):.1f} | {statistics.median(c):.1f} | "
                  f"{ratio(p, c):.3f} | ≤ 1.10 | | | |")
            continue
        print(f"| {name} | {statistics.median(p):.1f} | {statistics.median(c):.1f} | "
              f"{ratio(p, c):.3f} | ≤ 1.20 | {statistics.median(m):.1f} | {ratio(m, p):.1f} | "
              "≥ 5 |")


if __name__ == "__main__":
    main()
