# Shared by the scripts in this folder: package installation, a private HOME
# holding the default font, the build, a virtual display and clean-up on
# exit. Source it; do not run it.

SKETRA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SKETRA_FONT_SOURCE=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
# Where the library looks for its default font, under HOME.
SKETRA_FONT_RELATIVE_PATH=Library/Fonts/NotoSansCJKjp-Regular.otf

# Building the library, the simulator and the examples, and running them on
# a virtual display.
SKETRA_BUILD_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libfreetype-dev libepoxy-dev libpng-dev libfontconfig-dev libharfbuzz-dev
)
SKETRA_DISPLAY_PACKAGES=(libgl1-mesa-dri libegl1 xvfb x11-utils fonts-noto-cjk)
SKETRA_PACKAGES=("${SKETRA_BUILD_PACKAGES[@]}" "${SKETRA_DISPLAY_PACKAGES[@]}")
# What the test suite adds: GoogleTest, the window tools of the example and
# simulator tests, ffmpeg for the movie tests and the examples' second font.
SKETRA_TEST_PACKAGES=(libgtest-dev xdotool imagemagick ffmpeg fonts-dejavu-core)
# The vector figure tests render SVG files and check that they are XML.
SKETRA_TEST_PACKAGES+=(librsvg2-bin libxml2-utils)
# The Python module (python/) is built with pybind11 for Debian's Python 3
# and takes NumPy arrays; its tests run under pytest.
SKETRA_BUILD_PACKAGES+=(pybind11-dev python3-dev python3-numpy)
SKETRA_TEST_PACKAGES+=(python3-pytest)
# `pip install --no-build-isolation .` into a virtual environment (setuptools
# and wheel build it, nothing is downloaded) and the notebook of examples/,
# executed by jupyter-nbconvert with the python3 kernel.
SKETRA_TEST_PACKAGES+=(python3-venv python3-pip python3-setuptools python3-wheel)
SKETRA_TEST_PACKAGES+=(jupyter-nbconvert python3-ipykernel)

say() { printf '%s\n' "$*"; }

# Installs the Debian packages that are not installed yet (through sudo when
# not root). Extra package names may be given as arguments.
sketra_install_packages() {
  sketra_install_only "${SKETRA_PACKAGES[@]}" "$@"
}

# Installs those of the named packages that are not installed yet.
sketra_install_only() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
}

# sketra_on_exit COMMAND [ARGS...]: runs the command when the script ends,
# after the ones registered before it (one EXIT trap for all of them).
SKETRA_EXIT_ACTIONS=()
sketra_on_exit() {
  SKETRA_EXIT_ACTIONS+=("$(printf '%q ' "$@")")
  trap sketra_run_exit_actions EXIT
  # A script stopped with TERM or Ctrl-C cleans up too.
  trap 'exit 143' TERM
  trap 'exit 130' INT
}
sketra_run_exit_actions() {
  local action
  for action in "${SKETRA_EXIT_ACTIONS[@]}"; do eval "$action" || true; done
}
sketra_stop_process() { kill "$1" 2>/dev/null; }

# Makes a private HOME for the programs a script starts, holding the default
# font where the library looks for it, and sets SKETRA_RUN_HOME to it. Nothing
# is written into the user's own HOME: when a font is already there, the
# private HOME links to that one, else to Debian's Noto Sans CJK. The
# directory is removed on exit.
sketra_private_home() {
  SKETRA_RUN_HOME="$(mktemp -d /tmp/sketra-home-XXXXXX)"
  sketra_on_exit rm -rf -- "$SKETRA_RUN_HOME"
  local font="$SKETRA_FONT_SOURCE"
  [ -e "${HOME:-/nonexistent}/$SKETRA_FONT_RELATIVE_PATH" ] && font="$HOME/$SKETRA_FONT_RELATIVE_PATH"
  mkdir -p "$(dirname "$SKETRA_RUN_HOME/$SKETRA_FONT_RELATIVE_PATH")"
  ln -s "$font" "$SKETRA_RUN_HOME/$SKETRA_FONT_RELATIVE_PATH"
}

# sketra_build DIR [cmake options...]: configures and builds into DIR.
sketra_build() {
  local dir="$1"; shift
  cmake -S "$SKETRA_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="${SKETRA_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

# Starts Xvfb on a free display when there is no usable display; sets
# DISPLAY and SKETRA_XVFB_PID. The display is stopped on exit.
sketra_start_display() {
  if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    # -noreset: by default the server resets when its last client leaves,
    # and a program connecting during the reset finds no display.
    Xvfb ":$n" -screen 0 2560x1600x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    SKETRA_XVFB_PID=$!
    sketra_on_exit sketra_stop_process "$SKETRA_XVFB_PID"
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 100); do
      if xdpyinfo >/dev/null 2>&1; then
        # Without a runtime directory SDL's Wayland probe prints an error line.
        if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
          XDG_RUNTIME_DIR="$(mktemp -d /tmp/sketra-runtime-XXXXXX)" && export XDG_RUNTIME_DIR
          sketra_on_exit rm -rf -- "$XDG_RUNTIME_DIR"
        fi
        return 0
      fi
      kill -0 "$SKETRA_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
  done
  say "Could not start a virtual display (Xvfb)." >&2
  return 1
}
