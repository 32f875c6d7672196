#!/usr/bin/python3
"""Downloaded pictures on the web page, in headless Chromium: what the page makes of them, and
what their arrival costs its frames.

  pictures_in_browser.py PAGE_DIR             the checks (the browser lane)
  pictures_in_browser.py PAGE_DIR --figures   the figures (bench/browser/picture-figures.sh)

For each picture the page is opened afresh with its start feed answered by the page itself, 3 s
after it is asked for (its fetch is wrapped before the program starts: the start feed names the
picture as pop-up image 1, every other feed fails) and the picture served from 127.0.0.1.

The checks, each a picture and what must come of it: a 1200 x 900 PNG in four colours opens as
the pop-up, scaled to 800 x 600 with its colours as they are; a 16 x 16 PNG whose data inflates
1 MiB past its rows is refused as broken; a PNG header claiming 5000 x 5000 is refused as too
large; a GIF of a few dozen bytes claiming a 2306 x 770 screen opens. Each answer must come from
the page's picture workers (which time each job), not from a decode on the page's thread.

The figures, for each of the pictures below: the longest time between two animation frames from
the picture's request until two seconds after the game has its answer, how long the page took
from the picture's bytes to its answer, and whether the pop-up opened. The pictures: a 16 x 16
PNG of just under 8 MiB whose one IDAT inflates to 8 GiB (about 20 s to make), one of 1 MiB
inflating to 1 GiB, an interlaced and a plain 4096 x 4096 PNG, the GIF, the 1200 x 900 PNG and the
header claiming 5000 x 5000.
"""
import json
import os
import struct
import sys
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from page_server import serve  # noqa: E402  the page served as it ships, compressed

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


def open_browser():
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
    return driver


def arrive(driver, server, picture):
    """Opens the page with `picture` named by its feed; what came of it once it has settled."""
    js = driver.execute_script
    stats = lambda: json.loads(js("return window.Module && Module._plum_web_stats ? UTF8ToString(Module._plum_web_stats()) : '{}'") or "{}")
    server.rewrites["/picture"] = picture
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
    frames = [t for t in js("return window.plumFrames") if t >= asked - 100]
    gaps = [b - a for a, b in zip(frames, frames[1:])]
    bounds = js("var n = lengthBytesUTF8('xmlImageHolder') + 1; var p = _malloc(n);"
                "stringToUTF8('xmlImageHolder', p, n); var r = UTF8ToString(Module._plum_web_bounds(p));"
                "_free(p); return r;")
    return {"gap": max(gaps) if gaps else -1, "settledMs": settled - asked, "answers": js("return window.plumPictures || []"),
            "shown": bool(bounds), "screenshot": driver.get_screenshot_as_png() if bounds else None}


def pixel(png_bytes, x, y):
    """(r, g, b) of an 8-bit RGB or RGBA PNG without interlacing, as Chromium writes them."""
    pos, idat, w, channels = 8, b"", 0, 3
    while pos < len(png_bytes):
        n, kind = struct.unpack(">I4s", png_bytes[pos:pos + 8])
        data = png_bytes[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, _, _, ctype = struct.unpack(">IIBB", data[:10])
            channels = 4 if ctype == 6 else 3
        elif kind == b"IDAT":
            idat += data
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * channels + 1
    rows, prev = [], bytearray(stride - 1)
    for r in range(y + 1):
        f, line = raw[r * stride], bytearray(raw[r * stride + 1:(r + 1) * stride])
        for i in range(len(line)):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
    return tuple(prev[x * channels:x * channels + 3])


def check(driver, server):
    """The checks; returns the failures."""
    failures = []
    def expect(what, ok, got):
        print("%s: %s" % ("ok" if ok else "FAILED", what), flush=True)
        if not ok:
            failures.append("%s (got %s)" % (what, got))
    shown = arrive(driver, server, dict(PICTURES)["1200 x 900 PNG"]())
    expect("a 1200 x 900 PNG opens as the pop-up", shown["shown"], shown)
    if shown["screenshot"]:
        # Its four quarters, scaled to the stage, in their own colours (within the browser's
        # rounding): sky, yellow, pink, mint.
        for (x, y), colour in {(200, 150): (0x8F, 0xD3, 0xFF), (600, 150): (0xFF, 0xD1, 0x66),
                               (200, 450): (0xFF, 0x8F, 0xB1), (600, 450): (0x7F, 0xD8, 0xBE)}.items():
            got = pixel(shown["screenshot"], x, y)
            expect("its pixel at (%d, %d) is #%02X%02X%02X" % ((x, y) + colour),
                   all(abs(a - b) <= 3 for a, b in zip(got, colour)), got)
    for name, make, code, opens in [("a PNG whose data runs 1 MiB past its rows", lambda: surplus_png(1 << 20), 6, False),
                                    ("a PNG claiming 5000 x 5000", dict(PICTURES)["PNG claiming 5000 x 5000"], 3, False),
                                    ("a GIF claiming a 2306 x 770 screen", wide_gif, 0, True)]:
        got = arrive(driver, server, make())
        codes = [a["code"] for a in got["answers"]]
        expect("%s is answered by a picture worker with code %d" % (name, code), codes == [code], codes)
        expect("%s %s" % (name, "opens" if opens else "does not open"), got["shown"] == opens, got["shown"])
    return failures


def main():
    page_dir = sys.argv[1] if len(sys.argv) > 1 else "build/web"
    figures = "--figures" in sys.argv[2:]
    server = serve(page_dir)
    # The page names a settings host, so that the game asks for its feeds (the page script above
    # answers them; the host itself is never reached); /picture is the picture on its way.
    with open(os.path.join(page_dir, "index.html"), "rb") as f:
        page = f.read().replace(b'<meta name="plum-settings-host" content="">',
                                b'<meta name="plum-settings-host" content="http://feeds.invalid">')
    server.rewrites = {"/index.html": page, "/picture": b""}
    driver = open_browser()
    failures = []
    try:
        if not figures:
            failures = check(driver, server)
        else:
            for name, make in PICTURES:
                picture = make()
                got = arrive(driver, server, picture)
                answers = got["answers"]
                answer = ("%.0f ms to its answer (code %d)" % (answers[0]["ms"], answers[0]["code"])) if answers else "no answer timed"
                print("%-28s %8d bytes: longest gap between frames %5.0f ms; settled %5.0f ms after its request; %s; %s" %
                      (name, len(picture), got["gap"], got["settledMs"], answer, "shown" if got["shown"] else "not shown"),
                      flush=True)
    finally:
        driver.quit()
        server.shutdown()
    if failures:
        print("pictures in the browser: %d failed:\n  %s" % (len(failures), "\n  ".join(failures)))
        sys.exit(1)


if __name__ == "__main__":
    main()
