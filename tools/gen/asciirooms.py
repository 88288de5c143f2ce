#!/usr/bin/env python3
"""Turns the compact room layouts of layouts.txt into Tiled maps (rooms/dungeon/*.tmj).

Run once after editing layouts.txt; the maps it writes are committed and open in Tiled, where
they can be refined by hand (a later run overwrites them, so keep layouts.txt the source).

  python3 tools/gen/asciirooms.py [--layouts FILE] [--out DIR]

A layout is a header line and ten rows of ten cells, top row first:

  room b_shaft kind=B openings=BT about=A tall shaft ...
  ###....###
  ...

kind is the generator list the room belongs to (B, T, L or R: the side it is entered by),
close, joint, fill or entry. Spawn points go at every opening except the side it is entered
by (entry rooms: all four; close, joint and fill rooms: none).

Cells: # stone, . air, = wooden ledge (one-way, dropped through with the stick down),
- stone ledge (one-way, drop-through by its effector), t torch, c chain hanging from the
ceiling, * crystals, m monster spawn point standing on the first floor below it.
Fixed dangers: p a piranha plant and w a witch, each standing on the first floor or ledge below
its cell; b a light bulb floating in its cell (each a monster spawn point naming its monster, so
it sleeps until the player's Eye reaches it); L lava: a run of exactly four L cells in a row
whose cells below are stone is a lava pool 1.6 units wide, its surface a little under the top of
the L row (the pit is one tile deep).
Openings sit at fixed places so neighbours line up: left and right in rows 6 to 8 of the edge
column, top and bottom in columns 2 to 7. A bottom opening holds a one-way ledge of two in the
middle of the gap (columns 4 and 5), which the character jumps up onto from the room below and
walks off either side to go down; it is never dropped through, so keyboard play works too.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import zlib

import genroot

W = H = 10
TILE = 16
PITCH_PX = W * TILE  # one grid cell of the generator: 4 world units at 40 px per unit

# Tile ids of assets/tilesets/tiles.tsj (local ids; gid = id + 1).
T_TL, T_T, T_TR, T_L, T_C, T_R, T_BL, T_B, T_BR = 16, 17, 18, 19, 20, 21, 22, 23, 24
T_ITL, T_ITR, T_IBL, T_IBR, T_CALT, T_CDEEP, T_BLOCK = 25, 26, 27, 28, 29, 30, 31
BG_A, BG_B, BG_ARCH, BG_PTOP, BG_PMID, BG_PBASE = 32, 33, 34, 35, 36, 37
WOOD_L, WOOD_M, WOOD_R, STONE_L, STONE_M, STONE_R = 53, 54, 55, 56, 57, 58
TORCH, MOSS_TOP, MOSS_HANG, CHAIN, CHAIN_END, CRYSTALS, CRYSTALS_CEIL = 0, 4, 5, 6, 7, 8, 9

SIDE_OPEN_ROWS = (6, 7, 8)
VERT_OPEN_COLS = (2, 3, 4, 5, 6, 7)
FLOOR_PLATE_COLS = (4, 5)

# Spawn point at each opening: where it sits (map pixels), its marker name and direction.
SPAWN = {
    'L': ((-PITCH_PX // 2, PITCH_PX // 2), 'SP_R', 4),
    'R': ((PITCH_PX + PITCH_PX // 2, PITCH_PX // 2), 'SP_L', 3),
    'T': ((PITCH_PX // 2, -PITCH_PX // 2), 'SP_B', 2),
    'B': ((PITCH_PX // 2, PITCH_PX + PITCH_PX // 2), 'SP_T', 1),
}


class LayoutError(Exception):
    pass


def h(name, x, y, salt=0):
    return zlib.crc32(f'{name}:{x}:{y}:{salt}'.encode()) & 0xffff


def read_layouts(path):
    rooms = []
    with open(path) as f:
        lines = f.read().split('\n')
    i = 0
    while i < len(lines):
        line = lines[i].rstrip()
        i += 1
        if not line or line.startswith(';'):
            continue
        if not line.startswith('room '):
            raise LayoutError(f'{path}:{i}: expected "room NAME ...", got {line!r}')
        words = line.split(' ', 4)
        name = words[1]
        fields = {}
        rest = line[len('room ') + len(name):].strip()
        # key=value pairs; "about" takes the rest of the line
        while rest:
            if rest.startswith('about='):
                fields['about'] = rest[len('about='):]
                break
            key, _, rest = rest.partition('=')
            val, _, rest = rest.partition(' ')
            fields[key.strip()] = val
            rest = rest.strip()
        rows = [lines[i + k].rstrip('\n') if i + k < len(lines) else '' for k in range(H)]
        for k, r in enumerate(rows):
            if len(r) != W:
                raise LayoutError(f'{path}:{i + k + 1}: room {name}: row {k} has {len(r)} cells, not {W}')
            bad = set(r) - set('#.=-tc*mpwbL')
            if bad:
                raise LayoutError(f'{path}:{i + k + 1}: room {name}: unknown cells {"".join(sorted(bad))}')
        i += H
        rooms.append((name, fields, rows, i - H))
    return rooms


def check_openings(name, openings, rows, where):
    solid = lambda x, y: rows[y][x] == '#'
    def need(cond, what):
        if not cond:
            raise LayoutError(f'{where}: room {name}: {what}')
    for side, col in (('L', 0), ('R', W - 1)):
        if side in openings:
            need(all(not solid(col, y) for y in SIDE_OPEN_ROWS) and solid(col, 9) and solid(col, 5),
                 f'opening {side} must be air in rows 6-8 of column {col}, stone above and below')
            need(all(solid(col, y) for y in range(0, 5)), f'side {side}: rows 0-4 of column {col} must be stone')
        else:
            need(all(solid(col, y) for y in range(H)), f'closed side {side}: column {col} must be stone')
    if 'T' in openings:
        need(all(rows[0][x] == '.' for x in VERT_OPEN_COLS) and solid(1, 0) and solid(8, 0),
             'opening T must be air in columns 2-7 of row 0, stone beside')
    else:
        need(all(solid(x, 0) for x in range(W)), 'closed side T: row 0 must be stone')
    if 'B' in openings:
        need(all(rows[9][x] == ('=' if x in FLOOR_PLATE_COLS else '.') for x in VERT_OPEN_COLS)
             and solid(1, 9) and solid(8, 9),
             'opening B must be air, air, a ledge of two, air, air in columns 2-7 of row 9, stone beside')
    else:
        need(all(solid(x, 9) for x in range(W)), 'closed side B: row 9 must be stone')
    for x in range(W):
        for y in (0, 9):
            c = rows[y][x]
            need(c in '#.=' , f'edge cell ({x},{y}) must be stone, air or the bottom ledge')


def terrain_tile(name, rows, x, y):
    def solid(cx, cy):
        cx = min(max(cx, 0), W - 1)
        cy = min(max(cy, 0), H - 1)
        return rows[cy][cx] == '#'
    up, down, left, right = not solid(x, y - 1), not solid(x, y + 1), not solid(x - 1, y), not solid(x + 1, y)
    n = up + down + left + right
    if n >= 3 or (up and down) or (left and right):
        return T_BLOCK
    if up:
        return T_TL if left else T_TR if right else T_T
    if down:
        return T_BL if left else T_BR if right else T_B
    if left:
        return T_L
    if right:
        return T_R
    if not solid(x - 1, y - 1):
        return T_ITL
    if not solid(x + 1, y - 1):
        return T_ITR
    if not solid(x - 1, y + 1):
        return T_IBL
    if not solid(x + 1, y + 1):
        return T_IBR
    deep = all(solid(x + dx, y + dy) for dx in (-2, -1, 0, 1, 2) for dy in (-2, -1, 0, 1, 2))
    r = h(name, x, y) % 7
    if deep and r < 3:
        return T_CDEEP
    return T_CALT if r == 0 else T_C


def ledge_runs(rows, ch):
    runs = []
    for y in range(H):
        x = 0
        while x < W:
            if rows[y][x] == ch:
                s = x
                while x < W and rows[y][x] == ch:
                    x += 1
                runs.append((y, s, x - s))
            else:
                x += 1
    return runs


# Every map names its source: a later run overwrites a map refined in Tiled.
GENERATED = ('Generated by tools/gen/asciirooms.py from tools/gen/layouts.txt: change the layout and run the '
             'script again (it overwrites a map refined in Tiled).')


def layer(lid, name, data, props=None):
    d = {'data': data, 'height': H, 'id': lid, 'name': name, 'opacity': 1, 'type': 'tilelayer',
         'visible': True, 'width': W, 'x': 0, 'y': 0}
    if props:
        d['properties'] = props
    return d


# Monster identifiers (the Monster list of templates/item_asset.json) of the fixed dangers.
FIXED_MONSTER = {'p': 2, 'w': 4, 'b': 5}


def prop(name, value):
    t = 'bool' if isinstance(value, bool) else 'int' if isinstance(value, int) else 'string'
    return {'name': name, 'type': t, 'value': value}


def build_map(name, fields, rows):
    openings = fields.get('openings', '')
    kind = fields.get('kind', '')
    empty = lambda x, y: rows[y][x] not in '#'
    terrain = [0] * (W * H)
    back = [0] * (W * H)
    wood = [0] * (W * H)
    stone = [0] * (W * H)
    decor = [0] * (W * H)
    for y in range(H):
        for x in range(W):
            c = rows[y][x]
            i = y * W + x
            if c == '#':
                terrain[i] = terrain_tile(name, rows, x, y) + 1
                continue
            back[i] = (BG_B if h(name, x, y, 1) % 3 == 0 else BG_A) + 1
    # A background pillar in one column with a long run of air, an arch now and then.
    cols = [x for x in range(1, W - 1) if sum(empty(x, y) and rows[y][x] == '.' for y in range(1, 9)) >= 6]
    if cols and h(name, 0, 0, 2) % 3:
        px = cols[h(name, 0, 0, 3) % len(cols)]
        run = [y for y in range(1, 9) if empty(px, y)]
        if run:
            for y in run:
                back[y * W + px] = BG_PMID + 1
            back[run[0] * W + px] = BG_PTOP + 1
            back[run[-1] * W + px] = BG_PBASE + 1
    for y in range(1, 9):
        for x in range(1, W - 1):
            if back[y * W + x] - 1 in (BG_A, BG_B) and h(name, x, y, 4) % 23 == 0:
                back[y * W + x] = BG_ARCH + 1
    floor = [0] * (W * H)
    for ch, grid, (l, m, r) in (('=', wood, (WOOD_L, WOOD_M, WOOD_R)), ('-', stone, (STONE_L, STONE_M, STONE_R))):
        for (y, s, n) in ledge_runs(rows, ch):
            if y == H - 1:
                grid = floor  # the bottom opening's plate: one-way, but never dropped through
            for k in range(n):
                t = m if n == 1 else l if k == 0 else r if k == n - 1 else m
                grid[y * W + s + k] = t + 1
    for y in range(H):
        for x in range(W):
            c = rows[y][x]
            i = y * W + x
            if c == 't':
                decor[i] = TORCH + 1
            elif c == '*':
                decor[i] = CRYSTALS + 1
            elif c == 'c':
                decor[i] = CHAIN_END + 1
                yy = y - 1
                while yy >= 0 and rows[yy][x] == '.':
                    decor[yy * W + x] = CHAIN + 1
                    yy -= 1
    for y in range(1, H - 1):
        for x in range(1, W - 1):
            i = y * W + x
            if rows[y][x] != '.' or decor[i]:
                continue
            if rows[y + 1][x] == '#' and h(name, x, y, 5) % 4 == 0:
                decor[i] = MOSS_TOP + 1
            elif rows[y - 1][x] == '#' and h(name, x, y, 6) % 4 == 0:
                decor[i] = (MOSS_HANG if h(name, x, y, 7) % 3 else CRYSTALS_CEIL) + 1

    objects = []
    oid = [1]

    def obj(template, x, y, w, hgt, oname='', props=None):
        o = {'id': oid[0], 'template': template, 'x': x, 'y': y}
        if oname:
            o['name'] = oname
        if props:
            o['properties'] = props
        oid[0] += 1
        objects.append(o)

    # The probe and the spawn point remover cover most of the room's own cell.
    obj('../objects/room_probe.tj', 16, 16, 128, 128)
    obj('../objects/room_remover.tj', 16, 16, 128, 128)
    if kind == 'entry':
        spawn_sides = openings
    elif kind in ('B', 'T', 'L', 'R'):
        spawn_sides = ''.join(s for s in openings if s != kind)
    else:
        spawn_sides = ''
    for s in 'BTLR':
        if s in spawn_sides:
            (cx, cy), marker, direction = SPAWN[s]
            obj('../objects/room_spawn_point.tj', cx - 8, cy - 8, 16, 16, marker,
                [prop('Dung1Spawner.SpawnDirection', direction)])
    for (y, s, n) in ledge_runs(rows, '-'):
        o = {'height': TILE, 'id': oid[0], 'name': 'DropLedge',
             'properties': [prop('BoxCollider.size', f'[{n * 0.4:.1f}, 0.4]'),
                            prop('PlatFromUpDown.joystick', '/HUD/MoveStick')],
             'rotation': 0, 'type': 'platform_drop', 'visible': True, 'width': n * TILE, 'x': s * TILE, 'y': y * TILE}
        oid[0] += 1
        objects.append(o)
    for y in range(H):
        for x in range(W):
            if rows[y][x] in 'pw':
                # Rooted kinds stand like a monster spawn point: centre 0.225 units over their floor.
                fy = y
                while fy + 1 < H and rows[fy + 1][x] not in '#=-':
                    fy += 1
                if fy + 1 >= H:
                    raise LayoutError(f'room {name}: {rows[y][x]} at ({x},{y}) has no floor under it')
                obj('../objects/monster_spawn.tj', x * TILE, (fy + 1) * TILE - 18, 16, 18, '',
                    [prop('SpawnMonster.fixedMonster', FIXED_MONSTER[rows[y][x]])])
            elif rows[y][x] == 'b':
                # The 16 x 18 spot keeps the bulb's centre in the middle of its cell.
                obj('../objects/monster_spawn.tj', x * TILE, y * TILE - 1, 16, 18, '',
                    [prop('SpawnMonster.fixedMonster', FIXED_MONSTER['b'])])
            if rows[y][x] == 'm':
                # It stands on the first floor below its cell: 16 x 18 px, its bottom on the
                # floor, so its centre is 0.225 units up, where a walker's body centre rests.
                fy = y
                while fy + 1 < H and rows[fy + 1][x] not in '#=-':
                    fy += 1
                if fy + 1 >= H:
                    raise LayoutError(f'room {name}: monster spawn point ({x},{y}) has no floor under it')
                obj('../objects/monster_spawn.tj', x * TILE, (fy + 1) * TILE - 18, 16, 18)

    for y in range(H):
        row = rows[y]
        x = 0
        while x < W:
            if row[x] != 'L':
                x += 1
                continue
            s = x
            while x < W and row[x] == 'L':
                x += 1
            if x - s != 4:
                raise LayoutError(f'room {name}: lava runs are four cells wide (row {y} has {x - s})')
            if y + 1 >= H or any(rows[y + 1][c] != '#' for c in range(s, x)):
                raise LayoutError(f'room {name}: the lava pool in row {y} needs stone under it')
            # Its origin is the middle of the surface, 2 px under the top of the row.
            o = {'height': 4, 'id': oid[0], 'name': 'lava', 'rotation': 0, 'type': 'lava', 'visible': True,
                 'width': 4 * TILE, 'x': s * TILE, 'y': y * TILE}
            oid[0] += 1
            objects.append(o)

    props = [prop('about', fields.get('about', '')), prop('anchorX', PITCH_PX // 2), prop('anchorY', PITCH_PX // 2),
             prop('generatedBy', GENERATED), prop('kind', kind), prop('openings', openings)]
    return {
        'compressionlevel': -1,
        'height': H,
        'infinite': False,
        'layers': [
            layer(1, 'Back', back, [prop('collision', False), prop('sortingLayer', 'Background')]),
            layer(2, 'Terrain', terrain, [prop('tag', 'BigRoom')]),  # thrown axes stick in it, fireballs burst
            layer(3, 'WoodLedges', wood, [prop('oneWayTag', 'PlatUpDown')]),
            layer(4, 'StoneLedges', stone, [prop('collision', False)]),
            layer(5, 'Decor', decor, [prop('collision', False)]),
            layer(7, 'FloorLedge', floor),
            {'draworder': 'topdown', 'id': 6, 'name': 'Objects', 'objects': objects, 'opacity': 1,
             'type': 'objectgroup', 'visible': True, 'x': 0, 'y': 0},
        ],
        'nextlayerid': 8,
        'nextobjectid': oid[0],
        'orientation': 'orthogonal',
        'properties': props,
        'renderorder': 'right-down',
        'tiledversion': '1.8.2',
        'tileheight': TILE,
        'tilesets': [{'firstgid': 1, 'source': '../../tilesets/tiles.tsj'}],
        'tilewidth': TILE,
        'type': 'map',
        'version': '1.8',
        'width': W,
    }


def dump(doc):
    """Tiled's own JSON style: one-space indent, keys sorted, tile data one map row a line."""
    text = json.dumps(doc, indent=1, sort_keys=True)
    out, lines = [], text.split('\n')
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.strip() == '"data": [':
            j = i + 1
            vals = []
            while lines[j].strip() not in (']', '],'):
                vals.append(lines[j].strip().rstrip(','))
                j += 1
            ind = line[:len(line) - len(line.lstrip())]
            out.append(line)
            for r in range(0, len(vals), W):
                sep = ',' if r + W < len(vals) else ''
                out.append(ind + ' ' + ', '.join(vals[r:r + W]) + sep)
            out.append(ind + lines[j].strip())
            i = j + 1
            continue
        out.append(line)
        i += 1
    return '\n'.join(out) + '\n'


def normalise_with_tiled(path):
    """Re-saves a map with the Tiled editor (headless) when it is installed, so the committed
    file is byte for byte what Tiled writes and a save in Tiled changes nothing."""
    tiled = shutil.which('tiled')
    if not tiled:
        return True
    tmp = path + '.tiled.tmj'
    env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
    env.setdefault('XDG_RUNTIME_DIR', tempfile.gettempdir())
    r = subprocess.run([tiled, '--export-map', 'json', path, tmp], env=env, capture_output=True, text=True)
    if r.returncode != 0 or not os.path.exists(tmp):
        print(f'asciirooms: tiled could not save {path}: {r.stderr.strip()}', file=sys.stderr)
        return False
    os.replace(tmp, path)
    return True


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = genroot.arguments(__doc__)
    ap.add_argument('--layouts', default=os.path.join(here, 'layouts.txt'))
    ap.add_argument('--out', help='folder of the maps (default: assets/rooms/dungeon under --root)')
    a = ap.parse_args()
    a.out = a.out or os.path.join(os.path.abspath(a.root), 'assets', 'rooms', 'dungeon')
    try:
        rooms = read_layouts(a.layouts)
    except LayoutError as e:
        print(f'asciirooms: {e}', file=sys.stderr)
        return 1
    names, failed = set(), 0
    os.makedirs(a.out, exist_ok=True)
    for name, fields, rows, line in rooms:
        where = f'{a.layouts}:{line}'
        try:
            if name in names:
                raise LayoutError(f'{where}: room {name} defined twice')
            names.add(name)
            kind = fields.get('kind', '')
            if kind not in ('B', 'T', 'L', 'R', 'close', 'joint', 'fill', 'entry'):
                raise LayoutError(f'{where}: room {name}: kind must be B, T, L, R, close, joint, fill or entry')
            openings = fields.get('openings', '')
            if kind in 'BTLR' and kind not in openings:
                raise LayoutError(f'{where}: room {name}: a {kind} room needs opening {kind}')
            check_openings(name, openings, rows, where)
            doc = build_map(name, fields, rows)
        except LayoutError as e:
            print(f'asciirooms: {e}', file=sys.stderr)
            failed += 1
            continue
        path = os.path.join(a.out, name + '.tmj')
        with open(path, 'w') as f:
            f.write(dump(doc))
        if not normalise_with_tiled(path):
            failed += 1
    print(f'{len(rooms) - failed} rooms written to {a.out}')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
