#!/usr/bin/env python3
"""Holds every project include of the program code to the layers: a file's room (its folder,
platform/core, modeler/engine, ...) may include its own room and the rooms the table gives it,
nothing that stands above it. Prints each offending line and exits 1; with --try ROOM INCLUDE,
answers whether a file of ROOM may include INCLUDE (for the check's own test)."""
import pathlib
import re
import sys

PLATFORM = ["core", "files", "graphics", "devices", "display", "terminal", "session"]


def platform_below(room):
    """platform/<room> and every platform room below it in the list."""
    return ["platform/" + r for r in PLATFORM[: PLATFORM.index(room) + 1]]


# The rooms each room may include besides itself.
ALLOWED = {
    "numtext": [],
    "network": [],
    "platform/core": ["numtext"],
    "platform/files": ["numtext", "platform/core"],
    "platform/graphics": ["numtext", "platform/core", "platform/files"],
    "platform/devices": ["numtext", "platform/core", "platform/files"],
    "platform/display": ["numtext"] + platform_below("devices"),
    "platform/terminal": ["numtext"] + platform_below("display"),
    "platform/session": ["numtext"] + platform_below("terminal"),
    "screenkit": ["numtext"] + platform_below("display"),
}
for program in ("modeler", "designer"):
    model = ["numtext", "network", "platform/core", "platform/files"]
    ALLOWED[program + "/model"] = model
    # The designer has no engine of its own: its plot computes from its model.
    ALLOWED[program + "/engine"] = model + [program + "/model"]
    plot = model + [program + "/model", program + "/engine", "platform/graphics",
                    "platform/devices"]
    ALLOWED[program + "/plot"] = plot
    ALLOWED[program + "/ui"] = plot + [program + "/plot", "screenkit"] + platform_below("session")
    ALLOWED[program + "/cli"] = plot + [program + "/plot"] + platform_below("session")
    # main runs the program root or a sub-command.
    ALLOWED[program + "/main"] = ALLOWED[program + "/ui"] + [program + "/ui", program + "/cli"]

SOURCES = ["numtext", "network", "platform", "screenkit", "modeler", "designer"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def room_of_file(path):
    parts = pathlib.PurePosixPath(path).parts
    if parts[0] in ("platform", "modeler", "designer"):
        if len(parts) == 2:
            return parts[0] + "/" + pathlib.PurePosixPath(parts[1]).stem
        return parts[0] + "/" + parts[1]
    return parts[0]


def room_of_include(include):
    parts = pathlib.PurePosixPath(include).parts
    if parts[0] in ("platform", "modeler", "designer") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    if len(parts) == 2 and parts[0] in ("platform", "modeler", "designer"):
        return parts[0] + "/" + pathlib.PurePosixPath(parts[1]).stem
    return parts[0]


def allowed(room, target):
    if room == target:
        return True
    if room not in ALLOWED:
        return False
    return target in ALLOWED[room]


def main(argv):
    if len(argv) == 4 and argv[1] == "--try":
        return 0 if allowed(argv[2], room_of_include(argv[3])) else 1
    root = pathlib.Path(__file__).resolve().parent.parent
    failures = []
    for top in SOURCES:
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            relative = path.relative_to(root).as_posix()
            room = room_of_file(relative)
            if room not in ALLOWED:
                failures.append("%s: a file in no known room (%s)" % (relative, room))
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = room_of_include(match.group(1))
                if not allowed(room, target):
                    failures.append("%s:%d: %s may not include %s (%s)" %
                                    (relative, number, room, target, line.strip()))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
