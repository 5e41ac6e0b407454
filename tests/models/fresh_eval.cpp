// Usage: models_fresh_eval TAP R BETA D, the reals as the hexadecimal bit
// patterns of singles. Runs both equation routines once, so that their caches
// hold nothing yet, and prints "cd1990 status1990 cd1985 cd1984 status1985",
// the Cds as bit patterns.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "models/api1985_asme1984.h"
#include "models/api1990.h"

namespace korvin {

namespace {

float single_from_hex(const char* text) {
  return std::bit_cast<float>(static_cast<std::uint32_t>(std::strtoul(text, nullptr, 16)));
}

}  // namespace

}  // namespace korvin

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const auto tap_code = static_cast<std::int16_t>(std::atoi(argv[1]));
  const float reynolds = korvin::single_from_hex(argv[2]);
  const float beta = korvin::single_from_hex(argv[3]);
  const float diameter = korvin::single_from_hex(argv[4]);
  float cd1990, cd1985, cd1984;
  std::int16_t status1990, status1985;
  korvin::compute_api1990(tap_code, reynolds, beta, diameter, cd1990, status1990);
  korvin::compute_api1985_asme1984(tap_code, reynolds, beta, diameter, cd1985, cd1984, status1985);
  std::printf("%08x %d %08x %08x %d\n", std::bit_cast<std::uint32_t>(cd1990), status1990,
              std::bit_cast<std::uint32_t>(cd1985), std::bit_cast<std::uint32_t>(cd1984),
              status1985);
  return 0;
}
