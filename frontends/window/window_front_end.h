#pragma once
// The desktop window: one SDL window showing the text screen and the pictures, as one monitor
// showed both, and feeding the PC keyboard queue.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/pixels/frame.h"
#include "frontends/window/keys.h"
#include "frontends/window/speaker.h"
#include "pc/front_end.h"

namespace zelvane::frontends::window {

class WindowFrontEnd final : public pc::FrontEnd {
 public:
  // The one window of the process, opened on first call; null when no display server accepts
  // a window. The headless SDL drivers count only when SDL_VIDEODRIVER names them.
  static base::Result<WindowFrontEnd*> open();

  pc::Adapter probeAdapter() override { return pc::Adapter::VGA; }
  void waitForKey() override;
  void pollKeys() override;
  // putch has already counted the bell.
  void bell() override { speaker_.beep(); }
  // A new mode, or none: whatever was revealed belonged to the picture before.
  void graphicsChanged() override {
    dirty_ = true;
    revealShown_ = false;
  }
  [[noreturn]] void exitProcess(int status) override;

  // Draws the model and shows it now.
  void present();
  // Draws the model and reads back what the window holds, 0xAARRGGBB row after row; for tests.
  std::vector<std::uint32_t> readBack(int& width, int& height);
  SDL_Window* sdlWindow() const { return window_; }

 private:
  WindowFrontEnd(SDL_Window* sdlWindow, SDL_Renderer* renderer)
      : window_(sdlWindow), renderer_(renderer) {}
  void draw();
  void handle(const SDL_Event& event);
  bool cursorBlinking() const;
  // Acts on the keys that are the window's, not the program's; true when it took this one.
  bool windowKey(const SDL_KeyboardEvent& key);
  void toggleFullScreen();
  // The window never gets smaller than the screen at one pixel each.
  void keepMinimumSize(int sourceW, int outputW);
  // Print Screen: the screen as a PNG in the current folder, under a new name.
  void saveScreen();
  std::string baseTitle() const;
  void showTitle();
  // The user closed the window: they are leaving, so no screen is worth keeping.
  [[noreturn]] void leave();

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0;
  int textureH_ = 0;
  frontends::pixels::FrameMaker frames_{frontends::pixels::PixelOrder::Argb};
  KeyTranslator keys_;
  Speaker speaker_;
  std::string title_;
  bool saveRequested_ = false;
  std::string saveNote_;       // what the last Print Screen did
  std::string saveNoteTitle_;  // the title of the screen it was done on
  bool dirty_ = true;
  // Where the screen is larger than the window at one pixel each: how far it is dragged.
  bool overflows_ = false;
  bool dragging_ = false;
  int panX_ = 0;
  int panY_ = 0;
  int minimumForW_ = 0;  // the screen width the window's minimum size was set for
  bool cursorLitShown_ = false;
  // Scroll Lock shows what the picture hides over it, until pressed again.
  bool revealShown_ = false;
};

}  // namespace zelvane::frontends::window
