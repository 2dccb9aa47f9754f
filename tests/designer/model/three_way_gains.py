#!/usr/bin/env python3
"""Excess gains of the three-way band-pass for fL = 300, fH = 3000 (r = 10) and RM = 8, worked in
double from the band-pass formulas of each order: G = E / g, the gain 20 log10 G in dB,
Ra = (G - 1) RM and the band-pass load RM + Ra. ThreeWay.GainAbsorptionFigures in
three_way_test.cpp checks its figures against these."""
import math

R, RM = 10.0, 8.0
Q = math.sqrt(R)


def show(name, e, g):
    gain = e / g
    print(f"{name:<10} G {gain:.6f}  {20 * math.log10(gain):.4f} dB  Ra {(gain - 1) * RM:.4f}"
          f"  load {RM + (gain - 1) * RM:.4f}")


ka = 1 / Q + Q
show("1 APC", ka, Q - 1 / Q)  # = (r + 1) / (r - 1) = 11/9
show("1 CPC", ka, math.sqrt(R - 1 / R))

a = 1.414
b0 = a * a + R + 1 / R
show("2 CPC", b0 - 1, math.sqrt(R * R - 1 / R**2))

a = b = 2.0
ka = b * Q + a / Q
b0 = a * R + a * b + b / R
d = Q * R + a * a * Q + b * b / Q + 1 / (R * Q)
kc = b0 - d / ka
show("3 CPC", d - (b0 - 1) * ka / kc, math.sqrt(R**3 - 1 / R**3))

a, b, c = 2.613, 3.414, 2.613
ka = c * Q + a / Q
b0 = b * R + a * c + b / R
d = a * Q * R + a * b * Q + b * c / Q + c / (R * Q)
kb = R * R + a * a * R + b * b + c * c / R + 1 / R**2
kc = b0 - d / ka
m = kb - d / ka
n = d - ka * m / kc
show("4 CPC", (m - d * kc / n) + (b0 - 1) * ka / n, math.sqrt(R**4 - 1 / R**4))
