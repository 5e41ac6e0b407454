/*
 * Checks that a fault survives being packed into a key and unpacked again, and that a fault
 * together with its reading context gives the right advice to the user. The first test runs
 * through combinations of kind and field; the second compares whole hint texts, so any change of
 * wording has to be made here too.
 */
#include "table/read/row_fault.h"

#include <gtest/gtest.h>

#include <string>

namespace korvin {
namespace {

TEST(FaultKey, TellsEveryFaultAndFieldApart) {
  // The loop takes kOther as the last kind. A kind added after it in the enum would not be tested.
  for (int kind = 0; kind <= static_cast<int>(FaultKind::kOther); ++kind) {
    // Starting at kNoField covers faults that belong to no single field, which must stay distinct
    // from those of field 0.
    for (int field = kNoField; field < 4; ++field) {
      const RowFault fault{static_cast<FaultKind>(kind), field};
      // Getting both parts back also proves the keys distinct: if two faults shared a key, one of
      // them would come back wrong.
      const RowFault back = fault_of_key(fault_key(fault));
      EXPECT_EQ(back.kind, fault.kind);
      EXPECT_EQ(back.field, fault.field);
    }
  }
}

TEST(FaultHint, NamesTheCauseAndItsOption) {
  struct Case {
    RowFault fault;
    // The same fault can need different advice. A decimal comma in a comma-separated file calls
    // for a new separator as well, while with semicolons the option for decimal commas is enough.
    ReadingContext context;
    std::string hint;
    const char* why;
  };
  const Case cases[] = {
      {{FaultKind::kDecimalComma, 0},
       {',', true, false},
       "the numbers have a decimal comma; read them with --decimal-comma and name the separator "
       "with --delimiter=C",
       "decimal commas in a comma file"},
      {{FaultKind::kDecimalComma, 0},
       {';', true, false},
       "the numbers have a decimal comma; read them with --decimal-comma",
       "decimal commas with another separator"},
      {{FaultKind::kFieldCount, kNoField},
       {',', true, false},
       "the fields were cut at a comma; if the file uses another separator, name it with "
       "--delimiter=C (unquoted decimal commas split numbers too)",
       "a comma, where decimal commas would split the numbers"},
      {{FaultKind::kFieldCount, kNoField},
       {';', true, true},
       "the fields were cut at a semicolon; if the file uses another separator, name it with "
       "--delimiter=C",
       "a separator"},
      {{FaultKind::kFieldCount, kNoField},
       {'\t', false, false},
       "the fields were cut at a tab; if the file uses another separator, name it with "
       "--delimiter=C, or give the columns a header line",
       "no header"},
      {{FaultKind::kNotNumber, 2},
       {',', true, false},
       "the column taken as reynolds may be the wrong one; name the columns with --columns "
       "beta=NAME,diameter=NAME,reynolds=NAME",
       "a header maps the wrong column"},
      {{FaultKind::kNotNumber, 0},
       {',', false, false},
       "the first line may be a header that was read as a row (a header that names beta, diameter "
       "and reynolds may hold numbers too); or name the columns with --columns",
       "a header that is not one"},
      {{FaultKind::kNotUtf8, kNoField},
       {',', true, false},
       "the file is not UTF-8; convert it first, e.g. iconv -f WINDOWS-1252 -t UTF-8",
       "an 8-bit code page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(fault_hint(c.fault, c.context), c.hint);
  }
}

}  // namespace
}  // namespace korvin
