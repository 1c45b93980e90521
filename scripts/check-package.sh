#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a scratch root and checks what it installs: every
# file where the freedesktop and Debian conventions put it, the desktop entry and the AppStream
# record accepted by their validators, the icons at their sizes, the package's fields, and the
# unpacked program answering --version. Needs no display. Installs missing packages first.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

ensure_packages "${BUILD_PACKAGES[@]}" dpkg-dev desktop-file-utils appstream file
build_preset package
rm -rf "$ROOT/build/package/deb"
cpack --preset package >/dev/null

mapfile -t debs < <(find "$ROOT/build/package/deb" -maxdepth 1 -name '*.deb')
if ((${#debs[@]} != 1)); then
  echo "Expected one .deb in build/package/deb, found ${#debs[@]}" >&2
  exit 1
fi
deb="${debs[0]}"
echo "== checking $(basename "$deb")"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/zorvia-package.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

id="io.github.zorvia_utilities.ZorviaUtilities"
expected=(
  usr/bin/zorvia-utilities
  "usr/share/applications/$id.desktop"
  "usr/share/metainfo/$id.metainfo.xml"
  usr/share/man/man1/zorvia-utilities.1.gz
  usr/share/doc/zorvia-utilities/copyright
)
for size in 16 32 48 64 128 256; do
  expected+=("usr/share/icons/hicolor/${size}x${size}/apps/$id.png")
done

# Exactly the expected files, nothing more and nothing less.
actual="$(cd "$scratch" && find . -type f -o -type l | sed 's|^\./||' | sort)"
wanted="$(printf '%s\n' "${expected[@]}" | sort)"
if [ "$actual" != "$wanted" ]; then
  fail "the package's files differ from the expected ones (< expected, > packaged):"
  diff <(echo "$wanted") <(echo "$actual") >&2 || true
fi

[ -x "$scratch/usr/bin/zorvia-utilities" ] || fail "usr/bin/zorvia-utilities is not executable"

for size in 16 32 48 64 128 256; do
  png="$scratch/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || continue
  file -b "$png" | grep -q "^PNG image data, $size x $size," ||
    fail "$png is not a $size x $size PNG: $(file -b "$png")"
done

page="$scratch/usr/share/man/man1/zorvia-utilities.1.gz"
if [ -f "$page" ]; then
  file -b "$page" | grep -q "^gzip compressed data" || fail "the manual page is not gzipped"
  gzip -dc "$page" | grep -q '^\.SH EXIT STATUS' || fail "the manual page has no exit statuses"
fi

desktop-file-validate "$scratch/usr/share/applications/$id.desktop" ||
  fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net "$scratch/usr/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli rejects the metainfo file"

# The window's WM_CLASS is the program's application name, set in app/main.cpp.
grep -qx 'StartupWMClass=zorvia-utilities' "$scratch/usr/share/applications/$id.desktop" ||
  fail "the desktop entry's StartupWMClass is not zorvia-utilities"
grep -qx 'Exec=zorvia-utilities' "$scratch/usr/share/applications/$id.desktop" ||
  fail "the desktop entry does not start the program without arguments"

# Fields of the package itself.
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package's section is not games"
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libqt6widgets6 libstdc++6; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done
grep -q 'fonts-liberation2 | fonts-liberation\b' <<<"$depends" ||
  fail "Depends lacks the window's font, Liberation Sans: $depends"

# The unpacked program runs from where it landed, against the system's libraries.
version="$(QT_QPA_PLATFORM=offscreen "$scratch/usr/bin/zorvia-utilities" --version | head -n 1)" ||
  fail "the unpacked program's --version failed"
project_version="$(sed -n 's/^  VERSION \([0-9.]*\)$/\1/p' "$ROOT/CMakeLists.txt")"
[ "$version" = "zorvia-utilities (Zorvia Utilities) $project_version" ] ||
  fail "the unpacked program's --version says: $version"

if ((failures > 0)); then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "The package installs what it should, where it should."
