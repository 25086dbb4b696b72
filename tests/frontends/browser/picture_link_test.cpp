// The seed and letters of a page's address: the picture they name, or why there is none.
#include "frontends/browser/picture_link.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace zelvane::frontends::browser {
namespace {

using Text = std::optional<std::string_view>;

// Leading zeros do not make a seed octal or wrong: "00077" is 77. Letters come back in capitals
// and filled up with spaces to three, so "z" becomes "Z" and two spaces.
TEST(PictureLink, NamesThePictureAsZelvaneRenderTakesIt) {
  const struct {
    Text seed, letters;
    std::uint16_t expectedSeed;
    const char* expectedLetters;
  } cases[] = {
      {"0", "ABC", 0, "ABC"}, {"65535", "mWb", 65535, "MWB"}, {"00077", "a c", 77, "A C"},
      {"12", "z", 12, "Z  "}, {"12", " q", 12, " Q "},        {"9", "   ", 9, "   "},
  };
  for (const auto& c : cases) {
    const auto link = readPictureLink(c.seed, c.letters);
    ASSERT_TRUE(link) << *c.seed << " " << *c.letters << ": " << link.error();
    // There are two layers: the outer result says whether the link was good, the inner optional
    // whether it named a picture.
    ASSERT_TRUE(*link);
    EXPECT_EQ((*link)->seed, c.expectedSeed);
    EXPECT_EQ((*link)->letters, c.expectedLetters);
  }
}

// Both parts absent is a success holding nothing; only one absent is an error, as the next test
// shows.
TEST(PictureLink, NoLinkIsNoProblem) {
  const auto link = readPictureLink(std::nullopt, std::nullopt);
  ASSERT_TRUE(link);
  EXPECT_FALSE(*link);
}

// 65536 is one past the largest seed. An empty seed is not an absent one: it is quoted back as "",
// while nullopt gives "no seed".
TEST(PictureLink, AWrongLinkSaysWhyAndShowsNoPicture) {
  const struct {
    Text seed, letters;
    const char* why;
  } cases[] = {
      {std::nullopt, "ABC", "no seed"},
      {"5", std::nullopt, "no letters"},
      {"65536", "ABC", "\"65536\""},
      {"-1", "ABC", "\"-1\""},
      {"+5", "ABC", "\"+5\""},
      {"", "ABC", "\"\""},
      {"1e3", "ABC", "\"1e3\""},
      {"99999999999999999999", "ABC", "0 to 65535"},
      {"5", "", "one to three"},
      {"5", "ABCD", "one to three"},
      {"5", "A1", "only A to Z"},
      {"5", "\xc3\x89", "only A to Z"},  // a letter, but not one the glyph file holds
      {"5",
       "\xc3\x84"
       "BC",
       "only A to Z"},  // three letters, the first of two bytes
      {"5", std::string_view("A\0B", 3), "only A to Z"},
  };
  for (const auto& c : cases) {
    const auto link = readPictureLink(c.seed, c.letters);
    ASSERT_FALSE(link) << c.why;
    // Each row gives only a fragment of the message, so the wording around it may change.
    EXPECT_NE(link.error().find(c.why), std::string::npos) << link.error();
    EXPECT_NE(link.error().find("starts at its title"), std::string::npos) << link.error();
  }
}

}  // namespace
}  // namespace zelvane::frontends::browser
