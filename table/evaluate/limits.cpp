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
  kReynoldsPerBeta2DiameterMm,  // Re against bound * beta^2 * D(mm)
};

enum Bound : bool { kAtMost = false, kAtLeast = true };

struct Limit {
  EquationIndex equation;
  Quantity quantity;
  Bound kind;
  double bound;
  std::string_view failure;  // what the limits column says when it fails
};

// Sources: API MPMS 14.3.1 (1990); ANSI/API-2530 (1985); for ASME MFC-3M-1984,
// the equation of ISO 5167-1980, its limits for flange tappings as
// ISO 5167-1:1991 states them; ISO 5167-2:2003, flange tappings.
constexpr Limit kLimits[] = {
    {kApi1990, Quantity::kBeta, kAtLeast, 0.10, "beta<0.1"},
    {kApi1990, Quantity::kBeta, kAtMost, 0.75, "beta>0.75"},
    {kApi1990, Quantity::kDiameterIn, kAtLeast, 2, "D<2in"},
    {kApi1990, Quantity::kBoreIn, kAtLeast, 0.45, "d<0.45in"},
    {kApi1990, Quantity::kReynolds, kAtLeast, 4000, "Re<4000"},

    {kApi1985, Quantity::kBeta, kAtLeast, 0.15, "beta<0.15"},
    {kApi1985, Quantity::kBeta, kAtMost, 0.70, "beta>0.7"},
    {kApi1985, Quantity::kDiameterIn, kAtLeast, 1.667, "D<1.667in"},
    {kApi1985, Quantity::kDiameterIn, kAtMost, 29.25, "D>29.25in"},

    {kAsme1984, Quantity::kBeta, kAtLeast, 0.20, "beta<0.2"},
    {kAsme1984, Quantity::kBeta, kAtMost, 0.75, "beta>0.75"},
    {kAsme1984, Quantity::kDiameterMm, kAtLeast, 50, "D<50mm"},
    {kAsme1984, Quantity::kDiameterMm, kAtMost, 760, "D>760mm"},
    {kAsme1984, Quantity::kBoreMm, kAtLeast, 12.5, "d<12.5mm"},
    {kAsme1984, Quantity::kReynoldsPerBeta2DiameterMm, kAtLeast, 1260, "Re<1260*beta^2*D_mm"},

    {kIso2003, Quantity::kBeta, kAtLeast, 0.10, "beta<0.1"},
    {kIso2003, Quantity::kBeta, kAtMost, 0.75, "beta>0.75"},
    {kIso2003, Quantity::kDiameterMm, kAtLeast, 50, "D<50mm"},
    {kIso2003, Quantity::kDiameterMm, kAtMost, 1000, "D>1000mm"},
    {kIso2003, Quantity::kBoreMm, kAtLeast, 12.5, "d<12.5mm"},
    {kIso2003, Quantity::kReynolds, kAtLeast, 5000, "Re<5000"},
    {kIso2003, Quantity::kReynoldsPerBeta2DiameterMm, kAtLeast, 170, "Re<170*beta^2*D_mm"},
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
template <std::size_t I>
bool fails(const double (&value)[kQuantityCount], double beta2_diameter_mm) {
  constexpr Limit kLimit = kLimits[I];
  constexpr auto q = static_cast<std::size_t>(kLimit.quantity);
  const double bound = kLimit.quantity == Quantity::kReynoldsPerBeta2DiameterMm
                           ? kLimit.bound * beta2_diameter_mm
                           : kLimit.bound;
  if constexpr (kLimit.kind == kAtLeast) {
    return !(value[q] >= bound);
  } else {
    return !(value[q] <= bound);
  }
}

template <std::size_t... I>
FailedLimits check_each(const double (&value)[kQuantityCount], double beta2_diameter_mm,
                        std::index_sequence<I...>) {
  FailedLimits failed = 0;
  ((failed |= FailedLimits{fails<I>(value, beta2_diameter_mm)} << I), ...);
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
  value[static_cast<std::size_t>(Quantity::kReynoldsPerBeta2DiameterMm)] = row.reynolds;
  return check_each(value, row.beta * row.beta * row.diameter_mm,
                    std::make_index_sequence<kLimitCount>{});
}

bool inside_limits(FailedLimits failed, int equation) {
  return (failed & kRanges.of[equation].mask) == 0;
}

bool beta_range(int equation, double& min, double& max) {
  bool has_min = false, has_max = false;
  const EquationRange& range = kRanges.of[equation];
  for (std::size_t i = range.first; i < range.end; ++i) {
    if (kLimits[i].quantity != Quantity::kBeta) continue;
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
