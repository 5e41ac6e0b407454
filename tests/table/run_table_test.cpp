// korvin-table's run over the block pipeline: the same rows, messages, exit
// state and summary for every number of jobs and every block size, from
// files and pipes; a failed write stops it.

#include "table/run_table.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string>

#include "models/iso2003.h"
#include "table/table.h"
#include "tests/table/expected_rows.h"
#include "tests/table/input_source.h"

namespace {

// The defaulted comparison covers each member, so one EXPECT_EQ of two runs compares rows,
// messages, end, error number and rejection together.
struct Outcome {
  std::string out, err;
  RunTableEnd end = RunTableEnd::kDone;
  int error_number = 0;
  bool rejected = false;
  bool operator==(const Outcome&) const = default;
};

// Takes over the file: it is closed here and must not be used afterwards. The flush and rewind
// come first so that what the run wrote is read from the start.
std::string read_back(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  std::fclose(f);
  return text;
}

// Both outputs go to temporary files, which read_back reads and closes. The rejected flag is taken
// from the TableRun, which the run updates, and not from the returned outcome.
Outcome run(const std::string& input, int jobs, std::size_t block_size, bool summary = false,
            bool pipe_it = false) {
  const InputSource source(input, pipe_it, 100);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  TableRun table;
  table.summary = summary;
  const RunTableOutcome r = run_table(table, source.fd(), {}, out, err, {jobs, block_size});
  Outcome o;
  o.end = r.end;
  o.error_number = r.error_number;
  o.rejected = table.any_rejected;
  o.out = read_back(out);
  o.err = read_back(err);
  return o;
}

// 200000 is expected as 2e+05, which is one character shorter, while 10000 in the next row stays
// as it is because 1e+04 would be no shorter. Without a measured value, the fourth field and the
// four residuals are empty.
const std::string kRowOf035 = "0.35,4.00001,2e+05,,0.5998782,0.5994906,0.599984," +
                              shortest(iso_cd(0.35, 4.00001, 2e5)) + ",,,,,0,0,,,,,0.5\n";
// The ISO residual is (measured - computed) * 100 / measured, with iso_cd giving the computed
// value, so it follows the model instead of being a fixed literal.
const std::string kRowOf06 = "0.6,0.5,10000,0.64,0.63853824,0.6303052,0.6203034," +
                             shortest(iso_cd(0.6, 0.5, 1e4)) + ",0.22839755,1.5148149,3.0775928," +
                             shortest((0.64 - iso_cd(0.6, 0.5, 1e4)) * 100 / 0.64) +
                             ",0,0,D<2in;d<0.45in,D<1.667in,D<50mm;d<12.5mm,D<50mm;d<12.5mm,\n";
// For input without a header, where three fields and four are both accepted.
const std::string kFieldsMessage =
    "expected 3 or 4 fields (beta,diameter,reynolds[,measured]), found 2\n";
// For input whose header names four columns.
const std::string kHeaderFieldsMessage = "expected 4 fields, as the header names, found 2\n";

TEST(RunTable, KnownOutputWithEveryLineEnd) {
  struct Case {
    std::string input, out, err;
    const char* why;
  };
  const std::string header(kTableHeader);
  const Case cases[] = {
      {"beta,diameter,reynolds,measured\n0.35,4.00001,200000\n0.6,0.5\n0.6,0.5,10000,0.64\n",
       header + kRowOf035 + kRowOf06, "korvin-table: line 3: " + kHeaderFieldsMessage, "LF"},
      {"# run\r\nb,d,r,m\r\n\r\n0.35,4.00001,200000\r\n0.6,0.5\r\n0.6,0.5,10000,0.64",
       header + kRowOf035 + kRowOf06, "korvin-table: line 5: " + kHeaderFieldsMessage,
       "CRLF, a comment, a blank line and a last line without line end"},
      {"b,d,r,m\r0.35,4.00001,200000\r0.6,0.5\r0.6,0.5,10000,0.64\r", header + kRowOf035 + kRowOf06,
       "korvin-table: line 3: " + kHeaderFieldsMessage, "lone CR after a header"},
      {"\xEF\xBB\xBF"
       "0.35,4.00001,200000\n\r\n0.6,0.5\r0.6,0.5,10000,0.64",
       header + kRowOf035 + kRowOf06, "korvin-table: line 3: " + kFieldsMessage,
       "a byte-order mark, data first, mixed ends"},
      {"", header, "", "empty"},
      {"# only a comment\n", header, "", "no content"},
  };
  for (const Case& c : cases) {
    // Tries a cut at each byte, including between CR and LF and inside the byte-order mark, up to
    // a block larger than the whole input.
    for (std::size_t block_size = 1; block_size <= c.input.size() + 1; ++block_size) {
      for (int jobs : {1, 7}) {
        SCOPED_TRACE(testing::Message() << c.why << ", block " << block_size << ", jobs " << jobs);
        const Outcome o = run(c.input, jobs, block_size);
        EXPECT_EQ(o.end, RunTableEnd::kDone);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, c.err);
        EXPECT_EQ(o.rejected, !c.err.empty());
      }
    }
  }
}

// Rows with a bad one every few, a header, every line end, and a last line
// without one: long enough for many blocks of every small size.
std::string mixed_rows() {
  std::string text = "# flange taps\r\nbeta, diameter, reynolds, measured\r\n";
  const char* const ends[] = {"\n", "\r\n", "\r"};
  for (int i = 0; i < 150; ++i) {
    char line[80];
    // True for 14 of the 150 rows, from row 5 to row 148 in steps of 11.
    if (i % 11 == 5) {
      std::snprintf(line, sizeof line, "0.%d,x%d,1e5", 2 + i % 5, i);
    } else {
      std::snprintf(line, sizeof line, "0.%d,%d.5,%de4,0.6%02d", 2 + i % 5, 2 + i % 9, 1 + i,
                    i % 100);
    }
    text += line;
    // A row with i % 17 == 3 gets a blank line after it, and the others take LF, CRLF and a lone
    // CR in turn.
    text += i % 17 == 3 ? "\n\n" : ends[i % 3];
  }
  return text + "0.5,3,1e6";
}

TEST(RunTable, SameForEveryBlockSizeAndNumberOfJobs) {
  const std::string input = mixed_rows();
  const Outcome whole = run(input, 1, kTableBlockSize);
  ASSERT_EQ(whole.end, RunTableEnd::kDone);
  EXPECT_TRUE(whole.rejected);
  // 138 lines: the header, the 136 good rows of the loop and the last row.
  EXPECT_EQ(std::count(whole.out.begin(), whole.out.end(), '\n'), 1 + 150 - 14 + 1);
  EXPECT_EQ(std::count(whole.err.begin(), whole.err.end(), '\n'), 14);
  EXPECT_NE(whole.err.find("korvin-table: line 9: diameter \"x5\" is not a number\n"),
            std::string::npos)
      << whole.err;
  for (std::size_t block_size : {1, 2, 3, 7, 10, 64, 97, 1000}) {
    for (int jobs : {1, 2, 7}) {
      SCOPED_TRACE(testing::Message() << "block " << block_size << ", jobs " << jobs);
      // Compares with the run of one job and the default block size, so rows or messages in
      // another order would fail here.
      EXPECT_EQ(run(input, jobs, block_size), whole);
    }
  }
  SCOPED_TRACE("from a pipe");
  EXPECT_EQ(run(input, 7, 97, false, true), whole);
}

TEST(RunTable, SummaryIsTheSameForEveryNumberOfJobs) {
  const std::string input = mixed_rows();
  for (std::size_t block_size :
       {std::size_t{1}, std::size_t{13}, std::size_t{256}, kTableBlockSize}) {
    SCOPED_TRACE(block_size);
    const Outcome one = run(input, 1, block_size, true);
    EXPECT_EQ(one.out.rfind(kSummaryHeader, 0), 0u);
    // 136 residuals: the 14 bad rows give none, and neither does the last row, which has no
    // measured value.
    EXPECT_EQ(one.out.find("api1990,136,"), kSummaryHeader.size()) << one.out;
    EXPECT_EQ(run(input, 7, block_size, true), one);
    EXPECT_EQ(run(input, 7, block_size, true, true), one);
  }
  // Figures merged from blocks of one or two rows are those of the whole.
  const std::string three = "0.35,4.00001,200000,0.607\n0.6,0.5,10000,0.64\n0.55,1.939,2.5e6\n";
  const std::string whole = run(three, 1, 1000, true).out;
  // Two of the three rows have a measured value. For api1985 the residuals 1.2371352 and 1.5148149
  // give the mean 1.375975.
  const std::string figures[] = {
      "equation,count,mean,stddev,min,max,rms\n",
      "\napi1990,2,0.7008381,0.6681319,0.22839755,1.1732787,",
      "\napi1985,2,1.375975,0.19634919,1.2371352,1.5148149,",
      "\nasme1984,2,2.116721,1.3588781,1.155849,3.0775928,",
      "\niso2003,2,",
  };
  for (const std::string& f : figures) EXPECT_NE(whole.find(f), std::string::npos) << f;
  for (std::size_t block_size : {1, 30, 50, 1000}) {
    SCOPED_TRACE(block_size);
    // Here the reference is one block and one job, so the merged figures must come out to the same
    // printed digits.
    EXPECT_EQ(run(three, 7, block_size, true).out, whole);
  }
}

TEST(RunTable, LinesLongerThanTheLimitAreRefusedWithTheirNumber) {
  const std::string too_long(kMaxLineLength + 1, '1');
  // Together with the 18 characters of the row that follows, this stays 12 below the limit, so the
  // line is long but must be accepted.
  const std::string longest(kMaxLineLength - 30, ' ');
  const std::string input = "b,d,r,m\n0.35,4.00001,200000\r\n" + too_long + "\r\n" +
                            std::string(3 * kMaxLineLength, '2') + "\r" + longest +
                            "0.6,0.5,10000,0.64\n" + too_long;
  const std::string message = "line is longer than 65536 characters\n";
  const Outcome whole = run(input, 1, kTableBlockSize);
  EXPECT_EQ(whole.out, std::string(kTableHeader) + kRowOf035 + kRowOf06);
  EXPECT_EQ(whole.err, "korvin-table: line 3: " + message + "korvin-table: line 4: " + message +
                           "korvin-table: line 6: " + message);
  for (std::size_t block_size : {7, 4096, 70000}) {
    for (int jobs : {1, 7}) {
      SCOPED_TRACE(testing::Message() << "block " << block_size << ", jobs " << jobs);
      EXPECT_EQ(run(input, jobs, block_size), whole);
    }
  }
}

TEST(RunTable, BytesReadBeforeStartTheInput) {
  for (int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    // The source starts in the middle of the header, whose first part is passed to run_table as
    // bytes already read. The two must form one line, or the rows would be counted from the wrong
    // number.
    const InputSource source(",reynolds,measured\n0.35,4.00001,200000\n0.6,0.5\n", false, 100);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    TableRun table;
    const RunTableOutcome r = run_table(table, source.fd(),
                                        "\xEF\xBB\xBF"
                                        "beta,diameter",
                                        out, err, {jobs, 8});
    EXPECT_EQ(r.end, RunTableEnd::kDone);
    EXPECT_EQ(read_back(out), std::string(kTableHeader) + kRowOf035);
    EXPECT_EQ(read_back(err), "korvin-table: line 3: " + kHeaderFieldsMessage);
  }
}

std::string many_rows(int count) {
  std::string text = "beta,diameter,reynolds,measured\n";
  for (int i = 0; i < count; ++i) {
    // One row in 50 is bad, starting with row 7, so 20000 rows hold 400 bad ones.
    text += i % 50 == 7 ? "0.5,bad,1e5\n" : "0.5," + std::to_string(2 + i % 20) + ",1e5,0.6\n";
  }
  return text;
}

TEST(RunTable, AFailedWriteStopsTheRun) {
  const std::string input = many_rows(20000);
  Outcome first;
  for (int jobs : {1, 7}) {
    SCOPED_TRACE(jobs);
    const InputSource source(input, false, 100);
    // Opening /dev/full succeeds, and it is the writing that fails, with ENOSPC.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::FILE* err = std::tmpfile();
    TableRun table;
    const RunTableOutcome r = run_table(table, source.fd(), {}, full, err, {jobs, 4096});
    std::fclose(full);
    EXPECT_EQ(r.end, RunTableEnd::kWriteFailed);
    EXPECT_EQ(r.error_number, ENOSPC);
    // The messages stop with the block whose rows could not be written.
    const std::string messages = read_back(err);
    // Fewer than 200 of the 400 possible messages, which shows that the run stopped early.
    EXPECT_LT(std::count(messages.begin(), messages.end(), '\n'), 20000 / 50 / 2);
    // The run with one job comes first and sets the reference for the run with seven.
    if (jobs == 1) first.err = messages;
    EXPECT_EQ(messages, first.err);
  }
}

TEST(RunTable, AFailedWriteStopsReadingAPipeThatStaysOpen) {
  for (int jobs : {1, 7}) {
    SCOPED_TRACE(jobs);
    // The pipe stays open, so the run must end because of the failed write and not by reaching the
    // end of the input.
    const EndlessPipe in(many_rows(100));
    ASSERT_GE(in.fd(), 0);
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::FILE* err = std::tmpfile();
    TableRun table;
    const RunTableOutcome r = run_table(table, in.fd(), {}, full, err, {jobs, 4096});
    EXPECT_EQ(r.end, RunTableEnd::kWriteFailed);
    std::fclose(full);
    std::fclose(err);
  }
}

TEST(MergeStats, PartsMergedInOrderMatchTheWhole) {
  // Holds both zeros, a repeated value and both signs. The smallest, -7.75, and the largest, 3,
  // are not at the ends, so they fall in different parts depending on the cut.
  const float residuals[] = {0.5f, -1.25f, 3.0f, 0.0f, -0.0f, 2.5f, -7.75f, 1e-3f, 0.5f};
  constexpr int n = sizeof residuals / sizeof residuals[0];
  // Builds the statistics of the residuals from from up to but not including to by adding one row
  // at a time, with a residual for api1990 alone. Equal bounds give those of an empty summary.
  auto stats_of = [&](int from, int to) {
    Summary s;
    for (int i = from; i < to; ++i) {
      TableRow row;
      row.has_measured = true;
      RowResult result;
      result.has_residual[kApi1990] = true;
      result.residual[kApi1990] = residuals[i];
      add_to_summary(s, row, result);
    }
    return s.stats[kApi1990];
  };
  const ResidualStats whole = stats_of(0, n);
  // The cuts at 0 and n leave one part empty, and merging it must change nothing: the starting
  // minimum and maximum of an empty part must not replace real ones.
  for (int cut = 0; cut <= n; ++cut) {
    SCOPED_TRACE(cut);
    ResidualStats merged = stats_of(0, cut);
    // The first argument takes in the second, which holds the later rows.
    merge_stats(merged, stats_of(cut, n));
    EXPECT_EQ(merged.count, whole.count);
    // Merging rounds differently from adding one by one, so the mean and the sum of squares get a
    // small tolerance, while count, minimum and maximum must be exact.
    EXPECT_NEAR(static_cast<double>(merged.mean), static_cast<double>(whole.mean), 1e-15);
    EXPECT_NEAR(static_cast<double>(merged.sum_squares), static_cast<double>(whole.sum_squares),
                1e-13);
    EXPECT_EQ(merged.min, -7.75f);
    EXPECT_EQ(merged.max, 3.0f);
  }
}

}  // namespace
