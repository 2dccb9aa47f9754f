#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/<target>/ from the shipped
files (share/XFILES, share/*.DTA) and the inputs of the unit tests' tables."""
import pathlib
import re

here = pathlib.Path(__file__).resolve().parent
root = here.parent.parent
corpus = here / "corpus"


def seeds(target, items):
    folder = corpus / target
    folder.mkdir(parents=True, exist_ok=True)
    for number, item in enumerate(items):
        (folder / f"seed{number:03d}").write_bytes(item if isinstance(item, bytes) else item.encode("latin-1"))


def c_strings(path):
    """The string literals of a test source, escapes decoded."""
    text = path.read_text()
    out = []
    for literal in re.findall(r'"((?:[^"\\\n]|\\.)*)"', text):
        try:
            out.append(bytes(literal, "latin-1").decode("unicode_escape").encode("latin-1"))
        except (UnicodeDecodeError, UnicodeEncodeError):
            pass
    return sorted(set(out))


models = [p.read_bytes() for p in sorted((root / "share" / "XFILES").glob("*.MOD"))]
seeds("model_file_fuzz", models)
seeds("response_command_fuzz", models)
seeds("design_command_fuzz", [b"", b"\x01" * 40, b"\x00\x01" * 30])
tables = [p.read_bytes() for p in sorted((root / "share").glob("*.DTA"))]
# The lookup's table and ratio come from the input's last bytes.
seeds("alignment_table_fuzz", [t + tail for t in tables for tail in (b"\x00\x10\x40\x00", b"\x02\x80\x3f\x01")])
seeds("printer_settings_fuzz", [" 1            150 \r\n", " 2            100 \r\n", " 3            NULL\r\n",
                                " 4            150 \r\n", "1,150", " 1 \r\n", ""])
keys = [s for s in c_strings(root / "tests/platform/key_decoder_test.cpp") if b"\x1b" in s]
seeds("key_decoder_fuzz", [bytes([len(k)]) + k + bytes([t]) for k in keys for t in (0, 2, 3)])
seeds("key_script_fuzz", c_strings(root / "tests/platform/key_script_test.cpp"))
seeds("dos_path_fuzz", ["XFILES\\*.MOD\\TWOWAY.MOD\\a.mod\\README", "*.*\\A\\AB\\ABC.D",
                        "C:\\XFILES\\A.B\\C:\\X", "?\\A\\", "A?.?\\AB.C\\ab"])
seeds("number_text_fuzz", [" 1.27324E-03 ", "-1 ", " .5 ", "1D+05,abc\r\n\"q,\" x", "\x03 2000 ,89\r\n0\r\n-1"])
pictures = [p for p in c_strings(root / "tests/screenkit/number_output_test.cpp") +
            c_strings(root / "tests/numtext/number_picture_test.cpp") if b"#" in p or b"." in p]
seeds("number_picture_fuzz", [p + b" 6.631455\x09\x05\x07\x40\x03" for p in pictures])
# The plot and print commands: a date in front (ended by "\" and a letter), the model, and the
# settings taken from the input's last bytes: a few ranges, each adapter's mode, each printer.
settings_tails = [b"", b"\x00" * 12, b"\x01\x00\x00\x48\x42\x00\x40\x9c\x46\x01\x03\x07",
                  b"\x02\x01\x01\x00\x00\x20\x41\x00\x00\xc8\x42\x01\x02\x03",
                  b"\xff\x10\x00\x00\x00\x00\x00\x00\x80\x7f\x01\x0a\x01"]
dates = [b"02-29-2000", b"01-01-1980", b"13-01-1990", b"02-29-1900"]
seeds("plot_command_fuzz", [d + b"\\x" + m + t for m in models
                            for d, t in zip(dates, settings_tails[1:] + settings_tails[:1])])
seeds("print_command_fuzz", [m + t for m in models for t in settings_tails])
