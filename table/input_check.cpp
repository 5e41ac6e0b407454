/*
 * Refuses an input by its first bytes in three passes: other encodings' byte-order marks, then NUL
 * bytes, then a walk over the UTF-8 sequences. The NUL pass has to come before the walk, because
 * NUL is valid UTF-8 and ASCII text stored as UTF-16 would otherwise get through. Each refusal
 * returns false with error set.
 */
#include "table/input_check.h"

#include <cstdio>

#include "table/utf8.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

struct Mark {
  std::string_view bytes;
  const char* encoding;
};

// UTF-32 first: its little-endian mark begins with that of UTF-16.
constexpr Mark kOtherMarks[] = {
    {std::string_view("\xFF\xFE\0\0", 4), "UTF-32"},
    {std::string_view("\0\0\xFE\xFF", 4), "UTF-32"},
    {"\xFF\xFE", "UTF-16"},
    {"\xFE\xFF", "UTF-16"},
};

std::string refusal(std::string_view what, std::string_view hint) {
  return "the input is " + std::string(what) + "; korvin-table reads UTF-8 or ASCII text" +
         std::string(hint);
}

std::string convert_hint(const char* encoding) {
  return " (convert it first, e.g. iconv -f " + std::string(encoding) + " -t UTF-8)";
}

// Without a mark, UTF-16 shows as NUL bytes at every other position: ASCII
// text has its high bytes zero.
const char* unmarked_wide_encoding(std::string_view s) {
  // NUL bytes at even offsets, then at odd ones.
  std::size_t zeros[2] = {0, 0};
  for (std::size_t i = 0; i < s.size(); ++i) zeros[i % 2] += s[i] == '\0';
  const std::size_t pairs = s.size() / 2;
  // Without this, a lone NUL would meet the thresholds below, which are 0 for no pairs.
  if (pairs == 0) return nullptr;
  if (zeros[0] * 4 >= pairs * 3 && zeros[1] * 4 >= pairs * 3) return "UTF-32";
  // "b\0e\0t\0a\0" has 4 pairs and 4 odd zeros: 16 >= 12. Three quarters leaves room for some
  // characters whose high byte is not zero.
  if (zeros[0] * 4 >= pairs * 3 || zeros[1] * 4 >= pairs * 3) return "UTF-16";
  return nullptr;
}

}  // namespace

bool check_input_start(std::string_view start, bool whole, std::size_t& skip, std::string& error) {
  skip = 0;
  for (const Mark& mark : kOtherMarks) {
    if (start.substr(0, mark.bytes.size()) == mark.bytes) {
      error = refusal(std::string(mark.encoding) + " text", convert_hint(mark.encoding));
      return false;
    }
  }
  if (start.substr(0, kUtf8Mark.size()) == kUtf8Mark) skip = kUtf8Mark.size();
  const std::string_view text = start.substr(skip);
  if (text.find('\0') != std::string_view::npos) {
    if (const char* encoding = unmarked_wide_encoding(text)) {
      error = refusal(std::string(encoding) + " text", convert_hint(encoding));
    } else {
      error = refusal("not text (it holds NUL bytes)", "");
    }
    return false;
  }
  long long line = 1;
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Sequence seq = utf8_sequence(text.substr(i));
    // The end of start may cut a character in two; unless start is the whole input, its remaining
    // bytes are still to come.
    if (seq.length == 0 && seq.truncated && !whole) break;
    if (seq.length == 0) {
      char what[96];
      // Without the inner cast, a signed char such as 0xE9 would print as 0xFFFFFFE9.
      std::snprintf(what, sizeof what, "not UTF-8 text (line %lld holds the byte 0x%02X)", line,
                    static_cast<unsigned>(static_cast<unsigned char>(text[i])));
      error = refusal(what, convert_hint("WINDOWS-1252"));
      return false;
    }
    // Line ends as the reader counts them: LF, CRLF and a lone CR.
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) {
      ++line;
    }
    i += seq.length;
  }
  return true;
}
