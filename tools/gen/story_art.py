#!/usr/bin/env python3
"""Writes the hub cutscenes' pixel art (assets/art/story/story.px): the great sky whale (two
frames of its tail's beat), the little sky fish (two frames) and the arrival's sparkle.

Run from the repository root after changing it:  python3 tools/gen/story_art.py

Characters carry the 1 px outline in k and take light from the upper left (assets/art/STYLE.md).
"""
import math
import os

import genroot

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "assets", "art", "story", "story.px")


def blank(w, h):
    return [["."] * w for _ in range(h)]


def outline(g):
    h, w = len(g), len(g[0])
    out = [row[:] for row in g]
    for y in range(h):
        for x in range(w):
            if g[y][x] != ".":
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                xx, yy = x + dx, y + dy
                if 0 <= xx < w and 0 <= yy < h and g[yy][xx] not in ".k":
                    out[y][x] = "k"
                    break
    return out


def whale(frame):
    w, h = 120, 58
    g = blank(w, h)
    cx, cy = 50, 30
    # Body: a long teardrop, round head on the left (the whale swims left), tapering to the tail.
    for y in range(h):
        for x in range(w):
            u = (x - cx) / 46.0
            if u < -1 or u > 1.35:
                continue
            half = 20 * math.sqrt(max(0.0, 1 - (u if u < 0 else u / 1.35) ** 2)) * (1 - 0.45 * max(0.0, u))
            yc = cy + 3 * u * u
            if abs(y - yc) <= half:
                top = (y - (yc - half)) / max(1.0, 2 * half)
                if top > 0.62:
                    c = "W" if top < 0.9 else "6"           # the pale belly
                elif top < 0.16:
                    c = "C" if u < 0.4 else "c"             # the lit back
                elif top < 0.42:
                    c = "c"
                else:
                    c = "B"
                g[y][x] = c
    # Belly grooves.
    for i in range(4):
        yy = cy + 11 + i * 2
        for x in range(18 + i * 3, 52 - i * 2):
            if g[yy][x] in "W6":
                g[yy][x] = "6"
    # Tail flukes, raised or lowered by frame.
    tx, ty = 108, cy + 6 + (-7 if frame == 0 else 5)
    for y in range(h):
        for x in range(96, w):
            dx, dy = x - tx, y - ty
            if abs(dy) <= 10 and abs(dx) <= 2 + abs(dy) * 0.9 and abs(dx) < 12 and not (abs(dy) < 2 and dx > 1):
                if g[y][x] == ".":
                    g[y][x] = "B" if dy > 0 else "c"
    # The tail stock joining body and flukes.
    for x in range(90, 108):
        yc = cy + 4 + (ty - cy - 4) * (x - 90) / 18.0
        for y in range(int(yc) - 3, int(yc) + 4):
            if 0 <= y < h and g[y][x] == ".":
                g[y][x] = "B"
    # Pectoral fin, beating opposite to the tail.
    fy = cy + 14 + (3 if frame == 0 else -2)
    for y in range(h):
        for x in range(30, 52):
            dx, dy = x - 36, y - fy
            if 0 <= dy <= 8 and 0 <= dx <= 14 - dy and g[y][x] in ".W6":
                g[y][x] = "d" if dy > 4 else "B"
    # Eye with a glint, and a smile.
    for y in range(cy - 2, cy + 3):
        for x in range(14, 19):
            if (x - 16) ** 2 + (y - cy) ** 2 <= 5:
                g[y][x] = "k"
    g[cy - 1][15] = "w"
    for x in range(8, 22):
        y = cy + 7 + int(0.04 * (x - 15) ** 2)
        if g[y][x] != ".":
            g[y][x] = "d"
    # A blush under the eye, a dreamy touch.
    for x in (17, 18, 19):
        g[cy + 4][x] = "m"
    # Spots of starlight on the back.
    for sx, sy in ((44, 14), (58, 15), (70, 18), (52, 19)):
        if g[sy][sx] != ".":
            g[sy][sx] = "w"
    return outline(g)


def fish(frame):
    w, h = 16, 11
    g = blank(w, h)
    for y in range(h):
        for x in range(w):
            u = (x - 6) / 5.0
            if -1 <= u <= 1:
                half = 3.2 * math.sqrt(1 - u * u)
                if abs(y - 5) <= half:
                    g[y][x] = "y" if y < 5 else ("O" if y < 7 else "t")
    # Tail, flicking between frames.
    for y in range(h):
        for x in range(11, 15):
            dy = y - (5 + (-1 if frame == 0 else 1))
            if abs(dy) <= (x - 10) * 0.9 + 0.5:
                g[y][x] = "O" if g[y][x] == "." else g[y][x]
    # Fins above and below, a glinting eye, gill line.
    g[1][6] = g[1][7] = "O"
    g[9][7] = "O"
    g[4][3] = "k"
    g[3][3] = "w"
    for y in (4, 5, 6):
        g[y][5] = "R"
    return outline(g)


def sparkle(frame):
    w = h = 11
    g = blank(w, h)
    r = [1, 3, 5, 4][frame]
    c = 5
    for i in range(-r, r + 1):
        col = "w" if abs(i) < 2 else ("m" if abs(i) < 4 else "M")
        g[c][c + i] = col
        g[c + i][c] = col
    if frame >= 2:
        for d in (2, 3):
            if d <= r - 1:
                for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
                    g[c + sy * d][c + sx * d] = "M"
    return g


def block(name, frames, pivot):
    h, w = len(frames[0]), len(frames[0][0])
    lines = ["sprite: %s %dx%d frames=%d pivot=%d,%d" % (name, w, h, len(frames), pivot[0], pivot[1])]
    for y in range(h):
        lines.append("".join("".join(f[y]) for f in frames))
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    OUT = os.path.join(genroot.output_root(__doc__), "assets", "art", "story", "story.px")
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    parts = [genroot.opening(__file__),
             "# The hub's story: the great sky whale (its tail beats between the frames), the little",
             "# sky fish and the arrival sparkle.",
             "palette: default", "",
             block("story_whale", [whale(0), whale(1)], (60, 29)),
             block("story_fish", [fish(0), fish(1)], (8, 5)),
             block("story_sparkle", [sparkle(i) for i in range(4)], (5, 5))]
    with open(OUT, "w") as f:
        f.write("\n".join(parts))
