"""Bitmap fonts fonts/num_*.fnt (BMFont text format) with one page picture each.

num_0  level labels on the stage panels ("x1" ... "x9")
num_1  points ("+0", "+1,500", final points)
num_3  seconds of the move clock, white so that the scene can tint it red
num_4  hundredths of the move clock (".50"), white as well
num_5  the round number of the start effect
"""

import math
import os

import cairo

from gfx import GOLD, INK, WHITE, Canvas, save_png

CHARS = "0123456789+-,.xPLv "
PAGE_W = 256

# name: (size, fill, outline colour or None, outline width, shadow alpha)
STYLES = {
    "num_0": (40, WHITE, INK, 5, 0.0),
    "num_1": (34, GOLD, INK, 5, 0.0),
    "num_3": (34, WHITE, None, 0, 0.45),
    "num_4": (22, WHITE, None, 0, 0.45),
    "num_5": (64, GOLD, INK, 7, 0.0),
}


def _glyph_boxes(cv, size, pad):
    cv.set_font("en", size)
    boxes = []
    for ch in CHARS:
        ext = cv.c.text_extents(ch)
        w = max(1, math.ceil(ext.width)) + 2 * pad if ch != " " else 1
        h = max(1, math.ceil(ext.height)) + 2 * pad if ch != " " else 1
        boxes.append((ch, ext, w, h))
    return boxes


def _pack(boxes):
    x = y = row_h = 0
    places = []
    for ch, ext, w, h in boxes:
        if x + w + 1 > PAGE_W:
            x, y, row_h = 0, y + row_h + 1, 0
        places.append((ch, ext, x, y, w, h))
        x += w + 1
        row_h = max(row_h, h)
    height = 1 << max(4, math.ceil(math.log2(y + row_h + 1)))
    return places, height


def build(name):
    size, fill, outline, ow, shadow = STYLES[name]
    pad = math.ceil(ow / 2) + 2 + (2 if shadow else 0)
    probe = Canvas(8, 8)
    places, page_h = _pack(_glyph_boxes(probe, size, pad))
    page = Canvas(PAGE_W, page_h)
    page.set_font("en", size)
    ascent, descent = page.c.font_extents()[0], page.c.font_extents()[1]
    base = math.ceil(ascent * 0.82)  # digits need no room for accents above
    line_h = math.ceil(base + descent * 0.6)
    lines = []
    for ch, ext, x, y, w, h in places:
        if ch != " ":
            ox, oy = x + pad - ext.x_bearing, y + pad - ext.y_bearing
            c = page.c
            if shadow:
                c.move_to(ox, oy + 2)
                c.text_path(ch)
                c.set_source_rgba(0, 0, 0, shadow)
                c.fill()
            c.move_to(ox, oy)
            c.text_path(ch)
            if outline is not None:
                c.set_source_rgba(*outline)
                c.set_line_width(ow)
                c.set_line_join(cairo.LINE_JOIN_ROUND)
                c.stroke_preserve()
            c.set_source_rgba(*fill)
            c.fill()
        xoff = round(ext.x_bearing) - pad if ch != " " else 0
        yoff = base + round(ext.y_bearing) - pad if ch != " " else 0
        adv = round(ext.x_advance + (ow * 0.6 if outline is not None else 0))
        lines.append("char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d "
                     "page=0 chnl=15" % (ord(ch), x, y, w, h, xoff, yoff, adv))
    fnt = [
        'info face="%s" size=%d bold=1 italic=0 charset="" unicode=1 stretchH=100 smooth=1 aa=1 '
        'padding=0,0,0,0 spacing=1,1 outline=0' % (name, size),
        "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0 alphaChnl=0 redChnl=0 "
        "greenChnl=0 blueChnl=0" % (line_h, base, PAGE_W, page_h),
        'page id=0 file="%s.png"' % name,
        "chars count=%d" % len(lines),
    ] + lines + ["kernings count=0"]
    return "\n".join(fnt) + "\n", page


def write(out, sheets):
    folder = os.path.join(out, "fonts")
    os.makedirs(folder, exist_ok=True)
    for name in sorted(STYLES):
        text, page = build(name)
        with open(os.path.join(folder, name + ".fnt"), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        img = page.image()
        save_png(img, os.path.join(folder, name + ".png"))
        sheets.add("fonts", "fonts/%s.png" % name, img)
