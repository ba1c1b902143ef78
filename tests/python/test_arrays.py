"""Array arguments: shapes and types checked before anything is drawn,
contiguous arrays of the right type read in place, no references kept."""
import sys

import numpy as np
import pytest

import sketra
from conftest import HEIGHT, WHITE, WIDTH, count, present


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda: sketra.polyline_2D(np.zeros(3), np.zeros(4)), ValueError),
        (lambda: sketra.polyline_2D(np.zeros((2, 2)), np.zeros((2, 2))), ValueError),
        (lambda: sketra.image_2D(np.ones(4, np.float32), 0, 0, 100, 100), ValueError),
        (lambda: sketra.image_2D(np.ones((2, 2, 2), np.float32), 0, 0, 100, 100), ValueError),
        (lambda: sketra.image_2D(np.ones((0, 3), np.float32), 0, 0, 100, 100), ValueError),
        (lambda: sketra.image_table_2D(np.ones((2, 2)), 0, 0, 1, 1, np.ones((255, 4)), 0, 1),
         ValueError),
        (lambda: sketra.image_rgba_2D(np.ones((2, 2, 3), np.uint8), 0, 0, 100, 100), ValueError),
        (lambda: sketra.surface_3D(np.ones((3, 3)), np.ones((3, 4)), 0, 0, 1, 1), ValueError),
        (lambda: sketra.surface_3D(np.ones((1, 3)), None, 0, 0, 1, 1), ValueError),
        (lambda: sketra.tick_format(np.ones((2, 2))), ValueError),
        (lambda: sketra.polyline_2D(np.array(["a", "b"]), np.zeros(2)), (TypeError, ValueError)),
        (lambda: sketra.image_2D(np.array([["x"]]), 0, 0, 1, 1), (TypeError, ValueError)),
        (lambda: sketra.polyline_2D("not an array", np.zeros(2)), (TypeError, ValueError)),
    ],
)
def test_wrong_shapes_and_types_raise_before_anything_is_drawn(frame, call, error):
    sketra.line_color(1, 0, 0, 1)
    sketra.line_width(5)
    sketra.polyline_2D  # noqa: B018 (the call below must fail, not this name)
    with pytest.raises(error):
        call()
    pixels = present()
    assert count(pixels, WHITE) == WIDTH * HEIGHT


def test_contiguous_arrays_of_the_right_type_are_read_in_place(frame):
    x = np.linspace(0, WIDTH, 100)
    y = np.linspace(0, HEIGHT, 100)
    sketra.polyline_2D(x, y)
    assert sketra._last_array_address() == y.ctypes.data
    field = np.zeros((8, 8), dtype=np.float32)
    sketra.image_2D(field, 0, 0, 10, 10)
    assert sketra._last_array_address() == field.ctypes.data
    # Another type or a strided view is converted first: another address.
    field64 = np.zeros((8, 8))
    sketra.image_2D(field64, 0, 0, 10, 10)
    assert sketra._last_array_address() != field64.ctypes.data
    strided = np.linspace(0, 1, 200)[::2]
    sketra.polyline_2D(strided, strided)
    assert sketra._last_array_address() != strided.ctypes.data


def test_an_array_changed_after_one_call_is_read_anew_by_the_next(frame):
    field = np.zeros((1, 1), dtype=np.float32)
    sketra.image_2D(field, 0, 0, WIDTH, HEIGHT, map=sketra.GREY, vmin=0, vmax=1)
    black = tuple(present()[10, 10])
    field[0, 0] = 1.0
    sketra.cls()
    sketra.image_2D(field, 0, 0, WIDTH, HEIGHT, map=sketra.GREY, vmin=0, vmax=1)
    white = tuple(present()[10, 10])
    assert black[:3] == (0, 0, 0) and white[:3] == (255, 255, 255)


def test_calls_leave_the_reference_counts_of_their_arrays_as_they_were(frame):
    x = np.linspace(0, 10, 50)
    y = np.linspace(0, 10, 50)
    field = np.zeros((4, 5), dtype=np.float32)
    heights = np.zeros((3, 3), dtype=np.float32)
    ticks = np.array([0.0, 0.5, 1.0])
    before = [sys.getrefcount(a) for a in (x, y, field, heights, ticks)]
    for _ in range(10):
        sketra.polyline_2D(x, y)
        sketra.image_2D(field, 0, 0, 1, 1)
        sketra.tick_format(ticks)
        with pytest.raises(ValueError):
            sketra.polyline_2D(x, y[:-1])
    sketra.def_scale_3D_fix(2, -1, 1, -1, 1, -1, 1, 0, 0, WIDTH, HEIGHT)
    sketra.sel_scale(2)
    sketra.surface_3D(heights, heights, -1, -1, 1, 1)
    after = [sys.getrefcount(a) for a in (x, y, field, heights, ticks)]
    assert after == before
    present()
