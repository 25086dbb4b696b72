// The front end of the web build: it draws the display model into the page's canvas and
// takes the page's keys, and the blocking key wait sleeps through Asyncify so the browser
// runs while the program waits.
#include "frontends/browser/browser.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "files/png/png_write.h"
#include "files/png/screen_file.h"
#include "frontends/browser/browser_keys.h"
#include "frontends/browser/picture_link.h"
#include "frontends/pixels/frame.h"
#include "frontends/pixels/present.h"
#include "frontends/pixels/saved_screen.h"
#include "frontends/pixels/text_render.h"
#include "pc/adapter_names.h"
#include "pc/library_hooks.h"
#include "pc/pc_keyboard.h"

namespace zelvane::frontends::browser {

namespace {

// The page script (page.js) puts its side of the front end on Module.page.

EM_JS(void, pagePresent, (const std::uint8_t* rgba, int width, int height, int isPicture), {
  Module.page.present(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height,
                      isPicture != 0);
});
EM_JS(void, pageWaiting, (int inDialog), { Module.page.waiting(inDialog != 0); });
EM_JS(void, pageBell, (), { Module.page.bell(); });
EM_JS(void, pageEnded, (int status, int byEsc), { Module.page.ended(status, byEsc != 0); });
EM_JS(void, pageShowPicture,
      (int seed, const char* adapter, const char* letters, const char* fileName), {
        Module.page.showPicture(seed, UTF8ToString(adapter), UTF8ToString(letters),
                                UTF8ToString(fileName));
      });
EM_JS(void, pageOfferAdapter, (const char* name, int chosen),
      { Module.page.offerAdapter(UTF8ToString(name), chosen != 0); });
EM_JS(void, pageNotice, (const char* text), { Module.page.notice(UTF8ToString(text)); });
EM_JS(void, pageDownload, (const std::uint8_t* bytes, int size, const char* name),
      { Module.page.download(HEAPU8.slice(bytes, bytes + size), UTF8ToString(name)); });
EM_JS(int, pageControlHasFocus, (), { return Module.page.controlHasFocus() ? 1 : 0; });
// The address's parameter of that name into out; false when the address has none.
EM_JS(int, pageParameter, (const char* name, char* out, int size), {
  const value = new URLSearchParams(location.search).get(UTF8ToString(name));
  if (value == null) return 0;
  // A NUL would end the C string there and cut the rest off unseen: it goes in as U+FFFD,
  // which every reader refuses.
  stringToUTF8(value.split(String.fromCharCode(0)).join(String.fromCharCode(0xFFFD)), out, size);
  return 1;
});
EM_JS(void, pageLeaveScreen, (), { Module.page.leaveScreen(); });
EM_JS(void, pageRevealShown, (int shown), { Module.page.revealShown(shown != 0); });
// The program sleeps, the browser runs, until a key wakes it or the time is up.
EM_ASYNC_JS(void, pageSleep, (int ms), {
  await new Promise(function(resolve) {
    const timer = setTimeout(wake, ms);
    function wake() {
      clearTimeout(timer);
      Module.page.wake = null;
      resolve();
    }
    Module.page.wake = wake;
  });
});
EM_JS(void, pageWake, (), {
  if (Module.page.wake) Module.page.wake();
});
// Never returns: the program stays where it ended, and the page with it.
EM_ASYNC_JS(void, pageHalt, (), { await new Promise(function(){}); });

// The address's parameter of that name, its first 63 bytes; nullopt when the address has none.
std::optional<std::string> addressParameter(const char* name) {
  std::array<char, 64> value{};
  if (pageParameter(name, value.data(), int(value.size())) == 0) return std::nullopt;
  return std::string(value.data());
}

class BrowserFrontEnd final : public pc::FrontEnd {
 public:
  explicit BrowserFrontEnd(pc::Adapter adapter) : adapter_(adapter) {}

  pc::Adapter probeAdapter() override { return adapter_; }
  void waitForKey() override;
  void pollKeys() override;
  void bell() override { pageBell(); }
  [[noreturn]] void exitProcess(int status) override;
  // A new mode, or none: whatever was revealed belonged to the picture before.
  void graphicsChanged() override { showReveal(false); }

  // A link's picture: the keys that make it are typed at the program's first waits, one a
  // wait, and its clock reads the link's seed until then.
  void followLink(const browser::PictureLink& link);

  // A keydown on the page; true when the program takes the key, so the page must not act.
  bool keyDown(const EmscriptenKeyboardEvent& event);
  // The screen as it stands, as the window's Print Screen writes it, to the page's downloads.
  void saveScreen();

 private:
  void present(bool cursorLit);
  void takeArrivedKeys();
  void giveKey(std::uint8_t code);
  void showReveal(bool shown);

  pc::Adapter adapter_;
  std::deque<std::uint8_t> arrived_;  // keys the page has delivered, not yet in the model
  double lastPollMs_ = 0;             // when the program last looked for keys without waiting
  bool ended_ = false;
  bool cursorLitShown_ = false;
  // Scroll Lock (or the page's Reveal) shows what the picture hides over it, until pressed
  // again.
  bool revealShown_ = false;
  pixels::FrameMaker frames_{pixels::PixelOrder::Rgba};
  std::deque<std::uint8_t> linkKeys_;
  bool linkClock_ = false;
  // The title takes the run's first key; every later wait in text mode is the letter dialog's,
  // where Esc ends the program.
  long waits_ = 0;
  bool inDialog_ = false;
  // The keys given to the program, the latest last: at the end, the one it read last tells an
  // Esc the visitor meant from a failure.
  std::deque<std::uint8_t> given_;
};

BrowserFrontEnd* thePage = nullptr;

bool cursorBlinkPhase() {
  return pixels::cursorLitAt(std::uint64_t(emscripten_get_now()));
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  return thePage != nullptr && thePage->keyDown(*event);
}

void BrowserFrontEnd::present(bool cursorLit) {
  const pixels::Frame frame = frames_.make(cursorLit, revealShown_);
  cursorLitShown_ = cursorLit;
  pagePresent(reinterpret_cast<const std::uint8_t*>(frame.pixels.data()), frame.width, frame.height,
              frame.picture);
}

void BrowserFrontEnd::giveKey(std::uint8_t code) {
  pc::display().keys.push_back(code);
  given_.push_back(code);
  // More than any one wait leaves unread.
  if (given_.size() > 256) given_.pop_front();
}

void BrowserFrontEnd::takeArrivedKeys() {
  for (const std::uint8_t code : arrived_) giveKey(code);
  arrived_.clear();
}

void BrowserFrontEnd::pollKeys() {
  // Keys typed from now on but delivered only when the program next sleeps were typed after
  // this look; those typed before it, while the program ran, are the ones it would have seen.
  lastPollMs_ = emscripten_get_now();
  takeArrivedKeys();
}

void BrowserFrontEnd::followLink(const browser::PictureLink& link) {
  // As zelvane-render types them: a key for the title, one a slot, Enter for the dialog.
  linkKeys_.push_back('\r');
  linkKeys_.insert(linkKeys_.end(), link.letters.begin(), link.letters.end());
  linkKeys_.push_back('\r');
  pc::setClock([seed = std::int32_t{link.seed}] { return seed; });
  linkClock_ = true;
}

void BrowserFrontEnd::showReveal(bool shown) {
  if (shown == revealShown_) return;
  revealShown_ = shown;
  pageRevealShown(shown);
}

void BrowserFrontEnd::waitForKey() {
  const pc::GraphicsState& graphics = pc::display().graphics;
  inDialog_ = ++waits_ > 1 && !graphics.open;
  // Nothing is shown of the waits a link's keys answer: the page opens on the picture.
  if (!linkKeys_.empty()) {
    giveKey(linkKeys_.front());
    linkKeys_.pop_front();
    return;
  }
  if (linkClock_) {
    pc::setClock(nullptr);
    linkClock_ = false;
  }
  if (graphics.open) {
    const std::string fileName =
        files::png::pictureFileStem(pc::lastSeed(), pc::pictureLetters(), pc::titleNote()) + ".png";
    pageShowPicture(int(pc::lastSeed()), std::string(adapterName(adapter_)).c_str(),
                    pc::pictureLetters().c_str(), fileName.c_str());
  }
  present(cursorBlinkPhase());
  pageWaiting(inDialog_ ? 1 : 0);
  const auto& keys = pc::display().keys;
  for (;;) {
    takeArrivedKeys();
    if (!keys.empty()) return;
    const bool blinking = !graphics.open && pc::display().text.cursorVisible;
    const auto now = std::uint64_t(emscripten_get_now());
    pageSleep(blinking ? int(pixels::kCursorBlinkMs - now % pixels::kCursorBlinkMs) + 1 : 1000);
    if (blinking && cursorBlinkPhase() != cursorLitShown_) present(!cursorLitShown_);
  }
}

bool BrowserFrontEnd::keyDown(const EmscriptenKeyboardEvent& event) {
  if (ended_ || pageControlHasFocus()) return false;
  browser::BrowserKey key{
      event.code, event.key,
      pc::KeyModifiers{bool(event.shiftKey), bool(event.ctrlKey), bool(event.altKey)},
      bool(event.metaKey)};
  const pc::KeyEvent keyEvent = browser::keyEventFromBrowser(key);
  // The PC's back-tab is not worth trapping a keyboard user on the screen for: Shift+Tab is
  // the page's way to its controls. Tab alone still reaches the program.
  if (keyEvent.key == pc::Key::Tab && keyEvent.modifiers == pc::KeyModifiers{true, false, false}) {
    pageLeaveScreen();
    return true;
  }
  if (keyEvent.key == pc::Key::PrintScreen) {
    saveScreen();
    return true;
  }
  // The BIOS kept Scroll Lock for itself, so the program never sees it.
  if (keyEvent.key == pc::Key::ScrollLock) {
    if (pc::display().graphics.open) {
      showReveal(!revealShown_);
      present(cursorLitShown_);
    }
    return true;
  }
  const std::vector<std::uint8_t> codes = pcKeyCodes(keyEvent);
  if (codes.empty()) return false;
  // The program ran until it slept, and the page held this key back meanwhile: had it arrived
  // in time, the look for typed keys would have found it, and discarded it.
  if (event.timestamp >= lastPollMs_) {
    arrived_.insert(arrived_.end(), codes.begin(), codes.end());
    pageWake();
  }
  return true;
}

void BrowserFrontEnd::saveScreen() {
  const pixels::SavedScreen saved = pixels::screenToSave(revealShown_);
  std::vector<std::uint8_t> png;
  if (const base::Status made = encodePng(saved.image, saved.options, png); !made) {
    pageNotice(("The screen was not saved: " + made.error() + ".").c_str());
    return;
  }
  pageDownload(png.data(), int(png.size()), (saved.stem + ".png").c_str());
}

void BrowserFrontEnd::exitProcess(int status) {
  ended_ = true;
  // The last screen stays, still: nothing runs behind it to blink the cursor.
  present(false);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
  // The key read last is the one before those still unread.
  const std::size_t unread = pc::display().keys.size();
  const bool byEsc =
      inDialog_ && given_.size() > unread && given_[given_.size() - unread - 1] == 27;
  pageEnded(status, byEsc ? 1 : 0);
  // The C library's exit would throw through the browser's event loop to tell the page so;
  // the page has been told.
  for (;;) pageHalt();
}

pc::Adapter chosenAdapter() {
  const std::string name = addressParameter("adapter").value_or("");
  if (name.empty()) return pc::Adapter::VGA;
  if (const auto adapter = pc::adapterNamed(name)) return *adapter;
  const std::string notice = "There is no adapter \"" + name +
                             "\"; this is a VGA. Adapters: " + pc::adapterNameList() + ".";
  pageNotice(notice.c_str());
  return pc::Adapter::VGA;
}

EM_JS(void, pagePlaced, (int x, int y, int w, int h, int scale, int fits),
      { Module.placed = {x : x, y : y, w : w, h : h, scale : scale, fits : fits != 0}; });

}  // namespace

// The page places the canvas by the same rule as the window, in device pixels: it asks here
// and finds the answer in Module.placed. fill: a text screen on pixels too fine to see.
extern "C" EMSCRIPTEN_KEEPALIVE void zelvanePlaceScreen(int areaW, int areaH, int sourceW,
                                                        int fill) {
  const pixels::Placement p = fill != 0 ? pixels::fillScreen(areaW, areaH, sourceW)
                                        : pixels::placeScreen(areaW, areaH, sourceW);
  pagePlaced(p.rect.x, p.rect.y, p.rect.w, p.rect.h, p.scale, p.fits);
}

bool browserCanOpen() {
  return true;
}

base::Result<pc::FrontEnd*> openBrowserFrontEnd() {
  if (thePage != nullptr) return static_cast<pc::FrontEnd*>(thePage);
  const pc::Adapter adapter = chosenAdapter();
  for (const pc::NamedAdapter& entry : pc::adapterNames())
    pageOfferAdapter(std::string(entry.name).c_str(), entry.adapter == adapter);
  // Lives until the page goes; exit must not run its destructor.
  thePage = new BrowserFrontEnd(adapter);
  const std::optional<std::string> seed = addressParameter("seed");
  const std::optional<std::string> letters = addressParameter("letters");
  const auto link = browser::readPictureLink(seed, letters);
  if (!link)
    pageNotice(link.error().c_str());
  else if (*link)
    thePage->followLink(**link);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, onKeyDown);
  return static_cast<pc::FrontEnd*>(thePage);
}

}  // namespace zelvane::frontends::browser

// The page's Save, also once the program has ended: its last screen is still there.
extern "C" EMSCRIPTEN_KEEPALIVE void zelvane_save_screen() {
  if (zelvane::frontends::browser::thePage != nullptr)
    zelvane::frontends::browser::thePage->saveScreen();
}
