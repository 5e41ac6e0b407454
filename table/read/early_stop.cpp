#include "table/read/early_stop.h"

namespace korvin {

void RejectionWatch::add(bool rejected, std::uint16_t key) {
  RejectionWatch one;
  one.data_rows_ = 1;
  one.read_rows_ = rejected ? 0 : 1;
  one.same_fault_rows_ = rejected ? 1 : 0;
  one.first_fault_ = key;
  merge(one);
}

void RejectionWatch::merge(const RejectionWatch& later) {
  if (later.data_rows_ == 0) return;
  if (data_rows_ == 0) {
    *this = later;
    return;
  }
  if (one_fault() && later.same_fault_rows_ > 0 && later.first_fault_ == first_fault_) {
    same_fault_rows_ += later.same_fault_rows_;
  }
  data_rows_ += later.data_rows_;
  read_rows_ += later.read_rows_;
}

}  // namespace korvin
