#!/usr/bin/env python3
"""Digits of the number text cases in number_text_test.cpp: each value rounded to a 32-bit float
(as the programs hold it), then to 7 significant digits, in plain and in exponent form. Which of
the two forms a case expects, and the dropped zero before the point, follow the text form's rule;
the digits here are what the golden strings were checked against."""
import struct

VALUES = [0.5, -1, 0, 89, 0.7, 1.5, 0.00127324, 1.9894e-5, 0.0125, 1234567, 12345678, 1e7,
          -2.345, 9.778, 0.1, 100, 6.631455]

for value in VALUES:
    single = struct.unpack("f", struct.pack("f", value))[0]
    plain = ("%.7g" % single) if abs(single) >= 1e-4 or single == 0 else "-"
    print(f"{value!r:>12}  float {single!r:<24} plain {plain:<12} exponent {'%.6E' % single}")
