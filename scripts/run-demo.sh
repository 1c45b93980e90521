#!/usr/bin/env bash
# Builds the editor and opens it on a scratch copy of the sample game directory in demo/, so the
# committed sample never changes; the copy is removed when the editor closes. With no session bus
# (a bare X server, a remote display), the editor runs inside a bus of its own that ends with it.
# Installs missing packages first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

# Checked before anything is built, so that a run without a desktop stops at once.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): run this from a desktop session." >&2
  echo "Without one, ./scripts/screenshot.sh shows the editor on a virtual display and saves" >&2
  echo "pictures of it in docs/screenshot-main.png and docs/screenshot-about.png." >&2
  exit 1
fi

# Without a session bus, the toolkit's D-Bus library would start one itself (X11 autolaunch) that
# outlives the editor and records itself in ~/.dbus; dbus-run-session gives the editor a private
# bus instead and stops it when the editor exits. A desktop session's bus is used as it is.
packages=("${BUILD_PACKAGES[@]}")
private_bus=()
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] &&
  { [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -S "$XDG_RUNTIME_DIR/bus" ]; }; then
  packages+=(dbus-daemon)
  private_bus=(dbus-run-session --)
fi
ensure_packages "${packages[@]}"
# Only the program, not the tests.
cmake --preset default -S "$ROOT" >/dev/null
cmake --build --preset default --parallel --target zorvia-utilities

game="$(mktemp -d "${TMPDIR:-/tmp}/zorvia-demo.XXXXXX")"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/zorvia-session.XXXXXX")"
trap 'rm -rf "$game" "$scratch"' EXIT
cp "$ROOT"/demo/magic.dat "$ROOT"/demo/skills.dat "$ROOT"/demo/zorvia.ini "$game"/

# A session outside a desktop has no runtime folder, which the toolkit warns about: it gets one of
# its own (private, as the standard wants), removed with the rest.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  mkdir -m 700 "$scratch/runtime"
  export XDG_RUNTIME_DIR="$scratch/runtime"
fi

echo "Sample game directory: $game"
# The private bus's daemon, started as root, says on every start that it cannot raise its file
# limit, which changes nothing for one program on it: that line is left out of the error output,
# every other is shown.
status=0
{ "${private_bus[@]}" "$ROOT"/build/default/app/zorvia-utilities "$game" 2>&1 1>&3 3>&- |
  { grep --line-buffered -v 'Failed to set fd limit' || true; } >&2 3>&-; } 3>&1 || status=$?
exit "$status"
