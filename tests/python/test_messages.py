"""Library messages reach Python: warnings.warn by default, or the callback
of set_message_handler; misuse found before anything changed raises
sketra.MisuseError; the other fatal endings end the process with the
library's text and status (checked in child processes)."""
import subprocess
import sys
import textwrap
import warnings

import pytest

import sketra
from conftest import present


def test_a_misuse_line_is_a_sketra_warning(frame):
    with pytest.warns(sketra.SketraWarning) as caught:
        sketra.line_type(99)
    assert [str(w.message) for w in caught] == ["Invlid line type."]
    assert issubclass(sketra.SketraWarning, UserWarning)
    assert issubclass(sketra.SketraInfo, sketra.SketraWarning)


def test_the_callback_takes_every_message_with_its_level(frame):
    received = []
    sketra.set_message_handler(lambda level, text: received.append((level, text)))
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # nothing may go to warnings now
        sketra.line_type(99)
        sketra.def_area(200, 0, 0, 0, 1)
        sketra.ticks(0, float("nan"))
    assert received == [
        (sketra.MESSAGE_WARNING, "Invlid line type."),
        (sketra.MESSAGE_WARNING, "g_def_area: preset id 200 is outside 0..127; call ignored"),
        (sketra.MESSAGE_WARNING, "g_ticks: the range is not finite"),
    ]
    sketra.set_message_handler(None)
    with pytest.warns(sketra.SketraWarning):
        sketra.line_type(99)


def test_a_warning_turned_into_an_error_raises_after_the_call_returns(frame):
    with warnings.catch_warnings():
        warnings.simplefilter("error", sketra.SketraWarning)
        with pytest.raises(sketra.SketraWarning, match="Invlid line type."):
            sketra.line_type(99)
    # The call was completed: the library goes on drawing.
    sketra.marker_color(1, 0, 0, 1)
    sketra.marker_size(20)
    sketra.marker_2D(50, 50)
    assert tuple(present()[300 - 1 - 50, 50])[:3] == (255, 0, 0)


def test_a_failing_callback_raises_from_the_call(frame):
    def fail(level, text):
        raise KeyError(text)

    sketra.set_message_handler(fail)
    with pytest.raises(KeyError, match="Invlid line type."):
        sketra.line_type(99)


def test_a_bad_scale_id_raises_and_the_program_goes_on(frame):
    with pytest.raises(sketra.MisuseError, match="^too large id number$"):
        sketra.sel_scale(sketra.SCALE_COUNT)
    with pytest.raises(sketra.MisuseError, match="^negative id number$"):
        sketra.def_scale_2D(-1, 0, 1, 0, 1, 0, 0, 10, 10)
    with pytest.raises(sketra.MisuseError, match="x_0_f < x_1_f"):
        sketra.def_scale_3D(3, 0, 1, 0, 1, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0, 10, 10)
    with pytest.raises(sketra.MisuseError, match="^Sphere marker cannot be used in 2D$"):
        sketra.marker_type(2)
        sketra.marker_2D(10, 10)
    assert issubclass(sketra.MisuseError, RuntimeError)
    sketra.marker_type(0)
    sketra.marker_color(0, 0, 1, 1)
    sketra.marker_size(20)
    sketra.marker_2D(50, 50)
    assert tuple(present()[300 - 1 - 50, 50])[:3] == (0, 0, 255)


def run_child(code):
    """Runs `code` in a fresh Python with this one's module path and HOME."""
    return subprocess.run(
        [sys.executable, "-X", "dev", "-c", textwrap.dedent(code)],
        capture_output=True,
        text=True,
        timeout=300,
    )


def test_calls_before_init_raise_and_drawing_without_a_scale_raises():
    child = run_child(
        """
        import sketra
        try:
            sketra.cls()
        except RuntimeError as e:
            print("before init:", e)
        sketra.init("child", 200, 100, headless=True)
        try:
            sketra.marker_2D(0, 0)
        except sketra.MisuseError as e:
            print("without a scale:", e)
        """
    )
    assert child.returncode == 0, child.stderr
    assert child.stdout == (
        "before init: sketra: call sketra.init (or sketra.init_core) before this call\n"
        "without a scale: Call g_sel_scale before drawing\n"
    )


FULL_TRIANGLE_BUFFER = """
    import sketra
    {handler}
    print("python output before the end", end="")
    sketra.init_core("child", 200, 100, 0, 0, 1, 1, 1, 1, 0, 2, headless=True)
    sketra.def_scale_3D_fix(0, -1, 1, -1, 1, -1, 1, 0, 0, 200, 100)
    sketra.sel_scale(0)
    sketra.area_color(1, 0, 0, 0.5)
    for i in range(4):
        sketra.triangle_3D(0, 1, -1, -1, 0, 1, -1, 0, 0, 1, 0)
    sketra.finish()
    print("not reached")
"""
FULL_TEXT = "too many triangles for triangle buffer\ntriangle buffer can recieve less than 2"


def test_a_fatal_ending_prints_the_librarys_text_and_keeps_its_status():
    child = run_child(FULL_TRIANGLE_BUFFER.format(handler=""))
    # A full buffer is a failure: status 1, as in C.
    assert child.returncode == 1
    assert child.stdout == "python output before the end"
    assert child.stderr == FULL_TEXT + "\n"


def test_a_fatal_ending_reaches_the_callback_before_the_process_ends():
    handler = (
        "import sys; sketra.set_message_handler("
        "lambda level, text: sys.stderr.write(f'[{level}] {text}|'))"
    )
    child = run_child(FULL_TRIANGLE_BUFFER.format(handler=handler))
    assert child.returncode == 1
    assert child.stdout == "python output before the end"
    assert child.stderr == f"[{sketra.MESSAGE_FATAL}] {FULL_TEXT}|"


def test_quit_ends_the_process_with_status_0_after_pythons_own_output():
    child = run_child(
        """
        import sketra
        sketra.init("child", 200, 100, headless=True)
        print("written before quit", end="")
        sketra.quit()
        print("not reached")
        """
    )
    assert (child.returncode, child.stdout, child.stderr) == (0, "written before quit", "")


def test_triangle_buffer_sizes_the_library_cannot_index_raise_value_error():
    child = run_child(
        """
        import sketra
        for sizes in ((2**31 - 1, 0), (0, 2**30), (-1, 0)):
            try:
                sketra.init_core("child", 200, 100, 0, 0, 1, 1, 1, 1, *sizes, headless=True)
            except ValueError as e:
                print(e)
        sketra.init_core("child", 200, 100, 0, 0, 1, 1, 1, 1, 2, 5,
                         headless=True)
        print("started")
        """
    )
    assert child.returncode == 0, child.stderr
    line = "sketra.init_core: the triangle buffer sizes are 0 (the default) .. 1073741823\n"
    assert child.stdout == line * 3 + "started\n"


def test_sphere_markers_in_a_scatter_raise_and_the_program_goes_on():
    child = run_child(
        """
        import numpy as np
        import sketra
        sketra.init("child", 200, 100, headless=True)
        sketra.def_scale_2D(0, 0, 10, 0, 10, 0, 0, 200, 100)
        sketra.sel_scale(0)
        x = np.linspace(0.0, 10.0, 10000)
        for name, call in [("scatter_2D", lambda n: sketra.scatter_2D(x[:n], x[:n])),
                           ("scatter_map_2D",
                            lambda n: sketra.scatter_map_2D(x[:n], x[:n], values=x[:n]))]:
            for n in (3, 10000):
                sketra.marker_type(2)
                try:
                    call(n)
                except sketra.MisuseError as e:
                    print(name, n, e)
                sketra.marker_type(0)
                call(n)
        """
    )
    assert child.returncode == 0, child.stderr
    assert child.stdout == "".join(
        f"{name} {n} Sphere marker cannot be used in 2D\n"
        for name in ("scatter_2D", "scatter_map_2D")
        for n in (3, 10000)
    )
