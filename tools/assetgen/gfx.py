"""Drawing helpers of the asset generator: a cairo canvas with the project's palette, type and
shapes, and deterministic PNG/WebP output (no timestamps, fixed encoder settings)."""

import math

import cairo
from PIL import Image


def rgb(hex_colour, alpha=1.0):
    h = hex_colour.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, alpha)


def shade(colour, factor):
    """Darker (factor < 1) or lighter (factor > 1) version of an rgba tuple."""
    r, g, b, a = colour
    if factor < 1:
        return (r * factor, g * factor, b * factor, a)
    f = factor - 1
    return (r + (1 - r) * f, g + (1 - g) * f, b + (1 - b) * f, a)


# Palette: a deep navy surface, warm cream paper for boards and popups, and one accent per side:
# X is coral and drawn as a cross, O is teal and drawn as a ring, so shape, hue and lightness all
# tell the two apart (also for red-green colour blindness).
NAVY = rgb("#1B2340")
NAVY2 = rgb("#243057")
NAVY3 = rgb("#33427A")
INK = rgb("#121830")
WHITE = rgb("#FFFFFF")
CREAM = rgb("#FBF6EC")
PAPER = rgb("#F1E2C2")
BOARD_LINE = rgb("#8F6B3E")
CORAL = rgb("#FF6B5B")
TEAL = rgb("#1FB5A3")
GOLD = rgb("#FFC53D")
GREEN = rgb("#3DBE6A")
RED = rgb("#EF3F57")
GREY = rgb("#8D95B5")
SLATE = rgb("#5B6487")
SHADOW = (0, 0, 0, 0.28)

# Type sizes: captions of 60..80 on effects, 30..44 banners, 22..30 buttons, 15..21 labels.
TYPE_BUTTON = 26

# Japanese punctuation that never starts a line.
NO_LINE_START = set("、。，．・：；？！ー）」』】〕!?)")

FONT_FAMILY = {"en": "Noto Sans", "kor": "Noto Sans CJK KR", "ja": "Noto Sans CJK JP"}


class Canvas:
    """A w x h RGBA picture; coordinates are pixels from the top-left corner."""

    def __init__(self, w, h):
        self.w, self.h = int(w), int(h)
        self.surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, self.w, self.h)
        self.c = cairo.Context(self.surface)
        self.c.set_line_cap(cairo.LINE_CAP_ROUND)
        self.c.set_line_join(cairo.LINE_JOIN_ROUND)

    # ---- paths -------------------------------------------------------------------------------
    def rrect_path(self, x, y, w, h, r):
        c = self.c
        r = max(0.0, min(r, w / 2, h / 2))
        c.new_sub_path()
        c.arc(x + w - r, y + r, r, -math.pi / 2, 0)
        c.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
        c.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
        c.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
        c.close_path()

    def fill(self, colour):
        self.c.set_source_rgba(*colour)
        self.c.fill()

    def stroke(self, colour, width):
        self.c.set_source_rgba(*colour)
        self.c.set_line_width(width)
        self.c.stroke()

    # ---- shapes ------------------------------------------------------------------------------
    def rrect(self, x, y, w, h, r, fill=None, stroke=None, lw=2):
        if fill is not None:
            self.rrect_path(x, y, w, h, r)
            self.fill(fill)
        if stroke is not None:
            self.rrect_path(x + lw / 2, y + lw / 2, w - lw, h - lw, max(0, r - lw / 2))
            self.stroke(stroke, lw)

    def vgradient_rrect(self, x, y, w, h, r, top, bottom):
        grad = cairo.LinearGradient(0, y, 0, y + h)
        grad.add_color_stop_rgba(0, *top)
        grad.add_color_stop_rgba(1, *bottom)
        self.rrect_path(x, y, w, h, r)
        self.c.set_source(grad)
        self.c.fill()

    def circle(self, cx, cy, r, fill=None, stroke=None, lw=2):
        if fill is not None:
            self.c.new_sub_path()
            self.c.arc(cx, cy, r, 0, 2 * math.pi)
            self.fill(fill)
        if stroke is not None:
            self.c.new_sub_path()
            self.c.arc(cx, cy, r - lw / 2, 0, 2 * math.pi)
            self.stroke(stroke, lw)

    def arc(self, cx, cy, r, a0, a1, colour, lw):
        self.c.new_sub_path()
        self.c.arc(cx, cy, r, a0, a1)
        self.stroke(colour, lw)

    def line(self, x0, y0, x1, y1, colour, lw, cap=cairo.LINE_CAP_ROUND):
        self.c.set_line_cap(cap)
        self.c.move_to(x0, y0)
        self.c.line_to(x1, y1)
        self.stroke(colour, lw)
        self.c.set_line_cap(cairo.LINE_CAP_ROUND)

    def polygon(self, points, fill=None, stroke=None, lw=2):
        self.c.move_to(*points[0])
        for p in points[1:]:
            self.c.line_to(*p)
        self.c.close_path()
        if fill is not None and stroke is not None:
            self.c.set_source_rgba(*fill)
            self.c.fill_preserve()
            self.stroke(stroke, lw)
        elif fill is not None:
            self.fill(fill)
        elif stroke is not None:
            self.stroke(stroke, lw)

    def cross(self, cx, cy, half, colour, lw):
        self.line(cx - half, cy - half, cx + half, cy + half, colour, lw)
        self.line(cx - half, cy + half, cx + half, cy - half, colour, lw)

    # ---- text --------------------------------------------------------------------------------
    def set_font(self, lang, size, bold=True):
        weight = cairo.FONT_WEIGHT_BOLD if bold else cairo.FONT_WEIGHT_NORMAL
        self.c.select_font_face(FONT_FAMILY[lang], cairo.FONT_SLANT_NORMAL, weight)
        self.c.set_font_size(size)

    def text_width(self, s, lang, size, bold=True):
        self.set_font(lang, size, bold)
        return self.c.text_extents(s).x_advance

    def fitted_size(self, s, lang, size, max_w, bold=True):
        widest = max(self.text_width(line, lang, size, bold) for line in s.split("\n"))
        return size if widest <= max_w else size * max_w / widest

    def text(self, s, cx, cy, size, colour, lang, max_w=None, bold=True, align="center",
             shadow=None, line_gap=1.25):
        """Draws s (lines split at newlines) centred on (cx, cy); shrinks it to max_w."""
        if max_w is not None:
            size = self.fitted_size(s, lang, size, max_w, bold)
        self.set_font(lang, size, bold)
        lines = s.split("\n")
        step = size * line_gap
        fe = self.c.font_extents()
        # Centre on the font's cap band so that every line of a label sits on one baseline grid.
        cap_centre = (fe[0] - fe[1]) / 2 * 0.78
        first = cy - step * (len(lines) - 1) / 2
        for i, line in enumerate(lines):
            ext = self.c.text_extents(line)
            if align == "center":
                x = cx - ext.x_advance / 2
            elif align == "left":
                x = cx
            else:
                x = cx - ext.x_advance
            y = first + i * step + cap_centre
            if shadow is not None:
                self.c.move_to(x, y + max(1.5, size / 14))
                self.c.set_source_rgba(*shadow)
                self.c.show_text(line)
            self.c.move_to(x, y)
            self.c.set_source_rgba(*colour)
            self.c.show_text(line)
        return size

    def wrap(self, s, lang, size, max_w, bold=False):
        """Breaks s into lines no wider than max_w: at spaces, and between any two characters
        for Japanese, which has no spaces."""
        out = []
        for para in s.split("\n"):
            tokens = list(para) if lang == "ja" else para.split(" ")
            sep = "" if lang == "ja" else " "
            line = ""
            for tok in tokens:
                trial = tok if not line else line + sep + tok
                keep_with_previous = lang == "ja" and tok in NO_LINE_START
                too_wide = self.text_width(trial, lang, size, bold) > max_w
                if line and too_wide and not keep_with_previous:
                    out.append(line)
                    line = tok.lstrip() if lang == "ja" else tok
                else:
                    line = trial
            out.append(line)
        return "\n".join(out)

    # ---- output ------------------------------------------------------------------------------
    def image(self):
        data = bytes(self.surface.get_data())
        return Image.frombuffer("RGBA", (self.w, self.h), data, "raw", "BGRa",
                                self.surface.get_stride(), 1).copy()


def save_png(img, path):
    if img.mode == "RGBA" and img.getextrema()[3][0] == 255:
        img = img.convert("RGB")
    img.save(path, "PNG", optimize=True)


def save_webp(img, path):
    img.save(path, "WEBP", lossless=True, quality=100, method=6, exact=False)
