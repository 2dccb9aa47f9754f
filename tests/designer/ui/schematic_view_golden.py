#!/usr/bin/env python3
"""Lays out the schematic view's golden screens from the view's tables: the figures, their
places, the pictures with their values rounded by hand, the attributes. Prints the text and
attribute literals that tests/designer/ui/schematic_view_test.cpp holds."""

FIG = {
    5: ["─── L3 ───┬──── L1 ────────┐", "          │                │",
        "LP       C2                Rw", "          │                │",
        "──────────┴────────────────┘"],
    6: ["─── C3 ───┬──── C1 ────────┐", "          │                │",
        " HP      L2                Rt", "          │                │",
        "──────────┴────────────────┘"],
    12: ["──── L12 ────┬───────┐", "             │       │+", "LP          C11      Rw",
         "             │       │-", "─────────────┴───────┘"],
    13: ["──── C32 ────┬───────┐ ", "             │       │+", "HP          L31      Rt",
         "             │       │-", "─────────────┴───────┘"],
    14: ["──── C24 ────┬───── L22 ────┬──Ra───┐ ", "             │              │       │-",
         "BP          L23            C21      Rm", "             │              │       │+",
         "─────────────┴──────────────┴───────┘"],
    21: ["── C24 ─── L23 ────┬──────┬──────────┐ ", "                   │      │          Ra",
         "BP(T)             L22    C21         │- ", "                   │      │          Rm",
         "───────────────────┴──────┴──────────┘+ "],
}
LEGEND = {79: "w", 77: "m", 78: "y", 75: "c", 74: "g", 31: "b"}


class Page:
    def __init__(self):
        self.text = [[" "] * 80 for _ in range(25)]
        self.attr = [[79] * 80 for _ in range(25)]

    def put(self, row, col, s, a):
        for i, ch in enumerate(s):
            self.text[row - 1][col - 1 + i] = ch
            self.attr[row - 1][col - 1 + i] = a

    def figure(self, n, row, col, width, a):
        for i, line in enumerate(FIG[n]):
            self.put(row + i, col, (line + " " * 55)[:width], a)

    def dump(self):
        t = "\n".join("".join(r).rstrip() for r in self.text)
        a = "\n".join("".join(LEGEND[x] for x in r) for r in self.attr)
        return t, a


def frame(p, cpc):
    p.put(1, 1, "┌" + "─" * 78 + "┐", 79)
    for r in range(2, 25):
        p.put(r, 1, "│", 79)
        p.put(r, 80, "│", 79)
    p.put(25, 1, "└" + "─" * 78 + "┘", 79)
    p.put(1, 22, " Schematic, APC parts list and details ", 79)
    if cpc:
        p.put(1, 34, "C", 79)
    p.put(2, 2, " <M>enu" + " " * 63 + "<P>rint", 77)
    p.put(25, 7, " Dont forget to use Zobels and impedance correction where needed.", 79)


def line(p, row, col, label, field, unit, la, na):
    """label + field cells + unit; a field is the picture's field text as rounded by hand,
    right-aligned in the field's width (wider values run on to the left)."""
    width = field[0]
    value = field[1]
    p.put(row, col, label, la)
    start = col + len(label) + width - len(value)
    p.put(row, col + len(label), " " * width, na)
    p.put(row, start, value, na)
    p.put(row, col + len(label) + width, unit, la)


def two_way_order3():
    p = Page()
    frame(p, False)
    p.figure(5, 4, 30, 45, 78)
    p.figure(6, 12, 30, 45, 78)
    line(p, 10, 4, "Crossover frequency = ", (5, "3000"), "  Hz", 75, 74)
    for row, col, label, value, unit in [
            (19, 17, "L3 = ", "1.27", "  mh"), (19, 45, "C3 = ", "4.70", "  mfd"),
            (20, 17, "C2 = ", "66.02", "  mfd"), (20, 45, "L2 = ", "12.50", "  mh"),
            (21, 17, "L1 = ", "0.43", "  mh"), (21, 45, "C1 = ", "1000.00", "  mfd"),
            (22, 17, "Rw = ", "8.00", "  ohms"), (22, 45, "Rt = ", "6.00", "  ohms")]:
        line(p, row, col, label, (6, value), unit, 75, 79)
    # Slot 1 polarity N, slot 2 Y.
    p.put(5, 58, "+", 74)
    p.put(7, 58, "-", 74)
    p.put(13, 58, "-", 74)
    p.put(15, 58, "+", 74)
    return p


def three_way_order2(translated):
    p = Page()
    frame(p, True)
    p.figure(12, 4, 30, 45, 78)
    p.figure(13, 10, 30, 45, 78)
    p.figure(14, 17, 20, 45, 78)
    line(p, 9, 6, "Freq = ", (5, "300"), "  Hz", 75, 74)
    line(p, 15, 6, "Freq = ", (5, "3000"), "  Hz", 75, 74)
    for row, label, value, unit in [
            (5, "C11 = ", "33.16", "  mfd"), (6, "L12 = ", "3.40", "  mh"),
            (7, "Rw  = ", "8.00", "  ohms"), (11, "L31 = ", "0.34", "  mh"),
            (12, "C32 = ", "3.32", "  mfd"), (13, "Rt  = ", "6.00", "  ohms"),
            (16, "C21 = ", "22.00", "  mfd"), (17, "L22 = ", "1.15", "  mh"),
            (18, "L23 = ", "6.80", "  mh"), (19, "C24 = ", "150.00", "  mfd"),
            (20, "Ra  = ", "0.00", "  ohms"), (21, "Rm  = ", "8.00", "  ohms")]:
        line(p, row, 60, label, (6, value), unit, 75, 79)
    line(p, 22, 58, "Gain  = ", (6, "2.50"), "  db", 75, 79)
    p.put(2, 33, "<T> Toggle T-C", 77)
    if translated:
        p.figure(21, 17, 18, 41, 79)
        # KA 2, B0 4, g 1, w0 1000, RM 8, not absorbed: Et 2, Rat 0, Rtot 8, gain 6.0206 dB,
        # C21 1/16000 F, L22 0.016 H, L23 0.008 H, C24 1/8000 F.
        for row, label, value, unit in [
                (16, "C21 = ", "62.50", "  mfd"), (17, "L22 = ", "16.00", "  mh"),
                (18, "L23 = ", "8.00", "  mh"), (19, "C24 = ", "125.00", "  mfd"),
                (20, "Ra  = ", "0.00", "  ohms"), (21, "Rm  = ", "8.00", "  ohms")]:
            line(p, row, 60, label, (6, value), unit, 79, 75)
        line(p, 22, 58, "Gain  = ", (6, "6.02"), "  db", 79, 75)
        p.put(25, 1, "   Schematic Translation only; notice Excess Gain difference if not absorbed.   ",
              31)
    return p


for name, page in [("two-way order 3", two_way_order3()),
                   ("three-way order 2", three_way_order2(False)),
                   ("three-way order 2 after T", three_way_order2(True))]:
    t, a = page.dump()
    print("//", name)
    print('.text = R"(\n' + t + '\n)",')
    print('.attributes = R"(\n' + a + '\n)",')
