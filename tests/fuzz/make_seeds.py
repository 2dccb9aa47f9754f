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
# The reader's own table cases, each as an FRD (first byte 0) and as a ZMA (1).
measured = c_strings(root / "tests/modeler/model/measurement_file_test.cpp")
seeds("measurement_file_fuzz", [bytes([kind]) + m for m in measured for kind in (0, 1)])
seeds("design_command_fuzz", [b"", b"\x01" * 40, b"\x00\x01" * 30])
tables = [p.read_bytes() for p in sorted((root / "share").glob("*.DTA"))]
# The lookup's table and ratio come from the input's last bytes.
seeds("alignment_table_fuzz", [t + tail for t in tables for tail in (b"\x00\x10\x40\x00", b"\x02\x80\x3f\x01")])
seeds("printer_settings_fuzz", [" 1            150 \r\n", " 2            100 \r\n", " 3            NULL\r\n",
                                " 4            150 \r\n", "1,150", " 1 \r\n", ""])
keys = [s for s in c_strings(root / "tests/platform/terminal/key_decoder_test.cpp") if b"\x1b" in s]
seeds("key_decoder_fuzz", [bytes([len(k)]) + k + bytes([t]) for k in keys for t in (0, 2, 3)])
seeds("key_script_fuzz", c_strings(root / "tests/platform/display/key_script_test.cpp"))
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


def design_tail(table, lower, higher, impedance=8.0, absorb=True, reentered=False):
    """The last bytes of a three_way_export_fuzz input: FuzzedDataProvider takes its integers from
    the end, most significant byte first: the table, the five entries, then the two flags."""
    def probability(value, low, high):
        n = round((value - low) / (high - low) * 0xFFFFFFFF)
        return list(n.to_bytes(4, "big"))
    taken = [table]
    for value, low, high in ((lower, 20, 20000), (higher, 20, 20000), (impedance, 2, 50),
                             (impedance, 2, 50), (impedance, 2, 50)):
        taken += probability(value, low, high)
    taken += [int(absorb), int(reentered)]
    return bytes(reversed(taken))


# The shipped tables, then rows of finite coefficients above zero that give no crossover.
damaged = [b" 10 1 1 1 1\r\n", b" 3 2 2 9\r\n 10 3E38 2 30\r\n", b" 10 2 2 3E38\r\n",
           b" 10 0.001 2 30\r\n", b" 10 2.828 4 2.828 1E-30\r\n", b" 29 2 2 30\r\n"]
by_table = {"TSGPP.DTA": 0, "TSGPN.DTA": 1, "FSGP.DTA": 2}
shipped = [(by_table[p.name], p.read_bytes()) for p in sorted((root / "share").glob("*.DTA"))]
seeds("three_way_export_fuzz",
      [t + design_tail(n, 300, 3000) for n, t in shipped] +
      [t + design_tail(n, 700, 20000, 4, False) for n, t in shipped] +
      [d + design_tail(n, 300, 3000, 8, a) for d in damaged for n in range(3) for a in (False, True)])
