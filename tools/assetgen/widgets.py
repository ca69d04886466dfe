"""Reusable pieces of the game's look: buttons, panels, stones and a small set of line icons."""

import math

from gfx import CORAL, CREAM, INK, NAVY, NAVY2, NAVY3, SHADOW, TEAL, WHITE, Canvas, shade

LIP = 5  # height of the darker band under a raised button


def raised(cv, x, y, w, h, r, colour, pressed=False, outline=None):
    """A flat button body with a soft shadow and a darker lip; pressed sinks it onto the lip."""
    if pressed:
        cv.rrect(x, y + LIP, w, h - LIP, r, fill=shade(colour, 0.82))
        return y + LIP, h - LIP
    cv.rrect(x, y + 2, w, h - 2, r, fill=SHADOW)
    cv.rrect(x, y + LIP, w, h - LIP, r, fill=shade(colour, 0.72))
    cv.rrect(x, y, w, h - LIP, r, fill=colour)
    if outline is not None:
        cv.rrect(x, y, w, h - LIP, r, stroke=outline, lw=2)
    return y, h - LIP


def label_button(w, h, text, lang, colour, text_colour=WHITE, pressed=False, icon=None,
                 size=None, radius=None):
    cv = Canvas(w, h)
    r = h / 2 - 2 if radius is None else radius
    top, face = raised(cv, 0, 0, w, h, r, colour, pressed)
    size = size or min(30, face * 0.48)
    cy = top + face / 2
    if icon is None:
        cv.text(text, w / 2, cy, size, text_colour, lang, max_w=w - 2 * r * 0.6 - 12,
                shadow=(0, 0, 0, 0.18))
    else:
        isz = face * 0.56
        draw_icon(cv, icon, r * 0.55 + isz / 2 + 4, cy, isz, text_colour)
        left = r * 0.55 + isz + 12
        cv.text(text, (left + w - r * 0.5) / 2, cy, size, text_colour, lang,
                max_w=w - left - r * 0.5 - 4, shadow=(0, 0, 0, 0.18))
    return cv


def round_icon_button(d, icon, colour, pressed=False, icon_colour=WHITE, scale=0.5):
    cv = Canvas(d, d)
    top, face = raised(cv, 0, 0, d, d, d / 2, colour, pressed)
    draw_icon(cv, icon, d / 2, top + face / 2, face * scale, icon_colour)
    return cv


def panel(cv, x, y, w, h, r=22, colour=NAVY2, border=NAVY3):
    cv.rrect(x, y + 3, w, h, r, fill=SHADOW)
    cv.rrect(x, y, w, h, r, fill=colour)
    cv.rrect(x, y, w, h, r, stroke=border, lw=2)


def x_mark(cv, cx, cy, half, colour, lw, progress=1.0):
    """The cross, drawn stroke by stroke: progress 0..1 covers the first stroke, 1..2 the second."""
    p1 = min(1.0, progress)
    cv.line(cx - half, cy - half, cx - half + 2 * half * p1, cy - half + 2 * half * p1, colour, lw)
    if progress > 1.0:
        p2 = min(1.0, progress - 1.0)
        cv.line(cx + half, cy - half, cx + half - 2 * half * p2, cy - half + 2 * half * p2, colour,
                lw)


def o_mark(cv, cx, cy, r, colour, lw, progress=1.0):
    start = -math.pi / 2
    cv.arc(cx, cy, r, start, start + 2 * math.pi * min(1.0, progress), colour, lw)


def x_stone(cv, cx, cy, r):
    """Five-in-a-row stone of side 1: a dark disc with a coral cross."""
    cv.circle(cx, cy + r * 0.08, r, fill=(0, 0, 0, 0.3))
    cv.circle(cx, cy, r, fill=INK)
    cv.circle(cx, cy, r, stroke=shade(INK, 1.35), lw=max(1.0, r * 0.1))
    x_mark(cv, cx, cy, r * 0.42, CORAL, r * 0.26, 2.0)


def o_stone(cv, cx, cy, r):
    """Five-in-a-row stone of side 2: a white disc with a teal ring."""
    cv.circle(cx, cy + r * 0.08, r, fill=(0, 0, 0, 0.3))
    cv.circle(cx, cy, r, fill=CREAM)
    cv.circle(cx, cy, r, stroke=shade(CREAM, 0.8), lw=max(1.0, r * 0.1))
    o_mark(cv, cx, cy, r * 0.45, TEAL, r * 0.24)


def draw_icon(cv, name, cx, cy, s, colour):
    """Line icons on a size-s square centred at (cx, cy)."""
    lw = max(2.0, s * 0.12)
    h = s / 2
    c = cv.c
    if name == "back":
        cv.line(cx + h * 0.5, cy, cx - h * 0.6, cy, colour, lw)
        cv.line(cx - h * 0.6, cy, cx - h * 0.05, cy - h * 0.55, colour, lw)
        cv.line(cx - h * 0.6, cy, cx - h * 0.05, cy + h * 0.55, colour, lw)
    elif name == "close":
        cv.cross(cx, cy, h * 0.55, colour, lw * 1.1)
    elif name == "pause":
        cv.rrect(cx - h * 0.55, cy - h * 0.6, h * 0.38, h * 1.2, h * 0.1, fill=colour)
        cv.rrect(cx + h * 0.17, cy - h * 0.6, h * 0.38, h * 1.2, h * 0.1, fill=colour)
    elif name == "play":
        cv.polygon([(cx - h * 0.4, cy - h * 0.6), (cx + h * 0.65, cy), (cx - h * 0.4, cy + h * 0.6)],
                   fill=colour)
    elif name == "gear":
        teeth = 8
        for i in range(teeth):
            a = 2 * math.pi * i / teeth
            cv.line(cx + math.cos(a) * h * 0.55, cy + math.sin(a) * h * 0.55,
                    cx + math.cos(a) * h * 0.86, cy + math.sin(a) * h * 0.86, colour, lw * 1.5,
                    cap=0)
        cv.circle(cx, cy, h * 0.62, fill=colour)
        cv.circle(cx, cy, h * 0.26, fill=(0, 0, 0, 1))
        c.save()
        c.set_operator(0)  # clear the hole
        cv.circle(cx, cy, h * 0.26, fill=(0, 0, 0, 1))
        c.restore()
    elif name == "trophy":
        cv.polygon([(cx - h * 0.55, cy - h * 0.75), (cx + h * 0.55, cy - h * 0.75),
                    (cx + h * 0.45, cy - h * 0.05), (cx, cy + h * 0.2), (cx - h * 0.45, cy - h * 0.05)],
                   fill=colour)
        cv.arc(cx - h * 0.55, cy - h * 0.4, h * 0.28, math.pi / 2, 3 * math.pi / 2, colour, lw * 0.8)
        cv.arc(cx + h * 0.55, cy - h * 0.4, h * 0.28, -math.pi / 2, math.pi / 2, colour, lw * 0.8)
        cv.line(cx, cy + h * 0.15, cx, cy + h * 0.55, colour, lw)
        cv.rrect(cx - h * 0.45, cy + h * 0.55, h * 0.9, h * 0.25, h * 0.08, fill=colour)
    elif name == "podium":
        cv.rrect(cx - h * 0.3, cy - h * 0.55, h * 0.6, h * 1.35, h * 0.08, fill=colour)
        cv.rrect(cx - h * 0.9, cy - h * 0.1, h * 0.55, h * 0.9, h * 0.08, fill=colour)
        cv.rrect(cx + h * 0.35, cy + h * 0.15, h * 0.55, h * 0.65, h * 0.08, fill=colour)
    elif name == "people":
        cv.circle(cx - h * 0.35, cy - h * 0.35, h * 0.28, fill=colour)
        cv.circle(cx + h * 0.4, cy - h * 0.3, h * 0.24, fill=colour)
        cv.rrect(cx - h * 0.85, cy + h * 0.02, h * 1.0, h * 0.75, h * 0.35, fill=colour)
        cv.rrect(cx + h * 0.05, cy + h * 0.05, h * 0.8, h * 0.65, h * 0.3, fill=colour)
    elif name == "person_plus":
        cv.circle(cx - h * 0.2, cy - h * 0.35, h * 0.3, fill=colour)
        cv.rrect(cx - h * 0.75, cy + h * 0.05, h * 1.1, h * 0.75, h * 0.35, fill=colour)
        cv.line(cx + h * 0.65, cy - h * 0.55, cx + h * 0.65, cy + h * 0.05, colour, lw)
        cv.line(cx + h * 0.35, cy - h * 0.25, cx + h * 0.95, cy - h * 0.25, colour, lw)
    elif name == "mail":
        cv.rrect(cx - h * 0.85, cy - h * 0.55, h * 1.7, h * 1.1, h * 0.15, stroke=colour, lw=lw)
        cv.line(cx - h * 0.7, cy - h * 0.4, cx, cy + h * 0.1, colour, lw)
        cv.line(cx + h * 0.7, cy - h * 0.4, cx, cy + h * 0.1, colour, lw)
    elif name == "share":
        pts = [(cx + h * 0.5, cy - h * 0.55), (cx - h * 0.5, cy), (cx + h * 0.5, cy + h * 0.55)]
        cv.line(*pts[0], *pts[1], colour, lw * 0.8)
        cv.line(*pts[1], *pts[2], colour, lw * 0.8)
        for p in pts:
            cv.circle(p[0], p[1], h * 0.24, fill=colour)
    elif name == "bubble":
        cv.rrect(cx - h * 0.85, cy - h * 0.7, h * 1.7, h * 1.15, h * 0.45, fill=colour)
        cv.polygon([(cx - h * 0.35, cy + h * 0.35), (cx - h * 0.55, cy + h * 0.85),
                    (cx + h * 0.1, cy + h * 0.4)], fill=colour)
    elif name == "video":
        cv.rrect(cx - h * 0.85, cy - h * 0.6, h * 1.7, h * 1.2, h * 0.35, fill=colour)
        c.save()
        c.set_operator(0)
        cv.polygon([(cx - h * 0.25, cy - h * 0.32), (cx + h * 0.38, cy), (cx - h * 0.25, cy + h * 0.32)],
                   fill=(0, 0, 0, 1))
        c.restore()
    elif name == "dots":
        for i in range(3):
            for j in range(3):
                cv.circle(cx + (i - 1) * h * 0.6, cy + (j - 1) * h * 0.6, h * 0.17, fill=colour)
    elif name == "pad":
        cv.rrect(cx - h * 0.9, cy - h * 0.45, h * 1.8, h * 0.95, h * 0.45, fill=colour)
        c.save()
        c.set_operator(0)
        cv.line(cx - h * 0.55, cy, cx - h * 0.25, cy, (0, 0, 0, 1), lw * 0.7)
        cv.line(cx - h * 0.4, cy - h * 0.15, cx - h * 0.4, cy + h * 0.15, (0, 0, 0, 1), lw * 0.7)
        cv.circle(cx + h * 0.35, cy - h * 0.08, h * 0.1, fill=(0, 0, 0, 1))
        cv.circle(cx + h * 0.55, cy + h * 0.12, h * 0.1, fill=(0, 0, 0, 1))
        c.restore()
    elif name in ("sound_on", "sound_off"):
        cv.polygon([(cx - h * 0.8, cy - h * 0.25), (cx - h * 0.45, cy - h * 0.25), (cx - h * 0.05, cy - h * 0.65),
                    (cx - h * 0.05, cy + h * 0.65), (cx - h * 0.45, cy + h * 0.25), (cx - h * 0.8, cy + h * 0.25)],
                   fill=colour)
        if name == "sound_on":
            cv.arc(cx + h * 0.05, cy, h * 0.35, -0.9, 0.9, colour, lw * 0.8)
            cv.arc(cx + h * 0.05, cy, h * 0.7, -0.9, 0.9, colour, lw * 0.8)
        else:
            cv.cross(cx + h * 0.5, cy, h * 0.28, colour, lw * 0.8)
    elif name == "globe":
        cv.circle(cx, cy, h * 0.8, stroke=colour, lw=lw)
        c.save()
        c.translate(cx, cy)
        c.scale(0.45, 1)
        cv.circle(0, 0, h * 0.8, stroke=colour, lw=lw * 1.5)
        c.restore()
        cv.line(cx - h * 0.8, cy, cx + h * 0.8, cy, colour, lw * 0.8)
    elif name == "login":
        cv.rrect(cx - h * 0.1, cy - h * 0.75, h * 0.85, h * 1.5, h * 0.15, stroke=colour, lw=lw)
        cv.line(cx - h * 0.85, cy, cx + h * 0.3, cy, colour, lw)
        cv.line(cx + h * 0.3, cy, cx - h * 0.05, cy - h * 0.35, colour, lw)
        cv.line(cx + h * 0.3, cy, cx - h * 0.05, cy + h * 0.35, colour, lw)
    elif name == "logout":
        cv.rrect(cx - h * 0.8, cy - h * 0.75, h * 0.85, h * 1.5, h * 0.15, stroke=colour, lw=lw)
        cv.line(cx - h * 0.3, cy, cx + h * 0.85, cy, colour, lw)
        cv.line(cx + h * 0.85, cy, cx + h * 0.5, cy - h * 0.35, colour, lw)
        cv.line(cx + h * 0.85, cy, cx + h * 0.5, cy + h * 0.35, colour, lw)
    elif name == "retry":
        cv.arc(cx, cy, h * 0.62, -math.pi * 0.35, math.pi * 1.4, colour, lw)
        a = -math.pi * 0.35
        tip = (cx + math.cos(a) * h * 0.62, cy + math.sin(a) * h * 0.62)
        cv.polygon([(tip[0] - h * 0.3, tip[1] - h * 0.2), (tip[0] + h * 0.32, tip[1] - h * 0.3),
                    (tip[0] + h * 0.1, tip[1] + h * 0.32)], fill=colour)
    elif name == "menu":
        for dy in (-0.5, 0, 0.5):
            cv.line(cx - h * 0.7, cy + dy * h, cx + h * 0.7, cy + dy * h, colour, lw)
    elif name == "check":
        cv.line(cx - h * 0.6, cy, cx - h * 0.15, cy + h * 0.45, colour, lw * 1.2)
        cv.line(cx - h * 0.15, cy + h * 0.45, cx + h * 0.65, cy - h * 0.5, colour, lw * 1.2)
    elif name == "clock":
        cv.circle(cx, cy, h * 0.85, stroke=colour, lw=lw)
        cv.line(cx, cy, cx, cy - h * 0.5, colour, lw)
        cv.line(cx, cy, cx + h * 0.35, cy, colour, lw)
    elif name == "lock":
        cv.arc(cx, cy - h * 0.2, h * 0.42, math.pi, 2 * math.pi, colour, lw * 1.2)
        cv.line(cx - h * 0.42, cy - h * 0.2, cx - h * 0.42, cy, colour, lw * 1.2)
        cv.line(cx + h * 0.42, cy - h * 0.2, cx + h * 0.42, cy, colour, lw * 1.2)
        cv.rrect(cx - h * 0.7, cy - h * 0.05, h * 1.4, h * 0.95, h * 0.18, fill=colour)
    elif name == "grid3":
        for k in (-1, 1):
            cv.line(cx + k * h * 0.3, cy - h * 0.85, cx + k * h * 0.3, cy + h * 0.85, colour, lw)
            cv.line(cx - h * 0.85, cy + k * h * 0.3, cx + h * 0.85, cy + k * h * 0.3, colour, lw)
    else:
        raise ValueError("unknown icon " + name)


def night_background(w, h, seed_marks=True):
    cv = Canvas(w, h)
    cv.vgradient_rrect(0, 0, w, h, 0, shade(NAVY, 1.12), shade(NAVY, 0.8))
    # A faint board pattern and scattered marks give the surface depth without noise.
    for x in range(0, w + 1, 40):
        cv.line(x, 0, x, h, (1, 1, 1, 0.035), 1, cap=0)
    for y in range(0, h + 1, 40):
        cv.line(0, y, w, y, (1, 1, 1, 0.035), 1, cap=0)
    if seed_marks:
        marks = [(60, 130, "x"), (420, 90, "o"), (380, 250, "x"), (90, 400, "o"), (440, 470, "x"),
                 (40, 620, "x"), (400, 690, "o"), (250, 780, "x"), (200, 260, "o"), (300, 520, "o")]
        for x, y, kind in marks:
            if kind == "x":
                x_mark(cv, x, y, 13, (1, 1, 1, 0.06), 8, 2.0)
            else:
                o_mark(cv, x, y, 14, (1, 1, 1, 0.06), 7)
    return cv
