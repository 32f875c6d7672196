#!/usr/bin/python3
"""Plays a scenario file on the web page in headless Chromium, by touch, and compares each
`screenshot` moment with the desktop's picture of the same moment.

  play_in_browser.py PAGE_DIR SCENARIO DESKTOP_SHOTS OUT_DIR [--seed N] [--size W H] [--no-pictures]
                     [--album-reload] [--stage-shots DIR]

PAGE_DIR is the built page (build/web), served from 127.0.0.1 on a free port for the run.
--no-pictures plays the file without its screenshots (for figures at other page sizes).
--album-reload then checks that her album outlives the page: the looks the file saved are in the
browser's database; records that are not the album's own are put beside them; the page is opened
again and its album, opened by touch, shows the saved looks alone; a 3 s hold takes the newest
out, and the page opened once more no longer has it.
DESKTOP_SHOTS holds the PNGs the desktop's runner wrote for the same file (`screenshot NAME`) at
the page's size; the page's own pictures, the caught downloads and a figures file (timings.json)
go to OUT_DIR. With --stage-shots, DIR holds the desktop's pictures of the same file at 800 x 600,
and each screenshot is also checked for the stage's fit (below).

Positions in stage units (the commands' X Y, an element's centre) are put on the page by the
stage's fit, written here again as the rule it is: one scale on both axes, the largest at which
the 800 x 600 stage fits the page, the stage centred at whole pixels.

The commands it plays (the scenario language's meaning, by touch and the browser's clock):
  start                   open the page; wait for the title's first frame and its drawings
  netwait                 wait (at most 10 s) until no request of the game is in flight
  wait MS / frames N      let MS (N * 1000/30) milliseconds of real time pass
  press/release/click P   a finger down / up / both at the centre of element P
  pressat/releaseat/clickat/moveto X Y   the same at stage coordinates
  move P [N]              N finger moves at P's centre, one stage unit right and back
                          (the finger must be down: a tool dragged by a finger)
  key back                the Escape key
  screenshot NAME         the canvas against DESKTOP_SHOTS/NAME, within the tolerance below;
                          it must not also match the picture of the screenshot before
  expect screen N         the game shows screen N (waits up to 5 s for it)
  expect saved-jpeg W H   the last picture saved is a downloaded JPEG of W x H pixels
Anything else is an error: the file is played in full or the run fails.

Tolerance: the mean difference over all channels at most 6 (of 255) and at most 4 % of the
pixels differing by more than 64 in some channel.

The fit check (--stage-shots): the stage's rectangle by the rule above, cut from the canvas and
scaled to 800 x 600, must match the desktop's 800 x 600 picture within the same tolerance (a
stretched stage, or one off its place, does not), and at most 5 % of the pixels outside it (the
margins) may be near black: the margins show the screen's backdrop, not black bars. Text set by the browser and the desktop differs
by antialiasing, and animations run on different clocks; a wrong screen differs by far more.
"""
import base64
import functools
import http.server
import json
import math
import os
import shlex
import struct
import sys
import threading
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.remote.remote_connection import RemoteConnection

MEAN_LIMIT = 6.0
FAR_LIMIT = 0.04
FAR_DIFFERENCE = 64


class Failure(Exception):
    pass


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{".wasm": "application/wasm"})

    def log_message(self, *args):
        pass


class QuietServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # the browser closing a transfer as the run ends is not a failure


def serve(directory):
    handler = functools.partial(QuietHandler, directory=directory)
    server = QuietServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()
    return server


def jpeg_size(data):
    """(width, height) of a JPEG file, or None when it is not one."""
    if data[:2] != b"\xff\xd8":
        return None
    i = 2
    while i + 9 < len(data):
        if data[i] != 0xFF:
            return None
        marker = data[i + 1]
        length = struct.unpack(">H", data[i + 2:i + 4])[0]
        if marker in (0xC0, 0xC1, 0xC2):
            h, w = struct.unpack(">HH", data[i + 5:i + 9])
            return w, h
        i += 2 + length
    return None


# Compares the canvas with a PNG (a data: URL) in the page itself: both pictures of the page's
# size, or with a crop [x, y, w, h] that part of the canvas scaled to an 800 x 600 picture, and
# then also the share of near-black pixels outside it.
COMPARE_JS = """
var done = arguments[arguments.length - 1];
var crop = arguments[1];
var img = new Image();
img.onload = function() {
  var game = document.getElementById('game');
  var w = crop ? 800 : game.width, h = crop ? 600 : game.height;
  var c = document.createElement('canvas'); c.width = w; c.height = h;
  var x = c.getContext('2d'); x.drawImage(img, 0, 0, w, h);
  var a = x.getImageData(0, 0, w, h).data;
  var y = document.createElement('canvas'); y.width = w; y.height = h;
  var yc = y.getContext('2d');
  yc.imageSmoothingQuality = 'high';
  if (crop) yc.drawImage(game, crop[0], crop[1], crop[2], crop[3], 0, 0, w, h);
  else yc.drawImage(game, 0, 0);
  var b = yc.getImageData(0, 0, w, h).data;
  var sum = 0, far = 0;
  for (var i = 0; i < a.length; i += 4) {
    var m = 0;
    for (var k = 0; k < 3; ++k) { var d = Math.abs(a[i + k] - b[i + k]); sum += d; if (d > m) m = d; }
    if (m > %d) far++;
  }
  var dark = 0, outside = 0;
  if (crop) {
    var g = document.createElement('canvas'); g.width = game.width; g.height = game.height;
    var gc = g.getContext('2d'); gc.drawImage(game, 0, 0);
    var p = gc.getImageData(0, 0, g.width, g.height).data;
    for (var py = 0; py < g.height; ++py)
      for (var px = 0; px < g.width; ++px) {
        if (px >= crop[0] && px < crop[0] + crop[2] && py >= crop[1] && py < crop[1] + crop[3]) continue;
        var j = 4 * (py * g.width + px);
        outside++;
        if (p[j] < 24 && p[j + 1] < 24 && p[j + 2] < 24) dark++;
      }
  }
  done({mean: sum / (w * h * 3), far: far / (w * h), dark: outside ? dark / outside : 0, margins: outside,
        shot: y.toDataURL('image/png')});
};
img.onerror = function() { done({error: 'the desktop picture does not load'}); };
img.src = arguments[0];
""" % FAR_DIFFERENCE


class BrowserRun:
    def __init__(self, page_dir, desktop_dir, out_dir, seed, width, height):
        self.desktop_dir, self.out_dir = desktop_dir, out_dir
        self.seed, self.width, self.height = seed, width, height
        self.downloads = os.path.join(out_dir, "downloads")
        os.makedirs(self.downloads, exist_ok=True)
        for f in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, f))
        self.server = serve(page_dir)
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for a in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
                  "--autoplay-policy=no-user-gesture-required", "--window-size=%d,%d" % (width, height + 200),
                  "--no-first-run", "--disable-extensions", "--disable-background-networking"]:
            options.add_argument(a)
        options.add_experimental_option("prefs", {"download.default_directory": self.downloads,
                                                  "download.prompt_for_download": False})
        # No command to the browser may hang the run.
        RemoteConnection.set_timeout(60)
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.set_script_timeout(30)
        self.cdp("Browser.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)
        self.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=False)
        self.cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        self.finger = None
        self.pictures = True
        self.stage_dir = None
        self.previous = None  # the last desktop picture matched: (name, data: URL)
        self.trace = bool(os.environ.get("PLUM_BROWSER_TRACE"))
        self.figures = {}
        self.results = []

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.server.shutdown()
            self.server.server_close()

    def cdp(self, command, **params):
        return self.driver.execute_cdp_cmd(command, params)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def stats(self):
        return json.loads(self.js("return window.Module && Module._plum_web_stats ? "
                                  "UTF8ToString(Module._plum_web_stats()) : '{}'") or "{}")

    def wait_for(self, what, test, seconds):
        end = time.time() + seconds
        while time.time() < end:
            value = test()
            if value:
                return value
            time.sleep(0.02)
        raise Failure("waited %g s for %s" % (seconds, what))

    def start(self):
        url = "http://127.0.0.1:%d/index.html?seed=%d" % (self.server.server_address[1], self.seed)
        self.driver.get(url)
        self.wait_for("the title's first frame", lambda: self.js("return window.plumMarks && window.plumMarks['frame:startpage']"), 20)
        self.wait_for("the title's drawings", lambda: self.stats().get("artLoading", 1) == 0, 20)
        self.figures["titleFirstFrameMs"] = self.js("return window.plumMarks['frame:startpage']")
        # A link would open a tab in front of the game's, which then stops getting frames: the
        # links are only recorded.
        self.js("window.open = function(u) { (window.plumOpened = window.plumOpened || []).push(u); return null; }")

    def centre(self, path):
        box = self.js("""var n = lengthBytesUTF8(arguments[0]) + 1; var p = _malloc(n);
                         stringToUTF8(arguments[0], p, n); var r = UTF8ToString(Module._plum_web_bounds(p));
                         _free(p); return r;""", path)
        if not box:
            raise Failure("no visible element %s" % path)
        x, y, w, h = (float(v) for v in box.split())
        return x + w / 2, y + h / 2

    def stage_rect(self):
        """The stage's rectangle on the page, [x, y, width, height] in pixels, and its scale."""
        s = min(self.width / 800.0, self.height / 600.0)
        half_up = lambda v: int(math.floor(v + 0.5))
        x, y = half_up((self.width - 800 * s) / 2), half_up((self.height - 600 * s) / 2)
        return [x, y, half_up(800 * s), half_up(600 * s)], s

    def to_page(self, x, y):
        rect, s = self.stage_rect()
        return rect[0] + x * s, rect[1] + y * s

    def touch(self, kind, x, y):
        px, py = self.to_page(x, y)
        points = [] if kind == "touchEnd" else [{"x": px, "y": py, "id": 1}]
        self.cdp("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def press(self, path):
        self.press_at(*self.centre(path))

    def press_at(self, x, y):
        self.touch("touchStart", x, y)
        self.finger = (x, y)

    def release(self, path):
        self.release_at(*self.centre(path))

    def release_at(self, x, y):
        if self.finger is None:
            raise Failure("a release with no finger down")
        if (x, y) != self.finger:
            self.touch("touchMove", x, y)
        self.touch("touchEnd", x, y)
        self.finger = None

    def move(self, path, count):
        self.move_at(*self.centre(path), count)

    def move_at(self, x, y, count=1):
        if self.finger is None:
            raise Failure("a move with no finger down: a finger cannot hover")
        for i in range(count):
            self.touch("touchMove", x + (1 if i % 2 == 0 else 0), y)
        self.finger = (x, y)

    def compare(self, name, url, crop=None):
        r = self.driver.execute_async_script(COMPARE_JS, url, crop)
        if "error" in r:
            raise Failure("%s: %s" % (name, r["error"]))
        return r

    def screenshot(self, name):
        desktop = os.path.join(self.desktop_dir, name)
        with open(desktop, "rb") as f:
            url = "data:image/png;base64," + base64.b64encode(f.read()).decode("ascii")
        r = self.compare(name, url)
        with open(os.path.join(self.out_dir, name), "wb") as f:
            f.write(base64.b64decode(r["shot"].split(",", 1)[1]))
        ok = r["mean"] <= MEAN_LIMIT and r["far"] <= FAR_LIMIT
        self.results.append({"shot": name, "mean": round(r["mean"], 2), "far": round(r["far"], 4), "ok": ok})
        if not ok:
            raise Failure("%s differs from the desktop's: mean %.2f (at most %g), %.2f %% of pixels far off (at most %g %%)"
                          % (name, r["mean"], MEAN_LIMIT, 100 * r["far"], 100 * FAR_LIMIT))
        if self.stage_dir:
            self.check_fit(name)
        # The comparison has to tell screens apart: this screen must not match the one before.
        if self.previous:
            before_name, before_url = self.previous
            b = self.compare(before_name, before_url)
            if b["mean"] <= MEAN_LIMIT and b["far"] <= FAR_LIMIT:
                raise Failure("%s matches the desktop's %s as well: the comparison cannot tell them apart" % (name, before_name))
        self.previous = (name, url)

    def check_fit(self, name):
        with open(os.path.join(self.stage_dir, name), "rb") as f:
            url = "data:image/png;base64," + base64.b64encode(f.read()).decode("ascii")
        rect, _ = self.stage_rect()
        r = self.compare(name, url, rect)
        with open(os.path.join(self.out_dir, "stage-" + name), "wb") as f:
            f.write(base64.b64decode(r["shot"].split(",", 1)[1]))
        ok = r["mean"] <= MEAN_LIMIT and r["far"] <= FAR_LIMIT and r["dark"] <= 0.05
        self.results.append({"shot": "stage-" + name, "mean": round(r["mean"], 2), "far": round(r["far"], 4),
                             "dark": round(r["dark"], 4), "ok": ok})
        if not ok:
            raise Failure("%s: the stage at %s on the page differs from the desktop's 800 x 600 picture: mean %.2f, "
                          "%.2f %% of pixels far off, %.2f %% of the margins near black"
                          % (name, rect, r["mean"], 100 * r["far"], 100 * r["dark"]))

    def expect_screen(self, n):
        pressed = time.time()
        self.wait_for("screen %d" % n, lambda: self.stats().get("screen") == n, 5)
        return time.time() - pressed

    def expect_saved_jpeg(self, w, h):
        def downloaded():
            files = [f for f in os.listdir(self.downloads) if not f.endswith(".crdownload")]
            return files
        files = self.wait_for("a download", downloaded, 5)
        if "Plum Twist.jpg" not in files:
            raise Failure("downloaded %s, not \"Plum Twist.jpg\"" % files)
        with open(os.path.join(self.downloads, "Plum Twist.jpg"), "rb") as f:
            size = jpeg_size(f.read())
        if size != (w, h):
            raise Failure("the download is %s, not a %d x %d JPEG" % (size, w, h))

    def play(self, lines):
        for number, line in lines:
            words = shlex.split(line, comments=True)
            if not words:
                continue
            cmd, args = words[0], words[1:]
            if self.trace:
                print("%d: %s" % (number, line.strip()), file=sys.stderr, flush=True)
            try:
                if cmd == "start":
                    self.start()
                elif cmd == "netwait":
                    self.wait_for("the network", lambda: self.stats().get("httpInFlight", 1) == 0, 10)
                elif cmd == "wait":
                    time.sleep(float(args[0]) / 1000)
                elif cmd == "frames":
                    time.sleep(float(args[0]) / 30)
                elif cmd == "click":
                    # Released where it was pressed, as the desktop's runner does: the press
                    # may already have taken the element away.
                    self.press(args[0])
                    self.release_at(*self.finger)
                elif cmd in ("pressat", "releaseat", "clickat", "moveto"):
                    x, y = float(args[0]), float(args[1])
                    if cmd in ("pressat", "clickat"):
                        self.press_at(x, y)
                    if cmd in ("releaseat", "clickat"):
                        self.release_at(x, y)
                    if cmd == "moveto":
                        self.move_at(x, y)
                elif cmd == "press":
                    self.press(args[0])
                elif cmd == "release":
                    self.release(args[0])
                elif cmd == "move":
                    self.move(args[0], int(args[1]) if len(args) > 1 else 1)
                elif cmd == "key" and args == ["back"]:
                    self.cdp("Input.dispatchKeyEvent", type="keyDown", key="Escape", code="Escape", windowsVirtualKeyCode=27)
                    self.cdp("Input.dispatchKeyEvent", type="keyUp", key="Escape", code="Escape", windowsVirtualKeyCode=27)
                elif cmd == "screenshot":
                    if self.pictures:
                        self.screenshot(args[0])
                elif cmd == "expect" and args[0] == "screen":
                    self.figures.setdefault("secondsToScreen", {})[args[1]] = round(self.expect_screen(int(args[1])), 3)
                elif cmd == "expect" and args[0] == "saved-jpeg":
                    self.expect_saved_jpeg(int(args[1]), int(args[2]))
                else:
                    raise Failure("not a command the browser plays: %s" % line.strip())
            except Failure as e:
                raise Failure("line %d: %s" % (number, e))

    ALBUM_RECORDS_JS = """
var done = arguments[arguments.length - 1];
var req = indexedDB.open('plum-twist', 1);
req.onsuccess = function() {
  var all = req.result.transaction('album', 'readonly').objectStore('album').getAll();
  all.onsuccess = function() { done(all.result.map(function(r) { return r.id; })); req.result.close(); };
  all.onerror = function() { done(null); };
};
req.onerror = function() { done(null); };
"""
    # Three records the game did not write: bytes that only begin as a JPEG, a record of another
    # shape, and a whole JPEG of another size.
    FOREIGN_RECORDS_JS = """
var done = arguments[arguments.length - 1];
var c = document.createElement('canvas'); c.width = 640; c.height = 480;
c.getContext('2d').fillRect(0, 0, 640, 480);
var other = Uint8Array.from(atob(c.toDataURL('image/jpeg').split(',')[1]), function(ch) { return ch.charCodeAt(0); });
var req = indexedDB.open('plum-twist', 1);
req.onsuccess = function() {
  var tx = req.result.transaction('album', 'readwrite');
  var store = tx.objectStore('album');
  store.put({id: 7, jpeg: new Uint8Array([0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3])});
  store.put({id: 8, jpeg: 'not bytes'});
  store.put({id: 9, jpeg: other});
  tx.oncomplete = function() { req.result.close(); done(true); };
  tx.onerror = function() { done(false); };
};
req.onerror = function() { done(false); };
"""

    def album_records(self):
        ids = self.driver.execute_async_script(self.ALBUM_RECORDS_JS)
        if ids is None:
            raise Failure("the album's database cannot be read")
        return sorted(ids)

    def visible(self, path):
        return bool(self.js("""var n = lengthBytesUTF8(arguments[0]) + 1; var p = _malloc(n);
                               stringToUTF8(arguments[0], p, n); var r = UTF8ToString(Module._plum_web_bounds(p));
                               _free(p); return r;""", path))

    def open_album_again(self):
        """Opens the page anew and its album by touch, once the database has been read."""
        self.start()
        self.wait_for("the album's database read", lambda: self.js("return window.plumAlbumRead === true"), 10)
        self.wait_for("the network", lambda: self.stats().get("httpInFlight", 1) == 0, 10)
        time.sleep(5)  # the intro logo, and the note for grown-ups that the feeds bring
        if self.visible("termMc/closeBtn"):
            self.press("termMc/closeBtn")
            self.release_at(*self.finger)
            time.sleep(0.5)
        self.press("albumBtn")
        self.release_at(*self.finger)
        time.sleep(1)

    def check_album_reload(self):
        saved = [i for i in self.album_records() if i > 9]
        if not saved:
            raise Failure("no saved look in the album's database")
        if not self.driver.execute_async_script(self.FOREIGN_RECORDS_JS):
            raise Failure("the foreign records could not be written")
        self.open_album_again()
        self.screenshot_page("album-reloaded.png")
        looks = sum(1 for n in range(1, 7) if self.visible("albumMC_mc/look%d_mc/pic_mc/lookPicture" % n))
        slots = sum(1 for n in range(1, 7) if self.visible("albumMC_mc/look%d_mc" % n))
        if looks != len(saved) or slots != len(saved):
            raise Failure("the album opened again shows %d looks in %d frames, not the %d saved"
                          % (looks, slots, len(saved)))
        # A grown-up's hold takes the newest out, for good.
        self.press("albumMC_mc/look1_mc")
        time.sleep(3.5)
        self.release_at(*self.finger)
        self.wait_for("the look gone from the database",
                      lambda: [i for i in self.album_records() if i > 9] == saved[:-1], 5)
        self.open_album_again()
        if len(saved) == 1 and not self.visible("albumMC_mc/emptyMC_mc"):
            raise Failure("the album opened after the hold is not empty")
        self.figures["albumReload"] = {"saved": len(saved), "shown": looks, "foreignKept": sorted(
            i for i in self.album_records() if i <= 9)}

    def screenshot_page(self, name):
        shot = self.driver.get_screenshot_as_png()
        with open(os.path.join(self.out_dir, name), "wb") as f:
            f.write(shot)

    def screen_marks(self):
        return self.js("return {sinceNavigation: window.plumMarks, sincePress: window.plumSincePress}")

    def peak_memory_kb(self):
        """The largest peak resident size (VmHWM) among this run's renderer processes (the
        browser started by our driver: other browsers on the machine are not counted)."""
        parents = {}
        for pid in os.listdir("/proc"):
            try:
                with open("/proc/%s/stat" % pid) as f:
                    parents[pid] = f.read().rsplit(")", 1)[1].split()[1]
            except (OSError, IndexError):
                continue
        ours = str(self.driver.service.process.pid)

        def descends(pid):
            for _ in range(64):
                pid = parents.get(pid)
                if pid is None or pid == "0":
                    return False
                if pid == ours:
                    return True
            return False

        peak = 0
        for pid in parents:
            if not descends(pid):
                continue
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    # Renderers rewrite their command line into one string.
                    if b"--type=renderer" not in f.read():
                        continue
                with open("/proc/%s/status" % pid) as f:
                    for line in f:
                        if line.startswith("VmHWM:"):
                            peak = max(peak, int(line.split()[1]))
            except OSError:
                continue
        return peak

def main():
    args = sys.argv[1:]
    seed, width, height = 1, 800, 600
    if "--seed" in args:
        i = args.index("--seed")
        seed = int(args[i + 1])
        del args[i:i + 2]
    if "--size" in args:
        i = args.index("--size")
        width, height = int(args[i + 1]), int(args[i + 2])
        del args[i:i + 3]
    stage_dir = None
    if "--stage-shots" in args:
        i = args.index("--stage-shots")
        stage_dir = args[i + 1]
        del args[i:i + 2]
    pictures = "--no-pictures" not in args
    album_reload = "--album-reload" in args
    args = [a for a in args if a not in ("--no-pictures", "--album-reload")]
    if len(args) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    page_dir, scenario, desktop_dir, out_dir = args
    os.makedirs(out_dir, exist_ok=True)
    with open(scenario, encoding="utf-8") as f:
        lines = list(enumerate(f, start=1))
    run = BrowserRun(page_dir, desktop_dir, out_dir, seed, width, height)
    run.pictures = pictures
    run.stage_dir = stage_dir
    status = 0
    try:
        run.play(lines)
        if album_reload:
            run.check_album_reload()
    except Failure as e:
        print("%s:%s" % (scenario, e), file=sys.stderr)
        status = 1
    finally:
        run.figures["marks"] = run.screen_marks() if status == 0 else None
        run.figures["peakRendererKb"] = run.peak_memory_kb()
        run.figures["page"] = run.stats()
        run.figures["size"] = [width, height]
        run.figures["shots"] = run.results
        with open(os.path.join(out_dir, "timings.json"), "w") as f:
            json.dump(run.figures, f, indent=1)
        run.close()
    for r in run.results:
        print("%-22s mean %5.2f  far %5.2f %%  %s" % (r["shot"], r["mean"], 100 * r["far"], "ok" if r["ok"] else "DIFFERS"))
    return status


if __name__ == "__main__":
    sys.exit(main())
