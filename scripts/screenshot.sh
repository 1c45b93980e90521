#!/usr/bin/env bash
# Takes docs/screenshot-main.png: the editor opened on a scratch copy of the sample game
# directory in demo/, on a virtual X display of its own, cropped to the window. Builds the
# default preset first and installs missing packages.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

ensure_packages "${BUILD_PACKAGES[@]}" xvfb imagemagick xdotool
build_preset default

EDITOR_BIN="$ROOT/build/default/app/zorvia-utilities"
SHOTS="$ROOT/docs"
mkdir -p "$SHOTS"

game="$(mktemp -d "${TMPDIR:-/tmp}/zorvia-shot.XXXXXX")"
cp "$ROOT"/demo/magic.dat "$ROOT"/demo/skills.dat "$ROOT"/demo/zorvia.ini "$game"/
export XDG_RUNTIME_DIR="$game/.runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# A display number nobody uses.
display=90
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
  display=$((display + 1))
done
export DISPLAY=":${display}"

xvfb_pid=""
editor_pid=""
cleanup() {
  if [ -n "$editor_pid" ]; then kill "$editor_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$game"
}
trap cleanup EXIT

Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X${display}" ] && break
  sleep 0.1
done

# Waits for a visible window titled exactly $1 and prints its id.
wait_for_window() {
  { timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" || true; } | head -n 1
}

# Saves the window $1 as the PNG $2, cut out of the whole screen at the window's place.
capture_window() {
  # shellcheck disable=SC2034  # all six are set by the eval below
  local X Y WIDTH HEIGHT SCREEN WINDOW
  sleep 1  # let the window finish painting
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
  echo "Wrote $2 (${WIDTH}x${HEIGHT})"
}

(cd "$game" && QT_QPA_PLATFORM=xcb exec "$EDITOR_BIN") &
editor_pid=$!
main_window="$(wait_for_window "Zorvia Utilities")"
if [ -z "$main_window" ]; then
  echo "The editor's window did not appear." >&2
  exit 1
fi
capture_window "$main_window" "$SHOTS/screenshot-main.png"

# About dialog: open it from the main window's "About" command here and capture it with
# wait_for_window and capture_window into "$SHOTS/screenshot-about.png".
