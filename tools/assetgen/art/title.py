"""The title scene: background, game logo, mode cards, tiles, side panel, options and rule tips."""

from gfx import (BOARD_LINE, CORAL, GOLD, GREEN, INK, NAVY2, NAVY3, PAPER, RED, SLATE, TEAL, WHITE,
                 Canvas, shade)
from widgets import (draw_icon, label_button, night_background, o_mark, o_stone, panel, raised,
                     round_icon_button, x_mark, x_stone)
from words import word
from art.registry import PURPLE, picture, same


@picture("title/bg.png")
def title_bg(_):
    return night_background(480, 800)


@picture("bg/main_bottom.png")
def main_bottom(_):
    cv = Canvas(480, 64)
    cv.rrect(0, 0, 480, 64, 0, fill=shade(NAVY2, 0.9))
    cv.line(0, 1, 480, 1, (1, 1, 1, 0.1), 2, cap=0)
    return cv

# ================================================================================================
# title
# ================================================================================================

@picture("title/title.png")
def title_logo(_):
    cv = Canvas(300, 100)
    size = 58
    parts = [("GRID", WHITE), ("O", None), ("RA", WHITE)]
    widths = []
    for s, _c in parts:
        widths.append(cv.text_width(s, "en", size) if s != "O" else size * 0.8)
    total = sum(widths) + 8
    x = (300 - total) / 2
    for (s, colour), wdt in zip(parts, widths):
        if s == "O":
            o_mark(cv, x + wdt / 2 + 4, 46, size * 0.3, TEAL, 9)
            x += wdt + 8
        else:
            cv.text(s, x, 46, size, colour, "en", align="left", shadow=(0, 0, 0, 0.35))
            x += wdt
    x_mark(cv, 150 - 44, 86, 6, CORAL, 4, 2.0)
    o_mark(cv, 150 - 22, 86, 6, TEAL, 3.5)
    x_mark(cv, 150, 86, 6, CORAL, 4, 2.0)
    o_mark(cv, 150 + 22, 86, 6, TEAL, 3.5)
    x_mark(cv, 150 + 44, 86, 6, CORAL, 4, 2.0)
    return cv


def _mini_ttt(cv, cx, cy, s, colour):
    for k in (-1, 1):
        cv.line(cx + k * s / 6, cy - s / 2, cx + k * s / 6, cy + s / 2, colour, 4)
        cv.line(cx - s / 2, cy + k * s / 6, cx + s / 2, cy + k * s / 6, colour, 4)
    x_mark(cv, cx - s / 3, cy - s / 3, s / 10, WHITE, 5, 2.0)
    o_mark(cv, cx, cy, s / 9, WHITE, 4)
    x_mark(cv, cx + s / 3, cy + s / 3, s / 10, WHITE, 5, 2.0)


def _mini_five(cv, cx, cy, s, line_colour):
    n = 5
    step = s / (n - 1)
    for i in range(n):
        cv.line(cx - s / 2 + i * step, cy - s / 2, cx - s / 2 + i * step, cy + s / 2, line_colour, 2)
        cv.line(cx - s / 2, cy - s / 2 + i * step, cx + s / 2, cy - s / 2 + i * step, line_colour, 2)
    for i in range(n):
        x_stone(cv, cx - s / 2 + i * step, cy + s / 2 - i * step, step * 0.42)
    o_stone(cv, cx - s / 2 + step, cy - s / 2 + step * 0, step * 0.42)
    o_stone(cv, cx + s / 2, cy, step * 0.42)


def _mode_card(lang, colour, line1, line2, art):
    cv = Canvas(150, 180)
    top, face = raised(cv, 0, 0, 150, 180, 26, colour)
    cv.rrect(12, 12, 126, 98, 18, fill=(0, 0, 0, 0.16))
    art(cv)
    cv.text(line1, 75, 128, 21, WHITE, lang, max_w=136, shadow=(0, 0, 0, 0.2))
    cv.text(line2, 75, 154, 17, (1, 1, 1, 0.85), lang, max_w=136)
    return cv


same("title/btn_1.png", lambda lang: _mode_card(
    lang, CORAL, word("tictactoe", lang), word("vs_cpu", lang),
    lambda cv: _mini_ttt(cv, 75, 61, 78, (1, 1, 1, 0.9))), True)
same("title/btn_2.png", lambda lang: _mode_card(
    lang, TEAL, word("five", lang), word("vs_cpu", lang),
    lambda cv: _mini_five(cv, 75, 61, 72, (1, 1, 1, 0.75))), True)


def _online_art(rule33):
    def art(cv):
        draw_icon(cv, "globe", 75, 58, 62, WHITE)
        if rule33:
            cv.circle(112, 88, 17, fill=RED)
            cv.text("3-3", 112, 88, 13, WHITE, "en")
    return art


same("title/btn_3.png", lambda lang: _mode_card(
    lang, NAVY3, word("online", lang), word("free_rule", lang), _online_art(False)), True)
same("title/btn_4.png", lambda lang: _mode_card(
    lang, PURPLE, word("online", lang), word("rule33", lang), _online_art(True)), True)


def _tile(lang, w, key, icon, colour, icon_colour=WHITE):
    cv = Canvas(w, 70)
    top, face = raised(cv, 0, 0, w, 70, 18, colour)
    draw_icon(cv, icon, w / 2, top + 22, 26, icon_colour)
    cv.text(word(key, lang), w / 2, top + 48, 15, WHITE, lang, max_w=w - 12)
    return cv


same("title/main_achieve.png", lambda lang: _tile(lang, 110, "achievements", "trophy", NAVY3, GOLD),
     True)
same("title/main_leader.png", lambda lang: _tile(lang, 110, "leaderboards", "podium", NAVY3, GOLD),
     True)
same("title/main_two.png", lambda lang: _tile(lang, 120, "two_players", "people", GOLD, INK), True)


@picture("title/callhome.png", True)
def callhome(lang):
    return label_button(300, 70, word("more_games", lang), lang, GOLD, text_colour=INK, icon="dots",
                        size=24)


def _round_icon(_, icon, colour=NAVY3, d=56, pressed=False, icon_colour=WHITE):
    return round_icon_button(d, icon, colour, pressed=pressed, icon_colour=icon_colour)


same("title/more_btn.png", _round_icon, icon="dots")
same("title/main_share.png", _round_icon, icon="share")
same("title/facebook_btn.png", _round_icon, icon="bubble")
same("title/youtube_btn.png", _round_icon, icon="video", colour=RED)
same("title/main_control.png", _round_icon, icon="pad", colour=GREEN)
same("title/main_option_up.png", _round_icon, icon="gear", d=72)
same("title/main_option_down.png", _round_icon, icon="gear", d=72, pressed=True)


@picture("title/more_quit.png", True)
def more_quit(lang):
    return label_button(116, 56, word("more_short", lang), lang, GOLD, text_colour=INK, size=22)


@picture("title/sub_bg.png")
def sub_bg(_):
    # Slides in from the right edge: rounded on the left only, with a grip to swipe it away.
    cv = Canvas(349, 700)
    cv.rrect(0, 0, 380, 700, 30, fill=shade(NAVY2, 0.95))
    cv.rrect(0, 0, 380, 700, 30, stroke=NAVY3, lw=3)
    cv.rrect(8, 320, 6, 60, 3, fill=(1, 1, 1, 0.25))
    return cv


def _side_row(lang, key, icon, colour, text_colour=WHITE):
    return label_button(300, 76, word(key, lang), lang, colour, text_colour=text_colour, icon=icon,
                        size=24, radius=20)


same("title/sub_multi_ch1.png", _side_row, True, key="online_free", icon="globe", colour=TEAL)
same("title/sub_multi_ch2.png", _side_row, True, key="online_33", icon="globe", colour=PURPLE)
same("title/sub_achieve.png", _side_row, True, key="achievements_long", icon="trophy", colour=NAVY3)
same("title/sub_leader.png", _side_row, True, key="leaderboards_long", icon="podium", colour=NAVY3)
same("title/sub_friends.png", _side_row, True, key="invite", icon="person_plus", colour=NAVY3)
same("title/sub_invite.png", _side_row, True, key="invitations", icon="mail", colour=NAVY3)
same("title/sub_signin000.png", _side_row, True, key="sign_in", icon="login", colour=GREEN)
same("title/sub_signout000.png", _side_row, True, key="sign_out", icon="logout", colour=SLATE)


def _sound_bar(lang, on, w=320, h=70):
    cv = Canvas(w, h)
    top, face = raised(cv, 0, 0, w, h, 20, NAVY3)
    cy = top + face / 2
    draw_icon(cv, "sound_on" if on else "sound_off", 40, cy, 34, WHITE)
    cv.text(word("sound", lang), 70, cy, 24, WHITE, lang, max_w=w - 190, align="left")
    # A switch that reads at a glance: knob right, green and ON when on.
    sx, sw, sh = w - 104, 84, 34
    cv.rrect(sx, cy - sh / 2, sw, sh, sh / 2, fill=GREEN if on else SLATE)
    cv.circle(sx + (sw - sh / 2 if on else sh / 2), cy, sh / 2 - 4, fill=WHITE)
    label_x = sx + (sw - sh) / 2 if on else sx + sh + (sw - sh) / 2
    cv.text(word("switch_on" if on else "switch_off", lang), label_x, cy, 14, WHITE, lang,
            max_w=sw - sh - 6)
    return cv


same("title/bar_soundon.png", _sound_bar, True, on=True)
same("title/bar_soundoff.png", _sound_bar, True, on=False)


def _tip(lang, rule33):
    cv = Canvas(480, 800)
    cv.rrect(0, 0, 480, 800, 0, fill=(0.06, 0.08, 0.16, 0.94))
    panel(cv, 24, 80, 432, 580, 28, colour=NAVY2)
    cv.text(word("tip_33_title" if rule33 else "tip_free_title", lang), 240, 136, 34,
            GOLD, lang, max_w=390)
    # Diagram: a line of five on a small board; with the rule, a forbidden point for X.
    bx, by, step = 240 - 4 * 36, 190, 36
    cv.rrect(bx - 26, by - 26, 8 * step + 52, 5 * step + 52, 16, fill=PAPER)
    for i in range(9):
        cv.line(bx + i * step, by, bx + i * step, by + 5 * step, BOARD_LINE, 1.5)
    for j in range(6):
        cv.line(bx, by + j * step, bx + 8 * step, by + j * step, BOARD_LINE, 1.5)
    if rule33:
        # X to move: the marked point would open two threes at once (across and down).
        for p in [(2, 3), (3, 3), (4, 1), (4, 2)]:
            x_stone(cv, bx + p[0] * step, by + p[1] * step, 15)
        for p in [(6, 1), (2, 1), (6, 4)]:
            o_stone(cv, bx + p[0] * step, by + p[1] * step, 15)
        fx, fy = bx + 4 * step, by + 3 * step
        cv.circle(fx, fy, 14, stroke=RED, lw=4)
        cv.line(fx - 9, fy + 9, fx + 9, fy - 9, RED, 4)
        caption = word("tip_forbidden", lang)
    else:
        for i in range(5):
            x_stone(cv, bx + (i + 2) * step, by + (4 - i) * step + 0, 15)
        for p in [(1, 1), (3, 1), (5, 4), (6, 2)]:
            o_stone(cv, bx + p[0] * step, by + p[1] * step, 15)
        caption = word("tip_five_wins", lang)
    cv.text(caption, 240, by + 5 * step + 50, 18, GOLD if not rule33 else RED, lang)
    body = word("tip_33_body" if rule33 else "tip_free_body", lang)
    wrapped = cv.wrap(body, lang, 21, 380, bold=False)
    cv.text(wrapped, 240, 540, 21, WHITE, lang, bold=False, line_gap=1.4)
    return cv


same("title/ch1.png", _tip, True, rule33=False)
same("title/ch2.png", _tip, True, rule33=True)
same("title/ch_close_btn.png", lambda _: round_icon_button(56, "close", CORAL, scale=0.6))


@picture("title/ch_play_btn.png", True)
def ch_play(lang):
    return label_button(240, 80, word("play", lang), lang, CORAL, icon="play", size=30)
