"""Both play scenes: panels, boards, stones and their placing frames, markers, clocks, effects
and result screens."""

import math

from gfx import (BOARD_LINE, CORAL, CREAM, GOLD, GREEN, GREY, INK, NAVY, NAVY2, NAVY3, PAPER, RED,
                 SHADOW, SLATE, TEAL, TYPE_BUTTON, WHITE, Canvas, shade)
from widgets import (draw_icon, label_button, o_mark, o_stone, panel, raised, round_icon_button,
                     x_mark, x_stone)
from words import word
from art.registry import picture, same


# ================================================================================================
# play scenes
# ================================================================================================

# The play screen has no background of its own: the clear colour (black) shows wherever a
# picture is transparent, so the panels and boards fill their whole rectangle, corners included,
# with the ground colour.
GROUND = NAVY
CARD = shade(NAVY3, 0.86)

# The top panel, 200 high from y 600: each side's card (mark, flag and name on the row at 762,
# clock and bar on the row at 714) over the band where the time digits (670) and the pause
# button (440, 650) sit. Card rectangles in the picture's pixels, from its top left.
TOP_H = 200
CARDS = ((8, 8, 228, 102), (244, 8, 228, 102))
CARD_R = 18


@picture("game/bot_panel.png")
def bot_panel(_):
    cv = Canvas(480, 124)
    cv.rrect(0, 0, 480, 124, 0, fill=GROUND)
    cv.rrect(0, 0, 480, 140, 26, fill=NAVY2)
    cv.rrect(1, 1, 478, 140, 25, stroke=(1, 1, 1, 0.07), lw=2)
    return cv


@picture("game/top_panel.png")
def top_panel(_):
    cv = Canvas(480, TOP_H)
    cv.rrect(0, 0, 480, TOP_H, 0, fill=GROUND)
    cv.rrect(0, -30, 480, TOP_H + 26, 26, fill=SHADOW)
    cv.rrect(0, -30, 480, TOP_H + 24, 26, fill=NAVY2)
    for x, y, w, h in CARDS:
        cv.rrect(x, y + 2, w, h, CARD_R, fill=(0, 0, 0, 0.22))
        cv.rrect(x, y, w, h, CARD_R, fill=CARD)
        cv.rrect(x, y, w, h, CARD_R, stroke=(1, 1, 1, 0.06), lw=2)
        half = x - 8 if x < 240 else x - 244 + 240
        # Where the flag goes, so that a side without one shows a neutral globe, not a gap.
        cv.rrect(half + 74 - 20, 38 - 14, 40, 28, 6, fill=(0, 0, 0, 0.25))
        draw_icon(cv, "globe", half + 74, 38, 20, (1, 1, 1, 0.28))
        # The clock bar's track: the time used shows as its empty part.
        cv.rrect(half + 56, 86 - 5, 146, 10, 5, fill=(0, 0, 0, 0.3))
    # The pause button's socket, apart from the computer's card.
    cv.circle(440, TOP_H - 50, 38, fill=(0, 0, 0, 0.22))
    return cv


# 15 x 15 board: grid lines through the cell centres x = 17 + 32c, y = 16 + 32r (from the bottom).
@picture("game/grid.png")
def grid15(_):
    cv = Canvas(480, 480)
    cv.rrect(0, 0, 480, 480, 0, fill=GROUND)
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
    cv.rrect(0, 0, 480, 480, 0, fill=GROUND)
    cv.rrect(2, 2, 476, 476, 24, fill=shade(NAVY3, 0.85))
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
    # 146 wide: the scene crops it to 146 x the share of time left. Thin, so that the online
    # ping indicator above its right end (199, 707) stays clear of it.
    cv = Canvas(146, 10)
    cv.rrect(0, 0, 146, 10, 5, fill=TEAL)
    cv.rrect(3, 2, 140, 3, 1.5, fill=(1, 1, 1, 0.3))
    return cv


@picture("game/turn_glow.png")
def turn_glow(_):
    # Lights the mover's card; the scene moves it from one card to the other.
    x, y, w, h = CARDS[0]
    m = 10
    cv = Canvas(w + 2 * m, h + 2 * m)
    for grow, alpha in [(7, 0.08), (5, 0.14), (3, 0.22)]:
        cv.rrect(m - grow, m - grow, w + 2 * grow, h + 2 * grow, CARD_R + grow,
                 stroke=(1.0, 0.77, 0.24, alpha), lw=3)
    cv.rrect(m, m, w, h, CARD_R, stroke=GOLD, lw=3)
    return cv


@picture("game/turn_tab.png", True)
def turn_tab(lang):
    # Hangs under the mover's card where scenes without time digits have room.
    # 84 wide: on the computer's side it stays clear of the pause button (440, 650).
    cv = Canvas(84, 40)
    cv.polygon([(34, 12), (42, 2), (50, 12)], fill=GOLD)
    cv.rrect(2, 10, 80, 28, 14, fill=GOLD)
    cv.text(word("turn", lang), 42, 24, 16, INK, lang, max_w=68)
    return cv


@picture("game/warning.png", True)
def warning(lang):
    # Inside the top panel's band (it stands at 628) and clear of both sides' time digits.
    cv = Canvas(156, 40)
    cv.rrect(0, 2, 156, 38, 19, fill=SHADOW)
    cv.rrect(0, 0, 156, 36, 18, fill=RED)
    draw_icon(cv, "clock", 22, 18, 22, WHITE)
    cv.text(word("hurry", lang), 88, 18, 18, WHITE, lang, max_w=104)
    return cv


def _banner(lang, key, colour, text_colour, w=320, h=90, size=44):
    cv = Canvas(w, h)
    cv.rrect(4, 8, w - 8, h - 12, 22, fill=SHADOW)
    cv.rrect(4, 4, w - 8, h - 12, 22, fill=colour)
    cv.text(word(key, lang), w / 2, h / 2 - 2, size, text_colour, lang, max_w=w - 40,
            shadow=(0, 0, 0, 0.2))
    return cv


def _caption(lang, key, colour, w=300, h=100, size=60, fit=False):
    """Big outlined words that fly across the board; fit: the picture only as wide as them."""
    if fit:
        probe = Canvas(1, 1)
        s = probe.fitted_size(word(key, lang), lang, size, w - 20)
        w = min(w, int(probe.text_width(word(key, lang), lang, s)) + 40)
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
same("game/round.png", _caption, True, key="round", colour=GOLD, w=260, h=90, size=56, fit=True)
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
    # The run's points on the left (figures at x 100), the best run on the right (x 300), both
    # 80 from the top; the new-best badge stands at (370, 15), beside the best run's caption.
    cv = Canvas(400, 130)
    panel(cv, 0, 0, 400, 126, 24)
    cv.line(200, 40, 200, 110, (1, 1, 1, 0.12), 2)
    cv.text(word("score", lang), 100, 20, 17, WHITE, lang, max_w=150)
    cv.text(word("best", lang), 300, 20, 17, GOLD, lang, max_w=70)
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
    # Small enough to stay on the result panel's top right corner.
    cv = Canvas(56, 26)
    cv.rrect(0, 1, 56, 25, 12, fill=SHADOW)
    cv.rrect(0, 0, 56, 24, 12, fill=RED)
    cv.text(word("new", lang), 28, 12, 13, WHITE, lang, max_w=48)
    return cv


def _stat_card(lang, key, caption_colour):
    """A card of the bottom panel: the caption on top, the scene's figures at its centre."""
    cv = Canvas(184, 100)
    cv.rrect(0, 0, 184, 100, 20, fill=(0, 0, 0, 0.24))
    cv.rrect(0, 0, 184, 100, 20, stroke=(1, 1, 1, 0.08), lw=2)
    cv.text(word(key, lang), 92, 15, 14, caption_colour, lang, max_w=160)
    return cv


same("game/bestscore_panel.png", _stat_card, True, key="best", caption_colour=GOLD)
same("game/points_panel.png", _stat_card, True, key="points", caption_colour=GREY)


@picture("game/versus_panel.png", True)
def versus_panel(lang):
    # Two players' wins since the scene opened: the figures stand 40 either side of the centre.
    cv = Canvas(440, 72)
    cv.rrect(0, 0, 440, 72, 24, fill=(0, 0, 0, 0.24))
    cv.rrect(0, 0, 440, 72, 24, stroke=(1, 1, 1, 0.08), lw=2)
    for cx, key, colour in [(78, "player_1", GOLD), (362, "player_2", CREAM)]:
        cv.rrect(cx - 62, 18, 124, 36, 18, fill=colour)
        cv.text(word(key, lang), cx, 36, 16, INK, lang, max_w=108)
    cv.circle(220, 29, 3.5, fill=GREY)
    cv.circle(220, 43, 3.5, fill=GREY)
    cv.text(word("wins", lang), 220, 10, 10, GREY, lang, max_w=60)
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
same("game/ui_text_1p.png", _chip, True, key="player_1", colour=GOLD, text_colour=INK, w=124, h=34)
same("game/ui_text_2p.png", _chip, True, key="player_2", colour=CREAM, text_colour=INK, w=124,
     h=34)


@picture("game/share.png", True)
def share(lang):
    # In the top panel's band (240, 640), clear of both sides' time digits.
    return label_button(132, 48, word("share", lang), lang, TEAL, icon="share", size=18)


def _bar(lang, key, icon, colour):
    return label_button(300, 64, word(key, lang), lang, colour, icon=icon, size=TYPE_BUTTON,
                        radius=20)


same("game/bar_continue.png", _bar, True, key="continue", icon="play", colour=TEAL)
same("game/bar_menu.png", _bar, True, key="menu", icon="menu", colour=NAVY3)
same("game/bar_retry.png", _bar, True, key="retry", icon="retry", colour=CORAL)
def _sound_bar(lang, on):
    """The sound button shows the state, not an action: the speaker and a switch that is green
    with its knob on the right and ON when sound is on, grey with OFF when it is off."""
    w, h = 300, 64
    cv = Canvas(w, h)
    top, face = raised(cv, 0, 0, w, h, 20, SLATE)
    cy = top + face / 2
    draw_icon(cv, "sound_on" if on else "sound_off", 36, cy, 32, WHITE)
    cv.text(word("sound", lang), 62, cy, TYPE_BUTTON, WHITE, lang, max_w=140, align="left",
            shadow=(0, 0, 0, 0.18))
    sx, sw, sh = w - 100, 84, 34
    cv.rrect(sx, cy - sh / 2, sw, sh, sh / 2, fill=GREEN if on else shade(SLATE, 0.7))
    knob = sx + (sw - sh / 2 if on else sh / 2)
    cv.circle(knob, cy, sh / 2 - 4, fill=WHITE)
    label_x = sx + (sw - sh) / 2 if on else sx + sh + (sw - sh) / 2
    cv.text(word("switch_on" if on else "switch_off", lang), label_x, cy, 14, WHITE, lang,
            max_w=sw - sh - 6)
    return cv


same("game/bar_sound_on.png", _sound_bar, True, on=True)
same("game/bar_sound_off.png", _sound_bar, True, on=False)


@picture("game/pause_panel.png", True)
def pause_panel(lang):
    # Behind the four bars (510 ... 270, centred at 420): the overlay's title above them.
    cv = Canvas(348, 412)
    panel(cv, 0, 0, 348, 408, 28)
    cv.text(word("paused", lang), 174, 38, 30, WHITE, lang, max_w=300)
    cv.line(40, 66, 308, 66, (1, 1, 1, 0.1), 2)
    return cv


def _ping(level):
    # Its bars end 10 above the picture's foot: the clock bar at 714 runs under it.
    cv = Canvas(44, 32)
    colour = [RED, RED, GOLD, GREEN, GREEN][level]
    for i in range(4):
        h = 5 + i * 4
        x = 6 + i * 9
        on = i < level
        cv.rrect(x, 21 - h, 6, h, 2, fill=colour if on else (1, 1, 1, 0.22))
    if level == 0:
        cv.cross(36, 7, 4.5, RED, 3)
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
