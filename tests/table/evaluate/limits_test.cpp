// Each equation's published limits, just inside and just outside every bound.

#include "table/evaluate/limits.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tests/table/table_fixtures.h"

namespace korvin {
namespace {

// Points on every bound (inside: the bounds are inclusive) and just beyond
// it, from a point inside every equation's limits (beta 0.5, D 6 in, Re 1e6).
TEST(Limits, JustInsideAndJustOutsideEveryBound) {
  // Each expected entry is the full text of that equation's limits column: failures joined by
  // semicolons in a fixed order, or an empty string when the row is inside.
  struct Case {
    const char* line;
    bool mm;
    std::array<const char*, 4> expected;  // api1990, api1985, asme1984, iso2003
    const char* why;
  };
  // This bound grows with the pipe: beta 0.5 and D 100 mm give 1260 * 0.25 * 100 = 31500, the
  // exact value of one row below. Rows that combine it with another failure spell the text out,
  // since a pointer cannot be joined to a literal.
  constexpr const char* kAsmeRe = "Re<1260*beta^2*D_mm";
  // It adds to the fixed Re 5000 and only matters once beta^2 * D exceeds about 29.4 mm. At beta
  // 0.5 and D 6 in it is about 6477, so Re 4000 breaks both; at beta 0.2 and D 4 in it is about
  // 691 and 5000 alone decides.
  constexpr const char* kIsoRe = "Re<170*beta^2*D_mm";
  // Some steps past a bound are too small for a single: 49.9999999 and 760.0000001 would round
  // onto 50 and 760. These rows pass only if the limits are checked on the row's doubles. In the
  // last row the negative D makes the beta^2 * D bounds negative too, about -138257 for ASME, so
  // Re -5 does not fall below them and only the fixed Re bounds are reported.
  const Case cases[] = {
      {"0.5,6,1e6", false, {"", "", "", ""}, "inside every equation's limits"},
      {"0.1,6,1e6", false, {"", "beta<0.15", "beta<0.2", ""}, "beta 0.1"},
      {"0.0999999,6,1e6", false, {"beta<0.1", "beta<0.15", "beta<0.2", "beta<0.1"}, "below 0.1"},
      {"0.15,6,1e6", false, {"", "", "beta<0.2", ""}, "beta 0.15"},
      {"0.1499999,6,1e6", false, {"", "beta<0.15", "beta<0.2", ""}, "below 0.15"},
      {"0.2,6,1e6", false, {"", "", "", ""}, "beta 0.2"},
      {"0.1999999,6,1e6", false, {"", "", "beta<0.2", ""}, "below 0.2"},
      {"0.7,6,1e6", false, {"", "", "", ""}, "beta 0.7"},
      {"0.7000001,6,1e6", false, {"", "beta>0.7", "", ""}, "above 0.7"},
      {"0.75,6,1e6", false, {"", "beta>0.7", "", ""}, "beta 0.75"},
      {"0.7500001,6,1e6", false, {"beta>0.75", "beta>0.7", "beta>0.75", "beta>0.75"}, "above 0.75"},
      {"0.5,2,1e6", false, {"", "", "", ""}, "D 2 in"},
      {"0.5,1.9999999,1e6", false, {"D<2in", "", "", ""}, "below 2 in"},
      {"0.5,1.667,1e6", false, {"D<2in", "", "D<50mm", "D<50mm"}, "D 1.667 in"},
      {"0.5,1.6669999,1e6", false, {"D<2in", "D<1.667in", "D<50mm", "D<50mm"}, "below 1.667 in"},
      {"0.5,50,1e6", true, {"D<2in", "", "", ""}, "D 50 mm"},
      {"0.5,49.9999999,1e6", true, {"D<2in", "", "D<50mm", "D<50mm"}, "below 50 mm"},
      {"0.5,29.25,1e6", false, {"", "", "", ""}, "D 29.25 in"},
      {"0.5,29.2500001,1e6", false, {"", "D>29.25in", "", ""}, "above 29.25 in"},
      {"0.5,760,1e6", true, {"", "D>29.25in", "", ""}, "D 760 mm"},
      {"0.5,760.0000001,1e6", true, {"", "D>29.25in", "D>760mm", ""}, "above 760 mm"},
      {"0.5,1000,1e6", true, {"", "D>29.25in", "D>760mm", ""}, "D 1000 mm"},
      {"0.5,1000.0000001,1e6", true, {"", "D>29.25in", "D>760mm", "D>1000mm"}, "above 1000 mm"},
      {"0.225,2,1e6", false, {"", "", "d<12.5mm", "d<12.5mm"}, "d 0.45 in"},
      {"0.2249999,2,1e6", false, {"d<0.45in", "", "d<12.5mm", "d<12.5mm"}, "below 0.45 in"},
      {"0.25,50,1e6", true, {"D<2in", "", "", ""}, "d 12.5 mm"},
      {"0.2499999,50,1e6", true, {"D<2in", "", "d<12.5mm", "d<12.5mm"}, "below 12.5 mm"},
      {"0.5,6,4000", false, {"", "", kAsmeRe, "Re<5000;Re<170*beta^2*D_mm"}, "Re 4000"},
      {"0.5,6,3999.999",
       false,
       {"Re<4000", "", kAsmeRe, "Re<5000;Re<170*beta^2*D_mm"},
       "below 4000"},
      {"0.2,4,5000", false, {"", "", kAsmeRe, ""}, "Re 5000"},
      {"0.2,4,4999.999", false, {"", "", kAsmeRe, "Re<5000"}, "below 5000"},
      {"0.5,100,31500", true, {"", "", "", ""}, "Re 1260 beta^2 D(mm)"},
      {"0.5,100,31499.99", true, {"", "", kAsmeRe, ""}, "below 1260 beta^2 D(mm)"},
      {"0.5,1000,42500",
       true,
       {"", "D>29.25in", "D>760mm;Re<1260*beta^2*D_mm", ""},
       "Re 170 beta^2 D(mm)"},
      {"0.5,1000,42499.99",
       true,
       {"", "D>29.25in", "D>760mm;Re<1260*beta^2*D_mm", kIsoRe},
       "below 170 beta^2 D(mm)"},
      {"0.05,1,100",
       false,
       {"beta<0.1;D<2in;d<0.45in;Re<4000", "beta<0.15;D<1.667in", "beta<0.2;D<50mm;d<12.5mm",
        "beta<0.1;D<50mm;d<12.5mm;Re<5000"},
       "several failures, in the order of the table"},
      {"1.2,-3,-5",
       false,
       {"beta>0.75;D<2in;d<0.45in;Re<4000", "beta>0.7;D<1.667in", "beta>0.75;D<50mm;d<12.5mm",
        "beta>0.75;D<50mm;d<12.5mm;Re<5000"},
       "no equation gives a Cd: the limits still say why"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.why << ": " << c.line << (c.mm ? " mm" : " in"));
    // The line is taken two ways: through the output columns for the text, and through parsing and
    // evaluate_row for the failed limits. Both must agree on which equations are inside.
    const std::vector<std::string> fields = fields_of(c.line, c.mm);
    TableRow row;
    std::string error;
    ASSERT_EQ(read_positional_row(c.line, row, error, c.mm), LineKind::kData);
    const FailedLimits failed = evaluate_row(row).failed_limits;
    for (int e = 0; e < kAllEquations; ++e) {
      SCOPED_TRACE(kEquations[e].id);
      EXPECT_EQ(fields[column(std::string("limits_") + kEquations[e].id)], c.expected[e]);
      EXPECT_EQ(inside_limits(failed, e), std::string_view(c.expected[e]).empty());
    }
  }
}

}  // namespace
}  // namespace korvin

namespace korvin {
namespace {

// The limits of other taps and of the expansibility factor, on the bounds
// and beyond them: ISO 5167-1:1991 for the ASME 1984 equation with corner or
// D and D/2 taps, ISO 5167-2:2003 for the ISO equation, p2/p1 >= 0.75 for
// every equation; the API equations have flange taps only.
TEST(Limits, OtherTapsAndTheExpansibility) {
  // The row holds beta, D in inches, D in millimetres, Re, the taps and optionally p2/p1. Both
  // diameters are written by hand and must describe the same pipe, as 6 and 152.4 do. Rows that
  // leave the ratio out expect no failure from it.
  struct Case {
    LimitInputs row;
    std::array<const char*, 4> expected;  // api1990, api1985, asme1984, iso2003
    const char* why;
  };
  constexpr Taps kCorner = Taps::kCorner;
  constexpr Taps kDD2 = Taps::kDD2;
  constexpr Taps kFlange = Taps::kFlange;
  // For the API equations this replaces the beta, D, d and Re failures: beta 0.8 with D and D/2
  // taps lists only the taps, not beta>0.75. A low pressure ratio is still added after it.
  constexpr const char* kNoFlange = "taps!=flange";
  // With corner or D and D/2 taps the ASME minimum Re goes in steps: 5000 up to beta 0.45, 10000
  // up to 0.77, 20000 above, each upper beta belonging to the lower step. The ISO minimum becomes
  // 16000 beta^2 at larger beta: 0.6 gives 5760, so 5761 passes and 5759 fails. At beta 0.56 Re
  // 5000 still passes, although 16000 * 0.56^2 is 5017.6, so that rule starts only above 0.56.
  const Case cases[] = {
      {{0.5, 6, 152.4, 1e6, kCorner}, {kNoFlange, kNoFlange, "", ""}, "inside, corner taps"},
      {{0.5, 6, 152.4, 1e6, kDD2}, {kNoFlange, kNoFlange, "", ""}, "inside, D and D/2 taps"},
      {{0.23, 6, 152.4, 1e6, kCorner}, {kNoFlange, kNoFlange, "", ""}, "beta 0.23"},
      {{0.2299, 6, 152.4, 1e6, kCorner}, {kNoFlange, kNoFlange, "beta<0.23", ""}, "below 0.23"},
      {{0.2, 6, 152.4, 1e6, kFlange}, {"", "", "", ""}, "flange taps keep beta 0.2"},
      {{0.8, 6, 152.4, 1e6, kDD2}, {kNoFlange, kNoFlange, "", "beta>0.75"}, "beta 0.8"},
      {{0.8001, 6, 152.4, 1e6, kDD2}, {kNoFlange, kNoFlange, "beta>0.8", "beta>0.75"}, "above 0.8"},
      {{0.5, 39.37, 1000, 1e6, kCorner}, {kNoFlange, kNoFlange, "", ""}, "D 1000 mm"},
      {{0.5, 39.4, 1000.76, 1e6, kCorner},
       {kNoFlange, kNoFlange, "D>1000mm", "D>1000mm"},
       "above 1000 mm"},
      {{0.5, 31.5, 800.1, 1e6, kFlange},
       {"", "D>29.25in", "D>760mm", ""},
       "flange taps keep 760 mm"},
      {{0.45, 6, 152.4, 5000, kCorner}, {kNoFlange, kNoFlange, "", ""}, "Re 5000, beta 0.45"},
      {{0.45, 6, 152.4, 4999, kCorner}, {kNoFlange, kNoFlange, "Re<5000", "Re<5000"}, "below 5000"},
      {{0.46, 6, 152.4, 9999, kCorner},
       {kNoFlange, kNoFlange, "Re<10000", ""},
       "beta above 0.45: 10000; ISO still 5000"},
      {{0.77, 6, 152.4, 10000, kDD2}, {kNoFlange, kNoFlange, "", "beta>0.75"}, "beta 0.77"},
      {{0.78, 6, 152.4, 19999, kDD2},
       {kNoFlange, kNoFlange, "Re<20000", "beta>0.75"},
       "beta above 0.77: 20000"},
      {{0.56, 6, 152.4, 5000, kCorner}, {kNoFlange, kNoFlange, "Re<10000", ""}, "ISO beta 0.56"},
      {{0.6, 6, 152.4, 5761, kCorner}, {kNoFlange, kNoFlange, "Re<10000", ""}, "16000 beta^2"},
      {{0.6, 6, 152.4, 5759, kCorner},
       {kNoFlange, kNoFlange, "Re<10000", "Re<16000*beta^2"},
       "below 16000 beta^2"},
      {{0.5, 6, 152.4, 1e6, kFlange, 0.75}, {"", "", "", ""}, "p2/p1 0.75"},
      {{0.5, 6, 152.4, 1e6, kFlange, 0.7499},
       {"p2/p1<0.75", "p2/p1<0.75", "p2/p1<0.75", "p2/p1<0.75"},
       "below 0.75"},
      {{0.5, 6, 152.4, 1e6, kCorner, 0.5},
       {"taps!=flange;p2/p1<0.75", "taps!=flange;p2/p1<0.75", "p2/p1<0.75", "p2/p1<0.75"},
       "both"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Calling check_limits directly skips parsing and unit conversion, so the taps and the ratio
    // can be set freely and each value reaches the check as written.
    const FailedLimits failed = check_limits(c.row);
    for (int e = 0; e < kAllEquations; ++e) {
      // The buffer starts uninitialised and the text is taken from its start to the returned end,
      // so the test does not rely on a terminating zero. An equation with no failures must return
      // the start itself, giving an empty string.
      char text[kMaxFailuresLength];
      char* const end = put_failures(text, failed, e);
      EXPECT_EQ(std::string(text, static_cast<std::size_t>(end - text)), c.expected[e])
          << kEquations[e].id;
      EXPECT_EQ(inside_limits(failed, e), *c.expected[e] == '\0') << kEquations[e].id;
    }
  }
}

}  // namespace
}  // namespace korvin
