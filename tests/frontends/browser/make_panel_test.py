#!/usr/bin/env python3
"""The page's Make panel in headless Chromium: a depth map given to the panel makes, pixel for
pixel, what zelvane-make makes of it with the same options and seed; text makes a picture;
Save gives a PNG of the same pixels."""

import argparse
import glob
import os
import subprocess
import sys
import time
import unittest

from PIL import Image
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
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

    def make_in_page(self, depth=None, text=None, dots="0", cross_eyed=False, size="",
                     seed="7"):
        """Fills the panel in as a person does, makes, and gives the picture's RGB bytes."""
        driver = self.driver
        if not self.element("make").get_attribute("open"):
            self.element("make-open").click()
        text_box = self.element("make-text")
        text_box.clear()
        if text is not None:
            text_box.send_keys(text)
        if depth is not None:
            self.element("make-depth").send_keys(depth)
            self.browser.wait_for(lambda: self.element("make-depth-name").text != "",
                                  "the depth map read")
        Select(self.element("make-dots")).select_by_value(dots)
        Select(self.element("make-size")).select_by_value(size)
        if self.element("make-cross-eyed").is_selected() != cross_eyed:
            self.element("make-cross-eyed").click()
        seed_box = self.element("make-seed")
        seed_box.clear()
        seed_box.send_keys(seed)
        driver.execute_script("delete document.getElementById('make').dataset.made;")
        self.element("make-go").click()
        self.browser.wait_for(
            lambda: driver.execute_script("return document.getElementById('make').dataset.made;")
            is not None, "the picture made", timeout_s=60)
        return self.browser.canvas_rgb("make-picture")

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

    def test_text_makes_a_picture_and_save_gives_its_pixels(self):
        width, height, rgb = self.make_in_page(text="Hi 42", size="960x540", seed="5")
        self.assertEqual((width, height), (960, 540))
        # Random black and white dots, about half of each.
        white = rgb.count(b"\xff\xff\xff")
        self.assertGreater(white, width * height // 3)
        self.assertLess(white, width * height * 2 // 3)
        self.assertIn("Seed 5", self.element("make-status").text)
        self.element("make-save").click()
        self.browser.wait_for(lambda: glob.glob(os.path.join(self.downloads, "*.png")),
                              "the saved PNG")
        time.sleep(0.5)
        saved = glob.glob(os.path.join(self.downloads, "*.png"))[0]
        self.assertEqual(os.path.basename(saved), "stereogram-5.png")
        with Image.open(saved) as picture:
            self.assertEqual(picture.convert("RGB").tobytes(), rgb)
        self.assertEqual(self.browser.console_errors(), [])


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--make", required=True)
    ARGS, rest = parser.parse_known_args()
    zelvane_page.SiteTest.site = ARGS.site
    unittest.main(argv=[sys.argv[0], *rest])
