// What the window leaves on standard output when it goes.
#include "frontends/pixels/final_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvane::frontends::pixels {
namespace {

pc::TextScreen screenWith(const std::vector<std::string>& rows, int cursorRow) {
  pc::TextScreen text;
  // The rows count from 0 here, while the screen's columns and rows count from 1.
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      text.at(int(c) + 1, int(r) + 1).code = static_cast<std::uint8_t>(rows[r][c]);
  // The cursor's row decides how many lines come out: two rows of text with the cursor on row 4
  // give two more empty lines.
  text.cursorRow = cursorRow;
  return text;
}

TEST(FinalScreen, RowsUpToTheCursorAsUtf8Lines) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    int cursorRow;
    std::string out;
  };
  // The row with zero codes is built with its length, 10, since a C string would end at the first
  // zero.
  const Case cases[] = {
      {"exit screen", {"Zelvane", "Version 1.0"}, 4, "Zelvane\nVersion 1.0\n\n\n"},
      {"rows below the cursor are left out", {"one", "two", "three"}, 2, "one\ntwo\n"},
      {"inner blanks kept, trailing blanks and code 0 cut",
       {std::string("a  b   \0\0 ", 10)},
       1,
       "a  b\n"},
      {"code page 437 as UTF-8",
       {"\xDA\xC4\xBF caf\x82"},
       1,
       "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 caf\xC3\xA9\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(finalScreenText(screenWith(c.rows, c.cursorRow)), c.out) << c.name;
}

TEST(FinalScreen, AFullRowIsWrittenWhole) {
  // With no trailing blank to cut, the last column must survive, and one newline follows.
  const std::string full(pc::TextScreen::kColumns, 'x');
  EXPECT_EQ(finalScreenText(screenWith({full}, 1)), full + "\n");
}

}  // namespace
}  // namespace zelvane::frontends::pixels
