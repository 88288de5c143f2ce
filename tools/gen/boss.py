#!/usr/bin/env python3
"""Draws the Barrow King (the boss) as a posed puppet and writes assets/art/enemies/boss.px.

The boss has too many big frames to draw pixel by pixel and keep on model, so its body is a
small puppet: a few shapes (cape, legs, torso, pauldron, helm with horns, arms, the cleaver) laid
out from a pose per frame, lit from the upper left one part at a time, with the darkest step of
the part behind where two parts meet and the 1 px outline round the whole figure. Touch-ups by
hand belong in the poses here, not in the .px: run this again after changing it.

    python3 tools/gen/boss.py            # rewrites assets/art/enemies/boss.px
"""
import math
import os
import sys

import genroot

W, H = 72, 56          # frame size, px: room above for the raised cleaver, ahead for the thrust
CX = 26                # body centre, px from the left
GROUND = 54            # lowest row of the boots (row 55 stays clear for the outline)
TOP = 8                # rows above the helm's horns
PIVOT = (26, 22)       # the object's origin: 33 px above the feet (see templates/boss.json)

# Ramps dark -> light, palette characters.
ARMOUR = "2345"
ARMOUR_FAR = "1234"
STEEL = "3456"
CAPE = "KpP"
BONE = "otW"
BLADE = "456W"
LEATHER = "bno"
GOLD = "Oy"


class Canvas:
    def __init__(self):
        self.part = [[None] * W for _ in range(H)]   # part index per pixel
        self.parts = []                               # (ramp, flat colour or None)
        self.over = {}                                # (x, y) -> colour drawn last, unlit

    def new_part(self, ramp, flat=None):
        self.parts.append((ramp, flat))
        return len(self.parts) - 1

    def put(self, x, y, p):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < W and 0 <= y < H - 1:
            self.part[y][x] = p

    def poly(self, pts, ramp, flat=None):
        p = self.new_part(ramp, flat)
        ys = [q[1] for q in pts]
        for y in range(max(0, int(min(ys))), min(H - 1, int(max(ys)) + 1)):
            yc = y + 0.5
            xs = []
            for i in range(len(pts)):
                (x1, y1), (x2, y2) = pts[i], pts[(i + 1) % len(pts)]
                if (y1 <= yc < y2) or (y2 <= yc < y1):
                    xs.append(x1 + (yc - y1) * (x2 - x1) / (y2 - y1))
            xs.sort()
            for a, b in zip(xs[0::2], xs[1::2]):
                for x in range(int(math.floor(a + 0.5)), int(math.floor(b + 0.5))):
                    self.put(x, y, p)
        return p

    def capsule(self, a, b, r, ramp, flat=None):
        p = self.new_part(ramp, flat)
        (ax, ay), (bx, by) = a, b
        dx, dy = bx - ax, by - ay
        L2 = dx * dx + dy * dy or 1e-6
        for y in range(int(min(ay, by) - r - 1), int(max(ay, by) + r + 2)):
            for x in range(int(min(ax, bx) - r - 1), int(max(ax, bx) + r + 2)):
                t = max(0.0, min(1.0, ((x + 0.5 - ax) * dx + (y + 0.5 - ay) * dy) / L2))
                qx, qy = ax + t * dx, ay + t * dy
                if (x + 0.5 - qx) ** 2 + (y + 0.5 - qy) ** 2 <= r * r:
                    self.put(x, y, p)
        return p

    def ellipse(self, c, rx, ry, ramp, flat=None):
        p = self.new_part(ramp, flat)
        for y in range(int(c[1] - ry - 1), int(c[1] + ry + 2)):
            for x in range(int(c[0] - rx - 1), int(c[0] + rx + 2)):
                if ((x + 0.5 - c[0]) / rx) ** 2 + ((y + 0.5 - c[1]) / ry) ** 2 <= 1.0:
                    self.put(x, y, p)
        return p

    def dot(self, x, y, colour):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < W and 0 <= y < H - 1:
            self.over[(x, y)] = colour

    def render(self, darken=0):
        out = [["."] * W for _ in range(H)]
        inside = lambda x, y: 0 <= x < W and 0 <= y < H and self.part[y][x] is not None
        for y in range(H):
            for x in range(W):
                p = self.part[y][x]
                if p is None:
                    continue
                ramp, flat = self.parts[p]
                if flat:
                    out[y][x] = flat
                    continue
                same = lambda xx, yy: inside(xx, yy) and self.part[yy][xx] == p
                n = len(ramp)
                if not same(x, y - 1) or not same(x - 1, y):
                    step = n - 1                      # lit top and left edges
                elif not same(x, y + 1) or not same(x + 1, y):
                    step = 0                          # bottom and right in shadow
                else:
                    step = max(1, n - 2) if y % 7 else max(1, n - 3)
                # The part behind a meeting line takes its darkest step: the front part's shadow.
                for (ax, ay) in ((x, y - 1), (x - 1, y), (x + 1, y), (x, y + 1)):
                    if inside(ax, ay) and self.part[ay][ax] > p:
                        step = 0
                        break
                out[y][x] = ramp[max(0, step - darken)]
        for (x, y), c in self.over.items():
            out[y][x] = c
        # The outline round the whole figure (dots and trails included).
        filled = [[out[y][x] != "." for x in range(W)] for y in range(H)]
        for y in range(H):
            for x in range(W):
                if filled[y][x]:
                    continue
                for (ax, ay) in ((x, y - 1), (x - 1, y), (x + 1, y), (x, y + 1)):
                    if 0 <= ax < W and 0 <= ay < H and filled[ay][ax] and out[ay][ax] not in "wWCcmM":
                        out[y][x] = "k"
                        break
        return ["".join(r) for r in out]


def polar(o, length, deg):
    a = math.radians(deg)
    return (o[0] + length * math.cos(a), o[1] + length * math.sin(a))


def knee(hip, foot, bend):
    """Two equal bones of 9 px from hip to foot; the knee bends forward by `bend` (-1..1)."""
    mx, my = (hip[0] + foot[0]) / 2, (hip[1] + foot[1]) / 2
    d = math.hypot(foot[0] - hip[0], foot[1] - hip[1])
    h = math.sqrt(max(0.0, 81 - (d / 2) ** 2))
    return (mx + h * bend * 0.9 + 1.5 * bend, my)


def draw(pose):
    """One frame from a pose (see POSE_DEFAULTS)."""
    q = dict(POSE_DEFAULTS)
    q.update(pose)
    c = Canvas()
    up = q["air"]
    bob = q["bob"] - up
    lean = q["lean"]
    hip = (CX + lean * 0.3, TOP + 31 + bob)
    sh = (CX + lean, TOP + 18 + bob)
    head = (sh[0] + 1 + lean * 0.25, TOP + 11 + bob + q["nod"])
    nfoot = (CX + q["nf"][0], GROUND - q["nf"][1] - up)
    ffoot = (CX + q["ff"][0], GROUND - q["ff"][1] - up)
    nsh = (sh[0] + 3, sh[1] + 2)
    fsh = (sh[0] - 5, sh[1] + 1)
    hand = (sh[0] + q["hand"][0], sh[1] + q["hand"][1])
    fhand = (sh[0] + q["fhand"][0], sh[1] + q["fhand"][1])

    # Back to front: cape, far arm, far leg, torso, near leg, helm, pauldron, near arm, cleaver.
    fl = q["cape"]
    c.poly([(sh[0] - 6, sh[1] - 2), (sh[0] + 3, sh[1] - 1), (hip[0] + 1, hip[1] + 9),
            (hip[0] - 6, hip[1] + 12 - fl), (hip[0] - 11 - fl, hip[1] + 9 - fl),
            (hip[0] - 13 - fl * 1.5, hip[1] + 4 - fl * 1.5)], CAPE)
    felbow = ((fsh[0] + fhand[0]) / 2 - 2, (fsh[1] + fhand[1]) / 2 + 2)
    c.capsule(fsh, felbow, 2.6, ARMOUR_FAR)
    c.capsule(felbow, fhand, 2.3, ARMOUR_FAR)
    fk = knee((hip[0] - 3, hip[1]), ffoot, q["fbend"])
    c.capsule((hip[0] - 3, hip[1]), fk, 3.2, ARMOUR_FAR)
    c.capsule(fk, (ffoot[0], ffoot[1] - 3), 2.7, ARMOUR_FAR)
    c.poly([(ffoot[0] - 3, ffoot[1] - 4), (ffoot[0] + 3, ffoot[1] - 4), (ffoot[0] + 5, ffoot[1] + 1),
            (ffoot[0] - 3, ffoot[1] + 1)], "b" + "n")
    # Torso: a barrel of plate, a gold belt, and the stolen dream glowing in the chest.
    c.poly([(sh[0] - 9, sh[1] - 1), (sh[0] + 8, sh[1] - 1), (sh[0] + 9, sh[1] + 5),
            (hip[0] + 7, hip[1] - 1), (hip[0] + 6, hip[1] + 3), (hip[0] - 6, hip[1] + 3),
            (hip[0] - 8, hip[1] - 1), (sh[0] - 10, sh[1] + 5)], ARMOUR)
    c.poly([(hip[0] - 7, hip[1]), (hip[0] + 7, hip[1]), (hip[0] + 7, hip[1] + 2),
            (hip[0] - 7, hip[1] + 2)], GOLD)
    c.poly([(hip[0] - 6, hip[1] + 2), (hip[0] + 6, hip[1] + 2), (hip[0] + 8, hip[1] + 7),
            (hip[0] - 7, hip[1] + 7)], "Kpp")      # the tasset skirt
    nk = knee((hip[0] + 3, hip[1] + 1), nfoot, q["nbend"])
    c.capsule((hip[0] + 3, hip[1] + 1), nk, 3.4, ARMOUR)
    c.capsule(nk, (nfoot[0], nfoot[1] - 3), 2.9, STEEL)
    c.poly([(nfoot[0] - 3, nfoot[1] - 4), (nfoot[0] + 3, nfoot[1] - 4), (nfoot[0] + 6, nfoot[1] + 1),
            (nfoot[0] - 3, nfoot[1] + 1)], LEATHER)
    # Helm with two curling horns and a ragged crown.
    hx, hy = head
    c.poly([(hx - 3, hy - 3), (hx - 7, hy - 5), (hx - 9, hy - 9), (hx - 7, hy - 8), (hx - 4, hy - 6)], BONE)
    c.poly([(hx + 3, hy - 3), (hx + 7, hy - 5), (hx + 10, hy - 9), (hx + 8, hy - 9), (hx + 4, hy - 6)], BONE)
    c.ellipse((hx, hy), 5.2, 5.0, STEEL)
    for i, dx in enumerate((-3, -1, 1, 3)):
        c.dot(hx + dx, hy - 5 - (i % 2), "y")
        c.dot(hx + dx, hy - 4, "O")
    eye = q["eyes"]
    for dx in (1, 2, 4):
        c.dot(hx + dx, hy, eye)
    c.dot(hx + 3, hy + 1, "K")
    c.dot(hx + 2, hy + 3, "K")
    c.dot(hx + 3, hy + 3, "K")
    gem = q["gem"]
    for (dx, dy) in ((0, 0), (1, 0), (0, 1), (1, 1), (0, -1), (1, 2)):
        c.dot(sh[0] + 1 + dx, sh[1] + 4 + dy, gem[0] if dy in (-1, 2) else gem[1])
    c.ellipse((nsh[0] + 1, nsh[1] - 1), 5.0, 3.6, STEEL)           # pauldron
    # Sword arm and the cleaver in its fist.
    elbow = ((nsh[0] + hand[0]) / 2 + q["elbow"][0], (nsh[1] + hand[1]) / 2 + q["elbow"][1])
    c.capsule(nsh, elbow, 2.8, ARMOUR)
    c.capsule(elbow, hand, 2.5, ARMOUR)
    a = q["sword"]
    if q["blade"]:
        base = polar(hand, 2, a)
        tip = polar(hand, q["blade"], a)
        n = (math.cos(math.radians(a + 90)), math.sin(math.radians(a + 90)))
        wide = 3.4
        c.poly([(base[0] + n[0] * wide, base[1] + n[1] * wide),
                (tip[0] + n[0] * (wide + 0.8), tip[1] + n[1] * (wide + 0.8)),
                polar(tip, 3, a),
                (tip[0] - n[0] * 1.2, tip[1] - n[1] * 1.2),
                (base[0] - n[0] * 1.6, base[1] - n[1] * 1.6)], BLADE)
        for i in range(3, int(q["blade"]) - 3):                     # the fuller
            c.dot(*polar((hand[0] + n[0] * 1.2, hand[1] + n[1] * 1.2), i, a), "3")
        g1 = polar(hand, 1.5, a)
        c.capsule((g1[0] + n[0] * 4.5, g1[1] + n[1] * 4.5), (g1[0] - n[0] * 3.5, g1[1] - n[1] * 3.5), 1.1, GOLD)
        c.capsule(polar(hand, -2, a), polar(hand, -4, a), 1.2, "ny")
    c.ellipse(hand, 2.4, 2.4, STEEL)                                 # gauntlet
    # Effects that travel with the frame: a slash trail, dream sparks, speed lines.
    for (x, y, col) in q["fx"](q, c, hand) if q["fx"] else ():
        c.dot(x, y, col)
    return c.render(q["darken"])


def trail(a0, a1, cols="WCc"):
    """A swing's trail: a band of light that the cleaver's tip swept from `a0` to its angle now
    (degrees about the shoulder), brightest at the edge, thinning toward its start."""
    def f(q, c, hand):
        o = SHOULDER(q)
        tip = polar(hand, q["blade"], q["sword"])
        r = math.hypot(tip[0] - o[0], tip[1] - o[1])
        a_end = math.degrees(math.atan2(tip[1] - o[1], tip[0] - o[0]))
        if a1 is not None:
            a_end = a1
        pts = []
        steps = int(abs(a_end - a0) * r / 40) + 2
        for i in range(steps):
            k = i / (steps - 1)
            a = a0 + (a_end - a0) * k
            width = 1 + int(3 * k)
            for j in range(width):
                x, y = polar(o, r - j, a)
                pts.append((x, y, cols[min(j, len(cols) - 1)]))
        return pts
    return f


def sparks(n, spread, cols="mM"):
    def f(q, c, hand):
        pts = []
        for i in range(n):
            a = i * 137.5
            r = spread * (0.55 + 0.45 * ((i * 7) % 5) / 4)
            pts.append((CX + q["lean"] + r * math.cos(math.radians(a)) * 1.2,
                        TOP + 26 + q["bob"] - q["air"] + r * math.sin(math.radians(a)), cols[i % len(cols)]))
        return pts
    return f


def speed_lines(q, c, hand):
    pts = []
    for i, y in enumerate((TOP + 20, TOP + 27, TOP + 34, TOP + 40)):
        for x in range(2 + i % 2, 10 + (i % 3) * 2):
            if x % 3 != 0:
                pts.append((x, y + q["bob"], "W" if x > 6 else "5"))
    return pts


def both(*fs):
    return lambda q, c, hand: [p for f in fs for p in f(q, c, hand)]


POSE_DEFAULTS = dict(bob=0, lean=0, nod=0, air=0, nf=(4, 0), ff=(-5, 0), nbend=0.3, fbend=0.3,
                     hand=(9, 10), fhand=(-7, 10), elbow=(0, 2), sword=60, blade=26, cape=0,
                     eyes="R", gem="mM", darken=0, fx=None)

SHOULDER = lambda q: (CX + q["lean"] + 3, TOP + 20 + q["bob"] - q["air"])

# Every clip: (sprite name, [poses]). Frame times live in assets/anim/boss.json.
CLIPS = [
    ("boss_idle", [  # breathing: the cleaver rests point down in front
        dict(), dict(bob=1, cape=1), dict(bob=1, cape=1, hand=(9, 11)), dict(cape=0)]),
    ("boss_walk", [  # heavy stomping, six frames
        dict(nf=(7, 0), ff=(-7, 0), bob=0, lean=1, cape=1),
        dict(nf=(4, 2), ff=(-4, 0), bob=-1, lean=1, cape=2),
        dict(nf=(0, 3), ff=(-1, 0), bob=-1, lean=1, cape=2, nbend=0.9),
        dict(nf=(-6, 0), ff=(6, 0), bob=0, lean=1, cape=1),
        dict(nf=(-3, 0), ff=(3, 2), bob=-1, lean=1, cape=2),
        dict(nf=(0, 0), ff=(0, 3), bob=-1, lean=1, cape=2, fbend=0.9)]),
    ("boss_strike", [  # double strike: overhead chop at 0.2 s, rising backhand at 0.7 s
        dict(hand=(-2, -8), sword=-120, lean=-2, eyes="Y", elbow=(-2, 0), fhand=(-8, 4)),          # wind-up
        dict(hand=(12, 8), sword=55, lean=3, bob=2, nf=(8, 0), nbend=0.7,
             fx=trail(-95, None)),                                                   # chop
        dict(hand=(11, 10), sword=75, lean=3, bob=2, nf=(8, 0), nbend=0.7),                      # hold
        dict(hand=(4, 4), sword=150, lean=0, bob=1, eyes="Y", elbow=(1, 3)),                     # coil
        dict(hand=(13, 0), sword=-20, lean=2, nf=(7, 0), fx=trail(150, None)),       # backhand
        dict(hand=(9, 10), sword=60)]),                                                          # recover
    ("boss_lunge", [  # a thrust from the hip
        dict(hand=(2, 6), sword=5, lean=-2, bob=2, ff=(-8, 0), eyes="Y", nbend=0.8, fbend=0.6),
        dict(hand=(16, 6), sword=0, lean=5, bob=3, nf=(11, 0), ff=(-8, 0), nbend=0.8, cape=3,
             fx=lambda q, c, h: [(x, h[1] + 1, "W") for x in range(int(h[0]) + 26, int(h[0]) + 30)]),
        dict(hand=(15, 7), sword=8, lean=4, bob=2, nf=(10, 0), ff=(-8, 0), nbend=0.7, cape=2),
        dict(hand=(9, 10), sword=50, lean=1)]),
    ("boss_dash", [  # bent low, cleaver trailing, dust behind
        dict(hand=(4, 12), sword=165, lean=6, bob=3, nf=(8, 0), ff=(-10, 1), cape=4, nbend=0.9, fx=speed_lines),
        dict(hand=(5, 12), sword=170, lean=6, bob=3, nf=(6, 1), ff=(-9, 0), cape=5, nbend=0.9, fx=speed_lines)]),
    ("boss_jump", [  # crouch, airborne with the cleaver high, land, the smash at 1.2 s, recover
        dict(bob=5, nbend=1, fbend=1, hand=(6, 6), sword=100, eyes="Y"),
        dict(air=0, bob=-2, hand=(-1, -10), sword=-110, nf=(3, 4), ff=(-4, 5), nbend=1, fbend=1, cape=4,
             elbow=(-2, 0)),
        dict(bob=-1, hand=(0, -11), sword=-100, nf=(4, 2), ff=(-5, 3), nbend=0.8, fbend=0.8, cape=3, eyes="Y",
             elbow=(-2, 0)),
        dict(bob=5, nbend=1, fbend=1, hand=(0, -9), sword=-95, eyes="Y", elbow=(-2, 0), cape=2),
        dict(bob=5, nbend=1, fbend=1, hand=(14, 12), sword=80, lean=4, cape=1,
             fx=trail(-90, None)),
        dict(bob=2, hand=(11, 11), sword=75, lean=2)]),
    ("boss_slam", [  # both hands on the hilt over the helm, down at 0.8 s: point into the floor
        dict(bob=5, nbend=1, fbend=1, hand=(3, -4), fhand=(1, -4), sword=-90, eyes="Y", elbow=(-1, -1)),
        dict(bob=-3, hand=(2, -12), fhand=(0, -12), sword=-88, nf=(3, 4), ff=(-4, 5), nbend=1, fbend=1,
             cape=5, eyes="Y", elbow=(-2, 0), fx=sparks(10, 16)),
        dict(bob=-2, hand=(3, -11), fhand=(1, -11), sword=-92, nf=(4, 3), ff=(-4, 4), nbend=0.9, fbend=0.9,
             cape=4, eyes="Y", elbow=(-2, 0), fx=sparks(14, 18, "mMW")),
        dict(bob=7, nbend=1, fbend=1, nf=(8, 0), ff=(-8, 0), hand=(12, 10), fhand=(10, 10), sword=88, lean=4,
             cape=1, fx=trail(-80, None, "WM")),
        dict(bob=6, nbend=1, fbend=1, nf=(8, 0), ff=(-8, 0), hand=(12, 11), fhand=(10, 11), sword=86, lean=3)]),
    ("boss_death", [  # stagger, knees, the dream in the chest cracks, darkens, crumbles
        dict(lean=-3, hand=(9, 12), sword=70, eyes="W", gem="MW"),
        dict(bob=6, nbend=1, fbend=1, lean=1, hand=(12, 14), sword=60, nod=1, eyes="r"),
        dict(bob=8, nbend=1, fbend=1, lean=3, hand=(13, 18), sword=20, nod=2, eyes="r", gem="WM",
             fx=sparks(8, 10, "mMW")),
        dict(bob=9, nbend=1, fbend=1, lean=4, hand=(13, 19), sword=10, nod=2, eyes="K", gem="MW",
             darken=1, fx=sparks(14, 16, "mM")),
        dict(bob=10, nbend=1, fbend=1, lean=5, hand=(13, 20), sword=5, nod=3, eyes="K", gem="pP",
             darken=2, fx=sparks(10, 20, "pm")),
        dict(bob=11, nbend=1, fbend=1, lean=5, hand=(13, 20), sword=3, nod=3, eyes="K", gem="KK",
             darken=3, fx=sparks(6, 22, "p"))]),
    ("boss_lvup", [  # the roar: arms flung wide, the dream in the chest flares, a violet storm
        dict(bob=3, nbend=0.8, fbend=0.8, hand=(6, 8), sword=90, eyes="Y"),
        dict(bob=-1, hand=(12, -8), fhand=(-12, -8), sword=-60, nod=-2, eyes="Y", gem="MW", cape=4,
             elbow=(2, 0), fx=sparks(12, 14)),
        dict(bob=-1, hand=(13, -9), fhand=(-13, -9), sword=-55, nod=-2, eyes="w", gem="WM", cape=5,
             elbow=(2, 0), fx=sparks(18, 19, "mMW")),
        dict(bob=-1, hand=(12, -8), fhand=(-12, -8), sword=-60, nod=-2, eyes="Y", gem="MW", cape=4,
             elbow=(2, 0), fx=sparks(22, 22, "mMWP"))]),
]


def main():
    root = genroot.output_root(__doc__)
    out = os.path.join(root, "assets", "art", "enemies", "boss.px")
    lines = [
        genroot.opening(__file__),
        "# The Barrow King, the boss: a horned giant in violet-grey plate with a cleaver, a stolen",
        "# dream glowing in its chest, drawn as a posed puppet: touch-ups belong in its poses.",
        "# 72x56 frames facing right; pivot (26,22) is the object's origin, 33 px above the feet, so",
        "# at the boss's scale of 3 the slam's dust (2.5 units below the origin) lands at its boots.",
        "palette: default",
        "",
    ]
    for name, poses in CLIPS:
        frames = [draw(p) for p in poses]
        lines.append("sprite: %s %dx%d frames=%d pivot=%d,%d" % (name, W, H, len(frames), PIVOT[0], PIVOT[1]))
        for y in range(H):
            lines.append("".join(f[y] for f in frames))
        lines.append("")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        f.write("\n".join(lines))
    print("wrote", os.path.relpath(out, root), sum(len(p) for _, p in CLIPS), "frames", file=sys.stderr)


if __name__ == "__main__":
    main()
