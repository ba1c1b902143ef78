#!/usr/bin/env bash
# Smoke test of one example program: it must open its window on the test
# display, draw a picture with several colours besides the background within
# a few frames, and end with status 0 on Escape.
#
#   smoke_test.sh PROGRAM FONT [NAME]
#
# EXAMPLE_X_TOOL names the build's sketra_x_window_tool.
set -uo pipefail
source "$(dirname "$0")/example_driver.sh"

program="$1"
font="$2"
name="${3:-$(basename "$program")}"
MIN_COLOURS=3
shot=""
# The program, its HOME and the screenshot go on every exit, also when the
# test is stopped (a CTest timeout sends TERM).
trap 'example_cleanup; [ -n "$shot" ] && rm -f "$shot"' EXIT
trap 'exit 143' TERM INT
PICTURE_TIMEOUT=${PICTURE_TIMEOUT:-30}  # seconds for a non-empty picture to appear

fail() {
  example_say "FAIL: $name: $*"
  [ -n "${EXAMPLE_LOG:-}" ] && [ -s "$EXAMPLE_LOG" ] && { example_say "its output:"; cat "$EXAMPLE_LOG" >&2; }
  example_cleanup
  exit 1
}

if ! example_display_ready; then
  example_say "FAIL: $name: no X display (run the tests through ./scripts/test, which starts one)"
  exit 1
fi

example_start "$program" "$font" || fail "no window"
example_interact "$name"

shot="$(mktemp /tmp/sketra-smoke-XXXXXX.png)"
colours=0
deadline=$((SECONDS + PICTURE_TIMEOUT))
while [ $SECONDS -lt $deadline ]; do
  example_ended && { rm -f "$shot"; fail "ended with status $EXAMPLE_STATUS before Escape"; }
  if example_screenshot "$shot"; then
    colours=$(example_picture_colours "$shot")
    [ "$colours" -ge $MIN_COLOURS ] && break
  fi
  sleep 0.5
done
rm -f "$shot"
[ "$colours" -ge $MIN_COLOURS ] ||
  fail "its picture shows $colours colours besides the background, expected at least $MIN_COLOURS"

status=0
example_quit || status=$?
[ "$status" -eq 0 ] || fail "exit status $status after Escape, expected 0"
example_cleanup
echo "$name: picture with $colours colours besides the background; exit status 0 after Escape"
