// Many thousands of random entries from a fixed seed through the whole
// command cycle on the fake terminal: good and out-of-range values, garbage,
// very long lines, quotation marks and commas, editing keys, C and H with
// their help-page keys. After every cycle the held values, the screen and the
// heap must still agree with what the entry asked for.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_cycle.h"
#include "console/console.h"
#include "entry/parse_entry.h"
#include "models/api1985_asme1984.h"
#include "models/api1990.h"
#include "models/numeric.h"
#include "screen/app_state.h"
#include "screen/format_field.h"
#include "screen/layout.h"
#include "tests/app/soak_entries.h"
#include "tests/support/app_fixture.h"
#include "tests/support/fake_terminal.h"
#include "tests/support/start_screen.h"

#if defined(__GLIBC__)
#include <malloc.h>

namespace korvin {
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The heap is measured with glibc's own figures, and not under
// AddressSanitizer, whose allocator keeps freed memory back on purpose.
#if defined(__GLIBC__)
constexpr bool kMeasureHeap = !kAddressSanitizer;
#else
constexpr bool kMeasureHeap = false;
#endif

// Fewer cycles under the sanitizers, where every step costs many times more.
constexpr int kCycles = kAddressSanitizer ? 4000 : 30000;
// By then the kept frames and every buffer that is reused have their size.
constexpr int kWarmUpCycles = 1000;
// Heap growth allowed between the end of the warm-up and the last cycle.
constexpr long kAllowedGrowth = 2048;

constexpr long kTenOClock = 10L * 60 * 60 * 100;  // hundredths
constexpr long kDay = 24L * 60 * 60 * 100;

// The entry field with the error mark at its start, and six columns in.
const std::string kMarkAt41 = std::string(kEntryFieldBlank).replace(0, 5, "Error");
const std::string kMarkAt47 = std::string(kEntryFieldBlank).replace(6, 5, "Error");
const int kEntryFieldLength = static_cast<int>(kEntryFieldBlank.size());

bool screen_has(const Screen& s, int first_row, int last_row, std::string_view text) {
  for (int r = first_row; r <= last_row; ++r) {
    if (s.row_text(r).find(text) != std::string::npos) return true;
  }
  return false;
}

bool on_help_page(const Screen& s) { return screen_has(s, 23, 23, "<<< Press"); }

// A fake terminal that answers the waits the entry keys did not foresee: a
// line refused with "Redo from start" gets a short fresh line, a help page
// a key (often M, so that the pages chain). It notes the line of an H entry
// before the help pages reuse entry_line for their keys.
class SoakTerminal : public FakeTerminal {
 public:
  explicit SoakTerminal(Random& random) : random_(random) {
    help_line.reserve(256);  // a fixed capacity keeps the heap measure steady
  }

  Key read_key() override {
    if (answering && keys().empty()) answer();
    return FakeTerminal::read_key();
  }
  void present(const Screen& screen) override {
    FakeTerminal::present(screen);
    present_beeps.push_back(beeps);
    if (present_beeps.size() > kKeptFrames) present_beeps.pop_front();
  }

  void start_cycle() {
    help_line_seen = false;
    help_keys = 0;
    retyped_lines = 0;
    waited_without_cause = false;
  }

  bool answering = false;
  // Beeps so far at each kept frame.
  std::deque<int> present_beeps;
  bool help_line_seen = false;
  std::string help_line;
  int help_keys = 0;
  int retyped_lines = 0;
  bool waited_without_cause = false;

 private:
  void answer() {
    const Screen& s = console_screen();
    if (on_help_page(s)) {
      if (!help_line_seen) {
        help_line_seen = true;
        help_line = app.entry_line;
      }
      ++help_keys;
      press(help_key());
      return;
    }
    // Every entry ends in Enter, so the editor asks again only after a refusal.
    if (!screen_has(s, 21, 25, "Redo from start")) waited_without_cause = true;
    ++retyped_lines;
    // Short and without commas or quotation marks: it is taken, and it fits on
    // the bottom row without scrolling the screen.
    std::string line = random_.chance(70) ? good_entry(random_)
                                          : random_text(random_, 1 + random_.below(10), kAlnum);
    if (line.size() > 20) line.resize(20);
    type(line);
    type("\r");
  }

  Key help_key() {
    if (random_.chance(45)) return char_key(random_.chance(50) ? 'M' : 'm');
    if (random_.chance(50)) {
      return char_key(static_cast<std::uint8_t>(random_text(random_, 1, kTypeable)[0]));
    }
    if (random_.chance(30)) return char_key(13);
    return editing_key(random_);
  }

  Random& random_;
};

std::uint32_t bits(float v) { return std::bit_cast<std::uint32_t>(v); }

// The residual as the models form it; NaN where none can be formed.
float residual(float measured, float cd) {
  float r = 0;
  return compute_residual(measured, cd, r) ? r : std::numeric_limits<float>::quiet_NaN();
}

bool residuals_finite(float measured, float a, float b, float c) {
  return std::isfinite(residual(measured, a)) && std::isfinite(residual(measured, b)) &&
         std::isfinite(residual(measured, c));
}

struct Prediction {
  float cd_api1990 = 0;
  float cd_api1985 = 0;
  float cd_asme1984 = 0;
  std::int16_t status_api1990 = 0;
  std::int16_t status_api1985_asme1984 = 0;
};

// The equations on these inputs, computed afresh: a first call on other
// beta and diameter makes each routine drop the terms it keeps, so a stale
// cache in the program's call cannot agree with this one. The second call
// leaves the routines keeping the same inputs as the program left them.
Prediction predict(float beta, float diameter, float reynolds) {
  Prediction p;
  const float other_beta = beta == 0.5f ? 0.4f : 0.5f;
  const float other_diameter = diameter == 2.0f ? 3.0f : 2.0f;
  compute_api1985_asme1984(1, reynolds, other_beta, other_diameter, p.cd_api1985, p.cd_asme1984,
                           p.status_api1985_asme1984);
  compute_api1990(1, reynolds, other_beta, other_diameter, p.cd_api1990, p.status_api1990);
  compute_api1985_asme1984(1, reynolds, beta, diameter, p.cd_api1985, p.cd_asme1984,
                           p.status_api1985_asme1984);
  compute_api1990(1, reynolds, beta, diameter, p.cd_api1990, p.status_api1990);
  return p;
}

// Every value field of the main screen, as the main screen lays them out.
const ValueField kFields[] = {kCdScreenFields[0],       kCdScreenFields[1],
                              kCdScreenFields[2],       kResidualScreenFields[0],
                              kResidualScreenFields[1], kResidualScreenFields[2],
                              kBetaScreenField,         kDiameterScreenField,
                              kReynoldsScreenField,     kMeasuredCdScreenField};
using Field = ValueField;

int blank_length(const Field& f) { return static_cast<int>(f.blank.size()); }

enum class Kind { kBeta, kDiameter, kReynolds, kMeasured, kColour, kHelp, kNone };

// The input field of command kind kBeta to kMeasured.
const Field& input_field(Kind kind) {
  static const Field* const fields[] = {&kBetaScreenField, &kDiameterScreenField,
                                        &kReynoldsScreenField, &kMeasuredCdScreenField};
  return *fields[static_cast<int>(kind)];
}

Kind kind_of(std::int16_t code) {
  if (code == CMD_COLOR) return Kind::kColour;
  if (code == CMD_HELP) return Kind::kHelp;
  constexpr std::int16_t kLetterCommands[] = {CMD_BETA, CMD_DIAMETER, CMD_REYNOLDS, CMD_MEASURED};
  for (int k = 0; k < 4; ++k) {
    if (is_command(code, kLetterCommands[k])) return static_cast<Kind>(k);
  }
  return Kind::kNone;
}

float& input(AppState& s, Kind kind) { return s.*input_field(kind).value; }

std::string printable(std::string_view line) {
  std::string out;
  for (unsigned char c : line) {
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// Bytes of the heap in use. glibc keeps up to seven freed chunks of each
// small size in a per-thread cache and counts them as in use, however many it
// happens to hold; filling every such bin to its limit first makes the cache
// weigh the same at each measurement.
long heap_in_use() {
#if defined(__GLIBC__)
  constexpr int kCachedPerSize = 7;
  constexpr std::size_t kLargestCachedRequest = 1032;
  std::array<void* volatile, kCachedPerSize> blocks{};
  for (std::size_t size = 24; size <= kLargestCachedRequest; size += 16) {
    for (auto& block : blocks) block = std::malloc(size);
    for (auto& block : blocks) std::free(block);
  }
  return static_cast<long>(mallinfo2().uordblks);
#else
  return 0;
#endif
}

class Soak {
 public:
  Soak() : terminal_(random_) {
    for (std::string& line : recent_) line.reserve(256);
  }

  void run() {
    app = AppState{};
    const ConsoleAttachment attachment(terminal_);
    terminal_.set_time(kTenOClock);
    try {
      run_program();
    } catch (const KeysExhausted&) {
    }
    reference_ = console_screen();
    std::vector<std::string> start_rows;
    for (int r = 1; r <= Screen::kRows; ++r) start_rows.push_back(trimmed_row(reference_, r));
    ASSERT_EQ(start_rows, kStartScreen);
    reset_remnants();
    terminal_.answering = true;

    long heap_after_warm_up = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      if (cycle == kWarmUpCycles) heap_after_warm_up = heap_in_use();
      // Now and then just before midnight, so that some indications cross it.
      if (random_.below(200) == 0) terminal_.set_time(kDay - 1 - random_.below(600));
      one_cycle();
      if (testing::Test::HasFailure()) {
        ADD_FAILURE() << "in cycle " << cycle << "; the lines entered last:\n" << history();
        return;
      }
    }
    if (kMeasureHeap) {
      const long growth = heap_in_use() - heap_after_warm_up;
      testing::Test::RecordProperty("heap_growth_bytes", std::to_string(growth));
      EXPECT_LE(growth, kAllowedGrowth) << "heap in use grew by " << growth << " bytes over "
                                        << kCycles - kWarmUpCycles << " cycles";
    }
    expect_a_full_mix();
  }

 private:
  void one_cycle() {
    const AppState before = app;
    const long time_before = terminal_.time();
    const int beeps_before = terminal_.beeps;
    const long presents_before = terminal_.presents;
    terminal_.start_cycle();
    for (const Key& key : next_entry(random_)) terminal_.press(key);

    run_command_cycle();

    const std::string line = terminal_.help_line_seen ? terminal_.help_line : app.entry_line;
    remember(line);
    EXPECT_TRUE(terminal_.keys().empty()) << "keys left over after the cycle";
    EXPECT_FALSE(terminal_.waited_without_cause) << "the editor waited after Enter";
    ASSERT_EQ(line.find_first_of("qQ"), std::string::npos) << "would end the process";
    float value = 0;
    std::int16_t code = 0;
    parse_entry(line, value, code);
    const Kind kind = kind_of(code);

    const bool error = observe_error(time_before, beeps_before, presents_before);
    if (terminal_.help_line_seen) {
      EXPECT_EQ(kind, Kind::kHelp) << "help pages shown for another entry";
    }
    expect_state(kind, value, before, error);
    if (error && kind <= Kind::kReynolds) expect_attempt_shown(kind, value, presents_before);
    if (kind == Kind::kColour || kind == Kind::kHelp) reset_remnants();
    note_remnants(kind, value);
    expect_screen(kind == Kind::kColour || kind == Kind::kHelp);
    terminal_.cursor_history.clear();
    count(kind, error);
  }

  // Whether the cycle ended in the error indication, seen on the screen, and
  // that the frames, beeps and clock tell the same.
  bool observe_error(long time_before, int beeps_before, long presents_before) {
    const Screen& s = console_screen();
    const bool error = screen_text(s, kEntryRow, kEntryCol, kEntryFieldLength) == kMarkAt41;
    const long frames = terminal_.presents - presents_before;
    EXPECT_LE(frames, static_cast<long>(FakeTerminal::kKeptFrames));
    const std::size_t kept = terminal_.frames.size();
    const std::size_t first = kept - static_cast<std::size_t>(std::min<long>(frames, kept));
    const long elapsed = ((terminal_.time() - time_before) % kDay + kDay) % kDay;
    if (!error) {
      for (std::size_t i = first; i < kept; ++i) {
        const std::string field =
            screen_text(terminal_.frames[i], kEntryRow, kEntryCol, kEntryFieldLength);
        EXPECT_TRUE(field != kMarkAt41 && field != kMarkAt47) << "an Error mark was shown";
      }
      EXPECT_EQ(elapsed, 0) << "only the error indication waits";
      return false;
    }
    // The indication shows one frame per pause: the mark at 41, 47, 41; a
    // beep before the first and one after the last.
    EXPECT_GE(frames, 3);
    if (frames < 3) return true;
    EXPECT_EQ(screen_text(terminal_.frames[kept - 3], kEntryRow, kEntryCol, kEntryFieldLength),
              kMarkAt41);
    EXPECT_EQ(screen_text(terminal_.frames[kept - 2], kEntryRow, kEntryCol, kEntryFieldLength),
              kMarkAt47);
    EXPECT_EQ(screen_text(terminal_.frames[kept - 1], kEntryRow, kEntryCol, kEntryFieldLength),
              kMarkAt41);
    EXPECT_GE(terminal_.present_beeps[kept - 3], beeps_before + 1);
    EXPECT_EQ(terminal_.present_beeps[kept - 1], terminal_.present_beeps[kept - 3]);
    EXPECT_EQ(terminal_.beeps, terminal_.present_beeps[kept - 1] + 1);
    // 1 + 1 + 2 seconds, each pause ending at most a hundredth late. Across
    // midnight one pause may be cut short (its target wraps to a time after
    // midnight) or run on to midnight (its target wraps to just below 0,
    // from up to a tenth before the threshold).
    const bool crossed_midnight = terminal_.time() < time_before;
    EXPECT_GE(elapsed, crossed_midnight ? 200 : 400);
    EXPECT_LE(elapsed, crossed_midnight ? 411 : 403);
    return true;
  }

  void expect_state(Kind kind, float value, const AppState& before, bool error) {
    EXPECT_EQ(app.tap_code, 1);
    if (kind == Kind::kColour) {
      EXPECT_FALSE(error) << "C";
      EXPECT_EQ(app.color_mode, 1 - before.color_mode);
    } else {
      EXPECT_EQ(app.color_mode, before.color_mode);
    }
    switch (kind) {
      case Kind::kBeta:
      case Kind::kDiameter:
      case Kind::kReynolds: {
        AppState attempt = before;
        input(attempt, kind) = value;
        const Prediction p = predict(attempt.beta, attempt.diameter, attempt.reynolds);
        const bool refused =
            p.status_api1990 > 100 || p.status_api1985_asme1984 > 100 ||
            !residuals_finite(p.cd_api1990, p.cd_api1990, p.cd_api1985, p.cd_asme1984);
        EXPECT_EQ(error, refused) << "status " << p.status_api1990 << ", "
                                  << p.status_api1985_asme1984 << " for B " << attempt.beta << " D "
                                  << attempt.diameter << " R " << attempt.reynolds;
        // Accepted or not, the Cds are those of the equations on the new inputs.
        expect_bits(app.cd_api1990, p.cd_api1990, "API 1990 Cd");
        expect_bits(app.cd_api1985, p.cd_api1985, "API 1985 Cd");
        expect_bits(app.cd_asme1984, p.cd_asme1984, "ASME 1984 Cd");
        EXPECT_EQ(app.status_api1990, p.status_api1990);
        EXPECT_EQ(app.status_api1985_asme1984, p.status_api1985_asme1984);
        if (error) {
          expect_inputs(before);
          expect_residuals(before.residual_api1990, before.residual_api1985,
                           before.residual_asme1984);
        } else {
          attempt.measured_cd = p.cd_api1990;
          expect_inputs(attempt);
          expect_residuals(residual(p.cd_api1990, p.cd_api1990),
                           residual(p.cd_api1990, p.cd_api1985),
                           residual(p.cd_api1990, p.cd_asme1984));
        }
        break;
      }
      case Kind::kMeasured: {
        const bool refused =
            !residuals_finite(value, before.cd_api1990, before.cd_api1985, before.cd_asme1984);
        EXPECT_EQ(error, refused) << "M " << value;
        expect_cds(before);
        if (error) {
          expect_inputs(before);
          expect_residuals(before.residual_api1990, before.residual_api1985,
                           before.residual_asme1984);
        } else {
          AppState accepted = before;
          accepted.measured_cd = value;
          expect_inputs(accepted);
          expect_residuals(residual(value, before.cd_api1990), residual(value, before.cd_api1985),
                           residual(value, before.cd_asme1984));
        }
        break;
      }
      case Kind::kColour:
      case Kind::kHelp:
      case Kind::kNone:
        EXPECT_EQ(error, kind == Kind::kNone) << "code kind " << static_cast<int>(kind);
        expect_inputs(before);
        expect_cds(before);
        expect_residuals(before.residual_api1990, before.residual_api1985,
                         before.residual_asme1984);
        break;
    }
  }

  void expect_bits(float got, float want, const char* what) {
    EXPECT_EQ(bits(got), bits(want)) << what << ": " << got << ", expected " << want;
  }
  void expect_inputs(const AppState& want) {
    expect_bits(app.beta, want.beta, "beta");
    expect_bits(app.diameter, want.diameter, "diameter");
    expect_bits(app.reynolds, want.reynolds, "Reynolds number");
    expect_bits(app.measured_cd, want.measured_cd, "measured Cd");
  }
  void expect_cds(const AppState& want) {
    expect_bits(app.cd_api1990, want.cd_api1990, "API 1990 Cd");
    expect_bits(app.cd_api1985, want.cd_api1985, "API 1985 Cd");
    expect_bits(app.cd_asme1984, want.cd_asme1984, "ASME 1984 Cd");
  }
  void expect_residuals(float api1990, float api1985, float asme1984) {
    expect_bits(app.residual_api1990, api1990, "API 1990 residual");
    expect_bits(app.residual_api1985, api1985, "API 1985 residual");
    expect_bits(app.residual_asme1984, asme1984, "ASME 1984 residual");
  }

  // A refused B, D or R is shown before the equations run: the first frame of
  // the indication still holds it.
  void expect_attempt_shown(Kind kind, float value, long presents_before) {
    if (terminal_.presents - presents_before < 3) return;
    const Field& f = input_field(kind);
    const std::string text = format_field(f.mask, value);
    const Screen& first_mark = terminal_.frames[terminal_.frames.size() - 3];
    EXPECT_EQ(screen_text(first_mark, f.row, f.value_col, static_cast<int>(text.size())), text)
        << "the refused " << f.name;
  }

  // Every field shows format_field of the value held, in its place and
  // colours; the fixed texts are where the first screen had them, apart from
  // the cells that a wide value may have covered since the last full redraw.
  void expect_screen(bool redrawn) {
    const Screen& s = console_screen();
    std::array<std::bitset<Screen::kCols + 2>, Screen::kRows + 1> skip = remnants_;
    const int fg = colour_presentation() ? kValueColor : kMonochromeColor;
    const int bg = colour_presentation() ? kBackground : kBlack;
    for (const Field& f : kFields) {
      const float value = app.*f.value;
      EXPECT_TRUE(std::isfinite(value)) << f.name << " holds " << value;
      const std::string text = format_field(f.mask, value);
      for (std::string_view bad : {"INF", "NAN", "inf", "nan"}) {
        EXPECT_EQ(text.find(bad), std::string::npos) << f.name << ": " << text;
      }
      const int length = static_cast<int>(text.size());
      EXPECT_EQ(screen_text(s, f.row, f.value_col, length), text) << f.name;
      for (int c = f.value_col; c < f.value_col + length && c <= Screen::kCols; ++c) {
        EXPECT_EQ(s.cell(f.row, c).fg, fg) << f.name << " colour at column " << c;
        EXPECT_EQ(s.cell(f.row, c).bg, bg) << f.name << " background at column " << c;
        skip[f.row].set(c);
      }
      for (int c = f.blank_col; c < f.blank_col + blank_length(f); ++c) {
        if (c < f.value_col || c >= f.value_col + length) {
          EXPECT_EQ(s.cell(f.row, c).ch, ' ') << f.name << " column " << c << " not blank";
        }
        skip[f.row].set(c);
      }
    }
    for (int r = 1; r <= 19; ++r) {
      const std::string row = s.row_text(r);
      for (std::string_view bad : {"INF", "NAN", "inf", "nan"}) {
        EXPECT_EQ(row.find(bad), std::string::npos) << "row " << r << ": " << row;
      }
    }
    // Typed text and "Redo from start" may stay in rows 20 to 25, right of the
    // prompt, until the next full redraw.
    const int last_row = redrawn ? Screen::kRows : kEntryRow;
    for (int r = 1; r <= last_row; ++r) {
      const int last_col = (r == kEntryRow && !redrawn) ? kEntryCol - 1 : Screen::kCols;
      for (int c = 1; c <= last_col; ++c) {
        if (skip[r].test(c)) continue;
        if (s.cell(r, c).ch != reference_.cell(r, c).ch) {
          ADD_FAILURE() << "cell (" << r << ", " << c << ") changed: row " << r << " is \""
                        << s.row_text(r) << "\"";
          return;
        }
      }
    }
  }

  void reset_remnants() {
    for (auto& row : remnants_) row.reset();
  }

  // Cells right of a field that a value too wide for it covered.
  void note_wide(const Field& f, float value) {
    const int end = f.value_col + static_cast<int>(format_field(f.mask, value).size());
    for (int c = f.blank_col + blank_length(f); c < end && c <= Screen::kCols; ++c) {
      remnants_[f.row].set(c);
    }
  }

  void note_remnants(Kind kind, float value) {
    for (const Field& f : kFields) note_wide(f, app.*f.value);
    if (kind <= Kind::kReynolds) note_wide(input_field(kind), value);
  }

  void remember(const std::string& line) { recent_[next_recent_++ % recent_.size()] = line; }

  std::string history() const {
    std::ostringstream out;
    const std::size_t first = next_recent_ > recent_.size() ? next_recent_ - recent_.size() : 0;
    for (std::size_t n = first; n < next_recent_; ++n) {
      out << "  cycle " << n << ": \"" << printable(recent_[n % recent_.size()]) << "\"\n";
    }
    return out.str();
  }

  void count(Kind kind, bool error) {
    ++counts_[static_cast<int>(kind)][error ? 1 : 0];
    retyped_ += terminal_.retyped_lines;
    if (terminal_.help_keys > 1) ++chained_help_;
  }

  // The soak is only worth its time when every path was taken often.
  void expect_a_full_mix() const {
    const int some = kCycles / 100;
    const char* names[] = {"B", "D", "R", "M", "C", "H", "other"};
    for (int k = 0; k < 4; ++k) {
      EXPECT_GE(counts_[k][0], some) << names[k] << " accepted";
      EXPECT_GE(counts_[k][1], some / 4) << names[k] << " refused";
    }
    EXPECT_GE(counts_[4][0], some) << "C";
    EXPECT_GE(counts_[5][0], some) << "H";
    EXPECT_GE(counts_[6][1], some * 10) << "unusable entries";
    EXPECT_GE(retyped_, some) << "lines refused by Redo from start";
    EXPECT_GE(chained_help_, some / 4) << "help pages after the first";
    std::ostringstream out;
    for (int k = 0; k < 7; ++k) {
      out << names[k] << " " << counts_[k][0] << "/" << counts_[k][1] << "  ";
    }
    out << "redo " << retyped_ << "  chained help " << chained_help_;
    testing::Test::RecordProperty("accepted_refused", out.str());
  }

  static std::string trimmed_row(const Screen& s, int r) {
    std::string row = s.row_text(r);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    return row;
  }

  Random random_{0x6b6f7276};
  SoakTerminal terminal_;
  Screen reference_;
  std::array<std::bitset<Screen::kCols + 2>, Screen::kRows + 1> remnants_{};
  // The latest lines, for a failure report; a ring of fixed capacity.
  std::array<std::string, 12> recent_;
  std::size_t next_recent_ = 0;
  long counts_[7][2] = {};
  long retyped_ = 0;
  long chained_help_ = 0;
};

TEST(Soak, RandomEntriesKeepInputsScreenAndHeapConsistent) {
  Soak soak;
  soak.run();
}

}  // namespace

}  // namespace korvin
