#pragma once
// What the tests of korvin-table compose their expected rows from: the ISO
// 2003 Cd (checked against the peer library in the models' tests) and its
// residual as the rows write them.

#include <gtest/gtest.h>

#include <charconv>
#include <string>

#include "models/iso2003.h"

namespace korvin {

// The shortest text that reads back to the same double, as the rows write it.
inline std::string shortest(double v) {
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

inline double iso_cd(double beta, double diameter, double reynolds) {
  double cd = 0;
  EXPECT_TRUE(korvin::compute_iso2003(reynolds, beta, diameter, cd));
  return cd;
}

inline std::string iso_cd_text(double beta, double diameter, double reynolds) {
  return shortest(iso_cd(beta, diameter, reynolds));
}

inline std::string iso_residual_text(double beta, double diameter, double reynolds,
                                     double measured) {
  return shortest((measured - iso_cd(beta, diameter, reynolds)) * 100 / measured);
}

}  // namespace korvin
