# Shared by the scripts in this folder: package installation, the default
# font, the build and a virtual display. Source it; do not run it.

SKETRA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SKETRA_FONT_SOURCE=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
SKETRA_FONT_LINK_DIR="$HOME/Library/Fonts"
SKETRA_FONT_LINK="$SKETRA_FONT_LINK_DIR/NotoSansCJKjp-Regular.otf"

SKETRA_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libfreetype-dev libepoxy-dev libgl1-mesa-dri
  libgtest-dev libbenchmark-dev
  xvfb xdotool x11-utils imagemagick fonts-noto-cjk fonts-dejavu-core
  libpng-dev ffmpeg libegl1
  librsvg2-bin libxml2-utils
)

say() { printf '%s\n' "$*"; }

# Installs the Debian packages that are not installed yet (through sudo when
# not root). Extra package names may be given as arguments.
sketra_install_packages() {
  local missing=() pkg
  for pkg in "${SKETRA_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
}

# Links the default font where the library looks for it, unless something
# is there already (a file there is never overwritten).
sketra_ensure_font() {
  if [ -e "$SKETRA_FONT_LINK" ] || [ -L "$SKETRA_FONT_LINK" ]; then return 0; fi
  mkdir -p "$SKETRA_FONT_LINK_DIR"
  ln -s "$SKETRA_FONT_SOURCE" "$SKETRA_FONT_LINK"
  say "Linked the default font: $SKETRA_FONT_LINK -> $SKETRA_FONT_SOURCE"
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
    Xvfb ":$n" -screen 0 2560x1600x24 -nolisten tcp >/dev/null 2>&1 &
    SKETRA_XVFB_PID=$!
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 100); do
      if xdpyinfo >/dev/null 2>&1; then
        trap 'kill $SKETRA_XVFB_PID 2>/dev/null' EXIT
        # Without a runtime directory SDL's Wayland probe prints an error line.
        if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
          XDG_RUNTIME_DIR="$(mktemp -d /tmp/sketra-runtime-XXXXXX)" && export XDG_RUNTIME_DIR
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
