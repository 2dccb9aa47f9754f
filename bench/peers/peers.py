#!/usr/bin/python3
"""The network responses of the three-way 4th-order design computed three ways on one grid.

Ours (bench/peer_engine, in float) two ways: the plot engine (the response engine over the
grid, "sweep") and the sweep engine (the tolerance sweep's path, "prepared-sweep": a prepared
grid per network, the network's transfer computed afresh per evaluation, the drivers summed as
complex numbers; its preparation timed apart). The peers: scipy.signal.freqs on the same
rational functions (double), and ngspice's AC analysis of the same ladders. For each: the
median time per point (one frequency of one network) measured inside the process and for the
whole process, the ratio to each of ours, and the largest disagreement with each of ours in dB
and degrees.
Phases are compared where the level is above -120 dB: below that the angle of a value this
small carries no information. Finds the build through BUILD_DIR (default build/).

Installs nothing: Debian's python3-numpy, python3-scipy and ngspice are used where present,
and a missing one is named. --check (for ctest) exits 77 when a peer is missing, 1 when either
summary line (the plot engine's, the sweep engine's) is malformed or its agreement is outside
0.01 dB / 0.1 degree.
"""
import argparse
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

NETWORKS = 3
LOW_HZ, DECADES = 10.0, 4
PHASE_FLOOR_DB = -120.0
SUMMARY = re.compile(
    r"^peers: ours=(\S+) ns/point scipy=(\S+) ns/point \((\S+)x\) "
    r"ngspice=(\S+) ns/point \((\S+)x\) worst=(\S+) dB (\S+) deg$")
SWEEP_SUMMARY = re.compile(
    r"^peers sweep engine: ours=(\S+) ns/point prepare=(\S+) ns/point scipy=(\S+) ns/point "
    r"\((\S+)x\) ngspice=(\S+) ns/point \((\S+)x\) worst=(\S+) dB (\S+) deg$")
ENGINES = {"plot engine": "sweep", "sweep engine": "prepared-sweep"}

# k1, k2, ... of the design's choices from the load towards the source: (letter, series).
LADDERS = {
    11: [("C", False), ("L", True), ("C", False), ("L", True)],
    12: [("L", False), ("C", True), ("L", False), ("C", True)],
    13: [("C", False), ("L", True), ("C", False), ("L", True),
         ("L", False), ("C", True), ("L", False), ("C", True)],
}


def have_scipy():
    try:
        import numpy  # noqa: F401
        import scipy.signal  # noqa: F401
        return True
    except ImportError:
        return False


def read_networks(engine):
    text = subprocess.run([engine, "networks"], check=True, capture_output=True,
                          text=True).stdout
    networks, current = [], None
    for line in text.splitlines():
        words = line.split()
        if words[0] == "network":
            current = {"choice": int(words[3])}
            networks.append(current)
        elif words[0] == "gain":
            current["gain"], current["spower"] = float(words[1]), int(words[3])
        else:
            current[words[0]] = [float(w) for w in words[1:]]
    return networks


def grid_of(points):
    per_decade = max(1, (points - 1) // DECADES)
    count = per_decade * DECADES + 1
    return per_decade, [LOW_HZ * 10.0 ** (i / per_decade) for i in range(count)]


def write_lines(path, values):
    with open(path, "w") as out:
        out.write("".join(repr(v) + "\n" for v in values))


def timed(command, **kwargs):
    start = time.perf_counter()
    result = subprocess.run(command, check=True, capture_output=True, text=True, **kwargs)
    return time.perf_counter() - start, result.stdout


def rational(net):
    """numpy's descending coefficients of K s^n A(s) and of B(s)."""
    b = [net["gain"] * a for a in reversed(net["numerator"])] + [0.0] * net["spower"]
    return b, list(reversed(net["denominator"]))


def scipy_responses(networks, frequencies):
    import numpy as np
    from scipy.signal import freqs
    w = 2 * np.pi * np.asarray(frequencies)
    return [freqs(*rational(net), worN=w)[1] for net in networks]


def scipy_worker(grid_path, nets_path, out_path):
    """The whole-process run: start, read, compute, write, as ours does."""
    import ast
    import numpy as np
    frequencies = np.loadtxt(grid_path)
    with open(nets_path) as f:
        networks = ast.literal_eval(f.read())
    h = scipy_responses(networks, frequencies)
    columns = [frequencies] + [c for r in h for c in (np.abs(r), np.angle(r))]
    np.savetxt(out_path, np.column_stack(columns), fmt="%.9g")


def netlist(networks, per_decade, output):
    lines = ["* the three-way design's ladders, all fed from one source", "V1 in 0 AC 1"]
    nodes = []
    for index, net in enumerate(networks, 1):
        k = net["components"]
        node, count = "in", 0
        for position in range(len(LADDERS[net["choice"]]), 0, -1):
            letter, series = LADDERS[net["choice"]][position - 1]
            count += 1
            following = f"n{index}_{count}" if series else "0"
            lines.append(f"{letter}{index}_{count} {node} {following} {k[position]!r}")
            if series:
                node = following
        lines.append(f"R{index}_0 {node} 0 {k[0]!r}")
        nodes.append(node)
    stop = LOW_HZ * 10 ** DECADES
    lines += [".control", "set wr_singlescale", "option numdgt=15",
              f"ac dec {per_decade} {LOW_HZ:g} {stop:g}",
              f"wrdata {output} " + " ".join(f"v({n})" for n in nodes),
              "rusage everything", "quit", ".endc", ".end"]
    return "\n".join(lines) + "\n"


def worst_difference(ours, peer):
    """Largest |dB| and |degrees| between our (magnitude, phase) columns and complex values."""
    worst_db = worst_deg = 0.0
    for (m, p), h in zip(ours, peer):
        level = 20 * math.log10(abs(h)) if h != 0 else -math.inf
        ours_db = 20 * math.log10(m) if m > 0 else -math.inf
        if math.isinf(level) or math.isinf(ours_db):
            difference = 0.0 if level == ours_db else math.inf
        else:
            difference = abs(ours_db - level)
        worst_db = max(worst_db, difference)
        if level > PHASE_FLOOR_DB:
            angle = math.remainder(p - math.atan2(h.imag, h.real), 2 * math.pi)
            worst_deg = max(worst_deg, abs(math.degrees(angle)))
    return worst_db, worst_deg


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--points", type=int, default=100001,
                        help="frequencies (10 Hz to 100 kHz, log-spaced; rounded to 4N+1)")
    parser.add_argument("--runs", type=int, default=5, help="runs for each median")
    parser.add_argument("--check", action="store_true", help="test mode, see above")
    parser.add_argument("--scipy-worker", nargs=3, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.scipy_worker:
        scipy_worker(*args.scipy_worker)
        return 0

    build = os.environ.get("BUILD_DIR", "build")
    engine = os.path.join(build, "bench", "peer_engine")
    if not os.access(engine, os.X_OK):
        print(f"peers: {engine} is not built (set BUILD_DIR to the build folder)", file=sys.stderr)
        return 2
    missing = []
    if not have_scipy():
        missing.append("scipy (Debian: python3-numpy python3-scipy)")
    ngspice = shutil.which("ngspice")
    if not ngspice:
        missing.append("ngspice (Debian: ngspice)")
    for peer in missing:
        print(f"peers: missing peer {peer}; it is left out")
    if missing and args.check:
        return 77

    networks = read_networks(engine)
    per_decade, frequencies = grid_of(args.points)
    n = len(frequencies)
    evaluations = n * NETWORKS
    print(f"grid: {n} log-spaced frequencies 10 Hz - 100 kHz, {NETWORKS} networks "
          f"(choices {', '.join(str(net['choice']) for net in networks)}); "
          f"median of {args.runs} runs; ns per frequency and network")

    with tempfile.TemporaryDirectory(prefix="zentra-peers-") as scratch:
        grid_path = os.path.join(scratch, "grid.txt")
        out_path = os.path.join(scratch, "ours.txt")
        write_lines(grid_path, frequencies)

        # Ours, each engine: its own timing of the evaluation, and whole runs.
        ours = {}
        for name, command in ENGINES.items():
            _, stdout = timed([engine, command, grid_path, out_path, str(args.runs)])
            figures = dict(zip(stdout.split()[::2], map(float, stdout.split()[1::2])))
            whole = statistics.median(
                timed([engine, command, grid_path, out_path, "1"])[0]
                for _ in range(args.runs)) * 1e9 / evaluations
            responses = [[] for _ in range(NETWORKS)]
            with open(out_path) as f:
                for line in f:
                    v = [float(x) for x in line.split()]
                    for i in range(NETWORKS):
                        responses[i].append((v[1 + 2 * i], v[2 + 2 * i]))
            ours[name] = {"ns": figures["ns_per_point"], "whole": whole,
                          "prepare": figures.get("prepare_ns_per_point"), "responses": responses}
            prepare = (f" (preparation {ours[name]['prepare']:.2f})"
                       if ours[name]["prepare"] is not None else "")
            print(f"{name + ':':14} {ours[name]['ns']:10.2f} ns/point in-process{prepare}, "
                  f"{whole:10.2f} whole-process")

        def worst_of(peer):
            """By engine: the largest dB and degrees of any network against peer's values."""
            worst = {}
            for name, figures in ours.items():
                each = [worst_difference(figures["responses"][i], peer[i])
                        for i in range(NETWORKS)]
                worst[name] = (max(w[0] for w in each), max(w[1] for w in each))
            return worst

        results = {}
        if have_scipy():
            times = []
            for _ in range(args.runs):
                start = time.perf_counter()
                h = scipy_responses(networks, frequencies)
                times.append(time.perf_counter() - start)
            ns = statistics.median(times) * 1e9 / evaluations
            nets_path = os.path.join(scratch, "networks.txt")
            with open(nets_path, "w") as f:
                f.write(repr(networks))
            worker = [sys.executable, os.path.abspath(__file__), "--scipy-worker", grid_path,
                      nets_path, os.path.join(scratch, "scipy.txt")]
            whole = statistics.median(timed(worker)[0] for _ in range(args.runs)) * 1e9 / evaluations
            results["scipy"] = (ns, whole, worst_of([[complex(x) for x in r] for r in h]))

        if ngspice:
            deck = os.path.join(scratch, "ladders.cir")
            data = os.path.join(scratch, "ngspice.txt")
            with open(deck, "w") as f:
                f.write(netlist(networks, per_decade, data))
            analysis, whole = [], []
            # HOME in the scratch folder: no user's .spiceinit changes the run.
            env = dict(os.environ, HOME=scratch)
            for _ in range(args.runs):
                took, stdout = timed([ngspice, "-b", deck], env=env)
                whole.append(took)
                found = re.search(r"^AC analysis time = (\S+)", stdout, re.M)
                analysis.append(float(found.group(1)) if found else took)
            peer = [[] for _ in range(NETWORKS)]
            with open(data) as f:
                for index, line in enumerate(f):
                    if index == n:
                        break  # ngspice steps a few points past the stop frequency
                    v = [float(x) for x in line.split()]
                    if abs(v[0] / frequencies[index] - 1) > 1e-9:
                        print(f"peers: ngspice's grid left ours at {v[0]} Hz", file=sys.stderr)
                        return 1
                    for i in range(NETWORKS):
                        peer[i].append(complex(v[1 + 2 * i], v[2 + 2 * i]))
            if len(peer[0]) != n:
                print(f"peers: ngspice gave {len(peer[0])} of {n} points", file=sys.stderr)
                return 1
            ns = statistics.median(analysis) * 1e9 / evaluations
            results["ngspice"] = (ns, statistics.median(whole) * 1e9 / evaluations, worst_of(peer))

    for name, (ns, whole, worst) in results.items():
        print(f"{name + ':':14} {ns:10.2f} ns/point in-process, {whole:10.2f} whole-process")
        for engine_name, figures in ours.items():
            db, deg = worst[engine_name]
            print(f"  against the {engine_name + ':':14} {ns / figures['ns']:8.1f}x in-process "
                  f"({whole / figures['whole']:.1f}x whole), worst {db:.2g} dB {deg:.2g} deg")

    def summary_of(engine_name, head):
        def figure(name):
            if name not in results:
                return "missing", "-"
            return f"{results[name][0]:.2f}", f"{results[name][0] / ours[engine_name]['ns']:.1f}"

        worst_db = max([r[2][engine_name][0] for r in results.values()], default=0.0)
        worst_deg = max([r[2][engine_name][1] for r in results.values()], default=0.0)
        (scipy_ns, scipy_ratio), (spice_ns, spice_ratio) = figure("scipy"), figure("ngspice")
        return (f"{head} scipy={scipy_ns} ns/point ({scipy_ratio}x) "
                f"ngspice={spice_ns} ns/point ({spice_ratio}x) "
                f"worst={worst_db:.6f} dB {worst_deg:.6f} deg")

    plot, sweep = ours["plot engine"], ours["sweep engine"]
    summaries = [
        (SUMMARY, summary_of("plot engine", f"peers: ours={plot['ns']:.2f} ns/point")),
        (SWEEP_SUMMARY, summary_of("sweep engine",
                                   f"peers sweep engine: ours={sweep['ns']:.2f} ns/point "
                                   f"prepare={sweep['prepare']:.2f} ns/point")),
    ]
    for _, summary in summaries:
        print(summary)
    if args.check:
        for pattern, summary in summaries:
            form = pattern.match(summary)
            if not form:
                print(f"peers: the summary line is malformed: {summary}", file=sys.stderr)
                return 1
            # The worst dB and degrees are each line's last two fields.
            worst_db, worst_deg = (float(x) for x in form.groups()[-2:])
            if not (worst_db <= 0.01 and worst_deg <= 0.1):
                print(f"peers: the peers disagree with ours beyond 0.01 dB / 0.1 deg: {summary}",
                      file=sys.stderr)
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
