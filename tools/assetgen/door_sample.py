#!/usr/bin/python3
"""Draws the development game-data server's sample notice pictures (418 x 569, the notice's
picture rectangle) into apps/door-server/sample/content/.

    /usr/bin/python3 tools/assetgen/door_sample.py [--out apps/door-server/sample/content]

Server content, not a game asset: the game downloads it. Two runs give byte-identical files.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from gfx import CORAL, CREAM, GOLD, INK, NAVY, TEAL, WHITE, Canvas, save_png  # noqa: E402

ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
W, H = 418, 569

NOTICES = {
    "en": ("Weekend event", "Win two online games\nand get a bonus win!", "Thank you for playing"),
    "kor": ("주말 이벤트", "온라인 대전 2승을 하면\n보너스 1승을 드려요!", "플레이해 주셔서 감사합니다"),
    "ja": ("週末イベント", "オンライン対戦で2勝すると\nボーナス1勝をプレゼント！", "遊んでくれてありがとう"),
}
FILES = {"en": "notice_en.png", "kor": "notice_ko.png", "ja": "notice_ja.png"}


def draw(lang):
    title, body, foot = NOTICES[lang]
    cv = Canvas(W, H)
    cv.vgradient_rrect(0, 0, W, H, 0, NAVY, INK)
    cv.rrect(24, 24, W - 48, 120, 18, fill=CORAL)
    cv.text(title, W / 2, 84, 40, WHITE, lang, max_w=W - 80)
    for i, colour in enumerate((TEAL, GOLD, CORAL, TEAL, GOLD)):
        cv.circle(69 + i * 70, 230, 26, fill=colour)
    cv.rrect(24, 300, W - 48, 170, 18, fill=CREAM)
    cv.text(body, W / 2, 385, 26, INK, lang, max_w=W - 80)
    cv.text(foot, W / 2, 520, 20, CREAM, lang, max_w=W - 60, bold=False)
    return cv.image()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(ROOT, "apps", "door-server", "sample",
                                                      "content"))
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for lang, name in FILES.items():
        save_png(draw(lang), os.path.join(args.out, name))


if __name__ == "__main__":
    main()
