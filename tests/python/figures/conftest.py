"""Shared helpers of the figure layer's tests.

These tests run in their own process (the figure layer starts the library
with a hidden drawing surface of its own, which the flat module's tests must
not share) and without a display: SKETRA_HEADLESS makes headless=None draw
off-screen.
"""
import os

os.environ["SKETRA_HEADLESS"] = "1"

import numpy as np  # noqa: E402
import pytest  # noqa: E402

import sketra  # noqa: E402

WHITE = (255, 255, 255, 255)

# The tab10 colours as published (the widely used ten-colour cycle), 0..255.
TAB10 = [(31, 119, 180), (255, 127, 14), (44, 160, 44), (214, 39, 40), (148, 103, 189),
         (140, 86, 75), (227, 119, 194), (127, 127, 127), (188, 189, 34), (23, 190, 207)]


def mask(pixels, rgb, tolerance=3):
    diff = np.abs(pixels[:, :, :3].astype(int) - np.array(rgb)[None, None, :])
    return np.all(diff <= tolerance, axis=2)


def count(pixels, rgb, tolerance=3):
    """How many pixels have colour rgb (within tolerance)."""
    return int(np.count_nonzero(mask(pixels, rgb, tolerance)))


def rows_of(pixels, rgb, column, tolerance=3):
    """The rows of `column` showing rgb."""
    return np.nonzero(mask(pixels, rgb, tolerance)[:, column])[0]


def png_size(data):
    """(width, height) from a PNG's header."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", data[:8]
    return int.from_bytes(data[16:20], "big"), int.from_bytes(data[20:24], "big")


def plot_rect(fig, index=0):
    """The plot rectangle of axes `index` as last drawn: (x, y, w, h), y down."""
    return fig._views[index][0].rect


def pytest_configure(config):
    config.addinivalue_line(
        "markers", "screen: uses the display's screen and pointer (CTest runs it alone)")


@pytest.fixture
def fig():
    return sketra.figure(width=400, height=300)
