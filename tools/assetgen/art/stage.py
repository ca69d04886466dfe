"""The stage selection: background, level panels, lock, marker, mark choice and start."""

from gfx import CORAL, GOLD, INK, NAVY2, NAVY3, TEAL, WHITE, Canvas
from widgets import draw_icon, label_button, night_background, o_mark, panel, raised, x_mark
from words import word
from art.registry import picture, same


@picture("stage/bg.png")
def stage_bg(_):
    cv = night_background(480, 800, seed_marks=False)
    cv.rrect(0, 0, 480, 100, 0, fill=(0, 0, 0, 0.18))  # header band behind back button and points
    cv.line(0, 100, 480, 100, (1, 1, 1, 0.08), 2, cap=0)
    panel(cv, 24, 150, 432, 356, 26, colour=(1, 1, 1, 0.04), border=(1, 1, 1, 0.08))
    panel(cv, 24, 540, 432, 160, 26, colour=(1, 1, 1, 0.04), border=(1, 1, 1, 0.08))
    return cv


# ================================================================================================
# stage selection
# ================================================================================================

@picture("stage/lv_panel.png")
def lv_panel(_):
    cv = Canvas(126, 100)
    top, face = raised(cv, 0, 0, 126, 100, 20, NAVY3)
    cv.rrect(10, 8, 106, 18, 9, fill=(1, 1, 1, 0.07))
    for i in range(3):
        cv.circle(48 + i * 15, 80, 3.5, fill=GOLD)
    return cv


@picture("stage/lv_select.png")
def lv_select(_):
    cv = Canvas(134, 108)
    cv.rrect(1, 1, 132, 106, 24, stroke=(1.0, 0.77, 0.24, 0.35), lw=8)
    cv.rrect(3, 3, 128, 102, 22, stroke=GOLD, lw=4)
    return cv


@picture("stage/lock.png")
def lock(_):
    cv = Canvas(40, 44)
    cv.circle(20, 24, 19, fill=INK)
    draw_icon(cv, "lock", 20, 25, 26, GOLD)
    return cv


def _choice(kind, chosen):
    cv = Canvas(170, 80)
    colour = (CORAL if kind == "x" else TEAL) if chosen else NAVY2
    top, face = raised(cv, 0, 0, 170, 80, 22, colour)
    cy = top + face / 2
    mark = WHITE if chosen else (CORAL if kind == "x" else TEAL)
    if kind == "x":
        x_mark(cv, 85, cy, 18, mark, 11, 2.0)
    else:
        o_mark(cv, 85, cy, 20, mark, 10)
    if chosen:
        cv.rrect(0, 0, 170, 75, 22, stroke=GOLD, lw=4)
        cv.circle(150, 18, 11, fill=GOLD)
        draw_icon(cv, "check", 150, 18, 14, INK)
    return cv


same("stage/x_1.png", lambda _: _choice("x", True))
same("stage/x_2.png", lambda _: _choice("x", False))
same("stage/o_1.png", lambda _: _choice("o", True))
same("stage/o_2.png", lambda _: _choice("o", False))
same("stage/start_btn.png", lambda lang: label_button(240, 80, word("start_btn", lang), lang, CORAL,
                                                      icon="play", size=30), True)
same("stage/start_btn_down.png", lambda lang: label_button(
    240, 80, word("start_btn", lang), lang, CORAL, icon="play", size=30, pressed=True), True)
