// The separator guessed from the start of files as their writers write them.

#include "table/read/separator.h"

#include <gtest/gtest.h>

#include <string>

namespace korvin {
namespace {

// The second argument says that the text is the whole input, so a last line without a line end
// counts as a row. Ties go to the semicolon: in "0,3;4,0;2e5" and the row after it, comma and
// semicolon each give three fields, and only the preference for the semicolon keeps the decimal
// commas in their numbers.
TEST(SniffSeparator, FilesOfTheField) {
  struct Case {
    std::string start;
    char separator;
    const char* why;
  };
  const Case cases[] = {
      {"beta,diameter,reynolds\n0.35,4.026,200000\n", ',', "plain CSV"},
      {"beta;diameter;reynolds;measured\n0,35;4,026;200000;0,6\n", ';',
       "pandas sep=';' decimal=','"},
      {"\"\";\"beta\";\"diameter\";\"reynolds\"\n\"1\";0,35;4,026;2e+05\n", ';',
       "R write.csv2 with row names"},
      {"0,3438;4,026;200000\n0,5;4;1000000\n", ';', "no header, decimal commas"},
      {"0,3;4,0;2e5\n0,4;4,0;3e5\n", ';', "as many comma fields as semicolon ones"},
      {"beta\tdiameter\treynolds\tnote\n0.35\t4.026\t2e5\ta, b and c\n", '\t', "TSV"},
      {"beta|diameter|reynolds\n0.35|4.026|2e5\n", '|', "pipe"},
      {"# run 5; rig 2, bay 1\n\nb,d,re\n0.35,4,2e5\n", ',',
       "comments and blanks before the header are passed over"},
      {"id,beta,d,re,note\nP1,0.35,4,2e5,\"x;y;z\"\n", ',',
       "a semicolon inside quotes is no separator"},
      {"beta,d,re\r\n0.35,4,2e5\r\n", ',', "CRLF"},
      {"beta\n", ',', "nothing splits: a comma"},
      {"", ',', "an empty input: a comma"},
      {"beta;d;re\n0,35;4;2e5", ';', "a last line without line end, input whole"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const SeparatorGuess guess = sniff_separator(c.start, true);
    // No start here opens with a sep= line, so the separator has to come from counting fields or
    // from the comma default.
    EXPECT_EQ(guess.separator, c.separator);
    EXPECT_FALSE(guess.from_sep_line);
  }
}

// Both candidates split the first line; the one that splits the later rows
// alike wins, whichever it is.
TEST(SniffSeparator, MostAgreeingRowsWin) {
  // The comma cuts these rows into 2, 2 and 3 fields, the semicolon into 3 each time. In the next
  // check the semicolon gives 2, 1 and 1 and the comma 3 throughout.
  EXPECT_EQ(sniff_separator("0,35;4;2e5\n0,4;4;3e5\n0,5;4,1;4e5\n", true).separator, ';');
  EXPECT_EQ(sniff_separator("1;2,3,4\n5,6,7\n8,9,10\n", true).separator, ',');
}

TEST(SniffSeparator, UnfinishedLastLineIsNotLookedAt) {
  // Cut inside a quoted field: read, it would make the comma disagree.
  const std::string start = "b;d;re;note\n0,3;4;2e5;x\n0,3;4;2e5;\"a,b,c,d,e";
  // False means that more input follows, so only lines that have their line end are compared.
  EXPECT_EQ(sniff_separator(start, false).separator, ';');
}

TEST(SniffSeparator, ExcelSepLine) {
  struct Case {
    std::string start;
    char separator;
    // Counts the bytes of the sep= line together with its quotes and line end, which is where the
    // table proper starts: "sep=;" and LF make 6, CRLF makes 7.
    std::size_t length;
    const char* why;
  };
  const Case cases[] = {
      {"sep=;\nbeta;d;re\n", ';', 6, "LF"},
      {"sep=,\r\nbeta,d,re\r\n", ',', 7, "CRLF"},
      {"\"sep=|\"\nb|d|re\n", '|', 8, "quoted, as some writers do"},
      {"sep=\t\nb\td\tre\n", '\t', 6, "tab"},
      {"sep=;", ';', 5, "nothing after it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const SeparatorGuess guess = sniff_separator(c.start, true);
    EXPECT_TRUE(guess.from_sep_line);
    EXPECT_EQ(guess.separator, c.separator);
    EXPECT_EQ(guess.sep_line_length, c.length);
  }
  EXPECT_FALSE(sniff_separator("sep=;;\n", true).from_sep_line) << "two characters";
  EXPECT_FALSE(sniff_separator("b,d\nsep=;\n", true).from_sep_line) << "not the first line";
}

}  // namespace
}  // namespace korvin
