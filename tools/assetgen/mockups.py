"""Screen mock-ups of the scenes still to come, for review: the generated pictures placed as the
Parts place them (480 x 800, origin bottom left, positions are centres unless an anchor is given),
so that each picture is seen at its position before its scene lands. Not shipped; the scenes
that exist are drawn by the game itself into docs/screens/ (tools/screens.sh)."""

import os

from PIL import Image, ImageDraw, ImageFont

from gfx import save_png

W, H = 480, 800
FONT = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"


class Screen:
    def __init__(self, assets, lang, colour=(0, 0, 0)):
        self.assets, self.lang = assets, lang
        self.img = Image.new("RGBA", (W, H), colour + (255,))

    def load(self, rel):
        for folder in ("small", self.lang):
            p = os.path.join(self.assets, "gfx/game", folder, rel)
            if os.path.exists(p):
                return Image.open(p).convert("RGBA")
        return Image.open(os.path.join(self.assets, rel)).convert("RGBA")

    def put(self, rel, x, y, ax=0.5, ay=0.5, origin=(0, 0), alpha=255, img=None):
        pic = img if img is not None else self.load(rel)
        if alpha < 255:
            pic.putalpha(pic.getchannel("A").point(lambda a: a * alpha // 255))
        left = origin[0] + x - ax * pic.width
        top = H - (origin[1] + y + (1 - ay) * pic.height)
        self.img.alpha_composite(pic, (int(round(left)), int(round(top))))
        return pic

    def dim(self, alpha):
        self.img.alpha_composite(Image.new("RGBA", (W, H), (0, 0, 0, alpha)))

    def nine_slice(self, w, h, cx, cy):
        src = self.load("common/popup.png")
        l = t = 21
        r = b = src.width - 27
        out = Image.new("RGBA", (w, h))
        xs = [(0, l, 0, l), (l, src.width - r, l, w - r), (src.width - r, src.width, w - r, w)]
        ys = [(0, t, 0, t), (t, src.height - b, t, h - b), (src.height - b, src.height, h - b, h)]
        for sx0, sx1, dx0, dx1 in xs:
            for sy0, sy1, dy0, dy1 in ys:
                part = src.crop((sx0, sy0, sx1, sy1)).resize((dx1 - dx0, dy1 - dy0))
                out.paste(part, (dx0, dy0))
        self.put(None, cx, cy, img=out)
        return (cx - w / 2, cy - h / 2)

    def label(self, text, x, y, size, colour=(255, 255, 255), anchor="mm"):
        d = ImageDraw.Draw(self.img)
        d.text((x, H - y), text, fill=colour, font=ImageFont.truetype(FONT, size), anchor=anchor)


def title(a, lang):
    s = Screen(a, lang)
    s.put("title/bg.png", 240, 400)
    s.put("bg/main_bottom.png", 240, 0, ay=0)
    for rel, x, y in [("title/title.png", 240, 701), ("title/btn_1.png", 160, 556),
                      ("title/btn_2.png", 320, 556), ("title/main_two.png", 368, 195),
                      ("title/btn_3.png", 160, 330), ("title/btn_4.png", 320, 330),
                      ("title/main_leader.png", 238, 195), ("title/main_achieve.png", 114, 195),
                      ("title/callhome.png", 240, 115), ("common/back_btn.png", 45, 701),
                      ("title/main_option_up.png", 437, 701), ("title/more_btn.png", 40, 30),
                      ("title/main_control.png", 445, 30), ("title/main_share.png", 176, 30),
                      ("title/youtube_btn.png", 311, 30)]:
        s.put(rel, x, y)
    return s.img


def side_panel(a, lang):
    s = Screen(a, lang)
    s.img.paste(title(a, lang))
    s.dim(96)
    s.put("title/sub_bg.png", 131, 60, ax=0, ay=0)
    rows = ["sub_multi_ch1", "sub_multi_ch2", "sub_achieve", "sub_leader", "sub_friends", "sub_invite"]
    for i, name in enumerate(rows):
        s.put("title/%s.png" % name, 170, 623 - 90 * i, origin=(131, 60))
    s.put("title/sub_signin000.png", 170, 60, origin=(131, 60))
    return s.img


def options(a, lang):
    s = Screen(a, lang)
    s.img.paste(title(a, lang))
    s.dim(96)
    x0, y0 = s.nine_slice(400, 450, 240, 400)
    s.put("common/popup_close.png", 374, 424, ax=0, ay=0, origin=(x0, y0))
    s.put("title/bar_soundon.png", 200, 350, origin=(x0, y0))
    s.put("gdpr/bt_option_gdpr.webp", 200, 90, origin=(x0, y0))
    s.label("Ver 1.2.5GG", x0 + 21, y0 + 21, 18, (0, 0, 0), anchor="lb")
    return s.img


def quit_popup(a, lang, texts):
    s = Screen(a, lang)
    s.img.paste(title(a, lang))
    s.dim(100)
    x0, y0 = s.nine_slice(450, 280, 240, 200)
    msg = texts["quitMessage"].replace("|", "\n")
    d = ImageDraw.Draw(s.img)
    d.multiline_text((x0 + 225, H - (y0 + 0.65 * (280 - 42) + 31)), msg, fill=(0, 0, 0),
                     font=ImageFont.truetype(FONT, 20), anchor="mm", align="center")
    s.put("common/button_yes.png", 382.5, 65, origin=(x0, y0))
    s.put("common/button_no.png", 67.5, 65, origin=(x0, y0))
    s.put("title/more_quit.png", 225, 65, origin=(x0, y0))
    return s.img


def tip(a, lang):
    s = Screen(a, lang)
    s.img.paste(title(a, lang))
    s.put("title/ch2.png", 240, 400)
    s.put("title/ch_close_btn.png", 419, 756, origin=(0, 0))
    s.put("title/ch_play_btn.png", 240, 62)
    return s.img


def stage(a, lang):
    s = Screen(a, lang)
    s.put("stage/bg.png", 0, 0, ax=0, ay=0)
    s.label("12,300", 437, 699, 24, (218, 202, 55), anchor="rm")
    s.put("common/back_btn.png", 46, 701)
    for i in range(9):
        x, y = 103 + 138 * (i % 3), 577 - 112 * (i // 3)
        panel = s.put("stage/lv_panel.png", x, y)
        s.label("x%d" % (i + 1), x, y + 8, 34)
        if i > 3:
            s.put("stage/lock.png", x + panel.width / 2, y - panel.height / 2, ax=1, ay=0)
    s.put("stage/lv_select.png", 103 + 138 * 1, 579)
    s.put("stage/x_2.png", 146, 186)
    s.put("stage/o_1.png", 335, 186)
    s.label("200P", 146, 129, 26)
    s.label("400P", 335, 129, 26)
    s.put("stage/start_btn.png", 240, 53)
    return s.img


def _play_frame(s, board):
    bot = s.put("game/bot_panel.png", 240, 0, ay=0)
    s.put("game/top_panel.png", 240, 800, ay=1)
    grid = s.put(board, 240, bot.height - 3, ay=0)
    s.put("game/pause_btn.png", 440, 650)
    return (240 - grid.width / 2, bot.height - 3)


def _flag(s, code, x, y):
    flag = s.load("country/%s.png" % code)
    flag = flag.resize((round(flag.width * 32 / flag.height), 32), Image.LANCZOS)
    s.put(None, x, y, img=flag)


def _sides(s, names, flags, mover, tab):
    """Both halves of the top panel as the play scenes lay them out (from each half's left
    edge: mark 30, flag 74 and name 100 on the row at 762, clock 30 and bar 56 at 714), and the
    mover's card lit, with its tab under it where the scene has no time digits."""
    for i, x in enumerate((0, 240)):
        s.put("game/first_X.png" if i == 0 else "game/later_O.png", x + 30, 762)
        _flag(s, flags[i], x + 74, 762)
        s.label(names[i], x + 100, 762, 20, anchor="lm")
        s.put("game/time.png", x + 30, 714)
        s.put("game/time_gauge.png", x + 56, 714, ax=0)
    s.put("game/turn_glow.png", 122 + 240 * mover, 741)
    if tab:
        s.put("game/turn_tab.png", 128 + 240 * mover, 670)


def play15(a, lang, online=False):
    s = Screen(a, lang, (27, 35, 64))
    board = _play_frame(s, "game/grid.png")
    if online:
        _sides(s, ("Jin", "Marie"), ("kr", "fr"), 0, True)
        s.put("game/ping3.png", 199, 707)
    else:
        _sides(s, ("Me", "Lv.4"), ("de", "com"), 0, True)
    moves = [(7, 7, "x"), (7, 8, "o"), (8, 8, "x"), (6, 6, "o"), (9, 9, "x"), (8, 7, "o"),
             (6, 8, "x"), (10, 10, "o"), (5, 9, "x")]
    for r, c, k in moves:
        s.put("game/%s.png" % k, 17 + 32 * c, 16 + 32 * r, origin=board)
    s.put("game/x_line.png", 17 + 32 * 9, 16 + 32 * 5, origin=board)
    if online:
        s.put("game/not.png", 17 + 32 * 9, 16 + 32 * 7, origin=board)
    s.put("game/bar_1.png", 17 + 32 * 4, 240, origin=board)
    s.put("game/bar_2.png", 240, 16 + 32 * 9, origin=board)
    s.put("game/select001.png", 17 + 32 * 4, 16 + 32 * 9, origin=board)
    s.put("game/x.png", 17 + 32 * 4, 16 + 32 * 9, origin=board, alpha=150)
    s.put("game/ok_btn.png", 240, 53)
    s.put("game/ani_okbtn_1.png", 240 - 150, 53)
    s.put("game/ani_okbtn_2.png", 240 + 150, 53)
    s.put("game/warning.png", 240, 628)
    return s.img


def pause(a, lang):
    s = Screen(a, lang)
    s.img.paste(play15(a, lang))
    s.dim(128)
    s.put("game/pause_panel.png", 240, 420)
    for rel, y in [("game/bar_sound_on.png", 510), ("game/bar_menu.png", 430),
                   ("game/bar_retry.png", 350), ("game/bar_continue.png", 270)]:
        s.put(rel, 240, y)
    return s.img


def result(a, lang):
    """The five-in-a-row result of a won game against the computer: the sign raised to 510,
    the points panel at 390 with the total (300, 45) and the gain label on it."""
    s = Screen(a, lang)
    s.img.paste(play15(a, lang))
    s.dim(205)
    s.put("game/share.png", 370, 640)
    s.put("game/win.png", 240, 510)
    p = s.put("game/result_panel.png", 240, 390)
    o = (240 - p.width / 2, 390 - p.height / 2)
    s.label("12,300", o[0] + 300, o[1] + 45, 24, (218, 202, 55))
    s.label("+1,000", o[0] + 300, o[1] + 100, 26, (255, 197, 61))
    s.put("game/bar_menu.png", 240, 280)
    s.put("game/bar_retry.png", 240, 180)
    return s.img


def consent(a, lang):
    s = Screen(a, lang)
    s.img.paste(title(a, lang))
    s.dim(196)
    b = s.put("gdpr/board.webp", 240, 400)
    o = (240 - b.width / 2, 400 - b.height / 2)
    for rel, x, y in [("gdpr/bt_close.webp", 410, 412), ("gdpr/title_gdpr.webp", 215, 412),
                      ("gdpr/content_gdpr.webp", 225, 280), ("gdpr/learnmore.webp", 380, 185),
                      ("gdpr/bt_agree_a.webp", 225, 88)]:
        s.put(rel, x, y, origin=o)
    return s.img


def write(assets, folder, strings_by_lang):
    os.makedirs(folder, exist_ok=True)
    for lang, texts in strings_by_lang.items():
        # The noughts-and-crosses scene is not here: docs/screens/ holds the real one.
        shots = [title(assets, lang), side_panel(assets, lang), options(assets, lang),
                 quit_popup(assets, lang, texts), tip(assets, lang), stage(assets, lang),
                 play15(assets, lang), play15(assets, lang, online=True), pause(assets, lang),
                 result(assets, lang), consent(assets, lang)]
        scale = 0.5
        tw, th = int(W * scale), int(H * scale)
        cols = 6
        rows = (len(shots) + cols - 1) // cols
        sheet = Image.new("RGB", (cols * (tw + 10) + 10, rows * (th + 10) + 10), (235, 235, 235))
        for i, shot in enumerate(shots):
            thumb = shot.convert("RGB").resize((tw, th), Image.LANCZOS)
            sheet.paste(thumb, (10 + (i % cols) * (tw + 10), 10 + (i // cols) * (th + 10)))
        save_png(sheet, os.path.join(folder, "screens-%s.png" % lang))
