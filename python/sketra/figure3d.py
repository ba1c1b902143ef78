"""3D axes: surfaces, markers and lines in a box seen through the library's
camera, with orbit navigation when shown."""
import math

import numpy as np

from . import _core
from .figure import (COLORBAR_GAP, COLORBAR_WIDTH, FRAME_WIDTH, LINE_WIDTH, MARGIN,
                     MARKER_DIAMETER, PAD, TEXT_SIZE, TITLE_SIZE, Axes, Figure, Item, _array,
                     _cmap, _color_limits, _colorbar_room, _extent, _field, _finite_bounds,
                     _label, _limits, _optional_number, _same_length, _style)


_KINDS_3D = ("surface", "scatter3d", "lines3d")


class Axes3D(Axes):
    """A 3D plot: `surface`, `scatter` and `lines` store items, `set` the
    labels, title and limits; the figure draws them in a box with axes."""

    def __init__(self, figure, row, col):
        super().__init__(figure, row, col)
        self._zlabel = None
        self._zlim = None

    def _add(self, item):
        if item.kind not in _KINDS_3D:
            raise TypeError("%s: 3D axes draw surface, scatter and lines; this call belongs to "
                            "the axes of sketra.figure" % item.kind)
        return super()._add(item)

    def surface(self, values, extent=None, cmap="viridis", vmin=None, vmax=None):
        """The surface z = values[j, i] over extent (x0, x1, y0, y1) (default
        one unit per step), coloured by height through cmap."""
        self.figure._check_thread()
        z = _field("values", values)
        ext = _extent(extent, (z.shape[0] - 1, z.shape[1] - 1))
        item = Item(self, "surface", z=z, extent=ext, bx=np.array(ext[:2]),
                    by=np.array(ext[2:]), bz=z)
        item.cmap = _cmap(cmap)
        item.vmin, item.vmax = _color_limits(z, vmin, vmax)
        return self._add(item)

    def scatter(self, x, y, z, color=None, size=None):
        """Markers at (x[i], y[i], z[i]); size is the diameter in window units."""
        self.figure._check_thread()
        x = _array("x", x)
        n = x.shape[0]
        y = _same_length("y", _array("y", y), n)
        z = _same_length("z", _array("z", z), n)
        item = Item(self, "scatter3d", x=x, y=y, z=z, bx=x, by=y, bz=z,
                    size=_optional_number("size", size, True) or MARKER_DIAMETER)
        item.color = self._next_color(color)
        return self._add(item)

    def lines(self, x, y, z, color=None, width=None, style="-"):
        """A polyline through (x[i], y[i], z[i])."""
        self.figure._check_thread()
        x = _array("x", x)
        n = x.shape[0]
        y = _same_length("y", _array("y", y), n)
        z = _same_length("z", _array("z", z), n)
        item = Item(self, "lines3d", x=x, y=y, z=z, bx=x, by=y, bz=z, style=_style(style),
                    width=_optional_number("width", width, True) or LINE_WIDTH)
        item.color = self._next_color(color)
        return self._add(item)

    def set(self, xlabel=None, ylabel=None, zlabel=None, title=None, xlim=None, ylim=None,
            zlim=None):
        """Labels, title and limits ((low, high)) of the box."""
        self.figure._check_thread()
        zlim = _limits("zlim", zlim)
        _label("zlabel", zlabel)
        super().set(xlabel=xlabel, ylabel=ylabel, title=title, xlim=xlim, ylim=ylim)
        if zlabel is not None:
            self._zlabel = zlabel
        if zlim is not None:
            self._zlim = zlim
        return self

    def _box(self):
        box = []
        for axis, given in ((0, self._xlim), (1, self._ylim), (2, self._zlim)):
            if given is not None:
                box.append(given)
                continue
            values = [np.ravel((i.bx, i.by, i.bz)[axis]) for i in self._items]
            bounds = _finite_bounds(*values) if values else None
            if bounds is None:
                box.append((0.0, 1.0))
                continue
            lo, hi = bounds
            if lo == hi:
                lo, hi = lo - 0.5, hi + 0.5
            elif axis == 2 or not all(i.kind == "surface" for i in self._items):
                lo, hi = lo - MARGIN * (hi - lo), hi + MARGIN * (hi - lo)
            box.append((lo, hi))
        return box

    def _prepare(self, scale_id, cell):
        cx, cy, cw, ch = cell
        _core.text_size(TEXT_SIZE)
        top = PAD + (TITLE_SIZE * 1.8 if self._title else 0)
        right = PAD + sum(_colorbar_room(item, label) for item, label in self._colorbars)
        rect = (cx + PAD, cy + top, max(16.0, cw - PAD - right), max(16.0, ch - top - PAD))
        (x0, x1), (y0, y1), (z0, z1) = self._box()
        _core.def_scale_3D_fix(scale_id, x0, x1, y0, y1, z0, z1, *rect)
        bars = []
        x = rect[0] + rect[2] + COLORBAR_GAP
        bar_height = rect[3] * 0.7
        for item, label in self._colorbars:
            bars.append((x, rect[1] + (rect[3] - bar_height) / 2, COLORBAR_WIDTH, bar_height))
            x += _colorbar_room(item, label)
        return rect, bars

    def _bar_beside(self, item):
        # The library places its own bar beside 2D plots only.
        return False

    def _draw(self, scale_id, view, navigate):
        _core.sel_scale(scale_id)
        if navigate:
            _core.navigate_3D(scale_id)
        for item in self._items:
            if item.kind == "surface":
                x0, x1, y0, y1 = item.extent
                _core.area_color(1, 1, 1, 1)
                _core.surface_3D(item.z, None, x0, y0, x1, y1, item.cmap, item.vmin, item.vmax)
            elif item.kind == "scatter3d":
                _core.marker_type(1)
                _core.marker_size(item.size)
                _core.marker_color(*item.color)
                for p in zip(item.x, item.y, item.z):
                    if all(math.isfinite(v) for v in p):
                        _core.marker_3D(*p)
            else:
                _core.line_color(*item.color)
                _core.line_width(item.width)
                _core.line_type(item.style)
                pen_down = False
                for p in zip(item.x, item.y, item.z):
                    if not all(math.isfinite(v) for v in p):
                        pen_down = False
                    elif pen_down:
                        _core.plot_3D(*p)
                    else:
                        _core.move_3D(*p)
                        pen_down = True
        _core.line_color(0, 0, 0, 1)
        _core.line_width(FRAME_WIDTH)
        _core.line_type(0)
        _core.text_color(0, 0, 0, 1)
        _core.text_size(TEXT_SIZE)
        _core.text_angle(0)
        _core.axes_3D(self._xlabel, self._ylabel, self._zlabel)
        if self._title:
            _core.text_size(TITLE_SIZE)
            _core.title(self._title)


class Figure3D(Figure):
    """A figure whose axes are 3D (Axes3D)."""

    def _make_axes(self, row, col):
        return Axes3D(self, row, col)


def figure_3d(width=800, height=600, rows=1, cols=1, title=None, headless=None):
    """A new figure of 3D axes (surface, scatter, lines; orbit navigation
    when shown)."""
    return Figure3D(width, height, rows, cols, title, headless)
