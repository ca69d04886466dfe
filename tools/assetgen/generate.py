#!/usr/bin/python3
"""Builds the whole of assets/ from nothing but this generator and its Debian inputs.

    /usr/bin/python3 tools/assetgen/generate.py [--out assets] [--sheets docs/contact-sheets]
        [--only pictures,flags,fonts,texts,sounds,effects,samples]

Every run rebuilds the output folder from scratch and gives byte-identical files. See README.md
beside this file for the packages it needs and the formats it writes.
"""

import argparse
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import contact  # noqa: E402
import effects  # noqa: E402
import flags  # noqa: E402
import fonts  # noqa: E402
import mockups  # noqa: E402
import sample_more  # noqa: E402
import sounds  # noqa: E402
import texts  # noqa: E402
from gfx import save_png, save_webp  # noqa: E402
from art import all_pictures  # noqa: E402
from strings import TABLES  # noqa: E402
from words import LANGS  # noqa: E402

ROOT = os.path.abspath(os.path.join(HERE, "..", ".."))
ART = "gfx/game"
STAGES = ("pictures", "flags", "fonts", "texts", "sounds", "effects", "samples")
# The development content server's folder (apps/door-server --content), outside assets/.
SAMPLES = os.path.join(ROOT, "apps", "door-server", "sample", "content")


def write_pictures(out, sheets):
    for pic in all_pictures():
        folders = LANGS if pic.worded else ("small",)
        for folder in folders:
            img = pic.draw(folder if pic.worded else None).image()
            path = os.path.join(out, ART, folder, pic.path)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            (save_webp if pic.fmt == "webp" else save_png)(img, path)
            top = pic.path.split("/")[0]
            sheets.add("%s-%s" % (folder, top), "%s/%s" % (folder, pic.path), img)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(ROOT, "assets"))
    parser.add_argument("--sheets", default=os.path.join(ROOT, "docs", "contact-sheets"))
    parser.add_argument("--only", default=",".join(STAGES))
    args = parser.parse_args()
    only = set(args.only.split(","))

    if only == set(STAGES) and os.path.isdir(args.out):
        shutil.rmtree(args.out)
    os.makedirs(args.out, exist_ok=True)
    sheets = contact.Sheets()
    if "pictures" in only:
        write_pictures(args.out, sheets)
    if "flags" in only:
        flags.write(args.out, sheets)
    if "fonts" in only:
        fonts.write(args.out, sheets)
    if "texts" in only:
        texts.write(args.out)
    if "sounds" in only:
        sounds.write(args.out)
    if "effects" in only:
        effects.write(args.out)
    if "samples" in only:
        sample_more.write(os.path.join(SAMPLES, "more"))
    if args.sheets:
        sheets.write(args.sheets)
        if only == set(STAGES):
            mockups.write(args.out, args.sheets, {lang: TABLES[code] for lang, code in
                                                  (("en", "e"), ("kor", "k"), ("ja", "j"))})


if __name__ == "__main__":
    main()
