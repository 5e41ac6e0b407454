#include "table/evaluate/pressure_loss.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvin {
namespace {

TEST(PressureLoss, AgreesWithThePeerLibrary) {
  struct Case {
    double beta, c, dp, expected;
    const char* why;
  };
  // python3-fluids 1.0.22, dP_orifice(D, Do, P1, P2, C) with Do = beta D.
  const Case cases[] = {
      // Its documented example: D 73.66 mm, Do 50 mm, P1 200 kPa, P2 183 kPa.
      {0.05 / 0.07366, 0.61512, 17000, 9069.474705745388, "fluids documentation"},
      {0.1, 0.5971, 1e3, 988.128502755343, "a small bore loses nearly all of dp"},
      {0.5, 0.6036, 2.5e4, 18327.933687799676, "a middle bore"},
      {0.75, 0.6148, 5e4, 22156.53566993601, "a wide bore recovers more"},
      {0.3, 0.599, 100, 89.74422156532401, "a small dp"},
      {0.65, 0.607, 1e5, 57200.178321926855, "a large dp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_NEAR(pressure_loss(c.beta, c.c, c.dp), c.expected, 1e-12 * c.expected);
  }
}

}  // namespace
}  // namespace korvin
