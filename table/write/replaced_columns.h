#pragma once
// An input column named like one that korvin-table computes (cd_api1990,
// as its own output has) is not carried: the new value takes its place, so
// that no record holds one name twice (jq, Python's json and pandas would
// take the stale one) and korvin-table can read its own output and compute
// it again. One notice names the columns replaced.
//   computed {beta, cd_api1990}, carried {id, cd_api1990}
//     -> carried {id}, notice "korvin-table: the input's column cd_api1990 is computed again; ..."

#include <cstddef>
#include <string>
#include <vector>

namespace korvin {

// Removes from carried (column indexes) and carried_names, kept in step, every
// name that computed holds; returns the notice, or nothing when none was.
std::string drop_replaced_columns(const std::vector<std::string>& computed,
                                  std::vector<std::size_t>& carried,
                                  std::vector<std::string>& carried_names);

}  // namespace korvin
