/*
 * Keeps a bounded text and a full tally per block, then merges both into the run's. The tallies
 * are joined by fault key, and a later line number simply replaces the last one, so lines within a
 * part, and parts within the log, must come in ascending order.
 */
#include "table/read/message_log.h"

#include <algorithm>

namespace korvin {
namespace {

void count_into(std::vector<FaultCount>& kinds, const FaultCount& more) {
  for (FaultCount& k : kinds) {
    if (k.key != more.key) continue;
    k.count += more.count;
    k.last_line = more.last_line;
    return;
  }
  kinds.push_back(more);
}

}  // namespace

void MessagePart::add(long long line, const RowFault& fault, std::string_view text) {
  ++count_;
  count_into(kinds_, {fault_key(fault), 1, line, line});
  // Comes after the counting, so that a message past the limit still reaches the tally.
  if (static_cast<long long>(ends_.size()) >= kShownMessages) return;
  text_ += "korvin-table: line ";
  text_ += std::to_string(line);
  text_ += ": ";
  text_ += text;
  text_ += '\n';
  // The end lies past the newline, which lets take cut the text after any whole message.
  ends_.push_back(text_.size());
}

void MessagePart::clear() {
  text_.clear();
  ends_.clear();
  kinds_.clear();
  count_ = 0;
}

void MessageLog::take(const MessagePart& part, std::string& err) {
  // With 70 shown and 50 kept in the part, room is 30 and the text is copied up to ends_[29].
  const long long room = std::max(0LL, kShownMessages - shown_);
  const long long shown = std::min(room, static_cast<long long>(part.ends_.size()));
  if (shown > 0) err.append(part.text_, 0, part.ends_[static_cast<std::size_t>(shown - 1)]);
  shown_ += shown;
  count_ += part.count_;
  for (const FaultCount& k : part.kinds_) count_into(kinds_, k);
}

void MessageLog::finish(std::string& err) const {
  if (count_ <= shown_) return;
  err += "korvin-table: " + std::to_string(count_) + " rows rejected, the first " +
         std::to_string(shown_) + " shown; by kind:\n";
  for (const FaultCount& k : kinds_) {
    err += "korvin-table:   " + std::to_string(k.count) + " " + fault_label(fault_of_key(k.key));
    err += k.count == 1 ? " (line " + std::to_string(k.first_line) + ")\n"
                        : " (lines " + std::to_string(k.first_line) + " to " +
                              std::to_string(k.last_line) + ")\n";
  }
}

}  // namespace korvin
