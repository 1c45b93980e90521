#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang's libFuzzer (under AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS (default 60), starting from its committed
# corpus. New inputs collect in build/fuzz/corpus/<target>; an input that crashes a target or
# breaks one of its invariants is written to build/fuzz/findings/<target>/ and the script fails.
# Copy such a reproducer into fuzz/corpus/<target>/ with its fix: the test run replays it.
#   usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

seconds="${1:-60}"
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(ini numbers catalogues round_trip)
fi

ensure_packages cmake ninja-build clang libclang-rt-14-dev
jobs=$(nproc)
((jobs > 6)) && jobs=6

build="$ROOT/build/fuzz"
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all"
cmake -S "$ROOT" -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZORVIA_BUILD_UI=OFF -DZORVIA_BUILD_TESTS=OFF -DZORVIA_FUZZ=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $sanitizers -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
cmake --build "$build" --parallel "$jobs"

# The targets' scratch files, on a memory file system where there is one; removed at the end
# even when a target crashed.
scratch="$(mktemp -d "$( [ -d /dev/shm ] && echo /dev/shm || echo "$build")/zorvia-fuzz.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch"

failed=()
for target in "${targets[@]}"; do
  work="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$work" "$findings"
  options=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
    -artifact_prefix="$findings/")
  case "$target" in
    catalogues) options+=(-max_len=16384) ;;  # room for more records than the readers use
    *) options+=(-dict="$ROOT/fuzz/zorvia.dict") ;;
  esac
  echo "== fuzzing $target for ${seconds}s"
  if ! "$build/fuzz/fuzz_$target" "${options[@]}" "$work" "$ROOT/fuzz/corpus/$target"; then
    failed+=("$target")
  fi
done

if ((${#failed[@]} > 0)); then
  echo "fuzzing found faults in: ${failed[*]} (reproducers in $build/findings/)" >&2
  exit 1
fi
echo "no faults found"
