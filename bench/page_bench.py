#!/usr/bin/env python3
"""How fast the web page is in headless Chromium, each figure against a reference page that does
the browser's share of the same work, loaded right after it in every run:

- loading, to the frame that shows the title screen: the reference is the same page with its
  scripts replaced by one that fetches the same files (the page's scripts, zelvane.wasm and
  zelvane.data), compiles the same wasm and paints one frame of the canvas;
- the key that confirms the letters, to the frame that shows the picture: the reference puts a
  picture of the same size on the canvas at the same key and waits for its frame;
- loading also against a blank page: the page's style and an empty canvas, to the first frame
  after its load event, which is what a visitor would compare the page with.

All are loaded once unmeasured, then in turn, the order rotated from run to run; prints the
median of the per-run ratios with their range.

With --against OTHER_SITE, the page of --site against the page of another build instead (an
A/B of a change: the same measurements, each ratio site / other site, in the same rounds).

    python3 bench/page_bench.py --site build-web/site [--runs 10] [--against OLD_SITE]
"""

import argparse
import json
import os
import re
import shutil
import statistics
import sys
import tempfile

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "frontends", "browser"))
import zelvane_page  # noqa: E402

REFERENCE_SCRIPT = """'use strict';
(function () {
  const timings = {firstScreenFrameMs: null, keyToPictureFrameMs: null};
  window.reference = timings;
  // Started where the page starts its own: in the head, compiling as the wasm streams in.
  const names = NAMES;
  const fetched = Promise.all(names.filter(function (name) { return name !== 'zelvane.wasm'; })
    .map(function (name) {
      return fetch(name).then(function (response) { return response.arrayBuffer(); });
    }));
  const compiled = WebAssembly.compileStreaming(fetch('zelvane.wasm'));
  function paint(canvas, width, height, then) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    const rgba = new Uint8ClampedArray(width * height * 4);
    for (let i = 0; i < rgba.length; i += 4) {
      const lit = (i * 2654435761 >>> 28) & 1;
      rgba[i] = rgba[i + 1] = rgba[i + 2] = lit * 255;
      rgba[i + 3] = 255;
    }
    canvas.getContext('2d', {alpha: false}).putImageData(new ImageData(rgba, width, height), 0, 0);
    requestAnimationFrame(then);
  }
  const parsed = new Promise(function (resolve) {
    document.addEventListener('DOMContentLoaded', resolve);
  });
  Promise.all([fetched, compiled, parsed]).then(function () {
    const canvas = document.getElementById('screen');
    paint(canvas, 640, 400, function () { timings.firstScreenFrameMs = performance.now(); });
    document.addEventListener('keydown', function (event) {
      if (event.key !== 'Enter') return;
      const keyMs = event.timeStamp;
      paint(canvas, 640, 480, function () {
        timings.keyToPictureFrameMs = performance.now() - keyMs;
      });
    });
  });
})();
"""


BLANK_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>blank</title>
<link rel="stylesheet" href="page.css"></head>
<body><canvas id="screen" width="640" height="400"></canvas>
<script>
window.addEventListener('load', function () {
  requestAnimationFrame(function () { window.blankFrameMs = performance.now(); });
});
</script></body></html>"""


def reference_page(index_html):
    """The page itself with its scripts, inline or not, replaced by the reference's one, where
    the first of them stood."""
    scripts = re.findall(r"<script[^>]*>.*?</script>\n?", index_html, re.DOTALL)
    if not any('src="zelvane.js"' in script for script in scripts):
        sys.exit("page_bench: index.html no longer loads zelvane.js as this bench expects")
    page = index_html.replace(scripts[0], '<script src="reference.js"></script>\n', 1)
    for script in scripts[1:]:
        page = page.replace(script, "", 1)
    return page


def scripts_of(index_html):
    return re.findall(r'<script src="([^"]*)"', index_html)


def spread(values):
    values = sorted(values)
    return "%.2fx [%.2f - %.2f]" % (statistics.median(values), values[0], values[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", required=True)
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--against",
                        help="another build's site, measured in place of the references")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="zelvane-page-bench-") as folder:
        site = os.path.join(folder, "site")
        shutil.copytree(args.site, site)
        with open(os.path.join(site, "index.html"), encoding="utf-8") as index:
            page = index.read()
        with open(os.path.join(site, "reference.html"), "w", encoding="utf-8") as out:
            out.write(reference_page(page))
        # The program's files beside its scripts: the wasm and whatever data it fetches.
        names = scripts_of(page) + sorted(
            name for name in os.listdir(site)
            if name.startswith("zelvane.") and name != "zelvane.js")
        with open(os.path.join(site, "reference.js"), "w", encoding="utf-8") as out:
            out.write(REFERENCE_SCRIPT.replace("NAMES", json.dumps(names)))

        if args.against:
            other = os.path.join(folder, "other")
            shutil.copytree(args.against, other)
        blank_site = os.path.join(folder, "blank")
        os.mkdir(blank_site)
        shutil.copy(os.path.join(args.site, "page.css"), blank_site)
        with open(os.path.join(blank_site, "blank.html"), "w", encoding="utf-8") as out:
            out.write(BLANK_PAGE)

        browser = zelvane_page.Browser()

        def program(address, run):
            browser.load(address + "?run=%d" % run, clock_ms=1_700_000_000_000 + run)
            browser.wait_for_waits(1)
            browser.wait_for(lambda: browser.driver.execute_script(
                "return Module.page.timings.firstScreenFrameMs !== null;"),
                "the title screen's frame")
            loaded = browser.driver.execute_script(
                "return Module.page.timings.firstScreenFrameMs;")
            browser.press(" ")
            browser.press(*"MWB")
            browser.press(Keys.ENTER)
            browser.wait_for(lambda: browser.driver.execute_script(
                "return Module.page.timings.keyToPictureFrameMs !== null;"), "the picture's frame")
            return loaded, browser.driver.execute_script(
                "return Module.page.timings.keyToPictureFrameMs;")

        def reference(run):
            browser.load(reference_url + "reference.html?run=%d" % run)
            browser.wait_for(lambda: browser.driver.execute_script(
                "return window.reference && window.reference.firstScreenFrameMs !== null;"),
                "the reference's frame")
            loaded = browser.driver.execute_script("return window.reference.firstScreenFrameMs;")
            ActionChains(browser.driver).send_keys(Keys.ENTER).perform()
            browser.wait_for(lambda: browser.driver.execute_script(
                "return window.reference.keyToPictureFrameMs !== null;"),
                "the reference's picture frame")
            return loaded, browser.driver.execute_script(
                "return window.reference.keyToPictureFrameMs;")

        def blank(run):
            browser.load(blank_url + "blank.html?run=%d" % run)
            browser.wait_for(lambda: browser.driver.execute_script(
                "return window.blankFrameMs !== undefined;"), "the blank page's frame")
            return browser.driver.execute_script("return window.blankFrameMs;"), None

        load, key, ratios = [], [], {}
        try:
            # Each page on an origin of its own, so the site's service worker, which serves the
            # program's page its files once it has run, never sees another page's loads.
            with zelvane_page.serve(site) as url, zelvane_page.serve(site) as reference_url, \
                    zelvane_page.serve(blank_site) as blank_url, \
                    zelvane_page.serve(other if args.against else site) as other_url:
                if args.against:
                    bases = {"the other site": lambda run: program(other_url, run)}
                else:
                    bases = {"the reference": reference, "a blank page": blank}
                ratios = {name: ([], []) for name in bases}
                # Once each unmeasured, so all find their files in the browser's cache; then in
                # turn, the order rotated every run.
                program(url, -1)
                for measure in bases.values():
                    measure(-1)
                pages = [None] + list(bases)
                for run in range(args.runs):
                    shift = run % len(pages)
                    results = {}
                    for name in pages[shift:] + pages[:shift]:
                        results[name] = program(url, run) if name is None else bases[name](run)
                    shown = results[None]
                    load.append(shown[0])
                    key.append(shown[1])
                    for name in bases:
                        ratios[name][0].append(shown[0] / results[name][0])
                        if results[name][1] is not None:
                            ratios[name][1].append(shown[1] / results[name][1])
        finally:
            browser.close()

    size = sum(os.path.getsize(os.path.join(args.site, name)) for name in os.listdir(args.site))
    print("runs: %d; each against its reference, loaded in turn with it" % args.runs)
    for name, (load_ratio, key_ratio) in ratios.items():
        print("load to the title screen's frame: median %7.1f ms, %s %s" %
              (statistics.median(load), spread(load_ratio), name))
        if key_ratio:
            print("Enter to the picture's frame:     median %7.1f ms, %s %s" %
                  (statistics.median(key), spread(key_ratio), name))
    print("site: %d bytes" % size)
    if args.against:
        other_size = sum(os.path.getsize(os.path.join(args.against, name))
                         for name in os.listdir(args.against))
        print("the other site: %d bytes" % other_size)
    print("goals: title within 1000 ms, picture within 50 ms")


if __name__ == "__main__":
    main()
