#pragma once
// Status codes of the equation routines. Any value above 100 means the
// routine rejected its inputs and produced no Cd.

#include <cstdint>

namespace korvin {

inline constexpr std::int16_t STATUS_OK = 0;
inline constexpr std::int16_t STATUS_LOW_REYNOLDS = 101;    // R below 100
inline constexpr std::int16_t STATUS_BAD_TAP = 102;         // tap code not accepted
inline constexpr std::int16_t STATUS_BETA_RANGE = 103;      // beta outside 0.001 to 0.999
inline constexpr std::int16_t STATUS_SMALL_DIAMETER = 104;  // D below 0.1 inch
inline constexpr std::int16_t STATUS_OVERFLOW = 105;        // a term beyond single precision

}  // namespace korvin
