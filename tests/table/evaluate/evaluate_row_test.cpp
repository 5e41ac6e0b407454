// A row's evaluation: the Cds as the routines give them, the residuals
// against the measured Cd only, the ISO uncertainty inside its limits, and
// --inside-limits.

#include "table/evaluate/evaluate_row.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "models/api1985_asme1984.h"
#include "models/api1990.h"
#include "models/asme1984_taps.h"
#include "models/iso2003.h"
#include "models/numeric.h"
#include "tests/table/table_fixtures.h"

namespace korvin {
namespace {

// Floats are compared by bit pattern because == would let +0 pass for -0 and would fail a NaN
// against itself; equal bits mean the very same single.
std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// The historic Cds of a row after its ISO equation, whose roots of the
// row's doubles they take, to the bit of tests/models/make_reference.py's
// exact arithmetic on the row's singles.
TEST(EvaluateRow, HistoricCdsAfterTheIsoEquationToTheBit) {
  struct Case {
    const char* line;
    std::uint32_t cd1990, cd1985, cd1984;
  };
  // The rows run from ordinary pipes to extreme ones, and three of the expected patterns have the
  // sign bit set: a negative Cd still counts as given, so has_cd says that the routine produced a
  // number, not that the number is plausible.
  const Case cases[] = {
      {"0.459664,5.97708,4.39506e+06", 0x3F1A0543, 0x3F1A15B6, 0x3F1A17CA},
      {"0.683344,9.08042,111105", 0x3F1C83E1, 0x3F1CAA33, 0x3F1BCB6F},
      {"0.1234567,2.067,12345.678", 0x3F19B9C9, 0x3F1A29B2, 0x3F18C03F},
      {"0.75,0.1,100.5", 0xBF98046E, 0xC98852AA, 0x3FF05D13},
      {"0.001,1000,1e8", 0x3F189A05, 0x3F180CF0, 0x3F188CE7},
      {"0.999,29.25,5.5e4", 0x3FEABABC, 0x3DC7EA58, 0x3F9E3A0D},
      {"0.38,3e10,2e6", 0x3F19C7EA, 0xC48B90C3, 0x3F199DBF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TableRow row;
    std::string error;
    ASSERT_EQ(read_positional_row(c.line, row, error), LineKind::kData) << error;
    const RowResult r = evaluate_row(row);
    ASSERT_TRUE(r.equation[kApi1990].has_cd && r.equation[kApi1985].has_cd &&
                r.equation[kAsme1984].has_cd);
    // The result holds each Cd as a double. Casting back to float loses nothing for the historic
    // equations, whose Cds are singles widened, so the bits compared are those the routine
    // produced.
    EXPECT_EQ(bits(static_cast<float>(r.equation[kApi1990].cd)), c.cd1990);
    EXPECT_EQ(bits(static_cast<float>(r.equation[kApi1985].cd)), c.cd1985);
    EXPECT_EQ(bits(static_cast<float>(r.equation[kAsme1984].cd)), c.cd1984);
  }
}

// The Cds as the equation routines give them, and the residuals against the
// measured Cd only, empty where they cannot be formed.
TEST(EvaluateRow, ResidualsAgainstTheMeasuredCdOnly) {
  // cd1985 also stands for the ASME 1984 Cd, since one call with one status yields both. The ISO
  // residual has a flag of its own because it is formed in double and can exist where the single
  // ones overflow.
  struct Case {
    const char* line;
    bool cd1990, cd1985, cd_iso, residuals, residual_iso;
    const char* why;
  };
  // The 1e-38 row separates the precisions: with a Cd near 0.6 the residual is about -0.6 * 100 /
  // 1e-38 = -6e39, beyond the largest single (about 3.4e38) but well within a double.
  const Case cases[] = {
      {"0.35,4.00001,2e5", true, true, true, false, false, "no measured Cd: no residuals at all"},
      {"0.35,4.00001,2e5,0.607", true, true, true, true, true, "measured M"},
      {"0.35,4.00001,2e5,0", true, true, true, false, false, "M zero"},
      {"0.35,4.00001,2e5,1e-38", true, true, true, false, true,
       "residuals beyond single, not beyond double"},
      {"1.2,2,1e5,0.6", false, false, false, false, false, "every equation refuses beta 1.2"},
      {"0.999,6e35,1e5,0.6", true, false, true, true, true, "only the 1985 routine refuses"},
      {"0.35,4,99.99,0.6", false, false, true, true, true, "R below 100: only ISO evaluates"},
      {"0.35,0,2e5,0.6", false, false, false, false, false, "D zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TableRow row;
    std::string error;
    ASSERT_EQ(read_positional_row(c.line, row, error), LineKind::kData) << error;
    const RowResult r = evaluate_row(row);
    // The expected values come from calling the routines directly on the same row, the historic
    // ones on its singles and the ISO one on its doubles. The test thus pins how evaluate_row
    // passes inputs and results on, not the equations themselves.
    float cd1990, cd1985, cd1984;
    std::int16_t status1990, status1985;
    compute_api1990(1, row.reynolds, row.beta, row.diameter, cd1990, status1990);
    compute_api1985_asme1984(1, row.reynolds, row.beta, row.diameter, cd1985, cd1984, status1985);
    double cd_iso = 0;
    EXPECT_EQ(compute_iso2003(row.reynolds_double, row.beta_double, row.diameter_double, cd_iso),
              c.cd_iso);
    EXPECT_EQ(r.status_api1990, status1990);
    EXPECT_EQ(r.status_api1985_asme1984, status1985);
    EXPECT_EQ(r.equation[kApi1990].has_cd, c.cd1990);
    EXPECT_EQ(r.equation[kApi1985].has_cd, c.cd1985);
    EXPECT_EQ(r.equation[kAsme1984].has_cd, c.cd1985);
    EXPECT_EQ(r.equation[kIso2003].has_cd, c.cd_iso);
    // Indexed by equation, so the order here must stay that of kApi1990, kApi1985, kAsme1984,
    // which the loop below walks as consecutive values from 0.
    const float cds[] = {cd1990, cd1985, cd1984};
    for (int e = kApi1990; e <= kAsme1984; ++e) {
      SCOPED_TRACE(e);
      const EquationResult& got = r.equation[e];
      if (got.has_cd) {
        EXPECT_EQ(bits(static_cast<float>(got.cd)), bits(cds[e]));
        EXPECT_EQ(got.cd, static_cast<float>(got.cd)) << "a single, held exactly";
      }
      // A residual needs both a usable measured Cd and a Cd. In the 6e35 row the 1990 equation has
      // one, while 1985 and 1984 have none although M is 0.6.
      EXPECT_EQ(got.has_residual, c.residuals && got.has_cd);
      float expected = 0;
      if (got.has_residual) {
        ASSERT_TRUE(compute_residual(row.measured, cds[e], expected));
        EXPECT_EQ(bits(static_cast<float>(got.residual)), bits(expected));
        EXPECT_EQ(got.residual, static_cast<float>(got.residual));
      }
    }
    const EquationResult& iso = r.equation[kIso2003];
    if (iso.has_cd) {
      EXPECT_EQ(iso.cd, cd_iso);
    }
    EXPECT_EQ(iso.has_residual, c.residual_iso);
    if (iso.has_residual) {
      // A percentage of the measured Cd, positive when the measurement is the higher: M 0.607
      // against a Cd of 0.6 would give 0.007 * 100 / 0.607, about 1.15. The comparison is exact,
      // so multiplying before dividing matters: another order may round differently.
      EXPECT_EQ(iso.residual, (row.measured_double - cd_iso) * 100 / row.measured_double);
    }
    // residual_of must agree with the fields for every equation, ISO included. The -1 start value
    // keeps a call that returns true without writing from passing unnoticed, unless the residual
    // happened to be -1.
    for (int e = 0; e < kAllEquations; ++e) {
      double residual = -1;
      EXPECT_EQ(residual_of(r, e, residual), r.equation[e].has_residual);
      if (r.equation[e].has_residual) {
        EXPECT_EQ(residual, r.equation[e].residual);
      }
    }
  }
}

// The uncertainty is given exactly for the rows inside the ISO limits.
TEST(EvaluateRow, UncertaintyOnlyInsideTheIsoLimits) {
  struct Case {
    const char* line;
    bool mm;
    bool expected;
    const char* why;
  };
  // The bounds are met in millimetres, where they are round numbers: 0.1 * 125 and 0.25 * 50 both
  // give d = 12.5 mm exactly. In inches 50 mm has no short decimal; the 1.9 in row is 48.26 mm,
  // clearly below.
  const Case cases[] = {
      {"0.5,6,1e6", false, true, "inside"},
      {"0.1,125,5000", true, true, "on the lower bounds of beta, d and Re"},
      {"0.25,50,5000", true, true, "on the lower bounds of D and d"},
      {"0.75,1000,1e8", true, true, "on the upper bounds"},
      {"0.0999,6,1e6", false, false, "beta below"},
      {"0.5,6,4999", false, false, "Re below 5000"},
      {"0.5,1.9,1e6", false, false, "D below 50 mm"},
      {"1.2,6,1e6", false, false, "no Cd either"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TableRow row;
    std::string error;
    ASSERT_EQ(read_positional_row(c.line, row, error, c.mm), LineKind::kData) << error;
    const RowResult r = evaluate_row(row);
    EXPECT_EQ(r.has_uncertainty_iso2003, c.expected);
    double u = 0;
    if (c.expected) {
      // The same doubles go in, so the stored uncertainty must equal the direct call exactly, with
      // no tolerance.
      ASSERT_TRUE(
          uncertainty_iso2003(row.reynolds_double, row.beta_double, row.diameter_double, u));
      EXPECT_EQ(r.uncertainty_iso2003, u);
    }
  }
}

TEST(InsideLimits, DropsTheCdsOfTheEquationsWhoseLimitsFail) {
  struct Case {
    const char* line;
    std::array<bool, 4> kept;  // api1990, api1985, asme1984, iso2003
    const char* why;
  };
  // The last row keeps Re at exactly 100 because the API routines refuse anything lower: at 99.99
  // their Cds would already be empty and dropping them would show nothing.
  const Case cases[] = {
      {"0.5,6,1e6,0.6", {true, true, true, true}, "inside every equation's limits"},
      {"0.1,6,1e6,0.6", {true, false, false, true}, "beta below the 1985 and 1984 limits"},
      {"0.5,6,4500,0.6", {true, true, false, false}, "Re below the ISO and ASME limits"},
      {"0.5,1.9,1e6,0.6", {false, true, false, false}, "D below 2 in and 50 mm"},
      {"0.05,1,100,0.6", {false, false, false, false}, "outside every equation's limits"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each line is evaluated twice, without and with the option, and the output fields are
    // compared as text, so what is kept must be unchanged to the last digit.
    const std::vector<std::string> all = fields_of(c.line);
    const std::vector<std::string> inside = fields_of(c.line, false, true);
    for (int e = 0; e < kAllEquations; ++e) {
      SCOPED_TRACE(kEquations[e].id);
      for (const char* kind : {"cd_", "residual_"}) {
        const std::size_t i = column(std::string(kind) + kEquations[e].id);
        // Without this check, an empty field in the filtered output could mean a Cd that never
        // existed rather than one that was dropped.
        ASSERT_FALSE(all[i].empty());
        EXPECT_EQ(inside[i], c.kept[e] ? all[i] : "");
      }
      const std::size_t limits = column(std::string("limits_") + kEquations[e].id);
      // The reasons stay in the output even when the Cd goes, so a reader can still see why it is
      // missing; a Cd is kept exactly when its limits field is empty.
      EXPECT_EQ(inside[limits], all[limits]);
      EXPECT_EQ(all[limits].empty(), c.kept[e]);
    }
    for (const char* name :
         {"beta", "status_api1990", "status_api1985_asme1984", "uncertainty_iso2003"}) {
      EXPECT_EQ(inside[column(name)], all[column(name)]) << name;
    }
  }
}

}  // namespace
}  // namespace korvin

namespace korvin {
namespace {

// Other taps: the ASME 1984 column by the ISO 5167-1980 equation for those
// taps, the ISO column by the 2003 equation for them, the API columns empty
// with the status of a tap the routines do not accept; flange taps as ever.
TEST(EvaluateRow, EachTaps) {
  TableRow row;
  std::string error;
  ASSERT_EQ(read_positional_row("0.55,6,250000,0.607", row, error), LineKind::kData) << error;
  // Evaluated before the taps are touched, this is the baseline for both directions: the other
  // taps must differ from it, and the return to flange at the end must reproduce it.
  const RowResult flange = evaluate_row(row);
  for (const Taps taps : {Taps::kCorner, Taps::kDD2}) {
    SCOPED_TRACE(static_cast<int>(taps));
    row.taps = taps;
    const RowResult r = evaluate_row(row);
    EXPECT_FALSE(r.equation[kApi1990].has_cd);
    EXPECT_FALSE(r.equation[kApi1985].has_cd);
    EXPECT_FALSE(r.equation[kApi1990].has_residual);
    EXPECT_EQ(r.status_api1990, STATUS_BAD_TAP);
    // The 1985 and 1984 equations share this status, so it reads OK for the ASME half even though
    // the 1985 Cd is absent; has_cd is what tells the two apart.
    EXPECT_EQ(r.status_api1985_asme1984, STATUS_OK);
    float asme = 0;
    std::int16_t status = -1;
    compute_asme1984(taps, row.reynolds, row.beta, row.diameter, asme, status);
    ASSERT_TRUE(r.equation[kAsme1984].has_cd);
    EXPECT_EQ(bits(static_cast<float>(r.equation[kAsme1984].cd)), bits(asme));
    // Matching the direct call is not enough: a tap setting ignored on both sides would match too.
    // The difference from the flange value shows that the taps reach the equation.
    EXPECT_NE(r.equation[kAsme1984].cd, flange.equation[kAsme1984].cd);
    double iso = 0;
    ASSERT_TRUE(
        compute_iso2003(row.reynolds_double, row.beta_double, row.diameter_double, taps, iso));
    EXPECT_EQ(r.equation[kIso2003].cd, iso);
    EXPECT_NE(r.equation[kIso2003].cd, flange.equation[kIso2003].cd);
    EXPECT_TRUE(r.equation[kIso2003].has_residual);
    EXPECT_TRUE(r.has_uncertainty_iso2003);
    // Beta 0.55, D 6 in and Re 250000 lie inside the API 1990 ranges, so the taps alone put the
    // row outside its limits.
    EXPECT_FALSE(inside_limits(r.failed_limits, kApi1990));
    EXPECT_TRUE(inside_limits(r.failed_limits, kAsme1984));
  }
  // The same row object is used throughout, so equal results here show that nothing from the
  // corner or D and D/2 runs carries over.
  row.taps = Taps::kFlange;
  const RowResult again = evaluate_row(row);
  EXPECT_EQ(again.equation[kApi1990].cd, flange.equation[kApi1990].cd);
  EXPECT_EQ(again.equation[kAsme1984].cd, flange.equation[kAsme1984].cd);
  EXPECT_EQ(again.equation[kIso2003].cd, flange.equation[kIso2003].cd);
}

// A gas row outside the range of the expansibility factor: every equation's
// limits say so, and --inside-limits keeps none of its Cds.
TEST(EvaluateRow, PressureRatioOutsideTheExpansibility) {
  TableRow row;
  std::string error;
  ASSERT_EQ(read_positional_row("0.55,6,250000,0.607", row, error), LineKind::kData) << error;
  // The row is otherwise inside all four sets of limits; the strictest Re bound is ASME's 1260 *
  // 0.55^2 * 152.4, about 58087, against 250000. Each failure below therefore comes from the ratio
  // 0.7 lying under 0.75.
  row.pressure_ratio = 0.7;
  RowResult r = evaluate_row(row);
  for (int e = 0; e < kAllEquations; ++e) EXPECT_FALSE(inside_limits(r.failed_limits, e));
  EXPECT_FALSE(r.has_uncertainty_iso2003);
  // Works in place from the failed limits already stored in the result, so it has to follow
  // evaluate_row.
  keep_inside_limits(r);
  for (int e = 0; e < kAllEquations; ++e) EXPECT_FALSE(r.equation[e].has_cd);
}

}  // namespace
}  // namespace korvin
