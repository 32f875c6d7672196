#!/usr/bin/python3
"""What the parts of the page hold of its renderer's memory, in headless Chromium at W x H
(default 1920 x 1080): the browser lane's playthrough to the styling screen (no pictures), then
the page's frames stopped and its parts let go one after another, the collector run after each
(`--expose-gc`), the renderer's resident size read each time: the drawings' images, every canvas
(the rasters, the scratch canvases), the sounds' worker, the sounds and the audio context. What
is left is what the page costs with none of them; the bare page (bench/browser/bare) is
measured beside it.

  bench/browser/memory-parts.py [W H]     (needs build/web: ./play-web --build-only)
"""
import os
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tests", "browser"))
os.environ["PLUM_CHROMIUM_ARGS"] = "--js-flags=--expose-gc"
from play_in_browser import BrowserRun  # noqa: E402

ROOT = os.path.join(here, "..", "..")


def resident_mb(run):
    """The largest resident size among this run's renderer processes, now."""
    return run.renderer_memory_kb("VmRSS:") / 1024


STEPS = [
    ("the drawings' images", "PW.images = {};"),
    ("every canvas", "PW.canvases.forEach(function(c) { if (c) c.width = c.height = 0; });"
                     "PW.scratch.forEach(function(c) { c.width = c.height = 0; });"),
    ("the sounds' worker", "if (PW.maker) PW.maker.terminate(); PW.maker = false;"),
    ("the sounds and the audio context", "for (var id in PW.voices) PW.stopVoice(id);"
                                         "if (PW.audio) PW.audio.close(); PW.audio = null; PW.sounds = {}; PW.pending = {};"),
]


def main():
    w, h = (int(sys.argv[1]), int(sys.argv[2])) if len(sys.argv) == 3 else (1920, 1080)
    out = os.path.join(ROOT, "build", "browser-memory-parts-%dx%d" % (w, h))
    os.makedirs(out, exist_ok=True)
    lines = []
    with open(os.path.join(ROOT, "tests", "browser", "playthrough.scn"), encoding="utf-8") as f:
        for number, line in enumerate(f, start=1):
            lines.append((number, line))
            if line.startswith("screenshot styling.png"):
                break
    run = BrowserRun(os.path.join(ROOT, "build", "web"), out, out, 1, w, h)
    run.pictures = False
    try:
        run.play(lines)
        time.sleep(2)
        held = run.js("var P = Module.PW, n = 0, b = 0, s = 0;"
                      "P.canvases.forEach(function(c) { if (c) { n++; b += c.width * c.height * 4; } });"
                      "P.scratch.forEach(function(c) { s += c.width * c.height * 4; });"
                      "return [n, b / 1048576, s / 1048576, Object.keys(P.images).length, !!P.maker]")
        print("page %d x %d, the styling screen: %d canvases of %.1f MB, scratch canvases %.1f MB, %d drawings' images, the sounds' worker %s" % (
            w, h, held[0], held[1], held[2], held[3], "running" if held[4] else "ended"))
        # No more frames: a canvas let go must not be drawn again.
        run.js("window.requestAnimationFrame = function() { return 0; };")
        time.sleep(0.5)
        last = resident_mb(run)
        print("%-44s %6.0f MB" % ("the renderer's resident size", last))
        for what, script in STEPS:
            run.js("var PW = Module.PW; " + script + " gc(); gc();")
            time.sleep(3)
            now = resident_mb(run)
            print("  %-42s %6.0f MB  (%+.0f)" % ("less " + what, now, now - last))
            last = now
    finally:
        run.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
