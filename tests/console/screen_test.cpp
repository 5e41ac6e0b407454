#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Screen, LineEndAfterEightyCharactersMovesOneRow) {
  Screen s;
  s.locate(3, 1);
  s.print(std::string(80, 'x'));
  EXPECT_EQ(s.cursor_col(), Screen::kPastEnd);
  EXPECT_EQ(s.cursor_row(), 3);
  s.line_end();
  EXPECT_EQ(s.cursor_row(), 4);
  EXPECT_EQ(s.cursor_col(), 1);
}

TEST(Screen, LineEndOnBottomRowScrollsOnlyThePrintArea) {
  Screen s;
  s.set_print_area();
  s.locate(1, 1);
  s.print("top");
  s.locate(25, 1);
  s.print("bottom");
  s.set_color(14, 1, 8);
  s.locate(25, 1);
  s.line_end();
  EXPECT_EQ(s.cursor_row(), 25);
  EXPECT_EQ(s.row_text(24).substr(0, 6), "bottom");
  EXPECT_EQ(s.cell(25, 1), (Cell{' ', 14, 1, false}));
  EXPECT_NE(s.row_text(1).substr(0, 3), "top");
}

TEST(Screen, TextThatDoesNotFitStartsOnTheNextRow) {
  Screen s;
  s.set_print_area();
  s.locate(5, 30);
  s.print(std::string(56, 'a'));
  EXPECT_EQ(s.cell(5, 30).ch, ' ');
  EXPECT_EQ(s.cell(6, 1).ch, 'a');
  EXPECT_EQ(s.cursor_row(), 6);
  EXPECT_EQ(s.cursor_col(), 57);
}

}  // namespace
