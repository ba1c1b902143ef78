"""Axes for real data from Python: calendar ticks, chosen ticks, reference
lines, annotations and box plots on scale 0 (data (x, y) at the window
pixel column x and the row HEIGHT - 1 - y)."""
import numpy as np
import pytest

import sketra
from conftest import WHITE, at, near, present, rgba

RED = rgba(1, 0, 0)
BLACK = rgba(0, 0, 0)


def test_time_ticks_fall_on_whole_hours():
    # 2024-03-10 14:00 UTC (calendar.timegm) and three hours on.
    t0 = 1710079200.0
    ticks = sketra.time_ticks(t0, t0 + 3 * 3600, 4)
    assert list(ticks) == [t0, t0 + 3600, t0 + 7200, t0 + 10800]


def test_reference_lines_and_a_box_plot_draw_where_their_values_say(frame):
    sketra.line_color(0, 0, 0, 1)
    sketra.line_width(2)
    sketra.area_color(1, 0, 0, 1)
    sketra.hline_2D(50)
    sketra.box_2D(np.array([100.0, 120, 140, 160, 180]), position=300, width=40)
    pixels = present()
    assert near(at(pixels, 20, 50), BLACK)
    # Quartiles 120 and 160: the box spans rows 120..160 around x 300.
    assert near(at(pixels, 290, 130), RED)
    assert near(at(pixels, 290, 170), WHITE)


def test_axis_ticks_want_one_label_per_value(frame):
    with pytest.raises(ValueError):
        sketra.axis_ticks(0, 0, np.array([1.0, 2.0]), ["one"])
    sketra.axis_ticks(0, 0, np.array([1.0, 2.0]), ["one", None])
    sketra.axis_ticks(0, 0, np.array([]))
