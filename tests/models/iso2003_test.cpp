/*
 * Checks a double-precision discharge coefficient against reference tables for three tap
 * arrangements, one worked example and a set of refusals, then checks the uncertainty formula that
 * goes with it. Each table row feeds a call that returns false when it refuses and otherwise
 * writes its result through the last argument. The coefficient routine keeps terms between calls,
 * so one test depends on the exact order of its calls and compares for equality, while comparisons
 * with the peer library allow 1e-12.
 */
#include "models/iso2003.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace korvin {

namespace {

struct PeerCase {
  // The order must match the columns of the included rows. The calls below take Re first, so the
  // members are passed by name. D is in inches.
  double beta, diameter, reynolds, c;
};

// C from python3-fluids (C_Reader_Harris_Gallagher, flange taps), written by
// make_iso2003_reference.py over the equation's published range.
constexpr PeerCase kPeerCases[] = {
#include "tests/models/iso2003_cases.inc"
};

// The same points for corner and D and D/2 taps (make_iso2003_reference.py
// corner, and D-D/2).
constexpr PeerCase kCornerCases[] = {
#include "tests/models/iso2003_corner_cases.inc"
};
constexpr PeerCase kDD2Cases[] = {
#include "tests/models/iso2003_dd2_cases.inc"
};

TEST(Iso2003, AgreesWithThePeerLibrary) {
  for (const PeerCase& p : kPeerCases) {
    SCOPED_TRACE(testing::Message()
                 << "beta " << p.beta << ", D " << p.diameter << ", Re " << p.reynolds);
    double cd = 0;
    // A refused row ends the whole test here, so the placeholder 0 is never compared with a
    // reference.
    ASSERT_TRUE(compute_iso2003(p.reynolds, p.beta, p.diameter, cd));
    EXPECT_NEAR(cd, p.c, 1e-12);
  }
}

TEST(Iso2003, EachTapsAgreesWithThePeerLibrary) {
  struct Table {
    korvin::Taps taps;
    const PeerCase* begin;
    const PeerCase* end;
    const char* why;
  };
  const Table tables[] = {
      {korvin::Taps::kFlange, std::begin(kPeerCases), std::end(kPeerCases), "flange"},
      {korvin::Taps::kCorner, std::begin(kCornerCases), std::end(kCornerCases), "corner"},
      {korvin::Taps::kDD2, std::begin(kDD2Cases), std::end(kDD2Cases), "D and D/2"},
  };
  for (const Table& t : tables) {
    for (const PeerCase* p = t.begin; p != t.end; ++p) {
      SCOPED_TRACE(testing::Message() << t.why << " taps, beta " << p->beta << ", D " << p->diameter
                                      << ", Re " << p->reynolds);
      double cd = 0;
      ASSERT_TRUE(compute_iso2003(p->reynolds, p->beta, p->diameter, t.taps, cd));
      EXPECT_NEAR(cd, p->c, 1e-12);
    }
  }
}

// The flange form of the taps call is the call without taps, to the bit.
TEST(Iso2003, FlangeTapsAreTheDefault) {
  for (const PeerCase& p : kPeerCases) {
    SCOPED_TRACE(testing::Message() << "beta " << p.beta << ", D " << p.diameter);
    double plain = 0, flange = 0;
    ASSERT_TRUE(compute_iso2003(p.reynolds, p.beta, p.diameter, plain));
    ASSERT_TRUE(compute_iso2003(p.reynolds, p.beta, p.diameter, korvin::Taps::kFlange, flange));
    EXPECT_EQ(std::bit_cast<std::uint64_t>(plain), std::bit_cast<std::uint64_t>(flange));
  }
}

// fluids' documented example: air, D 73.91 mm, d 22.2 mm, 0.12 kg/s, mu
// 1.85e-5 Pa s, flange taps -> C 0.5990326277163659
// (C_Reader_Harris_Gallagher docstring, python3-fluids 1.0.22).
TEST(Iso2003, PublishedFlangeExample) {
  const double pipe_m = 0.07391;
  // Re = 4 qm / (pi mu D), about 111,700 here.
  const double reynolds = 4 * 0.12 / (3.141592653589793 * 1.85e-5 * pipe_m);
  double cd = 0;
  // The call takes D in inches: 0.07391 / 0.0254 is about 2.91, with beta about 0.3004.
  ASSERT_TRUE(compute_iso2003(reynolds, 0.0222 / pipe_m, pipe_m / 0.0254, cd));
  EXPECT_NEAR(cd, 0.5990326277163659, 1e-12);
}

// The terms kept from the last beta and D give the C of a fresh evaluation.
TEST(Iso2003, KeptTermsChangeNoResult) {
  // Row 6 is also read from the corner table below, so both tables must list the same points in
  // the same order.
  const PeerCase& first = kPeerCases[6];
  const PeerCase& second = kPeerCases[20];
  double fresh = 0, again = 0, other = 0;
  // Leaves the kept terms on row 20, so that row 6 has to form its own. This needs the two rows to
  // differ in beta or D.
  ASSERT_TRUE(compute_iso2003(second.reynolds, second.beta, second.diameter, other));
  ASSERT_TRUE(compute_iso2003(first.reynolds, first.beta, first.diameter, fresh));
  ASSERT_TRUE(compute_iso2003(2 * first.reynolds, first.beta, first.diameter, other));
  ASSERT_TRUE(compute_iso2003(first.reynolds, first.beta, first.diameter, again));
  EXPECT_EQ(again, fresh) << "same beta and D, another Re in between";
  // Beta 1.5 is refused, and the attempt must not leave partly replaced terms behind for the next
  // call.
  ASSERT_FALSE(compute_iso2003(first.reynolds, 1.5, first.diameter, other));
  ASSERT_TRUE(compute_iso2003(first.reynolds, first.beta, first.diameter, again));
  EXPECT_EQ(again, fresh) << "after a refused call";
  // Would expose terms matched on beta alone.
  ASSERT_TRUE(compute_iso2003(first.reynolds, first.beta, 2 * first.diameter, other));
  ASSERT_TRUE(compute_iso2003(first.reynolds, first.beta, first.diameter, again));
  EXPECT_EQ(again, fresh) << "after another D with the same beta";
  double corner = 0;
  ASSERT_TRUE(
      compute_iso2003(first.reynolds, first.beta, first.diameter, korvin::Taps::kCorner, corner));
  EXPECT_NEAR(corner, kCornerCases[6].c, 1e-12)
      << "same beta and D, other taps: not the kept flange terms";
  ASSERT_TRUE(compute_iso2003(first.reynolds, first.beta, first.diameter, again));
  EXPECT_EQ(again, fresh) << "flange again after corner taps";
}

TEST(Iso2003, RefusesWhatItCannotEvaluate) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double reynolds, beta, diameter;
    const char* why;
  };
  // Each row spoils one argument. NaN fails every ordered comparison, so a test such as x <= 0
  // would not catch it. 5e-324 is above zero, so only the result can show that it is unusable.
  const Case cases[] = {
      {1e5, 0.0, 4.0, "beta 0"},
      {1e5, 1.0, 4.0, "beta 1"},
      {1e5, -0.5, 4.0, "negative beta"},
      {1e5, 0.5, 0.0, "D 0"},
      {1e5, 0.5, -4.0, "negative D"},
      {0.0, 0.5, 4.0, "Re 0"},
      {-1e5, 0.5, 4.0, "negative Re"},
      {nan, 0.5, 4.0, "NaN Re"},
      {1e5, nan, 4.0, "NaN beta"},
      {1e5, 0.5, nan, "NaN D"},
      {5e-324, 0.5, 4.0, "Re so small that C is not finite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The 7 must survive, since a refusal leaves the output untouched.
    double cd = 7;
    EXPECT_FALSE(compute_iso2003(c.reynolds, c.beta, c.diameter, cd));
    EXPECT_EQ(cd, 7);
  }
  double cd = 0;
  EXPECT_TRUE(compute_iso2003(1.0, 0.999, 0.01, cd)) << "far outside its range, yet evaluated";
  EXPECT_TRUE(std::isfinite(cd));
}

TEST(Iso2003, UncertaintyBandsAndAdditions) {
  struct Case {
    double reynolds, beta, diameter, expected;
    const char* why;
  };
  // The D addition is 0.9 (0.75 - beta)(2.8 - D): beta 0.3 and D 2 give 0.324, so 0.824 in all. At
  // beta 0.6 the upper formula would give 0.5002, which the tolerance tells from the expected 0.5.
  const Case cases[] = {
      {1e5, 0.1, 4.0, 0.6, "lowest beta: 0.7 - beta"},
      {1e5, 0.15, 4.0, 0.55, "0.7 - beta"},
      {1e5, 0.2, 4.0, 0.5, "0.5 from beta 0.2"},
      {1e5, 0.6, 4.0, 0.5, "0.5 up to beta 0.6"},
      {1e5, 0.65, 4.0, 1.667 * 0.65 - 0.5, "1.667 beta - 0.5 above 0.6"},
      {1e5, 0.75, 4.0, 1.667 * 0.75 - 0.5, "highest beta"},
      {1e5, 0.3, 2.0, 0.5 + 0.9 * 0.45 * 0.8, "D below 2.8 in"},
      {1e5, 0.3, 2.8, 0.5, "no addition at D 2.8 in"},
      {9999, 0.6, 4.0, 1.0, "beta above 0.5 and Re below 10000"},
      {10000, 0.6, 4.0, 0.5, "no addition at Re 10000"},
      {9999, 0.5, 4.0, 0.5, "no addition at beta 0.5"},
      {5000, 0.75, 2.0, 1.667 * 0.75 - 0.5 + 0.5, "beta 0.75: the D term is 0"},
      {5000, 0.7, 2.0, 1.667 * 0.7 - 0.5 + 0.9 * 0.05 * 0.8 + 0.5, "both additions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    double u = 0;
    ASSERT_TRUE(uncertainty_iso2003(c.reynolds, c.beta, c.diameter, u));
    EXPECT_NEAR(u, c.expected, 1e-15);
  }
  // Unlike C, the uncertainty is refused outside beta 0.1 to 0.75, so the first two values lie
  // just past each end.
  for (const double beta : {0.0999, 0.7501, 0.0, 1.0}) {
    SCOPED_TRACE(beta);
    double u = 7;
    EXPECT_FALSE(uncertainty_iso2003(1e5, beta, 4.0, u));
    EXPECT_EQ(u, 7);
  }
}

}  // namespace

}  // namespace korvin
