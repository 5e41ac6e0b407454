#!/usr/bin/python3
"""What `korvin-table --summary` does, as a pandas + numpy user would write it.

    summary_numpy.py FILE.csv

Reads a CSV with the header beta,diameter,reynolds,measured (D in inches),
evaluates the ISO 5167-2:2003 flange-tap equation (Reader-Harris/Gallagher)
on whole columns, and writes the count, mean, sample standard deviation,
minimum, maximum and root mean square of the residuals ((M - C) * 100) / M,
in korvin-table's summary columns. Only the ISO equation: the historic
equations round every term to single precision, which numpy cannot do on
whole columns. bench/table/compare_table.py times it beside korvin-table:

    compare_table.py numpy='bench/table/summary_numpy.py {}' \\
        korvin='build/korvin-table --summary -j 1 {}' -- rows.csv

Needs the Debian packages python3-numpy and python3-pandas.
"""

import sys

import numpy as np
import pandas as pd


def iso2003(beta, diameter_in, reynolds):
    l1 = 1 / diameter_in  # flange taps: 1 in from the plate, both sides
    m2 = 2 * l1 / (1 - beta)
    a = (19000 * beta / reynolds) ** 0.8
    beta4 = beta**4
    c = (0.5961 + 0.0261 * beta**2 - 0.216 * beta**8
         + 0.000521 * (1e6 * beta / reynolds) ** 0.7
         + (0.0188 + 0.0063 * a) * beta**3.5 * (1e6 / reynolds) ** 0.3
         + (0.043 + 0.080 * np.exp(-10 * l1) - 0.123 * np.exp(-7 * l1)) * (1 - 0.11 * a)
         * beta4 / (1 - beta4)
         - 0.031 * (m2 - 0.8 * m2**1.1) * beta**1.3)
    small = diameter_in < 2.8
    return c + np.where(small, 0.011 * (0.75 - beta) * (2.8 - diameter_in), 0.0)


def main():
    rows = pd.read_csv(sys.argv[1], engine="c", dtype=np.float64)
    beta = rows["beta"].to_numpy()
    diameter = rows["diameter"].to_numpy()
    reynolds = rows["reynolds"].to_numpy()
    measured = rows["measured"].to_numpy()
    valid = (beta > 0) & (beta < 1) & (diameter > 0) & (reynolds > 0)
    with np.errstate(all="ignore"):
        c = iso2003(beta, diameter, reynolds)
        residual = (measured - c) * 100 / measured
    residual = residual[valid & np.isfinite(residual)]
    n = residual.size
    print("equation,count,mean,stddev,min,max,rms")
    if n == 0:
        print("iso2003,0,,,,,")
        return
    std = repr(float(residual.std(ddof=1))) if n > 1 else ""
    print(f"iso2003,{n},{float(residual.mean())!r},{std},{float(residual.min())!r},"
          f"{float(residual.max())!r},{float(np.sqrt(np.mean(residual**2)))!r}")


if __name__ == "__main__":
    main()
