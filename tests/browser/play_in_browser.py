#!/usr/bin/python3
"""Plays a scenario file on the web page in headless Chromium, by touch, or in WebKitGTK, by
mouse, and compares each `screenshot` moment with the desktop's picture of the same moment.

  play_in_browser.py PAGE_DIR SCENARIO DESKTOP_SHOTS OUT_DIR [--engine chromium|webkit]
                     [--offline] [--seed N] [--size W H] [--no-pictures] [--album-reload]
                     [--stage-shots DIR] [--network KBITS LATENCY_MS]

PAGE_DIR is the built page (build/web), served from 127.0.0.1 on a free port for the run.
--engine webkit plays in WebKitGTK's MiniBrowser through WebKitWebDriver, which needs a display
(run it under xvfb-run); its pointer is a mouse, so a press is the left button going down.
--offline plays the file on a visit with the server gone: first an older build is visited (the
same files, its worker naming another cache and its page another title), then this build, whose
worker fills its own cache and takes over once the older page is closed; then the server stops.
The file's `start` must then find this build's page, served by its worker, and no older cache.
--no-pictures plays the file without its screenshots (for figures at other page sizes).
--network emulates a connection of KBITS kilobits a second each way and LATENCY_MS of latency.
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
  start                   open the page; wait for the title's first frame and its drawings; check
                          that it is an app (manifest, icons, no selection or pull-to-refresh)
  netwait                 wait (at most 10 s) until no request of the game is in flight
  wait MS / frames N      let MS (N * 1000/30) milliseconds of real time pass
  press/release/click P   a finger (the mouse's button) down / up / both at the centre of element P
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
pixels differing by more than 64 in some channel.

The fit check (--stage-shots): the stage's rectangle by the rule above, cut from the canvas and
scaled to 800 x 600, must match the desktop's 800 x 600 picture within the same tolerance (a
stretched stage, or one off its place, does not), and at most 5 % of the pixels outside it (the
margins) may be near black: the margins show the screen's backdrop, not black bars. Text set by the browser and the desktop differs
by antialiasing, and animations run on different clocks; a wrong screen differs by far more.
"""
import base64
import json
import math
import os
import re
import shlex
import struct
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from page_server import serve  # noqa: E402  the page served as it ships, compressed

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.actions import interaction
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.actions.pointer_input import PointerInput
from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.remote.remote_connection import RemoteConnection

MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"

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


# Compares the canvas with a PNG (a data: URL) in the page itself: both pictures of the page's
# size, or with a crop [x, y, w, h] that part of the canvas scaled to an 800 x 600 picture, and
# then also the share of near-black pixels outside it.
COMPARE_JS = """
var done = arguments[arguments.length - 1];
var crop = arguments[1];
var bands = arguments[2] || [];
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
  // The letters of each text line: the left and right edges of each run of inked columns.
  var edges = 0, off = 0;
  var runs = function(d, x0, x1, y0, y1) {
    var out = [], inked = false;
    for (var x = x0; x <= x1; ++x) {
      var ink = false;
      for (var yy = y0; yy < y1 && x < x1 && !ink; ++yy) {
        var j = (yy * w + x) * 4;
        ink = Math.min(d[j], d[j + 1], d[j + 2]) < 200;
      }
      if (ink !== inked) out.push(x);
      inked = ink;
    }
    return out;
  };
  bands.forEach(function(band) {
    var want = runs(a, band[0], band[1], band[2], band[3]), got = runs(b, band[0], band[1], band[2], band[3]);
    want.forEach(function(e) {
      var near = Infinity;
      got.forEach(function(g) { near = Math.min(near, Math.abs(g - e)); });
      edges++;
      if (near >= 2) off++;
    });
  });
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
  done({mean: sum / (w * h * 3), far: far / (w * h), edges: edges, offEdges: off,
        dark: outside ? dark / outside : 0, margins: outside, shot: y.toDataURL('image/png')});
};
img.onerror = function() { done({error: 'the desktop picture does not load'}); };
img.src = arguments[0];
""" % FAR_DIFFERENCE

# Lines of text whose letters must stand where the desktop sets them: (x0, x1, y0, y1) of each
# line, in the page's pixels at 800 x 600. An engine that rounds each letter's width shifts a good
# part of the letters' edges by 2 pixels and more; antialiasing moves a few by one.
TEXT_LINES = {"title.png": [(180, 620, top, top + 23) for top in range(163, 364, 30)]}
TEXT_OFF_LIMIT = 0.03


# The page as an app: its manifest, its icons at their sizes, and the page's own settings against
# selection, the long-press menu, pull-to-refresh and pinch zoom. Answers a list of faults.
APP_JS = """
var done = arguments[arguments.length - 1];
var faults = [];
function need(ok, what) { if (!ok) faults.push(what); }
function icon(src, size) {
  return new Promise(function(resolve) {
    var img = new Image();
    img.onload = function() { need(img.naturalWidth === size && img.naturalHeight === size, src + ' is ' + img.naturalWidth + ' x ' + img.naturalHeight + ', not ' + size); resolve(); };
    img.onerror = function() { need(false, src + ' does not load'); resolve(); };
    img.src = src;
  });
}
var link = document.querySelector('link[rel=manifest]');
need(link, 'no manifest link');
var viewport = (document.querySelector('meta[name=viewport]') || {}).content || '';
need(/user-scalable=no/.test(viewport) && /maximum-scale=1/.test(viewport), 'the viewport lets a pinch zoom: ' + viewport);
var html = getComputedStyle(document.documentElement), body = getComputedStyle(document.body);
need((body.userSelect || body.webkitUserSelect) === 'none', 'text can be selected');
need(html.overscrollBehaviorY === undefined || html.overscrollBehaviorY === 'none', 'a pull refreshes the page');
need(body.touchAction === 'none', 'the page takes touches for panning or zooming');
need(body.webkitTouchCallout === undefined || body.webkitTouchCallout === 'none', 'a long press opens a menu');
var favicon = document.querySelector('link[rel=icon]');
need(favicon, 'no page icon');
var waits = [favicon ? icon(favicon.href, 32) : Promise.resolve()];
(link ? fetch(link.href).then(function(r) { return r.json(); }) : Promise.reject('none')).then(function(m) {
  need(m.name && m.short_name, 'the manifest names no app');
  need(m.display === 'fullscreen' || m.display === 'standalone', 'the manifest asks for display ' + m.display);
  need(m.start_url && m.background_color && m.theme_color, 'the manifest has no start or colours');
  var icons = m.icons || [], base = new URL(link.href);
  [[192, 'any'], [512, 'any'], [512, 'maskable']].forEach(function(want) {
    var hit = icons.filter(function(i) { return i.sizes === want[0] + 'x' + want[0] && (i.purpose || 'any').split(' ').indexOf(want[1]) >= 0; })[0];
    need(hit, 'no ' + want[1] + ' icon of ' + want[0] + ' px');
    if (hit) waits.push(icon(new URL(hit.src, base).href, want[0]));
  });
}, function(e) { need(false, 'the manifest does not load: ' + e); }).then(function() {
  return Promise.all(waits);
}).then(function() { done(faults); });
"""

# The worker's state as the page sees it: {controlled, waiting, caches}.
WORKER_JS = """
var done = arguments[arguments.length - 1];
if (!navigator.serviceWorker) { done({none: true}); return; }
navigator.serviceWorker.getRegistration().then(function(r) {
  return caches.keys().then(function(names) {
    done({controlled: !!navigator.serviceWorker.controller, active: !!(r && r.active && r.active.state === 'activated'),
          waiting: !!(r && r.waiting && r.waiting.state === 'installed'), caches: names});
  });
}).catch(function(e) { done({error: String(e)}); });
"""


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
    def __init__(self, page_dir, desktop_dir, out_dir, seed, width, height, engine="chromium"):
        self.page_dir, self.desktop_dir, self.out_dir = page_dir, desktop_dir, out_dir
        self.seed, self.width, self.height = seed, width, height
        self.engine = engine
        self.downloads = os.path.join(out_dir, "downloads")
        os.makedirs(self.downloads, exist_ok=True)
        for f in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, f))
        self.server = serve(page_dir)
        self.port = self.server.server_address[1]
        # No command to the browser may hang the run.
        RemoteConnection.set_timeout(60)
        if engine == "webkit":
            self.open_webkit()
        else:
            self.open_chromium()
        self.driver.set_script_timeout(30)
        self.finger = None
        self.checked_saves = 0
        self.stamps, self.saves = {}, []
        self.pictures = True
        self.stage_dir = None
        self.previous = None  # the last desktop picture matched: (name, data: URL)
        self.trace = bool(os.environ.get("PLUM_BROWSER_TRACE"))
        self.figures = {"engine": engine}
        self.results = []
        self.offline = None  # the build the offline visit must find: its worker's cache

    def open_chromium(self):
        options = webdriver.ChromeOptions()
        options.binary_location = "/usr/bin/chromium"
        for a in ["--headless=new", "--no-sandbox", "--disable-dev-shm-usage", "--disable-gpu",
                  "--window-size=%d,%d" % (self.width, self.height + 200),
                  "--no-first-run", "--disable-extensions", "--disable-background-networking"]:
            options.add_argument(a)
        # The benchmarks' own switches (a trace of the memory, say), one a line.
        for a in os.environ.get("PLUM_CHROMIUM_ARGS", "").splitlines():
            if a.strip():
                options.add_argument(a.strip())
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        options.add_experimental_option("prefs", {"download.default_directory": self.downloads,
                                                  "download.prompt_for_download": False})
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.cdp("Browser.setDownloadBehavior", behavior="allow", downloadPath=self.downloads)
        self.cdp("Emulation.setDeviceMetricsOverride", width=self.width, height=self.height, deviceScaleFactor=1, mobile=False)
        self.cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        # Every address the page fetches, noted before any of its scripts runs.
        self.cdp("Page.addScriptToEvaluateOnNewDocument", source="""
            window.plumFetched = [];
            var fetch0 = window.fetch;
            window.fetch = function(what) {
              try { window.plumFetched.push(new URL(what && what.url ? what.url : String(what), location.href).href); } catch (e) {}
              return fetch0.apply(this, arguments);
            };""")

    def open_webkit(self):
        # MiniBrowser saves downloads in the user's download folder: this run's own.
        config = tempfile.mkdtemp(prefix="plum-webkit-")
        with open(os.path.join(config, "user-dirs.dirs"), "w") as f:
            f.write('XDG_DOWNLOAD_DIR="%s"\n' % os.path.abspath(self.downloads))
        os.environ["XDG_CONFIG_HOME"] = config
        # Under Xvfb WebKit composites with Mesa's software GL, whose rasteriser crashed the web
        # process now and then in the compositor's thread (3 runs of 12, all while the dryer was
        # dragged over the hair). Without compositing the same playthrough passed 6 runs of 6, at
        # half the web process's peak memory (400-440 MB against 720).
        os.environ["WEBKIT_DISABLE_COMPOSITING_MODE"] = "1"
        options = webdriver.WebKitGTKOptions()
        options.binary_location = MINIBROWSER
        options.add_argument("--automation")
        self.driver = webdriver.WebKitGTK(options=options)
        # The window's inner size is the page's: what the window adds is measured, then given.
        self.driver.set_window_rect(0, 0, self.width, self.height)
        inner = self.js("return [window.innerWidth, window.innerHeight]")
        self.driver.set_window_rect(0, 0, 2 * self.width - inner[0], 2 * self.height - inner[1])
        inner = self.js("return [window.innerWidth, window.innerHeight]")
        if inner != [self.width, self.height]:
            raise Failure("the WebKit window's page is %s, not %d x %d" % (inner, self.width, self.height))

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.stop_server()

    def stop_server(self):
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    def cdp(self, command, **params):
        return self.driver.execute_cdp_cmd(command, params)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def js_async(self, script, *args):
        return self.driver.execute_async_script(script, *args)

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

    def url(self):
        return "http://127.0.0.1:%d/index.html?seed=%d" % (self.port, self.seed)

    def worker(self):
        return self.js_async(WORKER_JS)

    def build_cache(self):
        """The cache this build's worker fills (from the sw.js beside the page)."""
        with open(os.path.join(self.page_dir, "sw.js"), encoding="utf-8") as f:
            build = re.search(r"^const BUILD = (.*);$", f.read(), re.M)
        if not build:
            raise Failure("the page has no worker that names its build")
        return json.loads(build.group(1))["cache"]

    def go_offline(self):
        """An older build is visited, then this one; the older page is closed, the server stops."""
        new = self.build_cache()
        old = "plum-twist-older0build0000"
        with open(os.path.join(self.page_dir, "sw.js"), "rb") as f:
            worker = f.read().replace(new.encode("ascii"), old.encode("ascii"))
        with open(os.path.join(self.page_dir, "index.html"), "rb") as f:
            page = f.read().replace(b"<title>Plum Twist</title>", b"<title>Plum Twist, an older build</title>")
        self.server.rewrites = {"/sw.js": worker, "/index.html": page}
        self.driver.get(self.url())
        self.wait_for("the older build's worker", lambda: old in self.worker().get("caches", []) and self.worker().get("active"), 60)
        # This build is served: the page still comes from the older cache, and its worker
        # fills this build's cache and waits.
        self.server.rewrites = {}
        self.driver.get(self.url())
        if self.js("return document.title") != "Plum Twist, an older build":
            raise Failure("the second visit's page did not come from the older build's cache")
        self.wait_for("this build's worker to be installed", lambda: self.worker().get("waiting"), 60)
        self.driver.get("about:blank")
        self.stop_server()
        self.offline = new

    def check_offline(self):
        """The page must be this build's, from its worker, with the older build's cache gone."""
        title = self.js("return document.title")
        if title != "Plum Twist":
            raise Failure("the page with the server gone is \"%s\", not this build's" % title)
        state = self.worker()
        if not state.get("controlled"):
            raise Failure("the page with the server gone is not served by its worker: %s" % state)
        if state.get("caches") != [self.offline]:
            raise Failure("the caches are %s, not only this build's %s" % (state.get("caches"), self.offline))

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
        self.driver.get(self.url())
        if self.offline and self.js("return document.title") == "Plum Twist, an older build":
            # The new worker takes over once the older page has gone, which the browser does in
            # its own time: the page is opened again while it does.
            for _ in range(25):
                self.driver.get("about:blank")
                time.sleep(0.2)
                self.driver.get(self.url())
                if self.js("return document.title") != "Plum Twist, an older build":
                    break
        self.wait_for("the title's first frame", lambda: self.js("return window.plumMarks && window.plumMarks['frame:startpage']"), 60)
        self.wait_for("the title drawn whole", lambda: self.js("return window.plumShownAt !== undefined"), 60)
        self.wait_for("the title's drawings", lambda: self.stats().get("artLoading", 1) == 0, 20)
        self.figures["titleFirstFrameMs"] = self.js("return window.plumMarks['frame:startpage']")
        if self.offline:
            self.check_offline()
        faults = self.js_async(APP_JS)
        if faults:
            raise Failure("the page is not an app one can add to a home screen: " + "; ".join(faults))
        if self.engine == "chromium":
            errors = self.cdp("Page.getInstallabilityErrors").get("installabilityErrors", [])
            if errors:
                raise Failure("Chromium would not install the page: %s" % errors)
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

    def canvas_size(self):
        """The canvas's size in pixels now: a browser's own bar (WebKit's after a download) may
        have shrunk the page since it opened, and the stage is fitted to what is left."""
        size = self.js("var g = document.getElementById('game'); return g ? [g.width, g.height] : null")
        return (size[0], size[1]) if size and size[0] > 0 and size[1] > 0 else (self.width, self.height)

    def stage_rect(self):
        """The stage's rectangle on the page, [x, y, width, height] in pixels, and its scale."""
        width, height = self.canvas_size()
        s = min(width / 800.0, height / 600.0)
        half_up = lambda v: int(math.floor(v + 0.5))
        x, y = half_up((width - 800 * s) / 2), half_up((height - 600 * s) / 2)
        return [x, y, half_up(800 * s), half_up(600 * s)], s

    def to_page(self, x, y):
        rect, s = self.stage_rect()
        return rect[0] + x * s, rect[1] + y * s

    def touch(self, kind, x, y):
        """A finger (Chromium) or the mouse (WebKit): kind is touchStart, touchMove or touchEnd."""
        px, py = self.to_page(x, y)
        if self.engine == "webkit":
            # WebKit hands the page one mouse move per frame: a move takes a frame and more, so
            # that the game sees each (a jump to a press's point is at once).
            moving = 20 if kind == "touchMove" else 0
            actions = ActionBuilder(self.driver, mouse=PointerInput(interaction.POINTER_MOUSE, "mouse"), duration=moving)
            actions.pointer_action.move_to_location(int(round(px)), int(round(py)))
            if kind == "touchStart":
                actions.pointer_action.pointer_down()
            elif kind == "touchEnd":
                actions.pointer_action.pointer_up()
            actions.perform()
            return
        points = [] if kind == "touchEnd" else [{"x": px, "y": py, "id": 1}]
        self.cdp("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def key_back(self):
        if self.engine == "webkit":
            actions = ActionBuilder(self.driver)
            actions.key_action.key_down(Keys.ESCAPE).key_up(Keys.ESCAPE)
            actions.perform()
            return
        self.cdp("Input.dispatchKeyEvent", type="keyDown", key="Escape", code="Escape", windowsVirtualKeyCode=27)
        self.cdp("Input.dispatchKeyEvent", type="keyUp", key="Escape", code="Escape", windowsVirtualKeyCode=27)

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

    def compare(self, name, url, lines=None, crop=None):
        r = self.js_async(COMPARE_JS, url, crop, lines or [])
        if "error" in r:
            raise Failure("%s: %s" % (name, r["error"]))
        return r

    def screenshot(self, name):
        desktop = os.path.join(self.desktop_dir, name)
        with open(desktop, "rb") as f:
            url = "data:image/png;base64," + base64.b64encode(f.read()).decode("ascii")
        lines = TEXT_LINES.get(name, []) if (self.width, self.height) == (800, 600) else []
        # A page shrunk by the browser's own bar since it opened (WebKit's after a download) shows
        # the stage fitted in what is left: the stage is what is matched then, scaled to 800 x 600.
        crop = None
        if self.canvas_size() != (self.width, self.height) and (self.width, self.height) == (800, 600):
            crop = self.stage_rect()[0]
        r = self.compare(name, url, lines, crop)
        with open(os.path.join(self.out_dir, name), "wb") as f:
            f.write(base64.b64decode(r["shot"].split(",", 1)[1]))
        ok = r["mean"] <= MEAN_LIMIT and r["far"] <= FAR_LIMIT
        result = {"shot": name, "mean": round(r["mean"], 2), "far": round(r["far"], 4), "ok": ok}
        if lines:
            result["letterEdgesOff"] = "%d of %d" % (r["offEdges"], r["edges"])
        self.results.append(result)
        if not ok:
            raise Failure("%s differs from the desktop's: mean %.2f (at most %g), %.2f %% of pixels far off (at most %g %%)"
                          % (name, r["mean"], MEAN_LIMIT, 100 * r["far"], 100 * FAR_LIMIT))
        if lines and (r["edges"] == 0 or r["offEdges"] > TEXT_OFF_LIMIT * r["edges"]):
            result["ok"] = False
            raise Failure("%s: %d of the %d letter edges of its text stand 2 pixels or more from the desktop's (at most %g %%)"
                          % (name, r["offEdges"], r["edges"], 100 * TEXT_OFF_LIMIT))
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
        r = self.compare(name, url, crop=rect)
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

    def downloaded(self):
        """Every download so far, in order, as the file's name. Told by each file's appearing or
        changing: the browser the tests drive writes a second file of the same name over the
        first."""
        for f in sorted(os.listdir(self.downloads)):
            # Downloads still on their way: Chromium's and WebKit's.
            if f.endswith((".crdownload", ".wkdownload", ".download")) or f.startswith("."):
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
        # The browser numbers a second file of the same name: "Plum Twist (1).jpg", "Plum Twist-1.jpg".
        if not re.fullmatch(r"Plum Twist( ?[(-]?\d+\)?)?\.jpg", name):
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
                    self.key_back()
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
            except WebDriverException as e:
                raise Failure("line %d: the browser failed: %s" % (number, e.msg))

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

    def check_page_manners(self):
        """The page fetches nothing but its own files (no settings host is configured) and the
        browser has no warning about canvases read back without being made for it."""
        origin = "http://127.0.0.1:%d/" % self.port
        offsite = [u for u in self.js("return window.plumFetched || []") if not u.startswith(origin)]
        if offsite:
            raise Failure("the page fetched from outside its own origin: %s" % ", ".join(sorted(set(offsite))[:5]))
        if self.engine != "chromium":
            return  # only Chromium's driver hands over the browser's console
        warnings = [e.get("message", "") for e in self.driver.get_log("browser") if "willReadFrequently" in e.get("message", "")]
        if warnings:
            raise Failure("%d warnings of canvases read back: %s" % (len(warnings), warnings[0]))

    def screen_marks(self):
        return self.js("return {sinceNavigation: window.plumMarks, sincePress: window.plumSincePress}")

    def peak_memory_kb(self):
        """The largest peak resident size (VmHWM) among this run's renderer processes (the
        browser started by our driver: other browsers on the machine are not counted)."""
        return self.renderer_memory_kb("VmHWM:")

    def renderer_memory_kb(self, field):
        """The largest `field` of /proc/PID/status (VmHWM:, VmRSS:) among this run's renderer
        processes, in KB."""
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
                    # Chromium's renderers rewrite their command line into one string.
                    line = f.read()
                    if b"--type=renderer" not in line and b"WebKitWebProcess" not in line:
                        continue
                with open("/proc/%s/status" % pid) as f:
                    for line in f:
                        if line.startswith(field):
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
    engine = "chromium"
    if "--engine" in args:
        i = args.index("--engine")
        engine = args[i + 1]
        del args[i:i + 2]
        if engine not in ("chromium", "webkit"):
            print("play_in_browser.py: --engine is chromium or webkit, not %s" % engine, file=sys.stderr)
            return 2
    network = None
    if "--network" in args:
        i = args.index("--network")
        network = (float(args[i + 1]), float(args[i + 2]))
        del args[i:i + 3]
    pictures = "--no-pictures" not in args
    offline = "--offline" in args
    album_reload = "--album-reload" in args
    args = [a for a in args if a not in ("--no-pictures", "--offline", "--album-reload")]
    if len(args) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    page_dir, scenario, desktop_dir, out_dir = args
    os.makedirs(out_dir, exist_ok=True)
    with open(scenario, encoding="utf-8") as f:
        lines = list(enumerate(f, start=1))
    run = BrowserRun(page_dir, desktop_dir, out_dir, seed, width, height, engine)
    run.pictures = pictures
    run.stage_dir = stage_dir
    if network:
        run.throttle(*network)
    status = 0
    try:
        if offline:
            run.go_offline()
        run.play(lines)
        run.check_page_manners()
        if album_reload:
            run.check_album_reload()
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
        letters = "  letters off %s" % r["letterEdgesOff"] if "letterEdgesOff" in r else ""
        print("%-22s mean %5.2f  far %5.2f %%%s  %s" % (r["shot"], r["mean"], 100 * r["far"], letters, "ok" if r["ok"] else "DIFFERS"))
    return status


if __name__ == "__main__":
    sys.exit(main())
