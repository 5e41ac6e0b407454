#include "table/evaluate/limits.h"

#include <cstring>
#include <string_view>
#include <utility>

namespace korvin {
namespace {

enum class Quantity {
  kBeta,
  kDiameterIn,
  kDiameterMm,
  kBoreIn,  // d = beta D
  kBoreMm,
  kReynolds,
  kReynoldsPerBeta2,            // Re against bound * beta^2
  kFlangeTaps,                  // 1 for flange taps, 0 for others
  kPressureRatio,               // p2/p1, on which the expansibility factor rests
  kReynoldsPerBeta2DiameterMm,  // Re against bound * beta^2 * D(mm); the last
};

// The taps a limit applies to.
enum TapsSet : unsigned { kFlangeOnly = 1, kCornerOrDD2 = 6, kAnyTaps = 7 };

constexpr unsigned taps_bit(Taps taps) { return 1u << static_cast<unsigned>(taps); }
static_assert(taps_bit(Taps::kFlange) == kFlangeOnly &&
              (taps_bit(Taps::kCorner) | taps_bit(Taps::kDD2)) == kCornerOrDD2);

constexpr double kNoBeta = -1;

enum Bound : bool { kAtMost = false, kAtLeast = true };

struct Limit {
  EquationIndex equation;
  Quantity quantity;
  Bound kind;
  double bound;
  std::string_view failure;  // what the limits column says when it fails
  TapsSet taps = kAnyTaps;   // the taps it applies to
  // It applies where beta_above < beta <= beta_to only.
  double beta_above = kNoBeta;
  double beta_to = 1;
};

// Sources: API MPMS 14.3.1 (1990); ANSI/API-2530 (1985), both for flange taps
// only (for other taps their column says only that); for ASME MFC-3M-1984, the equation of ISO
// 5167-1980, its limits as ISO 5167-1:1991 states them for flange taps and for corner and D and D/2
// taps; ISO 5167-2:2003 for each of the three; for every equation, the range
// p2/p1 >= 0.75 of the expansibility factor of the measured C.
constexpr Limit kLimits[] = {
    {kApi1990, Quantity::kFlangeTaps, kAtLeast, 1, "taps!=flange"},
    {kApi1990, Quantity::kBeta, kAtLeast, 0.10, "beta<0.1", kFlangeOnly},
    {kApi1990, Quantity::kBeta, kAtMost, 0.75, "beta>0.75", kFlangeOnly},
    {kApi1990, Quantity::kDiameterIn, kAtLeast, 2, "D<2in", kFlangeOnly},
    {kApi1990, Quantity::kBoreIn, kAtLeast, 0.45, "d<0.45in", kFlangeOnly},
    {kApi1990, Quantity::kReynolds, kAtLeast, 4000, "Re<4000", kFlangeOnly},
    {kApi1990, Quantity::kPressureRatio, kAtLeast, 0.75, "p2/p1<0.75"},

    {kApi1985, Quantity::kFlangeTaps, kAtLeast, 1, "taps!=flange"},
    {kApi1985, Quantity::kBeta, kAtLeast, 0.15, "beta<0.15", kFlangeOnly},
    {kApi1985, Quantity::kBeta, kAtMost, 0.70, "beta>0.7", kFlangeOnly},
    {kApi1985, Quantity::kDiameterIn, kAtLeast, 1.667, "D<1.667in", kFlangeOnly},
    {kApi1985, Quantity::kDiameterIn, kAtMost, 29.25, "D>29.25in", kFlangeOnly},
    {kApi1985, Quantity::kPressureRatio, kAtLeast, 0.75, "p2/p1<0.75"},

    {kAsme1984, Quantity::kBeta, kAtLeast, 0.20, "beta<0.2", kFlangeOnly},
    {kAsme1984, Quantity::kBeta, kAtMost, 0.75, "beta>0.75", kFlangeOnly},
    {kAsme1984, Quantity::kBeta, kAtLeast, 0.23, "beta<0.23", kCornerOrDD2},
    {kAsme1984, Quantity::kBeta, kAtMost, 0.80, "beta>0.8", kCornerOrDD2},
    {kAsme1984, Quantity::kDiameterMm, kAtLeast, 50, "D<50mm"},
    {kAsme1984, Quantity::kDiameterMm, kAtMost, 760, "D>760mm", kFlangeOnly},
    {kAsme1984, Quantity::kDiameterMm, kAtMost, 1000, "D>1000mm", kCornerOrDD2},
    {kAsme1984, Quantity::kBoreMm, kAtLeast, 12.5, "d<12.5mm"},
    {kAsme1984, Quantity::kReynoldsPerBeta2DiameterMm, kAtLeast, 1260, "Re<1260*beta^2*D_mm",
     kFlangeOnly},
    {kAsme1984, Quantity::kReynolds, kAtLeast, 5000, "Re<5000", kCornerOrDD2, kNoBeta, 0.45},
    {kAsme1984, Quantity::kReynolds, kAtLeast, 10000, "Re<10000", kCornerOrDD2, 0.45, 0.77},
    {kAsme1984, Quantity::kReynolds, kAtLeast, 20000, "Re<20000", kCornerOrDD2, 0.77},
    {kAsme1984, Quantity::kPressureRatio, kAtLeast, 0.75, "p2/p1<0.75"},

    {kIso2003, Quantity::kBeta, kAtLeast, 0.10, "beta<0.1"},
    {kIso2003, Quantity::kBeta, kAtMost, 0.75, "beta>0.75"},
    {kIso2003, Quantity::kDiameterMm, kAtLeast, 50, "D<50mm"},
    {kIso2003, Quantity::kDiameterMm, kAtMost, 1000, "D>1000mm"},
    {kIso2003, Quantity::kBoreMm, kAtLeast, 12.5, "d<12.5mm"},
    {kIso2003, Quantity::kReynolds, kAtLeast, 5000, "Re<5000", kFlangeOnly},
    {kIso2003, Quantity::kReynoldsPerBeta2DiameterMm, kAtLeast, 170, "Re<170*beta^2*D_mm",
     kFlangeOnly},
    {kIso2003, Quantity::kReynolds, kAtLeast, 5000, "Re<5000", kCornerOrDD2, kNoBeta, 0.56},
    {kIso2003, Quantity::kReynoldsPerBeta2, kAtLeast, 16000, "Re<16000*beta^2", kCornerOrDD2, 0.56},
    {kIso2003, Quantity::kPressureRatio, kAtLeast, 0.75, "p2/p1<0.75"},
};

constexpr std::size_t kLimitCount = sizeof kLimits / sizeof kLimits[0];
static_assert(kLimitCount <= 8 * sizeof(FailedLimits), "one bit per limit");

constexpr bool failures_fit() {
  for (int e = 0; e < kAllEquations; ++e) {
    std::size_t length = 0;
    for (const Limit& limit : kLimits) {
      if (limit.equation == e) length += limit.failure.size() + 1;
    }
    if (length > kMaxFailuresLength) return false;
  }
  return true;
}
static_assert(failures_fit(), "kMaxFailuresLength holds every failure of an equation");

constexpr std::size_t kQuantityCount =
    static_cast<std::size_t>(Quantity::kReynoldsPerBeta2DiameterMm) + 1;

// Where each equation's rows of the table are: they stand together.
struct EquationRange {
  std::size_t first = 0;
  std::size_t end = 0;
  FailedLimits mask = 0;
};

struct EquationRanges {
  EquationRange of[kAllEquations];
};

constexpr EquationRanges make_equation_ranges() {
  EquationRanges r{};
  for (std::size_t i = kLimitCount; i-- > 0;) {
    EquationRange& e = r.of[kLimits[i].equation];
    if (e.mask == 0) e.end = i + 1;
    e.first = i;
    e.mask |= FailedLimits{1} << i;
  }
  return r;
}

constexpr EquationRanges kRanges = make_equation_ranges();

constexpr bool grouped_by_equation() {
  for (int e = 0; e < kAllEquations; ++e) {
    for (std::size_t i = kRanges.of[e].first; i < kRanges.of[e].end; ++i) {
      if (kLimits[i].equation != e) return false;
    }
  }
  return true;
}
static_assert(grouped_by_equation(), "the limits of an equation stand together");

// Limit I of the table against the row; a constant of the table each, so
// that the compiler lays out every comparison without a loop or a branch.
// What a limit compares besides the row's values.
struct RowTerms {
  double beta2;              // beta^2
  double beta2_diameter_mm;  // beta^2 D(mm)
  unsigned taps;             // taps_bit of the row's taps
};

template <std::size_t I>
bool fails(const double (&value)[kQuantityCount], const RowTerms& terms) {
  constexpr Limit kLimit = kLimits[I];
  constexpr auto q = static_cast<std::size_t>(kLimit.quantity);
  if constexpr (kLimit.taps != kAnyTaps) {
    if ((terms.taps & kLimit.taps) == 0) return false;
  }
  if constexpr (kLimit.beta_above != kNoBeta || kLimit.beta_to != 1) {
    const double beta = value[static_cast<std::size_t>(Quantity::kBeta)];
    if (!(beta > kLimit.beta_above && beta <= kLimit.beta_to)) return false;
  }
  double bound = kLimit.bound;
  if constexpr (kLimit.quantity == Quantity::kReynoldsPerBeta2DiameterMm) {
    bound *= terms.beta2_diameter_mm;
  } else if constexpr (kLimit.quantity == Quantity::kReynoldsPerBeta2) {
    bound *= terms.beta2;
  }
  if constexpr (kLimit.kind == kAtLeast) {
    return !(value[q] >= bound);
  } else {
    return !(value[q] <= bound);
  }
}

template <std::size_t... I>
FailedLimits check_each(const double (&value)[kQuantityCount], const RowTerms& terms,
                        std::index_sequence<I...>) {
  FailedLimits failed = 0;
  ((failed |= FailedLimits{fails<I>(value, terms)} << I), ...);
  return failed;
}

}  // namespace

FailedLimits check_limits(const LimitInputs& row) {
  // Each quantity once; the Reynolds limits that grow with beta^2 D compare
  // Re with bound * beta^2 * D(mm).
  double value[kQuantityCount];
  value[static_cast<std::size_t>(Quantity::kBeta)] = row.beta;
  value[static_cast<std::size_t>(Quantity::kDiameterIn)] = row.diameter_in;
  value[static_cast<std::size_t>(Quantity::kDiameterMm)] = row.diameter_mm;
  value[static_cast<std::size_t>(Quantity::kBoreIn)] = row.beta * row.diameter_in;
  value[static_cast<std::size_t>(Quantity::kBoreMm)] = row.beta * row.diameter_mm;
  value[static_cast<std::size_t>(Quantity::kReynolds)] = row.reynolds;
  value[static_cast<std::size_t>(Quantity::kReynoldsPerBeta2)] = row.reynolds;
  value[static_cast<std::size_t>(Quantity::kFlangeTaps)] = row.taps == Taps::kFlange ? 1 : 0;
  value[static_cast<std::size_t>(Quantity::kPressureRatio)] = row.pressure_ratio;
  value[static_cast<std::size_t>(Quantity::kReynoldsPerBeta2DiameterMm)] = row.reynolds;
  const RowTerms terms{row.beta * row.beta, row.beta * row.beta * row.diameter_mm,
                       taps_bit(row.taps)};
  return check_each(value, terms, std::make_index_sequence<kLimitCount>{});
}

bool inside_limits(FailedLimits failed, int equation) {
  return (failed & kRanges.of[equation].mask) == 0;
}

bool beta_range(int equation, Taps taps, double& min, double& max) {
  bool has_min = false, has_max = false;
  const EquationRange& range = kRanges.of[equation];
  for (std::size_t i = range.first; i < range.end; ++i) {
    if (kLimits[i].quantity != Quantity::kBeta || (kLimits[i].taps & taps_bit(taps)) == 0) {
      continue;
    }
    if (kLimits[i].kind == kAtLeast) {
      min = kLimits[i].bound;
      has_min = true;
    } else {
      max = kLimits[i].bound;
      has_max = true;
    }
  }
  return has_min && has_max;
}

FailedLimits limits_of(FailedLimits failed, int equation) {
  return failed & kRanges.of[equation].mask;
}

char* put_failures(char* p, FailedLimits failed, int equation) {
  const EquationRange& range = kRanges.of[equation];
  if ((failed & range.mask) == 0) return p;
  const char* const start = p;
  for (std::size_t i = range.first; i < range.end; ++i) {
    if ((failed >> i & 1) == 0) continue;
    if (p != start) *p++ = ';';
    const std::string_view text = kLimits[i].failure;
    std::memcpy(p, text.data(), text.size());
    p += text.size();
  }
  return p;
}

}  // namespace korvin
