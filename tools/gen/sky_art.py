#!/usr/bin/env python3
"""Writes the sky backdrop's pixel art (assets/art/sky/*.px) and its tile templates
(assets/templates/sky/sky<kind>_<entry>.json).

Run from the repository root after changing a sky:  python3 tools/gen/sky_art.py

Each sky kind (1 day, 2 dark blue, 3 sunrise, 4 night, 5 purple) has four tiles of 20 x 20
world units: 0 and 1 the middle row (even and odd columns), 2 every row below it, 3 every row
above it. A tile is a colour strip stretched sideways (bands with line-dithered steps, so the
gradient stays crisp pixel art at any width) and decorations at the art's own scale: sun,
moons, a ringed planet, clouds and stars, tinted per sky. Layouts come from a fixed seed, so
the output is the same every run.
"""
import json
import math
import os
import random

import genroot

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ART = os.path.join(ROOT, "assets", "art", "sky")
TPL = os.path.join(ROOT, "assets", "templates", "sky")
PPU = 40          # art pixels per world unit
TILE = 20         # world units per tile
STRIP_H = TILE * PPU  # the middle strip runs the tile's full height at 1x
CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"


def hex2rgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def lerp_hex(a, b, t):
    ra, rb = hex2rgb(a), hex2rgb(b)
    return "#%02x%02x%02x" % tuple(round(ra[i] + (rb[i] - ra[i]) * t) for i in range(3))


# World-height colour stops of each sky's middle strip, top (y = +10) to bottom (y = -10). The
# hub's floor is at y = 0 and the camera sees about y = -1.5 to 5, so the colour changes crowd
# there; above y = 6 the strip ends in the colour of the row above, below -2.5 in the colour of
# the row below, so the rows meet without a seam.
SKIES = {
    1: dict(name="day", stops=[(10, "#3567c2"), (5, "#3f7bd6"), (3.2, "#5aa0ec"), (2.0, "#7fbdf4"),
                               (1.0, "#b4def9"), (0.2, "#e8f8fc"), (-0.8, "#b5d3e2"), (-2.5, "#7d9ebb"),
                               (-10, "#7d9ebb")], top="#3567c2", bottom="#7d9ebb"),
    2: dict(name="dark blue", stops=[(10, "#0d1533"), (5, "#111c42"), (3.2, "#1b2c5e"), (1.9, "#2a4586"),
                                     (0.7, "#4a69ad"), (0.0, "#7590c9"), (-0.8, "#33437a"), (-2.5, "#161d3b"),
                                     (-10, "#161d3b")], top="#0d1533", bottom="#161d3b"),
    3: dict(name="sunrise", stops=[(10, "#26336e"), (6, "#2f3d7c"), (3.6, "#5b529e"), (2.5, "#a3639f"),
                                   (1.5, "#e07f8a"), (0.7, "#f7a66c"), (0.1, "#ffd68c"), (-0.8, "#c98b76"),
                                   (-2.5, "#5b3f5f"), (-10, "#5b3f5f")], top="#26336e", bottom="#5b3f5f"),
    4: dict(name="night", stops=[(10, "#05081a"), (5, "#070b20"), (3.2, "#0c1331"), (1.9, "#141e48"),
                                 (0.7, "#1e2a5c"), (0.0, "#2b386e"), (-0.8, "#141a3a"), (-2.5, "#080b1c"),
                                 (-10, "#080b1c")], top="#05081a", bottom="#080b1c"),
    5: dict(name="purple", stops=[(10, "#23113d"), (5, "#2a1547"), (3.4, "#47287a"), (2.2, "#7a4bb8"),
                                  (1.2, "#b877d8"), (0.4, "#e6a6e4"), (0.0, "#f6c8ee"), (-0.8, "#8c5caa"),
                                  (-2.5, "#38204f"), (-10, "#38204f")], top="#23113d", bottom="#38204f"),
}

# The sky's main light multiplies the art (day about 0.78, night about 0.75 x a blue tint, purple
# above 1 with a violet tint): each strip is drawn brighter or darker by this much so the lit sky
# shows the colours above.
GAIN = {1: (1.28, 1.22, 1.1), 2: (1.2, 1.05, 1.1), 3: (1.0, 1.05, 1.05), 4: (1.45, 1.45, 1.1), 5: (0.85, 1.05, 0.85)}


def gained(h, g):
    r = hex2rgb(h)
    return "#%02x%02x%02x" % tuple(min(255, round(r[i] * g[i])) for i in range(3))


for _k, _sky in SKIES.items():
    _sky["stops"] = [(y, gained(c, GAIN[_k])) for y, c in _sky["stops"]]
    _sky["top"], _sky["bottom"] = gained(_sky["top"], GAIN[_k]), gained(_sky["bottom"], GAIN[_k])

# Dither patterns for a step from colour a to colour b over a few rows: 0 is a, 1 is b.
STEP = [0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1]


def strip_rows(stops):
    """Colour of each of the STRIP_H rows (row 0 at the top, y = +10)."""
    rows = []
    for i in range(STRIP_H):
        y = TILE / 2 - (i + 0.5) / PPU
        for (y0, c0), (y1, c1) in zip(stops, stops[1:]):
            if y1 <= y <= y0:
                t = 0.0 if y0 == y1 else (y0 - y) / (y0 - y1)
                rows.append((c0, c1, t))
                break
        else:
            rows.append((stops[-1][1], stops[-1][1], 0.0))
    # Four bands per stop interval, joined by line-dithered steps.
    out = []
    for c0, c1, t in rows:
        band = min(3, int(t * 4))
        out.append((lerp_hex(c0, c1, band / 4), lerp_hex(c0, c1, min(1.0, (band + 1) / 4)), t * 4 - band))
    colours = []
    for i, (a, b, f) in enumerate(out):
        # f runs 0..1 through a band: its last rows mix in the next band's colour by line.
        if f > 0.75:
            k = min(len(STEP) - 1, int((f - 0.75) / 0.25 * len(STEP)))
            colours.append(b if STEP[k] else a)
        else:
            colours.append(a)
    return colours


def px_block(name, w, h, pixels, pivot, palette):
    """pixels: h rows of w colour strings (None transparent)."""
    lines = ["sprite: %s %dx%d frames=1 pivot=%d,%d" % (name, w, h, pivot[0], pivot[1])]
    for row in pixels:
        lines.append("".join("." if c is None else palette[c] for c in row))
    return "\n".join(lines) + "\n"


def write_strips():
    for kind, sky in SKIES.items():
        rows = strip_rows(sky["stops"])
        blocks = []
        used = []
        for c in rows + [sky["top"], sky["bottom"]]:
            if c not in used:
                used.append(c)
        if len(used) > len(CHARS):
            raise SystemExit("sky %d needs %d colours" % (kind, len(used)))
        pal = {c: CHARS[i] for i, c in enumerate(used)}
        blocks.append(px_block("sky%d_strip" % kind, 2, STRIP_H, [[c, c] for c in rows], (1, STRIP_H // 2), pal))
        blocks.append(px_block("sky%d_top" % kind, 2, 2, [[sky["top"]] * 2] * 2, (1, 1), pal))
        blocks.append(px_block("sky%d_bottom" % kind, 2, 2, [[sky["bottom"]] * 2] * 2, (1, 1), pal))
        header = [genroot.opening(__file__),
                  "# Sky %d (%s): the colour strip of the middle row and the flat colours of the rows" % (kind, sky["name"]),
                  "# above and below.",
                  "palette: none"]
        header += ["color: %s %s band" % (pal[c], c) for c in used]
        with open(os.path.join(ART, "sky%d.px" % kind), "w") as f:
            f.write("\n".join(header) + "\n\n" + "\n".join(blocks))


# ---- decorations, drawn in light greys and tinted per sky ----

def disc(w, h, shapes, light=(-0.6, -0.8)):
    """Union of circles (cx, cy, r) shaded from the upper left: w (lit), W (body), 6 (shade)."""
    grid = [[None] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            best = None
            for cx, cy, r in shapes:
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if d <= r:
                    nx, ny = (x + 0.5 - cx) / r, (y + 0.5 - cy) / r
                    lit = nx * light[0] + ny * light[1]
                    v = lit if best is None else max(best, lit)
                    best = v
            if best is None:
                continue
            # The underside of the whole shape is shaded whatever circle it belongs to.
            bottomish = y > h * 0.62
            if best > 0.35 and not bottomish:
                grid[y][x] = "w"
            elif best < -0.25 or bottomish:
                grid[y][x] = "6"
            else:
                grid[y][x] = "W"
    return grid


def cloud(seed, w, h):
    rnd = random.Random(seed)
    # A flat base of overlapping puffs along the bottom, bumps of varied size above it.
    rb = h * 0.3
    shapes = [(x, h - rb - 0.5, rb) for x in [rb + 0.5 + i * (w - 2 * rb - 1) / 5 for i in range(6)]]
    n = max(2, w // 14)
    for i in range(n):
        cx = w * (0.25 + 0.5 * i / max(1, n - 1)) + rnd.uniform(-2, 2)
        r = h * rnd.uniform(0.3, 0.45) * (1.2 - abs(cx / w - 0.5))
        shapes.append((cx, h - rb - r * 0.6, r))
    return disc(w, h, shapes)


def streak(seed, w, h):
    """Long thin wisps: a few horizontal runs, lit on top, each shorter than the one below."""
    rnd = random.Random(seed)
    g = [[None] * w for _ in range(h)]
    for y in range(h):
        frac = (y + 1) / h
        half = w * 0.5 * (0.35 + 0.65 * frac) * rnd.uniform(0.8, 1.0)
        c = w / 2 + rnd.uniform(-w * 0.08, w * 0.08)
        for x in range(w):
            if abs(x + 0.5 - c) <= half:
                g[y][x] = "w" if y == 0 else ("6" if y == h - 1 else "W")
    return g


def sun(r):
    w = 2 * r + 1
    g = [[None] * w for _ in range(w)]
    for y in range(w):
        for x in range(w):
            d = math.hypot(x - r, y - r)
            if d <= r - 0.3:
                g[y][x] = "w" if d < r * 0.55 else ("W" if d < r * 0.85 else "6")
    return g


def crescent(r):
    w = 2 * r + 1
    g = [[None] * w for _ in range(w)]
    for y in range(w):
        for x in range(w):
            if math.hypot(x - r, y - r) <= r - 0.3 and math.hypot(x - r - r * 0.55, y - r + r * 0.3) > r * 0.85:
                g[y][x] = "w" if x < r * 0.8 else "W"
    return g


def moon(r):
    g = sun(r)
    rnd = random.Random(4)
    w = 2 * r + 1
    for _ in range(6):  # craters
        cx, cy, cr = rnd.uniform(r * 0.4, r * 1.6), rnd.uniform(r * 0.4, r * 1.6), rnd.uniform(1.2, r * 0.28)
        for y in range(w):
            for x in range(w):
                if g[y][x] and math.hypot(x - cx, y - cy) <= cr:
                    g[y][x] = "6"
    for y in range(w):  # the unlit lower right edge
        for x in range(w):
            if g[y][x] and math.hypot(x - r - 1.2, y - r - 1.2) > r - 1.2:
                g[y][x] = "6" if math.hypot(x - r, y - r) > r - 1.6 else g[y][x]
    return g


def planet(r):
    w, h = 4 * r, 2 * r + 5
    g = [[None] * w for _ in range(h)]
    cx, cy = w / 2, h / 2
    ring = lambda x, y: abs(((x - cx) / (w * 0.48)) ** 2 + ((y - cy) / (r * 0.42)) ** 2 - 1) < 0.22
    for y in range(h):
        for x in range(w):
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            front = y + 0.5 > cy
            if ring(x + 0.5, y + 0.5) and (front or d > r):
                g[y][x] = "C"
            elif d <= r:
                band = int((y + 0.5 - cy + r) / (r / 2.5)) % 2
                shade = (x + 0.5 - cx) + (y + 0.5 - cy) > r * 0.6
                g[y][x] = "6" if shade else ("W" if band else "w")
    return g


def star(kind):
    if kind == 0:
        return [["w"]]
    if kind == 1:
        return [[None, "W", None], ["W", "w", "W"], [None, "W", None]]
    return [[None, None, "6", None, None], [None, None, "W", None, None], ["6", "W", "w", "W", "6"],
            [None, None, "W", None, None], [None, None, "6", None, None]]


DECOR = {
    "sky_cloud_big": (cloud(1, 72, 26), "bottom"),
    "sky_cloud_mid": (cloud(2, 48, 18), "bottom"),
    "sky_cloud_small": (cloud(3, 30, 12), "bottom"),
    "sky_cloud_streak": (streak(5, 96, 7), "center"),
    "sky_cloud_streak_short": (streak(6, 56, 5), "center"),
    "sky_sun": (sun(15), "center"),
    "sky_sun_big": (sun(30), "center"),
    "sky_moon": (moon(12), "center"),
    "sky_moon_crescent": (crescent(10), "center"),
    "sky_planet": (planet(13), "center"),
    "sky_star_dot": (star(0), "center"),
    "sky_star_cross": (star(1), "center"),
    "sky_star_big": (star(2), "center"),
}


def write_decor():
    pal = {"w": "w", "W": "W", "6": "6", "C": "C"}
    blocks = []
    for name, (g, piv) in DECOR.items():
        h, w = len(g), len(g[0])
        pivot = (w // 2, h) if piv == "bottom" else (w // 2, h // 2)
        blocks.append(px_block(name, w, h, g, pivot, pal))
    header = [genroot.opening(__file__),
              "# Sky decorations: clouds, sun, moons, a ringed planet and stars, drawn in light greys",
              "# and tinted by each sky's tiles. Background scenery: no outline, lit from the upper left.",
              "palette: default"]
    with open(os.path.join(ART, "decor.px"), "w") as f:
        f.write("\n".join(header) + "\n\n" + "\n".join(blocks))


# ---- tile templates ----

def sprite_obj(name, sprite, pos, color=(1, 1, 1, 1), order=-1000, scale=None, flip=False):
    o = {"name": name, "position": [round(pos[0], 3), round(pos[1], 3)],
         "components": [{"type": "SpriteRenderer", "sprite": "sky/" + sprite, "color": [round(c, 3) for c in color],
                         "sortingLayer": "Background", "order": order}]}
    if flip:
        o["components"][0]["flipX"] = True
    if scale:
        o["scale"] = list(scale)
    return o


def rgba(h, a=1.0):
    r, g, b = hex2rgb(h)
    return (r / 255, g / 255, b / 255, a)


# Per sky: what its decorations look like.
LOOKS = {
    1: dict(cloud="#ffffff", clouds=5, sun=("sky_sun", "#fff3b0", (1.9, 1.95)), stars=0, top_clouds=3),
    2: dict(cloud="#7184c0", clouds=3, sun=("sky_moon_crescent", "#e8ecff", (1.6, 1.95)), stars=60, top_clouds=0,
            streaks=2),
    3: dict(cloud="#ffb59a", clouds=2, sun=("sky_sun_big", "#ffe39a", (1.2, 0.45)), stars=0, top_clouds=1,
            streaks=4),
    4: dict(cloud="#3a4680", clouds=1, sun=("sky_moon", "#f4f1dc", (-1.5, 1.95)), stars=130, top_clouds=0),
    5: dict(cloud="#f0b8f0", clouds=3, sun=("sky_planet", "#ffd9f6", (1.5, 1.9)), stars=70, top_clouds=1,
            star_tint="#ffc8f4"),
}


def decorations(kind, entry, rnd):
    look = LOOKS[kind]
    objs = []
    order = -999
    if entry in (0, 1):
        lo, hi = 0.5, 3.4    # the band the hub's camera sees
        if entry == 0:
            s, tint, (x, y) = look["sun"]
            objs.append(sprite_obj("Sun", s, (x, y), rgba(tint), order))
        for i in range(look.get("streaks", 0)):
            objs.append(sprite_obj("Streak%d" % i, "sky_cloud_streak" if i % 2 == 0 else "sky_cloud_streak_short",
                                   (rnd.uniform(-9, 9), rnd.uniform(0.5, 2.2) if kind == 3 else rnd.uniform(1.2, 3.4)),
                                   rgba(look["cloud"], 1), order + 1, flip=rnd.random() < 0.5))
        n = look["clouds"] + (1 if entry == 1 else 0)
        for i in range(n):
            s = ["sky_cloud_big", "sky_cloud_mid", "sky_cloud_small"][i % 3]
            x = -9 + (18 / max(1, n)) * (i + rnd.uniform(0.15, 0.85))
            objs.append(sprite_obj("Cloud%d" % i, s, (x, rnd.uniform(lo + 0.6, hi)), rgba(look["cloud"]), order + 2,
                                   flip=rnd.random() < 0.5))
        star_lo, star_hi = 0.8, 6.5
    elif entry == 3:
        for i in range(look["top_clouds"]):
            objs.append(sprite_obj("Cloud%d" % i, "sky_cloud_mid", (rnd.uniform(-9, 9), rnd.uniform(-8, 8)),
                                   rgba(look["cloud"]), order + 2, flip=rnd.random() < 0.5))
        star_lo, star_hi = -9.5, 9.5
    else:
        star_lo, star_hi = None, None
    if star_lo is not None and look["stars"]:
        tint = look.get("star_tint", "#ffffff")
        count = look["stars"] // 2 if entry == 3 else look["stars"]  # rows above: seen only from high up
        for i in range(count):
            r = rnd.random()
            s = "sky_star_big" if r < 0.06 else ("sky_star_cross" if r < 0.3 else "sky_star_dot")
            a = rnd.uniform(0.55, 1.0)
            objs.append(sprite_obj("Star%d" % i, s, (rnd.uniform(-9.8, 9.8), rnd.uniform(star_lo, star_hi)),
                                   rgba(tint, a), order))
    return objs


def write_templates():
    os.makedirs(TPL, exist_ok=True)
    what = {0: "the middle row, even columns", 1: "the middle row, odd columns", 2: "every row below the middle",
            3: "every row above the middle"}
    for kind, sky in SKIES.items():
        for entry in range(4):
            rnd = random.Random(kind * 10 + entry)
            if entry in (0, 1):
                base = sprite_obj("Strip", "sky%d_strip" % kind, (0, 0), order=-1001, scale=[TILE * PPU / 2, 1, 1])
            else:
                base = sprite_obj("Fill", "sky%d_%s" % (kind, "bottom" if entry == 2 else "top"), (0, 0), order=-1001,
                                  scale=[TILE * PPU / 2, TILE * PPU / 2, 1])
            tpl = {"// generated": genroot.opening(__file__, "")[1:],
                   "// about": "Sky %d (%s), tile %d: %s. 20 x 20 world units centred on the object; a colour strip "
                               "stretched sideways and decorations at the art's own scale." % (kind, sky["name"], entry, what[entry]),
                   "name": "Sky%d_%d" % (kind, entry),
                   "children": [base] + decorations(kind, entry, rnd)}
            with open(os.path.join(TPL, "sky%d_%d.json" % (kind, entry)), "w") as f:
                json.dump(tpl, f, indent=1)
                f.write("\n")


if __name__ == "__main__":
    _root = genroot.output_root(__doc__)
    ART = os.path.join(_root, "assets", "art", "sky")
    TPL = os.path.join(_root, "assets", "templates", "sky")
    os.makedirs(TPL, exist_ok=True)
    os.makedirs(ART, exist_ok=True)
    write_strips()
    write_decor()
    write_templates()
