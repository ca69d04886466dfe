"""The picture registry: each entry draws one picture for one art folder."""

from gfx import rgb

PURPLE = rgb("#7A5CFA")


class Picture:
    def __init__(self, path, worded, draw, fmt="png"):
        self.path, self.worded, self.draw, self.fmt = path, worded, draw, fmt


PICTURES = []


def picture(path, worded=False):
    """Registers draw(lang) for path; pictures with words are drawn for every language folder."""
    fmt = "webp" if path.endswith(".webp") else "png"

    def register(draw):
        PICTURES.append(Picture(path, worded, draw, fmt))
        return draw

    return register


def same(path, fn, worded=False, **kw):
    """Registers a picture drawn by fn(lang, **kw)."""
    picture(path, worded)(lambda lang: fn(lang, **kw))
