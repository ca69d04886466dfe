#!/usr/bin/python3
"""Contact sheets of the game's real screens: every picture in docs/screens/<lang>/ (the screens
tests save them there, see tools/screens.sh) as a thumbnail with its name, one sheet per art
language, docs/screens/screens-<lang>.png.

    /usr/bin/python3 tools/assetgen/screens.py [docs/screens]
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from contact import LABEL_FONT  # noqa: E402
from gfx import save_png  # noqa: E402
from words import LANGS  # noqa: E402

SCALE = 0.5
COLUMNS = 4
GAP = 12
CAPTION = 22


def sheet(folder, lang):
    shots = sorted(f for f in os.listdir(os.path.join(folder, lang)) if f.endswith(".png"))
    if not shots:
        return None
    font = ImageFont.truetype(LABEL_FONT, 14)
    thumbs = []
    for name in shots:
        img = Image.open(os.path.join(folder, lang, name)).convert("RGB")
        size = (round(img.width * SCALE), round(img.height * SCALE))
        thumbs.append((name[:-4], img.resize(size, Image.LANCZOS)))
    tw = max(t.width for _, t in thumbs)
    th = max(t.height for _, t in thumbs)
    rows = (len(thumbs) + COLUMNS - 1) // COLUMNS
    out = Image.new("RGB", (GAP + COLUMNS * (tw + GAP), GAP + rows * (th + CAPTION + GAP)),
                    (235, 235, 235))
    d = ImageDraw.Draw(out)
    for i, (name, thumb) in enumerate(thumbs):
        x = GAP + (i % COLUMNS) * (tw + GAP)
        y = GAP + (i // COLUMNS) * (th + CAPTION + GAP)
        out.paste(thumb, (x, y))
        d.text((x, y + th + 3), "%s (%s)" % (name, lang), fill=(30, 30, 30), font=font)
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "docs", "screens")
    for lang in LANGS:
        if os.path.isdir(os.path.join(folder, lang)):
            out = sheet(folder, lang)
            if out is not None:
                save_png(out, os.path.join(folder, "screens-%s.png" % lang))


if __name__ == "__main__":
    main()
