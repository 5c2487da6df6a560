#!/usr/bin/env python3
"""Writes every sprite of the game as a small SVG file into content/sprites/, plus its README table.

The engine rasterises SVG with the simple renderer inside SDL2_image, so the files keep to paths, rect,
circle, ellipse, polygon, groups with transforms, fills, strokes and opacity; the sky alone has a linear
gradient. World sprites are drawn at 100 px per world unit, interface sprites at the 1920 x 1080
reference. Edit the drawings here and run the script again: the output is deterministic.

    python3 scripts/make_sprites.py [output-folder]
"""

import math
import os
import sys

INK = "#2B2B3A"
CREAM = "#FFE9C4"
BLUSH = "#FF8FA3"
ACCENT = "#FFF533"
GROUND = "#7A5230"
GRASS = "#5CC94B"
BOX = "#D9A05B"
CACTUS = "#3FA34D"
TNT = "#E23B3B"
WATER = "#3BA7E2"
LAVA = "#FF6A1A"
CREST = "#FFD23F"
COIN = "#FFD23F"
COIN_RIM = "#E0A800"
WHITE = "#FFFFFF"
HEART = "#FF4D6D"

# ---------------------------------------------------------------- drawing helpers


def num(x):
    s = f"{x:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def _attrs(kw):
    out = []
    for key, value in kw.items():
        if value is None:
            continue
        name = key.rstrip("_").replace("_", "-")
        if isinstance(value, float):
            value = num(value)
        out.append(f'{name}="{value}"')
    return (" " + " ".join(out)) if out else ""


def ol(width, colour=INK, **kw):
    """The dark rounded outline every shape carries."""
    return dict(stroke=colour, stroke_width=float(width), stroke_linejoin="round",
                stroke_linecap="round", **kw)


def rect(x, y, w, h, rx=0, **kw):
    r = f' rx="{num(rx)}"' if rx else ""
    return f'<rect x="{num(x)}" y="{num(y)}" width="{num(w)}" height="{num(h)}"{r}{_attrs(kw)}/>'


def circle(cx, cy, r, **kw):
    return f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(r)}"{_attrs(kw)}/>'


def ellipse(cx, cy, rx, ry, **kw):
    return f'<ellipse cx="{num(cx)}" cy="{num(cy)}" rx="{num(rx)}" ry="{num(ry)}"{_attrs(kw)}/>'


def path(d, **kw):
    return f'<path d="{d}"{_attrs(kw)}/>'


def poly(points, **kw):
    pts = " ".join(f"{num(x)},{num(y)}" for x, y in points)
    return f'<polygon points="{pts}"{_attrs(kw)}/>'


def line(x1, y1, x2, y2, colour=INK, width=2.0, **kw):
    return path(f"M{num(x1)},{num(y1)} L{num(x2)},{num(y2)}", fill="none",
                **ol(width, colour), **kw)


def group(children, transform=None, **kw):
    t = f' transform="{transform}"' if transform else ""
    return f"<g{t}{_attrs(kw)}>\n" + "\n".join(children) + "\n</g>"


def tube(d, width, colour, sw, ink=INK):
    """A thick outlined stroke: the ink stroke below, the colour on top."""
    return [path(d, fill="none", **ol(width + 2 * sw, ink)),
            path(d, fill="none", **ol(width, colour))]


def star_points(cx, cy, r_out, r_in, n=5, rot=-90.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def heart_d(cx, cy, s):
    """A heart of width about 2*s centred on (cx, cy)."""
    p = lambda x, y: f"{num(cx + x * s)},{num(cy + y * s)}"
    return (f"M{p(0, 0.85)} C{p(-0.35, 0.55)} {p(-1, 0.2)} {p(-1, -0.3)} "
            f"C{p(-1, -0.75)} {p(-0.55, -0.95)} {p(-0.27, -0.9)} "
            f"C{p(-0.1, -0.86)} {p(0, -0.7)} {p(0, -0.55)} "
            f"C{p(0, -0.7)} {p(0.1, -0.86)} {p(0.27, -0.9)} "
            f"C{p(0.55, -0.95)} {p(1, -0.75)} {p(1, -0.3)} "
            f"C{p(1, 0.2)} {p(0.35, 0.55)} {p(0, 0.85)} Z")


def mix(a, b, t):
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(x + (y - x) * t):02X}" for x, y in zip(ca, cb))


def darker(c, t=0.25):
    return mix(c, "#000000", t)


def lighter(c, t=0.35):
    return mix(c, "#FFFFFF", t)


def periodic(x, period, terms):
    """Sum of sines that repeats every `period`: terms are (harmonic, amplitude, phase)."""
    return sum(a * math.sin(2 * math.pi * k * x / period + ph) for k, a, ph in terms)


# ---------------------------------------------------------------- the catalogue

SPRITES = []  # (file, width, height, body, pivot, description, group)


def sprite(name, w, h, body, desc, pivot="centre", section="world"):
    SPRITES.append((name, w, h, "\n".join(body) if isinstance(body, list) else body, pivot, desc,
                    section))


def svg_text(w, h, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{num(w)}" height="{num(h)}" '
            f'viewBox="0 0 {num(w)} {num(h)}">\n{body}\n</svg>\n')


# ---------------------------------------------------------------- character
#
# Every character is the same ragdoll in one saturated body colour with a cream face; what tells them
# apart is a look: a hat (or hair), a face (eyewear, facial hair, brows, freckles) and an outfit on the
# torso, the sleeves and the legs. Head drawings keep the head itself in the 50 x 50 box of character 0
# and pad the picture evenly on both sides for what sticks out, so every head still hangs from its centre.

KHAKI = "#E3CC8F"
LEATHER = "#8B5A2B"
DENIM = "#3D5A99"
SHOE = "#3B3B4F"
GOLD = "#FFD23F"
SILVER = "#DDE2EA"
NAVY = "#2E3A6B"
RED = "#E23B3B"

LOOKS = [
    dict(name="blue", body="#3A7BFF"),
    dict(name="sporty", body="#E23BA0", hat="cap", face=["freckles"], outfit="jersey",
         upper_leg=WHITE, lower_leg="#E23BA0", shoe=WHITE, pad=(12, 6)),
    dict(name="explorer", body="#2EC27E", hat="pith", face=["glasses"], outfit="explorer",
         upper_leg=KHAKI, lower_leg=darker("#2EC27E", 0.28), shoe=LEATHER, pad=(5, 10)),
    dict(name="builder", body="#FF8A1F", hat="hardhat", face=["moustache"], outfit="hivis",
         glove=GOLD, upper_leg=DENIM, lower_leg=DENIM, shoe="#6B4226", pad=(3, 8)),
    dict(name="pirate", body="#E5322D", hat="bandana", face=["stubble", "patch", "earring"],
         outfit="stripes", sleeve_bands=WHITE, upper_leg=NAVY, lower_leg=NAVY, shoe="#23232E",
         pad=(10, 2)),
    dict(name="wizard", body="#8A4DFF", hat="wizard", face=["beard"], outfit="robe", cuff=GOLD,
         upper_leg=darker("#8A4DFF", 0.3), lower_leg=darker("#8A4DFF", 0.3), shoe=GOLD, pad=(3, 46)),
    dict(name="chef", body="#17B7B0", hat="toque", face=["handlebar"], outfit="apron", cuff=WHITE,
         upper_leg="#4A4A5C", lower_leg="#4A4A5C", shoe=SHOE, pad=(3, 22)),
    dict(name="cowboy", body="#F2B705", hat="cowboy", face=["brows", "stubble"], outfit="vest",
         upper_leg=DENIM, lower_leg=DENIM, shoe=LEATHER, pad=(7, 15)),
    dict(name="punk", body="#7BC62D", hat="mohawk", face=["shades"], outfit="leather",
         sleeve="#34343F", lower_sleeve="#7BC62D", upper_leg="#34343F", lower_leg="#34343F",
         shoe="#23232E", pad=(3, 17)),
    dict(name="gentleman", body="#2B4BB8", hat="tophat", face=["raised_brow", "monocle"],
         outfit="suit", cuff=WHITE, upper_leg="#3F3F52", lower_leg="#3F3F52", shoe="#23232E",
         pad=(3, 31)),
    dict(name="royal", body="#FF6FB5", hat="crown", face=["lashes"], outfit="royal", glove=WHITE,
         upper_leg=darker("#FF6FB5", 0.25), lower_leg=darker("#FF6FB5", 0.25), shoe=GOLD,
         pad=(3, 15)),
]


def torso(c, sw=2.5):
    shade = darker(c, 0.3)
    b = [rect(sw / 2, sw / 2, 50 - sw, 80 - sw, 14, fill=c)]
    b.append(poly([(15, 1.5), (35, 1.5), (25, 14)], fill=CREAM, **ol(1.8)))  # collar
    b.append(path("M9,20 Q11,40 10,52", fill="none", **ol(2.2, lighter(c, 0.3))))  # sheen
    b.append(rect(sw / 2, 56, 50 - sw, 9, fill=shade))  # belt
    b.append(rect(19.5, 55, 11, 11, 2.5, fill=CREST, **ol(1.8)))  # buckle
    b.append(path("M1.25,56 H48.75 M1.25,65 H48.75", fill="none", **ol(1.8)))
    b.append(circle(25, 32, 7, fill=lighter(c, 0.45), **ol(1.8)))  # badge
    b.append(poly(star_points(25, 32.3, 4.6, 2.0), fill=WHITE))
    b.append(rect(sw / 2, sw / 2, 50 - sw, 80 - sw, 14, fill="none", **ol(sw)))
    return b


def belt(colour, buckle):
    return [rect(1.25, 56, 47.5, 9, fill=colour), rect(19.5, 55, 11, 11, 2.5, fill=buckle, **ol(1.8)),
            path("M1.25,56 H48.75 M1.25,65 H48.75", fill="none", **ol(1.8))]


def outfit_jersey(c):
    b = [rect(4, 14, 4, 56, fill=WHITE), rect(42, 14, 4, 56, fill=WHITE)]
    b += tube("M15,2 L25,13 L35,2", 3.2, WHITE, 1.2)  # V-neck trim
    b += tube("M17,27 H33 L23,52", 5.0, WHITE, 1.5)  # the shirt number
    b.append(path("M2.3,70 H47.7", fill="none", **ol(1.8)))
    return b


def outfit_explorer(c):
    b = [poly([(15, 1.5), (35, 1.5), (25, 12)], fill=lighter(c, 0.35), **ol(1.8))]
    for x in (4, 30):
        b.append(rect(x, 10, 16, 54, 4, fill=KHAKI, **ol(1.8)))
        b.append(rect(x + 2.5, 28, 11, 11, 2, fill=darker(KHAKI, 0.12), **ol(1.5)))
        b.append(path(f"M{num(x + 2.5)},31.5 H{num(x + 13.5)}", fill="none", **ol(1.3)))
        b.append(circle(x + 8, 33.5, 1.2, fill=INK))
    b += tube("M9,4 L43,56", 3.5, LEATHER, 1.2)  # satchel strap
    b += belt(LEATHER, GOLD)
    return b


def outfit_hivis(c):
    vest = "#D4F53C"
    b = [poly([(15, 1.5), (35, 1.5), (25, 14)], fill=CREAM, **ol(1.8))]
    for x in (4, 29):
        b.append(rect(x, 8, 17, 52, 5, fill=vest, **ol(1.8)))
        for y in (30, 44):
            b.append(rect(x, y, 17, 5, fill=SILVER, **ol(1.3)))
    b += belt(LEATHER, SILVER)
    b.append(rect(33, 58, 9, 10, 2, fill=darker(LEATHER, 0.2), **ol(1.5)))  # tool pouch
    return b


def outfit_stripes(c):
    b = [rect(1.25, y, 47.5, 6, fill=WHITE) for y in (17, 29, 41)]
    b.append(poly([(17, 1.5), (33, 1.5), (25, 12)], fill=CREAM, **ol(1.8)))
    b.append(path("M1.25,56 H48.75 V65 H1.25 Z", fill=INK))  # sash
    b.append(rect(17, 53.5, 16, 14, 3, fill=GOLD, **ol(1.8)))
    b.append(rect(21.5, 57.5, 7, 6, 1, fill=INK))
    return b


def outfit_robe(c):
    b = [poly([(16, 1.5), (34, 1.5), (25, 11)], fill=darker(c, 0.3), **ol(1.8))]
    for x, y, r in ((13, 22, 4.2), (36, 36, 3.4), (16, 47, 3.0), (33, 70, 3.2)):
        b.append(poly(star_points(x, y, r, r * 0.45), fill=GOLD, **ol(1.0)))
    b.append(path("M31,16 A8,8 0 1 0 39,28 A6,6 0 1 1 31,16 Z", fill=GOLD, **ol(1.2)))  # moon
    b += tube("M1.5,57 Q25,63 48.5,57", 3.5, GOLD, 1.2)  # rope belt
    b += tube("M30,60 L32,70", 2.2, GOLD, 1.0)
    b.append(circle(32.2, 71.5, 2.3, fill=GOLD, **ol(1.2)))
    return b


def outfit_apron(c):
    b = [path("M12,16 H38 V66 Q38,75 29,75 H21 Q12,75 12,66 Z", fill=WHITE, **ol(1.8))]
    b += [path("M1.25,41 H12 M38,41 H48.75", fill="none", **ol(3.0, INK)),
          path("M1.25,41 H12 M38,41 H48.75", fill="none", **ol(1.4, WHITE))]  # apron ties
    b.append(rect(18, 46, 14, 11, 2, fill=lighter(c, 0.75), **ol(1.5)))  # pocket
    b.append(poly([(13, 1.5), (37, 1.5), (25, 15)], fill=RED, **ol(1.8)))  # neckerchief
    b.append(circle(25, 12, 3, fill=darker(RED, 0.2), **ol(1.3)))
    return b


def outfit_vest(c):
    b = []
    for x in (3.5, 30.5):
        b.append(rect(x, 10, 16, 52, 5, fill=LEATHER, **ol(1.8)))
        b += [line(x + 3 + k * 3.5, 62, x + 3 + k * 3.5, 67, colour=darker(LEATHER, 0.25), width=1.6)
              for k in range(3)]  # fringe
    b.append(poly(star_points(11.5, 30, 6.2, 2.8), fill=SILVER, **ol(1.2)))  # sheriff star
    b.append(poly([(13, 1.5), (37, 1.5), (25, 17)], fill=RED, **ol(1.8)))  # neckerchief
    b += belt(darker(LEATHER, 0.25), SILVER)
    return b


def outfit_leather(c):
    jacket = "#34343F"
    b = [path("M1.25,8 Q1.25,1.25 14,1.25 H22 V78.75 H14 Q1.25,78.75 1.25,66 Z", fill=jacket),
         path("M48.75,8 Q48.75,1.25 36,1.25 H29 V78.75 H36 Q48.75,78.75 48.75,66 Z", fill=jacket)]
    b.append(poly([(22, 1.5), (14, 1.5), (22, 22)], fill="#4A4A58", **ol(1.6)))  # lapels
    b.append(poly([(29, 1.5), (36, 1.5), (29, 22)], fill="#4A4A58", **ol(1.6)))
    b.append(path("M22,1.5 V78.5 M29,1.5 V78.5", fill="none", **ol(1.6)))
    b.append(path("M27,24 V74", fill="none", **ol(1.2, SILVER)))  # zip
    for x, y in ((6, 8), (10, 6), (40, 6), (44, 8), (6, 14), (44, 14)):
        b.append(circle(x, y, 1.4, fill=SILVER, **ol(0.8)))
    b.append(path("M25.5,34 L24,40 L27,40 L25.5,46", fill="none", **ol(1.6, INK)))  # bolt on the shirt
    return b


def outfit_suit(c):
    b = [poly([(15, 1.5), (35, 1.5), (25, 36)], fill=WHITE, **ol(1.8))]  # shirt
    b.append(path("M25,12 V34", fill="none", **ol(1.6, "#B8142E")))  # tie
    b.append(poly([(15, 1.5), (22, 1.5), (25, 36), (17, 20)], fill=darker(c, 0.3), **ol(1.6)))
    b.append(poly([(35, 1.5), (28, 1.5), (25, 36), (33, 20)], fill=darker(c, 0.3), **ol(1.6)))
    b.append(poly([(18, 4), (25, 8), (18, 12)], fill="#D61F3C", **ol(1.4)))  # bow tie
    b.append(poly([(32, 4), (25, 8), (32, 12)], fill="#D61F3C", **ol(1.4)))
    b.append(circle(25, 8, 2.2, fill="#B8142E", **ol(1.2)))
    b.append(poly([(35, 24), (43, 24), (39, 20)], fill=WHITE, **ol(1.2)))  # pocket square
    b.append(path("M34,24 H44", fill="none", **ol(1.6)))
    for y in (44, 54):
        b.append(circle(25, y, 2.0, fill=INK))
    return b


def outfit_royal(c):
    b = [path("M2,16 Q25,30 48,16 V9 Q48,1.5 36,1.5 H14 Q2,1.5 2,9 Z", fill=WHITE, **ol(1.8))]
    for x, y in ((8, 8), (16, 15), (25, 10), (34, 15), (42, 8), (12, 4), (38, 4)):
        b.append(path(f"M{num(x)},{num(y - 1.8)} L{num(x + 1.2)},{num(y + 1.5)} "
                      f"L{num(x - 1.2)},{num(y + 1.5)} Z", fill=INK))  # ermine spots
    b.append(path("M12,24 Q25,40 38,24", fill="none", **ol(1.8, GOLD)))  # chain
    b.append(circle(25, 35, 5.5, fill=GOLD, **ol(1.6)))
    b.append(circle(25, 35, 2.4, fill=RED))
    b += belt(GOLD, WHITE)
    return b


OUTFITS = dict(jersey=outfit_jersey, explorer=outfit_explorer, hivis=outfit_hivis,
               stripes=outfit_stripes, robe=outfit_robe, apron=outfit_apron, vest=outfit_vest,
               leather=outfit_leather, suit=outfit_suit, royal=outfit_royal)


def torso_of(look, sw=2.5):
    c = look["body"]
    if "outfit" not in look:
        return torso(c, sw)
    b = [rect(sw / 2, sw / 2, 50 - sw, 80 - sw, 14, fill=c)]
    b.append(path("M9,20 Q11,40 10,52", fill="none", **ol(2.2, lighter(c, 0.3))))  # sheen
    b += OUTFITS[look["outfit"]](c)
    b.append(rect(sw / 2, sw / 2, 50 - sw, 80 - sw, 14, fill="none", **ol(sw)))
    return b


def head_base(c, sw=2.5, tuft=True):
    b = [path("M21,6 Q23,-1 29,2 Q26,4 27,7", fill=c, **ol(1.8))] if tuft else []
    b.append(circle(25, 25.5, 23.5 - sw / 2, fill=c, **ol(sw)))
    b.append(ellipse(25, 28.5, 18, 16.5, fill=CREAM, **ol(1.8)))
    return b


def eyes(face, covered=()):
    b = []
    for x in (18.5, 31.5):
        if x in covered:
            continue
        if face == "normal":
            b.append(ellipse(x, 26, 2.6, 3.4, fill=INK))
            b.append(circle(x + 0.9, 24.8, 0.95, fill=WHITE))
        elif face == "happy":
            x = x - 0.5 if x < 25 else x + 0.5
            b.append(path(heart_d(x, 25.5, 4.4), fill=HEART, **ol(1.3)))
            b.append(circle(x - 1.6, 23.6, 0.9, fill=WHITE))
        else:
            b.append(line(x - 3, 23, x + 3, 29, width=2.2))
            b.append(line(x + 3, 23, x - 3, 29, width=2.2))
    return b


def cheeks(face):
    if face == "normal":
        return [ellipse(13.5, 32, 2.8, 1.7, fill=BLUSH, fill_opacity=0.7),
                ellipse(36.5, 32, 2.8, 1.7, fill=BLUSH, fill_opacity=0.7)]
    if face == "happy":
        return [ellipse(12.5, 32.5, 3.2, 2.0, fill=BLUSH), ellipse(37.5, 32.5, 3.2, 2.0, fill=BLUSH)]
    return []


def mouth(face):
    if face == "normal":
        return [path("M19.5,34 Q25,39.5 30.5,34", fill="none", **ol(2.0))]
    if face == "happy":
        return [path("M17,32 Q25,33.5 33,32 Q32,42.5 25,42.5 Q18,42.5 17,32 Z", fill="#8A2438",
                     **ol(1.8)),
                path("M20.5,39.6 Q25,36.2 29.5,39.6 Q27.5,42 25,42 Q22.5,42 20.5,39.6 Z",
                     fill="#FF7A8E")]
    return [path("M18.5,36.5 Q21.5,33.8 24.5,36.5 Q27.5,39.2 31.5,35.8", fill="none", **ol(2.0)),
            path("M26.2,37.5 Q26,42.5 28.6,42.3 Q31,42 30,37", fill="#FF7A8E", **ol(1.5))]


def head_normal(c):
    return head_base(c) + eyes("normal") + cheeks("normal") + mouth("normal")


def head_happy(c):
    return head_base(c) + eyes("happy") + cheeks("happy") + mouth("happy")


def head_dead(c):
    return head_base(c) + eyes("dead") + mouth("dead")


# Hats, in the head's own 50 x 50 box: the head's top is at y 3.25, its sides at x 2.75 and 47.25.
def hat_cap(c):
    cap, visor = GOLD, darker(GOLD, 0.2)
    return [path("M40,17.5 Q55,14.5 61,20 Q53,23.5 40,22 Z", fill=visor, **ol(1.8)),
            path("M2.7,20 A23,23 0 0 1 47.3,20 Q25,15 2.7,20 Z", fill=cap, **ol(2.2)),
            path("M25,1.6 Q21,9 20.5,17", fill="none", **ol(1.4)),
            circle(33, 10, 4.2, fill=c, **ol(1.4)),
            poly(star_points(33, 10.3, 2.8, 1.2), fill=WHITE),
            circle(25, 1.8, 2.2, fill=cap, **ol(1.4))]


def hat_pith(c):
    return [path("M5.5,15 Q5,-7 25,-7 Q45,-7 44.5,15 Z", fill=KHAKI, **ol(2.2)),
            path("M5.6,10 H44.4 V14.5 H5.6 Z", fill=darker(KHAKI, 0.3), **ol(1.4)),
            path("M25,-7 Q20,3 19,10 M25,-7 Q30,3 31,10", fill="none", **ol(1.2, darker(KHAKI, 0.2))),
            ellipse(25, 15.5, 27.5, 4.5, fill=lighter(KHAKI, 0.2), **ol(2.0)),
            circle(25, -7, 2.4, fill=KHAKI, **ol(1.4))]


def hat_hardhat(c):
    shell = GOLD
    return [path("M4.5,17 Q4,-4 25,-4 Q46,-4 45.5,17 Z", fill=shell, **ol(2.2)),
            rect(21, -4.5, 8, 21, 3, fill=lighter(shell, 0.45), **ol(1.4)),
            rect(-0.5, 14.5, 51, 5, 2.5, fill=darker(shell, 0.12), **ol(2.0)),
            path("M10,6 Q12,1 17,-1", fill="none", **ol(1.8, WHITE))]


def hat_bandana(c):
    cloth = NAVY
    b = [poly([(5, 17), (-7, 22), (-4, 27)], fill=cloth, **ol(1.6)),
         poly([(5, 18), (-5, 30), (0, 32)], fill=cloth, **ol(1.6)),
         path("M3.1,20 Q2.5,2.3 25,2.2 Q47.5,2.3 46.9,20 Q25,13.5 3.1,20 Z", fill=cloth, **ol(2.2)),
         circle(5, 17.5, 3, fill=cloth, **ol(1.6))]
    for x, y in ((14, 9), (25, 6), (36, 9), (19, 14.5), (31, 14.5), (42, 15)):
        b.append(circle(x, y, 1.5, fill=WHITE))
    return b


def hat_wizard(c):
    felt = darker(c, 0.25)
    return [path("M7,12 Q17,-12 23,-38 Q26,-46 34,-42 Q29,-38 29,-30 Q33,-8 43,12 Z", fill=felt,
                 **ol(2.2)),
            poly(star_points(21, -3, 4.5, 2.0), fill=GOLD, **ol(1.0)),
            poly(star_points(29, -20, 3.2, 1.4), fill=GOLD, **ol(1.0)),
            path("M9,6 Q25,11 41,6 L42.5,10.5 Q25,16 7.5,10.5 Z", fill=GOLD, **ol(1.4)),
            ellipse(25, 13, 25, 4.8, fill=felt, **ol(2.0))]


def hat_toque(c):
    b = [circle(14, -3, 9, fill=WHITE, **ol(2.0)), circle(36, -3, 9, fill=WHITE, **ol(2.0)),
         circle(25, -9, 10.5, fill=WHITE, **ol(2.0))]
    b.append(path("M14,3 Q15,-1 18,-2 M32,-2 Q35,-1 36,3", fill="none", **ol(1.2, "#C9D3DC")))
    b.append(rect(8.5, 2, 33, 13, 3, fill=WHITE, **ol(2.0)))
    b.append(path("M15,4.5 V12.5 M21.5,4.5 V12.5 M28.5,4.5 V12.5 M35,4.5 V12.5", fill="none",
                  **ol(1.0, "#C9D3DC")))
    return b


def hat_cowboy(c):
    felt = LEATHER
    return [path("M11,11 Q10,-10 17,-12 Q25,-7 33,-12 Q40,-10 39,11 Z", fill=felt, **ol(2.2)),
            path("M11.2,6 H38.8 V11 H11.2 Z", fill=darker(felt, 0.35), **ol(1.4)),
            path("M-5,6 Q0,15 25,14 Q50,15 55,6 Q53,19 25,20 Q-3,19 -5,6 Z", fill=lighter(felt, 0.1),
                 **ol(2.0))]


def hat_mohawk(c):
    hair = "#FF4DA6"
    pts = [(15, 9), (12, -6), (19, 2), (20, -13), (25, 0), (30, -13), (31, 2), (38, -6), (35, 9)]
    return [poly(pts, fill=hair, **ol(2.0)),
            path("M20,-9 L22,2 M30,-9 L28,2", fill="none", **ol(1.2, lighter(hair, 0.4)))]


def hat_tophat(c):
    felt = "#34343F"
    return [rect(12.5, -28, 25, 37, 2.5, fill=felt, **ol(2.2)),
            rect(12.5, 1, 25, 5.5, fill="#D61F3C", **ol(1.4)),
            path("M16.5,-24 V-2", fill="none", **ol(2.0, "#5A5A6E")),
            path("M3,11 Q3,6 10,6.5 H40 Q47,6 47,11 Q25,15 3,11 Z", fill=felt, **ol(2.0))]


def hat_crown(c):
    pts = [(9, 13), (7, -5), (15.5, 3), (20, -9), (25, 1), (30, -9), (34.5, 3), (43, -5), (41, 13)]
    b = [poly(pts, fill=GOLD, **ol(2.0)), rect(8.5, 7, 33, 6.5, 2, fill=darker(GOLD, 0.15), **ol(1.4))]
    for x, y in ((7, -5), (20, -9), (30, -9), (43, -5)):
        b.append(circle(x, y - 1, 1.9, fill=WHITE, **ol(1.2)))
    b += [circle(16, 10.2, 1.8, fill=RED, **ol(1.0)), circle(25, 10.2, 2.1, fill="#3A7BFF", **ol(1.0)),
          circle(34, 10.2, 1.8, fill=RED, **ol(1.0))]
    return b


HATS = dict(cap=hat_cap, pith=hat_pith, hardhat=hat_hardhat, bandana=hat_bandana, wizard=hat_wizard,
            toque=hat_toque, cowboy=hat_cowboy, mohawk=hat_mohawk, tophat=hat_tophat, crown=hat_crown)


def face_extras(look, face):
    """What goes between the eyes and the mouth: freckles, stubble, brows, lashes, beards."""
    b = []
    traits = look.get("face", [])
    if "freckles" in traits:
        for x, y in ((11, 30), (13.5, 31.5), (11.5, 33), (39, 30), (36.5, 31.5), (38.5, 33)):
            b.append(circle(x, y, 0.8, fill="#D9825B"))
    if "stubble" in traits:
        for x, y in ((17, 39), (20, 41.5), (23.5, 43), (26.5, 43), (30, 41.5), (33, 39), (21.5, 38.5),
                     (28.5, 38.5), (25, 40.8)):
            b.append(circle(x, y, 0.75, fill="#B98F6E"))
    if "brows" in traits:
        b.append(path("M14,19.5 Q18.5,17 23,19.5 M27,19.5 Q31.5,17 36,19.5", fill="none",
                      **ol(2.6, "#6B4226")))
    if "raised_brow" in traits:
        b.append(path("M14.5,20.5 Q18.5,19 22.5,20.5 M27.5,17 Q31.5,15 35.5,17.5", fill="none",
                      **ol(2.0, INK)))
    if "lashes" in traits and face != "dead":
        b.append(path("M14.8,23.2 L13,21.5 M15.8,22.2 L14.8,20.2 M35.2,23.2 L37,21.5 "
                      "M34.2,22.2 L35.2,20.2", fill="none", **ol(1.2)))
    if "beard" in traits:
        b.append(path("M7.5,30 Q8,56 25,64 Q42,56 42.5,30 Q36,38 25,38.5 Q14,38 7.5,30 Z",
                      fill="#F4F4F8", **ol(1.8)))
        b.append(path("M17,48 Q19,54 23,57 M33,48 Q31,54 27,57", fill="none", **ol(1.2, "#C9CDD8")))
    return b


def face_over(look, face):
    """What goes over the mouth and the eyes: moustaches, eyewear, earrings."""
    b = []
    traits = look.get("face", [])
    if "beard" in traits:
        b.append(path("M25,33 Q19,30 13,34 Q17,37.5 25,35 Q33,37.5 37,34 Q31,30 25,33 Z",
                      fill="#F4F4F8", **ol(1.5)))
    if "moustache" in traits:
        b.append(path("M16.5,34 Q20.5,29 25,31.5 Q29.5,29 33.5,34 Q29.5,35.5 25,34 Q20.5,35.5 16.5,34 Z",
                      fill="#6B4226", **ol(1.5)))
    if "handlebar" in traits:
        b.append(path("M25,32 Q20,29.5 15,32.5 Q12,33.5 11.5,30.5 Q11,35.5 17,35 Q22,35 25,33.4 "
                      "Q28,35 33,35 Q39,35.5 38.5,30.5 Q38,33.5 35,32.5 Q30,29.5 25,32 Z", fill=INK,
                      **ol(1.0)))
    if "glasses" in traits:
        for x in (18.5, 31.5):
            b.append(circle(x, 26, 5.6, fill="#BDE8FF", fill_opacity=0.3, **ol(1.8)))
        b.append(path("M24.1,25.4 Q25,24.4 25.9,25.4 M12.9,25 L7.5,23.5 M37.1,25 L42.5,23.5",
                      fill="none", **ol(1.6)))
    if "shades" in traits:
        for x in (11.5, 25.8):
            b.append(rect(x, 21.2, 12.7, 9.3, 3.5, fill="#1E1E2A", **ol(1.6)))
        b.append(path("M24.2,24 Q25,23 25.8,24 M11.5,23.5 L6.5,22 M38.5,23.5 L43.5,22", fill="none",
                      **ol(1.6)))
        for x in (17.85, 32.15):
            if face == "normal":
                b.append(path(f"M{num(x - 3.5)},27.5 L{num(x - 0.5)},23.5", fill="none",
                              **ol(1.5, WHITE)))
            elif face == "happy":
                b.append(path(heart_d(x, 25.8, 2.8), fill=HEART))
            else:
                b.append(line(x - 2.2, 23.6, x + 2.2, 28, colour=WHITE, width=1.5))
                b.append(line(x + 2.2, 23.6, x - 2.2, 28, colour=WHITE, width=1.5))
    if "monocle" in traits:
        b.append(circle(31.5, 26, 5.8, fill="#BDE8FF", fill_opacity=0.3, **ol(1.8, COIN_RIM)))
        b.append(path("M36.5,29 Q40,36 37.5,44", fill="none", **ol(1.1, COIN_RIM)))
    if "patch" in traits:
        b.append(path("M3.6,20 L46.4,13.5", fill="none", **ol(1.6)))
        b.append(ellipse(18.5, 26, 5.6, 5.2, fill=INK))
    if "earring" in traits:
        b.append(circle(4.2, 34, 2.4, fill="none", **ol(1.4, GOLD)))
    return b


def head_of(look, face):
    c = look["body"]
    if "hat" not in look:
        return {"normal": head_normal, "happy": head_happy, "dead": head_dead}[face](c)
    covered = (18.5,) if "patch" in look.get("face", []) else ()
    b = head_base(c, tuft=False) + eyes(face, covered) + cheeks(face)
    b += face_extras(look, face) + mouth(face) + face_over(look, face) + HATS[look["hat"]](c)
    return b


def head_sprite(look, face):
    """The head's drawing and size: the 50 x 50 head, padded evenly for what sticks out."""
    px, py = look.get("pad", (0, 0))
    body = head_of(look, face)
    if px or py:
        body = [group(body, f"translate({num(px)} {num(py)})")]
    return body, 50 + 2 * px, 50 + 2 * py


def limb(w, h, c, end=None, end_colour=None, sw=2.2, bands=()):
    r = w / 2 - sw / 2
    b = [rect(sw / 2, sw / 2, w - sw, h - sw, r, fill=c)]
    b.append(path(f"M{num(w * 0.3)},{num(h * 0.25)} V{num(h * 0.55)}", fill="none",
                  **ol(1.6, lighter(c, 0.3))))
    for y, bh, colour in bands:
        b.append(rect(sw / 2, y, w - sw, bh, fill=colour, **ol(1.2)))
    if end == "hand":
        b.append(rect(sw / 2, h * 0.62, w - sw, 2.0, fill=darker(c, 0.3)))
        b.append(circle(w / 2, h - w / 2, w / 2 - sw / 2, fill=end_colour or CREAM, **ol(sw)))
        b.append(rect(sw / 2, sw / 2, w - sw, h * 0.7, r, fill="none", **ol(sw)))
        return b
    if end == "shoe":
        b.append(path(f"M{num(sw / 2)},{num(h * 0.68)} H{num(w - sw / 2)} V{num(h - r - sw / 2)} "
                      f"A{num(r)},{num(r)} 0 0 1 {num(w - sw / 2 - r)},{num(h - sw / 2)} "
                      f"H{num(sw / 2 + r)} A{num(r)},{num(r)} 0 0 1 {num(sw / 2)},"
                      f"{num(h - r - sw / 2)} Z", fill=end_colour))
        b.append(path(f"M{num(sw / 2)},{num(h * 0.68)} H{num(w - sw / 2)}", fill="none",
                      **ol(1.8)))
        stripe = darker(end_colour, 0.2) if end_colour == WHITE else WHITE
        b.append(rect(4, h * 0.68 + 3, w - 8, 2.2, 1.1, fill=stripe, fill_opacity=0.85))
    b.append(rect(sw / 2, sw / 2, w - sw, h - sw, r, fill="none", **ol(sw)))
    return b


def limbs_of(look):
    """Upper arm, lower arm, upper leg and lower leg drawings of a look."""
    sleeve = look.get("sleeve", look["body"])
    legs = darker(look["body"], 0.28)
    upper_bands = [(10, 4, look["sleeve_bands"]), (22, 4, look["sleeve_bands"])] \
        if "sleeve_bands" in look else []
    lower_bands = [(20, 3.5, look["cuff"])] if "cuff" in look else []
    return (limb(18, 40, sleeve, bands=upper_bands),
            limb(18, 40, look.get("lower_sleeve", sleeve), "hand", look.get("glove"),
                 bands=lower_bands),
            limb(20, 45, look.get("upper_leg", legs)),
            limb(20, 45, look.get("lower_leg", legs), "shoe", look.get("shoe", SHOE)))


def character_parts(i, look):
    p = f"character_{i}_"
    who = f"character {i} ({look['name']})"
    sprite(p + "torso", 50, 80, torso_of(look), f"torso of {who}", section="character")
    for face, what in (("normal", "normal face"), ("happy", "happy face (heart eyes, blush)"),
                       ("dead", "dead face (X eyes)")):
        body, w, h = head_sprite(look, face)
        name = p + "head" + ("" if face == "normal" else "_" + face)
        sprite(name, w, h, body, f"head, {what}", section="character")
    upper_arm, lower_arm, upper_leg, lower_leg = limbs_of(look)
    sprite(p + "upper_arm", 18, 40, upper_arm, "upper arm; shoulder at the top", section="character")
    sprite(p + "lower_arm", 18, 40, lower_arm, "lower arm with hand at the bottom",
           section="character")
    sprite(p + "upper_leg", 20, 45, upper_leg, "upper leg; hip at the top", section="character")
    sprite(p + "lower_leg", 20, 45, lower_leg, "lower leg with shoe at the bottom",
           section="character")


def character_preview(i, look):
    """The assembled character standing, for the store carousel; a tall hat shrinks the figure to fit."""
    upper_arm, lower_arm, upper_leg, lower_leg = limbs_of(look)
    b = []
    place = lambda x, y, body, rot=0.0, px=0.0, py=0.0: group(
        body, f"translate({num(x)} {num(y)}) rotate({num(rot)} {num(px)} {num(py)})")
    b.append(place(31, 112, upper_leg, 6, 10, 2))
    b.append(place(33, 152, lower_leg, 2, 10, 2))
    b.append(place(49, 112, upper_leg, -6, 10, 2))
    b.append(place(47, 152, lower_leg, -2, 10, 2))
    b.append(place(19, 57, upper_arm, 18, 9, 3))
    b.append(place(10, 92, lower_arm, 8, 9, 3))
    b.append(place(63, 57, upper_arm, -18, 9, 3))
    b.append(place(72, 92, lower_arm, -8, 9, 3))
    b.append(place(25, 50, torso_of(look)))
    b.append(place(25, 4, head_of(look, "normal")))
    px, py = look.get("pad", (0, 0))
    top = 4 - py  # the padding is what sticks out above the head
    if top < 2:
        s = (198 - 2) / (198 - top)
        b = [group(b, f"translate({num(50 * (1 - s))} {num(198 * (1 - s))}) scale({s:.4f})")]
    sprite(f"character_{i}_preview", 100, 200, b,
           f"{look['name']} character {i} assembled, standing (store carousel picture)",
           section="interface")


# ---------------------------------------------------------------- effects


def bubble():
    b = [circle(80, 80, 77, fill="#BDEBFF", fill_opacity=0.35, stroke=INK,
                stroke_width=3.0, stroke_opacity=0.45)]
    b.append(circle(80, 80, 70, fill="none", stroke=WHITE, stroke_width=4.0, stroke_opacity=0.45))
    b.append(path("M32,66 A50,50 0 0 1 66,31", fill="none", stroke=WHITE, stroke_width=9.0,
                  stroke_linecap="round", stroke_opacity=0.85))
    b.append(circle(28, 84, 5, fill=WHITE, fill_opacity=0.85))
    b.append(path("M124,118 A50,50 0 0 1 108,132", fill="none", stroke=WHITE, stroke_width=5.0,
                  stroke_linecap="round", stroke_opacity=0.6))
    sprite("bubble", 160, 160, b, "bubble power-up around the character (translucent)",
           section="effects")


def cursor():
    b = []
    for a in range(4):
        ang = math.radians(a * 90 - 45)
        x1, y1 = 25 + 17 * math.cos(ang), 25 + 17 * math.sin(ang)
        x2, y2 = 25 + 23 * math.cos(ang), 25 + 23 * math.sin(ang)
        b += tube(f"M{num(x1)},{num(y1)} L{num(x2)},{num(y2)}", 3.5, WHITE, 1.5)
    b.append(circle(25, 25, 14, fill="none", **ol(9.0)))
    b.append(circle(25, 25, 14, fill="none", **ol(5.0, WHITE)))
    b.append(circle(25, 25, 4, fill=WHITE, **ol(2.0)))
    sprite("cursor", 50, 50, b, "cursor ring (white: the renderer's colour tints it red)",
           section="effects")


def particles():
    sprite("heart", 20, 20, [path(heart_d(10, 10.3, 8.6), fill=HEART, **ol(1.2)),
                             circle(6.6, 7.2, 1.5, fill=WHITE, fill_opacity=0.8)],
           "heart particle", section="effects")
    sprite("spark", 10, 10, [circle(5, 5, 5, fill=WHITE)], "particle dot (white, tintable)",
           section="effects")
    sprite("star", 30, 30, [poly(star_points(15, 16, 13.5, 6.2), fill=COIN, **ol(1.5)),
                            circle(11.5, 12.5, 1.8, fill=WHITE, fill_opacity=0.8)],
           "star decoration / particle", section="effects")
    b = [circle(30, 30, 27, fill="#F2F2F5", **ol(2.0)), circle(22, 22, 8, fill=WHITE)]
    sprite("puff", 60, 60, b, "smoke puff particle (light grey, tintable)", section="effects")
    sprite("drop", 12, 16, [path("M6,1 Q11,8 10.5,11 A4.5,4.5 0 0 1 1.5,11 Q1,8 6,1 Z",
                                 fill=WATER, **ol(1.0)),
                            circle(4.5, 10.5, 1.2, fill=WHITE, fill_opacity=0.8)],
           "water drop particle", section="effects")
    burst = star_points(100, 100, 96, 58, 11, -90)
    inner = star_points(100, 100, 66, 40, 11, -74)
    b = [poly(burst, fill=LAVA, **ol(5.0)), poly(inner, fill=CREST, **ol(3.0)),
         circle(100, 100, 26, fill=WHITE, fill_opacity=0.9)]
    sprite("explosion", 200, 200, b, "TNT blast flash", section="effects")


# ---------------------------------------------------------------- level furniture


def scallop(y, depth, period, width=100):
    """Bottom edge of a band, bulging down between the joins, drawn from right to left."""
    d = []
    x = width
    while x > 0:
        d.append(f"Q{num(x - period / 2)},{num(y + depth)} {num(x - period)},{num(y)}")
        x -= period
    return " ".join(d)


def ground():
    b = [rect(0, 0, 100, 100, fill=GROUND)]
    pebbles = [(22, 48, 6, 3.5), (68, 42, 4.5, 3), (45, 74, 7, 4), (84, 80, 5, 3),
               (12, 86, 4, 2.5)]
    for x, y, rx, ry in pebbles:
        b.append(ellipse(x, y, rx, ry, fill=darker(GROUND, 0.22)))
    for x, y in ((34, 58), (80, 60), (60, 90), (8, 64)):
        b.append(circle(x, y, 1.8, fill=lighter(GROUND, 0.2)))
    b.append(path(f"M0,0 H100 V18 {scallop(18, 9, 25)} Z", fill=GRASS))
    b.append(path(f"M100,18 {scallop(18, 9, 25)}", fill="none", stroke=darker(GRASS, 0.25),
                  stroke_width=3.0))
    for x in (10, 35, 60, 85):
        b.append(path(f"M{x - 4},11 Q{x},8 {x + 4},11", fill="none",
                      **ol(2.2, lighter(GRASS, 0.35))))
    b.append(path("M0,1.5 H100", fill="none", stroke=INK, stroke_width=3.0))
    sprite("ground", 100, 100, b, "ground tile with grass edge on top (tiles sideways)",
           section="world")
    b = [rect(0, 0, 100, 100, fill=GROUND)]
    for x, y, rx, ry in [(24, 20, 6, 3.5), (70, 36, 5, 3), (40, 66, 7, 4), (82, 82, 4.5, 3),
                         (12, 50, 4, 2.5)]:
        b.append(ellipse(x, y, rx, ry, fill=darker(GROUND, 0.22)))
    for x, y in ((50, 14), (86, 56), (20, 84), (62, 88)):
        b.append(circle(x, y, 1.8, fill=lighter(GROUND, 0.2)))
    sprite("ground_fill", 100, 100, b, "ground below the surface (tiles both ways)",
           section="world")


def crate_frame(frame, face, seam, sw=3.0):
    b = [rect(sw / 2, sw / 2, 100 - sw, 100 - sw, 6, fill=frame)]
    b.append(rect(14, 14, 72, 72, fill=face, **ol(2.0)))
    b.append(path("M14,38 H86 M14,62 H86", fill="none", stroke=seam, stroke_width=2.0))
    return b


def crate_corners(b, colour=INK):
    for x in (7.5, 92.5):
        for y in (7.5, 92.5):
            b.append(circle(x, y, 2.4, fill=colour))


def box():
    plank = darker(BOX, 0.22)
    b = crate_frame(plank, BOX, darker(BOX, 0.3))
    b.append(poly([(14, 76), (76, 14), (86, 14), (86, 24), (24, 86), (14, 86)], fill="#C98E4C",
                  **ol(2.0)))
    b.append(path("M30,76 L76,30", fill="none", stroke=darker(BOX, 0.3), stroke_width=1.5))
    crate_corners(b)
    b.append(rect(1.5, 1.5, 97, 97, 6, fill="none", **ol(3.0)))
    sprite("box", 100, 100, b, "wooden box (smashable)", section="world")

    grain = darker(BOX, 0.3)
    b = [rect(1, 1, 58, 14, 3, fill="#C98E4C", **ol(2.0)),
         path("M8,8 H30 M36,6 H50", fill="none", **ol(1.4, grain)),
         circle(6, 8, 1.6, fill=INK), circle(54, 8, 1.6, fill=INK)]
    sprite("box_debris_0", 60, 16, b, "box debris: long plank", section="world")
    b = [poly([(1, 2), (30, 2), (34, 6), (31, 8), (39, 12), (1, 12)], fill=BOX, **ol(2.0)),
         path("M6,7 H22", fill="none", **ol(1.4, grain)), circle(5, 7, 1.6, fill=INK)]
    sprite("box_debris_1", 40, 14, b, "box debris: broken plank", section="world")
    b = [poly([(1, 1), (29, 1), (29, 10), (24, 12), (26, 15), (10, 15), (10, 26), (7, 29), (1, 29)],
              fill=plank, **ol(2.0)),
         circle(5.5, 5.5, 1.8, fill=INK)]
    sprite("box_debris_2", 30, 30, b, "box debris: frame corner", section="world")


def cactus_shape(paths, ribs, spines, flower, sw=2.5):
    """Outlined round-ended strokes (trunk and arms), rib lines, spine pairs and a flower on top."""
    b = []
    for d, w in paths:
        b.append(path(d, fill="none", **ol(w + 2 * sw)))
    for d, w in paths:
        b.append(path(d, fill="none", **ol(w, CACTUS)))
    light = lighter(CACTUS, 0.35)
    for d in ribs:
        b.append(path(d, fill="none", **ol(1.8, light)))
    for x, y, s in spines:
        b.append(path(f"M{x},{y} l{3 * s},-2 M{x},{y + 5} l{3 * s},2", fill="none", **ol(1.2)))
    fx, fy = flower
    for a in range(5):
        ang = math.radians(a * 72 - 90)
        b.append(circle(fx + 4.2 * math.cos(ang), fy + 4.2 * math.sin(ang), 3.2, fill="#FF6FAE",
                        **ol(1.2)))
    b.append(circle(fx, fy, 2.2, fill=CREST, **ol(1.0)))
    return b


def cactus_body():
    col, arm = 20.0, 10.0
    return cactus_shape(
        [("M30,127 V20", col), ("M30,88 H8 V60", arm), ("M30,72 H52 V44", arm)],
        ["M26,26 V120", "M34,28 V120", "M6,64 V82", "M54,48 V66"],
        [(18, 36, -1), (42, 30, 1), (18, 110, -1), (42, 100, 1), (42, 118, 1), (1.5, 70, -1),
         (58.5, 54, 1)],
        (30, 9))


def barrel_cactus_body():
    """A squat round cactus, 80 x 70."""
    sw = 2.5
    light = lighter(CACTUS, 0.35)
    b = [path("M8,67 C2,40 14,12 40,12 C66,12 78,40 72,67 Z", fill=CACTUS, **ol(sw))]
    for d in ("M40,16 V64", "M27,19 C21,32 20,50 22,64", "M53,19 C59,32 60,50 58,64",
              "M16,30 C11,42 11,54 13,64", "M64,30 C69,42 69,54 67,64"):
        b.append(path(d, fill="none", **ol(1.8, light)))
    for x, y, s in [(20, 26, -1), (60, 26, 1), (9, 44, -1), (71, 44, 1), (10, 58, -1),
                    (70, 58, 1)]:
        b.append(path(f"M{x},{y} l{3 * s},-2 M{x},{y + 5} l{3 * s},2", fill="none", **ol(1.2)))
    for a in range(5):
        ang = math.radians(a * 72 - 90)
        b.append(circle(40 + 4.2 * math.cos(ang), 10 + 4.2 * math.sin(ang), 3.2, fill="#FF6FAE",
                        **ol(1.2)))
    b.append(circle(40, 10, 2.2, fill=CREST, **ol(1.0)))
    return b


def tall_cactus_body():
    """A tall cactus with two arms on the left and one on the right, 80 x 190."""
    col, arm = 22.0, 10.0
    return cactus_shape(
        [("M42,177 V20", col), ("M42,130 H14 V96", arm), ("M42,80 H20 V56", arm),
         ("M42,108 H66 V70", arm)],
        ["M38,26 V170", "M46,28 V170", "M12,100 V124", "M18,60 V74", "M68,74 V100"],
        [(29, 40, -1), (55, 34, 1), (29, 150, -1), (55, 140, 1), (55, 160, 1), (7.5, 108, -1),
         (13.5, 64, -1), (72.5, 82, 1)],
        (42, 9))


def cactus():
    sprite("cactus", 60, 140, cactus_body(), "cactus (kills on touch, the car smashes it)",
           section="world")
    sprite("cactus_1", 80, 70, barrel_cactus_body(), "round barrel cactus (a second look)",
           section="world")
    sprite("cactus_2", 80, 190, tall_cactus_body(), "tall three-armed cactus (a third look)",
           section="world")
    sw = 2.5
    light = lighter(CACTUS, 0.35)
    b = [path("M5,34 V16 A10,10 0 0 1 25,16 V34 L21,37.5 L17,33 L13,37.5 L9,33 Z", fill=CACTUS,
              **ol(sw)),
         path("M11,17 V31 M19,17 V31", fill="none", **ol(1.8, light))]
    for a in range(5):
        ang = math.radians(a * 72 - 90)
        b.append(circle(15 + 3.6 * math.cos(ang), 7 + 3.6 * math.sin(ang), 2.8, fill="#FF6FAE",
                        **ol(1.1)))
    b.append(circle(15, 7, 1.9, fill=CREST, **ol(0.9)))
    sprite("cactus_piece_0", 30, 40, b, "cactus debris: top with flower", section="world")
    b = tube("M24,28 H11 V9", 10, CACTUS, sw) + [path("M9,12 V25", fill="none",
                                                      **ol(1.6, light))]
    sprite("cactus_piece_1", 32, 36, b, "cactus debris: arm", section="world")
    b = [path("M5,8 L9,4.5 L13,9 L17,4.5 L21,9 L25,5.5 V42 L21,45.5 L17,41 L13,45.5 L9,41 L5,44 Z",
              fill=CACTUS, **ol(sw)),
         path("M11,11 V39 M19,11 V39", fill="none", **ol(1.8, light))]
    sprite("cactus_piece_2", 30, 50, b, "cactus debris: trunk segment", section="world")


def letters_tnt(x0, y0, h, w, gap, colour):
    """The letters T, N, T as polygons, each w wide and h tall, starting at (x0, y0)."""
    t = h * 0.26
    s = w * 0.34
    out = []

    def letter_t(x):
        return poly([(x, y0), (x + w, y0), (x + w, y0 + t), (x + (w + s) / 2, y0 + t),
                     (x + (w + s) / 2, y0 + h), (x + (w - s) / 2, y0 + h),
                     (x + (w - s) / 2, y0 + t), (x, y0 + t)], fill=colour)

    def letter_n(x):
        s2 = w * 0.3
        return poly([(x, y0 + h), (x, y0), (x + s2, y0), (x + w - s2, y0 + h * 0.62),
                     (x + w - s2, y0), (x + w, y0), (x + w, y0 + h), (x + w - s2, y0 + h),
                     (x + s2, y0 + h * 0.38), (x + s2, y0 + h)], fill=colour)

    out.append(letter_t(x0))
    out.append(letter_n(x0 + w + gap))
    out.append(letter_t(x0 + 2 * (w + gap)))
    return out


def tnt():
    dark = darker(TNT, 0.3)
    b = [rect(1.5, 1.5, 97, 97, 6, fill=TNT)]
    for x in (26, 50, 74):
        b.append(path(f"M{x},12 V88", fill="none", stroke=dark, stroke_width=2.0))
    b.append(rect(1.5, 1.5, 97, 11, fill=dark))
    b.append(rect(1.5, 87.5, 97, 11, fill=dark))
    b.append(path("M1.5,12.5 H98.5 M1.5,87.5 H98.5", fill="none", **ol(2.0)))
    b.append(rect(8, 33, 84, 34, 4, fill=WHITE, **ol(2.5)))
    b += letters_tnt(16.5, 39, 22, 19, 5, INK)
    crate_corners(b, "#FFD6D6")
    b.append(rect(1.5, 1.5, 97, 97, 6, fill="none", **ol(3.0)))
    sprite("tnt", 100, 100, b, "TNT crate (explodes)", section="world")

    soot = darker(TNT, 0.55)
    b = [rect(1, 1, 58, 14, 3, fill=TNT, **ol(2.0)),
         path("M20,2 V14 M40,2 V14", fill="none", stroke=dark, stroke_width=2.0),
         path("M50,2 L58,8 L52,14", fill=soot, stroke="none")]
    sprite("tnt_debris_0", 60, 16, b, "TNT debris: red stave, scorched end", section="world")
    b = [poly([(1, 1), (33, 1), (35, 10), (29, 21), (1, 21)], fill=WHITE, **ol(2.0)),
         poly([(8, 5), (24, 5), (24, 9), (18, 9), (18, 19), (14, 19), (14, 9), (8, 9)], fill=INK)]
    sprite("tnt_debris_1", 36, 22, b, "TNT debris: torn label", section="world")
    b = [poly([(1, 1), (29, 1), (29, 10), (24, 12), (26, 15), (10, 15), (10, 26), (7, 29), (1, 29)],
              fill=dark, **ol(2.0)),
         path("M18,2 L28,9 L22,13 Z", fill=soot, stroke="none"),
         circle(5.5, 5.5, 1.8, fill="#FFD6D6")]
    sprite("tnt_debris_2", 30, 30, b, "TNT debris: scorched corner", section="world")


def coin_face(cx, cy, r, sw):
    b = [circle(cx, cy, r - sw / 2, fill=COIN_RIM, **ol(sw))]
    b.append(circle(cx, cy, r * 0.72, fill=COIN))
    b.append(rect(cx - r * 0.12, cy - r * 0.4, r * 0.24, r * 0.8, r * 0.12, fill=COIN_RIM))
    b.append(path(f"M{num(cx - r * 0.5)},{num(cy - r * 0.05)} A{num(r * 0.5)},{num(r * 0.5)} "
                  f"0 0 1 {num(cx - r * 0.05)},{num(cy - r * 0.5)}", fill="none",
                  stroke=WHITE, stroke_width=float(max(1.0, r * 0.12)),
                  stroke_linecap="round", stroke_opacity=0.85))
    return b


def coins():
    sprite("coin", 40, 40, coin_face(20, 20, 20, 1.8), "coin", section="world")
    b = crate_frame(COIN_RIM, COIN, darker(COIN_RIM, 0.15))
    b += coin_face(50, 50, 24, 2.0)
    for x, y in ((24, 24), (76, 76)):
        b.append(poly(star_points(x, y, 6, 2.2, 4, -90), fill=WHITE))
    crate_corners(b)
    b.append(rect(1.5, 1.5, 97, 97, 6, fill="none", **ol(3.0)))
    sprite("coin_box", 100, 100, b, "coin box (bursts into coins)", section="world")


def wave_top(y, amp, period, width=100):
    d = [f"M0,{num(y)}"]
    x = 0.0
    while x < width:
        d.append(f"Q{num(x + period / 4)},{num(y - amp)} {num(x + period / 2)},{num(y)}")
        d.append(f"Q{num(x + 3 * period / 4)},{num(y + amp)} {num(x + period)},{num(y)}")
        x += period
    return " ".join(d)


def pools():
    top = wave_top(7, 4, 50)
    b = [path(f"{top} V100 H0 Z", fill=WATER, fill_opacity=0.7)]
    b.append(path(f"{wave_top(15, 3, 50)}", fill="none", stroke=WHITE, stroke_width=3.0,
                  stroke_opacity=0.45))
    for x, y, r in ((22, 45, 4), (70, 62, 3), (40, 82, 2.5), (86, 35, 2)):
        b.append(circle(x, y, r, fill="none", stroke=WHITE, stroke_width=1.5, stroke_opacity=0.6))
    b.append(path(top, fill="none", stroke=INK, stroke_width=3.0))
    sprite("water", 100, 100, b, "water pool tile, 70 % opacity (tiles sideways; surface on top)",
           section="world")
    b = [path(f"{top} V100 H0 Z", fill=LAVA)]
    b.append(path(f"{top} V20 {scallop(20, -5, 50)} Z", fill=CREST))
    for x, y, rx, ry in ((24, 52, 9, 4), (72, 70, 11, 5), (46, 88, 8, 3.5)):
        b.append(ellipse(x, y, rx, ry, fill=darker(LAVA, 0.12)))
    for x, y, r in ((60, 40, 3.5), (16, 74, 2.5), (86, 52, 2.5)):
        b.append(circle(x, y, r, fill=CREST, **ol(1.2, darker(LAVA, 0.25))))
    b.append(path(top, fill="none", stroke=INK, stroke_width=3.0))
    sprite("lava", 100, 100, b, "lava pool tile with its crest (tiles sideways)", section="world")
    b = [rect(0, 0, 100, 100, fill=WATER, fill_opacity=0.7)]
    for x, y, r in ((30, 30, 3), (74, 58, 4), (18, 80, 2.5)):
        b.append(circle(x, y, r, fill="none", stroke=WHITE, stroke_width=1.5, stroke_opacity=0.6))
    sprite("water_deep", 100, 100, b, "water below the surface tile, 70 % opacity (tiles both "
           "ways)", section="world")
    b = [rect(0, 0, 100, 100, fill=LAVA)]
    for x, y, rx, ry in ((30, 26, 10, 4.5), (70, 60, 9, 4), (26, 84, 8, 3.5)):
        b.append(ellipse(x, y, rx, ry, fill=darker(LAVA, 0.12)))
    for x, y, r in ((76, 24, 2.5), (50, 46, 3), (82, 86, 2.5)):
        b.append(circle(x, y, r, fill=CREST, **ol(1.2, darker(LAVA, 0.25))))
    sprite("lava_deep", 100, 100, b, "lava below the crest tile (tiles both ways)",
           section="world")


def rope():
    b = [rect(1, 0.75, 8, 48.5, 3.5, fill="#C8A165", **ol(1.5))]
    for y in range(4, 48, 7):
        b.append(path(f"M2,{y} L8,{y + 4}", fill="none", **ol(1.3, "#8E6B3A")))
    sprite("rope", 10, 50, b, "rope segment (joints at top and bottom centre)", section="world")
    b = [rect(1.5, 1.5, 37, 9, 3, fill=GROUND, **ol(2.0)),
         circle(20, 15, 6, fill="none", **ol(5.0)),
         circle(20, 15, 6, fill="none", **ol(2.5, "#B8BCC8"))]
    sprite("rope_anchor", 40, 24, b, "rope anchor: a beam with an iron ring (the rope hangs from the "
           "ring's centre, 0.03 units below the sprite's centre)", section="world")


def propeller():
    b = []
    for cx in (56, 144):
        b.append(ellipse(cx, 15, 46, 11.5, fill="#E8E8F0", **ol(2.5)))
    for x in (16, 184):
        b.append(path(f"M{x},6 Q{x + (6 if x < 100 else -6)},15 {x},24", fill="none",
                      **ol(4.0, TNT)))
    b.append(path("M40,11 H80 M120,11 H160", fill="none", **ol(2.0, WHITE)))
    b.append(circle(100, 15, 13, fill="#6A6A80", **ol(2.5)))
    b.append(circle(100, 15, 4.5, fill=CREST, **ol(1.5)))
    sprite("propeller", 200, 30, b, "propeller blades (spin about the centre)", section="world")


def rocket():
    b = [path("M2,25 Q10,14 22,18 L22,32 Q10,36 2,25 Z", fill=LAVA, **ol(2.0)),
         path("M8,25 Q13,20 22,21.5 L22,28.5 Q13,30 8,25 Z", fill=CREST)]
    b.append(poly([(30, 12), (22, 1.5), (40, 1.5), (52, 12)], fill=TNT, **ol(2.5)))
    b.append(poly([(30, 38), (22, 48.5), (40, 48.5), (52, 38)], fill=TNT, **ol(2.5)))
    b.append(rect(18, 16, 8, 18, 2, fill="#6A6A80", **ol(2.0)))
    b.append(path("M24,10 H92 Q108,10 118,25 Q108,40 92,40 H24 Z", fill="#F4F4F8", **ol(2.5)))
    b.append(path("M92,10.5 Q108,10.5 117.5,25 Q108,39.5 92,39.5 Z", fill=TNT, **ol(2.5)))
    b.append(circle(70, 25, 8, fill="#9FDFFF", **ol(2.5)))
    b.append(circle(67.5, 22.5, 2.2, fill=WHITE))
    b.append(path("M40,17 V33", fill="none", **ol(2.0, "#B8B8C8")))
    sprite("rocket", 120, 50, b, "rocket (nose to the right)", section="world")


def saw(red):
    teeth = "#E23B3B" if red else "#9AA0AE"
    disc = "#FF8A8A" if red else "#D2D6DF"
    b = [poly(star_points(50, 50, 48, 38, 14, -90), fill=teeth, **ol(3.0))]
    b.append(circle(50, 50, 29, fill=disc, **ol(2.5)))
    for a in range(3):
        ang = math.radians(a * 120 - 90)
        b.append(circle(50 + 16 * math.cos(ang), 50 + 16 * math.sin(ang), 4.5,
                        fill=darker(disc, 0.35), **ol(1.5)))
    b.append(circle(50, 50, 8, fill="#5A5A6E", **ol(2.0)))
    b.append(path("M29,42 A22,22 0 0 1 42,29", fill="none", stroke=WHITE, stroke_width=3.0,
                  stroke_linecap="round", stroke_opacity=0.7))
    name = "killer_red" if red else "killer"
    desc = "killer saw, red flash state" if red else "killer saw (spiky, grey)"
    sprite(name, 100, 100, b, desc, section="world")


def mover_parts():
    b = [rect(27, 2, 6, 16, 2, fill="#B8B8C8", **ol(2.0))]
    b.append(rect(4, 16, 52, 31, 8, fill="#6A6A80", **ol(3.0)))
    b.append(rect(4, 27, 52, 8, 0, fill=TNT))
    b.append(rect(4, 16, 52, 31, 8, fill="none", **ol(3.0)))
    for x in (14, 46):
        b.append(circle(x, 22, 2.5, fill=CREST, **ol(1.2)))
    b.append(path("M12,41 H48", fill="none", **ol(2.0, "#8A8AA0")))
    sprite("propeller_motor", 60, 50, b, "propeller holder: the motor, its shaft up to the top edge",
           section="world")


def tent():
    sw = 6.0
    apex = (150, 52)
    base_l, base_r = 14, 286
    base_y = 244
    stripes = 8
    b = []
    for i in range(stripes):
        x1 = base_l + (base_r - base_l) * i / stripes
        x2 = base_l + (base_r - base_l) * (i + 1) / stripes
        b.append(poly([apex, (x1, base_y), (x2, base_y)], fill=TNT if i % 2 == 0 else WHITE))
    b.append(poly([apex, (base_l, base_y), (base_r, base_y)], fill="none", **ol(sw)))
    b.append(path("M150,112 Q130,190 104,244 H196 Q170,190 150,112 Z", fill="#4A2A3A",
                  **ol(4.0)))
    b.append(path("M150,112 Q140,196 88,232 L104,244 Q130,190 150,112 Z", fill=CREST, **ol(3.0)))
    b.append(path("M150,112 Q160,196 212,232 L196,244 Q170,190 150,112 Z", fill=CREST, **ol(3.0)))
    b.append(path("M150,54 V8", fill="none", **ol(5.0, "#6A6A80")))
    b.append(path("M153,10 Q175,6 196,14 Q178,22 192,32 Q172,26 153,30 Z", fill=ACCENT, **ol(3.0)))
    b.append(circle(150, 7, 4.5, fill=CREST, **ol(2.0)))
    b.append(rect(6, 240, 288, 8, 4, fill="#8A6040", **ol(3.0)))
    sprite("goal_tent", 300, 250, b, "goal tent, striped, with a pennant (bottom edge on the "
           "ground)", pivot="centre (base line 0.03 above the bottom edge)", section="world")


def flag():
    b = [rect(5, 4, 7, 94, 3.5, fill="#6A6A80", **ol(2.0))]
    fx, fy, fw, fh = 12, 8, 44, 30
    b.append(rect(fx, fy, fw, fh, fill=WHITE))
    n, m = 4, 3
    for i in range(n):
        for j in range(m):
            if (i + j) % 2 == 0:
                b.append(rect(fx + i * fw / n, fy + j * fh / m, fw / n, fh / m, fill=INK))
    b.append(rect(fx, fy, fw, fh, 1, fill="none", **ol(2.5)))
    b.append(circle(8.5, 4.5, 3.5, fill=CREST, **ol(1.5)))
    sprite("flag", 60, 100, b, "finish flag on a pole", pivot="bottom centre of the pole: (0.085, "
           "-0.48) from the centre", section="world")


# ---------------------------------------------------------------- backgrounds


def backgrounds():
    b = ['<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
         '<stop offset="0" stop-color="#E8F7FF"/><stop offset="1" stop-color="#8FD3FF"/>'
         '</linearGradient></defs>', rect(0, 0, 1920, 1080, fill="url(#sky)")]
    sprite("sky", 1920, 1080, b, "sky, light at the top, horizon blue at the bottom",
           section="background")

    W = 1920

    def silhouette(base, terms, height, step=16):
        pts = []
        for x in range(0, W + 1, step):
            pts.append((x, base - periodic(x, W, terms)))
        top = " ".join(f"L{num(x)},{num(y)}" for x, y in pts)
        outline = "M" + top[1:]
        return f"{outline} L{W},{height} L0,{height} Z", outline, pts

    H = 360
    back_terms = [(2, 38, 0.4), (3, 22, 1.7), (5, 10, 0.2)]
    front_terms = [(1, 30, 2.2), (3, 34, 0.9), (4, 14, 2.9)]
    fill_b, edge_b, _ = silhouette(150, back_terms, H)
    fill_f, edge_f, pts_f = silhouette(235, front_terms, H)
    b = [path(fill_b, fill="#A8DE8F"),
         path(edge_b, fill="none", stroke=INK, stroke_width=4.0, stroke_opacity=0.25,
              stroke_linejoin="round"),
         path(fill_f, fill="#7CC96A"),
         path(edge_f, fill="none", stroke=INK, stroke_width=4.0, stroke_opacity=0.3,
              stroke_linejoin="round")]
    for x in (180, 610, 1010, 1460, 1760):
        y = 235 - periodic(x, W, front_terms)
        b.append(circle(x, y + 6, 26, fill="#5FB456", stroke=INK, stroke_width=3.0,
                        stroke_opacity=0.3))
        b.append(circle(x + 26, y + 12, 18, fill="#5FB456", stroke=INK, stroke_width=3.0,
                        stroke_opacity=0.3))
    for x in (390, 830, 1250, 1650):
        y = 235 - periodic(x, W, front_terms) + 40
        b.append(ellipse(x, y, 22, 5, fill="#95D884"))
    sprite("hills", 1920, 360, b, "near background: soft green hills (tiles sideways)",
           section="background")

    H = 500
    peaks = [(0, 300), (200, 110), (400, 320), (560, 200), (730, 330), (930, 90), (1150, 310),
             (1330, 170), (1500, 330), (1700, 130), (1920, 300)]
    # the tile starts and ends in the same valley, so neighbours join without a seam
    pts = list(peaks)
    body = poly(pts + [(W, H), (0, H)], fill="#A9B8D8")
    b = [body]
    for i in range(len(pts)):
        x, y = pts[i]
        if y > 200:
            continue
        left = pts[i - 1] if i > 0 else (pts[-2][0] - W, pts[-2][1])
        right = pts[i + 1] if i + 1 < len(pts) else (pts[1][0] + W, pts[1][1])
        t = 0.3
        lx, ly = x + (left[0] - x) * t, y + (left[1] - y) * t
        rx_, ry_ = x + (right[0] - x) * t, y + (right[1] - y) * t
        mid = (x + (lx + rx_) / 2) / 2
        b.append(poly([(x, y), (rx_, ry_), ((x + rx_) / 2 + 8, ry_ - 14), (mid, ly + 4),
                       ((x + lx) / 2 - 6, ly - 10), (lx, ly)], fill="#F4F8FF"))
    b.append(path("M" + " L".join(f"{num(x)},{num(y)}" for x, y in pts), fill="none",
                  stroke=INK, stroke_width=4.0, stroke_opacity=0.2, stroke_linejoin="round"))
    sprite("mountains", 1920, 500, b, "far background: pale mountains with snow (tiles "
           "sideways)", section="background")

    clouds = [(180, 120, 1.0), (640, 70, 0.8), (1050, 150, 1.15), (1500, 90, 0.9),
              (1780, 190, 0.6)]
    b = []
    for cx, cy, s in clouds:
        puffs = [(-70, 10, 34), (-30, -12, 44), (20, -22, 50), (66, 0, 38), (0, 14, 40)]
        base = rect(cx - 95 * s, cy + 8 * s, 190 * s, 40 * s, 20 * s, fill="#C7DDF0")
        outer = [circle(cx + dx * s, cy + dy * s, (r + 5) * s, fill="#C7DDF0")
                 for dx, dy, r in puffs]
        inner = [circle(cx + dx * s, cy + dy * s, r * s, fill=WHITE) for dx, dy, r in puffs]
        b += outer + [base, rect(cx - 90 * s, cy + 13 * s, 180 * s, 30 * s, 15 * s, fill=WHITE)]
        b += inner
    sprite("clouds", 1920, 300, b, "cloud layer, white clouds on transparent (tiles sideways)",
           section="background")


# ---------------------------------------------------------------- vehicles


def wheel():
    b = [circle(30, 30, 28.5, fill="#3B3B4F", **ol(3.0))]
    b.append(circle(30, 30, 15, fill="#C6CBD6", **ol(2.5)))
    for a in range(5):
        ang = math.radians(a * 72 - 90)
        b.append(path(f"M30,30 L{num(30 + 12 * math.cos(ang))},{num(30 + 12 * math.sin(ang))}",
                      fill="none", **ol(3.0, "#6A6A80")))
    b.append(circle(30, 30, 5, fill=CREST, **ol(2.0)))
    for a in range(8):
        ang = math.radians(a * 45)
        b.append(path(f"M{num(30 + 21 * math.cos(ang))},{num(30 + 21 * math.sin(ang))} "
                      f"L{num(30 + 26 * math.cos(ang))},{num(30 + 26 * math.sin(ang))}",
                      fill="none", **ol(2.5, "#55556A")))
    sprite("wheel", 60, 60, b, "wheel of the vehicles (spins; centre pivot)", section="vehicles")


def arch(x, y, r, bottom):
    h = math.sqrt(r * r - (bottom - y) ** 2)
    return (f"L{num(x + h)},{num(bottom)} A{num(r)},{num(r)} 0 1 0 {num(x - h)},{num(bottom)}")


# Vehicles 2 to 7 repeat the two shapes in their own paint, and the stronger ones carry a stripe.
CAR_PAINT = [None, "#FF9F1C", "#2E86DE", "#27AE60", "#8E44AD", "#F1C40F", "#1ABC9C", "#34495E"]
CAR_NAMES = ["small red car", "orange jeep with roll bar", "blue coupe", "green jeep", "purple coupe",
             "yellow jeep", "teal racer", "dark armoured jeep"]


def car_body(kind):
    sw = 3.0
    b = []
    if kind % 2 == 0:
        c = CAR_PAINT[kind] or TNT
        d = ("M10,90 L10,62 Q10,52 22,50 L62,47 L86,16 Q90,12 96,12 L156,12 Q162,12 166,16 "
             "L194,47 L220,51 Q232,53 232,66 L232,90 Q232,96 226,96 "
             + arch(185, 90, 35, 96) + " " + arch(55, 90, 35, 96) + " L16,96 Q10,96 10,90 Z")
        b.append(path(d, fill=c, **ol(sw)))
        b.append(path("M70,47 L90,20 L124,20 L124,47 Z", fill="#BFE9FF", **ol(2.5)))
        b.append(path("M132,47 L132,20 L160,20 L183,47 Z", fill="#BFE9FF", **ol(2.5)))
        b.append(path("M96,24 L84,42", fill="none", **ol(3.0, WHITE)))
        b.append(path("M128,50 V88 M96,58 H110 M148,58 H162", fill="none", **ol(2.5)))
        b.append(path("M94,64 H146", fill="none", **ol(2.5, lighter(c, 0.4))))
        b.append(rect(218, 56, 12, 8, 3, fill=CREST, **ol(2.0)))
        b.append(rect(10, 56, 8, 9, 2, fill="#FF9C9C", **ol(2.0)))
        b.append(rect(222, 80, 14, 10, 4, fill="#C6CBD6", **ol(2.0)))
        b.append(rect(6, 80, 12, 10, 4, fill="#C6CBD6", **ol(2.0)))
    else:
        c = CAR_PAINT[kind]
        d = ("M12,88 L12,50 Q12,44 18,44 L70,44 L76,40 L150,40 L158,44 L200,46 Q230,48 232,62 "
             "L232,88 Q232,96 226,96 " + arch(185, 90, 36, 96) + " L100,96 "
             + arch(55, 90, 36, 96) + " L18,96 Q12,96 12,88 Z")
        b.append(path("M84,42 L92,6 L154,6 L164,42", fill="none", **ol(9.0)))
        b.append(path("M84,42 L92,6 L154,6 L164,42", fill="none", **ol(4.0, "#6A6A80")))
        b.append(rect(1.5, 34, 14, 46, 5, fill="#3B3B4F", **ol(2.5)))
        b.append(path(d, fill=c, **ol(sw)))
        b.append(path("M112,42 L118,14 L150,14 L160,42 Z", fill="#BFE9FF", **ol(2.5)))
        b.append(path("M130,18 L124,38", fill="none", **ol(3.0, WHITE)))
        b.append(path("M104,50 V88", fill="none", **ol(2.5)))
        b.append(rect(120, 58, 16, 6, 3, fill=darker(c, 0.3)))
        b.append(rect(214, 54, 14, 10, 4, fill=CREST, **ol(2.0)))
        b.append(rect(216, 80, 22, 12, 4, fill="#6A6A80", **ol(2.0)))
        b.append(circle(12, 30, 6, fill=CREST, **ol(2.0)))
    if kind >= 4:
        b.append(path("M24,74 H216", fill="none", **ol(5.0, WHITE)))
    return b


def vehicles():
    wheel()
    for k in range(8):
        sprite(f"car_{k}", 240, 120, car_body(k), f"vehicle {k}, {CAR_NAMES[k]} (body; wheels separate)",
               pivot="centre; wheel centres at (-0.65, -0.3) and (0.65, -0.3)", section="vehicles")
    wheel_body = SPRITES[[s[0] for s in SPRITES].index("wheel")][3]
    for k in range(8):
        b = [group(car_body(k))]
        for x in (55, 185):
            b.append(group([wheel_body], f"translate({x - 30} {90 - 30})"))
        sprite(f"car_{k}_preview", 240, 120, b, f"vehicle {k} with its wheels (store carousel "
               "picture)", section="interface")


# ---------------------------------------------------------------- interface


def panel():
    b = [rect(2, 2, 92, 92, 22, fill=WHITE, fill_opacity=0.9, **ol(3.0))]
    sprite("panel", 96, 96, b, "interface panel, white at 90 %, 9-slice with 24 px borders",
           pivot="9-slice: 24 px on each side", section="interface")


def buttons():
    def button(face, lip, pressed=False, highlight=True):
        sw = 5.0
        b = []
        if pressed:
            b.append(rect(sw / 2 + 2, 12, 160 - sw - 4, 160 - 12 - sw / 2, 30, fill=face, **ol(sw)))
            return b
        b.append(rect(sw / 2, 12, 160 - sw, 160 - 12 - sw / 2, 30, fill=lip, **ol(sw)))
        b.append(rect(sw / 2, sw / 2, 160 - sw, 160 - 12 - sw, 30, fill=face, **ol(sw)))
        if highlight:
            b.append(path("M24,30 Q26,20 38,18 H92", fill="none", stroke=WHITE, stroke_width=7.0,
                          stroke_linecap="round", stroke_opacity=0.7))
        return b

    sprite("button", 160, 160, button(ACCENT, "#C9BF10"),
           "button, accent yellow (9-slice with 40 px borders)",
           pivot="9-slice: 40 px on each side", section="interface")
    sprite("button_pressed", 160, 160, button("#E0D61C", None, pressed=True),
           "button while pressed (darker, pushed down)", pivot="9-slice: 40 px on each side",
           section="interface")
    sprite("button_disabled", 160, 160, button("#C9C9D1", "#9696A2", highlight=False),
           "button when not interactable (grey)", pivot="9-slice: 40 px on each side",
           section="interface")
    sprite("button_blue", 160, 160, button("#3A7BFF", "#2656C4"),
           "blue button: an upgrade at its cap", pivot="9-slice: 40 px on each side",
           section="interface")


def icons():
    sw = 5.0
    W = dict(fill=WHITE, **ol(sw))
    sprite("icon_pause", 96, 96, [rect(22, 18, 18, 60, 6, **W), rect(56, 18, 18, 60, 6, **W)],
           "pause icon", section="icons")
    sprite("icon_play", 96, 96, [path("M30,16 Q26,14 26,20 V76 Q26,82 30,80 L78,52 Q84,48 78,44 Z",
                                      **W)], "play icon", section="icons")
    cx, cy, r, t0, t1 = 48.0, 52.0, 27.0, math.radians(15), math.radians(285)
    p0 = (cx + r * math.cos(t0), cy + r * math.sin(t0))
    p1 = (cx + r * math.cos(t1), cy + r * math.sin(t1))
    tx, ty = -math.sin(t1), math.cos(t1)  # direction of travel at the end
    b = tube(f"M{num(p0[0])},{num(p0[1])} A{num(r)},{num(r)} 0 1 1 {num(p1[0])},{num(p1[1])}",
             12, WHITE, sw)
    b.insert(1, poly([(p1[0] - 4 * tx + 17 * ty, p1[1] - 4 * ty - 17 * tx),
                      (p1[0] + 20 * tx, p1[1] + 20 * ty),
                      (p1[0] - 4 * tx - 17 * ty, p1[1] - 4 * ty + 17 * tx)], **W))
    sprite("icon_restart", 96, 96, b, "restart icon (circular arrow)", section="icons")
    b = [path("M48,12 L86,46 Q89,50 84,50 H78 V80 Q78,84 74,84 H22 Q18,84 18,80 V50 H12 "
              "Q7,50 10,46 Z", **W),
         rect(40, 56, 16, 28, 3, fill=INK)]
    sprite("icon_home", 96, 96, b, "home icon", section="icons")
    sprite("icon_next", 96, 96, [path("M14,38 H48 V18 Q48,12 53,16 L84,44 Q88,48 84,52 L53,80 "
                                      "Q48,84 48,78 V58 H14 Q10,58 10,54 V42 Q10,38 14,38 Z",
                                      **W)], "next icon (arrow right)", section="icons")
    sprite("icon_back", 96, 96, [group([path("M14,38 H48 V18 Q48,12 53,16 L84,44 Q88,48 84,52 "
                                             "L53,80 Q48,84 48,78 V58 H14 Q10,58 10,54 V42 "
                                             "Q10,38 14,38 Z", **W)],
                                       "translate(96 0) scale(-1 1)")],
           "back icon (arrow left)", section="icons")
    b = [path("M8,18 H20 L30,62 H78", fill="none", **ol(sw + 6)),
         path("M8,18 H20 L30,62 H78", fill="none", **ol(6.0, WHITE)),
         path("M24,28 H86 L78,54 H30 Z", **W),
         path("M44,30 V52 M62,30 V52", fill="none", **ol(3.5)),
         circle(36, 78, 8, **W), circle(70, 78, 8, **W)]
    sprite("icon_store", 96, 96, b, "store icon (cart)", section="icons")
    b = [circle(48, 48, 38, fill="#BDEBFF", **ol(sw)),
         path("M26,42 A24,24 0 0 1 42,25", fill="none", stroke=WHITE, stroke_width=8.0,
              stroke_linecap="round"),
         circle(66, 66, 5, fill=WHITE)]
    sprite("icon_bubble", 96, 96, b, "bubble power-up icon", section="icons")
    b = [path("M8,64 V50 Q8,44 14,43 L28,41 L38,24 Q40,21 44,21 H64 Q68,21 70,24 L80,41 "
              "Q88,42 88,50 V64 Q88,68 84,68 H12 Q8,68 8,64 Z", fill=TNT, **ol(sw)),
         path("M34,41 L42,28 H52 V41 Z M58,41 V28 H66 L74,41 Z", fill="#BFE9FF", **ol(3.0)),
         circle(28, 68, 11, fill="#3B3B4F", **ol(sw)), circle(68, 68, 11, fill="#3B3B4F",
                                                             **ol(sw)),
         circle(28, 68, 4, fill="#C6CBD6"), circle(68, 68, 4, fill="#C6CBD6")]
    sprite("icon_car", 96, 96, b, "car power-up icon", section="icons")
    sprite("icon_coin", 96, 96, coin_face(48, 48, 44, sw), "coin icon", section="icons")
    b = [rect(8, 18, 80, 60, 12, **W),
         path("M40,34 V62 L64,48 Z", fill=TNT, **ol(4.0)),
         rect(34, 82, 28, 6, 3, fill=INK)]
    sprite("icon_video", 96, 96, b, "video advert icon (screen with play sign)", section="icons")
    b = tube("M26,26 L70,70 M70,26 L26,70", 14, WHITE, sw)
    sprite("icon_close", 96, 96, b, "close icon (X)", section="icons")
    b = [path("M48,10 L84,48 Q87,52 82,52 H62 V82 Q62,86 58,86 H38 Q34,86 34,82 V52 H14 "
              "Q9,52 12,48 Z", fill=ACCENT, **ol(sw))]
    sprite("icon_upgrade", 96, 96, b, "upgrade icon (arrow up)", section="icons")
    sprite("icon_lock", 96, 96, [rect(18, 42, 60, 44, 10, fill=CREST, **ol(sw)),
                                 path("M30,44 V32 A18,18 0 0 1 66,32 V44", fill="none",
                                      **ol(sw + 8)),
                                 path("M30,44 V32 A18,18 0 0 1 66,32 V44", fill="none",
                                      **ol(8.0, "#C6CBD6")),
                                 circle(48, 60, 6, fill=INK), rect(45, 62, 6, 12, 3, fill=INK)],
           "lock icon (item not owned)", section="icons")
    b = [circle(48, 48, 38, fill="#2EC27E", **ol(sw))]
    b += tube("M30,50 L43,63 L68,34", 9, WHITE, 2.5)
    sprite("icon_check", 96, 96, b, "check icon (item in use)", section="icons")
    b = [rect(12 + 26 * (i % 3), 12 + 26 * (i // 3), 20, 20, 5, fill=WHITE, **ol(sw - 1))
         for i in range(9)]
    sprite("icon_levels", 96, 96, b, "levels icon (grid of nine)", section="icons")


def sliders():
    b = [rect(2, 2, 396, 36, 18, fill=INK, fill_opacity=0.35, **ol(4.0))]
    sprite("slider_bg", 400, 40, b, "slider / countdown bar background (9-slice 20 px)",
           pivot="9-slice: 20 px on each side", section="interface")
    b = [rect(2, 2, 396, 36, 18, fill=ACCENT, **ol(4.0)),
         path("M18,12 H382", fill="none", stroke=WHITE, stroke_width=5.0, stroke_linecap="round",
              stroke_opacity=0.6)]
    sprite("slider_fill", 400, 40, b, "slider fill, accent yellow (tintable; 9-slice 20 px)",
           pivot="9-slice: 20 px on each side", section="interface")
    b = [circle(100, 100, 86, fill="none", **ol(34.0)),
         circle(100, 100, 86, fill="none", **ol(26.0, "#E8E8EE"))]
    sprite("radial_bg", 200, 200, b, "revive countdown ring, background", section="interface")
    b = [circle(100, 100, 86, fill="none", **ol(26.0, ACCENT))]
    sprite("radial_fill", 200, 200, b, "revive countdown ring, radial fill (drawn over the "
           "background)", section="interface")


def praise():
    sw = 3.5
    pics = []
    pics.append(("star", [poly(star_points(32, 34, 29, 13), fill=COIN, **ol(sw)),
                          circle(24, 26, 3.5, fill=WHITE, fill_opacity=0.8)]))
    pics.append(("thumbs-up", [
        rect(5, 30, 13, 28, 3, fill="#3A7BFF", **ol(sw)),
        path("M18,31 L28,31 L30,12 Q31,5 37,7 Q42,9 41,17 L39,28 H54 Q60,28 59,34 Q58,38 55,38 "
             "Q60,39 59,44 Q58,48 54,48 Q58,49 57,53 Q56,57 51,57 H18 Z", fill=CREAM, **ol(sw)),
        path("M39,38 H55 M40,48 H54", fill="none", **ol(2.5))]))
    pics.append(("trophy", [
        path("M18,14 Q4,12 6,24 Q8,34 22,36", fill="none", **ol(7.0 + 2 * sw)),
        path("M46,14 Q60,12 58,24 Q56,34 42,36", fill="none", **ol(7.0 + 2 * sw)),
        path("M18,14 Q4,12 6,24 Q8,34 22,36", fill="none", **ol(4.5, COIN)),
        path("M46,14 Q60,12 58,24 Q56,34 42,36", fill="none", **ol(4.5, COIN)),
        path("M14,6 H50 V18 Q50,38 32,40 Q14,38 14,18 Z", fill=COIN, **ol(sw)),
        rect(27, 39, 10, 10, fill=COIN_RIM, **ol(sw)),
        rect(16, 48, 32, 10, 3, fill="#8A6040", **ol(sw)),
        path("M22,12 V22", fill="none", **ol(3.0, WHITE))]))
    pics.append(("crown", [
        path("M6,48 L4,16 L20,30 L32,8 L44,30 L60,16 L58,48 Z", fill=COIN, **ol(sw)),
        rect(6, 46, 52, 10, 3, fill=COIN_RIM, **ol(sw)),
        circle(32, 38, 4.5, fill=TNT, **ol(2.0)), circle(17, 40, 3.5, fill="#3A7BFF", **ol(2.0)),
        circle(47, 40, 3.5, fill="#2EC27E", **ol(2.0)),
        circle(4, 15, 3.5, fill=COIN, **ol(2.0)), circle(32, 7, 3.5, fill=COIN, **ol(2.0)),
        circle(60, 15, 3.5, fill=COIN, **ol(2.0))]))
    pics.append(("fire", [
        path("M32,60 Q10,58 10,38 Q10,24 22,12 Q22,24 28,26 Q26,12 38,3 Q38,16 48,24 Q56,32 54,42 "
             "Q52,58 32,60 Z", fill=LAVA, **ol(sw)),
        path("M32,58 Q20,56 21,45 Q22,38 28,33 Q29,40 33,41 Q33,33 39,29 Q44,38 44,46 Q44,57 32,58 Z",
             fill=CREST)]))
    pics.append(("heart", [path(heart_d(32, 33, 27), fill=HEART, **ol(sw)),
                           path("M16,22 Q18,14 26,14", fill="none", stroke=WHITE,
                                stroke_width=4.5, stroke_linecap="round", stroke_opacity=0.8)]))
    pics.append(("lightning", [poly([(38, 3), (12, 36), (29, 36), (22, 61), (52, 24), (34, 24),
                                     (44, 3)], fill=ACCENT, **ol(sw))]))
    pics.append(("medal", [
        poly([(14, 3), (28, 3), (36, 28), (24, 32)], fill="#3A7BFF", **ol(sw)),
        poly([(50, 3), (36, 3), (28, 28), (40, 32)], fill=TNT, **ol(sw)),
        circle(32, 42, 18, fill=COIN, **ol(sw)),
        circle(32, 42, 12.5, fill="none", stroke=COIN_RIM, stroke_width=2.5),
        poly(star_points(32, 43, 8, 3.6), fill=COIN_RIM)]))
    rocket_body = [
        path("M32,4 Q46,16 44,40 H20 Q18,16 32,4 Z", fill="#F4F4F8", **ol(sw)),
        path("M32,4 Q40,10 42,18 H22 Q24,10 32,4 Z", fill=TNT, **ol(sw)),
        circle(32, 28, 5, fill="#9FDFFF", **ol(2.5)),
        path("M20,30 L10,44 L20,44 Z M44,30 L54,44 L44,44 Z", fill=TNT, **ol(sw)),
        path("M24,44 H40 L36,58 Q32,62 28,58 Z", fill=LAVA, **ol(sw)),
        path("M28,45 H36 L33,53 Q32,55 31,53 Z", fill=CREST)]
    pics.append(("rocket", [group(rocket_body, "rotate(35 32 32)")]))
    pics.append(("smiley", [
        circle(32, 32, 28, fill=COIN, **ol(sw)),
        ellipse(23, 26, 3.5, 5, fill=INK), ellipse(41, 26, 3.5, 5, fill=INK),
        path("M17,37 Q32,54 47,37", fill="none", **ol(4.0)),
        ellipse(15, 36, 4, 2.5, fill=BLUSH), ellipse(49, 36, 4, 2.5, fill=BLUSH)]))
    for i, (name, body) in enumerate(pics):
        sprite(f"praise_{i}", 64, 64, body, f"praise picture {i}: {name}", section="praise")


def title_letters():
    """The title's letters, each a physical body in the main menu."""
    sw = 5.0
    w = 26.0
    colours = {"T": "#3A7BFF", "U": "#E23BA0", "G": "#2EC27E", "D": ACCENT, "O": LAVA,
               "L": "#3A7BFF"}
    strokes = {
        "T": "M14,20 H86 M50,20 V104",
        "U": "M20,18 V70 A30,30 0 0 0 80,70 V18",
        "G": "M82,36 A34,38 0 1 0 84,76 V64 H58",
        "D": "M22,18 V102 M22,18 H44 A40,42 0 0 1 44,102 H22",
        "O": "M50,18 A32,42 0 0 0 50,102 A32,42 0 0 0 50,18 Z",
        "L": "M26,16 V102 H82",
    }
    for ch, d in strokes.items():
        c = colours[ch]
        b = [path(d, fill="none", **ol(w + 2 * sw)), path(d, fill="none", **ol(w, c)),
             path(d, fill="none", stroke=WHITE, stroke_width=5.0, stroke_opacity=0.45,
                  stroke_linecap="round", stroke_linejoin="round", transform="translate(-3 -3)")]
        sprite(f"title_{ch}", 100, 120, b, f"title letter {ch}", section="menu")


def store_front():
    sw = 5.0
    b = [rect(30, 110, 240, 180, 6, fill="#F4E3C8", **ol(sw))]
    b.append(rect(60, 170, 90, 120, 4, fill="#8A6040", **ol(4.0)))
    b.append(rect(72, 184, 66, 40, 3, fill="#BFE9FF", **ol(3.0)))
    b.append(circle(136, 240, 4.5, fill=CREST, **ol(2.0)))
    b.append(rect(170, 170, 80, 60, 4, fill="#BFE9FF", **ol(4.0)))
    b.append(path("M210,172 V228 M172,200 H248", fill="none", **ol(3.0)))
    stripes = 8
    for i in range(stripes):
        x = 12 + i * 276 / stripes
        b.append(path(f"M{num(x)},60 H{num(x + 276 / stripes)} V110 A{num(138 / stripes)},"
                      f"{num(14)} 0 0 1 {num(x)},110 Z", fill=TNT if i % 2 == 0 else WHITE,
                      **ol(3.5)))
    b.append(rect(20, 14, 260, 50, 12, fill=ACCENT, **ol(sw)))
    cart = [path("M112,26 H122 L130,48 H170", fill="none", **ol(4.5)),
            path("M120,30 H178 L172,44 H126 Z", fill=WHITE, **ol(3.0)),
            circle(134, 54, 4, fill=INK), circle(164, 54, 4, fill=INK)]
    b += cart
    b.append(rect(20, 286, 260, 10, 4, fill="#8A6040", **ol(3.5)))
    sprite("store_front", 300, 300, b, "store entrance in the main menu (a pressable object)",
           section="menu")


# ---------------------------------------------------------------- output


SECTIONS = [
    ("character", "Character parts (one set per character; the looks are listed in LOOKS)"),
    ("effects", "Effects and particles"),
    ("world", "Level objects"),
    ("vehicles", "Vehicles"),
    ("background", "Background layers"),
    ("menu", "Main menu"),
    ("interface", "Interface (pixels at the 1920 x 1080 reference)"),
    ("icons", "Icons (96 x 96, drawn over buttons)"),
    ("praise", "Praise pictures (inline sprites of the praise label, by number)"),
]


def size_text(w, h, section):
    if section in ("interface", "icons", "praise"):
        return f"{num(w)} x {num(h)} px"
    return f"{num(w)} x {num(h)} px = {num(w / 100)} x {num(h / 100)} units"


def readme():
    lines = [
        "# Sprites",
        "",
        "Flat vector sprites for SDL2_image's SVG loader. World sprites are drawn at 100 px per world",
        "unit; interface sprites at the 1920 x 1080 reference. Every file's viewBox equals its pixel",
        "size. The pivot is the centre unless the table says otherwise; positions given in units are",
        "offsets from the centre with y up. Tiles (ground, water, lava) repeat seamlessly sideways;",
        "the background layers repeat sideways too.",
        "",
        "The files are written by `scripts/make_sprites.py`: change the drawing there and run",
        "`python3 scripts/make_sprites.py`, so that the colour variants stay in step.",
        "",
        "Joint anchors of the character, from the centre of each part (units, y up): the head sits",
        "on the neck at (0, -0.22); the torso's shoulders at (+-0.2, 0.3), its hips at",
        "(+-0.12, -0.36); arms and legs hinge 0.05 below their top edge and 0.05 above their",
        "bottom edge.",
        "",
    ]
    for key, title in SECTIONS:
        rows = [s for s in SPRITES if s[6] == key]
        if not rows:
            continue
        lines += [f"## {title}", "", "| file | size | pivot | what it is |", "|---|---|---|---|"]
        for name, w, h, _, pivot, desc, section in rows:
            lines.append(f"| {name}.svg | {size_text(w, h, section)} | {pivot} | {desc} |")
        lines.append("")
    return "\n".join(lines)


def build():
    for i, look in enumerate(LOOKS):
        character_parts(i, look)
    bubble()
    cursor()
    particles()
    ground()
    box()
    cactus()
    tnt()
    coins()
    pools()
    rope()
    propeller()
    rocket()
    saw(False)
    saw(True)
    mover_parts()
    tent()
    flag()
    vehicles()
    backgrounds()
    title_letters()
    store_front()
    panel()
    buttons()
    sliders()
    for i, look in enumerate(LOOKS):
        character_preview(i, look)
    icons()
    praise()
    app_icon_and_settings()


def app_icon_and_settings():
    # The program's icon: the ragdoll's head under a rope on the sky, readable at 32 pixels.
    c = CHARACTERS[0][1]
    b = [rect(6, 6, 244, 244, 48, fill="#BDEBFF", **ol(8.0)),
         path("M14,196 H242 V202 Q242,242 202,242 H54 Q14,242 14,202 Z", fill=GRASS),
         path("M128,14 V70", fill="none", **ol(14.0)),
         path("M128,14 V70", fill="none", **ol(7.0, "#C8A064")),
         group(head_normal(c), "translate(53 58) scale(3)"),
         rect(6, 6, 244, 244, 48, fill="none", **ol(8.0))]
    sprite("app_icon", 256, 256, b, "the program's icon (window, desktop menu)", section="icons")
    sw = 5.0
    teeth = []
    for k in range(16):
        a = math.radians(k * 22.5 - 90 + 11.25)
        r = 40 if k % 2 == 0 else 30
        for da in (-7.5, 7.5):
            t = a + math.radians(da)
            teeth.append((48 + r * math.cos(t), 48 + r * math.sin(t)))
    b = [poly(teeth, fill=WHITE, **ol(sw)), circle(48, 48, 12, fill="#BDEBFF", **ol(sw))]
    sprite("icon_settings", 96, 96, b, "settings icon (gear)", section="icons")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content", "sprites")
    os.makedirs(out, exist_ok=True)
    build()
    names = set()
    for name, w, h, body, *_ in SPRITES:
        if name in names:
            raise SystemExit(f"make_sprites: sprite {name} drawn twice")
        names.add(name)
        with open(os.path.join(out, name + ".svg"), "w", encoding="utf-8", newline="\n") as fh:
            fh.write(svg_text(w, h, body))
    with open(os.path.join(out, "README.md"), "w", encoding="utf-8", newline="\n") as fh:
        fh.write(readme())
    print(f"make_sprites: {len(SPRITES)} sprites written to {out}")


if __name__ == "__main__":
    main()
