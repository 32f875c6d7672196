#!/usr/bin/python3
"""The figures of a bare canvas page (bench/browser/bare) in the same headless Chromium and at the
same size as the game's page is measured: navigation to its first frame and its renderer's peak
resident memory after 3 s, as JSON on stdout.

  bare_page.py W H
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "browser"))
from play_in_browser import BrowserRun  # noqa: E402


def main():
    w, h = int(sys.argv[1]), int(sys.argv[2])
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "..", "build", "browser-figures-bare")
    os.makedirs(out, exist_ok=True)
    run = BrowserRun(os.path.join(here, "bare"), out, out, 1, w, h)
    try:
        run.driver.get("http://127.0.0.1:%d/index.html" % run.server.server_address[1])
        run.wait_for("the bare page's first frame", lambda: run.js("return window.plumShownAt !== undefined"), 20)
        time.sleep(3)
        print(json.dumps({"firstFrameMs": run.js("return window.plumShownAt"), "peakRendererKb": run.peak_memory_kb()}))
    finally:
        run.close()


if __name__ == "__main__":
    main()
