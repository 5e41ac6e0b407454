// The masks of sixteen bytes: the wide compare gives what the plain loop
// gives, for every byte value at every place.

#include "table/read/byte_chunk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace korvin {
namespace {

unsigned expected_equal(const std::string& s, char x) {
  unsigned bits = 0;
  for (std::size_t i = 0; i < kChunkBytes; ++i) bits |= (s[i] == x ? 1u : 0u) << i;
  return bits;
}

TEST(ByteChunk, EveryByteValueAtEveryPlace) {
  for (int value = 0; value < 256; ++value) {
    const char x = static_cast<char>(value);
    for (std::size_t at = 0; at < kChunkBytes; ++at) {
      SCOPED_TRACE(testing::Message() << "byte " << value << " at " << at);
      // The others are one byte away from it, so that no near value matches.
      std::string s(kChunkBytes, static_cast<char>(value ^ 1));
      s[at] = x;
      EXPECT_EQ(load_chunk(s.data()).equal_bits(x), 1u << at);
      EXPECT_EQ(PlainChunk::load(s.data()).equal_bits(x), 1u << at);
      const unsigned high = value >= 0x80 ? ~0u & 0xFFFFu : 0u;
      EXPECT_EQ(load_chunk(s.data()).high_bits(), high);
      EXPECT_EQ(PlainChunk::load(s.data()).high_bits(), high);
    }
  }
}

TEST(ByteChunk, WideAndPlainAgreeOnMixedBytes) {
  std::uint32_t state = 12345;
  const auto next_byte = [&] {
    state = state * 1664525u + 1013904223u;
    // Mostly the bytes the reader looks for, so that masks hold many bits.
    const char common[] = {',', '"', '\n', '\r', '\\', '\0', 'a', '\xE9'};
    return (state >> 28) < 12 ? common[(state >> 24) % 8] : static_cast<char>(state >> 16);
  };
  for (int round = 0; round < 2000; ++round) {
    std::string s(kChunkBytes, ' ');
    for (char& c : s) c = next_byte();
    SCOPED_TRACE(testing::Message() << "round " << round);
    const Chunk wide = load_chunk(s.data());
    const PlainChunk plain = PlainChunk::load(s.data());
    for (const char x : {',', '"', '\n', '\r', '\\', '\0'}) {
      EXPECT_EQ(wide.equal_bits(x), expected_equal(s, x));
      EXPECT_EQ(plain.equal_bits(x), expected_equal(s, x));
    }
    EXPECT_EQ(wide.high_bits(), plain.high_bits());
  }
}

TEST(ByteChunk, FirstBit) {
  EXPECT_EQ(first_bit(1u), 0u);
  EXPECT_EQ(first_bit(0b1011000u), 3u);
  EXPECT_EQ(first_bit(0x8000u), 15u);
}

}  // namespace
}  // namespace korvin
