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
  OUT/pack/content/library/*.xml       packaged with the program: the symbol files, and for each
  OUT/pack/content/art/...             drawing only its outer element (the loader reads viewBoxes)

Usage: web-page.py SOURCE_DIR OUT
"""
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


def outer_element(svg_text):
    m = re.search(r"<svg\b[^>]*?/?>", svg_text)
    tag = m.group(0)
    if not tag.endswith("/>"):
        tag = tag[:-1] + "/>"
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + tag + "\n"


def main():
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
    art = os.path.join(content, "art")
    for folder, _, files in os.walk(art):
        for name in sorted(files):
            if not name.endswith(".svg"):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, art)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            page_art = with_size(embed_font(text, cache) if "<text" in text else text)
            write_if_changed(os.path.join(out, "art", rel), page_art)
            write_if_changed(os.path.join(out, "pack", "content", "art", rel), outer_element(text))


if __name__ == "__main__":
    main()
