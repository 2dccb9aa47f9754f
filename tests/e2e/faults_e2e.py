#!/usr/bin/env python3
"""ZENTRA on a real terminal (tmux) meeting faults: SIGINT, SIGTERM, SIGHUP and SIGSEGV at the
menu, in an editor field, in a dialog, on the response plot and while a batch file runs give the terminal back in its
normal mode (stty -g as before, cursor visible, no alternate screen); a terminal made smaller
than 80 x 25 and then restored shows the whole page again, and so does any size a batch file
sets with stty (up to 65535 x 65535), without a crash and with memory that does not follow the
size; a killed pane ends the program within two seconds without spinning, also where SIGHUP is
ignored."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import terminal_e2e as kit  # noqa: E402  (the capture parser and colour order)

ZENTRA = os.path.abspath(sys.argv[1])
SOCKET = "e2e-faults-%d" % os.getpid()
kit.SOCKET = SOCKET
failures = []

# Where a fault meets the program: the keys that lead there and what the screen then shows.
PLACES = {
    "menu": ([], "Exit to system"),
    "field": (["o", "f"], "HIGH"),
    "dialog": (["p"], "Printer port"),
    "batch": (["c"], "batch running"),
    # tmux shows no images, so the plot arrives as symbol art over the whole pane.
    "plot": (["l", "Enter", "r"],
             lambda lines: sum(1 for line in lines
                               if re.search("[\u2580-\u259f\U0001fb00-\U0001fb3b]", line)) >= 20),
}
SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "share", "XFILES",
                      "TWOWAY.MOD")


def check(ok, what):
    print(("PASS  " if ok else "FAIL  ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def tmux(*args, check_status=True):
    return kit.tmux(*args, check_status=check_status)


def wait_for(predicate, timeout=5.0):
    return kit.wait_for(predicate, timeout)


def wait_file(path, timeout=5.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(path) and os.path.getsize(path) > 0:
            time.sleep(0.05)
            with open(path) as f:
                return f.read().strip()
        time.sleep(0.01)
    return None


def workspace(tmp, name, batch_seconds=30):
    ws = os.path.join(tmp, name)
    os.makedirs(os.path.join(ws, "XFILES"))
    with open(os.path.join(ws, "PASNET.BAT"), "w") as f:
        f.write("echo batch running\nsleep %d\n" % batch_seconds)
    shutil.copy(SAMPLE, os.path.join(ws, "XFILES"))  # the one model the plot place loads
    return ws


def start(term, ws, prelude=""):
    """ZENTRA in a fresh tmux session in `ws`; the shell around it records the terminal's modes
    before and after and the program's status. Answers the program's process id."""
    inner = "echo $$ > pid; exec %s" % ZENTRA
    command = ("cd %s; stty -g > before; trap : INT; %s sh -c '%s'; echo $? > status; "
               "stty -g > after; sleep 60" % (ws, prelude, inner))
    tmux("new-session", "-d", "-s", "e2e", "-x", "80", "-y", "25", "-e", "LANG=C.UTF-8",
         "-e", "TERM=" + term, command)
    pid = wait_file(os.path.join(ws, "pid"))
    wait_for(kit.screen_has("Exit to system"))
    return int(pid) if pid else None


def go_to(place):
    keys, shows = PLACES[place]
    for key in keys:
        tmux("send-keys", "-t", "e2e", key)
        time.sleep(0.3)
    shown = shows if callable(shows) else kit.screen_has(shows)
    return wait_for(shown, timeout=10.0) is not None


def signal_case(term, tmp, place, name):
    label = "%s %s" % (name, place)
    ws = workspace(tmp, "%s-%s" % (place, name))
    pid = start(term, ws)
    if not check(pid is not None and go_to(place), "%s: ZENTRA reaches the %s" % (label, place)):
        tmux("kill-session", "-t", "e2e", check_status=False)
        return
    expected = 128 + getattr(signal, name)
    if name == "SIGINT":
        tmux("send-keys", "-t", "e2e", "C-c")
        if place == "batch":
            # Ctrl+C ends the batch file, as in a shell; ZENTRA takes the terminal back.
            check(wait_for(kit.screen_has("Exit to system")) is not None,
                  "%s: the batch file ends and the menu is back" % label)
            tmux("send-keys", "-t", "e2e", "e")
            expected = 0
    else:
        os.kill(pid, getattr(signal, name))
    status = wait_file(os.path.join(ws, "status"))
    after = wait_file(os.path.join(ws, "after"))
    with open(os.path.join(ws, "before")) as f:
        before = f.read().strip()
    check(status == str(expected), "%s: ZENTRA ends with status %d (%s)" % (label, expected, status))
    check(after == before, "%s: stty -g as before" % label)
    check(tmux("display-message", "-p", "-t", "e2e", "#{alternate_on}").strip() == "0",
          "%s: the normal screen is back" % label)
    check(tmux("display-message", "-p", "-t", "e2e", "#{cursor_flag}").strip() == "1",
          "%s: the cursor is visible" % label)
    tmux("kill-session", "-t", "e2e", check_status=False)


def expected_cells(keys, ws):
    """The page as ZENTRA holds it after `keys`, from a headless run in the same workspace."""
    text_path, attrs_path = os.path.join(ws, "page.txt"), os.path.join(ws, "attrs.txt")
    subprocess.run([ZENTRA, "--keys", keys, "--dump", text_path, "--dump-attrs", attrs_path],
                   cwd=ws, check=True)
    with open(text_path, encoding="utf-8") as f:
        text = f.read().split("\n")
    with open(attrs_path) as f:
        attrs = f.read().split("\n")
    rows = []
    for r in range(25):
        row = []
        for c in range(80):
            a = int(attrs[r][2 * c:2 * c + 2], 16)
            row.append((text[r][c], kit.terminal_colour(a & 15),
                        kit.terminal_colour((a >> 4) & 7), bool(a & 128)))
        rows.append(row)
    return rows


def page_whole(keys, ws, what):
    expected = expected_cells(keys, ws)
    shown = kit.parse_capture(tmux("capture-pane", "-p", "-e", "-N", "-t", "e2e"))
    differ = [(r + 1, c + 1, shown[r][c] if r < len(shown) and c < len(shown[r]) else None,
               expected[r][c]) for r in range(25) for c in range(80)
              if not (r < len(shown) and c < len(shown[r]) and shown[r][c] == expected[r][c])]
    for difference in differ[:5]:
        print("      row %d column %d: shown %r, page holds %r" % difference)
    return check(not differ, "%s: all 2000 cells as the page holds them (%d differ)" %
                 (what, len(differ)))


def resize_case(term, tmp, place):
    ws = workspace(tmp, "resize-" + place)
    pid = start(term, ws)
    if not check(pid is not None and go_to(place), "resize: ZENTRA reaches the " + place):
        tmux("kill-session", "-t", "e2e", check_status=False)
        return
    for columns, rows in ((79, 25), (80, 24), (40, 10)):
        tmux("resize-window", "-t", "e2e", "-x", str(columns), "-y", str(rows))
        check(wait_for(kit.screen_has("Please enlarge the terminal")) is not None,
              "resize %s: %d x %d shows the notice" % (place, columns, rows))
        tmux("resize-window", "-t", "e2e", "-x", "80", "-y", "25")
        wait_for(lambda lines: not any("Please enlarge" in line for line in lines))
        time.sleep(0.1)
        page_whole("".join(PLACES[place][0]), ws,
                   "resize %s: %d x %d and back" % (place, columns, rows))
    tmux("kill-session", "-t", "e2e", check_status=False)


def resident_mib(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024.0
    except OSError:
        pass
    return None


def stty_size_case(term, tmp):
    """A batch file sets the terminal's size with stty; when it ends ZENTRA takes that size."""
    ws = workspace(tmp, "stty-size")
    with open(os.path.join(ws, "PASNET.BAT"), "w") as f:
        f.write("rm -f DONE; stty $(cat SIZE); echo done > DONE\n")
    # Under the address sanitizer freed memory waits in its quarantine; what is measured is what
    # the program holds.
    pid = start(term, ws, prelude="ASAN_OPTIONS=${ASAN_OPTIONS:-}:quarantine_size_mb=0")
    if not check(pid is not None, "stty sizes: ZENTRA starts"):
        tmux("kill-session", "-t", "e2e", check_status=False)
        return
    # Growth is measured from the menu's own footprint (larger in a sanitized build); a screen
    # of the asked size would take hundreds of MiB to GiBs.
    at_menu = resident_mib(pid) or 0
    # rows, columns, what the pane shows afterwards ("page": the menu at the top left).
    for rows, columns, shows in ((0, 0, "page"), (1, 1, "notice"), (25, 79, "notice"),
                                 (32767, 80, "page"), (32768, 80, "page"), (25, 32768, "page"),
                                 (65535, 65535, "page"), (10000, 10000, "page")):
        label = "stty rows %d cols %d" % (rows, columns)
        with open(os.path.join(ws, "SIZE"), "w") as f:
            f.write("rows %d cols %d\n" % (rows, columns))
        tmux("send-keys", "-t", "e2e", "c")
        wait_file(os.path.join(ws, "DONE"))
        time.sleep(0.5)
        lines = kit.capture_text()
        alive = cpu_seconds(pid)[1] not in (None, "Z")
        check(alive, "%s: ZENTRA still runs" % label)
        if not alive:
            break
        if shows == "notice":
            # As much of it as the width that stty set takes (tmux keeps its own).
            check("Please enlarge"[:columns] in lines[0], "%s: the notice" % label)
        else:
            check(any("Exit to system" in line for line in lines), "%s: the menu" % label)
        used = resident_mib(pid)
        check(used is not None and used - at_menu < 64,
              "%s: %.1f MiB resident, %.1f at the menu" % (label, used or -1, at_menu))
        # The window's own size again, as a resize tells it.
        tmux("resize-window", "-t", "e2e", "-x", "81", "-y", "25")
        time.sleep(0.2)
        tmux("resize-window", "-t", "e2e", "-x", "80", "-y", "25")
        wait_for(lambda lines: any("Exit to system" in line for line in lines))
        time.sleep(0.1)
        page_whole("", ws, "%s, then 80 x 25" % label)
    tmux("kill-session", "-t", "e2e", check_status=False)


def cpu_seconds(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK"), fields[0]
    except (OSError, IndexError):
        return None, None


def pane_killed_case(term, tmp, place, prelude, label):
    # A batch file that ignores the hang-up as well runs to its end (a second) before ZENTRA
    # finds its terminal gone.
    ws = workspace(tmp, "pane-%s-%s" % (place, label.replace(" ", "-")), batch_seconds=1)
    pid = start(term, ws, prelude)
    if not check(pid is not None and go_to(place), "pane killed %s: ZENTRA reaches the %s" %
                 (label, place)):
        tmux("kill-session", "-t", "e2e", check_status=False)
        return
    tmux("kill-session", "-t", "e2e")
    deadline = time.monotonic() + (3.0 if place == "batch" else 2.0)
    used, state = cpu_seconds(pid)
    used = used or 0.0  # gone at once
    while time.monotonic() < deadline:
        used_now, state = cpu_seconds(pid)
        if used_now is None or state == "Z":
            break
        used = used_now
        time.sleep(0.02)
    gone = state is None or state == "Z"
    check(gone, "pane killed %s at the %s: ZENTRA is gone within %s" %
          (label, place, "the batch file's second and 2 s" if place == "batch" else "2 s"))
    check(used < 0.5, "pane killed %s at the %s: no busy loop (%.2f s of CPU in all)" %
          (label, place, used))
    if not gone:
        print("      used %.2f s of CPU by then" % used)
        os.kill(pid, signal.SIGKILL)


def main():
    if shutil.which("tmux") is None:
        print("SKIP: tmux is not installed")
        return 77
    term = "tmux-256color"
    if subprocess.run(["infocmp", term], capture_output=True).returncode != 0:
        term = "screen-256color"
    tmp = tempfile.mkdtemp(prefix="e2e-faults-")
    try:
        tmux("-f", "/dev/null", "start-server", ";", "set-option", "-g", "exit-empty", "off",
             ";", "set-option", "-g", "status", "off")
        for place in PLACES:
            for name in ("SIGINT", "SIGTERM", "SIGHUP", "SIGSEGV"):
                signal_case(term, tmp, place, name)
        for place in ("menu", "dialog", "field"):
            resize_case(term, tmp, place)
        stty_size_case(term, tmp)
        for place in ("menu", "field", "batch"):
            pane_killed_case(term, tmp, place, "", "")
            pane_killed_case(term, tmp, place, "trap '' HUP;", "with SIGHUP ignored")
    finally:
        tmux("kill-server", check_status=False)
        shutil.rmtree(tmp, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
