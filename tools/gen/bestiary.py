#!/usr/bin/env python3
"""Draws the bestiary's sprite sources (assets/art/enemies/*.px and the lava and fireball in
assets/art/fx) from simple shapes, frame by frame, with the 1 px outline and the upper-left
light of STYLE.md. Run it from the repository root after changing a shape; the .px files it
writes are the art the build compiles, and may be touched up by hand afterwards.

    python3 tools/gen/bestiary.py
"""
import math
import os
import random

import genroot

T = '.'


class Frame:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[T] * w for _ in range(h)]

    def put(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y][x]
        return T

    def rect(self, x0, y0, x1, y1, c):
        for y in range(int(y0), int(y1) + 1):
            for x in range(int(x0), int(x1) + 1):
                self.put(x, y, c)

    def ellipse(self, cx, cy, rx, ry, c, shade=None, light=None):
        """Filled ellipse; `shade` darkens the lower right rim, `light` lights the upper left."""
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                dx, dy = (x - cx) / max(rx, 0.01), (y - cy) / max(ry, 0.01)
                d = dx * dx + dy * dy
                if d <= 1.0:
                    col = c
                    if shade and d > 0.45 and (dx + dy) > 0.55:
                        col = shade
                    if light and d > 0.3 and (dx + dy) < -0.75:
                        col = light
                    self.put(x, y, col)

    def line(self, x0, y0, x1, y1, c):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(n + 1):
            t = i / max(n, 1)
            self.put(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, c)

    def outline(self, c='k'):
        filled = [[self.px[y][x] != T for x in range(self.w)] for y in range(self.h)]
        for y in range(self.h):
            for x in range(self.w):
                if filled[y][x]:
                    continue
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    xx, yy = x + dx, y + dy
                    if 0 <= xx < self.w and 0 <= yy < self.h and filled[yy][xx]:
                        self.px[y][x] = c
                        break
        return self

    def mirrored(self):
        f = Frame(self.w, self.h)
        f.px = [row[::-1] for row in self.px]
        return f

    def copy(self):
        f = Frame(self.w, self.h)
        f.px = [row[:] for row in self.px]
        return f


def death_frames(base, colours, seed):
    """Four frames of a death from a living frame: a white flash, a squash, a collapse into
    specks of the kind's colours, a few last specks."""
    rnd = random.Random(seed)
    w, h = base.w, base.h
    cells = [(x, y) for y in range(h) for x in range(w) if base.px[y][x] not in (T,)]
    bottom = max(y for _, y in cells) if cells else h - 1
    out = []
    flash = Frame(w, h)
    for x, y in cells:
        flash.put(x, y, 'w' if base.px[y][x] != 'k' else 'W')
    out.append(flash)
    for squash, keep in ((0.6, 1.0), (0.3, 0.55), (0.12, 0.2)):
        f = Frame(w, h)
        for x, y in cells:
            if rnd.random() > keep:
                continue
            ny = bottom - (bottom - y) * squash
            nx = x + (x - w / 2) * (1 - squash) * 0.6
            c = base.px[y][x]
            if keep < 1.0 and c != 'k':
                c = rnd.choice(colours)
            f.put(nx, ny, c)
        out.append(f)
    return out


def write(path, header, sprites):
    lines = [genroot.opening(__file__), header.rstrip(), 'palette: default']
    path = os.path.join(OUT_ROOT, path)
    extra = [s for s in sprites if isinstance(s, str)]
    lines += extra
    for item in sprites:
        if isinstance(item, str):
            continue
        name, frames, pivot = item
        w, h = frames[0].w, frames[0].h
        lines.append('')
        lines.append('sprite: %s %dx%d frames=%d pivot=%d,%d' % (name, w, h, len(frames), pivot[0], pivot[1]))
        for y in range(h):
            lines.append(''.join(''.join(f.px[y]) for f in frames))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as fh:
        fh.write('\n'.join(lines) + '\n')


# ---------------------------------------------------------------- green guy (24x24, faces right)
def green_guy(bob=0, legs=0, mouth=0, crouch=0, leap=False):
    f = Frame(24, 24)
    base_y = 23
    body_cy = 14 + bob + crouch
    # legs: two stubby feet
    for i, off in enumerate((-3, 3)):
        lx = 12 + off + (legs if i == 0 else -legs)
        if leap:
            f.rect(lx - 1, 19, lx + 1, 21, 'G')
        else:
            f.rect(lx - 1, 19 + crouch // 2, lx + 1, base_y - 1, 'G')
            f.rect(lx - 1, base_y - 1, lx + 2, base_y - 1, 'g')
    # round body, lit upper left
    f.ellipse(12, body_cy, 7, 6 - crouch * 0.5, 'l', shade='G', light='L')
    # spikes on the back (a crest)
    for k, sx in enumerate((7, 9, 11)):
        f.put(sx, body_cy - 6 + crouch + (1 if k == 1 else 0), 'L')
        f.put(sx, body_cy - 7 + crouch + (1 if k == 1 else 0), 'l')
    # eye (one big eye, facing right)
    ey = body_cy - 2
    f.rect(14, ey - 1, 16, ey + 1, 'W')
    f.put(16, ey, 'k')
    f.put(15, ey - 1, 'w')
    # mouth: a wide grin, open when charging
    my = body_cy + 2
    f.line(13, my, 18, my, 'g')
    if mouth:
        f.rect(14, my + 1, 18, my + mouth, 'r')
        f.put(15, my + 1, 'W')
        f.put(17, my + 1, 'W')
    # belly
    f.ellipse(11, body_cy + 3, 3, 1.5, 'L')
    return f.outline()


def draw_green_guy():
    idle = [green_guy(bob=b) for b in (0, 0, 1, 1)]
    walk = [green_guy(legs=l, bob=b) for l, b in ((1, 0), (0, 1), (-1, 0), (0, 1))]
    windup = [green_guy(crouch=2, mouth=1), green_guy(crouch=3, mouth=2)]
    attack = [green_guy(mouth=2, leap=True), green_guy(mouth=3, leap=True, bob=-1)]
    death = death_frames(idle[0], 'lLGg', 3)
    write('assets/art/enemies/green_guy.px',
          '# The green guy: a round, one-eyed green hopper with a lime crest. 24x24 frames facing right,\n'
          '# feet on the bottom row, pivot (12,15) the body\'s centre. idle: breathing; walk: waddle;\n'
          '# windup: the crouch before a charge; attack: the open-mouthed leap; death: flash, squash, specks.',
          [('green_guy_idle', idle, (12, 15)), ('green_guy_walk', walk, (12, 15)),
           ('green_guy_windup', windup, (12, 15)), ('green_guy_attack', attack, (12, 15)),
           ('green_guy_death', death, (12, 15))])


# ---------------------------------------------------------------- ghosts (24x28, float, face right)
def ghost(t=0, arms=0, halo=False, summon=0):
    f = Frame(24, 28)
    cy = 12 + (1 if t % 4 in (1, 2) else 0)
    if halo:
        # a golden ring over the head
        for a in range(0, 360, 12):
            x = 12 + 5 * math.cos(math.radians(a))
            y = cy - 9 + 1.3 * math.sin(math.radians(a))
            f.put(x, y, 'y' if a < 180 else 'Y')
    # head and sheet
    f.ellipse(12, cy, 6, 6, 'W', shade='m', light='w')
    f.rect(6, cy, 18, cy + 8, 'W')
    for x in range(15, 19):
        for y in range(cy + 2, cy + 9):
            f.put(x, y, 'm')
    # ragged hem that waves
    for i, x in enumerate(range(6, 19)):
        drop = (1 + ((i + t) % 3)) if (i + t) % 3 != 2 else 0
        for y in range(cy + 9, cy + 9 + drop):
            f.put(x, y, 'm' if x > 14 else 'W')
    # arms raised while summoning
    if arms:
        f.line(6, cy + 3, 3, cy + 3 - arms * 2, 'W')
        f.line(18, cy + 3, 21, cy + 3 - arms * 2, 'm')
    # eyes: violet, glowing brighter while summoning
    eye = 'P' if not summon else 'M'
    f.rect(11, cy - 2, 12, cy, eye)
    f.rect(15, cy - 2, 16, cy, eye)
    f.put(11, cy - 2, 'p' if not summon else 'w')
    f.put(15, cy - 2, 'p' if not summon else 'w')
    f.rect(13, cy + 3, 14, cy + 4, 'p')  # small "o" mouth
    if halo:
        for x in range(7, 18, 3):
            f.put(x, cy + 6, 'C')  # teal trim on the sheet
    f.outline()
    if summon:
        # sparks of summoning around the hands
        for k in range(summon + 1):
            f.put(2 + k, cy - 2 - arms * 2 + (k % 2), 'M')
            f.put(21 - k, cy - 2 - arms * 2 + (k % 2), 'M')
    return f


def draw_ghosts():
    for halo, name, seed in ((False, 'ghost', 5), (True, 'ghost_halo', 6)):
        idle = [ghost(t=i, halo=halo) for i in range(4)]
        summon = [ghost(t=0, arms=1, halo=halo, summon=1), ghost(t=1, arms=2, halo=halo, summon=2),
                  ghost(t=2, arms=3, halo=halo, summon=3), ghost(t=3, arms=1, halo=halo, summon=1)]
        death = death_frames(idle[0], ('PpmW' if not halo else 'PpCy'), seed)
        what = 'The halo ghost: the ghost with a golden halo and teal trim' if halo else 'The ghost: a pale sheet with violet eyes'
        write('assets/art/enemies/%s.px' % name,
              '# %s. 24x28 frames facing right, floating;\n'
              '# pivot (12,14) its middle. idle: a slow bob with a waving hem; summon: arms up, eyes and\n'
              '# sparks lit (the skeletons rise); death: flash, fold, specks.' % what,
              [('%s_idle' % name, idle, (12, 14)), ('%s_summon' % name, summon, (12, 14)),
               ('%s_death' % name, death, (12, 14))])


# ---------------------------------------------------------------- light bulb (16x20, float)
def bulb(glow=0, tilt=0, squint=False):
    f = Frame(16, 20)
    glass = ('O', 'y', 'Y')[glow]
    rim = ('r', 'O', 'y')[glow]
    hi = ('y', 'Y', 'w')[glow]
    cx = 8 + tilt
    f.ellipse(cx, 8, 5, 5.5, glass, shade=rim, light=hi)
    # filament
    f.line(cx - 2, 9, cx - 1, 7, 'w' if glow else 'Y')
    f.line(cx - 1, 7, cx + 1, 9, 'w' if glow else 'Y')
    f.line(cx + 1, 9, cx + 2, 7, 'w' if glow else 'Y')
    # screw base
    f.rect(cx - 3, 14, cx + 3, 14, '5')
    f.rect(cx - 3, 15, cx + 3, 15, '4')
    f.rect(cx - 2, 16, cx + 2, 16, '5')
    f.rect(cx - 1, 17, cx + 1, 17, '3')
    # eyes, angry, looking ahead
    if squint:
        f.line(cx + 0, 5, cx + 2, 6, 'k')
        f.line(cx + 3, 6, cx + 4, 5, 'k')
    else:
        f.rect(cx + 1, 5, cx + 1, 6, 'k')
        f.rect(cx + 3, 5, cx + 3, 6, 'k')
    return f.outline()


def draw_bulb():
    idle = [bulb(0), bulb(0, squint=True)]
    move = [bulb(0, tilt=1), bulb(0, tilt=0), bulb(0, tilt=-1)]
    glow = [bulb(1), bulb(2), bulb(2, squint=True)]
    death = death_frames(bulb(2), 'wYy5', 7)
    write('assets/art/enemies/light_bulb.px',
          '# The light bulb: an angry glass bulb on a grey screw base. 16x20 frames facing right,\n'
          '# floating; pivot (8,10) its middle. idle: dim amber, blinking; move: the lean of a push;\n'
          '# glow: charging, from lit yellow to white-hot (the charge); death: the white burst.',
          [('light_bulb_idle', idle, (8, 10)), ('light_bulb_move', move, (8, 10)),
           ('light_bulb_glow', glow, (8, 10)), ('light_bulb_death', death, (8, 10))])


# ---------------------------------------------------------------- witch (24x28, FACES LEFT)
WITCH_COLOURS = 'color: v #9d1e65 witch robe\ncolor: V #c8407f witch robe light\ncolor: e #5c0f3b witch robe shadow'


def witch(t=0, cast=0):
    f = Frame(24, 28)
    bob = 1 if t % 2 else 0
    # robe: a wide bell, lit upper left
    for y in range(13, 27):
        half = 3 + (y - 13) * 0.45
        for x in range(int(12 - half), int(12 + half) + 1):
            c = 'v'
            if x > 12 + half - 2:
                c = 'e'
            elif x < 12 - half + 2:
                c = 'V'
            f.put(x, y, c)
    # face (pale green skin), looking left
    f.ellipse(11, 10 + bob, 3, 3, 'L', shade='l')
    f.put(9, 10 + bob, 'k')  # eye
    f.put(8, 11 + bob, 'l')  # long nose
    f.put(7, 12 + bob, 'l')
    # pointed hat, tip bent back to the right
    f.rect(6, 7 + bob, 17, 7 + bob, 'e')
    for y in range(0, 7):
        half = (7 - y) * 0.55
        for x in range(int(12 - half), int(12 + half) + 1):
            f.put(x + (1 if y < 2 else 0), y + bob, 'v' if x < 12 else 'e')
    f.put(13, 0 + bob, 'y')  # a buckle-star at the tip
    f.rect(9, 6 + bob, 14, 6 + bob, 'y')  # hat band
    # staff in the front hand, its orb glowing while casting
    sx = 5
    f.line(sx, 11, sx, 26, 'n')
    orb = ('O', 'y', 'Y', 'w')[min(cast, 3)]
    f.ellipse(sx, 9 - (1 if cast else 0), 1.5 + (0.6 if cast > 1 else 0), 1.5 + (0.6 if cast > 1 else 0), orb)
    # arm reaching to the staff
    f.line(8, 15, sx + 1, 15 - (1 if cast else 0), 'v')
    f.outline()
    if cast >= 2:
        for k in range(cast):
            f.put(sx - 2 - k, 8 - k, 'O' if k % 2 else 'y')
    return f


def draw_witch():
    idle = [witch(t=i) for i in range(4)]
    cast = [witch(cast=1), witch(cast=2), witch(cast=3), witch(cast=1, t=1)]
    death = death_frames(idle[0], 'veVL', 9)
    write('assets/art/enemies/witch.px',
          '# The witch: a magenta-robed caster with a pale green face, a pointed hat and a staff.\n'
          '# 24x28 frames FACING LEFT (her fire point points left at rotation 0); feet on the bottom\n'
          '# row, pivot (12,19) the body\'s centre. idle: a breathing sway; cast: the staff\'s orb\n'
          '# flares and throws sparks; death: flash, slump, specks.',
          [WITCH_COLOURS.split('\n')[0], WITCH_COLOURS.split('\n')[1], WITCH_COLOURS.split('\n')[2],
           ('witch_idle', idle, (12, 19)), ('witch_cast', cast, (12, 19)), ('witch_death', death, (12, 19))])


# ---------------------------------------------------------------- piranha plant (24x28, faces right)
def plant(t=0, open_=1, lunge=0):
    f = Frame(24, 28)
    sway = (0, 1, 0, -1)[t % 4]
    hx, hy = 12 + sway + lunge, 9
    # stem from the pot up to the head, leaves on both sides
    for y in range(hy + 4, 24):
        x = 12 + sway * (24 - y) / 14.0
        f.put(x, y, 'G')
        f.put(x + 1, y, 'g')
    f.ellipse(8, 19, 3, 1.3, 'l', shade='G')
    f.ellipse(16, 17, 3, 1.3, 'l', shade='G')
    # pot
    f.rect(8, 24, 16, 27, 'n')
    f.rect(7, 23, 17, 24, 'o')
    f.rect(15, 25, 16, 27, 'b')
    # head: a red bulb with white spots and a mouth opening to the right
    f.ellipse(hx, hy, 6, 5.5, 'R', shade='r', light='O')
    for sx, sy in ((-3, -3), (0, -4), (-4, 1)):
        f.put(hx + sx, hy + sy, 'W')
    if open_:
        gap = open_
        for y in range(hy - gap, hy + gap + 1):
            for x in range(hx + 1, hx + 7):
                if abs(y - hy) <= gap * (x - hx) / 6.0 + 0.5:
                    f.put(x, y, 'r' if abs(y - hy) < gap else 'k')
        # teeth
        for x in range(hx + 2, hx + 7, 2):
            f.put(x, hy - gap, 'W')
            f.put(x, hy + gap, 'W')
    else:
        f.line(hx + 1, hy, hx + 6, hy, 'k')
    return f.outline()


def draw_plant():
    idle = [plant(t=i, open_=1 if i % 2 else 0) for i in range(4)]
    snap = [plant(open_=3), plant(open_=3, lunge=2), plant(open_=0, lunge=3)]
    death = death_frames(idle[0], 'RrlG', 11)
    write('assets/art/enemies/piranha_plant.px',
          '# The piranha plant: a red, white-spotted biting head on a green stem in a clay pot.\n'
          '# 24x28 frames facing right; pot on the bottom row, pivot (12,19). idle: a sway, the jaw\n'
          '# working; snap: jaws wide, the lunge, the bite shut; death: flash, wilt, specks.',
          [('piranha_plant_idle', idle, (12, 19)), ('piranha_plant_snap', snap, (12, 19)),
           ('piranha_plant_death', death, (12, 19))])


# ---------------------------------------------------------------- ant (20x12, faces right)
def ant(step=0, bite=0):
    f = Frame(20, 12)
    # legs first, so the body sits over them
    for i, lx in enumerate((6, 10, 13)):
        off = step if i % 2 == 0 else -step
        f.line(lx, 7, lx - 1 + off, 11, 'r')
    f.ellipse(5, 6, 3.5, 2.5, 'R', shade='r', light='O')    # abdomen
    f.ellipse(10, 6, 2, 1.6, 'R', shade='r')                # thorax
    f.ellipse(14, 5, 2.5, 2.2, 'R', shade='r', light='O')   # head
    f.put(15, 4, 'k')  # eye
    # feelers
    f.line(15, 3, 17, 0 + (1 if step else 0), 'r')
    # mandibles
    f.line(16, 6, 18, 6 - bite, 'O')
    f.line(16, 7, 18, 7 + bite, 'O')
    return f.outline()


def draw_ant():
    idle = [ant(0), ant(0, bite=1)]
    walk = [ant(1), ant(0), ant(-1), ant(0)]
    bite = [ant(0, bite=1), ant(0, bite=0)]
    death = death_frames(idle[0], 'RrOy', 13)
    write('assets/art/enemies/ant.px',
          '# The ant: a small fire-red ant with orange mandibles. 20x12 frames facing right, feet on the\n'
          '# bottom row, pivot (10,7) its middle. idle; walk: six legs in two sets; bite: mandibles\n'
          '# open and shut; death: flash, squash, specks.',
          [('ant_idle', idle, (10, 7)), ('ant_walk', walk, (10, 7)), ('ant_bite', bite, (10, 7)),
           ('ant_death', death, (10, 7))])


# ---------------------------------------------------------------- fireball and lava (atlas fx)
def fireball(t):
    f = Frame(12, 8)
    # flies along +x: a bright head on the right, a flickering tail to the left
    f.ellipse(8, 4, 3, 2.6, 'O', shade='R', light='y')
    f.ellipse(8, 4, 1.5, 1.2, 'Y')
    for i in range(4):
        x = 5 - i
        y = 4 + ((i + t) % 3) - 1
        f.put(x, y, 'O' if i < 2 else 'R')
        if i < 2:
            f.put(x, y + (1 if t % 2 else -1), 'R')
    return f.outline('r')


def lava_surface(t):
    f = Frame(32, 16)
    for y in range(16):
        for x in range(32):
            wave = 2 + math.sin((x + t * 2) * math.pi / 8.0) * 1.2
            if y < wave:
                continue
            depth = y - wave
            c = 'y' if depth < 1.2 else ('O' if depth < 4 else ('R' if depth < 9 else 'r'))
            f.px[y][x] = c
    # bubbles rising and popping, moving with the frame
    for bx, by0 in ((5, 12), (19, 10), (27, 13)):
        by = by0 - t * 2
        if by > 3:
            f.put(bx, by, 'Y')
            f.put(bx + 1, by, 'y')
        elif by > 1:
            f.put(bx, 1, 'Y')
            f.put(bx - 1, 0, 'y')
            f.put(bx + 1, 0, 'y')
    return f


def draw_fx():
    write('assets/art/fx/bestiary_fx.px',
          '# The witch\'s fireball (12x8, pivot at its head, flying along +x, 3 flickering frames) and\n'
          '# the lava pool\'s surface (32x16 strip that tiles left to right, 4 frames of a rolling wave\n'
          '# with rising bubbles; pivot at the top-left, where the pool\'s surface starts).',
          [('fx_fireball', [fireball(t) for t in range(3)], (8, 4)),
           ('fx_lava', [lava_surface(t) for t in range(4)], (0, 0))])


# ---------------------------------------------------------------- the training room's sign (16x20)
def sign(lit):
    f = Frame(16, 20)
    f.rect(7, 9, 8, 19, 'n')        # post
    f.put(8, 10, 'b')
    f.rect(1, 1, 14, 9, 'o')        # board
    f.rect(1, 1, 14, 1, 't')        # lit top edge
    f.rect(14, 2, 14, 9, 'n')       # shaded right edge
    f.rect(2, 9, 14, 9, 'n')
    for y in (4, 6):                # carved lines: the kind's name is written over it in game
        f.line(3, y, 12, y, 'n')
    f.put(3, 2, 'W' if lit else 't')  # a nail catching the light
    f.put(12, 2, 'W' if lit else 't')
    if lit:                          # the summoning glow while a kind is out
        for x, y in ((0, 0), (15, 0), (0, 10), (15, 10)):
            f.put(x, y, 'm')
    return f.outline()


def draw_sign():
    write('assets/art/enemies/bestiary_sign.px',
          '# The training room\'s bestiary sign: a wooden board on a post (16x20, pivot at the post\'s\n'
          '# foot). Frame 0 at rest; frame 1 with its nails lit and a violet glow while its kind is out.',
          [('bestiary_sign', [sign(False), sign(True)], (8, 20))])


OUT_ROOT = genroot.REPO

if __name__ == '__main__':
    OUT_ROOT = genroot.output_root(__doc__)
    draw_sign()
    draw_green_guy()
    draw_ghosts()
    draw_bulb()
    draw_witch()
    draw_plant()
    draw_ant()
    draw_fx()
