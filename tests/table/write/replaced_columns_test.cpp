/*
 * Checks that input columns whose names are computed again are removed in place from two parallel
 * lists, the carried indexes and their names, with the rest kept in order, and that the returned
 * message names them or is empty.
 */
#include "table/write/replaced_columns.h"

#include <gtest/gtest.h>

namespace korvin {
namespace {

// Names 1 and 3 match, so indexes 3 and 6 go too. The message leaves out beta, which is computed
// but not carried.
TEST(DropReplacedColumns, ComputedNamesAreNotCarried) {
  const std::vector<std::string> computed = {"beta", "cd_api1990", "cd_iso2003"};
  std::vector<std::size_t> carried = {0, 3, 5, 6};
  std::vector<std::string> names = {"id", "cd_api1990", "note", "cd_iso2003"};
  EXPECT_EQ(drop_replaced_columns(computed, carried, names),
            "korvin-table: the input's columns cd_api1990, cd_iso2003 are computed again; the new "
            "values take their place\n");
  EXPECT_EQ(carried, (std::vector<std::size_t>{0, 5}));
  EXPECT_EQ(names, (std::vector<std::string>{"id", "note"}));
}

TEST(DropReplacedColumns, OneOrNone) {
  const std::vector<std::string> computed = {"cd_api1990"};
  std::vector<std::size_t> carried = {4};
  std::vector<std::string> names = {"cd_api1990"};
  EXPECT_EQ(drop_replaced_columns(computed, carried, names),
            "korvin-table: the input's column cd_api1990 is computed again; the new values take "
            "their place\n");
  EXPECT_TRUE(carried.empty());
  carried = {1};
  names = {"CD_API1990"};
  EXPECT_EQ(drop_replaced_columns(computed, carried, names), "") << "names are matched exactly";
  EXPECT_EQ(carried.size(), 1u);
}

}  // namespace
}  // namespace korvin
