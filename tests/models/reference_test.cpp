// Both equations against reference results that make_reference.py computed
// apart from this code, in exact rational arithmetic: 1500 random inputs over
// the whole accepted range, every Cd to the bit.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "models/api1985_asme1984.h"
#include "models/api1990.h"
#include "models/iso2003.h"

namespace korvin {

namespace {

struct Reference {
  std::uint32_t beta, diameter, reynolds, cd_api1990, cd_api1985, cd_asme1984;
};

constexpr Reference kReferences[] = {
#include "tests/models/reference_cases.inc"
};

TEST(Reference, EveryCdToTheBit) {
  for (const Reference& r : kReferences) {
    const float beta = std::bit_cast<float>(r.beta);
    const float diameter = std::bit_cast<float>(r.diameter);
    const float reynolds = std::bit_cast<float>(r.reynolds);
    SCOPED_TRACE(testing::Message() << "beta " << beta << " D " << diameter << " R " << reynolds);
    float cd1990, cd1985, cd1984;
    std::int16_t status1990, status1985;
    compute_api1990(1, reynolds, beta, diameter, cd1990, status1990);
    compute_api1985_asme1984(1, reynolds, beta, diameter, cd1985, cd1984, status1985);
    ASSERT_EQ(status1990, 0);
    ASSERT_EQ(status1985, 0);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(cd1990), r.cd_api1990);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(cd1985), r.cd_api1985);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(cd1984), r.cd_asme1984);
  }
}

// The same after the ISO equation of each row, whose roots the historic
// equations take, from doubles at and near the singles as korvin-table's
// rows give them.
TEST(Reference, EveryCdToTheBitAfterTheIsoEquation) {
  constexpr double kOffsets[] = {0, 0x1p-24, -0x1.8p-24, 0x1p-22};
  for (const double offset : kOffsets) {
    for (const Reference& r : kReferences) {
      const float beta = std::bit_cast<float>(r.beta);
      const float diameter = std::bit_cast<float>(r.diameter);
      const float reynolds = std::bit_cast<float>(r.reynolds);
      SCOPED_TRACE(testing::Message() << "beta " << beta << " D " << diameter << " R " << reynolds
                                      << " offset " << offset);
      double cd_iso = 0;
      const double near = 1 + offset;
      if (!compute_iso2003(reynolds * near, beta * near, diameter * near, cd_iso)) {
        ASSERT_GE(beta * near, 1.0) << "refused only beyond beta 1";
      }
      float cd1990, cd1985, cd1984;
      std::int16_t status1990, status1985;
      compute_api1985_asme1984(1, reynolds, beta, diameter, cd1985, cd1984, status1985);
      compute_api1990(1, reynolds, beta, diameter, cd1990, status1990);
      ASSERT_EQ(status1990, 0);
      ASSERT_EQ(status1985, 0);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(cd1990), r.cd_api1990);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(cd1985), r.cd_api1985);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(cd1984), r.cd_asme1984);
    }
  }
}

}  // namespace

}  // namespace korvin
