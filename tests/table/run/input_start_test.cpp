// The start of the input: refused as a whole before any row, a byte-order
// mark dropped, the line of a byte that is no UTF-8, the header found after
// comments in any block, and the rest given back with its line number.

#include "table/run/input_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "table/read/input_check.h"
#include "table/run/block_reader.h"
#include "tests/table/input_source.h"
#include "tests/table/table_fixtures.h"

namespace korvin {
namespace {

// Refused as a whole, whatever the blocks: one message, no row, even when the
// rows would come in the first block. The pipe is given the input in one
// write: a pipe that pauses before its start is in hands on the rows it has
// given (they stream as they come), which the pipe's timing would decide.
TEST(InputStart, RefusedInputWritesNothing) {
  std::string utf16 = "\xFF\xFE";
  for (const char c : std::string("0.35,4,2e5\n")) utf16 += std::string{c, '\0'};
  for (const std::string& input :
       {utf16, std::string("0.35,4,2e5\n0.5,2,1e4\n\xE9\n"),
        std::string("0.35,4,2e5\n") + std::string(5000, '\0'), std::string("id,beta\n0.35\n")}) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, input.size()}) {
      SCOPED_TRACE(chunk);
      TableOptions options;
      options.block_size = chunk;
      options.jobs = 2;
      const RunOutput o = run_text(input, options, true, input.size());
      EXPECT_EQ(o.out, "");
      EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
      EXPECT_TRUE(o.stopped);
    }
  }
}

struct Start {
  InputStart start;
  BlockOutput head;
  std::string rest;  // what the reader gives after the start
  long long rest_first_line = 0;
};

Start read_start(const std::string& input, std::size_t block_size,
                 const TableOptions& options = {}) {
  const InputSource source(input, false);
  BlockReader reader(source.fd(), {}, 1, {block_size, kMaxLineLength, true});
  StartCheck check;
  reader.watch_start(kInputCheckLength, std::ref(check));
  Start s;
  s.start = read_input_start(reader, check, options, s.head);
  std::string block;
  long long first_line = 0;
  for (bool first = true; reader.next(block, first_line); first = false) {
    if (first) s.rest_first_line = first_line;
    s.rest += block;
  }
  return s;
}

// The start ends with the first content line: the rest goes back to the
// reader, whole and with its line number, however small the blocks.
TEST(InputStart, RestGoesBackWithItsLineNumber) {
  std::string comments;
  for (int i = 0; i < 500; ++i) comments += "# comment line\r\n";  // beyond the checked start
  struct Case {
    std::string input;
    bool header;
    std::string rest;
    long long rest_first_line;
    std::size_t rows;  // written by the start itself
    const char* why;
  };
  const Case cases[] = {
      {"beta,d,re\n0.35,4,2e5\n0.5,2,1e4", true, "0.35,4,2e5\n0.5,2,1e4", 2, 0, "a header"},
      {"\xEF\xBB\xBF\n#\r0.35,4,2e5\r\nx\n", false, "x\n", 4, 1,
       "a mark, a blank line, a comment, then a row"},
      {comments + "b,d,r\r\n0.5,2,1e4\r\n", true, "0.5,2,1e4\r\n", 502, 0,
       "the header after many blocks of comments"},
      {"# only\n", false, "", 0, 0, "no content at all"},
  };
  for (const Case& c : cases) {
    for (std::size_t block_size : {1, 7, 4096, 1 << 18}) {
      SCOPED_TRACE(testing::Message() << c.why << ", block " << block_size);
      const Start s = read_start(c.input, block_size);
      EXPECT_FALSE(s.start.stopped);
      EXPECT_EQ(s.start.setup.mapping.header, c.header);
      EXPECT_EQ(s.rest, c.rest);
      if (!c.rest.empty()) {
        EXPECT_EQ(s.rest_first_line, c.rest_first_line);
      }
      EXPECT_EQ(std::count(s.head.out.begin(), s.head.out.end(), '\n'), 1 + c.rows)
          << "the header line of the records, and the first row where it is one";
      EXPECT_EQ(s.start.setup.names.size(), 19u);
    }
  }
}

// The line of a byte that is no UTF-8 is counted as the reader counts lines.
TEST(InputStart, LineOfAByteThatIsNoUtf8) {
  for (std::size_t block_size : {1, 3, 4096}) {
    SCOPED_TRACE(block_size);
    const Start s = read_start(
        "\xEF\xBB\xBF"
        "a\r\nb\rc\nd\xE9\n",
        block_size);
    EXPECT_TRUE(s.start.stopped);
    EXPECT_EQ(s.head.err,
              "korvin-table: the input is not UTF-8 text (line 4 holds the byte 0xE9); "
              "korvin-table reads UTF-8 or ASCII text (convert it first, e.g. iconv -f "
              "WINDOWS-1252 -t UTF-8)\n");
    EXPECT_EQ(s.head.out, "");
  }
}

// The header keeps the user's format and unit; one that names the unit
// decides it.
TEST(InputStart, HeaderLineInTheChosenFormat) {
  TableOptions options;
  options.format = OutputFormat::kTsv;
  options.diameter_mm = true;
  Start s = read_start("id,beta,d,re\n", 4096, options);
  EXPECT_EQ(s.head.out.substr(0, 25), "beta\tdiameter_mm\treynolds");
  EXPECT_EQ(s.head.out.substr(s.head.out.size() - 4), "\tid\n");
  EXPECT_TRUE(s.start.setup.mapping.diameter_mm);
  options.format = OutputFormat::kJsonLines;
  s = read_start("beta,diameter_in,re\n", 4096, options);
  EXPECT_EQ(s.head.out, "") << "JSON Lines has no header line";
  EXPECT_FALSE(s.start.setup.mapping.diameter_mm);
  options.summary = true;
  options.format = OutputFormat::kCsv;
  s = read_start("beta,d,re\n", 4096, options);
  EXPECT_EQ(s.head.out, "") << "the summary has a header line of its own";
}

// A header that cannot be used, or a first content line over the limit (it
// may be the header), stops the run with its line number.
TEST(InputStart, BadHeaderStops) {
  struct Case {
    std::string input;
    std::string error;
    const char* why;
  };
  const Case cases[] = {
      {"# lab\n\nbeta,d\n0.35,4,2e5\n",
       "korvin-table: line 3: the header has no column for reynolds (it needs beta, diameter and "
       "reynolds; measured is optional); its columns are: beta, d; reynolds may be named "
       "reynolds, re, re_d, red, r, reynolds_number, pipe_reynolds, or any name given with "
       "--columns FIELD=NAME\n",
       "no reynolds"},
      {"# lab\r\nbeta,d,re," + std::string(kMaxLineLength, 'c') + "\r\n0.35,4,2e5\r\n",
       "korvin-table: line 2: line is longer than 65536 characters, where the header or the first "
       "row stands\n",
       "a header over the limit"},
  };
  for (const Case& c : cases) {
    for (std::size_t block_size : {5, 4096, 1 << 18}) {
      SCOPED_TRACE(testing::Message() << c.why << ", block " << block_size);
      const Start s = read_start(c.input, block_size);
      EXPECT_TRUE(s.start.stopped);
      EXPECT_EQ(s.head.err, c.error);
      EXPECT_EQ(s.head.out, "");
    }
  }
}

}  // namespace
}  // namespace korvin
