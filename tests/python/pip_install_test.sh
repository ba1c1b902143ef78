#!/bin/sh
# `pip install --no-build-isolation .` of a copy of the sources (the files
# git knows, or the whole tree without build folders) into a fresh virtual
# environment with the system's site packages, without any package index;
# then, from an unrelated folder and with a private HOME holding the font,
# `import sketra` comes from the environment and draws a figure.
# Usage: pip_install_test.sh SOURCE_DIR FONT PYTHON
set -eu
source_dir=$1
font=$2
python=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/src" "$scratch/elsewhere" "$scratch/home/Library/Fonts"
ln -s "$font" "$scratch/home/Library/Fonts/NotoSansCJKjp-Regular.otf"
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
    xargs -0 tar cf - --ignore-failed-read 2>/dev/null) | tar xf - -C "$scratch/src"
else
  (cd "$source_dir" && tar cf - --exclude='./build' --exclude='./build-*' .) | tar xf - -C "$scratch/src"
fi
"$python" -m venv --system-site-packages "$scratch/venv"
"$scratch/venv/bin/python" -m pip install --no-build-isolation --no-index --quiet "$scratch/src"
cd "$scratch/elsewhere"
HOME="$scratch/home" SKETRA_HEADLESS=1 "$scratch/venv/bin/python" - "$scratch/venv" <<'PYTHON'
import os
import sys

import sketra

venv = os.path.realpath(sys.argv[1])
assert os.path.realpath(sketra.__file__).startswith(venv), sketra.__file__
assert os.path.realpath(sketra._core.__file__).startswith(venv), sketra._core.__file__
fig = sketra.figure(width=320, height=240)
fig.axes[0].plot([0, 1, 2], [0, 1, 0], label="pip")
fig.axes[0].legend()
fig.savefig("installed.png")
with open("installed.png", "rb") as f:
    header = f.read(24)
assert header[:8] == b"\x89PNG\r\n\x1a\n"
assert (int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")) == (320, 240)
print("sketra installed by pip draws from", os.path.dirname(sketra.__file__))
PYTHON
