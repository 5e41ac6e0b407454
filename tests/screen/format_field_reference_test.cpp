// Reference results, each worked out by hand from the exact binary value of
// the single-precision number (quoted in the reason where it decides).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "screen/format_field.h"

namespace korvin {

namespace {

// Makes the single with exactly these 32 bits, so a row can sit on either side of a rounding
// boundary with no number between them. 0x411fffcb is 9.99994945526 and prints " 9.9999" under
// "##.####"; adding one to the pattern gives 9.99995040894, which prints "10.0000". A short
// decimal literal would hide which neighbour is meant.
constexpr float bits(std::uint32_t pattern) { return std::bit_cast<float>(pattern); }

// The largest finite single, about 3.4028E+38, has 39 integer digits, so it drives the masks into
// their exponent form unless they offer that many positions.
constexpr float kMax = std::numeric_limits<float>::max();
// For a floating type min() is the smallest positive normal number, 2^-126, not the most negative
// one; the table writes that as -kMax.
constexpr float kMinNormal = std::numeric_limits<float>::min();
// 2^-149, the smallest step above zero. It is still nonzero, so its negative must print a minus
// sign where -0.0f prints none, and code that flushed subnormals to zero would fail these rows.
constexpr float kMinSubnormal = std::numeric_limits<float>::denorm_min();

// Rows fill this by position. Three of the four fields are plain character pointers, so exchanging
// the text and the reason in a row still compiles and shows up only as a failing comparison.
struct Case {
  // The mask's length is also the length of a result that fits: "###.##" has six characters and so
  // has "  0.13". Only the results that start with % run past it, as "%1000.00" does with eight.
  const char* mask;
  // Rounding is judged on the single held here, not on the decimal in the source: 0.045f lies just
  // above its tie and goes up, 0.005f just below and goes down. Real ties need a short binary
  // fraction, such as 0.125 = 1/8. The sign follows whether the value is below zero: -0.005f keeps
  // its minus after rounding to zero, -0.0f shows none.
  float value;
  // Compared in full, so leading blanks count. After a %, a number written in full has no blank
  // before it ("%1000.00"), while the exponent form keeps a place for the sign: blank in "%
  // 10.00E+06", minus in "%-10.00E+05".
  const char* text;
  // Appears only in the failure message and has no effect on the comparison.
  const char* why;
};

// Two rules run through the rows. A value is rounded half away from zero to 16 significant digits,
// then again to the mask's places: 0.10000006854534149 becomes 0.1000000685453415, then
// 0.100000068545342. A number too wide for its mask is written in full after the % while its sign
// and integer digits take at most four characters more than the mask's integer positions: with
// "###" that is seven, so 9999999 is in full, 10000000 takes an exponent, and a minus sign uses up
// one of the seven.
const Case kReference[] = {
    // "###.##": the residuals.
    {"###.##", 0.125f, "  0.13", "exact half at the last place rounds up"},
    {"###.##", 2.125f, "  2.13", "exact half after an even digit still rounds up, not to even"},
    {"###.##", -2.125f, " -2.13", "half rounds away from zero"},
    {"###.##", 1.005f, "  1.00", "held as 1.00499999523: rounds down"},
    {"###.##", 2.675f, "  2.67", "held as 2.67499995232: rounds down"},
    {"###.##", 0.045f, "  0.05", "held as 0.0450000017881: rounds up"},
    {"###.##", 0.005f, "  0.00", "held as 0.00499999988824: rounds to zero"},
    {"###.##", bits(0x3ba3d70bu), "  0.01", "0.00500000035390, next above 0.005: rounds up"},
    {"###.##", -0.005f, " -0.00", "negative, rounds to zero, keeps its sign"},
    {"###.##", -0.015f, " -0.01", "held as -0.0149999996647: rounds down in magnitude"},
    {"###.##", 99.995f, "100.00", "held as 99.9950027466: carry gains a digit, still fits"},
    {"###.##", -99.995f, "%-100.00", "same carry with a sign: one too wide"},
    {"###.##", bits(0xc2c7fd70u), "-99.99", "-99.9949951172: widest negative that fits"},
    {"###.##", 999.995f, "999.99", "held as 999.994995117: widest that fits"},
    {"###.##", bits(0x4479ffafu), "%1000.00", "999.995056152: smallest that takes the % form"},
    {"###.##", 200000.0f, "%200000.00", "integer positions beyond the digits show 0"},
    {"###.##", 9999999.0f, "%9999999.00", "widest written in full after the %"},
    {"###.##", 10000000.0f, "% 10.00E+06", "smallest in the % exponent form"},
    {"###.##", -999999.9375f, "%-999999.94", "widest negative in full; .9375 rounds up to .94"},
    {"###.##", -1000000.0f, "%-10.00E+05", "smallest negative in the % exponent form"},
    {"###.##", kMax, "% 34.03E+37", "largest single: 3402|8... rounds up to 3403"},
    {"###.##", -kMinSubnormal, " -0.00", "smallest negative subnormal shows a signed zero"},
    {"###.##", -0.0f, "  0.00", "negative zero has no sign"},

    // "##.####": beta.
    {"##.####", 0.03125f, " 0.0313", "exact half at the last place rounds up"},
    {"##.####", 0.00015f, " 0.0002", "held as 0.000150000007125: rounds up"},
    {"##.####", 0.00035f, " 0.0003", "held as 0.000349999987520: rounds down"},
    {"##.####", 0.00045f, " 0.0004", "held as 0.000449999992270: rounds down"},
    {"##.####", bits(0x3851b718u), " 0.0001", "0.0000500000024, next above 0.00005: to one unit"},
    {"##.####", 0.000049f, " 0.0000", "first digit 4 one place beyond the last: zero"},
    {"##.####", 0.99995f, " 0.9999", "held as 0.999949991703: rounds down"},
    {"##.####", bits(0x411fffcbu), " 9.9999", "9.99994945526: widest with one integer digit"},
    {"##.####", bits(0x411fffccu), "10.0000", "9.99995040894: carry gains an integer digit"},
    {"##.####", bits(0x42c7fff9u), "99.9999", "99.9999465942: widest that fits"},
    {"##.####", bits(0x42c7fffau), "%100.0000", "99.9999542236: carry makes it one too wide"},
    {"##.####", bits(0xc11fffcbu), "-9.9999", "-9.99994945526: widest negative that fits"},
    {"##.####", bits(0xc11fffccu), "%-10.0000", "-9.99995040894: carry, sign: one too wide"},
    {"##.####", 999999.9375f, "%999999.9375", "widest written in full"},
    {"##.####", 1000000.0f, "% 1.0000E+06", "smallest in the % exponent form"},
    {"##.####", -99999.9921875f, "%-99999.9922", "widest negative in full"},
    {"##.####", -100000.0f, "%-1.0000E+05", "smallest negative in the % exponent form"},
    {"##.####", 1234550.0f, "% 1.2346E+06", "exact half at the last place of the % exponent form"},
    {"##.####", kMax, "% 3.4028E+38", "largest single"},
    {"##.####", kMinNormal, " 0.0000", "smallest normal single"},
    {"##.####", -0.0f, " 0.0000", "negative zero has no sign"},

    // "###.####": the pipe diameter.
    {"###.####", 1.00005f, "  1.0000", "held as 1.00004994869: rounds down"},
    {"###.####", bits(0x3f8001a4u), "  1.0001", "1.00005006790, next above: rounds up"},
    {"###.####", 0.03125f, "  0.0313", "exact half at the last place rounds up"},
    {"###.####", bits(0x4479ffffu), "999.9999", "999.999938965, largest below 1000: fits"},
    {"###.####", 1000.0f, "%1000.0000", "smallest that takes the % form"},
    {"###.####", bits(0xc2c7fff9u), "-99.9999", "-99.9999465942: widest negative that fits"},
    {"###.####", bits(0xc2c7fffau), "%-100.0000", "-99.9999542236: carry, sign: one too wide"},
    {"###.####", 9999999.0f, "%9999999.0000", "widest written in full"},
    {"###.####", 10000000.0f, "% 10.0000E+06", "smallest in the % exponent form"},
    {"###.####", -999999.9375f, "%-999999.9375", "widest negative in full"},
    {"###.####", -1000000.0f, "%-10.0000E+05", "smallest negative in the % exponent form"},
    {"###.####", kMax, "% 34.0282E+37", "largest single"},
    {"###.####", -0.0f, "  0.0000", "negative zero has no sign"},

    // "##.#####": the discharge coefficients.
    {"##.#####", 0.015625f, " 0.01563", "exact half at the last place rounds up"},
    {"##.#####", 0.999995f, " 0.99999", "held as 0.999994993210: rounds down"},
    {"##.#####", bits(0x3f7fffadu), " 1.00000", "0.999995052814, next above: carries to 1"},
    {"##.#####", 0.000005f, " 0.00000", "held as 0.00000499999987: first digit 4, zero"},
    {"##.#####", 0.0000051f, " 0.00001", "first digit 5 one place beyond the last: one unit"},
    {"##.#####", bits(0x42c7ffffu), "99.99999", "99.9999923706, largest below 100: fits"},
    {"##.#####", 100.0f, "%100.00000", "smallest that takes the % form"},
    {"##.#####", bits(0xc11ffffau), "-9.99999", "-9.99999427795: widest negative that fits"},
    {"##.#####", bits(0xc11ffffbu), "%-10.00000", "-9.99999523163: carry, sign: one too wide"},
    {"##.#####", 999999.9375f, "%999999.93750", "widest in full; places beyond the digits show 0"},
    {"##.#####", 1000000.0f, "% 1.00000E+06", "smallest in the % exponent form"},
    {"##.#####", -99999.9921875f, "%-99999.99219", "widest negative in full; ..21875 rounds up"},
    {"##.#####", -100000.0f, "%-1.00000E+05", "smallest negative in the % exponent form"},
    {"##.#####", -kMinSubnormal, "-0.00000", "smallest negative subnormal shows a signed zero"},
    {"##.#####", -0.0f, " 0.00000", "negative zero has no sign"},

    // "##.##^^^^": the Reynolds number.
    {"##.##^^^^", 100500.0f, " 1.01E+05", "exact half at the last place rounds up"},
    {"##.##^^^^", -100500.0f, "-1.01E+05", "half rounds away from zero"},
    {"##.##^^^^", 12345.0f, " 1.23E+04", "digit 4 after the last: down"},
    {"##.##^^^^", 12355.0f, " 1.24E+04", "exact half after an odd digit: up"},
    {"##.##^^^^", 99949.0f, " 9.99E+04", "largest below the carry"},
    {"##.##^^^^", 99950.0f, " 1.00E+05", "carry into the exponent"},
    {"##.##^^^^", 9.995f, " 9.99E+00", "held as 9.99499988556: rounds down"},
    {"##.##^^^^", 9.996f, " 1.00E+01", "carry into the exponent from +00"},
    {"##.##^^^^", 0.00001f, " 1.00E-05", "held as 0.00000999999975: carry, negative exponent"},
    {"##.##^^^^", 1.0f, " 1.00E+00", "exponent zero is +00"},
    {"##.##^^^^", 1.125f, " 1.13E+00", "exact half"},
    {"##.##^^^^", bits(0x2f800000u), " 2.33E-10", "2^-32 = 2.3283064365e-10"},
    {"##.##^^^^", kMax, " 3.40E+38", "largest single: two exponent digits suffice"},
    {"##.##^^^^", -kMax, "-3.40E+38", "most negative single"},
    {"##.##^^^^", kMinNormal, " 1.18E-38", "smallest normal: 1.17549435 rounds up"},
    {"##.##^^^^", kMinSubnormal, " 1.40E-45", "smallest subnormal: 1.40129846e-45"},
    {"##.##^^^^", -0.0f, " 0.00E+00", "negative zero has no sign"},

    // Longer masks show the stage of 16 significant digits itself.
    {"#.################", 0.3f, "0.3000000119209290",
     "0.300000011920928955...: digit 17 is 5, digit 16 goes up, and places beyond show 0"},
    {"#.################", bits(0x3dccccd6u), "0.1000000685453415",
     "0.10000006854534149169...: digit 17 (9) raises digit 16"},
    {"#.###############", bits(0x3dccccd6u), "0.100000068545342",
     "rounded twice: the 16-digit form ends in 5, so digit 15 goes up (once from the exact "
     "value it would stay 1)"},
    {"#.####################", 0.1f, "0.10000000149011610000",
     "0.100000001490116119...: digits beyond the 16th are not shown, only 0"},
    {"##.################^^^^", bits(0x34000000u), " 1.1920928955078130E-07",
     "2^-23 = 1.1920928955078125e-07 has 17 digits: the tie at digit 17 rounds up"},
    {"##.################^^^^", kMax, " 3.4028234663852890E+38",
     "3.40282346638528859...e38: digit 17 is 5, digit 16 goes up"},
    {"########################################.##", kMax,
     " 340282346638528900000000000000000000000.00",
     "integer positions beyond the 16 digits show 0"},
};

// One test walks the whole table, so a new row needs no other change to be run.
TEST(FormatFieldReference, Table) {
  for (const auto& c : kReference) {
    // Every row fails at the same source line, so this trace is what tells them apart; it lasts
    // until the end of the iteration. The reason is made a std::string first because two character
    // pointers cannot be joined with +.
    SCOPED_TRACE(std::string(c.why) + ": mask " + c.mask);
    // EXPECT rather than ASSERT lets the rows after a failure still run. The texts are compared by
    // content as long as format_field returns a string object; with two character pointers
    // EXPECT_EQ would compare addresses.
    EXPECT_EQ(format_field(c.mask, c.value), c.text);
  }
}

}  // namespace

}  // namespace korvin
