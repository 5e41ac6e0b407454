#pragma once
// The command codes that parse_entry gives, and the one rule for reading
// them: a number below zero after a letter lowers the letter's code by
// CMD_NEGATIVE_OFFSET and hands over its magnitude, and the program treats
// both codes of a letter alike.
//   is_command(CMD_BETA, CMD_BETA) and is_command(CMD_BETA - 10, CMD_BETA) hold.

#include <cstdint>

namespace korvin {

inline constexpr std::int16_t CMD_NONE = 0;
inline constexpr std::int16_t CMD_EMPTY = 1;
inline constexpr std::int16_t CMD_INVALID = 2;
inline constexpr std::int16_t CMD_COLOR = 3;
inline constexpr std::int16_t CMD_HELP = 4;
inline constexpr std::int16_t CMD_BETA = -1;
inline constexpr std::int16_t CMD_DIAMETER = -2;
inline constexpr std::int16_t CMD_REYNOLDS = -3;
inline constexpr std::int16_t CMD_MEASURED = -4;
inline constexpr std::int16_t CMD_NEGATIVE_OFFSET = 10;

// True when `code` is the letter command `command` (CMD_BETA, CMD_DIAMETER,
// CMD_REYNOLDS or CMD_MEASURED), with a number of either sign.
constexpr bool is_command(std::int16_t code, std::int16_t command) {
  return code == command || code == command - CMD_NEGATIVE_OFFSET;
}

}  // namespace korvin
