#pragma once
// Turns an entry line into a command code and a number. Pure, apart from Q,
// which ends the program.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::int16_t CMD_NONE = 0;
inline constexpr std::int16_t CMD_EMPTY = 1;
inline constexpr std::int16_t CMD_INVALID = 2;
inline constexpr std::int16_t CMD_COLOR = 3;
inline constexpr std::int16_t CMD_HELP = 4;
inline constexpr std::int16_t CMD_BETA = -1;
inline constexpr std::int16_t CMD_DIAMETER = -2;
inline constexpr std::int16_t CMD_REYNOLDS = -3;
inline constexpr std::int16_t CMD_MEASURED = -4;
// A negative number lowers the code by this much and hands over its magnitude.
inline constexpr std::int16_t CMD_NEGATIVE_OFFSET = 10;

void parse_entry(const std::string& entry_line, float& entered_value, std::int16_t& command_code);

// The parser's own number reading of a text made of "0123456789.-Ee".
double convert_number(std::string_view text);
