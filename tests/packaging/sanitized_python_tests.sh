#!/usr/bin/env bash
# Configures the project as a user asking for AddressSanitizer through
# CMAKE_CXX_FLAGS would (nothing is built), then runs that build's Python
# tests and examples: each must be reported as skipped, with its reason,
# since no ordinary interpreter loads the sanitizer's runtime first.
#
#   sanitized_python_tests.sh SOURCE_DIR [CMAKE] [CTEST]
set -uo pipefail

source_dir="$1"
cmake_tool="${2:-cmake}"
ctest_tool="${3:-ctest}"
work="$(mktemp -d /tmp/sketra-sanitized-XXXXXX)"
trap 'rm -rf "$work"' EXIT

if ! "$cmake_tool" -S "$source_dir" -B "$work" -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer" \
      -DSKETRA_BUILD_TESTS=ON -DSKETRA_BUILD_EXAMPLES=OFF -DSKETRA_BUILD_PYTHON=ON \
      >"$work/configure.log" 2>&1; then
  cat "$work/configure.log"
  echo "FAIL: the project does not configure with sanitizer flags"
  exit 1
fi
out="$(cd "$work" && "$ctest_tool" -V -R '^(test_python|python_example_)' 2>&1)"
status=$?
failed=0
names="$(printf '%s\n' "$out" | sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*/\1/p')"
skipped="$(printf '%s\n' "$out" | sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*Skipped.*/\1/p')"
if [ -z "$names" ]; then
  echo "FAIL: the sanitized build has no Python tests"
  failed=1
fi
if [ "$status" -ne 0 ] || [ "$names" != "$skipped" ]; then
  echo "FAIL: Python tests of the sanitized build ran or failed instead of being skipped"
  failed=1
fi
if ! printf '%s\n' "$out" | grep -q "skipped: the module is built with a sanitizer"; then
  echo "FAIL: the skip gives no reason"
  failed=1
fi
if [ "$failed" -ne 0 ]; then
  printf '%s\n' "$out"
  exit 1
fi
echo "ok: $(printf '%s\n' "$names" | grep -c .) Python tests skipped with their reason"
