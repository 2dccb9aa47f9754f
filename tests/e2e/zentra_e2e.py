#!/usr/bin/env python3
"""ZENTRA on a real terminal (tmux), as a user starts it: the README's run command reaches the
main menu in a fresh workspace, a sample model is opened through the browser, the options box
opens and a lone Esc leaves it at once, and after "E" and after SIGTERM the shell's terminal is
in its normal mode. Each screen's text is compared with the same keys run headless."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.abspath(sys.argv[1])
ZENTRA = os.path.abspath(sys.argv[2])
SOCKET = "e2e-zentra-%d" % os.getpid()
ROWS, COLUMNS = 25, 80
ESC_LIMIT_MS = 50.0
failures = []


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


def capture():
    return tmux("capture-pane", "-p", "-t", "e2e").split("\n")[:ROWS]


def wait_for(predicate, timeout=5.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        lines = capture()
        if predicate(lines):
            return lines
        time.sleep(0.002)
    return None


def has(text):
    return lambda lines: any(text in line for line in lines)


def lacks(text):
    return lambda lines: not any(text in line for line in lines)


def headless_page(workspace, keys, tmp):
    """The page text after `keys`, from a headless run in a copy of the workspace."""
    copy = os.path.join(tmp, "headless")
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(workspace, copy)
    dump = os.path.join(tmp, "page.txt")
    # The key script ends the session; "x" is ignored by the menu and keeps nothing waiting.
    subprocess.run([ZENTRA, "--keys", keys, "--dump", dump], cwd=copy, check=False,
                   capture_output=True)
    with open(dump, encoding="utf-8") as f:
        return f.read().split("\n")[:ROWS]


def same_page(workspace, keys, tmp, what):
    want = headless_page(workspace, keys, tmp)
    shown = capture()
    differ = [r + 1 for r in range(ROWS)
              if (shown[r] if r < len(shown) else "").rstrip() != want[r].rstrip()]
    for r in differ[:3]:
        print("      row %d shown   %r" % (r, shown[r - 1] if r <= len(shown) else ""))
        print("      row %d headless %r" % (r, want[r - 1]))
    return check(not differ, "%s: the page's text as the headless run holds it" % what)


def start(command, tmp, env=()):
    pid_file = os.path.join(tmp, "shell.pid")
    if os.path.exists(pid_file):
        os.remove(pid_file)
    # The shell reports the status and the terminal modes after the program.
    script = ("echo $$ > %s; %s; echo status $?; stty -a; echo end of modes; sleep 60" %
              (pid_file, command))
    args = ["new-session", "-d", "-s", "e2e", "-x", str(COLUMNS), "-y", str(ROWS),
            "-e", "LANG=C.UTF-8", "-e", "TERM=" + TERM]
    for e in env:
        args += ["-e", e]
    tmux(*(args + ["sh", "-c", script]))


def modes_restored(label, status):
    lines = wait_for(has("end of modes"), timeout=10.0)
    text = "\n".join(lines or [])
    check(lines is not None and ("status %d" % status) in text,
          "after %s zentra ends with status %d" % (label, status))
    check(re.search(r"(?<![-\w])icanon\b", text) is not None and
          re.search(r"(?<![-\w])echo\b", text) is not None,
          "after %s the terminal is back in its normal mode (echo, icanon)" % label)
    check(tmux("display-message", "-p", "-t", "e2e", "#{alternate_on}").strip() == "0",
          "after %s the normal screen is back" % label)
    tmux("kill-session", "-t", "e2e", check_status=False)


TMUX_KEYS = {"Enter": "Enter", "Esc": "Escape", "Tab": "Tab", "Del": "DC", "Down": "Down",
             "Up": "Up"}


def send_script(keys):
    """Sends a key script (the programs' own notation) through tmux, key by key, as a person
    types: the programs empty the keyboard before some fields, as they always did."""
    for name, text in re.findall(r"\{(\w+)\}|([^{])", keys):
        tmux("send-keys", "-t", "e2e", TMUX_KEYS[name] if name else "-l", *([] if name else [text]))
        time.sleep(0.3)


def hand_over(workspace, tmp):
    """"C" runs the shipped PASNET.BAT: VANTOREX designs a two-way crossover, saves it for ZENTRA
    and ends; ZENTRA's browser then lists the design, which loads and plots."""
    tmux("send-keys", "-t", "e2e", "c")
    if not check(wait_for(has("VANTOREX"), timeout=10.0) is not None,
                 '"C" starts VANTOREX through PASNET.BAT'):
        return
    time.sleep(1.0)  # as a person would, before typing into a program that has just started
    send_script("c2{Enter}{Enter}{Enter}{Enter}2{Enter}3000{Enter}8{Enter}8{Enter}")
    check(wait_for(has("View crossover schematic")) is not None, "VANTOREX designs a two-way")
    tmux("send-keys", "-t", "e2e", "s")
    time.sleep(0.3)
    tmux("send-keys", "-t", "e2e", "e")
    check(wait_for(has("A Loudspeaker Modeling Program"), timeout=10.0) is not None,
          '"E" in VANTOREX returns to ZENTRA\'s menu')
    check(os.path.isfile(os.path.join(workspace, "XFILES", "PASSIVE.TMP")),
          "the design is saved as XFILES/PASSIVE.TMP")
    tmux("send-keys", "-t", "e2e", "l")
    check(wait_for(has("PASSIVE.TMP")) is not None, "the browser lists PASSIVE.TMP")
    # FULLRNG.MOD, PASSIVE.TMP, THREEWAY.MOD, TWOWAY.MOD: the design is the second.
    send_script("{Down}{Enter}")
    if not check(wait_for(has("Model loaded: PASSIVE.TMP")) is not None, "PASSIVE.TMP loads"):
        return
    # "R": tmux shows no images, so the plot arrives as symbol art over the whole pane.
    tmux("send-keys", "-t", "e2e", "r")
    symbols = re.compile("[\u2580-\u259f\U0001fb00-\U0001fb3b]")
    art = wait_for(lambda lines: lacks("Loudspeaker Modeling")(lines) and
                   sum(1 for line in lines if symbols.search(line)) >= 20, timeout=10.0)
    check(art is not None, '"R" shows the plot as symbol art')
    tmux("send-keys", "-t", "e2e", "m")
    check(wait_for(has("A Loudspeaker Modeling Program")) is not None, '"M" returns to the menu')
    time.sleep(0.2)
    same_page(workspace, "l{Down}{Enter}rm", tmp, "the menu after the plot, clean and whole")


def esc_leaves_options():
    """Milliseconds from Esc in the options box to the menu without the box, best of five."""
    times = []
    for _ in range(5):
        tmux("send-keys", "-t", "e2e", "o")
        if wait_for(has("OPTIONS     <ESC>")) is None:
            break
        start_time = time.monotonic()
        tmux("send-keys", "-t", "e2e", "Escape")
        if wait_for(lacks("OPTIONS     <ESC>"), timeout=2.0) is None:
            break
        times.append((time.monotonic() - start_time) * 1000)
        if times[-1] < ESC_LIMIT_MS:
            break
    return times


TERM = "tmux-256color"


def main():
    global TERM
    if shutil.which("tmux") is None:
        print("SKIP: tmux is not installed")
        return 77
    if subprocess.run(["infocmp", TERM], capture_output=True).returncode != 0:
        TERM = "screen-256color"
    tmp = tempfile.mkdtemp(prefix="e2e-zentra-")
    workspace = os.path.join(tmp, "workspace")
    try:
        tmux("-f", "/dev/null", "start-server", ";", "set-option", "-g", "exit-empty", "off",
             ";", "set-option", "-g", "status", "off")
        # The README's run command, with the workspace put in a temporary folder.
        start("bash %s/tools/start.sh" % ROOT, tmp, env=["ZENTRA_WORKSPACE=" + workspace])
        lines = wait_for(has("A Loudspeaker Modeling Program"), timeout=600.0)
        if not check(lines is not None, "tools/start.sh reaches ZENTRA's main menu"):
            print("\n".join(capture()))
            return 1
        check(os.path.isfile(os.path.join(workspace, "XFILES", "TWOWAY.MOD")),
              "the workspace is prepared with the sample models")
        fresh = os.path.join(tmp, "fresh")
        shutil.copytree(workspace, fresh)
        same_page(fresh, "x", tmp, "the main menu")

        tmux("send-keys", "-t", "e2e", "l")
        check(wait_for(has("Highlight the file to be loaded")) is not None,
              "l opens the file browser")
        tmux("send-keys", "-t", "e2e", "Down", "Enter")
        check(wait_for(has("Model loaded")) is not None, "Down, Enter loads a sample model")
        same_page(fresh, "l{Down}{Enter}", tmp, "the menu with the model loaded")

        times = esc_leaves_options()
        print("      Esc left the options box after: " + ", ".join("%.1f ms" % t for t in times))
        check(times and min(times) < ESC_LIMIT_MS,
              "a lone Esc leaves the options box within %.0f ms" % ESC_LIMIT_MS)
        tmux("send-keys", "-t", "e2e", "o")
        wait_for(has("OPTIONS     <ESC>"))
        same_page(fresh, "l{Down}{Enter}o", tmp, "the options box")
        tmux("send-keys", "-t", "e2e", "Escape")
        wait_for(lacks("OPTIONS     <ESC>"))
        hand_over(workspace, tmp)
        tmux("send-keys", "-t", "e2e", "e")
        modes_restored('"E"', 0)

        start("cd %s && %s" % (workspace, ZENTRA), tmp)
        if wait_for(has("A Loudspeaker Modeling Program")) is not None:
            pid = int(tmux("display-message", "-p", "-t", "e2e", "#{pane_pid}").strip())
            children = subprocess.run(["pgrep", "-P", str(pid)], capture_output=True,
                                      text=True).stdout.split()
            for child in children:
                os.kill(int(child), signal.SIGTERM)
            modes_restored("SIGTERM", 143)
        else:
            check(False, "zentra starts a second time")
    finally:
        tmux("kill-server", check_status=False)
        shutil.rmtree(tmp, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
