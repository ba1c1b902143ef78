#!/usr/bin/python3
"""matplotlib's contour of the field bench_contour.cpp contours: 1000 x 1000
samples, sin(0.03 i) cos(0.02 j) + 0.3 sin(0.011 (i + j)), ten levels from
-1.2 to 1.2, on an 800 x 600 pixel figure (Agg). Prints the median time of
contour plus drawing the canvas, in milliseconds, over the rounds given
(default 15) after one warm-up, both wall-clock and CPU time (the process's, which
on a loaded machine says more than the wall clock).

    /usr/bin/python3 bench/contour_matplotlib.py [ROUNDS]
"""
import statistics
import sys
import time

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

N = 1000
i = np.arange(N)
j = np.arange(N)[:, None]
z = (np.sin(0.03 * i) * np.cos(0.02 * j) + 0.3 * np.sin(0.011 * (i + j))).astype(np.float32)
x = -50 + (np.arange(N) + 0.5) * 100.0 / N
levels = np.linspace(-1.2, 1.2, 10)


def once():
    fig = plt.figure(figsize=(8, 6), dpi=100)
    ax = fig.add_axes([0.025, 0.033, 0.7, 0.933])
    start, start_cpu = time.perf_counter(), time.process_time()
    ax.contour(x, x, z, levels=levels, colors="k", linewidths=1)
    fig.canvas.draw()
    elapsed, cpu = time.perf_counter() - start, time.process_time() - start_cpu
    plt.close(fig)
    return elapsed * 1e3, cpu * 1e3


rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 15
once()
times = [once() for _ in range(rounds)]
wall = [t[0] for t in times]
cpu = [t[1] for t in times]
print("matplotlib %s contour + draw: median %.1f ms wall (min %.1f, max %.1f), "
      "%.1f ms CPU (min %.1f) over %d rounds"
      % (matplotlib.__version__, statistics.median(wall), min(wall), max(wall),
         statistics.median(cpu), min(cpu), rounds))
