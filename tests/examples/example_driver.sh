# Drives one example program (or the simulator) on an X display, as a person
# would: starts it with a private HOME that holds the default font, finds its
# window, gives it a little input, takes screenshots of the window and ends it
# with Escape. Source it; used by tests/examples/smoke_test.sh and
# scripts/gallery. Needs DISPLAY, xdotool, ImageMagick and the build's
# sketra_x_window_tool (EXAMPLE_X_TOOL names it).
#
# Keys go to the window itself as events sent to it (sketra_x_window_tool),
# never through the server's keyboard: xdotool's key --window goes through
# XTEST whenever the window has the focus (without a window manager every
# new window takes it), and a program that ends on the press leaves the key
# held on the server, its release refused for the window that is gone. The
# server's auto-repeat then sends Escape to the next window with the focus
# and ends that program (another test's) with status 0. Searches and
# screenshots go through the same tool, which skips a window that goes away
# instead of failing (or, as ImageMagick's import does, waiting for a click).
# When a run ends every key still held on the server is released.
EXAMPLE_WINDOW_TIMEOUT=${EXAMPLE_WINDOW_TIMEOUT:-90}  # seconds until the window must show
EXAMPLE_EXIT_TIMEOUT=${EXAMPLE_EXIT_TIMEOUT:-15}      # seconds from Escape to the exit
EXAMPLE_SHOT_TIMEOUT=${EXAMPLE_SHOT_TIMEOUT:-30}      # seconds a screenshot may take
EXAMPLE_X_TOOL=${EXAMPLE_X_TOOL:-sketra_x_window_tool}

example_say() { printf '%s\n' "$*" >&2; }

# example_display_ready: true when DISPLAY names an X server that answers.
# A busy server may refuse a connection for a moment, so it asks a few times.
example_display_ready() {
  [ -n "${DISPLAY:-}" ] || return 1
  local i
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.5
  done
  xdpyinfo >/dev/null  # once more, to show why
}

# example_start PROGRAM FONT: starts PROGRAM with HOME set to a fresh
# directory whose Library/Fonts/NotoSansCJKjp-Regular.otf links to FONT,
# and waits for its visible window. Sets EXAMPLE_PID, EXAMPLE_HOME and
# EXAMPLE_WINDOW; returns 1 when no window shows up in time.
# NOTE: now and then a program was seen to run on without a visible window
# for the whole wait while the same program showed it within a second in
# every other run. The likely cause: ImageMagick's import, when the window
# it was to grab had gone, fell back to letting the user click a window and
# held the X server grabbed meanwhile, so that no other client could map a
# window until the import was killed. Screenshots now go through
# sketra_x_window_tool, which fails instead. Should it happen again, after
# a third of the wait the driver writes what it sees of the program (its
# state, its windows, its output) and starts it once more.
example_start() {
  local program="$1" font="$2"
  local first=$((EXAMPLE_WINDOW_TIMEOUT / 3))
  example_launch "$program" "$font"
  local status=0
  example_wait_window "$program" "$first" || status=$?
  [ $status -eq 1 ] || return $status
  example_say "$program showed no window within $first s; what it looks like:"
  example_say "  state: $(cut -d' ' -f3 "/proc/$EXAMPLE_PID/stat" 2>/dev/null)," \
    "waiting in: $(cat "/proc/$EXAMPLE_PID/wchan" 2>/dev/null)"
  example_say "  its visible windows: $("$EXAMPLE_X_TOOL" search "$EXAMPLE_PID" 2>&1 | tr '\n' ' ')"
  example_say "  its output so far:"
  cat "$EXAMPLE_LOG" >&2
  example_say "  starting it once more"
  kill -9 "$EXAMPLE_PID" 2>/dev/null
  wait "$EXAMPLE_PID" 2>/dev/null
  rm -rf "$EXAMPLE_HOME"
  example_launch "$program" "$font"
  example_wait_window "$program" $((EXAMPLE_WINDOW_TIMEOUT - first))
}

# example_launch PROGRAM FONT: starts PROGRAM in the background with a fresh
# private HOME holding FONT; sets EXAMPLE_PID, EXAMPLE_HOME and EXAMPLE_LOG.
example_launch() {
  local program="$1" font="$2"
  EXAMPLE_HOME="$(mktemp -d /tmp/sketra-example-home-XXXXXX)"
  mkdir -p "$EXAMPLE_HOME/Library/Fonts"
  ln -s "$font" "$EXAMPLE_HOME/Library/Fonts/NotoSansCJKjp-Regular.otf"
  EXAMPLE_LOG="$EXAMPLE_HOME/output.txt"
  HOME="$EXAMPLE_HOME" "$program" >"$EXAMPLE_LOG" 2>&1 &
  EXAMPLE_PID=$!
}

# example_ended: true (and sets EXAMPLE_STATUS) when the started program
# has ended.
example_ended() {
  [ "${EXAMPLE_ENDED_PID:-}" = "$EXAMPLE_PID" ] && return 0
  kill -0 "$EXAMPLE_PID" 2>/dev/null && return 1
  EXAMPLE_STATUS=0
  wait "$EXAMPLE_PID" 2>/dev/null || EXAMPLE_STATUS=$?
  EXAMPLE_ENDED_PID=$EXAMPLE_PID
  return 0
}

# example_wait_window PROGRAM SECONDS: waits for the started program's
# visible window and sets EXAMPLE_WINDOW; returns 1 when no window shows up
# in time, 2 as soon as the program ends first (its status and output said).
example_wait_window() {
  local program="$1" timeout="$2"
  EXAMPLE_WINDOW=""
  local deadline=$((SECONDS + timeout))
  while [ $SECONDS -lt $deadline ]; do
    if example_ended; then
      example_say "$program ended with status $EXAMPLE_STATUS before its window showed; its output:"
      cat "$EXAMPLE_LOG" >&2
      return 2
    fi
    EXAMPLE_WINDOW=$("$EXAMPLE_X_TOOL" search "$EXAMPLE_PID" | head -n 1)
    [ -n "$EXAMPLE_WINDOW" ] && return 0
    sleep 0.2
  done
  example_say "$program showed no window within $timeout s"
  return 1
}

# example_click X Y BUTTON: a click at window point (X, Y). Without a window
# manager the focus follows the pointer, and SDL ignores a click that comes
# within a few milliseconds of the window getting the focus; hence the pause.
example_click() {
  xdotool mousemove --window "$EXAMPLE_WINDOW" "$1" "$2"
  sleep 0.1
  xdotool click --window "$EXAMPLE_WINDOW" "$3"
  sleep 0.2
}

example_hold_key() {  # example_hold_key KEY SECONDS
  "$EXAMPLE_X_TOOL" keydown "$EXAMPLE_WINDOW" "$1"
  sleep "$2"
  "$EXAMPLE_X_TOOL" keyup "$EXAMPLE_WINDOW" "$1"
}

# example_interact NAME: the input that makes a program's picture show what
# it is about. Programs not named here need none.
example_interact() {
  case "$1" in
    click_markers)
      local point
      for point in "150 400" "250 200" "400 300" "550 150" "680 350"; do
        example_click ${point} 1
      done
      ;;
    lit_surface) example_hold_key Left 0.3 ;;
    pointer_readout)
      # The pointer over the plot: its readout and the marker on the curve.
      xdotool mousemove --window "$EXAMPLE_WINDOW" 300 300
      sleep 0.2
      ;;
  esac
}

# example_screenshot FILE: the window's picture as a PNG. The window is
# raised first and given time to draw a frame, so that no other window on
# the display covers it. Fails (at once, or after EXAMPLE_SHOT_TIMEOUT) when
# the program has ended or its window is gone.
example_screenshot() {
  local file="$1" picture
  example_ended && { example_say "the program ended (status $EXAMPLE_STATUS) before the screenshot"; return 1; }
  "$EXAMPLE_X_TOOL" raise "$EXAMPLE_WINDOW" || return 1
  sleep 0.3
  picture="$(mktemp /tmp/sketra-shot-XXXXXX.ppm)"
  if ! timeout "$EXAMPLE_SHOT_TIMEOUT" "$EXAMPLE_X_TOOL" grab "$EXAMPLE_WINDOW" >"$picture"; then
    rm -f "$picture"
    return 1
  fi
  convert "ppm:$picture" "png:$file"
  local status=$?
  rm -f "$picture"
  return $status
}

# example_picture_colours FILE: prints the number of colours, besides the
# most frequent one (the background), that cover at least 20 pixels each.
example_picture_colours() {
  convert "$1" -format %c histogram:info:- |
    awk '{ n = $1; sub(":", "", n); print n + 0 }' | sort -rn |
    awk 'NR > 1 && $1 >= 20 { c++ } END { print c + 0 }'
}

# example_quit: presses Escape in the window and waits for the exit;
# returns the program's exit status (124 when it did not end in time).
example_quit() {
  local deadline=$((SECONDS + EXAMPLE_EXIT_TIMEOUT)) next_press=0
  while ! example_ended && [ $SECONDS -lt $deadline ]; do
    # Pressed again every two seconds, in case a busy display lost it. The
    # program ends on the press, so the window is often gone by the time the
    # release is sent; the tool's status 1 says so and is not a failure.
    if [ $SECONDS -ge $next_press ]; then
      "$EXAMPLE_X_TOOL" key "$EXAMPLE_WINDOW" Escape || true
      next_press=$((SECONDS + 2))
    fi
    sleep 0.1
  done
  if ! example_ended; then
    example_say "the program did not end within $EXAMPLE_EXIT_TIMEOUT s of Escape"
    kill "$EXAMPLE_PID" 2>/dev/null
    wait "$EXAMPLE_PID" 2>/dev/null
    return 124
  fi
  return "$EXAMPLE_STATUS"
}

# example_cleanup: ends the program if it still runs, lets go of any key
# still held on the X server (named on standard error) and removes its HOME.
example_cleanup() {
  if [ -n "${EXAMPLE_PID:-}" ] && kill -0 "$EXAMPLE_PID" 2>/dev/null; then
    kill "$EXAMPLE_PID" 2>/dev/null
    wait "$EXAMPLE_PID" 2>/dev/null
  fi
  [ -n "${DISPLAY:-}" ] && "$EXAMPLE_X_TOOL" release-keys >&2
  [ -n "${EXAMPLE_HOME:-}" ] && rm -rf "$EXAMPLE_HOME"
  EXAMPLE_PID=""
  EXAMPLE_HOME=""
}
