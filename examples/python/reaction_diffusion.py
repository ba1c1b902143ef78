"""The Morfen model in NumPy: two species on a 100 x 100 torus,

    u_t = Du div grad u + d (u (1 - u u) - v)
    v_t = Dv div grad v + a (u - c) - b v,

stepped explicitly 200 times per frame and drawn as a field image with a
colour bar.

Run from a clone:  PYTHONPATH=build/python /usr/bin/python3 examples/python/reaction_diffusion.py
"""
import numpy as np

import sketra
from example_loop import frames

N = 100
STEPS_PER_FRAME = 200
U_DIFFUSION = 0.001  # Du dt / h^2
V_DIFFUSION = 0.01  # Dv dt / h^2
TIME_STEP = 0.001  # dt, scaling the reaction terms
A, B, C, D = 3.0, 2.0, 0.0, 1.0


def laplacian(f):
    """The five-point Laplacian on the torus (h = 1)."""
    return np.roll(f, 1, 0) + np.roll(f, -1, 0) + np.roll(f, 1, 1) + np.roll(f, -1, 1) - 4 * f


def step(u, v):
    du = U_DIFFUSION * laplacian(u) + TIME_STEP * D * (u * (1 - u * u) - v)
    dv = V_DIFFUSION * laplacian(v) + TIME_STEP * (A * (u - C) - B * v)
    return u + du, v + dv


rng = np.random.default_rng(2)
u = rng.uniform(-1, 1, (N, N))
v = rng.uniform(-1, 1, (N, N))

sketra.init("Reaction-diffusion (NumPy)", 800, 600)
sketra.text_size(16)
sketra.def_scale_2D(0, 0, N, 0, N, 20, 20, 560, 560)

for frame in frames():
    for _ in range(STEPS_PER_FRAME):
        u, v = step(u, v)
    sketra.cls()
    sketra.sel_scale(0)
    sketra.image_2D(u.astype(np.float32), 0, 0, N, N, map=sketra.COOLWARM, vmin=-1, vmax=1)
    sketra.line_color(0, 0, 0, 1)
    sketra.text_color(0, 0, 0, 1)
    sketra.boundary()
    sketra.colorbar(sketra.COOLWARM, -1, 1, 620, 20, 30, 560, "u")
    sketra.text_standard(700, 40, f"step {(frame + 1) * STEPS_PER_FRAME}")
    sketra.finish()
