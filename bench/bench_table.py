"""Prints the table of scripts/bench.sh from the measurements in the folder it is given.

Start-up: per hyperfine round the median of each program's runs, then the median over the rounds
of the pair-by-pair ratios. Memory: the median of the paired ratios of peak resident sizes.
Peak memory opening a 1 GiB file: the medians of the editor's peak resident size opening it and
opening the demo's file, in pairs, and their difference.
Settings: every iteration times the operation and its floor one after the other; per benchmark the
ratio is the median over the repetitions of each repetition's operation time over its floor time,
and the growth the 100 MiB median over the 1 MiB one, for the operation and for its floor; the
growth over its floor's is the 100 MiB paired ratio over the 1 MiB one.
Load as a whole process: per hyperfine round and size the median of each program's runs, then the
median over the rounds of the pair-by-pair ratios, as for the start-up.
Game-folder search: paired in the same way with one listing of the same install folders.
"""

import glob
import json
import os
import re
import statistics
import sys


def startup_ratio(folder, pattern="startup-*.json", program="startup", floor="bare"):
    ratios, bare, editor = [], [], []
    for path in sorted(glob.glob(os.path.join(folder, pattern))):
        results = {r["command"]: statistics.median(r["times"]) for r in json.load(open(path))["results"]}
        ratios.append(results[program] / results[floor])
        bare.append(results[floor])
        editor.append(results[program])
    if not ratios:
        return None
    return statistics.median(editor) * 1e3, statistics.median(bare) * 1e3, statistics.median(ratios)


def memory_ratio(folder, name="memory.txt"):
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        return None
    pairs = [line.split() for line in open(path) if line.strip()]
    if not pairs:
        return None
    bare = [int(b) for b, _ in pairs]
    editor = [int(s) for _, s in pairs]
    ratios = [s / b for b, s in zip(bare, editor)]
    return statistics.median(editor) / 1024, statistics.median(bare) / 1024, statistics.median(ratios)


def paired_runs(folder, name):
    """Per benchmark of a paired run's file (Load/1MiB, say) the repetitions' times and floor
    times, in ms."""
    path = os.path.join(folder, name)
    if not os.path.exists(path):
        return {}
    runs = {}
    for run in json.load(open(path))["benchmarks"]:
        if run.get("run_type") != "iteration" or run.get("error_occurred"):
            continue
        name = re.sub(r"/(real|manual)_time$", "", run["run_name"])
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
        runs.setdefault(name, []).append((run["real_time"] * scale, run["floor_ms"]))
    return runs


def shown(value, unit):
    """A median with three significant digits, times in the unit that suits them."""
    if unit == "ms":
        if value >= 1000:
            value, unit = value / 1000, "s"
        elif value < 0.1:
            value, unit = value * 1000, "µs"
    return f"{value:.3g} {unit}"


def main():
    folder = sys.argv[1]
    rows = []  # measure, median, floor median, ratio, target

    def add(measure, measured, unit, target):
        if measured is None:
            rows.append((measure, "-", "-", "not measured", target))
            return
        value, floor, ratio = measured
        ratio_text = f"{ratio:.2f}" if ratio < 100 else f"{ratio:.0f}"
        rows.append((measure, shown(value, unit), shown(floor, unit), ratio_text, target))

    add("Start-up to first paint ÷ bare window", startup_ratio(folder), "ms", "≤ 1.05")
    add("Peak memory ÷ bare window", memory_ratio(folder), "MiB", "≤ 1.10")
    opened = memory_ratio(folder, "openmemory.txt")
    if opened is None:
        rows.append(("Peak memory opening a 1 GiB zorvia.ini − opening the demo's", "-", "-",
                     "not measured", "≤ +64 MiB"))
    else:
        large, demo, _ = opened
        rows.append(("Peak memory opening a 1 GiB zorvia.ini − opening the demo's",
                     shown(large, "MiB"), shown(demo, "MiB"), f"{large - demo:+.1f} MiB",
                     "≤ +64 MiB"))
    add("Windows start-up to first idle after paint ÷ bare window (Wine)",
        startup_ratio(folder, "winstartup-*.json"), "ms", "≤ 1.10")
    add("Windows peak memory ÷ bare window (Wine)", memory_ratio(folder, "winmemory.txt"), "MiB",
        "≤ 1.10")

    runs = paired_runs(folder, "settings.json")
    sizes = ["2KiB", "100KiB", "1MiB", "100MiB"]

    def against_floor(name, runs=runs):
        if name not in runs:
            return None
        times = [t for t, _ in runs[name]]
        floors = [f for _, f in runs[name]]
        ratios = [t / f for t, f in runs[name]]
        return statistics.median(times), statistics.median(floors), statistics.median(ratios)

    def growth(kind, column):
        small, large = runs.get(f"{kind}/1MiB"), runs.get(f"{kind}/100MiB")
        if not small or not large:
            return None
        small_median = statistics.median(run[column] for run in small)
        large_median = statistics.median(run[column] for run in large)
        return large_median, small_median, large_median / small_median

    load_targets = {"1MiB": "≤ 1.5", "100MiB": "≤ 1.1"}
    for size in sizes:
        add(f"Load ÷ read once, {size}", against_floor(f"Load/{size}"), "ms",
            load_targets.get(size, "-"))
    for size in sizes:
        add(f"Load ÷ read in 256 KiB pieces into one buffer, {size}",
            against_floor(f"LoadPieces/{size}"), "ms", "≤ 1.1" if size == "100MiB" else "-")
    for size in sizes:
        add(f"Read in pieces and search for headers ÷ read once, {size}",
            against_floor(f"Search/{size}"), "ms", "(any reader)")
    forms = sorted({name.split("/")[0][len("Search-"):] for name in runs
                    if name.startswith("Search-")})
    for form in forms:
        add(f"The same with the {form} search, 1MiB", against_floor(f"Search-{form}/1MiB"), "ms",
            "(alternative)")
    for size in sizes:
        load, search = against_floor(f"Load/{size}"), against_floor(f"Search/{size}")
        add(f"Load ÷ read and search for headers, {size}",
            None if load is None or search is None else (load[0], search[0], load[2] / search[2]),
            "ms", "-")
    for size in sizes:
        add(f"Load as a whole process ÷ a process reading the file once, {size}",
            startup_ratio(folder, f"process-{size}-*.json", "load", "read"), "ms", "≤ 1.1")
    for size in sizes:
        add(f"Merged save ÷ read, write, fsync, rename, folder fsync, {size}",
            against_floor(f"Save/{size}"), "ms", "≤ 1.2")
    def growth_against_floor(kind):
        """The operation's growth from 1 MiB to 100 MiB over its floor's: the same quotient as
        the two growths divided, taken from the paired ratios, so that the disk's state, which
        the pairs share, drops out."""
        small, large = against_floor(f"{kind}/1MiB"), against_floor(f"{kind}/100MiB")
        own, floor = growth(kind, 0), growth(kind, 1)
        if small is None or large is None or own is None or floor is None:
            return None
        return own[2], floor[2], large[2] / small[2]

    def add_ratio(measure, measured, target):
        if measured is None:
            rows.append((measure, "-", "-", "not measured", target))
            return
        value, floor, ratio = measured
        rows.append((measure, f"{value:.3g} ×", f"{floor:.3g} ×", f"{ratio:.2f}", target))

    for kind, floor in [("Load", "read once"), ("Save", "read and replace once")]:
        add(f"{kind} time, 100 MiB ÷ 1 MiB (100 × the bytes)", growth(kind, 0), "ms", "-")
        add(f"Its floor, {floor}, 100 MiB ÷ 1 MiB", growth(kind, 1), "ms", "(the machine)")
        add_ratio(f"{kind}'s growth ÷ its floor's growth", growth_against_floor(kind), "≤ 1.1")

    games = paired_runs(folder, "games.json")
    for prefixes, others in [(8, 4), (50, 400)]:
        add(f"Game-folder search, home with {prefixes} prefixes and {others} other games in "
            "~/Games ÷ listing their install folders",
            against_floor(f"Search/{prefixes}prefixes/{others}games", games), "ms",
            "median < 500 ms")

    header = ("Measure", "Median", "Against (median)", "Ratio", "Target")
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join(["---"] * len(header)) + "|")
    for row in rows:
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
