#!/usr/bin/env bash
# Takes docs/screenshot-main.png and docs/screenshot-about.png: the editor opened on a scratch copy of the sample game
# directory in demo/, on a virtual X display of its own, cropped to the window. Builds the
# default preset first and installs missing packages.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

ensure_packages "${BUILD_PACKAGES[@]}" xvfb imagemagick xdotool openbox x11-utils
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
  if [ -n "${wm_pid:-}" ]; then kill "$wm_pid" 2>/dev/null || true; fi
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

# A small window manager, so that the pictures show the title bars as a desktop would.
openbox >/dev/null 2>&1 &
wm_pid=$!
# A window mapped while the window manager is still starting may never be shown: wait until it
# has announced itself.
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# Waits for a visible window titled exactly $1 and prints its id.
wait_for_window() {
  { timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" || true; } | head -n 1
}

# Saves the window $1, with its window manager's frame, as the PNG $2, cut out of the screen.
capture_window() {
  sleep 1  # let the window finish painting
  local info x y width height left=0 right=0 top=0 bottom=0 extents
  info="$(xwininfo -id "$1")"
  x="$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")"
  y="$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")"
  width="$(sed -n 's/.*Width: *//p' <<<"$info")"
  height="$(sed -n 's/.*Height: *//p' <<<"$info")"
  # The frame's widths: left, right, top, bottom.
  extents="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')"
  if [ -n "$extents" ]; then
    IFS=, read -r left right top bottom <<<"$extents"
  fi
  width=$((width + left + right)) height=$((height + top + bottom))
  import -window root -crop "${width}x${height}+$((x - left))+$((y - top))" +repage "$2"
  echo "Wrote $2 (${width}x${height})"
}

(cd "$game" && QT_QPA_PLATFORM=xcb exec "$EDITOR_BIN") &
editor_pid=$!
main_window="$(wait_for_window "Zorvia Utilities")"
if [ -z "$main_window" ]; then
  echo "The editor's window did not appear." >&2
  exit 1
fi
capture_window "$main_window" "$SHOTS/screenshot-main.png"

# The About dialog, opened through the main window's "About" command on the menu bar, just right
# of "File".
xdotool mousemove --window "$main_window" 55 8 click 1
about_window="$(wait_for_window "About Zorvia Utilities")"
if [ -z "$about_window" ]; then
  echo "The About dialog did not appear." >&2
  exit 1
fi
capture_window "$about_window" "$SHOTS/screenshot-about.png"
