"""Shared fixtures of the Python module's tests.

The library starts once per test process (headless, keeping each presented
frame); every test that draws gets a cleared white frame with scale 0 over
the whole window, data units equal to window units and y upwards, and the
start-up attributes, and reads back what finish presented.
"""
import numpy as np
import pytest

import sketra

WIDTH = 400
HEIGHT = 300
WHITE = (255, 255, 255, 255)


@pytest.fixture(scope="session")
def library():
    sketra.init("sketra python test", WIDTH, HEIGHT, headless=True, keep_frames=True)
    assert (sketra.sketra_width, sketra.sketra_height) == (WIDTH, HEIGHT)
    return sketra


@pytest.fixture
def frame(library):
    sketra.set_message_handler(None)
    sketra.scr_color(1, 1, 1)
    sketra.cls()
    sketra.def_scale_2D(0, 0, WIDTH, 0, HEIGHT, 0, 0, WIDTH, HEIGHT)
    sketra.sel_scale(0)
    sketra.clipping(1)
    sketra.line_color(0, 0, 0, 1)
    sketra.line_width(1)
    sketra.line_type(0)
    sketra.marker_type(0)
    sketra.marker_size(10)
    sketra.area_color(0, 0, 0, 1)
    sketra.text_color(0, 0, 0, 1)
    sketra.text_size(24)
    sketra.text_angle(0)
    sketra.image_smooth(0)
    sketra.smooth_edges(1)  # as the module starts
    sketra.marker_edge(0, 0, 0, 0, 0)
    yield library
    sketra.set_message_handler(None)


def present():
    """Presents the frame and returns its pixels, row 0 at the top."""
    sketra.finish()
    return sketra.frame_pixels()


def at(pixels, x, y):
    """The pixel showing data point (x, y) of the fixture's scale."""
    return tuple(int(c) for c in pixels[HEIGHT - 1 - int(y), int(x)])


def near(actual, expected, tolerance=3):
    return all(abs(a - e) <= tolerance for a, e in zip(actual, expected))


def rgba(r, g, b, a=1.0):
    return tuple(int(round(255 * c)) for c in (r, g, b, a))


def count(pixels, colour, tolerance=3):
    """How many pixels have `colour` (within tolerance)."""
    diff = np.abs(pixels.astype(int) - np.array(colour)[None, None, :])
    return int(np.count_nonzero(np.all(diff <= tolerance, axis=2)))
