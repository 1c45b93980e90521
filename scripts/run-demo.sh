#!/usr/bin/env bash
# Builds the editor and opens it on a scratch copy of the sample game directory in demo/, so the
# committed sample never changes; the copy is removed when the editor closes. Installs missing
# packages first.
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

ensure_packages "${BUILD_PACKAGES[@]}"
# Only the program, not the tests.
cmake --preset default -S "$ROOT" >/dev/null
cmake --build --preset default --parallel --target zorvia-utilities

game="$(mktemp -d "${TMPDIR:-/tmp}/zorvia-demo.XXXXXX")"
trap 'rm -rf "$game"' EXIT
cp "$ROOT"/demo/magic.dat "$ROOT"/demo/skills.dat "$ROOT"/demo/zorvia.ini "$game"/
echo "Sample game directory: $game"
"$ROOT"/build/default/app/zorvia-utilities "$game"
