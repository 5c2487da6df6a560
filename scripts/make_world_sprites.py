#!/usr/bin/env python3
"""Writes the sprites of the course's worlds (desert, volcano and the meadow's decorations) into
content/sprites/ as small SVG files named WORLD_*.svg, with the drawing helpers of make_sprites.py.

The meadow's sky, hills, mountains, clouds and ground are the ones make_sprites.py draws; this adds what
the other worlds need: their own sky, far and near layers, a drifting layer, ground tiles and a few
decorations each. World tiles are 100 px per world unit, background layers 1920 px wide, as there.

    python3 scripts/make_world_sprites.py [output-folder]
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import make_sprites as ms  # noqa: E402
from make_sprites import (INK, circle, darker, ellipse, lighter, num, ol, path,  # noqa: E402
                          periodic, poly, rect, scallop)

SPRITES = []  # (name, width, height, body)

W = 1920


def sprite(name, w, h, body):
    SPRITES.append((name, w, h, "\n".join(body) if isinstance(body, list) else body))


def sky(name, top, bottom, extra=()):
    b = [f'<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
         f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
         f'</linearGradient></defs>', rect(0, 0, W, 1080, fill="url(#sky)")]
    b += list(extra)
    sprite(name, W, 1080, b)


def silhouette(base, terms, height, step=16):
    pts = [(x, base - periodic(x, W, terms)) for x in range(0, W + 1, step)]
    top = " ".join(f"L{num(x)},{num(y)}" for x, y in pts)
    return f"M{top[1:]} L{W},{height} L0,{height} Z", "M" + top[1:], pts


def layered_hills(name, height, layers, bumps=()):
    """Two or more soft bands, each with an outline; `bumps` draws on the front band."""
    b = []
    pts = []
    for base, terms, colour in layers:
        fill, edge, pts = silhouette(base, terms, height)
        b += [path(fill, fill=colour),
              path(edge, fill="none", stroke=INK, stroke_width=4.0, stroke_opacity=0.28,
                   stroke_linejoin="round")]
    for draw in bumps:
        b += draw(pts)
    sprite(name, W, height, b)


def ground_tiles(world, top, fill, rim, speckle, cracks=None):
    """A surface tile (its rim on top, tiles sideways) and a fill tile (tiles both ways)."""
    b = [rect(0, 0, 100, 100, fill=fill)]
    for x, y, rx, ry in ((22, 48, 6, 3.5), (68, 42, 4.5, 3), (45, 74, 7, 4), (84, 80, 5, 3),
                         (12, 86, 4, 2.5)):
        b.append(ellipse(x, y, rx, ry, fill=darker(fill, 0.2)))
    for x, y in ((34, 58), (80, 60), (60, 90), (8, 64)):
        b.append(circle(x, y, 1.8, fill=speckle))
    if cracks:
        b += cracks(30)
    b.append(path(f"M0,0 H100 V18 {scallop(18, 7, 25)} Z", fill=top))
    b.append(path(f"M100,18 {scallop(18, 7, 25)}", fill="none", stroke=rim, stroke_width=3.0))
    b.append(path("M0,1.5 H100", fill="none", stroke=INK, stroke_width=3.0))
    sprite(f"{world}_ground", 100, 100, b)
    b = [rect(0, 0, 100, 100, fill=fill)]
    for x, y, rx, ry in ((24, 20, 6, 3.5), (70, 36, 5, 3), (40, 66, 7, 4), (82, 82, 4.5, 3),
                         (12, 50, 4, 2.5)):
        b.append(ellipse(x, y, rx, ry, fill=darker(fill, 0.2)))
    for x, y in ((50, 14), (86, 56), (20, 84), (62, 88)):
        b.append(circle(x, y, 1.8, fill=speckle))
    if cracks:
        b += cracks(0)
    sprite(f"{world}_ground_fill", 100, 100, b)


# ---------------------------------------------------------------- meadow decorations


def meadow():
    g = "#5CC94B"
    b = [path("M50,100 Q46,70 50,40", fill="none", **ol(4, darker(g, 0.3))),
         ellipse(38, 72, 10, 5, fill=g, stroke=INK, stroke_width=2.5, transform="rotate(-25 38 72)")]
    for i in range(6):
        a = i * 60
        b.append(ellipse(50, 26, 8, 14, fill="#FFFFFF", stroke=INK, stroke_width=2.5,
                         transform=f"rotate({a} 50 40)"))
    b.append(circle(50, 40, 9, fill="#FFD23F", stroke=INK, stroke_width=2.5))
    sprite("meadow_flower", 100, 100, b)

    b = []
    for cx, cy, r in ((60, 70, 34), (110, 52, 44), (160, 70, 34)):
        b.append(circle(cx, cy, r + 3, fill=INK))
    for cx, cy, r in ((60, 70, 34), (110, 52, 44), (160, 70, 34)):
        b.append(circle(cx, cy, r, fill="#4DB33F"))
    b += [rect(26, 70, 168, 30, fill="#4DB33F"), path("M26,100 H194", **ol(5)),
          circle(96, 40, 10, fill=lighter("#4DB33F", 0.3)),
          circle(150, 62, 7, fill=lighter("#4DB33F", 0.3))]
    for x, y in ((70, 62), (124, 74), (170, 80)):
        b.append(circle(x, y, 5, fill="#FF4D6D", stroke=INK, stroke_width=2))
    sprite("meadow_bush", 220, 100, b)

    b = [rect(88, 150, 24, 150, fill="#8A5A33", stroke=INK, stroke_width=4),
         path("M100,220 L70,190", fill="none", **ol(6, "#8A5A33"))]
    for cx, cy, r in ((100, 90, 70), (55, 130, 45), (145, 130, 45)):
        b.append(circle(cx, cy, r + 4, fill=INK))
    for cx, cy, r in ((100, 90, 70), (55, 130, 45), (145, 130, 45)):
        b.append(circle(cx, cy, r, fill="#3FA34D"))
    b += [circle(80, 70, 16, fill=lighter("#3FA34D", 0.3)), circle(130, 120, 10,
                                                                    fill=lighter("#3FA34D", 0.3))]
    sprite("meadow_tree", 200, 300, b)


# ---------------------------------------------------------------- desert


def desert():
    sun = [circle(1500, 260, 120, fill="#FFF2B0", opacity=0.9),
           circle(1500, 260, 92, fill="#FFE27A")]
    sky("desert_sky", "#FFE7C2", "#FFB36B", sun)

    H = 500
    mesas = [(0, 330), (120, 330), (150, 170), (390, 170), (420, 330), (700, 330), (730, 230),
             (820, 230), (850, 330), (1100, 330), (1130, 130), (1420, 130), (1450, 330),
             (1650, 330), (1680, 210), (1800, 210), (1830, 330), (1920, 330)]
    b = [poly(mesas + [(W, H), (0, H)], fill="#E59A66"),
         path("M" + " L".join(f"{num(x)},{num(y)}" for x, y in mesas), fill="none",
              stroke=INK, stroke_width=4.0, stroke_opacity=0.22, stroke_linejoin="round")]
    for y0 in (200, 260, 300):
        b.append(path(f"M150,{y0} H390 M1130,{y0 - 40} H1420", fill="none",
                      stroke=darker("#E59A66", 0.15), stroke_width=6))
    sprite("desert_mesas", W, H, b)

    def palms(pts):
        out = []
        for x in (300, 1240):
            y = min(p[1] for p in pts if abs(p[0] - x) < 20) + 8
            out.append(path(f"M{x},{y} Q{x + 10},{y - 60} {x + 4},{y - 110}", fill="none",
                            **ol(9, "#9A6B3C")))
            for dx, dy in ((-50, -8), (50, -12), (-34, 22), (40, 20)):
                out.append(path(f"M{x + 4},{y - 110} Q{x + 4 + dx / 2},{y - 130} {x + 4 + dx},"
                                f"{y - 110 + dy}", fill="none", **ol(8, "#4E9A3A")))
        return out

    layered_hills("desert_dunes", 360, [
        (140, [(2, 30, 0.3), (3, 18, 1.2)], "#F2C98A"),
        (225, [(1, 26, 1.9), (3, 28, 0.6), (5, 8, 2.2)], "#E8B26A")], [palms])

    b = []
    for cx, cy, s in ((220, 120, 1.0), (900, 80, 0.7), (1500, 160, 0.9)):
        b.append(ellipse(cx, cy, 160 * s, 18 * s, fill="#FFF4DF", opacity=0.55))
        b.append(ellipse(cx + 60 * s, cy - 14 * s, 90 * s, 12 * s, fill="#FFF4DF", opacity=0.45))
    sprite("desert_haze", W, 300, b)

    ground_tiles("desert", "#F7DC9C", "#DDA766", "#B9864A", lighter("#B9864A", 0.3))

    b = [path("M10,100 Q14,56 44,44 Q70,30 96,52 Q122,70 120,100 Z", fill="#B88A66",
              stroke=INK, stroke_width=3),
         path("M40,60 Q60,50 80,62", fill="none", **ol(3, lighter("#B88A66", 0.3)))]
    sprite("desert_rock", 130, 100, b)

    b = [ellipse(60, 44, 30, 24, fill="#FFF7E8", stroke=INK, stroke_width=3),
         rect(44, 58, 32, 18, 6, fill="#FFF7E8", stroke=INK, stroke_width=3),
         circle(49, 44, 7, fill=INK), circle(71, 44, 7, fill=INK),
         path("M52,68 V76 M60,68 V76 M68,68 V76", fill="none", **ol(2.5)),
         path("M10,92 Q60,80 110,92", fill="none", **ol(8, "#FFF7E8")),
         path("M10,92 Q60,80 110,92", fill="none", stroke=INK, stroke_width=2, stroke_opacity=0.6)]
    sprite("desert_skull", 120, 100, b)

    b = []
    for a in (-60, -30, 0, 30, 60):
        b.append(path(f"M60,100 L{60 + a},{40 + abs(a) / 2}", fill="none", **ol(4, "#A07B4E")))
    b.append(ellipse(60, 96, 34, 6, fill=darker("#F5D08A", 0.2)))
    sprite("desert_shrub", 120, 100, b)


# ---------------------------------------------------------------- volcano


def volcano():
    glow = [ellipse(960, 1080, 1100, 260, fill="#FF7A3A", opacity=0.35)]
    sky("volcano_sky", "#3B2344", "#C2504A", glow)

    H = 500
    b = []
    for cx, top, half, colour in ((420, 120, 420, "#5A3A4E"), (1380, 60, 520, "#4C3044")):
        pts = [(cx - half, H), (cx - 70, top), (cx + 70, top), (cx + half, H)]
        b.append(poly(pts, fill=colour, stroke=INK, stroke_width=4, stroke_opacity=0.3,
                      stroke_linejoin="round"))
        b.append(poly([(cx - 70, top), (cx + 70, top), (cx + 40, top + 36), (cx + 10, top + 14),
                       (cx - 20, top + 40), (cx - 50, top + 18)], fill="#FF7A1A"))
        b.append(ellipse(cx, top - 30, 90, 30, fill="#8A8090", opacity=0.55))
        b.append(ellipse(cx + 40, top - 80, 120, 36, fill="#8A8090", opacity=0.4))
    b.append(poly([(0, 380), (W, 380), (W, H), (0, H)], fill="#4C3044"))
    sprite("volcano_peaks", W, H, b)

    layered_hills("volcano_ridges", 360, [
        (150, [(2, 34, 1.0), (4, 16, 0.4)], "#6B4656"),
        (230, [(1, 24, 0.5), (3, 30, 2.4), (6, 8, 1.1)], "#53364A")])

    b = []
    for cx, cy, s in ((260, 140, 1.0), (980, 90, 0.8), (1620, 170, 1.1)):
        for dx, dy, r in ((-60, 10, 40), (-10, -14, 52), (50, 4, 44)):
            b.append(circle(cx + dx * s, cy + dy * s, r * s, fill="#6E6273", opacity=0.7))
    for x, y in ((140, 250), (520, 210), (860, 260), (1240, 230), (1760, 260)):
        b.append(circle(x, y, 4, fill="#FFB347"))
    sprite("volcano_smoke", W, 300, b)

    def cracks(y0):
        # one faint glowing crack a tile, placed differently in the two tiles so the rows do not repeat
        if y0:
            return [path("M14,52 L30,60 L26,74", fill="none", **ol(2.5, "#E0601A"), opacity=0.7)]
        return [path("M62,30 L72,44 L88,48", fill="none", **ol(2.5, "#E0601A"), opacity=0.55)]

    ground_tiles("volcano", "#4A4A58", "#2E2E3A", "#3A2A34", "#FFB347", cracks)

    b = [poly([(10, 100), (24, 44), (56, 22), (92, 36), (116, 100)], fill="#3A3444", stroke=INK,
              stroke_width=3, stroke_linejoin="round"),
         path("M40,60 L56,50 L74,58", fill="none", **ol(3, "#FF7A1A"))]
    sprite("volcano_rock", 126, 100, b)

    b = []
    for x, h, w in ((40, 80, 16), (62, 60, 14), (22, 50, 12)):
        b.append(poly([(x - w, 100), (x - w, 100 - h + 14), (x, 100 - h), (x + w, 100 - h + 14),
                       (x + w, 100)], fill="#C26BFF", stroke=INK, stroke_width=3,
                      stroke_linejoin="round"))
        b.append(poly([(x - w / 2, 96), (x - w / 2, 100 - h + 20), (x, 100 - h + 10)],
                      fill=lighter("#C26BFF", 0.4)))
    sprite("volcano_crystal", 90, 100, b)

    b = [rect(20, 60, 80, 40, 8, fill="#3A3444", stroke=INK, stroke_width=3),
         ellipse(60, 60, 30, 8, fill="#FF7A1A", stroke=INK, stroke_width=2.5),
         ellipse(50, 30, 16, 12, fill="#8A8090", opacity=0.6),
         ellipse(66, 12, 20, 10, fill="#8A8090", opacity=0.45)]
    sprite("volcano_vent", 120, 100, b)


def build():
    meadow()
    desert()
    volcano()


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content", "sprites")
    os.makedirs(out, exist_ok=True)
    build()
    names = set()
    for name, w, h, body in SPRITES:
        if name in names:
            raise SystemExit(f"make_world_sprites: sprite {name} drawn twice")
        names.add(name)
        with open(os.path.join(out, name + ".svg"), "w", encoding="utf-8", newline="\n") as fh:
            fh.write(ms.svg_text(w, h, body))
    print(f"make_world_sprites: {len(SPRITES)} sprites written to {out}")


if __name__ == "__main__":
    main()
