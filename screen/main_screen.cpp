/*
 * Draws the main screen from `app` with console calls. A full redraw sets a colour, clears, draws
 * frames and labels, then writes the value fields, so later steps print over earlier ones. The
 * single show functions also serve to rewrite one field in place, in whatever colour is current.
 * Four of them set app.cycle_state as well, and the last call wins: a full redraw ends with
 * CYCLE_SHOW.
 */
#include "screen/main_screen.h"

#include <string>

#include "console/console.h"
#include "entry/commands.h"
#include "screen/app_state.h"
#include "screen/format_field.h"

namespace korvin {

namespace {

constexpr std::string_view kTitle =
    "PREDICTED DISCHARGE COEFFICIENTS OF STANDARD FLANGE-TAP ORIFICE METERS";
constexpr std::string_view kTableHeading = "EQUATION   DISCHG COEF   RESIDUAL";
constexpr std::string_view kPercent = "%";
constexpr std::string_view kEntryPrompt = "ENTER DATA ( x = # ) : ";
constexpr std::string_view kKeyLine = "ENTER  Q to Quit  ...  H for Help  ...  C for Color toggle";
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

// A strip fills the columns between two corners: 22 and 58 leave 23 to 57, which is 35, and 15 and
// 66 leave 16 to 65, which is 50. Moving a frame's side means changing its strip too.
const std::string kUpperFrameStrip(35, kDoubleHorizontal);
const std::string kLowerFrameStrip(50, kDoubleHorizontal);
// The two rules are as wide as the headings above them: 8 for EQUATION and RESIDUAL, 11 for DISCHG
// COEF.
const std::string kShortRule(8, kSingleHorizontal);
const std::string kLongRule(11, kSingleHorizontal);
const std::string kLowerRuleStrip(50, kSingleHorizontal);

void put(int row, int col, std::string_view text) {
  console_locate(row, col);
  console_print_line(text);
}

// The view points at the parameter itself, so the text is valid only during this call.
void put(int row, int col, char ch) { put(row, col, std::string_view(&ch, 1)); }

struct EquationRow {
  int row;
  std::string_view name;
};

// These rows must agree with those of kCdScreenFields and kResidualScreenFields, which put the
// numbers beside the names.
constexpr EquationRow kEquationRows[] = {{7, "API,1990"}, {8, "API,1985"}, {9, "ASME,'84"}};

struct Label {
  int row;
  int col;
  std::string_view text;
};

// Each label ends with its equals sign in column 53, and the value blanks start in column 55. A
// longer text needs a smaller col.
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

void set_presentation_color(int fg) {
  if (colour_presentation()) console_set_color(fg, kBackground, kBorder);
}

// The two-step write of every value field.
void show_field(const ValueField& field) {
  // Blanking first removes digits that a wider old value would leave behind. The residual blank
  // covers columns 49 to 54 and so spares the percent sign in 55, which only draw_labels writes.
  put(field.row, field.blank_col, field.blank);
  put(field.row, field.value_col, format_field(field.mask, app.*field.value));
}

// The blanks take the current colours, so the caller sets them first.
void clear_screen() {
  console_set_print_area(1, 25);
  console_locate(1, 1);
  // The 25th line end scrolls the blank screen by one row and leaves row 25
  // blank in the same colours.
  for (int row = 1; row <= 25; ++row) console_print_line(kRowBlank);
}

void draw_frames() {
  set_presentation_color(kFrameColor);
  frame_row(4, 22, 58, kDownRight, kDownLeft, kUpperFrameStrip);
  frame_sides(5, 9, 22, 58);
  frame_row(10, 22, 58, kUpRight, kUpLeft, kUpperFrameStrip);
  put(6, 24, kShortRule);
  put(6, 35, kLongRule);
  put(6, 49, kShortRule);

  frame_row(11, 15, 66, kDownRight, kDownLeft, kLowerFrameStrip);
  frame_sides(12, 18, 15, 66);
  // This row is a rule across the lower frame, parting the inputs in rows 12 to 18 from the entry
  // line in row 20.
  frame_row(19, 15, 66, kVerticalRight, kVerticalLeft, kLowerRuleStrip);
  frame_sides(20, 20, 15, 66);
  frame_row(21, 15, 66, kUpRight, kUpLeft, kLowerFrameStrip);
}

void draw_labels() {
  set_presentation_color(kTitleColor);
  put(2, 6, kTitle);
  set_presentation_color(kValueColor);
  put(5, 24, kTableHeading);
  for (const EquationRow& eq : kEquationRows) {
    put(eq.row, 24, eq.name);
    put(eq.row, 55, kPercent);
  }
  for (const Label& label : kInputLabels) put(label.row, label.col, label.text);
  set_presentation_color(kFrameColor);
  // The prompt is 23 characters long and fills columns 18 to 40, so typing starts right after it
  // at kEntryCol, 41.
  put(kEntryRow, 18, kEntryPrompt);
  set_presentation_color(kTitleColor);
  put(23, 12, kKeyLine);
  // show_field sets no colour, so the value colour must be current when this returns to
  // draw_main_screen.
  set_presentation_color(kValueColor);
}

void draw_main_screen() {
  set_presentation_color(kValueColor);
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
  for (const ValueField& field : kCdScreenFields) show_field(field);
}

void show_residuals() {
  for (const ValueField& field : kResidualScreenFields) show_field(field);
}

void show_beta() {
  show_field(kBetaScreenField);
  app.cycle_state = CYCLE_COMPUTE;
}

void show_diameter() {
  show_field(kDiameterScreenField);
  app.cycle_state = CYCLE_COMPUTE;
}

void show_reynolds() {
  show_field(kReynoldsScreenField);
  app.cycle_state = CYCLE_COMPUTE;
}

void show_measured_cd() {
  // This depends on the command code still standing in `app`, so a full redraw under an M command
  // takes the entered value too.
  if (is_command(app.command_code, CMD_MEASURED)) app.measured_cd = app.entered_measured_cd;
  show_field(kMeasuredCdScreenField);
  app.cycle_state = CYCLE_SHOW;
}

void toggle_color() {
  console_set_color_enabled(true);
  // With the command cleared before the redraw, show_measured_cd leaves measured_cd as it is.
  app.command_code = CMD_NONE;
  app.color_mode = app.color_mode + 1;
  if (app.color_mode > 1) app.color_mode = 0;
  if (app.color_mode == 0) {
    // In mode 0 set_presentation_color does nothing, so the grey on black must be set here, before
    // the redraw. In mode 1 draw_main_screen sets its own colours.
    console_set_color(kMonochromeColor, kBlack, kBlack);
    console_set_color_enabled(false);
  }
  draw_main_screen();
}

}  // namespace korvin
