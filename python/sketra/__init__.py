"""SKETRA, the 2D/3D scientific plotting library, from Python.

The figure layer comes first:

    import sketra
    fig = sketra.figure(width=800, height=600)
    ax = fig.axes[0]
    ax.plot(x, y, label="data")
    ax.legend()
    fig.savefig("figure.png")

`figure`, `figure_3d`, `Figure`, `Axes` and `to_rgba` are the figure layer
(sketra.figure, sketra.colors); every other name is the flat API of the
compiled module `sketra._core`: the library's calls without `g_`
(sketra.init, sketra.def_scale_2D, ...) and its constants without `G_`.
"""
from . import _core
from ._core import *  # noqa: F401,F403  (the flat API)

# The flat API's helpers whose names start with an underscore (test and
# bench hooks) are reachable from the package too.
globals().update({name: value for name, value in vars(_core).items()
                  if name.startswith("_") and not name.startswith("__")})

from .colors import to_rgba  # noqa: E402
from .figure import Axes, Figure, Item, figure  # noqa: E402
from .figure3d import Axes3D, figure_3d  # noqa: E402


def __getattr__(name):
    # The library's state (sketra.window_width, sketra.frame_number, ...) is
    # read from the compiled module at each access.
    return getattr(_core, name)
