#!/usr/bin/env bash
# Checks the tree against .clang-format and .clang-tidy. Needs the default build's
# compile_commands.json (scripts/test.sh makes it); installs the two tools when missing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

ensure_packages clang-format clang-tidy
mapfile -t sources < <(git ls-files '*.cpp' '*.hpp')
echo "== clang-format (${#sources[@]} files)"
clang-format --dry-run --Werror "${sources[@]}"

# Test files use GoogleTest's macros, which the checks are not meant for; the program's own code
# is checked file by file, several at a time.
mapfile -t checked < <(git ls-files 'core/*.cpp' 'catalogues/*.cpp' 'settings/*.cpp' 'editor/*.cpp' 'ui/*.cpp' 'app/*.cpp' \
  'bench/*.cpp' ':!bench/*_test.cpp')
echo "== clang-tidy (${#checked[@]} files)"
# WarningsAsErrors in .clang-tidy makes any finding fail the run.
if ! printf '%s\n' "${checked[@]}" | xargs -P "$(nproc)" -n 1 clang-tidy -p build/default --quiet; then
  echo "clang-tidy found problems (above)" >&2
  exit 1
fi
