#pragma once
// The permanent pressure loss of an orifice meter (Reader-Harris/Gallagher,
// as ISO 5167-2:2003 gives it): the share of dp that the flow does not
// recover downstream,
//   loss = (sqrt(1 - beta^4 (1 - C^2)) - C beta^2) /
//          (sqrt(1 - beta^4 (1 - C^2)) + C beta^2) * dp
//   pressure_loss(0.5, 0.6, 1e4) -> 7344.65... Pa

namespace korvin {

double pressure_loss(double beta, double c, double dp);

}  // namespace korvin
