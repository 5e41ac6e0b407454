// Bounded messages: the first ones in full, the rest counted by kind, the same
// however the lines were cut into blocks.

#include "table/read/message_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvin {
namespace {

// Field 1 is the one the log's counts call diameter. A fault of the whole row carries kNoField,
// and its count line names no field.
constexpr RowFault kDiameterNotNumber = {FaultKind::kNotNumber, 1};
constexpr RowFault kFieldCount = {FaultKind::kFieldCount, kNoField};

struct Rejected {
  long long line;
  RowFault fault;
};

// Lines 2.. : every third one has the wrong number of fields.
std::vector<Rejected> rejected_lines(int count) {
  std::vector<Rejected> lines;
  for (int i = 0; i < count; ++i) {
    lines.push_back({i + 2, i % 3 == 2 ? kFieldCount : kDiameterNotNumber});
  }
  return lines;
}

// Gathers messages in one part and hands it to the log after every block messages. The block must
// not be 0, as it divides.
std::string run(const std::vector<Rejected>& lines, std::size_t block) {
  MessageLog log;
  std::string err;
  MessagePart part;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    part.add(lines[i].line, lines[i].fault, "what is wrong " + std::to_string(lines[i].line));
    // The second condition hands over a short last block: 3 messages with a block of 10 are taken
    // once, at the end. Without it they would be lost.
    if ((i + 1) % block == 0 || i + 1 == lines.size()) {
      log.take(part, err);
      part.clear();
    }
  }
  // The counts by kind are complete only after the last part has been taken, so this call comes
  // last.
  log.finish(err);
  return err;
}

int count_lines(const std::string& text) {
  int n = 0;
  for (const char c : text) n += c == '\n';
  return n;
}

TEST(MessageLog, FewMessagesAreWrittenAsTheyCome) {
  const std::string err = run(rejected_lines(3), 10);
  EXPECT_EQ(err,
            "korvin-table: line 2: what is wrong 2\n"
            "korvin-table: line 3: what is wrong 3\n"
            "korvin-table: line 4: what is wrong 4\n");
}

TEST(MessageLog, ManyAreCountedByKindAtTheEnd) {
  const std::string err = run(rejected_lines(1000), 1000);
  EXPECT_EQ(count_lines(err), 100 + 3);
  EXPECT_NE(err.find("korvin-table: line 101: what is wrong 101\n"), std::string::npos);
  EXPECT_EQ(err.find("line 102:"), std::string::npos) << "the 101st message is held back";
  const std::string tail =
      "korvin-table: 1000 rows rejected, the first 100 shown; by kind:\n"
      "korvin-table:   667 diameter is not a number (lines 2 to 1001)\n"
      "korvin-table:   333 the row has another number of fields (lines 4 to 1000)\n";
  ASSERT_GE(err.size(), tail.size());
  EXPECT_EQ(err.substr(err.size() - tail.size()), tail);
}

TEST(MessageLog, ExactlyTheCapNeedsNoCounts) {
  EXPECT_EQ(count_lines(run(rejected_lines(100), 7)), 100);
  // One message over the cap adds three lines, not one, because message 101 is only counted. With
  // blocks of 7 the cap falls inside the fifteenth block, which starts at message 99.
  EXPECT_EQ(count_lines(run(rejected_lines(101), 7)), 100 + 3);
}

TEST(MessageLog, SameForEveryBlockSize) {
  const std::vector<Rejected> lines = rejected_lines(2500);
  const std::string whole = run(lines, lines.size());
  for (const std::size_t block : {1, 7, 99, 100, 101, 333}) {
    SCOPED_TRACE(block);
    EXPECT_EQ(run(lines, block), whole);
  }
}

TEST(MessageLog, OneMessageOfAKindSaysItsLine) {
  std::vector<Rejected> lines = rejected_lines(150);
  for (Rejected& r : lines) r.fault = kDiameterNotNumber;
  // The 150 messages before it have used up the cap, so this one appears only in the counts, with
  // a single line number instead of a range.
  lines.push_back({500, {FaultKind::kNotUtf8, kNoField}});
  const std::string err = run(lines, 50);
  EXPECT_NE(err.find("korvin-table:   1 the line is not UTF-8 (line 500)\n"), std::string::npos)
      << err;
}

}  // namespace
}  // namespace korvin
