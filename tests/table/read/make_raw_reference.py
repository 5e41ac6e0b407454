#!/usr/bin/python3
"""Writes raw_cases.inc: raw calibration rows and what the Python library
fluids (Debian package python3-fluids) makes of them, for the tests of the
reduction of a raw row.

Each row is written as a table would hold it, in the units its header would
name (SI, or US units: lb/h, psia, inH2O, lb/ft3, cP, in, degF), and
converted here to SI with the exact definitions (pound 0.45359237 kg, inch
0.0254 m, standard gravity 9.80665 m/s2, water at 60 degF 999.001 kg/m3 for
the inch of water). From the SI values, with the bore and pipe corrected to
the flowing temperature as d = d_ref (1 + alpha (T - T_ref)) where the row
gives a temperature, the peer gives:
  epsilon   orifice_expansibility (ISO 5167-2:2003) or
            orifice_expansibility_1989 (the earlier form); 1 for a liquid
  measured  qm / flow_meter_discharge(C = 1, epsilon), the C the flow gives
  reynolds  Reynolds(V, D, rho, mu) with the pipe velocity
  c_iso     C_Reader_Harris_Gallagher with the row's taps
Rows: water and gas, each tap type, each expansibility form, with and without
the thermal correction, p1 or p2. Each number is written with repr(), so that
the C++ literal is the same double.

Usage: tests/table/read/make_raw_reference.py > tests/table/read/raw_cases.inc
"""

import math
import random

from fluids.core import Reynolds
from fluids.flow_meter import (C_Reader_Harris_Gallagher, flow_meter_discharge,
                               orifice_expansibility, orifice_expansibility_1989)

POUND = 0.45359237
INCH = 0.0254
FOOT = 12 * INCH
GRAVITY = 9.80665
PSI = POUND * GRAVITY / (INCH * INCH)
TO_SI = {
    "kg/s": 1.0, "lb/h": POUND / 3600.0,
    "Pa": 1.0, "psia": PSI, "inH2O": INCH * GRAVITY * 999.001, "kPa": 1e3, "mbar": 100.0,
    "kg/m3": 1.0, "lb/ft3": POUND / FOOT**3,
    "Pa.s": 1.0, "cP": 1e-3,
    "m": 1.0, "mm": 1e-3, "in": INCH,
}
PEER_TAPS = {"flange": "flange", "corner": "corner", "D-D/2": "D"}
# Stainless steel and carbon steel, per kelvin (AGA 3 Part 2 per degF x 1.8).
STAINLESS = 0.00000925 * 1.8
CARBON = 0.00000620 * 1.8


def si_temperature(value, unit):
    return value if unit == "degC" else (value - 32.0) / 1.8


def sig(x, digits=10):
    return float(f"{x:.{digits}g}")


def make_row(rng, gas, taps, form, thermal, us, use_p2):
    D = rng.uniform(0.06, 0.6)
    beta = rng.uniform(0.2, 0.7)
    d = beta * D
    if gas:
        p1 = rng.uniform(2e5, 8e6)
        dp = p1 * rng.uniform(0.002, 0.2)
        rho = p1 / 287.0 / 300.0 * rng.uniform(0.5, 1.5)
        mu = rng.uniform(1e-5, 2e-5)
        kappa = round(rng.uniform(1.25, 1.4), 3)
    else:
        p1 = rng.uniform(2e5, 1e6)
        dp = rng.uniform(5e3, 1e5)
        rho = rng.uniform(990.0, 1000.0)
        mu = rng.uniform(4e-4, 1.2e-3)
        kappa = None
    units = (("lb/h", "inH2O" if gas and dp < 6e4 else "psia", "psia", "lb/ft3", "cP", "in",
              "degF") if us else ("kg/s", "Pa", "Pa", "kg/m3", "Pa.s", "mm" if gas else "m",
                                  "degC"))
    qm_u, dp_u, p_u, rho_u, mu_u, len_u, t_u = units
    # The values as written in the row, in its units.
    written_dp = sig(dp / TO_SI[dp_u])
    written_p = sig((p1 - dp if use_p2 else p1) / TO_SI[p_u])
    written_rho = sig(rho / TO_SI[rho_u], 6)
    written_mu = sig(mu / TO_SI[mu_u], 5)
    written_bore = sig(d / TO_SI[len_u], 7)
    written_pipe = sig(D / TO_SI[len_u], 7)
    if thermal:
        written_t = sig(rng.uniform(-20.0, 150.0) if t_u == "degC" else rng.uniform(0.0, 300.0), 5)
        written_tref = 68.0 if t_u == "degF" else 20.0
        bore_alpha, pipe_alpha = STAINLESS, CARBON
    else:
        written_t = written_tref = bore_alpha = pipe_alpha = None
    # Their SI values, and the bore and pipe at flowing temperature.
    dp_si = written_dp * TO_SI[dp_u]
    p_si = written_p * TO_SI[p_u]
    p1_si = p_si + dp_si if use_p2 else p_si
    rho_si = written_rho * TO_SI[rho_u]
    mu_si = written_mu * TO_SI[mu_u]
    bore_si = written_bore * TO_SI[len_u]
    pipe_si = written_pipe * TO_SI[len_u]
    if thermal:
        delta = si_temperature(written_t, t_u) - si_temperature(written_tref, t_u)
        bore_si *= 1 + bore_alpha * delta
        pipe_si *= 1 + pipe_alpha * delta
    # A flow near what the ISO equation gives, written in its unit.
    p2_si = p1_si - dp_si
    if gas:
        eps_fn = orifice_expansibility if form == "2003" else orifice_expansibility_1989
        epsilon = eps_fn(D=pipe_si, Do=bore_si, P1=p1_si, P2=p2_si, k=kappa)
    else:
        epsilon = 1.0
    unit_flow = flow_meter_discharge(D=pipe_si, Do=bore_si, P1=p1_si, P2=p2_si, rho=rho_si, C=1.0,
                                     expansibility=epsilon)
    written_qm = sig(unit_flow * rng.uniform(0.59, 0.62) / TO_SI[qm_u])
    qm_si = written_qm * TO_SI[qm_u]
    measured = qm_si / unit_flow
    velocity = qm_si / (rho_si * math.pi / 4 * pipe_si * pipe_si)
    reynolds = Reynolds(V=velocity, D=pipe_si, rho=rho_si, mu=mu_si)
    c_iso = C_Reader_Harris_Gallagher(D=pipe_si, Do=bore_si, rho=rho_si, mu=mu_si, m=qm_si,
                                      taps=PEER_TAPS[taps])

    def num(x):
        return "kAbsent" if x is None else repr(x)

    why = (f"{'gas' if gas else 'water'}, {taps} taps, {form if gas else 'liquid'}, "
           f"{'thermal' if thermal else 'as measured'}, {'US' if us else 'SI'} units, "
           f"{'p2' if use_p2 else 'p1'}")
    fields = [
        num(written_qm), f'"{qm_u}"', num(written_dp), f'"{dp_u}"', num(written_p), f'"{p_u}"',
        "true" if use_p2 else "false", num(written_rho), f'"{rho_u}"', num(written_mu),
        f'"{mu_u}"', num(kappa), num(written_bore), num(written_pipe), f'"{len_u}"',
        num(written_t), num(written_tref), f'"{t_u}"', num(bore_alpha), num(pipe_alpha),
        f"Taps::{'kFlange' if taps == 'flange' else 'kCorner' if taps == 'corner' else 'kDD2'}",
        "Expansibility::kIso2003" if form == "2003" else "Expansibility::k1991",
        num(bore_si / pipe_si), num(bore_si), num(pipe_si), num(reynolds), num(epsilon),
        num(measured), num(c_iso), f'"{why}"',
    ]
    return "{" + ", ".join(fields) + "},"


def main():
    rng = random.Random(21)
    print("// Generated by make_raw_reference.py with python3-fluids: a raw row as written")
    print("// (values and units), then beta, bore, D, Re, epsilon, measured C and ISO C.")
    for gas in (False, True):
        for taps in ("flange", "corner", "D-D/2"):
            for thermal in (False, True):
                for us in (False, True):
                    forms = ("2003", "1991") if gas else ("2003",)
                    for form in forms:
                        use_p2 = rng.random() < 0.3
                        print(make_row(rng, gas, taps, form, thermal, us, use_p2))


main()
