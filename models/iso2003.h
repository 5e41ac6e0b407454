#pragma once
// The ISO 5167-2:2003 flange-tap orifice equation (Reader-Harris/Gallagher)
// and the uncertainty of C that the standard states, in double precision.
// Unlike the historic equations they keep no state and round nothing to
// single precision, so they are re-entrant. D in inches.
//   compute_iso2003(1e5, 0.5, 4.0, cd) -> true, cd = 0.6036...

// C for pipe Reynolds number R, beta ratio and pipe inside diameter D.
// Returns false, leaving cd alone, unless 0 < beta < 1, D > 0, R > 0 and C
// is finite. The published range of the equation is not checked here.
bool compute_iso2003(double reynolds, double beta, double diameter, double& cd);

// The relative uncertainty of C in percent, for a point inside the
// equation's published range; false, leaving percent alone, for beta outside
// 0.1 to 0.75.
bool uncertainty_iso2003(double reynolds, double beta, double diameter, double& percent);
