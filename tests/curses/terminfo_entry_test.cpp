// The terminal's compiled terminfo description as read from disk, and the
// same description patched to leave the alternate screen alone.

#include "curses/terminfo_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace korvin {

namespace {

std::string system_xterm() {
  std::string compiled;
  // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
  // void.
  EXPECT_EQ(read_compiled_terminfo("xterm-256color", compiled), TerminfoRead::kRead)
      << "the test needs the xterm-256color description";
  return compiled;
}

TEST(TerminfoEntry, AlternateScreenStringsAreMarkedAbsent) {
  const std::string compiled = system_xterm();
  const auto patched = without_alternate_screen(compiled);
  ASSERT_TRUE(patched);
  // The strings are made absent by overwriting their offsets in place. Removing bytes would shift
  // everything behind them.
  ASSERT_EQ(patched->size(), compiled.size());
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < compiled.size(); ++i) {
    if (compiled[i] != (*patched)[i]) changed.push_back(i);
  }
  ASSERT_EQ(changed.size(), 4u) << "two 16-bit offsets";
  for (const std::size_t at : changed) EXPECT_EQ(static_cast<unsigned char>((*patched)[at]), 0xFF);
  EXPECT_EQ(changed[1], changed[0] + 1);
  // Offsets are two bytes each, so entries 28 and 40 lie 24 bytes apart. changed[0] and changed[2]
  // are the first bytes of the two.
  EXPECT_EQ(changed[2] - changed[0], 2u * (40 - 28)) << "string capabilities 28 and 40";
}

TEST(TerminfoEntry, MalformedBytesAreRejected) {
  EXPECT_FALSE(without_alternate_screen(""));
  // A compiled description starts with a header of 12 bytes, so 11 is one short. The next case is
  // long enough but starts with the wrong magic number.
  EXPECT_FALSE(without_alternate_screen(std::string(11, '\x1a')));
  EXPECT_FALSE(without_alternate_screen(std::string("\x00\x00", 2) + std::string(20, '\x01')));
  std::string truncated = system_xterm();
  // The header is intact, but the section sizes it gives reach past the 40 bytes.
  truncated.resize(40);
  EXPECT_FALSE(without_alternate_screen(truncated));
  // Filled beforehand to show that a failed read empties it.
  std::string compiled = "left over";
  EXPECT_EQ(read_compiled_terminfo("no-such-terminal", compiled), TerminfoRead::kAbsent);
  EXPECT_EQ(compiled, "");
  EXPECT_EQ(read_compiled_terminfo("../x/xterm", compiled), TerminfoRead::kAbsent);
  EXPECT_EQ(terminfo_hex(std::string("\x1e\x02\xff", 3)), "hex:1E02FF");
}

// Entries in a $TERMINFO of the test's own, which is searched first.
class OwnTerminfo : public ::testing::Test {
 protected:
  void SetUp() override {
    // An optional keeps a variable that was unset apart from one set to an empty string.
    if (const char* was = std::getenv("TERMINFO")) saved_ = was;
    // mkdtemp() writes the final name over the X's in dir_ itself, so the paths built afterwards
    // are right. Entries are filed under their first letter, hence the x directory and names that
    // all begin with x.
    ASSERT_NE(mkdtemp(dir_.data()), nullptr);
    ASSERT_EQ(mkdir((dir_ + "/x").c_str(), 0700), 0);
    setenv("TERMINFO", dir_.c_str(), 1);
  }
  void TearDown() override {
    // Entries go first, then x, then the directory, because rmdir() removes only empty ones. For a
    // link, unlink() leaves the target alone.
    for (const std::string& path : made_) unlink(path.c_str());
    rmdir((dir_ + "/x").c_str());
    rmdir(dir_.c_str());
    if (saved_) {
      setenv("TERMINFO", saved_->c_str(), 1);
    } else {
      unsetenv("TERMINFO");
    }
  }
  // x/<name> in the directory: `bytes` in a file, or a link to `target`.
  void make_entry(const std::string& name, const std::string& bytes, const char* target) {
    const std::string path = dir_ + "/x/" + name;
    // Noted before the entry is made, so a failure halfway is still cleaned up.
    made_.push_back(path);
    if (target != nullptr) {
      ASSERT_EQ(symlink(target, path.c_str()), 0);
    } else {
      // The temporary stream is closed at the end of the statement, so the file is complete before
      // it is read.
      std::ofstream(path, std::ios::binary) << bytes;
    }
  }

 private:
  std::string dir_ = "/tmp/korvin-terminfo-XXXXXX";
  std::optional<std::string> saved_;
  std::vector<std::string> made_;
};

TEST_F(OwnTerminfo, NoMoreIsReadThanADescriptionCanHold) {
  struct Case {
    const char* name;
    std::size_t size;    // bytes of the file, when no target
    const char* target;  // a link to this instead
    TerminfoRead read;
    const char* why;
  };
  // The limit itself is still accepted. The link to /dev/zero never reaches an end, so reading
  // must stop by count, and the result must be kTooLarge instead of the system's entry.
  const Case cases[] = {
      {"xterm-small", 12, nullptr, TerminfoRead::kRead, "a small file"},
      {"xterm-full", kMaxTerminfoBytes, nullptr, TerminfoRead::kRead, "as large as one can be"},
      {"xterm-over", kMaxTerminfoBytes + 1, nullptr, TerminfoRead::kTooLarge, "one byte more"},
      {"xterm-256color", 0, "/dev/zero", TerminfoRead::kTooLarge,
       "an endless one before the system's description of the same name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string bytes(c.size, '\0');
    // A pattern that repeats only after 256 bytes shows shifted or missing data, which plain zeros
    // would hide.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    make_entry(c.name, bytes, c.target);
    std::string compiled = "left over";
    EXPECT_EQ(read_compiled_terminfo(c.name, compiled), c.read);
    EXPECT_EQ(compiled, c.read == TerminfoRead::kRead ? bytes : "");
  }
}

}  // namespace

}  // namespace korvin
