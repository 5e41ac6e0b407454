// A small program of the console for the end-to-end tests: it draws a screen
// through the console operations on the real terminal, shows on row 5 every
// key it reads, echoes typed characters on row 22, and acts on a few Alt keys:
//   Alt-q end_program        Alt-c colour switch     Alt-i cursor shape
//   Alt-w console_wait_key   Alt-s scroll rows 10-20 Alt-b beep
//   Alt-a abort              Alt-t uncaught throw    Alt-x exit(3)
//   Alt-v a write through a null pointer
//   Alt-l busy for ever      Alt-z sleep for ever
// Ctrl-C or Ctrl-Break writes "*Break*" and ends without clearing.

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "console/console.h"
#include "curses/curses_terminal.h"

namespace korvin {

namespace {

// show_state, draw, act and stop_with_break all work out the cursor place from these two, and
// console_e2e_test.cpp repeats the numbers 22 and 10, so they change together.
constexpr int kEchoRow = 22;
constexpr int kEchoCol = 10;

// What the demo remembers between keys. draw() clears the screen and rebuilds it from here, so
// whatever is not kept in this struct, such as the scrolled lines, does not come back after a
// colour switch.
struct Demo {
  bool colour = true;
  CursorShape shape = CursorShape::Underline;
  long keys_read = 0;
  std::string last_key = "none";
  std::string waited = "none";
  std::string echo;
};

// Gives the text of the key row, which the end-to-end tests compare word for word. A character
// comes out as its number, so Alt-b reads "Alt 98", while the suffixes follow in a fixed order:
// Shift, Ctrl, Alt.
std::string describe(const Key& key) {
  std::string name;
  switch (key.code) {
    case KeyCode::Char:
      name = "Char " + std::to_string(key.ch);
      break;
    case KeyCode::Alt:
      name = "Alt " + std::to_string(key.ch);
      break;
    case KeyCode::Function:
      name = "F" + std::to_string(key.ch);
      break;
    case KeyCode::Left:
      name = "Left";
      break;
    case KeyCode::Right:
      name = "Right";
      break;
    case KeyCode::Up:
      name = "Up";
      break;
    case KeyCode::Down:
      name = "Down";
      break;
    case KeyCode::Home:
      name = "Home";
      break;
    case KeyCode::End:
      name = "End";
      break;
    case KeyCode::PageUp:
      name = "PageUp";
      break;
    case KeyCode::PageDown:
      name = "PageDown";
      break;
    case KeyCode::Insert:
      name = "Insert";
      break;
    case KeyCode::Delete:
      name = "Delete";
      break;
    case KeyCode::Keypad5:
      name = "Keypad5";
      break;
    case KeyCode::ShiftTab:
      name = "ShiftTab";
      break;
    case KeyCode::CtrlBreak:
      name = "CtrlBreak";
      break;
    case KeyCode::Other:
      name = "Other";
      break;
  }
  if (key.mods & kModShift) name += "+Shift";
  if (key.mods & kModCtrl) name += "+Ctrl";
  if (key.mods & kModAlt) name += "+Alt";
  return name;
}

// Falls back to 7 on 0 with the colours off, whatever the caller asks for.
void color(const Demo& demo, int fg, int bg) {
  if (demo.colour) {
    console_set_color(fg, bg, 0);
  } else {
    console_set_color(7, 0, 0);
  }
}

// Blanks columns 1 to 79 before it prints, so that a shorter text leaves nothing of a longer one
// behind.
void field(const Demo& demo, int row, const std::string& text, int fg) {
  console_locate(row, 1);
  color(demo, fg, 0);
  console_print(std::string(79, ' '));
  console_locate(row, 1);
  console_print(text);
}

// Row 9 comes last of the fields, because the tests take "ready" as the sign that the other rows
// are up to date; it also replaces "waiting". The cursor goes to the end of the echo after all
// printing, ready for the next key read.
void show_state(const Demo& demo) {
  field(demo, 5, "key: " + demo.last_key, 10);
  field(demo, 6, "keys read: " + std::to_string(demo.keys_read), 7);
  field(demo, 7, "wait_key: " + demo.waited, 7);
  field(demo, 8, demo.shape == CursorShape::Block ? "cursor: block" : "cursor: underline", 7);
  field(demo, 9, "ready", 15);
  console_locate(kEchoRow, kEchoCol + static_cast<int>(demo.echo.size()));
}

void draw(const Demo& demo) {
  console_set_print_area(1, 25);
  color(demo, 15, 1);
  console_clear();
  console_locate(1, 1);
  console_print(" korvin console demo");
  console_tab(81 - 13);
  // " on" has a leading blank so that both states are three characters wide.
  console_print("colour: " + std::string(demo.colour ? " on" : "off"));
  color(demo, 14, 1);
  console_locate(2, 1);
  // The box bytes are in the PC character set, not UTF-8; 1 + 78 + 1 of them fill the 80 columns.
  console_print("\xC9" + std::string(78, '\xCD') + "\xBB");
  console_locate(3, 1);
  console_print("\xBA boxes \xC7\xC4\xC4\xB6 ");
  console_locate(3, 80);
  console_print("\xBA");
  console_locate(4, 1);
  console_print("\xC8" + std::string(78, '\xCD') + "\xBC");
  color(demo, 12, 0);
  console_locate(25, 1);
  console_print("bottom row");
  // The last cell of the screen: writing it must not scroll anything, and the tests look for it
  // here.
  console_locate(25, 80);
  console_print("#");
  color(demo, 7, 0);
  console_locate(kEchoRow, kEchoCol);
  console_print(demo.echo);
  show_state(demo);
}

void scroll_lines(Demo& demo) {
  color(demo, 3, 0);
  console_set_print_area(10, 20);
  console_locate(20, 1);
  for (int i = 1; i <= 15; ++i) console_print_line("scrolled line " + std::to_string(i));
  // Back to the whole screen, as show_state writes on rows 5 to 9 next.
  console_set_print_area(1, 25);
}

// A real fault, a write the hardware refuses; the undefined-behaviour
// sanitizer would otherwise stop the program before it happens.
__attribute__((no_sanitize("undefined"))) void write_through_null() {
  // Both volatiles count: the pointer must really be loaded and the store really made, so the
  // compiler cannot use its knowledge of the null to drop the write.
  static volatile int* volatile target = nullptr;
  *target = 1;
}

// Puts the word right behind the echo: after "b=0.55", six characters, it starts in column 16.
[[noreturn]] void stop_with_break(Demo& demo) {
  color(demo, 7, 0);
  console_locate(kEchoRow, kEchoCol + static_cast<int>(demo.echo.size()));
  console_print("*Break*");
  end_program_without_clear();
}

[[noreturn]] void busy(Demo& demo) {
  field(demo, 9, "busy", 15);
  // The loop below makes no console call that could still bring "busy" to the terminal, and the
  // tests wait for it before they send a signal.
  console_present();
  // Volatile keeps the endless loop from being optimised away.
  volatile unsigned long spin = 0;
  for (;;) spin = spin + 1;
}

[[noreturn]] void asleep(Demo& demo) {
  field(demo, 9, "asleep", 15);
  console_present();
  for (;;) console_sleep_briefly();
}

// Handles one key in three steps: the ways to break off, then the echo, then the Alt commands. Any
// other key, such as an arrow or Enter, does nothing here and is only counted and named by main.
void act(Demo& demo, const Key& key) {
  // Has to come before the echo test, whose lower bound of 32 would silently pass over character
  // 3.
  if (key.code == KeyCode::CtrlBreak || key == char_key(3)) stop_with_break(demo);
  if (key.code == KeyCode::Char && key.ch >= 32) {
    demo.echo.push_back(static_cast<char>(key.ch));
    // The character is already in echo, hence the - 1: the first one gives size 1 and column 10.
    console_locate(kEchoRow, kEchoCol + static_cast<int>(demo.echo.size()) - 1);
    color(demo, 7, 0);
    console_print(std::string(1, static_cast<char>(key.ch)));
    return;
  }
  if (key.code != KeyCode::Alt) return;
  switch (key.ch) {
    case 'q':
      end_program();
    case 'c':
      demo.colour = !demo.colour;
      // The console has a switch of its own beside demo.colour; both must be set before draw()
      // prints.
      console_set_color_enabled(demo.colour);
      draw(demo);
      break;
    case 'i':
      demo.shape = demo.shape == CursorShape::Block ? CursorShape::Underline : CursorShape::Block;
      break;
    case 'w':
      field(demo, 9, "waiting", 15);
      // The key taken here bypasses the main loop, so it is neither counted nor named on row 5.
      // The cast keeps a byte above 127 from showing as a negative number.
      demo.waited = std::to_string(static_cast<unsigned char>(console_wait_key()[0]));
      break;
    case 's':
      scroll_lines(demo);
      break;
    case 'b':
      console_beep();
      break;
    case 'a':
      std::abort();
    case 't':
      throw std::runtime_error("console demo: deliberate failure");
    case 'x':
      std::exit(3);
    case 'v':
      write_through_null();
      break;
    case 'l':
      busy(demo);
    case 'z':
      asleep(demo);
    default:
      break;
  }
}

}  // namespace

}  // namespace korvin

int main() {
  using namespace korvin;
  std::string error;
  auto terminal = CursesTerminal::open(error);
  if (!terminal) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // The console functions take no terminal argument, so one has to be attached before the first of
  // them is called, and terminal must outlive the attachment.
  const ConsoleAttachment attachment(*terminal);
  Demo demo;
  console_set_color_enabled(true);
  draw(demo);
  // The key is counted and named before act() runs, but shown only afterwards; a key that ends or
  // blocks the program therefore never reaches rows 5 and 6.
  for (;;) {
    const Key key = console_read_key(demo.shape);
    ++demo.keys_read;
    demo.last_key = describe(key);
    act(demo, key);
    show_state(demo);
  }
}
