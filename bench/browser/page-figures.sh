#!/usr/bin/env bash
# Figures of the page in headless Chromium: the browser lane's playthrough at a page size
# (default 1920 x 1080) without its pictures. Prints the time from navigation to the title's
# first frame, each screen's first frame after its press, the frames per second over the run,
# the program's own milliseconds per frame, the longest time between frames, the rasters made
# while drawing and ahead, and the renderer processes' peak memory.
#   bench/browser/page-figures.sh [W H]     (needs build/web: ./play-web --build-only)
set -euo pipefail
cd "$(dirname "$0")/../.."
w=${1:-1920}
h=${2:-1080}
out=build/browser-figures-${w}x${h}
mkdir -p "$out"
start=$(date +%s.%N)
/usr/bin/python3 tests/browser/play_in_browser.py build/web tests/browser/playthrough.scn "$out" "$out" \
  --size "$w" "$h" --no-pictures
/usr/bin/python3 - "$out/timings.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
marks = d["marks"]
nav = marks["sinceNavigation"]
page = d["page"]
print("page %d x %d" % tuple(d["size"]))
print("title's first frame after navigation: %.0f ms" % d["titleFirstFrameMs"])
for name, ms in sorted(marks["sincePress"].items(), key=lambda kv: nav[kv[0]]):
    if name != "frame:startpage":
        print("%-18s first frame %.0f ms after its press" % (name[6:], ms))
seconds = (nav["frame:endpage"] - nav["frame:startpage"]) / 1000
print("frames: %d in about %.0f s of play (%.1f per second, counted to the end screen)" % (page["frames"], seconds, page["frames"] / max(seconds, 1)))
print("program time per frame: %.2f ms on average, %.1f ms at most" % (page["busyMs"] / max(page["frames"], 1), page["longestMs"]))
if "longestGapMs" in page:
    print("longest time between two frames: %.0f ms" % page["longestGapMs"])
    print("rasters made while drawing a frame: %d, made ahead in idle slices: %d (%.0f ms in all)" % (page["madeWhileDrawing"], page["prepared"], page["preparingMs"]))
print("raster cache at the end: %.1f MB" % (page["cachedBytes"] / 1048576))
print("renderer processes' peak resident memory: %.0f MB" % (d["peakRendererKb"] / 1024))
PY
