#!/usr/bin/env bash
# Makes docs/screenshot-windows.png: the Windows program under Wine, opened on a scratch copy of
# demo/ on a virtual X display with a window manager for the title bars. Installs what it uses.
#   screenshot-windows.sh [DPI]
# With a DPI other than 96 (192, say) the display is scaled so and the picture goes to
# build/windows/screenshot-windows-DPI.png instead. The Wine prefix is the picture's own, so that
# its scale never reaches the tests' prefix.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

dpi="${1:-96}"
ensure_packages "${BUILD_PACKAGES[@]}" g++-mingw-w64-x86-64-posix xvfb wine wine64 openbox \
  imagemagick
build_preset windows
build="$ROOT/build/windows"
export WINEPREFIX="$build/wineprefix-screenshot" WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml="
output="$ROOT/docs/screenshot-windows.png"
if [ "$dpi" != 96 ]; then
  output="$build/screenshot-windows-$dpi.png"
fi

scratch="$(mktemp -d)"
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 "$((800 * dpi / 96))x$((520 * dpi / 96))x24" -nolisten tcp \
  3>"$display_file" 2>/dev/null &
xvfb_pid=$!
cleanup() {
  wineserver -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch" "$display_file"
}
trap cleanup EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
export DISPLAY=":$(head -n1 "$display_file")"

# The display scale of the prefix, set before the program starts.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wineserver -w
openbox >/dev/null 2>&1 &

cp demo/zorvia.ini demo/magic.dat demo/skills.dat "$scratch/"
(cd "$scratch" && wine "$build/win/zorvia-utilities.exe" >/dev/null 2>&1 &)
sleep 8
import -window root "$output"
echo "wrote $output"
