#pragma once
// Whether an input is text that korvin-table reads, decided once from its
// start: UTF-8 (or ASCII), with or without a UTF-8 byte-order mark. UTF-16 and
// UTF-32 (with or without a mark), NUL bytes and bytes that are no UTF-8 are
// refused with one message, before any row is read.
//   "\xEF\xBB\xBF" "beta,..."  -> true, skip 3
//   "\xFF\xFE" "b\0e\0..."     -> false, "the input is UTF-16 text, ..."

#include <cstddef>
#include <string>
#include <string_view>

// How much of the start is looked at; a shorter input is looked at whole.
inline constexpr std::size_t kInputCheckLength = 4096;

// start: the first kInputCheckLength bytes of the input, or all of it (whole).
// On true, skip is the length of a byte-order mark to drop.
bool check_input_start(std::string_view start, bool whole, std::size_t& skip, std::string& error);
