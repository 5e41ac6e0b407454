/*
 * Joins the counts of two neighbouring stretches of rows as if one watch had seen them all.
 */
#include "table/read/early_stop.h"

namespace korvin {

void RejectionWatch::merge(const RejectionWatch& later) {
  if (later.data_rows_ == 0) return;
  if (data_rows_ == 0) {
    *this = later;
    return;
  }
  // The leading run grows only while unbroken: 60 rows of one fault and 50 more leading the later
  // block make 110.
  if (one_fault() && later.same_fault_rows_ > 0 && later.first_fault_ == first_fault_) {
    same_fault_rows_ += later.same_fault_rows_;
  }
  data_rows_ += later.data_rows_;
  read_rows_ += later.read_rows_;
}

}  // namespace korvin
