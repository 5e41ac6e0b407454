/*
 * Runs a descriptor's input through a BlockReader and run_pipeline, and returns the blocks in the
 * order the writing step received them, failing the calling test if the input did not end
 * normally.
 */
#pragma once
// The blocks a BlockReader cuts, collected through the pipeline with a toy
// processor that keeps each block as it came.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "table/run/block_reader.h"
#include "table/run/pipeline.h"

namespace korvin {

struct Seen {
  std::string text;
  long long first_line = 0;
  std::uint64_t index = 0;
};

inline std::vector<Seen> run_blocks(int fd, std::size_t block_size, int jobs,
                                    std::size_t max_line_length = 0, std::string already_read = {},
                                    long long first_line = 1) {
  BlockReader reader(fd, std::move(already_read), first_line, {block_size, max_line_length});
  std::vector<Seen> written;
  const PipelineEnd end = run_pipeline<Seen>(
      reader, {jobs},
      [](const BlockView& block, Seen& seen) {
        // The text is copied into a string, so the record does not depend on the block's buffer.
        seen = {std::string(block.text), block.first_line, block.index};
      },
      [&](const Seen& seen) {
        written.push_back(seen);
        return true;
      });
  EXPECT_EQ(end, PipelineEnd::kInputDone);
  EXPECT_EQ(reader.error(), 0);
  return written;
}

// The empty check comes first because back() on an empty string is undefined.
inline bool ends_a_line(const std::string& block) {
  return !block.empty() && (block.back() == '\n' || block.back() == '\r');
}

}  // namespace korvin
