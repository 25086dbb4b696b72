#!/usr/bin/env python3
"""How fast the web page is in headless Chromium: loading to the title screen, and the key that
confirms the letters to the picture on the canvas. Each figure beside a reference measured in
the same run: a page of the same size with no program (loading), one frame of the browser
(the key).

    python3 bench/page_bench.py --site build-web/site [--runs 10]
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile

from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "frontends", "browser"))
import zelvane_page  # noqa: E402

BLANK_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>blank</title>
<link rel="stylesheet" href="page.css"></head>
<body><canvas id="screen" width="640" height="400"></canvas></body></html>"""


def median_ms(values):
    return statistics.median(values)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", required=True)
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="zelvane-page-bench-") as folder:
        # The blank page on an origin of its own, so the site's service worker never sees it.
        blank_site = os.path.join(folder, "blank")
        os.mkdir(blank_site)
        shutil.copy(os.path.join(args.site, "page.css"), blank_site)
        with open(os.path.join(blank_site, "blank.html"), "w", encoding="utf-8") as blank:
            blank.write(BLANK_PAGE)

        browser = zelvane_page.Browser()
        try:
            with zelvane_page.serve(args.site) as url, \
                    zelvane_page.serve(blank_site) as blank_url:
                title, blank, picture, frame = [], [], [], []
                for run in range(args.runs):
                    browser.load(blank_url + "blank.html?run=%d" % run)
                    blank.append(browser.driver.execute_script(
                        "return performance.getEntriesByType('navigation')[0].loadEventEnd;"))
                    frame.append(browser.driver.execute_async_script("""
                        const done = arguments[0];
                        requestAnimationFrame(function (first) {
                          requestAnimationFrame(function (second) { done(second - first); });
                        });"""))

                    browser.load(url + "?run=%d" % run, clock_ms=1_700_000_000_000 + run)
                    browser.wait_for_waits(1)
                    title.append(browser.driver.execute_script(
                        "return Module.page.timings.firstScreenMs;"))
                    browser.press(" ")
                    browser.press(*"MWB")
                    browser.press(Keys.ENTER)
                    browser.wait_for(lambda: browser.driver.execute_script(
                        "return Module.page.timings.keyToPictureFrameMs !== null;"),
                        "the picture's frame")
                    picture.append(browser.driver.execute_script(
                        "return Module.page.timings.keyToPictureMs;"))
        finally:
            browser.close()

    print("runs: %d, medians" % args.runs)
    print("load to title screen:   %7.1f ms  (%.2f x a blank page's load, %.1f ms)" %
          (median_ms(title), median_ms(title) / median_ms(blank), median_ms(blank)))
    print("Enter to picture drawn: %7.1f ms  (%.2f x one frame, %.1f ms)" %
          (median_ms(picture), median_ms(picture) / median_ms(frame), median_ms(frame)))
    print("goals: title within 1000 ms, picture within 50 ms")


if __name__ == "__main__":
    main()
