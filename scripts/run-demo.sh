#!/usr/bin/env bash
# Builds the editor and opens it on a scratch copy of the sample game directory in demo/, so the
# committed sample never changes. Installs missing packages first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

ensure_packages "${BUILD_PACKAGES[@]}"
build_preset default

game="$(mktemp -d "${TMPDIR:-/tmp}/zorvia-demo.XXXXXX")"
cp "$ROOT"/demo/magic.dat "$ROOT"/demo/skills.dat "$ROOT"/demo/zorvia.ini "$game"/
echo "Sample game directory: $game"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): run this from a desktop session." >&2
  exit 1
fi
cd "$game"
exec "$ROOT"/build/default/app/zorvia-utilities
