#include "models/numeric.h"

#include <cmath>

#include "models/power_rules.h"

namespace korvin {

namespace {

#if defined(__x86_64__) || defined(__i386__)
// 2^(y * log2 x) as the x87 forms it: FYL2X gives y * log2 x rounded once,
// F2XM1 and FSCALE raise 2 to it. About twice as fast as exp2l(y * log2l(x)), and
// the product is not rounded on its own.
long double positive_power(long double x, long double y) {
  long double t;
  asm("fyl2x" : "=t"(t) : "0"(x), "u"(y) : "st(1)");
  if (!std::isfinite(t)) return std::exp2(t);
  long double n;
  asm("frndint" : "=t"(n) : "0"(t));
  long double m;
  asm("f2xm1" : "=t"(m) : "0"(t - n));  // |t - n| <= 1/2, inside F2XM1's domain
  long double r;
  asm("fscale" : "=t"(r) : "0"(m + 1.0L), "u"(n));
  return r;
}
#else
long double positive_power(long double x, long double y) { return std::exp2(y * std::log2(x)); }
#endif

}  // namespace

long double power(long double x, long double y) {
  return detail::power_by_base_rules(x, y, positive_power);
}

long double exp_ext(long double x) { return std::exp(x); }

bool compute_residual(float measured, float cd, float& residual) {
  if (measured == 0) return false;
  const float r = to_single(((ext(measured) - cd) * 100.0L) / measured);
  if (!std::isfinite(r)) return false;
  residual = r;
  return true;
}

}  // namespace korvin
