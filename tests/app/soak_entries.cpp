/*
 * Makes random keyboard input for a soak run. next_entry picks a kind of entry; most kinds are
 * first built as a line of text, which keys_for turns into keys, now and then with typing
 * corrections mixed in, while key_stream strings keys together without a planned line. Both end
 * with Enter, so each entry completes a line. The choices made here draw on the Random passed in,
 * so adding or reordering a draw changes the entries that follow.
 */
#include "tests/app/soak_entries.h"

#include <cmath>
#include <cstdio>

namespace korvin {

const std::string kTypeable = [] {
  std::string s;
  // Q as the command letter ends the program. It is left out at every position, not just the
  // first, because a cleared line or a deletion can make a later character the first.
  for (int c = 32; c < 127; ++c) {
    if (c != 'q' && c != 'Q') s += static_cast<char>(c);
  }
  // The control codes below 32 that are not in kEditingKeys, except Ctrl-C (3) and Enter (13). A
  // code moved from one pool to the other should not stay in both.
  for (int c : {1, 4, 15, 16, 17, 19, 22, 23, 24, 25, 26}) s += static_cast<char>(c);
  for (int c = 128; c < 256; c += 7) s += static_cast<char>(c);
  return s;
}();

namespace {

// Every key that edits or is refused, but never Enter, Ctrl-C or Ctrl-Break.
const Key kEditingKeys[] = {
    char_key(8),
    char_key(127),
    char_key(9),
    char_key(27),
    char_key(21),
    char_key(5),
    char_key(2),
    char_key(6),
    char_key(11),
    char_key(14),
    char_key(18),
    char_key(20),
    char_key(10),
    char_key(28),
    char_key(29),
    char_key(0),
    char_key(7),
    char_key(12),
    char_key(30),
    char_key(31),
    Key{KeyCode::Left},
    Key{KeyCode::Right},
    Key{KeyCode::Left, 0, kModCtrl},
    Key{KeyCode::Right, 0, kModCtrl},
    Key{KeyCode::Left, 0, kModShift},
    Key{KeyCode::Home},
    Key{KeyCode::End},
    Key{KeyCode::Home, 0, kModCtrl},
    Key{KeyCode::End, 0, kModCtrl},
    Key{KeyCode::Insert},
    Key{KeyCode::Delete},
    Key{KeyCode::Up},
    Key{KeyCode::Up, 0, kModCtrl},
    Key{KeyCode::Down},
    Key{KeyCode::PageUp},
    Key{KeyCode::PageDown},
    Key{KeyCode::Keypad5},
    Key{KeyCode::ShiftTab},
    Key{KeyCode::Function, 1},
    Key{KeyCode::Function, 12, kModShift},
    Key{KeyCode::Alt, 'x'},
    Key{KeyCode::Alt, '5'},
    Key{KeyCode::Other},
};

constexpr char kLetters[4][2] = {{'b', 'B'}, {'d', 'D'}, {'r', 'R'}, {'m', 'M'}};
constexpr const char* kSeparators[] = {"", "", "", " ", "=", " = ", "  ==  "};

// Rows follow the kinds of kLetters: B, D, R, M. extreme_entry draws a column below 12, so a row
// needs all 12 texts; a shorter one would be filled up with null pointers. The M row has both
// sides of the residual overflow, 1e-37 and 2e-37.
const char* const kExtremes[4][12] = {
    {"0", "1", "1.5", ".0009", ".001", ".999", "12345", "1e30", "1e-30", "3e38", "1e40", ".9995"},
    {"0", ".05", ".1", ".0999999", "1e30", "1e-30", "3.4e38", "99999", "1e39", "", "-0", "1e6"},
    {"0", "10", "99.9", "100", "1e30", "3.4e38", "3.4028235e38", "1e-5", "1e39", "", "1e12", "-1"},
    {"0", "-0", "1e-40", "1e-45", "1e-37", "2e-37", "1e30", "3.4e38", "1e-30", "1e39", "", "-.6"},
};
// Texts that are malformed or at the edge of a number type. The largest single is about
// 3.40282347e38, and 3.40282357e38 lies just past the point where rounding still gives it.
const char* const kNumberOddities[] = {"9999999999999999999999999999999999999999",
                                       "1e400",
                                       "1e-400",
                                       ".",
                                       "-",
                                       "e5",
                                       "1.2.3",
                                       "1-2",
                                       "1e4.5",
                                       "--5",
                                       "1e",
                                       "3.4028236e38",
                                       "3.40282357e38",
                                       "0x10",
                                       "1e+5",
                                       "5-"};
const char* const kColourEntries[] = {"c", "C", "c5", "color", " C ", "=c", "C-1"};
const char* const kHelpEntries[] = {"h", "H", "help", "h x", "H=1", " = h"};
const char* const kOddEntries[] = {"",    " ", "   ", "=",       "= =",  "5",  "-5", ".5", "-",
                                   "1e5", "0", "x1",  "r2.5e+6", "b++1", "bx", "E5", "*",  "\"\""};

void type(std::vector<Key>& keys, std::string_view chars) {
  // The cast keeps bytes from 128 up positive where char is signed.
  for (char c : chars) keys.push_back(char_key(static_cast<std::uint8_t>(c)));
}

// Rounding to few digits can push a value out of its range: 0.3 with no decimals becomes "0", and
// 0.7 becomes "1". An entry built from an ordinary value may therefore still be rejected.
std::string number_text(Random& random, double value) {
  char buffer[128];
  const int digits = random.below(8);
  switch (random.below(5)) {
    case 0:
      std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
      break;
    case 1:
      std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
      if (buffer[0] == '0' && buffer[1] == '.') return buffer + 1;
      break;
    case 2:
      // The exponent gets a sign, so 2500000 with one digit reads 2.5e+06. The command cycle
      // refuses a plus sign, so this form also tests the error path.
      std::snprintf(buffer, sizeof buffer, "%.*e", digits, value);
      break;
    case 3:
      std::snprintf(buffer, sizeof buffer, "%.*E", digits, value);
      break;
    default:
      std::snprintf(buffer, sizeof buffer, "%.*g", digits + 1, value);
      break;
  }
  return buffer;
}

// A command letter of the kind (0 B, 1 D, 2 R, 3 M), a separator, the number;
// now and then a blank or an equal sign somewhere, which the parser drops.
std::string command(Random& random, int kind, std::string_view number) {
  std::string s(1, kLetters[kind][random.below(2)]);
  s += random.pick(kSeparators);
  s += number;
  // The + 1 lets the blank land after the last character as well as before the first.
  if (random.chance(10)) s.insert(random.below(static_cast<int>(s.size()) + 1), " ");
  if (random.chance(5)) s.insert(random.below(static_cast<int>(s.size()) + 1), "=");
  return s;
}

std::string extreme_entry(Random& random) {
  const int kind = random.below(4);
  if (random.chance(25)) return command(random, kind, random.pick(kNumberOddities));
  return command(random, kind, kExtremes[kind][random.below(12)]);
}

std::string garbage(Random& random) {
  std::string s = random_text(random, random.below(31), kTypeable);
  if (random.chance(30)) s.insert(0, 1, kLetters[random.below(4)][random.below(2)]);
  return s;
}

std::string long_line(Random& random) {
  const int kind = random.below(4);
  const char letter = kLetters[kind][random.below(2)];
  switch (random.below(5)) {
    case 0:
      return random_text(random, 200 + random.below(101), kTypeable);
    case 1:
      // The number comes after 200 to 269 blanks, so a line cut short before it would leave only
      // the letter, which stands for the value 1.
      return std::string(1, letter) + std::string(200 + random.below(70), ' ') + ".5";
    case 2:
      return std::string(1, letter) + "0." +
             random_text(random, 200 + random.below(100), "0123456789");
    case 3:
      // With 240 to 279 nines the value still fits a double but is far beyond a single.
      return std::string(1, letter) + random_text(random, 240 + random.below(40), "9");
    default:
      return good_entry(random) + std::string(230 + random.below(50), ' ');
  }
}

std::string quoted(Random& random) {
  const std::string body = random.chance(70) ? good_entry(random) : garbage(random);
  switch (random.below(6)) {
    case 0:
      return "\"" + body + "\"";
    case 1:
      return "\"" + body;  // no closing mark: the rest of the line is taken
    case 2:
      return "\"" + body + "\" " + random_text(random, 1 + random.below(5), kAlnum);
    case 3:
      return "   \"" + body + "\"   ";
    case 4:
      return "\"b,.5\"";
    default:
      return "\"" + body + "," + random_text(random, random.below(5), kAlnum) + "\"";
  }
}

std::string with_comma(Random& random) {
  // The comma may fall anywhere, the very start and end included, so the text before it can be
  // empty or the whole entry.
  std::string s = random.chance(70) ? good_entry(random) : garbage(random);
  s.insert(random.below(static_cast<int>(s.size()) + 1), ",");
  return s;
}

// The keys that type the body, now and then with corrections around it, and
// Enter.
std::vector<Key> keys_for(Random& random, const std::string& body) {
  std::vector<Key> keys;
  if (random.chance(12)) {
    type(keys, random_text(random, 1 + random.below(20), kTypeable));
    keys.push_back(char_key(random.chance(50) ? 27 : 21));  // Esc, Ctrl-U: the line is cleared
  }
  type(keys, body);
  if (random.chance(12)) {
    // As many deletions follow as characters were typed. Where each character was taken, the body
    // is whole again; where one was not, a deletion reaches into the body.
    const int n = 1 + random.below(10);
    type(keys, random_text(random, n, kTypeable));
    for (int i = 0; i < n; ++i) keys.push_back(char_key(random.chance(50) ? 8 : 127));
  }
  if (random.chance(5)) keys.push_back(char_key(9));
  if (random.chance(8)) {
    for (int n = 1 + random.below(4); n > 0; --n) {
      // The position is drawn anew for each key because the list grows. Enter is added only after
      // this loop, so no editing key can land behind it.
      keys.insert(keys.begin() + random.below(static_cast<int>(keys.size()) + 1),
                  editing_key(random));
    }
  }
  keys.push_back(char_key(13));
  return keys;
}

std::vector<Key> key_stream(Random& random) {
  std::vector<Key> keys;
  for (int n = 1 + random.below(60); n > 0; --n) {
    if (random.chance(60)) {
      type(keys, random_text(random, 1, random.chance(50) ? kAlnum : kTypeable));
    } else {
      keys.push_back(editing_key(random));
    }
  }
  keys.push_back(char_key(13));
  return keys;
}

}  // namespace

// Draws from the usual range of the input, less often from a wider one. D and R are mostly drawn
// as powers of ten, which gives small and large values equal weight: exponents -0.3 to 1.6 make a
// D of about 0.5 to 40.
std::string good_entry(Random& random) {
  const int kind = random.below(4);
  double value = 0;
  switch (kind) {
    case 0:
      value = random.chance(80) ? random.between(0.1, 0.75) : random.between(0.001, 0.999);
      break;
    case 1:
      value = random.chance(80) ? std::pow(10.0, random.between(-0.3, 1.6))
                                : random.between(0.1, 100.0);
      break;
    case 2:
      value =
          std::pow(10.0, random.chance(80) ? random.between(3.0, 8.0) : random.between(2.0, 10.0));
      break;
    default:
      value = random.chance(80) ? random.between(0.55, 0.65) : random.between(0.05, 2.0);
      break;
  }
  std::string number = number_text(random, value);
  // After a letter a minus sign is dropped and the magnitude taken, so the entry stays as good as
  // before.
  if (random.chance(10)) number.insert(0, "-");
  return command(random, kind, number);
}

std::vector<Key> next_entry(Random& random) {
  // The bounds are cumulative: 30 in 100 are good entries, the next 15 extreme ones, and the 18
  // from 82 up are key streams. Changing one bound also changes the share of the kind after it.
  const int k = random.below(100);
  if (k < 30) return keys_for(random, good_entry(random));
  if (k < 45) return keys_for(random, extreme_entry(random));
  if (k < 49) return keys_for(random, random.pick(kColourEntries));
  if (k < 53) return keys_for(random, random.pick(kHelpEntries));
  if (k < 61) return keys_for(random, garbage(random));
  if (k < 66) return keys_for(random, long_line(random));
  if (k < 71) return keys_for(random, quoted(random));
  if (k < 76) return keys_for(random, with_comma(random));
  if (k < 82) return keys_for(random, random.pick(kOddEntries));
  return key_stream(random);
}

// The pool must not be empty, as a character is drawn from it for each position; a length of 0
// gives an empty string.
std::string random_text(Random& random, int length, std::string_view pool) {
  std::string s;
  for (int i = 0; i < length; ++i) s += pool[random.below(static_cast<int>(pool.size()))];
  return s;
}

Key editing_key(Random& random) { return random.pick(kEditingKeys); }

}  // namespace korvin
