"""What each drawing call of the axes puts on the picture: colours by name
and by cycle, line styles, markers, bars, bands, fields, legends, limits."""
import numpy as np
import pytest

import sketra
from conftest import TAB10, WHITE, count, mask, plot_rect, rows_of


def test_an_empty_figure_is_white_with_a_black_frame(fig):
    pixels = fig.pixels()
    assert pixels.shape == (300, 400, 4)
    x, y, w, h = plot_rect(fig)
    assert tuple(pixels[int(y + h / 2), int(x + w / 2)]) == WHITE
    assert tuple(pixels[5, 5]) == WHITE
    dark = np.all(pixels[:, :, :3] < 200, axis=2)
    assert dark[int(y) - 1:int(y) + 2, int(x + w / 2)].any()          # top edge
    assert dark[int(y + h) - 1:int(y + h) + 2, int(x + w / 2)].any()  # bottom edge
    assert dark[int(y + h / 2), int(x) - 1:int(x) + 2].any()          # left edge
    assert dark[int(y + h / 2), int(x + w) - 1:int(x + w) + 2].any()  # right edge


def test_lines_take_the_colour_cycle_in_order(fig):
    ax = fig.axes[0]
    x = np.array([0.0, 10.0])
    for level in range(10):
        ax.plot(x, np.full(2, float(level)), width=3)
    pixels = fig.pixels()
    column = int(plot_rect(fig)[0] + plot_rect(fig)[2] / 2)
    rows = []
    for rgb in TAB10:
        found = rows_of(pixels, rgb, column)
        assert found.size >= 2, "colour %s not drawn" % (rgb,)
        rows.append(found.mean())
    # Later lines lie higher (smaller rows), in cycle order.
    assert all(a > b for a, b in zip(rows, rows[1:])), rows


@pytest.mark.parametrize("color, rgb", [
    ("tab:orange", (255, 127, 14)),
    ("steelblue", (70, 130, 180)),      # CSS: #4682b4
    ("rebeccapurple", (102, 51, 153)),  # CSS: #663399
    ("#123456", (18, 52, 86)),
    ("#f0a", (255, 0, 170)),
    ((0.2, 0.4, 0.6), (51, 102, 153)),
    ("C3", (214, 39, 40)),
    ("0.5", (128, 128, 128)),
])
def test_colours_by_name_hex_and_tuple(fig, color, rgb):
    fig.axes[0].plot([0, 1], [0.5, 0.5], color=color, width=6)
    assert count(fig.pixels(), rgb, 2) > 100


@pytest.mark.parametrize("style, drawn", [("-", 1.0), ("--", 0.5), (":", 0.5), ("-.", 0.75)])
def test_line_styles_draw_their_share_of_the_line(fig, style, drawn):
    ax = fig.axes[0]
    ax.plot([0, 1], [0.5, 0.5], style=style, width=3, color="black")
    ax.set(xlim=(0, 1), ylim=(0, 1))
    pixels = fig.pixels()
    x, y, w, h = plot_rect(fig)
    row = int(round(y + h / 2))
    band = pixels[row - 1:row + 2, int(x) + 20:int(x + w) - 20, :3].min(axis=0)
    inked = np.mean(np.all(band < 128, axis=1))
    assert abs(inked - drawn) < 0.12, (style, inked)


@pytest.mark.parametrize("marker", ["o", "s", "^", "v", "D", "+", "x", "*"])
def test_every_marker_is_drawn_at_its_point(fig, marker):
    ax = fig.axes[0]
    ax.scatter([0.5], [0.5], s=30 ** 2, marker=marker, c="tab:red")
    ax.set(xlim=(0, 1), ylim=(0, 1))
    pixels = fig.pixels()
    x, y, w, h = plot_rect(fig)
    cx, cy = int(x + w / 2), int(y + h / 2)
    red = mask(pixels, TAB10[3], 40)
    assert red[cy - 1:cy + 2, cx - 1:cx + 2].any(), marker
    window = red[cy - 20:cy + 21, cx - 20:cx + 21]
    top, bottom = window[:20].sum(), window[21:].sum()
    if marker == "^":
        assert bottom > 1.3 * top
    elif marker == "v":
        assert top > 1.3 * bottom
    elif marker in ("o", "s", "D"):
        assert abs(top - bottom) <= 0.15 * (top + bottom)
    # '+' and 'x' leave the corners, or the edges' middles, of their box
    # empty and reach out along their arms; the filled shapes cover more.
    if marker == "+":
        assert not red[cy - 13:cy - 9, cx - 13:cx - 9].any()
        assert red[cy - 12, cx] and red[cy, cx + 12]
    elif marker == "x":
        assert not red[cy - 14:cy - 10, cx - 1:cx + 2].any()
        assert red[cy - 9, cx - 9] and red[cy + 9, cx + 9]
    else:
        assert window.sum() > (150 if marker == "*" else 250)


def test_scatter_values_go_through_the_colour_map_to_a_colour_bar():
    fig = sketra.figure(width=500, height=400)
    ax = fig.axes[0]
    item = ax.scatter([0.0, 1.0], [0.0, 1.0], c=[0.0, 1.0], s=400)
    fig.colorbar(item, label="value")
    pixels = fig.pixels()
    # viridis' end colours as published: #440154 and #fde725.
    assert count(pixels, (0x44, 0x01, 0x54), 6) > 100
    assert count(pixels, (0xfd, 0xe7, 0x25), 6) > 100
    # The colour bar lies right of the plot.
    x, y, w, h = plot_rect(fig)
    right = mask(pixels, (0x44, 0x01, 0x54), 6)[:, int(x + w) + 2:]
    assert right.any()


def test_bars_with_error_bars_a_band_and_a_histogram():
    fig = sketra.figure(width=600, height=300, rows=1, cols=2)
    left, right = fig.axes
    left.bar([0, 1, 2], [1, 2, 3], yerr=[0.5, 0.5, 0.5])
    left.fill_between([0, 2], [0.2, 0.2], [0.6, 0.6], alpha=0.5, color="tab:green")
    right.hist(np.arange(100) % 10, bins=10)
    pixels = fig.pixels()
    assert count(pixels, TAB10[0]) > 2000          # bars
    green_on_white = tuple(round(255 * (1 - 0.5) + c * 0.5) for c in TAB10[2])
    green_on_blue = tuple(round(b * (1 - 0.5) + c * 0.5) for c, b in zip(TAB10[2], TAB10[0]))
    assert count(pixels, green_on_white, 4) + count(pixels, green_on_blue, 4) > 200
    # Each axes has its own cycle: the histogram is blue too, in the right half.
    assert count(pixels[:, 300:], TAB10[0]) > 2000
    # Bars start at 0: the lowest blue row touches the frame's bottom.
    x, y, w, h = plot_rect(fig, 0)
    blue_rows = np.nonzero(mask(pixels, TAB10[0]).any(axis=1))[0]
    assert abs(blue_rows.max() - (y + h)) <= 3


def test_an_image_shows_each_cell_in_its_colour(fig):
    values = np.array([[0.0, 1.0], [2.0, 3.0]])
    fig.axes[0].image(values, extent=(0, 2, 0, 2), cmap="magma")
    pixels = fig.pixels()
    x, y, w, h = plot_rect(fig)
    for (i, j) in ((0, 0), (1, 0), (0, 1), (1, 1)):
        colour = sketra.colormap(sketra.MAGMA, values[j, i], 0.0, 3.0)
        expected = tuple(round(255 * c) for c in (colour.r, colour.g, colour.b))
        px = int(x + (i + 0.5) * w / 2)
        py = int(y + h - (j + 0.5) * h / 2)   # row 0 at the bottom
        assert np.abs(pixels[py, px, :3].astype(int) - expected).max() <= 2, (i, j)


def test_fields_contours_and_arrows_draw_inside_their_extent():
    fig = sketra.figure(width=700, height=600, rows=2, cols=2)
    yy, xx = np.mgrid[-2:2:40j, -2:2:40j]
    field = np.exp(-(xx ** 2 + yy ** 2))
    a, b, c, d = fig.axes
    filled = a.contourf(field, extent=(-2, 2, -2, 2))
    fig.colorbar(filled, ax=a)
    b.contour(field, extent=(-2, 2, -2, 2), labels=True, colors="black")
    c.streamplot(-yy, xx, extent=(-2, 2, -2, 2))
    d.quiver(-yy[::4, ::4], xx[::4, ::4], extent=(-2, 2, -2, 2))
    pixels = fig.pixels()
    for index in range(4):
        x, y, w, h = plot_rect(fig, index)
        inner = pixels[int(y) + 3:int(y + h) - 3, int(x) + 3:int(x + w) - 3, :3]
        assert np.count_nonzero(np.any(inner < 200, axis=2)) > 300, index


def test_log_axes_draw_a_power_law_straight(fig):
    ax = fig.axes[0]
    x = np.logspace(0, 3, 50)
    ax.plot(x, x ** 2, color="black", width=2)
    ax.set(xscale="log", yscale="log")
    pixels = fig.pixels()
    x0, y0, w, h = plot_rect(fig)
    dark = np.all(pixels[:, :, :3] < 100, axis=2)
    # On log-log axes y = x^2 is a straight line: three points on it are
    # collinear in the picture.
    samples = []
    for fraction in (0.2, 0.5, 0.8):
        column = int(x0 + fraction * w)
        rows = np.nonzero(dark[int(y0) + 3:int(y0 + h) - 3, column])[0]
        assert rows.size, fraction
        samples.append((column, rows.mean()))
    (c0, r0), (c1, r1), (c2, r2) = samples
    assert abs((r1 - r0) / (c1 - c0) - (r2 - r1) / (c2 - c1)) < 0.05


def test_a_legend_names_labelled_items_in_the_emptiest_corner(fig):
    ax = fig.axes[0]
    x = np.linspace(0, 1, 50)
    ax.plot(x, x, label="rising")          # fills the lower left and upper right
    ax.legend()
    pixels = fig.pixels()
    x0, y0, w, h = plot_rect(fig)
    # The legend's sample of the line lies in the upper left quarter.
    blue = mask(pixels, TAB10[0])
    quarter = blue[int(y0):int(y0 + h / 2), int(x0):int(x0 + w / 2)]
    line_only = sketra.figure(width=400, height=300)
    line_only.axes[0].plot(x, x)
    plain = mask(line_only.pixels(), TAB10[0])[int(y0):int(y0 + h / 2), int(x0):int(x0 + w / 2)]
    assert quarter.sum() > plain.sum() + 20


def test_hlines_vlines_annotations_stairs_stems_and_boxes_draw(fig):
    ax = fig.axes[0]
    ax.stairs([1, 3, 2], [0, 1, 2, 3])
    ax.stem([0.5, 1.5], [1, 2])
    ax.boxplot([np.arange(10.0), np.arange(5.0, 20.0)], positions=[1, 2])
    ax.axhline(2.5, color="tab:red", width=3)
    ax.axvline(2.2, color="tab:purple", style="--", width=3)
    ax.annotate("peak", xy=(1.5, 3), xytext=(0.2, 15))
    pixels = fig.pixels()
    assert count(pixels, TAB10[3]) > 200
    assert count(pixels, TAB10[4]) > 80
    assert count(pixels, TAB10[0]) > 100      # stairs
    assert count(pixels, TAB10[1]) > 30       # stems and medians


def test_set_limits_labels_and_title():
    fig = sketra.figure(width=400, height=300, title="Figure")
    ax = fig.axes[0]
    ax.plot([0, 1], [0, 1])
    ax.set(xlabel="x", ylabel="y", title="Plot", xlim=(-1, 2), ylim=(-1, 2))
    pixels = fig.pixels()
    x, y, w, h = plot_rect(fig)
    # The line from (0, 0) to (1, 1) runs through the middle third.
    blue = mask(pixels, TAB10[0])
    assert blue[int(y + h / 2), int(x + w / 2) - 3:int(x + w / 2) + 4].any()
    assert not blue[:, :int(x + w / 3) - 3].any()
    # The title and labels put ink above the plot and left of the tick labels.
    assert np.any(pixels[:int(y) - 2, :, :3] < 128)


def test_a_3d_surface_with_a_colour_bar():
    fig = sketra.figure_3d(width=500, height=400)
    ax = fig.axes[0]
    yy, xx = np.mgrid[-1:1:30j, -1:1:30j]
    item = ax.surface(xx ** 2 - yy ** 2, extent=(-1, 1, -1, 1))
    ax.set(xlabel="x", ylabel="y", zlabel="z")
    fig.colorbar(item, label="height")
    pixels = fig.pixels()
    assert np.count_nonzero(np.any(pixels[:, :, :3] < 200, axis=2)) > 20000
    assert count(pixels, (0x44, 0x01, 0x54), 6) > 50   # the bar's viridis end


def test_twice_the_dpi_draws_the_same_figure_at_twice_the_pixels(fig):
    ax = fig.axes[0]
    ax.plot([0, 1], [0.25, 0.25], color="tab:red", width=3)
    ax.plot([0.75, 0.75], [0, 1], color="tab:green", width=3)
    ax.set(xlim=(0, 1), ylim=(0, 1))
    single = fig._render(1.0)
    double = fig._render(2.0)
    assert double.shape == (600, 800, 4)
    for rgb in (TAB10[3], TAB10[2]):
        rows1, cols1 = np.nonzero(mask(single, rgb))
        rows2, cols2 = np.nonzero(mask(double, rgb))
        assert rows1.size and rows2.size
        assert abs(2 * np.median(rows1) - np.median(rows2)) <= 2, rgb
        assert abs(2 * np.median(cols1) - np.median(cols2)) <= 2, rgb
        # Lines are twice as long and wide in pixels: about four times the
        # pixels of the exact colour (edges smoothed at either size).
        assert 3.0 < rows2.size / rows1.size < 6.0, (rgb, rows1.size, rows2.size)


def test_horizontal_error_bars_and_3d_markers_and_lines():
    fig = sketra.figure(width=400, height=300)
    ax = fig.axes[0]
    ax.errorbar([1.0, 2.0], [1.0, 2.0], xerr=[0.5, 0.25], color="tab:purple")
    ax.set(xlim=(0, 3), ylim=(0, 3))
    pixels = fig.pixels()
    x, y, w, h = plot_rect(fig)
    purple = mask(pixels, TAB10[4], 30)
    # The bar at y = 1 runs from x = 0.5 to 1.5: a third of the plot's width
    # from one sixth of it.
    row = int(round(y + h - h / 3))
    columns = np.nonzero(purple[row - 1:row + 2].any(axis=0))[0]
    assert abs(columns.min() - (x + w / 6)) <= 3 and abs(columns.max() - (x + w / 2)) <= 3

    fig3 = sketra.figure_3d(width=400, height=300)
    ax3 = fig3.axes[0]
    t = np.linspace(0, 4 * np.pi, 100)
    ax3.lines(np.cos(t), np.sin(t), t, color="tab:orange", width=3)
    ax3.scatter([0.0], [0.0], [6.0], color="tab:red", size=20)
    pixels = fig3.pixels()
    assert count(pixels, TAB10[1], 10) > 150
    assert count(pixels, TAB10[3], 10) > 100


def test_the_best_legend_place_avoids_bars_bands_and_histograms():
    fig = sketra.figure(width=600, height=300, cols=2)
    left, right = fig.axes
    # Tall bars on the left half, short ones on the right: the legend goes
    # to the upper right.
    left.bar([0, 1, 2, 3], [10, 10, 1, 1], label="bars")
    left.fill_between([0, 1], [0, 0], [9, 9], alpha=0.3, label="band")
    left.legend()
    right.hist(np.concatenate([np.zeros(50), np.arange(10.0)]), bins=10, label="counts")
    right.legend()
    pixels = fig.pixels()
    for index in (0, 1):
        x, y, w, h = plot_rect(fig, index)
        # The legend's white box framed in black: dark pixels of its frame
        # and names in the upper right quarter, above the low bars.
        quarter = pixels[int(y) + 3:int(y + h / 2), int(x + w / 2):int(x + w) - 3, :3]
        assert np.count_nonzero(np.all(quarter < 100, axis=2)) > 40, index


def _bar_columns(pixels, rect):
    """The columns right of the plot where the middle row shows a colour (a
    colour bar's), as (first, last)."""
    x, y, w, h = rect
    start = int(x + w) + 3
    row = pixels[int(y + h / 2), start:, :3].astype(int)
    coloured = np.nonzero(row.max(axis=1) - row.min(axis=1) > 40)[0]
    assert coloured.size, "no colour bar right of the plot"
    return start + coloured.min(), start + coloured.max()


@pytest.mark.parametrize("draw", [
    lambda ax: ax.image(np.arange(12.0).reshape(3, 4)),
    lambda ax: ax.scatter([0.0, 1.0], [0.0, 1.0], c=[0.0, 1.0]),
    lambda ax: ax.scatter([0.0, 1.0], [0.0, 1.0], c=[0.0, 1.0], marker="^"),
    lambda ax: ax.contourf(np.arange(16.0).reshape(4, 4)),
    lambda ax: ax.contour(np.arange(16.0).reshape(4, 4)),
], ids=["image", "scatter", "scatter_triangles", "contourf", "contour"])
def test_a_colour_bar_stands_12_units_right_of_the_plot_and_16_wide(draw):
    fig = sketra.figure(width=500, height=400)
    item = draw(fig.axes[0])
    fig.colorbar(item, label="value")
    pixels = fig.pixels()
    x, y, w, h = plot_rect(fig)
    first, last = _bar_columns(pixels, (x, y, w, h))
    assert abs(first - (x + w + 12)) <= 2, (first, x + w)
    assert abs(last - (x + w + 28)) <= 2, (last, x + w)
    # Its labels fit in the figure: ink stays off the right edge.
    assert not np.any(pixels[:, -2:, :3] < 128)


def test_a_second_colour_bar_stands_right_of_the_first():
    fig = sketra.figure(width=600, height=400)
    ax = fig.axes[0]
    image = ax.image(np.arange(12.0).reshape(3, 4), cmap="magma")
    ax.scatter([0.5, 3.5], [0.5, 2.5], c=[0.0, 1.0], cmap="viridis")
    fig.colorbar(image)
    fig.colorbar(ax._items[1], label="second")
    pixels = fig.pixels()
    x, y, w, h = plot_rect(fig)
    first, _ = _bar_columns(pixels, (x, y, w, h))
    assert abs(first - (x + w + 12)) <= 2
    # magma's end (#fcfdbf) in the first bar's top, viridis' (#fde725) in the
    # second's, further right.
    top = pixels[int(y) + 2:int(y) + 6]
    magma = np.nonzero(mask(top, (0xfc, 0xfd, 0xbf), 8).any(axis=0))[0]
    viridis = np.nonzero(mask(top, (0xfd, 0xe7, 0x25), 8).any(axis=0))[0]
    viridis = viridis[viridis > x + w]
    assert magma.size and viridis.size
    assert viridis.min() > magma.max() + 12
    assert viridis.max() < fig.width - 2


def test_a_box_plot_shows_quartiles_median_whiskers_and_outliers():
    fig = sketra.figure(width=400, height=400)
    ax = fig.axes[0]
    # Worked quartiles of 1..9 and 30 (linear between ranks): 3.25, 5.5,
    # 7.75; the whiskers reach 1 and 9, 30 is an outlier. The missing value
    # is left out.
    ax.boxplot(np.array([1, 2, 3, 4, 5, 6, 7, 8, 9, 30, np.nan]))
    ax.set(xlim=(0, 2), ylim=(0, 35))
    pixels = fig.pixels()
    x, y, w, h = plot_rect(fig)
    dark = np.all(pixels[:, :, :3] < 100, axis=2)

    def row(value):
        return int(round(y + h - value / 35 * h))

    def col(value):
        return int(round(x + value / 2 * w))

    for value in (3.25, 5.5, 7.75):     # box edges and the median, across the box
        band = dark[row(value) - 1:row(value) + 2, col(0.8):col(1.2)]
        assert band.any(axis=0).all(), value
    for value in (1.0, 9.0):            # whisker caps
        assert dark[row(value) - 1:row(value) + 2, col(0.95):col(1.05)].any(axis=0).all()
    # Inside the box between median and third quartile: the background.
    assert not dark[row(6.6), col(0.85):col(0.95)].any()
    # Nothing between the upper cap and the outlier but the outlier's marker.
    assert not dark[row(12):row(27), col(0.8):col(1.2)].any()
    assert dark[row(30) - 2:row(30) + 3, col(1.0) - 2:col(1.0) + 3].any()


@pytest.mark.parametrize("call, axis", [
    (lambda ax: ax.axhline(0.25, color="tab:red", width=3), 0),
    (lambda ax: ax.axvline(0.75, color="tab:red", width=3), 1),
])
def test_reference_lines_cross_the_whole_plot_at_their_value(fig, call, axis):
    ax = fig.axes[0]
    ax.set(xlim=(0, 1), ylim=(0, 1))
    call(ax)
    pixels = fig.pixels()
    x, y, w, h = plot_rect(fig)
    red = mask(pixels, TAB10[3])
    rows, cols = np.nonzero(red)
    if axis == 0:
        assert abs(np.median(rows) - (y + 0.75 * h)) <= 1.5
        assert cols.min() <= x + 2 and cols.max() >= x + w - 3
    else:
        assert abs(np.median(cols) - (x + 0.75 * w)) <= 1.5
        assert rows.min() <= y + 2 and rows.max() >= y + h - 3


@pytest.mark.parametrize("call, axis", [
    (lambda ax: ax.axhspan(0.25, 0.5, color="tab:green"), 0),
    (lambda ax: ax.axvspan(0.5, 0.75, color="tab:green"), 1),
])
def test_spans_fill_the_band_between_their_values_across_the_plot(fig, call, axis):
    ax = fig.axes[0]
    ax.set(xlim=(0, 1), ylim=(0, 1))
    call(ax)
    pixels = fig.pixels()
    x, y, w, h = plot_rect(fig)
    rows, cols = np.nonzero(mask(pixels, TAB10[2]))
    # Pixels of the exact colour: the band less its smoothed edge pixels, on
    # a plot whose rectangle lies on whole pixels.
    if axis == 0:   # y 0.25..0.5: from three quarters down to half way down
        assert abs(rows.min() - (y + 0.5 * h)) <= 2.5 and abs(rows.max() - (y + 0.75 * h)) <= 2.5
        assert cols.min() <= x + 2 and cols.max() >= x + w - 3
    else:
        assert abs(cols.min() - (x + 0.5 * w)) <= 2.5 and abs(cols.max() - (x + 0.75 * w)) <= 2.5
        assert rows.min() <= y + 2 and rows.max() >= y + h - 3
    assert rows.size > 0.2 * w * h


def test_an_annotation_without_text_place_is_centred_on_its_point(fig):
    ax = fig.axes[0]
    ax.set(xlim=(0, 1), ylim=(0, 1))
    ax.annotate("WWW", xy=(0.5, 0.5))
    pixels = fig.pixels()
    x, y, w, h = plot_rect(fig)
    inner = pixels[int(y) + 3:int(y + h) - 3, int(x) + 3:int(x + w) - 3, :3]
    rows, cols = np.nonzero(np.all(inner < 100, axis=2))
    assert rows.size > 30
    assert abs((cols.min() + cols.max()) / 2 + int(x) + 3 - (x + w / 2)) <= 3
    assert abs((rows.min() + rows.max()) / 2 + int(y) + 3 - (y + h / 2)) <= 4


def test_an_annotation_arrow_ends_at_its_point(fig):
    ax = fig.axes[0]
    ax.set(xlim=(0, 1), ylim=(0, 1))
    ax.annotate("note", xy=(0.8, 0.2), xytext=(0.3, 0.7))
    pixels = fig.pixels()
    x, y, w, h = plot_rect(fig)
    dark = np.all(pixels[:, :, :3] < 100, axis=2)
    tip_x, tip_y = x + 0.8 * w, y + 0.8 * h
    near = dark[int(tip_y) - 4:int(tip_y) + 5, int(tip_x) - 4:int(tip_x) + 5]
    assert near.any()
    # Past the tip, along the arrow's way, nothing is drawn.
    beyond = dark[int(tip_y) + 8:int(tip_y) + 20, int(tip_x) + 8:int(tip_x) + 20]
    assert not beyond.any()


def test_a_redrawn_plot_is_linear_again_after_a_log_figure():
    logged = sketra.figure(width=400, height=300)
    logged.axes[0].plot([1, 1000], [1, 1000])
    logged.axes[0].set(xscale="log", yscale="log")
    logged.pixels()
    fig = sketra.figure(width=400, height=300)
    ax = fig.axes[0]
    ax.plot([0, 1], [0, 1], color="tab:red", width=3)
    ax.set(xlim=(0, 1), ylim=(0, 1))
    pixels = fig.pixels()
    x, y, w, h = plot_rect(fig)
    # On linear axes y = x passes through the plot's middle and its quarter.
    for fraction in (0.25, 0.5):
        column = int(x + fraction * w)
        rows = rows_of(pixels, TAB10[3], column)
        assert rows.size and abs(rows.mean() - (y + (1 - fraction) * h)) <= 2, fraction
