"""String tables raw/string_*.xml and the Korean terms raw/agree_k.xml, as XML property lists
(a top-level dictionary of key to string)."""

import os
import plistlib

from PIL import ImageFont

import agree_k
from strings import KEYS, TABLES

POPUP_LABEL_WIDTH = 358  # the popup message label: 400 - 42 units, system font size 20
POPUP_FONT_SIZE = 20
POPUP_MAX_LINES = 4  # the room above the buttons of a 400 x 280 popup
NOTO = "/usr/share/fonts/truetype/noto/"
CJK = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
FONT_BY_TABLE = {"k": (CJK, 1), "j": (CJK, 0), "zh_cn": (CJK, 2), "zh": (CJK, 3),
                 "th": (NOTO + "NotoSansThai-Regular.ttf", 0),
                 "hi": (NOTO + "NotoSansDevanagari-Regular.ttf", 0)}
DEFAULT_FONT = (NOTO + "NotoSans-Regular.ttf", 0)


def write_plist(path, pairs):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        plistlib.dump(dict(pairs), f, fmt=plistlib.FMT_XML, sort_keys=False)


def check_fits(code, table):
    """Every popup text fits the message label: few enough lines, none too wide."""
    path, index = FONT_BY_TABLE.get(code, DEFAULT_FONT)
    font = ImageFont.truetype(path, POPUP_FONT_SIZE, index=index)
    problems = []
    for key, text in table.items():
        if text.count("|") >= POPUP_MAX_LINES:
            problems.append("string_%s.xml %s: more than %d lines" % (code, key, POPUP_MAX_LINES))
        for line in text.split("|"):
            width = font.getlength(line)
            if width > POPUP_LABEL_WIDTH:
                problems.append("string_%s.xml %s: '%s' is %d wide" % (code, key, line, width))
    return problems


def write(out):
    problems = []
    for code, table in TABLES.items():
        missing = [k for k in KEYS if not table.get(k)]
        if missing:
            raise SystemExit("string_%s.xml misses %s" % (code, ", ".join(missing)))
        problems += check_fits(code, table)
        write_plist(os.path.join(out, "raw", "string_%s.xml" % code), [(k, table[k]) for k in KEYS])
    if problems:
        raise SystemExit("texts too wide for their popup:\n" + "\n".join(problems))
    write_plist(os.path.join(out, "raw", "agree_k.xml"), agree_k.entries())
