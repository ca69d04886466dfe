"""Flags country/<code>.png for every ISO 3166-1 alpha-2 code, plus com for the computer.

The drawings come from the npm package flag-icons (MIT licence), fetched with npm into a cache
outside the repository and rendered by rsvg-convert; the code list is Debian's iso-codes. Only
the rendered pictures and the package's licence are kept.
"""

import io
import json
import os
import shutil
import subprocess
import tarfile

from PIL import Image

from gfx import GOLD, GREY, INK, NAVY3, Canvas, save_png

PACKAGE = "flag-icons"
VERSION = "7.5.0"
ISO_3166 = "/usr/share/iso-codes/json/iso_3166-1.json"
WIDTH, HEIGHT = 48, 36  # the 4:3 drawings at the size of the player panels
CACHE = os.path.join(os.environ.get("XDG_CACHE_HOME", os.path.expanduser("~/.cache")),
                     "gridora-assetgen")


def iso_codes():
    with open(ISO_3166, encoding="utf-8") as f:
        return sorted(entry["alpha_2"].lower() for entry in json.load(f)["3166-1"])


def package_dir():
    """The unpacked package, fetched once with npm into the cache."""
    root = os.path.join(CACHE, "%s-%s" % (PACKAGE, VERSION))
    if os.path.isdir(os.path.join(root, "package", "flags")):
        return os.path.join(root, "package")
    os.makedirs(root, exist_ok=True)
    tgz = subprocess.run(["npm", "pack", "--silent", "%s@%s" % (PACKAGE, VERSION)], cwd=root,
                         check=True, capture_output=True, text=True).stdout.strip().splitlines()[-1]
    with tarfile.open(os.path.join(root, tgz)) as tar:
        # Only plain files under package/: the archive cannot write outside the cache.
        members = [m for m in tar.getmembers()
                   if m.isfile() and m.name.startswith("package/") and ".." not in m.name.split("/")]
        tar.extractall(root, members=members)
    return os.path.join(root, "package")


def rounded(img, radius=4):
    """Soft corners and a faint edge, so that white and pale flags still read on any panel."""
    mask = Canvas(img.width, img.height)
    mask.rrect(0, 0, img.width, img.height, radius, fill=(1, 1, 1, 1))
    img.putalpha(mask.image().getchannel("A"))
    edge = Canvas(img.width, img.height)
    edge.rrect(0, 0, img.width, img.height, radius, stroke=(0, 0, 0, 0.22), lw=1)
    img.alpha_composite(edge.image())
    return img


def render(svg_path):
    png = subprocess.run(["rsvg-convert", "-w", str(WIDTH), "-h", str(HEIGHT), svg_path],
                         check=True, capture_output=True).stdout
    return rounded(Image.open(io.BytesIO(png)).convert("RGBA"))


def computer_flag(w, h):
    """The computer's flag: a chip on the navy surface."""
    cv = Canvas(w, h)
    cv.rrect(0, 0, w, h, 0, fill=NAVY3)
    s = h * 0.55
    cx, cy = w / 2, h / 2
    for i in range(3):
        off = (i - 1) * s / 3
        cv.line(cx + off, cy - s * 0.8, cx + off, cy + s * 0.8, GREY, max(1.5, h / 24), cap=0)
        cv.line(cx - s * 0.8, cy + off, cx + s * 0.8, cy + off, GREY, max(1.5, h / 24), cap=0)
    cv.rrect(cx - s / 2, cy - s / 2, s, s, s * 0.15, fill=GOLD)
    cv.text("AI", cx, cy, s * 0.5, INK, "en")
    return cv


def write(out, sheets):
    pkg = package_dir()
    folder = os.path.join(out, "country")
    os.makedirs(folder, exist_ok=True)
    for code in iso_codes():
        img = render(os.path.join(pkg, "flags", "4x3", code + ".svg"))
        save_png(img, os.path.join(folder, code + ".png"))
        sheets.add("country", "country/%s.png" % code, img)
    img = rounded(computer_flag(WIDTH, HEIGHT).image())
    save_png(img, os.path.join(folder, "com.png"))
    sheets.add("country", "country/com.png", img)
    shutil.copyfile(os.path.join(pkg, "LICENSE"), os.path.join(folder, "LICENSE-flag-icons.txt"))
