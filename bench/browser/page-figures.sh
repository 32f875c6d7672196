#!/usr/bin/env bash
# Figures of the page in headless Chromium, beside a bare canvas page of our own measured in the
# same browser at the same size: the browser lane's playthrough at a page size (default
# 1920 x 1080) without its pictures, then its start again on an emulated tablet connection
# (1.5 Mbit/s, 150 ms). Prints the time from navigation to the title's first frame and to the
# first frame drawn whole, the bytes received before it and before the styling screen, each
# screen's first frame after its press, the frames per second over the run, the program's own
# milliseconds per frame, the longest time between frames, the rasters made while drawing and
# ahead, and the renderer processes' peak memory.
#   bench/browser/page-figures.sh [W H]     (needs build/web: ./play-web --build-only)
set -euo pipefail
cd "$(dirname "$0")/../.."
w=${1:-1920}
h=${2:-1080}
out=build/browser-figures-${w}x${h}
mkdir -p "$out" "$out-slow"
/usr/bin/python3 bench/browser/bare_page.py "$w" "$h" > "$out/bare.json"
/usr/bin/python3 tests/browser/play_in_browser.py build/web tests/browser/playthrough.scn "$out" "$out" \
  --size "$w" "$h" --no-pictures
# On the slow connection only the walk to the styling screen counts: the file is cut there.
sed -n '1,/^screenshot styling.png/p' tests/browser/playthrough.scn > "$out-slow/to-styling.scn"
/usr/bin/python3 tests/browser/play_in_browser.py build/web "$out-slow/to-styling.scn" "$out-slow" "$out-slow" \
  --size "$w" "$h" --no-pictures --network 1500 150
/usr/bin/python3 - "$out/timings.json" "$out/bare.json" "$out-slow/timings.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
bare = json.load(open(sys.argv[2]))
slow = json.load(open(sys.argv[3]))
marks = d["marks"]
nav = marks["sinceNavigation"]
page = d["page"]
load = d["load"]
print("page %d x %d" % tuple(d["size"]))
print("bare canvas page: first frame %.0f ms after navigation, renderer's peak %.0f MB" % (bare["firstFrameMs"], bare["peakRendererKb"] / 1024))
print("title's first frame after navigation: %.0f ms (%.1f x the bare page's); drawn whole at %.0f ms" %
      (d["titleFirstFrameMs"], d["titleFirstFrameMs"] / max(bare["firstFrameMs"], 1), load["shownWholeMs"]))
print("received before the title drawn whole: %.0f KB; before the styling screen: %.0f KB; in all: %.0f KB" %
      (load["bytesBeforeShown"] / 1024, (load["bytesBeforeStyling"] or 0) / 1024, load["bytesInAll"] / 1024))
sl = slow["load"]
print("on 1.5 Mbit/s, 150 ms: first paint %.0f ms, title drawn whole %.0f ms, styling screen %.0f ms; %.0f KB before the title, %.0f KB before styling" %
      (sl["firstPaintMs"] or -1, sl["shownWholeMs"] or -1, slow["marks"]["sinceNavigation"].get("frame:page2", -1),
       (sl["bytesBeforeShown"] or 0) / 1024, (sl["bytesBeforeStyling"] or 0) / 1024))
for name, ms in sorted(marks["sincePress"].items(), key=lambda kv: nav[kv[0]]):
    if name != "frame:startpage":
        print("%-18s first frame %.0f ms after its press" % (name[6:], ms))
seconds = (nav["frame:endpage"] - nav["frame:startpage"]) / 1000
print("frames: %d in about %.0f s of play (%.1f per second, counted to the end screen)" % (page["frames"], seconds, page["frames"] / max(seconds, 1)))
print("program time per frame: %.2f ms on average, %.1f ms at most" % (page["busyMs"] / max(page["frames"], 1), page["longestMs"]))
print("longest time between two frames: %.0f ms" % page["longestGapMs"])
print("rasters made while drawing a frame: %d, made ahead in idle slices: %d (%.0f ms in all)" % (page["madeWhileDrawing"], page["prepared"], page["preparingMs"]))
print("raster cache at the end: %.1f MB" % (page["cachedBytes"] / 1048576))
print("renderer processes' peak resident memory: %.0f MB (the bare page's + %.0f MB)" %
      (d["peakRendererKb"] / 1024, (d["peakRendererKb"] - bare["peakRendererKb"]) / 1024))
PY
