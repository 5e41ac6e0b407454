// The early stop: the first 100 data rows all rejected for one fault, decided
// the same however the rows were cut into blocks.

#include "table/read/early_stop.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvin {
namespace {

// Rows holds pointers to these two faults, so they must outlive every list; at namespace scope
// they last for the whole run.
constexpr RowFault kNotNumber = {FaultKind::kNotNumber, 1};
constexpr RowFault kDecimalComma = {FaultKind::kDecimalComma, 0};

// One row per entry: nullptr read, else rejected for that fault.
using Rows = std::vector<const RowFault*>;

// Feeds the rows through part and merges it into total in row order, since the first 100 rows
// decide the stop. block is a divisor and must not be zero.
RejectionWatch watch(const Rows& rows, std::size_t block) {
  RejectionWatch total;
  RejectionWatch part;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == nullptr) {
      part.read_row();
    } else {
      part.reject_row(*rows[i]);
    }
    // The second condition merges a short last block too: 120 rows in blocks of 7 make 17 full
    // ones and a last one of 1.
    if ((i + 1) % block == 0 || i + 1 == rows.size()) {
      total.merge(part);
      // Without this reset the next merge would count the same rows again.
      part = {};
    }
  }
  return total;
}

Rows repeat(const RowFault* fault, int n) { return Rows(static_cast<std::size_t>(n), fault); }

Rows operator+(Rows a, const Rows& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(RejectionWatch, Decisions) {
  struct Case {
    Rows rows;
    bool stop;
    bool all_rejected;
    bool one_fault;
    const char* why;
  };
  const Case cases[] = {
      {repeat(&kNotNumber, 100), true, true, true, "100 rows, one fault: stop"},
      {repeat(&kNotNumber, 99), false, true, true, "fewer: no stop, but all rejected"},
      {repeat(&kNotNumber, 99) + repeat(nullptr, 1), false, false, false, "the 100th row read"},
      {repeat(nullptr, 1) + repeat(&kNotNumber, 500), false, false, false, "the first row read"},
      {repeat(&kNotNumber, 50) + repeat(&kDecimalComma, 50), false, true, false,
       "two faults: no stop, all rejected"},
      {repeat(&kNotNumber, 150) + repeat(nullptr, 10), true, false, false,
       "a stop is decided by the first 100"},
      {{}, false, false, false, "no data rows: a success"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Blocks of 64 put the 100th row 36 rows into the second block, so the count has to carry over
    // a merge. The size plus one keeps all the rows in a single block.
    for (const std::size_t block :
         {std::size_t{1}, std::size_t{3}, std::size_t{64}, c.rows.size() + 1}) {
      SCOPED_TRACE(block);
      const RejectionWatch w = watch(c.rows, block);
      EXPECT_EQ(w.stop_now(), c.stop);
      EXPECT_EQ(w.all_rejected(), c.all_rejected);
      EXPECT_EQ(w.one_fault(), c.one_fault);
      EXPECT_EQ(w.data_rows(), static_cast<long long>(c.rows.size()));
    }
  }
}

// The fault has to survive 18 merges, well past the row where the stop is decided.
TEST(RejectionWatch, NamesTheFault) {
  const RejectionWatch w = watch(repeat(&kDecimalComma, 120), 7);
  EXPECT_EQ(w.fault().kind, FaultKind::kDecimalComma);
  EXPECT_EQ(w.fault().field, 0);
}

}  // namespace
}  // namespace korvin
