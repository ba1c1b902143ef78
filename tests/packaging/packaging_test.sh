#!/usr/bin/env bash
# Installs the built library into a temporary prefix and builds an example
# against the installed copy twice, as an outside project would: with CMake's
# find_package(sketra) and with pkg-config. Both programs must then start on
# the test display, show their window and end with status 0 on Escape.
#
#   packaging_test.sh BUILD_DIR EXAMPLE_SOURCE FONT
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../examples/example_driver.sh"

build_dir="$1"
example="$2"
font="$3"
work="$(mktemp -d /tmp/sketra-packaging-XXXXXX)"
prefix="$work/prefix"
trap 'example_cleanup; rm -rf "$work"' EXIT

fail() {
  example_say "FAIL: $*"
  exit 1
}

step() { printf '== %s\n' "$*"; }

step "install into $prefix"
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
header="$prefix/include/sketra.h"
library=$(find "$prefix" -name libsketra.a | head -n 1)
config=$(find "$prefix" -name sketraConfig.cmake | head -n 1)
pc=$(find "$prefix" -name sketra.pc | head -n 1)
[ -f "$header" ] || fail "no header at $header"
[ -n "$library" ] || fail "no libsketra.a installed"
[ -n "$config" ] || fail "no sketraConfig.cmake installed"
[ -n "$pc" ] || fail "no sketra.pc installed"

step "build with find_package(sketra)"
cmake -S "$here/consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DEXAMPLE_SOURCE="$example" >"$work/cmake.log" 2>&1 &&
  cmake --build "$work/cmake-build" >>"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log" >&2; fail "the CMake consumer did not build"; }
cmake_program="$work/cmake-build/consumer_example"

step "build with pkg-config --cflags --libs sketra"
export PKG_CONFIG_PATH="$(dirname "$pc")"
flags=$(pkg-config --cflags --libs sketra) || fail "pkg-config does not know sketra"
echo "pkg-config: $flags"
pc_program="$work/pkg-config-example"
# shellcheck disable=SC2086
c++ -std=c++17 -o "$pc_program" "$example" $flags >"$work/pc.log" 2>&1 ||
  { cat "$work/pc.log" >&2; fail "the pkg-config build did not link"; }

if ! example_display_ready; then
  fail "no X display to run the programs on (run the tests through ./scripts/test)"
fi
for program in "$cmake_program" "$pc_program"; do
  step "run $(basename "$program")"
  example_start "$program" "$font" || fail "$program showed no window"
  sleep 1
  kill -0 "$EXAMPLE_PID" 2>/dev/null || fail "$program ended on its own"
  status=0
  example_quit || status=$?
  [ "$status" -eq 0 ] || fail "$program: exit status $status after Escape, expected 0"
  example_cleanup
done
echo "installed package works with find_package and pkg-config"
