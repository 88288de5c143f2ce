#!/usr/bin/env python3
"""Draws the dungeon's deeper looks from its stone halls and writes one atlas per look.

The dungeon descends through four looks: stone halls (stages 1 and 2, the art in
assets/art/tiles as drawn), mossy caves (3 and 4), a bone crypt (5 and 6) and the ember depths
(7 and the boss hall). A deeper look keeps every dungeon tile's shape (so the rooms' maps, their
colliders and their lit walking edges stay the same) and redraws it: its own colours for the
stone, wood and crystal ramps, declared at the top of its file, and its own details laid over
the stone (moss on the lit tops and hanging drips, bones and skulls in the back walls, glowing
cracks in the mortar). Each look is an atlas of its own, assets/art/tiles_<look>/, whose sprites
carry the same names as the stone halls' ones; the game draws a stage's tiles from its look's
atlas where it has the sprite.

Details are placed by a hash of the sprite's name and the pixel, so a run of this script always
writes the same files. Touch-ups belong here, not in the .px files:

    python3 tools/gen/looks.py            # rewrites assets/art/tiles_{moss,crypt,ember}/
"""
import os
import sys

import genroot

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SOURCES = ["dungeon.px", "ledges.px", "decor.px", "backdrops.px"]
KEEP = ("tile_dungeon_", "tile_ledge_", "tile_deco_torch", "tile_deco_moss", "tile_deco_chain",
        "tile_deco_crystals", "bg_dungeon_pillars", "bg_hall_wall")
SOURCES.append("hall.px")

# Each look's colours, as (char, #rrggbb, name): the stone ramp 1-6 keeps its order (dark to
# light) so the lit edges still read; wood and crystals follow the look's mood.
LOOKS = {
    "moss": {
        "about": "mossy caves: damp green-grey rock, moss on every lit top, glow-moss for crystals",
        "colors": [
            ("1", "#141c1c", "cave rock 1: darkest, background wall"),
            ("2", "#20302b", "cave rock 2: background wall, deep cracks"),
            ("3", "#33473d", "cave rock 3: wall body"),
            ("4", "#4d6352", "cave rock 4: wall face"),
            ("5", "#748a6c", "cave rock 5: lit edge"),
            ("6", "#a3b58f", "cave rock 6: brightest rim"),
            ("b", "#2a2419", "wet bark"),
            ("n", "#4f3f26", "wet wood"),
            ("o", "#72603a", "wet wood light"),
            ("t", "#a39263", "lit wet wood"),
            ("c", "#5aa64b", "glow moss"),
            ("C", "#b5e67a", "glow moss, bright"),
            ("d", "#1c3328", "glow moss root, dark"),
            ("B", "#2f5b3c", "glow moss root"),
        ],
    },
    "crypt": {
        "about": "a bone crypt: dusty ash-brown stone, bones and skulls set into the back walls",
        "colors": [
            ("1", "#1c1719", "crypt stone 1: darkest, background wall"),
            ("2", "#31292b", "crypt stone 2: background wall, deep mortar"),
            ("3", "#4b4044", "crypt stone 3: wall body"),
            ("4", "#6a5e5f", "crypt stone 4: wall face"),
            ("5", "#978a80", "crypt stone 5: lit edge"),
            ("6", "#cbbfa8", "crypt stone 6: brightest rim, bone"),
            ("b", "#2b2320", "grave wood, darkest"),
            ("n", "#4a3d35", "grave wood"),
            ("o", "#6f6052", "grave wood light"),
            ("t", "#a6957c", "lit grave wood"),
            ("c", "#9b8fc4", "ghost light"),
            ("C", "#e0dcf5", "ghost light, bright"),
            ("d", "#2c2940", "ghost light root, dark"),
            ("B", "#5a5480", "ghost light root"),
            ("W", "#e8dfc8", "bone"),
            ("g", "#2b2a26", "grey lichen, dark"),
            ("G", "#4a4a3e", "grey lichen"),
            ("l", "#77735e", "grey lichen, light"),
            ("L", "#a9a38a", "grey lichen, brightest"),
        ],
    },
    "ember": {
        "about": "the ember depths: scorched red-brown rock, glowing cracks in the mortar, charred wood",
        "colors": [
            ("1", "#190d12", "scorched rock 1: darkest, background wall"),
            ("2", "#2d151a", "scorched rock 2: background wall, deep cracks"),
            ("3", "#472126", "scorched rock 3: wall body"),
            ("4", "#652f2f", "scorched rock 4: wall face"),
            ("5", "#93503d", "scorched rock 5: lit edge"),
            ("6", "#c98050", "scorched rock 6: brightest rim"),
            ("b", "#1e1214", "charred wood, darkest"),
            ("n", "#3a2220", "charred wood"),
            ("o", "#5e352a", "charred wood light"),
            ("t", "#8f5638", "lit charred wood"),
            ("c", "#f0882b", "ember crystal"),
            ("C", "#f9d14a", "ember crystal, bright"),
            ("d", "#3a1410", "ember crystal root, dark"),
            ("B", "#7a2a18", "ember crystal root"),
            ("g", "#24120f", "ash, dark"),
            ("G", "#4a2620", "ash"),
            ("l", "#8a4a2a", "smouldering ash"),
            ("L", "#d0782c", "glowing ash"),
        ],
    },
}


def read_sprites(path):
    """The sprite blocks of a .px file: (header line, rows)."""
    out = []
    with open(path) as f:
        lines = [l.rstrip("\n") for l in f]
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("sprite:"):
            size = line.split()[2]
            h = int(size.split("x")[1])
            rows = lines[i + 1:i + 1 + h]
            out.append((line, [list(r) for r in rows]))
            i += 1 + h
        else:
            i += 1
    return out


def sprite_name(header):
    return header.split()[1]


def frame_width(header):
    return int(header.split()[2].split("x")[0])


def hash01(name, x, y, salt=0):
    h = 2166136261
    for ch in f"{name}:{x}:{y}:{salt}":
        h = ((h ^ ord(ch)) * 16777619) & 0xFFFFFFFF
    h ^= h >> 13
    h = (h * 0x5BD1E995) & 0xFFFFFFFF
    h ^= h >> 15
    return (h & 0xFFFFFF) / float(0xFFFFFF)


def is_stone(ch):
    return ch in "123456"


def lit_top(name):
    """Tiles whose top row is a walking edge (open above)."""
    if name.startswith("tile_ledge_"):
        return True
    if not name.startswith("tile_dungeon_"):
        return False
    part = name[len("tile_dungeon_"):]
    return part in ("tl", "t", "tr", "block")


def background(name):
    return name.startswith("tile_dungeon_bg") or name.startswith("bg_dungeon") or name == "bg_hall_wall"


def wall_body(name):
    part = name[len("tile_dungeon_"):] if name.startswith("tile_dungeon_") else ""
    return part in ("c", "c_alt", "c_deep", "l", "r", "b", "bl", "br", "itl", "itr", "ibl", "ibr")


# ---- the looks' details ----------------------------------------------------------------------


def moss(name, rows):
    h = len(rows)
    w = len(rows[0]) if rows else 0
    if lit_top(name):
        for x in range(w):
            if rows[0][x] == ".":
                continue
            rows[0][x] = "L" if hash01(name, x, 0) < 0.45 else "l"
            if h > 1 and rows[1][x] != "." and hash01(name, x, 1) < 0.5:
                rows[1][x] = "G"
                # Drips hang from some clumps (never through a ledge's open underside).
                drip = 2 + int(hash01(name, x, 2) * 3) if hash01(name, x, 3) < 0.3 else 0
                for y in range(2, min(h, 2 + drip)):
                    if rows[y][x] == ".":
                        break
                    rows[y][x] = "g" if y > 2 else "G"
    if wall_body(name) or background(name) or name.startswith("tile_dungeon_"):
        for y in range(h):
            for x in range(w):
                ch = rows[y][x]
                if ch in "34" and hash01(name, x, y, 7) < 0.07:
                    rows[y][x] = "g"
                elif ch in "12" and background(name) and hash01(name, x, y, 8) < 0.05:
                    rows[y][x] = "g"
    if name == "tile_deco_moss_top" or name == "tile_deco_moss_hang":
        for y in range(h):
            for x in range(w):
                if rows[y][x] == "G" and hash01(name, x, y, 9) < 0.25:
                    rows[y][x] = "L"


# Set into the back walls a step above the wall, so they sit back like the wall itself.
SKULL = [".444.", "41414", "44444", ".4.4."]
BONES = ["3...3", ".3.3.", "..3..", ".3.3.", "3...3"]
BONE = ["33..", ".333", "..33"]


def stamp(rows, pattern, x0, y0):
    for dy, line in enumerate(pattern):
        for dx, ch in enumerate(line):
            y, x = y0 + dy, x0 + dx
            if ch == "." or y >= len(rows) or x >= len(rows[y]) or rows[y][x] == ".":
                continue
            rows[y][x] = ch


def crypt(name, rows):
    h = len(rows)
    w = len(rows[0]) if rows else 0
    if name == "tile_dungeon_bg_arch":
        stamp(rows, [l.replace("4", "5") for l in SKULL], 5, 6)  # a skull kept in the niche
    elif name == "tile_dungeon_bg_b":
        stamp(rows, SKULL, 4 + int(hash01(name, 0, 0) * 6), 5 + int(hash01(name, 1, 0) * 5))
    elif name == "tile_dungeon_bg_a":
        stamp(rows, BONE, 3 + int(hash01(name, 0, 0) * 8), 6 + int(hash01(name, 1, 0) * 6))
    elif name == "tile_dungeon_c_deep":
        stamp(rows, BONE, 5, 7)
    elif name in ("bg_dungeon_pillars", "bg_hall_wall"):
        # Skulls and bones scattered through the distant walls.
        for i in range(w * h // 700):
            x = int(hash01(name, i, 0) * (w - 6))
            y = int(hash01(name, i, 1) * (h - 6))
            stamp(rows, SKULL if i % 3 == 0 else BONES if i % 3 == 1 else BONE, x, y)
    # Dust: pale flecks on the wall faces.
    if name.startswith("tile_dungeon_"):
        for y in range(h):
            for x in range(w):
                if rows[y][x] in "3" and hash01(name, x, y, 5) < 0.04:
                    rows[y][x] = "4"


def ember(name, rows):
    h = len(rows)
    w = len(rows[0]) if rows else 0
    if name.startswith("tile_dungeon_") or name.startswith("tile_ledge_stone") or background(name):
        for y in range(h):
            for x in range(w):
                ch = rows[y][x]
                if ch in "12":
                    v = hash01(name, x, y, 11)
                    # Glowing cracks in the mortar; dark red where they cool. The back walls
                    # only smoulder, so the play layer stays in front.
                    if background(name):
                        if v < 0.035:
                            rows[y][x] = "r"
                    elif v < 0.05:
                        rows[y][x] = "O"
                    elif v < 0.12:
                        rows[y][x] = "r"
    if lit_top(name):
        for x in range(w):
            if rows[0][x] != "." and hash01(name, x, 0, 12) < 0.18:
                rows[0][x] = "O" if hash01(name, x, 0, 13) < 0.6 else "y"
    if name.startswith("tile_ledge_wood"):
        for y in range(h):
            for x in range(w):
                if rows[y][x] in "bn" and hash01(name, x, y, 14) < 0.08:
                    rows[y][x] = "O"


DETAILS = {"moss": moss, "crypt": crypt, "ember": ember}


def write_look(look, sprites, out_dir):
    look_def = LOOKS[look]
    os.makedirs(out_dir, exist_ok=True)
    path = os.path.join(out_dir, f"{look}.px")
    lines = [
        genroot.opening(__file__),
        f"# The dungeon's {look_def['about']}.",
        "# Drawn from the stone halls' tiles (assets/art/tiles). Same sprite names, shapes and",
        "# tile kinds as the stone halls, so the rooms' maps draw in this look unchanged.",
        "palette: default",
    ]
    for ch, rgb, desc in look_def["colors"]:
        lines.append(f"color: {ch} {rgb} {desc}")
    lines.append("")
    for header, rows in sprites:
        name = sprite_name(header)
        fw = frame_width(header)
        grid = [list(r) for r in rows]
        frames = max(1, len(grid[0]) // fw) if grid else 1
        out = [[] for _ in grid]
        for f in range(frames):
            sub = [r[f * fw:(f + 1) * fw] for r in grid]
            DETAILS[look](name, sub)  # every frame alike: a flicker never moves the moss
            for y, r in enumerate(sub):
                out[y].extend(r)
        lines.append(header)
        lines.extend("".join(r) for r in out)
        lines.append("")
    with open(path, "w") as f:
        f.write("\n".join(lines))
    return path


def main():
    out_root = genroot.output_root(__doc__)
    art = os.path.join(ROOT, "assets", "art")
    sprites = []
    for src in SOURCES:
        for header, rows in read_sprites(os.path.join(art, "tiles", src)):
            if sprite_name(header).startswith(KEEP):
                sprites.append((header, rows))
    if not sprites:
        sys.exit("looks.py: no dungeon sprites found in assets/art/tiles")
    for look in LOOKS:
        print(write_look(look, [(h, [list(r) for r in rows]) for h, rows in sprites], os.path.join(out_root, "assets", "art", f"tiles_{look}")))


if __name__ == "__main__":
    main()
