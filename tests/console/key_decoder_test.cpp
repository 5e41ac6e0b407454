// The key decoder on byte strings and named-key codes, as a terminal library
// would hand them over: Esc alone and as Alt, unknown sequences swallowed
// whole, UTF-8 characters into code page 437, resizes on the way.

#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "tests/support/scripted_key_input.h"

namespace korvin {

// Feeds scripted bytes, named keys, pauses and resizes to the decoder and compares the keys and
// the resize count that come out. Bytes and named keys arrive as separate events, and kNamed turns
// the named codes into program keys. Much of the table turns on Esc, whose meaning depends on what
// follows it before a pause. PrintTo sits in the namespace of Key, outside the unnamed one, so
// that gtest finds it by argument-dependent lookup and prints failed keys readably.
void PrintTo(const Key& key, std::ostream* os) {
  *os << "{code " << static_cast<int>(key.code) << ", ch " << static_cast<int>(key.ch) << ", mods "
      << static_cast<int>(key.mods) << "}";
}

namespace {

constexpr std::uint32_t kLeftCode = 1000;
constexpr std::uint32_t kEnterCode = 1001;
constexpr std::uint32_t kF5Code = 1002;
// Has no entry in kNamed, so the decoder must answer it with kOther.
constexpr std::uint32_t kUnknownCode = 1999;

// Enter maps to a character key and Left does not. That decides what a preceding Esc does: Enter
// becomes an Alt key with character 13, Left keeps its code and gains kModAlt.
const NamedKeys kNamed = {
    {kLeftCode, Key{KeyCode::Left}},
    {kEnterCode, char_key(13)},
    {kF5Code, Key{KeyCode::Function, 5, 0}},
};

// Alt is carried by the code here and mods stays 0, unlike a named key with Alt, so the two forms
// do not compare equal.
Key alt(std::uint8_t ch) { return Key{KeyCode::Alt, ch, 0}; }
const Key kEsc = char_key(27);
const Key kOther{KeyCode::Other};

TEST(KeyDecoder, ByteStringsAndNamedKeysBecomeProgramKeys) {
  struct Case {
    // A function rather than a string, because pauses, resizes and named keys cannot be written as
    // bytes.
    std::function<void(ScriptedKeyInput&)> input;
    std::vector<Key> keys;
    int resizes;
    const char* why;
  };
  const auto bytes = [](const char* b) { return [b](ScriptedKeyInput& in) { in.bytes(b); }; };
  // The bytes C3 A9 make U+00E9, which is code 0x82. E2 98 BA make U+263A, whose code is 1; passed
  // on, it would be taken for Ctrl-A, so no key comes out.
  const Case cases[] = {
      {bytes("a"), {char_key('a')}, 0, "a plain character"},
      {bytes("\r\x01\t"), {char_key(13), char_key(1), char_key(9)}, 0, "control codes as they are"},
      {bytes("\x7f"), {char_key(8)}, 0, "DEL from a Backspace key is Backspace"},
      {bytes("\x1b"), {kEsc}, 0, "Esc with nothing after it"},
      {bytes("\x1bx"), {alt('x')}, 0, "Esc before a character is Alt"},
      {bytes("\x1b\x1b"), {kEsc, kEsc}, 0, "Esc Esc is two Escs"},
      {bytes("\x1b\x1bx"), {kEsc, alt('x')}, 0, "the second Esc starts the next key"},
      {bytes("\x1b[1;9X"), {kOther}, 0, "an unknown CSI sequence is swallowed whole"},
      {bytes("\x1b[1;9Xa"), {kOther, char_key('a')}, 0, "and ends at its final byte"},
      {bytes("\x1b[A"), {kOther}, 0, "a cursor key that terminfo does not name"},
      {bytes("\x1bOP"), {kOther}, 0, "Esc O takes exactly one more byte"},
      {bytes("\x1bOPQ"), {kOther, char_key('Q')}, 0, "and no more"},
      {bytes("\x1b["), {alt('[')}, 0, "an introducer with nothing after it is Alt-["},
      {bytes("\x1b[12"), {kOther}, 0, "an unfinished sequence is swallowed as far as it came"},
      {[](ScriptedKeyInput& in) {
         in.bytes("\x1b[12");
         // The pause is what ends the unfinished sequence. Without it "a" would be read as its
         // final byte and swallowed with the rest.
         in.gap();
         in.bytes("a");
       },
       {kOther, char_key('a')},
       0,
       "what comes after a pause is typed again"},
      {[](ScriptedKeyInput& in) {
         in.bytes("\x1b");
         in.gap();
         in.bytes("x");
       },
       {kEsc, char_key('x')},
       0,
       "Esc, a pause, then x: no Alt"},
      {bytes("\xc3\xa9"), {char_key(0x82)}, 0, "UTF-8 e acute is code page 437's 130"},
      {bytes("\xe2\x95\x94"), {char_key(0xC9)}, 0, "a box-drawing corner"},
      {bytes("\x1b\xc3\xa9"), {alt(0x82)}, 0, "Alt with a character above 127"},
      {bytes("\xe2\x82\xac"), {}, 0, "the euro sign is not in code page 437: no key"},
      {bytes("\x1b\xe2\x82\xac"), {kOther}, 0, "nor with Alt"},
      {bytes("\xe2\x98\xba"), {}, 0, "a glyph of the control range would act as a key: none"},
      {[](ScriptedKeyInput& in) { in.named(kLeftCode); }, {Key{KeyCode::Left}}, 0, "a named key"},
      {[](ScriptedKeyInput& in) { in.named(kUnknownCode); }, {kOther}, 0, "an unknown named key"},
      {[](ScriptedKeyInput& in) {
         in.bytes("\x1b");
         in.named(kLeftCode);
       },
       {Key{KeyCode::Left, 0, kModAlt}},
       0,
       "Esc before a named key adds Alt"},
      {[](ScriptedKeyInput& in) {
         in.bytes("\x1b");
         in.named(kEnterCode);
       },
       {alt(13)},
       0,
       "Esc before a named key with a character is Alt with it"},
      {[](ScriptedKeyInput& in) {
         in.bytes("\x1b[");
         // The decoder has to read this event to learn that no sequence follows the bracket, so it
         // must keep it for the next key instead of dropping it.
         in.named(kF5Code);
       },
       {alt('['), Key{KeyCode::Function, 5, 0}},
       0,
       "a named key after Esc [ is not lost"},
      {[](ScriptedKeyInput& in) { in.resize(); }, {}, 1, "a resize gives no key"},
      {[](ScriptedKeyInput& in) {
         in.bytes("\x1b");
         // The resize ends the wait after Esc just as a pause does, so the "x" that follows is a
         // key of its own.
         in.resize();
         in.bytes("x");
       },
       {kEsc, char_key('x')},
       1,
       "Esc then a resize: Esc, and the resize is seen"},
      {[](ScriptedKeyInput& in) {
         in.bytes("\x1b[1");
         in.resize();
       },
       {kOther},
       1,
       "a resize inside a sequence ends it and is seen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ScriptedKeyInput in;
    c.input(in);
    // Reads the script to its end, so a key too many fails the comparison as well as a missing
    // one.
    const DecodedKeys got = decode_all(in, kNamed);
    EXPECT_EQ(got.keys, c.keys);
    EXPECT_EQ(got.resizes, c.resizes);
  }
}

TEST(KeyDecoder, NothingToReadGivesNoKey) {
  ScriptedKeyInput in;
  // A default InputEvent stands for no input, which must give neither a key nor a resize.
  const Decoded d = decode_key(InputEvent{}, in, kNamed);
  EXPECT_FALSE(d.key.has_value());
  EXPECT_FALSE(d.resized);
}

TEST(KeyDecoder, CharacterKeys) {
  struct Case {
    char32_t ch;
    std::optional<Key> key;
    const char* why;
  };
  // Code 0 has to stay a key of its own here, although as a glyph it shows as a blank. Characters
  // above 127 go through the code page, and one whose code lies in the control range gives no key.
  const Case cases[] = {
      {U'0', char_key('0'), "ASCII"},
      {0, char_key(0), "Ctrl-2 is code 0"},
      {127, char_key(8), "DEL"},
      {U'\u00e9', char_key(0x82), "e acute"},
      {U'\u2591', char_key(0xB0), "light shade"},
      {U'\u263a', std::nullopt, "smiling face: a glyph of code 1"},
      {0x10FFFF, std::nullopt, "the last code point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(character_key(c.ch), c.key);
  }
}

}  // namespace

}  // namespace korvin
