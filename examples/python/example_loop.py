"""What the Python examples share: how long they run and where they write.

An example runs until Escape or the window's close button, or for
SKETRA_EXAMPLE_FRAMES frames when that is set (the test suite sets it and
SKETRA_HEADLESS=1). Files go to SKETRA_EXAMPLE_OUTPUT, or the current
directory. With SKETRA_EXAMPLE_PICTURE=PATH as well, the last frame is
also written to PATH as a PNG file (the gallery's pictures).
"""
import os

import sketra


def frames():
    """Frame numbers 0, 1, ... for as long as the example should run."""
    limit = os.environ.get("SKETRA_EXAMPLE_FRAMES")
    picture = os.environ.get("SKETRA_EXAMPLE_PICTURE")
    n = 0
    while limit is None or n < int(limit):
        if picture and limit is not None and n == int(limit) - 1:
            sketra.save_frame(picture.replace("%", "%%"))
        yield n
        n += 1
        if sketra.key_state(sketra.KEY_ESCAPE) == sketra.DOWN:
            return


def output_path(name):
    directory = os.environ.get("SKETRA_EXAMPLE_OUTPUT", ".")
    os.makedirs(directory, exist_ok=True)
    return os.path.join(directory, name)
