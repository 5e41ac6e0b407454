// The block pipeline with toy processors: where blocks are cut, the numbers of
// their first lines, the order of the writes, stopping, and reading from
// files and pipes alike.

#include "table/pipeline.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/table/input_source.h"

namespace {

// What a processor saw of one block. The text is a copy, so it can be examined after the run, when
// the reader and its buffers are gone.
struct Seen {
  std::string text;
  long long first_line = 0;
  std::uint64_t index = 0;
};

// Runs the whole pipeline over fd and returns the blocks in the order they were written.
// already_read goes before the bytes still in fd, first_line is the number of the first line of
// both together, and a max_line_length of 0 leaves lines uncut.
std::vector<Seen> run_blocks(int fd, std::size_t block_size, int jobs,
                             std::size_t max_line_length = 0, std::string already_read = {},
                             long long first_line = 1) {
  BlockReader reader(fd, std::move(already_read), first_line, {block_size, max_line_length});
  std::vector<Seen> written;
  const PipelineEnd end = run_pipeline<Seen>(
      reader, {jobs},
      [](const BlockView& block, Seen& seen) {
        seen = {std::string(block.text), block.first_line, block.index};
      },
      [&](const Seen& seen) {
        // Pushing without a lock relies on the writes coming one at a time, however many workers
        // process blocks.
        written.push_back(seen);
        return true;
      });
  // A read error ends a run as kInputDone too, so the reader's error has to be checked separately
  // to know that the input was read to its end.
  EXPECT_EQ(end, PipelineEnd::kInputDone);
  EXPECT_EQ(reader.error(), 0);
  return written;
}

// A lone CR ends a line as LF does. The empty check must come first, because back() needs a
// character.
bool ends_a_line(const std::string& block) {
  return !block.empty() && (block.back() == '\n' || block.back() == '\r');
}

TEST(LineEnds, LfCrlfAndLoneCrAreOneEach) {
  struct Case {
    std::string text;
    long long count;
    // Offsets in the text where each line's content stops: at its line end, or at the end of the
    // text for a last line without one.
    std::vector<std::size_t> content_ends;  // of the lines from the start
    const char* why;
  };
  // In "\r\r\n\n\r" the first CR is a line by itself, the CR at 1 joins the LF at 2, and the LF at
  // 3 and the CR at 4 each end one more, giving 0, 1, 3, 4. A last line without line end has a
  // content end but isn't counted, so "a" has count 0.
  const Case cases[] = {
      {"", 0, {}, "nothing"},
      {"a", 0, {1}, "a line without line end"},
      {"a\nb\n", 2, {1, 3}, "LF"},
      {"a\r\nb\r\n", 2, {1, 4}, "CRLF"},
      {"a\rb\r", 2, {1, 3}, "lone CR"},
      {"\r\r\n\n\r", 4, {0, 1, 3, 4}, "empty lines of each kind"},
      {"a\r\n\rb", 2, {1, 3, 5}, "CRLF then a lone CR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(count_line_ends(c.text), c.count);
    std::vector<std::size_t> ends;
    for (std::size_t pos = 0; pos < c.text.size(); pos = find_line_end(c.text, pos).next) {
      ends.push_back(find_line_end(c.text, pos).content_end);
    }
    EXPECT_EQ(ends, c.content_ends);
  }
}

// Every way to cut these must give back the text, in order, in whole lines,
// each block knowing its first line, whatever the workers and the source.
TEST(Pipeline, BlocksAreWholeLinesInOrderWithTheirLineNumbers) {
  const std::string inputs[] = {
      "",
      "one line without line end",
      "a,b\nc,d\n",
      "crlf\r\ncrlf\r\n\r\ncrlf",
      "lone\rcr\r\rlines\r",
      "mixed\r\nends\rand\nmore\r\n\r\r\nlast",
      "a very long line among short ones, longer than any block here\nx\ny\r\nz\r",
  };
  for (const std::string& input : inputs) {
    // Small sizes put the cuts at many places, between the CR and LF of a pair among them; each
    // size is run with one and several workers, on a file and on a pipe.
    for (std::size_t block_size : {1, 2, 3, 5, 8, 13, 64}) {
      for (int jobs : {1, 2, 7}) {
        for (bool pipe_it : {false, true}) {
          SCOPED_TRACE(testing::Message() << "input \"" << input << "\" block " << block_size
                                          << " jobs " << jobs << (pipe_it ? " pipe" : " file"));
          const InputSource in(input, pipe_it);
          const std::vector<Seen> blocks = run_blocks(in.fd(), block_size, jobs);
          std::string joined;
          for (std::size_t i = 0; i < blocks.size(); ++i) {
            const Seen& b = blocks[i];
            EXPECT_EQ(b.index, i);
            EXPECT_EQ(b.first_line, 1 + count_line_ends(joined));
            ASSERT_FALSE(b.text.empty());
            if (i + 1 < blocks.size()) {
              EXPECT_TRUE(ends_a_line(b.text)) << b.text;
              // A CRLF split over two blocks would be counted as two line ends, and later line
              // numbers would be too high.
              EXPECT_FALSE(b.text.back() == '\r' && blocks[i + 1].text.front() == '\n');
            }
            // A block is over its size only when it is a single line.
            if (b.text.size() > block_size) {
              EXPECT_EQ(find_line_end(b.text, 0).next, b.text.size()) << b.text;
            }
            joined += b.text;
          }
          EXPECT_EQ(joined, input);
        }
      }
    }
  }
}

TEST(Pipeline, CrlfAtTheBlockBoundaryStaysWhole) {
  // The CR is the last byte of the first 4, so the block cannot end there.
  const InputSource in("abc\r\ndef\r\n", false);
  // The line is 5 bytes, one over the size, and is still given whole, since a block may exceed its
  // size for a single line.
  const std::vector<Seen> blocks = run_blocks(in.fd(), 4, 1);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].text, "abc\r\n");
  EXPECT_EQ(blocks[1].text, "def\r\n");
  EXPECT_EQ(blocks[1].first_line, 2);
}

TEST(Pipeline, BytesAlreadyReadStartTheFirstBlock) {
  const InputSource in("ne 5\nline 6\n", true);
  const std::vector<Seen> blocks = run_blocks(in.fd(), 6, 2, 0, "line 4\nli", 4);
  std::string joined;
  for (const Seen& b : blocks) joined += b.text;
  EXPECT_EQ(joined, "line 4\nline 5\nline 6\n");
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[1].text, "line 5\n");
  EXPECT_EQ(blocks[1].first_line, 5);
  EXPECT_EQ(blocks[2].first_line, 6);
}

TEST(Pipeline, PutBackTextIsReadAgainWithItsLineNumber) {
  const InputSource in("h1\nh2\nr3\nr4\n", false);
  BlockReader reader(in.fd(), {}, 1, {6, 0});
  std::string text;
  long long first = 0;
  ASSERT_TRUE(reader.next(text, first));
  EXPECT_EQ(text, "h1\nh2\n");
  reader.put_back("h2\n", 2);
  ASSERT_TRUE(reader.next(text, first));
  EXPECT_EQ(text, "h2\nr3\n");  // the put-back text and what follows, cut at 6 bytes
  EXPECT_EQ(first, 2);
  ASSERT_TRUE(reader.next(text, first));
  EXPECT_EQ(text, "r4\n");
  EXPECT_EQ(first, 4);
  EXPECT_FALSE(reader.next(text, first));
}

TEST(Pipeline, OverlongLinesAreCutToTheLimitAndOneByteMore) {
  struct Case {
    std::string input;
    std::vector<std::string> blocks;
    const char* why;
  };
  const std::string a20(20, 'a');
  // With a limit of 5, twenty letters come back as six plus their own line end. The extra byte
  // tells a cut line from one of exactly 5, which the last row keeps whole.
  const Case cases[] = {
      {a20 + "\nok\n", {"aaaaaa\n", "ok\n"}, "LF"},
      {a20 + "\r\nok\r\n", {"aaaaaa\r\n", "ok\r\n"}, "CRLF"},
      {a20 + "\rok", {"aaaaaa\r", "ok"}, "lone CR"},
      {a20, {"aaaaaa"}, "at the end without line end"},
      {a20 + "\r", {"aaaaaa\r"}, "CR at the very end"},
      {"ok\n" + std::string(5, 'b') + "\n", {"ok\n", "bbbbb\n"}, "at the limit: whole"},
  };
  for (const Case& c : cases) {
    // These sizes are below the limit, so an overlong line spans several blocks' worth of input
    // before its end is found. No two lines here fit in 4 bytes together, so the first block is
    // the first line alone.
    for (std::size_t block_size : {1, 3, 4}) {
      for (bool pipe_it : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.why << " block " << block_size);
        const InputSource in(c.input, pipe_it);
        std::vector<std::string> texts;
        for (const Seen& b : run_blocks(in.fd(), block_size, 1, 5)) texts.push_back(b.text);
        // Short lines may share a block; compare the lines' concatenation
        // and that the cut line came whole.
        std::string joined, expected;
        for (const std::string& t : texts) joined += t;
        for (const std::string& t : c.blocks) expected += t;
        EXPECT_EQ(joined, expected);
        EXPECT_EQ(texts.front(), c.blocks.front());
      }
    }
  }
}

TEST(Pipeline, LineNumbersCountTheCutLineOnce) {
  const InputSource in(std::string(100, 'x') + "\r\nnext\n", false);
  const std::vector<Seen> blocks = run_blocks(in.fd(), 8, 3, 10);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].text, std::string(11, 'x') + "\r\n");
  EXPECT_EQ(blocks[1].first_line, 2);
}

TEST(Pipeline, AFailedWriteStopsEverythingEvenOnAPipeThatStaysOpen) {
  for (int jobs : {1, 7}) {
    SCOPED_TRACE(jobs);
    // Much more than the blocks in flight, and the pipe is never closed by
    // the feeder: only the stop can end the run.
    const EndlessPipe in("0.5,4,1e5\n");
    ASSERT_GE(in.fd(), 0);
    BlockReader reader(in.fd(), {}, 1, {64, 0});
    // Processors may run on several threads at once, so the counter is atomic.
    std::atomic<int> processed{0};
    std::vector<std::uint64_t> written;
    const PipelineEnd end = run_pipeline<std::uint64_t>(
        reader, {jobs},
        [&](const BlockView& block, std::uint64_t& index) {
          index = block.index;
          ++processed;
        },
        [&](const std::uint64_t& index) {
          written.push_back(index);
          // The third write records its index and then returns false, so written ends as 0, 1, 2
          // and no later block may be written.
          return written.size() < 3;
        });
    EXPECT_EQ(end, PipelineEnd::kStopped);
    EXPECT_EQ(written, (std::vector<std::uint64_t>{0, 1, 2}));
    // Blocks may already be processed when the stop comes, but no more than there are slots: with
    // one job, 3 written and 1 slot allow 4.
    EXPECT_LE(processed.load(), static_cast<int>(3 + pipeline_slots({jobs})));
  }
}

TEST(Pipeline, AReadErrorEndsTheInput) {
  // A directory can be opened for reading, but reading it fails with EISDIR, which gives a read
  // error on the first call.
  const int fd = open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int jobs : {1, 3}) {
    // Each round needs a new reader, since the error stays with it, but uses the same descriptor.
    // A reader must therefore leave it open, and the test closes it at the end.
    BlockReader reader(fd, {}, 1, {16, 0});
    int blocks = 0;
    const PipelineEnd end = run_pipeline<int>(
        reader, {jobs}, [](const BlockView&, int&) {},
        [&](const int&) {
          ++blocks;
          return true;
        });
    EXPECT_EQ(end, PipelineEnd::kInputDone);
    EXPECT_EQ(reader.error(), EISDIR);
    EXPECT_EQ(blocks, 0);
  }
  close(fd);
}

TEST(Pipeline, SlotsAreAFewPerWorker) {
  EXPECT_EQ(pipeline_slots({1}), 1u);
  // The second number is the slots per worker: 7 times 3 is 21. A single worker gets one slot by
  // default.
  EXPECT_EQ(pipeline_slots({7, 3}), 21u);
  EXPECT_GE(available_processors(), 1);
}

}  // namespace
