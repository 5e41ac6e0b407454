#pragma once
// The ISO 5167-2:2003 flange-tap orifice equation (Reader-Harris/Gallagher)
// and the uncertainty of C that the standard states, in double precision.
// Unlike the historic equations they round nothing to single precision. The
// equation keeps the terms of its last beta and D, per thread, so it may be
// called from several threads; the kept terms never change a result. D in
// inches.
//   compute_iso2003(1e5, 0.5, 4.0, cd) -> true, cd = 0.6036...

#include "models/taps.h"

namespace korvin {

// C for pipe Reynolds number R, beta ratio and pipe inside diameter D.
// Returns false, leaving cd alone, unless 0 < beta < 1, D > 0, R > 0 and C
// is finite. The published range of the equation is not checked here.
bool compute_iso2003(double reynolds, double beta, double diameter, double& cd);

// The same for the given taps; flange taps give exactly the result above.
bool compute_iso2003(double reynolds, double beta, double diameter, Taps taps, double& cd);

// The relative uncertainty of C in percent, for a point inside the
// equation's published range; false, leaving percent alone, for beta outside
// 0.1 to 0.75.
bool uncertainty_iso2003(double reynolds, double beta, double diameter, double& percent);

}  // namespace korvin
