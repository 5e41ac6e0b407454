#include "console/curses_terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "console/cp437.h"
#include "console/terminfo_entry.h"

// Last: term.h defines a macro for every capability name.
#include <curses.h>
#include <term.h>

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

bool valid_cap(const char* cap) { return cap != nullptr && cap != reinterpret_cast<char*>(-1); }

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// tputs writes through a function of one character; this one collects them.
std::string* g_tputs_sink = nullptr;
int collect_char(int c) {
  g_tputs_sink->push_back(static_cast<char>(c));
  return c;
}

std::string expand(const char* cap) {
  std::string out;
  if (!valid_cap(cap)) return out;
  g_tputs_sink = &out;
  tputs(cap, 1, collect_char);
  g_tputs_sink = nullptr;
  return out;
}

// What the signal handlers may use: plain data, set before they are installed.
struct SignalState {
  int out_fd = -1;
  termios saved{};
  bool have_saved = false;
  // The bytes that put attributes, cursor and keypad back and move the
  // cursor to a fresh line after the last output: an emergency restore
  // writes them as they are.
  std::array<char, 512> reset{};
  volatile sig_atomic_t reset_len = 0;
  int wake_read = -1;
  int wake_write = -1;
};

SignalState g_signal;
volatile sig_atomic_t g_active = 0;     // a terminal is taken over
volatile sig_atomic_t g_waiting = 0;    // blocked in read_key or sleep_ms
volatile sig_atomic_t g_interrupt = 0;  // SIGINT, to be read as Ctrl-Break
volatile sig_atomic_t g_terminate = 0;  // SIGTERM or SIGHUP, acted on at the wait

constexpr std::array kEndSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
std::array<struct sigaction, NSIG> g_previous{};
std::array<bool, NSIG> g_installed{};
std::terminate_handler g_previous_terminate = nullptr;

void wake_waiter() {
  if (g_signal.wake_write < 0) return;
  const char byte = 1;
  const ssize_t n = ::write(g_signal.wake_write, &byte, 1);
  (void)n;
}

// Async-signal-safe: the terminal modes as they were found, attributes,
// cursor and keypad reset, the cursor on a fresh line after the last output.
void emergency_restore() {
  if (!g_active) return;
  g_active = 0;
  if (g_signal.reset_len > 0) {
    const ssize_t n = ::write(g_signal.out_fd, g_signal.reset.data(),
                              static_cast<std::size_t>(g_signal.reset_len));
    (void)n;
  }
  if (g_signal.have_saved) tcsetattr(g_signal.out_fd, TCSANOW, &g_signal.saved);
}

extern "C" void on_end_signal(int sig) {
  const int saved_errno = errno;
  if (sig == SIGINT) {
    g_interrupt = 1;
    wake_waiter();
  } else if (g_waiting) {
    // Blocked at a wait: the wait restores the terminal properly and ends.
    g_terminate = sig;
    wake_waiter();
  } else {
    emergency_restore();
    sigaction(sig, &g_previous[static_cast<std::size_t>(sig)], nullptr);
    raise(sig);  // delivered with the old action once this handler returns
  }
  errno = saved_errno;
}

extern "C" void on_fatal_signal(int sig, siginfo_t* info, void*) {
  emergency_restore();
  sigaction(sig, &g_previous[static_cast<std::size_t>(sig)], nullptr);
  // A fault repeats by itself when the handler returns; a sent signal does not.
  const bool fault = sig != SIGABRT && sig != SIGQUIT && info != nullptr && info->si_code > 0;
  if (!fault) raise(sig);
}

void on_terminate() {
  emergency_restore();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

void install_handlers() {
  for (const int sig : kEndSignals) {
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    // A signal ignored by whoever started us (nohup, a background job) stays ignored.
    if (now.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = on_end_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked wait must wake
    sigaction(sig, &action, &g_previous[static_cast<std::size_t>(sig)]);
    g_installed[static_cast<std::size_t>(sig)] = true;
  }
  for (const int sig : kFatalSignals) {
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(sig, &action, &g_previous[static_cast<std::size_t>(sig)]);
    g_installed[static_cast<std::size_t>(sig)] = true;
  }
  g_previous_terminate = std::set_terminate(on_terminate);
}

void uninstall_handlers() {
  for (std::size_t sig = 0; sig < g_installed.size(); ++sig) {
    if (!g_installed[sig]) continue;
    sigaction(static_cast<int>(sig), &g_previous[sig], nullptr);
    g_installed[sig] = false;
  }
  std::set_terminate(g_previous_terminate);
  g_previous_terminate = nullptr;
}

// The PC's colour numbers in the ANSI order of terminals.
constexpr std::array<short, 8> kAnsi = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                        COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Line-drawing fallbacks (ncurses' ACS) for a locale that is not UTF-8: the
// double lines of code page 437 become the single ones the terminal has.
struct LineDrawing {
  char acs;                           // the ACS character that ncurses maps to the terminal's own
  std::array<std::uint8_t, 6> codes;  // code page 437; 0 ends the list
};
constexpr LineDrawing kLineDrawing[] = {
    {'x', {179, 186}},                      // vertical
    {'q', {196, 205}},                      // horizontal
    {'l', {218, 201, 213, 214}},            // upper left corner
    {'k', {191, 187, 183, 184}},            // upper right
    {'m', {192, 200, 211, 212}},            // lower left
    {'j', {217, 188, 189, 190}},            // lower right
    {'t', {195, 199, 204, 198}},            // tee pointing right
    {'u', {180, 182, 185, 181}},            // tee pointing left
    {'w', {194, 203, 209, 210}},            // tee pointing down
    {'v', {193, 202, 207, 208}},            // tee pointing up
    {'n', {197, 206, 215, 216}},            // crossing
    {'h', {176}},                           // light shade
    {'a', {177, 178}},                      // medium and dark shade
    {'0', {219, 220, 221, 222, 223, 254}},  // blocks
    {'f', {248}},                           // degree
    {'g', {241}},                           // plus or minus
    {'z', {242}},                           // greater or equal
    {'y', {243}},                           // less or equal
    {'{', {227}},                           // pi
    {'}', {156}},                           // pound sterling
    {'`', {4}},                             // diamond
    {'~', {7, 249, 250}},                   // bullets
    {'-', {24, 30}},                        // up arrows
    {'.', {25, 31}},                        // down arrows
    {'+', {26, 16}},                        // right arrows
    {',', {27, 17}},                        // left arrows
    {'i', {15}},                            // lantern
};

char acs_key(std::uint8_t code) {
  for (const LineDrawing& line : kLineDrawing) {
    for (const std::uint8_t c : line.codes) {
      if (c == code && c != 0) return line.acs;
    }
  }
  return 0;
}

bool representable_in_locale(char32_t ch) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(bytes, static_cast<wchar_t>(ch), &state) != static_cast<std::size_t>(-1);
}

// xterm's modifier parameter n (2 to 8) of a key sequence, as Key modifiers.
std::uint8_t xterm_modifiers(int n) {
  const int bits = n - 1;
  std::uint8_t mods = 0;
  if (bits & 1) mods |= kModShift;
  if (bits & 2) mods |= kModAlt;
  if (bits & 4) mods |= kModCtrl;
  return mods;
}

CursesTerminal* g_instance = nullptr;

void restore_at_exit() {
  if (g_instance != nullptr) g_instance->restore();
}

}  // namespace

struct CursesTerminal::State {
  struct Glyph {
    wchar_t ch = L' ';
    attr_t attrs = A_NORMAL;
  };

  int in_fd = -1;
  int out_fd = -1;
  FILE* out_file = nullptr;
  FILE* in_file = nullptr;
  SCREEN* screen = nullptr;
  // Keys are read from a pad: reading from it never refreshes the screen.
  WINDOW* input = nullptr;
  bool open = false;
  int colors = 0;
  int pair_limit = 0;
  std::array<short, 16 * 8> pairs{};
  short next_pair = 1;
  std::array<Glyph, 256> glyphs{};
  std::unordered_map<int, Key> keys;
  std::deque<Key> pending;
  const char* cup = nullptr;
  const char* set_shape = nullptr;    // Ss (DECSCUSR)
  const char* reset_shape = nullptr;  // Se
  bool shape_changed = false;
  CursorShape wanted = CursorShape::Hidden;
  CursorShape shown = CursorShape::Hidden;
  Screen last;
  bool presented = false;
  bool too_small = false;

  bool start(const char* term, std::string& error);
  void stop();
  SCREEN* new_screen(const char* term);
  void build_glyphs();
  void build_keys();
  void update_reset_bytes();
  std::string final_placement() const;

  void draw(const Screen& screen);
  void update();
  void apply_cursor();
  void write_cap(const char* cap) const { write_all(out_fd, expand(cap)); }
  short pair_for(int fg, int bg);
  cchar_t glyph(const Cell& cell, bool colour);
  void handle_resize();

  int get(wint_t& ch);
  int wait(int timeout_ms, bool with_input);
  [[noreturn]] void end_by_signal(int sig, CursesTerminal& owner);
  std::optional<Key> decode(int rc, wint_t ch);
  std::optional<Key> escape();
  bool swallow_sequence(wint_t introducer);
  Key named(int code) const;
};

namespace {

std::optional<Key> character_key(wint_t ch) {
  if (ch == 127) return char_key(8);  // DEL from a Backspace key
  if (ch < 127) return char_key(static_cast<std::uint8_t>(ch));
  // Only glyphs above 127: a glyph of the control range would act as a key.
  const auto code = unicode_to_cp437(static_cast<char32_t>(ch));
  if (code && *code >= 128) return char_key(*code);
  return std::nullopt;
}

// Problems with the terminal type that make the screen impossible.
std::optional<std::string> check_terminal_type(const char* term, int fd) {
  int status = 0;
  if (setupterm(term, fd, &status) != OK) {
    return std::string("korvin: unknown terminal type \"") + term + "\"";
  }
  const bool addressable = valid_cap(tigetstr("cup"));
  del_curterm(cur_term);
  if (!addressable) {
    return std::string("korvin: the terminal type \"") + term + "\" cannot place the cursor";
  }
  return std::nullopt;
}

}  // namespace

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
  auto terminal = std::unique_ptr<CursesTerminal>(new CursesTerminal());
  terminal->state_->in_fd = input_fd;
  terminal->state_->out_fd = output_fd;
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
  std::optional<std::string> patched;
  if (auto compiled = read_compiled_terminfo(term)) patched = without_alternate_screen(*compiled);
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
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("korvin: cannot set up the terminal: ") + std::strerror(errno);
    return false;
  }
  g_signal.wake_read = wake[0];
  g_signal.wake_write = wake[1];
  g_signal.out_fd = out_fd;
  g_signal.have_saved = tcgetattr(out_fd, &g_signal.saved) == 0;
  g_signal.reset_len = 0;
  g_interrupt = 0;
  g_terminate = 0;
  // Before newterm, so that ncurses leaves these signals to us.
  install_handlers();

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
  g_active = 1;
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
  build_glyphs();
  build_keys();
  update_reset_bytes();
  return true;
}

void CursesTerminal::State::stop() {
  if (open) {
    if (shape_changed) {
      write_cap(reset_shape != nullptr ? reset_shape : tiparm(set_shape, 0));
      shape_changed = false;
    }
    if (input != nullptr) delwin(input);
    input = nullptr;
    endwin();
    // endwin leaves the cursor on the terminal's bottom row.
    write_all(out_fd, final_placement());
    open = false;
  }
  g_active = 0;
  if (screen != nullptr) delscreen(screen);
  screen = nullptr;
  if (out_file != nullptr) std::fclose(out_file);
  if (in_file != nullptr) std::fclose(in_file);
  out_file = in_file = nullptr;
  uninstall_handlers();
  if (g_signal.wake_read >= 0) ::close(g_signal.wake_read);
  if (g_signal.wake_write >= 0) ::close(g_signal.wake_write);
  g_signal.wake_read = g_signal.wake_write = -1;
}

void CursesTerminal::State::build_glyphs() {
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    const char32_t uni = cp437_to_unicode(byte);
    Glyph& g = glyphs[static_cast<std::size_t>(code)];
    g = Glyph{L'?', A_NORMAL};
    if (code >= 32 && code < 127) {
      g.ch = static_cast<wchar_t>(code);
    } else if (utf8) {
      if (wcwidth(static_cast<wchar_t>(uni)) == 1) g.ch = static_cast<wchar_t>(uni);
    } else if (const char key = acs_key(byte); key != 0) {
      const chtype line = NCURSES_ACS(key);
      g.ch = static_cast<wchar_t>(line & A_CHARTEXT);
      g.attrs = line & A_ATTRIBUTES;
    } else if (representable_in_locale(uni) && wcwidth(static_cast<wchar_t>(uni)) == 1) {
      g.ch = static_cast<wchar_t>(uni);
    }
    if (code == 0) g.ch = L' ';
  }
}

void CursesTerminal::State::build_keys() {
  struct Plain {
    int code;
    Key key;
  };
  const Plain plain[] = {
      {KEY_LEFT, {KeyCode::Left}},
      {KEY_RIGHT, {KeyCode::Right}},
      {KEY_UP, {KeyCode::Up}},
      {KEY_DOWN, {KeyCode::Down}},
      {KEY_HOME, {KeyCode::Home}},
      {KEY_END, {KeyCode::End}},
      {KEY_PPAGE, {KeyCode::PageUp}},
      {KEY_NPAGE, {KeyCode::PageDown}},
      {KEY_IC, {KeyCode::Insert}},
      {KEY_DC, {KeyCode::Delete}},
      {KEY_SLEFT, {KeyCode::Left, 0, kModShift}},
      {KEY_SRIGHT, {KeyCode::Right, 0, kModShift}},
      {KEY_SR, {KeyCode::Up, 0, kModShift}},
      {KEY_SF, {KeyCode::Down, 0, kModShift}},
      {KEY_SHOME, {KeyCode::Home, 0, kModShift}},
      {KEY_SEND, {KeyCode::End, 0, kModShift}},
      {KEY_SPREVIOUS, {KeyCode::PageUp, 0, kModShift}},
      {KEY_SNEXT, {KeyCode::PageDown, 0, kModShift}},
      {KEY_SIC, {KeyCode::Insert, 0, kModShift}},
      {KEY_SDC, {KeyCode::Delete, 0, kModShift}},
      {KEY_BTAB, {KeyCode::ShiftTab}},
      {KEY_B2, {KeyCode::Keypad5}},
      {KEY_BEG, {KeyCode::Keypad5}},
      {KEY_A1, {KeyCode::Home}},
      {KEY_A3, {KeyCode::PageUp}},
      {KEY_C1, {KeyCode::End}},
      {KEY_C3, {KeyCode::PageDown}},
      {KEY_ENTER, char_key(13)},
      {KEY_BACKSPACE, char_key(8)},
  };
  for (const Plain& p : plain) keys.emplace(p.code, p.key);

  // Modified cursor and editing keys have terminfo's extended names: kLFT5
  // is Ctrl-Left, kHOM3 Alt-Home, kUP Shift-Up (xterm's modifier numbers).
  struct Modifiable {
    const char* name;
    KeyCode code;
  };
  const Modifiable modifiable[] = {
      {"kLFT", KeyCode::Left},   {"kRIT", KeyCode::Right},    {"kUP", KeyCode::Up},
      {"kDN", KeyCode::Down},    {"kHOM", KeyCode::Home},     {"kEND", KeyCode::End},
      {"kPRV", KeyCode::PageUp}, {"kNXT", KeyCode::PageDown}, {"kIC", KeyCode::Insert},
      {"kDC", KeyCode::Delete},
  };
  for (const Modifiable& m : modifiable) {
    for (int n = 2; n <= 8; ++n) {
      const std::string name = n == 2 ? m.name : m.name + std::to_string(n);
      const char* sequence = tigetstr(name.c_str());
      if (!valid_cap(sequence)) continue;
      const int code = key_defined(sequence);
      if (code > 0) keys.emplace(code, Key{m.code, 0, xterm_modifiers(n)});
    }
  }

  // F13 and up are the modified F1 to F12, twelve at a time.
  const std::uint8_t groups[] = {0,       kModShift,          kModCtrl, kModCtrl | kModShift,
                                 kModAlt, kModAlt | kModShift};
  for (int n = 1; n <= 12 * 6 && n <= 63; ++n) {
    keys.emplace(KEY_F(n), Key{KeyCode::Function, static_cast<std::uint8_t>((n - 1) % 12 + 1),
                               groups[(n - 1) / 12]});
  }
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
  g_signal.reset_len = 0;
  const std::size_t n = std::min(bytes.size(), g_signal.reset.size());
  std::memcpy(g_signal.reset.data(), bytes.data(), n);
  g_signal.reset_len = static_cast<sig_atomic_t>(n);
}

short CursesTerminal::State::pair_for(int fg, int bg) {
  short& pair = pairs[static_cast<std::size_t>(fg * 8 + bg)];
  if (pair == 0 && next_pair < pair_limit) {
    const short fg_colour = static_cast<short>(kAnsi[fg & 7] + ((fg & 8) ? 8 : 0));
    init_pair(next_pair, fg_colour, kAnsi[bg & 7]);
    pair = next_pair++;
  }
  return pair;
}

cchar_t CursesTerminal::State::glyph(const Cell& cell, bool colour) {
  attr_t attrs = A_NORMAL;
  short pair = 0;
  if (colour && colors >= 8) {
    if (colors >= 16) {
      pair = pair_for(cell.fg & 15, cell.bg & 7);
    } else {
      pair = pair_for(cell.fg & 7, cell.bg & 7);
      if (cell.fg & 8) attrs |= A_BOLD;
    }
  } else if (cell.fg & 8) {
    attrs |= A_BOLD;  // monochrome: the bright colours as bold, in the default colours
  }
  if (cell.blink) attrs |= A_BLINK;
  const Glyph& g = glyphs[cell.ch];
  const wchar_t text[2] = {g.ch, L'\0'};
  cchar_t out{};
  setcchar(&out, text, attrs | g.attrs, pair, nullptr);
  return out;
}

void CursesTerminal::State::draw(const Screen& s) {
  const bool colour = s.color_enabled();
  std::array<cchar_t, kCols> row{};
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kCols; ++c)
      row[static_cast<std::size_t>(c - 1)] = glyph(s.cell(r, c), colour);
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
    write_cap(tiparm(set_shape, target == CursorShape::Block ? 1 : 3));
    shape_changed = true;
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

int CursesTerminal::State::get(wint_t& ch) {
  wtimeout(input, 0);
  return wget_wch(input, &ch);
}

int CursesTerminal::State::wait(int timeout_ms, bool with_input) {
  pollfd fds[2] = {{g_signal.wake_read, POLLIN, 0}, {in_fd, POLLIN, 0}};
  g_waiting = 1;
  int events = 0;
  if (!g_interrupt && !g_terminate) {
    if (poll(fds, with_input ? 2 : 1, timeout_ms) > 0 && with_input) events = fds[1].revents;
  }
  g_waiting = 0;
  char drain[64];
  while (::read(g_signal.wake_read, drain, sizeof drain) > 0) {
  }
  return events;
}

void CursesTerminal::State::end_by_signal(int sig, CursesTerminal& owner) {
  owner.restore();
  signal(sig, SIG_DFL);
  raise(sig);
  std::_Exit(128 + sig);
}

Key CursesTerminal::State::named(int code) const {
  const auto found = keys.find(code);
  return found != keys.end() ? found->second : Key{KeyCode::Other};
}

std::optional<Key> CursesTerminal::State::decode(int rc, wint_t ch) {
  if (rc == KEY_CODE_YES) {
    if (ch == KEY_RESIZE) {
      handle_resize();
      return std::nullopt;
    }
    return named(static_cast<int>(ch));
  }
  if (rc != OK) return std::nullopt;
  if (ch == 27) return escape();
  return character_key(ch);
}

// Esc alone, or Esc as the prefix that terminals send for Alt with a key.
std::optional<Key> CursesTerminal::State::escape() {
  wint_t next = 0;
  const int rc = get(next);
  if (rc == ERR) return char_key(27);
  if (rc == KEY_CODE_YES) {
    if (next == KEY_RESIZE) {
      handle_resize();
      return char_key(27);
    }
    Key key = named(static_cast<int>(next));
    if (key.code == KeyCode::Char) return Key{KeyCode::Alt, key.ch, 0};
    key.mods |= kModAlt;
    return key;
  }
  if (next == 27) {
    unget_wch(27);
    return char_key(27);
  }
  if ((next == '[' || next == 'O') && swallow_sequence(next)) return Key{KeyCode::Other};
  const std::optional<Key> with = character_key(next);
  if (!with) return Key{KeyCode::Other};
  return Key{KeyCode::Alt, with->ch, 0};
}

// Passes over the rest of a control sequence that terminfo does not name
// (ECMA-48: parameters and intermediates, then one final byte), so that none
// of it is typed as characters. False when nothing follows the introducer.
bool CursesTerminal::State::swallow_sequence(wint_t introducer) {
  wint_t ch = 0;
  if (get(ch) != OK) return false;
  if (introducer == 'O') return true;
  while (ch >= 0x20 && ch <= 0x3F) {
    if (get(ch) != OK) return true;
  }
  return true;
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
    if (g_terminate) s.end_by_signal(g_terminate, *this);
    if (g_interrupt) {
      g_interrupt = 0;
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
    wint_t ch = 0;
    const int rc = s.get(ch);
    if (rc == ERR) {
      // The terminal has gone: nobody is left to type, so end as a hangup does.
      if (hung_up) s.end_by_signal(SIGHUP, *this);
      const int events = s.wait(-1, true);
      hung_up = (events & (POLLHUP | POLLERR | POLLNVAL)) != 0;
      continue;
    }
    hung_up = false;
    if (auto key = s.decode(rc, ch)) return *key;
  }
}

bool CursesTerminal::key_waiting() {
  State& s = *state_;
  if (!s.pending.empty() || g_interrupt || g_terminate) return true;
  if (!s.open) return false;
  for (;;) {
    wint_t ch = 0;
    const int rc = s.get(ch);
    if (rc == ERR) return false;
    if (auto key = s.decode(rc, ch)) {
      s.pending.push_back(*key);
      return true;
    }
  }
}

void CursesTerminal::beep() {
  if (state_->open) ::beep();
}

ClockReading CursesTerminal::clock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return ClockReading{local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                      static_cast<int>(now.tv_nsec / 10'000'000)};
}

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
  s.wait(milliseconds, false);
  if (g_terminate) s.end_by_signal(g_terminate, *this);
}

void CursesTerminal::restore() {
  if (g_instance == this) g_instance = nullptr;
  if (!state_->open && state_->screen == nullptr) return;
  state_->stop();
}
