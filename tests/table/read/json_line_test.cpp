// JSON Lines objects, strictly by RFC 8259, as pandas' to_json(orient="records",
// lines=True) and jq -c write them.

#include "table/read/json_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvin {
namespace {

// Owns its strings, unlike JsonMember, whose key and text are views. The copies outlive the
// JsonObjectLine they came from, and the defaulted == lets EXPECT_EQ compare whole vectors, order
// of members included.
struct Member {
  std::string key;
  JsonValueKind kind;
  std::string text;
  bool operator==(const Member&) const = default;
};

// GoogleTest finds this operator through the argument's namespace and uses it to print a failed
// comparison as key:kind:text, with the kind as its enumerator's number, instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Member& m) {
  return os << m.key << ":" << static_cast<int>(m.kind) << ":" << m.text;
}

// The parsed object is local and dies on return, so each key and text is copied out of its views
// first. The check is an EXPECT because GoogleTest's ASSERT macros need a function returning void.
// A refused line therefore records a failure here, and the members found so far still go to the
// caller's comparison.
std::vector<Member> parse(std::string_view line) {
  JsonObjectLine object;
  std::string error;
  EXPECT_TRUE(parse_json_object_line(line, object, error)) << error;
  std::vector<Member> members;
  for (const JsonMember& m : object.members) {
    members.push_back({std::string(m.key), m.kind, std::string(m.text)});
  }
  return members;
}

constexpr JsonValueKind kNumber = JsonValueKind::kNumber;
constexpr JsonValueKind kString = JsonValueKind::kString;
constexpr JsonValueKind kNull = JsonValueKind::kNull;
constexpr JsonValueKind kOther = JsonValueKind::kOther;

// A number keeps its source text, so 200000.0 does not become 200000, while a string loses its
// quotes and has its escapes decoded. Only the kind tells the string "2e5" from a number written
// the same way. Null has empty text, and an array or object keeps its JSON text, inner quotes and
// braces included.
TEST(ParseJsonObjectLine, ValuesOfEveryKind) {
  struct Case {
    std::string line;
    std::vector<Member> members;
    const char* why;
  };
  const Case cases[] = {
      {R"({"beta":0.35,"diameter":4.026,"reynolds":200000.0,"measured":null,"id":"P1"})",
       {{"beta", kNumber, "0.35"},
        {"diameter", kNumber, "4.026"},
        {"reynolds", kNumber, "200000.0"},
        {"measured", kNull, ""},
        {"id", kString, "P1"}},
       "pandas to_json(orient='records', lines=True)"},
      {R"( { "b" : -1.5E+3 , "re" : "2e5" } )",
       {{"b", kNumber, "-1.5E+3"}, {"re", kString, "2e5"}},
       "blanks everywhere, a numeric string"},
      {R"({"ok":true,"no":false,"list":[1,[2,{"x":null}]],"o":{"a":"}"}})",
       {{"ok", kOther, "true"},
        {"no", kOther, "false"},
        {"list", kOther, R"([1,[2,{"x":null}]])"},
        {"o", kOther, R"({"a":"}"})"}},
       "other values as their JSON text"},
      {R"({"t":"a\"b\\c\/d\b\f\n\r\t","u":"\u00e9\u20ac\ud83d\ude00"})",
       {{"t", kString, "a\"b\\c/d\b\f\n\r\t"},
        {"u", kString, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"}},
       "escapes and surrogate pairs decoded"},
      {R"({"caf\u00e9":1})", {{"caf\xC3\xA9", kNumber, "1"}}, "an escaped key"},
      {"{}", {}, "an empty object"},
      {"{\"x\":0}\r", {{"x", kNumber, "0"}}, "a CR left over from CRLF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(parse(c.line), c.members);
  }
}

// Each refusal is checked by its full message, byte position included. Positions count from 1 and
// name the byte where reading could not go on: in {"a":1,} the closing brace is byte 8. A text
// that stops early is reported one past its end, so the open string of 10 bytes gives byte 11. A
// repeated key is reported at its opening quote, and a lone surrogate just after its six-byte
// escape.
TEST(ParseJsonObjectLine, RefusesWhatIsNotStrictJson) {
  struct Case {
    std::string line;
    std::string error;
    const char* why;
  };
  const Case cases[] = {
      {"[1,2]", "JSON: expected an object ('{') at byte 1", "an array"},
      {"", "JSON: the line ends where an object ('{') should be at byte 1", "nothing"},
      {R"({"a":1,})", "JSON: expected a key (a string) at byte 8", "a trailing comma"},
      {"{'a':1}", "JSON: expected a key (a string) at byte 2", "single quotes"},
      {R"({"a":NaN})", "JSON: expected a value at byte 6", "NaN"},
      {R"({"a":01})", "JSON: a number with a leading zero at byte 7", "a leading zero"},
      {R"({"a":1.})", "JSON: expected a digit at byte 8", "a bare point"},
      {R"({"a":.5})", "JSON: expected a value at byte 6", "no digit before the point"},
      {R"({"a":+1})", "JSON: expected a value at byte 6", "a plus sign"},
      {R"({"a":1} x)", "JSON: text after the object at byte 9", "text after"},
      {R"({"a":1}{"b":2})", "JSON: text after the object at byte 8", "two objects on a line"},
      {R"({"a":1,"a":2})", "JSON: the key \"a\" appears twice at byte 8", "a repeated key"},
      {"{\"a\":\"x\ty\"}", "JSON: a control character in a string at byte 8", "a raw tab"},
      {R"({"a":"\x"})",
       "JSON: expected an escape (\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\u) at byte 8",
       "an unknown escape"},
      {R"({"a":"\ud800"})", "JSON: a high surrogate without its low one at byte 13",
       "a lone high surrogate"},
      {R"({"a":"\udc00"})", "JSON: a lone low surrogate at byte 13", "a lone low surrogate"},
      {R"({"a":"\u12g4"})", "JSON: expected four hexadecimal digits after \\u at byte 11",
       "a bad hex digit"},
      {R"({"a":"open)", "JSON: a string that does not close on its line at byte 11",
       "an open string"},
      {R"({"a":tru})", "JSON: expected a value at byte 6", "a cut literal"},
      {R"({"a" 1})", "JSON: expected ':' at byte 6", "no colon"},
      {R"({"a":[1 2]})", "JSON: expected ',' or ']' at byte 9", "no comma in an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A fresh object and error for each case keep a message left by the previous case from passing
    // for this one.
    JsonObjectLine object;
    std::string error;
    EXPECT_FALSE(parse_json_object_line(c.line, object, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(ParseJsonObjectLine, BoundsNesting) {
  // The prefix {"a": takes 5 bytes, so the brackets start at byte 6. Sixty-five of them are
  // accepted and the 66th is refused where it stands, at byte 5 + 66 = 71, before the closing
  // brackets are reached.
  const std::string deep = "{\"a\":" + std::string(65, '[') + std::string(65, ']') + "}";
  const std::string too_deep = "{\"a\":" + std::string(66, '[') + std::string(66, ']') + "}";
  JsonObjectLine object;
  std::string error;
  EXPECT_TRUE(parse_json_object_line(deep, object, error)) << error;
  EXPECT_FALSE(parse_json_object_line(too_deep, object, error));
  EXPECT_EQ(error, "JSON: values nested deeper than 64 levels at byte 71");
}

// The views into the decoded text stay valid while it grows.
TEST(ParseJsonObjectLine, ManyEscapedStringsKeepTheirViews) {
  // Every key and every value holds an escape, so 600 strings need decoding within one line. A
  // view into storage that moved as it grew would show up as a wrong early member.
  std::string line = "{";
  std::vector<Member> expected;
  for (int i = 0; i < 300; ++i) {
    if (i > 0) line += ',';
    const std::string n = std::to_string(i);
    line += "\"k\\u0041" + n + "\":\"v\\n" + n + "\"";
    expected.push_back({"kA" + n, kString, "v\n" + n});
  }
  line += '}';
  EXPECT_EQ(parse(line), expected);
}

}  // namespace
}  // namespace korvin
