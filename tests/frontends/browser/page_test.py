#!/usr/bin/env python3
"""The web build's page in headless Chromium: the title screen, the dialog's keys, each picture
pixel for pixel against zelvane-render, the seed line, the end, and the site's size."""

import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile
import unittest

from PIL import Image
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zelvane_page  # noqa: E402

ARGS = None
SITE_LIMIT_BYTES = 400 * 1024


def render(*arguments):
    """zelvane-render with our glyph file: (exit status, standard error)."""
    result = subprocess.run([ARGS.render, "--glyphs", ARGS.glyphs, *arguments],
                            capture_output=True, text=True, check=False)
    return result.returncode, result.stderr


def rendered_rgb(path):
    with Image.open(path) as picture:
        return picture.width, picture.height, picture.convert("RGB").tobytes()


def rgb_of(rgba):
    return bytes(b for i, b in enumerate(rgba) if i % 4 != 3)


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = zelvane_page.serve(ARGS.site)
        cls.url = cls.server.__enter__()
        cls.work = tempfile.TemporaryDirectory(prefix="zelvane-page-test-")
        cls.downloads = os.path.join(cls.work.name, "downloads")
        os.mkdir(cls.downloads)
        cls.browser = zelvane_page.Browser(download_dir=cls.downloads)
        cls.reader = zelvane_page.TextScreenReader(zelvane_page.read_font(ARGS.font))

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.__exit__(None, None, None)
        cls.work.cleanup()

    def open(self, query="", clock_s=1_700_000_000, before_main=None):
        self.browser.load(self.url + query, clock_ms=clock_s * 1000, before_main=before_main)
        self.browser.wait_for_waits(1)

    def text_rows(self):
        return [zelvane_page.row_text(self.cells, row) for row in range(1, 26)]

    def read_text_screen(self):
        width, height, rgba = self.browser.canvas()
        self.cells = self.reader.cells(width, height, rgba)
        return self.cells

    def assert_no_console_errors(self):
        self.assertEqual(self.browser.console_errors(), [])

    def play_to_picture(self, letters):
        """From the title: a key, the letters, and the key that confirms them."""
        self.browser.press(" ")
        self.browser.press(*letters)
        self.browser.press(Keys.ENTER)
        self.assertEqual(self.browser.state("screen"), "picture")

    def assert_canvas_is_render(self, adapter, seed, letters, *options):
        out = os.path.join(self.work.name, "%s-%d.png" % (adapter, seed))
        status, error = render("--adapter", adapter, "--seed", str(seed), *options, "-o", out,
                               letters)
        self.assertEqual(status, 0, error)
        width, height, rgba = self.browser.canvas()
        expected = rendered_rgb(out)
        self.assertEqual((width, height), expected[:2])
        actual = rgb_of(rgba)
        if actual != expected[2]:
            wrong = sum(1 for i in range(0, len(actual), 3)
                        if actual[i:i + 3] != expected[2][i:i + 3])
            self.fail("%d of %d pixels differ from zelvane-render's" % (wrong, width * height))

    def assert_seed_line_makes_the_picture(self, adapter, seed, letters):
        seed_line = self.browser.driver.find_element(By.ID, "seed")
        self.assertEqual(seed_line.get_attribute("data-seed"), str(seed))
        command = shlex.split(seed_line.find_element(By.TAG_NAME, "code").text)
        self.assertEqual(command[0], "zelvane-render")
        self.assertEqual(command[command.index("--adapter") + 1], adapter)
        self.assertEqual(command[command.index("--seed") + 1], str(seed))
        self.assertEqual(command[-1].upper(), letters.upper())

    def assert_message_on_screen(self, lines):
        """The message follows the dialog's prompt and wraps at the screen's edge, as on a PC;
        each of its lines after the first starts a row."""
        self.read_text_screen()
        screen = "".join(self.text_rows())
        self.assertGreater(len(lines), 1)
        at = screen.find(lines[0])
        self.assertGreater(at, 0, "%r is not on the screen" % lines[0])
        row = (at + len(lines[0]) - 1) // 80 + 1
        for line in lines[1:]:
            self.assertEqual(screen[row * 80:row * 80 + len(line)], line)
            row += 1

    def test_title_dialog_picture_and_end_in_vga(self):
        clock_s = 1_700_000_123
        seed = clock_s % 65536
        self.open(clock_s=clock_s)
        self.assertIs(self.browser.driver.execute_script(
            "return document.activeElement === document.getElementById('screen');"), True)
        self.read_text_screen()
        rows = self.text_rows()
        self.assertEqual(rows[4][28:48], "  Z  E  L           ")
        self.assertEqual(rows[5][30:50], "         V  A  N    ")
        self.assertEqual(rows[18].strip(), "Hit any key to continue")
        self.assertEqual(self.cells[4][30][1:], (9, 0))  # light blue on black
        self.assertEqual(self.cells[18][30][1:], (7, 0))
        self.assertEqual(self.cells[2][19][0], 176)  # the panel's lightest shade

        self.play_to_picture("mWb")
        self.assert_canvas_is_render("vga", seed, "MWB")
        self.assert_seed_line_makes_the_picture("vga", seed, "MWB")

        # Back to the dialog, and out.
        self.browser.press("x")
        self.assertEqual(self.browser.state("screen"), "text")
        self.browser.driver.switch_to.active_element.send_keys(Keys.ESCAPE)
        self.browser.wait_for(lambda: self.browser.state("ended") is not None, "the end")
        self.assertEqual(self.browser.state("ended"), "1")
        ended = self.browser.driver.find_element(By.ID, "ended")
        self.assertTrue(ended.is_displayed())
        self.assertIn("status 1", ended.text)
        self.read_text_screen()
        self.assertEqual(self.text_rows()[:3], ["Zelvane".ljust(80), "Version 1.0".ljust(80),
                                                " " * 80])
        self.assertTrue(all(row == " " * 80 for row in self.text_rows()[3:]))
        self.assert_no_console_errors()

        # Start again: the page's button reloads it, and the program runs from its title.
        self.browser.driver.find_element(By.ID, "restart").click()
        self.browser.wait_for_waits(1)
        self.read_text_screen()
        self.assertEqual(self.text_rows()[18].strip(), "Hit any key to continue")

    def test_each_adapter_picture_is_render(self):
        for adapter, clock_s, letters in (("herc", 99, "W M"), ("cga", 65536 + 5, "QRS"),
                                          ("egamono", 2024, "A Z")):
            with self.subTest(adapter=adapter):
                self.open("?adapter=" + adapter, clock_s=clock_s)
                self.play_to_picture(letters)
                self.assert_canvas_is_render(adapter, clock_s % 65536, letters)
                self.assert_seed_line_makes_the_picture(adapter, clock_s % 65536, letters)
                choice = self.browser.driver.find_element(By.ID, "adapter")
                self.assertEqual(choice.get_attribute("value"), adapter)
                self.assert_no_console_errors()

    def test_adapter_control_restarts_with_its_choice(self):
        self.open()
        self.browser.driver.execute_script("""
            const choice = document.getElementById('adapter');
            choice.value = 'ega';
            choice.dispatchEvent(new Event('change'));""")
        self.browser.wait_for(lambda: "adapter=ega" in self.browser.driver.current_url,
                              "the page with the adapter chosen")
        self.browser.wait_for_waits(1)
        self.play_to_picture("JKL")
        width, height, _ = self.browser.canvas()
        self.assertEqual((width, height), (640, 350))

    def test_cross_eyed_choice_restarts_with_the_letters_in_front(self):
        self.open("?adapter=ega", clock_s=31337)
        self.browser.driver.find_element(By.ID, "cross-eyed").click()
        self.browser.wait_for(lambda: "cross-eyed=1" in self.browser.driver.current_url,
                              "the page with the choice made")
        self.browser.wait_for_waits(1)
        self.assertIn("adapter=ega", self.browser.driver.current_url)
        self.assertTrue(self.browser.driver.find_element(By.ID, "cross-eyed").is_selected())
        self.play_to_picture("JKL")
        self.assert_canvas_is_render("ega", 31337, "JKL", "--cross-eyed")
        command = self.browser.driver.find_element(By.CSS_SELECTOR, "#seed code").text
        self.assertIn(" --cross-eyed ", command)
        self.assert_no_console_errors()

    def test_reveal_shows_what_the_picture_hides_and_the_program_gets_no_key(self):
        self.open("?cross-eyed=1", clock_s=4711)
        self.play_to_picture("HIX")
        waits = self.browser.waits()
        _, _, picture = self.browser.canvas()
        # The page's button, then Scroll Lock itself, as the keyboard sends it.
        self.browser.driver.find_element(By.ID, "reveal").click()
        _, _, revealed = self.browser.canvas()
        letters = dimmed = wrong = 0
        for i in range(0, len(picture), 4):
            shown, plain = revealed[i:i + 4], picture[i:i + 4]
            if shown == b"\xff\xff\xff\xff":
                letters += 1
            elif shown == bytes(c >> 2 for c in plain[:3]) + b"\xff":
                dimmed += 1
            else:
                wrong += 1
        self.assertEqual(wrong, 0)
        self.assertGreater(letters, 10000)
        self.assertGreater(dimmed, letters)
        self.browser.driver.execute_script(
            "document.dispatchEvent(new KeyboardEvent('keydown', "
            "{code: 'ScrollLock', key: 'ScrollLock'}));")
        self.assertEqual(self.browser.canvas()[2], picture)
        self.assertEqual(self.browser.waits(), waits)
        self.assertEqual(self.browser.state("screen"), "picture")
        # The done prompt still waits for its key.
        self.browser.press(" ")
        self.assertEqual(self.browser.state("screen"), "text")
        self.assert_no_console_errors()

    def test_save_gives_the_picture_at_its_own_pixels_named_by_seed_and_letters(self):
        self.open("?adapter=herc", clock_s=65536 + 77)
        self.play_to_picture("a c")
        self.browser.driver.find_element(By.ID, "save").click()
        saved = os.path.join(self.downloads, "zelvane-77-A_C.png")
        self.browser.wait_for(lambda: os.path.exists(saved), "the saved picture")
        out = os.path.join(self.work.name, "herc-77.png")
        self.assertEqual(render("--adapter", "herc", "--seed", "77", "-o", out, "A C")[0], 0)
        self.assertEqual(rendered_rgb(saved), rendered_rgb(out))
        # Shown at 4:3, as the Hercules card's monitor showed its 720 x 348.
        with Image.open(saved) as picture:
            self.assertEqual(picture.info.get("aspect"), (45, 29))
        self.assertEqual(subprocess.run(["pngcheck", "-q", saved]).returncode, 0)
        self.assertIs(self.browser.driver.execute_script(
            "return document.activeElement === document.getElementById('screen');"), True)

    def test_graphics_failure_shows_the_programs_message(self):
        for adapter in ("none", "pc3270"):
            with self.subTest(adapter=adapter):
                status, message = render("--adapter", adapter, "--seed", "1", "-o",
                                         os.path.join(self.work.name, "no.png"), "ABC")
                self.assertEqual(status, 1)
                self.open("?adapter=" + adapter)
                self.browser.press(" ")
                self.browser.press(*"ABC")
                self.browser.press(Keys.ENTER)
                self.assertEqual(self.browser.state("screen"), "text")
                self.browser.driver.switch_to.active_element.send_keys(" ")
                self.browser.wait_for(lambda: self.browser.state("ended") is not None, "the end")
                self.assertEqual(self.browser.state("ended"), "1")
                self.assert_message_on_screen(message.strip().split("\n"))
                self.assert_no_console_errors()

    def test_missing_glyph_file_shows_the_programs_message(self):
        self.open(before_main="FS.unlink('/zlvv1.dat');")
        self.browser.press(" ")
        self.browser.press(*"ABC")
        self.browser.driver.switch_to.active_element.send_keys(Keys.ENTER)
        self.browser.wait_for(lambda: self.browser.state("ended") is not None, "the end")
        self.assertEqual(self.browser.state("ended"), "1")
        self.assert_message_on_screen(["Cannot open data file: zlvv1.dat",
                                       "Please make sure it is in the current directory"])
        self.assert_no_console_errors()

    def test_unknown_adapter_is_named_and_vga_runs(self):
        self.open("?adapter=vga3")
        notice = self.browser.driver.find_element(By.ID, "notice")
        self.assertTrue(notice.is_displayed())
        self.assertIn("vga3", notice.text)
        self.assertIn("herc", notice.text)
        self.play_to_picture("ABC")
        self.assertEqual(self.browser.canvas()[:2], (640, 480))

    def test_keys_go_through_the_pc_keyboard_and_stay_out_of_the_page(self):
        self.open()
        self.browser.press(" ")
        # In the first slot Tab and Backspace are rejected letters; neither may move the focus
        # or leave the page, and F5 must not reload it (the key count would start again).
        self.browser.press(Keys.TAB, Keys.BACKSPACE, Keys.F5)
        self.assertIs(self.browser.driver.execute_script(
            "return document.activeElement === document.getElementById('screen');"), True)
        self.assertEqual(self.browser.waits(), 5)
        # Down is 0 then scan code 80, and the dialog takes 80 as the letter P. Backspace at
        # the prompt asks for the third letter again.
        self.browser.press(Keys.ARROW_DOWN, "a", "b", Keys.BACKSPACE, "z", Keys.ENTER)
        self.assertEqual(self.browser.state("screen"), "picture")
        self.assert_canvas_is_render("vga", 1_700_000_000 % 65536, "PAZ")

    def test_bell_rings_for_a_key_the_dialog_takes_whole(self):
        # A control character typed into a slot is written with putch, and 7 rings the bell.
        self.open()
        self.browser.press(" ")
        self.browser.press("g", chord=Keys.CONTROL)
        self.assertEqual(self.browser.state("bells"), "1")

    def test_site_is_small_static_files(self):
        names = sorted(os.listdir(ARGS.site))
        self.assertEqual(names, ["index.html", "page.css", "page.js", "zelvane.data",
                                 "zelvane.js", "zelvane.wasm"])
        total = sum(os.path.getsize(os.path.join(ARGS.site, name)) for name in names)
        self.assertLessEqual(total, SITE_LIMIT_BYTES)
        with open(os.path.join(ARGS.site, "index.html"), encoding="utf-8") as page:
            self.assertTrue(re.search(r'<canvas id="screen"', page.read()))


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--site", required=True)
    parser.add_argument("--render", required=True)
    parser.add_argument("--glyphs", required=True)
    parser.add_argument("--font", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
