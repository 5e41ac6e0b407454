// What the terminal costs on the wire. Counters: "bytes" per present.
//   SmallChange  one value field of 8 cells rewritten, as one command cycle does
//   FullRedraw   the whole screen sent again (a resize, or the first draw)
//   KeyEcho      one typed character echoed at the prompt, as the line editor
//                waits for each key: cursor shown in its shape, then hidden
//   LoneEscape   from an Esc typed to the key read (the Esc delay)

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "curses/curses_terminal.h"
#include "tests/e2e/harness.h"

namespace korvin {

namespace {

// A screen like the program's main screen: a frame, labels and values on blue.
Screen main_like_screen(bool colour) {
  Screen s;
  s.set_color_enabled(colour);
  s.set_print_area();
  s.set_color(colour ? 14 : 7, colour ? 1 : 0, 0);
  s.clear();
  s.locate(1, 1);
  s.print("\xC9" + std::string(78, '\xCD') + "\xBB");
  for (int row = 2; row <= 23; ++row) {
    s.locate(row, 1);
    s.print("\xBA");
    s.locate(row, 80);
    s.print("\xBA");
  }
  s.locate(24, 1);
  s.print("\xC8" + std::string(78, '\xCD') + "\xBC");
  const char* labels[] = {"Beta ratio", "Pipe diameter, in", "Reynolds number", "Measured Cd",
                          "API,1990",   "API,1985",          "ASME,'84"};
  int row = 4;
  for (const char* label : labels) {
    s.set_color(colour ? 15 : 7, colour ? 1 : 0, 0);
    s.locate(row, 5);
    s.print(label);
    s.set_color(colour ? 10 : 7, colour ? 1 : 0, 0);
    s.locate(row, 30);
    s.print(" 0.6055 ");
    s.locate(row, 45);
    s.print("-0.0123 %");
    row += 2;
  }
  s.set_color(colour ? 14 : 7, colour ? 1 : 0, 0);
  s.locate(20, 18);
  s.print("ENTER DATA ( x = # ) : ");
  s.locate(20, 41);
  return s;
}

struct Rig {
  e2e::PtyPair pty;
  std::unique_ptr<CursesTerminal> terminal;
  explicit Rig(benchmark::State& state) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::string error;
    terminal = CursesTerminal::open(pty.slave(), pty.slave(), error);
    if (!terminal) state.SkipWithError(error.c_str());
  }
};

void SmallChange(benchmark::State& state) {
  Rig rig(state);
  if (!rig.terminal) return;
  Screen screen = main_like_screen(state.range(0) != 0);
  rig.terminal->present(screen);
  rig.pty.take_output();
  double bytes = 0;
  bool flip = false;
  for (auto _ : state) {
    screen.locate(10, 30);
    screen.print(flip ? "0.605512" : "1.234967");  // all 8 cells change
    flip = !flip;
    rig.terminal->present(screen);
    bytes += static_cast<double>(rig.pty.take_output().size());
  }
  state.counters["bytes"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(SmallChange)->Arg(1)->Arg(0)->ArgName("colour");

void FullRedraw(benchmark::State& state) {
  Rig rig(state);
  if (!rig.terminal) return;
  const Screen screen = main_like_screen(state.range(0) != 0);
  rig.terminal->present(screen);
  rig.pty.take_output();
  double bytes = 0;
  for (auto _ : state) {
    rig.terminal->repaint();
    bytes += static_cast<double>(rig.pty.take_output().size());
  }
  state.counters["bytes"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(FullRedraw)->Arg(1)->Arg(0)->ArgName("colour");

void KeyEcho(benchmark::State& state) {
  Rig rig(state);
  if (!rig.terminal) return;
  Screen screen = main_like_screen(state.range(0) != 0);
  rig.terminal->set_cursor(CursorShape::Underline);
  rig.terminal->present(screen);
  rig.terminal->set_cursor(CursorShape::Hidden);
  rig.pty.take_output();
  double bytes = 0;
  int col = 0;
  for (auto _ : state) {
    if (col == 20) {
      screen.locate(20, 41);
      screen.print(std::string(20, ' '));
      screen.locate(20, 41);
      col = 0;
    }
    screen.put_char('5');
    ++col;
    rig.terminal->set_cursor(CursorShape::Underline);
    rig.terminal->present(screen);
    rig.terminal->set_cursor(CursorShape::Hidden);
    bytes += static_cast<double>(rig.pty.take_output().size());
  }
  state.counters["bytes"] = benchmark::Counter(bytes, benchmark::Counter::kAvgIterations);
}
BENCHMARK(KeyEcho)->Arg(1)->Arg(0)->ArgName("colour");

void LoneEscape(benchmark::State& state) {
  Rig rig(state);
  if (!rig.terminal) return;
  for (auto _ : state) {
    rig.pty.send("\x1b");
    const Key key = rig.terminal->read_key();
    if (key != char_key(27)) state.SkipWithError("Esc did not arrive as Esc");
  }
}
BENCHMARK(LoneEscape)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

}  // namespace

}  // namespace korvin

BENCHMARK_MAIN();
