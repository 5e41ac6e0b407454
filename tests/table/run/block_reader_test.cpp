// The one line cutter: line ends, whole lines per block, bytes read before,
// text put back, and lines over the limit cut short.

#include "table/run/block_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/table/input_source.h"
#include "tests/table/run/read_blocks.h"

namespace korvin {
namespace {

TEST(LineEnds, LfCrlfAndLoneCrAreOneEach) {
  struct Case {
    std::string text;
    long long count;
    std::vector<std::size_t> content_ends;  // of the lines from the start
    const char* why;
  };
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

// Line ends are found sixteen bytes at a time, the last few bytes one by one:
// each kind of end at every place around those steps, from several starts.
TEST(LineEnds, FoundAtEveryPlaceAroundTheSteps) {
  struct End {
    std::string bytes;
    std::size_t length;  // of the line end, when something follows it
    const char* why;
  };
  const End ends[] = {{"\n", 1, "LF"}, {"\r\n", 2, "CRLF"}, {"\r", 1, "lone CR"}};
  for (const End& end : ends) {
    for (std::size_t pos : {0u, 1u, 15u, 16u, 17u}) {
      for (std::size_t at = pos; at < pos + 50; ++at) {
        for (std::size_t after : {0u, 1u, 20u}) {
          SCOPED_TRACE(testing::Message() << end.why << " from " << pos << " at " << at << ", then "
                                          << after << " bytes");
          const std::string text = std::string(pos, '\n') + std::string(at - pos, 'x') + end.bytes +
                                   std::string(after, 'y');
          const LineSpan span = find_line_end(text, pos);
          EXPECT_EQ(span.content_end, at);
          EXPECT_EQ(span.next, at + end.length);
          EXPECT_EQ(count_line_ends(text), static_cast<long long>(pos + 1));
          const LineSpan last = find_line_end(text, at + end.length);
          EXPECT_EQ(last.content_end, text.size());
          EXPECT_EQ(last.next, text.size());
        }
      }
    }
  }
}

// The count goes sixteen bytes at a time, and adds up its byte counters
// every 255 steps: long runs of one kind of end, and CRLF split by a step.
TEST(LineEnds, CountedOverLongTextsAndAcrossSteps) {
  struct Case {
    std::string text;
    long long count;
    const char* why;
  };
  const std::size_t n = 16 * 255 * 2 + 37;
  std::string crlf;
  for (std::size_t i = 0; i < n; ++i) crlf += "\r\n";
  std::string shifted_crlf = "x" + crlf;
  std::string alternating;
  for (std::size_t i = 0; i < n; ++i) alternating += i % 2 == 0 ? "\r" : "a\r\n";
  const Case cases[] = {
      {std::string(n, '\n'), static_cast<long long>(n), "only LF, over several sums"},
      {std::string(n, '\r'), static_cast<long long>(n), "only lone CR, the last at the end"},
      {crlf, static_cast<long long>(n), "CRLF, each split by a step at an odd place"},
      {shifted_crlf, static_cast<long long>(n), "CRLF, each split by a step at an even place"},
      {alternating, static_cast<long long>(n), "lone CR before a line that ends in CRLF"},
      {std::string(16, 'a') + "\r", 1, "a CR just past a step, the last byte"},
      {std::string(15, 'a') + "\r\n", 1, "a CRLF across the first step"},
      {std::string(15, 'a') + "\r" + std::string(16, 'b'), 1, "a lone CR before a step"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(count_line_ends(c.text), c.count);
    long long lines = 0;
    for (std::size_t pos = 0; pos < c.text.size(); pos = find_line_end(c.text, pos).next) ++lines;
    EXPECT_EQ(lines, c.count + (c.text.back() == '\n' || c.text.back() == '\r' ? 0 : 1));
  }
}

TEST(Pipeline, CrlfAtTheBlockBoundaryStaysWhole) {
  // The CR is the last byte of the first 4, so the block cannot end there.
  const InputSource in("abc\r\ndef\r\n", false);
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
  const Case cases[] = {
      {a20 + "\nok\n", {"aaaaaa\n", "ok\n"}, "LF"},
      {a20 + "\r\nok\r\n", {"aaaaaa\r\n", "ok\r\n"}, "CRLF"},
      {a20 + "\rok", {"aaaaaa\r", "ok"}, "lone CR"},
      {a20, {"aaaaaa"}, "at the end without line end"},
      {a20 + "\r", {"aaaaaa\r"}, "CR at the very end"},
      {"ok\n" + std::string(5, 'b') + "\n", {"ok\n", "bbbbb\n"}, "at the limit: whole"},
  };
  for (const Case& c : cases) {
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

// The start is read whether or not a line ends in it, and stays the start of
// the first block.
TEST(BlockReader, PeekReadsTheStartWithoutTakingIt) {
  for (bool pipe_it : {false, true}) {
    SCOPED_TRACE(pipe_it ? "pipe" : "file");
    const InputSource in(std::string(5000, 'x') + "\nnext\n", pipe_it);
    BlockReader reader(in.fd(), {}, 1, {16, 0});
    bool ended = true;
    EXPECT_EQ(reader.peek(4096, ended), std::string(4096, 'x'));
    EXPECT_FALSE(ended);
    std::string text;
    long long first = 0;
    ASSERT_TRUE(reader.next(text, first));
    EXPECT_EQ(text, std::string(5000, 'x') + "\n");
    ASSERT_TRUE(reader.next(text, first));
    EXPECT_EQ(text, "next\n");
    EXPECT_EQ(first, 2);
  }
  const InputSource short_input("a\r", false);
  BlockReader reader(short_input.fd(), {}, 1, {16, 0});
  bool ended = false;
  EXPECT_EQ(reader.peek(4096, ended), "a\r");
  EXPECT_TRUE(ended) << "the input ends before 4096 bytes";
}

}  // namespace
}  // namespace korvin
