#pragma once
// Messages about rejected rows, bounded: the first kShownMessages are
// written as they come; every later one is only counted, by kind, and
// the counts (with the first and last line of each kind) are written once at
// the end. A block of lines fills a MessagePart of its own on any thread;
// the parts are taken in block order, so what is written is the same for
// every number of jobs.
//   300 rows with "diameter is not a number" ->
//     the first 100 messages, then at the end:
//     korvin-table: 300 rows rejected, the first 100 shown; by kind:
//     korvin-table:   300 diameter is not a number (lines 2 to 301)

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/read/row_fault.h"

namespace korvin {

inline constexpr long long kShownMessages = 100;

struct FaultCount {
  std::uint16_t key = 0;  // fault_key
  long long count = 0;
  long long first_line = 0;
  long long last_line = 0;
};

// One block's messages: at most kShownMessages of them kept whole, all of
// them counted.
class MessagePart {
 public:
  // "korvin-table: line N: <text>" is what will be written.
  void add(long long line, const RowFault& fault, std::string_view text);
  void clear();
  long long count() const { return count_; }
  // The messages kept, one a line.
  const std::string& text() const { return text_; }

 private:
  friend class MessageLog;
  std::string text_;               // the kept messages, formatted, one a line
  std::vector<std::size_t> ends_;  // where each kept message ends in text_
  std::vector<FaultCount> kinds_;  // in the order they first appear
  long long count_ = 0;
};

// The whole run's.
class MessageLog {
 public:
  // Writes the part's messages to err while fewer than kShownMessages have
  // been written, and counts them all.
  void take(const MessagePart& part, std::string& err);
  // The counts by kind, when any message was held back.
  void finish(std::string& err) const;
  long long count() const { return count_; }

 private:
  std::vector<FaultCount> kinds_;
  long long count_ = 0;
  long long shown_ = 0;
};

}  // namespace korvin
