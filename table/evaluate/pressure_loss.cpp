/*
 * The square root and C beta^2 are formed once and shared by both halves of the fraction; beta 0
 * gives dp whole.
 */
#include "table/evaluate/pressure_loss.h"

#include <cmath>

namespace korvin {

double pressure_loss(double beta, double c, double dp) {
  const double beta2 = beta * beta;
  const double root = std::sqrt(1 - beta2 * beta2 * (1 - c * c));
  const double recovered = c * beta2;
  return (root - recovered) / (root + recovered) * dp;
}

}  // namespace korvin
