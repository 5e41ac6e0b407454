#include "models/asme1984_taps.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "models/api1985_asme1984.h"

namespace korvin {
namespace {

struct PeerCase {
  double beta, diameter, reynolds, corner, dd2;
};

// C from python3-fluids (C_Miller_1996, concentric orifice), written by
// make_asme1984_taps_reference.py; see there for the one term of the D and
// D/2 form that the script restores.
constexpr PeerCase kPeerCases[] = {
#include "tests/models/asme1984_taps_cases.inc"
};

// The equation is evaluated in single precision (a unit in the last place is
// 6e-8 near 0.6) and the peer rounds the constant of the Reynolds term to
// five digits: a few units of the single, where a wrong coefficient or tap
// distance moves C by 1e-5 or more.
constexpr double kSingleTolerance = 3e-7;

TEST(Asme1984Taps, AgreesWithThePeerLibrary) {
  for (const PeerCase& p : kPeerCases) {
    SCOPED_TRACE(testing::Message()
                 << "beta " << p.beta << ", D " << p.diameter << ", Re " << p.reynolds);
    const auto beta = static_cast<float>(p.beta);
    const auto diameter = static_cast<float>(p.diameter);
    const auto reynolds = static_cast<float>(p.reynolds);
    float cd = 0;
    std::int16_t status = -1;
    compute_asme1984(Taps::kCorner, reynolds, beta, diameter, cd, status);
    EXPECT_EQ(status, STATUS_OK);
    EXPECT_NEAR(cd, p.corner, kSingleTolerance) << "corner taps";
    compute_asme1984(Taps::kDD2, reynolds, beta, diameter, cd, status);
    EXPECT_EQ(status, STATUS_OK);
    EXPECT_NEAR(cd, p.dd2, kSingleTolerance) << "D and D/2 taps";
  }
}

// Flange taps give the historic routine's 1984 Cd to the bit, over its whole
// accepted range, also where its F1 is capped (D below about 2.31 in).
TEST(Asme1984Taps, FlangeTapsAreTheHistoricRoutine) {
  std::mt19937 random(1984);
  std::uniform_real_distribution<float> beta_of(0.001f, 0.999f);
  std::uniform_real_distribution<float> log_d(std::log(0.1f), std::log(1000.0f));
  std::uniform_real_distribution<float> log_r(std::log(100.0f), std::log(1e9f));
  for (int i = 0; i < 20000; ++i) {
    const float beta = beta_of(random);
    const float diameter = std::exp(log_d(random));
    const float reynolds = std::exp(log_r(random));
    float historic_1985 = 0, historic = 0, cd = 0;
    std::int16_t historic_status = -1, status = -1;
    compute_api1985_asme1984(1, reynolds, beta, diameter, historic_1985, historic, historic_status);
    compute_asme1984(Taps::kFlange, reynolds, beta, diameter, cd, status);
    ASSERT_EQ(status, historic_status) << beta << " " << diameter << " " << reynolds;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(cd), std::bit_cast<std::uint32_t>(historic))
        << "beta " << beta << ", D " << diameter << ", R " << reynolds;
  }
}

TEST(Asme1984Taps, RefusesWhatTheHistoricRoutineRefuses) {
  struct Case {
    float reynolds, beta, diameter;
    std::int16_t status;
    const char* why;
  };
  const Case cases[] = {
      {99.99f, 0.5f, 4.0f, STATUS_LOW_REYNOLDS, "R below 100"},
      {NAN, 0.5f, 4.0f, STATUS_LOW_REYNOLDS, "NaN R"},
      {1e5f, 0.0009f, 4.0f, STATUS_BETA_RANGE, "beta below 0.001"},
      {1e5f, 1.0f, 4.0f, STATUS_BETA_RANGE, "beta 1"},
      {1e5f, 0.5f, 0.09f, STATUS_SMALL_DIAMETER, "D below 0.1 in"},
      {1e5f, 1.2f, 0.05f, STATUS_SMALL_DIAMETER, "both: the last check wins"},
  };
  for (const Taps taps : {Taps::kCorner, Taps::kDD2, Taps::kFlange}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.why << ", taps " << static_cast<int>(taps));
      float cd = 7;
      std::int16_t status = -1;
      compute_asme1984(taps, c.reynolds, c.beta, c.diameter, cd, status);
      EXPECT_EQ(status, c.status);
      EXPECT_EQ(cd, 0.0f);
    }
  }
}

}  // namespace
}  // namespace korvin
