/*
 * Sorts the carried columns into kept and replaced in one pass over their names, by exact match,
 * and builds the notice along the way. The kept lists stand aside until the end, so that without a
 * match both arguments stay untouched.
 */
#include "table/write/replaced_columns.h"

#include <algorithm>

namespace korvin {

std::string drop_replaced_columns(const std::vector<std::string>& computed,
                                  std::vector<std::size_t>& carried,
                                  std::vector<std::string>& carried_names) {
  std::vector<std::size_t> kept;
  std::vector<std::string> kept_names;
  std::string replaced;
  int count = 0;
  for (std::size_t i = 0; i < carried_names.size(); ++i) {
    if (std::find(computed.begin(), computed.end(), carried_names[i]) == computed.end()) {
      kept.push_back(carried[i]);
      kept_names.push_back(carried_names[i]);
      continue;
    }
    // The first name gets no comma; the count also picks singular or plural wording below.
    if (count++ > 0) replaced += ", ";
    replaced += carried_names[i];
  }
  if (count == 0) return {};
  carried = std::move(kept);
  carried_names = std::move(kept_names);
  return "korvin-table: the input's column" + std::string(count > 1 ? "s " : " ") + replaced +
         (count > 1 ? " are" : " is") + " computed again; the new values take their place\n";
}

}  // namespace korvin
