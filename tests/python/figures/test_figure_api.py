"""The figure as an object: sizes, several figures, saving, inline pictures,
keyword checks, threads and surfaces that cannot be made."""
import os
import shutil
import subprocess
import sys
import threading
import time

import numpy as np
import pytest

import sketra
from conftest import TAB10, count, png_size


def test_axes_are_listed_row_by_row_and_indexed_by_row_and_column():
    fig = sketra.figure(width=600, height=400, rows=2, cols=3)
    assert len(fig.axes) == 6
    assert fig[0, 0] is fig.axes[0]
    assert fig[1, 2] is fig.axes[5]
    assert fig[0, 2] is fig.axes[2]
    with pytest.raises(IndexError):
        fig[2, 0]


def test_two_figures_of_different_sizes_in_one_script():
    small = sketra.figure(width=320, height=240)
    large = sketra.figure(width=900, height=500)
    small.axes[0].plot([0, 1], [0, 1], color="tab:green", width=4)
    large.axes[0].plot([0, 1], [1, 0], color="tab:red", width=4)
    first = small.pixels()
    second = large.pixels()
    assert first.shape == (240, 320, 4)
    assert second.shape == (500, 900, 4)
    assert count(first, TAB10[2]) > 100 and count(first, TAB10[3]) == 0
    assert count(second, TAB10[3]) > 100 and count(second, TAB10[2]) == 0
    # Drawing the large one did not change the small one.
    assert np.array_equal(small.pixels(), first)


def test_savefig_writes_png_and_svg_at_the_asked_resolution(tmp_path):
    fig = sketra.figure(width=400, height=300)
    fig.axes[0].plot([0, 1], [0, 1], label="line")
    fig.axes[0].legend()
    fig.savefig(tmp_path / "plain.png")
    fig.savefig(tmp_path / "double.png", dpi=200)
    fig.savefig(str(tmp_path / "with %d percent.svg"))
    assert png_size((tmp_path / "plain.png").read_bytes()) == (400, 300)
    assert png_size((tmp_path / "double.png").read_bytes()) == (800, 600)
    svg = (tmp_path / "with %d percent.svg").read_text()
    assert "<svg" in svg and "</svg>" in svg
    assert 'width="400"' in svg or "width='400'" in svg or 'width="400px"' in svg


def test_savefig_refuses_other_formats_and_unwritable_places(tmp_path):
    fig = sketra.figure()
    with pytest.raises(ValueError, match="path"):
        fig.savefig(tmp_path / "figure.jpg")
    with pytest.raises(ValueError, match="dpi"):
        fig.savefig(tmp_path / "figure.png", dpi=-5)
    with pytest.raises(OSError):
        with pytest.warns(sketra.SketraWarning):
            fig.savefig(tmp_path / "no such folder" / "figure.png")


def test_a_figure_too_large_for_the_drawing_surface_raises():
    fig = sketra.figure(width=800, height=600)
    width, height = sketra._surface_size()
    with pytest.raises(ValueError, match="does not fit"):
        fig.savefig(os.devnull + ".png", dpi=100 * (width // 800 + 1))


def test_notebooks_get_png_bytes_and_svg_on_request():
    fig = sketra.figure(width=300, height=200)
    fig.axes[0].scatter([1, 2, 3], [3, 1, 2])
    data = fig._repr_png_()
    assert png_size(data) == (300, 200)
    assert fig._repr_svg_() is None
    fig.inline_format = "svg"
    assert "<svg" in fig._repr_svg_()
    assert fig._repr_png_() is None


@pytest.mark.parametrize("call, error, argument", [
    (lambda ax: ax.plot([1, 2, 3], [1, 2]), ValueError, "y"),
    (lambda ax: ax.plot([[1, 2]], [1, 2]), ValueError, "x"),
    (lambda ax: ax.plot(["a", "b"], [1, 2]), TypeError, "x"),
    (lambda ax: ax.plot([1, 2], [1, 2], color="blu"), ValueError, "color"),
    (lambda ax: ax.plot([1, 2], [1, 2], color=(1, 0)), ValueError, "color"),
    (lambda ax: ax.plot([1, 2], [1, 2], color=(2, 0, 0)), ValueError, "color"),
    (lambda ax: ax.plot([1, 2], [1, 2], style="-~"), ValueError, "style"),
    (lambda ax: ax.plot([1, 2], [1, 2], marker="q"), ValueError, "marker"),
    (lambda ax: ax.plot([1, 2], [1, 2], width=-1), ValueError, "width"),
    (lambda ax: ax.plot([1, 2], [1, 2], colour="red"), TypeError, "colour"),
    (lambda ax: ax.scatter([1, 2], [1, 2], cmap="rainbow"), ValueError, "cmap"),
    (lambda ax: ax.scatter([1, 2], [1, 2], s=[1, 2, 3]), ValueError, "s"),
    (lambda ax: ax.scatter([1, 2], [1, 2], vmin="low"), TypeError, "vmin"),
    (lambda ax: ax.bar([1, 2], [1, 2], width=0), ValueError, "width"),
    (lambda ax: ax.bar([1, 2], [1, 2], yerr=[1, -1]), ValueError, "yerr"),
    (lambda ax: ax.fill_between([1, 2], [1, 2], [1, 2, 3]), ValueError, "y1"),
    (lambda ax: ax.fill_between([1, 2], 0, 1, alpha=2), ValueError, "alpha"),
    (lambda ax: ax.hist([1, 2], bins="many"), ValueError, "bins"),
    (lambda ax: ax.hist([1, 2], bins=0), ValueError, "bins"),
    (lambda ax: ax.stairs([1, 2], [0, 1]), ValueError, "edges"),
    (lambda ax: ax.image([1, 2, 3]), ValueError, "values"),
    (lambda ax: ax.image(np.ones((3, 3)), extent=(0, 0, 1, 2)), ValueError, "extent"),
    (lambda ax: ax.contour(np.ones((3, 3)), levels=[]), ValueError, "levels"),
    (lambda ax: ax.quiver(np.ones((3, 3)), np.ones((3, 4))), ValueError, "v"),
    (lambda ax: ax.streamplot(np.ones((3, 3)), np.ones((3, 3)), density=0), ValueError,
     "density"),
    (lambda ax: ax.set(xscale="logarithmic"), ValueError, "xscale"),
    (lambda ax: ax.set(xlim=(1, 1)), ValueError, "xlim"),
    (lambda ax: ax.set(xlim=(0, 1), xscale="log"), ValueError, "xlim"),
    (lambda ax: ax.set(title=3), TypeError, "title"),
    (lambda ax: ax.legend(loc="middle"), ValueError, "loc"),
    (lambda ax: ax.grid("yes"), TypeError, "visible"),
    (lambda ax: ax.annotate("a", xy=3), TypeError, "xy"),
    (lambda ax: ax.axhspan(0, "1"), TypeError, "y1"),
    (lambda ax: ax.axvspan(float("nan"), 1), ValueError, "x0"),
    (lambda ax: ax.axvspan(0, 1, alpha=-0.5), ValueError, "alpha"),
    (lambda ax: ax.figure.colorbar(ax.plot([1], [1])), TypeError, "item"),
])
def test_wrong_arguments_raise_naming_the_argument_before_drawing(call, error, argument):
    fig = sketra.figure(width=200, height=150)
    ax = fig.axes[0]
    with pytest.raises(error, match=argument):
        call(ax)
    assert ax._items == [] or argument == "item"


def test_3d_axes_refuse_the_2d_calls():
    ax = sketra.figure_3d(width=300, height=200).axes[0]
    with pytest.raises(TypeError, match="3D axes"):
        ax.plot([0, 1], [0, 1])
    with pytest.raises(TypeError, match="3D axes"):
        ax.image(np.ones((2, 2)))
    assert ax._items == []


@pytest.mark.parametrize("kwargs, error", [
    ({"width": 0}, ValueError), ({"height": 1.5}, TypeError), ({"rows": 0}, ValueError),
    ({"headless": "yes"}, TypeError), ({"rows": 12, "cols": 12}, ValueError),
])
def test_wrong_figure_arguments_raise(kwargs, error):
    with pytest.raises(error):
        sketra.figure(**kwargs)


def test_calls_from_another_thread_raise_runtime_error():
    fig = sketra.figure(width=200, height=150)
    fig.axes[0].plot([0, 1], [0, 1])
    fig.pixels()                         # the library now runs on this thread
    errors = {}

    def other():
        for name, call in (("axes", lambda: fig.axes[0].plot([0, 1], [1, 0])),
                           ("figure", fig.pixels),
                           ("flat", sketra.cls),
                           ("quit", sketra.quit),
                           ("init", lambda: sketra.init("again", 100, 100))):
            try:
                call()
            except RuntimeError as error:
                errors[name] = str(error)

    worker = threading.Thread(target=other)
    worker.start()
    worker.join()
    assert set(errors) == {"axes", "figure", "flat", "quit", "init"}
    assert "thread" in errors["flat"] and "thread" in errors["axes"]
    assert len(fig.axes[0]._items) == 1
    fig.pixels()                         # and the owning thread goes on drawing


def run_python(code, env=None):
    full_env = dict(os.environ)
    full_env.update(env or {})
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          env=full_env, timeout=120)


def test_a_window_that_cannot_be_made_raises_instead_of_ending_python():
    result = run_python(
        "import sketra\n"
        "try:\n"
        "    sketra.init('big', 100000, 100000, headless=True)\n"
        "except RuntimeError as error:\n"
        "    print('raised:', error)\n"
        "print('still running')\n")
    assert result.returncode == 0, result.stderr
    assert "raised: sketra.init: the window cannot be made" in result.stdout
    assert "still running" in result.stdout


def test_without_a_display_figures_draw_off_screen_and_show_warns():
    env = {"SKETRA_HEADLESS": "", "DISPLAY": "", "WAYLAND_DISPLAY": ""}
    result = run_python(
        "import warnings, sketra\n"
        "fig = sketra.figure(width=300, height=200)\n"
        "fig.axes[0].plot([0, 1], [0, 1])\n"
        "print(fig.pixels().shape)\n"
        "with warnings.catch_warnings(record=True) as caught:\n"
        "    warnings.simplefilter('always')\n"
        "    fig.show()\n"
        "print([str(w.message) for w in caught])\n", env)
    assert result.returncode == 0, result.stderr
    assert "(200, 300, 4)" in result.stdout
    assert "no display" in result.stdout


def test_the_flat_module_stays_reachable_from_the_package():
    for name in ("init", "def_scale_2D", "lines_2D", "VIRIDIS", "LEGEND_TOP_RIGHT",
                 "MisuseError", "SketraWarning", "_last_array_address"):
        assert hasattr(sketra, name), name
    assert sketra.window_width > 0      # read from the library at each access


@pytest.mark.screen
@pytest.mark.skipif(not os.environ.get("DISPLAY") or not shutil.which("xdotool"),
                    reason="needs a display and xdotool")
def test_show_opens_a_window_of_the_figure_size_until_escape_closes_it():
    code = ("import sketra\n"
            "fig = sketra.figure(width=500, height=400)\n"
            "fig.axes[0].plot([0, 1], [0, 1])\n"
            "print('showing', flush=True)\n"
            "fig.show()\n"
            "print('closed', flush=True)\n"
            "print(fig.pixels().shape, flush=True)\n"
            "large = sketra.figure(width=1200, height=900)\n"
            "large.axes[0].plot([0, 1], [0, 1], color='tab:red', width=4)\n"
            "pixels = large.pixels()\n"
            "red = ((pixels[:, :, 0] == 214) & (pixels[:, :, 1] == 39)).sum()\n"
            "print(pixels.shape, red > 500, flush=True)\n")
    env = dict(os.environ, SKETRA_HEADLESS="")
    process = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, env=env)
    try:
        assert process.stdout.readline().strip() == "showing"
        display = dict(os.environ)
        geometry = ""
        for _ in range(50):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                    str(process.pid)], capture_output=True, text=True,
                                   env=display)
            if found.stdout.strip():
                window = found.stdout.split()[0]
                geometry = subprocess.run(["xdotool", "getwindowgeometry", window],
                                          capture_output=True, text=True).stdout
                if "500x400" in geometry:
                    break
            time.sleep(0.2)
        assert "500x400" in geometry, geometry
        # The pointer over the window gives it the keys; a first key may go
        # to the window system's focus handling, so Escape is pressed until
        # the window closes.
        subprocess.run(["xdotool", "mousemove", "250", "200"], check=True)
        for _ in range(20):
            subprocess.run(["xdotool", "key", "Escape"], check=True)
            try:
                process.wait(timeout=1)
                break
            except subprocess.TimeoutExpired:
                pass
        out, err = process.communicate(timeout=30)
    finally:
        if process.poll() is None:
            process.kill()
    assert process.returncode == 0, err
    # Closed, the window is hidden again at the size later figures need.
    assert out.split("\n")[:3] == ["closed", "(400, 500, 4)", "(900, 1200, 4) True"], out


@pytest.mark.parametrize("color, expected", [
    # CSS Color Module Level 4's named colours, as published.
    ("aliceblue", "#f0f8ff"), ("darkslategray", "#2f4f4f"), ("darkslategrey", "#2f4f4f"),
    ("lightgoldenrodyellow", "#fafad2"), ("mediumspringgreen", "#00fa9a"),
    ("papayawhip", "#ffefd5"), ("yellowgreen", "#9acd32"), ("SteelBlue", "#4682b4"),
    # The cycle's names, the tab10 values.
    ("C0", "#1f77b4"), ("C9", "#17becf"), ("tab:gray", "#7f7f7f"), ("tab:grey", "#7f7f7f"),
    ("tab:olive", "#bcbd22"),
    ("#abc", "#aabbcc"), ("k", "#000000"),
])
def test_colour_names_give_their_published_values(color, expected):
    rgb = tuple(int(expected[i:i + 2], 16) / 255 for i in (1, 3, 5))
    assert sketra.to_rgba(color) == pytest.approx(rgb + (1.0,))


def test_colours_with_alpha_and_none():
    assert sketra.to_rgba("#ff000080") == pytest.approx((1, 0, 0, 128 / 255))
    assert sketra.to_rgba((0, 0.5, 1, 0.25)) == (0.0, 0.5, 1.0, 0.25)
    assert sketra.to_rgba("red", alpha=0.5) == (1.0, 0.0, 0.0, 0.5)
    assert sketra.to_rgba("none")[3] == 0.0
    for bad in ("#12345", "#ggg", "c10", "1.5", "tab:violet"):
        with pytest.raises(ValueError, match="color"):
            sketra.to_rgba(bad)
    with pytest.raises(TypeError, match="color"):
        sketra.to_rgba(5)
