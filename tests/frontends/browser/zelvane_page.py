"""Serving the web build's site and driving it in headless Chromium: for the page's tests and
its benchmark."""

import base64
import contextlib
import functools
import http.server
import io
import os
import shutil
import tempfile
import threading
import time
import unittest

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"

# The 16 text colours with the PC's values, by colour number.
TEXT_PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]


_SERVICE_WORKER_CUT_OFF = "An unknown error occurred when fetching the script."


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


class _PlainHandler(_QuietHandler):
    """A server that knows no WebAssembly: .wasm goes out as any other bytes."""
    extensions_map = {**_QuietHandler.extensions_map, ".wasm": "application/octet-stream"}


@contextlib.contextmanager
def serve(site, knows_wasm=True):
    """The site on 127.0.0.1 at a port the system picks; yields the page's address."""
    handler = functools.partial(_QuietHandler if knows_wasm else _PlainHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield "http://127.0.0.1:%d/" % server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()


def rgb_of(rgba):
    return bytes(b for i, b in enumerate(rgba) if i % 4 != 3)


class SiteTest(unittest.TestCase):
    """Tests that share, for their class, the site served once and a folder of their own with
    downloads/ in it; what they start with start_browser is closed when the class is done, as
    is the rest, also where the class's setup failed part of the way."""

    site = None  # the site's folder: each script sets it from its arguments
    keep = False  # keep the folder, and say where

    @classmethod
    def setUpClass(cls):
        cls.url = cls.enterClassContext(serve(cls.site))
        cls.folder = tempfile.mkdtemp(prefix="zelvane-%s-test-" % cls.__name__.lower())
        if cls.keep:
            cls.addClassCleanup(print, "%s's files kept in %s" % (cls.__name__, cls.folder))
        else:
            cls.addClassCleanup(shutil.rmtree, cls.folder, ignore_errors=True)
        cls.downloads = os.path.join(cls.folder, "downloads")
        os.mkdir(cls.downloads)

    @classmethod
    def start_browser(cls, **options):
        """A Browser(**options), closed when the class is done."""
        browser = Browser(**options)
        cls.addClassCleanup(browser.close)
        return browser


class Browser:
    """Headless Chromium with a profile of its own, through chromedriver."""

    def __init__(self, download_dir=None, density=None):
        """density: the screen's device pixels per CSS pixel, as a real screen has them; the
        emulated one (Emulation.setDeviceMetricsOverride) lays out on whole CSS pixels."""
        self.profile = tempfile.mkdtemp(prefix="zelvane-chromium-")
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--disable-dev-shm-usage", "--window-size=1280,800",
                     "--user-data-dir=" + self.profile):
            options.add_argument(flag)
        if density is not None:
            options.add_argument("--force-device-scale-factor=%g" % density)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        self._early_scripts = []
        if download_dir:
            self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                        {"behavior": "allow", "downloadPath": download_dir})

    def emulate_phone(self):
        """A phone held upright, touch its only pointer, for every page loaded after."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 412, "height": 915, "deviceScaleFactor": 2.625, "mobile": True})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": True, "maxTouchPoints": 5})

    def tap(self, element_id):
        """A finger's tap in the middle of the element, as a touch screen reports it."""
        x, y = self.driver.execute_script("""
            const box = document.getElementById(arguments[0]).getBoundingClientRect();
            return [box.left + box.width / 2, box.top + box.height / 2];""", element_id)
        point = [{"x": x, "y": y}]
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": "touchStart", "touchPoints": point})
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": "touchEnd", "touchPoints": []})

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def load(self, url, clock_ms=None, before_main=None):
        """Opens the page; with clock_ms, Date.now() gives that for every page loaded after.
        before_main is JavaScript run once the program's files are in place, before main."""
        for identifier in self._early_scripts:
            self.driver.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                        {"identifier": identifier})
        self._early_scripts = []
        sources = []
        if clock_ms is not None:
            sources.append("Date.now = () => %d;" % clock_ms)
        if before_main is not None:
            # The page sets window.Module; the program's script reads it.
            sources.append("""
                let module;
                Object.defineProperty(window, 'Module', {
                  configurable: true,
                  get() { return module; },
                  set(value) {
                    module = value;
                    module.onRuntimeInitialized = function () { %s };
                  },
                });""" % before_main)
        for source in sources:
            self._early_scripts.append(self.driver.execute_cdp_cmd(
                "Page.addScriptToEvaluateOnNewDocument", {"source": source})["identifier"])
        self.driver.get(url)

    def state(self, name):
        return self.driver.execute_script("return document.body.dataset[arguments[0]];", name)

    def wait_for(self, condition, what, timeout_s=15):
        deadline = time.monotonic() + timeout_s
        while time.monotonic() < deadline:
            if condition():
                return
            time.sleep(0.01)
        raise AssertionError("timed out waiting for " + what)

    def waits(self):
        return int(self.state("waits") or 0)

    def wait_for_waits(self, count):
        self.wait_for(lambda: self.waits() >= count, "the program's key wait number %d" % count)

    def press(self, *keys, chord=None):
        """Types keys at the focused element and waits until the program waits again."""
        for key in keys:
            before = self.waits()
            actions = ActionChains(self.driver)
            if chord:
                actions.key_down(chord).send_keys(key).key_up(chord)
            else:
                actions.send_keys(key)
            actions.perform()
            self.wait_for_waits(before + 1)

    def canvas(self, element_id="screen"):
        """(width, height, RGBA bytes) of what the canvas holds: the screen, or another one."""
        width, height, data = self.driver.execute_script("""
            const canvas = document.getElementById(arguments[0]);
            const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            let text = '';
            for (let i = 0; i < pixels.length; i += 0x8000)
              text += String.fromCharCode.apply(null, pixels.subarray(i, i + 0x8000));
            return [canvas.width, canvas.height, btoa(text)];""", element_id)
        return width, height, base64.b64decode(data)

    def canvas_rgb(self, element_id="screen"):
        """As canvas(), its pixels as RGB bytes: a PNG's, converted to RGB, to compare with."""
        width, height, rgba = self.canvas(element_id)
        return width, height, rgb_of(rgba)

    def settle(self):
        """Until two frames have passed: whatever the page placed is on the glass."""
        self.driver.execute_async_script(
            "const done = arguments[0];"
            "requestAnimationFrame(() => requestAnimationFrame(() => done()));")

    def screenshot(self, path=None):
        """(width, height, RGB bytes) of what the page shows, in device pixels."""
        self.settle()
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})
        image = Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")
        if path:
            image.save(path)
        return image.width, image.height, image.tobytes()

    def inside(self, element_id):
        """The element's inside, without scroll bars, in device pixels: x, y, width, height."""
        left, top, width, height, density = self.driver.execute_script("""
            const e = document.getElementById(arguments[0]);
            const box = e.getBoundingClientRect();
            return [box.left, box.top, e.clientWidth, e.clientHeight, devicePixelRatio];""",
            element_id)
        x, y = round(left * density), round(top * density)
        return (x, y, round((left + width) * density) - x, round((top + height) * density) - y)

    def layout_shifts(self):
        """The page's layout shifts so far: (the sum of all, the sum of those not just after
        an input, as Cumulative Layout Shift counts them)."""
        return self.driver.execute_async_script("""
            const done = arguments[0];
            let all = 0, counted = 0;
            new PerformanceObserver(function (list, observer) {
              for (const shift of list.getEntries()) {
                all += shift.value;
                if (!shift.hadRecentInput) counted += shift.value;
              }
            }).observe({type: 'layout-shift', buffered: true});
            setTimeout(function () { done([all, counted]); }, 100);""")

    def console_errors(self):
        # The offline copy's script fetched while the machine is busy is sometimes cut off; the
        # page goes on without it (and says so as info), so that one line is not the page's.
        return [entry for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"
                and not entry["message"].endswith(_SERVICE_WORKER_CUT_OFF)]


def read_font(path):
    """The text screen's font from the build's generated table: 256 glyphs of 16 row bytes."""
    glyphs = []
    with open(path, encoding="utf-8") as table:
        for line in table:
            if line.startswith("{{"):
                body = line[2:line.index("}}")]
                glyphs.append(bytes(int(value, 16) for value in body.split(",")))
    if len(glyphs) != 256:
        raise ValueError("%s holds %d glyphs, not 256" % (path, len(glyphs)))
    return glyphs


class TextScreenReader:
    """Reads the 80 x 25 cells back from a 640 x 400 text screen: code, foreground, background."""

    def __init__(self, font):
        self.codes_by_glyph = {}
        # Where glyphs look alike, the plainest code is the one read: space, letters, digits.
        preferred = list(range(32, 127)) + [c for c in range(256) if not 32 <= c < 127]
        for code in preferred:
            self.codes_by_glyph.setdefault(font[code], code)
        self.colour_of = {rgb: number for number, rgb in enumerate(TEXT_PALETTE)}

    def cells(self, width, height, rgba):
        if (width, height) != (640, 400):
            raise AssertionError("a text screen is 640 x 400, not %d x %d" % (width, height))
        screen = []
        for row in range(25):
            cells = []
            for column in range(80):
                cells.append(self._cell(rgba, column * 8, row * 16))
            screen.append(cells)
        return screen

    def _cell(self, rgba, left, top):
        colours = []
        lines = []
        for y in range(top, top + 16):
            line = []
            for x in range(left, left + 8):
                offset = (y * 640 + x) * 4
                rgb = tuple(rgba[offset:offset + 3])
                if rgb not in self.colour_of:
                    raise AssertionError("pixel (%d, %d) is %s, no text colour" % (x, y, rgb))
                if rgb not in colours:
                    colours.append(rgb)
                line.append(rgb)
            lines.append(line)
        if len(colours) > 2:
            raise AssertionError("the cell at pixel (%d, %d) has %d colours" % (left, top,
                                                                               len(colours)))
        # Either colour may be the foreground; the reading that is a glyph of the font wins.
        for foreground, background in ((colours[-1], colours[0]), (colours[0], colours[-1])):
            glyph = bytes(sum(0x80 >> x for x in range(8) if line[x] == foreground
                              and foreground != background) for line in lines)
            if glyph in self.codes_by_glyph:
                return (self.codes_by_glyph[glyph], self.colour_of[foreground],
                        self.colour_of[background])
        raise AssertionError("the cell at pixel (%d, %d) shows no glyph of the font" % (left, top))


def row_text(cells, row):
    """Row (1-based) as text, code page 437 decoded."""
    return bytes(cell[0] for cell in cells[row - 1]).decode("cp437")
