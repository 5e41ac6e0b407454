/*
 * Guesses the separator by cutting the first lines of the input at each candidate and counting how
 * many lines have as many fields as the first. sniff_separator first looks for a line that names
 * the separator outright; failing that, it drops leading comments and empty lines and scores the
 * rest. score relies on count_fields, and better ranks two scores. The sampled lines are views
 * into the caller's text, so that text must outlive them.
 */
#include "table/read/separator.h"

#include <array>
#include <vector>

#include "table/read/text.h"

namespace korvin {
namespace {

constexpr std::array<char, 4> kCandidates = {',', ';', '\t', '|'};
constexpr std::size_t kSampleLines = 50;

// The lines of start, cut at LF, CRLF and a lone CR; an unfinished last line
// is left out unless the start is the whole input.
std::vector<std::string_view> sample_lines(std::string_view start, bool whole) {
  std::vector<std::string_view> lines;
  std::size_t pos = 0;
  while (pos < start.size() && lines.size() < kSampleLines) {
    const std::size_t end = start.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      // A last line cut off in the middle may have too few fields, which would count against the
      // right candidate.
      if (whole) lines.push_back(start.substr(pos));
      break;
    }
    lines.push_back(start.substr(pos, end - pos));
    pos = end + 1;
    // Takes CRLF as one line end; otherwise an empty line would follow each row.
    if (start[end] == '\r' && pos < start.size() && start[pos] == '\n') ++pos;
  }
  return lines;
}

bool is_comment_or_blank(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && is_blank(line[i])) ++i;
  return i == line.size() || line[i] == '#';
}

// Fields of a line for one separator. A quote opens a quoted field only at
// the field's start (after blanks), as the field splitter reads it.
std::size_t count_fields(std::string_view line, char separator) {
  enum class State { kStart, kPlain, kQuoted, kQuoteInQuoted };
  State state = State::kStart;
  std::size_t count = 1;
  for (const char c : line) {
    // Tested before the blanks in kStart, because a tab is both a blank and a candidate: an empty
    // tab-separated field must still end here.
    const bool ends_field = c == separator && state != State::kQuoted;
    if (ends_field) {
      ++count;
      state = State::kStart;
      continue;
    }
    switch (state) {
      case State::kStart:
        if (c == '"') {
          state = State::kQuoted;
        } else if (!is_blank(c)) {
          state = State::kPlain;
        }
        break;
      case State::kPlain:
        break;
      case State::kQuoted:
        if (c == '"') state = State::kQuoteInQuoted;
        break;
      case State::kQuoteInQuoted:
        // A doubled quote is a literal one and the field goes on, so "a,""b",2 has two fields at
        // the comma.
        state = c == '"' ? State::kQuoted : State::kPlain;
        break;
    }
  }
  return count;
}

struct Score {
  std::size_t agreeing = 0;  // lines with as many fields as the first
  std::size_t fields = 0;    // of the first line
};

// Needs at least one line. The first line agrees with itself, so a separator that cuts it scores 1
// or more.
Score score(const std::vector<std::string_view>& lines, char separator) {
  Score s;
  s.fields = count_fields(lines.front(), separator);
  if (s.fields < 2) return s;
  for (const std::string_view line : lines) s.agreeing += count_fields(line, separator) == s.fields;
  return s;
}

bool better(const Score& a, char a_separator, const Score& b, char b_separator) {
  if (a.agreeing != b.agreeing) return a.agreeing > b.agreeing;
  // For the lone row 0,35;4,026;2e5 both comma and semicolon give three fields and one agreeing
  // line; the semicolon wins here.
  if ((a_separator == ',') != (b_separator == ',')) return b_separator == ',';
  return a.fields > b.fields;
}

bool is_sep_line(std::string_view line, char& separator) {
  if (line.size() >= 2 && line.front() == '"' && line.back() == '"') {
    line = line.substr(1, line.size() - 2);
  }
  if (line.size() != 5) return false;
  const std::string_view key = line.substr(0, 4);
  if (key != "sep=" && key != "SEP=" && key != "Sep=") return false;
  separator = line[4];
  return separator != '"' && separator != ' ';
}

}  // namespace

SeparatorGuess sniff_separator(std::string_view start, bool whole) {
  SeparatorGuess guess;
  std::vector<std::string_view> lines = sample_lines(start, whole);
  if (!lines.empty() && is_sep_line(lines.front(), guess.separator)) {
    guess.from_sep_line = true;
    guess.sep_line_length = lines.front().size();
    const std::size_t end = guess.sep_line_length;
    // The length was taken with any quotes around the line, so "sep=;" in quotes with CRLF gives 7
    // + 2 = 9.
    if (end < start.size()) guess.sep_line_length += start.substr(end, 2) == "\r\n" ? 2 : 1;
    return guess;
  }
  std::size_t first = 0;
  while (first < lines.size() && is_comment_or_blank(lines[first])) ++first;
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
  // Only lines without a single byte go: a later line of tabs may be a row of empty fields, and a
  // later '#' line may be data.
  std::erase_if(lines, [](std::string_view line) { return line.empty(); });
  if (lines.empty()) return guess;
  Score best;
  for (const char candidate : kCandidates) {
    const Score s = score(lines, candidate);
    if (s.fields < 2) continue;
    // guess.separator is the separator that best belongs to, so the two must change together. On a
    // full tie the earlier candidate stays.
    if (best.fields < 2 || better(s, candidate, best, guess.separator)) {
      best = s;
      guess.separator = candidate;
    }
  }
  return guess;
}

}  // namespace korvin
