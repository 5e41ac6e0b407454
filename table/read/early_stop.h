#pragma once
// Whether a run reads anything at all: when the first kEarlyStopRows data
// rows (blank and skipped lines do not count) are all rejected for the same
// fault, the input is almost surely read the wrong way (a decimal comma, a
// separator, a header that is not one), and going on would only repeat the
// message. A block fills a RejectionWatch of its own; watches merge in block
// order, so the decision is the same for every number of jobs.
//   100 rows "diameter is not a number" -> stop, hint: --columns ...
//   99 such rows, then one read         -> no stop

#include <cstdint>

#include "table/read/row_fault.h"

namespace korvin {

inline constexpr long long kEarlyStopRows = 100;

class RejectionWatch {
 public:
  void read_row() { add(false, 0); }
  void reject_row(const RowFault& fault) { add(true, fault_key(fault)); }

  // Adds the rows of a later block (those that follow this watch's).
  void merge(const RejectionWatch& later);

  // The first kEarlyStopRows data rows were all rejected for one fault.
  bool stop_now() const { return same_fault_rows_ >= kEarlyStopRows; }
  // Rows there were, and none was read: the run fails even without a stop.
  bool all_rejected() const { return data_rows_ > 0 && read_rows_ == 0; }
  // Every row so far was rejected for one fault, fault().
  bool one_fault() const { return data_rows_ > 0 && same_fault_rows_ == data_rows_; }
  RowFault fault() const { return fault_of_key(first_fault_); }

  long long data_rows() const { return data_rows_; }

 private:
  // One row more, on the path of every row: no merge.
  void add(bool rejected, std::uint16_t key) {
    if (data_rows_ == 0) first_fault_ = key;
    if (rejected && same_fault_rows_ == data_rows_ && key == first_fault_) ++same_fault_rows_;
    ++data_rows_;
    read_rows_ += rejected ? 0 : 1;
  }

  long long data_rows_ = 0;
  long long read_rows_ = 0;
  // The rows at the start that were all rejected for first_fault_.
  long long same_fault_rows_ = 0;
  std::uint16_t first_fault_ = 0;
};

}  // namespace korvin
