/*
 * Decides whether input is text that can be read, and words the message when it is not.
 * check_input_start looks at the beginning of the input: byte order marks first, then NUL bytes,
 * then UTF-8 sequence by sequence. find_bad_byte does the UTF-8 and NUL check for a single line,
 * and its result is what bad_line_error takes. The messages share refusal and convert_hint, so
 * their wording stays alike.
 */
#include "table/read/input_check.h"

#include <cstdio>
#include <utility>

#include "table/read/byte_chunk.h"
#include "table/read/utf8.h"

namespace korvin {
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
  std::size_t zeros[2] = {0, 0};
  for (std::size_t i = 0; i < s.size(); ++i) zeros[i % 2] += s[i] == '\0';
  const std::size_t pairs = s.size() / 2;
  if (pairs == 0) return nullptr;
  if (zeros[0] * 4 >= pairs * 3 && zeros[1] * 4 >= pairs * 3) return "UTF-32";
  // Three quarters is enough, so that some characters may have a high byte that is not zero: with
  // four pairs, three zeros on one side pass, as 3 * 4 >= 4 * 3.
  if (zeros[0] * 4 >= pairs * 3 || zeros[1] * 4 >= pairs * 3) return "UTF-16";
  return nullptr;
}

InputCheck refused(std::string error) {
  InputCheck check;
  check.text = false;
  check.error = std::move(error);
  return check;
}

}  // namespace

// whole says that start is the entire input; otherwise more bytes may follow it.
InputCheck check_input_start(std::string_view start, bool whole) {
  for (const Mark& mark : kOtherMarks) {
    if (start.substr(0, mark.bytes.size()) == mark.bytes) {
      return refused(refusal(std::string(mark.encoding) + " text", convert_hint(mark.encoding)));
    }
  }
  InputCheck check;
  if (start.substr(0, kUtf8Mark.size()) == kUtf8Mark) check.skip = kUtf8Mark.size();
  const std::string_view text = start.substr(check.skip);
  // NUL is valid UTF-8, so the sequence check below is not what should decide on it; it is looked
  // for first.
  if (text.find('\0') != std::string_view::npos) {
    if (const char* encoding = unmarked_wide_encoding(text)) {
      return refused(refusal(std::string(encoding) + " text", convert_hint(encoding)));
    }
    return refused(refusal("not text (it holds NUL bytes)", ""));
  }
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Sequence seq = utf8_sequence(text.substr(i));
    // A character cut by the end of a partial start is no fault, as its other bytes may still
    // come. With whole set, the same bytes are bad.
    if (seq.length == 0 && seq.truncated && !whole) break;
    if (seq.length == 0) {
      check.text = false;
      // Counted from the start of the input, mark included: a bad byte at 5 after a three-byte
      // mark is reported as 8. The line number is not known here, so no message is made.
      check.bad_byte = check.skip + i;
      return check;
    }
    i += seq.length;
  }
  return check;
}

std::size_t find_bad_byte(std::string_view line) {
  // ASCII without NUL, nearly every line, sixteen bytes at a time: a chunk
  // with no high bit and no zero byte is passed over whole.
  std::size_t i = 0;
  for (; i + kChunkBytes <= line.size(); i += kChunkBytes) {
    const Chunk chunk = load_chunk(line.data() + i);
    if ((chunk.high_bits() | chunk.equal_bits('\0')) != 0) break;
  }
  if (i == line.size()) return kNoBadByte;
  // The last few bytes as the end of a chunk that overlaps the one before.
  if (i + kChunkBytes > line.size() && line.size() >= kChunkBytes) {
    const Chunk chunk = load_chunk(line.data() + line.size() - kChunkBytes);
    if ((chunk.high_bits() | chunk.equal_bits('\0')) == 0) return kNoBadByte;
  }
  // Everything before i is ASCII, so this byte-by-byte reading cannot begin inside a character.
  while (i < line.size()) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c != 0 && c < 0x80) {
      ++i;
      continue;
    }
    const Utf8Sequence seq = c == 0 ? Utf8Sequence{} : utf8_sequence(line.substr(i));
    if (seq.length == 0) return i;
    i += seq.length;
  }
  return kNoBadByte;
}

// bad_byte counts from 0 and must lie within the line, so kNoBadByte may not be passed; the
// message counts from 1.
std::string bad_line_error(std::string_view line, std::size_t bad_byte) {
  char what[96];
  // Without the cast to unsigned char, a byte such as 0xE9 could be negative and print as
  // FFFFFFE9.
  std::snprintf(what, sizeof what, "the byte 0x%02X at byte %zu of the line",
                static_cast<unsigned>(static_cast<unsigned char>(line[bad_byte])), bad_byte + 1);
  return "the line is not UTF-8 text (" + std::string(what) +
         "); korvin-table reads UTF-8 or ASCII text" + convert_hint("WINDOWS-1252");
}

std::string not_utf8_error(long long line, unsigned char byte) {
  char what[96];
  std::snprintf(what, sizeof what, "not UTF-8 text (line %lld holds the byte 0x%02X)", line,
                static_cast<unsigned>(byte));
  return refusal(what, convert_hint("WINDOWS-1252"));
}

}  // namespace korvin
