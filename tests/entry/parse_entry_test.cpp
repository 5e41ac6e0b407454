/*
 * Checks how parse_entry turns a typed line into a command code and a single-precision magnitude,
 * both handed back through its arguments. A table drives expect_parse over ordinary, malformed and
 * extreme lines, a second test walks through 177156 short entries and checks general properties,
 * and a third lets Q end a child process. The sign travels in the code and not in the value: a
 * number below zero lowers the code by kNegative. A refused entry gives CMD_INVALID with the value
 * 1.
 */
#include "entry/parse_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>

namespace korvin {

namespace {

// A constant expression is needed here: CMD_BETA - kNegative is computed in int or wider, and a
// braced initializer accepts that for the int16_t field only if it is a constant that fits.
constexpr std::int16_t kNegative = CMD_NEGATIVE_OFFSET;
// This is 2^128 - 2^104. Halfway to 2^128 lies the bound 2^128 - 2^103: a double below it is taken
// as kMax, and from the bound on the entry is CMD_INVALID. Near the bound doubles are 2^75 apart,
// so the text that decides lies 2^74 below it.
constexpr float kMax = std::numeric_limits<float>::max();
// This is 2^-149, about 1.4e-45. Half of it is just above 7e-46, so "b8e-46" rounds up to this
// value while "b7e-46" rounds down to 0.
constexpr float kMinSubnormal = std::numeric_limits<float>::denorm_min();

struct Case {
  // Carries its own length, so an entry can hold a NUL character: "b5" followed by NUL must reach
  // parse_entry as three characters and be refused.
  std::string entry;
  std::int16_t code;
  // Not negative in any row. "b-0.55" expects 0.55 here and the minus sign in the code; "b-1e-50"
  // becomes zero in single precision, so its code stays plain CMD_BETA.
  float value;
  const char* why;
};

// Both results, compared bit for bit (a -0 is not a 0 here), after the call
// has overwritten values left over from an earlier entry.
void expect_parse(const Case& c) {
  SCOPED_TRACE(std::string(c.why) + ": \"" + c.entry.substr(0, 60) + "\"");
  // No row expects a negative value, so a call that left this one untouched would fail the
  // comparison.
  float value = -123.0f;
  std::int16_t code = 99;
  parse_entry(c.entry, value, code);
  EXPECT_EQ(code, c.code);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(c.value))
      << "entered_value " << value << ", expected " << c.value;
}

TEST(ParseEntry, EntriesOfTheEntryLine) {
  // The rows around 2^24 + 1 fix the order of rounding: text to double, then double to single.
  // Singles there are 2 apart, so 16777217 is a tie and goes to the even 16777216. Doubles there
  // are about 3.7e-9 apart, so a tail of 1e-10 vanishes in the first step and leaves the tie,
  // while a tail of 1e-8 survives and gives 16777218. Converting the text straight to single
  // precision would change the first of these results.
  const Case cases[] = {
      {"b = 0.55", CMD_BETA, 0.55f, "help-page example"},
      {"b.55", CMD_BETA, 0.55f, "help-page example"},
      {"B=.55", CMD_BETA, 0.55f, "upper-case letter, equal sign"},
      {"d1.939", CMD_DIAMETER, 1.939f, "help-page example"},
      {"r2.5e6", CMD_REYNOLDS, 2.5e6f, "exponent"},
      {"m.607", CMD_MEASURED, 0.607f, "help-page example"},
      {"b 0.5 5", CMD_BETA, 0.55f, "blanks inside the number are ignored too"},
      {"r 2 500 000", CMD_REYNOLDS, 2.5e6f, "blanks as digit groups"},
      {"b=.55=", CMD_BETA, 0.55f, "equal sign after the number"},
      {"=b=.=5=5=", CMD_BETA, 0.55f, "equal signs everywhere"},
      {"", CMD_EMPTY, 1.0f, "empty line"},
      {"= =", CMD_EMPTY, 1.0f, "nothing but blanks and equal signs"},
      {"0.55", CMD_NONE, 0.55f, "number without a letter"},
      {"-0.55", CMD_NONE - kNegative, 0.55f, "negative number without a letter"},
      {"-", CMD_NONE, 0.0f, "a lone minus sign is a bare number 0"},
      {".", CMD_NONE, 0.0f, "a lone point is a bare number 0"},
      {"b-0.55", CMD_BETA - kNegative, 0.55f, "negative number after B"},
      {"D-2", CMD_DIAMETER - kNegative, 2.0f, "negative number after D"},
      {"r-2e5", CMD_REYNOLDS - kNegative, 2e5f, "negative number after R"},
      {"m-.607", CMD_MEASURED - kNegative, 0.607f, "negative number after M"},
      {"b", CMD_BETA, 1.0f, "letter alone"},
      {"m", CMD_MEASURED, 1.0f, "letter alone"},
      {"D", CMD_DIAMETER, 1.0f, "upper-case letter alone"},
      {"r=", CMD_REYNOLDS, 1.0f, "letter and equal sign: alone after compaction"},
      {"  b  ", CMD_BETA, 1.0f, "blanks around a letter"},
      {"c", CMD_COLOR, 1.0f, "colour toggle"},
      {"C5", CMD_COLOR, 1.0f, "the rest after C is ignored"},
      {"c,\"x", CMD_COLOR, 1.0f, "even characters outside the number set"},
      {"help", CMD_HELP, 1.0f, "only the first letter counts"},
      {"H-1e400", CMD_HELP, 1.0f, "the rest after H is not even converted"},
      {"x5", CMD_INVALID, 1.0f, "X is no command letter"},
      {"e5", CMD_INVALID, 1.0f, "E is no command letter"},
      {"+5", CMD_INVALID, 1.0f, "a plus sign does not start a number"},
      {"\xb0"
       "5",
       CMD_INVALID, 1.0f, "a character outside ASCII"},
      {"bx", CMD_INVALID, 1.0f, "letter inside the number part"},
      {"bb5", CMD_INVALID, 1.0f, "letter inside the number part"},
      {"bq", CMD_INVALID, 1.0f, "Q inside the number part does not end the program"},
      {"5b", CMD_INVALID, 1.0f, "letter after a bare number"},
      {"r2.5e+6", CMD_INVALID, 1.0f, "a plus sign is not allowed"},
      {"b0,55", CMD_INVALID, 1.0f, "a comma is not allowed"},
      {"b\t5", CMD_INVALID, 1.0f, "a tab is not a blank"},
      {std::string("b5\0", 3), CMD_INVALID, 1.0f, "a NUL character is not allowed"},
      {"b1.2.3", CMD_BETA, 1.2f, "the second point ends the number"},
      {"b1-2", CMD_BETA, 1.0f, "a minus sign inside the number ends it"},
      {"b5-", CMD_BETA, 5.0f, "a trailing minus sign is ignored"},
      {"b--5", CMD_BETA, 0.0f, "no digit in the mantissa"},
      {"b-", CMD_BETA, 0.0f, "no digit in the mantissa"},
      {"b.", CMD_BETA, 0.0f, "no digit in the mantissa"},
      {"b..5", CMD_BETA, 0.0f, "no digit in the mantissa"},
      {"bE5", CMD_BETA, 0.0f, "no digit in the mantissa"},
      {"b1e", CMD_BETA, 1.0f, "exponent letter without digits"},
      {"b1e-", CMD_BETA, 1.0f, "exponent letter and minus without digits"},
      {"b.5e-1", CMD_BETA, 0.05f, "negative exponent"},
      {"r1e4.5", CMD_REYNOLDS, 10000.0f, "the exponent ends at the point"},
      {"b1e-50", CMD_BETA, 0.0f, "too small for single precision"},
      {"b-1e-50", CMD_BETA, 0.0f, "negative, but -0 in single: zero, code unchanged"},
      {"m0", CMD_MEASURED, 0.0f, "zero is not below zero"},
      {"m-0", CMD_MEASURED, 0.0f, "minus zero is zero"},
      {"b1e-45", CMD_BETA, kMinSubnormal, "smallest subnormal single"},
      {"b8e-46", CMD_BETA, kMinSubnormal, "above half the smallest subnormal: rounds up to it"},
      {"b7e-46", CMD_BETA, 0.0f, "below half the smallest subnormal: rounds to zero"},
      {"b16777217", CMD_BETA, 16777216.0f, "2^24 + 1 ties in single and goes to even"},
      {"b16777217.0000000001", CMD_BETA, 16777216.0f,
       "formed in double first: the tail is lost there, and the tie goes to even"},
      {"b16777217.00000001", CMD_BETA, 16777218.0f,
       "a tail that survives in double breaks the tie"},
      {"b3.4e38", CMD_BETA, 3.4e38f, "just below the single-precision limit"},
      {"b3.4028235e38", CMD_BETA, kMax, "just above the largest single, nearest is it"},
      {"b-3.4028235e38", CMD_BETA - kNegative, kMax, "the same, negative"},
      {"b340282356779733642748073463979561713663", CMD_BETA, kMax,
       "2^128 - 2^103 - 2^74 - 1: its double lies below the bound, taken as the largest single"},
      {"b340282356779733642748073463979561713664", CMD_INVALID, 1.0f,
       "2^128 - 2^103 - 2^74: a tie in double that goes up to the bound, beyond single"},
      {"b3.4028236e38", CMD_INVALID, 1.0f, "beyond the largest single"},
      {"b1e40", CMD_INVALID, 1.0f, "beyond the largest single"},
      {"b1e400", CMD_INVALID, 1.0f, "beyond the largest double"},
      {"d-1e40", CMD_INVALID, 1.0f, "negative beyond the largest single"},
      {"1e40", CMD_INVALID, 1.0f, "bare number beyond the largest single"},
      {"b1e99999999999", CMD_INVALID, 1.0f, "an exponent beyond any integer type"},
      {"b1e-99999999999", CMD_BETA, 0.0f, "a negative exponent beyond any integer type"},
      {"b0e99999999999", CMD_BETA, 0.0f, "zero mantissa: zero whatever the exponent"},
      {"b" + std::string(40, '9'), CMD_INVALID, 1.0f, "forty digits: beyond single"},
      {"b" + std::string(38, '9'), CMD_BETA, 1e38f, "thirty-eight digits: still a single"},
      {"b" + std::string(254, '1'), CMD_INVALID, 1.0f, "a full line of digits"},
      {"b" + std::string(253, '0') + "5", CMD_BETA, 5.0f, "a full line of leading zeros"},
      {"b0." + std::string(251, '0') + "1", CMD_BETA, 0.0f, "a full line of places: tiny"},
      {"r" + std::string(100000, '9'), CMD_INVALID, 1.0f, "far longer than a line"},
      {"b" + std::string(100000, '.'), CMD_BETA, 0.0f, "far longer than a line, no digit"},
  };
  for (const auto& c : cases) expect_parse(c);
}

// Every short text over the characters that matter: the results are always a
// known code and a finite value that is not negative.
TEST(ParseEntry, AnyShortEntryGivesAKnownCodeAndAFiniteMagnitude) {
  // Q must stay out of this set, because an entry that starts with it ends the whole test program
  // with status 0. Adding a character also changes the total expected at the end, which is built
  // from powers of 11.
  const std::string alphabet = "09.-eEbc =+";
  // B is the only letter in the alphabet that takes a number, so CMD_BETA needs its negative form
  // here. Adding d to the alphabet would call for CMD_DIAMETER - kNegative as well, which "D-2"
  // produces in the table above.
  const std::int16_t known[] = {
      CMD_NONE, CMD_NONE - kNegative, CMD_EMPTY,    CMD_INVALID,  CMD_COLOR,   CMD_HELP,
      CMD_BETA, CMD_BETA - kNegative, CMD_DIAMETER, CMD_REYNOLDS, CMD_MEASURED};
  std::string entry;
  int checked = 0;
  // Extends the shared entry one character at a time until it has the wanted length, then checks
  // it. The lambda receives itself as an argument because it has no name to call itself by.
  const auto visit = [&](auto&& self, std::size_t length) -> void {
    if (entry.size() == length) {
      // Starts negative so that a value parse_entry failed to write is caught by the sign check
      // below.
      float value = -1.0f;
      std::int16_t code = 99;
      parse_entry(entry, value, code);
      SCOPED_TRACE("\"" + entry + "\"");
      EXPECT_TRUE(std::isfinite(value));
      EXPECT_FALSE(std::signbit(value));
      EXPECT_NE(std::find(std::begin(known), std::end(known), code), std::end(known));
      ++checked;
      return;
    }
    for (const char c : alphabet) {
      entry.push_back(c);
      self(self, length);
      // Undoes the push, so that each level hands the entry back as it found it and the next
      // character takes the same place.
      entry.pop_back();
    }
  };
  // Each length is a separate walk, because only entries of exactly that length are checked.
  // Length 0 checks the empty entry once.
  for (std::size_t length = 0; length <= 5; ++length) visit(visit, length);
  // Guards the walk itself: one term for each length from 0 to 5, 177156 in all. Without it a
  // recursion that stopped early would pass unnoticed.
  EXPECT_EQ(checked, 1 + 11 + 121 + 1331 + 14641 + 161051);
}

class ParseEntryQuit : public ::testing::Test {
 protected:
  // In this style googletest starts the test program again for the child process instead of
  // carrying on from a bare fork, which does not depend on what other threads were doing.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Exit status 1 would mean that parse_entry returned instead of ending.
TEST_F(ParseEntryQuit, QEndsTheProgramWithStatusZero) {
  // The forms cover both cases, a longer word, blanks and equal signs in front, and a number that
  // would be out of range: the first letter decides before the rest matters.
  for (const char* entry : {"q", "Q", "quit", " = Q5", "q-1e400"}) {
    SCOPED_TRACE(entry);
    // The block runs in a child process, so ending the program there leaves this loop free to go
    // on with the next entry.
    EXPECT_EXIT(
        {
          float value = 0.0f;
          std::int16_t code = 0;
          parse_entry(entry, value, code);
          std::exit(1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace

}  // namespace korvin
