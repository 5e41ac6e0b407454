#pragma once
// Sixteen bytes of text looked at together: bit i of a mask stands for byte
// i. The reader finds line ends, separators, quotes and bytes that are no
// ASCII this way, one compare per kind instead of a search per byte or per
// field. SSE2 is part of every x86-64, so no flag is needed for it; elsewhere
// the same masks come from a plain loop.
//   load_chunk("a,b\n...")  equal_bits(',') -> 0b10, equal_bits('\n') -> 0b1000

#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvin {

inline constexpr std::size_t kChunkBytes = 16;

// The plain loop, kept on every machine: the tests hold the wide path to it.
struct PlainChunk {
  unsigned char bytes[kChunkBytes];

  static PlainChunk load(const char* p) {
    PlainChunk c;
    std::memcpy(c.bytes, p, kChunkBytes);
    return c;
  }
  unsigned equal_bits(char x) const {
    unsigned bits = 0;
    for (std::size_t i = 0; i < kChunkBytes; ++i) {
      bits |= static_cast<unsigned>(bytes[i] == static_cast<unsigned char>(x)) << i;
    }
    return bits;
  }
  // Bytes from 0x80 up: those of UTF-8 sequences longer than one.
  unsigned high_bits() const {
    unsigned bits = 0;
    for (std::size_t i = 0; i < kChunkBytes; ++i) bits |= static_cast<unsigned>(bytes[i] >> 7) << i;
    return bits;
  }
};

#if defined(__SSE2__)
struct WideChunk {
  __m128i bytes;

  static WideChunk load(const char* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
  }
  unsigned equal_bits(char x) const {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(x))));
  }
  unsigned high_bits() const { return static_cast<unsigned>(_mm_movemask_epi8(bytes)); }
};
using Chunk = WideChunk;
#else
using Chunk = PlainChunk;
#endif

// p must have kChunkBytes bytes to read.
inline Chunk load_chunk(const char* p) { return Chunk::load(p); }

// The position of the lowest set bit; bits must not be 0.
inline std::size_t first_bit(unsigned bits) {
  return static_cast<std::size_t>(std::countr_zero(bits));
}

}  // namespace korvin
