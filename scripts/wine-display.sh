#!/usr/bin/env bash
# The virtual display and Wine prefix of one test run of the `windows` preset, as a CTest
# fixture: `start BUILD` starts Xvfb on a free display and makes the prefix, noting the display
# in BUILD/wine-display for scripts/wine-run.sh; `stop BUILD` ends Wine and that Xvfb again.
set -euo pipefail
action="$1"
build="$2"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
state="$build/wine-display"

case "$action" in
  start)
    display_file="$(mktemp)"
    # setsid: the display outlives this fixture step and is stopped by the other one.
    setsid Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$display_file" \
      >/dev/null 2>&1 < /dev/null &
    echo $! >"$build/wine-display.pid"
    for _ in $(seq 100); do
      [ -s "$display_file" ] && break
      sleep 0.1
    done
    echo ":$(head -n1 "$display_file")" >"$state"
    rm -f "$display_file"
    export DISPLAY="$(cat "$state")"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      wine wineboot -i >/dev/null 2>&1 || true
    fi
    echo "Xvfb on $DISPLAY, Wine prefix $WINEPREFIX"
    ;;
  stop)
    wineserver -k 2>/dev/null || true
    if [ -f "$build/wine-display.pid" ]; then
      kill "$(cat "$build/wine-display.pid")" 2>/dev/null || true
      rm -f "$build/wine-display.pid"
    fi
    rm -f "$state"
    ;;
esac
