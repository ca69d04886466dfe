"""Contact sheets: one PNG per art folder with every picture and its name, for review only."""

import os

from PIL import Image, ImageDraw, ImageFont

from gfx import save_png

CELL_W, CELL_H, THUMB = 180, 200, 150
COLUMNS = 6
LABEL_FONT = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"


def _checker(w, h, step=10):
    img = Image.new("RGB", (w, h), (200, 200, 200))
    d = ImageDraw.Draw(img)
    for y in range(0, h, step):
        for x in range(0, w, step):
            if (x // step + y // step) % 2:
                d.rectangle([x, y, x + step - 1, y + step - 1], fill=(170, 170, 170))
    return img


class Sheets:
    def __init__(self):
        self.groups = {}

    def add(self, group, name, img):
        self.groups.setdefault(group, []).append((name, img))

    def write(self, folder):
        if os.path.isdir(folder):
            for f in sorted(os.listdir(folder)):
                if f.endswith(".png"):
                    os.remove(os.path.join(folder, f))
        os.makedirs(folder, exist_ok=True)
        font = ImageFont.truetype(LABEL_FONT, 12)
        for group, items in sorted(self.groups.items()):
            rows = (len(items) + COLUMNS - 1) // COLUMNS
            sheet = Image.new("RGB", (COLUMNS * CELL_W, rows * CELL_H), (245, 245, 245))
            d = ImageDraw.Draw(sheet)
            for i, (name, img) in enumerate(items):
                x0, y0 = (i % COLUMNS) * CELL_W, (i // COLUMNS) * CELL_H
                scale = min(1.0, THUMB / img.width, THUMB / img.height)
                tw, th = max(1, round(img.width * scale)), max(1, round(img.height * scale))
                thumb = img.convert("RGBA").resize((tw, th), Image.LANCZOS)
                bg = _checker(tw, th)
                bg.paste(thumb, (0, 0), thumb)
                sheet.paste(bg, (x0 + (CELL_W - tw) // 2, y0 + 8 + (THUMB - th) // 2))
                d.text((x0 + 6, y0 + THUMB + 10), name.split("/", 1)[-1], fill=(30, 30, 30),
                       font=font)
                d.text((x0 + 6, y0 + THUMB + 25), "%d x %d" % (img.width, img.height),
                       fill=(110, 110, 110), font=font)
            save_png(sheet, os.path.join(folder, group + ".png"))
