/*
 * Draws four fixed text pages on the console and moves through them by key. Each page is a
 * compile-time table of line records; show_page clears the screen, hands the records in order to
 * write_line, then blocks for a key. The page functions nest: each calls its successor on M, and
 * the calls unwind together when help ends. Only show_help_pages sets the colour and redraws the
 * main screen, so a caller entering at a later page must see to both. app.entry_line is
 * overwritten on each page and ends up holding the key that closed the help.
 */
#include "help/help_pages.h"

#include <span>
#include <string_view>

#include "console/console.h"
#include "screen/app_state.h"
#include "screen/main_screen.h"

namespace korvin {

namespace {

// How a line of a page is placed: where the previous line end left the
// cursor, at its own row and column, or after blanks up to a column.
enum class Place { kFollow, kLocate, kTab };

// One line of a page: `text` and then `rest` on the same row. Rows and
// columns matter only where the line is placed by them.
struct HelpLine {
  Place place;
  int row;
  int col;
  std::string_view text;
  // Printed directly after `text` with no separator, so the blank between the two must stand at
  // the end of `text`. Empty means that `text` is the whole line.
  std::string_view rest = {};
};

constexpr HelpLine follow(std::string_view text, std::string_view rest = {}) {
  return {Place::kFollow, 0, 0, text, rest};
}
constexpr HelpLine located(int row, int col, std::string_view text, std::string_view rest = {}) {
  return {Place::kLocate, row, col, text, rest};
}
// Row 0 is a filler that write_line never reads for kTab; the line stays on the cursor's current
// row.
constexpr HelpLine tabbed(int col, std::string_view text) { return {Place::kTab, 0, col, text}; }
// Still ends a line when written, so it moves the following kFollow line down one row.
constexpr HelpLine kEmpty = follow("");

// The letter named here must agree with the test in show_page.
constexpr std::string_view kMorePrompt = "<<< Press M for MORE,  press any key to RETURN >>>";
constexpr std::string_view kLastPrompt = "<<< Press any key >>>";
constexpr std::string_view kSetsBeta = "to set the Beta Ratio at 0.55";

// From row 2 the lines flow down to row 20. The prompt is located at row 23, so it stays put while
// the text above grows by no more than two rows.
constexpr HelpLine kUsagePage[] = {
    located(2, 1, " The program computes the predicted discharge coefficients ",
            "and the residuals"),
    follow(" relative to the measured discharge coefficient.  Results ", "from three math"),
    follow(" models are displayed for any given set of parameters (Beta, ", "D, ReD)."),
    kEmpty,
    follow(" The program sets the  Measured Cd  equal to the  API,1990 ", "Cd  unless you"),
    follow(" specify the  Measured Cd  by entering a value for ", "variable M."),
    kEmpty,
    kEmpty,
    follow(" ENTER  X = #   to set the variable X at #"),
    kEmpty,
    follow(" For example,   ENTER   b = 0.55    ", kSetsBeta),
    kEmpty,
    kEmpty,
    follow(" The program ignores blank spaces and equal signs.  ", "Therefore, you can"),
    kEmpty,
    follow("          ENTER   b.55     ", kSetsBeta),
    follow("          ENTER   d1.939   ", "to set the Pipe Diameter at 1.939 inches"),
    follow("          ENTER   r2.5e6   ", "to set Reynolds Number at 2,500,000"),
    follow("          ENTER   m.607    ", "to set the Measured Cd at 0.607"),
    located(23, 14, kMorePrompt),
};

// The empty line after the title takes row 4 and the text is located at row 6, so row 5 is left as
// the clearing left it. The formula then flows to row 10.
constexpr HelpLine kReynoldsPage[] = {
    located(3, 30, "REYNOLDS NUMBER"),
    kEmpty,
    located(6, 1, " The pipe Reynolds number  R  can be obtained for natural ", "gas by using the"),
    follow(" following equation."),
    kEmpty,
    kEmpty,
    tabbed(27, "R  =  1176.78 * Q / D"),
    kEmpty,
    kEmpty,
    kEmpty,
    follow("     Where   Q  is the volumetric flow at standard ", "conditions, MCF per Day,"),
    follow("       and   D  is the pipe inside diameter, inches."),
    kEmpty,
    kEmpty,
    kEmpty,
    follow(" (Ref.: API-2530, Chapter 14.3, Part 3, Eqn 3-31, 1991)"),
    located(23, 14, kMorePrompt),
};

constexpr HelpLine kAgreementPage[] = {
    located(3, 30, "USER'S AGREEMENT"),
    kEmpty,
    follow(" This program was made by Aldous K. Penwry for comparing ", "the predicted"),
    follow(" discharge coefficients computed by three different ", "formulas that represent"),
    follow(" the standard flange-tap orifice meter.  It is a public ", "domain program."),
    kEmpty,
    follow(" The entire risk as to the quality of the program rests ", "solely with the user."),
    kEmpty,
    follow(" In no event will Aldous K. Penwry be liable to users for ", "any damages, in-"),
    follow(" cluding any lost profits, lost savings, or other incidental ", "or consequential"),
    follow(" damages arising out of the use or the inability to use ", "the program."),
    kEmpty,
    follow(" Send your questions or comments to ", "the korvin issue tracker."),
    kEmpty,
    follow(" Program identification is KORVIN, Release 20DEC90."),
    located(23, 14, kMorePrompt),
};

// Each heading shares its row with the first line of its reference.
constexpr HelpLine kReferencesPage[] = {
    located(2, 35, "REFERENCES"),
    kEmpty,
    follow(" API,1990:"),
    located(4, 13, "American Petroleum Institute, 'Natural Gas Fluids Measurement,'"),
    located(5, 13, "Section 3 - 'Concentric Square-Edge Orifice Meter,' Chapter 14,"),
    located(6, 13, "Part 1, 'General Equations and Uncertainty Guideline,' of the"),
    located(7, 13, "'Manual of Petroleum Measurement Standards,' Report API-2530,"),
    located(8, 13, "3rd Edition, September 1990."),
    kEmpty,
    follow(" API,1985:"),
    located(10, 13, "American Petroleum Institute, 'Orifice Metering of Natural Gas"),
    located(11, 13, "and Other Related Hydrocarbon Fluids,' Chapter 14, Section 3 of"),
    located(12, 13, "the 'Manual of Petroleum Measurement Standards,' Report ANSI/"),
    located(13, 13, "API-2530, 1985."),
    kEmpty,
    follow(" ASME,'84:"),
    located(15, 13, "American Society of Mechanical Engineers, 'Measurement of Fluid"),
    located(16, 13, "Flow in Pipes Using Orifice, Nozzle, and Venturi,' Report No."),
    located(17, 13, "MFC-3M-1984, 1984.      Also, International Organization for"),
    located(18, 13, "Standardization, 'Measurement of Fluid Flow by Means of Orifice"),
    located(19, 13, "Plates, Nozzles and Venturi Tubes Inserted in Circular Cross-"),
    located(20, 13, "section Conduits Running Full,' Report No. ISO 5167-1980(E), 1980."),
    located(23, 2, kLastPrompt),
};

void write_line(const HelpLine& line) {
  // May return to a row already ended: on the references page " API,1990:" flows to row 4, then
  // its first reference line is located at row 4, column 13, right of the ten-character heading.
  if (line.place == Place::kLocate) console_locate(line.row, line.col);
  if (line.place == Place::kTab) console_tab(line.col);
  if (!line.rest.empty()) console_print(line.text);
  // Exactly one line end per record, with or without `rest`; kFollow placement counts on this.
  console_print_line(line.rest.empty() ? line.text : line.rest);
}

// Clears the screen, writes the page and the prompt, and waits for a key; the
// key is kept in entry_line. True when it asks for the next page.
bool show_page(std::span<const HelpLine> page) {
  clear_screen();
  for (const HelpLine& line : page) write_line(line);
  app.entry_line = console_wait_key();
  // Compares the whole string, so an empty or longer key text ends the help.
  return app.entry_line == "M" || app.entry_line == "m";
}

}  // namespace

void show_help_pages() {
  set_presentation_color(kWaitColor);
  if (show_page(kUsagePage)) show_reynolds_help();
  // Reached only after the whole chain has returned, whichever page ended it.
  draw_main_screen();
}

// For example, M on page 1 and a blank here return straight to show_help_pages, and the last two
// pages are not shown.
void show_reynolds_help() {
  if (show_page(kReynoldsPage)) show_agreement_help();
}

void show_agreement_help() {
  if (show_page(kAgreementPage)) show_references_help();
}

// The result is dropped because no page follows, so M ends the help here too.
void show_references_help() { show_page(kReferencesPage); }

}  // namespace korvin
