// korvin-table's whole run: the same rows, messages, results and summary for
// every number of jobs, every block size and every way the input arrives
// (files, pipes, bytes read before); lines over the limit; a failed write
// stops it.

#include "table/run/run_table.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "table/run/block_reader.h"
#include "table/run/pipeline.h"
#include "table/run/process_block.h"
#include "tests/table/expected_rows.h"
#include "tests/table/input_source.h"
#include "tests/table/table_fixtures.h"

namespace korvin {
namespace {

// block_size and jobs override what table_options gives, so a test can force a cut at a chosen
// byte with sizes as small as 1. pipe_it chooses how run_text feeds the input.
RunOutput run(const std::string& input, int jobs, std::size_t block_size, bool summary = false,
              bool pipe_it = false) {
  TableOptions options = table_options(summary);
  options.jobs = jobs;
  options.block_size = block_size;
  return run_text(input, options, pipe_it);
}

// A row without a measured value: its fourth field is empty, and so are the four residual fields
// after the four computed values. The fourth value comes from iso_cd and follows the model, while
// the other three are fixed literals.
const std::string kRowOf035 = "0.35,4.00001,200000,,0.5998782,0.5994906,0.599984," +
                              shortest(iso_cd(0.35, 4.00001, 2e5)) + ",,,,,0,0,,,,,0.5\n";
const std::string kRowOf06 = "0.6,0.5,10000,0.64,0.63853824,0.6303052,0.6203034," +
                             shortest(iso_cd(0.6, 0.5, 1e4)) + ",0.22839755,1.5148149,3.0775928," +
                             shortest((0.64 - iso_cd(0.6, 0.5, 1e4)) * 100 / 0.64) +
                             ",0,0,D<2in;d<0.45in,D<1.667in,D<50mm;d<12.5mm,D<50mm;d<12.5mm,\n";
// Expected when the input starts with data: without a header, a row may have three fields or four.
const std::string kFieldsMessage =
    "expected 3 or 4 fields (beta,diameter,reynolds[,measured]), found 2\n";
// Expected after a header of four names. A row of three fields still passes there, with the
// measured value left empty, as the 0.35 row shows.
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
    // Sizes from 1 to one past the input's length put a cut at each byte position and end with a
    // block that has room to spare. The empty input still gets one pass, with size 1.
    for (std::size_t block_size = 1; block_size <= c.input.size() + 1; ++block_size) {
      for (int jobs : {1, 7}) {
        SCOPED_TRACE(testing::Message() << c.why << ", block " << block_size << ", jobs " << jobs);
        const RunOutput o = run(c.input, jobs, block_size);
        EXPECT_EQ(o.end, RunTableEnd::kDone);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, c.err);
        // In these cases a run counts as rejected exactly when it wrote a message.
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
    // Rows 5, 16, 27 and so on to 148 are bad, 14 of the 150. The x makes the diameter no number,
    // and the row number after it makes each message tell which row it came from.
    if (i % 11 == 5) {
      std::snprintf(line, sizeof line, "0.%d,x%d,1e5", 2 + i % 5, i);
    } else {
      // beta runs from 0.2 to 0.6, diameter from 2.5 to 10.5, and the measured value from 0.600 to
      // 0.699, so neighbouring rows differ and a swapped or repeated row would show.
      std::snprintf(line, sizeof line, "0.%d,%d.5,%de4,0.6%02d", 2 + i % 5, 2 + i % 9, 1 + i,
                    i % 100);
    }
    text += line;
    // Every 17th row is followed by a blank line, which gives no row but moves the later line
    // numbers on by one.
    text += i % 17 == 3 ? "\n\n" : ends[i % 3];
  }
  // This last row has no measured value, so it adds an output row but no residual to a summary.
  return text + "0.5,3,1e6";
}

TEST(RunTable, SameForEveryBlockSizeAndNumberOfJobs) {
  const std::string input = mixed_rows();
  // One job and the default block size give the reference that the other runs are compared with.
  const RunOutput whole = run(input, 1, kTableBlockSize);
  ASSERT_EQ(whole.end, RunTableEnd::kDone);
  EXPECT_TRUE(whole.rejected);
  // One header line, 150 rows less the 14 bad ones, and the last row: 138 lines.
  EXPECT_EQ(std::count(whole.out.begin(), whole.out.end(), '\n'), 1 + 150 - 14 + 1);
  EXPECT_EQ(std::count(whole.err.begin(), whole.err.end(), '\n'), 14);
  EXPECT_NE(whole.err.find("korvin-table: line 9: diameter \"x5\" is not a number\n"),
            std::string::npos)
      << whole.err;
  // The small sizes are shorter than a row, so many blocks start within a line, and the large ones
  // hold several rows.
  for (std::size_t block_size : {1, 2, 3, 7, 10, 64, 97, 1000}) {
    for (int jobs : {1, 2, 7}) {
      SCOPED_TRACE(testing::Message() << "block " << block_size << ", jobs " << jobs);
      EXPECT_EQ(run(input, jobs, block_size), whole);
    }
  }
  SCOPED_TRACE("from a pipe");
  // The pipe run uses several jobs and a size that does not match the row lengths, so cuts and
  // arrivals fall at unrelated places.
  EXPECT_EQ(run(input, 7, 97, false, true), whole);
}

TEST(RunTable, SummaryIsTheSameForEveryNumberOfJobs) {
  const std::string input = mixed_rows();
  for (std::size_t block_size :
       {std::size_t{1}, std::size_t{13}, std::size_t{256}, kTableBlockSize}) {
    SCOPED_TRACE(block_size);
    // The reference is taken anew for each block size, so this part compares numbers of jobs and
    // not block sizes.
    const RunOutput one = run(input, 1, block_size, true);
    EXPECT_EQ(one.out.rfind(kSummaryHeader, 0), 0u);
    // The count is 136: 150 rows less 14 bad ones, without the last row, which has no measured
    // value. Finding it at exactly the header's size shows that the api1990 line follows the
    // header directly.
    EXPECT_EQ(one.out.find("api1990,136,"), kSummaryHeader.size()) << one.out;
    EXPECT_EQ(run(input, 7, block_size, true), one);
    EXPECT_EQ(run(input, 7, block_size, true, true), one);
  }
  // Figures merged from blocks of one or two rows are those of the whole.
  const std::string three = "0.35,4.00001,200000,0.607\n0.6,0.5,10000,0.64\n0.55,1.939,2.5e6\n";
  // The third row has no measured value, so the figures rest on two residuals.
  const std::string whole = run(three, 1, 1000, true).out;
  // The api1990 residuals are 0.22839755 and 1.1732787. Their mean is 0.7008381, and their
  // deviation is the difference 0.9448812 divided by the square root of 2, 0.6681319, which is the
  // form that divides by count - 1. For iso2003 just the count is fixed here.
  const std::string figures[] = {
      "equation,count,mean,stddev,min,max,rms\n",
      "\napi1990,2,0.7008381,0.6681319,0.22839755,1.1732787,",
      "\napi1985,2,1.375975,0.19634919,1.2371352,1.5148149,",
      "\nasme1984,2,2.116721,1.3588781,1.155849,3.0775928,",
      "\niso2003,2,",
  };
  for (const std::string& f : figures) EXPECT_NE(whole.find(f), std::string::npos) << f;
  // The first row with its line end is 26 bytes long, so size 1 cuts inside it, while 1000 holds
  // the whole input in one block. Seven jobs on three rows leave some without work.
  for (std::size_t block_size : {1, 30, 50, 1000}) {
    SCOPED_TRACE(block_size);
    EXPECT_EQ(run(three, 7, block_size, true).out, whole);
  }
}

TEST(RunTable, LinesLongerThanTheLimitAreRefusedWithTheirNumber) {
  // One character over the limit, the shortest line that must be refused.
  const std::string too_long(kMaxLineLength + 1, '1');
  const std::string longest(kMaxLineLength - 30, ' ');
  const std::string input = "b,d,r,m\n0.35,4.00001,200000\r\n" + too_long + "\r\n" +
                            std::string(3 * kMaxLineLength, '2') + "\r" + longest +
                            "0.6,0.5,10000,0.64\n" + too_long;
  const std::string message = "line is longer than 65536 characters\n";
  const RunOutput whole = run(input, 1, kTableBlockSize);
  EXPECT_EQ(whole.out, std::string(kTableHeader) + kRowOf035 + kRowOf06);
  EXPECT_EQ(whole.err, "korvin-table: line 3: " + message + "korvin-table: line 4: " + message +
                           "korvin-table: line 6: " + message);
  // Sizes far below, somewhat below and above the line limit, so an overlong line is spread over
  // many blocks or fits in one.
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
    TableOptions options;
    options.jobs = jobs;
    // Blocks of 8 bytes are shorter than the bytes already read, so those are themselves cut.
    options.block_size = 8;
    const RunOutput r =
        run_text(",reynolds,measured\n0.35,4.00001,200000\n0.6,0.5\n", options, false, 100,
                 "\xEF\xBB\xBF"
                 "beta,diameter");
    EXPECT_EQ(r.end, RunTableEnd::kDone);
    EXPECT_EQ(r.out, std::string(kTableHeader) + kRowOf035);
    EXPECT_EQ(r.err, "korvin-table: line 3: " + kHeaderFieldsMessage);
  }
}

std::string many_rows(int count) {
  std::string text = "beta,diameter,reynolds,measured\n";
  for (int i = 0; i < count; ++i) {
    // Rows 7, 57, 107 and so on are bad, one in 50, and the diameters of the others run through 2
    // to 21.
    text += i % 50 == 7 ? "0.5,bad,1e5\n" : "0.5," + std::to_string(2 + i % 20) + ",1e5,0.6\n";
  }
  return text;
}

TEST(RunTable, AFailedWriteStopsTheRun) {
  const std::string input = many_rows(20000);
  // Holds the messages of the one-job run, which comes first in the loop. The run with seven jobs
  // must write exactly the same, although its workers may have gone further when the write failed.
  RunOutput first;
  for (int jobs : {1, 7}) {
    SCOPED_TRACE(jobs);
    const InputSource source(input, false, 100);
    // /dev/full opens normally and fails each write with ENOSPC, so the error shows up when
    // buffered rows are written out, not at fopen.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::FILE* err = std::tmpfile();
    TableOptions options;
    options.jobs = jobs;
    options.block_size = 4096;
    TableResults results;
    const RunTableOutcome r = run_table(options, source.fd(), {}, full, err, results);
    std::fclose(full);
    EXPECT_EQ(r.end, RunTableEnd::kWriteFailed);
    EXPECT_EQ(r.error_number, ENOSPC);
    // The messages stop with the block whose rows could not be written.
    const std::string messages = read_back(err);
    // The input has 20000 / 50 = 400 bad rows, so fewer than 200 message lines may have been
    // written by the time the run stops.
    EXPECT_LT(std::count(messages.begin(), messages.end(), '\n'), 20000 / 50 / 2);
    if (jobs == 1) first.err = messages;
    EXPECT_EQ(messages, first.err);
  }
}

TEST(RunTable, AFailedWriteStopsReadingAPipeThatStaysOpen) {
  for (int jobs : {1, 7}) {
    SCOPED_TRACE(jobs);
    // The input does not end on its own here, so a run that kept waiting for more after the failed
    // write would hang the test.
    const EndlessPipe in(many_rows(100));
    ASSERT_GE(in.fd(), 0);
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::FILE* err = std::tmpfile();
    TableOptions options;
    options.jobs = jobs;
    options.block_size = 4096;
    TableResults results;
    const RunTableOutcome r = run_table(options, in.fd(), {}, full, err, results);
    EXPECT_EQ(r.end, RunTableEnd::kWriteFailed);
    std::fclose(full);
    std::fclose(err);
  }
}

// However the input is cut into blocks, and in whatever writes a pipe brings
// it, the output is the same.
TEST(RunTable, AnyCuttingGivesTheSameOutput) {
  const std::string input =
      "\xEF\xBB\xBF# calibration run\r\n"
      "beta,diameter,reynolds,measured\r\n"
      "\r\n"
      "0.35,4.00001,200000\r\n"
      "0.5x,2,1e4\n"
      "0.6, 0.5, 10000, 0.64\n"
      "1.2,2,1e5";
  const RunOutput whole = run(input, 1, kTableBlockSize);
  EXPECT_EQ(whole.out,
            std::string(kTableHeader) + "0.35,4.00001,200000,,0.5998782,0.5994906,0.599984," +
                iso_cd_text(0.35, 4.00001, 2e5) + ",,,,,0,0,,,,,0.5\n" +
                "0.6,0.5,10000,0.64,0.63853824,0.6303052,0.6203034," + iso_cd_text(0.6, 0.5, 1e4) +
                ",0.22839755,1.5148149,3.0775928," + iso_residual_text(0.6, 0.5, 1e4, 0.64) +
                ",0,0,D<2in;d<0.45in,D<1.667in,D<50mm;d<12.5mm,D<50mm;d<12.5mm,\n"
                "1.2,2,1e5,,,,,,,,,,103,103,beta>0.75,beta>0.7,beta>0.75,beta>0.75,\n");
  EXPECT_EQ(whole.err, "korvin-table: line 5: beta \"0.5x\" is not a number\n");
  EXPECT_TRUE(whole.rejected);
  // The same number serves first as block size, with three jobs, and then as the size of the
  // pieces written to the pipe, with the default options.
  for (std::size_t chunk = 1; chunk < 40; ++chunk) {
    SCOPED_TRACE(chunk);
    const RunOutput o = run(input, 3, chunk);
    EXPECT_EQ(o.out, whole.out);
    EXPECT_EQ(o.err, whole.err);
    const RunOutput piped = run_text(input, TableOptions{}, true, chunk);
    EXPECT_EQ(piped.out, whole.out);
    EXPECT_EQ(piped.err, whole.err);
  }
}

// Past the start of the input that is read for its check, the input reaches
// the line cutter as it comes: a CRLF split between two reads is one line
// end, and LF, CRLF and a lone CR each count one line.
TEST(RunTable, LineEndsAcrossReads) {
  std::string input = "beta,diameter,reynolds,measured\r\n";
  for (int i = 0; i < 600; ++i) input += "     \r\n";  // lines 2 to 601, blank
  input +=
      "0.35,4.00001,200000\r\n"
      "bad1\r"
      "0.6,0.5,10000,0.64\n"
      "bad2\r\n"
      "\r"
      "bad3";
  // Keeps the data rows past the first 4096 bytes. If the padding were shortened, the test would
  // still pass but no longer reach the part it is about.
  ASSERT_GT(input.size(), 4200u);
  const std::string rows = std::string(kTableHeader) +
                           "0.35,4.00001,200000,,0.5998782,0.5994906,0.599984," +
                           iso_cd_text(0.35, 4.00001, 2e5) +
                           ",,,,,0,0,,,,,0.5\n"
                           "0.6,0.5,10000,0.64,0.63853824,0.6303052,0.6203034," +
                           iso_cd_text(0.6, 0.5, 1e4) + ",0.22839755,1.5148149,3.0775928," +
                           iso_residual_text(0.6, 0.5, 1e4, 0.64) +
                           ",0,0,D<2in;d<0.45in,D<1.667in,D<50mm;d<12.5mm,D<50mm;d<12.5mm,\n";
  const std::string messages =
      "korvin-table: line 603: expected 4 fields, as the header names, found 1\n"
      "korvin-table: line 605: expected 4 fields, as the header names, found 1\n"
      "korvin-table: line 607: expected 4 fields, as the header names, found 1\n";
  // Size 1 separates every CR from its LF, and the input's own size brings it in a single piece.
  for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7},
                            std::size_t{64}, std::size_t{4096}, input.size()}) {
    SCOPED_TRACE(chunk);
    const RunOutput piped = run_text(input, TableOptions{}, true, chunk);
    EXPECT_EQ(piped.out, rows);
    EXPECT_EQ(piped.err, messages);
    const RunOutput blocks = run(input, 2, chunk);
    EXPECT_EQ(blocks.out, rows);
    EXPECT_EQ(blocks.err, messages);
  }
  // Every cut that falls between the CR and the LF of a line end.
  for (std::size_t at = input.find("\r\n", 4096); at != std::string::npos;
       at = input.find("\r\n", at + 1)) {
    SCOPED_TRACE(at);
    const RunOutput o =
        run_text(input.substr(at + 1), TableOptions{}, false, 100, input.substr(0, at + 1));
    EXPECT_EQ(o.out, rows);
    EXPECT_EQ(o.err, messages);
  }
}

// The reader hands on no more of a line over the limit than the limit and
// a byte, so the run holds no more of it either.
TEST(RunTable, OverlongLineIsRejectedWithoutHoldingIt) {
  const std::string long_line(3 * kMaxLineLength, '1');
  const std::string input = "0.35,4,2e5\n" + long_line + "\n0.5,2,1e4\n" + long_line;
  for (bool pipe_it : {false, true}) {
    SCOPED_TRACE(pipe_it ? "pipe" : "file");
    const InputSource source(input, pipe_it, 1000);
    // This reader is drained by itself to measure its blocks and uses up the source, so run_text
    // below is given the input again.
    BlockReader reader(source.fd(), {}, 1, {1000, kMaxLineLength});
    std::string block;
    long long first_line = 0;
    while (reader.next(block, first_line)) ASSERT_LE(block.size(), kMaxLineLength + 2);
    TableOptions options;
    options.block_size = 1000;
    // Blocks of 1000 bytes mean that a long line is spread over many reads, yet it must give one
    // message and not one for each piece.
    const RunOutput o = run_text(input, options, pipe_it, 1000);
    EXPECT_EQ(o.err,
              "korvin-table: line 2: line is longer than 65536 characters\n"
              "korvin-table: line 4: line is longer than 65536 characters\n");
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 3);  // the header and two rows
    EXPECT_TRUE(o.rejected);
  }
}

// Reads from fd until text holds lines line ends; false if that many do not
// come within a minute (the rows are held back).
bool read_lines(int fd, std::size_t lines, std::string& text) {
  // Counts over the whole text, so a caller that keeps passing the same string asks for a total
  // and not for further lines. If the total is already there, nothing is read.
  while (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) < lines) {
    pollfd p = {fd, POLLIN, 0};
    // Waits up to 60000 ms for bytes or the end of the pipe, so output that is held back fails the
    // test instead of hanging it.
    if (poll(&p, 1, 60000) <= 0) return false;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    // Zero is the end of the pipe and a negative value an error. What was read before stays in
    // text in both cases.
    if (n <= 0) return false;
    text.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

// With a writer that is slow to give rows (tail -f log.csv | korvin-table),
// each row comes out while the input stays open, however many jobs.
TEST(RunTable, RowsComeOutAsTheInputComes) {
  // Without this, writing to a pipe whose reader has gone would kill the test process, while now
  // write returns an error that can be checked.
  std::signal(SIGPIPE, SIG_IGN);
  for (int jobs : {1, 4}) {
    SCOPED_TRACE(jobs);
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    std::FILE* rows = fdopen(out[1], "w");
    std::FILE* err = std::tmpfile();
    RunTableOutcome outcome;
    // The run needs a thread of its own because it blocks on input that this thread has yet to
    // give. Closing rows at its end flushes them and lets the reader of the pipe see the end.
    std::thread run([&] {
      TableOptions options;
      options.jobs = jobs;
      TableResults results;
      outcome = run_table(options, in[0], {}, rows, err, results);
      std::fclose(rows);
    });
    // A failed ASSERT_EQ returns from this lambda and not from the test, so the steps after it,
    // with the join among them, still happen.
    const auto give = [&](const std::string& text) {
      ASSERT_EQ(write(in[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    };
    std::string got;
    give("beta,diameter,reynolds,measured\n0.35,4.00001,200000\n");
    // Two lines are due here, before anything more is given and with the input still open.
    EXPECT_TRUE(read_lines(out[0], 2, got)) << "the header line and the first row";
    give("0.6,0.5\n0.6,0.5,10000,0.64\n");
    // The total asked for is three, because the short row gives a message and not a row.
    EXPECT_TRUE(read_lines(out[0], 3, got)) << "a later row";
    // The close must come before the join: it is what ends the input, and the run would otherwise
    // wait for more.
    close(in[1]);
    run.join();
    EXPECT_TRUE(read_lines(out[0], 3, got));
    close(out[0]);
    close(in[0]);
    // outcome is written by the other thread and may be read here because join has returned.
    EXPECT_EQ(outcome.end, RunTableEnd::kDone);
    EXPECT_EQ(got, std::string(kTableHeader) + kRowOf035 + kRowOf06);
    EXPECT_EQ(read_back(err), "korvin-table: line 3: " + kHeaderFieldsMessage);
  }
}

// From a pipe that pauses before 4 KiB have come, the rest of the first 4 KiB
// is checked as it comes: a byte that is no UTF-8 there still stops the run,
// after the rows that came before the pause.
TEST(RunTable, RestOfTheStartIsCheckedAfterAPause) {
  std::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  std::FILE* rows = fdopen(out[1], "w");
  std::FILE* err = std::tmpfile();
  // Declared outside the thread, since the test looks at results.stopped after the join.
  TableResults results;
  RunTableOutcome outcome;
  std::thread run([&] {
    outcome = run_table(TableOptions{}, in[0], {}, rows, err, results);
    std::fclose(rows);
  });
  const std::string first = "0.35,4.00001,200000\n";
  ASSERT_EQ(write(in[1], first.data(), first.size()), static_cast<ssize_t>(first.size()));
  std::string got;
  // Waiting for the row before writing on is what makes the pause real; otherwise both pieces
  // could arrive in one read.
  EXPECT_TRUE(read_lines(out[0], 2, got)) << "the row before the pause";
  // In UTF-8 the byte 0xE9 must be followed by two continuation bytes, and a line end is none. The
  // good row after it must not appear in the output.
  const std::string rest = "0.6,0.5\xE9\n0.6,0.5,10000,0.64\n";
  ASSERT_EQ(write(in[1], rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
  close(in[1]);
  run.join();
  // The result is ignored on purpose: a third line is not expected, and asking for it reads the
  // pipe to its end, so that a row too many would show.
  read_lines(out[0], 3, got);
  close(out[0]);
  close(in[0]);
  // Refused text still counts as a completed run here, and results.stopped is what tells it apart.
  EXPECT_EQ(outcome.end, RunTableEnd::kDone);
  EXPECT_TRUE(results.stopped);
  EXPECT_EQ(got, std::string(kTableHeader) + kRowOf035) << "no row after the refusal";
  EXPECT_EQ(read_back(err),
            "korvin-table: the input is not UTF-8 text (line 2 holds the byte 0xE9); "
            "korvin-table reads UTF-8 or ASCII text (convert it first, e.g. iconv -f "
            "WINDOWS-1252 -t UTF-8)\n");
}

// The blocks in flight, with their output, stay within the budget whatever
// the number of jobs; a worker beyond the blocks would only wait.
TEST(PlanRun, BlocksInFlightWithinTheBudget) {
  struct Case {
    int jobs;
    OutputFormat format;
    bool summary;
    const char* why;
  };
  const Case cases[] = {
      {1, OutputFormat::kCsv, false, "one job"},
      {15, OutputFormat::kCsv, false, "a job per processor"},
      {256, OutputFormat::kCsv, false, "the most jobs"},
      {256, OutputFormat::kJsonLines, false, "the widest output"},
      {256, OutputFormat::kCsv, true, "the summary, no rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TableOptions options;
    options.jobs = c.jobs;
    options.format = c.format;
    options.summary = c.summary;
    const RunPlan plan = plan_run(options);
    const PipelineOptions& p = plan.pipeline;
    // The plan may shrink the blocks to fit the budget but not below the minimum, and it may use
    // fewer jobs than asked but at least one.
    EXPECT_LE(plan.block_size, options.block_size);
    EXPECT_GE(plan.block_size, kMinBlockSize);
    EXPECT_GE(p.jobs, 1);
    EXPECT_LE(p.jobs, c.jobs);
    EXPECT_GE(p.blocks_per_worker, 1);
    // The bytes reckoned for each byte of a block: 2 for a summary, 30 for JSON lines and 12 for
    // CSV. Multiplied by the pipeline's slots and the block size, they must stay within
    // kMaxBytesInFlight.
    const double widest = c.summary ? 2 : c.format == OutputFormat::kJsonLines ? 30 : 12;
    // With a single job left there is no job to give up, so the budget is checked for larger plans
    // only.
    if (p.jobs > 1) {
      EXPECT_LE(
          static_cast<double>(pipeline_slots(p)) * widest * static_cast<double>(plan.block_size),
          static_cast<double>(kMaxBytesInFlight));
    }
  }
  TableOptions few;
  few.jobs = 4;
  // Four jobs need no saving: all are kept, with three blocks each and the default block size.
  EXPECT_EQ(plan_run(few).pipeline.jobs, 4) << "few jobs are all used";
  EXPECT_EQ(plan_run(few).pipeline.blocks_per_worker, 3);
  EXPECT_EQ(plan_run(few).block_size, kTableBlockSize);
  TableOptions small_blocks;
  small_blocks.block_size = 7;
  small_blocks.jobs = 256;
  EXPECT_EQ(plan_run(small_blocks).block_size, 7u) << "the tests' small blocks stay as asked";
}

// The bounded messages and the early stop are the same for every number of
// jobs and every block size: the blocks' parts merge in input order.
TEST(RunTable, MessageCapAndEarlyStopForEveryCutting) {
  std::string mixed = "beta,diameter,reynolds\n";
  for (int i = 0; i < 400; ++i) {
    // Of the 400 rows 134 are good, 133 have a diameter that is no number and 133 have too few
    // fields. The 266 rejections are well over the 100 that are shown, and come in two kinds.
    mixed += i % 3 == 0 ? "0.35,4.00001,200000\n" : i % 3 == 1 ? "0.35,x,2e5\n" : "1,2\n";
  }
  std::string hopeless = "beta,diameter,reynolds\n";
  // No row is good, so the run gives up after the first 100, and the output is the header alone.
  for (int i = 0; i < 400; ++i) hopeless += "0.35,x,2e5\n";
  // Pointers are used so that the checks below can tell by address which input they have.
  for (const std::string* input : {&mixed, &hopeless}) {
    const RunOutput whole = run(*input, 1, kTableBlockSize);
    EXPECT_NE(whole.err.find(input == &mixed ? "the first 100 shown; by kind:"
                                             : "the first 100 rows were all rejected"),
              std::string::npos)
        << whole.err;
    for (const std::size_t block : {std::size_t{7}, std::size_t{64}, std::size_t{1000}}) {
      for (const int jobs : {1, 3}) {
        SCOPED_TRACE(std::to_string(block) + " bytes, " + std::to_string(jobs) + " jobs");
        const RunOutput o = run(*input, jobs, block);
        EXPECT_EQ(o.err, whole.err);
        if (input == &mixed) {
          EXPECT_EQ(o.out, whole.out);
        }
        if (input == &hopeless) {
          EXPECT_EQ(o.out, std::string(kTableHeader));
        }
      }
    }
  }
}

}  // namespace
}  // namespace korvin
