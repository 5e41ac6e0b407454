/*
 * Runs a terminal program inside a pseudo-terminal and checks what it would show on screen. Bytes
 * the program writes are read from the master side, kept raw, passed through an expander for
 * repeat sequences and rendered by libvterm; keys take the way back, encoded by the same libvterm
 * instance according to the modes the program has set. Libvterm's answers to queries share one
 * buffer with encoded keys, so the key functions set pending answers aside. Waiting combines
 * reading output, looking at the program's current system call and a mark written to the slave
 * side that shows where earlier output ends. That mark may only be written once the program is
 * blocked or has ended, or its own output could land around it.
 */
#include "tests/e2e/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "console/cp437.h"

namespace korvin {

namespace e2e {

namespace {

// Written to the slave side after the program's output: once it comes out of
// the master side, everything the program wrote before it has come out too.
constexpr std::string_view kSyncMark = "\x1b_e2e-sync\x1b\\";

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Returns only when every byte is written: a short write drops the written part from the front of
// the view and the loop goes on with the rest. An interrupted write is repeated, and any other
// failure throws.
void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail("write to the pseudo-terminal");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Reads from the master side until the sync mark arrives; returns what came before.
std::string read_to_mark(int master, std::string& carry) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    // The search covers all of carry, not just the latest read, because the 12 bytes of the mark
    // can arrive split over two reads. What follows the mark stays in carry for the caller.
    if (const auto at = carry.find(kSyncMark); at != std::string::npos) {
      std::string before = carry.substr(0, at);
      carry.erase(0, at + kSyncMark.size());
      return before;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("the pseudo-terminal output never synced");
    pollfd p{master, POLLIN, 0};
    // A timeout and an interrupted poll both go back to the top, where the deadline is checked.
    // Time left is cut to whole milliseconds, so less than 1 ms counts as none.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) carry.append(buffer, static_cast<std::size_t>(n));
    if (n < 0 && errno != EINTR && errno != EAGAIN) fail("read from the pseudo-terminal");
  }
}

Color color_of(const VTermColor& c, bool foreground) {
  // The default flag is tested first because libvterm sets it beside the colour's type: a default
  // colour would also pass for an indexed or RGB one. `foreground` picks which of the two flags
  // applies.
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) {
    return Color::default_color();
  }
  if (VTERM_COLOR_IS_INDEXED(&c)) return Color::palette(c.indexed.idx);
  return Color::rgb(c.rgb.red, c.rgb.green, c.rgb.blue);
}

VTermModifier vterm_mods(unsigned mods) {
  unsigned out = VTERM_MOD_NONE;
  if (mods & kShift) out |= VTERM_MOD_SHIFT;
  if (mods & kAlt) out |= VTERM_MOD_ALT;
  if (mods & kCtrl) out |= VTERM_MOD_CTRL;
  return static_cast<VTermModifier>(out);
}

VTermKey vterm_key(Key key) {
  switch (key) {
    case Key::Enter:
      return VTERM_KEY_ENTER;
    case Key::Tab:
      return VTERM_KEY_TAB;
    case Key::Backspace:
      return VTERM_KEY_BACKSPACE;
    case Key::Escape:
      return VTERM_KEY_ESCAPE;
    case Key::Up:
      return VTERM_KEY_UP;
    case Key::Down:
      return VTERM_KEY_DOWN;
    case Key::Left:
      return VTERM_KEY_LEFT;
    case Key::Right:
      return VTERM_KEY_RIGHT;
    case Key::Insert:
      return VTERM_KEY_INS;
    case Key::Delete:
      return VTERM_KEY_DEL;
    case Key::Home:
      return VTERM_KEY_HOME;
    case Key::End:
      return VTERM_KEY_END;
    case Key::PageUp:
      return VTERM_KEY_PAGEUP;
    case Key::PageDown:
      return VTERM_KEY_PAGEDOWN;
    case Key::Keypad5:
      return VTERM_KEY_KP_5;
    default:
      // What remains are the function keys, whose enumerators must stay consecutive: F3 is 17 and
      // F1 is 15, so 17 - 15 + 1 gives function key 3. A new key that is no function key needs a
      // case of its own above.
      return static_cast<VTermKey>(
          VTERM_KEY_FUNCTION(static_cast<int>(key) - static_cast<int>(Key::F1) + 1));
  }
}

// Expects well-formed UTF-8. The lead byte gives the number of continuation bytes, each of which
// adds six bits: for C3 A9, extra is 1, C3 & 1F is 3, and (3 << 6) | 29 is E9, the code point of
// é.
std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    char32_t ch = extra == 0 ? lead : lead & (0x3F >> extra);
    // The second condition keeps a sequence cut off at the end of the text from being read past
    // it.
    for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < text.size(); ++k) {
      ch = (ch << 6) | (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
    }
    out.push_back(ch);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace

// The inverse of the arithmetic in vterm_key: n = 3 gives F1 + 2, which is F3.
Key function_key(int n) { return static_cast<Key>(static_cast<int>(Key::F1) + n - 1); }

std::string describe(const Color& color) {
  // A default colour also has index -1, so without this test first it would be printed as
  // rgb(0,0,0).
  if (color.is_default) return "default";
  if (color.index >= 0) return "palette " + std::to_string(color.index);
  return "rgb(" + std::to_string(color.r) + "," + std::to_string(color.g) + "," +
         std::to_string(color.b) + ")";
}

std::ostream& operator<<(std::ostream& out, const Color& color) { return out << describe(color); }
std::ostream& operator<<(std::ostream& out, const CellInfo& cell) { return out << describe(cell); }
std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  return out << describe(status);
}

std::string describe(const CellInfo& cell) {
  std::string out = "'" + cell.text + "' fg " + describe(cell.fg) + " bg " + describe(cell.bg);
  if (cell.bold) out += " bold";
  if (cell.blink) out += " blink";
  if (cell.reverse) out += " reverse";
  if (cell.underline) out += " underline";
  return out;
}

namespace {

// libvterm 0.1.4 sets its pending-wrap state one column early after REP
// (repeat the last character, which ncurses uses for runs of one character),
// so the character after a run that ends in column 79 lands on the next row.
// Real terminals do not; the harness hands libvterm the run written out.
class RepeatExpander {
 public:
  // State is kept between calls, so a sequence split over two reads is still recognised. Bytes of
  // an unfinished CSI sequence are held back until its final byte comes, and the result can
  // therefore be shorter than the input.
  std::string expand(std::string_view in) {
    std::string out;
    for (const char c : in) step(static_cast<unsigned char>(c), out);
    return out;
  }

 private:
  // The states exist to tell printed characters from bytes inside control sequences: only Ground
  // updates last_, so the letters of a window title, for instance, never become the character to
  // repeat.
  enum class State { Ground, Escape, EscapeIntermediate, Csi, String, StringEscape };

  void step(unsigned char b, std::string& out) {
    switch (state_) {
      case State::Ground:
        // The escape byte is not passed on yet: if a '[' follows, the whole sequence may have to
        // be replaced.
        if (b == 0x1B) {
          state_ = State::Escape;
          return;
        }
        out += static_cast<char>(b);
        // Control characters such as a line feed go through without changing last_.
        if (b >= 0x20 && b < 0x7F) {
          last_.assign(1, static_cast<char>(b));
        } else if (b >= 0xC0) {
          partial_.assign(1, static_cast<char>(b));
        } else if (b >= 0x80 && b < 0xC0 && !partial_.empty()) {
          // last_ is updated after each continuation byte and is complete once the last one is in:
          // E2 94 80 passes through E2 94 and ends as all three bytes, which a repeat then copies
          // as one character.
          partial_ += static_cast<char>(b);
          last_ = partial_;
        }
        return;
      case State::Escape:
        if (b == '[') {
          state_ = State::Csi;
          csi_.clear();
          return;
        }
        out += '\x1b';
        out += static_cast<char>(b);
        // The five characters open strings that run up to a terminator. A byte from 20 to 2F
        // announces more to come: in ESC ( B the B must not be taken for a printed character.
        state_ = (b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X') ? State::String
                 : (b >= 0x20 && b <= 0x2F) ? State::EscapeIntermediate
                                            : State::Ground;
        return;
      case State::EscapeIntermediate:
        out += static_cast<char>(b);
        if (b >= 0x30) state_ = State::Ground;
        return;
      case State::Csi:
        csi_ += static_cast<char>(b);
        // Parameter and intermediate bytes lie below 40; the first byte from 40 to 7E ends the
        // sequence.
        if (b < 0x40 || b > 0x7E) return;
        state_ = State::Ground;
        // Only digits followed by b count as a repeat. ESC [ 5 b leaves "5b" in csi_, stoi reads
        // 5, and last_ is written five times; a missing or zero count gives one copy. Every other
        // sequence is passed on unchanged with its ESC [ put back.
        if (b == 'b' && csi_.find_first_not_of("0123456789b") == std::string::npos) {
          const int count = csi_.size() > 1 ? std::stoi(csi_) : 1;
          for (int i = 0; i < std::max(count, 1); ++i) out += last_;
        } else {
          out += "\x1b[";
          out += csi_;
        }
        return;
      case State::String:
        out += static_cast<char>(b);
        if (b == 0x07) state_ = State::Ground;
        if (b == 0x1B) state_ = State::StringEscape;
        return;
      case State::StringEscape:
        out += static_cast<char>(b);
        state_ = b == '\\' ? State::Ground : State::String;
        return;
    }
  }

  State state_ = State::Ground;
  // A repeat that comes before any printed character writes blanks.
  std::string last_ = " ";
  std::string partial_;
  std::string csi_;
};

}  // namespace

// Holds what libvterm reports only through callbacks. The callbacks get the address of this object
// as `user`, so it must stay in place for as long as the terminal lives; the unique_ptr sees to
// that.
struct VirtualTerminal::Impl {
  VTerm* vt = nullptr;
  RepeatExpander repeats;
  VTermScreen* screen = nullptr;
  std::string replies;
  bool cursor_visible = true;
  bool cursor_blink = true;
  int cursor_shape = VTERM_PROP_CURSORSHAPE_BLOCK;
  bool altscreen = false;
  int bells = 0;

  // Receives answers to the program's queries as well as the bytes of keys pressed through
  // libvterm; key_bytes and text_bytes keep the two apart.
  static void output(const char* s, std::size_t len, void* user) {
    static_cast<Impl*>(user)->replies.append(s, len);
  }
  static int settermprop(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<Impl*>(user);
    switch (prop) {
      case VTERM_PROP_CURSORVISIBLE:
        self->cursor_visible = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORBLINK:
        self->cursor_blink = value->boolean != 0;
        break;
      case VTERM_PROP_CURSORSHAPE:
        self->cursor_shape = value->number;
        break;
      case VTERM_PROP_ALTSCREEN:
        self->altscreen = value->boolean != 0;
        break;
      default:
        break;
    }
    // Non-zero tells libvterm that the property was handled.
    return 1;
  }
  static int bell(void* user) {
    ++static_cast<Impl*>(user)->bells;
    return 1;
  }
};

namespace {
// The entries are positional: settermprop is the fourth and bell the fifth callback of the
// libvterm struct. Libvterm keeps the pointer rather than a copy, so the table has to outlive
// every terminal.
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, &VirtualTerminal::Impl::settermprop, &VirtualTerminal::Impl::bell,
    nullptr, nullptr, nullptr};
}

VirtualTerminal::VirtualTerminal(int rows, int cols) : impl_(std::make_unique<Impl>()) {
  impl_->vt = vterm_new(rows, cols);
  vterm_set_utf8(impl_->vt, 1);
  vterm_output_set_callback(impl_->vt, &Impl::output, impl_.get());
  impl_->screen = vterm_obtain_screen(impl_->vt);
  // Needed for libvterm to keep a second buffer for the alternate screen.
  vterm_screen_enable_altscreen(impl_->screen, 1);
  vterm_screen_set_callbacks(impl_->screen, &kScreenCallbacks, impl_.get());
  // The reset comes after the callbacks are set, so that the initial properties it reports reach
  // Impl. A screen has to be reset before its first use.
  vterm_screen_reset(impl_->screen, 1);
}

// The screen belongs to the VTerm and is freed with it.
VirtualTerminal::~VirtualTerminal() { vterm_free(impl_->vt); }

// Output may be cut at any byte, even inside a character or an escape sequence: the expander and
// libvterm both carry their state over to the next call.
void VirtualTerminal::feed(std::string_view bytes) {
  const std::string expanded = impl_->repeats.expand(bytes);
  vterm_input_write(impl_->vt, expanded.data(), expanded.size());
  vterm_screen_flush_damage(impl_->screen);
}

void VirtualTerminal::resize(int rows, int cols) { vterm_set_size(impl_->vt, rows, cols); }

int VirtualTerminal::rows() const {
  int rows = 0, cols = 0;
  vterm_get_size(impl_->vt, &rows, &cols);
  return rows;
}

int VirtualTerminal::cols() const {
  int rows = 0, cols = 0;
  vterm_get_size(impl_->vt, &rows, &cols);
  return cols;
}

CellInfo VirtualTerminal::cell(int row, int col) const {
  CellInfo info;
  VTermScreenCell cell{};
  // Positions are 1-based here and 0-based in libvterm. One outside the screen gives a blank with
  // default colours instead of an error.
  if (row < 1 || row > rows() || col < 1 || col > cols() ||
      !vterm_screen_get_cell(impl_->screen, VTermPos{row - 1, col - 1}, &cell)) {
    info.text = " ";
    return info;
  }
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    // Libvterm stores -1 in the second cell of a double-width character. That cell is reported as
    // a blank, so two wide characters side by side appear in row() with a space after each.
    if (cell.chars[i] == static_cast<std::uint32_t>(-1)) break;
    append_utf8(info.text, static_cast<char32_t>(cell.chars[i]));
  }
  if (info.text.empty()) info.text = " ";
  info.fg = color_of(cell.fg, true);
  info.bg = color_of(cell.bg, false);
  info.bold = cell.attrs.bold != 0;
  info.blink = cell.attrs.blink != 0;
  info.reverse = cell.attrs.reverse != 0;
  info.underline = cell.attrs.underline != 0;
  return info;
}

// The result is UTF-8, so a byte offset equals the column minus 1 only while the characters before
// it are ASCII. A row outside the screen comes back as blanks.
std::string VirtualTerminal::row(int row) const {
  std::string out;
  for (int col = 1; col <= cols(); ++col) out += cell(row, col).text;
  return out;
}

std::string VirtualTerminal::text() const {
  std::string out;
  for (int r = 1; r <= rows(); ++r) out += row(r) + "\n";
  return out;
}

// Rows are searched one at a time, so text that wraps from one row to the next is not found.
bool VirtualTerminal::contains(std::string_view text) const {
  for (int r = 1; r <= rows(); ++r) {
    if (row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

CursorInfo VirtualTerminal::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(impl_->vt), &pos);
  CursorInfo info;
  info.row = pos.row + 1;
  info.col = pos.col + 1;
  info.visible = impl_->cursor_visible;
  info.blinking = impl_->cursor_blink;
  // Any shape other than underline or left bar counts as a block.
  info.shape = impl_->cursor_shape == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? CursorShape::Underline
               : impl_->cursor_shape == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorShape::Bar
                                                                        : CursorShape::Block;
  return info;
}

bool VirtualTerminal::alternate_screen() const { return impl_->altscreen; }
int VirtualTerminal::bells() const { return impl_->bells; }

// Libvterm delivers the encoded key through the output callback, into the buffer that may already
// hold answers owed to the program. Those are taken out first and put back afterwards, so the
// result holds the key alone and no answer is lost.
std::string VirtualTerminal::key_bytes(Key key, unsigned mods) {
  const std::string replies = std::move(impl_->replies);
  impl_->replies.clear();
  vterm_keyboard_key(impl_->vt, vterm_key(key), vterm_mods(mods));
  std::string bytes = std::move(impl_->replies);
  impl_->replies = replies;
  return bytes;
}

// Works like key_bytes, with one libvterm call for each code point; the modifiers apply to every
// one of them.
std::string VirtualTerminal::text_bytes(std::string_view utf8, unsigned mods) {
  const std::string replies = std::move(impl_->replies);
  impl_->replies.clear();
  for (const char32_t ch : decode_utf8(utf8)) {
    vterm_keyboard_unichar(impl_->vt, static_cast<std::uint32_t>(ch), vterm_mods(mods));
  }
  std::string bytes = std::move(impl_->replies);
  impl_->replies = replies;
  return bytes;
}

std::string VirtualTerminal::take_replies() {
  std::string out = std::move(impl_->replies);
  // A moved-from string has unspecified contents, so it is cleared before the next answer is
  // appended.
  impl_->replies.clear();
  return out;
}

std::string screen_differences(const VirtualTerminal& expected, const VirtualTerminal& actual) {
  std::ostringstream out;
  // Terminals of different sizes are reported by size alone, as their cells have no common
  // positions to compare.
  if (expected.rows() != actual.rows() || expected.cols() != actual.cols()) {
    out << "size " << expected.cols() << " x " << expected.rows() << " against " << actual.cols()
        << " x " << actual.rows() << "\n";
    return out.str();
  }
  for (int r = 1; r <= expected.rows(); ++r) {
    for (int c = 1; c <= expected.cols(); ++c) {
      const CellInfo want = expected.cell(r, c);
      const CellInfo got = actual.cell(r, c);
      if (!(want == got)) {
        out << "(" << r << "," << c << "): " << describe(want) << " against " << describe(got)
            << "\n";
      }
    }
  }
  const CursorInfo a = expected.cursor();
  const CursorInfo b = actual.cursor();
  // Of the cursor only the position is compared, not its visibility, shape or blinking.
  if (a.row != b.row || a.col != b.col) {
    out << "cursor (" << a.row << "," << a.col << ") against (" << b.row << "," << b.col << ")\n";
  }
  return out.str();
}

std::string describe(const ExitStatus& status) {
  if (status.exited) return "exited with " + std::to_string(status.code);
  return std::string("killed by signal ") + std::to_string(status.signal) + " (" +
         strsignal(status.signal) + ")";
}

std::string describe(const std::optional<ExitStatus>& status) {
  return status ? describe(*status) : "still running";
}

std::string mode_differences(const termios& before, const termios& after) {
  std::ostringstream out;
  auto flags = [&](const char* name, tcflag_t a, tcflag_t b) {
    // The number base sticks to the stream, so it is set back to decimal for the control
    // characters printed later.
    if (a != b) out << name << " " << std::hex << a << " -> " << b << std::dec << "\n";
  };
  flags("c_iflag", before.c_iflag, after.c_iflag);
  flags("c_oflag", before.c_oflag, after.c_oflag);
  flags("c_cflag", before.c_cflag, after.c_cflag);
  flags("c_lflag", before.c_lflag, after.c_lflag);
  for (int i = 0; i < NCCS; ++i) {
    if (before.c_cc[i] != after.c_cc[i]) {
      out << "c_cc[" << i << "] " << static_cast<int>(before.c_cc[i]) << " -> "
          << static_cast<int>(after.c_cc[i]) << "\n";
    }
  }
  if (cfgetispeed(&before) != cfgetispeed(&after) || cfgetospeed(&before) != cfgetospeed(&after)) {
    out << "speed changed\n";
  }
  return out.str();
}

// argv[0] must be a path, as execve does not search PATH. The model and the pseudo-terminal get
// the same size, so what the program draws fits what is checked.
Session::Session(std::vector<std::string> argv, Options options)
    : terminal_(options.rows, options.cols) {
  if (argv.empty()) throw std::invalid_argument("Session needs a program to run");
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.cols);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) fail("openpty");
  // Close-on-exec keeps these descriptors out of the program, and out of others started later. The
  // program has the terminal as its standard streams, whose duplicates do not inherit the flag.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  // Taken before fork, when the program cannot have changed the modes yet.
  tcgetattr(slave_, &modes_at_start_);

  // Everything the child needs is made before fork: after it, only exec.
  // A variable of options.env takes the place of the inherited one: glibc's
  // getenv finds the first of two entries of the same name.
  auto replaced = [&options](std::string_view entry) {
    // The '=' makes the whole name match: "TERM=" does not drop TERMCAP. LINES and COLUMNS are
    // removed because ncurses would prefer them to the size of the pseudo-terminal.
    for (const std::string_view name : {"TERM=", "LC_ALL=", "LINES=", "COLUMNS=", "TERMINFO="}) {
      if (entry.substr(0, name.size()) == name) return true;
    }
    for (const std::string& e : options.env) {
      // Cuts "NAME=value" down to "NAME=", the same form as the names above.
      const std::string_view name = std::string_view(e).substr(0, e.find('=') + 1);
      if (entry.substr(0, name.size()) == name) return true;
    }
    return false;
  };
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!replaced(*e)) env_text.emplace_back(*e);
  }
  env_text.push_back("TERM=" + options.term);
  env_text.push_back("LC_ALL=" + options.locale);
  for (const std::string& e : options.env) env_text.push_back(e);
  std::vector<char*> envp;
  // The pointers refer to the strings in env_text, which must not change from here until exec.
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);

  pid_ = fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    ::close(master_);
    // Starts a new session with the slave as its controlling terminal and as standard input,
    // output and error. This lets Ctrl-C typed on the master side raise SIGINT in the program.
    if (login_tty(slave_) != 0) _exit(126);
    // Must follow login_tty, which would put the terminal back on these descriptors. Standard
    // error stays on the terminal in either case.
    if (!options.stdin_is_tty) dup2(devnull, STDIN_FILENO);
    if (!options.stdout_is_tty) dup2(devnull, STDOUT_FILENO);
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // A blocked signal mask and ignored signals survive exec, so both are reset; otherwise the
    // program would inherit them from the test runner.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP})
      ::signal(sig, SIG_DFL);
    execve(args[0], args.data(), envp.data());
    // Reached only when execve fails; wait_exit then reports code 127. _exit skips the exit
    // handlers and buffered output copied from the test process.
    _exit(127);
  }
  if (devnull >= 0) ::close(devnull);
}

Session::~Session() {
  // An empty status_ means the child has not been reaped, so pid_ still belongs to it. SIGKILL
  // cannot be caught, and waitpid then leaves no zombie behind.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    int raw = 0;
    waitpid(pid_, &raw, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
}

// All output passes through here: recorded as sent, then rendered. Answers to the program's
// queries go straight back to it, as from a real terminal, unless it has ended and nobody would
// read them.
void Session::accept(std::string_view bytes) {
  output_.append(bytes);
  terminal_.feed(bytes);
  const std::string replies = terminal_.take_replies();
  if (!replies.empty() && !status_) write_all(master_, replies);
}

// Does at most one read of up to 4096 bytes and tells whether anything came. A timeout, an
// interruption and a read error all give false, so callers keep their own deadline.
bool Session::pump(std::chrono::milliseconds timeout) {
  pollfd p{master_, POLLIN, 0};
  const int ready = poll(&p, 1, static_cast<int>(timeout.count()));
  if (ready <= 0) return false;
  char buffer[4096];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  accept(std::string_view(buffer, static_cast<std::size_t>(n)));
  return true;
}

void Session::send(std::string_view bytes) { write_all(master_, bytes); }
void Session::type(std::string_view utf8) { send(terminal_.text_bytes(utf8)); }
// The encoding depends on the modes in force now: Up is ESC [ A, or ESC O A in application cursor
// mode. Output that sets the mode must have been read first, which wait_idle ensures.
void Session::press(Key key, unsigned mods) { send(terminal_.key_bytes(key, mods)); }

void Session::ctrl(char letter) {
  // Keeps the low five bits, so 'c' (63 hex) and 'C' (43 hex) both give 3. '?' is set apart
  // because masking would give 31, not 127.
  const char code = static_cast<char>(letter == '?' ? 127 : (letter & 0x1F));
  // The length is explicit because '@' gives a zero byte, which has to be sent too.
  send(std::string_view(&code, 1));
}

void Session::alt(char c) {
  const char bytes[2] = {'\x1b', c};
  send(std::string_view(bytes, 2));
}

bool Session::wait_until(const std::function<bool(const VirtualTerminal&)>& done,
                         std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // The condition is tested before any reading, so one that already holds succeeds at once. It is
  // tested again after each read, and can thus become true while the screen is only partly drawn.
  while (!done(terminal_)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pump(std::min(left, std::chrono::milliseconds(100)));
  }
  return true;
}

bool Session::wait_for_text(std::string_view text, std::chrono::milliseconds patience) {
  return wait_until([&](const VirtualTerminal& t) { return t.contains(text); }, patience);
}

bool Session::wait_for_row(int row, std::string_view text, std::chrono::milliseconds patience) {
  return wait_until(
      [&](const VirtualTerminal& t) { return t.row(row).find(text) != std::string::npos; },
      patience);
}

// Blocked in poll, ppoll, select or pselect with no timeout, by the kernel's
// account of the program's current system call, with nothing typed unread.
// Unread input is looked at first: once none is left, a program seen blocked
// afterwards has handled all of it.
bool Session::blocked_for_input() const {
  if (!nothing_unread()) return false;
  std::ifstream in("/proc/" + std::to_string(pid_) + "/syscall");
  long number = -1;
  // The file starts with the word "running" when the program is not blocked, which fails to parse
  // as a number and counts as not waiting.
  if (!(in >> number)) return false;
  std::array<unsigned long long, 6> args{};
  for (auto& arg : args) {
    std::string word;
    if (!(in >> word)) return false;
    arg = std::stoull(word, nullptr, 16);
  }
  // A wait that a signal without a handler (SIGCONT) interrupted goes on as
  // restart_syscall, which no longer shows its arguments.
  if (number == SYS_restart_syscall) {
    std::ifstream where("/proc/" + std::to_string(pid_) + "/wchan");
    std::string wchan;
    where >> wchan;
    return wchan.find("poll") != std::string::npos || wchan.find("select") != std::string::npos;
  }
  // The timeout of poll is a 32-bit int in a 64-bit register, so only the low half is compared
  // with -1. For the other calls a null timeout pointer means forever. A program that waits with a
  // timeout, or in a plain read, is never seen as idle.
  const bool forever = number == SYS_poll       ? (args[2] & 0xFFFFFFFFu) == 0xFFFFFFFFu
                       : number == SYS_ppoll    ? args[2] == 0
                       : number == SYS_select   ? args[4] == 0
                       : number == SYS_pselect6 ? args[4] == 0
                                                : false;
  return forever;
}

// Bytes written to the master side reach the slave's input queue a moment
// later, when the kernel's buffer work has run; until then FIONREAD counts
// none. A poll of the slave runs that work first.
bool Session::nothing_unread() const {
  pollfd p{slave_, POLLIN, 0};
  // slave_ is a second descriptor on the program's own terminal: polling it looks at the same
  // input queue without taking anything out.
  if (poll(&p, 1, 0) < 0 || (p.revents & POLLIN) != 0) return false;
  int unread = 0;
  return ioctl(slave_, FIONREAD, &unread) == 0 && unread == 0;
}

bool Session::wait_idle(std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!status_) {
    if (blocked_for_input()) {
      // Blocked means the program has already written everything for this input, so the mark lands
      // behind it.
      drain_to_sync();
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Reading must go on during the wait, as a program facing a full terminal buffer would block
    // in write and never get to its input. The pause is short because becoming idle sends no byte
    // that could wake the poll.
    pump(std::chrono::milliseconds(2));
  }
  return false;
}

// Lasts for the whole of `quiet`, whether output comes or not: a pump that returns early is
// followed by another for the time left.
void Session::settle(std::chrono::milliseconds quiet) {
  const auto deadline = std::chrono::steady_clock::now() + quiet;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    pump(left);
  }
}

void Session::signal(int sig) {
  // After the program is reaped its number may belong to another process, so nothing is sent then.
  if (pid_ > 0 && !status_) kill(pid_, sig);
}

void Session::resize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  // The model changes first, so that what the program redraws on SIGWINCH meets a screen of the
  // new size.
  terminal_.resize(rows, cols);
  ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the program
}

void Session::drain_to_sync() {
  write_all(slave_, kSyncMark);
  std::string carry;
  accept(read_to_mark(master_, carry));
  // Bytes read along with the mark but placed after it are still program output and must not be
  // lost.
  if (!carry.empty()) accept(carry);
}

std::optional<ExitStatus> Session::wait_exit(std::chrono::milliseconds patience) {
  if (status_) return status_;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    int raw = 0;
    // Does not block, so the loop can keep reading: a program with much left to write could
    // otherwise never finish.
    const pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      status_ = WIFEXITED(raw) ? ExitStatus::exited_with(WEXITSTATUS(raw))
                               : ExitStatus::killed_by(WTERMSIG(raw));
      // status_ is set before this, which keeps accept from writing answers to a program that is
      // gone. The slave side is still open here, so the last output can be read up to the mark.
      drain_to_sync();
      return status_;
    }
    // The program is left running, and a later call can wait for it again.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    pump(std::chrono::milliseconds(20));
  }
}

termios Session::modes_now() const {
  termios now{};
  tcgetattr(slave_, &now);
  return now;
}

PtyPair::PtyPair(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) fail("openpty");
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PtyPair::~PtyPair() {
  ::close(master_);
  ::close(slave_);
}

// Uses the same mark as Session. Call it when nothing else is writing to the slave side, or the
// mark may split that output.
std::string PtyPair::take_output() {
  write_all(slave_, kSyncMark);
  std::string carry;
  std::string out = read_to_mark(master_, carry);
  return out + carry;
}

void PtyPair::send(std::string_view bytes) { write_all(master_, bytes); }

void PtyPair::resize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  // Changes only the size that the slave side reports; unlike Session, there is no model to keep
  // in step.
  ioctl(master_, TIOCSWINSZ, &size);
}

}  // namespace e2e

}  // namespace korvin
