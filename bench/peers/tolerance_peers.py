#!/usr/bin/python3
"""The tolerance sweep against ngspice: the nine-driver HIGH model, every part within 5 %.

Ours (bench/peer_engine tolerance-sweep): the whole sweep of the system response, nine drivers
with their networks, corners, steps and delays, on one thread and on every processor, best of
three. What a driver takes from the frequency alone is worked out once; a run costs each
network's transfer, its product with that factor and the drivers' sum as complex numbers.
ngspice: the same runs' nine ladders into their loads, fed from one source, over the same grid
("ac oct 8" from the grid's first frequency), two ways: one batch run that alters every part
before each analysis and then drops its plot (its time per run is the difference between N runs
and one, so that the start is left out), and a netlist per run (a fresh "ngspice -b" each).
ngspice computes only the networks, less than ours does per run; the ratio is taken against the
faster of its two ways.

Agreement: the ngspice networks of the first and the last run against ours alone (0 dB, no
corners) at ngspice's own frequencies, levels at every point, phases where the level is above
-120 dB. Finds the build through BUILD_DIR (default build/). Installs nothing; --check (for
ctest) exits 77 without ngspice and 1 when the summary is malformed or the agreement is
outside 0.01 dB / 0.1 degree.
"""
import argparse
import cmath
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PHASE_FLOOR_DB = -120.0
SUMMARY = re.compile(
    r"^tolerance peers: (\d+) runs x (\d+) points x 9 drivers: ours (\S+) s one core, (\S+) s "
    r"all (\d+) cores; ngspice (\S+) ms/run alter, (\S+) ms/run netlist per run; "
    r"ours (\S+)x faster per run on one core; worst (\S+) dB (\S+) deg$")

# k1, k2, ... of the 4th-order band-pass from the load towards the source: (letter, series).
BANDPASS = [("C", False), ("L", True), ("C", False), ("L", True),
            ("L", False), ("C", True), ("L", False), ("C", True)]


def read_parts(path):
    """The grid and, by run, each slot's components k0..k8."""
    grid, runs = [], {}
    with open(path) as f:
        for line in f:
            words = line.split()
            if words[0] == "grid":
                grid = [float(x) for x in words[1:]]
            else:
                run, slot, choice = int(words[1]), int(words[2]), int(words[3])
                if choice != 13:
                    raise SystemExit(f"tolerance peers: slot {slot} is choice {choice}, not 13")
                runs.setdefault(run, {})[slot] = [float(x) for x in words[4:]]
    return grid, runs


def element_names(slot):
    """Part k of slot's ladder, its name and its two nodes (k from the load)."""
    names, node = {}, "in"
    for position in range(len(BANDPASS), 0, -1):
        letter, series = BANDPASS[position - 1]
        following = f"n{slot}_{position}" if series else "0"
        names[position] = (f"{letter}{slot}_{position}", node, following)
        if series:
            node = following
    return names, node


def ladders(parts):
    """The nine ladders from one source; answers the lines and each slot's output node."""
    lines, outputs = ["* the nine drivers' band-pass ladders, all fed from one source",
                      "V1 in 0 AC 1"], []
    for slot in range(1, 10):
        names, output = element_names(slot)
        for position in range(len(BANDPASS), 0, -1):
            name, a, b = names[position]
            lines.append(f"{name} {a} {b} {parts[slot][position]!r}")
        lines.append(f"R{slot}_0 {output} 0 {parts[slot][0]!r}")
        outputs.append(output)
    return lines, outputs


def analysis(grid):
    return f"ac oct 8 {grid[0]!r} {grid[-1] * 1.0001!r}"


def alter_deck(grid, runs, count, data_first, data_last):
    lines, outputs = ladders(runs[0])
    vectors = " ".join(f"v({n})" for n in outputs)
    lines += [".control", "set wr_singlescale", "option numdgt=15"]
    for run in range(count):
        for slot in range(1, 10):
            names, _ = element_names(slot)
            for position in range(1, len(BANDPASS) + 1):
                lines.append(f"alter {names[position][0]} = {runs[run][slot][position]!r}")
        lines.append(analysis(grid))
        if run == 0:
            lines.append(f"wrdata {data_first} {vectors}")
        if run == count - 1 and count > 1:
            lines.append(f"wrdata {data_last} {vectors}")
        # Each analysis keeps its plot; a hundred kept plots slow every later one down.
        lines.append("destroy")
    lines += ["quit", ".endc", ".end"]
    return "\n".join(lines) + "\n"


def single_deck(grid, parts):
    lines, _ = ladders(parts)
    lines += [".control", analysis(grid), "quit", ".endc", ".end"]
    return "\n".join(lines) + "\n"


def timed(command, **kwargs):
    start = time.perf_counter()
    done = subprocess.run(command, capture_output=True, text=True, check=True, **kwargs)
    return time.perf_counter() - start, done.stdout


def read_wrdata(path):
    """Frequencies and, per slot, complex values."""
    frequencies, values = [], [[] for _ in range(9)]
    with open(path) as f:
        for line in f:
            v = [float(x) for x in line.split()]
            frequencies.append(v[0])
            for i in range(9):
                values[i].append(complex(v[1 + 2 * i], v[2 + 2 * i]))
    return frequencies, values


def worst_difference(ours_path, values):
    worst_db = worst_deg = 0.0
    with open(ours_path) as f:
        for index, line in enumerate(f):
            v = [float(x) for x in line.split()]
            for i in range(9):
                m, p, h = v[1 + 2 * i], v[2 + 2 * i], values[i][index]
                db_ours, db_peer = 20 * math.log10(max(m, 1e-30)), 20 * math.log10(max(abs(h), 1e-30))
                worst_db = max(worst_db, abs(db_ours - db_peer))
                if db_peer > PHASE_FLOOR_DB:
                    d = math.remainder(p - cmath.phase(h), 2 * math.pi)
                    worst_deg = max(worst_deg, abs(math.degrees(d)))
    return worst_db, worst_deg


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=10000, help="our sweep's runs")
    parser.add_argument("--spice-runs", type=int, default=100, help="ngspice's altered runs")
    parser.add_argument("--netlist-runs", type=int, default=10, help="ngspice's netlists")
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    build = os.environ.get("BUILD_DIR", "build")
    engine = os.path.join(build, "bench", "peer_engine")
    ngspice = shutil.which("ngspice")
    if not ngspice:
        print("tolerance peers: ngspice is missing (Debian: ngspice)", file=sys.stderr)
        return 77 if args.check else 1

    out = subprocess.run([engine, "tolerance-sweep", str(args.runs)], capture_output=True,
                         text=True, check=True).stdout
    figures = dict(line.split() for line in out.splitlines())
    one_core, all_cores = float(figures["one_core_s"]), float(figures["all_cores_s"])
    threads, points = int(figures["threads"]), int(figures["points"])

    with tempfile.TemporaryDirectory() as scratch:
        # HOME in the scratch folder: no user's .spiceinit changes the runs.
        env = dict(os.environ, HOME=scratch)
        parts_path = os.path.join(scratch, "parts.txt")
        count = max(args.spice_runs, args.netlist_runs, 2)
        subprocess.run([engine, "tolerance-parts", str(count), parts_path], check=True)
        grid, runs = read_parts(parts_path)
        first, last = os.path.join(scratch, "first.txt"), os.path.join(scratch, "last.txt")

        def alter_time(n):
            deck = os.path.join(scratch, f"alter{n}.cir")
            with open(deck, "w") as f:
                f.write(alter_deck(grid, runs, n, first, last))
            return statistics.median(timed([ngspice, "-b", deck], env=env)[0] for _ in range(3))

        alter_ms = (alter_time(args.spice_runs) - alter_time(1)) / (args.spice_runs - 1) * 1e3
        alter_time(args.spice_runs)  # leaves the first and the last run's data
        netlist_times = []
        for run in range(args.netlist_runs):
            deck = os.path.join(scratch, f"run{run}.cir")
            with open(deck, "w") as f:
                f.write(single_deck(grid, runs[run]))
            netlist_times.append(timed([ngspice, "-b", deck], env=env)[0])
        netlist_ms = statistics.median(netlist_times) * 1e3

        worst = (0.0, 0.0)
        for path, run in ((first, 0), (last, args.spice_runs - 1)):
            frequencies, values = read_wrdata(path)
            if len(frequencies) < points:
                print(f"tolerance peers: ngspice gave {len(frequencies)} of {points} points",
                      file=sys.stderr)
                return 1
            grid_path = os.path.join(scratch, f"grid{run}.txt")
            with open(grid_path, "w") as f:
                f.write("\n".join(repr(x) for x in frequencies) + "\n")
            ours_path = os.path.join(scratch, f"ours{run}.txt")
            subprocess.run([engine, "tolerance-networks", grid_path, str(run), ours_path],
                           check=True)
            db, deg = worst_difference(ours_path, values)
            worst = (max(worst[0], db), max(worst[1], deg))

    ours_ms = one_core / args.runs * 1e3
    ratio = min(alter_ms, netlist_ms) / ours_ms
    summary = (f"tolerance peers: {args.runs} runs x {points} points x 9 drivers: ours "
               f"{one_core:.4f} s one core, {all_cores:.4f} s all {threads} cores; ngspice "
               f"{alter_ms:.3f} ms/run alter, {netlist_ms:.3f} ms/run netlist per run; ours "
               f"{ratio:.0f}x faster per run on one core; worst {worst[0]:.6f} dB "
               f"{worst[1]:.6f} deg")
    print(summary)
    if args.check:
        if not SUMMARY.match(summary):
            print("tolerance peers: the summary line is malformed", file=sys.stderr)
            return 1
        if not (worst[0] <= 0.01 and worst[1] <= 0.1):
            print("tolerance peers: ngspice disagrees with ours beyond 0.01 dB / 0.1 deg",
                  file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
