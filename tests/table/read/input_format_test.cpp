/*
 * Checks that an explicitly asked format beats the file name, that a telling name beats the
 * content, and that the content decides last. It also checks the parsing of format names into a
 * variable that the caller passes in.
 */
#include "table/read/input_format.h"

#include <gtest/gtest.h>

namespace korvin {
namespace {

TEST(DecideInputFormat, OptionThenNameThenContent) {
  struct Case {
    InputFormat asked;
    const char* name;
    const char* start;
    InputFormat format;
    const char* why;
  };
  constexpr InputFormat kAuto = InputFormat::kAuto;
  constexpr InputFormat kJson = InputFormat::kJsonLines;
  constexpr InputFormat kText = InputFormat::kDelimited;
  constexpr InputFormat kTsv = InputFormat::kTsv;
  // With kAuto, data.txt settles nothing, so its start is looked at: the blank lines are passed
  // over and the brace gives kJsonLines. When kText is asked for, neither runs.jsonl nor a brace
  // changes it.
  const Case cases[] = {
      {kAuto, "runs.jsonl", "", kJson, ".jsonl"},
      {kAuto, "RUNS.NDJSON.gz", "", kJson, ".ndjson, compressed, any case"},
      {kAuto, "runs.tsv", "b,d,re\n", kTsv, ".tsv"},
      {kAuto, "-", "  {\"beta\":0.35}\n", kJson, "an object on standard input"},
      {kAuto, "data.txt", "\n\r\n{\"b\":1}", kJson, "after blank lines"},
      {kAuto, "data.csv", "beta,d,re\n", kText, "CSV"},
      {kAuto, "", "", kText, "empty"},
      {kText, "runs.jsonl", "{}", kText, "the option wins"},
      {kJson, "data.csv", "b,d,re", kJson, "also this way"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(decide_input_format(c.asked, c.name, c.start), c.format);
  }
}

TEST(ParseInputFormat, Names) {
  InputFormat f = InputFormat::kAuto;
  EXPECT_TRUE(parse_input_format("tsv", f));
  EXPECT_EQ(f, InputFormat::kTsv);
  EXPECT_TRUE(parse_input_format("ndjson", f));
  EXPECT_EQ(f, InputFormat::kJsonLines);
  EXPECT_TRUE(parse_input_format("csv", f));
  EXPECT_EQ(f, InputFormat::kDelimited);
  EXPECT_FALSE(parse_input_format("json", f));
  // A refused name leaves f alone: it still holds kDelimited from the csv call, so the order of
  // these calls matters.
  EXPECT_EQ(f, InputFormat::kDelimited);
}

}  // namespace
}  // namespace korvin
