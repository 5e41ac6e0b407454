// The terminal's compiled terminfo description as read from disk, and the
// same description patched to leave the alternate screen alone.

#include "curses/terminfo_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvin {

namespace {

TEST(TerminfoEntry, AlternateScreenStringsAreMarkedAbsent) {
  const auto compiled = read_compiled_terminfo("xterm-256color");
  ASSERT_TRUE(compiled) << "the test needs the xterm-256color description";
  const auto patched = without_alternate_screen(*compiled);
  ASSERT_TRUE(patched);
  ASSERT_EQ(patched->size(), compiled->size());
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < compiled->size(); ++i) {
    if ((*compiled)[i] != (*patched)[i]) changed.push_back(i);
  }
  ASSERT_EQ(changed.size(), 4u) << "two 16-bit offsets";
  for (const std::size_t at : changed) EXPECT_EQ(static_cast<unsigned char>((*patched)[at]), 0xFF);
  EXPECT_EQ(changed[1], changed[0] + 1);
  EXPECT_EQ(changed[2] - changed[0], 2u * (40 - 28)) << "string capabilities 28 and 40";
}

TEST(TerminfoEntry, MalformedBytesAreRejected) {
  EXPECT_FALSE(without_alternate_screen(""));
  EXPECT_FALSE(without_alternate_screen(std::string(11, '\x1a')));
  EXPECT_FALSE(without_alternate_screen(std::string("\x00\x00", 2) + std::string(20, '\x01')));
  std::string truncated = *read_compiled_terminfo("xterm-256color");
  truncated.resize(40);
  EXPECT_FALSE(without_alternate_screen(truncated));
  EXPECT_FALSE(read_compiled_terminfo("no-such-terminal"));
  EXPECT_FALSE(read_compiled_terminfo("../x/xterm"));
  EXPECT_EQ(terminfo_hex(std::string("\x1e\x02\xff", 3)), "hex:1E02FF");
}

}  // namespace

}  // namespace korvin
