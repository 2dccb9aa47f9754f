#!/usr/bin/env python3
"""kitdemo on a real terminal (tmux): the screen as the program's page holds it (every cell's
character and colours, compared with the same session run headless), a field edited with the
cursor keys, a lone Esc answered within 50 ms, the graphics screen as symbol art and the page
whole again after it, a resize, and the terminal given back after signals."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

KITDEMO = os.path.abspath(sys.argv[1])
SOCKET = "e2e-terminal-%d" % os.getpid()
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


def capture_text():
    return tmux("capture-pane", "-p", "-t", "e2e").split("\n")


def wait_for(predicate, timeout=5.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        lines = capture_text()
        if predicate(lines):
            return lines
        time.sleep(0.002)
    return None


def wait_for_colours(predicate, timeout=5.0):
    """Like wait_for, on the rows with their colour sequences (capture-pane -e)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        rows = tmux("capture-pane", "-p", "-e", "-t", "e2e").split("\n")[:ROWS]
        if predicate(rows):
            return rows
        time.sleep(0.01)
    return None


TRUE_COLOUR = re.compile(r"\x1b\[[0-9;]*[34]8;2;")


def graphics_as_symbols(keys, tmp):
    """kitdemo's test picture (blue left, yellow right, a white diagonal) under tmux, which
    does not answer for sixel: symbol art in true colour over the whole page; a key gives the
    page back with nothing of the picture left. Returns the keys sent."""
    tmux("send-keys", "-t", "e2e", "Enter")
    wait_for(screen_has("g shows a picture"))
    tmux("send-keys", "-t", "e2e", "g")

    def both_halves(row):
        return "2;0;0;170m" in row and "2;255;255;85m" in row

    rows = wait_for_colours(lambda rows: sum(both_halves(r) for r in rows) == ROWS)
    shown = rows or tmux("capture-pane", "-p", "-e", "-t", "e2e").split("\n")[:ROWS]
    check(rows is not None,
          "g: the picture as true-colour symbols, blue and yellow on all %d rows (%d are)" %
          (ROWS, sum(both_halves(r) for r in shown)))
    text = capture_text()
    check(not any("Field:" in line for line in text), "the picture stands in for the page")
    check(any(ch in "\u2500\u2501\u2574\u2575\u2576\u2577\u2578\u2594\u2581" or
              "\u2580" <= ch <= "\u259f" or "\U0001fb00" <= ch <= "\U0001fb3b"
              for line in text for ch in line),
          "the diagonal is drawn with block or sextant symbols")

    tmux("send-keys", "-t", "e2e", "x")
    keys += "{Enter}gx"
    wait_for(screen_has("Field:"))
    rows = wait_for_colours(lambda rows: not any(TRUE_COLOUR.search(r) for r in rows),
                            timeout=2.0)
    check(rows is not None, "back in text: no true-colour cell of the picture is left")
    compare_page(keys, tmp, "back from the picture: the page drawn whole")
    return keys


def screen_has(text):
    return lambda lines: any(text in line for line in lines)


# PC colour order (black, blue, green, cyan, red, magenta, brown, grey) onto the terminal's
# (black, red, green, yellow, blue, magenta, cyan, white).
def terminal_colour(pc):
    return [0, 4, 2, 6, 1, 5, 3, 7][pc & 7] + (8 if pc & 8 else 0)


def parse_capture(text):
    """Cells (character, foreground, background, blink) of `capture-pane -e -N` output. The
    colours run on from one line to the next, as tmux writes them."""
    rows = []
    fg, bg, blink, bold = None, None, False, False
    for line in text.split("\n")[:-1] if text.endswith("\n") else text.split("\n"):
        cells = []
        i = 0
        while i < len(line):
            match = re.match(r"\x1b\[([0-9;]*)m", line[i:])
            if match:
                params = [int(p) if p else 0 for p in match.group(1).split(";")]
                k = 0
                while k < len(params):
                    p = params[k]
                    if p == 0:
                        fg, bg, blink, bold = None, None, False, False
                    elif p == 1:
                        bold = True
                    elif p == 22:
                        bold = False
                    elif p == 5:
                        blink = True
                    elif p == 25:
                        blink = False
                    elif 30 <= p <= 37:
                        fg = p - 30
                    elif 90 <= p <= 97:
                        fg = p - 90 + 8
                    elif p == 39:
                        fg = None
                    elif 40 <= p <= 47:
                        bg = p - 40
                    elif 100 <= p <= 107:
                        bg = p - 100 + 8
                    elif p == 49:
                        bg = None
                    elif p in (38, 48) and k + 2 < len(params) and params[k + 1] == 5:
                        if p == 38:
                            fg = params[k + 2]
                        else:
                            bg = params[k + 2]
                        k += 2
                    k += 1
                i += match.end()
                continue
            if line[i] == "\x1b":  # another control sequence (character set): no cell
                match = re.match(r"\x1b[()][0-9A-Za-z]|\x1b\[[0-9;?]*[A-Za-z]", line[i:])
                i += match.end() if match else 1
                continue
            shown_fg = fg + 8 if bold and fg is not None and fg < 8 else fg
            cells.append((line[i], shown_fg, bg, blink))
            i += 1
        rows.append(cells)
    return rows


def expected_cells(kitdemo_keys, tmp):
    """The page as the program holds it after `kitdemo_keys`, from a headless run."""
    text_path = os.path.join(tmp, "page.txt")
    attrs_path = os.path.join(tmp, "attrs.txt")
    subprocess.run([KITDEMO, "--keys", kitdemo_keys, "--dump", text_path, "--dump-attrs",
                    attrs_path], check=True)
    with open(text_path, encoding="utf-8") as f:
        text = f.read().split("\n")
    with open(attrs_path) as f:
        attrs = f.read().split("\n")
    rows = []
    for r in range(ROWS):
        row = []
        for c in range(COLUMNS):
            a = int(attrs[r][2 * c:2 * c + 2], 16)
            row.append((text[r][c], terminal_colour(a & 15), terminal_colour((a >> 4) & 7),
                        bool(a & 128)))
        rows.append(row)
    return rows


def compare_page(kitdemo_keys, tmp, what, columns=COLUMNS, rows=ROWS):
    expected = expected_cells(kitdemo_keys, tmp)
    shown = parse_capture(tmux("capture-pane", "-p", "-e", "-N", "-t", "e2e"))
    differences = []
    for r in range(rows):
        for c in range(columns):
            got = shown[r][c] if r < len(shown) and c < len(shown[r]) else (" ", None, None,
                                                                            False)
            want = expected[r][c] if r < ROWS and c < COLUMNS else None
            if want is None:
                # Beyond the page: blank.
                if got[0] != " ":
                    differences.append((r + 1, c + 1, got, "blank"))
            elif got != want:
                differences.append((r + 1, c + 1, got, want))
    for difference in differences[:5]:
        print("      row %d column %d: shown %r, page holds %r" % difference)
    return check(not differences, "%s: all %d cells as the page holds them (%d differ)" %
                 (what, ROWS * COLUMNS, len(differences)))


def start_session(term, tmp, name="e2e"):
    pid_file = os.path.join(tmp, "kitdemo.pid")
    if os.path.exists(pid_file):
        os.remove(pid_file)
    inner = "echo $$ > %s; exec %s" % (pid_file, KITDEMO)
    # The shell outlives Ctrl+C (a trap is not inherited) to report on the terminal.
    command = "trap : INT; sh -c '%s'; echo status $?; stty -a; echo end of modes; sleep 60" % inner
    tmux("new-session", "-d", "-s", name, "-x", str(COLUMNS), "-y", str(ROWS),
         "-e", "LANG=C.UTF-8", "-e", "TERM=" + term, command)
    lines = wait_for(screen_has("Field:"))
    deadline = time.monotonic() + 5
    while not os.path.exists(pid_file) and time.monotonic() < deadline:
        time.sleep(0.01)
    with open(pid_file) as f:
        return lines is not None, int(f.read())


def lone_esc_latency():
    """Milliseconds from sending Esc until the program's answer is on the screen."""
    count = 0
    results = []
    for attempt in range(5):
        count += 1
        marker = "Esc answered %d" % count
        start = time.monotonic()
        tmux("send-keys", "-t", "e2e", "Escape")
        lines = wait_for(screen_has(marker), timeout=2.0)
        elapsed = (time.monotonic() - start) * 1000
        if lines is None:
            break
        results.append(elapsed)
        if elapsed < ESC_LIMIT_MS:
            break
        time.sleep(0.1)
    return results


def signal_restores(term, tmp, how, status):
    name = "e2e"
    label = {"C-c": "SIGINT", "quit": "a normal exit"}.get(how, "SIG" + how)
    alive, pid = start_session(term, tmp)
    if how == "C-c":
        tmux("send-keys", "-t", name, "C-c")
    elif how == "quit":
        tmux("send-keys", "-t", name, "Enter")
        wait_for(screen_has("q quits"))
        tmux("send-keys", "-t", name, "q")
    else:
        os.kill(pid, getattr(__import__("signal"), "SIG" + how))
    lines = wait_for(screen_has("end of modes"), timeout=5.0)
    ok = lines is not None
    text = "\n".join(lines or [])
    modes = re.search(r"(?m)^.*\bicanon\b.*$", text)
    check(ok and ("status %d" % status) in text, "%s: kitdemo ends with status %d" % (label, status))
    check(ok and re.search(r"(?<![-\w])icanon\b", text) is not None and
          re.search(r"(?<![-\w])echo\b", text) is not None,
          "after %s stty -a shows echo and icanon: %s" %
          (label, modes.group(0).strip() if modes else "(no stty)"))
    check(tmux("display-message", "-p", "-t", name, "#{alternate_on}").strip() == "0",
          "after %s the normal screen is back" % label)
    tmux("kill-session", "-t", name, check_status=False)


def main():
    if shutil.which("tmux") is None:
        print("SKIP: tmux is not installed")
        return 77
    term = "tmux-256color"
    if subprocess.run(["infocmp", term], capture_output=True).returncode != 0:
        term = "screen-256color"
    tmp = tempfile.mkdtemp(prefix="e2e-terminal-")
    try:
        tmux("-f", "/dev/null", "start-server", ";", "set-option", "-g", "exit-empty", "off",
             ";", "set-option", "-g", "status", "off")
        ok, _ = start_session(term, tmp)
        if not check(ok, "kitdemo starts in tmux (TERM=%s)" % term):
            return 1
        compare_page("", tmp, "start screen: frames, colours, glyphs, blink")

        # Overwrite, Home, End, Left, Backspace, Del, Ins then insert, Enter.
        tmux("send-keys", "-t", "e2e", "x", "Home", "Y", "End", "Z", "Left", "Left", "BSpace",
             "DC", "IC", "Q", "Enter")
        lines = wait_for(screen_has("Exit code: 13"))
        check(lines is not None and any("Text: [YELLO WORQZ         ]" in l for l in lines),
              "field edited with Home, End, Left, Backspace, Del and Ins")
        compare_page("x{Home}Y{End}Z{Left}{Left}{BS}{Del}{Ins}Q{Enter}", tmp, "after the edit")
        # The editor drops keys typed ahead of it: the arrows wait until it has started.
        tmux("send-keys", "-t", "e2e", "a")
        time.sleep(0.2)
        tmux("send-keys", "-t", "e2e", "Right", "Right", "Right")
        time.sleep(0.2)
        cursor = tmux("display-message", "-p", "-t", "e2e", "#{cursor_y},#{cursor_x}").strip()
        check(cursor == "13,14", "the cursor follows the arrows in the field (at %s)" % cursor)

        # For comparison, a key that needs no wait: what tmux and the polling here take.
        start = time.monotonic()
        tmux("send-keys", "-t", "e2e", "Tab")
        wait_for(screen_has("Exit code: 9 "), timeout=2.0)
        print("      Tab (no wait) answered after: %.1f ms" % ((time.monotonic() - start) * 1000))
        latencies = lone_esc_latency()
        print("      lone Esc answered after: " +
              ", ".join("%.1f ms" % t for t in latencies))
        check(latencies and min(latencies) < ESC_LIMIT_MS,
              "a lone Esc is answered within %.0f ms (best %.1f ms)" %
              (ESC_LIMIT_MS, min(latencies) if latencies else float("nan")))
        keys = "x{Home}Y{End}Z{Left}{Left}{BS}{Del}{Ins}Q{Enter}a{Right}{Right}{Right}{Tab}" + \
            "{Esc}" * len(latencies)

        # Keys the editor hands back, through the terminal's own sequences for them.
        for tmux_key, script_key, code in (("F1", "{F1}", -59), ("F10", "{F10}", -68),
                                           ("BTab", "{S-Tab}", -15), ("Up", "{Up}", -72),
                                           ("PPage", "{PgUp}", -73), ("NPage", "{PgDn}", -81),
                                           ("M-x", "{A-x}", -45), ("S-F1", "{S-F1}", -84),
                                           ("C-F5", "{C-F5}", -98), ("M-F10", "{A-F10}", -113),
                                           ("F11", "{F11}", -133), ("F12", "{F12}", -134),
                                           ("S-F12", "{S-F12}", -136)):
            tmux("send-keys", "-t", "e2e", tmux_key)
            lines = wait_for(screen_has("Exit code: %d " % code), timeout=2.0)
            check(lines is not None, "%s ends the field with exit code %d" % (tmux_key, code))
            keys += script_key

        keys = graphics_as_symbols(keys, tmp)

        tmux("resize-window", "-t", "e2e", "-x", "60", "-y", "20")
        lines = wait_for(screen_has("Please enlarge the terminal"))
        check(lines is not None, "a 60 x 20 terminal shows the notice")
        tmux("send-keys", "-t", "e2e", "q")  # not seen while the notice stands
        tmux("resize-window", "-t", "e2e", "-x", "100", "-y", "30")
        wait_for(screen_has("Field:"))
        compare_page(keys, tmp, "resized to 100 x 30: the page at the top left",
                     columns=100, rows=30)
        tmux("kill-session", "-t", "e2e", check_status=False)

        for how, status in (("quit", 0), ("TERM", 143), ("HUP", 129), ("C-c", 130),
                            ("SEGV", 139)):
            signal_restores(term, tmp, how, status)
    finally:
        tmux("kill-server", check_status=False)
        shutil.rmtree(tmp, ignore_errors=True)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
