#!/usr/bin/python3
"""Lays out the web page's files in OUT (build/web):

  OUT/index.html, OUT/privacy.html     the page and the privacy notice; the page carries the
                                       intro's backdrop as its loading picture (a data: URL)
  OUT/fonts/Andika-*.woff              the game's font for the page's @font-face (Debian's
                                       fonts-sil-andika), for the text fields: only the letters
                                       the game sets (printable ASCII and every character of the
                                       symbol files' texts), a few KB each
  OUT/art/...                          the drawings, fetched by the page as screens need them; a
                                       drawing that sets text carries a subset of the font
                                       (only its own characters) as a data: @font-face, since an
                                       SVG drawn as an image cannot reach the page's fonts
  OUT/pack/content/library/*.xml       packaged with the program: the symbol files, and the
  OUT/pack/content/art/viewboxes.txt   drawings' viewBoxes in one file (the loader reads nothing
                                       else of them), "x y width height path" a line; a drawing
  OUT/pack/content/art/...             whose viewBox that cannot list as four numbers gets its
                                       outer element as a file of its own instead
  OUT/manifest.webmanifest, OUT/icons/ what a browser needs to add the page to a home screen: the
                                       game's own icon (desktop/) drawn at 192 and 512 px, the same
                                       on a full-bleed background for masks, and the page's icon

  OUT/sw.js (with --worker, once the program is linked): the service worker that keeps every file
  the page needs, in a cache named after a hash of those files, so that the page plays with no
  network after its first visit and a new build replaces the old one whole.

Usage: web-page.py SOURCE_DIR OUT
       web-page.py --worker SOURCE_DIR OUT
"""
import hashlib
import json
import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

FONT_DIR = "/usr/share/fonts/truetype/andika"
FONTS = {"normal": "Andika-Regular.ttf", "bold": "Andika-Bold.ttf"}
LOADING_PICTURE = "shell/intro_backdrop.svg"
# The texts code sets are English words, numbers and signs.
PRINTABLE_ASCII = "".join(chr(c) for c in range(32, 127))
SVG_NS = "http://www.w3.org/2000/svg"
ICON = os.path.join("desktop", "com.plumtwist.salon.svg")
# The icon's own cream and the game's plum.
BACKGROUND, THEME = "#FFF5E6", "#7B3F8C"
# Masks may cut everything outside the circle of 80 % of the icon's width: the icon (a rounded
# square reaching 149.5 of its 128 units from the centre to its corners' outline) is drawn at
# 68 % on the cream so that nothing of it is cut.
MASKABLE_SHARE = 0.68
# (file, size, full bleed); the page's icon and the home-screen icons of browsers that read no
# manifest are among them.
ICONS = [("icon-192.png", 192, False), ("icon-512.png", 512, False),
         ("maskable-192.png", 192, True), ("maskable-512.png", 512, True),
         ("favicon-32.png", 32, False), ("apple-touch-icon.png", 180, True)]
# The program, linked after the page's files are laid out.
# The program, its data, and the sound maker the page runs on a worker of its own.
PROGRAM = ["plum-twist.js", "plum-twist.wasm", "plum-twist.data", "plum-sounds.js", "plum-sounds.wasm", "sounds-worker.js"]
CACHE_PREFIX = "plum-twist-"


def write_if_changed(path, data):
    if isinstance(data, str):
        data = data.encode("utf-8")
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def text_of(svg_text):
    """The characters of the drawing's text elements, and whether any is bold."""
    root = ET.fromstring(svg_text)
    chars, bold = set(), False
    for el in root.iter():
        if el.tag in ("{%s}text" % SVG_NS, "text", "{%s}tspan" % SVG_NS, "tspan"):
            for piece in (el.text or "", el.tail or ""):
                chars.update(piece)
            weight = el.get("font-weight", "") + (el.get("style") or "")
            if "bold" in weight or re.search(r"\b[6-9]00\b", weight):
                bold = True
    chars.discard("\n")
    return "".join(sorted(chars)), bold


def subset_font(font_file, chars, cache):
    key = (font_file, chars)
    if key in cache:
        return cache[key]
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "subset.ttf")
        subprocess.run(["/usr/bin/pyftsubset", font_file, "--text=" + chars + " ", "--output-file=" + out,
                        "--layout-features=*", "--no-hinting", "--desubroutinize"],
                       check=True)
        with open(out, "rb") as f:
            data = base64.b64encode(f.read()).decode("ascii")
    cache[key] = data
    return data


def library_letters(library_dir):
    """Every character of the symbol files' texts (text elements and attributes alike)."""
    chars = set()
    for name in sorted(os.listdir(library_dir)):
        if name.endswith(".xml"):
            for el in ET.parse(os.path.join(library_dir, name)).getroot().iter():
                chars.update(el.text or "")
                for value in el.attrib.values():
                    chars.update(value)
    return "".join(sorted(c for c in chars if c.isprintable()))


def page_font(font_file, chars):
    """The font with only `chars`, as WOFF (its tables zlib-compressed)."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "subset.woff")
        subprocess.run(["/usr/bin/pyftsubset", font_file, "--text=" + chars, "--output-file=" + out,
                        "--flavor=woff", "--no-hinting", "--desubroutinize"],
                       check=True, stderr=subprocess.DEVNULL)
        with open(out, "rb") as f:
            return f.read()


def embed_font(svg_text, cache):
    chars, bold = text_of(svg_text)
    if not chars.strip():
        return svg_text
    faces = []
    weights = ["normal", "bold"] if bold else ["normal"]
    for weight in weights:
        data = subset_font(os.path.join(FONT_DIR, FONTS[weight]), chars, cache)
        faces.append("@font-face{font-family:'Andika';font-weight:%s;src:url(data:font/ttf;base64,%s) format('truetype');}"
                     % (weight, data))
    style = "<style>%s</style>" % "".join(faces)
    # Right after the opening tag of the outer element.
    m = re.search(r"<svg\b[^>]*>", svg_text)
    return svg_text[:m.end()] + style + svg_text[m.end():]


# The size a drawing's text is set at on the page, scaled down to its own (see even_text).
TEXT_SIZE = 1000


def even_text(svg_text):
    """The drawing with each text element set at TEXT_SIZE and scaled down to its own size.

    WebKit rounds each glyph's advance to a whole pixel of the font's size, so at 20 px letters
    drift by up to half a pixel each and words nearly run together; at 1000 px a whole pixel is
    nothing. text-rendering="geometricPrecision" keeps WebKit from setting the text at its
    on-screen size again (as it otherwise does under a scale). Text whose x, y or size is not a
    single number is left as it is."""
    def one(m):
        body = m.group(1)
        if body.rstrip().endswith("/") or "'" in body:
            return m.group(0)
        attrs = dict(re.findall(r'([\w:-]+)="([^"]*)"', body))
        try:
            x, y, size = float(attrs["x"]), float(attrs["y"]), float(attrs["font-size"])
            stroke = float(attrs.get("stroke-width", "0"))
        except (KeyError, ValueError):
            return m.group(0)
        if size <= 0 or "text-rendering" in attrs:
            return m.group(0)
        k = size / TEXT_SIZE
        attrs["transform"] = (attrs.get("transform", "") + " translate(%g %g) scale(%g)" % (x, y, k)).strip()
        attrs.update({"x": "0", "y": "0", "font-size": str(TEXT_SIZE), "text-rendering": "geometricPrecision"})
        if "stroke-width" in attrs:
            attrs["stroke-width"] = "%g" % (stroke / k)
        return "<text " + " ".join('%s="%s"' % item for item in attrs.items()) + ">"
    return re.sub(r"<text\b([^>]*)>", one, svg_text)


def with_size(svg_text):
    """The drawing with width and height on its outer element (those of its viewBox when it has
    none), so that the page's image of it has the viewBox's proportions at every size."""
    m = re.search(r"<svg\b[^>]*>", svg_text)
    tag = m.group(0)
    if re.search(r"\swidth=", tag) and re.search(r"\sheight=", tag):
        return svg_text
    box = re.search(r'viewBox="([^"]*)"', tag)
    if not box:
        return svg_text
    parts = box.group(1).replace(",", " ").split()
    if len(parts) != 4:
        return svg_text
    new_tag = tag[:4] + ' width="%s" height="%s" preserveAspectRatio="none"' % (parts[2], parts[3]) + tag[4:]
    return svg_text[:m.start()] + new_tag + svg_text[m.end():]


def view_box(svg_text):
    """The four numbers of the outer element's viewBox as written there, or None."""
    m = re.search(r"<svg\b[^>]*?/?>", svg_text)
    box = re.search(r'\sviewBox="([^"]*)"', m.group(0)) if m else None
    if not box:
        return None
    parts = box.group(1).replace(",", " ").split()
    # Plain decimals only, which the loader reads to the same numbers as from the drawing itself.
    if len(parts) != 4 or not all(re.fullmatch(r"[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?", p) for p in parts):
        return None
    return parts


def outer_element(svg_text):
    m = re.search(r"<svg\b[^>]*?/?>", svg_text)
    tag = m.group(0)
    if not tag.endswith("/>"):
        tag = tag[:-1] + "/>"
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + tag + "\n"


def draw_icon(svg, size, full_bleed):
    """The icon as PNG bytes, drawn by librsvg (as the desktop's icons are)."""
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "icon.png")
        command = ["/usr/bin/rsvg-convert", "--width", str(size), "--height", str(size)]
        if full_bleed:
            inner = round(size * MASKABLE_SHARE)
            offset = (size - inner) // 2
            command = ["/usr/bin/rsvg-convert", "--width", str(inner), "--height", str(inner),
                       "--page-width", str(size), "--page-height", str(size),
                       "--left", str(offset), "--top", str(offset), "--background-color", BACKGROUND]
        subprocess.run(command + ["--output", png, svg], check=True)
        with open(png, "rb") as f:
            return f.read()


def manifest():
    icons = [{"src": "icons/" + name, "sizes": "%dx%d" % (size, size), "type": "image/png",
              "purpose": "maskable" if bleed else "any"}
             for name, size, bleed in ICONS if size >= 192]
    return json.dumps({
        "id": "./", "name": "Plum Twist", "short_name": "Plum Twist",
        "description": "Wash, style, dye and dress the client's hair, and save the look.",
        "start_url": "./index.html", "scope": "./",
        # A child's game: the whole screen, and where a browser cannot, a window of its own.
        "display": "fullscreen", "display_override": ["fullscreen", "standalone"],
        "orientation": "landscape",
        "background_color": BACKGROUND, "theme_color": THEME,
        "icons": icons}, indent=1) + "\n"


def page_files(src):
    """Every file of the page, as the page names it: what the worker keeps."""
    files = ["index.html", "privacy.html", "manifest.webmanifest"] + PROGRAM
    files += ["fonts/" + name.replace(".ttf", ".woff") for name in sorted(FONTS.values())]
    files += ["icons/" + name for name, _, _ in ICONS]
    art = os.path.join(src, "content", "art")
    for folder, _, names in sorted(os.walk(art)):
        for name in sorted(names):
            if name.endswith(".svg"):
                files.append("art/" + os.path.relpath(os.path.join(folder, name), art).replace(os.sep, "/"))
    return files


def write_worker(src, out):
    """sw.js: the worker's code with this build's version (a hash of every file it keeps) and the
    list of those files. A build whose files are all the same writes the same worker."""
    files = page_files(src)
    digest = hashlib.sha256()
    for name in files:
        with open(os.path.join(out, name), "rb") as f:
            data = f.read()
        digest.update(name.encode("utf-8") + b"\0" + str(len(data)).encode("ascii") + b"\0" + data)
    build = {"cache": CACHE_PREFIX + digest.hexdigest()[:16], "prefix": CACHE_PREFIX, "files": files}
    with open(os.path.join(src, "platform", "web", "service-worker.js"), encoding="utf-8") as f:
        code = f.read()
    line = "const BUILD = " + json.dumps(build) + ";"
    code, count = re.subn(r"^const BUILD = .*;$", lambda _: line, code, count=1, flags=re.M)
    if count != 1:
        sys.exit("web-page.py: the worker's code has no line 'const BUILD = ...;'")
    write_if_changed(os.path.join(out, "sw.js"), code)


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--worker":
        write_worker(sys.argv[2], sys.argv[3])
        return
    src, out = sys.argv[1], sys.argv[2]
    content = os.path.join(src, "content")
    page = os.path.join(src, "platform", "web", "page")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(content, "art", LOADING_PICTURE), "rb") as f:
        loading = "data:image/svg+xml;base64," + base64.b64encode(f.read()).decode("ascii")
    for name in os.listdir(page):
        with open(os.path.join(page, name), "rb") as f:
            data = f.read()
        if name == "index.html":
            data = data.replace(b"@LOADING_PICTURE@", loading.encode("ascii"))
        write_if_changed(os.path.join(out, name), data)
    with open(os.path.join(content, "privacy.html"), "rb") as f:
        write_if_changed(os.path.join(out, "privacy.html"), f.read())
    letters = "".join(sorted(set(PRINTABLE_ASCII + library_letters(os.path.join(content, "library")))))
    for file in FONTS.values():
        write_if_changed(os.path.join(out, "fonts", file.replace(".ttf", ".woff")),
                         page_font(os.path.join(FONT_DIR, file), letters))
        # The whole fonts of earlier builds are not part of the page.
        if os.path.exists(os.path.join(out, "fonts", file)):
            os.remove(os.path.join(out, "fonts", file))

    write_if_changed(os.path.join(out, "manifest.webmanifest"), manifest())
    for name, size, bleed in ICONS:
        write_if_changed(os.path.join(out, "icons", name), draw_icon(os.path.join(src, ICON), size, bleed))

    lib_out = os.path.join(out, "pack", "content", "library")
    wanted = set()
    for name in sorted(os.listdir(os.path.join(content, "library"))):
        if name.endswith(".xml"):
            with open(os.path.join(content, "library", name), "rb") as f:
                write_if_changed(os.path.join(lib_out, name), f.read())
            wanted.add(name)
    for name in os.listdir(lib_out):
        if name not in wanted:
            os.remove(os.path.join(lib_out, name))

    cache = {}
    boxes = []
    art = os.path.join(content, "art")
    for folder, _, files in os.walk(art):
        for name in sorted(files):
            if not name.endswith(".svg"):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, art)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            page_art = with_size(even_text(embed_font(text, cache)) if "<text" in text else text)
            write_if_changed(os.path.join(out, "art", rel), page_art)
            packed = os.path.join(out, "pack", "content", "art", rel)
            box = view_box(text) if "\n" not in rel else None
            if box:
                boxes.append(" ".join(box) + " " + rel + "\n")
                if os.path.exists(packed):
                    os.remove(packed)
            else:
                write_if_changed(packed, outer_element(text))
    write_if_changed(os.path.join(out, "pack", "content", "art", "viewboxes.txt"), "".join(sorted(boxes)))


if __name__ == "__main__":
    main()
