#!/usr/bin/env python3
"""The page's Make panel in headless Chromium: a depth map given to the panel makes, pixel for
pixel, what zelvane-make makes of it with the same options and seed; text makes a picture;
Save gives a PNG of the same pixels."""

import argparse
import os
import struct
import subprocess
import sys
import time
import unittest
import urllib.parse
import zlib

from PIL import Image
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "pixels"))
import placed_picture  # noqa: E402
import zelvane_page  # noqa: E402

ARGS = None


def depth_map(path, width, height):
    """Stairs and a sphere on a far plane, grey, eight bits."""
    picture = Image.new("L", (width, height), 0)
    pixels = picture.load()
    for y in range(height):
        for x in range(width):
            dx, dy = x - width * 0.65, y - height * 0.5
            inside = dx * dx + dy * dy < (height * 0.35) ** 2
            if inside:
                pixels[x, y] = int(255 * (1 - (dx * dx + dy * dy) / (height * 0.35) ** 2) ** 0.5)
            elif width * 0.1 < x < width * 0.4 and height * 0.2 < y < height * 0.8:
                pixels[x, y] = 85 * (1 + int(3 * (x - width * 0.1) / (width * 0.3)))
    picture.save(path)


def make_in_page(browser, depth=None, text=None, dots="0", cross_eyed=False, size="",
                 seed="7", read="x"):
    """Fills the panel in as a person does, makes, and gives the picture's RGB bytes. depth:
    a map's path, or several, one a line; read: what the panel says once it has read them."""
    driver = browser.driver

    def element(element_id):
        return driver.find_element(By.ID, element_id)

    if not element("make").get_attribute("open"):
        element("make-open").click()
    text_box = element("make-text")
    text_box.clear()
    if text is not None:
        text_box.send_keys(text)
    if depth is not None:
        # A chooser replaces what was chosen; the driver's keys would add to it.
        driver.execute_script("document.getElementById('make-depth').value = '';")
        element("make-depth").send_keys(depth)
        browser.wait_for(lambda: read in element("make-depth-name").text, "the depth map read")
    Select(element("make-dots")).select_by_value(dots)
    Select(element("make-size")).select_by_value(size)
    if element("make-cross-eyed").is_selected() != cross_eyed:
        element("make-cross-eyed").click()
    seed_box = element("make-seed")
    seed_box.clear()
    seed_box.send_keys(seed)
    driver.execute_script("delete document.getElementById('make').dataset.made;")
    element("make-go").click()
    browser.wait_for(
        lambda: driver.execute_script("return document.getElementById('make').dataset.made;")
        is not None, "the picture made", timeout_s=60)
    return browser.canvas_rgb("make-picture")


def write_png(path, width, height, colour, depth, value, palette=None):
    """A PNG of colour type colour at depth bits, value(x, y) each pixel's samples, filtered
    by turns (none, sub, up, average, Paeth) so that a reader undoes each."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    raw = bytearray()
    previous = bytes((width * channels * depth + 7) // 8)
    step = max(1, channels * depth // 8)
    for y in range(height):
        bits = 0
        count = 0
        row = bytearray()
        for x in range(width):
            for sample in value(x, y):
                if depth == 16:
                    row += bytes((sample >> 8, sample & 255))
                elif depth == 8:
                    row.append(sample)
                else:
                    bits = bits << depth | sample
                    count += depth
                    if count == 8:
                        row.append(bits)
                        bits = count = 0
        if count:
            row.append(bits << (8 - count))
        kind = y % 5
        out = bytearray()
        for i, b in enumerate(row):
            left = row[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                b -= left
            elif kind == 2:
                b -= up
            elif kind == 3:
                b -= (left + up) >> 1
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                b -= left if pa <= pb and pa <= pc else up if pb <= pc else corner
            out.append(b & 255)
        raw += bytes((kind,)) + out
        previous = bytes(row)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body)))
    with open(path, "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n")
        png.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)))
        if palette:
            png.write(chunk(b"PLTE", bytes(c for rgb in palette for c in rgb)))
        png.write(chunk(b"IDAT", zlib.compress(bytes(raw))))
        png.write(chunk(b"IEND", b""))


def crafted_png(path, width, height, interlaced, stream):
    """A grey PNG stating width x height whose pixel chunk holds stream as it is."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body)))
    with open(path, "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n")
        png.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0,
                                             1 if interlaced else 0)))
        png.write(chunk(b"IDAT", stream))
        png.write(chunk(b"IEND", b""))


def zeros_after(rows, mebibytes):
    """A zlib stream of rows and then mebibytes MiB of zeros, a thousandth of that long."""
    packer = zlib.compressobj(9)
    out = packer.compress(rows) + packer.flush(zlib.Z_SYNC_FLUSH)
    mebibyte = bytes(1 << 20)
    first = packer.compress(mebibyte) + packer.flush(zlib.Z_SYNC_FLUSH)
    again = packer.compress(mebibyte) + packer.flush(zlib.Z_SYNC_FLUSH)
    return out + first + again * (mebibytes - 1) + packer.flush()


def sphere(x, y, width, height):
    """0 to 1: a sphere before a far plane, stairs beside it."""
    dx, dy = x - width * 0.65, y - height * 0.5
    r2 = (height * 0.35) ** 2
    if dx * dx + dy * dy < r2:
        return (1 - (dx * dx + dy * dy) / r2) ** 0.5
    if width * 0.1 < x < width * 0.4 and height * 0.2 < y < height * 0.8:
        return (1 + int(3 * (x - width * 0.1) / (width * 0.3))) / 4
    return 0


class MakePanel(zelvane_page.SiteTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.browser = cls.start_browser(download_dir=cls.downloads)
        cls.browser.load(cls.url)
        cls.browser.wait_for_waits(1)
        cls.driver = cls.browser.driver

    def element(self, element_id):
        return self.driver.find_element(By.ID, element_id)

    def make_in_page(self, **options):
        return make_in_page(self.browser, **options)

    def made_by_command(self, *arguments):
        out = os.path.join(self.folder, "command.png")
        subprocess.run([ARGS.make, *arguments, "-o", out], check=True, capture_output=True)
        with Image.open(out) as picture:
            return picture.width, picture.height, picture.convert("RGB").tobytes()

    def test_a_depth_map_makes_the_commands_pixels(self):
        depth = os.path.join(self.folder, "depth.png")
        depth_map(depth, 640, 360)
        cases = [
            ("0", False, "", ["--dots", "bw"]),
            ("2", True, "960x540", ["--dots", "colour", "--cross-eyed", "--size", "960x540"]),
            ("1", False, "1280x720", ["--dots", "grey", "--size", "1280x720"]),
        ]
        for dots, cross_eyed, size, options in cases:
            with self.subTest(options=options):
                page = self.make_in_page(depth=depth, dots=dots, cross_eyed=cross_eyed,
                                         size=size, seed="4242")
                command = self.made_by_command("--depth", depth, "--seed", "4242", *options)
                self.assertEqual(page[:2], command[:2])
                self.assertTrue(page[2] == command[2], "the page's pixels differ from the "
                                "command's")

    def test_maps_of_every_kind_make_the_commands_pixels(self):
        # Depths the page's eight bits would round, colours whose grey the weights decide.
        w, h = 320, 180
        shades = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (200, 120, 40), (90, 90, 90),
                  (10, 250, 128), (255, 255, 255), (0, 0, 0)]
        maps = [
            ("grey 16", 0, 16, lambda x, y: (int(65535 * sphere(x, y, w, h)),), None),
            ("colour 8", 2, 8, lambda x, y: tuple(
                int(c * sphere(x, y, w, h)) for c in (255, 180 - x % 7, 60 + y % 9)), None),
            ("colour 16", 6, 16, lambda x, y: tuple(
                int(c * sphere(x, y, w, h)) for c in (65535, 47000 - 37 * x, 9000 + 11 * y))
             + (65535,), None),
            ("palette", 3, 4, lambda x, y: (int(7.99 * sphere(x, y, w, h)),), shades),
            ("grey 2", 0, 2, lambda x, y: (int(3.99 * sphere(x, y, w, h)),), None),
        ]
        for name, colour, depth, value, palette in maps:
            with self.subTest(map=name):
                path = os.path.join(self.folder, name.replace(" ", "-") + ".png")
                write_png(path, w, h, colour, depth, value, palette)
                page = self.make_in_page(depth=path, dots="1", size="960x540", seed="77")
                command = self.made_by_command("--depth", path, "--seed", "77", "--dots",
                                               "grey", "--size", "960x540")
                self.assertEqual(page[:2], command[:2])
                if page[2] != command[2]:
                    wrong = sum(page[2][i:i + 3] != command[2][i:i + 3]
                                for i in range(0, len(page[2]), 3))
                    self.fail("%d of %d pixels differ from the command's" % (wrong, 960 * 540))
        # A square map keeps its shape in a wide picture, as the command keeps it.
        square = os.path.join(self.folder, "square.png")
        write_png(square, 200, 200, 0, 8, lambda x, y: (int(255 * sphere(x, y, 200, 200)),))
        page = self.make_in_page(depth=square, size="960x540", seed="78")
        command = self.made_by_command("--depth", square, "--seed", "78", "--size", "960x540")
        self.assertTrue(page == command, "the square map's picture differs from the command's")

    def saved(self, name):
        """Save, and the file the browser downloaded under that name."""
        path = os.path.join(self.downloads, name)
        if os.path.exists(path):
            os.remove(path)
        self.element("make-save").click()
        self.browser.wait_for(lambda: os.path.exists(path), "the saved " + name)
        time.sleep(0.3)
        return path

    def test_save_writes_the_commands_kind_of_file(self):
        # The command in the folder of the map, named as the page names it: the same note.
        write_png(os.path.join(self.folder, "map 1.png"), 320, 180, 0, 16,
                  lambda x, y: (int(65535 * sphere(x, y, 320, 180)),))
        for dots, cross_eyed, options in (("0", False, ["--dots", "bw"]),
                                          ("1", True, ["--dots", "grey", "--cross-eyed"]),
                                          ("2", False, ["--dots", "colour"])):
            with self.subTest(options=options):
                self.make_in_page(depth=os.path.join(self.folder, "map 1.png"), dots=dots,
                                  cross_eyed=cross_eyed, size="960x540", seed="4243")
                page = self.saved("stereogram-4243.png")
                command = os.path.join(self.folder, "command.png")
                subprocess.run([ARGS.make, "--depth", "map 1.png", "--seed", "4243",
                                "--size", "960x540", *options, "-o", command], check=True,
                               capture_output=True, cwd=self.folder)
                with Image.open(page) as ours, Image.open(command) as theirs:
                    self.assertEqual((ours.mode, ours.size), (theirs.mode, theirs.size))
                    self.assertEqual(ours.text, theirs.text)
                    self.assertEqual(ours.info.get("dpi"), theirs.info.get("dpi"))
                    if theirs.mode == "P":
                        self.assertEqual(ours.getpalette(), theirs.getpalette())
                    self.assertTrue(ours.tobytes() == theirs.tobytes(),
                                    "the saved pixels differ from the command's")
                self.assertEqual(subprocess.run(["pngcheck", "-q", page]).returncode, 0)
                # Compressed, not far from the command's size.
                self.assertLess(os.path.getsize(page), 1.5 * os.path.getsize(command))
        # A text picture's note names its text, as the command's would.
        self.make_in_page(text="It's\\here", size="960x540", seed="9")
        with Image.open(self.saved("stereogram-9.png")) as ours:
            self.assertEqual(ours.mode, "P")
            self.assertEqual(ours.text["Zelvane:seed"], "9")
            self.assertTrue(ours.text["Zelvane:make"].endswith(
                " --dots bw --text 'It'\\''s\\\\here'"), ours.text["Zelvane:make"])

    def attempt(self, text="Hi", seed="7", size="960x540"):
        """Makes with the form filled in by script (as a paste would), and gives the status
        and whether a picture was made."""
        driver = self.driver
        if not self.element("make").get_attribute("open"):
            self.element("make-open").click()
        driver.execute_script("""
            const text = document.getElementById('make-text');
            text.value = arguments[0];
            text.dispatchEvent(new Event('input'));
            document.getElementById('make-seed').value = arguments[1];
            delete document.getElementById('make').dataset.made;""", text, seed)
        Select(self.element("make-size")).select_by_value(size)
        self.element("make-go").click()
        self.browser.wait_for(lambda: self.element("make-status").text not in ("", "Making\u2026"),
                              "the panel's answer")
        made = driver.execute_script("return document.getElementById('make').dataset.made;")
        return self.element("make-status").text, made is not None

    def read_depth(self, path):
        """The panel's answer to a depth map given: its name line and status."""
        self.driver.execute_script("document.getElementById('make-status').textContent = '';"
                                   "document.getElementById('make-depth').value = '';")
        self.element("make-depth").send_keys(path)
        self.browser.wait_for(lambda: not self.element("make-status").text.startswith("Reading")
                              and (self.element("make-depth-name").text != "" or
                                   self.element("make-status").text != ""), "the map read")
        return self.element("make-depth-name").text, self.element("make-status").text

    def test_bad_input_is_refused_before_any_work_as_zelvane_make_refuses_it(self):
        if not self.element("make").get_attribute("open"):
            self.element("make-open").click()
        # A header that states more than the page takes is refused before anything decodes
        # it, interlaced (which the browser would decode) or not; so is a map wider than a
        # picture may be, as zelvane-make refuses it, not called "too narrow" later.
        wide = os.path.join(self.folder, "wide.png")
        Image.new("L", (60000, 100), 0).save(wide)
        past = (" pixels, past the 16384 a side and 6 million in all that the page takes "
                "(zelvane-make takes 16384 x 16384).")
        for name, interlaced, width, height in (("huge.png", False, 16384, 16384),
                                                ("huge-interlaced.png", True, 16384, 16384),
                                                ("wide.png", False, 60000, 100)):
            with self.subTest(name=name):
                path = os.path.join(self.folder, name)
                if name != "wide.png":
                    crafted_png(path, width, height, interlaced, zlib.compress(bytes(16385)))
                shown, said = self.read_depth(path)
                self.assertEqual(shown, "")
                self.assertEqual(said, "%s: %d x %d%s" % (name, width, height, past))
        # A stream that runs on for 256 MiB of zeros past the picture reads as its picture.
        hiding = os.path.join(self.folder, "hiding.png")
        crafted_png(hiding, 3, 2, False, zeros_after(bytes((0, 9, 9, 9, 0, 200, 200, 200)), 256))
        self.assertLess(os.path.getsize(hiding), 300000)
        shown, _ = self.read_depth(hiding)
        self.assertEqual(shown, "hiding.png, 3 x 2")
        seed_rule = "The seed is a whole number from 0 to 4294967295, not \u201c%s\u201d."
        cases = [
            ({"seed": "4294967296"}, seed_rule % "4294967296"),
            ({"seed": "-1"}, seed_rule % "-1"),
            ({"seed": "1e3"}, seed_rule % "1e3"),
            ({"text": "a\tb"}, "The text holds a control character, U+0009, that cannot be "
             "drawn."),
            ({"text": "\x1b[2J"}, "The text holds a control character, U+001B, that cannot be "
             "drawn."),
            ({"text": "\u00c4" * 1001}, "The text is longer than 1000 characters."),
        ]
        for options, expected in cases:
            with self.subTest(options=options):
                said, made = self.attempt(**options)
                self.assertEqual(said, expected)
                self.assertFalse(made)
        # The largest seed and the longest text, of letters of two bytes, are taken.
        said, made = self.attempt(text="\u00c4" * 1000, seed="4294967295")
        self.assertTrue(made, said)
        self.assertEqual(said, "Seed 4294967295.")
        self.assertEqual(self.browser.console_errors(), [])

    def test_several_maps_make_the_commands_animation(self):
        names = []
        for frame in range(3):
            name = "frame %d.png" % frame
            write_png(os.path.join(self.folder, name), 320, 180, 0, 8,
                      lambda x, y: (int(255 * sphere(x - 30 * frame, y, 320, 180)),))
            names.append(name)
        self.make_in_page(depth="\n".join(os.path.join(self.folder, n) for n in names),
                          read="an animation of 3 frames", dots="1", size="960x540",
                          seed="31")
        page = self.saved("stereogram-31.png")
        command = os.path.join(self.folder, "animation.png")
        subprocess.run([ARGS.make, *[a for n in names for a in ("--depth", n)], "--seed", "31",
                        "--dots", "grey", "--size", "960x540", "-o", command], check=True,
                       capture_output=True, cwd=self.folder)
        self.assertEqual(subprocess.run(["pngcheck", "-q", page]).returncode, 0)
        with Image.open(page) as ours, Image.open(command) as theirs:
            self.assertEqual((ours.n_frames, theirs.n_frames), (3, 3))
            self.assertEqual(ours.text, theirs.text)
            self.assertEqual(ours.info.get("duration"), theirs.info.get("duration"))
            frames = []
            for frame in range(3):
                ours.seek(frame)
                theirs.seek(frame)
                frames.append(ours.convert("RGB").tobytes())
                self.assertTrue(frames[-1] == theirs.convert("RGB").tobytes(),
                                "frame %d differs from the command's" % frame)
            # The sphere moves: the frames are not one picture thrice.
            self.assertNotEqual(frames[0], frames[1])
        # The preview plays them.
        seen = set()
        for _ in range(40):
            seen.add(hash(self.browser.canvas_rgb("make-picture")[2]))
            time.sleep(0.05)
        self.assertEqual(len(seen), 3)

    def test_text_makes_a_picture_and_save_gives_its_pixels(self):
        width, height, rgb = self.make_in_page(text="Hi 42", size="960x540", seed="5")
        self.assertEqual((width, height), (960, 540))
        # Random black and white dots, about half of each.
        white = rgb.count(b"\xff\xff\xff")
        self.assertGreater(white, width * height // 3)
        self.assertLess(white, width * height * 2 // 3)
        self.assertIn("Seed 5", self.element("make-status").text)
        # Named by its seed: the browser writes no other name.
        before = set(os.listdir(self.downloads))
        saved = self.saved("stereogram-5.png")
        self.assertEqual(set(os.listdir(self.downloads)) - before, {"stereogram-5.png"})
        with Image.open(saved) as picture:
            self.assertEqual(picture.convert("RGB").tobytes(), rgb)
        self.assertEqual(self.browser.console_errors(), [])

    def made_query(self):
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.driver.current_url).query,
                                      keep_blank_values=True)
        return {name: values[0] for name, values in query.items() if name.startswith("make-")}

    def test_a_text_picture_has_a_link_that_makes_it_again(self):
        made = self.make_in_page(text="Hi 42", dots="1", cross_eyed=True, size="960x540",
                                 seed="5")
        self.assertEqual(self.made_query(), {"make-text": "Hi 42", "make-dots": "1",
                                             "make-size": "960x540", "make-cross-eyed": "1",
                                             "make-seed": "5"})
        self.assertTrue(self.element("make-link").is_enabled())
        address = self.driver.current_url
        # Opened anew, the panel makes the same picture by itself.
        self.browser.load(address)
        self.browser.wait_for(lambda: self.driver.execute_script(
            "return document.getElementById('make').dataset.made;") == "5",
            "the picture made again", timeout_s=60)
        self.assertEqual(self.browser.canvas_rgb("make-picture"), made)
        self.assertTrue(self.element("make-cross-eyed").is_selected())
        # Closed, the address names it no more; a depth map's picture has no link.
        self.element("make-close").click()
        self.assertEqual(self.made_query(), {})
        depth = os.path.join(self.folder, "link-depth.png")
        depth_map(depth, 320, 180)
        self.make_in_page(depth=depth, seed="6")
        self.assertEqual(self.made_query(), {})
        self.assertFalse(self.element("make-link").is_enabled())
        self.assertEqual(self.browser.console_errors(), [])


class MakeView(zelvane_page.SiteTest):
    """The panel's picture as a person sees it, from screenshots at four densities."""

    def test_the_picture_lands_on_whole_device_pixels_and_has_a_full_screen(self):
        # CSS size, density, the least whole scale the view under the panel's form must
        # hold for a 960 x 540 picture (0: not even one each).
        for width, height, density, least in ((1280, 800, 1, 1), (1280, 800, 1.25, 1),
                                              (1280, 800, 2, 2), (1280, 800, 2.625, 2),
                                              (1000, 600, 1, 0)):
            with self.subTest(density=density, page="%dx%d" % (width, height)):
                browser = self.start_browser(density=density)
                browser.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": 0,
                    "mobile": False})
                browser.load(self.url)
                browser.wait_for_waits(1)
                _, _, rgb = make_in_page(browser, text="WEB", size="960x540", seed="11")
                view = browser.inside("make-view")
                scale = 0
                while 960 * (scale + 1) <= view[2] and 540 * (scale + 1) <= view[3]:
                    scale += 1
                self.assertEqual(min(scale, max(least, 1)), least, view)
                shot = browser.screenshot()
                try:
                    found = placed_picture.find(shot, rgb, 960, 540, view, whole=scale > 0,
                                                black_around=False)
                except placed_picture.NotPlaced as error:
                    self.fail(str(error))
                self.assertEqual(found.scale, max(1, scale), found.describe())
                note = browser.driver.find_element(By.ID, "make-fit-note")
                self.assertEqual(note.is_displayed(), scale == 0)
                if scale > 0:
                    # Centred in the view.
                    self.assertLessEqual(abs(2 * found.x + found.width - view[2]), 1,
                                         found.describe())
                    continue
                # Too large here: scrolled to its far corner, the rest of it; in full screen,
                # the whole of it.
                # (A stereogram's strips repeat, so the part is compared where it must be.)
                x, y, w, h = browser.inside("make-view")
                left, top = browser.driver.execute_script("""
                    const view = document.getElementById('make-view');
                    view.scrollTo(1e6, 1e6);
                    return [view.scrollLeft, view.scrollTop];""")
                self.assertEqual((left + w, top + h), (960, 540))
                shot_w, shot_h, shot_rgb = browser.screenshot()
                seen = Image.frombytes("RGB", (shot_w, shot_h), shot_rgb).crop(
                    (x, y, x + w, y + h))
                part = Image.frombytes("RGB", (960, 540), rgb).crop((left, top, 960, 540))
                self.assertEqual(seen.tobytes(), part.tobytes())
                browser.driver.find_element(By.ID, "make-full").click()
                browser.wait_for(lambda: browser.driver.execute_script(
                    "return document.fullscreenElement === "
                    "document.getElementById('make-view');"), "full screen")
                browser.wait_for(lambda: browser.driver.execute_script(
                    "return document.getElementById('make').dataset.placement;") == "1",
                    "placed in full screen")
                shot = browser.screenshot()
                whole = placed_picture.find(shot, rgb, 960, 540,
                                            browser.inside("make-view"),
                                            whole=True, black_around=False)
                self.assertEqual(whole.scale, 1, whole.describe())
                self.assertFalse(note.is_displayed())
                # Esc there leaves full screen, and the panel stays open.
                ActionChains(browser.driver).send_keys(Keys.ESCAPE).perform()
                browser.wait_for(lambda: browser.driver.execute_script(
                    "return document.fullscreenElement === null;"), "full screen left")
                self.assertTrue(browser.driver.find_element(By.ID, "make").get_attribute("open"))
                self.assertEqual(browser.console_errors(), [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--make", required=True)
    ARGS, rest = parser.parse_known_args()
    ARGS.make = os.path.abspath(ARGS.make)
    zelvane_page.SiteTest.site = ARGS.site
    unittest.main(argv=[sys.argv[0], *rest])
