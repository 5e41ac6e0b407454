// Faults of the terminal around the real korvin: ending signals at a key wait
// and during the error indication, a terminal made too small and large
// again, a paste far longer than a line.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/entry_row.h"
#include "tests/e2e/harness.h"

namespace korvin {

namespace {

using e2e::CellInfo;
using e2e::cells;
using e2e::ExitStatus;
using e2e::kEntryRow;
using e2e::Key;
using e2e::Session;

std::unique_ptr<Session> start_korvin() {
  auto s = std::make_unique<Session>(std::vector<std::string>{KORVIN_PATH});
  EXPECT_TRUE(s->wait_for_text("ENTER DATA") && s->wait_idle()) << s->screen().text();
  return s;
}

// Types the entry and Enter, and waits for the next entry to be awaited.
void enter(Session& s, const std::string& entry) {
  s.type(entry);
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_idle()) << entry << "\n" << s.screen().text();
}

void expect_modes_restored(const Session& s) {
  EXPECT_EQ(e2e::mode_differences(s.modes_at_start(), s.modes_now()), "");
}

TEST(Faults, EndingSignalsRestoreTheTerminal) {
  enum class When {
    KeyWait,     // a line half typed
    ErrorShown,  // just as the first mark is out: the program is mostly still busy
    ErrorHeld,   // a while later, when it mostly sleeps in its pause
  };
  struct Case {
    int sig;  // 0: Ctrl-C typed at the keyboard instead
    When when;
    ExitStatus status;
    const char* field;  // the entry field as the program leaves it, from column 41
    const char* why;
  };
  const Case cases[] = {
      {SIGTERM, When::KeyWait, ExitStatus::killed_by(SIGTERM), " d1.9", "SIGTERM at the key wait"},
      {SIGHUP, When::KeyWait, ExitStatus::killed_by(SIGHUP), " d1.9", "SIGHUP at the key wait"},
      {SIGTERM, When::ErrorShown, ExitStatus::killed_by(SIGTERM), "Error",
       "SIGTERM as Error shows"},
      {SIGHUP, When::ErrorShown, ExitStatus::killed_by(SIGHUP), "Error", "SIGHUP as Error shows"},
      {SIGTERM, When::ErrorHeld, ExitStatus::killed_by(SIGTERM), "Error",
       "SIGTERM while Error shows"},
      {SIGHUP, When::ErrorHeld, ExitStatus::killed_by(SIGHUP), "Error", "SIGHUP while Error shows"},
      // Nobody types a SIGINT (the keyboard's Ctrl-C is a key): from outside
      // during the indication it ends the program at once, as SIGTERM does.
      {SIGINT, When::KeyWait, ExitStatus::exited_with(0), " d1.9*Break*",
       "SIGINT at the key wait is Ctrl-Break"},
      {SIGINT, When::ErrorShown, ExitStatus::killed_by(SIGINT), "Error", "SIGINT as Error shows"},
      {SIGINT, When::ErrorHeld, ExitStatus::killed_by(SIGINT), "Error", "SIGINT while Error shows"},
      // Ctrl-C typed during the indication waits, as every key does, for the
      // line editor, which ends the program with it.
      {0, When::ErrorHeld, ExitStatus::exited_with(0), " *Break*",
       "Ctrl-C typed while Error shows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::unique_ptr<Session> session = start_korvin();
    Session& s = *session;
    enter(s, "b.55");
    if (c.when == When::KeyWait) {
      s.type("d1.9");
      ASSERT_TRUE(s.wait_idle());
    } else {
      s.type("x1");
      s.press(Key::Enter);
      ASSERT_TRUE(s.wait_for_row(kEntryRow, "Error")) << s.screen().text();
      // The indication lasts four seconds: 200 ms into it, it is still on.
      if (c.when == When::ErrorHeld) s.settle(std::chrono::milliseconds(200));
    }
    if (c.sig != 0) {
      s.signal(c.sig);
    } else {
      s.ctrl('c');
    }
    EXPECT_EQ(s.wait_exit(), c.status) << e2e::describe(s.wait_exit());
    if (c.when != When::KeyWait && c.status.signal != 0) {
      EXPECT_EQ(s.screen().bells(), 1) << "ended before the indication's second beep";
    }
    expect_modes_restored(s);
    EXPECT_TRUE(s.cursor().visible);
    EXPECT_EQ(s.cursor().shape, e2e::CursorShape::Block) << "the terminal's own cursor again";
    EXPECT_FALSE(s.screen().alternate_screen());
    EXPECT_EQ(cells(s.screen(), 12, 56, 7), " 0.5500") << "the last screen stays";
    const std::string field = c.field;
    EXPECT_EQ(cells(s.screen(), kEntryRow, 41, static_cast<int>(field.size())), field)
        << s.screen().text();
  }
}

TEST(Faults, TooSmallATerminalShowsANoticeAndLargeAgainTheWholeScreen) {
  std::unique_ptr<Session> session = start_korvin();
  Session& s = *session;
  enter(s, "c");  // colour: every cell then has a blue background to bring back
  enter(s, "b.55");
  std::vector<CellInfo> before;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) before.push_back(s.cell(r, c));
  }

  s.resize(20, 70);
  const std::string notice = "korvin needs a terminal of at least 80 x 25 (this one is 70 x 20)";
  ASSERT_TRUE(s.wait_for_row(1, notice) && s.wait_idle()) << s.screen().text();
  EXPECT_EQ(e2e::trimmed(s.row(1)), notice);
  for (int r = 2; r <= 20; ++r) EXPECT_EQ(s.row(r), std::string(70, ' ')) << "row " << r;
  EXPECT_FALSE(s.cursor().visible);
  s.type("d1.9");  // typed while small: dropped, with one bell for the batch
  ASSERT_TRUE(s.wait_until([](const e2e::VirtualTerminal& t) { return t.bells() == 1; }) &&
              s.wait_idle())
      << "no bell for the dropped keys";

  s.resize(25, 80);
  ASSERT_TRUE(s.wait_for_row(kEntryRow, "ENTER DATA") && s.wait_idle()) << s.screen().text();
  int differing = 0;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const CellInfo& was = before[static_cast<std::size_t>((r - 1) * 80 + c - 1)];
      if (!(s.cell(r, c) == was) && ++differing <= 5) {
        ADD_FAILURE() << "(" << r << "," << c << ") " << e2e::describe(s.cell(r, c)) << ", was "
                      << e2e::describe(was);
      }
    }
  }
  EXPECT_EQ(differing, 0) << s.screen().text();
  EXPECT_EQ(cells(s.screen(), kEntryRow, 41, 6), "      ") << "nothing typed blind";
  EXPECT_TRUE(s.cursor().visible);
  EXPECT_EQ(s.cursor().row, kEntryRow);
  EXPECT_EQ(s.cursor().col, 42);

  // Beta 0.55 from before the resize still takes part.
  s.type("d1.939");
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_idle());
  enter(s, "r2.5e6");
  EXPECT_EQ(cells(s.screen(), 7, 36, 8), " 0.60506") << s.screen().text();
  EXPECT_EQ(cells(s.screen(), 8, 36, 8), " 0.60683");
  EXPECT_EQ(cells(s.screen(), 9, 36, 8), " 0.60461");
  EXPECT_EQ(cells(s.screen(), 14, 55, 8), "  1.9390");
  EXPECT_EQ(s.screen().bells(), 1) << "the one bell for the dropped keys";
}

// The indication reads no keys, yet the notice comes as soon as the terminal
// is too small, keys typed meanwhile are dropped with a bell as at the prompt,
// and the whole screen comes back when it is large again.
TEST(Faults, TooSmallDuringTheErrorIndicationShowsTheNoticeAndDropsTheKeys) {
  std::unique_ptr<Session> session = start_korvin();
  Session& s = *session;
  s.type("x1");
  s.press(Key::Enter);
  ASSERT_TRUE(s.wait_for_row(kEntryRow, "Error")) << s.screen().text();
  s.resize(24, 80);
  const std::string notice = "korvin needs a terminal of at least 80 x 25 (this one is 80 x 24)";
  ASSERT_TRUE(s.wait_for_row(1, notice, std::chrono::milliseconds(1500))) << s.screen().text();
  EXPECT_EQ(s.screen().bells(), 1) << "shown during the indication, before its second beep";
  s.send("b.55\r");  // one write, so that the program reads it as one batch
  ASSERT_TRUE(s.wait_until([](const e2e::VirtualTerminal& t) { return t.bells() == 2; },
                           std::chrono::milliseconds(1500)))
      << "one bell for the keys dropped while the indication runs";
  s.resize(25, 80);
  ASSERT_TRUE(s.wait_until(
      [](const e2e::VirtualTerminal& t) {
        return t.row(2).find("PREDICTED DISCHARGE COEFFICIENTS") != std::string::npos &&
               cells(t, kEntryRow, 41, 25).find("Error") != std::string::npos;
      },
      std::chrono::milliseconds(1500)))
      << s.screen().text();
  EXPECT_EQ(s.screen().bells(), 2) << "redrawn while the indication still runs";
  ASSERT_TRUE(s.wait_until([](const e2e::VirtualTerminal& t) { return t.bells() == 3; }) &&
              s.wait_idle());
  EXPECT_EQ(cells(s.screen(), 12, 56, 7), " 0.3500") << "B typed while too small was not taken";
  EXPECT_EQ(cells(s.screen(), kEntryRow, 41, 6), "      ") << s.screen().text();
  enter(s, "b.55");
  EXPECT_EQ(cells(s.screen(), 12, 56, 7), " 0.5500");
  EXPECT_EQ(s.screen().bells(), 3);
}

// With the notice up, nothing typed may change the state unseen: the keys
// are dropped with one bell per batch; Ctrl-C still ends the program.
TEST(Faults, KeysTypedWhileTooSmallAreDroppedButCtrlCEnds) {
  std::unique_ptr<Session> session = start_korvin();
  Session& s = *session;
  s.resize(24, 80);
  ASSERT_TRUE(s.wait_for_row(1, "korvin needs a terminal") && s.wait_idle()) << s.screen().text();
  s.send("b.5\r");  // one write, so that the program reads it as one batch
  ASSERT_TRUE(s.wait_until([](const e2e::VirtualTerminal& t) { return t.bells() == 1; }) &&
              s.wait_idle())
      << "one bell for the batch";
  s.settle(std::chrono::milliseconds(100));
  EXPECT_EQ(s.screen().bells(), 1);
  s.resize(25, 80);
  ASSERT_TRUE(s.wait_for_row(2, "PREDICTED DISCHARGE COEFFICIENTS") && s.wait_idle())
      << s.screen().text();
  EXPECT_EQ(cells(s.screen(), 12, 56, 7), " 0.3500") << "B typed blind was not taken";
  EXPECT_EQ(cells(s.screen(), kEntryRow, 41, 6), "      ");

  s.resize(24, 80);
  ASSERT_TRUE(s.wait_for_row(1, "korvin needs a terminal") && s.wait_idle());
  s.ctrl('c');
  EXPECT_EQ(s.wait_exit(), ExitStatus::exited_with(0));
  expect_modes_restored(s);
}

// A terminfo entry is small (ncurses caps one at 32 KiB); one that never ends
// must not be read into memory: ~/.terminfo is searched before the system's
// entries, so this one stands in for xterm-256color.
TEST(Faults, AnEndlessTerminfoEntryIsAnUnknownTerminal) {
  char home[] = "/tmp/korvin-home-XXXXXX";
  ASSERT_NE(mkdtemp(home), nullptr);
  const std::string dir = std::string(home) + "/.terminfo";
  const std::string entry = dir + "/x/xterm-256color";
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((dir + "/x").c_str(), 0700), 0);
  ASSERT_EQ(symlink("/dev/zero", entry.c_str()), 0);
  {
    e2e::Options options;
    options.env = {std::string("HOME=") + home};
    Session s({KORVIN_PATH}, options);
    EXPECT_EQ(s.wait_exit(), ExitStatus::exited_with(1)) << e2e::describe(s.wait_exit());
    EXPECT_TRUE(s.screen().contains("korvin: unknown terminal type \"xterm-256color\""))
        << s.screen().text();
    expect_modes_restored(s);
  }
  unlink(entry.c_str());
  rmdir((dir + "/x").c_str());
  rmdir(dir.c_str());
  rmdir(home);
}

TEST(Faults, LongPasteStopsAt255CharactersAndTheProgramGoesOn) {
  std::unique_ptr<Session> session = start_korvin();
  Session& s = *session;
  const std::string paste = "b.55" + std::string(296, '7');
  s.send(paste);  // one write, as a terminal passes on a paste
  ASSERT_TRUE(s.wait_idle()) << s.screen().text();

  // Batches of typed-ahead characters that would pass 255 are refused whole,
  // so how many of the last ones got in depends on how the paste arrived;
  // never fewer than 240, never more than 255.
  const int length = e2e::index_at(s.cursor().row, s.cursor().col);
  EXPECT_GE(length, 240);
  EXPECT_LE(length, 255);
  const int span = static_cast<int>(paste.size());
  EXPECT_EQ(e2e::shown_line(s.screen(), span),
            e2e::line_over_start_screen(paste.substr(0, static_cast<std::size_t>(length)), span))
      << s.screen().text();
  const int refused = span - length;
  const int bells = s.screen().bells();
  EXPECT_GE(bells * 16, refused) << "one bell for each refused batch of at most 16";
  EXPECT_LE(bells, refused);

  s.press(Key::Escape);
  ASSERT_TRUE(s.wait_idle());
  EXPECT_EQ(e2e::shown_line(s.screen(), span),
            e2e::line_over_start_screen(std::string(static_cast<std::size_t>(length), ' '), span))
      << "Esc blanks the whole line\n"
      << s.screen().text();
  EXPECT_EQ(s.cursor().row, kEntryRow);
  EXPECT_EQ(s.cursor().col, e2e::kLineCol);
  enter(s, "b.55");
  EXPECT_EQ(cells(s.screen(), 7, 36, 8), " 0.60701") << s.screen().text();

  s.type("q");
  s.press(Key::Enter);
  EXPECT_EQ(s.wait_exit(), ExitStatus::exited_with(0));
  expect_modes_restored(s);
}

}  // namespace

}  // namespace korvin
