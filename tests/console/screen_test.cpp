// The screen rules on the Screen as plain data: where text lands, in which
// colours, when and what scrolls, what a line end, a tab and a clear do.

#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace korvin {

namespace {

// Checks Screen alone, with no terminal: text is written into an 80 by 25 grid and the cells,
// cursor and print area are read back. Many cases turn on the cursor column 81, Screen::kPastEnd,
// where a full row has been written but the move to the next row is still pending until another
// character comes. Rows that carry their own number show what a scroll moved. Rows and columns
// count from 1.
std::string marked(int row) { return "row " + std::to_string(row); }

// Every row carries its own number, so a scroll shows where each went.
Screen numbered_screen() {
  // The short texts neither fill a row nor end a line, so none of them scrolls, not even the one
  // on row 25 below the starting print area. The cursor is left on row 25, so a test that writes
  // must place it first.
  Screen s;
  for (int row = 1; row <= Screen::kRows; ++row) {
    s.locate(row, 1);
    s.print(marked(row));
  }
  return s;
}

// Six characters are enough to tell "row 2 " from "row 20". The cut is by bytes, which equals
// columns for ASCII text.
std::string start_of(const Screen& s, int row, std::size_t length = 6) {
  return s.row_text(row).substr(0, length);
}

// Compares whole cells, so a blank in the wrong colours or with blink set does not pass.
bool row_is_blank(const Screen& s, int row, Cell blank) {
  for (int col = 1; col <= Screen::kCols; ++col) {
    if (!(s.cell(row, col) == blank)) return false;
  }
  return true;
}

TEST(Screen, StartsBlankInLightGreyOnBlackWithPrintAreaOneTo24) {
  const Screen s;
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 1);
  EXPECT_EQ(s.print_top(), 1);
  EXPECT_EQ(s.print_bottom(), 24);
  EXPECT_EQ(s.fg(), 7);
  EXPECT_EQ(s.bg(), 0);
  EXPECT_FALSE(s.blink());
  EXPECT_EQ(s.border(), 0);
  EXPECT_FALSE(s.color_enabled());
  for (int row = 1; row <= Screen::kRows; ++row) {
    EXPECT_TRUE(row_is_blank(s, row, Cell{' ', 7, 0, false})) << "row " << row;
  }
}

TEST(Screen, CellsOutsideTheScreenAreBlank) {
  Screen s;
  // With the whole screen cleared to 14 on 1, a lookup that fell back on the nearest edge cell
  // would return those colours and not the default cell.
  s.set_color(14, 1, 0);
  s.set_print_area();
  s.clear();
  for (const auto& [row, col] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}, {-5, 200}}) {
    EXPECT_EQ(s.cell(row, col), Cell{}) << row << "," << col;
  }
}

// Positions off the screen are taken as its nearest edge: the write lands in
// a cell of the screen and the cursor and print area stay on it.
TEST(Screen, WritesAtPositionsOffTheScreenLandOnItsEdge) {
  struct Case {
    void (*place)(Screen&);
    int row, col;  // where "x" lands
    const char* why;
  };
  // A column too large is taken as 81 and not 80, so after locate(3, 500) the "x" goes to row 4,
  // column 1. The tab behaves alike: it blanks columns 10 to 80 of row 5 and leaves the move
  // pending, so "x" lands on row 6.
  const Case cases[] = {
      {[](Screen& s) { s.locate(26, 1); }, 25, 1, "one row below the screen"},
      {[](Screen& s) { s.locate(1912, 40); }, 25, 40, "far below"},
      {[](Screen& s) { s.locate(0, 5); }, 1, 5, "row 0"},
      {[](Screen& s) { s.locate(-3, -3); }, 1, 1, "negative row and column"},
      {[](Screen& s) { s.locate(3, 500); }, 4, 1, "past the end: pending wrap, next row"},
      {[](Screen& s) { s.set_print_area(30, 40); }, 25, 1, "a print area below the screen"},
      {[](Screen& s) { s.set_print_area(-2, 0); }, 1, 1, "a print area above the screen"},
      {[](Screen& s) { s.set_print_area(12, 5); }, 12, 1, "bottom above top"},
      {[](Screen& s) {
         s.locate(5, 10);
         s.tab(300);
       },
       6, 1, "a tab beyond the screen stops at the end of the row"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Screen s;
    s.set_print_area();
    c.place(s);
    s.print("x");
    EXPECT_EQ(s.cell(c.row, c.col).ch, 'x');
    EXPECT_GE(s.cursor_row(), 1);
    EXPECT_LE(s.cursor_row(), Screen::kRows);
    EXPECT_GE(s.cursor_col(), 1);
    EXPECT_LE(s.cursor_col(), Screen::kPastEnd);
    EXPECT_GE(s.print_top(), 1);
    EXPECT_LE(s.print_top(), s.print_bottom());
    EXPECT_LE(s.print_bottom(), Screen::kRows);
    // Counting over the whole grid shows that the text was written once and nowhere else as well.
    int written = 0;
    for (int row = 1; row <= Screen::kRows; ++row) {
      for (int col = 1; col <= Screen::kCols; ++col) written += s.cell(row, col).ch == 'x';
    }
    EXPECT_EQ(written, 1);
    // The object is whole: ordinary writes still land where they should.
    s.set_print_area();
    s.locate(25, 80);
    s.print("y");
    EXPECT_EQ(s.cell(25, 80).ch, 'y');
  }
}

TEST(Screen, PrintFollowsTheWrapRule) {
  struct Case {
    int col;        // cursor column before the print (81: just wrote column 80)
    int length;     // characters printed
    int first_row;  // where the first character lands, rows counted from 10
    int first_col;
    int end_row;  // the cursor afterwards
    int end_col;
    const char* why;
  };
  // From column 30 there are 80 - 30 + 1 = 51 cells. A text of 56 does not fit, so a line end
  // comes first and the text fills columns 1 to 56 of row 11, leaving the cursor in 57. From
  // column 1 a line end would gain nothing, so 200 characters run on as 80, 80 and 40 and end on
  // row 12, column 41.
  const Case cases[] = {
      {30, 56, 11, 1, 11, 57, "56 characters do not fit in the 51 cells from column 30"},
      {30, 51, 10, 30, 10, 81, "51 fit exactly: no line end, the cursor is past the end"},
      {30, 52, 11, 1, 11, 53, "one too many moves the whole text"},
      {1, 80, 10, 1, 10, 81, "a full row from column 1"},
      {1, 100, 10, 1, 11, 21, "longer than a row from column 1 runs on"},
      {1, 200, 10, 1, 12, 41, "over three rows"},
      {5, 100, 11, 1, 12, 21, "longer than a row always starts in column 1"},
      {80, 1, 10, 80, 10, 81, "one character in the last column"},
      {80, 2, 11, 1, 11, 3, "two do not fit in the last column"},
      {81, 1, 11, 1, 11, 2, "past the end, the pending move happens first"},
      {81, 80, 11, 1, 11, 81, "past the end, a full row goes on the next one"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Screen s;
    s.set_print_area();
    // Column 81 is reached by filling the row, the way ordinary output gets there.
    if (c.col == Screen::kPastEnd) {
      s.locate(10, 1);
      s.print(std::string(80, '.'));
    } else {
      s.locate(10, c.col);
    }
    // The "A" marks where the text begins. The length must be at least 1, as length - 1 is
    // converted to an unsigned size.
    s.print("A" + std::string(static_cast<std::size_t>(c.length - 1), 'b'));
    EXPECT_EQ(s.cell(c.first_row, c.first_col).ch, 'A');
    EXPECT_EQ(s.cursor_row(), c.end_row);
    EXPECT_EQ(s.cursor_col(), c.end_col);
  }
}

TEST(Screen, PrintingNothingChangesNothing) {
  for (const int col : {1, 40, 80}) {
    Screen s;
    s.locate(10, col);
    s.print("");
    EXPECT_EQ(s.cursor_row(), 10);
    EXPECT_EQ(s.cursor_col(), col);
  }
  Screen s;
  s.locate(10, 1);
  // Fills the row so that a move is pending; the empty print after it must leave that move pending
  // and the cursor in column 81.
  s.print(std::string(80, 'x'));
  s.print("");
  EXPECT_EQ(s.cursor_row(), 10) << "an empty text does not perform the pending move";
  EXPECT_EQ(s.cursor_col(), Screen::kPastEnd);
}

TEST(Screen, LineEndAfterEightyCharactersMovesOneRow) {
  Screen s;
  s.locate(3, 1);
  // The text leaves the cursor in column 81 and the line end uses up the pending move. Making both
  // moves would put the cursor on row 5 and leave an empty row between.
  s.print_line(std::string(80, 'x'));
  EXPECT_EQ(s.cursor_row(), 4);
  EXPECT_EQ(s.cursor_col(), 1);
  EXPECT_EQ(s.cell(4, 1).ch, ' ') << "nothing written on the next row";
  s.print("y");
  EXPECT_EQ(s.cell(4, 1).ch, 'y');
}

TEST(Screen, TextTakesTheCurrentColoursAndBlink) {
  Screen s;
  s.set_color(14, 1, 8);
  s.locate(2, 2);
  s.print("Y");
  // 20 is 16 + 4, so the cell holds colour 4 with blink set and not the number 20.
  s.set_color(20, 3, 0);  // 16 to 31: the same colour, blinking
  s.print("b");
  EXPECT_EQ(s.cell(2, 2), (Cell{'Y', 14, 1, false}));
  EXPECT_EQ(s.cell(2, 3), (Cell{'b', 4, 3, true}));
}

TEST(Screen, SetColorReadsBlinkFromTheForeground) {
  struct Case {
    int fg, bg, border;
    std::uint8_t want_fg;
    bool want_blink;
    const char* why;
  };
  // From 16 on, the foreground is the number less 16 with blink on: 30 gives 14, blinking.
  // Background and border are taken as given.
  const Case cases[] = {
      {0, 0, 0, 0, false, "black"},
      {15, 7, 15, 15, false, "the brightest plain colour"},
      {16, 1, 8, 0, true, "16 is black, blinking"},
      {30, 1, 8, 14, true, "30 is yellow, blinking"},
      {31, 7, 0, 15, true, "31 is bright white, blinking"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Screen s;
    s.set_color(c.fg, c.bg, c.border);
    EXPECT_EQ(s.fg(), c.want_fg);
    EXPECT_EQ(s.blink(), c.want_blink);
    EXPECT_EQ(s.bg(), c.bg);
    EXPECT_EQ(s.border(), c.border);
  }
}

// Colours are stored in each cell when it is written, so a later set_color does not reach text
// already there. The border belongs to the screen as a whole and follows at once.
TEST(Screen, CellsKeepTheirColoursWhenTheColoursChange) {
  Screen s;
  s.set_color(10, 0, 0);
  s.locate(5, 5);
  s.print("g");
  s.set_color(12, 1, 8);
  EXPECT_EQ(s.cell(5, 5), (Cell{'g', 10, 0, false}));
  EXPECT_EQ(s.border(), 8) << "the border changes at once";
}

TEST(Screen, LineEndScrollsOnlyAtTheBottomOfThePrintArea) {
  struct Case {
    int top, bottom;  // print area
    int row;          // cursor row at the line end
    int want_row;
    bool scrolls;
    const char* why;
  };
  // A scroll needs the cursor exactly on the bottom row of the area. Anywhere else the line end
  // moves it one row down, also below the area, except on row 25, where there is no row left and
  // it stays.
  const Case cases[] = {
      {1, 24, 5, 6, false, "inside the area the cursor moves down"},
      {1, 24, 23, 24, false, "onto the bottom row, no scroll yet"},
      {1, 24, 24, 24, true, "at the bottom row of 1 to 24"},
      {1, 25, 25, 25, true, "1 to 25: row 25 scrolls the whole screen"},
      {10, 20, 20, 20, true, "a band in the middle"},
      {10, 20, 5, 6, false, "above the area"},
      {7, 7, 7, 7, true, "an area of one row"},
      {10, 20, 22, 23, false, "below the area: the cursor moves down, nothing scrolls"},
      {1, 24, 25, 25, false, "row 25 below 1 to 24: the cursor stays, nothing scrolls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Screen s = numbered_screen();
    s.set_print_area(c.top, c.bottom);
    s.locate(c.row, 40);
    s.line_end();
    EXPECT_EQ(s.cursor_row(), c.want_row);
    EXPECT_EQ(s.cursor_col(), 1);
    for (int row = 1; row <= Screen::kRows; ++row) {
      // Rows outside the area, or all rows when nothing scrolls, keep their own number. Inside a
      // scrolled area each row shows the number of the one below it, and the bottom row comes in
      // blank. With a one-row area only that last branch applies.
      const bool inside = row >= c.top && row <= c.bottom;
      if (!c.scrolls || !inside) {
        EXPECT_EQ(start_of(s, row), start_of(numbered_screen(), row)) << "row " << row;
      } else if (row < c.bottom) {
        EXPECT_EQ(start_of(s, row), start_of(numbered_screen(), row + 1)) << "row " << row;
      } else {
        EXPECT_TRUE(row_is_blank(s, row, Cell{' ', 7, 0, false})) << "row " << row;
      }
    }
  }
}

TEST(Screen, ScrolledInRowIsBlankInTheCurrentColours) {
  Screen s = numbered_screen();
  s.set_print_area();
  s.set_color(14, 1, 8);
  s.locate(25, 1);
  // "last" is written on row 25 first, and the line end then carries it up to row 24. The row that
  // comes in takes 14 on 1, while the scrolled rows keep their text.
  s.print_line("last");
  EXPECT_EQ(s.cursor_row(), 25);
  EXPECT_EQ(start_of(s, 24, 4), "last");
  EXPECT_EQ(start_of(s, 1), "row 2 ");
  EXPECT_TRUE(row_is_blank(s, 25, Cell{' ', 14, 1, false}));
}

TEST(Screen, PendingWrapAtTheBottomScrollsOnceWhenTheNextCharacterComes) {
  Screen s = numbered_screen();
  s.set_print_area(1, 24);
  s.locate(24, 1);
  // Fills row 24 and leaves the move pending. The "n" then makes that move, which scrolls rows 1
  // to 24 once: the z row goes to 23 and "n" to row 24, column 1.
  s.print(std::string(80, 'z'));
  EXPECT_EQ(s.cursor_col(), Screen::kPastEnd);
  EXPECT_EQ(start_of(s, 1), "row 1 ") << "no scroll before anything more is written";
  s.print("n");
  EXPECT_EQ(s.cursor_row(), 24);
  EXPECT_EQ(s.cursor_col(), 2);
  EXPECT_EQ(s.row_text(23), std::string(80, 'z'));
  EXPECT_EQ(s.cell(24, 1).ch, 'n');
  EXPECT_EQ(start_of(s, 1), "row 2 ");
  EXPECT_EQ(start_of(s, 25), "row 25") << "row 25 lies outside the area";
}

TEST(Screen, TabWritesBlanksUpToTheCellBeforeTheColumn) {
  struct Case {
    int col;       // cursor column before (81: past the end)
    int tab;       // the column asked for
    int want_row;  // rows counted from 10
    int want_col;
    int blanks;  // blanks written on the cursor's final row, from column 1 or the start column
    const char* why;
  };
  // From column 40 the target 27 lies behind the cursor, so a line end leads to row 11 and columns
  // 1 to 26 are blanked. From 10 to 80 the blanks fill columns 10 to 79, which makes 70.
  const Case cases[] = {
      {1, 27, 10, 27, 26, "from column 1: 26 blanks"},
      {40, 27, 11, 27, 26, "beyond the column: a line end, then 26 blanks"},
      {27, 27, 10, 27, 0, "already there: nothing"},
      {28, 27, 11, 27, 26, "one beyond is beyond"},
      {81, 27, 11, 27, 26, "past the end: the one pending move, then the blanks"},
      {10, 80, 10, 80, 70, "up to column 79"},
      {1, 1, 10, 1, 0, "column 1 from column 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Screen s;
    s.set_print_area();
    // Both rows are filled with "#" so that a cell the tab did not write can be told from one it
    // did. The move left pending by row 11 is dropped by the locate below.
    for (int row = 10; row <= 11; ++row) {
      s.locate(row, 1);
      s.print(std::string(80, '#'));
    }
    // For the case past the end the cursor is put in column 80 and one more "#" written there,
    // which leaves the move pending on row 10.
    s.locate(10, std::min(c.col, Screen::kCols));
    if (c.col == Screen::kPastEnd) s.print("#");
    s.set_color(14, 1, 0);
    s.tab(c.tab);
    EXPECT_EQ(s.cursor_row(), c.want_row);
    EXPECT_EQ(s.cursor_col(), c.want_col);
    // If the tab stayed on row 10 its blanks begin at the starting column; after a line end they
    // begin at column 1.
    const int from = c.want_row == 10 ? c.col : 1;
    int blanks = 0;
    for (int col = from; col < c.want_col; ++col) {
      // The colours were changed after the rows were filled, so a match on 14 on 1 means that the
      // tab wrote this cell.
      if (s.cell(c.want_row, col) == Cell{' ', 14, 1, false}) ++blanks;
    }
    EXPECT_EQ(blanks, c.blanks);
    EXPECT_EQ(s.cell(c.want_row, c.want_col).ch, '#') << "the column itself is not written";
  }
}

TEST(Screen, ClearBlanksThePrintAreaInTheCurrentColours) {
  Screen s = numbered_screen();
  s.set_print_area(5, 9);
  s.locate(7, 30);
  s.set_color(14, 1, 8);
  // Clears rows 5 to 9 alone and puts the cursor at the top of that area, not at the top of the
  // screen.
  s.clear();
  EXPECT_EQ(s.cursor_row(), 5);
  EXPECT_EQ(s.cursor_col(), 1);
  for (int row = 1; row <= Screen::kRows; ++row) {
    if (row >= 5 && row <= 9) {
      EXPECT_TRUE(row_is_blank(s, row, Cell{' ', 14, 1, false})) << "row " << row;
    } else {
      EXPECT_EQ(start_of(s, row), start_of(numbered_screen(), row)) << "row " << row;
    }
  }
}

TEST(Screen, BlueClearGivesABlueScreenAndYellowText) {
  Screen s;
  s.set_print_area();
  s.set_color(14, 1, 8);
  s.clear();
  // The clear has left the cursor in row 1, column 1, so the "Y" lands there. The text keeps the
  // background at 1, which lets the loop test all cells alike.
  s.print("Yellow");
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int col = 1; col <= Screen::kCols; ++col) ASSERT_EQ(s.cell(row, col).bg, 1);
  }
  EXPECT_EQ(s.border(), 8);
  EXPECT_EQ(s.cell(1, 1), (Cell{'Y', 14, 1, false}));
}

TEST(Screen, PrintAreaPutsTheCursorAtItsTop) {
  Screen s;
  s.locate(12, 40);
  s.set_print_area(3, 18);
  EXPECT_EQ(s.print_top(), 3);
  EXPECT_EQ(s.print_bottom(), 18);
  EXPECT_EQ(s.cursor_row(), 3);
  EXPECT_EQ(s.cursor_col(), 1);
  s.locate(12, 40);
  // Without arguments the area is the whole screen, 1 to 25, which differs from the 1 to 24 a new
  // Screen starts with.
  s.set_print_area();
  EXPECT_EQ(s.print_top(), 1);
  EXPECT_EQ(s.print_bottom(), 25);
  EXPECT_EQ(s.cursor_row(), 1);
  EXPECT_EQ(s.cursor_col(), 1);
}

TEST(Screen, LocateWritesNothing) {
  Screen s = numbered_screen();
  s.locate(25, 80);
  EXPECT_EQ(s.cursor_row(), 25);
  EXPECT_EQ(s.cursor_col(), 80);
  EXPECT_EQ(start_of(s, 25), "row 25");
  EXPECT_EQ(s.cell(25, 80).ch, ' ');
}

TEST(Screen, ColourSwitchToTheSettingInForceChangesNothing) {
  for (const bool setting : {false, true}) {
    SCOPED_TRACE(setting ? "on" : "off");
    Screen s;
    // A new Screen has colour off, so for the "on" case it is switched first. That switch resets
    // the screen and has to come before the area and the text are set.
    if (setting) s.set_color_enabled(true);
    s.set_print_area(3, 18);
    s.set_color(14, 1, 8);
    s.locate(3, 1);
    s.print("kept");
    s.locate(13, 13);
    // A full copy, so the comparison below does not follow changes made to s.
    const Screen before = s;
    s.set_color_enabled(setting);
    for (int row = 1; row <= Screen::kRows; ++row) {
      for (int col = 1; col <= Screen::kCols; ++col) {
        ASSERT_EQ(s.cell(row, col), before.cell(row, col)) << row << "," << col;
      }
    }
    EXPECT_EQ(s.cursor_row(), 13);
    EXPECT_EQ(s.cursor_col(), 13);
    EXPECT_EQ(s.print_top(), 3);
    EXPECT_EQ(s.print_bottom(), 18);
    EXPECT_EQ(s.color_enabled(), setting);
  }
}

TEST(Screen, ColourSwitchSetsTheTextModeUpAnew) {
  for (const bool to : {true, false}) {
    SCOPED_TRACE(to ? "to colour" : "to monochrome");
    Screen s;
    // Starts from the opposite setting, so that the call under test is a real change in both
    // directions.
    if (!to) s.set_color_enabled(true);
    // With the area down to row 25 and text on all rows, the reset must bring the bottom back to
    // 24 and still blank row 25.
    s.set_print_area(1, 25);
    for (int row = 1; row <= Screen::kRows; ++row) {
      s.locate(row, 1);
      s.print(marked(row));
    }
    s.locate(25, 10);
    s.set_color_enabled(to);
    EXPECT_EQ(s.color_enabled(), to);
    EXPECT_EQ(s.print_top(), 1);
    EXPECT_EQ(s.print_bottom(), 24);
    EXPECT_EQ(s.cursor_row(), 1);
    EXPECT_EQ(s.cursor_col(), 1);
    for (int row = 1; row <= Screen::kRows; ++row) {
      EXPECT_EQ(s.row_text(row), std::string(80, ' ')) << "row " << row << ", outside the area too";
    }
  }
}

TEST(Screen, PutCharRunsOnWithoutALineEndFirst) {
  Screen s;
  s.set_print_area();
  s.locate(10, 79);
  // "a" and "b" take columns 79 and 80, the move is then pending, and "c" makes it and lands on
  // row 11, column 1.
  for (const char c : std::string("abc")) s.put_char(static_cast<std::uint8_t>(c));
  EXPECT_EQ(s.cell(10, 79).ch, 'a');
  EXPECT_EQ(s.cell(10, 80).ch, 'b');
  EXPECT_EQ(s.cell(11, 1).ch, 'c');
  EXPECT_EQ(s.cursor_row(), 11);
  EXPECT_EQ(s.cursor_col(), 2);

  Screen p;
  p.set_print_area();
  p.locate(10, 79);
  // Three characters do not fit in the two cells left, so print ends the line first and column 79
  // stays blank.
  p.print("abc");
  EXPECT_EQ(p.cell(10, 79).ch, ' ') << "print moves a text that does not fit";
  EXPECT_EQ(p.cell(11, 1).ch, 'a');
}

TEST(Screen, PutCharBelowThePrintAreaScrollsIt) {
  Screen s = numbered_screen();
  s.set_print_area(20, 24);
  s.locate(24, 80);
  s.put_char('x');
  // The "x" in column 80 left the move pending on the bottom row of the area. This character makes
  // it: rows 20 to 24 scroll once, "x" goes up to row 23 and "y" starts row 24, while row 19
  // outside the area stays.
  s.put_char('y');
  EXPECT_EQ(s.cursor_row(), 24);
  EXPECT_EQ(s.cell(23, 80).ch, 'x');
  EXPECT_EQ(s.cell(24, 1).ch, 'y');
  EXPECT_EQ(start_of(s, 20), "row 21");
  EXPECT_EQ(start_of(s, 19), "row 19");
}

TEST(Screen, PutCharStoresControlCodesAsGlyphs) {
  Screen s;
  s.put_char(1);
  s.put_char(0xC9);
  EXPECT_EQ(s.cell(1, 1).ch, 1);
  // Each of the two glyphs takes three bytes in UTF-8, so six bytes are two columns here.
  EXPECT_EQ(s.row_text(1).substr(0, 6), "☺╔");
}

TEST(Screen, RowTextShowsCodePage437AsUtf8) {
  Screen s;
  s.locate(4, 1);
  s.print("\xC9\xCD\xBB \xBA \xC8\xCD\xBC \xC7\xC4\xB6 \x82");
  // The length is taken from the expected string in bytes, since row_text is UTF-8 and its glyphs
  // take one to three bytes each here.
  EXPECT_EQ(s.row_text(4).substr(0, std::string("╔═╗ ║ ╚═╝ ╟─╢ é").size()), "╔═╗ ║ ╚═╝ ╟─╢ é");
  EXPECT_EQ(s.row_text(5), std::string(80, ' '));
}

}  // namespace

}  // namespace korvin
