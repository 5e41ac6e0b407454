#include "entry/read_line.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace korvin {

namespace {

constexpr std::size_t kMaxLine = 255;
// Characters waiting at the keyboard are put into the line this many at once.
constexpr std::size_t kMaxBatch = 16;

enum class Action : std::uint8_t {
  Type,  // the key's character goes into the line
  Enter,
  Backspace,
  Delete,
  Left,
  Right,
  WordLeft,
  WordRight,
  Home,
  End,
  DeleteToEnd,
  DeleteLine,
  ToggleInsert,
  Tab,
  Nothing,
  Bell,
  Break,
};

enum class InsertEffect : std::uint8_t { Kept, Off, Toggled };

// Sets of modifier combinations: bit m stands for Key::mods == m.
constexpr std::uint8_t mods_set(int mods) { return static_cast<std::uint8_t>(1u << mods); }
constexpr std::uint8_t kAnyMods = 0xFF;
constexpr std::uint8_t kNoMods = mods_set(0);
// Shift does not change what a cursor key does.
constexpr std::uint8_t kPlain = mods_set(0) | mods_set(kModShift);
constexpr std::uint8_t kCtrl = mods_set(kModCtrl) | mods_set(kModCtrl | kModShift);
constexpr std::uint8_t kModified = static_cast<std::uint8_t>(~kNoMods);

struct Binding {
  KeyCode code;
  std::uint8_t first_ch, last_ch;
  std::uint8_t mods;
  Action action;
  InsertEffect insert;
};

constexpr Binding on_chars(std::uint8_t first, std::uint8_t last, Action action,
                           InsertEffect insert = InsertEffect::Kept) {
  return {KeyCode::Char, first, last, kAnyMods, action, insert};
}
constexpr Binding on_char(std::uint8_t ch, Action action,
                          InsertEffect insert = InsertEffect::Kept) {
  return on_chars(ch, ch, action, insert);
}
constexpr Binding on_key(KeyCode code, std::uint8_t mods, Action action,
                         InsertEffect insert = InsertEffect::Kept) {
  return {code, 0, 255, mods, action, insert};
}
constexpr Binding on_alt(std::uint8_t first, std::uint8_t last) {
  return {KeyCode::Alt, first, last, kAnyMods, Action::Bell, InsertEffect::Kept};
}

constexpr InsertEffect kOff = InsertEffect::Off;

// The first binding that matches a key decides; a key that matches none (Ctrl-Up, the keypad
// 5, Alt with an arrow, ...) is ignored.
constexpr std::array kBindings{
    on_char(0, Action::Bell),  // Ctrl-2
    on_char(1, Action::Type),
    on_char(2, Action::WordLeft, kOff),
    on_char(3, Action::Break),
    on_char(4, Action::Type),
    on_char(5, Action::DeleteToEnd, kOff),
    on_char(6, Action::WordRight, kOff),
    on_char(7, Action::Bell),
    on_char(8, Action::Backspace),
    on_char(9, Action::Tab),
    on_char(10, Action::Nothing, kOff),
    on_char(11, Action::Home, kOff),
    on_char(12, Action::Bell),
    on_char(13, Action::Enter, kOff),
    on_char(14, Action::End, kOff),
    on_chars(15, 17, Action::Type),
    on_char(18, Action::ToggleInsert, InsertEffect::Toggled),
    on_char(19, Action::Type),
    on_char(20, Action::Nothing),  // Ctrl-T: there is no reminder line to switch
    on_char(21, Action::DeleteLine, kOff),
    on_chars(22, 26, Action::Type),
    on_char(27, Action::DeleteLine, kOff),  // Esc
    on_char(28, Action::Right, kOff),
    on_char(29, Action::Left, kOff),
    on_chars(30, 31, Action::Bell),
    // Terminals that send DEL for the Backspace key mean Backspace by it.
    on_char(127, Action::Backspace),
    on_chars(32, 255, Action::Type),
    on_key(KeyCode::Left, kPlain, Action::Left, kOff),
    on_key(KeyCode::Left, kCtrl, Action::WordLeft, kOff),
    on_key(KeyCode::Right, kPlain, Action::Right, kOff),
    on_key(KeyCode::Right, kCtrl, Action::WordRight, kOff),
    on_key(KeyCode::Home, kPlain, Action::Home, kOff),
    on_key(KeyCode::Home, kCtrl, Action::Bell),
    on_key(KeyCode::End, kPlain, Action::End, kOff),
    on_key(KeyCode::End, kCtrl, Action::DeleteToEnd, kOff),
    on_key(KeyCode::Insert, kPlain, Action::ToggleInsert, InsertEffect::Toggled),
    on_key(KeyCode::Delete, kPlain, Action::Delete),
    on_key(KeyCode::Up, kPlain, Action::Bell),
    on_key(KeyCode::Down, kPlain, Action::Bell),
    on_key(KeyCode::PageUp, kPlain | kCtrl, Action::Bell),
    on_key(KeyCode::PageDown, kPlain | kCtrl, Action::Bell),
    on_key(KeyCode::ShiftTab, kAnyMods, Action::Bell),
    Binding{KeyCode::Function, 1, 12, kNoMods, Action::Nothing, InsertEffect::Kept},
    Binding{KeyCode::Function, 1, 12, kModified, Action::Bell, InsertEffect::Kept},
    on_alt('a', 'z'),
    on_alt('A', 'Z'),
    on_alt('0', '9'),
    on_alt('-', '-'),
    on_alt('=', '='),
    on_key(KeyCode::CtrlBreak, kAnyMods, Action::Break),
};

constexpr Binding kIgnored = on_key(KeyCode::Other, kAnyMods, Action::Nothing);

const Binding& binding_for(const Key& key) {
  for (const Binding& b : kBindings) {
    if (b.code == key.code && key.ch >= b.first_ch && key.ch <= b.last_ch &&
        (b.mods >> (key.mods & 7) & 1u) != 0) {
      return b;
    }
  }
  return kIgnored;
}

bool is_word_char(std::uint8_t ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

// One line being edited and its picture on the screen. Character i stands i
// cells after the start cell, rows wrapping after column 80; the start row
// follows the line when the echo scrolls the print area.
class LineEditor {
 public:
  // Starts an empty line right of the cursor.
  LineEditor();

  // Handles keys until Enter.
  void edit();
  const std::string& line() const { return line_; }

 private:
  void put_batch();
  void act(Action action);
  void put_text(std::string_view text);
  void erase(int at);
  void move_to(int index);
  void redraw_from(int first);
  int first_visible() const;
  void place(int i);
  void echo(char ch);
  bool refuse_if_too_long(std::size_t length);
  [[noreturn]] void stop();

  int length() const { return static_cast<int>(line_.size()); }
  CursorShape cursor_shape() const { return insert_ ? CursorShape::Block : CursorShape::Underline; }

  std::string line_;
  int cursor_ = 0;
  bool insert_ = false;
  int start_row_;
  int start_col_;  // 81 when the first character goes to the next row
  int shown_ = 0;  // characters the screen shows from the start cell on
  std::string batch_;
};

LineEditor::LineEditor()
    : start_row_(console_screen().cursor_row()), start_col_(console_screen().cursor_col()) {}

void LineEditor::edit() {
  for (;;) {
    const Key key = console_read_key(cursor_shape());
    const Binding& binding = binding_for(key);
    if (binding.action == Action::Type) {
      batch_.push_back(static_cast<char>(key.ch));
      if (batch_.size() == kMaxBatch || !console_key_waiting()) put_batch();
      continue;
    }
    put_batch();
    if (binding.insert == InsertEffect::Off) insert_ = false;
    if (binding.insert == InsertEffect::Toggled) insert_ = !insert_;
    // The screen cursor stays where Enter found it: the next output starts there.
    if (binding.action == Action::Enter) return;
    act(binding.action);
  }
}

void LineEditor::put_batch() {
  if (batch_.empty()) return;
  put_text(batch_);
  batch_.clear();
}

void LineEditor::act(Action action) {
  switch (action) {
    case Action::Type:
    case Action::Enter:
    case Action::ToggleInsert:
    case Action::Nothing:
      break;
    case Action::Backspace:
      if (cursor_ > 0) {
        --cursor_;
        erase(cursor_);
      } else if (length() > 0) {
        erase(0);
      }
      break;
    case Action::Delete:
      if (cursor_ < length()) erase(cursor_);
      break;
    case Action::Left:
      move_to(std::max(cursor_ - 1, 0));
      break;
    case Action::Right:
      if (cursor_ < length()) {
        move_to(cursor_ + 1);
      } else {
        put_text(" ");
      }
      break;
    case Action::WordLeft: {
      int i = cursor_;
      while (i > 0 && !is_word_char(static_cast<std::uint8_t>(line_[i - 1]))) --i;
      while (i > 0 && is_word_char(static_cast<std::uint8_t>(line_[i - 1]))) --i;
      move_to(i);
      break;
    }
    case Action::WordRight: {
      int i = cursor_;
      while (i < length() && is_word_char(static_cast<std::uint8_t>(line_[i]))) ++i;
      while (i < length() && !is_word_char(static_cast<std::uint8_t>(line_[i]))) ++i;
      move_to(i);
      break;
    }
    case Action::Home:
      move_to(0);
      break;
    case Action::End:
      move_to(length());
      break;
    case Action::DeleteToEnd:
      line_.resize(cursor_);
      redraw_from(cursor_);
      break;
    case Action::DeleteLine:
      line_.clear();
      cursor_ = 0;
      redraw_from(0);
      break;
    case Action::Tab:
      put_text(std::string(8 - cursor_ % 8, ' '));
      break;
    case Action::Bell:
      console_beep();
      break;
    case Action::Break:
      stop();
  }
}

// Typed text goes in at the cursor: over the characters there in overwrite
// mode, before them in insert mode. Text that would pass the limit is refused
// whole.
void LineEditor::put_text(std::string_view text) {
  const std::size_t n = text.size();
  const std::size_t grown = insert_ ? line_.size() + n : std::max(line_.size(), cursor_ + n);
  if (refuse_if_too_long(grown)) return;
  if (insert_) {
    line_.insert(cursor_, text);
  } else {
    line_.replace(cursor_, n, text);
  }
  const int first = cursor_;
  cursor_ += static_cast<int>(n);
  redraw_from(first);
}

void LineEditor::erase(int at) {
  line_.erase(at, 1);
  redraw_from(at);
}

void LineEditor::move_to(int index) {
  cursor_ = index;
  place(cursor_);
}

bool LineEditor::refuse_if_too_long(std::size_t length) {
  if (length <= kMaxLine) return false;
  console_beep();
  return true;
}

void LineEditor::redraw_from(int first) {
  const int end = std::max(length(), shown_);
  first = std::max(first, first_visible());
  if (first < end) {
    place(first);
    for (int i = first; i < end; ++i) echo(i < length() ? line_[i] : ' ');
  }
  shown_ = length();
  place(cursor_);
}

// Characters scrolled off the top of the print area cannot be redrawn.
int LineEditor::first_visible() const {
  const int top = console_screen().print_top();
  return std::max(0, (top - start_row_) * Screen::kCols - (start_col_ - 1));
}

void LineEditor::place(int i) {
  const Screen& screen = console_screen();
  const int offset = start_col_ - 1 + i;
  int row = start_row_ + offset / Screen::kCols;
  int col = offset % Screen::kCols + 1;
  if (row > screen.print_bottom()) {
    // Just past the bottom row: the pending wrap, which the next character
    // resolves by scrolling.
    row = screen.print_bottom();
    col = Screen::kPastEnd;
  } else if (row < screen.print_top()) {
    row = screen.print_top();
    col = 1;
  }
  console_locate(row, col);
}

// One character at the cursor; when it scrolls the print area, the line on
// the screen moves up with it.
void LineEditor::echo(char ch) {
  Screen& screen = console_screen();
  if (screen.cursor_col() >= Screen::kPastEnd && screen.cursor_row() == screen.print_bottom()) {
    --start_row_;
  }
  screen.put_char(static_cast<std::uint8_t>(ch));
}

void LineEditor::stop() {
  place(length());
  for (char ch : std::string_view("*Break*")) echo(ch);
  end_program_without_clear();
}

// The completion rule. Returns false when the line must be typed again.
bool complete(const std::string& line, std::string& result) {
  const std::size_t begin = line.find_first_not_of(' ');
  if (begin == std::string::npos) {
    result.clear();
    return true;
  }
  if (line[begin] == '"') {
    const std::size_t close = line.find('"', begin + 1);
    if (close == std::string::npos) {
      result = line.substr(begin + 1);
      return true;
    }
    result = line.substr(begin + 1, close - begin - 1);
    return line.find_first_not_of(' ', close + 1) == std::string::npos;
  }
  if (line.find(',', begin) != std::string::npos) return false;
  result = line.substr(begin, line.find_last_not_of(' ') + 1 - begin);
  return true;
}

// Prompt and refusal are written character by character: no line end first.
void write_chars(std::string_view text) {
  for (char ch : text) console_screen().put_char(static_cast<std::uint8_t>(ch));
}

}  // namespace

std::string console_read_line(const std::string& prompt) {
  write_chars(prompt);
  for (;;) {
    LineEditor editor;
    editor.edit();
    std::string result;
    if (complete(editor.line(), result)) return result;
    console_screen().line_end();
    write_chars("Redo from start");
    console_screen().line_end();
    write_chars(prompt);
  }
}

}  // namespace korvin
