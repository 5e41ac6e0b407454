/*
 * Picks round positions along an axis and words their labels. nice_step spaces the ticks of
 * linear_ticks and narrow_log_ticks, while log_ticks walks the decades and their multiples; both
 * logarithmic kinds label through power_label. Their positions are log10 of the number, their
 * labels the number itself.
 */
#include "table/plot/plot_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace korvin {
namespace {

// A true minus sign: a hyphen is too short beside the digits.
std::string minus_sign(std::string text) {
  if (!text.empty() && text[0] == '-') text.replace(0, 1, "\xE2\x88\x92");
  return text;
}

}  // namespace

double nice_step(double span, int target) {
  // The span must be above zero, as its logarithm is taken below.
  double raw = span / target;
  double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  double f = raw / magnitude;
  // A step a rounding error above a nice one is that one.
  f *= 1 - 1e-9;
  // Rounds up, so that the steps come out no more than about target: 2.3 over 4 gives raw 0.575, f
  // 5.75 and a step of 1.
  double nice = f <= 1 ? 1 : f <= 2 ? 2 : f <= 2.5 ? 2.5 : f <= 5 ? 5 : 10;
  return nice * magnitude;
}

std::vector<Tick> linear_ticks(double lo, double hi) {
  double step = nice_step(hi / 2 - lo / 2, 4);
  int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  // A step such as 2.5 or 0.25 needs one decimal more: the logarithm gives 0.25 one decimal, which
  // cannot show its 5.
  if (std::fabs(step * std::pow(10.0, decimals) - 2.5) < 1e-9) ++decimals;
  bool wide = std::max(std::fabs(lo), std::fabs(hi)) >= 1e7 || decimals > 6;
  std::vector<Tick> ticks;
  // Each tick is k whole steps, so rounding errors do not add up, and the slack keeps a tick that
  // falls on either end.
  for (double k = std::ceil(lo / step - 1e-9); k * step <= hi + step * 1e-9 && ticks.size() < 40;
       ++k) {
    // ceil may give -0, which would print with a sign.
    double v = k == 0 ? 0.0 : k * step;
    char text[64];
    if (wide)
      std::snprintf(text, sizeof text, "%.4g", v);
    else
      std::snprintf(text, sizeof text, "%.*f", decimals, v);
    ticks.push_back({v, true, {minus_sign(text), ""}});
  }
  return ticks;
}

TickLabel power_label(double value) {
  int e = static_cast<int>(std::floor(std::log10(value) + 1e-9));
  double m = value / std::pow(10.0, e);
  char mantissa[32];
  std::snprintf(mantissa, sizeof mantissa, "%.3g", m);
  if (e == 0) return {mantissa, ""};
  std::string base = std::string_view(mantissa) == "1" ? "10"
                                                       : std::string(mantissa) +
                                                             "\xC3\x97"
                                                             "10";
  return {base, minus_sign(std::to_string(e))};
}

std::vector<Tick> log_ticks(double lo, double hi, unsigned labelled, int decade_step) {
  std::vector<Tick> ticks;
  for (int e = static_cast<int>(std::floor(lo)); e <= static_cast<int>(std::ceil(hi)); ++e) {
    for (int m = 1; m <= 9; ++m) {
      if (decade_step > 1 && m > 1) break;
      double v = e + std::log10(static_cast<double>(m));
      if (v < lo - 1e-9 || v > hi + 1e-9) continue;
      // With bit 1 set and decade_step 3, 10^3 and 10^6 are labelled, 10^4 and 10^5 are minor.
      bool major = (labelled >> m & 1) && (m > 1 || e % decade_step == 0);
      if (!major && hi - lo > 60) continue;
      TickLabel label;
      if (major) label = power_label(m * std::pow(10.0, e));
      ticks.push_back({v, major, label});
    }
  }
  return ticks;
}

std::vector<Tick> narrow_log_ticks(double lo, double hi, int target) {
  std::vector<Tick> ticks;
  double a = std::pow(10.0, lo), b = std::pow(10.0, hi);
  double step = nice_step(b - a, target);
  // From 1e5 to 1.2e5 with target 4 the step is 5000, and k runs from 20 to 24.
  for (double k = std::ceil(a / step - 1e-9); k * step <= b * (1 + 1e-12) && ticks.size() < 40; ++k)
    ticks.push_back({std::log10(k * step), true, power_label(k * step)});
  return ticks;
}

}  // namespace korvin
