#!/usr/bin/env python3
"""Writes reference_cases.inc: bit patterns of both equations for random
inputs, computed apart from the C++ code in exact rational arithmetic.

Every extended operation is the exact result rounded to a 64-bit significand
(ties to even), every stored term that rounded to a 24-bit one; e^x and x^y
are the exact values (to 60 digits) rounded to extended. This is the ideal
that the numeric rules describe; the C++ routines, whose powers carry an error
of a unit or two in the last extended place, must agree with it to the bit.

Usage: tests/models/make_reference.py > tests/models/reference_cases.inc
"""

import decimal
import random
import struct
from fractions import Fraction as F

decimal.getcontext().prec = 60


def round_binary(q, p, emin):
    if q == 0:
        return F(0)
    a = abs(q)
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if F(2) ** e > a:
        e -= 1
    e = max(e, emin)
    quantum = F(2) ** (e - p + 1)
    n = a / quantum
    whole = n.numerator // n.denominator
    rest = n - whole
    if rest > F(1, 2) or (rest == F(1, 2) and whole % 2 == 1):
        whole += 1
    r = whole * quantum
    return r if q > 0 else -r


def X(q):  # to extended
    return round_binary(q, 64, -16382)


def S(q):  # to single
    r = round_binary(q, 24, -126)
    if abs(r) >= F(2) ** 128:
        raise OverflowError
    return r


def single(text):
    return S(F(text))


def dec(q):
    return decimal.Decimal(q.numerator) / decimal.Decimal(q.denominator)


def exp_x(v):
    return X(F(dec(v).exp()))


def power(x, y):
    if x > 0:
        return X(F((dec(y) * dec(x).ln()).exp()))
    if x == 0 and y > 0:
        return F(0)
    assert x < 0 and y.denominator == 1
    m = X(abs(x) ** int(y))
    return m if int(y) % 2 == 0 else -m


def zero_if_negative(v):
    return F(0) if v < 0 else v


def api1990(R, b, D):
    k = {t: single(t) for t in ["0.5961", "-8.5", "0.000511", "0.0433", "0.0291", "-6",
                                "1000000", "0.0712", "-0.229", "1.3", "0.021", "-0.1145",
                                "0.003", "1.1", "0.0049", "-0.23", "2.8", "0.7", "19000",
                                "-0.0116", "0.8", "-0.52", "2", "0.35", "-0.14"]}
    L1 = S(X(1 / D))
    L2 = L1
    X1 = S(exp_x(X(k["-8.5"] * L1)))
    X2 = S(exp_x(X(k["-6"] * L1)))
    U = S(X(X(X(k["0.0712"] * X1) + k["0.0433"]) + X(k["-0.1145"] * X2)))
    M1 = zero_if_negative(S(X(k["2.8"] - D)))
    b2 = S(X(b * b))
    b4 = S(X(b2 * b2))
    b8 = S(X(b4 * b4))
    b11 = S(power(b, k["1.1"]))
    J = S(X(b4 / X(1 - b4)))
    G = S(X(X(X(k["0.0291"] * b2) + k["0.5961"]) + X(k["-0.229"] * b8)))
    M2 = S(X(X(k["2"] / X(1 - b)) * L2))
    W = S(X(power(M2, k["1.3"]) * k["-0.52"]))
    A = S(power(X(X(b / R) * k["19000"]), k["0.8"]))
    C = S(power(X(k["1000000"] / R), k["0.35"]))
    R1 = S(X(power(X(X(b / R) * k["1000000"]), k["0.7"]) * k["0.000511"]))
    R2 = S(X(X(X(X(k["0.0049"] * A) + k["0.021"]) * b4) * C))
    Dn = S(X(X(X(X(M2 + W) * X(X(k["-0.14"] * A) + 1)) * k["-0.0116"]) * b11))
    Up = S(X(X(X(X(k["-0.23"] * A) + 1) * U) * J))
    s = X(X(X(1 - b) * k["0.003"]) * M1)
    for term in (G, Up, Dn, R1, R2):
        s = X(s + term)
    return S(s)


def api1985_asme1984(R, b, D):
    k = {t: single(t) for t in ["0.5", "530", "5000", "9000", "4200", "830", "0.07", "-0.7",
                                "0.076", "0.364", "1.6", "5", "2.5", "0.4", "0.034", "0.009",
                                "1.5", "65", "3", "0.007", "0.5993", "15", "0.09", "0.039",
                                "0.0337", "0.0312", "0.184", "2.1", "0.0029", "0.5959"]}
    d = S(X(b * D))
    b2 = S(X(b * b))
    b21 = S(power(b, k["2.1"]))
    b25 = S(power(b, k["2.5"]))
    b3 = S(X(b * b2))
    b4 = S(X(b2 * b2))
    b8 = S(X(b4 * b4))
    sqrtD = S(power(D, k["0.5"]))
    B1 = S(X(k["530"] / sqrtD))
    P1 = S(X(b * k["5000"]))
    P2 = S(X(k["9000"] * b2))
    P3 = S(X(k["4200"] * b3))
    E = S(X(X(X(X(k["830"] - P1) + X(P2 - P3)) + B1) * d))
    T1 = zero_if_negative(S(X(X(X(k["0.5"] / D) + k["0.07"]) - b)))
    T2 = zero_if_negative(S(X(k["0.5"] - b)))
    T3 = zero_if_negative(S(X(b + k["-0.7"])))
    K1 = S(X(X(X(k["0.076"] / sqrtD) + k["0.364"]) * b4))
    K2 = S(X(X(power(X(k["1.6"] - X(1 / D)), k["5"]) * power(T1, k["2.5"])) * k["0.4"]))
    K3 = S(X(X(X(k["0.034"] / D) + k["0.009"]) * power(T2, k["1.5"])))
    K4 = S(X(X(X(k["65"] / X(D * D)) + k["3"]) * power(T3, k["2.5"])))
    Ke = S(X(X(X(X(X(k["0.007"] / D) + k["0.5993"]) + K1) + X(K2 - K3)) + K4))
    Ko = S(X(Ke / X(X(X(k["15"] * E) / X(d * 1000000)) + 1)))
    Cd0 = S(X(power(X(1 - b4), k["0.5"]) * Ko))
    L1 = S(X(1 / D))
    L2 = S(X(1 / D))
    F1 = S(X(k["0.09"] * L1))
    if F1 > k["0.039"]:
        F1 = k["0.039"]
    F2 = S(X(X(k["0.0337"] * L2) * b3))
    Sx = S(X(X(X(k["0.0312"] * b21) - X(k["0.184"] * b8)) +
             X(X(X(F1 / X(1 - b4)) * b4) - F2)))
    V = S(X(X(X(b / R) * Cd0) * E))
    Z = S(X(X(k["0.0029"] * b25) * power(X(1000000 / R), F(3, 4))))
    return S(X(Cd0 + V)), S(X(X(k["0.5959"] + Sx) + Z))


def bits(q):
    return struct.unpack(">I", struct.pack(">f", float(q)))[0]


def main():
    rng = random.Random(1990)
    print("// Generated by make_reference.py: beta, D, R and the Cds of API 1990,")
    print("// API 1985 and ASME 1984, as single-precision bit patterns.")
    for i in range(1500):
        b = S(F(rng.uniform(0.001, 0.999) if i % 2 else rng.uniform(0.2, 0.75)))
        D = S(F(10 ** rng.uniform(-1, 3)))
        R = S(F(10 ** rng.uniform(2, 8)))
        if i % 10 == 0:
            b = S(F(rng.choice(["0.001", "0.999", "0.5", "0.7", "0.07"])))
        c90 = api1990(R, b, D)
        c85, c84 = api1985_asme1984(R, b, D)
        print("{0x%08X, 0x%08X, 0x%08X, 0x%08X, 0x%08X, 0x%08X}," %
              (bits(b), bits(D), bits(R), bits(c90), bits(c85), bits(c84)))


if __name__ == "__main__":
    main()
