#include "tools/render/render_picture.h"

#include <algorithm>
#include <ctime>
#include <optional>
#include <utility>

#include "pc/headless.h"
#include "pc/host.h"
#include "program/main_loop.h"
#include "program/records.h"
#include "program/stereo/background.h"

namespace zelvane::tools::render {

namespace {

using pc::display;

// Thrown from the front end's wait once the picture is taken: nothing after it matters.
struct PictureTaken {};

struct CursorPosition {
  int column = 1;
  int row = 1;
};

// A cell the program has not written since the mark: a code and colour its messages never use,
// so a blank it wrote in the last column is told from a line that ended short of it.
constexpr pc::TextCell kUnwritten{0, 0};

void markUnwrittenFrom(CursorPosition from) {
  pc::TextScreen& text = display().text;
  for (int row = from.row; row <= pc::TextScreen::kRows; ++row)
    for (int column = row == from.row ? from.column : 1; column <= pc::TextScreen::kColumns;
         ++column)
      text.at(column, row) = kUnwritten;
}

// What the program wrote from `from` up to the cursor, as lines: a row it wrote to the last
// column runs on into the next, as the console wrapped it, even where that column is a blank.
std::vector<std::string> textWrittenSince(CursorPosition from) {
  const pc::TextScreen& text = display().text;
  std::vector<std::string> lines;
  std::string line;
  for (int row = from.row; row <= text.cursorRow && row <= pc::TextScreen::kRows; ++row) {
    const int first = row == from.row ? from.column : 1;
    const int last = row == text.cursorRow ? text.cursorColumn - 1 : pc::TextScreen::kColumns;
    for (int column = first; column <= last; ++column)
      if (text.at(column, row) != kUnwritten) line += char(text.at(column, row).code);
    const bool runsOn =
        row < text.cursorRow && text.at(pc::TextScreen::kColumns, row) != kUnwritten;
    if (runsOn) continue;
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) lines.push_back(line);
    line.clear();
  }
  return lines;
}

}  // namespace

RenderedPicture renderPicture(const RenderOptions& options) {
  pc::resetDisplay();
  resetRecords();
  viewingChoice = {options.crossEyed};
  pc::HeadlessFrontEnd frontEnd(options.adapter);
  pc::setFrontEnd(&frontEnd);
  std::optional<std::int32_t> clockRead;
  pc::setClock([&options, &clockRead] {
    const std::int32_t now =
        options.seed ? std::int32_t{*options.seed} : std::int32_t(std::time(nullptr));
    clockRead = now;
    return now;
  });
  if (!options.glyphFile.empty()) pc::redirectFile("zlvv1.dat", options.glyphFile);

  // A key for the title screen, one a slot, and the key that confirms the dialog.
  frontEnd.type({'\r'});
  for (char letter : options.letters) frontEnd.type({static_cast<unsigned char>(letter)});
  frontEnd.type({'\r'});

  RenderedPicture picture;
  CursorPosition messageStart;
  frontEnd.onWait = [&] {
    if (pc::GraphicsState& g = display().graphics; g.open) {
      // The run ends here: the framebuffer is taken whole, not copied, and the mode closed so
      // nothing draws into what is left.
      picture.width = g.width;
      picture.height = g.height;
      const auto palette = pc::modePalette(g.adapter);
      picture.palette.assign(palette.begin(), palette.end());
      picture.framebuffer = std::move(g.pixels);
      g = pc::GraphicsState{};
      throw PictureTaken{};
    }
    // Until the keys run out the program is in its dialog; what follows the last of them is
    // the program's own complaint.
    if (frontEnd.burstsLeft() > 0) {
      messageStart = {display().text.cursorColumn, display().text.cursorRow};
      markUnwrittenFrom(messageStart);
    }
  };

  try {
    runMainLoop();
  } catch (const PictureTaken&) {
    picture.ok = true;
  } catch (const pc::ProgramExit&) {
  } catch (const pc::KeysExhausted&) {
  }
  if (picture.ok) {
    picture.seed = static_cast<std::uint16_t>(clockRead.value_or(0));
    if (options.clean) {
      const std::size_t bandStart = std::size_t(picture.height - kBandRows) * picture.width;
      std::fill(picture.framebuffer.begin() + std::ptrdiff_t(bandStart), picture.framebuffer.end(),
                pc::Pixel{0});
    }
  } else {
    picture.programMessage = textWrittenSince(messageStart);
  }

  pc::setFrontEnd(nullptr);
  pc::setClock(nullptr);
  viewingChoice = {false};
  if (!options.glyphFile.empty()) pc::redirectFile("zlvv1.dat", "");
  return picture;
}

}  // namespace zelvane::tools::render
