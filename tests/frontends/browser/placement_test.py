#!/usr/bin/env python3
"""The page's screen as a person sees it: screenshots of headless Chromium at desktop sizes, a
1.25 density laptop, a narrow page and a phone, each cut out and checked to be the picture with
every picture column on the same whole number of device pixels, the largest that fits, with its
letters found by zelvane-reveal; the text screen with no column lost; a page too small scrolling
instead of shrinking; a change of density followed; full screen with its bar."""

import argparse
import base64
import io
import os
import subprocess
import sys
import unittest

from PIL import Image
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "pixels"))
import placed_picture  # noqa: E402
import zelvane_page  # noqa: E402

ARGS = None
CLOCK_S = 1_700_000_321
SEED = CLOCK_S % 65536

# name, CSS width and height, density, a phone
PAGES = [
    ("1280x800", 1280, 800, 1, False),
    ("1920x1080", 1920, 1080, 1, False),
    ("1366x768", 1366, 768, 1, False),
    ("1536x864 at 1.25", 1536, 864, 1.25, False),
    ("500x800", 500, 800, 1, False),
    ("phone 390x844 at 3", 390, 844, 3, True),
]


def largest_scale(width, height, source_w=640):
    """The largest whole scale at which a screen source_w wide fits at 4:3; 0 when not even
    one does."""
    scale = 0
    while (source_w * (scale + 1) <= width and
           round(source_w * (scale + 1) * 3 / 4) <= height):
        scale += 1
    return scale


class Placement(zelvane_page.SiteTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.browsers = {}
        cls.picture = os.path.join(cls.folder, "picture.png")
        result = subprocess.run([ARGS.render, "--glyphs", ARGS.glyphs, "--seed", str(SEED),
                                 "-o", cls.picture, "WEB"], capture_output=True, text=True)
        assert result.returncode == 0, result.stderr
        cls.picture_size_rgb = placed_picture.rgb_image(cls.picture)

    def size_page(self, width, height, density, phone=False):
        """A page of width x height CSS pixels on a screen of that density: a browser started
        for the density, as only a real one places on whole device pixels."""
        if density not in self.browsers:
            self.browsers[density] = self.start_browser(download_dir=self.downloads,
                                                        density=density)
        self.browser = self.browsers[density]
        self.driver = self.browser.driver
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 0, "mobile": phone})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": phone})

    def open(self, query=""):
        self.browser.load(self.url + query, clock_ms=CLOCK_S * 1000)
        self.browser.wait_for_waits(1)

    def settle(self):
        """Until two frames have passed: whatever the page placed is on the glass."""
        self.driver.execute_async_script(
            "const done = arguments[0];"
            "requestAnimationFrame(() => requestAnimationFrame(() => done()));")

    def screenshot(self, name):
        self.settle()
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png"})
        image = Image.open(io.BytesIO(base64.b64decode(shot["data"]))).convert("RGB")
        image.save(os.path.join(self.folder, name.replace(" ", "_") + ".png"))
        return image.width, image.height, image.tobytes()

    def stage_area(self):
        """The stage's inside, without scroll bars, in device pixels."""
        left, top, width, height, density = self.driver.execute_script("""
            const stage = document.getElementById('stage');
            const box = stage.getBoundingClientRect();
            return [box.left, box.top, box.width - (stage.offsetWidth - stage.clientWidth),
                    box.height - (stage.offsetHeight - stage.clientHeight), devicePixelRatio];""")
        x, y = round(left * density), round(top * density)
        return (x, y, round((left + width) * density) - x, round((top + height) * density) - y)

    def reveal(self, path):
        result = subprocess.run([ARGS.reveal, path], capture_output=True, text=True,
                                cwd=self.folder)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout.strip()

    def assert_picture_whole(self, name, picture=None, period=106):
        """The picture whole at the largest whole scale the stage holds, its letters found."""
        shot = self.screenshot(name)
        area = self.stage_area()
        width, height, rgb = picture or self.picture_size_rgb
        try:
            found = placed_picture.find(shot, rgb, width, height, area, whole=True,
                                             black_around=False)
        except placed_picture.NotPlaced as error:
            self.fail("%s, %s stage: %s" % (name, area, error))
        scale = largest_scale(area[2], area[3], width)
        self.assertEqual(found.scale, scale, "%s: %s" % (name, found.describe()))
        self.assertLessEqual(abs(found.rows - found.width * 3 / 4), 1.5, found.describe())
        # Centred in the stage.
        self.assertLessEqual(abs(2 * found.x + found.width - area[2]), 1, found.describe())
        cut = os.path.join(self.folder, name.replace(" ", "_") + "-cut.png")
        placed_picture.cut(shot, area, found, cut)
        revealed = self.reveal(cut)
        self.assertTrue(revealed.endswith(", scale %d, period %d, letters at period - 5" %
                                          (scale, period)),
                        "%s: zelvane-reveal says %s" % (name, revealed))
        return found

    def text_screenshot(self, name):
        """A screenshot and the text screen it shows: the cursor blinks, so the canvas is read
        before and after until it stayed the same."""
        for _ in range(20):
            before = self.browser.canvas_rgb()
            shot = self.screenshot(name)
            if self.browser.canvas_rgb() == before:
                return shot, before
        self.fail("the text screen never stayed still for a screenshot")

    def assert_text_whole(self, name):
        """The title screen with every pixel's column and row on the glass: at a whole scale, or
        on a phone filling the stage with every column on one device pixel at least."""
        shot, (width, height, rgb) = self.text_screenshot(name)
        area = self.stage_area()
        self.assertEqual((width, height), (640, 400))
        density = self.driver.execute_script("return devicePixelRatio;")
        if density < 2:
            try:
                found = placed_picture.find(shot, rgb, width, height, area, whole=True,
                                             black_around=False)
            except placed_picture.NotPlaced as error:
                self.fail("%s: the text screen: %s" % (name, error))
            self.assertEqual(found.scale, largest_scale(area[2], area[3]), found.describe())
            return
        # Filling the stage by a fraction: every row and column of every glyph still on one
        # device pixel at least, none lost.
        left, top, box_w, box_h = self.driver.execute_script("""
            const box = document.getElementById('screen').getBoundingClientRect();
            return [box.left, box.top, box.width, box.height];""")
        x0, y0 = round(left * density), round(top * density)
        w = round((left + box_w) * density) - x0
        h = round((top + box_h) * density) - y0
        self.assertGreaterEqual(w, 640)
        self.assertGreaterEqual(h, 400)
        self.assertLessEqual(x0 + w, area[0] + area[2])
        self.assertGreater(w, 1.5 * 640, "a phone's text screen should fill the stage")
        shot_w, shot_h, shot_rgb = shot
        box = Image.frombytes("RGB", (shot_w, shot_h), shot_rgb).crop((x0, y0, x0 + w, y0 + h))
        try:
            placed_picture.shows_every_pixel(
                box, Image.frombytes("RGB", (width, height), rgb))
        except placed_picture.NotPlaced as error:
            self.fail("%s: %s" % (name, error))

    def to_picture(self):
        self.browser.press(" ")
        self.browser.press(*"WEB")
        self.browser.press(Keys.ENTER)
        self.assertEqual(self.browser.state("screen"), "picture")

    def test_every_page_size_and_density(self):
        for name, width, height, density, phone in PAGES:
            with self.subTest(page=name):
                self.size_page(width, height, density, phone)
                self.open()
                area = self.stage_area()
                if largest_scale(area[2], area[3]) == 0:
                    self.check_scrolling(name)
                    continue
                self.assert_text_whole(name + " title")
                self.to_picture()
                self.assert_picture_whole(name)
                self.assertFalse(self.driver.find_element(By.ID, "fit-note").is_displayed())

    def test_other_modes_keep_the_rule(self):
        # Hercules' 720 x 348 stretched by 1.55 to 4:3, CGA's 640 x 200 by 2.4.
        for adapter, period, width, height, scale in (("herc", 119, 1920, 1080, 2),
                                                      ("cga", 106, 1280, 800, 1)):
            with self.subTest(adapter=adapter):
                picture = os.path.join(self.folder, adapter + ".png")
                result = subprocess.run(
                    [ARGS.render, "--glyphs", ARGS.glyphs, "--adapter", adapter, "--seed",
                     str(SEED), "-o", picture, "WEB"], capture_output=True, text=True)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.size_page(width, height, 1)
                self.open("?adapter=" + adapter)
                self.to_picture()
                found = self.assert_picture_whole(adapter, placed_picture.rgb_image(picture),
                                                  period)
                self.assertEqual(found.scale, scale)

    def check_scrolling(self, name):
        """Too small for one pixel each: one pixel each, a part at a time, and a note."""
        shot, (width, height, rgb) = self.text_screenshot(name + " title")
        try:
            found = placed_picture.find(shot, rgb, width, height, self.stage_area(),
                                        black_around=False)
        except placed_picture.NotPlaced as error:
            self.fail("%s: the text screen: %s" % (name, error))
        self.assertEqual(found.scale, 1, found.describe())
        note = self.driver.find_element(By.ID, "fit-note")
        self.assertTrue(note.is_displayed(), "no note says the screen is larger than the page")
        self.to_picture()
        width, height, rgb = self.picture_size_rgb
        seen = []
        for corner in ("0, 0", "1e6, 1e6"):
            self.driver.execute_script(
                "document.getElementById('stage').scrollTo(%s);" % corner)
            shot = self.screenshot(name + " " + corner)
            try:
                found = placed_picture.find(shot, rgb, width, height, self.stage_area(),
                                                black_around=False)
            except placed_picture.NotPlaced as error:
                self.fail("%s scrolled to %s: %s" % (name, corner, error))
            self.assertEqual(found.scale, 1, found.describe())
            seen.append(found)
        # Scrolled to its far corner, the rest of it: the last column and the last row.
        self.assertEqual((seen[0].first_column, seen[0].first_row), (0, 0), seen[0].describe())
        self.assertEqual(seen[1].first_column + seen[1].width, width, seen[1].describe())
        self.assertEqual(seen[1].last_row, height - 1, seen[1].describe())
        self.assertTrue(note.is_displayed())

    def test_a_change_of_density_is_followed(self):
        # As a move to a screen of density 2, or a zoom: the page stays and is placed anew.
        # The emulated density lays out on whole CSS pixels, so these sizes keep every edge
        # on one.
        self.size_page(1281, 800, 1)
        self.open()
        self.to_picture()
        self.assertEqual(self.assert_picture_whole("density 1").scale, 1)
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 1283, "height": 800, "deviceScaleFactor": 2, "mobile": False})
        self.browser.wait_for(
            lambda: self.browser.state("placement") == "3", "the page placed anew")
        self.assertEqual(self.assert_picture_whole("density 2").scale, 3)

    def test_full_screen_places_the_picture_and_keeps_a_way_back(self):
        # Beside the panel 1,145 pixels across hold one pixel each; the whole screen holds two.
        self.size_page(1400, 1000, 1)
        self.open()
        self.to_picture()
        self.assertEqual(self.assert_picture_whole("windowed").scale, 1)
        self.driver.find_element(By.ID, "fullscreen").click()
        self.browser.wait_for(lambda: self.driver.execute_script(
            "return document.fullscreenElement === document.getElementById('stage');"),
            "full screen")
        self.browser.wait_for(lambda: self.browser.state("placement") == "2", "placed anew")
        bar = self.driver.find_element(By.ID, "full-screen-bar")
        # The bar goes after a while, and a move of the pointer brings it back.
        self.browser.wait_for(lambda: not bar.is_displayed(), "the bar to go", timeout_s=6)
        self.assertEqual(self.assert_picture_whole("full screen").scale, 2)
        ActionChains(self.driver).move_to_element_with_offset(
            self.driver.find_element(By.ID, "screen"), 10, 10).perform()
        self.browser.wait_for(bar.is_displayed, "the bar on a move of the pointer")
        self.assertIn("Seed %d" % SEED, bar.text)
        self.screenshot("full screen bar")

        # Its Reveal and Save are the panel's.
        _, _, picture = self.browser.canvas()
        self.driver.find_element(By.ID, "bar-reveal").click()
        self.browser.wait_for(lambda: self.browser.canvas()[2] != picture, "the reveal")
        self.driver.find_element(By.ID, "bar-reveal").click()
        self.browser.wait_for(lambda: self.browser.canvas()[2] == picture, "the picture again")
        self.driver.find_element(By.ID, "bar-save").click()
        saved = os.path.join(self.downloads, "zelvane-%d-WEB.png" % SEED)
        self.browser.wait_for(lambda: os.path.exists(saved), "the saved picture")
        self.assertEqual(placed_picture.rgb_image(saved), self.picture_size_rgb)
        # The keys are still the program's: a key ends the done prompt, in full screen.
        self.assertIs(self.driver.execute_script(
            "return document.activeElement === document.getElementById('screen');"), True)
        self.browser.press(" ")
        self.assertEqual(self.browser.state("screen"), "text")

        ActionChains(self.driver).move_by_offset(5, 5).perform()
        self.browser.wait_for(bar.is_displayed, "the bar")
        self.driver.find_element(By.ID, "bar-leave").click()
        self.browser.wait_for(lambda: self.driver.execute_script(
            "return document.fullscreenElement === null;"), "full screen left")
        self.browser.wait_for(lambda: self.browser.state("placement") == "1", "placed anew")
        self.assertFalse(bar.is_displayed())
        self.assertEqual(self.browser.console_errors(), [])

    def enter_full_screen(self):
        self.driver.find_element(By.ID, "fullscreen").click()
        self.browser.wait_for(lambda: self.browser.state("fullScreen") == "true", "full screen")

    def test_esc_leaves_full_screen_and_never_ends_the_program(self):
        self.size_page(1400, 1000, 1)
        self.open()
        self.to_picture()
        self.enter_full_screen()
        self.browser.wait_for(lambda: self.browser.state("placement") == "2", "placed anew")
        # The bar, shown by the pointer, stands clear of the guide marks above the dots.
        ActionChains(self.driver).move_to_element_with_offset(
            self.driver.find_element(By.ID, "screen"), 10, 10).perform()
        bar = self.driver.find_element(By.ID, "full-screen-bar")
        self.browser.wait_for(bar.is_displayed, "the bar")
        marks_bottom, bar_top = self.driver.execute_script("""
            const screen = document.getElementById('screen').getBoundingClientRect();
            const bar = document.getElementById('full-screen-bar').getBoundingClientRect();
            return [screen.top + 14 * screen.height / 480, bar.top];""")
        self.assertGreater(bar_top, marks_bottom)
        self.screenshot("full screen bar shown")

        # On the picture and in the dialog alike, the first Esc leaves full screen and the
        # program goes on waiting where it was.
        for where in ("picture", "text"):
            with self.subTest(screen=where):
                if where == "text":
                    self.browser.press(" ")
                    self.enter_full_screen()
                self.assertEqual(self.browser.state("screen"), where)
                waits = self.browser.waits()
                ActionChains(self.driver).send_keys(Keys.ESCAPE).perform()
                self.browser.wait_for(lambda: self.browser.state("fullScreen") == "false",
                                      "full screen left")
                self.settle()
                self.assertEqual(self.browser.waits(), waits)
                self.assertEqual(self.browser.state("screen"), where)
                self.assertIsNone(self.browser.state("ended"))

        # Where the program ends in full screen (a PC without graphics), Start again is in
        # sight there.
        self.open("?adapter=none")
        self.browser.press(" ")
        self.enter_full_screen()
        self.browser.press(*"ABC")
        self.browser.press(Keys.ENTER)
        ActionChains(self.driver).send_keys(" ").perform()
        self.browser.wait_for(lambda: self.browser.state("ended") is not None, "the end")
        self.assertEqual(self.browser.state("fullScreen"), "true")
        restart = self.driver.find_element(By.ID, "restart")
        self.assertTrue(restart.is_displayed())
        self.assertTrue(self.driver.execute_script(
            "return document.fullscreenElement.contains(arguments[0]);", restart))
        self.screenshot("full screen ended")
        restart.click()
        self.browser.wait_for(lambda: self.browser.state("fullScreen") is None, "a new page")
        self.browser.wait_for_waits(1)
        self.assertEqual(self.browser.console_errors(), [])


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--site", required=True)
    parser.add_argument("--render", required=True)
    parser.add_argument("--reveal", required=True)
    parser.add_argument("--glyphs", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the screenshots")
    ARGS, rest = parser.parse_known_args()
    for name in ("site", "render", "reveal", "glyphs"):
        setattr(ARGS, name, os.path.abspath(getattr(ARGS, name)))
    zelvane_page.SiteTest.site = ARGS.site
    zelvane_page.SiteTest.keep = ARGS.keep
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
