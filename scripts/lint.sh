#!/usr/bin/env bash
# Checks the tree against .clang-format and .clang-tidy. Needs the default build's
# compile_commands.json (scripts/test.sh makes it); installs the two tools when missing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

ensure_packages clang-format clang-tidy g++-mingw-w64-x86-64-posix googletest wine wine64
# clang-tidy runs at most this many at a time (all processors by default).
jobs="${LINT_JOBS:-$(nproc)}"

# Runs clang-tidy with the given options on each file named on standard input, several at a time,
# and fails when any run fails. Even with --quiet every run counts the warnings it left out (those
# of system headers and of checks that are off) in an "N warnings generated." line: only the
# findings are shown.
tidy() {
  local status
  set +e
  xargs -P "$jobs" -n 1 clang-tidy --quiet "$@" 2>&1 |
    grep -v -E '^[0-9]+ (warning|error)s?( and [0-9]+ (warning|error)s?)? generated\.$'
  status="${PIPESTATUS[0]}"
  set -e
  return "$status"
}

mapfile -t sources < <(git ls-files '*.cpp' '*.hpp')
echo "== clang-format (${#sources[@]} files)"
clang-format --dry-run --Werror "${sources[@]}"

# Test files use GoogleTest's macros, which the checks are not meant for; the program's own code
# is checked file by file, several at a time. A file built for Windows alone (*_windows.cpp) is
# checked with the Windows program below, as are the Windows benchmarks (bench/windows/).
mapfile -t checked < <(git ls-files 'core/*.cpp' 'platform/*.cpp' 'catalogues/*.cpp' 'settings/*.cpp' 'editor/*.cpp' 'ui/*.cpp' 'app/*.cpp' \
  'fuzz/*.cpp' 'bench/*.cpp' ':!bench/*_test.cpp' ':!bench/windows/*' ':!*_windows.cpp')
echo "== clang-tidy (${#checked[@]} files)"
# WarningsAsErrors in .clang-tidy makes any finding fail the run.
if ! printf '%s\n' "${checked[@]}" | tidy -p build/default; then
  echo "clang-tidy found problems (above)" >&2
  exit 1
fi

# The Windows program and the Windows files of the system layer, with the `windows` build's
# compile database (configured here every time, so that a file added since the last configure is
# in it): clang-tidy reads it for MinGW-w64, with the cross compiler's C++ library and clang's own
# built-in headers (GCC's intrinsics headers are not clang's).
cmake --preset windows >/dev/null
mingw_cxx="$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")/include/c++"
windows_args=(--extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-nostdinc++
  "--extra-arg=-isystem$mingw_cxx" "--extra-arg=-isystem$mingw_cxx/x86_64-w64-mingw32"
  "--extra-arg=-isystem$mingw_cxx/backward")
mapfile -t windows < <(git ls-files 'win/*.cpp' 'platform/*_windows.cpp' 'bench/windows/*.cpp')
echo "== clang-tidy, Windows program and system layer (${#windows[@]} files)"
if ! printf '%s\n' "${windows[@]}" | tidy -p build/windows "${windows_args[@]}"; then
  echo "clang-tidy found problems in the Windows files (above)" >&2
  exit 1
fi
