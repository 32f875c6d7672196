#!/usr/bin/python3
"""Draws the second and third clients' own face drawings from the first client's.

  scripts/client-faces.py      writes each FILE_ayo.svg and FILE_lucia.svg beside FILE.svg

Each of her drawings is the first client's file with the parts that make a face her own drawn
again: the outline of her face and jaw, her ears, eyes, nose, her own brows and lips (and Lucia's
freckles). Everything else is kept as it is, so her drawing covers the same viewBox and keeps the
anchor points (eyes, lips, ear lobes, the hairline) that the hair pieces, the make-up options and
the dresses are placed by. Her colours are not written here: the game swaps them in as it draws
(shell/Clients.h). Run it again after changing a first client's face drawing, and commit what it
writes; the list of drawings is kClientFaceDrawings in shell/Clients.h.
"""
import os
import sys

ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "art")

DRAWINGS = [
    "figure/head/chin.svg", "figure/head/chin_tilt.svg", "figure/head/eye_whites.svg",
    "figure/head/head_calm.svg", "figure/head/head_eek.svg", "figure/head/head_happy.svg",
    "figure/head/head_makeup.svg", "figure/head/head_makeup_tilt.svg", "items/face/brow1.svg",
    "items/face/lip1.svg", "washing/face_calm.svg", "washing/face_happy.svg",
]

# The first client's parts, as her drawings write them.
FACE = ("M400,101C410.67,101 422.83,101.5 432,104C441.17,106.5 449.17,110.33 455,116C460.83,121.67 "
        "464.33,129.67 467,138C469.67,146.33 471,156.17 471,166C471,175.83 470,187.67 467,197C464,206.33 "
        "459.5,215 453,222C446.5,229 436.83,235.33 428,239C419.17,242.67 409.33,244 400,244C390.67,244 "
        "380.83,242.67 372,239C363.17,235.33 353.5,229 347,222C340.5,215 336,206.33 333,197C330,187.67 329,175.83 "
        "329,166C329,156.17 330.33,146.33 333,138C335.67,129.67 339.17,121.67 345,116C350.83,110.33 358.83,106.5 "
        "368,104C377.17,101.5 389.33,101 400,101Z")
FACE_TOP_RIGHT = ("M400,101C410.67,101 422.83,101.5 432,104C441.17,106.5 449.17,110.33 455,116C460.83,121.67 "
                  "464.33,129.67 467,138C469.67,146.33 471,156.17 471,166")
FACE_TOP_LEFT = ("329,166C329,156.17 330.33,146.33 333,138C335.67,129.67 339.17,121.67 345,116C350.83,110.33 "
                 "358.83,106.5 368,104C377.17,101.5 389.33,101 400,101Z")
NOSE = "M395,189 Q400,194 405,189"
EAR_LEFT = '<ellipse cx="326" cy="172" rx="13" ry="18"'
EAR_RIGHT = '<ellipse cx="474" cy="172" rx="13" ry="18"'
EYE_LEFT = '<ellipse cx="372" cy="160" rx="16" ry="14"'
EYE_RIGHT = '<ellipse cx="428" cy="160" rx="16" ry="14"'
LID_LEFT, LID_RIGHT = "M356,159 C358,145 386,145 388,159", "M412,159 C414,145 442,145 444,159"
LASHES = ["M357,155 L351,150", "M360,150 L355,144", "M443,155 L449,150", "M440,150 L445,144"]
BROW = ("M355,145 C361,136 376,132 389,137 C391,138 391,141 389,141.5 C377,138 365,140 358,147.5 "
        "C356,149 353,148 355,145 Z")
MOUTH = "M377,207 C386,213 414,213 423,207 C418,222 410,227 400,227 C390,227 382,222 377,207 Z"
MOUTH_LINE = "M381,209.5 Q400,216 419,209.5"
LIP_UPPER = "M377,212 C382,204.5 390,201.5 395.5,203.5 Q400,206 404.5,203.5 C410,201.5 418,204.5 423,212"
LIP_LOWER = "C419,223 411,228 400,228 C389,228 381,223 377,212 Z"
WASH_FACE = '<ellipse cx="370" cy="236" rx="58" ry="64"'
WASH_NOSE = "M366,258 Q370,262 374,258"
SKIN_LINE = "#CF9467"
WASH_SHADE = "#E0AE82"


def freckles(points, colour):
    return "".join('<circle cx="%s" cy="%s" r="1.7" fill="%s" opacity="0.75"/>' % (x, y, colour) for x, y in points)


def nose_with(extra_path, after=""):
    # The nose is one stroked path: her own path, and whatever she has beside it.
    return extra_path + '" fill="none" stroke="%s" stroke-width="2.6" stroke-linejoin="round" stroke-linecap="round"/>' % SKIN_LINE + after + "<path d=\""


# Each client's parts: (first client's text, hers). Her jaw keeps the first one's top half (the
# hairline and the temples the hair lies over) and reaches no lower than hers at the chin.
CLIENTS = {
    # A round face with full cheeks and a soft broad chin, round eyes, straight full brows, a
    # broad nose and full lips.
    "ayo": [
        (FACE, FACE_TOP_RIGHT + "C471,180 471.5,192 468,203C464.5,214 457,223.5 446,231C435,238.5 418,243 400,243"
               "C382,243 365,238.5 354,231C343,223.5 335.5,214 332,203C328.5,192 329,180 " + FACE_TOP_LEFT),
        (EAR_LEFT, '<ellipse cx="326" cy="174" rx="14" ry="16.5"'),
        (EAR_RIGHT, '<ellipse cx="474" cy="174" rx="14" ry="16.5"'),
        (EYE_LEFT, '<ellipse cx="372" cy="160" rx="15" ry="14.5"'),
        (EYE_RIGHT, '<ellipse cx="428" cy="160" rx="15" ry="14.5"'),
        (LID_LEFT, "M357,160 C357,144 387,144 387,160"),
        (LID_RIGHT, "M413,160 C413,144 443,144 443,160"),
        (LASHES[0], "M357.5,153 L351,149"), (LASHES[1], "M361,148 L357,142"),
        (LASHES[2], "M442.5,153 L449,149"), (LASHES[3], "M439,148 L443,142"),
        (BROW, "M354.5,144.5 C362,138 377,135.5 389.5,137 C392.5,137.5 392.5,142.5 389.5,143 "
               "C377,141.5 365,142.5 358.5,148 C356,150 352.5,147.5 354.5,144.5 Z"),
        (NOSE, "M391,185 Q386.5,192.5 393.5,194 Q400,197.5 406.5,194 Q413.5,192.5 409,185"),
        (MOUTH, "M375.5,206 C386,212 414,212 424.5,206 C420.5,223.5 411,229.5 400,229.5 C389,229.5 379.5,223.5 375.5,206 Z"),
        (MOUTH_LINE, "M380,209 Q400,215.5 420,209"),
        (LIP_UPPER, "M377,212 C381.5,204 389.5,202.5 395.5,203 Q400,204.8 404.5,203 C410.5,202.5 418.5,204 423,212"),
        (LIP_LOWER, "C420,224.5 411,228.7 400,228.7 C389,228.7 380,224.5 377,212 Z"),
        (WASH_FACE, '<ellipse cx="370" cy="237" rx="58" ry="62"'),
        (WASH_NOSE, "M364,256 Q360.5,262 366,263 Q370,265 374,263 Q379.5,262 376,256"),
    ],
    # A heart-shaped face with a small pointed chin, almond eyes with a flick, thin arched brows,
    # a small turned-up nose with freckles across it, and neat lips.
    "lucia": [
        (FACE, FACE_TOP_RIGHT + "C471,178 469,190 465,200C460,212 450,224 438.5,233C427,241 412,244.5 400,244.5"
               "C388,244.5 373,241 361.5,233C350,224 340,212 335,200C331,190 329,178 " + FACE_TOP_LEFT),
        (EAR_LEFT, '<ellipse cx="326" cy="172" rx="12" ry="18"'),
        (EAR_RIGHT, '<ellipse cx="474" cy="172" rx="12" ry="18"'),
        (EYE_LEFT, '<ellipse cx="372" cy="160.5" rx="16" ry="12"'),
        (EYE_RIGHT, '<ellipse cx="428" cy="160.5" rx="16" ry="12"'),
        (LID_LEFT, "M355.5,161 C359,148 383,146 389,157"),
        (LID_RIGHT, "M444.5,161 C441,148 417,146 411,157"),
        (LASHES[0], "M356.5,158 L349.5,155"), (LASHES[1], "M358.5,153 L353,148"),
        (LASHES[2], "M443.5,158 L450.5,155"), (LASHES[3], "M441.5,153 L447,148"),
        (BROW, "M355,146.5 C360,135 375,130.5 389,136 C391.2,137 390.8,139.8 388.6,139.8 "
               "C376,135.5 364,138.5 357.8,148 C356.2,149.8 353.8,149 355,146.5 Z"),
        (NOSE, nose_with("M401.5,176 Q404.5,186 398,191 Q402,193.5 406.5,190.5",
                         freckles([(381, 184), (387, 180.5), (385, 189), (419, 184), (413, 180.5), (415, 189)],
                                  SKIN_LINE))),
        (MOUTH, "M379,208 C387,212.5 413,212.5 421,208 C417,220.5 410,225.5 400,225.5 C390,225.5 383,220.5 379,208 Z"),
        (MOUTH_LINE, "M382.5,210 Q400,215.5 417.5,210"),
        (LIP_UPPER, "M377,212 C383,206 389.5,202.5 395.5,204.5 Q400,207.5 404.5,204.5 C410.5,202.5 417,206 423,212"),
        (LIP_LOWER, "C418,221.5 411,225.5 400,225.5 C389,225.5 382,221.5 377,212 Z"),
        (WASH_FACE, '<ellipse cx="370" cy="236" rx="55" ry="64"'),
        (WASH_NOSE, "M367,252 Q371,259 365,262 Q370,264.5 375,261" + '" fill="none" stroke="%s" stroke-width="3" '
                    'stroke-linecap="round"/>%s<path d="' % (WASH_SHADE, freckles(
                        [(352, 254), (357, 250), (356, 258), (384, 254), (389, 250), (386, 258)], WASH_SHADE))),
    ],
}


def hers(text, parts):
    out, changed = text, 0
    for first, own in parts:
        if first in out:
            out = out.replace(first, own)
            changed += 1
    return out, changed


def main():
    for src in DRAWINGS:
        with open(os.path.join(ART, src)) as f:
            text = f.read()
        for name, parts in CLIENTS.items():
            own, changed = hers(text, parts)
            if not changed:
                sys.exit("%s: none of %s's parts found" % (src, name))
            path = os.path.join(ART, src[:-4] + "_" + name + ".svg")
            with open(path, "w") as f:
                f.write(own)


if __name__ == "__main__":
    main()
