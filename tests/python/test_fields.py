"""Contours, filled bands, arrows and streamlines from Python: fields of
shape (ny, nx) with sample (i, j) at the centre of its cell, worked
positions read back with frame_pixels (scale 0: data = window units, y
upwards)."""
import numpy as np
import pytest

import sketra
from conftest import HEIGHT, WHITE, WIDTH, at, count, near, present, rgba

BLUE = rgba(0, 0, 1)


def ramp(nx=5, ny=4):
    """values[j, i] = i: a ramp along x."""
    return np.tile(np.arange(nx, dtype=np.float32), (ny, 1))


def test_contour_segments_of_a_ramp_lie_on_the_worked_line():
    # Over (0, 0)-(10, 8) the samples of column i sit at x = 1 + 2 i; the
    # level 1.5 lies halfway between columns 1 and 2: x = 4, from the first
    # row's centre (y = 1) to the last's (y = 7), one segment per cell row.
    segments = sketra.contour_segments(ramp(), 0, 0, 10, 8, 1.5)
    assert segments.shape == (3, 4)
    assert np.allclose(segments[:, [0, 2]], 4.0)
    ys = np.sort(np.concatenate([segments[:, 1], segments[:, 3]]))
    assert np.allclose(ys, [1, 3, 3, 5, 5, 7])


def test_contour_lines_show_at_the_level(frame):
    sketra.line_color(0, 0, 1, 1)
    sketra.line_width(3)
    # Ramp over the window: column i's centre at x = 40 + 80 i; level 2 at
    # x = 200, from y = 37.5 to 262.5.
    sketra.contour_2D(ramp(), 0, 0, WIDTH, HEIGHT, np.array([2.0]))
    pixels = present()
    assert near(at(pixels, 200, 150), BLUE)
    assert near(at(pixels, 230, 150), WHITE)


def test_filled_bands_leave_no_pixel_of_the_hull_uncovered(frame):
    sketra.scr_color(1, 0, 1)
    sketra.cls()
    sketra.contour_filled_2D(ramp(), 0, 0, WIDTH, HEIGHT, np.array([0.0, 1.0, 2.0, 3.0, 4.0]),
                             map=sketra.VIRIDIS)
    pixels = present()
    # The sample centres' hull: x 40 .. 360, y 37.5 .. 262.5.
    inside = pixels[HEIGHT - 260:HEIGHT - 40, 45:355]
    assert count(inside, rgba(1, 0, 1)) == 0


def test_arrows_and_streamlines_draw_over_the_field(frame):
    sketra.line_color(0, 0, 1, 1)
    sketra.line_width(3)
    u = np.ones((3, 3), dtype=np.float32)
    v = np.zeros((3, 3), dtype=np.float32)
    # Arrows along +x from each sample centre (x = 66.7, 200, 333.3), 50
    # units long.
    sketra.vectors_2D(u, v, 0, 0, WIDTH, HEIGHT, 50.0)
    pixels = present()
    assert near(at(pixels, 225, 150), BLUE)
    assert near(at(pixels, 200, 120), WHITE)
    sketra.cls()
    sketra.streamlines_2D(u, v, 0, 0, WIDTH, HEIGHT, 60.0)
    assert count(present(), BLUE, tolerance=60) > 100


@pytest.mark.parametrize("call", [
    lambda: sketra.contour_2D(np.zeros(5, dtype=np.float32), 0, 0, 1, 1, np.array([0.5])),
    lambda: sketra.contour_2D(np.zeros((1, 5), dtype=np.float32), 0, 0, 1, 1, np.array([0.5])),
    lambda: sketra.vectors_2D(np.zeros((3, 3)), np.zeros((3, 4)), 0, 0, 1, 1, 1.0),
    lambda: sketra.streamlines_2D(np.zeros((3, 3)), np.zeros((4, 3)), 0, 0, 1, 1, 0.1),
    lambda: sketra.contour_segments(np.zeros((2, 2, 2)), 0, 0, 1, 1, 0.5),
])
def test_fields_of_the_wrong_shape_raise_before_drawing(frame, call):
    with pytest.raises(ValueError):
        call()
    assert count(present(), WHITE) == WIDTH * HEIGHT
