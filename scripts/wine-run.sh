#!/usr/bin/env bash
# Runs a Windows program under Wine on a virtual display; the emulator of the `windows` preset's
# tests (CMAKE_CROSSCOMPILING_EMULATOR). The Wine prefix is private to the build folder named by
# ZORVIA_WINE_BUILD (default: the folder above the program), created on first use. The display
# is the test run's (scripts/wine-display.sh) or, outside a test run, one of its own.
#   wine-run.sh PROGRAM.exe [ARGS...]
set -euo pipefail

program="$1"
shift
build="${ZORVIA_WINE_BUILD:-$(cd "$(dirname "$program")/.." && pwd)}"
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEARCH=win64
# No Mono or Gecko installer dialogs while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
wine=wine
command -v wine >/dev/null || wine=wine64

# The display of the test run, when its fixture has started one.
if [ -s "$build/wine-display" ] && [ -S "/tmp/.X11-unix/X$(tr -d ':' <"$build/wine-display")" ]; then
  export DISPLAY="$(cat "$build/wine-display")"
  exec "$wine" "$program" "$@"
fi

# Otherwise a display of our own (one run at a time, as they would share one Wine server):
# Xvfb picks a free number and tells it on a pipe.
exec 8>"$build/wine-own-display.lock"
flock 8
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
cleanup() {
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  rm -f "$display_file"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$display_file")"

# The prefix is made once, by whichever run comes first.
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$wine" wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
  fi
) 9>"$build/wineprefix.lock"

status=0
"$wine" "$program" "$@" || status=$?
wineserver -w || true
exit "$status"
