#pragma once
// One line of JSON Lines input: a JSON object (RFC 8259, strictly: no
// comments, no trailing commas, no single quotes, no NaN) whose keys name the
// columns as a header does. A number keeps the text it was written with, a
// string is decoded (escapes undone, \u surrogate pairs joined), null is a
// value that is not there, and any other value (true, an array, an object)
// is carried as its JSON text.
//   {"beta": 0.35, "id": "P\u00e91", "ok": true, "m": null}
//     -> beta number "0.35", id string "Pé1", ok other "true", m null ""

#include <string>
#include <string_view>
#include <vector>

namespace korvin {

enum class JsonValueKind { kNumber, kString, kNull, kOther };

struct JsonMember {
  std::string_view key;
  JsonValueKind kind = JsonValueKind::kNull;
  std::string_view text;  // as above; empty for null
};

struct JsonObjectLine {
  std::vector<JsonMember> members;  // in the order of the line
  std::string decoded;              // the decoded keys and strings
};

// Fills object from line (without its line end); false, with error saying
// what is wrong and where (the byte, counted from 1), when the line is not
// one JSON object or names a key twice. The views stay valid while line and
// object are unchanged.
bool parse_json_object_line(std::string_view line, JsonObjectLine& object, std::string& error);

}  // namespace korvin
