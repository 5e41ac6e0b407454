#pragma once
// The API 1985 (ANSI/API-2530, 1985) and ASME 1984 (MFC-3M-1984, the equation
// of ISO 5167-1980) flange-tap discharge-coefficient equations in one call.
// Keeps a private cache of the terms that depend on tap code, beta and
// diameter only, one per thread: safe to call from several threads at once,
// but not re-entrant.

#include <cstdint>

#include "models/status.h"

namespace korvin {

// Both Cds are 0 whenever status is above 100. D in inches.
void compute_api1985_asme1984(std::int16_t tap_code, float reynolds, float beta, float diameter,
                              float& cd_api1985, float& cd_asme1984, std::int16_t& status);

}  // namespace korvin
