"""Figures and axes: the object model of Python plotting over the flat calls.

A Figure is retained: its axes store what they were asked to draw (the data
and the styles, checked when given) and the figure replays all of it into
one frame whenever it is saved, shown, asked for its pixels or shown inline
by a notebook. Limits, colour limits, margins, the layout of the axes and
colour bars and the legend's place are decided at that moment from all the
data, so the first frame is right and several figures of different sizes
live side by side in one script.

The library has one window and draws one frame at a time. A figure is drawn
into the bottom-left corner of that window's drawable at the figure's own
size (`sketra._core._canvas`); the window stays hidden unless a figure is
shown. Without a display (headless=None and no DISPLAY) the window is an
off-screen surface.

Calls belong to the thread that made the figure, as the library's calls
belong to the thread that started it.
"""
import math
import os
import tempfile
import threading
import warnings

import numpy as np

from . import _core
from .colors import cycle_color, to_rgba

# ------------------------------------------------------------------ defaults

BACKGROUND = (1.0, 1.0, 1.0)
TEXT_SIZE = 14.0            # tick labels, axis labels, legends
TITLE_SIZE = 16.0           # axes and figure titles
CONTOUR_LABEL_SIZE = 11.0
LINE_WIDTH = 2.0            # plotted lines
FRAME_WIDTH = 1.0           # axes frames and ticks
GRID_COLOR = (0.85, 0.85, 0.85, 1.0)
GRID_WIDTH = 1.0
ERROR_COLOR = (0.15, 0.15, 0.15, 1.0)
MARKER_DIAMETER = 6.0       # markers of plot and stem, window units
SCATTER_AREA = 36.0         # scatter's default s: marker area in square points
UNITS_PER_POINT = 100.0 / 72.0  # a printer's point at dpi 100, in window units
MARGIN = 0.05               # data margins, a fraction of the range on each side
PAD = 10.0                  # room around plots, window units
TICK_ROOM = 8.0             # tick marks and their gap to the labels
# The library's bar beside a 2D plot: 12 units right of it and 16 wide; bars
# the figure places itself keep the same measures.
COLORBAR_WIDTH = 16.0
COLORBAR_GAP = 12.0
BOX_WIDTH = 0.5             # boxplot: box width in data units
AUTO_LEVELS = 8             # about how many contour levels when none are given
STREAM_LINES = 20           # streamplot: lines across the field at density 1
SHOW_FRAME_SECONDS = 1.0 / 60.0
# The hidden window every figure is drawn in is at least this large (pixels),
# so that a figure of 800 x 600 saved at dpi 200 fits.
SURFACE_MIN = (1600, 1200)
WINDOW_UNITS_PER_DPI = 100.0  # dpi 100 draws one pixel per window unit

STYLES = {"-": 0, "solid": 0, "--": 3, "dashed": 3, ":": 1, "dotted": 1, "-.": 5, "dashdot": 5}
MARKERS = ("o", "s", "^", "v", "D", "+", "x", "*")
COLORMAPS = {"viridis": _core.VIRIDIS, "magma": _core.MAGMA, "inferno": _core.INFERNO,
             "plasma": _core.PLASMA, "cividis": _core.CIVIDIS, "turbo": _core.TURBO,
             "coolwarm": _core.COOLWARM, "grey": _core.GREY, "gray": _core.GREY}
LEGEND_PLACES = {"upper left": _core.LEGEND_TOP_LEFT, "upper right": _core.LEGEND_TOP_RIGHT,
                 "lower left": _core.LEGEND_BOTTOM_LEFT,
                 "lower right": _core.LEGEND_BOTTOM_RIGHT,
                 "outside": _core.LEGEND_OUTSIDE_RIGHT, "best": _core.LEGEND_BEST}
SCALES = ("linear", "log")


# ------------------------------------------------------------ argument checks

def _array(name, value, ndim=1, dtype=float):
    try:
        a = np.asarray(value, dtype=dtype)
    except (TypeError, ValueError):
        raise TypeError("%s: numbers expected, not %s" % (name, type(value).__name__)) from None
    if a.ndim != ndim:
        raise ValueError("%s: %d-dimensional values expected, not shape %s"
                         % (name, ndim, a.shape))
    return a


def _same_length(name, a, n, other="x"):
    if a.shape[0] != n:
        raise ValueError("%s: %d values, but %s has %d" % (name, a.shape[0], other, n))
    return a


def _field(name, value, min_side=2):
    a = _array(name, value, 2, np.float32)
    if a.shape[0] < min_side or a.shape[1] < min_side:
        raise ValueError("%s: at least %d x %d values expected, not shape %s"
                         % (name, min_side, min_side, a.shape))
    return np.ascontiguousarray(a)


def _number(name, value, positive=False):
    if isinstance(value, bool) or not isinstance(value, (int, float, np.integer, np.floating)):
        raise TypeError("%s: a number expected, not %s" % (name, type(value).__name__))
    value = float(value)
    if not math.isfinite(value) or (positive and value <= 0):
        raise ValueError("%s: a %snumber expected, not %r"
                         % (name, "positive " if positive else "finite ", value))
    return value


def _optional_number(name, value, positive=False):
    return None if value is None else _number(name, value, positive)


def _label(name, value):
    if value is None:
        return None
    if not isinstance(value, str):
        raise TypeError("%s: a string expected, not %s" % (name, type(value).__name__))
    return value or None


def _style(style):
    if style not in STYLES:
        raise ValueError("style: %r is not one of '-', '--', ':', '-.'" % (style,))
    return STYLES[style]


def _marker(marker, allow_none=True):
    if marker is None and allow_none:
        return None
    if marker not in MARKERS:
        raise ValueError("marker: %r is not one of %s" % (marker, ", ".join(map(repr, MARKERS))))
    return marker


def _cmap(cmap):
    if not isinstance(cmap, str) or cmap.lower() not in COLORMAPS:
        raise ValueError("cmap: %r is not one of %s" % (cmap, ", ".join(sorted(COLORMAPS))))
    return COLORMAPS[cmap.lower()]


def _limits(name, value):
    if value is None:
        return None
    try:
        lo, hi = value
    except (TypeError, ValueError):
        raise TypeError("%s: a pair (low, high) expected, not %r" % (name, value)) from None
    lo, hi = _number(name, lo), _number(name, hi)
    if lo == hi:
        raise ValueError("%s: the two limits are equal (%r)" % (name, lo))
    return lo, hi


def _extent(value, shape):
    """(x0, x1, y0, y1) of a field of shape (ny, nx): by default one unit per cell."""
    if value is None:
        return 0.0, float(shape[1]), 0.0, float(shape[0])
    try:
        parts = [_number("extent", v) for v in value]
    except TypeError:
        raise TypeError("extent: (x0, x1, y0, y1) expected, not %r" % (value,)) from None
    if len(parts) != 4 or parts[0] == parts[1] or parts[2] == parts[3]:
        raise ValueError("extent: (x0, x1, y0, y1) with x0 != x1 and y0 != y1, not %r" % (value,))
    return tuple(parts)


def _color_limits(values, vmin, vmax):
    vmin = _optional_number("vmin", vmin)
    vmax = _optional_number("vmax", vmax)
    finite = values[np.isfinite(values)]
    if vmin is None:
        vmin = float(finite.min()) if finite.size else 0.0
    if vmax is None:
        vmax = float(finite.max()) if finite.size else 1.0
    if vmin == vmax:
        vmin, vmax = vmin - 0.5, vmax + 0.5
    return vmin, vmax


def _finite_bounds(*arrays):
    values = np.concatenate([np.ravel(a) for a in arrays]) if arrays else np.empty(0)
    values = values[np.isfinite(values)]
    if values.size == 0:
        return None
    return float(values.min()), float(values.max())


def _cell_size(extent, shape):
    return abs(extent[1] - extent[0]) / shape[1], abs(extent[3] - extent[2]) / shape[0]


# ---------------------------------------------------------------- the library

class _Library:
    """Starts the library once, for the first figure that draws."""

    def __init__(self):
        self.headless = None

    def ensure(self, width, height, headless):
        if _core.window_width > 0:
            if self.headless is None:
                self.headless = os.environ.get("SKETRA_HEADLESS", "") not in ("", "0")
            return
        if headless is None:
            headless = (os.environ.get("SKETRA_HEADLESS", "") not in ("", "0")
                        or not (os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY")))
        _smooth_edges_adapter()
        _core.init_core(None, max(width, SURFACE_MIN[0]), max(height, SURFACE_MIN[1]), 0, 0, 0,
                        *BACKGROUND, headless=bool(headless))
        self.headless = bool(headless)


_LIBRARY = _Library()


# ------------------------------------------------------------------ adapters
#
# Each adapter does, with the calls the compiled module has now, one thing a
# dedicated library call does better; where the module has that call, the
# adapter uses it.

# The compiled module's names, looked up once (a missing name would go
# through the module's state look-up, which is slow to say no).
_CORE_NAMES = frozenset(vars(_core))


def _has(name):
    return name in _CORE_NAMES

def _smooth_edges_adapter():
    """Smooth edges for every figure: the library's edge smoothing when the
    module has it, else 4x multisampling (which must be asked for before the
    library starts)."""
    if _has("smooth_edges"):
        return
    _core.set_antialiasing(2)


def _smooth_edges_on():
    if _has("smooth_edges"):
        _core.smooth_edges(1)


_MARKER_CONSTANTS = {"o": "MARKER_DISC", "s": "MARKER_SQUARE", "^": "MARKER_TRIANGLE_UP",
                     "v": "MARKER_TRIANGLE_DOWN", "D": "MARKER_DIAMOND", "+": "MARKER_PLUS",
                     "x": "MARKER_CROSS", "*": "MARKER_STAR"}
_BUILT_IN_MARKERS = {"o": 1, "s": 0}


def _marker_type(marker):
    """The library's marker type for `marker`, or None when it has none."""
    name = _MARKER_CONSTANTS[marker]
    if _has(name):
        return getattr(_core, name)
    return _BUILT_IN_MARKERS.get(marker)


def _unit_shape(marker):
    """Marker shapes the library does not draw yet, for `_marker_shapes_adapter`:
    triangles (filled) or strokes, of a marker of diameter 1 about (0, 0), y up."""
    if marker == "^":
        return "fill", [[(0.0, 0.5), (-0.5, -0.4), (0.5, -0.4)]]
    if marker == "v":
        return "fill", [[(0.0, -0.5), (0.5, 0.4), (-0.5, 0.4)]]
    if marker == "D":
        return "fill", [[(0.0, 0.5), (-0.4, 0.0), (0.4, 0.0)], [(0.0, -0.5), (0.4, 0.0), (-0.4, 0.0)]]
    if marker == "*":
        outer = [(0.5 * math.sin(2 * math.pi * k / 5), 0.5 * math.cos(2 * math.pi * k / 5))
                 for k in range(5)]
        inner = [(0.2 * math.sin(2 * math.pi * (k + 0.5) / 5),
                  0.2 * math.cos(2 * math.pi * (k + 0.5) / 5)) for k in range(5)]
        triangles = [[outer[k], inner[k], inner[k - 1]] for k in range(5)]
        triangles += [[(0.0, 0.0), inner[k], inner[k - 1]] for k in range(5)]
        return "fill", triangles
    if marker == "+":
        return "stroke", [[(-0.5, 0.0), (0.5, 0.0)], [(0.0, -0.5), (0.0, 0.5)]]
    return "stroke", [[(-0.35, -0.35), (0.35, 0.35)], [(-0.35, 0.35), (0.35, -0.35)]]


def _marker_shapes_adapter(view, x, y, marker, diameters, colors):
    """Markers of the shapes '^', 'v', 'D', '+', 'x', '*' while the library
    has no such marker type: each one drawn as triangles or strokes in
    window units about its point. `colors` is one RGBA or one per point."""
    wx, wy = view.to_window(x, y)
    kind, parts = _unit_shape(marker)
    diameters = np.broadcast_to(np.asarray(diameters, dtype=float), wx.shape)
    per_point = np.ndim(colors) == 2
    if not per_point:
        (_core.area_color if kind == "fill" else _core.line_color)(*colors)
    if kind == "stroke":
        _core.line_type(0)
        _core.line_width(1.5)
    for i in range(wx.shape[0]):
        if not (np.isfinite(wx[i]) and np.isfinite(wy[i])) or not diameters[i] > 0:
            continue
        if per_point:
            if not np.isfinite(colors[i]).all() or colors[i][3] == 0:
                continue
            (_core.area_color if kind == "fill" else _core.line_color)(*colors[i])
        d = diameters[i]
        for part in parts:
            px, py = view.to_data(np.array([wx[i] + d * p[0] for p in part]),
                                  np.array([wy[i] - d * p[1] for p in part]))
            if kind == "fill":
                _core.triangle_2D(0, 1, px[0], py[0], px[1], py[1], px[2], py[2])
            else:
                _core.move_2D(px[0], py[0])
                _core.plot_2D(px[1], py[1])


def _colorbar_at(item, rect, label):
    """The colour bar of `item` at a rectangle (window units) the figure's
    layout keeps for it: for bars the library cannot place beside a plot
    (3D axes, a second bar, contours, a bar beyond an outside legend)."""
    _colorbar_attributes()
    _core.colorbar(item.cmap, item.vmin, item.vmax, rect[0], rect[1], rect[2], rect[3], label)


def _colorbar_attributes():
    _core.line_color(0, 0, 0, 1)
    _core.line_width(FRAME_WIDTH)
    _core.line_type(0)
    _core.text_color(0, 0, 0, 1)
    _core.text_size(TEXT_SIZE)
    _core.text_angle(0)


# ---------------------------------------------------------------------- view

class _View:
    """Where an axes lies at drawing time: its rectangle (window units, y
    down) and data limits, with the mapping between the two."""

    def __init__(self, rect, xlim, ylim, xlog, ylog):
        self.rect = rect
        self.xlim, self.ylim = xlim, ylim
        self.xlog, self.ylog = xlog, ylog

    def _axis(self, lim, log):
        return (math.log10(lim[0]), math.log10(lim[1])) if log else lim

    def to_window(self, x, y):
        x0, x1 = self._axis(self.xlim, self.xlog)
        y0, y1 = self._axis(self.ylim, self.ylog)
        with np.errstate(all="ignore"):
            x = np.log10(x) if self.xlog else np.asarray(x, dtype=float)
            y = np.log10(y) if self.ylog else np.asarray(y, dtype=float)
        rx, ry, rw, rh = self.rect
        return rx + (x - x0) / (x1 - x0) * rw, ry + rh - (y - y0) / (y1 - y0) * rh

    def to_data(self, wx, wy):
        x0, x1 = self._axis(self.xlim, self.xlog)
        y0, y1 = self._axis(self.ylim, self.ylog)
        rx, ry, rw, rh = self.rect
        x = x0 + (np.asarray(wx) - rx) / rw * (x1 - x0)
        y = y0 + (ry + rh - np.asarray(wy)) / rh * (y1 - y0)
        return (10.0 ** x if self.xlog else x), (10.0 ** y if self.ylog else y)


# --------------------------------------------------------------------- items

class Item:
    """What one drawing call of an axes stored. Colour-mapped items (scatter
    with values, image, contourf, surface) carry `cmap`, `vmin`, `vmax` for
    a colour bar."""

    cmap = None
    vmin = None
    vmax = None
    sticky = False    # fields: no margins beyond their extent

    def __init__(self, axes, kind, **data):
        self.axes = axes
        self.kind = kind
        self.__dict__.update(data)

    def bounds(self):
        """(x values, y values) that the automatic limits must show."""
        return self.bx, self.by


def _legend_label(axes, label):
    return label if (label and axes._legend is not None) else None


# ---------------------------------------------------------------------- axes

class Axes:
    """One plot of a figure: the drawing calls store items; the figure draws
    them. Every call checks its arguments at once and raises ValueError or
    TypeError naming the argument, before anything is drawn."""

    def __init__(self, figure, row, col):
        self.figure = figure
        self.row, self.col = row, col
        self._items = []
        self._cycle = 0
        self._xlabel = self._ylabel = self._title = None
        self._xlim = self._ylim = None
        self._xscale = self._yscale = "linear"
        self._grid = False
        self._legend = None
        self._colorbars = []

    def __repr__(self):
        return "<sketra Axes (%d, %d) with %d items>" % (self.row, self.col, len(self._items))

    def _next_color(self, color, argument="color"):
        self.figure._check_thread()
        if color is not None:
            return to_rgba(color, argument)
        c = cycle_color(self._cycle)
        self._cycle += 1
        return c

    def _add(self, item):
        self._items.append(item)
        return item

    # ------------------------------------------------------------ lines

    def plot(self, x, y, label=None, color=None, width=None, style="-", marker=None):
        """A line through (x[i], y[i]), in the next colour of the cycle."""
        self.figure._check_thread()
        x = _array("x", x)
        y = _same_length("y", _array("y", y), x.shape[0])
        item = Item(self, "line", x=x, y=y, label=_label("label", label),
                    width=_optional_number("width", width, True) or LINE_WIDTH,
                    style=_style(style), marker=_marker(marker), bx=x, by=y)
        item.color = self._next_color(color)
        return self._add(item)

    def scatter(self, x, y, c=None, s=None, cmap="viridis", vmin=None, vmax=None, marker="o",
                label=None):
        """Markers at (x[i], y[i]): c a colour or values mapped through cmap,
        s the marker area in square points as print figures give it (a
        number or one per point; 36 draws markers 6 points across)."""
        self.figure._check_thread()
        x = _array("x", x)
        y = _same_length("y", _array("y", y), x.shape[0])
        n = x.shape[0]
        item = Item(self, "scatter", x=x, y=y, label=_label("label", label),
                    marker=_marker(marker, allow_none=False), bx=x, by=y, values=None)
        map_id = _cmap(cmap)
        # As the widely used plotting libraries read it: c with one entry per point is
        # values for the colour map (also for three or four points).
        if c is not None and not isinstance(c, str) and np.ndim(c) == 1 and len(c) == n:
            item.values = _array("c", c)
            item.cmap = map_id
            item.vmin, item.vmax = _color_limits(item.values, vmin, vmax)
            item.color = cycle_color(0)
        else:
            if vmin is not None or vmax is not None:
                _optional_number("vmin", vmin), _optional_number("vmax", vmax)
            item.color = self._next_color(c, "c")
        if s is None:
            item.diameter = math.sqrt(SCATTER_AREA) * UNITS_PER_POINT
        elif np.ndim(s) == 0:
            item.diameter = math.sqrt(_number("s", s, True)) * UNITS_PER_POINT
        else:
            sizes = _same_length("s", _array("s", s), n)
            with np.errstate(invalid="ignore"):
                item.diameter = np.sqrt(sizes) * UNITS_PER_POINT
        return self._add(item)

    def bar(self, x, heights, width=0.8, yerr=None, label=None, color=None):
        """Bars centred on x, `width` data units wide, from 0 to heights."""
        self.figure._check_thread()
        x = _array("x", x)
        heights = _same_length("heights", _array("heights", heights), x.shape[0])
        width = _number("width", width, True)
        yerr = None if yerr is None else _errors("yerr", yerr, x.shape[0])
        top = heights + (yerr if yerr is not None else 0)
        item = Item(self, "bar", x=x, heights=heights, width=width, yerr=yerr,
                    label=_label("label", label),
                    bx=np.concatenate([x - width / 2, x + width / 2]),
                    by=np.concatenate([heights, top, [0.0]]))
        item.color = self._next_color(color)
        return self._add(item)

    def errorbar(self, x, y, yerr=None, xerr=None, label=None, color=None):
        """A line through the points with error bars (yerr, xerr: one number
        or one per point)."""
        self.figure._check_thread()
        x = _array("x", x)
        y = _same_length("y", _array("y", y), x.shape[0])
        n = x.shape[0]
        yerr = None if yerr is None else _errors("yerr", yerr, n)
        xerr = None if xerr is None else _errors("xerr", xerr, n)
        ey = 0 if yerr is None else yerr
        ex = 0 if xerr is None else xerr
        item = Item(self, "errorbar", x=x, y=y, yerr=yerr, xerr=xerr,
                    label=_label("label", label),
                    bx=np.concatenate([x - ex, x + ex]), by=np.concatenate([y - ey, y + ey]))
        item.color = self._next_color(color)
        return self._add(item)

    def fill_between(self, x, y0, y1, alpha=None, label=None, color=None):
        """The band between y0 and y1 over x (y0, y1: arrays or numbers)."""
        self.figure._check_thread()
        x = _array("x", x)
        n = x.shape[0]
        y0 = _band_edge("y0", y0, n)
        y1 = _band_edge("y1", y1, n)
        alpha = _optional_number("alpha", alpha)
        if alpha is not None and not 0 <= alpha <= 1:
            raise ValueError("alpha: a number in 0..1 expected, not %r" % alpha)
        item = Item(self, "band", x=x, y0=y0, y1=y1, label=_label("label", label),
                    bx=x, by=np.concatenate([y0, y1]))
        item.color = self._next_color(color)
        if alpha is not None:
            item.color = item.color[:3] + (alpha,)
        return self._add(item)

    def hist(self, values, bins="auto", range=None, label=None, color=None):
        """The histogram of values as bars: bins 'auto', a number of equal
        bins, or the bin edges; returns the item with `counts` and `edges`."""
        self.figure._check_thread()
        values = _array("values", values)
        lo, hi = (0.0, 0.0) if range is None else _limits("range", range)
        if isinstance(bins, str):
            if bins != "auto":
                raise ValueError("bins: 'auto', a number of bins or the bin edges, not %r" % bins)
            edges, counts = _core.histogram_counts(values, 0, lo, hi)
            count = 0
        elif np.ndim(bins) == 0:
            if isinstance(bins, bool) or not isinstance(bins, (int, np.integer)) or bins < 1:
                raise ValueError("bins: a whole number of at least 1, not %r" % (bins,))
            count = int(bins)
            edges, counts = _core.histogram_counts(values, count, lo, hi)
        else:
            edges = _array("bins", bins)
            if edges.shape[0] < 2 or not np.all(np.diff(edges) > 0):
                raise ValueError("bins: edges must rise and be at least two")
            counts, _ = np.histogram(values[np.isfinite(values)], edges)
            counts = counts.astype(float)
            count = None
        item = Item(self, "hist", values=values, count=count, lo=lo, hi=hi, edges=edges,
                    counts=counts, label=_label("label", label), bx=edges,
                    by=np.concatenate([counts, [0.0]]))
        item.color = self._next_color(color)
        return self._add(item)

    def stairs(self, values, edges, label=None, color=None, width=None):
        """A step line: values[i] over edges[i]..edges[i + 1]."""
        self.figure._check_thread()
        values = _array("values", values)
        edges = _same_length("edges", _array("edges", edges), values.shape[0] + 1,
                             "values + 1")
        item = Item(self, "stairs", values=values, edges=edges, label=_label("label", label),
                    width=_optional_number("width", width, True) or LINE_WIDTH,
                    bx=edges, by=np.concatenate([values, [0.0]]))
        item.color = self._next_color(color)
        return self._add(item)

    def stem(self, x, y, label=None, color=None):
        """A line from 0 to y at each x with a marker on top."""
        self.figure._check_thread()
        x = _array("x", x)
        y = _same_length("y", _array("y", y), x.shape[0])
        item = Item(self, "stem", x=x, y=y, label=_label("label", label), bx=x,
                    by=np.concatenate([y, [0.0]]))
        item.color = self._next_color(color)
        return self._add(item)

    def boxplot(self, values, positions=None):
        """Box and whiskers of each data set (an array, the columns of a 2D
        array, or a list of arrays): the box from the first to the third
        quartile, the median, whiskers to the furthest value within 1.5
        times the box's height, and the values beyond as circles."""
        self.figure._check_thread()
        if isinstance(values, (list, tuple)) and values and np.ndim(values[0]) == 1:
            sets = [_array("values[%d]" % i, v) for i, v in enumerate(values)]
        else:
            a = np.asarray(values, dtype=float) if not isinstance(values, str) else None
            if a is None or a.ndim not in (1, 2):
                raise ValueError("values: an array, a 2D array (one set per column) or a list "
                                 "of arrays")
            sets = [a] if a.ndim == 1 else [a[:, i] for i in np.arange(a.shape[1])]
        if positions is None:
            positions = np.arange(1, len(sets) + 1, dtype=float)
        else:
            positions = _same_length("positions", _array("positions", positions), len(sets),
                                     "values (sets)")
        # Missing values (NaN) are left out of a set, as the box's quartiles
        # are of what was measured; the whiskers and outliers reach the rest.
        sets = [np.ascontiguousarray(s[np.isfinite(s)]) for s in sets]
        item = Item(self, "box", positions=positions, sets=sets,
                    bx=np.concatenate([positions - 0.5, positions + 0.5]),
                    by=np.concatenate(sets))
        return self._add(item)

    # ----------------------------------------------------------- fields

    def image(self, values, extent=None, cmap="viridis", vmin=None, vmax=None):
        """A field (ny, nx) as coloured cells, row 0 at the bottom, over
        extent (x0, x1, y0, y1) (default: one unit per cell); an (ny, nx, 3
        or 4) array of 0..255 is drawn as a picture."""
        self.figure._check_thread()
        a = np.asarray(values) if not isinstance(values, str) else None
        if a is not None and a.ndim == 3 and a.shape[2] in (3, 4):
            rgba = np.asarray(a, dtype=np.uint8)
            if rgba.shape[2] == 3:
                rgba = np.concatenate([rgba, np.full(rgba.shape[:2] + (1,), 255, np.uint8)], 2)
            ext = _extent(extent, rgba.shape)
            item = Item(self, "rgba", rgba=np.ascontiguousarray(rgba), extent=ext,
                        bx=np.array(ext[:2]), by=np.array(ext[2:]))
        else:
            field = _field("values", values, 1)
            ext = _extent(extent, field.shape)
            item = Item(self, "image", values=field, extent=ext, bx=np.array(ext[:2]),
                        by=np.array(ext[2:]))
            item.cmap = _cmap(cmap)
            item.vmin, item.vmax = _color_limits(field, vmin, vmax)
        item.sticky = True
        return self._add(item)

    def contour(self, values, levels=None, extent=None, labels=False, colors=None, width=None):
        """Contour lines of a field (ny, nx) at the levels (a number of them
        or the values; None: round values across the range), coloured
        through viridis or all in `colors`, with their values written along
        them when `labels`."""
        self.figure._check_thread()
        field = _field("values", values)
        ext = _extent(extent, field.shape)
        levels = _levels(levels, field, inside=True)
        color = None if colors is None else to_rgba(colors, "colors")
        item = Item(self, "contour", values=field, extent=ext, levels=levels,
                    labels=bool(labels), color=color,
                    width=_optional_number("width", width, True) or 1.5,
                    bx=np.array(ext[:2]), by=np.array(ext[2:]))
        item.sticky = True
        item.cmap, item.vmin, item.vmax = _core.VIRIDIS, float(levels[0]), float(levels[-1])
        if item.vmin == item.vmax:
            item.vmin, item.vmax = item.vmin - 0.5, item.vmax + 0.5
        return self._add(item)

    def contourf(self, values, levels=None, extent=None, cmap="viridis"):
        """Filled bands between the levels (default: round values covering
        the field's range), coloured through cmap."""
        self.figure._check_thread()
        field = _field("values", values)
        ext = _extent(extent, field.shape)
        levels = _levels(levels, field, inside=False)
        if levels.shape[0] < 2:
            raise ValueError("levels: filled contours need at least two levels")
        item = Item(self, "contourf", values=field, extent=ext, levels=levels,
                    bx=np.array(ext[:2]), by=np.array(ext[2:]))
        item.sticky = True
        item.cmap = _cmap(cmap)
        item.vmin, item.vmax = float(levels[0]), float(levels[-1])
        return self._add(item)

    def quiver(self, u, v, extent=None, color=None):
        """An arrow at each sample of the field (u, v), the longest as long
        as a cell."""
        self.figure._check_thread()
        u, v = _vector_field(u, v)
        ext = _extent(extent, u.shape)
        item = Item(self, "quiver", u=u, v=v, extent=ext, bx=np.array(ext[:2]),
                    by=np.array(ext[2:]))
        item.sticky = True
        item.color = self._next_color(color)
        return self._add(item)

    def streamplot(self, u, v, extent=None, density=1, color=None):
        """Evenly spaced streamlines of the field (u, v); density 2 draws
        them twice as close."""
        self.figure._check_thread()
        u, v = _vector_field(u, v)
        ext = _extent(extent, u.shape)
        density = _number("density", density, True)
        item = Item(self, "stream", u=u, v=v, extent=ext, density=density,
                    bx=np.array(ext[:2]), by=np.array(ext[2:]))
        item.sticky = True
        item.color = self._next_color(color)
        return self._add(item)

    # ------------------------------------------------------- decorations

    def set(self, xlabel=None, ylabel=None, title=None, xlim=None, ylim=None, xscale=None,
            yscale=None):
        """Labels, title, limits ((low, high)) and scales ('linear', 'log')."""
        self.figure._check_thread()
        xlim, ylim = _limits("xlim", xlim), _limits("ylim", ylim)
        for name, scale in (("xscale", xscale), ("yscale", yscale)):
            if scale is not None and scale not in SCALES:
                raise ValueError("%s: 'linear' or 'log', not %r" % (name, scale))
        for name, lim, scale in (("xlim", xlim, xscale or self._xscale),
                                 ("ylim", ylim, yscale or self._yscale)):
            if lim is not None and scale == "log" and min(lim) <= 0:
                raise ValueError("%s: limits of a log axis must be positive, not %r"
                                 % (name, lim))
        for name, value in (("xlabel", xlabel), ("ylabel", ylabel), ("title", title)):
            _label(name, value)
        if xlabel is not None:
            self._xlabel = xlabel
        if ylabel is not None:
            self._ylabel = ylabel
        if title is not None:
            self._title = title
        if xlim is not None:
            self._xlim = xlim
        if ylim is not None:
            self._ylim = ylim
        if xscale is not None:
            self._xscale = xscale
        if yscale is not None:
            self._yscale = yscale
        return self

    def legend(self, loc="best"):
        """A legend of the labelled items: 'best', 'upper left', 'upper
        right', 'lower left', 'lower right' or 'outside' (right of the plot)."""
        self.figure._check_thread()
        if loc not in LEGEND_PLACES:
            raise ValueError("loc: %r is not one of %s"
                             % (loc, ", ".join(map(repr, LEGEND_PLACES))))
        self._legend = loc
        return self

    def grid(self, visible=True):
        """Grid lines at the major ticks (True) or none (False)."""
        self.figure._check_thread()
        if not isinstance(visible, (bool, np.bool_)):
            raise TypeError("visible: True or False, not %r" % (visible,))
        self._grid = bool(visible)
        return self

    def axhline(self, y, color=None, width=None, style="-"):
        """A line across the plot at height y."""
        self.figure._check_thread()
        y = _number("y", y)
        item = Item(self, "hline", y=y, width=_optional_number("width", width, True) or 1.5,
                    style=_style(style), bx=np.empty(0), by=np.array([y]))
        item.color = to_rgba(color, "color") if color is not None else (0.0, 0.0, 0.0, 1.0)
        return self._add(item)

    def axvline(self, x, color=None, width=None, style="-"):
        """A line across the plot at x."""
        self.figure._check_thread()
        x = _number("x", x)
        item = Item(self, "vline", x=x, width=_optional_number("width", width, True) or 1.5,
                    style=_style(style), bx=np.array([x]), by=np.empty(0))
        item.color = to_rgba(color, "color") if color is not None else (0.0, 0.0, 0.0, 1.0)
        return self._add(item)

    def axhspan(self, y0, y1, color=None, alpha=None):
        """A band across the plot between heights y0 and y1."""
        return self._span("hspan", "y", y0, y1, color, alpha)

    def axvspan(self, x0, x1, color=None, alpha=None):
        """A band across the plot between x0 and x1."""
        return self._span("vspan", "x", x0, x1, color, alpha)

    def _span(self, kind, axis, low, high, color, alpha):
        self.figure._check_thread()
        low, high = _number(axis + "0", low), _number(axis + "1", high)
        alpha = _optional_number("alpha", alpha)
        if alpha is not None and not 0 <= alpha <= 1:
            raise ValueError("alpha: a number in 0..1 expected, not %r" % alpha)
        ends = np.array([low, high])
        item = Item(self, kind, low=low, high=high, bx=ends if axis == "x" else np.empty(0),
                    by=ends if axis == "y" else np.empty(0))
        item.color = self._next_color(color)
        if alpha is not None:
            item.color = item.color[:3] + (alpha,)
        return self._add(item)

    def annotate(self, text, xy, xytext=None):
        """Text at xytext with an arrow to the point xy (or at xy alone)."""
        self.figure._check_thread()
        text = _label("text", text) or ""
        xy = _point("xy", xy)
        xytext = None if xytext is None else _point("xytext", xytext)
        points = [xy] + ([xytext] if xytext is not None else [])
        item = Item(self, "annotate", text=text, xy=xy, xytext=xytext,
                    bx=np.array([p[0] for p in points]), by=np.array([p[1] for p in points]))
        return self._add(item)

    # --------------------------------------------------------- drawing

    def _limits_now(self):
        """The x and y limits the plot shows: the given ones, else the data's
        with margins (none beyond fields)."""
        result = []
        for axis, given, log in ((0, self._xlim, self._xscale == "log"),
                                 (1, self._ylim, self._yscale == "log")):
            if given is not None:
                result.append(given)
                continue
            values, sticky_all = [], True
            for item in self._items:
                b = item.bounds()[axis]
                if b is not None and np.size(b):
                    values.append(np.ravel(b))
                    sticky_all = sticky_all and item.sticky
            data = np.concatenate(values) if values else np.empty(0)
            if log:
                data = data[data > 0]
            bounds = _finite_bounds(data)
            if bounds is None:
                result.append((1.0, 10.0) if log else (0.0, 1.0))
                continue
            lo, hi = bounds
            if log:
                lo, hi = math.log10(lo), math.log10(hi)
            if lo == hi:
                lo, hi = lo - 0.5, hi + 0.5
            elif not sticky_all:
                # Bars and histograms start at 0: no margin below (or above) it.
                span = hi - lo
                zero_sticky = not log and any(i.kind in ("bar", "hist", "stem", "stairs")
                                              for i in self._items)
                lo_m, hi_m = lo - MARGIN * span, hi + MARGIN * span
                if zero_sticky and axis == 1:
                    if lo == 0.0:
                        lo_m = 0.0
                    if hi == 0.0:
                        hi_m = 0.0
                lo, hi = lo_m, hi_m
            result.append((10.0 ** lo, 10.0 ** hi) if log else (lo, hi))
        return result

    def _prepare(self, scale_id, cell):
        """Defines scale `scale_id` for this plot inside its cell; returns
        its view and the rectangles of its colour bars."""
        limits = self._limits_now()
        rect, bars = _place_axes(self, cell, limits)
        (xlo, xhi), (ylo, yhi) = limits
        xlog, ylog = self._xscale == "log", self._yscale == "log"
        # A scale keeps its axes' kinds through a new definition, and its
        # bounds are data values on either kind: linear first (the scale may
        # be log from an earlier figure, and these limits may not be
        # positive), then the limits, then the axes this plot wants.
        if _core.log_axis(scale_id, 0) or _core.log_axis(scale_id, 1):
            _core.log_axes(scale_id, 0, 0)
        _core.def_scale_2D(scale_id, xlo, xhi, ylo, yhi, *rect)
        _core.log_axes(scale_id, int(xlog), int(ylog))
        return _View(rect, (xlo, xhi), (ylo, yhi), xlog, ylog), bars

    def _bar_beside(self, item):
        """Whether the library's own bar beside this plot shows `item`: the
        item is the last one drawn whose colour map the library noted, and
        no outside legend takes the bar's place."""
        if self._legend == "outside":
            return False
        mapped = [i for i in self._items if _maps_colours(i)]
        return bool(mapped) and mapped[-1] is item

    def _draw(self, scale_id, view, navigate):
        _core.sel_scale(scale_id)
        if navigate:
            _core.navigate_2D(scale_id)
        _core.clipping(1)
        if self._grid:
            _core.line_color(*GRID_COLOR)
            _core.line_width(GRID_WIDTH)
            _core.line_type(0)
            _core.grid_2D(0)
        for item in self._items:
            _DRAW[item.kind](item, view)
        _core.line_color(0, 0, 0, 1)
        _core.line_width(FRAME_WIDTH)
        _core.line_type(0)
        _core.text_color(0, 0, 0, 1)
        _core.text_size(TEXT_SIZE)
        _core.text_angle(0)
        _core.axes_2D(self._xlabel, self._ylabel)
        if self._title:
            _core.text_size(TITLE_SIZE)
            _core.title(self._title)
            _core.text_size(TEXT_SIZE)
        if self._legend is not None and any(getattr(i, "label", None) for i in self._items):
            _core.legend(LEGEND_PLACES[self._legend])


def _errors(name, value, n):
    if np.ndim(value) == 0:
        e = np.full(n, _number(name, value))
    else:
        e = _same_length(name, _array(name, value), n)
    if np.any(e[np.isfinite(e)] < 0):
        raise ValueError("%s: error bars cannot be negative" % name)
    return e


def _band_edge(name, value, n):
    if np.ndim(value) == 0:
        return np.full(n, _number(name, value))
    return _same_length(name, _array(name, value), n)


def _point(name, value):
    try:
        x, y = value
    except (TypeError, ValueError):
        raise TypeError("%s: a point (x, y) expected, not %r" % (name, value)) from None
    return _number(name, x), _number(name, y)


def _vector_field(u, v):
    u = _field("u", u)
    v = _field("v", v)
    if u.shape != v.shape:
        raise ValueError("v: shape %s, but u has shape %s" % (v.shape, u.shape))
    return u, v


def _levels(levels, field, inside):
    finite = field[np.isfinite(field)]
    lo, hi = (float(finite.min()), float(finite.max())) if finite.size else (0.0, 1.0)
    if levels is None or (np.ndim(levels) == 0 and not isinstance(levels, str)):
        count = AUTO_LEVELS
        if levels is not None:
            if isinstance(levels, bool) or not isinstance(levels, (int, np.integer)) or levels < 1:
                raise ValueError("levels: a whole number of at least 1 or the level values, "
                                 "not %r" % (levels,))
            count = int(levels)
        if lo == hi:
            return np.array([lo]) if inside else np.array([lo - 0.5, hi + 0.5])
        ticks = np.asarray(_core.ticks(lo, hi, count + (0 if inside else 1)))
        if inside:
            inner = ticks[(ticks > lo) & (ticks < hi)]
            return inner if inner.size else np.array([(lo + hi) / 2])
        step = ticks[1] - ticks[0] if ticks.size > 1 else (hi - lo)
        while ticks[0] > lo:
            ticks = np.concatenate([[ticks[0] - step], ticks])
        while ticks[-1] < hi:
            ticks = np.concatenate([ticks, [ticks[-1] + step]])
        return ticks
    values = _array("levels", levels)
    if values.size == 0 or not np.all(np.isfinite(values)):
        raise ValueError("levels: finite level values expected")
    return np.sort(values)


# ------------------------------------------------------------ item drawing

def _maps_colours(item):
    """Whether drawing `item` goes through a colour-mapped library call (an
    image, or markers of a shape the library draws, coloured by values)."""
    if item.kind == "image":
        return True
    return (item.kind == "scatter" and item.values is not None
            and _marker_type(item.marker) is not None)


def _set_line(color, width, style=0):
    _core.line_color(*color)
    _core.line_width(width)
    _core.line_type(style)


def _draw_markers(view, x, y, marker, diameter, color, values=None, item=None, label=None):
    """Markers of any shape; colour-mapped when `values` is given."""
    kind = _marker_type(marker)
    if kind is not None:
        _core.marker_type(kind)
        _core.marker_color(*color)
        if np.ndim(diameter) == 0:
            _core.marker_size(float(diameter))
        if values is None and np.ndim(diameter) == 0:
            _core.scatter_2D(x, y, label)
        else:
            sizes = None if np.ndim(diameter) == 0 else diameter
            if values is None:
                values, cmap, vmin, vmax = None, _core.VIRIDIS, 0.0, 1.0
            else:
                cmap, vmin, vmax = item.cmap, item.vmin, item.vmax
            _core.scatter_map_2D(x, y, values, sizes, cmap, vmin, vmax, label)
        return
    if values is not None:
        colors = np.array([tuple(_core.colormap(item.cmap, v, item.vmin, item.vmax))
                           for v in values])
    else:
        colors = color
    _marker_shapes_adapter(view, x, y, marker, diameter, colors)
    if label:
        _core.marker_type(1)
        _core.marker_size(float(np.max(diameter)) if np.size(diameter) else MARKER_DIAMETER)
        _core.marker_color(*(color if values is None else cycle_color(0)))
        _core.legend_marker(label)


def _draw_line(item, view):
    label = _legend_label(item.axes, item.label)
    _set_line(item.color, item.width, item.style)
    _core.lines_2D(item.x, item.y, label)
    if item.marker:
        _draw_markers(view, item.x, item.y, item.marker, MARKER_DIAMETER + item.width,
                      item.color)


def _draw_scatter(item, view):
    label = _legend_label(item.axes, item.label)
    _draw_markers(view, item.x, item.y, item.marker, item.diameter, item.color, item.values,
                  item, label)


def _draw_bar(item, view):
    label = _legend_label(item.axes, item.label)
    _core.area_color(*item.color)
    _set_line(item.color, 1.0)
    _core.bars_2D(item.x, item.heights, item.width, label)
    if item.yerr is not None:
        _set_line(ERROR_COLOR, 1.5)
        _core.error_bars_2D(item.x, item.heights, item.yerr)


def _draw_errorbar(item, view):
    label = _legend_label(item.axes, item.label)
    _set_line(item.color, LINE_WIDTH)
    _core.lines_2D(item.x, item.y, label)
    _set_line(item.color, 1.5)
    if item.yerr is not None:
        _core.error_bars_2D(item.x, item.y, item.yerr)
    if item.xerr is not None:
        _core.error_bars_x_2D(item.x, item.y, item.xerr)


def _draw_band(item, view):
    _core.area_color(*item.color)
    _core.fill_between_2D(item.x, item.y0, item.y1, _legend_label(item.axes, item.label))


def _draw_hist(item, view):
    label = _legend_label(item.axes, item.label)
    _core.area_color(*item.color)
    _set_line(item.color, 1.0)
    if item.count is not None:
        _core.histogram_2D(item.values, item.count, item.lo, item.hi, label)
        return
    for k in range(item.counts.shape[0]):
        if item.counts[k] > 0:
            _core.bars_2D(np.array([(item.edges[k] + item.edges[k + 1]) / 2]),
                          np.array([item.counts[k]]), item.edges[k + 1] - item.edges[k],
                          label if k == 0 else None)


def _draw_stairs(item, view):
    _set_line(item.color, item.width)
    _core.stairs_2D(item.edges, item.values, _legend_label(item.axes, item.label))


def _draw_stem(item, view):
    _set_line(item.color, 1.5)
    _core.marker_type(1)
    _core.marker_size(MARKER_DIAMETER + 1)
    _core.marker_color(*item.color)
    _core.stems_2D(item.x, item.y, _legend_label(item.axes, item.label))


def _draw_box(item, view):
    _set_line((0, 0, 0, 1), 1.2)
    _core.area_color(*BACKGROUND, 1.0)
    _core.marker_type(1)
    _core.marker_size(MARKER_DIAMETER)
    _core.marker_color(0, 0, 0, 1)
    for position, values in zip(item.positions, item.sets):
        if values.size:
            _core.box_2D(values, float(position), BOX_WIDTH)


def _draw_image(item, view):
    x0, x1, y0, y1 = item.extent
    _core.image_2D(item.values, x0, y0, x1, y1, item.cmap, item.vmin, item.vmax)


def _draw_rgba(item, view):
    x0, x1, y0, y1 = item.extent
    _core.image_rgba_2D(item.rgba, x0, y0, x1, y1)


def _draw_contour(item, view):
    x0, x1, y0, y1 = item.extent
    _core.contour_labels(1 if item.labels else 0)
    _core.text_size(CONTOUR_LABEL_SIZE)
    _core.text_angle(0)
    for level in item.levels:
        if item.color is not None:
            color = item.color
        else:
            color = tuple(_core.colormap(item.cmap, level, item.vmin, item.vmax))
        _core.text_color(*color[:3], 1.0)
        _set_line(color, item.width)
        _core.contour_2D(item.values, x0, y0, x1, y1, np.array([level]))
    _core.contour_labels(0)


def _draw_contourf(item, view):
    x0, x1, y0, y1 = item.extent
    _core.contour_filled_2D(item.values, x0, y0, x1, y1, item.levels, item.cmap)


def _draw_quiver(item, view):
    x0, x1, y0, y1 = item.extent
    with np.errstate(invalid="ignore"):
        longest = np.nanmax(np.hypot(item.u, item.v))
    if not longest > 0:
        return
    cell = min(_cell_size(item.extent, item.u.shape))
    _set_line(item.color, 1.2)
    _core.vectors_2D(item.u, item.v, x0, y0, x1, y1, 0.9 * cell / float(longest))


def _draw_stream(item, view):
    x0, x1, y0, y1 = item.extent
    spacing = min(abs(x1 - x0), abs(y1 - y0)) / (STREAM_LINES * item.density)
    _set_line(item.color, 1.2)
    _core.streamlines_2D(item.u, item.v, x0, y0, x1, y1, spacing)


def _draw_hline(item, view):
    _set_line(item.color, item.width, item.style)
    _core.hline_2D(item.y)


def _draw_vline(item, view):
    _set_line(item.color, item.width, item.style)
    _core.vline_2D(item.x)


def _draw_span(item, view):
    _core.area_color(*item.color)
    (_core.hspan_2D if item.kind == "hspan" else _core.vspan_2D)(item.low, item.high)


def _draw_annotate(item, view):
    _core.text_color(0, 0, 0, 1)
    _core.text_size(TEXT_SIZE)
    _core.text_angle(0)
    _set_line((0, 0, 0, 1), 1.2)
    _core.area_color(0, 0, 0, 1)
    # Without xytext the text stands centred on the point, with no arrow.
    tx, ty = item.xy if item.xytext is None else item.xytext
    _core.annotate_2D(item.xy[0], item.xy[1], tx, ty, item.text)


_DRAW = {"line": _draw_line, "scatter": _draw_scatter, "bar": _draw_bar,
         "errorbar": _draw_errorbar, "band": _draw_band, "hist": _draw_hist,
         "stairs": _draw_stairs, "stem": _draw_stem, "box": _draw_box, "image": _draw_image,
         "rgba": _draw_rgba, "contour": _draw_contour, "contourf": _draw_contourf,
         "quiver": _draw_quiver, "stream": _draw_stream, "hline": _draw_hline,
         "vline": _draw_vline, "hspan": _draw_span, "vspan": _draw_span,
         "annotate": _draw_annotate}


# ----------------------------------------------------------------- layout

def _tick_labels(lo, hi, count, log):
    if log:
        decades = range(int(math.floor(math.log10(lo))), int(math.ceil(math.log10(hi))) + 1)
        return ["10^%d" % d for d in decades]
    ticks = _core.ticks(lo, hi, max(2, int(count)))
    fmt = _core.tick_format(ticks)
    return [_core.tick_label(t, fmt) for t in ticks]


def _widest(texts):
    return max((_core.text_measure(t).width for t in texts), default=0.0)


def _colorbar_room(item, label):
    labels = _tick_labels(item.vmin, item.vmax, 6, False)
    room = COLORBAR_GAP + COLORBAR_WIDTH + TICK_ROOM + _widest(labels) + PAD
    if label:
        room += TEXT_SIZE * 1.6
    return room


def _place_axes(axes, cell, limits):
    """The plot rectangle (window units, y down) inside its cell, leaving
    room for tick labels, axis labels, the title, colour bars and an outside
    legend; and the colour bars' rectangles."""
    cx, cy, cw, ch = cell
    _core.text_size(TEXT_SIZE)
    (xlo, xhi), (ylo, yhi) = limits
    y_labels = _tick_labels(ylo, yhi, max(2, ch / 60), axes._yscale == "log")
    left = PAD + TICK_ROOM + _widest(y_labels) + (TEXT_SIZE * 1.6 if axes._ylabel else 0)
    bottom = PAD + TICK_ROOM + TEXT_SIZE * 1.3 + (TEXT_SIZE * 1.6 if axes._xlabel else 0)
    top = PAD + (TITLE_SIZE * 1.8 if axes._title else TEXT_SIZE * 0.8)
    right = PAD + TEXT_SIZE * 1.5
    bars = axes._colorbars
    right += sum(_colorbar_room(item, label) for item, label in bars)
    legend_room = 0.0
    if axes._legend == "outside":
        names = [i.label for i in axes._items if getattr(i, "label", None)]
        legend_room = 28 + 3 * PAD + _widest(names)
    right += legend_room
    w = max(16.0, cw - left - right)
    h = max(16.0, ch - top - bottom)
    rect = (cx + left, cy + top, w, h)
    bar_rects = []
    # The first bar where the library puts one beside a plot, after an
    # outside legend; each further bar right of the one before.
    x = rect[0] + w + legend_room + COLORBAR_GAP
    for item, label in bars:
        bar_rects.append((x, rect[1], COLORBAR_WIDTH, h))
        x += _colorbar_room(item, label)
    return rect, bar_rects


# ---------------------------------------------------------------- figures

def _escape_pattern(path):
    return os.fspath(path).replace("%", "%%")


class Figure:
    """A figure of width x height window units holding rows x cols axes
    (`fig.axes`, row by row; `fig[r, c]`). Nothing is drawn until the figure
    is saved, shown, asked for its pixels or shown by a notebook."""

    inline_format = "png"  # "svg": notebooks show the figure as SVG

    def __init__(self, width=800, height=600, rows=1, cols=1, title=None, headless=None):
        for name, value in (("width", width), ("height", height), ("rows", rows),
                            ("cols", cols)):
            if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
                raise TypeError("%s: a whole number expected, not %r" % (name, value))
            if value < 1:
                raise ValueError("%s: at least 1, not %r" % (name, value))
        if headless is not None and not isinstance(headless, bool):
            raise TypeError("headless: True, False or None, not %r" % (headless,))
        if rows * cols > _core.SCALE_COUNT:
            raise ValueError("rows, cols: at most %d axes" % _core.SCALE_COUNT)
        self.width, self.height = int(width), int(height)
        self.rows, self.cols = int(rows), int(cols)
        self.title = _label("title", title)
        self.headless = headless
        self._thread = threading.get_ident()
        self.axes = [self._make_axes(r, c) for r in range(self.rows) for c in range(self.cols)]

    def _make_axes(self, row, col):
        return Axes(self, row, col)

    def __getitem__(self, index):
        if isinstance(index, tuple):
            r, c = index
            if not (0 <= r < self.rows and 0 <= c < self.cols):
                raise IndexError("axes (%r, %r) of a %d x %d figure" % (r, c, self.rows, self.cols))
            return self.axes[r * self.cols + c]
        return self.axes[index]

    def __repr__(self):
        return "<sketra Figure %d x %d with %d axes>" % (self.width, self.height, len(self.axes))

    def _check_thread(self):
        if threading.get_ident() != self._thread:
            raise RuntimeError("sketra: a figure belongs to the thread that made it; this call "
                               "came from another thread")

    def colorbar(self, item, ax=None, label=None):
        """A colour bar beside the axes (by default the item's) for a
        colour-mapped item (scatter with values, image, contourf, surface)."""
        self._check_thread()
        if not isinstance(item, Item) or item.cmap is None:
            raise TypeError("item: a colour-mapped item (returned by scatter with values, "
                            "image, contour, contourf or surface), not %r" % (item,))
        ax = item.axes if ax is None else ax
        if ax not in self.axes:
            raise ValueError("ax: an axes of this figure")
        ax._colorbars.append((item, _label("label", label)))
        return item

    # ------------------------------------------------------------ drawing

    def _cells(self):
        top = TITLE_SIZE * 2.2 if self.title else 0.0
        cw = self.width / self.cols
        ch = (self.height - top) / self.rows
        return [(a.col * cw, top + a.row * ch, cw, ch) for a in self.axes]

    def _draw(self, navigate=False, define=True):
        _core.scr_color(*BACKGROUND)
        _core.cls()
        _smooth_edges_on()
        if define:
            self._views = []
            for scale_id, (axes, cell) in enumerate(zip(self.axes, self._cells())):
                self._views.append(axes._prepare(scale_id, cell))
        for scale_id, (axes, (view, bars)) in enumerate(zip(self.axes, self._views)):
            axes._draw(scale_id, view, navigate)
            for index, ((item, label), rect) in enumerate(zip(axes._colorbars, bars)):
                if index == 0 and axes._bar_beside(item):
                    _colorbar_attributes()
                    _core.colorbar_2D(scale_id, label)
                else:
                    _colorbar_at(item, rect, label)
        if self.title:
            _core.text_size(TITLE_SIZE)
            _core.text_color(0, 0, 0, 1)
            _core.text_angle(0)
            extent = _core.text_measure(self.title)
            _core.text_standard((self.width - extent.width) / 2, TITLE_SIZE * 1.5, self.title)

    def _render(self, factor=1.0, png=None, svg=None):
        """Draws the figure in one frame at `factor` pixels per window unit;
        returns its pixels (h, w, 4), row 0 on top."""
        self._check_thread()
        wide = int(self.width * factor)
        high = int(self.height * factor)
        _LIBRARY.ensure(wide, high, self.headless)
        _core._canvas(self.width, self.height, factor)
        try:
            failures = _core.save_failures()
            if svg is not None:
                _core.save_svg(_escape_pattern(svg))
            self._draw()
            if png is not None:
                _core.save_frame(_escape_pattern(png))
            _core.keep_frames(True)
            _core.finish()
            pixels = _core.frame_pixels()
            if _core.save_failures() != failures:
                raise OSError("savefig: %s could not be written" % (png or svg))
        finally:
            _core._canvas_release()
        return pixels

    def pixels(self):
        """The figure as drawn now: uint8 (height, width, 4) RGBA, row 0 on top."""
        return self._render()

    def savefig(self, path, dpi=None):
        """Writes the figure as PNG or SVG (by the file name's extension);
        dpi scales the picture (100: one pixel per window unit)."""
        self._check_thread()
        path = os.fspath(path)
        extension = os.path.splitext(path)[1].lower()
        if extension not in (".png", ".svg"):
            raise ValueError("path: the name must end in .png or .svg, not %r" % path)
        factor = 1.0 if dpi is None else _number("dpi", dpi, True) / WINDOW_UNITS_PER_DPI
        if extension == ".png":
            self._render(factor, png=path)
        else:
            self._render(factor, svg=path)

    def _repr_png_(self):
        """PNG bytes of the figure: notebooks show it inline."""
        if self.inline_format != "png":
            return None
        return self._file_bytes(".png")

    def _repr_svg_(self):
        """SVG text of the figure when inline_format is 'svg'."""
        if self.inline_format != "svg":
            return None
        return self._file_bytes(".svg").decode("utf-8")

    def _file_bytes(self, extension):
        with tempfile.TemporaryDirectory(prefix="sketra-") as folder:
            path = os.path.join(folder, "figure" + extension)
            self.savefig(path)
            with open(path, "rb") as f:
                return f.read()

    def show(self):
        """Shows the figure in a window until it is closed (or Escape):
        drag to pan, wheel to zoom, right drag to zoom to a box, double
        click for the whole figure again. Without a display there is no
        window: a warning says so and nothing is shown."""
        self._check_thread()
        _LIBRARY.ensure(self.width, self.height, self.headless)
        if _LIBRARY.headless:
            warnings.warn("sketra: no display, so show() has no window to open; savefig "
                          "writes the figure", RuntimeWarning, stacklevel=2)
            return
        frames = int(os.environ.get("SKETRA_SHOW_FRAMES", "0") or 0)
        _core._show_window(self.width, self.height)
        first = True
        shown = 0
        while True:
            self._draw(navigate=True, define=first)
            first = False
            shown += 1
            if not _core._show_step(SHOW_FRAME_SECONDS):
                break
            if frames and shown >= frames:
                _core._hide_window()
                break


def figure(width=800, height=600, rows=1, cols=1, title=None, headless=None):
    """A new figure of width x height window units with rows x cols axes;
    headless=None draws off-screen when there is no display."""
    return Figure(width, height, rows, cols, title, headless)
