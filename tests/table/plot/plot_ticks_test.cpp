/*
 * Checks where axis ticks fall and how they are labelled, without drawing anything. The tick
 * functions return lists of ticks; the helpers here flatten a list to the texts of its major ticks
 * and a count of its minor ones, so that a case can be written as a row of strings. Linear,
 * logarithmic and narrow logarithmic axes are covered in turn.
 */
#include "table/plot/plot_ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace korvin {
namespace {

// A label as text: "2×10^4", "−7.5".
std::string text(const TickLabel& label) {
  return label.exponent.empty() ? label.base : label.base + "^" + label.exponent;
}

std::vector<std::string> major_labels(const std::vector<Tick>& ticks) {
  std::vector<std::string> labels;
  for (const auto& t : ticks)
    if (t.major) labels.push_back(text(t.label));
  return labels;
}

std::size_t minor_count(const std::vector<Tick>& ticks) {
  std::size_t n = 0;
  // Adds 1 for a tick that is not major, as a bool converts to 0 or 1.
  for (const auto& t : ticks) n += !t.major;
  return n;
}

// The UTF-8 bytes of the true minus sign and the multiplication sign. As separate literals they
// also end the hex escape: written in one, the digit of MINUS "2" would become part of it.
#define MINUS "\xE2\x88\x92"
#define TIMES "\xC3\x97"

TEST(LinearTicks, StepsAndDecimalsFollowTheRange) {
  struct Case {
    double lo, hi;
    std::vector<std::string> labels;
    const char* why;
  };
  // All labels of an axis share the decimals that its step needs: steps of 2.5 turn 5 into "5.0",
  // steps of 25 leave it whole.
  const Case cases[] = {
      {-2.3, 2.3, {MINUS "2", MINUS "1", "0", "1", "2"}, "unit steps, a true minus sign"},
      {0, 1, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}, "steps of 0.2 with one decimal"},
      {-10,
       10,
       {MINUS "10.0", MINUS "7.5", MINUS "5.0", MINUS "2.5", "0.0", "2.5", "5.0", "7.5", "10.0"},
       "steps of 2.5 need a decimal more"},
      {0, 200, {"0", "25", "50", "75", "100", "125", "150", "175", "200"}, "steps of 25 need none"},
      {-0.55, 0.55, {MINUS "0.4", MINUS "0.2", "0.0", "0.2", "0.4"}, "zero is never negative"},
      {0, 100, {"0", "20", "40", "60", "80", "100"}, "steps of 20"},
      {-1e308,
       1e308,
       {MINUS "1e+308", MINUS "7.5e+307", MINUS "5e+307", MINUS "2.5e+307", "0", "2.5e+307",
        "5e+307", "7.5e+307", "1e+308"},
       "the whole double range, in exponent form"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto ticks = linear_ticks(c.lo, c.hi);
    EXPECT_EQ(major_labels(ticks), c.labels);
    // Minor ticks are included, and a tick may lie exactly on either end.
    for (const auto& t : ticks) {
      EXPECT_GE(t.value, c.lo);
      EXPECT_LE(t.value, c.hi);
    }
  }
}

TEST(LinearTicks, ValuesAreExactMultiplesOfTheStep) {
  auto ticks = linear_ticks(-0.31, 0.47);
  ASSERT_GE(ticks.size(), 2u);
  // The step is taken from the first two ticks and multiplied, not added up, so a drift along the
  // axis would show.
  double step = ticks[1].value - ticks[0].value;
  for (std::size_t i = 0; i < ticks.size(); ++i)
    EXPECT_NEAR(ticks[i].value, ticks[0].value + i * step, 1e-12);
  EXPECT_DOUBLE_EQ(ticks[0].value, -0.3);
}

TEST(PowerLabel, MantissaTimesPowerOfTen) {
  struct Case {
    double value;
    std::string label;
  };
  // The value just under 1e5 has a logarithm a hair below 5; taking its whole part would give 10
  // times 10^4.
  const Case cases[] = {
      {1, "1"},
      {5, "5"},
      {1e4, "10^4"},
      {2e4, "2" TIMES "10^4"},
      {1.05e5, "1.05" TIMES "10^5"},
      {1e-5, "10^" MINUS "5"},
      {std::pow(10.0, 5) * (1 - 1e-15), "10^5"},
      {1e300, "10^300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(text(power_label(c.value)), c.label);
  }
}

TEST(LogTicks, LabelledMantissasAndMinorTicks) {
  // Bit m of the mask asks for a label at m times a power of ten, so the second mask labels 1, 2
  // and 5.
  constexpr unsigned kOne = 1u << 1, kOneTwoFive = 1u << 1 | 1u << 2 | 1u << 5;
  struct Case {
    double lo, hi;
    unsigned labelled;
    int decade_step;
    std::vector<std::string> labels;
    std::size_t minors;
    const char* why;
  };
  // The counts can be checked by hand: two decades have 2 x 8 = 16 minor ticks; from 10^3.9, about
  // 7,943, there are also 8,000 and 9,000. Over 20 decades the unlabelled powers remain, 21 - 5 =
  // 16.
  const Case cases[] = {
      {4, 6, kOne, 1, {"10^4", "10^5", "10^6"}, 16, "powers of ten, 2 to 9 between"},
      {3.9, 6.2, kOne, 1, {"10^4", "10^5", "10^6"}, 18, "minor ticks outside the powers"},
      {4,
       5,
       kOneTwoFive,
       1,
       {"10^4", "2" TIMES "10^4", "5" TIMES "10^4", "10^5"},
       6,
       "1, 2 and 5 times the powers of ten"},
      {0, 20, kOne, 5, {"1", "10^5", "10^10", "10^15", "10^20"}, 16, "every fifth decade"},
      {-300,
       300,
       kOne,
       100,
       {"10^" MINUS "300", "10^" MINUS "200", "10^" MINUS "100", "1", "10^100", "10^200", "10^300"},
       0,
       "no comb of minor ticks over six hundred decades"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto ticks = log_ticks(c.lo, c.hi, c.labelled, c.decade_step);
    EXPECT_EQ(major_labels(ticks), c.labels);
    EXPECT_EQ(minor_count(ticks), c.minors);
    for (std::size_t i = 1; i < ticks.size(); ++i) EXPECT_LT(ticks[i - 1].value, ticks[i].value);
  }
}

TEST(NarrowLogTicks, PlainStepsOfTheNumber) {
  struct Case {
    double lo_value, hi_value;
    int target;
    std::vector<std::string> labels;
  };
  // In both cases the target equals the number of steps, one less than the labels. The limits go
  // in as logarithms, and the ticks at both ends must survive the rounding.
  const Case cases[] = {
      {1e5,
       1.2e5,
       4,
       {"10^5", "1.05" TIMES "10^5", "1.1" TIMES "10^5", "1.15" TIMES "10^5", "1.2" TIMES "10^5"}},
      {9.8e4, 1.02e5, 2, {"9.8" TIMES "10^4", "10^5", "1.02" TIMES "10^5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.labels.front());
    auto ticks = narrow_log_ticks(std::log10(c.lo_value), std::log10(c.hi_value), c.target);
    EXPECT_EQ(major_labels(ticks), c.labels);
    EXPECT_EQ(minor_count(ticks), 0u);
  }
}

}  // namespace
}  // namespace korvin
