#pragma once
// The ASME 1984 (ISO 5167-1980) orifice equation for any of the three tap
// arrangements, in the single-precision discipline of the historic routines:
//   C = 0.5959 + 0.0312 beta^2.1 - 0.184 beta^8 + 0.0029 beta^2.5 (10^6/R)^0.75
//       + F1 beta^4 / (1 - beta^4) - 0.0337 L2 beta^3,  F1 = min(0.09 L1, 0.039)
// with L1 = L2 = 0 for corner taps, L1 = 1 and L2 = 0.47 for D and D/2 taps
// (F1 is then capped) and L1 = L2 = 1/D for flange taps, where the result is
// to the bit the 1984 Cd of compute_api1985_asme1984 wherever that routine
// gives one (this equation has no E to overflow). D in inches. Not cached;
// safe to call from several threads.

#include <cstdint>

#include "models/status.h"
#include "models/taps.h"

namespace korvin {

// cd is 0 whenever status is above 100. The checks are those of the flange
// routine: R below 100, beta outside 0.001 to 0.999, D below 0.1 inch, and a
// term beyond single precision.
void compute_asme1984(Taps taps, float reynolds, float beta, float diameter, float& cd,
                      std::int16_t& status);

}  // namespace korvin
