#pragma once
// The API 1990 flange-tap discharge-coefficient equation (API MPMS 14.3.1,
// report API-2530, 3rd edition, 1990). Keeps a private cache of the terms that
// depend on tap code, beta and diameter only, one per thread: safe to call
// from several threads at once, but not re-entrant.

#include <cstdint>

#include "models/status.h"

namespace korvin {

// Cd is 0 whenever status is above 100. D in inches.
void compute_api1990(std::int16_t tap_code, float reynolds, float beta, float diameter, float& cd,
                     std::int16_t& status);

}  // namespace korvin
