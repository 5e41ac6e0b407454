#include "table/write/echo_number.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace korvin {
namespace {

// Appended to a string or laid out in a record's buffer (as CSV and TSV rows
// are), a number comes out the same.
TEST(PutEchoedNumber, AsWritten) {
  struct Case {
    std::string written;
    char mark;
    std::string out;
    const char* why;
  };
  const Case cases[] = {
      {"5286375.296", '.', "5286375.296", "more digits than a single holds"},
      {" 0.35 ", '.', "0.35", "blanks dropped"},
      {"0,3438", '.', "0.3438", "a decimal comma made a point"},
      {" 0,3438 ", '.', "0.3438", "blanks dropped, a comma made a point"},
      {"0.3438", ',', "0,3438", "a point made a comma for a comma output"},
      {"+4.0000", '.', "+4.0000", "sign and trailing zeros kept"},
      {"2E+05", '.', "2E+05", "exponent kept"},
      {"2e+05", ',', "2e+05", "no mark at all"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string out;
    put_echoed_number(c.written, c.mark, false, out);
    EXPECT_EQ(out, c.out);
    char buf[64];
    const char* end = put_echoed_number(c.written, c.mark, buf);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(end - buf)), c.out) << "into a buffer";
  }
}

// Copied in words where the text allows (4 to 7 and 8 to 16 characters),
// byte by byte otherwise: every length from 1 to 20, the other mark at every
// place or nowhere, read from storage of exactly that length (so that the
// sanitizer sees any read past it) and written after a byte that must stay.
TEST(PutEchoedNumber, EveryLengthAndPlaceOfTheMark) {
  for (std::size_t n = 1; n <= 20; ++n) {
    for (std::size_t mark_at = 0; mark_at <= n; ++mark_at) {  // n: no mark
      for (const char mark : {'.', ','}) {
        const char other = mark == '.' ? ',' : '.';
        std::vector<char> written(n);
        std::string expected;
        for (std::size_t i = 0; i < n; ++i) {
          written[i] = i == mark_at ? other : static_cast<char>('1' + i % 9);
          expected += i == mark_at ? mark : written[i];
        }
        SCOPED_TRACE(std::string(written.begin(), written.end()) + " mark " + mark);
        char buf[40];
        buf[0] = '#';
        const char* end = put_echoed_number(std::string_view(written.data(), n), mark, buf + 1);
        EXPECT_EQ(std::string(buf + 1, static_cast<std::size_t>(end - buf - 1)), expected);
        EXPECT_EQ(buf[0], '#');
      }
    }
  }
}

// Copied as it is where no other mark can be in it: every length from 0 to
// 20 (words of 4, of 8, and bytes), from storage of exactly that length,
// the bytes before and after the text untouched.
TEST(PutNumberAsIs, EveryLength) {
  for (std::size_t n = 0; n <= 20; ++n) {
    std::vector<char> written(n);
    for (std::size_t i = 0; i < n; ++i) written[i] = static_cast<char>('1' + i % 9);
    const std::string expected(written.begin(), written.end());
    SCOPED_TRACE(expected);
    char buf[40];
    std::memset(buf, '#', sizeof buf);
    const char* end = put_number_as_is(std::string_view(written.data(), n), buf + 1);
    EXPECT_EQ(std::string(buf + 1, static_cast<std::size_t>(end - buf - 1)), expected);
    EXPECT_EQ(buf[0], '#');
    EXPECT_EQ(buf[n + 1], '#');
  }
}

// What the reader takes but JSON does not is written as the same value.
TEST(PutEchoedNumber, JsonNumbers) {
  struct Case {
    std::string written;
    std::string out;
    const char* why;
  };
  const Case cases[] = {
      {"5286375.296", "5286375.296", "digits kept"},
      {"+0.5", "0.5", "no plus"},
      {".5", "0.5", "a digit before the point"},
      {"-.5", "-0.5", "also when negative"},
      {"007", "7", "no leading zeros"},
      {"000.25", "0.25", "one zero left"},
      {"5.", "5", "no bare point"},
      {"1.E5", "1E5", "no bare point before an exponent"},
      {"0,3438", "0.3438", "a decimal comma"},
      {"1e-05", "1e-05", "exponent with a leading zero is JSON"},
      {"-0", "-0", "negative zero"},
      {" 2e5 ", "2e5", "blanks dropped"},
      // 4 to 7 characters, checked in two 4-byte words.
      {"0e10", "0e10", "a lone zero before an exponent is JSON"},
      {"-0.0", "-0.0", "negative zero with a fraction"},
      {"+1.25", "1.25", "no plus, 4-byte words"},
      {".5000", "0.5000", "a digit before the point, 4-byte words"},
      {"-.5000", "-0.5000", "also when negative, 4-byte words"},
      {"0012.5", "12.5", "no leading zeros, 4-byte words"},
      {"1234.", "1234", "no bare point at the end, 4-byte words"},
      {"12.E5", "12E5", "no bare point before an exponent, 4-byte words"},
      {"1,25e3", "1.25e3", "a decimal comma, 4-byte words"},
      {"1.5e-5", "1.5e-5", "a JSON number, 4-byte words"},
      // 8 to 16 characters, checked in two 8-byte words.
      {"12345678", "12345678", "no point at all"},
      {"12345678.9", "12345678.9", "the point found in the last word only"},
      {"123456789.", "123456789", "a bare point found in the last word"},
      {"1234567.E-5", "1234567E-5", "a bare point before an exponent, last word"},
      {"+12345.678", "12345.678", "no plus, 8-byte words"},
      {".12345678", "0.12345678", "a digit before the point, 8-byte words"},
      {"-000123.5", "-123.5", "no leading zeros after a minus, 8-byte words"},
      {"1234567,89", "1234567.89", "a decimal comma, 8-byte words"},
      {"0.000123456789", "0.000123456789", "a zero then the point is JSON"},
      {"-1.5e+300", "-1.5e+300", "a signed exponent is JSON"},
      {"1234.5678901234e-10", "1234.5678901234e-10", "longer than two words"},
      {"12345678901234567.", "12345678901234567", "longer than two words, a bare point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string out;
    put_echoed_number(c.written, '.', true, out);
    EXPECT_EQ(out, c.out);
    // Room for one more byte than written, as the buffer's callers give.
    std::string buf(c.written.size() + 1, '#');
    const char* end = put_echoed_json_number(c.written, buf.data());
    EXPECT_EQ(std::string(buf.data(), static_cast<std::size_t>(end - buf.data())), c.out)
        << "into a buffer";
  }
}

// The quick look at the 4 to 15 characters of most input numbers agrees
// with the general way: true only where the text is a JSON number as it
// stands, false for every other text and length (which the general way
// then writes). Read from storage of exactly the text's length.
TEST(ShortJsonNumber, WhereTheTextIsJsonAlready) {
  struct Case {
    std::string written;
    bool as_is;
    const char* why;
  };
  const Case cases[] = {
      {"0.35", true, "four characters"},
      {"-0.0", true, "negative zero"},
      {"0e10", true, "a lone zero before an exponent"},
      {"1.5E-5", true, "an exponent after a fraction"},
      {"4.00001", true, "seven characters, 4-byte words"},
      {"200000.5", true, "eight characters, 8-byte words"},
      {"-1.5e+300", true, "a signed exponent"},
      {"12345678.9", true, "the point in the second word only"},
      {"0.000123456789", true, "a zero, then the point"},
      {"123456789012345", true, "fifteen characters"},
      {"1e5", false, "three characters: the general way"},
      {"1234567890123456", false, "sixteen characters: the general way"},
      {"+1.25", false, "a plus"},
      {".5000", false, "a point first"},
      {"-.5000", false, "a point after the minus"},
      {"0012.5", false, "leading zeros"},
      {"-012.5", false, "a leading zero after the minus"},
      {"1234.", false, "a point last, 4-byte words"},
      {"12.E5", false, "a point before an exponent, 4-byte words"},
      {"123.e5", false, "a point at the end of the first 4-byte word, before e"},
      {"1,25e3", false, "a decimal comma"},
      {"123456789.", false, "a point last, 8-byte words"},
      {"1234567.E5", false, "a point at the end of the first 8-byte word, before E"},
      {"12345678.e-5", false, "a point before e in the second word"},
      {"12345678901234.", false, "fifteen characters, a point last"},
      {"1234567,89", false, "a decimal comma, 8-byte words"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::vector<char> storage(c.written.begin(), c.written.end());
    EXPECT_EQ(short_json_number(std::string_view(storage.data(), storage.size())), c.as_is);
  }
}

}  // namespace
}  // namespace korvin
