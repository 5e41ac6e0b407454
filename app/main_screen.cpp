/*
 * Draws the main screen and rewrites its value fields from the shared app state. Everything goes
 * to fixed rows and columns, so frames, labels, blanks and masks must agree in width. The
 * functions that show an input also steer the command cycle: they set app.cycle_state, to
 * CYCLE_COMPUTE for beta, diameter and Reynolds number and to CYCLE_SHOW for the measured Cd. A
 * colour stays in force until the next one is set, so the order of drawing decides what is written
 * in which colour.
 */
#include "app/main_screen.h"

#include <string>

#include "app/app_state.h"
#include "console/console.h"
#include "console/format_field.h"
#include "entry/parse_entry.h"

namespace {

constexpr std::string_view kTitle =
    "PREDICTED DISCHARGE COEFFICIENTS OF STANDARD FLANGE-TAP ORIFICE METERS";
constexpr std::string_view kTableHeading = "EQUATION   DISCHG COEF   RESIDUAL";
constexpr std::string_view kPercent = "%";
constexpr std::string_view kEntryPrompt = "ENTER DATA ( x = # ) : ";
constexpr std::string_view kKeyLine = "ENTER  Q to Quit  ...  H for Help  ...  C for Color toggle";
// Eleven blanks from column 55 reach column 65, just short of the frame at 66, so a shorter new
// value leaves nothing of the old one.
constexpr std::string_view kValueBlank = "           ";
constexpr std::string_view kResidualBlank = "      ";

constexpr std::string_view kCdMask = "##.#####";
constexpr std::string_view kResidualMask = "###.##";
// The input masks pair with the value columns in the show functions so that the decimal points
// line up: three places before the point from column 55 and two from column 56 both put it in
// column 58.
constexpr std::string_view kBetaMask = "##.####";
constexpr std::string_view kDiameterMask = "###.####";
constexpr std::string_view kReynoldsMask = "##.##^^^^";

// Code page 437 box drawing.
constexpr char kDownRight = '\xC9';      // ╔
constexpr char kDownLeft = '\xBB';       // ╗
constexpr char kUpRight = '\xC8';        // ╚
constexpr char kUpLeft = '\xBC';         // ╝
constexpr char kVertical = '\xBA';       // ║
constexpr char kVerticalRight = '\xC7';  // ╟
constexpr char kVerticalLeft = '\xB6';   // ╢
constexpr char kDoubleHorizontal = '\xCD';
constexpr char kSingleHorizontal = '\xC4';

// The lengths fill a frame between its corners: 58 - 22 - 1 = 35 and 66 - 15 - 1 = 50. The
// parentheses matter, as braces would make a string of two characters.
const std::string kUpperFrameStrip(35, kDoubleHorizontal);
const std::string kLowerFrameStrip(50, kDoubleHorizontal);
const std::string kShortRule(8, kSingleHorizontal);
const std::string kLongRule(11, kSingleHorizontal);
const std::string kLowerRuleStrip(50, kSingleHorizontal);

// Colours of the colour presentation (foreground on blue, dark grey border).
constexpr int kGreen = 2;
constexpr int kCyan = 3;
constexpr int kYellow = 14;
constexpr int kBlue = 1;
constexpr int kDarkGrey = 8;

void set_color_in_colour_mode(int fg) {
  if (app.color_mode == 1) console_set_color(fg, kBlue, kDarkGrey);
}

void put(int row, int col, std::string_view text) {
  console_locate(row, col);
  console_print_line(text);
}

void put(int row, int col, char ch) { put(row, col, std::string_view(&ch, 1)); }

// The two-step write of every value field.
void show_field(int row, int blank_col, std::string_view blank, int value_col,
                std::string_view mask, float value) {
  put(row, blank_col, blank);
  put(row, value_col, format_field(mask, value));
}

// The values are named by pointers to members, so the table can be constant while each draw reads
// the current app.
struct EquationRow {
  int row;
  std::string_view name;
  const float AppState::*cd;
  const float AppState::*residual;
};

constexpr EquationRow kEquationRows[] = {
    {7, "API,1990", &AppState::cd_api1990, &AppState::residual_api1990},
    {8, "API,1985", &AppState::cd_api1985, &AppState::residual_api1985},
    {9, "ASME,'84", &AppState::cd_asme1984, &AppState::residual_asme1984},
};

struct Label {
  int row;
  int col;
  std::string_view text;
};

// Each text ends in column 53, for example 44 + 10 - 1 for beta, which leaves one column free
// before the value field at 55.
constexpr Label kInputLabels[] = {
    {12, 44, "BETA   B ="},
    {14, 28, "PIPE DIAMETER (inch)   D ="},
    {16, 28, "PIPE REYNOLDS NUMBER   R ="},
    {18, 18, "MEASURED DISCHARGE COEFFICIENT   M ="},
};

// A frame's top or bottom row (or a rule across it): corners, then the strip.
void frame_row(int row, int left, int right, char left_piece, char right_piece,
               const std::string& strip) {
  put(row, left, left_piece);
  put(row, right, right_piece);
  put(row, left + 1, strip);
}

void frame_sides(int first_row, int last_row, int left, int right) {
  for (int row = first_row; row <= last_row; ++row) {
    put(row, left, kVertical);
    put(row, right, kVertical);
  }
}

}  // namespace

void clear_screen() {
  console_set_print_area(1, 25);
  console_locate(1, 1);
  // The 25th line end scrolls the blank screen by one row and leaves row 25
  // blank in the same colours.
  for (int row = 1; row <= 25; ++row) console_print_line(kRowBlank);
}

void draw_frames() {
  set_color_in_colour_mode(kGreen);
  frame_row(4, 22, 58, kDownRight, kDownLeft, kUpperFrameStrip);
  frame_sides(5, 9, 22, 58);
  frame_row(10, 22, 58, kUpRight, kUpLeft, kUpperFrameStrip);
  put(6, 24, kShortRule);
  put(6, 35, kLongRule);
  put(6, 49, kShortRule);

  frame_row(11, 15, 66, kDownRight, kDownLeft, kLowerFrameStrip);
  frame_sides(12, 18, 15, 66);
  // Row 19 splits the lower frame with tee pieces into the inputs above and the entry line in row
  // 20.
  frame_row(19, 15, 66, kVerticalRight, kVerticalLeft, kLowerRuleStrip);
  frame_sides(20, 20, 15, 66);
  frame_row(21, 15, 66, kUpRight, kUpLeft, kLowerFrameStrip);
}

void draw_labels() {
  set_color_in_colour_mode(kCyan);
  put(2, 6, kTitle);
  set_color_in_colour_mode(kYellow);
  put(5, 24, kTableHeading);
  for (const EquationRow& eq : kEquationRows) {
    put(eq.row, 24, eq.name);
    put(eq.row, 55, kPercent);
  }
  for (const Label& label : kInputLabels) put(label.row, label.col, label.text);
  set_color_in_colour_mode(kGreen);
  put(20, 18, kEntryPrompt);
  set_color_in_colour_mode(kCyan);
  put(23, 12, kKeyLine);
  // Left set for the values that draw_main_screen writes next.
  set_color_in_colour_mode(kYellow);
}

void draw_main_screen() {
  set_color_in_colour_mode(kYellow);
  clear_screen();
  draw_frames();
  draw_labels();
  show_coefficients();
  show_residuals();
  show_beta();
  show_diameter();
  show_reynolds();
  show_measured_cd();
}

void show_coefficients() {
  for (const EquationRow& eq : kEquationRows) {
    show_field(eq.row, 35, kValueBlank, 36, kCdMask, app.*eq.cd);
  }
}

void show_residuals() {
  for (const EquationRow& eq : kEquationRows) {
    show_field(eq.row, 49, kResidualBlank, 49, kResidualMask, app.*eq.residual);
  }
}

void show_beta() {
  show_field(12, 55, kValueBlank, 56, kBetaMask, app.beta);
  app.cycle_state = CYCLE_COMPUTE;
}

void show_diameter() {
  show_field(14, 55, kValueBlank, 55, kDiameterMask, app.diameter);
  app.cycle_state = CYCLE_COMPUTE;
}

void show_reynolds() {
  show_field(16, 55, kValueBlank, 56, kReynoldsMask, app.reynolds);
  app.cycle_state = CYCLE_COMPUTE;
}

void show_measured_cd() {
  // While the code is a measured-Cd one, in either form, the entered value replaces measured_cd at
  // every call, even one made only to redraw. A caller that wants another measured_cd shown must
  // change the code first, as apply_measured_cd does when it refuses a value.
  if (app.command_code == CMD_MEASURED || app.command_code == CMD_MEASURED - CMD_NEGATIVE_OFFSET) {
    app.measured_cd = app.entered_measured_cd;
  }
  show_field(18, 55, kValueBlank, 56, kCdMask, app.measured_cd);
  app.cycle_state = CYCLE_SHOW;
}

void toggle_color() {
  console_set_color_enabled(true);
  app.command_code = CMD_NONE;
  app.color_mode = app.color_mode + 1;
  // Mode 0 becomes 1; mode 1 becomes 2 and is put back to 0.
  if (app.color_mode > 1) app.color_mode = 0;
  if (app.color_mode == 0) {
    console_set_color(7, 0, 0);
    console_set_color_enabled(false);
  }
  draw_main_screen();
}
