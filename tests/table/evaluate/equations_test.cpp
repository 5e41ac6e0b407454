// The table of equations: each descriptor's names agree with its id, so that
// the columns, the summary and the plot that follow from it say the same
// equation.

#include "table/evaluate/equations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace korvin {
namespace {

TEST(Equations, NamesFollowTheId) {
  std::set<std::string> ids, labels;
  for (int e = 0; e < kAllEquations; ++e) {
    const EquationDescriptor& d = kEquations[e];
    SCOPED_TRACE(d.id);
    EXPECT_EQ(d.index, e);
    EXPECT_EQ(std::string(d.cd_column), std::string("cd_") + d.id);
    EXPECT_EQ(std::string(d.residual_column), std::string("residual_") + d.id);
    EXPECT_EQ(std::string(d.limits_column), std::string("limits_") + d.id);
    EXPECT_TRUE(ids.insert(d.id).second) << "ids are unique";
    EXPECT_TRUE(labels.insert(d.plot_label).second) << "plot labels are unique";
  }
}

// The historic routines compute in single precision, the ISO equation in
// double: the writer and the summary give each its own shortest text.
TEST(Equations, PrecisionOfEach) {
  EXPECT_EQ(kEquations[kApi1990].precision, Precision::kSingle);
  EXPECT_EQ(kEquations[kApi1985].precision, Precision::kSingle);
  EXPECT_EQ(kEquations[kAsme1984].precision, Precision::kSingle);
  EXPECT_EQ(kEquations[kIso2003].precision, Precision::kDouble);
  EXPECT_STREQ(kEquations[kIso2003].plot_label, "ISO 5167-2:2003");
}

}  // namespace
}  // namespace korvin
