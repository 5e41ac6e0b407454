#include "table/evaluate/flow_uncertainty.h"

#include <gtest/gtest.h>

namespace korvin {
namespace {

// The peer library states no uncertainty budget: the expected values are the
// sum of squares written out term by term (ISO 5167-1:2003, with the
// uncertainty of C and eps that ISO 5167-2:2003 states).
TEST(FlowUncertainty, CombinesEachTerm) {
  struct Case {
    FlowUncertaintyInputs in;
    double expected;
    const char* why;
  };
  const Case cases[] = {
      {{1e5, 0.5, 4, false, 1e4, 1e6, 0, 0, 0, 0, 0},
       0.5,
       "a liquid with nothing measured: the uncertainty of C alone"},
      // u_eps = 3.5 * 25e3 / (1.3 * 1e6) = 0.0673077 %; beta^4 = 0.0625:
      // sqrt(0.5^2 + 0.0673077^2 + (0.133333 * 0.1)^2 + (2.133333 * 0.05)^2
      //      + (0.1^2 + 0.2^2) / 4) = 0.5278124
      {{1e5, 0.5, 4, true, 25e3, 1e6, 1.3, 0.1, 0.2, 0.05, 0.1},
       0.5278123539662013,
       "a gas with every measured term"},
      // u_C = 1.667 * 0.7 - 0.5 + 0.9 (0.75 - 0.7)(2.8 - 2.5) + 0.5 (beta > 0.5,
      // Re < 10000) = 1.1804; beta^4 = 0.2401:
      // sqrt(1.1804^2 + (0.631879 * 0.3)^2 + (2.631925 * 0.1)^2 + 0.5^2 / 4) = 1.2494215
      {{5000, 0.7, 2.5, false, 1e4, 1e6, 0, 0.5, 0, 0.1, 0.3},
       1.2494215152267956,
       "a small pipe at low Re, where bore and pipe weigh most"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    double percent = -1;
    ASSERT_TRUE(uncertainty_qm_iso2003(c.in, percent));
    EXPECT_NEAR(percent, c.expected, 1e-12);
  }
}

// The measured C: the same budget with the flow's uncertainty for C's.
TEST(FlowUncertainty, OfTheMeasuredC) {
  FlowUncertaintyInputs in{1e5, 0.5, 4, true, 25e3, 1e6, 1.3, 0.1, 0.2, 0.05, 0.1, 0.3};
  // sqrt(0.3^2 + 0.0673077^2 + (0.133333 * 0.1)^2 + (2.133333 * 0.05)^2
  //      + (0.1^2 + 0.2^2) / 4) = 0.3443630
  EXPECT_NEAR(uncertainty_measured_cd(in), 0.3443630075942283, 1e-12);
  in.beta = 0.8;  // beyond the ISO range of C, which this budget does not take
  EXPECT_GT(uncertainty_measured_cd(in), 0.3);
  const FlowUncertaintyInputs none{1e5, 0.5, 4, false, 1e4, 1e6, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(uncertainty_measured_cd(none), 0) << "nothing uncertain, no uncertainty";
}

TEST(FlowUncertainty, NoneOutsideTheBetaOfTheEquation) {
  double percent = -1;
  EXPECT_FALSE(uncertainty_qm_iso2003({1e5, 0.8, 4, false, 1e4, 1e6, 0, 0, 0, 0, 0}, percent));
  EXPECT_EQ(percent, -1);
}

}  // namespace
}  // namespace korvin
