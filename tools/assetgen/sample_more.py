"""The development content server's more-games list: list.json and its pictures, each as PNG
and as lossless WebP, in apps/door-server/sample/content/more/. The list's format is in the README
("More games"); the games and their packages are made up."""

import json
import os

from gfx import CORAL, CREAM, GOLD, GREEN, GREY, INK, NAVY, NAVY2, NAVY3, RED, TEAL, WHITE
from gfx import Canvas, save_png, save_webp
from widgets import label_button, round_icon_button

# (name, colour, motif); the motif is drawn on the icon.
GAMES = [
    ("Sudoku Grove", TEAL, "grid"),
    ("Chess Lantern", NAVY3, "ring"),
    ("Mahjong Tide", GREEN, "tiles"),
    ("Solitaire Bay", RED, "card"),
    ("Dots Harbour", GOLD, "dots"),
    ("Block Orchard", CORAL, "tiles"),
    ("Word Meadow", TEAL, "card"),
    ("Go Summit", INK, "ring"),
    ("Pipes Valley", GREEN, "grid"),
    ("Bubble Cove", CORAL, "dots"),
    ("Janggi Gate", RED, "ring"),
    ("Hex Garden", GOLD, "grid"),
    ("Nonogram Pier", NAVY3, "tiles"),
    ("Checkers Field", TEAL, "dots"),
    ("Baduk Street", INK, "card"),
]


def _icon(index, name, colour, motif):
    cv = Canvas(120, 120)
    cv.rrect(4, 4, 112, 112, 24, fill=colour)
    cx, cy = 60, 66
    if motif == "grid":
        for i in range(4):
            cv.line(30 + i * 20, 36, 30 + i * 20, 96, WHITE, 3)
            cv.line(30, 36 + i * 20, 90, 36 + i * 20, WHITE, 3)
    elif motif == "ring":
        cv.circle(cx, cy, 26, stroke=WHITE, lw=8)
    elif motif == "tiles":
        for dx, dy in ((-16, -14), (16, -14), (0, 14)):
            cv.rrect(cx + dx - 14, cy + dy - 12, 28, 24, 5, fill=CREAM)
    elif motif == "card":
        cv.rrect(cx - 22, cy - 30, 44, 60, 8, fill=CREAM)
        cv.circle(cx, cy, 9, fill=colour)
    else:
        for dx in (-22, 0, 22):
            cv.circle(cx + dx, cy, 8, fill=WHITE)
    cv.text("%02d" % (index + 1), 60, 20, 16, WHITE, "en")
    return cv


def _background():
    cv = Canvas(480, 800)
    cv.vgradient_rrect(0, 0, 480, 800, 0, NAVY2, NAVY)
    cv.text("More games", 240, 70, 40, WHITE, "en")
    cv.text("from the makers of Gridora", 240, 112, 20, GREY, "en", bold=False)
    return cv


def _icon_back():
    cv = Canvas(130, 130)
    cv.rrect(0, 0, 130, 130, 28, fill=(1, 1, 1, 0.16))
    return cv


PICTURES = {
    "bg_col.png": _background,
    "iconback.png": _icon_back,
    "more.png": lambda: label_button(180, 64, "More", "en", NAVY3),
    "start.png": lambda: label_button(180, 64, "Start", "en", TEAL),
    "close.png": lambda: round_icon_button(56, "close", NAVY3, scale=0.6),
}


def _list():
    games = []
    for i, (name, _, _) in enumerate(GAMES):
        games.append({"NAME": name, "IMG_URL": "icon_%02d.png" % (i + 1),
                      "AOS_PACKAGE": "com.zentor.sample%02d" % (i + 1),
                      "iOS_APPID": "id90000%02d" % (i + 1)})
    # This game itself is never offered, and one game is offered in Japan only.
    games[1]["AOS_PACKAGE"] = "com.zentor.grd_gg"
    games[4]["AOS_ALLOW_CONTRY_CODE"] = "jp"
    return {
        "RATE": 30,
        "BG_IMG_URL_COL": "bg_col.png",
        "MORE_IMG_URL": "more.png",
        "START_IMG_URL": "start.png",
        "X_IMG_URL": "close.png",
        "ICONBACK_IMG_URL": "iconback.png",
        "DENY_APPID": [],
        "GAMES": games,
    }


def write(out):
    os.makedirs(out, exist_ok=True)
    pictures = dict((name, draw().image()) for name, draw in PICTURES.items())
    for i, (name, colour, motif) in enumerate(GAMES):
        pictures["icon_%02d.png" % (i + 1)] = _icon(i, name, colour, motif).image()
    for name, img in sorted(pictures.items()):
        save_png(img, os.path.join(out, name))
        save_webp(img, os.path.join(out, name[:-len(".png")] + ".webp"))
    with open(os.path.join(out, "list.json"), "w", encoding="utf-8") as f:
        json.dump(_list(), f, indent=2, ensure_ascii=False)
        f.write("\n")
