/*
 * Reads a line by recursive descent in one pass over a shared cursor, i_: a parsing method starts
 * with it on the first character of its piece and, when it succeeds, leaves it just past the last.
 * A failure writes its message from where the cursor stands and returns false, which the callers
 * pass straight up. Members come out as views, of the line for numbers and other values, of
 * object.decoded for keys and strings. Nested values go through the same checks, but their decoded
 * text is dropped again.
 */
#include "table/read/json_line.h"

#include "table/read/text.h"

namespace korvin {
namespace {

// Arrays and objects inside a value nest at most this deep; deeper is
// refused rather than followed down the stack.
constexpr int kMaxDepth = 64;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// U+00E9 is below 0x800 and becomes 0xC3 0xA9. Surrogates have no UTF-8 form, so escape joins or
// refuses them before it calls this.
void put_utf8(unsigned code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

class Parser {
 public:
  Parser(std::string_view line, JsonObjectLine& object, std::string& error)
      : s_(line), object_(object), error_(error) {}

  bool object_line() {
    skip_space();
    if (!expect('{', "an object ('{')")) return false;
    skip_space();
    // The empty object is settled before the loop, which demands a key on each round: that is how
    // the '}' after the comma in {"a":1,} is refused.
    if (peek() == '}') {
      ++i_;
      return end_of_line();
    }
    for (;;) {
      skip_space();
      JsonMember member;
      // string() moves the cursor past the key, so its start is kept for the message about a
      // repeated key.
      const std::size_t key_at = i_;
      if (peek() != '"') return fail("a key (a string)");
      if (!string(member.key)) return false;
      for (const JsonMember& other : object_.members) {
        if (other.key == member.key) {
          i_ = key_at;
          return fail_with("the key \"" + std::string(member.key) + "\" appears twice");
        }
      }
      skip_space();
      if (!expect(':', "':'")) return false;
      skip_space();
      if (!member_value(member)) return false;
      object_.members.push_back(member);
      skip_space();
      if (peek() == ',') {
        ++i_;
        continue;
      }
      if (!expect('}', "',' or '}'")) return false;
      return end_of_line();
    }
  }

 private:
  // The '\0' at the end matches no character the grammar looks for, so callers need no end test of
  // their own. A NUL byte in the line looks the same here; fail tells the two apart with at_end.
  char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  bool at_end() const { return i_ >= s_.size(); }

  void skip_space() {
    while (i_ < s_.size() &&
           (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) {
      ++i_;
    }
  }

  bool fail_with(const std::string& what) {
    error_ = "JSON: " + what + " at byte " + std::to_string(i_ + 1);
    return false;
  }

  bool fail(const char* expected) {
    if (at_end()) return fail_with(std::string("the line ends where ") + expected + " should be");
    return fail_with(std::string("expected ") + expected);
  }

  bool expect(char c, const char* what) {
    if (peek() != c) return fail(what);
    ++i_;
    return true;
  }

  bool end_of_line() {
    skip_space();
    if (!at_end()) return fail_with("text after the object");
    return true;
  }

  bool member_value(JsonMember& member) {
    const std::size_t begin = i_;
    switch (peek()) {
      case '"':
        member.kind = JsonValueKind::kString;
        return string(member.text);
      case 'n':
        member.kind = JsonValueKind::kNull;
        member.text = {};
        return literal("null");
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        member.kind = JsonValueKind::kNumber;
        if (!number()) return false;
        member.text = s_.substr(begin, i_ - begin);
        return true;
      default:
        member.kind = JsonValueKind::kOther;
        if (!skip_value(0)) return false;
        member.text = s_.substr(begin, i_ - begin);
        return true;
    }
  }

  // Matches the word alone, not what follows it: in {"a":nullx} the null is taken, and the x is
  // refused where ',' or '}' is expected.
  bool literal(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return fail("a value");
    i_ += word.size();
    return true;
  }

  bool digits() {
    if (!is_digit(peek())) return fail("a digit");
    while (is_digit(peek())) ++i_;
    return true;
  }

  // Checks the grammar without converting, so the size of a number is no concern here. After a
  // leading 0 another digit is refused: 0.5 and -0 pass, 01 does not.
  bool number() {
    if (peek() == '-') ++i_;
    if (peek() == '0') {
      ++i_;
      if (is_digit(peek())) return fail_with("a number with a leading zero");
    } else if (!digits()) {
      return false;
    }
    if (peek() == '.') {
      ++i_;
      if (!digits()) return false;
    }
    if (peek() == 'e' || peek() == 'E') {
      ++i_;
      if (peek() == '+' || peek() == '-') ++i_;
      if (!digits()) return false;
    }
    return true;
  }

  // The digits 00E9 build up as 0, 0, 14, 233. On a failure the cursor stays on the character that
  // is no hexadecimal digit.
  bool hex4(unsigned& code) {
    code = 0;
    for (int k = 0; k < 4; ++k) {
      const int h = hex_value(peek());
      if (h < 0) return fail("four hexadecimal digits after \\u");
      code = code * 16 + static_cast<unsigned>(h);
      ++i_;
    }
    return true;
  }

  // Entered with the cursor just past the backslash.
  bool escape(std::string& out) {
    const char c = peek();
    ++i_;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return true;
      case 'b':
        out += '\b';
        return true;
      case 'f':
        out += '\f';
        return true;
      case 'n':
        out += '\n';
        return true;
      case 'r':
        out += '\r';
        return true;
      case 't':
        out += '\t';
        return true;
      case 'u':
        break;
      default:
        // Steps back onto the refused character, so that the message points at it. When the line
        // ends after the backslash, this also undoes the step past the end.
        --i_;
        return fail("an escape (\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u)");
    }
    unsigned code;
    if (!hex4(code)) return false;
    if (code >= 0xDC00 && code <= 0xDFFF) return fail_with("a lone low surrogate");
    if (code >= 0xD800 && code <= 0xDBFF) {
      unsigned low;
      if (s_.substr(i_, 2) != "\\u") return fail_with("a high surrogate without its low one");
      i_ += 2;
      if (!hex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return fail_with("a high surrogate without its low one");
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    put_utf8(code, out);
    return true;
  }

  // The string at s_[i_] decoded into object_.decoded; text views it there.
  bool string(std::string_view& text) {
    ++i_;
    std::string& out = object_.decoded;
    // The buffer already holds the earlier keys and strings of the line, so this one starts at its
    // present end.
    const std::size_t begin = out.size();
    for (;;) {
      if (at_end()) return fail_with("a string that does not close on its line");
      const char c = s_[i_];
      if (c == '"') break;
      // Without the cast, the bytes of UTF-8 text from 0x80 up would be negative where char is
      // signed, and be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return fail_with("a control character in a string");
      ++i_;
      if (c == '\\') {
        if (!escape(out)) return false;
      } else {
        out += c;
      }
    }
    ++i_;
    text = std::string_view(out).substr(begin);
    return true;
  }

  // Checks a value without keeping it: nested arrays and objects, true,
  // false, and everything member_value takes.
  bool skip_value(int depth) {
    // Tested on entry, before anything recurses. A member's own value has depth 0, the elements
    // inside it depth 1.
    if (depth > kMaxDepth) return fail_with("values nested deeper than 64 levels");
    JsonMember scratch;
    switch (peek()) {
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case '[':
        return skip_container(depth, ']');
      case '{':
        return skip_container(depth, '}');
      default:
        // These starts are the ones member_value handles without coming back here, so the two
        // methods cannot call each other endlessly.
        if (peek() == '"' || peek() == 'n' || peek() == '-' || is_digit(peek())) {
          const std::size_t mark = object_.decoded.size();
          const bool ok = member_value(scratch);
          // Cuts off just the tail this value added; the views of earlier keys and strings lie
          // before mark and stay valid.
          object_.decoded.resize(mark);
          return ok;
        }
        return fail("a value");
    }
  }

  bool skip_container(int depth, char close) {
    ++i_;
    skip_space();
    if (peek() == close) {
      ++i_;
      return true;
    }
    // A comma leads back to a full element, so [1,] fails at the ']' where a value is due. Keys
    // repeated inside a nested object are not looked for.
    for (;;) {
      skip_space();
      if (close == '}') {
        if (peek() != '"') return fail("a key (a string)");
        std::string_view key;
        const std::size_t mark = object_.decoded.size();
        const bool ok = string(key);
        object_.decoded.resize(mark);
        if (!ok) return false;
        skip_space();
        if (!expect(':', "':'")) return false;
        skip_space();
      }
      if (!skip_value(depth + 1)) return false;
      skip_space();
      if (peek() == ',') {
        ++i_;
        continue;
      }
      if (peek() != close) return fail(close == '}' ? "',' or '}'" : "',' or ']'");
      ++i_;
      return true;
    }
  }

  std::string_view s_;
  // The next byte to read; it equals s_.size() at the end of the line.
  std::size_t i_ = 0;
  JsonObjectLine& object_;
  std::string& error_;
};

}  // namespace

bool parse_json_object_line(std::string_view line, JsonObjectLine& object, std::string& error) {
  // Clearing ends the views from an earlier call, so an object can be reused from line to line.
  // After a failure, members holds what was read before the error; after a success, error is left
  // as it was.
  object.members.clear();
  object.decoded.clear();
  // Decoded text is never longer than its escaped form: with this room
  // reserved, the views into it stay valid while it grows.
  object.decoded.reserve(line.size());
  return Parser(line, object, error).object_line();
}

}  // namespace korvin
