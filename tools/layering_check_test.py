#!/usr/bin/env python3
"""The layering rule on a table of includes: what runs back up is refused, between folders and
between the rooms inside a program."""
import subprocess
import sys
import pathlib

CHECK = pathlib.Path(__file__).resolve().parent / "layering_check.py"
CASES = [
    # room, include, allowed
    ("modeler/engine", "screenkit/screenkit.h", False),
    ("modeler/engine", "platform/display/screen.h", False),
    ("modeler/engine", "platform/terminal/terminal_output.h", False),
    ("modeler/model", "modeler/engine/response_engine.h", False),
    ("modeler/plot", "modeler/ui/modeler.h", False),
    ("modeler/ui", "modeler/cli/show_command.h", False),
    ("modeler/cli", "modeler/ui/main_menu.h", False),
    ("designer/model", "modeler/model/speaker_model.h", False),
    ("designer/ui", "modeler/ui/modeler.h", False),
    ("platform/core", "platform/files/file_layer.h", False),
    ("platform/devices", "platform/display/backend.h", False),
    ("platform/graphics", "platform/display/backend.h", False),
    ("screenkit", "platform/terminal/terminal_backend.h", False),
    ("network", "numtext/number_text.h", False),
    ("numtext", "platform/core/result.h", False),
    ("modeler/engine", "modeler/model/speaker_model.h", True),
    ("modeler/engine", "modeler/engine/lane_math.h", True),
    ("modeler/plot", "platform/graphics/drawing.h", True),
    ("modeler/ui", "screenkit/message_window.h", True),
    ("modeler/cli", "platform/session/command_line.h", True),
    ("modeler/main", "modeler/ui/modeler.h", True),
    ("modeler/main", "modeler/cli/show_command.h", True),
    ("designer/plot", "designer/model/design_model.h", True),
    ("platform/session", "platform/terminal/terminal_backend.h", True),
    ("platform/display", "platform/devices/terminal_handover.h", True),
]
failed = 0
for room, include, expected in CASES:
    answer = subprocess.run([sys.executable, str(CHECK), "--try", room, include]).returncode == 0
    if answer != expected:
        print("FAIL %s including %s: %s, expected %s" %
              (room, include, "allowed" if answer else "refused",
               "allowed" if expected else "refused"))
        failed += 1
sys.exit(1 if failed else 0)
