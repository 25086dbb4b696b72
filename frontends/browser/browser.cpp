// The front end of the web build: it draws the display model into the page's canvas and
// takes the page's keys, and the blocking key wait sleeps through Asyncify so the browser
// runs while the program waits.
#include "frontends/browser/browser.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "frontends/browser/browser_keys.h"
#include "pc/adapter_names.h"
#include "pc/library_hooks.h"
#include "pc/pc_keyboard.h"
#include "screen/frame.h"
#include "screen/text_render.h"

namespace zelvane::platform {

namespace {

// The page script (page.js) puts its side of the front end on Module.page.

EM_JS(void, pagePresent, (const std::uint8_t* rgba, int width, int height, int isPicture), {
  Module.page.present(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height,
                      isPicture != 0);
});
EM_JS(void, pageWaiting, (), { Module.page.waiting(); });
EM_JS(void, pageBell, (), { Module.page.bell(); });
EM_JS(void, pageEnded, (int status), { Module.page.ended(status); });
EM_JS(void, pageShowPicture, (int seed, const char* adapter, const char* letters),
      { Module.page.showPicture(seed, UTF8ToString(adapter), UTF8ToString(letters)); });
EM_JS(void, pageOfferAdapter, (const char* name, int chosen),
      { Module.page.offerAdapter(UTF8ToString(name), chosen != 0); });
EM_JS(void, pageNotice, (const char* text), { Module.page.notice(UTF8ToString(text)); });
EM_JS(void, pageSave, (), { Module.page.save(); });
EM_JS(int, pageControlHasFocus, (), { return Module.page.controlHasFocus() ? 1 : 0; });
EM_JS(void, pageAdapterQuery, (char* out, int size),
      { stringToUTF8(Module.page.adapterQuery(), out, size); });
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

class BrowserFrontEnd final : public FrontEnd {
 public:
  explicit BrowserFrontEnd(Adapter adapter) : adapter_(adapter) {}

  Adapter probeAdapter() override { return adapter_; }
  void waitForKey() override;
  void pollKeys() override;
  void bell() override { pageBell(); }
  [[noreturn]] void exitProcess(int status) override;
  // A new mode, or none: whatever was revealed belonged to the picture before.
  void graphicsChanged() override { revealShown_ = false; }

  // A keydown on the page; true when the program takes the key, so the page must not act.
  bool keyDown(const EmscriptenKeyboardEvent& event);

 private:
  void present(bool cursorLit);
  void takeArrivedKeys();

  Adapter adapter_;
  std::deque<std::uint8_t> arrived_;  // keys the page has delivered, not yet in the model
  double lastPollMs_ = 0;             // when the program last looked for keys without waiting
  bool ended_ = false;
  bool cursorLitShown_ = false;
  // Scroll Lock (or the page's Reveal) shows what the picture hides over it, until pressed
  // again.
  bool revealShown_ = false;
  FrameMaker frames_{PixelOrder::Rgba};
};

BrowserFrontEnd* thePage = nullptr;

bool cursorBlinkPhase() {
  return cursorLitAt(std::uint64_t(emscripten_get_now()));
}

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* event, void*) {
  return thePage != nullptr && thePage->keyDown(*event);
}

void BrowserFrontEnd::present(bool cursorLit) {
  const Frame frame = frames_.make(cursorLit, revealShown_);
  cursorLitShown_ = cursorLit;
  pagePresent(reinterpret_cast<const std::uint8_t*>(frame.pixels.data()), frame.width, frame.height,
              frame.picture);
}

void BrowserFrontEnd::takeArrivedKeys() {
  auto& keys = display().keys;
  keys.insert(keys.end(), arrived_.begin(), arrived_.end());
  arrived_.clear();
}

void BrowserFrontEnd::pollKeys() {
  // Keys typed from now on but delivered only when the program next sleeps were typed after
  // this look; those typed before it, while the program ran, are the ones it would have seen.
  lastPollMs_ = emscripten_get_now();
  takeArrivedKeys();
}

void BrowserFrontEnd::waitForKey() {
  const GraphicsState& graphics = display().graphics;
  if (graphics.open) {
    pageShowPicture(int(lastSeed()), std::string(adapterName(adapter_)).c_str(),
                    pictureLetters().c_str());
  }
  present(cursorBlinkPhase());
  pageWaiting();
  const auto& keys = display().keys;
  for (;;) {
    takeArrivedKeys();
    if (!keys.empty()) return;
    const bool blinking = !graphics.open && display().text.cursorVisible;
    const auto now = std::uint64_t(emscripten_get_now());
    pageSleep(blinking ? int(kCursorBlinkMs - now % kCursorBlinkMs) + 1 : 1000);
    if (blinking && cursorBlinkPhase() != cursorLitShown_) present(!cursorLitShown_);
  }
}

bool BrowserFrontEnd::keyDown(const EmscriptenKeyboardEvent& event) {
  if (ended_ || pageControlHasFocus()) return false;
  browser::BrowserKey key{
      event.code, event.key,
      KeyModifiers{bool(event.shiftKey), bool(event.ctrlKey), bool(event.altKey)},
      bool(event.metaKey)};
  const KeyEvent keyEvent = browser::keyEventFromBrowser(key);
  if (keyEvent.key == Key::PrintScreen) {
    pageSave();
    return true;
  }
  // The BIOS kept Scroll Lock for itself, so the program never sees it.
  if (keyEvent.key == Key::ScrollLock) {
    if (display().graphics.open) {
      revealShown_ = !revealShown_;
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

void BrowserFrontEnd::exitProcess(int status) {
  ended_ = true;
  // The last screen stays, still: nothing runs behind it to blink the cursor.
  present(false);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, nullptr);
  pageEnded(status);
  // The C library's exit would throw through the browser's event loop to tell the page so;
  // the page has been told.
  for (;;) pageHalt();
}

Adapter chosenAdapter() {
  std::array<char, 64> query{};
  pageAdapterQuery(query.data(), int(query.size()));
  const std::string name = query.data();
  if (name.empty()) return Adapter::VGA;
  if (const auto adapter = adapterNamed(name)) return *adapter;
  const std::string notice =
      "There is no adapter \"" + name + "\"; this is a VGA. Adapters: " + adapterNameList() + ".";
  pageNotice(notice.c_str());
  return Adapter::VGA;
}

}  // namespace

bool browserCanOpen() {
  return true;
}

FrontEnd* openBrowserFrontEnd() {
  if (thePage != nullptr) return thePage;
  const Adapter adapter = chosenAdapter();
  for (const NamedAdapter& entry : adapterNames())
    pageOfferAdapter(std::string(entry.name).c_str(), entry.adapter == adapter);
  // Lives until the page goes; exit must not run its destructor.
  thePage = new BrowserFrontEnd(adapter);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, true, onKeyDown);
  return thePage;
}

}  // namespace zelvane::platform
