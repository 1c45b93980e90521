#!/usr/bin/env bash
# Makes docs/screenshot-windows.png: the Windows program under Wine, opened on a scratch copy of
# demo/ on a virtual X display with a window manager for the title bars. Installs what it uses.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

ensure_packages "${BUILD_PACKAGES[@]}" g++-mingw-w64-x86-64-posix xvfb wine wine64 openbox \
  imagemagick
build_preset windows
build="$ROOT/build/windows"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="

scratch="$(mktemp -d)"
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 800x520x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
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
openbox >/dev/null 2>&1 &

cp demo/zorvia.ini demo/magic.dat demo/skills.dat "$scratch/"
(cd "$scratch" && wine "$build/win/zorvia-utilities.exe" >/dev/null 2>&1 &)
sleep 8
import -window root "$ROOT/docs/screenshot-windows.png"
echo "wrote docs/screenshot-windows.png"
