"""Both play scenes: panels, boards, stones and their placing frames, markers, clocks, effects
and result screens."""

import math

from gfx import (BOARD_LINE, CORAL, CREAM, GOLD, GREEN, GREY, INK, NAVY, NAVY2, NAVY3, PAPER, RED,
                 SHADOW, SLATE, TEAL, TYPE_BUTTON, WHITE, Canvas, shade)
from widgets import (draw_icon, label_button, o_mark, o_stone, panel, round_icon_button,
                     x_mark, x_stone)
from words import word
from art.registry import picture, same


# ================================================================================================
# play scenes
# ================================================================================================

@picture("game/bot_panel.png")
def bot_panel(_):
    cv = Canvas(480, 124)
    cv.rrect(0, 0, 480, 124, 0, fill=NAVY2)
    cv.line(0, 1.5, 480, 1.5, (1, 1, 1, 0.1), 3, cap=0)
    return cv


@picture("game/top_panel.png")
def top_panel(_):
    cv = Canvas(480, 198)
    cv.rrect(0, -30, 480, 228, 28, fill=SHADOW)
    cv.rrect(0, -30, 480, 226, 28, fill=NAVY2)
    cv.line(240, 24, 240, 150, (1, 1, 1, 0.08), 2)
    return cv


# 15 x 15 board: grid lines through the cell centres x = 17 + 32c, y = 16 + 32r (from the bottom).
@picture("game/grid.png")
def grid15(_):
    cv = Canvas(480, 480)
    cv.rrect(0, 0, 480, 480, 12, fill=PAPER)
    xs = [17 + 32 * c for c in range(15)]
    ys = [480 - (16 + 32 * r) for r in range(15)]
    for i in range(15):
        edge = i in (0, 14)
        cv.line(xs[i], ys[14], xs[i], ys[0], BOARD_LINE, 2.4 if edge else 1.3, cap=0)
        cv.line(xs[0], ys[i], xs[14], ys[i], BOARD_LINE, 2.4 if edge else 1.3, cap=0)
    for c, r in [(3, 3), (3, 11), (7, 7), (11, 3), (11, 11)]:
        cv.circle(xs[c], ys[r], 4, fill=BOARD_LINE)
    return cv


# 3 x 3 board: cells of 155 from (9, 9); each cell is a raised tile.
@picture("game/grid_2.png")
def grid3(_):
    cv = Canvas(480, 480)
    cv.rrect(0, 0, 480, 480, 24, fill=shade(NAVY3, 0.85))
    for r in range(3):
        for c in range(3):
            x = 9 + 155 * c
            y = 480 - (9 + 155 * (r + 1))
            cv.rrect(x + 5, y + 7, 145, 145, 20, fill=shade(PAPER, 0.78))
            cv.rrect(x + 5, y + 5, 145, 141, 20, fill=CREAM)
    return cv


@picture("game/three_cursor.png")
def three_cursor(_):
    cv = Canvas(150, 150)
    cv.rrect(3, 3, 144, 144, 22, fill=(1.0, 0.77, 0.24, 0.22))
    cv.rrect(3, 3, 144, 144, 22, stroke=GOLD, lw=6)
    return cv


BIG_X_PROGRESS = (0.7, 1.5, 2.0)
BIG_O_PROGRESS = (0.4, 0.75, 1.0)
for _i, _p in enumerate(BIG_X_PROGRESS):
    same("game/big_x_%03d.png" % _i,
         lambda _, p=_p: _big_mark(lambda cv: x_mark(cv, 70, 70, 42, CORAL, 24, p)))
for _i, _p in enumerate(BIG_O_PROGRESS):
    same("game/big_o_%03d.png" % _i,
         lambda _, p=_p: _big_mark(lambda cv: o_mark(cv, 70, 70, 44, TEAL, 22, p)))


def _big_mark(draw):
    cv = Canvas(140, 140)
    draw(cv)
    return cv


# Five-in-a-row stones grow in with a small overshoot; the last frame is the stone itself.
STONE_SCALES = (0.55, 1.1, 0.96)


def _stone(kind, scale):
    cv = Canvas(32, 32)
    (x_stone if kind == "x" else o_stone)(cv, 16, 15.5, 13.6 * scale)
    return cv


for _kind in ("x", "o"):
    same("game/%s.png" % _kind, lambda _, k=_kind: _stone(k, 1.0))
    for _i, _s in enumerate(STONE_SCALES):
        same("game/%s_%03d.png" % (_kind, _i), lambda _, k=_kind, s=_s: _stone(k, s))


def _last_move(colour):
    cv = Canvas(32, 32)
    cv.circle(16, 15.5, 15.5, stroke=INK, lw=5)
    cv.circle(16, 15.5, 14.8, stroke=colour, lw=3)
    return cv


same("game/x_line.png", lambda _: _last_move(GOLD))
same("game/o_line.png", lambda _: _last_move(CORAL))


SELECT_INSETS = (4, 3, 4, 5)


def _select(inset):
    cv = Canvas(32, 32)
    a, b, arm = inset, 32 - inset, 7
    for (x, y, dx, dy) in [(a, a, 1, 1), (b, a, -1, 1), (a, b, 1, -1), (b, b, -1, -1)]:
        cv.line(x, y, x + dx * arm, y, INK, 6)
        cv.line(x, y, x, y + dy * arm, INK, 6)
        cv.line(x, y, x + dx * arm, y, GOLD, 3.5)
        cv.line(x, y, x, y + dy * arm, GOLD, 3.5)
    return cv


for _i, _inset in enumerate(SELECT_INSETS):
    same("game/select%03d.png" % _i, lambda _, n=_inset: _select(n))


@picture("game/not.png")
def not_marker(_):
    cv = Canvas(30, 30)
    cv.circle(15, 15, 12, fill=(1, 1, 1, 0.55))
    cv.circle(15, 15, 12, stroke=RED, lw=3.5)
    cv.line(7, 23, 23, 7, RED, 3.5)
    return cv


@picture("game/bar_1.png")
def cross_v(_):
    cv = Canvas(32, 480)
    cv.rrect(0, 0, 32, 480, 0, fill=(1.0, 0.77, 0.24, 0.14))
    cv.line(16, 0, 16, 480, (1.0, 0.6, 0.1, 0.55), 2, cap=0)
    return cv


@picture("game/bar_2.png")
def cross_h(_):
    cv = Canvas(480, 32)
    cv.rrect(0, 0, 480, 32, 0, fill=(1.0, 0.77, 0.24, 0.14))
    cv.line(0, 16, 480, 16, (1.0, 0.6, 0.1, 0.55), 2, cap=0)
    return cv


def _ok(lang, state):
    colour = {"normal": CORAL, "down": CORAL, "inactive": SLATE}[state]
    text_colour = (1, 1, 1, 0.45) if state == "inactive" else WHITE
    return label_button(200, 80, word("place", lang), lang, colour, text_colour=text_colour,
                        pressed=state == "down", size=30, radius=26)


same("game/ok_btn.png", _ok, True, state="normal")
same("game/ok_btn_down.png", _ok, True, state="down")
same("game/ok_btn_inactive.png", _ok, True, state="inactive")


def _arrow(pointing_right):
    cv = Canvas(40, 40)
    d = 1 if pointing_right else -1
    cx = 20
    pts = [(cx - d * 12, 6), (cx + d * 14, 20), (cx - d * 12, 34)]
    cv.polygon(pts, fill=GOLD, stroke=shade(GOLD, 0.6), lw=2)
    return cv


same("game/ani_okbtn_1.png", lambda _: _arrow(True))  # left of the button, pointing at it
same("game/ani_okbtn_2.png", lambda _: _arrow(False))
same("game/pause_btn.png", lambda _: round_icon_button(64, "pause", NAVY3))


def _mark_icon(kind):
    cv = Canvas(44, 44)
    if kind == "x":
        cv.rrect(1, 1, 42, 42, 12, fill=INK)
        cv.rrect(1, 1, 42, 42, 12, stroke=CORAL, lw=2)
        x_mark(cv, 22, 22, 10, CORAL, 6, 2.0)
    else:
        cv.rrect(1, 1, 42, 42, 12, fill=CREAM)
        cv.rrect(1, 1, 42, 42, 12, stroke=TEAL, lw=2)
        o_mark(cv, 22, 22, 11, TEAL, 5.5)
    return cv


same("game/first_X.png", lambda _: _mark_icon("x"))
same("game/later_O.png", lambda _: _mark_icon("o"))


def _clock(angle, alarm):
    cv = Canvas(36, 36)
    face = RED if alarm else WHITE
    hand = WHITE if alarm else NAVY
    cv.circle(18, 19, 15, fill=face)
    cv.rrect(14, 1, 8, 5, 2, fill=face)
    cv.line(18, 19, 18 + 9 * math.sin(angle), 19 - 9 * math.cos(angle), hand, 3)
    cv.circle(18, 19, 2.5, fill=hand)
    return cv


same("game/time.png", lambda _: _clock(0.9, False))
for _i in range(4):
    same("game/time%03d.png" % _i, lambda _, a=_i * math.pi / 2: _clock(a, True))


@picture("game/time_gauge.png")
def time_gauge(_):
    # 146 wide: the scene crops it to 146 x the share of time left.
    cv = Canvas(146, 14)
    cv.rrect(0, 0, 146, 14, 7, fill=TEAL)
    cv.rrect(2, 2, 142, 4, 2, fill=(1, 1, 1, 0.3))
    return cv


@picture("game/warning.png", True)
def warning(lang):
    return label_button(260, 56, word("hurry", lang), lang, RED, icon="clock", size=24)


def _banner(lang, key, colour, text_colour, w=320, h=90, size=44):
    cv = Canvas(w, h)
    cv.rrect(4, 8, w - 8, h - 12, 22, fill=SHADOW)
    cv.rrect(4, 4, w - 8, h - 12, 22, fill=colour)
    cv.text(word(key, lang), w / 2, h / 2 - 2, size, text_colour, lang, max_w=w - 40,
            shadow=(0, 0, 0, 0.2))
    return cv


def _caption(lang, key, colour, w=300, h=100, size=60):
    """Big outlined words that fly across the board."""
    cv = Canvas(w, h)
    s = cv.fitted_size(word(key, lang), lang, size, w - 20)
    cv.set_font(lang, s)
    txt = word(key, lang)
    ext = cv.c.text_extents(txt)
    fe = cv.c.font_extents()
    x = w / 2 - ext.x_advance / 2
    y = h / 2 + (fe[0] - fe[1]) / 2 * 0.78
    cv.c.move_to(x, y + 4)
    cv.c.text_path(txt)
    cv.c.set_source_rgba(0, 0, 0, 0.35)
    cv.c.fill()
    cv.c.move_to(x, y)
    cv.c.text_path(txt)
    cv.c.set_source_rgba(*INK)
    cv.c.set_line_width(8)
    cv.c.stroke_preserve()
    cv.c.set_source_rgba(*colour)
    cv.c.fill()
    return cv


same("game/timeover.png", _banner, True, key="time_over", colour=RED, text_colour=WHITE)
same("game/round.png", _caption, True, key="round", colour=GOLD, w=260, h=90, size=56)
same("game/game.png", _caption, True, key="game", colour=GOLD, w=260, h=90, size=56)
same("game/start.png", _caption, True, key="start", colour=CORAL, w=300, h=100, size=64)
same("game/win.png", _caption, True, key="win", colour=GOLD, w=320, h=110, size=80)
same("game/lose.png", _caption, True, key="lose", colour=GREY, w=320, h=110, size=76)
same("game/draw.png", _caption, True, key="draw", colour=TEAL, w=320, h=110, size=76)
same("game/result.png", _caption, True, key="result", colour=CORAL, w=360, h=100, size=60)


@picture("game/ani_time.png", True)
def ani_time(lang):
    return label_button(300, 60, word("less_time", lang), lang, GOLD, text_colour=INK, icon="clock",
                        size=24)


same("game/player_1.png", _banner, True, key="player_1", colour=CORAL, text_colour=WHITE, w=300,
     h=70, size=32)
same("game/player_2.png", _banner, True, key="player_2", colour=TEAL, text_colour=WHITE, w=300,
     h=70, size=32)
same("game/text_you.png", _banner, True, key="you", colour=GOLD, text_colour=INK, w=300, h=70,
     size=34)


@picture("game/result_panel_2.png", True)
def result_panel_2(lang):
    # Final points on the left (label centred at x 110), best run on the right (x 300).
    cv = Canvas(400, 130)
    panel(cv, 0, 0, 400, 126, 24)
    cv.line(205, 22, 205, 104, (1, 1, 1, 0.12), 2)
    cv.text(word("score", lang), 105, 30, 18, GREY, lang, max_w=170)
    cv.text(word("best", lang), 300, 30, 18, GOLD, lang, max_w=170)
    return cv


@picture("game/result_panel.png", True)
def result_panel(lang):
    # The total-points label stands at (300, 45); the caption fills the left side.
    cv = Canvas(400, 90)
    panel(cv, 0, 0, 400, 86, 22)
    draw_icon(cv, "trophy", 40, 43, 30, GOLD)
    cv.text(word("points", lang), 120, 43, 22, GREY, lang, max_w=130)
    cv.rrect(210, 18, 176, 50, 14, fill=(0, 0, 0, 0.2))
    return cv


@picture("game/new.png", True)
def new_badge(lang):
    cv = Canvas(96, 40)
    cv.rrect(0, 2, 96, 38, 19, fill=SHADOW)
    cv.rrect(0, 0, 96, 36, 18, fill=RED)
    cv.text(word("new", lang), 48, 18, 20, WHITE, lang, max_w=80)
    return cv


@picture("game/bestscore_panel.png", True)
def bestscore_panel(lang):
    cv = Canvas(170, 44)
    cv.rrect(0, 0, 170, 44, 22, fill=(0, 0, 0, 0.28))
    cv.rrect(4, 4, 62, 36, 18, fill=GOLD)
    cv.text(word("best", lang), 35, 22, 15, INK, lang, max_w=54)
    return cv


@picture("game/score_panel.png")
def score_panel(_):
    cv = Canvas(200, 56)
    cv.rrect(0, 0, 200, 56, 18, fill=(0, 0, 0, 0.25))
    cv.rrect(0, 0, 200, 56, 18, stroke=(1, 1, 1, 0.1), lw=2)
    return cv


def _chip(lang, key, colour, text_colour=WHITE, w=64, h=28):
    cv = Canvas(w, h)
    cv.rrect(0, 0, w, h, h / 2, fill=colour)
    cv.text(word(key, lang), w / 2, h / 2, 16, text_colour, lang, max_w=w - 10)
    return cv


same("game/ui_win.png", _chip, True, key="ui_win", colour=GREEN)
same("game/ui_lose.png", _chip, True, key="ui_lose", colour=RED)
same("game/ui_text_1p.png", _chip, True, key="player_1", colour=GOLD, text_colour=INK, w=130, h=36)
same("game/ui_text_2p.png", _chip, True, key="player_2", colour=CREAM, text_colour=INK, w=130,
     h=36)


@picture("game/share.png", True)
def share(lang):
    return label_button(160, 60, word("share", lang), lang, TEAL, icon="share", size=22)


def _bar(lang, key, icon, colour):
    return label_button(300, 64, word(key, lang), lang, colour, icon=icon, size=TYPE_BUTTON,
                        radius=20)


same("game/bar_continue.png", _bar, True, key="continue", icon="play", colour=TEAL)
same("game/bar_menu.png", _bar, True, key="menu", icon="menu", colour=NAVY3)
same("game/bar_retry.png", _bar, True, key="retry", icon="retry", colour=CORAL)
same("game/bar_sound_on.png", _bar, True, key="sound_on", icon="sound_on", colour=SLATE)
same("game/bar_sound_off.png", _bar, True, key="sound_off", icon="sound_off", colour=SLATE)


def _ping(level):
    cv = Canvas(44, 32)
    colour = [RED, RED, GOLD, GREEN, GREEN][level]
    for i in range(4):
        h = 8 + i * 6
        x = 4 + i * 10
        on = i < level
        cv.rrect(x, 30 - h, 7, h, 2, fill=colour if on else (1, 1, 1, 0.22))
    if level == 0:
        cv.cross(36, 8, 5, RED, 3)
    return cv


for _i in range(5):
    same("game/ping%d.png" % _i, lambda _, n=_i: _ping(n))


def _plus(text):
    cv = Canvas(96, 56)
    cv.set_font("en", 44)
    ext = cv.c.text_extents(text)
    x = 48 - ext.x_advance / 2
    y = 44
    cv.c.move_to(x, y)
    cv.c.text_path(text)
    cv.c.set_source_rgba(*INK)
    cv.c.set_line_width(7)
    cv.c.stroke_preserve()
    cv.c.set_source_rgba(*GOLD)
    cv.c.fill()
    return cv


same("game/plus1.png", lambda _: _plus("+1"))
same("game/plus5.png", lambda _: _plus("+5"))


@picture("game/stone_spark.png")
def stone_spark(_):
    # Particle texture of the completed line, white so that the effect's colours tint it.
    cv = Canvas(32, 32)
    for r, a in [(15, 0.12), (11, 0.3), (7, 0.7), (4, 1.0)]:
        cv.circle(16, 16, r, fill=(1, 1, 1, a))
    return cv
