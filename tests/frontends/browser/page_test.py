#!/usr/bin/env python3
"""The web build's page in headless Chromium: the title screen, the dialog's keys, each picture
pixel for pixel against zelvane-render, the seed line, the end, and the site's size."""

import argparse
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

from PIL import Image
from selenium.webdriver.common.action_chains import ActionChains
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


def site_version():
    with open(os.path.join(ARGS.site, "sw.js"), encoding="utf-8") as worker:
        return re.search(r"const version = '([0-9a-f]{16})';", worker.read()).group(1)


class Page(zelvane_page.SiteTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.browser = cls.start_browser(download_dir=cls.downloads)
        cls.reader = zelvane_page.TextScreenReader(zelvane_page.read_font(ARGS.font))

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
        self.assertEqual([e["message"] for e in self.browser.console_errors()], [])

    def play_to_picture(self, letters):
        """From the title: a key, the letters, and the key that confirms them."""
        self.browser.press(" ")
        self.browser.press(*letters)
        self.browser.press(Keys.ENTER)
        self.assertEqual(self.browser.state("screen"), "picture")

    def assert_canvas_is_render(self, adapter, seed, letters, *options):
        out = os.path.join(self.folder, "%s-%d.png" % (adapter, seed))
        status, error = render("--adapter", adapter, "--seed", str(seed), *options, "-o", out,
                               letters)
        self.assertEqual(status, 0, error)
        width, height, actual = self.browser.canvas_rgb()
        expected = rendered_rgb(out)
        self.assertEqual((width, height), expected[:2])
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
        # Said as the end the visitor asked for, over the stage where the screen is.
        self.assertEqual(self.browser.state("endedBy"), "esc")
        self.assertIn("as Esc asked", ended.text)
        self.assertIn("status 1", ended.text)
        self.assertTrue(self.browser.driver.execute_script(
            "return document.getElementById('stage').contains(arguments[0]);", ended))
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

    def test_first_visit_loads_without_a_shift_and_says_what_this_is(self):
        # Before the program's first screen: a loading sign, the screen's box held unseen.
        self.open(before_main="""
            window.beforeMain = [
              getComputedStyle(document.getElementById('loading')).display,
              getComputedStyle(document.getElementById('screen')).visibility];""")
        driver = self.browser.driver
        self.assertEqual(driver.execute_script("return window.beforeMain;"), ["flex", "hidden"])
        self.assertFalse(driver.find_element(By.ID, "loading").is_displayed())
        intro = driver.find_element(By.ID, "intro")
        self.assertTrue(intro.is_displayed())
        self.assertIn("three letters", intro.text)
        # Every adapter said in words from the first paint, the program's choice selected.
        options = driver.execute_script(
            "return Array.from(document.getElementById('adapter').options, "
            "o => [o.value, o.text, o.selected]);")
        self.assertEqual([o[0] for o in options], ["vga", "ega", "ega64", "egamono", "cga",
                                                   "mcga", "herc", "pc3270", "none"])
        self.assertTrue(all(len(o[1]) > len(o[0]) + 3 for o in options), options)
        self.assertEqual([o[0] for o in options if o[2]], ["vga"])
        self.assertIn("Graphics Error", driver.find_element(By.ID, "adapter-note").text)
        self.assertFalse(driver.find_element(By.ID, "turn").is_displayed())
        self.play_to_picture("ABC")
        everything, counted = self.browser.layout_shifts()
        self.assertLess(counted, 0.05)
        self.assertLess(everything, 0.05)

    def test_without_javascript_the_page_says_what_it_needs(self):
        driver = self.browser.driver
        driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        try:
            driver.get(self.url)
            message = driver.find_element(By.ID, "no-script")
            self.assertTrue(message.is_displayed())
            self.assertIn("JavaScript", message.text)
        finally:
            driver.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": False})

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

    def test_adapter_and_cross_eyed_draw_the_same_seed_and_letters_again(self):
        for control, change, adapter, options in (
                ("adapter", "choice.value = 'ega'", "ega", ()),
                ("cross-eyed", "choice.checked = true", "vga", ("--cross-eyed",))):
            with self.subTest(control=control):
                self.open(clock_s=31337)
                self.play_to_picture("JKL")
                waits = self.browser.waits()
                self.browser.driver.execute_script("""
                    const choice = document.getElementById(arguments[0]);
                    %s;
                    choice.dispatchEvent(new Event('change'));""" % change, control)
                # The page starts the program again and types the link's keys: the next
                # waits are the new page's, on the same picture.
                self.browser.wait_for(lambda: self.browser.waits() < waits or
                                      self.browser.state("ended") is not None, "a new page")
                self.browser.wait_for_waits(1)
                self.assertEqual(self.browser.state("screen"), "picture")
                self.assert_canvas_is_render(adapter, 31337, "JKL", *options)
                self.assert_seed_line_makes_the_picture(adapter, 31337, "JKL")
                self.assertEqual(self.browser.driver.find_element(By.ID, "adapter")
                                 .get_attribute("value"), adapter)
                self.assertEqual(self.browser.driver.find_element(By.ID, "cross-eyed")
                                 .is_selected(), bool(options))
                self.assert_no_console_errors()

    def test_a_choice_before_any_picture_starts_at_the_title(self):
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
        # Greyed on a text screen, where a press does nothing at all.
        reveal = self.browser.driver.find_element(By.ID, "reveal")
        self.assertEqual(reveal.get_attribute("aria-disabled"), "true")
        self.assertLess(float(reveal.value_of_css_property("opacity")), 0.6)
        _, _, title = self.browser.canvas()
        reveal.click()
        self.assertEqual(self.browser.waits(), 1)
        self.assertEqual(self.browser.canvas()[2], title)
        self.assertEqual(reveal.get_attribute("aria-pressed"), "false")
        self.play_to_picture("HIX")
        self.assertEqual(reveal.get_attribute("aria-disabled"), "false")
        waits = self.browser.waits()
        _, _, picture = self.browser.canvas()
        # The page's button, then Scroll Lock itself, as the keyboard sends it; the button
        # says which is shown.
        reveal = self.browser.driver.find_element(By.ID, "reveal")
        self.assertEqual(reveal.get_attribute("aria-pressed"), "false")
        reveal.click()
        self.assertEqual(reveal.get_attribute("aria-pressed"), "true")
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
        self.assertEqual(reveal.get_attribute("aria-pressed"), "false")
        self.assertEqual(self.browser.waits(), waits)
        self.assertEqual(self.browser.state("screen"), "picture")
        # The done prompt still waits for its key; a reveal left on ends with its picture.
        reveal.click()
        self.browser.press(" ")
        self.assertEqual(self.browser.state("screen"), "text")
        self.assertEqual(reveal.get_attribute("aria-pressed"), "false")
        self.assert_no_console_errors()

    def saved(self, name):
        """Save, and the bytes of the file the browser downloaded under that name."""
        path = os.path.join(self.downloads, name)
        if os.path.exists(path):
            os.remove(path)
        self.browser.driver.find_element(By.ID, "save").click()
        self.browser.wait_for(lambda: os.path.exists(path), "the saved " + name)
        # The browser writes to a temporary name, then renames it into place.
        with open(path, "rb") as saved:
            return saved.read()

    def test_save_writes_the_file_zelvane_render_writes(self):
        for adapter, clock_s, letters, query, options, name in (
                ("herc", 65536 + 77, "a c", "", (), "zelvane-77-A_C.png"),
                ("vga", 4711, "XYZ", "&cross-eyed=1", ("--cross-eyed",),
                 "zelvane-4711-XYZ-cross-eyed.png"),
                ("cga", 5, "Q", "", (), "zelvane-5-Q__.png")):
            with self.subTest(adapter=adapter):
                self.open("?adapter=" + adapter + query, clock_s=clock_s)
                self.play_to_picture(letters.ljust(3))
                out = os.path.join(self.folder, "render.png")
                status, error = render("--adapter", adapter, "--seed", str(clock_s % 65536),
                                       *options, "-o", out, letters.upper())
                self.assertEqual(status, 0, error)
                with open(out, "rb") as rendered:
                    self.assertEqual(self.saved(name), rendered.read())
                self.assertEqual(self.focused_id(), "screen")

    def test_save_of_a_reveal_is_named_as_one_and_of_text_the_screen(self):
        self.open("?adapter=ega", clock_s=1234)
        # The title screen, as shown, at 4:3.
        path = os.path.join(self.downloads, "zelvane-screen.png")
        self.saved("zelvane-screen.png")
        self.assertEqual(rendered_rgb(path), self.browser.canvas_rgb())
        with Image.open(path) as screen:
            self.assertEqual(screen.info.get("aspect"), (6, 5))
        self.play_to_picture("KLM")
        self.browser.driver.find_element(By.ID, "reveal").click()
        self.saved("zelvane-1234-KLM-revealed.png")
        path = os.path.join(self.downloads, "zelvane-1234-KLM-revealed.png")
        self.assertEqual(rendered_rgb(path), self.browser.canvas_rgb())
        with Image.open(path) as revealed:
            self.assertEqual(revealed.mode, "P")
            self.assertEqual(revealed.info.get("aspect"), (48, 35))  # 640 x 350 at 4:3
            self.assertEqual(revealed.text.get("Zelvane:seed"), "1234")
            self.assertEqual(revealed.text.get("Zelvane:letters"), "KLM")
        self.assertEqual(subprocess.run(["pngcheck", "-q", path]).returncode, 0)

    def test_graphics_failure_shows_the_programs_message(self):
        for adapter in ("none", "pc3270"):
            with self.subTest(adapter=adapter):
                status, message = render("--adapter", adapter, "--seed", "1", "-o",
                                         os.path.join(self.folder, "no.png"), "ABC")
                self.assertEqual(status, 1)
                self.open("?adapter=" + adapter)
                self.browser.press(" ")
                self.browser.press(*"ABC")
                self.browser.press(Keys.ENTER)
                self.assertEqual(self.browser.state("screen"), "text")
                self.browser.driver.switch_to.active_element.send_keys(" ")
                self.browser.wait_for(lambda: self.browser.state("ended") is not None, "the end")
                self.assertEqual(self.browser.state("ended"), "1")
                self.assertEqual(self.browser.state("endedBy"), "failure")
                self.assertNotIn("asked", self.browser.driver.find_element(By.ID, "ended").text)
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

    def address(self):
        return urllib.parse.parse_qs(urllib.parse.urlsplit(self.browser.driver.current_url).query)

    def test_link_opens_on_its_picture_and_each_picture_makes_the_address(self):
        # Opened straight on the picture: the first wait the page shows is the picture's.
        self.open("?adapter=herc&seed=77&letters=a+c", clock_s=1_700_000_000)
        self.assertEqual(self.browser.state("screen"), "picture")
        self.assertEqual(self.browser.waits(), 1)
        self.assert_canvas_is_render("herc", 77, "A C")
        self.assert_seed_line_makes_the_picture("herc", 77, "A C")
        self.assertEqual(self.address(), {"adapter": ["herc"], "seed": ["77"],
                                          "letters": ["A C"]})
        # The next picture is the clock's again, and the address follows it.
        self.browser.press(" ")
        self.browser.press(*"qrs", Keys.ENTER)
        seed = 1_700_000_000 % 65536
        self.assert_canvas_is_render("herc", seed, "QRS")
        self.assertEqual(self.address()["seed"], [str(seed)])
        self.assertEqual(self.address()["letters"], ["QRS"])
        copied = self.browser.driver.current_url
        self.open_address_again(copied)
        self.assert_canvas_is_render("herc", seed, "QRS")
        # Cross-eyed, as the address has said so far, and by the spelling too.
        for choice in ("cross-eyed=1", "crosseyed=1"):
            with self.subTest(choice=choice):
                self.open("?%s&seed=5&letters=XY" % choice, clock_s=99)
                self.assert_canvas_is_render("vga", 5, "XY ", "--cross-eyed")
                self.assertEqual(self.address()["cross-eyed"], ["1"])
                self.assertTrue(self.browser.driver.find_element(By.ID, "cross-eyed")
                                .is_selected())
        self.assert_no_console_errors()

    def open_address_again(self, address):
        """The address in a new load, at another time, as someone sent it would open."""
        self.browser.load(address, clock_ms=1_234_567_000)
        self.browser.wait_for_waits(1)
        self.assertEqual(self.browser.state("screen"), "picture")

    def test_wrong_link_says_why_and_starts_at_the_title(self):
        self.open("?seed=70000&letters=ABC&adapter=vga3")
        notice = self.browser.driver.find_element(By.ID, "notice")
        self.assertTrue(notice.is_displayed())
        self.assertIn("70000", notice.text)
        self.assertIn("vga3", notice.text)
        self.read_text_screen()
        self.assertEqual(self.text_rows()[18].strip(), "Hit any key to continue")

    def test_a_links_notice_counts_letters_refuses_a_nul_and_writes_out_invisibles(self):
        # Three letters, the first of two bytes; a NUL, which once cut "A" off and showed it;
        # a right-to-left override, which would turn the notice around.
        for address, said in (("?seed=5&letters=%C3%84BC", "only A to Z and spaces"),
                              ("?seed=5&letters=A%00B", "only A to Z and spaces"),
                              ("?adapter=vga%E2%80%AE3", "vga\\u202e3")):
            with self.subTest(address=address):
                self.open(address)
                notice = self.browser.driver.find_element(By.ID, "notice")
                self.assertTrue(notice.is_displayed())
                self.assertIn(said, notice.text)
                self.assertNotIn("\u202e", notice.text)
                self.assertNotEqual(self.browser.state("screen"), "picture")
        self.assert_no_console_errors()

    def test_copy_link_puts_the_pictures_address_on_the_clipboard(self):
        self.browser.driver.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": self.url.rstrip("/"),
            "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        self.open(clock_s=4242)
        self.assertFalse(self.browser.driver.find_element(By.ID, "copy-link").is_enabled())
        self.play_to_picture("LMN")
        self.browser.driver.find_element(By.ID, "copy-link").click()
        self.browser.wait_for(lambda: self.browser.driver.find_element(By.ID, "copied").text,
                              "the copy's confirmation")
        self.assertEqual(self.browser.driver.find_element(By.ID, "copied").text, "Copied.")
        copied = self.browser.driver.execute_async_script(
            "navigator.clipboard.readText().then(arguments[0]);")
        self.assertEqual(copied, self.browser.driver.current_url)
        self.open_address_again(copied)
        self.assert_canvas_is_render("vga", 4242, "LMN")

    def test_share_offers_the_pictures_address_where_the_browser_shares(self):
        self.open(clock_s=4243)
        self.assertFalse(self.browser.driver.find_element(By.ID, "share").is_displayed())
        # A browser that shares: what the page hands it is kept to be read back.
        script = self.browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {
            "source": "navigator.share = d => { window.shared = d; return Promise.resolve(); };"})
        self.addCleanup(self.browser.driver.execute_cdp_cmd,
                        "Page.removeScriptToEvaluateOnNewDocument",
                        {"identifier": script["identifier"]})
        self.open(clock_s=4243)
        share = self.browser.driver.find_element(By.ID, "share")
        self.assertTrue(share.is_displayed())
        self.assertFalse(share.is_enabled())
        self.play_to_picture("LMN")
        share.click()
        shared = self.browser.driver.execute_script("return window.shared;")
        self.assertEqual(shared["url"], self.browser.driver.current_url)
        self.assertIn("LMN", shared["text"])
        self.open_address_again(shared["url"])
        self.assert_canvas_is_render("vga", 4243, "LMN")

    def focused_id(self):
        return self.browser.driver.execute_script("return document.activeElement.id;")

    def test_shift_tab_leaves_the_screen_and_every_control_is_reached_and_shown(self):
        self.open()
        self.play_to_picture("ABC")
        waits = self.browser.waits()
        ActionChains(self.browser.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(
            Keys.SHIFT).perform()
        self.assertEqual(self.focused_id(), "adapter")
        reached = []
        for _ in range(20):
            focused = self.focused_id()
            if focused in reached:
                break
            reached.append(focused)
            # Seen where it is: a ring of its own, not the browser's default or none.
            self.assertEqual(self.browser.driver.execute_script(
                "return getComputedStyle(document.activeElement).outlineColor;"),
                "rgb(85, 255, 255)", focused)
            ActionChains(self.browser.driver).send_keys(Keys.TAB).perform()
            if self.focused_id() in ("", "screen"):
                break
        for control in ("adapter", "fullscreen", "save", "reveal", "key-esc", "key-enter",
                        "key-backspace", "key-space", "cross-eyed", "guide-open", "copy-link"):
            self.assertIn(control, reached)
        # None of it reached the program, and Shift+Tab from the first control goes back.
        self.assertEqual(self.browser.waits(), waits)
        self.browser.driver.find_element(By.ID, "adapter").click()
        self.browser.driver.find_element(By.ID, "adapter").send_keys(Keys.ESCAPE)
        ActionChains(self.browser.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(
            Keys.SHIFT).perform()
        self.assertEqual(self.focused_id(), "screen")
        self.browser.press(" ")
        self.assertEqual(self.browser.state("screen"), "text")
        help_line = self.browser.driver.find_element(By.ID, "help").text
        self.assertIn("Shift+Tab", help_line)

    def test_keys_beside_the_screen_reach_the_program(self):
        self.open(clock_s=31)
        keys = {key.text: key for key in
                self.browser.driver.find_elements(By.CSS_SELECTOR, "#keys button")}
        self.assertEqual(sorted(keys), ["Backspace", "Enter", "Esc", "Space"])

        def click(name):
            before = self.browser.waits()
            keys[name].click()
            self.browser.wait_for_waits(before + 1)

        click("Space")
        self.browser.press(*"mwx")
        click("Backspace")
        self.browser.press("b")
        click("Enter")
        self.assert_canvas_is_render("vga", 31, "MWB")
        self.assertEqual(self.focused_id(), "screen")
        # In the dialog the on-screen Esc asks first: one tap ends nothing, another key goes
        # on, and two taps end the program.
        click("Space")
        waits = self.browser.waits()
        question = self.browser.driver.find_element(By.ID, "esc-question")
        self.assertFalse(question.is_displayed())
        keys["Esc"].click()
        self.assertTrue(question.is_displayed())
        self.assertEqual(keys["Esc"].text, "End Zelvane?")
        self.assertEqual(self.browser.waits(), waits)
        click("Space")
        self.assertFalse(question.is_displayed())
        self.assertEqual(keys["Esc"].text, "Esc")
        self.assertIsNone(self.browser.state("ended"))
        keys["Esc"].click()
        keys["Esc"].click()
        self.browser.wait_for(lambda: self.browser.state("ended") is not None, "the end")
        self.assertEqual(self.browser.state("endedBy"), "esc")

    def test_guide_opens_over_the_page_and_its_figure_is_a_stereogram(self):
        # A 1366 x 768 laptop's page under the browser's bars, shorter than the guide: it
        # opens at its heading, not scrolled to its Close.
        self.browser.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 1366, "height": 640, "deviceScaleFactor": 1, "mobile": False})
        self.addCleanup(self.browser.driver.execute_cdp_cmd,
                        "Emulation.clearDeviceMetricsOverride", {})
        self.open()
        waits = self.browser.waits()
        self.browser.driver.find_element(By.ID, "guide-open").click()
        guide = self.browser.driver.find_element(By.ID, "guide")
        self.assertTrue(guide.is_displayed())
        heading_top, guide_top, scrolled = self.browser.driver.execute_script("""
            const guide = document.getElementById('guide');
            return [document.getElementById('guide-title').getBoundingClientRect().top,
                    guide.getBoundingClientRect().top, guide.scrollTop];""")
        self.assertEqual(scrolled, 0)
        self.assertGreaterEqual(heading_top, guide_top)
        for words in ("two marks", "three", "Wall-eyed", "Cross-eyed", "Reveal"):
            self.assertIn(words, guide.text)
        # Dots that repeat at the strip, but for the square, which repeats closer.
        width, repeats, closer = self.browser.driver.execute_script("""
            const figure = document.getElementById('practice');
            const dot = figure.width / 256;
            const pixels = figure.getContext('2d').getImageData(0, 0, figure.width,
                                                                figure.height).data;
            const at = (x, y) => pixels[((y * dot + 6 * dot) * figure.width + x * dot) * 4];
            let repeats = true, closer = 0;
            for (let x = 64; x < 256; ++x) {
              if (at(x, 12 + 10) !== at(x - 64, 12 + 10)) repeats = false;
              if (x >= 100 && x < 176 && at(x, 12 + 60) === at(x - 60, 12 + 60)) closer++;
            }
            return [figure.width, repeats, closer];""")
        self.assertGreater(width, 0)
        self.assertTrue(repeats)
        self.assertEqual(closer, 76)
        # Keys while it is open are the guide's: Esc closes it, the program sees nothing.
        ActionChains(self.browser.driver).send_keys(Keys.ESCAPE).perform()
        self.browser.wait_for(lambda: not guide.is_displayed(), "the guide to close")
        self.assertEqual(self.browser.waits(), waits)
        self.assertEqual(self.focused_id(), "screen")

    def assert_icons_plain(self, manifest):
        """The manifest's icons: the guide marks and a letter drawn plainly, the same at each
        size, and a maskable one whose drawing keeps to the circle a launcher may cut."""
        icons = {icon["purpose"]: icon for icon in
                 json.loads(manifest["data"])["icons"]}
        self.assertEqual(icons["maskable"]["sizes"], "512x512")
        with Image.open(os.path.join(ARGS.site, "icon-512.png")) as large, \
                Image.open(os.path.join(ARGS.site, "icon-192.png")) as small, \
                Image.open(os.path.join(ARGS.site, icons["maskable"]["src"])) as maskable:
            self.assertEqual((large.size, small.size, maskable.size),
                             ((512, 512), (192, 192), (512, 512)))
            large, small, maskable = (i.convert("RGB") for i in (large, small, maskable))
            for name, icon in (("any", large), ("maskable", maskable)):
                colours = {colour for _, colour in icon.getcolors(1 << 16)}
                # The marks white, the letter cyan, on black: no dots.
                self.assertTrue({(0, 0, 0), (255, 255, 255), (85, 255, 255)} <= colours, name)
                middle = icon.crop((0, 300, 512, 301)).tobytes()
                changes = sum(middle[i:i + 3] != middle[i + 3:i + 6]
                              for i in range(0, len(middle) - 3, 3))
                self.assertLess(changes, 20, name)
            shrunk = large.resize((192, 192), Image.LANCZOS).tobytes()
            self.assertLess(sum(abs(a - b) for a, b in zip(shrunk, small.tobytes())) /
                            len(shrunk), 4)
            outside = [(x, y) for y in range(0, 512, 2) for x in range(0, 512, 2)
                       if (x - 255.5) ** 2 + (y - 255.5) ** 2 > (0.4 * 512) ** 2
                       and maskable.getpixel((x, y)) != (0, 0, 0)]
            self.assertEqual(outside, [])

    def test_installs_and_a_reload_offline_shows_the_title(self):
        with zelvane_page.serve(ARGS.site) as url:
            # An earlier build's copy, made where no service worker runs yet.
            self.browser.load(url + "manifest.webmanifest")
            self.browser.driver.execute_async_script(
                "caches.open('zelvane-0123456789abcdef').then(c => c.put('old', "
                "new Response('old'))).then(arguments[0]);")
            self.browser.console_errors()  # the browser's look for that file's favicon.ico
            self.browser.load(url + "?seed=3&letters=ABC")
            self.browser.wait_for_waits(1)
            errors = self.browser.driver.execute_cdp_cmd("Page.getInstallabilityErrors", {})
            self.assertEqual(errors["installabilityErrors"], [])
            manifest = self.browser.driver.execute_cdp_cmd("Page.getAppManifest", {})
            self.assertEqual(manifest["errors"], [])
            icon = self.browser.driver.execute_script(
                "return document.querySelector('link[rel=icon]').href;")
            self.assertTrue(icon.endswith("/icon-192.png"), icon)
            self.assert_icons_plain(manifest)
            caches = self.browser.driver.execute_async_script("""
                const done = arguments[0];
                function kept() { caches.keys().then(done); }
                navigator.serviceWorker.ready.then(function () {
                  if (navigator.serviceWorker.controller) kept();
                  else navigator.serviceWorker.addEventListener('controllerchange', kept);
                });""")
            # An earlier build's copy is gone once this one is in place.
            self.assertEqual(caches, ["zelvane-" + site_version()])
        # The server is gone: everything comes from the copy, under any picture's address.
        self.browser.driver.get(url + "?seed=3&letters=XYZ")
        self.browser.wait_for_waits(1)
        self.assertEqual(self.browser.state("screen"), "picture")
        self.browser.driver.get(url)
        self.browser.wait_for_waits(1)
        self.read_text_screen()
        self.assertEqual(self.text_rows()[18].strip(), "Hit any key to continue")
        self.assert_no_console_errors()

    def test_starts_from_a_server_that_knows_no_webassembly(self):
        with zelvane_page.serve(ARGS.site, knows_wasm=False) as url:
            self.browser.load(url)
            self.browser.wait_for_waits(1)
            self.read_text_screen()
            self.assertEqual(self.text_rows()[18].strip(), "Hit any key to continue")

    def test_glyph_file_that_does_not_arrive_is_named_and_the_program_runs(self):
        with tempfile.TemporaryDirectory(prefix="zelvane-no-glyphs-") as folder:
            site = os.path.join(folder, "site")
            shutil.copytree(ARGS.site, site)
            os.remove(os.path.join(site, "zelvane.data"))
            with zelvane_page.serve(site) as url:
                self.browser.load(url)
                self.browser.wait_for_waits(1)
                notice = self.browser.driver.find_element(By.ID, "notice")
                self.assertTrue(notice.is_displayed())
                self.assertIn("The glyph file did not arrive: zelvane.data: 404", notice.text)
                self.browser.press(" ")
                self.browser.press(*"ABC")
                self.browser.driver.switch_to.active_element.send_keys(Keys.ENTER)
                self.browser.wait_for(lambda: self.browser.state("ended") is not None, "the end")
                self.assert_message_on_screen(["Cannot open data file: zlvv1.dat",
                                               "Please make sure it is in the current directory"])
                # The browser's own line for the missing file, and nothing else.
                errors = [entry["message"] for entry in self.browser.console_errors()]
                self.assertEqual(len(errors), 1, errors)
                self.assertIn("zelvane.data", errors[0])

    def test_offline_copy_is_named_by_what_the_site_holds(self):
        with open(os.path.join(ARGS.site, "sw.js"), encoding="utf-8") as worker:
            source = worker.read()
        version = site_version()
        listed = re.findall(r"^  '([^']+)',$", source, re.M)
        self.assertEqual(sorted(listed), sorted(["./", *set(os.listdir(ARGS.site)) - {"sw.js"}]))
        contents = ""
        for name in listed[1:]:
            with open(os.path.join(ARGS.site, name), "rb") as listed_file:
                contents += "%s %s\n" % (name, hashlib.sha256(listed_file.read()).hexdigest())
        self.assertEqual(version, hashlib.sha256(contents.encode()).hexdigest()[:16])

    def test_site_is_small_static_files(self):
        names = sorted(os.listdir(ARGS.site))
        self.assertEqual(names, ["depth_png.js", "icon-192.png", "icon-512.png",
                                 "icon-maskable-512.png", "index.html", "make.css",
                                 "make.js", "make_link.js", "make_png.js", "make_view.js",
                                 "manifest.webmanifest", "page.css", "page.js",
                                 "placement.js", "sw.js",
                                 "zelvane.data", "zelvane.js", "zelvane.wasm"])
        total = sum(os.path.getsize(os.path.join(ARGS.site, name)) for name in names)
        self.assertLessEqual(total, SITE_LIMIT_BYTES)
        with open(os.path.join(ARGS.site, "index.html"), encoding="utf-8") as page:
            self.assertTrue(re.search(r'<canvas id="screen"', page.read()))


class Phone(zelvane_page.SiteTest):
    """The page on a phone held upright: touch only, and the phone's own keyboard."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.browser = cls.start_browser()
        cls.browser.emulate_phone()

    def type_on_phone(self, text):
        """What a phone's keyboard does: text put into the focused box, no keydown."""
        for character in text:
            before = self.browser.waits()
            self.browser.driver.execute_cdp_cmd("Input.insertText", {"text": character})
            self.browser.wait_for_waits(before + 1)

    def tap_key(self, name, waits_again=True):
        """A tap on the key of that name beside the screen."""
        before = self.browser.waits()
        self.browser.tap("key-" + name)
        if waits_again:
            self.browser.wait_for_waits(before + 1)

    def test_upright_the_page_holds_still_and_says_to_turn_the_phone(self):
        self.browser.load(self.url, clock_ms=8_765_000)
        self.browser.wait_for_waits(1)
        turn = self.browser.driver.find_element(By.ID, "turn")
        self.assertTrue(turn.is_displayed())
        self.assertIn("on its side", turn.text)
        self.browser.tap("screen")
        self.tap_key("space")
        for key in "ABC":
            self.type_on_phone(key)
        self.tap_key("enter")
        self.assertEqual(self.browser.state("screen"), "picture")
        everything, counted = self.browser.layout_shifts()
        self.assertLess(counted, 0.05)
        self.assertLess(everything, 0.05)
        # On its side, the phone shows no such line.
        self.browser.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 915, "height": 412, "deviceScaleFactor": 2.625, "mobile": True})
        try:
            self.browser.wait_for(lambda: not turn.is_displayed(), "the line gone")
            # At least two device pixels a picture pixel, as the stage beside the panel
            # holds that.
            self.browser.wait_for(lambda: int(self.browser.state("placement")) >= 2,
                                  "the picture placed larger")
        finally:
            self.browser.emulate_phone()

    def test_a_tap_brings_a_keyboard_whose_letters_make_the_picture(self):
        self.browser.load(self.url, clock_ms=8_765_000)
        self.browser.wait_for_waits(1)
        self.assertIs(self.browser.driver.execute_script(
            "return matchMedia('(pointer: coarse)').matches && navigator.maxTouchPoints > 0;"),
            True)
        self.browser.tap("screen")
        # A phone opens its keyboard for an editable element a tap focused; it lies over the
        # screen, and nothing typed stays in it.
        focused = self.browser.driver.execute_script("""
            const e = document.activeElement, box = e.getBoundingClientRect();
            const screen = document.getElementById('screen').getBoundingClientRect();
            const x = screen.left + screen.width / 2, y = screen.top + screen.height / 2;
            return [e.id, e.tagName, e.readOnly, e.disabled,
                    box.left <= x && x <= box.right && box.top <= y && y <= box.bottom];""")
        self.assertEqual(focused, ["typing", "TEXTAREA", False, False, True])
        self.type_on_phone(" ")
        self.type_on_phone("mwx")
        self.tap_key("backspace")
        self.type_on_phone("b")
        self.tap_key("enter")
        self.assertEqual(self.browser.state("screen"), "picture")
        out = os.path.join(self.folder, "phone.png")
        self.assertEqual(render("--seed", str(8765 % 65536), "-o", out, "MWB")[0], 0)
        self.assertEqual(self.browser.canvas_rgb(), rendered_rgb(out))
        self.assertEqual(self.browser.driver.execute_script(
            "return document.getElementById('typing').value;"), "")
        # The keys beside the screen keep the phone's keyboard: the box keeps the focus.
        self.assertEqual(self.browser.driver.execute_script("return document.activeElement.id;"),
                         "typing")
        self.tap_key("space")
        self.tap_key("esc", waits_again=False)
        self.tap_key("esc", waits_again=False)
        self.browser.wait_for(lambda: self.browser.state("ended") is not None, "the end")
        self.assertEqual([e["message"] for e in self.browser.console_errors()], [])


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--site", required=True)
    parser.add_argument("--render", required=True)
    parser.add_argument("--glyphs", required=True)
    parser.add_argument("--font", required=True)
    ARGS, rest = parser.parse_known_args()
    zelvane_page.SiteTest.site = ARGS.site
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
