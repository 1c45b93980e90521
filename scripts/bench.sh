#!/usr/bin/env bash
# Measures the editor against its floors and prints one table of ratios: start-up to first paint
# and peak memory against a bare Qt window of the same make-up, and the settings load and save
# against reading the file once and reading and replacing it once, per file size. Builds the
# Release preset `bench` and installs what it uses.
#
# Rounds and repetitions can be set for a quicker or steadier run:
#   STARTUP_ROUNDS (default 10) rounds of hyperfine, each RUNS_PER_ROUND (10) runs of both
#   programs, the order of the two changing every round; MEMORY_PAIRS (20) paired peak-memory
#   runs; SETTINGS_REPETITIONS (9) repetitions of each settings benchmark, in random interleaved
#   order; SETTINGS_FILTER, a Google Benchmark regular expression (every benchmark by default);
#   GAME_REPETITIONS (9) repetitions of the game-folder search in generated home folders;
#   PROCESS_ROUNDS (6) rounds of a load as a whole process beside a process that reads the file
#   once, per file size, each PROCESS_PAIRS (50) runs of the two taking turns.
#   OPEN_MEMORY_PAIRS (6) paired peak-memory runs of the editor opening a 1 GiB zorvia.ini and
#   opening the demo's (skipped with a note when TMPDIR lacks the room).
#   WINDOWS_ROUNDS (6) rounds of hyperfine of the Windows program's start-up beside its bare
#   window under Wine, each RUNS_PER_ROUND runs of both, and WINDOWS_MEMORY_PAIRS (10) paired
#   peak-memory runs of the two.
#   A count of 0 leaves that part out. BENCH_DISPLAY=xvfb runs both windows on a virtual X display
#   of their own instead of Qt's offscreen platform.
# Generated settings files go to a temporary folder (TMPDIR) and are removed at the end; the
# 100 MiB size needs about 500 MiB free there and is skipped with a note when it is missing.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

STARTUP_ROUNDS="${STARTUP_ROUNDS:-10}"
RUNS_PER_ROUND="${RUNS_PER_ROUND:-10}"
MEMORY_PAIRS="${MEMORY_PAIRS:-20}"
SETTINGS_REPETITIONS="${SETTINGS_REPETITIONS:-9}"
SETTINGS_FILTER="${SETTINGS_FILTER:-.}"
GAME_REPETITIONS="${GAME_REPETITIONS:-9}"
PROCESS_ROUNDS="${PROCESS_ROUNDS:-6}"
PROCESS_PAIRS="${PROCESS_PAIRS:-50}"
OPEN_MEMORY_PAIRS="${OPEN_MEMORY_PAIRS:-6}"
WINDOWS_ROUNDS="${WINDOWS_ROUNDS:-6}"
WINDOWS_MEMORY_PAIRS="${WINDOWS_MEMORY_PAIRS:-10}"

BENCH_DISPLAY="${BENCH_DISPLAY:-offscreen}"

packages=(hyperfine time python3)
if [ "$BENCH_DISPLAY" = xvfb ]; then packages+=(xvfb xauth); fi
if ((WINDOWS_ROUNDS + WINDOWS_MEMORY_PAIRS > 0)); then
  packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 xvfb wine wine64)
fi
ensure_packages "${BUILD_PACKAGES[@]}" "${packages[@]}"
echo "== bench build (Release)"
build_preset bench
if ((WINDOWS_ROUNDS + WINDOWS_MEMORY_PAIRS > 0)); then
  echo "== windows bench build (MinGW-w64, Release)"
  cmake --preset windows -S "$ROOT" >/dev/null
  cmake --build --preset windows --parallel --target zorvia-bench-startup zorvia-bench-bare-window
fi
BIN="$ROOT/build/bench/bench"

work="$(mktemp -d "${TMPDIR:-/tmp}/zorvia-bench.XXXXXX")"
xvfb_pid=""
wine_xvfb_pid=""
cleanup() {
  if [ -n "$wine_xvfb_pid" ]; then
    WINEPREFIX="$work/wineprefix" wineserver -k 2>/dev/null || true
    kill "$wine_xvfb_pid" 2>/dev/null || true
    wait "$wine_xvfb_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
game="$work/game"
mkdir -p "$game" "$work/runtime"
chmod 700 "$work/runtime"
cp "$ROOT"/demo/magic.dat "$ROOT"/demo/skills.dat "$ROOT"/demo/zorvia.ini "$game"/
export XDG_RUNTIME_DIR="$work/runtime"
# Starts a virtual X display of its own, its number written to FILE (Xvfb picks a free one and
# writes it to the descriptor given), and waits for it; its process id goes in started_pid.
#   start_xvfb FILE
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$1" 2>/dev/null &
  started_pid=$!
  for _ in $(seq 100); do
    [ -s "$1" ] && break
    sleep 0.1
  done
  [ -s "$1" ] || { echo "Xvfb did not start" >&2; exit 1; }
}
if [ "$BENCH_DISPLAY" = xvfb ]; then
  start_xvfb "$work/display"
  xvfb_pid="$started_pid"
  export DISPLAY=":$(head -n 1 "$work/display")"
  unset QT_QPA_PLATFORM
else
  export QT_QPA_PLATFORM=offscreen
fi
startup="$BIN/zorvia-bench-startup"
bare="$BIN/zorvia-bench-bare-window"

if ((STARTUP_ROUNDS > 0)); then
  echo "== start-up to first paint: $STARTUP_ROUNDS rounds of $RUNS_PER_ROUND runs each"
fi
# ROUNDS rounds of hyperfine in the game folder, RUNS_PER_ROUND runs of each of two commands,
# each round's results in OUTPUT-N.json:
#   paired_rounds ROUNDS OUTPUT NAME_A COMMAND_A NAME_B COMMAND_B
# Alternating which command goes first keeps drift in the machine's load out of the ratio.
paired_rounds() {
  local rounds="$1" output="$2" round
  local -a order names
  for round in $(seq "$rounds"); do
    if ((round % 2)); then
      order=("$4" "$6") names=("$3" "$5")
    else
      order=("$6" "$4") names=("$5" "$3")
    fi
    (cd "$game" && hyperfine --style none --shell=none --warmup 3 --runs "$RUNS_PER_ROUND" \
      --command-name "${names[0]}" --command-name "${names[1]}" \
      --export-json "$output-$round.json" "${order[@]}" >/dev/null) ||
      { echo "hyperfine failed for $output in round $round" >&2; exit 1; }
  done
}
paired_rounds "$STARTUP_ROUNDS" "$work/startup" bare "$bare" startup "$startup"

if ((MEMORY_PAIRS > 0)); then
  echo "== peak memory: $MEMORY_PAIRS pairs"
fi
# Maximum resident set size in KiB of the command given, run in the game folder, as GNU time
# reports it; the last line of its output.
peak() { (cd "$game" && /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1); }
# PAIRS peak sizes of a floor and a program, which goes first changing every pair, a line
# "floor program" each in OUTPUT; LAUNCHER (may be empty) runs both:
#   paired_peaks PAIRS OUTPUT LAUNCHER FLOOR PROGRAM
paired_peaks() {
  local pairs="$1" output="$2" floor program pair
  local -a launcher=()
  if [ -n "$3" ]; then launcher=("$3"); fi
  : >"$output"
  for pair in $(seq "$pairs"); do
    if ((pair % 2)); then
      floor="$(peak "${launcher[@]}" "$4")" program="$(peak "${launcher[@]}" "$5")"
    else
      program="$(peak "${launcher[@]}" "$5")" floor="$(peak "${launcher[@]}" "$4")"
    fi
    echo "$floor $program" >>"$output"
  done
}
paired_peaks "$MEMORY_PAIRS" "$work/memory.txt" "" "$bare" "$startup"

# The editor opening a 1 GiB zorvia.ini beside it opening the demo's: a load keeps only the entries
# it wants, so its memory does not grow with the file.
if ((OPEN_MEMORY_PAIRS > 0)); then
  echo "== peak memory opening a 1 GiB zorvia.ini: $OPEN_MEMORY_PAIRS pairs"
  if (($(df --output=avail -k "$work" | tail -n 1) < 1048576 + 65536)); then
    echo "   skipped: not enough free space in ${TMPDIR:-/tmp}"
  else
    large="$work/game-large"
    mkdir -p "$large"
    cp "$game"/magic.dat "$game"/skills.dat "$large"/
    "$BIN/zorvia-bench-load-process" make 1073741824 "$large/zorvia.ini"
    printf '#!/bin/sh\ncd "%s" && exec "%s"\n' "$large" "$startup" >"$work/open-large"
    chmod +x "$work/open-large"
    paired_peaks "$OPEN_MEMORY_PAIRS" "$work/openmemory.txt" "" "$startup" "$work/open-large"
    rm -rf "$large"
  fi
fi

# A Google Benchmark program in random interleaved order, its results in NAME.json:
#   google_benchmark NAME PROGRAM REPETITIONS [ARGUMENT...]
google_benchmark() {
  local name="$1" program="$2" repetitions="$3"
  shift 3
  if ! TMPDIR="$work" "$program" "$@" \
    --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true \
    --benchmark_out="$work/$name.json" --benchmark_out_format=json \
    --benchmark_min_time=0.2 >"$work/$name.log" 2>&1; then
    cat "$work/$name.log" >&2
    exit 1
  fi
}

if ((SETTINGS_REPETITIONS > 0)); then
  echo "== settings load and save: $SETTINGS_REPETITIONS repetitions, interleaved"
  google_benchmark settings "$BIN/zorvia-bench-settings" "$SETTINGS_REPETITIONS" \
    --benchmark_filter="$SETTINGS_FILTER"
fi

if ((PROCESS_ROUNDS > 0)); then
  echo "== settings load as a whole process: $PROCESS_ROUNDS rounds per size"
fi
loader="$BIN/zorvia-bench-load-process"
for size in 2KiB:2048 100KiB:102400 1MiB:1048576 100MiB:104857600; do
  ((PROCESS_ROUNDS > 0)) || break
  name="${size%%:*}" bytes="${size#*:}"
  free_kib="$(df --output=avail -k "$work" | tail -n 1)"
  if ((free_kib < bytes / 1024 * 2 + 65536)); then
    echo "   $name skipped: not enough free space in ${TMPDIR:-/tmp}"
    continue
  fi
  file="$work/process-$name.ini"
  "$loader" make "$bytes" "$file"
  # The two processes take turns run by run: a few milliseconds each, they drift apart by more
  # than they differ when each is run many times in a row.
  for round in $(seq "$PROCESS_ROUNDS"); do
    "$loader" pairs "$PROCESS_PAIRS" "$file" "$work/process-$name-$round.json"
  done
  rm -f "$file"
done

if ((WINDOWS_ROUNDS + WINDOWS_MEMORY_PAIRS > 0)); then
  echo "== windows start-up under Wine: $WINDOWS_ROUNDS rounds, $WINDOWS_MEMORY_PAIRS memory pairs"
  # A prefix and a virtual display of this run's own, and one Wine server kept running through
  # every run (started and warmed up first), so that no run pays for starting Wine itself.
  winbin="$ROOT/build/windows/bench/windows"
  start_xvfb "$work/wine-display"
  wine_xvfb_pid="$started_pid"
  (
    export DISPLAY=":$(head -n 1 "$work/wine-display")" WINEPREFIX="$work/wineprefix"
    export WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
    wine=wine
    command -v wine >/dev/null || wine=wine64
    "$wine" wineboot -i >/dev/null 2>&1 || true
    wineserver -w
    wineserver -p
    # A first start of each, untimed: a run right after the prefix is made has been seen to fail.
    for exe in zorvia-bench-bare-window.exe zorvia-bench-startup.exe; do
      (cd "$game" && "$wine" "$winbin/$exe") >/dev/null 2>&1 || true
    done
    paired_rounds "$WINDOWS_ROUNDS" "$work/winstartup" \
      bare "$wine $winbin/zorvia-bench-bare-window.exe" \
      startup "$wine $winbin/zorvia-bench-startup.exe"
    # Wine's loader keeps the process's id, so GNU time measures the program itself.
    paired_peaks "$WINDOWS_MEMORY_PAIRS" "$work/winmemory.txt" "$wine" \
      "$winbin/zorvia-bench-bare-window.exe" "$winbin/zorvia-bench-startup.exe"
  )
fi

if ((GAME_REPETITIONS > 0)); then
  echo "== game-folder search: $GAME_REPETITIONS repetitions, interleaved"
  google_benchmark games "$BIN/zorvia-bench-game-folders" "$GAME_REPETITIONS"
fi

echo
python3 "$ROOT/bench/bench_table.py" "$work"
