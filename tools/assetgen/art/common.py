"""Pictures shared by every scene: popup panel and buttons, back button, the maker's logo."""

from gfx import CORAL, CREAM, NAVY, NAVY3, PAPER, SLATE, TEAL, WHITE, Canvas, shade
from widgets import draw_icon, label_button, o_mark, round_icon_button, x_mark
from words import word
from art.registry import picture, same


# ================================================================================================
# common
# ================================================================================================

@picture("common/popup.png")
def popup(_):
    # Nine-slice source: 21-unit corners around a 6 x 6 centre. A navy rim sets the card off the
    # dimmed screen, a coral band across the top edge (inside the top corners' 21 rows, so it is
    # stretched only sideways) marks it as the game's own.
    cv = Canvas(48, 48)
    cv.rrect(0, 0, 48, 48, 18, fill=NAVY)
    cv.rrect(2, 2, 44, 44, 16, fill=shade(PAPER, 0.82))
    cv.rrect(2, 2, 44, 41, 16, fill=CREAM)
    cv.c.save()
    cv.rrect_path(2, 2, 44, 41, 16)
    cv.c.clip()
    cv.rrect(0, 0, 48, 8, 0, fill=CORAL)
    cv.c.restore()
    return cv


def _close_button(_, d=52, colour=CORAL, pressed=False):
    return round_icon_button(d, "close", colour, pressed=pressed, scale=0.6)


same("common/popup_close.png", _close_button)
same("common/popup_close_down.png", _close_button, pressed=True)


@picture("common/cross_close.png")
def cross_close(_):
    cv = Canvas(56, 56)
    cv.circle(28, 28, 24, fill=(0, 0, 0, 0.55))
    cv.circle(28, 28, 24, stroke=WHITE, lw=3)
    draw_icon(cv, "close", 28, 28, 26, WHITE)
    return cv


same("common/back_btn.png", lambda _, pressed=False: round_icon_button(72, "back", NAVY3, pressed))
same("common/back_btn_down.png", lambda _, pressed=True: round_icon_button(72, "back", NAVY3, pressed))


def _popup_button(lang, key, colour):
    # 116 wide: three of them stand apart on the 450-wide quit popup (at 67.5, 225 and 382.5).
    return label_button(116, 56, word(key, lang), lang, colour, size=24)


same("common/button_yes.png", _popup_button, True, key="yes", colour=TEAL)
same("common/button_no.png", _popup_button, True, key="no", colour=SLATE)
same("common/button_done.png", _popup_button, True, key="done", colour=CORAL)


@picture("logo/logo_m.png")
def logo(_):
    # Shown centred on white.
    cv = Canvas(320, 220)
    cv.rrect(110, 10, 100, 100, 26, fill=NAVY)
    x_mark(cv, 138, 38, 12, CORAL, 8, 2.0)
    o_mark(cv, 182, 38, 13, TEAL, 7)
    o_mark(cv, 138, 82, 13, TEAL, 7)
    x_mark(cv, 182, 82, 12, CORAL, 8, 2.0)
    cv.text("zentor", 160, 152, 48, NAVY, "en")
    cv.text("G A M E S", 160, 195, 18, SLATE, "en")
    return cv
