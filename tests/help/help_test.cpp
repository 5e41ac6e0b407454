/*
 * Plays keystrokes into the application and checks the four help pages on the emulated terminal,
 * first row by row, then in colour. A page is reached by typing h, Enter and one M for each page
 * after the first, and its stored text is compared with the screen as a whole, so a missing blank
 * row or a shifted column fails. One test instead queues a complete key sequence plus one extra
 * key and runs a single command cycle, which shows how many keys the help consumed and whether the
 * main screen came back unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_cycle.h"
#include "console/terminal.h"
#include "help/help_pages.h"
#include "screen/app_state.h"
#include "tests/support/app_fixture.h"

namespace korvin {

namespace {

using HelpPages = AppFixture;

// Rows 1 to 25 of each page, trailing blanks removed.
const std::vector<std::string> kUsagePage = {
    "",
    " The program computes the predicted discharge coefficients and the residuals",
    " relative to the measured discharge coefficient.  Results from three math",
    " models are displayed for any given set of parameters (Beta, D, ReD).",
    "",
    " The program sets the  Measured Cd  equal to the  API,1990 Cd  unless you",
    " specify the  Measured Cd  by entering a value for variable M.",
    "",
    "",
    " ENTER  X = #   to set the variable X at #",
    "",
    " For example,   ENTER   b = 0.55    to set the Beta Ratio at 0.55",
    "",
    "",
    " The program ignores blank spaces and equal signs.  Therefore, you can",
    "",
    "          ENTER   b.55     to set the Beta Ratio at 0.55",
    "          ENTER   d1.939   to set the Pipe Diameter at 1.939 inches",
    "          ENTER   r2.5e6   to set Reynolds Number at 2,500,000",
    "          ENTER   m.607    to set the Measured Cd at 0.607",
    "",
    "",
    "             <<< Press M for MORE,  press any key to RETURN >>>",
    "",
    "",
};

// Leading blanks count in the comparison: the formula has 26 of them, which puts its R in column
// 27. The vector must keep 25 elements, blank rows at the end included.
const std::vector<std::string> kReynoldsPage = {
    "",
    "",
    "                             REYNOLDS NUMBER",
    "",
    "",
    " The pipe Reynolds number  R  can be obtained for natural gas by using the",
    " following equation.",
    "",
    "",
    "                          R  =  1176.78 * Q / D",
    "",
    "",
    "",
    "     Where   Q  is the volumetric flow at standard conditions, MCF per Day,",
    "       and   D  is the pipe inside diameter, inches.",
    "",
    "",
    "",
    " (Ref.: API-2530, Chapter 14.3, Part 3, Eqn 3-31, 1991)",
    "",
    "",
    "",
    "             <<< Press M for MORE,  press any key to RETURN >>>",
    "",
    "",
};

// The contact sentence is element 14 counted from 0, hence screen row 15, which
// ContactRowFitsTheScreen reads by number. A row added or removed above it must change that test
// too.
const std::vector<std::string> kAgreementPage = {
    "",
    "",
    "                             USER'S AGREEMENT",
    "",
    " This program was made by Aldous K. Penwry for comparing the predicted",
    " discharge coefficients computed by three different formulas that represent",
    " the standard flange-tap orifice meter.  It is a public domain program.",
    "",
    " The entire risk as to the quality of the program rests solely with the user.",
    "",
    " In no event will Aldous K. Penwry be liable to users for any damages, in-",
    " cluding any lost profits, lost savings, or other incidental or consequential",
    " damages arising out of the use or the inability to use the program.",
    "",
    " Send your questions or comments to the korvin issue tracker.",
    "",
    " Program identification is KORVIN, Release 20DEC90.",
    "",
    "",
    "",
    "",
    "",
    "             <<< Press M for MORE,  press any key to RETURN >>>",
    "",
    "",
};

// The prompt is in row 23 as on the other pages, but it offers no M because no page follows.
const std::vector<std::string> kReferencesPage = {
    "",
    "                                  REFERENCES",
    "",
    " API,1990:  American Petroleum Institute, 'Natural Gas Fluids Measurement,'",
    "            Section 3 - 'Concentric Square-Edge Orifice Meter,' Chapter 14,",
    "            Part 1, 'General Equations and Uncertainty Guideline,' of the",
    "            'Manual of Petroleum Measurement Standards,' Report API-2530,",
    "            3rd Edition, September 1990.",
    "",
    " API,1985:  American Petroleum Institute, 'Orifice Metering of Natural Gas",
    "            and Other Related Hydrocarbon Fluids,' Chapter 14, Section 3 of",
    "            the 'Manual of Petroleum Measurement Standards,' Report ANSI/",
    "            API-2530, 1985.",
    "",
    " ASME,'84:  American Society of Mechanical Engineers, 'Measurement of Fluid",
    "            Flow in Pipes Using Orifice, Nozzle, and Venturi,' Report No.",
    "            MFC-3M-1984, 1984.      Also, International Organization for",
    "            Standardization, 'Measurement of Fluid Flow by Means of Orifice",
    "            Plates, Nozzles and Venturi Tubes Inserted in Circular Cross-",
    "            section Conduits Running Full,' Report No. ISO 5167-1980(E), 1980.",
    "",
    "",
    " <<< Press any key >>>",
    "",
    "",
};

TEST_F(HelpPages, EachPageRowByRow) {
  struct Case {
    // Typed after h and Enter. An empty string stays on page 1, and MMM turns three pages to reach
    // page 4.
    const char* keys;
    const std::vector<std::string>* page;
    const char* why;
  };
  const Case cases[] = {
      {"", &kUsagePage, "page 1: how to use the program"},
      {"M", &kReynoldsPage, "page 2: the Reynolds number, its formula from column 27"},
      {"MM", &kAgreementPage, "page 3: the user's agreement and the project's contact"},
      {"MMM", &kReferencesPage, "page 4: each heading shares its row with its first reference"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The case before stopped in the middle of the help, so each page is reached from a new
    // start-up.
    reset();
    start();
    enter_until_wait(std::string("h\r") + c.keys);
    EXPECT_EQ(rows(), *c.page);
    // No c command was entered here, so the page must still have the monochrome presentation.
    expect_monochrome();
  }
}

// Checks the contact row without fixing the contact itself: the sentence must start the row,
// something must follow it, and it must end before the right edge.
TEST_F(HelpPages, ContactRowFitsTheScreen) {
  start();
  enter_until_wait("h\rMM");
  const std::string contact = row(15);
  EXPECT_EQ(contact.rfind(" Send your questions or comments to ", 0), 0u);
  EXPECT_GT(contact.size(), std::string(" Send your questions or comments to ").size());
  // The fixed part takes 36 columns. With column 80 blank, the contact has columns 37 to 79, at
  // most 43 characters.
  EXPECT_EQ(cell(15, 80).ch, ' ');
}

TEST_F(HelpPages, ChainOnExactlyMAndRedrawTheMainScreenHoweverTheyEnd) {
  struct Case {
    // The last key is the one that ends the help; those before it are M or m and turn a page. In
    // the row of four Ms, three turn pages and the fourth ends page 4.
    std::vector<Key> keys;
    const char* why;
  };
  const Key kM = char_key('M');
  const Key km = char_key('m');
  const Case cases[] = {
      {{char_key('x')}, "any other letter ends page 1"},
      {{kM, char_key('x')}, "leaving from page 2"},
      {{km, km, char_key('1')}, "lower-case m chains; a digit ends page 3"},
      {{kM, kM, kM, kM}, "any key on page 4 ends the help, M included"},
      {{kM, km, kM, char_key(' ')}, "a blank ends page 4"},
      {{char_key('\r')}, "Enter ends"},
      {{char_key(27)}, "Esc ends"},
      {{char_key('n')}, "a letter close to m ends"},
      {{Key{KeyCode::Function, 1, 0}}, "a key without a character ends"},
      {{kM, Key{KeyCode::Left, 0, 0}}, "an arrow key on page 2 ends"},
  };
  // Queued behind the keys of each case. If the help read one key too many the queue would be
  // empty, and if it read one too few the ending key would still stand before this one.
  const Key sentinel = char_key('Z');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    reset();
    start();
    // Beta and the measured Cd are moved off their start-up values, so a redraw that fell back to
    // those values would not match.
    enter("b.55");
    enter("m.607");
    std::vector<std::string> expected = rows();
    expected[19] = kStartScreen[19];  // the redraw clears "Wait"
    // A copy taken before the help runs, to show below that paging leaves the inputs and a
    // computed residual alone.
    const AppState before = app;

    terminal.type("h\r");
    for (const Key& key : c.keys) terminal.press(key);
    terminal.press(sentinel);
    run_command_cycle();

    EXPECT_EQ(rows(), expected);
    // ASSERT, not EXPECT, because front() on the next line needs a key to be there.
    ASSERT_EQ(terminal.keys().size(), 1u) << "the help read a key too many or too few";
    EXPECT_EQ(terminal.keys().front(), sentinel);
    EXPECT_EQ(app.cycle_state, CYCLE_HELP);
    EXPECT_EQ(terminal.beeps, 0);
    const Key last = c.keys.back();
    // The ending key is left as an entry line of exactly one character. A key without a character,
    // such as the function key or the arrow, gives one NUL, which is not the same as an empty
    // string.
    EXPECT_EQ(app.entry_line,
              std::string(1, last.code == KeyCode::Char ? static_cast<char>(last.ch) : '\0'));
    EXPECT_EQ(app.beta, before.beta);
    EXPECT_EQ(app.measured_cd, before.measured_cd);
    EXPECT_EQ(app.residual_api1985, before.residual_api1985);
  }
}

// There is no reset between the pages, so the single c command has to hold for the four of them
// and for the main screen afterwards.
TEST_F(HelpPages, ColourPresentationIsLightGreenOnBlueAndTheMainScreenGetsItsColoursBack) {
  start();
  enter("c");
  for (const char* keys : {"", "M", "MM", "MMM"}) {
    SCOPED_TRACE(keys);
    enter_until_wait(std::string("h\r") + keys);
    EXPECT_EQ(screen().border(), 8);
    // Wrong cells are counted and reported once per page, since a wrong attribute could otherwise
    // give a message for every cell of the screen. Blank cells are checked like the others.
    int wrong = 0;
    for (int r = 1; r <= Screen::kRows; ++r) {
      for (int c = 1; c <= Screen::kCols; ++c) {
        if (cell(r, c).fg != 10 || cell(r, c).bg != 1) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
  // The x ends page 1, and the main screen must then show its start-up text again, in the colours
  // of the main screen and not those of the help.
  enter("h", "x");
  EXPECT_EQ(rows(), kStartScreen);
  expect_colour_main_screen();
}

}  // namespace

}  // namespace korvin
