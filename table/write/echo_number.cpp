#include "table/write/echo_number.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "table/read/text.h"

namespace korvin {
namespace {

// At p, which has room for s.size() + 1 (a bare point may gain a zero).
char* put_json_number(std::string_view s, char* p) {
  const auto put = [&p](std::string_view part) {
    std::memcpy(p, part.data(), part.size());
    p += part.size();
  };
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') *p++ = '-';
    ++i;
  }
  std::size_t int_begin = i;
  while (i < s.size() && is_digit(s[i])) ++i;
  std::string_view whole = s.substr(int_begin, i - int_begin);
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
  put(whole.empty() ? "0" : whole);
  if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
    const std::size_t frac_begin = ++i;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i > frac_begin) {
      *p++ = '.';
      put(s.substr(frac_begin, i - frac_begin));
    }
  }
  put(s.substr(i));  // the exponent, which JSON takes as the reader does
  return p;
}

// Most texts are JSON numbers already and are taken whole: an optional '-',
// no leading zero, digits on both sides of a point, no decimal comma.
bool is_json_number(std::string_view s) {
  std::size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
  const std::size_t first = i;
  while (i < s.size() && is_digit(s[i])) ++i;
  if (i == first || (s[first] == '0' && i - first > 1)) return false;
  if (i < s.size() && s[i] == '.') {
    const std::size_t fraction = ++i;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i == fraction) return false;
  }
  return i == s.size() || s[i] == 'e' || s[i] == 'E';
}

// Whether a byte of x is c: the classic test for a zero byte of x ^ c...c.
template <class Word>
bool has_byte(Word x, char c) {
  constexpr Word kOnes = static_cast<Word>(~Word{0}) / 0xFF;
  const Word v = x ^ static_cast<Word>(kOnes * static_cast<unsigned char>(c));
  return ((v - kOnes) & ~v & static_cast<Word>(kOnes * 0x80)) != 0;
}

// The n bytes at s copied to p and looked at for c in two words that
// overlap where n is less than twice their size (n from sizeof(Word) to
// 2 sizeof(Word)): no call, no loop over the bytes.
template <class Word>
bool copy_finding(const char* s, std::size_t n, char* p, char c) {
  Word first, last;
  std::memcpy(&first, s, sizeof first);
  std::memcpy(&last, s + n - sizeof last, sizeof last);
  std::memcpy(p, &first, sizeof first);
  std::memcpy(p + n - sizeof last, &last, sizeof last);
  return has_byte(first, c) || has_byte(last, c);
}

}  // namespace

void put_echoed_number(std::string_view written, char decimal_mark, bool json, std::string& out) {
  written = trim(written);
  if (json) {
    if (is_json_number(written)) {
      out += written;
    } else {
      const std::size_t at = out.size();
      out.resize(at + written.size() + 1);
      out.resize(static_cast<std::size_t>(put_json_number(written, out.data() + at) - out.data()));
    }
    return;
  }
  for (const char c : written) out += c == '.' || c == ',' ? decimal_mark : c;
}

char* put_echoed_json_number(std::string_view written, char* p) {
  return put_trimmed_json_number(trim(written), p);
}

char* put_echoed_number(std::string_view written, char decimal_mark, char* p) {
  return put_trimmed_number(trim(written), decimal_mark, p);
}

char* put_trimmed_json_number(std::string_view written, char* p) {
  if (short_json_number(written)) return put_number_as_is(written, p);
  if (!is_json_number(written)) return put_json_number(written, p);
  std::memcpy(p, written.data(), written.size());
  return p + written.size();
}

char* put_trimmed_number(std::string_view written, char decimal_mark, char* p) {
  const std::size_t n = written.size();
  char* const end = p + n;
  const char other = decimal_mark == '.' ? ',' : '.';
  // Input numbers are mostly of 4 to 16 characters.
  bool found = false;
  if (n >= 8 && n <= 16) {
    found = copy_finding<std::uint64_t>(written.data(), n, p, other);
  } else if (n >= 4 && n < 8) {
    found = copy_finding<std::uint32_t>(written.data(), n, p, other);
  } else {
    std::memcpy(p, written.data(), n);
    found = std::memchr(p, other, n) != nullptr;
  }
  if (found) std::replace(p, end, other, decimal_mark);
  return end;
}

}  // namespace korvin
