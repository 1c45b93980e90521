#!/usr/bin/env bash
# Builds everything and runs every test, headless: once in a normal build and once under
# AddressSanitizer and UndefinedBehaviorSanitizer. Installs missing packages first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

ensure_packages "${BUILD_PACKAGES[@]}"
export QT_QPA_PLATFORM=offscreen

for preset in default sanitize; do
  echo "== $preset build"
  build_preset "$preset"
  echo "== $preset tests"
  ctest --preset "$preset"
done
