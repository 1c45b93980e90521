#!/usr/bin/env bash
# Builds everything and runs every test, headless: once in a normal build and once under
# AddressSanitizer and UndefinedBehaviorSanitizer; then cross-compiles the toolkit-free libraries
# for Windows and runs their tests under Wine, and checks the code style. Installs missing packages
# first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

# e2fsprogs, xfsprogs: the power-cut tests make ext4 and xfs disk images.
ensure_packages "${BUILD_PACKAGES[@]}" g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest xvfb \
  wine wine64 unzip qt6-gtk-platformtheme dconf-gsettings-backend dbus-daemon e2fsprogs xfsprogs
export QT_QPA_PLATFORM=offscreen

# CTest prints two lines for every test, padded with dots to the longest name: in a log of
# thousands, a failure is lost. Only what is not a start or a pass goes through (each failure's
# line, without its padding, and its output; the summary with its closing "N% tests passed"
# line), and CTest's own status is the run's.
run_ctest() {
  local status=0
  ctest "$@" 2>&1 |
    grep --line-buffered -Ev '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$' |
    sed -u -E 's/ \.{3,} */ /' || status=$?
  return "$status"
}

for preset in default sanitize; do
  echo "== $preset build"
  build_preset "$preset"
  echo "== $preset tests"
  run_ctest --preset "$preset"
done

# The tree stays clean under .clang-format and .clang-tidy.
echo "== lint"
bash "$ROOT/scripts/lint.sh"

# The toolkit-free libraries and their tests, and the Windows program and its tests, built for
# Windows with MinGW-w64 and run under Wine: the console tests need no display, the window tests
# run on a virtual display that the test run starts and stops itself; a check of the program's
# import table (binutils' objdump) keeps it starting on Windows 7 SP1.
echo "== windows build (MinGW-w64)"
build_preset windows
echo "== windows tests (Wine)"
run_ctest --preset windows
# The players' ZIP holds the program and its read-me, nothing else.
echo "== windows ZIP"
(cd "$ROOT/build/windows" && cpack -G ZIP >/dev/null)
zip_listing="$(unzip -Z1 "$ROOT"/build/windows/zorvia-utilities-*-windows.zip | sort | tr '\n' ' ')"
if [ "$zip_listing" != "README.txt zorvia-utilities.exe " ]; then
  echo "The Windows ZIP holds: $zip_listing" >&2
  exit 1
fi
# The Debian package: built, unpacked and checked against the desktop's conventions.
echo "== package"
bash "$ROOT/scripts/check-package.sh"
