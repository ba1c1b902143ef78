"""Each family of calls once, as the frame shows it: worked positions and
colours read back with frame_pixels. Scale 0 maps data (x, y) to the window
pixel column x and the row HEIGHT - 1 - y (y upwards)."""
import math

import numpy as np
import pytest

import sketra
from conftest import HEIGHT, WHITE, WIDTH, at, count, near, present, rgba

RED = rgba(1, 0, 0)
GREEN = rgba(0, 1, 0)
BLUE = rgba(0, 0, 1)
BLACK = rgba(0, 0, 0)


def test_frame_pixels_are_the_cleared_background_top_row_first(frame):
    sketra.scr_color(0.2, 0.4, 0.6)
    sketra.cls()
    before = sketra.frame_number
    pixels = present()
    assert pixels.dtype == np.uint8 and pixels.shape == (HEIGHT, WIDTH, 4)
    assert count(pixels, rgba(0.2, 0.4, 0.6)) == WIDTH * HEIGHT
    assert sketra.frame_number == before + 1


def test_a_square_marker_covers_its_size_around_its_point(frame):
    sketra.marker_color(1, 0, 0, 1)
    sketra.marker_size(20)
    sketra.marker_2D(100, 200)
    pixels = present()
    assert near(at(pixels, 100, 200), RED)
    assert near(at(pixels, 107, 207), RED)
    assert near(at(pixels, 115, 200), WHITE)
    assert near(at(pixels, 100, 185), WHITE)
    # Row 0 is the top: the marker is in the upper half of the picture.
    rows = np.nonzero(np.all(np.abs(pixels.astype(int) - RED) <= 3, axis=2))[0]
    assert rows.min() >= HEIGHT - 1 - 211 and rows.max() <= HEIGHT - 1 - 189


def test_the_module_starts_with_smoothed_edges(frame):
    # A line 1 unit wide on the boundary between two rows covers half of
    # each: both rows are half blue, none wholly.
    sketra.line_color(0, 0, 1, 1)
    sketra.move_2D(50, 150)
    sketra.plot_2D(350, 150)
    pixels = present()
    half = rgba(0.5, 0.5, 1)
    assert near(at(pixels, 200, 150), half, 4)
    assert near(at(pixels, 200, 149), half, 4)
    sketra.smooth_edges(0)
    sketra.cls()
    sketra.move_2D(50, 150)
    sketra.plot_2D(350, 150)
    pixels = present()
    assert count(pixels, BLUE) == 300


def test_marker_shapes_and_outline(frame):
    assert [sketra.MARKER_SQUARE, sketra.MARKER_DISC, sketra.MARKER_SPHERE] == [0, 1, 2]
    assert sketra.MARKER_TRIANGLE_UP == 3 and sketra.MARKER_STAR == 8
    sketra.smooth_edges(0)
    sketra.marker_type(sketra.MARKER_DIAMOND)
    sketra.marker_size(20)
    sketra.marker_color(1, 0, 0, 1)
    sketra.marker_edge(2, 0, 0, 1, 1)
    sketra.marker_2D(100, 200)
    pixels = present()
    assert near(at(pixels, 100, 200), RED)
    assert near(at(pixels, 100, 209), BLUE)  # the outline across the top corner
    assert near(at(pixels, 108, 208), WHITE)  # outside a side


@pytest.mark.parametrize("x0, y0, x1, y1", [(50, 150, 350, 150), (40, 40, 240, 240)])
def test_a_polyline_passes_through_its_points(frame, x0, y0, x1, y1):
    sketra.line_color(0, 0, 1, 1)
    sketra.line_width(5)
    sketra.polyline_2D(np.array([x0, (x0 + x1) / 2, x1]), np.array([y0, (y0 + y1) / 2, y1]))
    pixels = present()
    for t in (0.25, 0.5, 0.75):
        assert near(at(pixels, x0 + t * (x1 - x0), y0 + t * (y1 - y0)), BLUE)
    assert near(at(pixels, (x0 + x1) / 2, (y0 + y1) / 2 + 20), WHITE)


def test_move_and_plot_draw_the_same_segment_as_polyline(frame):
    sketra.line_color(0, 0, 1, 1)
    sketra.line_width(5)
    sketra.move_2D(50, 100)
    sketra.plot_2D(350, 100)
    pixels = present()
    assert near(at(pixels, 200, 100), BLUE)
    assert near(at(pixels, 200, 110), WHITE)


def test_a_filled_triangle_covers_its_inside_only(frame):
    sketra.area_color(0, 1, 0, 1)
    sketra.triangle_2D(0, 1, 100, 50, 300, 50, 100, 250)
    pixels = present()
    assert near(at(pixels, 130, 80), GREEN)
    assert near(at(pixels, 250, 200), WHITE)
    assert near(at(pixels, 90, 100), WHITE)


def test_a_mirrored_scale_puts_larger_y_lower(frame):
    # Scale 1: the window's right half, data y running downwards.
    sketra.def_scale_2D(1, 0, 1, 1, 0, WIDTH / 2, 0, WIDTH / 2, HEIGHT)
    sketra.sel_scale(1)
    sketra.marker_color(1, 0, 0, 1)
    sketra.marker_size(10)
    sketra.marker_2D(0.5, 0.25)  # window (300, 75)
    pixels = present()
    assert near(tuple(pixels[75, 300]), RED)
    assert near(tuple(pixels[HEIGHT - 75, 300]), WHITE)


def test_clipping_keeps_drawing_inside_the_scale_rectangle(frame):
    sketra.def_scale_2D(1, 0, 100, 0, 100, 100, 100, 100, 100)
    sketra.sel_scale(1)
    sketra.area_color(1, 0, 0, 1)
    sketra.triangle_2D(0, 1, -100, -100, 300, -100, -100, 300)
    pixels = present()
    assert near(tuple(pixels[150, 150]), RED)
    assert near(tuple(pixels[150, 90]), WHITE)
    assert near(tuple(pixels[210, 150]), WHITE)


def test_text_ink_lies_in_its_measured_box(frame):
    sketra.text_color(0, 0, 0, 1)
    sketra.text_size(32)
    extent = sketra.text_measure("Hello")
    assert extent.width > 40 and extent.ascent > 10
    sketra.text_standard(100, 100, "Hello")
    pixels = present()
    dark = np.all(pixels[:, :, :3] < 128, axis=2)
    rows, cols = np.nonzero(dark)
    assert len(rows) > 50
    assert cols.min() >= 100 - 2 and cols.max() <= 100 + extent.width + 2
    assert rows.min() >= 100 - extent.ascent - 2 and rows.max() <= 100 + extent.descent + 2


def test_math_text_stacks_a_fraction_narrower_than_its_source(frame):
    sketra.text_size(32)
    source = sketra.text_measure("$\\frac{a}{b}$")
    sketra.text_math(1)
    try:
        fraction = sketra.text_measure("$\\frac{a}{b}$")
    finally:
        sketra.text_math(0)
    assert fraction.width < source.width
    assert fraction.descent > sketra.text_measure("a").descent


def test_a_field_image_shows_each_cell_in_its_map_colour(frame):
    field = np.array([[0.0, 1.0], [1.0, 0.0]], dtype=np.float32)  # row 0 at y0
    sketra.image_2D(field, 0, 0, 200, 200, map=sketra.GREY, vmin=0, vmax=1)
    low = tuple(round(255 * c) for c in sketra.colormap(sketra.GREY, 0, 0, 1))
    high = tuple(round(255 * c) for c in sketra.colormap(sketra.GREY, 1, 0, 1))
    assert low != high
    pixels = present()
    assert near(at(pixels, 50, 50), low)
    assert near(at(pixels, 150, 50), high)
    assert near(at(pixels, 50, 150), high)
    assert near(at(pixels, 150, 150), low)
    assert near(at(pixels, 250, 50), WHITE)


def test_a_field_image_takes_its_colour_limits_from_its_data_by_default(frame):
    # A 0..100 ramp: 0 in the map's first entry, 100 in its last (viridis'
    # published end colours), not almost everything in the top colour.
    field = np.array([[0.0, 50.0, 100.0]], dtype=np.float32)
    sketra.image_2D(field, 0, 0, 300, 100)
    pixels = present()
    assert near(at(pixels, 50, 50), rgba(0.267004, 0.004874, 0.329415))
    assert near(at(pixels, 250, 50), rgba(0.993248, 0.906157, 0.143936))
    middle = tuple(round(255 * c) for c in sketra.colormap(sketra.VIRIDIS, 50, 0, 100))
    assert near(at(pixels, 150, 50), middle)


def test_a_colour_bar_beside_a_plot_shows_its_last_image(frame):
    sketra.def_scale_2D(6, 0, 1, 0, 1, 20, 20, 200, 260)
    sketra.sel_scale(6)
    sketra.image_2D(np.array([[0.0, 100.0]], dtype=np.float32), 0, 0, 1, 1)
    sketra.colorbar_2D(6, "u")
    pixels = present()
    # The bar 12 units right of the plot, as tall as it (window rows 20..279):
    # window row r shows entry floor(256 (280 - r - 0.5) / 260), 252 at row
    # 23 and 3 at row 276.
    def entry(k):
        return tuple(round(255 * c) for c in sketra.colormap(sketra.VIRIDIS, (k + 0.5) / 256, 0, 1))

    assert near(at(pixels, 240, HEIGHT - 1 - 23), entry(252))
    assert near(at(pixels, 240, HEIGHT - 1 - 276), entry(3))


def test_an_rgba_picture_and_a_colour_table(frame):
    picture = np.zeros((1, 2, 4), dtype=np.uint8)
    picture[0, 0] = (255, 0, 0, 255)
    picture[0, 1] = (0, 0, 255, 255)
    sketra.image_rgba_2D(picture, 0, 0, 200, 100)
    table = np.zeros((256, 4), dtype=np.float32)
    table[:, 1] = 1.0
    table[:, 3] = 1.0
    sketra.image_table_2D(np.zeros((1, 1), np.float32), 200, 100, 400, 300, table, 0, 1)
    pixels = present()
    assert near(at(pixels, 50, 50), RED)
    assert near(at(pixels, 150, 50), BLUE)
    assert near(at(pixels, 300, 200), GREEN)


def test_a_colour_bar_runs_from_vmin_at_the_bottom_to_vmax_at_the_top(frame):
    sketra.colorbar(sketra.VIRIDIS, 0, 1, 100, 50, 40, 200, "label")
    pixels = present()
    bottom = tuple(round(255 * c) for c in sketra.colormap(sketra.VIRIDIS, 0.01, 0, 1))
    top = tuple(round(255 * c) for c in sketra.colormap(sketra.VIRIDIS, 0.99, 0, 1))
    assert near(tuple(pixels[247, 120]), bottom, 6)
    assert near(tuple(pixels[53, 120]), top, 6)


def test_axes_frame_the_scale_rectangle_in_the_line_colour(frame):
    sketra.smooth_edges(0)  # whole pixels: the frame's exact columns are read
    sketra.def_scale_2D(1, 0, 10, 0, 5, 100, 50, 250, 200)
    sketra.sel_scale(1)
    sketra.line_color(1, 0, 0, 1)
    sketra.axes_2D("x", "y")
    sketra.title("title")
    pixels = present()
    red = np.all(np.abs(pixels.astype(int) - RED) <= 3, axis=2)
    # The frame's left and right edges: long red runs in columns 100 and 350.
    for x in (100, 349):
        column = red[50:250, x - 1 : x + 2].any(axis=1)
        assert column.sum() > 180, x
    assert not red[150, 200]


def test_a_legend_draws_a_framed_box_with_a_sample_in_its_corner(frame):
    sketra.line_color(0, 0, 1, 1)
    sketra.line_width(4)
    sketra.legend_line("blue")
    sketra.legend(sketra.LEGEND_TOP_RIGHT)
    pixels = present()
    blue = np.all(np.abs(pixels.astype(int) - BLUE) <= 3, axis=2)
    rows, cols = np.nonzero(blue)
    assert len(rows) > 20
    assert rows.max() < HEIGHT / 2 and cols.min() > WIDTH / 2


def draw_3D_triangle_and_read_the_centre():
    sketra.cls()
    sketra.def_scale_3D_fix(2, -1, 1, -1, 1, -1, 1, 0, 0, WIDTH, HEIGHT)
    sketra.sel_scale(2)
    sketra.area_color(1, 0, 0, 1)
    # Facing the default camera, around the middle of the window.
    sketra.triangle_3D(0, 1, -1, -1, 0, 1, -1, 0, 0, 1, 0)
    return tuple(int(c) for c in present()[HEIGHT // 2, WIDTH // 2])


def test_a_lit_3D_triangle_is_red_at_the_centre_and_darker_without_its_light(frame):
    lit = draw_3D_triangle_and_read_the_centre()
    assert lit[0] > 150 and lit[1] < 60 and lit[2] < 60, lit
    sketra.disable_light(0)
    try:
        unlit = draw_3D_triangle_and_read_the_centre()
    finally:
        sketra.init_light(0, 0, 0, 1)
    assert unlit[0] < lit[0] - 30, (lit, unlit)


def test_a_flat_surface_covers_its_square_in_its_map_colour(frame):
    sketra.def_scale_3D_fix(2, -1, 1, -1, 1, -1, 1, 0, 0, WIDTH, HEIGHT)
    sketra.sel_scale(2)
    heights = np.zeros((4, 4), dtype=np.float32)
    values = np.ones((4, 4), dtype=np.float32)
    sketra.surface_3D(heights, values, -0.5, -0.5, 0.5, 0.5, sketra.GREY, 0, 1)
    pixels = present()
    centre = tuple(int(c) for c in pixels[HEIGHT // 2, WIDTH // 2])
    assert centre != WHITE and centre[0] == centre[1] == centre[2], centre
    assert near(tuple(pixels[5, 5]), WHITE)


def test_a_log_axis_puts_each_decade_at_its_share_of_the_width(frame):
    sketra.def_scale_2D(1, 1, 1e4, 0, 1, 0, 0, WIDTH, HEIGHT)  # x from 1 to 10^4
    sketra.log_axes(1, 1, 0)
    assert sketra.log_axis(1, 0) and not sketra.log_axis(1, 1)
    sketra.sel_scale(1)
    sketra.marker_color(1, 0, 0, 1)
    sketra.marker_size(10)
    sketra.marker_2D(100, 0.5)  # decade 2 of 4: half the width
    sketra.marker_2D(10, 0.25)  # decade 1: a quarter
    pixels = present()
    assert near(at(pixels, WIDTH / 2, HEIGHT / 2), RED)
    assert near(at(pixels, WIDTH / 4, HEIGHT / 4), RED)
    assert near(at(pixels, WIDTH / 2, HEIGHT / 4), WHITE)
    sketra.log_axes(1, 0, 0)  # linear again
    sketra.def_scale_2D(1, 0, 1, 0, 1, 0, 0, WIDTH, HEIGHT)


def test_ticks_come_back_as_a_float64_array(library):
    # Oracle: R's labeling::extended(0, 1, m = 5) and (-3.7, 12.2, m = 5),
    # run once: 0 0.25 0.5 0.75 1 and -4 0 4 8 12.
    ticks = sketra.ticks(0, 1, 5)
    assert isinstance(ticks, np.ndarray) and ticks.dtype == np.float64
    assert list(ticks) == [0, 0.25, 0.5, 0.75, 1]
    assert list(sketra.ticks(-3.7, 12.2, 5)) == [-4, 0, 4, 8, 12]
    fmt = sketra.tick_format(ticks)
    assert (fmt.decimals, fmt.exponent) == (2, 0)
    assert sketra.tick_label(0.5, fmt) == "0.50"


def test_recorded_key_and_button_events_read_back_as_python_values(library):
    sketra.poll_events()
    sketra.poll_events()
    assert sketra.key_state(sketra.KEY_A) == sketra.NONE
    sketra.keyboard_func(sketra.KEY_A, sketra.DOWN)
    sketra.mouse_func(sketra.KEY_LEFT_CLICK, sketra.DOWN, 120, 45)
    assert sketra.key_state(sketra.KEY_A) == sketra.DOWN
    assert sketra.input_state(sketra.KEY_LEFT_CLICK) == (sketra.DOWN, 120, 45)
    sketra.poll_events()
    assert sketra.key_state(sketra.KEY_A) == sketra.HOLD
    sketra.keyboard_func(sketra.KEY_A, sketra.UP)
    sketra.mouse_func(sketra.KEY_LEFT_CLICK, sketra.UP, 120, 45)
    assert sketra.key_state(sketra.KEY_A) == sketra.UP
    sketra.poll_events()
    assert sketra.key_state(sketra.KEY_A) == sketra.NONE
    assert sketra.input_state(sketra.KEY_LEFT_CLICK)[0] == sketra.NONE


def test_key_and_mouse_state_are_python_values(library):
    assert sketra.key_state(sketra.KEY_ESCAPE) == sketra.NONE
    assert sketra.input_state(sketra.KEY_LEFT_CLICK)[0] == sketra.NONE
    x, y = sketra.mouse_position()
    assert isinstance(x, int) and isinstance(y, int)
    assert sketra.mouse_wheel() == 0
    assert sketra.key_code_string(sketra.KEY_ESCAPE) == "Escape"
    assert sketra.in_scale(0, 10, 10) is True
    assert sketra.window_to_data_2D(0, 100, 100) == pytest.approx((100, HEIGHT - 100))


def test_save_frame_and_save_svg_write_their_files_at_finish(frame, tmp_path):
    sketra.save_frame(str(tmp_path / "frame.png"))
    sketra.save_svg(str(tmp_path / "frame.svg"))
    sketra.cls()
    sketra.marker_color(1, 0, 0, 1)
    sketra.marker_2D(100, 100)
    present()
    assert (tmp_path / "frame.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    assert b"<svg" in (tmp_path / "frame.svg").read_bytes()
