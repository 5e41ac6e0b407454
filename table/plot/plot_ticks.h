#pragma once
// Ticks and their labels for the axes of the residual plot. Labels are UTF-8
// with a true minus sign and a times sign; an exponent is drawn raised.
//   linear_ticks(-2.3, 2.3)                 -> -2, -1, 0, 1, 2: "−2", "−1", "0", "1", "2"
//   linear_ticks(-10, 10)                   -> -10, -7.5, ..., 10: "−10.0", "−7.5", ...
//   log_ticks(4, 6, 1 << 1, 1)              -> 10^4 ("10" sup "4"), then 2×10^4 to
//                                              9×10^4 unlabelled, ..., 10^6
//   narrow_log_ticks(5, log10(1.2e5), 4)    -> "10" sup "5", "1.05×10" sup "5", ...,
//                                              "1.2×10" sup "5"

#include <string>
#include <vector>

namespace korvin {

// A tick label is a mantissa, optionally times a power of ten drawn with a
// raised exponent: "0.5", "10" sup "5", "2×10" sup "5".
struct TickLabel {
  std::string base;
  std::string exponent;
};

struct Tick {
  double value;
  bool major;
  TickLabel label;
};

// 1, 2, 2.5 or 5 times a power of ten, giving about target steps over span.
double nice_step(double span, int target);

// Ticks over [lo, hi] at a step of nice_step(hi - lo, 8), labelled with as
// many decimals as the step needs (plain "%.4g" for magnitudes of 1e7 and
// more); the span is taken in halves, so any two finite doubles will do.
std::vector<Tick> linear_ticks(double lo, double hi);

// value as "10" sup e when it is a power of ten, else "m×10" sup e with m to
// three digits, or plain m when e is 0.
TickLabel power_label(double value);

// Ticks of a logarithmic axis over [lo, hi] in decades (tick values are
// log10 of the number). Labelled at m × 10^e for the mantissas m whose bits
// are set in labelled (bit m for m = 1 to 9), powers of ten only every
// decade_step decades; unlabelled minor ticks at the other integer multiples,
// or at the other decades when decade_step is more than 1; no minor ticks
// over more than 60 decades, where they would be a comb.
std::vector<Tick> log_ticks(double lo, double hi, unsigned labelled, int decade_step);

// Ticks of a logarithmic axis over [lo, hi] (in decades, under one) in plain
// steps of the number, about target of them, all labelled.
std::vector<Tick> narrow_log_ticks(double lo, double hi, int target);

}  // namespace korvin
