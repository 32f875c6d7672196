#!/usr/bin/python3
"""Figures of the page while a costly picture arrives, in headless Chromium.

  bench/browser/picture-figures.py [PAGE_DIR]      (default build/web: ./play-web --build-only)

For each picture the page is opened afresh with its start feed answered by the page itself, 3 s
after it is asked for (its fetch is wrapped before the program starts: the start feed names the
picture as pop-up image 1, every other feed fails) and the picture served from 127.0.0.1. Printed for each: the longest
time between two animation frames from the picture's request until two seconds after the game
has its answer, how long the page took from the picture's bytes to its answer (when the page
reports it), and whether the pop-up opened. The pictures: a 16 x 16 PNG of just under 8 MiB whose
one IDAT inflates to 8 GiB (about 20 s to make), one of 1 MiB inflating to 1 GiB, an interlaced
and a plain 4096 x 4096 PNG, a GIF of a few dozen bytes claiming a 2306 x 770 screen, a picture
of 1200 x 900 that must show, and a PNG header claiming 5000 x 5000 that must be refused.
"""
import functools
import http.server
import json
import os
import struct
import sys
import threading
import time
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.remote.remote_connection import RemoteConnection


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(w, h, rows, colour_type=2, interlaced=False):
    """A PNG of 8-bit samples whose compressed data is `rows` (an iterable of raw bytes)."""
    z = zlib.compressobj(9)
    data = b"".join(z.compress(r) for r in rows) + z.flush()
    header = struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 1 if interlaced else 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def surplus_png(surplus):
    zeros = bytes(1 << 20)
    def rows():
        for _ in range(16):
            yield b"\x00" + b"\x80" * 16
        left = surplus
        while left > 0:
            n = min(left, len(zeros))
            yield zeros[:n]
            left -= n
    return png(16, 16, rows(), colour_type=0)


def quarters(x0, step, count, w, y, h):
    """A row of `count` RGB pixels at columns x0, x0 + step, ...: four quarters of colour."""
    top = y < h // 2
    left = sum(1 for i in range(count) if x0 + i * step < w // 2)
    a, b = (b"\x8f\xd3\xff", b"\xff\xd1\x66") if top else (b"\xff\x8f\xb1", b"\x7f\xd8\xbe")
    return b"\x00" + a * left + b * (count - left)


def large_png(interlaced):
    w = h = 4096
    if not interlaced:
        return png(w, h, (quarters(0, 1, w, w, y, h) for y in range(h)))
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    def rows():
        for x0, y0, dx, dy in passes:
            cols = (w - x0 + dx - 1) // dx
            for y in range(y0, h, dy):
                yield quarters(x0, dx, cols, w, y, h)
    return png(w, h, rows(), interlaced=True)


def wide_gif():
    return (b"GIF89a" + struct.pack("<HHBBB", 2306, 770, 0x80, 0, 0) + bytes.fromhex("ff8fb17b3f8c") +
            b"," + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + bytes.fromhex("0202440100") + b";")


PICTURES = [
    ("8 MiB PNG, 8 GiB inflated", lambda: surplus_png(8 << 30)),
    ("1 MiB PNG, 1 GiB inflated", lambda: surplus_png(1 << 30)),
    ("interlaced 4096 x 4096 PNG", lambda: large_png(True)),
    ("plain 4096 x 4096 PNG", lambda: large_png(False)),
    ("GIF claiming 2306 x 770", wide_gif),
    ("1200 x 900 PNG", lambda: png(1200, 900, (quarters(0, 1, 1200, 1200, y, 900) for y in range(900)))),
    ("PNG claiming 5000 x 5000", lambda: png(5000, 5000, [b""])),
]

# Runs before the program: the start feed names /picture as pop-up image 1, other hosts' feeds
# fail, and every animation frame's time is kept.
PAGE_SCRIPT = r"""
(function() {
  var realFetch = window.fetch.bind(window);
  window.plumFrames = [];
  window.plumPictureAsked = 0;
  var tick = function(t) { window.plumFrames.push(t); requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  window.fetch = function(url, opts) {
    var u = String(url);
    if (u.indexOf('settings_start_800x600') >= 0) {
      var feed = 'parents=off|privacy=off|case=2|load=5|show=3|small_id=|small_img=|xml_img_id=pop.one|img_img_url=' +
                 location.origin + '/picture';
      // Answered once the title has settled (its drawings made, the screens ahead prepared), so
      // that what the figures show is the picture's cost, not the start-up's.
      return new Promise(function(resolve) {
        setTimeout(function() { resolve(new Response(feed, {status: 200})); }, 3000);
      });
    }
    if (u.indexOf(location.origin + '/picture') === 0) window.plumPictureAsked = performance.now();
    // The page's own files (the program, its data) come as usual; other hosts are not reached.
    if (/^[a-z]+:/i.test(u) && u.indexOf(location.origin + '/') !== 0) return Promise.reject(new TypeError('no network here'));
    return realFetch(url, opts);
  };
})();
"""


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm"})
    picture = b""

    def do_GET(self):
        if self.path.startswith("/picture"):
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(Handler.picture)))
            self.end_headers()
            self.wfile.write(Handler.picture)
            return
        super().do_GET()

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass


def main():
    page_dir = sys.argv[1] if len(sys.argv) > 1 else "build/web"
    server = Server(("127.0.0.1", 0), functools.partial(Handler, directory=page_dir))
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for a in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu", "--window-size=800,800",
              "--no-first-run", "--disable-extensions", "--disable-background-networking"]:
        options.add_argument(a)
    RemoteConnection.set_timeout(120)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(60)
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {"width": 800, "height": 600, "deviceScaleFactor": 1, "mobile": False})
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PAGE_SCRIPT})
    js = driver.execute_script
    stats = lambda: json.loads(js("return window.Module && Module._plum_web_stats ? UTF8ToString(Module._plum_web_stats()) : '{}'") or "{}")
    try:
        for name, make in PICTURES:
            Handler.picture = make()
            driver.get("http://127.0.0.1:%d/index.html?seed=1" % server.server_address[1])
            end = time.time() + 60
            # Asked for, then answered: nothing in flight and no decode pending.
            while time.time() < end and not js("return window.plumPictureAsked"):
                time.sleep(0.05)
            while time.time() < end:
                s = stats()
                if s.get("httpInFlight", 1) == 0 and s.get("picturesPending", 0) == 0:
                    break
                time.sleep(0.05)
            settled = js("return performance.now()")
            time.sleep(2)
            asked = js("return window.plumPictureAsked")
            frames = js("return window.plumFrames")
            window = [t for t in frames if t >= asked - 100]
            gaps = [b - a for a, b in zip(window, window[1:])]
            answers = js("return window.plumPictures || []")
            shown = js("var n = lengthBytesUTF8('xmlImageHolder') + 1; var p = _malloc(n);"
                       "stringToUTF8('xmlImageHolder', p, n); var r = UTF8ToString(Module._plum_web_bounds(p));"
                       "_free(p); return r;")
            answer = ("%.0f ms to its answer (code %d)" % (answers[0]["ms"], answers[0]["code"])) if answers else "no answer timed"
            print("%-28s %8d bytes: longest gap between frames %5.0f ms; settled %5.0f ms after its request; %s; %s" %
                  (name, len(Handler.picture), max(gaps) if gaps else -1, settled - asked, answer,
                   "shown" if shown else "not shown"), flush=True)
    finally:
        driver.quit()
        server.shutdown()


if __name__ == "__main__":
    main()
