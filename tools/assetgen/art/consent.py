"""The consent scenes: the Korean terms check box and the GDPR pictures (WebP)."""

import math

from gfx import CREAM, GOLD, GREY, INK, NAVY, NAVY3, RED, SHADOW, SLATE, TEAL, WHITE, Canvas
from widgets import label_button, round_icon_button
from words import word
from art.registry import picture, same


# ================================================================================================
# consent and logo
# ================================================================================================

@picture("agree/notice_check_00.png", True)
def notice_check(lang):
    # The check mark is placed at (13, 17) from the lower left, the centre of the box.
    cv = Canvas(300, 34)
    cv.rrect(0, 4, 26, 26, 6, fill=WHITE)
    cv.rrect(0, 4, 26, 26, 6, stroke=GREY, lw=2)
    cv.text(word("agree", lang), 36, 17, 20, WHITE, lang, align="left", max_w=260)
    return cv


@picture("agree/notice_check_01.png")
def notice_mark(_):
    cv = Canvas(30, 30)
    for colour, lw in ((WHITE, 8), (TEAL, 5)):
        cv.line(6, 15, 12.5, 21.5, colour, lw)
        cv.line(12.5, 21.5, 24, 8, colour, lw)
    return cv


@picture("gdpr/board.webp")
def gdpr_board(_):
    cv = Canvas(450, 450)
    cv.rrect(0, 4, 450, 446, 28, fill=SHADOW)
    cv.rrect(0, 0, 450, 444, 28, fill=CREAM)
    return cv


same("gdpr/bt_close.webp", lambda _: round_icon_button(48, "close", SLATE, scale=0.6))


def _gdpr_title(lang, key, w=320):
    cv = Canvas(w, 56)
    cv.text(word(key, lang), w / 2, 28, 30, NAVY, lang, max_w=w - 8)
    return cv


def _gdpr_body(lang, key):
    cv = Canvas(400, 150)
    body = cv.wrap(word(key, lang), lang, 19, 392, bold=False)
    cv.text(body, 200, 75, 19, INK, lang, bold=False, line_gap=1.45)
    return cv


same("gdpr/title_gdpr.webp", _gdpr_title, True, key="gdpr_title")
same("gdpr/title_notice.webp", _gdpr_title, True, key="notice_title")
same("gdpr/content_gdpr.webp", _gdpr_body, True, key="gdpr_content")
same("gdpr/content_notice.webp", _gdpr_body, True, key="notice_content")


@picture("gdpr/learnmore.webp", True)
def learnmore(lang):
    cv = Canvas(120, 36)
    size = cv.text(word("learn_more", lang), 60, 17, 17, TEAL, lang, max_w=112)
    wdt = cv.text_width(word("learn_more", lang), lang, size)
    cv.line(60 - wdt / 2, 29, 60 + wdt / 2, 29, TEAL, 2)
    return cv


same("gdpr/bt_agree_a.webp", lambda lang: label_button(300, 64, word("agree_continue", lang), lang,
                                                       TEAL, size=24), True)
same("gdpr/bt_agree_b.webp", lambda lang: label_button(190, 60, word("keep", lang), lang, SLATE,
                                                       size=22), True)
same("gdpr/bt_disagree.webp", lambda lang: label_button(190, 60, word("withdraw", lang), lang, RED,
                                                        size=22), True)
same("gdpr/bt_yes.webp", lambda lang: label_button(190, 60, word("yes", lang), lang, RED, size=24),
     True)
same("gdpr/bt_no.webp", lambda lang: label_button(190, 60, word("no", lang), lang, SLATE, size=24),
     True)
same("gdpr/bt_option_gdpr.webp", lambda lang: label_button(
    300, 64, word("privacy_settings", lang), lang, NAVY3, icon="lock", size=22), True)


@picture("gdpr/loading.webp")
def loading(_):
    cv = Canvas(64, 64)
    cv.circle(32, 32, 26, stroke=(1, 1, 1, 0.2), lw=7)
    cv.arc(32, 32, 22.5, -math.pi / 2, math.pi * 0.4, GOLD, 7)
    return cv
