/*
 * Copies a field with its single comma made a point; the returned view points into either field or
 * room, so room must outlive it and not be refilled meanwhile.
 */
#include "table/read/decimal_comma.h"

#include <algorithm>

namespace korvin {

std::string_view with_decimal_point(std::string_view field, DecimalPointRoom& room) {
  const std::size_t comma = field.find(',');
  if (comma == std::string_view::npos || field.size() > DecimalPointRoom::kSize) return field;
  if (field.find(',', comma + 1) != std::string_view::npos) return field;
  if (field.find('.') != std::string_view::npos) return field;
  std::copy(field.begin(), field.end(), room.text);
  room.text[comma] = '.';
  return {room.text, field.size()};
}

}  // namespace korvin
