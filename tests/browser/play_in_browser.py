#!/usr/bin/python3
"""Plays a scenario file on the web page in headless Chromium, by touch, and compares each
`screenshot` moment with the desktop's picture of the same moment.

  play_in_browser.py PAGE_DIR SCENARIO DESKTOP_SHOTS OUT_DIR [--seed N] [--size W H] [--no-pictures]
                     [--network KBITS LATENCY_MS]

PAGE_DIR is the built page (build/web), served from 127.0.0.1 on a free port for the run.
--no-pictures plays the file without its screenshots (for figures at other page sizes).
--network emulates a connection of KBITS kilobits a second each way and LATENCY_MS of latency.
DESKTOP_SHOTS holds the PNGs the desktop's runner wrote for the same file (`screenshot NAME`);
the page's own pictures, the caught downloads and a figures file (timings.json) go to OUT_DIR.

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
  expect music playing|stopped   the page's audio context runs (after the first tap) and the
                          music is heard from it, or no music is
  expect saved N          N pictures have been downloaded since the page opened
  expect saved-jpeg W H   the last picture saved is a new download, a JPEG of W x H pixels that
                          shows a picture (at most half of it white: the figure's backdrop
                          covers the whole picture)
Anything else is an error: the file is played in full or the run fails.

Tolerance: the mean difference over all channels at most 6 (of 255) and at most 4 % of the
pixels differing by more than 64 in some channel. Text set by the browser and the desktop differs
by antialiasing, and animations run on different clocks; a wrong screen differs by far more.
"""
import base64
import json
import os
import re
import shlex
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from page_server import serve  # noqa: E402  the page served as it ships, compressed

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.remote.remote_connection import RemoteConnection

MEAN_LIMIT = 6.0
FAR_LIMIT = 0.04
FAR_DIFFERENCE = 64


class Failure(Exception):
    pass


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


# Compares the canvas with a PNG (a data: URL) in the page itself: both are 800 x 600 pictures.
COMPARE_JS = """
var done = arguments[arguments.length - 1];
var img = new Image();
img.onload = function() {
  var game = document.getElementById('game');
  var w = game.width, h = game.height;
  var c = document.createElement('canvas'); c.width = w; c.height = h;
  var x = c.getContext('2d'); x.drawImage(img, 0, 0, w, h);
  var a = x.getImageData(0, 0, w, h).data;
  var y = document.createElement('canvas'); y.width = w; y.height = h;
  var yc = y.getContext('2d'); yc.drawImage(game, 0, 0);
  var b = yc.getImageData(0, 0, w, h).data;
  var sum = 0, far = 0;
  for (var i = 0; i < a.length; i += 4) {
    var m = 0;
    for (var k = 0; k < 3; ++k) { var d = Math.abs(a[i + k] - b[i + k]); sum += d; if (d > m) m = d; }
    if (m > %d) far++;
  }
  done({mean: sum / (w * h * 3), far: far / (w * h), shot: y.toDataURL('image/png')});
};
img.onerror = function() { done({error: 'the desktop picture does not load'}); };
img.src = arguments[0];
""" % FAR_DIFFERENCE


# The share of a JPEG (a data: URL) that is white or nearly, decoded by the page.
WHITE_JS = """
var done = arguments[arguments.length - 1];
var img = new Image();
img.onload = function() {
  var c = document.createElement('canvas'); c.width = img.width; c.height = img.height;
  var x = c.getContext('2d', {willReadFrequently: true}); x.drawImage(img, 0, 0);
  var d = x.getImageData(0, 0, c.width, c.height).data, white = 0;
  for (var i = 0; i < d.length; i += 4) if (d[i] > 245 && d[i + 1] > 245 && d[i + 2] > 245) white++;
  done({white: white / (c.width * c.height)});
};
img.onerror = function() { done({error: 'the download does not decode as a picture'}); };
img.src = arguments[0];
"""
WHITE_LIMIT = 0.5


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
                  "--window-size=%d,%d" % (width, height + 200),
                  "--no-first-run", "--disable-extensions", "--disable-background-networking"]:
            options.add_argument(a)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        options.add_experimental_option("prefs", {"download.default_directory": self.downloads,
                                                  "download.prompt_for_download": False})
        # No command to the browser may hang the run.
        RemoteConnection.set_timeout(60)
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.set_script_timeout(30)
        self.cdp("Browser.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)
        self.cdp("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1, mobile=False)
        self.cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        # Every address the page fetches, noted before any of its scripts runs.
        self.cdp("Page.addScriptToEvaluateOnNewDocument", source="""
            window.plumFetched = [];
            var fetch0 = window.fetch;
            window.fetch = function(what) {
              try { window.plumFetched.push(new URL(what && what.url ? what.url : String(what), location.href).href); } catch (e) {}
              return fetch0.apply(this, arguments);
            };""")
        self.finger = None
        self.checked_saves = 0
        self.stamps, self.saves = {}, []
        self.pictures = True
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

    def throttle(self, kbits, latency_ms):
        self.cdp("Network.enable")
        self.cdp("Network.emulateNetworkConditions", offline=False, latency=latency_ms,
                 downloadThroughput=kbits * 1000 / 8, uploadThroughput=kbits * 1000 / 8)

    def load_figures(self):
        """What the page received and when it first showed something, the game whole, and each
        screen: bytes are the responses' transfer sizes (headers and compressed bodies)."""
        return self.js("""
            var nav = performance.getEntriesByType('navigation')[0];
            var all = [nav].concat(performance.getEntriesByType('resource'));
            var until = function(t) {
              var n = 0;
              for (var i = 0; i < all.length; ++i) if (all[i] && all[i].responseEnd <= t) n += all[i].transferSize || 0;
              return n;
            };
            var paint = performance.getEntriesByType('paint').filter(function(e) { return e.name === 'first-paint'; })[0];
            var marks = window.plumMarks || {};
            var shown = window.plumShownAt;
            return {firstPaintMs: paint ? paint.startTime : null, shownWholeMs: shown === undefined ? null : shown,
                    bytesBeforeShown: shown === undefined ? null : until(shown),
                    bytesBeforeStyling: marks['frame:page2'] === undefined ? null : until(marks['frame:page2']),
                    bytesInAll: until(Infinity)};""")

    def start(self):
        url = "http://127.0.0.1:%d/index.html?seed=%d" % (self.server.server_address[1], self.seed)
        self.driver.get(url)
        self.wait_for("the title's first frame", lambda: self.js("return window.plumMarks && window.plumMarks['frame:startpage']"), 60)
        self.wait_for("the title drawn whole", lambda: self.js("return window.plumShownAt !== undefined"), 60)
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

    def to_page(self, x, y):
        return x * self.width / 800.0, y * self.height / 600.0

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

    def compare(self, name, url):
        r = self.driver.execute_async_script(COMPARE_JS, url)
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
        # The comparison has to tell screens apart: this screen must not match the one before.
        if self.previous:
            before_name, before_url = self.previous
            b = self.compare(before_name, before_url)
            if b["mean"] <= MEAN_LIMIT and b["far"] <= FAR_LIMIT:
                raise Failure("%s matches the desktop's %s as well: the comparison cannot tell them apart" % (name, before_name))
        self.previous = (name, url)

    def expect_screen(self, n):
        pressed = time.time()
        self.wait_for("screen %d" % n, lambda: self.stats().get("screen") == n, 5)
        return time.time() - pressed

    def downloaded(self):
        """Every download so far, in order, as the file's name. Told by each file's appearing or
        changing: the browser the tests drive writes a second file of the same name over the
        first."""
        for f in sorted(os.listdir(self.downloads)):
            if f.endswith(".crdownload") or f.startswith("."):
                continue
            try:
                stamp = os.stat(os.path.join(self.downloads, f)).st_mtime_ns
            except OSError:
                continue
            if self.stamps.get(f) != stamp:
                self.stamps[f] = stamp
                self.saves.append(f)
        return self.saves

    def expect_music(self, state):
        def sound():
            return self.js("""var v = 0;
                              for (var id in PW.voices) if (PW.voices[id].name === 'bg' && !PW.voices[id].waiting) v++;
                              return {context: PW.audio ? PW.audio.state : 'none', music: v};""")
        want_playing = state == "playing"
        try:
            self.wait_for("the music %s" % state,
                          lambda: (lambda s: (s["context"] == "running" and s["music"] == 1) == want_playing)(sound()), 2)
        except Failure:
            s = sound()
            raise Failure("expected the music %s, got the audio context %s and %d music voices heard"
                          % (state, s["context"], s["music"]))

    def expect_saved(self, n):
        # A download still on its way gets a moment; one the browser dropped never comes.
        try:
            self.wait_for("%d downloads" % n, lambda: len(self.downloaded()) >= n, 5)
        except Failure:
            pass
        got = len(self.downloaded())
        if got != n:
            raise Failure("%d pictures downloaded, expected %d" % (got, n))

    def expect_saved_jpeg(self, w, h):
        files = self.wait_for("a new download", lambda: len(self.downloaded()) > self.checked_saves and self.downloaded(), 5)
        self.checked_saves = len(files)
        name = files[-1]
        # The browser numbers a second file of the same name: "Plum Twist (1).jpg".
        if not re.fullmatch(r"Plum Twist( \(\d+\))?\.jpg", name):
            raise Failure("downloaded %s, not \"Plum Twist.jpg\"" % name)
        with open(os.path.join(self.downloads, name), "rb") as f:
            data = f.read()
        size = jpeg_size(data)
        if size != (w, h):
            raise Failure("the download is %s, not a %d x %d JPEG" % (size, w, h))
        r = self.driver.execute_async_script(WHITE_JS, "data:image/jpeg;base64," + base64.b64encode(data).decode("ascii"))
        if "error" in r:
            raise Failure(r["error"])
        self.figures.setdefault("savedWhite", []).append(round(r["white"], 4))
        if r["white"] > WHITE_LIMIT:
            raise Failure("the download %s is %.1f %% white (at most %g %%): her picture was not drawn whole"
                          % (name, 100 * r["white"], 100 * WHITE_LIMIT))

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
                elif cmd == "expect" and args[0] == "music":
                    self.expect_music(args[1])
                elif cmd == "expect" and args[0] == "saved":
                    self.expect_saved(int(args[1]))
                elif cmd == "expect" and args[0] == "saved-jpeg":
                    self.expect_saved_jpeg(int(args[1]), int(args[2]))
                else:
                    raise Failure("not a command the browser plays: %s" % line.strip())
            except Failure as e:
                raise Failure("line %d: %s" % (number, e))

    def check_page_manners(self):
        """The page fetches nothing but its own files (no settings host is configured) and the
        browser has no warning about canvases read back without being made for it."""
        origin = "http://127.0.0.1:%d/" % self.server.server_address[1]
        offsite = [u for u in self.js("return window.plumFetched || []") if not u.startswith(origin)]
        if offsite:
            raise Failure("the page fetched from outside its own origin: %s" % ", ".join(sorted(set(offsite))[:5]))
        warnings = [e.get("message", "") for e in self.driver.get_log("browser") if "willReadFrequently" in e.get("message", "")]
        if warnings:
            raise Failure("%d warnings of canvases read back: %s" % (len(warnings), warnings[0]))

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
    network = None
    if "--network" in args:
        i = args.index("--network")
        network = (float(args[i + 1]), float(args[i + 2]))
        del args[i:i + 3]
    pictures = "--no-pictures" not in args
    args = [a for a in args if a != "--no-pictures"]
    if len(args) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    page_dir, scenario, desktop_dir, out_dir = args
    os.makedirs(out_dir, exist_ok=True)
    with open(scenario, encoding="utf-8") as f:
        lines = list(enumerate(f, start=1))
    run = BrowserRun(page_dir, desktop_dir, out_dir, seed, width, height)
    run.pictures = pictures
    if network:
        run.throttle(*network)
    status = 0
    try:
        run.play(lines)
        run.check_page_manners()
    except Failure as e:
        print("%s:%s" % (scenario, e), file=sys.stderr)
        status = 1
    finally:
        run.figures["marks"] = run.screen_marks() if status == 0 else None
        run.figures["peakRendererKb"] = run.peak_memory_kb()
        try:
            run.figures["load"] = run.load_figures()
        except Exception:  # a page that never loaded has no figures to give
            run.figures["load"] = None
        run.figures["page"] = run.stats()
        run.figures["size"] = [width, height]
        run.figures["shots"] = run.results
        with open(os.path.join(out_dir, "timings.json"), "w") as f:
            json.dump(run.figures, f, indent=1)
        run.close()
    for r in run.results:
        print("%-16s mean %5.2f  far %5.2f %%  %s" % (r["shot"], r["mean"], 100 * r["far"], "ok" if r["ok"] else "DIFFERS"))
    return status


if __name__ == "__main__":
    sys.exit(main())
