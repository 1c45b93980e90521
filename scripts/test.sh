#!/usr/bin/env bash
# Builds everything and runs every test, headless: once in a normal build and once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then cross-compiles the toolkit-free libraries
# for Windows and checks the code style. Installs missing packages first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

ensure_packages "${BUILD_PACKAGES[@]}" g++-mingw-w64-x86-64-posix
export QT_QPA_PLATFORM=offscreen

for preset in default sanitize; do
  echo "== $preset build"
  build_preset "$preset"
  echo "== $preset tests"
  ctest --preset "$preset"
done

# The tree stays clean under .clang-format and .clang-tidy.
echo "== lint"
bash "$ROOT/scripts/lint.sh"

# The toolkit-free libraries must keep building for Windows.
echo "== windows-core build (MinGW-w64)"
build_preset windows-core

# The Debian package: built, unpacked and checked against the desktop's conventions.
echo "== package"
bash "$ROOT/scripts/check-package.sh"
