#!/usr/bin/env python3
"""The plots and the colours on a real terminal (tmux, which shows no images). With
ZENTRA_GRAPHICS=symbols the response plots of ZENTRA and VANTOREX arrive as symbol art whose
text reads as text in the cells the plots write it to: the scales, the model's name, the date,
the key line, the designer's headings. With NO_COLOR=1 the text screen shows the monochrome
attributes (reverse, underline, bold, blink) and no colour at all. Skipped (status 77) where
tmux is missing."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SHARE = os.path.abspath(sys.argv[1])
ZENTRA = os.path.abspath(sys.argv[2])
VANTOREX = os.path.abspath(sys.argv[3])
PARTS = sys.argv[4:] or ["modeler", "designer", "no-colour"]  # what to run, in parallel ctests
SOCKET = "e2e-plots-%d" % os.getpid()
ROWS, COLUMNS = 25, 80
failures = []

# The response plot's text cells (row, column, text) for a model whose reference level is 90
# dB: the level scale from 110 down to 60 in "###" at column 71, the phase scale in "####" at
# column 76, the file name at row 2, the frequency line at row 22, the key line at row 24.
MODEL_NAME = "MONITOR.MOD"
KEY_LINE = "<S>ave            <P>rint           <M>enu         Resolution LOW "
PLOT_CELLS = [(1 + 2 * i, 71, "%3d" % (110 - 5 * i)) for i in range(11)] + \
    [(5 + 2 * i, 76, "%4d" % (180 - 90 * i)) for i in range(5)] + [
    (2, 2, MODEL_NAME),
    (22, 17, "100               1K              10K"),
    (24, 2, KEY_LINE),
]
# The designer's response curve of a two-way order-2 APC design at 3000 Hz, both polarities
# normal: levels "###db" at column 70, the heading in the number text form (a blank for the
# sign and one after each number), the phases, the family, the load note.
DESIGN_CELLS = [(1 + 2 * i, 70, "%3ddb" % (20 - 5 * i)) for i in range(11)] + \
    [(5 + 2 * i, 76, "%4d" % (180 - 90 * i)) for i in range(5)] + [
    (2, 2, " 2  way, order 2 , Frequency 3000 Hz"),
    (2, 65, "APC"),
    (3, 3, "Low  phase N"),
    (4, 3, "High phase N"),
    (22, 17, "100               1K              10K"),
    (22, 69, "Voltage"),
    (24, 2, "Response curve of model is based on resistive or impedance corrected loads."),
]
SEXTANTS = re.compile("[\U0001FB00-\U0001FB3B\u258C\u2590]")


def check(ok, what):
    print(("PASS  " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def tmux(*args, check_status=True):
    result = subprocess.run(["tmux", "-L", SOCKET] + list(args), capture_output=True, text=True)
    if check_status and result.returncode != 0:
        raise RuntimeError("tmux %s: %s" % (" ".join(args), result.stderr.strip()))
    return result.stdout


def capture(session):
    lines = tmux("capture-pane", "-p", "-t", session).split("\n")[:ROWS]
    return [line.ljust(COLUMNS) for line in lines + [""] * (ROWS - len(lines))]


def wait_for(session, predicate, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        lines = capture(session)
        if predicate(lines):
            return lines
        time.sleep(0.02)
    return None


def has(text):
    return lambda lines: any(text in line for line in lines)


def start(session, command, env):
    args = ["new-session", "-d", "-s", session, "-x", str(COLUMNS), "-y", str(ROWS),
            "-e", "LANG=C.UTF-8", "-e", "TERM=" + TERM]
    for e in env:
        args += ["-e", e]
    tmux(*(args + ["sh", "-c", command + "; sleep 60"]))


def send(session, *keys):
    """Keys as a person types them: the programs empty the keyboard before some fields."""
    for key in keys:
        if key in ("Enter", "Escape"):
            tmux("send-keys", "-t", session, key)
        else:
            tmux("send-keys", "-t", session, "-l", key)
        time.sleep(0.15)


def at(lines, row, column, length):
    return lines[row - 1][column - 1:column - 1 + length]


def cells_read(lines, cells, what):
    """Each text of `cells` at its row and column; the art around the text is symbols."""
    shown = [(r, c, t, at(lines, r, c, len(t))) for r, c, t in cells]
    wrong = [cell for cell in shown if cell[3] != cell[2]]
    for r, c, t, there in wrong[:5]:
        print("      row %d column %d: %r shows %r" % (r, c, t, there))
    check(not wrong, "%s: all %d texts read at their cells" % (what, len(cells)))
    art = sum(1 for line in lines[:21] if SEXTANTS.search(line))
    check(art >= 20, "%s: the grid and curve are sextant art (%d of rows 1-21)" % (what, art))


def workspace(tmp):
    """The share's batch files and tables, and one model: the share's full-range driver with
    its sensitivity raised to 88.75 dB, so that with half its 2.5 dB step the reference level
    is 90."""
    folder = os.path.join(tmp, "workspace")
    os.makedirs(os.path.join(folder, "XFILES"))
    for name in os.listdir(SHARE):
        if os.path.isfile(os.path.join(SHARE, name)):
            shutil.copy(os.path.join(SHARE, name), folder)
    with open(os.path.join(SHARE, "XFILES", "FULLRNG.MOD"), encoding="latin-1") as f:
        lines = f.read().split("\n")
    assert lines[6].split()[:3] == ["87", ".5", "600"] and lines[7].strip() == "2.5", lines[6:8]
    lines[6] = lines[6].replace(" 87 ", " 88.75 ", 1)
    with open(os.path.join(folder, "XFILES", MODEL_NAME), "w", encoding="latin-1") as f:
        f.write("\n".join(lines))
    return folder


def modeler_plot(folder):
    start("zentra", "cd '%s' && '%s'" % (folder, ZENTRA), ["ZENTRA_GRAPHICS=symbols"])
    if not check(wait_for("zentra", has("A Loudspeaker Modeling Program")) is not None,
                 "zentra reaches its main menu"):
        return
    send("zentra", "l", "Enter")
    if not check(wait_for("zentra", has("Model loaded: " + MODEL_NAME)) is not None,
                 "the browser loads " + MODEL_NAME):
        return
    days = {time.strftime("%m-%d-%Y")}
    send("zentra", "r")
    lines = wait_for("zentra", lambda lines: at(lines, 24, 2, len(KEY_LINE)) == KEY_LINE)
    days.add(time.strftime("%m-%d-%Y"))
    lines = lines or capture("zentra")
    cells_read(lines, PLOT_CELLS, '"R", the response plot')
    check(at(lines, 2, 59, 10) in days, "the date at row 2, column 59 (%r)" % at(lines, 2, 59, 10))
    send("zentra", "s")
    check(wait_for("zentra", lambda lines: at(lines, 24, 2, 7) == "<S>aved") is not None,
          '"S": "<S>aved" at row 24, column 2')
    send("zentra", "m")
    check(wait_for("zentra", has("A Loudspeaker Modeling Program")) is not None,
          '"M" returns to the menu')
    tmux("kill-session", "-t", "zentra", check_status=False)


def designer_plot(folder):
    start("vantorex", "cd '%s' && '%s'" % (folder, VANTOREX), ["ZENTRA_GRAPHICS=symbols"])
    if not check(wait_for("vantorex", has("Create a new model")) is not None,
                 "vantorex reaches its menu"):
        return
    send("vantorex", "c", "2", "Enter", "Enter", "Enter", "Enter", "2", "Enter", "3000", "Enter",
         "8", "Enter", "8", "Enter")
    if not check(wait_for("vantorex", has("Run curve on current model")) is not None,
                 "vantorex designs a two-way"):
        return
    send("vantorex", "r")
    last = DESIGN_CELLS[-1]
    lines = wait_for("vantorex", lambda lines: at(lines, last[0], last[1], len(last[2])) == last[2])
    cells_read(lines or capture("vantorex"), DESIGN_CELLS, '"R", the designer\'s response curve')
    tmux("kill-session", "-t", "vantorex", check_status=False)


SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def shown_attributes(text):
    """Each cell's (bold, underline, blink, reverse) from capture-pane -e, and whether any
    colour was set. The state runs on from one line to the next."""
    state = {"bold": False, "underline": False, "blink": False, "reverse": False}
    coloured = []
    rows = []
    for line in text.split("\n")[:ROWS]:
        row = []
        at_char = 0
        while at_char < len(line):
            m = SGR.match(line, at_char)
            if m:
                params = [int(p) if p else 0 for p in re.split("[;:]", m.group(1) or "0")]
                k = 0
                while k < len(params):
                    p = params[k]
                    if p == 0:
                        state = dict.fromkeys(state, False)
                    elif p in (1, 4, 5, 7):
                        state[{1: "bold", 4: "underline", 5: "blink", 7: "reverse"}[p]] = True
                    elif p in (22, 24, 25, 27):
                        state[{22: "bold", 24: "underline", 25: "blink", 27: "reverse"}[p]] = False
                    elif p in (39, 49):
                        pass
                    else:
                        coloured.append(m.group(0))
                        if p in (38, 48) and k + 1 < len(params):
                            k += 2 if params[k + 1] == 5 else 4
                    k += 1
                at_char = m.end()
                continue
            row.append((state["bold"], state["underline"], state["blink"], state["reverse"]))
            at_char += 1
        rows.append(row + [row[-1] if row else (False,) * 4] * (COLUMNS - len(row)))
    return rows, coloured


def monochrome_of(attribute):
    """How a monochrome adapter shows an attribute byte."""
    foreground, background = attribute & 15, (attribute >> 4) & 7
    return (bool(foreground & 8), background == 0 and (foreground & 7) == 1,
            bool(attribute & 128), background != 0)


def no_colour(folder, tmp):
    copy = os.path.join(tmp, "headless")
    shutil.copytree(folder, copy)
    dump = os.path.join(tmp, "attributes.txt")
    subprocess.run([ZENTRA, "--adapter", "mono", "--keys", "x", "--dump-attrs", dump], cwd=copy,
                   check=False, capture_output=True)
    with open(dump, encoding="ascii") as f:
        attributes = [[int(line[k:k + 2], 16) for k in range(0, 2 * COLUMNS, 2)]
                      for line in f.read().split("\n")[:ROWS]]
    want = [[monochrome_of(a) for a in row] for row in attributes]

    for session, env in (("plain", []), ("mono", ["NO_COLOR=1"])):
        start(session, "cd '%s' && '%s'" % (folder, ZENTRA), env)
        if not check(wait_for(session, has("A Loudspeaker Modeling Program")) is not None,
                     "zentra reaches its main menu (%s)" % (" ".join(env) or "colours")):
            continue
        time.sleep(0.1)
        text = tmux("capture-pane", "-p", "-e", "-N", "-t", session)
        shown, coloured = shown_attributes(text)
        if not env:
            check(bool(coloured), "without NO_COLOR the menu is in colour (%d colour sequences)" %
                  len(coloured))
        else:
            check(not coloured, "NO_COLOR=1: no colour sequence at all (%r)" % coloured[:3])
            differ = [(r + 1, c + 1) for r in range(ROWS) for c in range(COLUMNS)
                      if shown[r][c] != want[r][c]]
            for r, c in differ[:5]:
                print("      row %d column %d: attribute %02X wants %s, shows %s" %
                      (r, c, attributes[r - 1][c - 1], want[r - 1][c - 1], shown[r - 1][c - 1]))
            kinds = {w for row in want for w in row}
            check(not differ and len(kinds) > 1,
                  "NO_COLOR=1: every cell in the monochrome attributes of its attribute byte "
                  "(%d kinds, %d cells differ)" % (len(kinds), len(differ)))
        tmux("kill-session", "-t", session, check_status=False)


TERM = "tmux-256color"


def main():
    global TERM
    if shutil.which("tmux") is None:
        print("SKIP: tmux is not installed")
        return 77
    if subprocess.run(["infocmp", TERM], capture_output=True).returncode != 0:
        TERM = "screen-256color"
    tmp = tempfile.mkdtemp(prefix="e2e-plots-")
    try:
        tmux("-f", "/dev/null", "start-server", ";", "set-option", "-g", "exit-empty", "off",
             ";", "set-option", "-g", "status", "off")
        folder = workspace(tmp)
        if "modeler" in PARTS:
            modeler_plot(folder)
        if "designer" in PARTS:
            designer_plot(folder)
        if "no-colour" in PARTS:
            no_colour(folder, tmp)
    finally:
        tmux("kill-server", check_status=False)
        shutil.rmtree(tmp, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
