#include "frontends/terminal/placement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zelvane::frontends::terminal {
namespace {

struct TextCase {
  const char* name;
  std::optional<WindowSize> size;
  int rows;
  Placement at;
};

void PrintTo(const TextCase& value, std::ostream* out) {
  *out << value.name;
}

const TextCase kTextCases[] = {
    {"SizeUnknown", std::nullopt, 25, {1, 1}},
    {"ExactFit", WindowSize{80, 25}, 25, {1, 1}},
    {"OneRowShort", WindowSize{80, 24}, 24, {1, 1}},
    {"Larger", WindowSize{120, 40}, 25, {21, 8}},
    // An odd cell left over goes to the right and below.
    {"OneCellMore", WindowSize{81, 26}, 25, {1, 1}},
    {"Wide", WindowSize{200, 25}, 25, {61, 1}},
};

class TextPlacement : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextPlacement, CentresTheScreen) {
  EXPECT_EQ(textPlacement(GetParam().size, GetParam().rows), GetParam().at);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TextPlacement, ::testing::ValuesIn(kTextCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

struct PictureCase {
  const char* name;
  WindowSize size;
  Placement at;
};

void PrintTo(const PictureCase& value, std::ostream* out) {
  *out << value.name;
}

const PictureCase kPictureCases[] = {
    {"PixelsUnknown", {100, 40, 0, 0}, {1, 1}},
    // Cells of 10 x 20: the picture covers 64 x 24 of them.
    {"Larger", {100, 40, 1000, 800}, {19, 9}},
    // Of 9 x 19 pixels: 71.1 and 25.3 cells, so 72 and 26.
    {"CellsNotWhole", {100, 40, 900, 760}, {15, 8}},
    {"OnEveryRow", {80, 24, 640, 480}, {1, 1}},
    // The row a sixel picture needs below it stays there.
    {"OneRowToSpare", {80, 25, 640, 500}, {1, 1}},
    {"TwoRowsToSpare", {80, 26, 640, 520}, {1, 2}},
};

class PicturePlacement : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PicturePlacement, CentresTheCellsItCovers) {
  EXPECT_EQ(picturePlacement(640, 480, GetParam().size), GetParam().at);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PicturePlacement, ::testing::ValuesIn(kPictureCases),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
}  // namespace zelvane::frontends::terminal
