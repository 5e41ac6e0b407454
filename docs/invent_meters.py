#!/usr/bin/env python3
"""Writes an invented calibration set to standard output: eight orifice
meters (a meter column), each run over its range of Reynolds numbers. The
data are made up, not measured: each "measured" Cd is the ISO 5167-2:2003 Cd
that korvin-table computes for the point, shifted by the meter's own bias
and a random scatter, with a few wild readings. It only shows what the
residual plot draws.

    docs/invent_meters.py build/korvin-table [ROWS] > meters.csv
"""

import csv
import io
import random
import subprocess
import sys

# name, beta, D in inches, Re from, Re to, bias in percent
METERS = [
    ("FT-101", 0.45, 4.026, 2e4, 2e6, 0.10),
    ("FT-102", 0.62, 7.981, 1e5, 8e6, -0.20),
    ("FT-103", 0.30, 2.067, 8e3, 4e5, 0.25),
    ("FT-104", 0.72, 11.938, 3e5, 1e7, 0.05),
    ("FT-105", 0.55, 1.689, 1e4, 6e5, 0.40),   # a small line: outside some limits
    ("FT-106", 0.40, 5.761, 5e4, 3e6, -0.10),
    ("FT-107", 0.78, 9.564, 2e5, 5e6, -0.35),  # beta above most limits
    ("FT-108", 0.20, 3.068, 6e3, 1e5, 0.15),
]


def main():
    program = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    rng = random.Random(23)
    points = []
    for i in range(rows):
        name, beta, d, lo, hi, bias = METERS[i % len(METERS)]
        re = lo * (hi / lo) ** rng.random()
        points.append((name, beta, d, float(f"{re:.4g}"), bias))
    text = "beta,diameter,reynolds\n" + "".join(f"{b},{d},{re:g}\n" for _, b, d, re, _ in points)
    table = subprocess.run([program, "-j", "1"], input=text, capture_output=True, text=True,
                           check=True).stdout
    out = csv.writer(sys.stdout, lineterminator="\n")
    out.writerow(["meter", "beta", "diameter", "reynolds", "measured"])
    for (name, beta, d, re, bias), row in zip(points, csv.DictReader(io.StringIO(table))):
        scatter = rng.gauss(0, 0.12)
        if rng.random() < 0.004:
            scatter += rng.choice([-1, 1]) * rng.uniform(4, 13)  # a wild reading
        measured = float(row["cd_iso2003"]) * (1 + (bias + scatter) / 100)
        out.writerow([name, beta, d, f"{re:g}", f"{measured:.5f}"])


if __name__ == "__main__":
    main()
