#!/bin/sh
# Runs a Python command for the test suite: the built module on the path
# (PYTHONPATH), a private HOME whose Library/Fonts holds the default font
# (as the C++ tests make one), and the display of the caller. No bytecode is
# written into the source tree.
# Usage: run_python.sh MODULE_DIR FONT PYTHON [ARGS...]
set -u
module_dir=$1
font=$2
shift 2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/Library/Fonts"
ln -s "$font" "$home/Library/Fonts/NotoSansCJKjp-Regular.otf"
HOME=$home PYTHONDONTWRITEBYTECODE=1 PYTHONPATH="$module_dir${PYTHONPATH:+:$PYTHONPATH}" "$@"
