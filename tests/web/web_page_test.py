#!/usr/bin/python3
"""The page's layout script (scripts/web-page.py): the worker's list and version, the manifest,
and the drawings' text set at the size both engines space evenly."""
import importlib.machinery
import json
import os
import re
import shutil
import tempfile
import types
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# The script's name has a dash, so it is loaded from its file rather than imported.
_loader = importlib.machinery.SourceFileLoader("web_page", os.path.join(ROOT, "scripts", "web-page.py"))
web_page = types.ModuleType(_loader.name)
_loader.exec_module(web_page)


def build_of(out):
    with open(os.path.join(out, "sw.js"), encoding="utf-8") as f:
        return json.loads(re.search(r"^const BUILD = (.*);$", f.read(), re.M).group(1))


class WorkerTest(unittest.TestCase):
    """A small source tree (two drawings) and a page laid out from it, with stand-in bytes."""

    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.src, self.out = os.path.join(self.tmp, "src"), os.path.join(self.tmp, "out")
        for rel in ["content/art/shell/panel.svg", "content/art/figure/hair 1.svg", "content/art/notes.txt"]:
            os.makedirs(os.path.dirname(os.path.join(self.src, rel)), exist_ok=True)
            with open(os.path.join(self.src, rel), "w") as f:
                f.write("<svg/>")
        os.makedirs(os.path.join(self.src, "platform", "web"))
        shutil.copy(os.path.join(ROOT, "platform", "web", "service-worker.js"), os.path.join(self.src, "platform", "web"))
        for name in web_page.page_files(self.src):
            self.write(name, b"bytes of " + name.encode())

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def write(self, name, data):
        os.makedirs(os.path.dirname(os.path.join(self.out, name)), exist_ok=True)
        with open(os.path.join(self.out, name), "wb") as f:
            f.write(data)

    def test_keeps_every_file_the_page_needs_and_nothing_else(self):
        web_page.write_worker(self.src, self.out)
        files = build_of(self.out)["files"]
        for name in ["index.html", "privacy.html", "manifest.webmanifest", "plum-twist.js", "plum-twist.wasm",
                     "plum-twist.data", "fonts/Andika-Regular.woff", "fonts/Andika-Bold.woff",
                     "plum-sounds.js", "plum-sounds.wasm", "sounds-worker.js", "icons/icon-192.png",
                     "icons/maskable-512.png", "icons/favicon-32.png", "art/shell/panel.svg", "art/figure/hair 1.svg"]:
            self.assertIn(name, files)
        self.assertNotIn("art/notes.txt", files)
        self.assertFalse([f for f in files if f.startswith(("pack/", "sw.js", "CMake"))], files)

    def test_the_version_follows_the_files(self):
        web_page.write_worker(self.src, self.out)
        first = build_of(self.out)["cache"]
        web_page.write_worker(self.src, self.out)
        self.assertEqual(build_of(self.out)["cache"], first, "a build that changes nothing keeps its version")
        for name in ["plum-twist.wasm", "art/figure/hair 1.svg", "icons/icon-512.png"]:
            with self.subTest(changed=name):
                self.write(name, b"another build of " + name.encode())
                web_page.write_worker(self.src, self.out)
                cache = build_of(self.out)["cache"]
                self.assertTrue(cache.startswith(build_of(self.out)["prefix"]), cache)
                self.assertNotEqual(cache, first, "a changed %s must give a new cache" % name)
                first = cache

    def test_a_missing_file_fails_the_build(self):
        os.remove(os.path.join(self.out, "plum-twist.data"))
        with self.assertRaises(FileNotFoundError):
            web_page.write_worker(self.src, self.out)


class ManifestTest(unittest.TestCase):
    def test_names_the_app_and_its_icons(self):
        m = json.loads(web_page.manifest())
        self.assertEqual(m["name"], "Plum Twist")
        self.assertIn(m["display"], ("fullscreen", "standalone"))
        icons = {(i["sizes"], i["purpose"]) for i in m["icons"]}
        for want in [("192x192", "any"), ("512x512", "any"), ("512x512", "maskable")]:
            self.assertIn(want, icons)
        names = {name for name, _, _ in web_page.ICONS}
        for icon in m["icons"]:
            self.assertIn(icon["src"][len("icons/"):], names)


class EvenTextTest(unittest.TestCase):
    CASES = [
        # (drawing's text element, what the page's copy must hold)
        ('<text x="400" y="178.8" font-size="20" text-anchor="middle">Hi</text>',
         ['font-size="1000"', 'transform="translate(400 178.8) scale(0.02)"', 'x="0"', 'y="0"',
          'text-rendering="geometricPrecision"', 'text-anchor="middle"', '>Hi</text>']),
        ('<text x="-58" y="-24" font-size="50" stroke="#fff" stroke-width="10" transform="rotate(5)">A</text>',
         ['transform="rotate(5) translate(-58 -24) scale(0.05)"', 'stroke-width="200"']),
    ]
    LEFT_ALONE = [
        '<text x="1 2 3" y="5" font-size="20">list</text>',
        '<text x="1" y="5">no size</text>',
        "<text x='1' y='5' font-size='20'>quoted</text>",
        '<text x="1" y="5" font-size="20" text-rendering="optimizeSpeed">set</text>',
        '<text x="1" y="5" font-size="20"/>',
        '<textPath href="#p">along</textPath>',
    ]

    def test_sets_text_at_the_large_size_scaled_to_its_own(self):
        for drawing, wanted in self.CASES:
            with self.subTest(drawing=drawing):
                page = web_page.even_text(drawing)
                for piece in wanted:
                    self.assertIn(piece, page)

    def test_leaves_text_it_cannot_read_as_it_is(self):
        for drawing in self.LEFT_ALONE:
            with self.subTest(drawing=drawing):
                self.assertEqual(web_page.even_text(drawing), drawing)


if __name__ == "__main__":
    unittest.main()
