#include "frontends/window/window.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/png/screen_file.h"
#include "frontends/pixels/final_screen.h"
#include "frontends/pixels/present.h"
#include "frontends/pixels/saved_screen.h"
#include "frontends/pixels/text_render.h"
#include "frontends/window/muted_stderr.h"
#include "frontends/window/window_front_end.h"
#include "pc/display.h"
#include "pc/library_hooks.h"

namespace zelvane::frontends::window {

namespace {

WindowFrontEnd* theWindow = nullptr;

bool named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The drivers of the display servers the environment names. Asking SDL to try every driver
// it has would let a missing one print to stderr (libwayland does), or take over the console.
std::string displayServerDrivers() {
  std::string drivers;
  if (named("DISPLAY")) drivers = "x11";
  if (named("WAYLAND_DISPLAY") || named("WAYLAND_SOCKET"))
    drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers;
}

}  // namespace

base::Result<WindowFrontEnd*> WindowFrontEnd::open() {
  if (theWindow != nullptr) return theWindow;
  // A user's SDL_VIDEODRIVER is obeyed, so tests can run the window on "dummy" with no display.
  // Otherwise the display the environment names is part of any failure: SDL says only that
  // its driver is "not available".
  std::string tried;
  if (!named("SDL_VIDEODRIVER")) {
    const std::string drivers = displayServerDrivers();
    if (drivers.empty()) return base::failure("no display server named");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
      if (named(variable))
        tried += std::string(tried.empty() ? " (" : ", ") + variable + "=" + std::getenv(variable);
    if (!tried.empty()) tried += ")";
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  const MutedStandardError muted;
  auto failed = [&tried]() -> base::Failure {
    const char* reason = SDL_GetError();
    std::string why =
        (reason != nullptr && *reason != '\0' ? reason : "SDL gave no reason") + tried;
    SDL_Quit();
    return base::failure(std::move(why));
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return failed();

  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
    scale = frontends::pixels::initialScale(usable.w, usable.h);
  SDL_Window* sdlWindow = SDL_CreateWindow(
      "Zelvane", SDL_WINDOWPOS_CENTERED_DISPLAY(0), SDL_WINDOWPOS_CENTERED_DISPLAY(0), 640 * scale,
      480 * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (sdlWindow == nullptr) return failed();
  SDL_Renderer* renderer = SDL_CreateRenderer(sdlWindow, -1, 0);
  if (renderer == nullptr) {
    SDL_DestroyWindow(sdlWindow);
    return failed();
  }
  // Status 1 on every way out, whatever standard output is: the final screen written into a
  // pipe nobody reads fails with EPIPE, and the process ends as it was going to.
  std::signal(SIGPIPE, SIG_IGN);
  SDL_StartTextInput();
  // Lives until the process ends; std::exit must not run its destructor under exitProcess.
  theWindow = new WindowFrontEnd(sdlWindow, renderer);
  return theWindow;
}

bool WindowFrontEnd::cursorBlinking() const {
  return !pc::display().graphics.open && pc::display().text.cursorVisible;
}

void WindowFrontEnd::draw() {
  cursorLitShown_ = frontends::pixels::cursorLitAt(SDL_GetTicks64());
  const frontends::pixels::Frame frame = frames_.make(cursorLitShown_, revealShown_);
  const int sourceW = frame.width;
  const int sourceH = frame.height;

  if (texture_ == nullptr || textureW_ != sourceW || textureH_ != sourceH) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    // Indexed textures are refused, so the framebuffer is expanded to ARGB on the way in.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 sourceW, sourceH);
    textureW_ = sourceW;
    textureH_ = sourceH;
    if (texture_ != nullptr) SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  }

  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  int outputW = 0;
  int outputH = 0;
  if (texture_ != nullptr && SDL_GetRendererOutputSize(renderer_, &outputW, &outputH) == 0) {
    SDL_UpdateTexture(texture_, nullptr, frame.pixels.data(), sourceW * 4);
    const frontends::pixels::Placement placement =
        frontends::pixels::placeScreen(outputW, outputH, sourceW);
    frontends::pixels::Rect target = placement.rect;
    // Larger than the window at one pixel each: dragged into view rather than shrunk.
    panX_ = std::clamp(panX_, 0, std::max(0, target.w - outputW));
    panY_ = std::clamp(panY_, 0, std::max(0, target.h - outputH));
    if (target.w > outputW) target.x = -panX_;
    if (target.h > outputH) target.y = -panY_;
    overflows_ = !placement.fits;
    const SDL_Rect destination{target.x, target.y, target.w, target.h};
    SDL_RenderCopy(renderer_, texture_, nullptr, &destination);
    keepMinimumSize(sourceW, outputW);
  }
  dirty_ = false;
}

void WindowFrontEnd::keepMinimumSize(int sourceW, int outputW) {
  if (sourceW == minimumForW_) return;
  minimumForW_ = sourceW;
  // In the window's own units, which on a high-density screen are larger than its pixels.
  int windowW = 0;
  int windowH = 0;
  SDL_GetWindowSize(window_, &windowW, &windowH);
  const frontends::pixels::Rect least = frontends::pixels::onePixelEach(sourceW);
  const double pixelsPerUnit = windowW > 0 && outputW > 0 ? double(outputW) / windowW : 1.0;
  SDL_SetWindowMinimumSize(window_, int(std::ceil(least.w / pixelsPerUnit)),
                           int(std::ceil(least.h / pixelsPerUnit)));
}

void WindowFrontEnd::present() {
  draw();
  SDL_RenderPresent(renderer_);
  showTitle();
}

std::string WindowFrontEnd::baseTitle() const {
  // The seed, with the letters, remakes the picture in zelvane-render.
  std::string title = "Zelvane";
  if (pc::display().graphics.open) title += " - seed " + std::to_string(pc::lastSeed());
  if (!pc::titleNote().empty()) title += " - " + pc::titleNote();
  if (overflows_) title += " - larger than the window: drag it to see the rest";
  return title;
}

void WindowFrontEnd::showTitle() {
  std::string title = baseTitle();
  // What Print Screen did stays in the title while that screen does.
  if (title != saveNoteTitle_) saveNote_.clear();
  if (!saveNote_.empty()) title += " - " + saveNote_;
  if (title == title_) return;
  title_ = title;
  SDL_SetWindowTitle(window_, title_.c_str());
}

std::vector<std::uint32_t> WindowFrontEnd::readBack(int& width, int& height) {
  draw();
  width = height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  std::vector<std::uint32_t> pixels(std::size_t(width) * height);
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                           width * 4) != 0)
    pixels.clear();
  SDL_RenderPresent(renderer_);
  return pixels;
}

void WindowFrontEnd::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      leave();
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          leave();
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          dirty_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_DEVICE_RESET:
      // The texture's contents went with the device; a new one is made at the next draw.
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ = nullptr;
      dirty_ = true;
      break;
    case SDL_RENDER_TARGETS_RESET:
      dirty_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT) dragging_ = event.type == SDL_MOUSEBUTTONDOWN;
      break;
    case SDL_MOUSEMOTION:
      if (dragging_ && overflows_) {
        panX_ -= event.motion.xrel;
        panY_ -= event.motion.yrel;
        dirty_ = true;
      }
      break;
    case SDL_KEYDOWN:
      // The PC's BIOS kept Scroll Lock for itself: it never reached a program, so it is ours
      // to show what the picture hides, and nothing of it goes to the key queue.
      if (frontends::window::keyEventOf(event.key.keysym).key == pc::Key::ScrollLock) {
        if (event.key.repeat == 0 && pc::display().graphics.open) {
          revealShown_ = !revealShown_;
          dirty_ = true;
        }
        break;
      }
      if (windowKey(event.key)) break;
      [[fallthrough]];
    default:
      for (std::uint8_t code : keys_.translate(event)) pc::display().keys.push_back(code);
      break;
  }
}

bool WindowFrontEnd::windowKey(const SDL_KeyboardEvent& key) {
  // The BIOS kept Print Screen for itself, and DOS emulators take Alt+Enter and Ctrl+F5: the
  // program sees none of them.
  const SDL_Keycode sym = key.keysym.sym;
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  const bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt && !ctrl) {
    if (key.repeat == 0) toggleFullScreen();
    return true;
  }
  // Desktops take Print Screen for their own screenshots, so it may never arrive: Ctrl+F5
  // saves too, as DOS emulators have it.
  if (sym == SDLK_PRINTSCREEN || (sym == SDLK_F5 && ctrl && !alt)) {
    if (key.repeat == 0) saveRequested_ = true;
    return true;
  }
  return false;
}

void WindowFrontEnd::toggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  // The desktop's own resolution: no mode change, and placeScreen keeps 4:3 within it at the
  // largest whole scale that fits.
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  dirty_ = true;
}

void WindowFrontEnd::saveScreen() {
  saveRequested_ = false;
  const frontends::pixels::SavedScreen saved = frontends::pixels::screenToSave(revealShown_);
  const base::Result<std::string> name =
      files::png::writeNewPicture(saved.stem, saved.image, saved.options);
  saveNote_ = name ? "saved " + *name : "not saved: " + name.error();
  saveNoteTitle_ = baseTitle();
  showTitle();
}

void WindowFrontEnd::pollKeys() {
  // The program is between two waits, drawing: a redraw waits for the next wait too.
  SDL_Event event;
  while (SDL_PollEvent(&event)) handle(event);
}

void WindowFrontEnd::waitForKey() {
  const auto& queue = pc::display().keys;
  present();
  while (queue.empty()) {
    // Sleep until an event comes or the cursor's next blink is due; never spin.
    int timeoutMs = 1000;
    if (cursorBlinking())
      timeoutMs = frontends::pixels::kCursorBlinkMs -
                  int(SDL_GetTicks64() % frontends::pixels::kCursorBlinkMs) + 1;
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, timeoutMs)) {
      handle(event);
      while (SDL_PollEvent(&event)) handle(event);
    }
    if (saveRequested_) saveScreen();
    if (!queue.empty()) break;
    if (dirty_ ||
        (cursorBlinking() && frontends::pixels::cursorLitAt(SDL_GetTicks64()) != cursorLitShown_))
      present();
  }
}

void WindowFrontEnd::exitProcess(int status) {
  // A PC finished its beep before anything went on.
  speaker_.finish(1000);
  // The window is about to vanish; what the screen said stays in the terminal instead.
  const std::string screen = frontends::pixels::finalScreenText(pc::display().text);
  std::fwrite(screen.data(), 1, screen.size(), stdout);
  std::fflush(stdout);
  speaker_.close();
  // The window and the display connection go with the process. SDL's own teardown can read
  // back an X error, which Xlib prints and makes the exit status, when a wake-up SDL sent on
  // its second connection reaches the server after the window is gone.
  std::exit(status);
}

void WindowFrontEnd::leave() {
  speaker_.close();
  std::exit(1);
}

bool windowCanOpen() {
  return named("SDL_VIDEODRIVER") || !displayServerDrivers().empty();
}

base::Result<pc::FrontEnd*> openWindowFrontEnd() {
  auto window = WindowFrontEnd::open();
  if (!window) return base::failure(window.error());
  return static_cast<pc::FrontEnd*>(*window);
}

}  // namespace zelvane::frontends::window
