#pragma once
// Where the pressure tappings of an orifice meter sit. The historic API
// equations know flange taps only; ISO 5167 covers all three.

namespace korvin {

enum class Taps {
  kFlange,  // one inch upstream and downstream of the plate
  kCorner,  // at the faces of the plate
  kDD2,     // one pipe diameter upstream, half a diameter downstream
};

}  // namespace korvin
