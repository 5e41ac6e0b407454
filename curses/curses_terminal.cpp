#include "curses/curses_terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "console/day_clock.h"
#include "console/key_decoder.h"
#include "curses/terminal_signals.h"
#include "curses/terminfo_entry.h"

// Last: curses.h and term.h define macros over common names (term.h one for
// every capability name).
#include <curses.h>
#include <term.h>

#include "curses/curses_cells.h"
#include "curses/curses_keys.h"
#include "curses/terminal_caps.h"

namespace korvin {

namespace {

constexpr int kRows = Screen::kRows;
constexpr int kCols = Screen::kCols;
// Esc is an editing key: ncurses waits this long for the rest of a sequence.
constexpr int kEscDelayMs = 25;

constexpr const char* kNotInteractive = "korvin: needs an interactive terminal";

std::string size_text(int cols, int rows) {
  return std::to_string(cols) + " x " + std::to_string(rows);
}

std::string too_small_message(int cols, int rows) {
  return "korvin: needs a terminal of at least " + size_text(kCols, kRows) + ", this one is " +
         size_text(cols, rows);
}

std::string resize_notice(int cols, int rows) {
  return "korvin needs a terminal of at least " + size_text(kCols, kRows) + " (this one is " +
         size_text(cols, rows) + ")";
}

CursesTerminal* g_instance = nullptr;

void restore_at_exit() {
  if (g_instance != nullptr) g_instance->restore();
}

}  // namespace

struct CursesTerminal::State {
  int in_fd = -1;
  int out_fd = -1;
  // The terminal's compiled description as read at open, until ncurses starts.
  std::string compiled;
  FILE* out_file = nullptr;
  FILE* in_file = nullptr;
  SCREEN* screen = nullptr;
  // Keys are read from a pad: reading from it never refreshes the screen.
  WINDOW* input = nullptr;
  bool open = false;
  CursesCells cells;
  NamedKeys keys;
  CursesInput reader;
  std::deque<Key> pending;
  const char* cup = nullptr;
  const char* set_shape = nullptr;    // Ss (DECSCUSR)
  const char* reset_shape = nullptr;  // Se
  bool shape_changed = false;
  // The shape last sent by Ss: hiding and showing the cursor keep it, so it
  // is sent again only when it changes.
  CursorShape sent_shape = CursorShape::Hidden;
  CursorShape wanted = CursorShape::Hidden;
  CursorShape shown = CursorShape::Hidden;
  // Read when the terminal is taken over; only moves forward from there.
  DayClock day_clock{local_time_of_day_ns(), monotonic_ns()};
  Screen last;
  bool presented = false;
  bool too_small = false;
  // Keys dropped while too small since the last bell.
  bool dropped = false;

  bool start(const char* term, std::string& error);
  void stop();
  SCREEN* new_screen(const char* term);
  void update_reset_bytes();
  std::string final_placement() const;

  void draw(const Screen& screen);
  void update();
  void apply_cursor();
  void write_cap(const char* cap) const { write_all(out_fd, expand(cap)); }
  void handle_resize();
  void follow_size();

  [[noreturn]] void end_by_signal(int sig, CursesTerminal& owner);
  std::optional<Key> decode(InputEvent first);
  std::optional<Key> take(InputEvent first);
  void drop_waiting_keys();
  void bell_for_dropped();
};

CursesTerminal::CursesTerminal() : state_(std::make_unique<State>()) {}

CursesTerminal::~CursesTerminal() { restore(); }

std::unique_ptr<CursesTerminal> CursesTerminal::open(std::string& error) {
  return open(STDIN_FILENO, STDOUT_FILENO, error);
}

std::unique_ptr<CursesTerminal> CursesTerminal::open(int input_fd, int output_fd,
                                                     std::string& error) {
  if (!isatty(input_fd) || !isatty(output_fd)) {
    error = kNotInteractive;
    return nullptr;
  }
  if (g_instance != nullptr) {
    error = "korvin: the terminal is already in use";
    return nullptr;
  }
  std::setlocale(LC_ALL, "");
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    error = "korvin: TERM is not set, so the terminal type is unknown";
    return nullptr;
  }
  winsize size{};
  if (ioctl(output_fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row < kRows || size.ws_col < kCols)) {
    error = too_small_message(size.ws_col, size.ws_row);
    return nullptr;
  }
  if (auto problem = check_terminal_type(term, output_fd)) {
    error = *problem;
    return nullptr;
  }
  // ncurses passes over a file too large to be a description and takes the
  // next one it finds; the patched copy would be read from the first.
  std::string compiled;
  if (read_compiled_terminfo(term, compiled) == TerminfoRead::kTooLarge) {
    error = unknown_terminal_message(term);
    return nullptr;
  }
  auto terminal = std::unique_ptr<CursesTerminal>(new CursesTerminal());
  terminal->state_->in_fd = input_fd;
  terminal->state_->out_fd = output_fd;
  terminal->state_->compiled = std::move(compiled);
  if (!terminal->state_->start(term, error)) return nullptr;
  g_instance = terminal.get();
  static const bool registered = std::atexit(restore_at_exit) == 0;
  (void)registered;
  return terminal;
}

SCREEN* CursesTerminal::State::new_screen(const char* term) {
  // ncurses emits the alternate-screen switch while it starts; a description
  // of the same terminal without it keeps the program on the normal screen.
  const char* own = std::getenv("TERMINFO");
  const std::optional<std::string> saved = own ? std::optional<std::string>(own) : std::nullopt;
  const std::optional<std::string> patched = without_alternate_screen(std::move(compiled));
  compiled.clear();
  SCREEN* made = nullptr;
  if (patched) {
    setenv("TERMINFO", terminfo_hex(*patched).c_str(), 1);
    made = newterm(term, out_file, in_file);
    if (saved) {
      setenv("TERMINFO", saved->c_str(), 1);
    } else {
      unsetenv("TERMINFO");
    }
  }
  if (made == nullptr) made = newterm(term, out_file, in_file);
  return made;
}

bool CursesTerminal::State::start(const char* term, std::string& error) {
  // Before newterm, so that ncurses leaves these signals to us.
  if (!signals_start(out_fd, error)) return false;

  out_file = fdopen(dup(out_fd), "w");
  in_file = fdopen(dup(in_fd), "r");
  use_extended_names(TRUE);
  screen = (out_file && in_file) ? new_screen(term) : nullptr;
  if (screen == nullptr) {
    stop();
    error = std::string("korvin: cannot start the terminal \"") + term + "\"";
    return false;
  }
  open = true;
  signals_set_active(true);
  if (LINES < kRows || COLS < kCols) {
    error = too_small_message(COLS, LINES);
    stop();
    return false;
  }
  set_escdelay(kEscDelayMs);
  raw();  // Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z and Ctrl-\ arrive as characters
  noecho();
  nonl();  // Enter arrives as 13, Ctrl-J as 10
  input = newpad(1, 1);
  keypad(input, TRUE);
  int colors = 0;
  int pair_limit = 0;
  if (has_colors()) {
    start_color();
    use_default_colors();
    colors = COLORS;
    pair_limit = COLOR_PAIRS;
  }
  curs_set(0);
  leaveok(stdscr, FALSE);
  cup = tigetstr("cup");
  set_shape = valid_cap(tigetstr("Ss")) ? tigetstr("Ss") : nullptr;
  reset_shape = valid_cap(tigetstr("Se")) ? tigetstr("Se") : nullptr;
  cells.start(colors, pair_limit);
  keys = curses_named_keys();
  reader.window = input;
  update_reset_bytes();
  return true;
}

void CursesTerminal::State::stop() {
  if (open) {
    if (shape_changed) {
      write_cap(reset_shape != nullptr ? reset_shape : tiparm(set_shape, 0));
      shape_changed = false;
      sent_shape = CursorShape::Hidden;
    }
    if (input != nullptr) delwin(input);
    input = nullptr;
    reader = CursesInput{};
    endwin();
    // endwin leaves the cursor on the terminal's bottom row.
    write_all(out_fd, final_placement());
    open = false;
  }
  signals_set_active(false);
  if (screen != nullptr) delscreen(screen);
  screen = nullptr;
  if (out_file != nullptr) std::fclose(out_file);
  if (in_file != nullptr) std::fclose(in_file);
  out_file = in_file = nullptr;
  signals_stop();
}

// Where the shell should go on: the start of the cursor's row when nothing
// stands before the cursor on it, else the start of the next row.
std::string CursesTerminal::State::final_placement() const {
  if (too_small || !valid_cap(cup)) return "\r\n";
  const int row = presented ? last.cursor_row() : 1;
  const int col = presented ? last.cursor_col() : 1;
  std::string tail = expand(tiparm(cup, row - 1, 0));
  if (col != 1) tail += "\r\n";
  return tail;
}

void CursesTerminal::State::update_reset_bytes() {
  std::string bytes = expand(tigetstr("rmacs"));
  bytes += expand(tigetstr("sgr0"));
  bytes += expand(tigetstr("cnorm"));
  if (set_shape != nullptr) {
    bytes += expand(reset_shape != nullptr ? reset_shape : tiparm(set_shape, 0));
  }
  bytes += expand(tigetstr("rmkx"));
  bytes += final_placement();
  signals_set_reset_bytes(bytes);
}

void CursesTerminal::State::draw(const Screen& s) {
  const bool colour = s.color_enabled();
  std::array<cchar_t, kCols> row{};
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c)
      row[static_cast<std::size_t>(c - 1)] = cells.cell(s.cell(r, c), colour);
    mvwadd_wchnstr(stdscr, r - 1, 0, row.data(), kCols);
  }
  wmove(stdscr, s.cursor_row() - 1, std::min(s.cursor_col(), kCols) - 1);
}

void CursesTerminal::State::update() {
  wnoutrefresh(stdscr);
  doupdate();
  apply_cursor();
}

void CursesTerminal::State::apply_cursor() {
  const CursorShape target = too_small ? CursorShape::Hidden : wanted;
  if (target == shown) return;
  if (target == CursorShape::Hidden) {
    curs_set(0);
  } else if (set_shape != nullptr) {
    // DECSCUSR: 1 a blinking block, 3 a blinking underline, like the PC's.
    if (target != sent_shape) {
      write_cap(tiparm(set_shape, target == CursorShape::Block ? 1 : 3));
      sent_shape = target;
      shape_changed = true;
    }
    curs_set(1);
  } else {
    curs_set(target == CursorShape::Block ? 2 : 1);
  }
  shown = target;
}

void CursesTerminal::State::handle_resize() {
  update_reset_bytes();
  too_small = LINES < kRows || COLS < kCols;
  werase(stdscr);
  if (too_small) {
    const std::string notice = resize_notice(COLS, LINES);
    mvwaddnstr(stdscr, 0, 0, notice.c_str(), COLS);
    wmove(stdscr, 0, 0);
  } else {
    clearok(curscr, TRUE);
    if (presented) draw(last);
  }
  update();
}

std::optional<Key> CursesTerminal::State::decode(InputEvent first) {
  const Decoded decoded = decode_key(first, reader, keys);
  if (decoded.resized) handle_resize();
  return decoded.key;
}

namespace {
bool ends_program(const Key& key) { return key.code == KeyCode::CtrlBreak || key == char_key(3); }
}  // namespace

// While the screen is too small to be seen, nothing typed may act unseen:
// every key but Ctrl-C and Ctrl-Break is dropped.
std::optional<Key> CursesTerminal::State::take(InputEvent first) {
  std::optional<Key> key = decode(first);
  if (key && too_small && !ends_program(*key)) {
    dropped = true;
    key.reset();
  }
  return key;
}

// Reads every key waiting, while too small: Ctrl-C and Ctrl-Break are kept
// for the next key read, the rest dropped with one bell.
void CursesTerminal::State::drop_waiting_keys() {
  for (InputEvent event; (event = reader.next()).kind != InputEvent::Kind::None;) {
    if (auto key = take(event)) pending.push_back(*key);
  }
  bell_for_dropped();
}

// One bell for each batch of dropped keys, once nothing more is waiting.
void CursesTerminal::State::bell_for_dropped() {
  if (!dropped) return;
  dropped = false;
  ::beep();
}

// The pause reads no keys, so a resize is not seen as KEY_RESIZE there: the
// size is asked for directly, and the screen follows it as at the prompt.
void CursesTerminal::State::follow_size() {
  winsize size{};
  if (ioctl(out_fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
  if (size.ws_row == LINES && size.ws_col == COLS) return;
  resize_term(size.ws_row, size.ws_col);
  handle_resize();
}

void CursesTerminal::State::end_by_signal(int sig, CursesTerminal& owner) {
  owner.restore();
  signal(sig, SIG_DFL);
  raise(sig);
  std::_Exit(128 + sig);
}

void CursesTerminal::present(const Screen& screen) {
  State& s = *state_;
  if (!s.open) return;
  s.last = screen;
  s.presented = true;
  if (s.too_small) return;
  s.draw(screen);
  s.update();
  s.update_reset_bytes();
}

void CursesTerminal::repaint() {
  State& s = *state_;
  if (!s.open || !s.presented || s.too_small) return;
  clearok(curscr, TRUE);
  s.draw(s.last);
  s.update();
}

Key CursesTerminal::read_key() {
  State& s = *state_;
  bool hung_up = false;
  for (;;) {
    if (const int sig = terminate_pending()) s.end_by_signal(sig, *this);
    if (take_interrupt()) {
      s.pending.clear();
      return Key{KeyCode::CtrlBreak};
    }
    if (!s.pending.empty()) {
      const Key key = s.pending.front();
      s.pending.pop_front();
      return key;
    }
    if (!s.open) return Key{KeyCode::CtrlBreak};
    s.apply_cursor();
    const InputEvent event = s.reader.next();
    if (event.kind == InputEvent::Kind::None) {
      s.bell_for_dropped();
      // The terminal has gone: nobody is left to type, so end as a hangup does.
      if (hung_up) s.end_by_signal(SIGHUP, *this);
      const int events = wait_for_input(s.in_fd, -1, true);
      hung_up = (events & (POLLHUP | POLLERR | POLLNVAL)) != 0;
      continue;
    }
    hung_up = false;
    if (auto key = s.take(event)) return *key;
  }
}

bool CursesTerminal::key_waiting() {
  State& s = *state_;
  if (!s.pending.empty() || interrupt_pending() || terminate_pending()) return true;
  if (!s.open) return false;
  for (;;) {
    const InputEvent event = s.reader.next();
    if (event.kind == InputEvent::Kind::None) {
      s.bell_for_dropped();
      return false;
    }
    if (auto key = s.take(event)) {
      s.pending.push_back(*key);
      return true;
    }
  }
}

void CursesTerminal::beep() {
  if (state_->open) ::beep();
}

ClockReading CursesTerminal::clock() { return state_->day_clock.at(monotonic_ns()); }

void CursesTerminal::set_cursor(CursorShape shape) {
  State& s = *state_;
  s.wanted = shape;
  // Hidden at once; a visible cursor waits for the screen to be drawn under it.
  if (s.open && shape == CursorShape::Hidden) s.apply_cursor();
}

void CursesTerminal::sleep_ms(int milliseconds) {
  State& s = *state_;
  if (!s.open) {
    timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1'000'000L};
    nanosleep(&pause, nullptr);
    return;
  }
  wait_for_input(s.in_fd, milliseconds, false);
  if (const int sig = terminate_pending()) s.end_by_signal(sig, *this);
  // Ctrl-C typed is a key; an interrupt comes from outside, and a sleep, which
  // reads no keys, ends on it at once as on SIGTERM.
  if (take_interrupt()) s.end_by_signal(SIGINT, *this);
  // Keys are read only after the sleep, when the screen may be seen again:
  // those typed while it cannot be seen are dropped now, as at a key read.
  if (s.too_small) s.drop_waiting_keys();
  s.follow_size();
}

void CursesTerminal::restore() {
  if (g_instance == this) g_instance = nullptr;
  if (!state_->open && state_->screen == nullptr) return;
  state_->stop();
}

}  // namespace korvin
