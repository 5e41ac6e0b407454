#pragma once
// End-to-end testing of a terminal program: a terminal model (libvterm) that
// renders what the program sends and encodes keys as a real terminal would,
// a program run in a pseudo-terminal with that model on the other side, and
// a pseudo-terminal pair for driving a Terminal inside the test process.
//
//   e2e::Session s({KORVIN_PATH});  // 80 x 25, xterm-256color, C.UTF-8
//   ASSERT_TRUE(s.wait_for_text("ENTER DATA") && s.wait_idle());
//   s.type("b = 0.55");
//   s.press(e2e::Key::Enter);
//   ASSERT_TRUE(s.wait_idle());  // the entry handled, the next one awaited
//   EXPECT_EQ(s.row(12).substr(55, 7), " 0.5500");
//   EXPECT_EQ(s.cell(12, 56).fg, e2e::Color::default_color());
//   s.type("q");
//   s.press(e2e::Key::Enter);
//   EXPECT_EQ(s.wait_exit(), e2e::ExitStatus::exited_with(0));
//   EXPECT_EQ(e2e::mode_differences(s.modes_at_start(), s.modes_now()), "");
//
// The test target passes the program's path, e.g.
// target_compile_definitions(t PRIVATE KORVIN_PATH="$<TARGET_FILE:korvin>").
// Rows and columns are 1-based. Waits give up after `patience` and report
// false (or nullopt); they guard against hangs and measure nothing.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvin {

namespace e2e {

inline constexpr std::chrono::milliseconds kPatience{10000};

// Keys as the terminal encodes them (application cursor and keypad modes
// included, as the program has set them).
enum class Key {
  Enter,
  Tab,
  Backspace,
  Escape,
  Up,
  Down,
  Left,
  Right,
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  Keypad5,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};
inline constexpr unsigned kShift = 1;
inline constexpr unsigned kAlt = 2;
inline constexpr unsigned kCtrl = 4;
Key function_key(int n);  // 1 to 12

struct Color {
  bool is_default = true;  // the terminal's own foreground or background
  int index = -1;          // palette index 0 to 255, or -1 for an RGB colour
  std::uint8_t r = 0, g = 0, b = 0;
  static Color default_color() { return Color{}; }
  static Color palette(int index) { return Color{false, index}; }
  static Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return Color{false, -1, r, g, b};
  }
  friend bool operator==(const Color&, const Color&) = default;
};
std::string describe(const Color& color);
std::ostream& operator<<(std::ostream& out, const Color& color);

struct CellInfo {
  std::string text;  // UTF-8; a blank cell is " "
  Color fg, bg;
  bool bold = false, blink = false, reverse = false, underline = false;
  friend bool operator==(const CellInfo&, const CellInfo&) = default;
};
std::string describe(const CellInfo& cell);
std::ostream& operator<<(std::ostream& out, const CellInfo& cell);

enum class CursorShape { Block, Underline, Bar };
struct CursorInfo {
  int row = 1, col = 1;
  bool visible = true;
  CursorShape shape = CursorShape::Block;
  bool blinking = true;
  friend bool operator==(const CursorInfo&, const CursorInfo&) = default;
};

// The terminal model: feed it a program's output, read its cells.
class VirtualTerminal {
 public:
  explicit VirtualTerminal(int rows = 25, int cols = 80);
  ~VirtualTerminal();
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  void feed(std::string_view bytes);
  void resize(int rows, int cols);
  int rows() const;
  int cols() const;

  // The whole row, blanks included.
  std::string row(int row) const;
  // Every row, each ended by '\n': for failure messages.
  std::string text() const;
  bool contains(std::string_view text) const;
  CellInfo cell(int row, int col) const;
  CursorInfo cursor() const;
  bool alternate_screen() const;
  int bells() const;

  // The bytes the terminal sends for a key, or for text typed with modifiers
  // (Alt-x is Esc x).
  std::string key_bytes(Key key, unsigned mods = 0);
  std::string text_bytes(std::string_view utf8, unsigned mods = 0);
  // Replies the terminal owes the program (to queries it made).
  std::string take_replies();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The cells of two terminals that differ, one line each; empty when equal.
std::string screen_differences(const VirtualTerminal& expected, const VirtualTerminal& actual);

struct ExitStatus {
  bool exited = false;  // exit() or return from main
  int code = 0;
  int signal = 0;  // the signal that killed it, when not exited
  static ExitStatus exited_with(int code) { return ExitStatus{true, code, 0}; }
  static ExitStatus killed_by(int signal) { return ExitStatus{false, 0, signal}; }
  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};
std::string describe(const ExitStatus& status);
std::string describe(const std::optional<ExitStatus>& status);
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

struct Options {
  int rows = 25;
  int cols = 80;
  std::string term = "xterm-256color";
  std::string locale = "C.UTF-8";  // LC_ALL of the program
  bool stdin_is_tty = true;        // false: standard input is /dev/null
  bool stdout_is_tty = true;       // false: standard output is /dev/null
  std::vector<std::string> env;    // more NAME=value entries
};

// A program in a pseudo-terminal, with the terminal model on the other side.
// The destructor kills the program if it still runs.
class Session {
 public:
  explicit Session(std::vector<std::string> argv, Options options = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Input, as the user types it.
  void send(std::string_view bytes);
  void type(std::string_view utf8);
  void press(Key key, unsigned mods = 0);
  void ctrl(char letter);  // Ctrl-A is 1 ... Ctrl-Z 26; also '@' [ \ ] ^ _
  void alt(char c);
  // The bytes `press` would send, for tests that build their own input.
  std::string key_bytes(Key key, unsigned mods = 0) { return terminal_.key_bytes(key, mods); }

  // Reads the program's output until `done` holds for the screen.
  bool wait_until(const std::function<bool(const VirtualTerminal&)>& done,
                  std::chrono::milliseconds patience = kPatience);
  bool wait_for_text(std::string_view text, std::chrono::milliseconds patience = kPatience);
  bool wait_for_row(int row, std::string_view text, std::chrono::milliseconds patience = kPatience);
  // Waits until the program is blocked waiting for input with nothing typed
  // left unread (bytes just sent count as unread until the program has read
  // them), and reads all it sent before: the screen is then complete.
  bool wait_idle(std::chrono::milliseconds patience = kPatience);
  // Reads whatever the program sends for this long.
  void settle(std::chrono::milliseconds quiet);

  const VirtualTerminal& screen() const { return terminal_; }
  std::string row(int row) const { return terminal_.row(row); }
  CellInfo cell(int row, int col) const { return terminal_.cell(row, col); }
  CursorInfo cursor() const { return terminal_.cursor(); }
  // Every byte the program has sent.
  const std::string& output() const { return output_; }

  pid_t pid() const { return pid_; }
  void signal(int sig);
  void resize(int rows, int cols);
  // Waits for the program to end and reads all it sent before.
  std::optional<ExitStatus> wait_exit(std::chrono::milliseconds patience = kPatience);

  // The terminal modes as the program found them, and as they are now.
  termios modes_at_start() const { return modes_at_start_; }
  termios modes_now() const;

 private:
  bool pump(std::chrono::milliseconds timeout);
  bool blocked_for_input() const;
  bool nothing_unread() const;
  void drain_to_sync();
  void accept(std::string_view bytes);

  VirtualTerminal terminal_;
  int master_ = -1;
  int slave_ = -1;  // kept open so the modes can be read after the program ends
  pid_t pid_ = -1;
  std::optional<ExitStatus> status_;
  termios modes_at_start_{};
  std::string output_;
};

// The terminal modes that differ, one line each; empty when the same.
std::string mode_differences(const termios& before, const termios& after);

// A pseudo-terminal pair inside the test process: the slave side is the
// terminal a Terminal implementation writes to and reads from.
class PtyPair {
 public:
  explicit PtyPair(int rows = 25, int cols = 80);
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  int slave() const { return slave_; }
  // Everything written to the slave side so far and not yet taken.
  std::string take_output();
  // Bytes for the slave side to read, as if typed.
  void send(std::string_view bytes);
  void resize(int rows, int cols);

 private:
  int master_ = -1;
  int slave_ = -1;
};

}  // namespace e2e

}  // namespace korvin
