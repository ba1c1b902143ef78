"""The plot items over arrays from Python: lengths come from the arrays,
mismatched arrays raise before anything is drawn, labels reach the legend,
and what the items draw shows at worked pixels (scale 0: data = window
units, y upwards)."""
import numpy as np
import pytest

import sketra
from conftest import WHITE, at, count, near, present, rgba

RED = rgba(1, 0, 0)
GREEN = rgba(0, 1, 0)
BLUE = rgba(0, 0, 1)


def test_lines_pass_through_their_points(frame):
    sketra.line_color(0, 0, 1, 1)
    sketra.line_width(3)
    sketra.lines_2D(np.array([50.0, 150.0, 250.0]), np.array([100.0, 200.0, 100.0]))
    pixels = present()
    for x, y in ((100, 150), (150, 200), (200, 150)):
        assert near(at(pixels, x, y), BLUE), (x, y)
    assert near(at(pixels, 150, 120), WHITE)


def test_a_million_point_line_covers_its_band_of_rows(frame):
    # y alternates 100, 200 at every sample: every column of the line is
    # drawn from 100 to 200 and nothing outside.
    n = 1_000_000
    x = np.linspace(20, 380, n)
    y = np.where(np.arange(n) % 2 == 0, 100.0, 200.0)
    sketra.smooth_edges(0)  # whole pixels: the band's rows are read exactly
    sketra.line_color(0, 0, 1, 1)
    sketra.lines_2D(x, y)
    pixels = present()
    for column in (50, 200, 350):
        assert near(at(pixels, column, 150), BLUE), column
        assert near(at(pixels, column, 210), WHITE), column
        assert near(at(pixels, column, 90), WHITE), column


def test_scatter_puts_a_marker_at_each_point(frame):
    sketra.marker_color(1, 0, 0, 1)
    sketra.marker_size(10)
    sketra.scatter_2D(np.array([60.0, 200.0]), np.array([60.0, 240.0]))
    pixels = present()
    assert near(at(pixels, 60, 60), RED) and near(at(pixels, 200, 240), RED)
    assert near(at(pixels, 130, 150), WHITE)


def test_scatter_map_colours_points_from_the_map(frame):
    sketra.marker_size(12)
    sketra.scatter_map_2D(np.array([100.0, 300.0]), np.array([150.0, 150.0]),
                          values=np.array([0.0, 1.0]), map=sketra.GREY, vmin=0, vmax=1)
    pixels = present()
    assert near(at(pixels, 100, 150), rgba(0, 0, 0))
    assert near(at(pixels, 300, 150), rgba(1, 1, 1))


def test_bars_fill_from_zero_to_their_height(frame):
    sketra.area_color(0, 1, 0, 1)
    sketra.line_color(0, 1, 0, 1)
    sketra.bars_2D(np.array([100.0, 300.0]), np.array([200.0, 50.0]), 40)
    pixels = present()
    assert near(at(pixels, 100, 190), GREEN) and near(at(pixels, 85, 10), GREEN)
    assert near(at(pixels, 100, 210), WHITE)
    assert near(at(pixels, 300, 40), GREEN) and near(at(pixels, 300, 60), WHITE)
    assert near(at(pixels, 130, 100), WHITE)


def test_fill_between_covers_the_band_only(frame):
    sketra.area_color(0, 0, 1, 1)
    x = np.array([50.0, 350.0])
    sketra.fill_between_2D(x, np.array([100.0, 100.0]), np.array([200.0, 200.0]))
    pixels = present()
    assert near(at(pixels, 200, 150), BLUE)
    assert near(at(pixels, 200, 90), WHITE) and near(at(pixels, 200, 210), WHITE)


def test_histogram_counts_agree_with_numpy():
    rng = np.random.default_rng(5)
    values = rng.normal(size=1000)
    for bins in (10, 0):
        edges, counts = sketra.histogram_counts(values, bins=bins)
        expected_counts, expected_edges = np.histogram(values, bins=bins if bins > 0 else "auto")
        assert np.allclose(edges, expected_edges, rtol=0, atol=1e-12)
        assert np.array_equal(counts, expected_counts)
    edges, counts = sketra.histogram_counts(np.array([0.5, 1.5, 1.5, 9.0]), bins=2, lo=0, hi=2)
    assert list(edges) == [0.0, 1.0, 2.0] and list(counts) == [1.0, 2.0]


def test_histograms_of_spans_no_double_holds_count_every_value():
    # These once ended the interpreter: the bin of a value came from an
    # infinite (or NaN) position. Worked: ten edges i * 1e-321; four edges
    # -1e308, -5e307, 0, 5e307, 1e308.
    edges, counts = sketra.histogram_counts(np.array([0.0, 1e-320]), 10)
    assert list(counts) == [1, 0, 0, 0, 0, 0, 0, 0, 0, 1]
    assert np.all(np.isfinite(edges)) and np.all(np.diff(edges) > 0)
    edges, counts = sketra.histogram_counts(np.array([-1e308, 1e308]), 4)
    assert list(counts) == [1, 0, 0, 1]
    assert np.all(np.isfinite(edges))


def test_more_bins_than_the_limit_are_capped_with_a_warning():
    with pytest.warns(sketra.SketraWarning, match="16777216 are used"):
        edges, counts = sketra.histogram_counts(np.array([0.0, 1.0]), 2**31 - 1)
    assert len(counts) == 2**24 and len(edges) == 2**24 + 1


def test_a_nul_inside_a_text_raises_value_error(frame):
    with pytest.raises(ValueError, match="NUL"):
        sketra.text_measure("ab\x00cd")
    with pytest.raises(ValueError, match="NUL"):
        sketra.text_standard(10, 20, "ab\x00cd")
    with pytest.raises(ValueError, match="NUL"):
        sketra.lines_2D(np.array([0.0, 1.0]), np.array([0.0, 1.0]), label="a\x00b")
    assert sketra.text_measure("abcd").width > sketra.text_measure("ab").width


def test_extreme_tick_formats_are_clamped():
    with pytest.warns(sketra.SketraWarning, match="the nearest is used"):
        label = sketra.tick_label(0.5, sketra.TICK_FORMAT(2**31 - 1, 0))
    assert label == "0.500000000000000"


def test_histogram_draws_its_bins_as_bars(frame):
    sketra.area_color(1, 0, 0, 1)
    sketra.line_color(1, 0, 0, 1)
    # Two bins over [0, 400): 3 values in the first, 1 in the second; the
    # scale's y counts 0..4 over the window height.
    sketra.def_scale_2D(0, 0, 400, 0, 4, 0, 0, 400, 300)
    sketra.sel_scale(0)
    sketra.histogram_2D(np.array([10.0, 50.0, 150.0, 300.0]), bins=2, lo=0, hi=400)
    pixels = present()
    assert near(tuple(int(c) for c in pixels[300 - 1 - 200, 100]), RED)  # 3 of 4 units high
    assert near(tuple(int(c) for c in pixels[300 - 1 - 240, 100]), WHITE)
    assert near(tuple(int(c) for c in pixels[300 - 1 - 60, 300]), RED)  # 1 of 4 units high
    assert near(tuple(int(c) for c in pixels[300 - 1 - 90, 300]), WHITE)


def test_a_label_adds_a_legend_entry(frame):
    sketra.line_color(1, 0, 0, 1)
    sketra.line_width(4)
    sketra.lines_2D(np.array([10.0, 20.0]), np.array([10.0, 10.0]), label="model")
    sketra.legend(sketra.LEGEND_TOP_RIGHT)
    pixels = present()
    # The entry's red sample lies in the top right quarter of the window.
    top_right = pixels[:150, 200:]
    assert count(top_right, RED) > 20


@pytest.mark.parametrize("call", [
    lambda: sketra.lines_2D(np.zeros(3), np.zeros(4)),
    lambda: sketra.scatter_2D(np.zeros((2, 2)), np.zeros((2, 2))),
    lambda: sketra.scatter_map_2D(np.zeros(3), np.zeros(3), values=np.zeros(2)),
    lambda: sketra.bars_2D(np.zeros(3), np.zeros(2), 1.0),
    lambda: sketra.error_bars_2D(np.zeros(3), np.zeros(3), np.zeros(3), above=np.zeros(4)),
    lambda: sketra.fill_between_2D(np.zeros(3), np.zeros(3), np.zeros(2)),
    lambda: sketra.stairs_2D(np.zeros(3), np.zeros(3)),
    lambda: sketra.stems_2D(np.zeros(2), np.zeros(3)),
])
def test_mismatched_arrays_raise_before_drawing(frame, call):
    with pytest.raises(ValueError):
        call()
    assert count(present(), WHITE) == 400 * 300


def test_a_fitted_scale_shows_its_items_data_from_the_next_frame(frame):
    # Scale 5 over the right half (no other test uses it); its range follows
    # the data drawn into it.
    sketra.def_scale_2D(5, 0, 1, 0, 1, 200, 0, 200, 300)
    sketra.fit_2D(5)
    for _ in range(2):
        sketra.cls()
        sketra.sel_scale(5)
        sketra.scatter_2D(np.array([0.3, 9.7]), np.array([1.0, -2.2]))
        sketra.lines_2D(np.array([4.0, 5.0]), np.array([3.1, 0.0]))
        sketra.finish()
    # The data's extent (0.3 .. 9.7 and -2.2 .. 3.1) and 5 % of it beyond.
    left, bottom = sketra.window_to_data_2D(5, 200, 300)
    right, top = sketra.window_to_data_2D(5, 400, 0)
    assert left == pytest.approx(-0.17, abs=1e-3) and right == pytest.approx(10.17, abs=1e-3)
    assert bottom == pytest.approx(-2.465, abs=1e-3) and top == pytest.approx(3.365, abs=1e-3)
