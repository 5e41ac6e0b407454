#pragma once
// The flow equation of an orifice meter and the quantities that go with it,
// in double precision and SI units (kg/s, m, Pa, kg/m3, Pa s). These are the
// bare formulas: the caller checks that the inputs make sense (0 < beta < 1,
// 0 < dp < p1, positive density, viscosity and diameters, kappa > 0); for
// inputs outside that they return whatever the arithmetic gives, often NaN.
//   expansibility_iso2003(0.3, 1e3, 1e5, 1.4) -> 0.99747...
//   mass_flow(0.6, 0.5, 1, 0.05, 1e4, 1000) -> 5.4413... kg/s

namespace korvin {

// The expansibility factor of ISO 5167-2:2003 (Reader-Harris 1998):
// 1 - (0.351 + 0.256 beta^4 + 0.93 beta^8) (1 - (p2/p1)^(1/kappa)),
// p2 = p1 - dp. Published for p2/p1 >= 0.75.
double expansibility_iso2003(double beta, double dp, double p1, double kappa);

// The earlier expansibility factor of ISO 5167:1980/1991, ASME MFC-3M-1984
// and the 1990 API report: 1 - (0.41 + 0.35 beta^4) dp / (kappa p1).
double expansibility_1991(double beta, double dp, double p1, double kappa);

// Mass flow C / sqrt(1 - beta^4) * epsilon * (pi/4) d^2 * sqrt(2 dp rho1),
// d the orifice bore at flowing conditions.
double mass_flow(double c, double beta, double epsilon, double bore_m, double dp, double rho1);

// The discharge coefficient that a measured mass flow gives: the flow
// equation above solved for C.
double discharge_coefficient_from_flow(double qm, double beta, double epsilon, double bore_m,
                                       double dp, double rho1);

// The pipe Reynolds number 4 qm / (pi mu D), formed with the pipe's diameter,
// not the bore's.
double pipe_reynolds(double qm, double mu, double diameter_m);

}  // namespace korvin
