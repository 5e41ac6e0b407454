// The block pipeline with toy processors: blocks in order with their line
// numbers from files and pipes alike, stopping, read errors, slots.

#include "table/run/pipeline.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/table/input_source.h"
#include "tests/table/run/read_blocks.h"

namespace korvin {
namespace {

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

TEST(Pipeline, AFailedWriteStopsEverythingEvenOnAPipeThatStaysOpen) {
  for (int jobs : {1, 7}) {
    SCOPED_TRACE(jobs);
    // Much more than the blocks in flight, and the pipe is never closed by
    // the feeder: only the stop can end the run.
    const EndlessPipe in("0.5,4,1e5\n");
    ASSERT_GE(in.fd(), 0);
    BlockReader reader(in.fd(), {}, 1, {64, 0});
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
          return written.size() < 3;
        });
    EXPECT_EQ(end, PipelineEnd::kStopped);
    EXPECT_EQ(written, (std::vector<std::uint64_t>{0, 1, 2}));
    EXPECT_LE(processed.load(), static_cast<int>(3 + pipeline_slots({jobs})));
  }
}

TEST(Pipeline, AReadErrorEndsTheInput) {
  const int fd = open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  for (int jobs : {1, 3}) {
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
  EXPECT_EQ(pipeline_slots({7, 3}), 21u);
  EXPECT_GE(available_processors(), 1);
}

}  // namespace
}  // namespace korvin
