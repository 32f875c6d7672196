#!/usr/bin/env python3
# Writes the fuzz harnesses' seeds into seeds/<harness>/: feeds as the game reads them, small
# pictures of each kind (made here, with zlib and the system's JPEG library), and whole-game
# answer lists. Run it from anywhere; it replaces the files it writes and nothing else.
import ctypes, os, struct, zlib

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'seeds')

def png(w, h, fn, ctype=6):
    raw = b''.join(b'\0' + b''.join(bytes(fn(x, y)) for x in range(w)) for y in range(h))
    def chunk(t, d):
        return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, ctype, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))

def jpeg(w, h):
    tj = ctypes.CDLL('libturbojpeg.so.0')
    tj.tjInitCompress.restype = ctypes.c_void_p
    handle = ctypes.c_void_p(tj.tjInitCompress())
    pixels = (ctypes.c_ubyte * (w * h * 3))(*[(i * 7) & 255 for i in range(w * h * 3)])
    out = ctypes.POINTER(ctypes.c_ubyte)()
    size = ctypes.c_ulong(0)
    # pixel format 0 is RGB, sampling 2 is 4:2:0
    assert tj.tjCompress2(handle, pixels, w, 0, h, 0, ctypes.byref(out), ctypes.byref(size), 2, 90, 0) == 0
    data = bytes(out[:size.value])
    tj.tjFree(out)
    tj.tjDestroy(handle)
    return data

def tile(x, y):
    if y < 200:
        return (0x7B, 0x3F, 0x8C, 255) if x < 200 else (0x3F, 0x8C, 0x7B, 255)
    return (0x8C, 0x7B, 0x3F, 255) if x < 200 else (0x84, 0xC0, 0x73, 255)

small = png(8, 8, lambda x, y: (x * 32, y * 32, 128, 255 if x < 6 else 0))
sheet = png(400, 400, tile)
grey = png(4, 4, lambda x, y: (x * 60,), 0)
# A 2 x 2 GIF: header, a four-colour table, a graphic control block, one frame of LZW data.
gif = bytes.fromhex('474946383961020002008100' 'ff0000' '00ff00' '0000ff' 'ffffff'
                    '21f90401000000' '00' '2c00000000020002000002' '03' '448400' '3b')
photo = jpeg(16, 16)

def write(harness, name, data):
    os.makedirs(os.path.join(here, harness), exist_ok=True)
    with open(os.path.join(here, harness, name), 'wb') as f:
        f.write(data if isinstance(data, bytes) else data.encode())

# A GIF of a few dozen bytes whose screen claims 2306 x 770 around a single pixel.
wide_gif = (b'GIF89a' + struct.pack('<HHBBB', 2306, 770, 0x80, 0, 0) + bytes.fromhex('ff8fb17b3f8c') +
            b',' + struct.pack('<HHHHB', 0, 0, 1, 1, 0) + bytes.fromhex('0202440100') + b';')

# The picture harness reads the place of a cut from its first eight bytes.
for name, data in {'small.png': small, 'sheet.png': sheet, 'grey.png': grey, 'tiny.gif': gif, 'photo.jpg': photo,
                   'wide-screen.gif': wide_gif}.items():
    write('PictureFuzz', name, struct.pack('<4h', -20, 150, 300, 90) + data)

host = 'http://a.invalid/'
start = ('parents=off|privacy=off|case=2|load=3|show=1|small_id=g1|small_img=%su1.png|xml_img_id=g2|img_img_url=%su2.png'
         % (host, host))
end = 'small_id=e1|small_img=%send.png|xml_img_id=e2|img_img_url=%spop2.png' % (host, host)
more = '<games><ids>com.a,com.b,com.c,com.d</ids><img>%ssheet.png</img></games>' % host

for name, text in {
        'start.txt': start,
        'start-keyless.txt': 'parents=off|privacy=on|3|load=0|show=|small_id=asmall_id=b|small_img=|xml_img_id=g2|nothing',
        'end.txt': end + '\n',
        'utf8.txt': 'parents=\u00e9t\u00e9\u00e9t\u00e9|privacy=off|case=1|load=5|show=3|small_id=|small_img=|xml_img_id=|img_img_url=',
}.items():
    write('FeedTextFuzz', name, text)

for name, text in {'whole': '5', 'fraction': '3.9', 'spaced': ' 2\n', 'negative': '-1', 'exponent': '1e3',
                   'hex': '0x10', 'tiny': '1e-5', 'word': 'abc'}.items():
    write('GateNumbersFuzz', name, text)

for name, text in {
        'games.xml': more,
        'entities.xml': '<?xml version="1.0"?><r><ids>com.a&amp;b, com.c&#x41;</ids><img><![CDATA[http://x/y.png]]></img></r>',
        'doctype.xml': '<!DOCTYPE r [<!ENTITY e "eeeeeeeeee">]><r><ids>&e;&e;</ids><img>x</img></r>',
}.items():
    write('MoreGamesFuzz', name, text)

# Answers in the order the game asks: start feed, end feed, more-games feed, then the pictures.
def answers(*parts):
    return b'\n~~~~\n'.join(p if isinstance(p, bytes) else p.encode() for p in parts)

write('GameFuzz', 'all-answered', answers(start, end, more, small, gif, photo, grey, sheet))
write('GameFuzz', 'case1', answers(start.replace('case=2', 'case=1').replace('load=3', 'load=2'), end, more,
                                   small, small, small, small, small))
write('GameFuzz', 'case3-failures', answers(start.replace('case=2', 'case=3'), '!', more, '?', small, '!', sheet))
write('GameFuzz', 'nothing', '!')
# Numbers far out of range in the gate's fields: a case past any whole number the game counts in,
# and a loading time so short that its per-cent step is.
write('GameFuzz', 'gate-huge-case', answers(start.replace('case=2', 'case=1e300'), end, more))
write('GameFuzz', 'gate-tiny-load', answers(start.replace('load=3', 'load=1e-300'), end, more))
