// The kept terms of both routines must never show: whatever came before, a
// call gives what the first call of a fresh process gives for the same inputs.
// The fresh results come from models_fresh_eval, run as a new process for each
// case, so the caches are tested as they are, without a reset hook.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "models/api1985_asme1984.h"
#include "models/api1990.h"

namespace korvin {

namespace {

// The tables fill this by position, in the order the routines take their inputs: R before beta,
// and beta before D.
struct Call {
  std::int16_t tap_code;
  float reynolds;
  float beta;
  float diameter;
};

// Cds are held as bit patterns, so that equality means the same single to the last bit. The -1
// statuses stay in place where fresh() could read nothing.
struct Results {
  std::uint32_t cd1990 = 0;
  int status1990 = -1;
  std::uint32_t cd1985 = 0;
  std::uint32_t cd1984 = 0;
  int status1985 = -1;
  bool operator==(const Results&) const = default;
};

// Lets googletest print both sides of a failed comparison in readable form. The longest text is 54
// characters, with two 11-character statuses, and fits the buffer.
std::ostream& operator<<(std::ostream& os, const Results& r) {
  char text[80];
  std::snprintf(text, sizeof text, "{%08x %d | %08x %08x %d}", r.cd1990, r.status1990, r.cd1985,
                r.cd1984, r.status1985);
  return os << text;
}

// Runs both routines in this process, so a call both uses the terms kept by earlier calls and may
// replace them.
Results evaluate(const Call& c) {
  float cd1990, cd1985, cd1984;
  std::int16_t status1990, status1985;
  compute_api1990(c.tap_code, c.reynolds, c.beta, c.diameter, cd1990, status1990);
  compute_api1985_asme1984(c.tap_code, c.reynolds, c.beta, c.diameter, cd1985, cd1984, status1985);
  return {std::bit_cast<std::uint32_t>(cd1990), status1990, std::bit_cast<std::uint32_t>(cd1985),
          std::bit_cast<std::uint32_t>(cd1984), status1985};
}

Results fresh(const Call& c) {
  char command[512];
  std::snprintf(command, sizeof command, "'%s' %d %08x %08x %08x", KORVIN_FRESH_EVAL, c.tap_code,
                std::bit_cast<std::uint32_t>(c.reynolds), std::bit_cast<std::uint32_t>(c.beta),
                std::bit_cast<std::uint32_t>(c.diameter));
  Results r;
  std::FILE* p = popen(command, "r");
  // popen starts a shell, so null means that the pipe or process could not be made. A program that
  // the shell cannot run shows up below as missing output and a nonzero exit status.
  if (p == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return r;
  }
  // %d stores an int, which is why Results keeps the statuses as int although the routines return
  // 16 bits.
  if (std::fscanf(p, "%x %d %x %x %d", &r.cd1990, &r.status1990, &r.cd1985, &r.cd1984,
                  &r.status1985) != 5) {
    ADD_FAILURE() << "no results from " << command;
  }
  // Closes the pipe and waits for the process, also after a failed read.
  EXPECT_EQ(pclose(p), 0) << command;
  return r;
}

struct Case {
  std::vector<Call> before;
  Call call;
  const char* why;
};

// The cases share one process, so each also starts with what the case before it left in the
// caches. A new case should therefore list in its before calls whatever state it depends on.
TEST(Caches, AreInvisible) {
  const Case cases[] = {
      {{{1, 2.5e6f, 0.55f, 1.939f}, {1, 2.5e6f, 1.2f, 1.939f}},
       {1, 1e5f, 0.55f, 1.939f},
       "new R after a beta rejected"},
      {{{1, 1e5f, 0.55f, 1.939f}, {1, 1e5f, 0.3f, 0.05f}},
       {1, 1e5f, 0.55f, 2.5f},
       "a rejected call with a new beta leaves the beta powers alone"},
      {{{1, 1e5f, 0.55f, 1.939f}, {1, 1e5f, 0.3f, 0.05f}},
       {1, 1e5f, 0.3f, 2.5f},
       "the beta of a rejected call does not join the key"},
      {{{1, 1e5f, 0.998f, 4.0f}, {1, 1e5f, 0.999f, 6e35f}},
       {1, 1e5f, 0.999f, 8.0f},
       "the beta of a call refused as an overflow does not join the key"},
      {{{1, 1e4f, 0.5f, 2.0f}, {1, 50.0f, 0.5f, 2.0f}},
       {1, 2e4f, 0.5f, 2.0f},
       "new R after a low R"},
      {{{1, 1e4f, 0.5f, 2.0f}, {0, 1e4f, 0.7f, 3.0f}},
       {1, 3e4f, 0.5f, 2.0f},
       "new R after a bad tap code"},
      {{{1, 1e5f, 0.999f, 4.0f}, {1, 1e5f, 0.998f, 6e35f}},
       {1, 1e5f, 0.999f, 8.0f},
       "new D after a D refused as an overflow with another beta"},
      {{{1, 1e4f, 0.6f, 0.5f}}, {1, 1e4f, 0.6f, 8.0f}, "a change of D alone"},
      {{{1, 1e4f, 0.6f, 0.5f}}, {1, 3e6f, 0.6f, 0.5f}, "a change of R alone"},
      {{{1, 1e4f, 0.6f, 0.5f}}, {1, 1e4f, 0.7f, 0.5f}, "a change of beta alone"},
      {{{1, 2e5f, 0.35f, 4.0f}, {1, 2e5f, 0.75f, 4.0f}},
       {1, 2e5f, 0.75f, 2.3f},
       "the same beta with a new D after a change of beta"},
      {{{1, 2e5f, 0.35f, 4.0f}, {1, 2e5f, 0.75f, 8.0f}},
       {1, 2e5f, 0.35f, 8.0f},
       "back to an earlier beta with the D of the last call"},
      {{{4, 1e5f, 0.45f, 2.31f}}, {1, 1e5f, 0.45f, 2.31f}, "a change of the tap code alone"},
      {{{1, 1e5f, 0.45f, 2.31f}}, {0, 1e5f, 0.45f, 2.31f}, "a bad tap code with a cached beta, D"},
      {{{1, 1e5f, 0.45f, 2.31f}}, {1, 99.99f, 0.45f, 2.31f}, "a low R with a cached beta, D"},
      {{{1, 1e5f, 0.45f, 2.31f}, {1, 1e5f, 0.45f, 2.31f}},
       {1, 1e5f, 0.45f, 2.31f},
       "a repeated call"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The results are dropped; these calls are made for their effect on the kept terms.
    for (const Call& b : c.before) evaluate(b);
    EXPECT_EQ(evaluate(c.call), fresh(c.call));
  }
}

// Checks the reference itself against stored bit patterns. Without this, a fault common to fresh()
// and evaluate() would leave AreInvisible passing.
TEST(Caches, FreshEvaluationGivesTheStartUpResults) {
  const Results r = fresh({1, 200000.0f, 0.35f, 4.00001f});
  EXPECT_EQ(r, (Results{0x3F19919E, 0, 0x3F197837, 0x3F19988D, 0}));
}

}  // namespace

}  // namespace korvin
