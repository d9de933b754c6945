#!/usr/bin/env python3
"""Builds the game's low-poly models from simple solids and writes them as OBJ + MTL.

    scripts/make-models.py [ROOT]        (default: the repository holding this script)

writes ROOT/assets/models/ (the models, rigs.json, the basic shapes), ROOT/assets/materials/
(the horse coats) and ROOT/scenes/prefabs/Models/ (a prefab for each model with moving parts).

Conventions of every model (assets/README.md says the same):
  - metres, Y up, the model faces +Z (a vehicle's nose, an animal's head) and its right side
    is +X, as in the game's frame (looking along +Z with Y up, +X is to the right);
  - the origin is the centre of the model's footprint, on the ground (y = 0);
  - each face's corners a, b, c, ... run so that (b - a) x (c - a) points out of the solid;
    no normals are written, the renderer shades each face flat with its own normal;
  - colours are MTL "Kd" values, one material file per model (NAME.mtl), shared by its parts.

A model whose pieces move on their own (wheels, legs, doors, gates) is written three ways:
  NAME.obj         the whole model, one named group per piece ("wheel_fl", "leg_bl", ...);
  NAME_body.obj    every piece that does not move on its own, in the model's frame;
  NAME_PIECE.obj   each moving piece on its own, with its origin at its pivot (a wheel's
                   centre, a leg's hip, a door's hinge), so a child object placed at the
                   pivot and turned about its own X (wheels, legs, ramps) or Y (doors) axis
                   moves it the way it should.
rigs.json lists, for each such model, its part files and where each pivot sits in the model,
and the prefab scenes/prefabs/Models/NAME.json puts the parts together as objects: a "Model"
root with a child per part at its pivot ("Body", "WheelFL", "LegBR", "Door", ...).

Everything here is plain arithmetic with a fixed seed, so two runs write identical files.
"""

import json
import math
import os
import re
import sys

# ---------------------------------------------------------------------------------------------
# Colours (MTL Kd, linear 0..1). One palette for the whole kit, so that a colour is named once.

PALETTE = {
    # vehicles
    "truck_paint": (0.80, 0.13, 0.10),
    "truck_trim": (0.92, 0.92, 0.88),
    "glass": (0.16, 0.26, 0.38),
    "chassis": (0.20, 0.20, 0.22),
    "tyre": (0.07, 0.07, 0.08),
    "rim": (0.72, 0.72, 0.74),
    "headlight": (1.00, 0.95, 0.70),
    "taillight": (0.85, 0.05, 0.05),
    "bed_wood": (0.55, 0.38, 0.20),
    "car_blue": (0.12, 0.35, 0.80),
    "car_yellow": (0.95, 0.75, 0.10),
    "bumper": (0.35, 0.35, 0.37),
    # animals
    "eye": (0.03, 0.03, 0.03),
    "nose": (0.10, 0.07, 0.06),
    "horse_coat": (0.50, 0.29, 0.14),
    "horse_mane": (0.12, 0.07, 0.04),
    "horse_hoof": (0.16, 0.14, 0.12),
    "horse_muzzle": (0.30, 0.18, 0.10),
    "horse_points": (0.13, 0.09, 0.07),
    "lion_coat": (0.85, 0.62, 0.30),
    "lion_mane": (0.55, 0.28, 0.08),
    "lion_muzzle": (0.95, 0.85, 0.65),
    "wool": (0.94, 0.92, 0.84),
    "sheep_face": (0.13, 0.12, 0.12),
    "cow_white": (0.95, 0.95, 0.93),
    "cow_spot": (0.08, 0.08, 0.08),
    "cow_muzzle": (0.92, 0.62, 0.62),
    "horn": (0.90, 0.86, 0.72),
    "buffalo_coat": (0.34, 0.26, 0.2),
    "buffalo_dark": (0.17, 0.13, 0.1),
    "buffalo_horn": (0.72, 0.68, 0.6),
    "deer_coat": (0.68, 0.45, 0.24),
    "deer_belly": (0.95, 0.90, 0.80),
    "antler": (0.45, 0.33, 0.20),
    "dog_coat": (0.78, 0.52, 0.25),
    "dog_dark": (0.30, 0.18, 0.09),
    "hoof": (0.15, 0.13, 0.11),
    # buildings
    "barn_red": (0.62, 0.12, 0.10),
    "barn_trim": (0.95, 0.95, 0.92),
    "roof_grey": (0.30, 0.30, 0.33),
    "roof_red": (0.66, 0.22, 0.14),
    "roof_blue": (0.20, 0.32, 0.60),
    "wall_cream": (0.93, 0.88, 0.74),
    "wall_blue": (0.62, 0.75, 0.88),
    "wall_brick": (0.62, 0.32, 0.22),
    "wall_yellow": (0.96, 0.84, 0.40),
    "wall_white": (0.95, 0.95, 0.95),
    "window": (0.45, 0.65, 0.85),
    "door_brown": (0.40, 0.24, 0.12),
    "concrete": (0.70, 0.70, 0.68),
    "stone": (0.62, 0.58, 0.52),
    "iron": (0.18, 0.19, 0.20),
    "sign_green": (0.10, 0.45, 0.20),
    "sign_yellow": (0.98, 0.85, 0.15),
    "cross_green": (0.10, 0.65, 0.30),
    "silo_metal": (0.72, 0.74, 0.76),
    "wood": (0.58, 0.40, 0.22),
    "awning_red": (0.85, 0.15, 0.15),
    "awning_green": (0.15, 0.60, 0.25),
    "awning_white": (0.96, 0.96, 0.94),
    "apple": (0.85, 0.08, 0.08),
    "orange": (0.98, 0.55, 0.05),
    "cabbage": (0.45, 0.75, 0.25),
    "flower": (0.95, 0.40, 0.65),
    # nature and props
    "bark": (0.40, 0.26, 0.14),
    "leaf": (0.20, 0.55, 0.18),
    "leaf_dark": (0.10, 0.38, 0.14),
    "palm_leaf": (0.30, 0.62, 0.20),
    "coconut": (0.35, 0.22, 0.10),
    "rock": (0.50, 0.48, 0.45),
    "barrel_orange": (0.95, 0.42, 0.05),
    "barrel_white": (0.95, 0.95, 0.95),
    "hay": (0.88, 0.75, 0.35),
    "fence_wood": (0.82, 0.78, 0.70),
    "grass": (0.32, 0.58, 0.22),
    "dirt": (0.55, 0.42, 0.28),
    # roads and markers
    "asphalt": (0.22, 0.22, 0.24),
    "road_line": (0.95, 0.95, 0.92),
    "kerb": (0.82, 0.82, 0.80),
    "pavement": (0.58, 0.57, 0.55),
    "marker_yellow": (1.00, 0.82, 0.10),
    "marker_blue": (0.10, 0.30, 0.75),
    "marker_white": (0.97, 0.97, 0.97),
    "arrow": (0.20, 0.90, 0.30),
    "check_black": (0.05, 0.05, 0.05),
}

# The five coats of the horse, in the order and colours of the coat buttons' swatches: each is
# a material file with the horse's own material names.
HORSE_COATS = [
    ("bay", {"horse_coat": (0.50, 0.29, 0.14), "horse_mane": (0.12, 0.07, 0.04),
             "horse_muzzle": (0.30, 0.18, 0.10)}),
    ("black", {"horse_coat": (0.10, 0.09, 0.09), "horse_mane": (0.03, 0.03, 0.03),
               "horse_muzzle": (0.18, 0.16, 0.15)}),
    ("white", {"horse_coat": (0.92, 0.90, 0.86), "horse_mane": (0.80, 0.79, 0.76),
               "horse_muzzle": (0.55, 0.50, 0.48)}),
    ("dun", {"horse_coat": (0.62, 0.50, 0.34), "horse_mane": (0.16, 0.11, 0.07),
             "horse_muzzle": (0.35, 0.27, 0.18)}),
    ("grey", {"horse_coat": (0.50, 0.50, 0.52), "horse_mane": (0.28, 0.28, 0.30),
              "horse_muzzle": (0.30, 0.29, 0.30)}),
]

# ---------------------------------------------------------------------------------------------
# Vector helpers (tuples of three floats).


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    length = math.sqrt(dot(a, a))
    return mul(a, 1.0 / length) if length > 1e-12 else (0.0, 0.0, 0.0)


def mean(points):
    return mul(
        (sum(p[0] for p in points), sum(p[1] for p in points), sum(p[2] for p in points)),
        1.0 / len(points))


def newell(poly):
    """Area-weighted normal of a polygon; robust for slightly bent quads."""
    n = [0.0, 0.0, 0.0]
    for i, a in enumerate(poly):
        b = poly[(i + 1) % len(poly)]
        n[0] += (a[1] - b[1]) * (a[2] + b[2])
        n[1] += (a[2] - b[2]) * (a[0] + b[0])
        n[2] += (a[0] - b[0]) * (a[1] + b[1])
    return tuple(n)


def outward(polys, inside):
    """Orders each face of a convex (or star-shaped) solid so that its normal points out."""
    out = []
    for poly in polys:
        if dot(newell(poly), sub(mean(poly), inside)) < 0:
            poly = list(reversed(poly))
        out.append(list(poly))
    return out


def facing(polys, direction):
    """Winds flat faces so that they face `direction` (decals, road surfaces)."""
    return [list(reversed(p)) if dot(newell(p), direction) < 0 else list(p) for p in polys]


def rotate(polys, pivot, yaw=0.0, pitch=0.0, roll=0.0):
    """Turns faces about `pivot`: roll about Z, then pitch about X, then yaw about Y (degrees).

    Positive pitch lifts +Z up (nose up); positive yaw turns +Z towards +X."""
    cr, sr = math.cos(math.radians(roll)), math.sin(math.radians(roll))
    cp, sp = math.cos(math.radians(pitch)), math.sin(math.radians(pitch))
    cy, sy = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))

    def turn(p):
        x, y, z = sub(p, pivot)
        x, y = x * cr - y * sr, x * sr + y * cr
        y, z = y * cp + z * sp, -y * sp + z * cp
        x, z = x * cy + z * sy, -x * sy + z * cy
        return add((x, y, z), pivot)

    return [[turn(p) for p in poly] for poly in polys]


def mirror_x(polys):
    """Mirrors faces to the other side (x -> -x), keeping them wound outward."""
    return [list(reversed([(-p[0], p[1], p[2]) for p in poly])) for poly in polys]


# ---------------------------------------------------------------------------------------------
# Solids. Each returns a list of faces (lists of points), wound outward.


def hexa(corners):
    """Six-sided solid from 4 bottom corners and the 4 top corners above them, in one order."""
    b, t = corners[:4], corners[4:]
    faces = [b, t] + [[b[i], b[(i + 1) % 4], t[(i + 1) % 4], t[i]] for i in range(4)]
    return outward(faces, mean(corners))


def box(center, size, yaw=0.0):
    cx, cy, cz = center
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    ring = [(-hx, -hz), (hx, -hz), (hx, hz), (-hx, hz)]
    corners = [(cx + x, cy - hy, cz + z) for x, z in ring] + [(cx + x, cy + hy, cz + z)
                                                              for x, z in ring]
    faces = hexa(corners)
    return rotate(faces, center, yaw=yaw) if yaw else faces


def block(x0, x1, y0, y1, z0, z1):
    """Axis-aligned box between two corners."""
    return box(((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2), (x1 - x0, y1 - y0, z1 - z0))


def frame_of(direction, side_hint=(1.0, 0.0, 0.0)):
    d = norm(direction)
    if abs(dot(d, norm(side_hint))) > 0.95:
        side_hint = (0.0, 0.0, 1.0) if abs(d[2]) < 0.9 else (0.0, 1.0, 0.0)
    u = norm(sub(side_hint, mul(d, dot(side_hint, d))))
    v = cross(d, u)
    return d, u, v


def beam(p0, p1, size0, size1=None, side=(1.0, 0.0, 0.0)):
    """A bar from p0 to p1 with rectangular ends; size = (across `side`, across the other way)."""
    size1 = size1 or size0
    _, u, v = frame_of(sub(p1, p0), side)
    corners = []
    for p, (w, h) in ((p0, size0), (p1, size1)):
        for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
            corners.append(add(p, add(mul(u, su * w / 2), mul(v, sv * h / 2))))
    return hexa(corners)


def tube(p0, p1, r0, r1=None, sides=8, phase=0.0):
    """A cylinder, cone (r1 = 0) or frustum from p0 to p1."""
    r1 = r0 if r1 is None else r1
    _, u, v = frame_of(sub(p1, p0))

    def ring(p, r):
        return [
            add(p,
                add(mul(u, r * math.cos(phase + 2 * math.pi * i / sides)),
                    mul(v, r * math.sin(phase + 2 * math.pi * i / sides)))) for i in range(sides)
        ]

    a, b = ring(p0, r0), ring(p1, r1)
    faces = [a]
    if r1 > 1e-9:
        faces.append(b)
        faces += [[a[i], a[(i + 1) % sides], b[(i + 1) % sides], b[i]] for i in range(sides)]
    else:
        faces += [[a[i], a[(i + 1) % sides], p1] for i in range(sides)]
    return outward(faces, mul(add(p0, p1), 0.5))


def cylinder(base, radius, height, sides=10, top_radius=None):
    """Upright cylinder (or frustum) standing on `base`."""
    return tube(base, add(base, (0, height, 0)), radius, top_radius, sides)


def cone(base, radius, height, sides=10):
    return tube(base, add(base, (0, height, 0)), radius, 0.0, sides)


def ellipsoid(center, radii, sides=8, rings=5, pitch=0.0, yaw=0.0):
    """A low-poly ellipsoid; `pitch` tilts its Z axis up, `yaw` turns it about Y."""
    rx, ry, rz = radii
    points = []
    for j in range(1, rings):
        theta = math.pi * j / rings
        points.append([(rx * math.sin(theta) * math.cos(2 * math.pi * i / sides),
                        ry * math.cos(theta),
                        rz * math.sin(theta) * math.sin(2 * math.pi * i / sides))
                       for i in range(sides)])
    top, bottom = (0.0, ry, 0.0), (0.0, -ry, 0.0)
    faces = [[points[0][i], points[0][(i + 1) % sides], top] for i in range(sides)]
    for j in range(rings - 2):
        a, b = points[j], points[j + 1]
        faces += [[a[i], a[(i + 1) % sides], b[(i + 1) % sides], b[i]] for i in range(sides)]
    last = points[-1]
    faces += [[last[i], last[(i + 1) % sides], bottom] for i in range(sides)]
    faces = outward(faces, (0.0, 0.0, 0.0))
    faces = rotate(faces, (0.0, 0.0, 0.0), yaw=yaw, pitch=pitch)
    return [[add(p, center) for p in poly] for poly in faces]


def prism(center, width, height, depth, apex=0.5, yaw=0.0):
    """A triangular prism standing on its base: width along X, ridge along Z (a gable roof).

    `apex` places the ridge across the width (0: above the -X edge, a ramp; 0.5: centred)."""
    cx, cy, cz = center
    x0, x1 = cx - width / 2, cx + width / 2
    xa = x0 + width * apex
    y0, y1 = cy, cy + height
    z0, z1 = cz - depth / 2, cz + depth / 2
    back = [(x0, y0, z0), (x1, y0, z0), (xa, y1, z0)]
    front = [(x0, y0, z1), (x1, y0, z1), (xa, y1, z1)]
    faces = [back, front] + [[back[i], back[(i + 1) % 3], front[(i + 1) % 3], front[i]]
                             for i in range(3)]
    faces = outward(faces, (mean(back)[0], mean(back)[1], cz))
    return rotate(faces, center, yaw=yaw) if yaw else faces


def flat(points, y=None):
    """A flat face on the ground (decals, road surfaces), facing up."""
    if y is not None:
        points = [(p[0], y, p[1]) for p in points]
    return facing([list(points)], (0.0, 1.0, 0.0))


def rect(x0, x1, z0, z1, y):
    return flat([(x0, z0), (x1, z0), (x1, z1), (x0, z1)], y)


def icosphere(center, radius, jitter, seed, stretch=(1.0, 1.0, 1.0)):
    """A once-subdivided icosahedron with its corners pushed in and out: a boulder."""
    t = (1 + math.sqrt(5)) / 2
    verts = [norm(v) for v in [(-1, t, 0), (1, t, 0), (-1, -t, 0), (1, -t, 0), (0, -1, t),
                               (0, 1, t), (0, -1, -t), (0, 1, -t), (t, 0, -1), (t, 0, 1),
                               (-t, 0, -1), (-t, 0, 1)]]
    tris = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4),
            (11, 10, 2), (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8),
            (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    cache = {}

    def middle(a, b):
        key = (min(a, b), max(a, b))
        if key not in cache:
            verts.append(norm(mul(add(verts[a], verts[b]), 0.5)))
            cache[key] = len(verts) - 1
        return cache[key]

    fine = []
    for a, b, c in tris:
        ab, bc, ca = middle(a, b), middle(b, c), middle(c, a)
        fine += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
    rng = Lcg(seed)
    scale = [1.0 + jitter * (2 * rng.next() - 1) for _ in verts]
    points = [(v[0] * radius * s * stretch[0], v[1] * radius * s * stretch[1],
               v[2] * radius * s * stretch[2]) for v, s in zip(verts, scale)]
    faces = outward([[points[a], points[b], points[c]] for a, b, c in fine], (0.0, 0.0, 0.0))
    return [[add(p, center) for p in poly] for poly in faces]


class Lcg:
    """A tiny fixed-seed generator, so that "random" shapes are the same on every run."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 2**32


# ---------------------------------------------------------------------------------------------
# A model: named groups of coloured faces, and the pivots of the groups that move on their own.


class Model:

    def __init__(self, name, what):
        self.name = name
        self.what = what
        self.groups = {}  # group -> list of (material, face)
        self.pivots = {}  # moving group -> pivot in the model's frame
        self.still_parts = []  # groups that do not move but are parts of their own

    def add(self, group, material, faces):
        if material not in PALETTE:
            raise KeyError(f"{self.name}: unknown material {material}")
        self.groups.setdefault(group, []).extend((material, f) for f in faces)

    def moving(self, group, pivot):
        self.pivots[group] = pivot

    def still(self, group):
        """Writes a group that does not move as a part of its own beside the body (a piece
        that a renderer must draw apart from the rest, as the horse's coat-coloured head)."""
        self.still_parts.append(group)

    def materials(self):
        seen = []
        for faces in self.groups.values():
            for material, _ in faces:
                if material not in seen:
                    seen.append(material)
        return seen

    def bounds(self):
        points = [p for faces in self.groups.values() for _, f in faces for p in f]
        return ([min(p[i] for p in points) for i in range(3)],
                [max(p[i] for p in points) for i in range(3)])


def number(x):
    text = f"{x:.4f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


def obj_text(model, groups, offset=(0.0, 0.0, 0.0), title=""):
    lines = [
        f"# {model.name}{title}: {model.what}",
        "# Made by scripts/make-models.py; edit the script and run it again rather than this file.",
        "# Metres, Y up, facing +Z, origin on the ground at the footprint's centre"
        if offset == (0.0, 0.0, 0.0) else
        f"# Origin at the pivot ({', '.join(number(c) for c in offset)}) of the whole model",
        f"mtllib {model.name}.mtl",
    ]
    count = 0
    for group in groups:
        lines += [f"o {group}", f"g {group}"]
        index = {}
        verts = []
        faces = []
        for material, face in model.groups[group]:
            corners = []
            for p in face:
                key = tuple(number(c - o) for c, o in zip(p, offset))
                if key not in index:
                    index[key] = count + len(verts) + 1
                    verts.append(key)
                corners.append(index[key])
            # Two corners that round to one vertex would make a sliver; drop the repeat.
            unique = [c for i, c in enumerate(corners) if c != corners[i - 1]]
            if len(set(unique)) >= 3:
                faces.append((material, unique))
        lines += ["v " + " ".join(v) for v in verts]
        current = None
        for material, corners in faces:
            if material != current:
                lines.append(f"usemtl {material}")
                current = material
            lines.append("f " + " ".join(str(c) for c in corners))
        count += len(verts)
    return "\n".join(lines) + "\n"


def mtl_text(title, colours):
    lines = [f"# {title}", "# Made by scripts/make-models.py."]
    for name, (r, g, b) in colours:
        lines += [f"newmtl {name}", f"Kd {number(r)} {number(g)} {number(b)}"]
    return "\n".join(lines) + "\n"


# ---------------------------------------------------------------------------------------------
# Vehicles.


def wheel(model, group, center, radius, width, sides=12):
    """A wheel turning about X: tyre, rim and a bar across the rim so the turning shows."""
    x, y, z = center
    out = 1 if x >= 0 else -1
    half = width / 2
    # A quarter-turn phase puts a corner of the tyre at its lowest point: it touches the road.
    model.add(group, "tyre", tube((x - half, y, z), (x + half, y, z), radius, sides=sides,
                                  phase=math.pi / 2))
    rim_x = x + out * (half + 0.01)
    model.add(group, "rim", tube((x, y, z), (rim_x, y, z), radius * 0.55, sides=sides,
                                 phase=math.pi / 2))
    model.add(group, "chassis",
              beam((rim_x, y, z), (rim_x + out * 0.02, y, z), (radius * 1.0, radius * 0.18),
                   side=(0, 1, 0)))
    model.moving(group, center)


def truck():
    # Sized to the truck's colliders: 2.6 m across the slatted sides, 6.0 m bumper to bumper;
    # the bed floor is 0.9 m up, where the scenes stand the animals it carries.
    m = Model("truck", "the player's farm truck, a cab and a cargo bed with a rear ramp")
    half_w = 1.2
    floor = 0.9
    # chassis and bumpers
    m.add("chassis", "chassis", block(-1.0, 1.0, 0.5, floor - 0.15, -2.9, 2.9))
    m.add("chassis", "bumper", block(-1.15, 1.15, 0.45, 0.72, 2.88, 3.0))
    m.add("chassis", "bumper", block(-1.15, 1.15, 0.5, 0.7, -3.0, -2.9))
    # bonnet and cab
    m.add("cab", "truck_paint", block(-half_w, half_w, floor - 0.15, 1.55, 2.2, 2.9))
    m.add("cab", "truck_paint", block(-half_w, half_w, floor - 0.15, 2.6, 1.15, 2.2))
    m.add("cab", "truck_trim", block(-half_w - 0.02, half_w + 0.02, 2.57, 2.65, 1.12, 2.23))
    m.add("cab", "glass", block(-1.05, 1.05, 1.65, 2.45, 2.2, 2.23))  # windscreen
    for side in (-1, 1):
        x = side * (half_w + 0.015)
        m.add("cab", "glass", block(x - 0.015, x + 0.015, 1.65, 2.4, 1.35, 2.05))  # side window
        m.add("cab", "taillight", block(side * 0.95 - 0.12, side * 0.95 + 0.12, 0.55, 0.68,
                                        -3.02, -2.99))
        m.add("cab", "headlight", block(side * 0.82 - 0.18, side * 0.82 + 0.18, 1.12, 1.37, 2.9,
                                        2.95))
        # wheel arches over the front wheels
        x0, x1 = sorted((side * (half_w - 0.2), side * (half_w + 0.05)))
        m.add("cab", "chassis", block(x0, x1, 0.98, 1.08, 1.4, 2.5))
    m.add("cab", "chassis", block(-0.7, 0.7, 0.85, 1.42, 2.9, 2.94))  # grille
    # cargo bed: floor, slatted sides and the front board behind the cab
    m.add("bed", "bed_wood", block(-half_w, half_w, floor - 0.15, floor, -2.9, 1.1))
    for side in (-1, 1):
        x0, x1 = sorted((side * (half_w - 0.1), side * half_w))
        for y0 in (floor, floor + 0.45, floor + 0.9):
            m.add("bed", "bed_wood", block(x0, x1, y0, y0 + 0.3, -2.9, 1.1))
        # stakes holding the slats stand out to the full width
        p0, p1 = sorted((side * (half_w - 0.12), side * 1.3))
        for z in (-2.84, -1.6, -0.35, 1.02):
            m.add("bed", "truck_paint", block(p0, p1, floor, floor + 1.25, z - 0.06, z + 0.06))
    m.add("bed", "truck_paint", block(-half_w, half_w, floor, floor + 1.25, 1.0, 1.12))
    # the rear wheels' tops rise above the floor: boxed-in arches over them
    for side in (-1, 1):
        x0, x1 = sorted((side * 0.75, side * (half_w - 0.1)))
        m.add("bed", "chassis", block(x0, x1, floor, floor + 0.16, -2.35, -1.25))
    # rear ramp, hinged along the back edge of the floor; closed it stands upright, lowered
    # (about 118 degrees) its end rests on the ground 1.55 m behind the truck, a slope an
    # animal can climb
    hinge = (0.0, floor - 0.08, -2.9)
    ramp_top = hinge[1] + 1.75
    m.add("ramp", "bed_wood", block(-1.05, 1.05, hinge[1], ramp_top, -2.98, -2.9))
    for x in (-0.95, 0.95):
        m.add("ramp", "truck_paint", block(x - 0.06, x + 0.06, hinge[1], ramp_top, -3.0, -2.97))
    for y in (hinge[1] + 0.55, hinge[1] + 1.2):
        m.add("ramp", "truck_paint", block(-1.05, 1.05, y - 0.04, y + 0.04, -3.0, -2.97))
    # cleats across the walking face give the hooves a grip
    for y in (hinge[1] + 0.3, hinge[1] + 0.7, hinge[1] + 1.1, hinge[1] + 1.5):
        m.add("ramp", "chassis", block(-0.9, 0.9, y - 0.03, y + 0.03, -2.9, -2.87))
    m.moving("ramp", hinge)
    for group, (x, z) in {"wheel_fl": (-1.02, 1.95), "wheel_fr": (1.02, 1.95),
                          "wheel_bl": (-1.02, -1.8), "wheel_br": (1.02, -1.8)}.items():
        wheel(m, group, (x, 0.5, z), 0.5, 0.4)
    return m


def traffic_car(paint):
    # 4.0 m bumper to bumper, the length of a traffic car's collider.
    m = Model(f"car_{paint.split('_')[1]}", f"a traffic car painted {paint.split('_')[1]}")
    m.add("body", paint, block(-0.9, 0.9, 0.32, 0.85, -1.9, 1.9))
    m.add("body", "bumper", block(-0.92, 0.92, 0.28, 0.5, 1.86, 2.0))
    m.add("body", "bumper", block(-0.92, 0.92, 0.28, 0.5, -2.0, -1.86))
    # cabin: glass all round under a painted roof
    m.add("body", "glass",
          hexa([(-0.82, 0.85, -1.15), (0.82, 0.85, -1.15), (0.82, 0.85, 0.85),
                (-0.82, 0.85, 0.85), (-0.72, 1.36, -0.85), (0.72, 1.36, -0.85),
                (0.72, 1.36, 0.4), (-0.72, 1.36, 0.4)]))
    m.add("body", paint, block(-0.74, 0.74, 1.36, 1.42, -0.88, 0.43))
    for side in (-1, 1):
        m.add("body", "headlight", block(side * 0.6 - 0.17, side * 0.6 + 0.17, 0.6, 0.75,
                                         1.9, 1.94))
        m.add("body", "taillight", block(side * 0.65 - 0.15, side * 0.65 + 0.15, 0.62, 0.76,
                                         -1.94, -1.9))
    for group, (x, z) in {"wheel_fl": (-0.8, 1.25), "wheel_fr": (0.8, 1.25),
                          "wheel_bl": (-0.8, -1.25), "wheel_br": (0.8, -1.25)}.items():
        wheel(m, group, (x, 0.33, z), 0.33, 0.24, sides=10)
    return m


# ---------------------------------------------------------------------------------------------
# Animals. All stand on four legs that are groups of their own, pivoting at the hip.

LEGS = ("leg_fl", "leg_fr", "leg_bl", "leg_br")


def legs(model, hip_y, x, z_front, z_back, top, bottom, coat, foot, foot_h=0.08, knee=0.5,
         foot_size=None):
    """Four legs; each a thigh and a shin, with a hoof or paw, hanging from its hip."""
    foot_size = foot_size or bottom * 1.3
    for group, (lx, lz) in zip(LEGS, ((-x, z_front), (x, z_front), (-x, z_back), (x, z_back))):
        knee_y = hip_y * knee
        model.add(group, coat, beam((lx, hip_y, lz), (lx, knee_y, lz), (top, top * 1.1),
                                    (bottom * 1.2, bottom * 1.2)))
        model.add(group, coat, beam((lx, knee_y, lz), (lx, foot_h, lz), (bottom * 1.2,
                                                                         bottom * 1.2),
                                    (bottom, bottom)))
        model.add(group, foot, block(lx - foot_size / 2, lx + foot_size / 2, 0.0, foot_h,
                                     lz - foot_size / 2, lz + foot_size * 0.6))
        model.moving(group, (lx, hip_y, lz))


def eyes(model, group, center, apart, size=0.06):
    for side in (-1, 1):
        x, y, z = center
        model.add(group, "eye", box((x + side * apart, y, z), (size * 0.4, size, size)))


def ears(model, group, base, apart, height, radius, material, lean=0.0):
    for side in (-1, 1):
        b = (base[0] + side * apart, base[1], base[2])
        tip = (b[0] + side * lean, b[1] + height, b[2] - radius * 0.5)
        model.add(group, material, tube(b, tip, radius, 0.0, sides=4))


def horse():
    # The coat buttons dress the body and the head, colouring each whole mesh in the coat: so
    # those two are coat and nothing else, and the mane, tail, eyes and muzzle are a part of
    # their own. The legs are dark (the "points" of a bay), so they suit every coat undressed.
    m = Model("horse", "a horse: long legs, long neck, mane and tail")
    legs(m, 1.05, 0.23, 0.72, -0.72, 0.22, 0.11, "horse_points", "horse_hoof", foot_h=0.1,
         knee=0.45)
    m.add("body", "horse_coat", ellipsoid((0, 1.28, 0), (0.34, 0.36, 0.95), sides=10))
    # neck rises forward from the chest; the head hangs from its top, nose down and forward
    m.add("head", "horse_coat", beam((0, 1.3, 0.7), (0, 2.0, 1.12), (0.3, 0.5), (0.2, 0.3)))
    m.add("head", "horse_coat", beam((0, 2.05, 1.08), (0, 1.72, 1.62), (0.24, 0.32),
                                     (0.18, 0.2)))
    ears(m, "head", (0, 2.1, 1.05), 0.07, 0.2, 0.05, "horse_coat")
    m.add("mane", "horse_muzzle", beam((0, 1.76, 1.56), (0, 1.66, 1.7), (0.19, 0.22),
                                       (0.17, 0.18)))
    eyes(m, "mane", (0, 1.98, 1.24), 0.12)
    # mane along the top of the neck and a forelock; tail from the rump
    m.add("mane", "horse_mane", beam((0, 1.6, 0.62), (0, 2.18, 1.02), (0.08, 0.16),
                                     (0.08, 0.12)))
    m.add("mane", "horse_mane", beam((0, 2.15, 1.08), (0, 2.06, 1.2), (0.1, 0.06)))
    m.add("mane", "horse_mane", beam((0, 1.5, -0.82), (0, 1.25, -1.1), (0.1, 0.1),
                                     (0.13, 0.12)))
    m.add("mane", "horse_mane", beam((0, 1.28, -1.08), (0, 0.7, -1.2), (0.13, 0.12),
                                     (0.18, 0.1)))
    m.still("head")
    m.still("mane")
    return m


def lion():
    m = Model("lion", "a lion: a big mane round its head and a tail with a dark tuft")
    legs(m, 0.62, 0.2, 0.55, -0.6, 0.2, 0.12, "lion_coat", "lion_coat", foot_h=0.08,
         knee=0.5, foot_size=0.18)
    m.add("body", "lion_coat", ellipsoid((0, 0.78, -0.05), (0.32, 0.3, 0.85), sides=10))
    m.add("mane", "lion_mane", ellipsoid((0, 1.05, 0.72), (0.48, 0.5, 0.34), sides=10,
                                         pitch=-10))
    m.add("head", "lion_coat", beam((0, 1.06, 0.85), (0, 0.98, 1.2), (0.36, 0.36),
                                    (0.28, 0.28)))
    m.add("head", "lion_muzzle", beam((0, 0.93, 1.16), (0, 0.9, 1.3), (0.22, 0.18),
                                      (0.18, 0.14)))
    m.add("head", "nose", block(-0.05, 0.05, 0.97, 1.02, 1.27, 1.31))
    eyes(m, "head", (0, 1.1, 1.13), 0.1)
    ears(m, "head", (0, 1.38, 0.78), 0.22, 0.12, 0.06, "lion_mane", lean=0.03)
    # tail: down from the rump, then curling up to the tuft
    m.add("tail", "lion_coat", tube((0, 0.9, -0.86), (0, 0.55, -1.25), 0.04, 0.035, sides=5))
    m.add("tail", "lion_coat", tube((0, 0.55, -1.25), (0, 0.55, -1.55), 0.035, 0.03, sides=5))
    m.add("tail", "lion_mane", ellipsoid((0, 0.57, -1.6), (0.08, 0.09, 0.11), sides=6,
                                         rings=4))
    return m


def sheep():
    m = Model("sheep", "a sheep: a round woolly body, a black face and thin black legs")
    legs(m, 0.42, 0.16, 0.3, -0.3, 0.08, 0.06, "sheep_face", "sheep_face", foot_h=0.05,
         foot_size=0.08)
    m.add("body", "wool", ellipsoid((0, 0.68, 0), (0.42, 0.36, 0.58), sides=10, rings=6))
    rng = Lcg(7)
    for i in range(7):
        a = 2 * math.pi * i / 7
        c = (0.3 * math.cos(a), 0.9 + 0.05 * rng.next(), 0.38 * math.sin(a))
        m.add("body", "wool", ellipsoid(c, (0.18, 0.14, 0.18), sides=6, rings=4))
    m.add("head", "wool", ellipsoid((0, 0.9, 0.55), (0.2, 0.17, 0.17), sides=8))
    m.add("head", "sheep_face", beam((0, 0.86, 0.58), (0, 0.72, 0.86), (0.2, 0.22),
                                     (0.13, 0.14)))
    for side in (-1, 1):  # ears stick out sideways
        m.add("head", "sheep_face", beam((side * 0.08, 0.86, 0.66), (side * 0.26, 0.8, 0.62),
                                         (0.07, 0.04), (0.08, 0.03), side=(0, 0, 1)))
        m.add("head", "wool", box((side * 0.095, 0.8, 0.75), (0.02, 0.04, 0.04)))
    eyes(m, "head", (0, 0.84, 0.72), 0.1, size=0.04)
    m.add("tail", "wool", ellipsoid((0, 0.72, -0.6), (0.08, 0.1, 0.08), sides=6, rings=4))
    return m


def bovine(name, what, coat, dark, horn, muzzle, big):
    """Cow and buffalo share a frame: a boxy body, horns, a tufted tail."""
    m = Model(name, what)
    s = 1.12 if big else 1.0
    legs(m, 0.78 * s, 0.3 * s, 0.75 * s, -0.75 * s, 0.2 * s, 0.13 * s, coat if not big else dark,
         "hoof", foot_h=0.08, knee=0.45)
    m.add("body", coat,
          hexa([(-0.42 * s, 0.7 * s, -1.0 * s), (0.42 * s, 0.7 * s, -1.0 * s),
                (0.42 * s, 0.62 * s, 0.95 * s), (-0.42 * s, 0.62 * s, 0.95 * s),
                (-0.4 * s, 1.42 * s, -1.0 * s), (0.4 * s, 1.42 * s, -1.0 * s),
                (0.4 * s, 1.5 * s, 0.95 * s), (-0.4 * s, 1.5 * s, 0.95 * s)]))
    if big:  # the buffalo's hump over the shoulders
        m.add("body", dark, ellipsoid((0, 1.45 * s, 0.55 * s), (0.38, 0.3, 0.5), sides=8))
    head_top = (0, 1.42 * s, 1.02 * s)
    m.add("head", dark if big else coat, beam((0, 1.3 * s, 0.9 * s), (0, 1.1 * s, 1.5 * s),
                                              (0.38 * s, 0.4 * s), (0.3 * s, 0.3 * s)))
    m.add("head", muzzle, beam((0, 1.1 * s, 1.42 * s), (0, 1.02 * s, 1.62 * s),
                               (0.32 * s, 0.24 * s), (0.3 * s, 0.2 * s)))
    eyes(m, "head", (0, 1.33 * s, 1.25 * s), 0.17 * s)
    for side in (-1, 1):
        m.add("head", dark if big else coat,
              beam((side * 0.17 * s, 1.32 * s, 1.1 * s), (side * 0.38 * s, 1.28 * s, 1.02 * s),
                   (0.1, 0.06), side=(0, 0, 1)))  # ears
        base = (side * 0.14 * s, head_top[1], head_top[2])
        if big:  # wide horns that sweep out, then up and back
            mid = (side * 0.55 * s, head_top[1] + 0.05, head_top[2] - 0.05)
            tip = (side * 0.72 * s, head_top[1] + 0.38, head_top[2] - 0.2)
            m.add("head", horn, tube(base, mid, 0.08, 0.06, sides=6))
            m.add("head", horn, tube(mid, tip, 0.06, 0.0, sides=6))
        else:
            tip = (side * 0.32 * s, head_top[1] + 0.22, head_top[2] - 0.02)
            m.add("head", horn, tube(base, tip, 0.045, 0.0, sides=5))
    if not big:
        # black patches on the white hide, a little proud of the body's faces
        for side in (-1, 1):
            x = side * 0.43
            for z0, z1, y0, y1 in ((-0.8, -0.35, 0.95, 1.35), (0.1, 0.55, 0.85, 1.2),
                                   (-0.2, 0.05, 1.3, 1.46)):
                m.add("spots", dark, block(min(x, x + side * 0.02) - 0.01,
                                           max(x, x + side * 0.02), y0, y1, z0, z1))
        m.add("spots", dark, block(-0.3, 0.1, 1.43, 1.48, -0.6, -0.1))
        m.add("head", dark, block(-0.12, 0.12, 1.2, 1.38, 1.18, 1.28))  # patch over the eyes
        m.add("udder", muzzle, ellipsoid((0, 0.62, -0.45), (0.2, 0.12, 0.2), sides=6,
                                         rings=4))
    m.add("tail", coat, tube((0, 1.35 * s, -1.0 * s), (0, 0.55 * s, -1.12 * s), 0.035,
                             sides=5))
    m.add("tail", dark, ellipsoid((0, 0.5 * s, -1.13 * s), (0.06, 0.1, 0.06), sides=5,
                                  rings=3))
    return m


def cow():
    return bovine("cow", "a black-and-white cow: patches, short horns, pink muzzle, udder",
                  "cow_white", "cow_spot", "horn", "cow_muzzle", big=False)


def buffalo():
    return bovine("buffalo", "a dark buffalo: a hump and wide sweeping horns", "buffalo_coat",
                  "buffalo_dark", "buffalo_horn", "buffalo_dark", big=True)


def deer():
    m = Model("deer", "a deer: slender legs, upright neck, branching antlers, white tail")
    legs(m, 0.82, 0.16, 0.5, -0.5, 0.13, 0.06, "deer_coat", "hoof", foot_h=0.06, knee=0.5)
    m.add("body", "deer_coat", ellipsoid((0, 1.0, 0), (0.25, 0.27, 0.7), sides=10))
    m.add("body", "deer_belly", ellipsoid((0, 0.85, 0), (0.2, 0.14, 0.55), sides=8))
    m.add("neck", "deer_coat", beam((0, 1.05, 0.5), (0, 1.55, 0.72), (0.18, 0.3), (0.13, 0.18)))
    m.add("head", "deer_coat", beam((0, 1.6, 0.68), (0, 1.47, 1.02), (0.17, 0.2),
                                    (0.09, 0.1)))
    m.add("head", "nose", block(-0.04, 0.04, 1.45, 1.5, 1.0, 1.04))
    eyes(m, "head", (0, 1.6, 0.8), 0.08, size=0.045)
    for side in (-1, 1):
        m.add("head", "deer_coat", beam((side * 0.06, 1.65, 0.68), (side * 0.24, 1.72, 0.62),
                                        (0.08, 0.03), (0.05, 0.02), side=(0, 0, 1)))
        # antlers: a beam up and back with three tines forward
        base = (side * 0.05, 1.66, 0.7)
        mid = (side * 0.18, 1.98, 0.64)
        top = (side * 0.26, 2.25, 0.5)
        m.add("antlers", "antler", tube(base, mid, 0.025, 0.022, sides=5))
        m.add("antlers", "antler", tube(mid, top, 0.022, 0.012, sides=5))
        for start, tip in ((lerp(base, mid, 0.4), (side * 0.14, 1.9, 0.86)),
                           (mid, (side * 0.26, 2.1, 0.82)),
                           (lerp(mid, top, 0.6), (side * 0.36, 2.28, 0.68))):
            m.add("antlers", "antler", tube(start, tip, 0.018, 0.008, sides=4))
    m.add("tail", "deer_belly", beam((0, 1.12, -0.66), (0, 0.98, -0.78), (0.09, 0.06),
                                     (0.07, 0.05)))
    return m


def lerp(a, b, t):
    return add(a, mul(sub(b, a), t))


def dog():
    m = Model("dog", "a dog: small, floppy ears, a snout and a tail held up")
    legs(m, 0.32, 0.1, 0.24, -0.24, 0.08, 0.055, "dog_coat", "dog_coat", foot_h=0.04,
         foot_size=0.08)
    m.add("body", "dog_coat", ellipsoid((0, 0.41, 0), (0.15, 0.16, 0.32), sides=8))
    m.add("neck", "dog_coat", beam((0, 0.42, 0.24), (0, 0.6, 0.34), (0.12, 0.16), (0.1, 0.12)))
    m.add("head", "dog_coat", box((0, 0.64, 0.38), (0.18, 0.17, 0.19)))
    m.add("head", "dog_coat", beam((0, 0.61, 0.46), (0, 0.58, 0.6), (0.1, 0.09), (0.08, 0.07)))
    m.add("head", "nose", block(-0.025, 0.025, 0.58, 0.63, 0.59, 0.62))
    eyes(m, "head", (0, 0.68, 0.47), 0.05, size=0.03)
    for side in (-1, 1):  # floppy ears hanging by the head
        m.add("head", "dog_dark", beam((side * 0.09, 0.72, 0.36), (side * 0.11, 0.56, 0.37),
                                       (0.03, 0.08), (0.03, 0.07), side=(1, 0, 0)))
    m.add("tail", "dog_dark", tube((0, 0.45, -0.32), (0, 0.68, -0.46), 0.03, 0.018, sides=5))
    m.add("body", "dog_dark", block(-0.1, 0.1, 0.52, 0.54, -0.2, 0.14))  # saddle
    return m


# ---------------------------------------------------------------------------------------------
# Buildings.


def gable_house(m, size, wall, roof, roof_h, overhang=0.3):
    w, h, d = size
    m.add("walls", wall, block(-w / 2, w / 2, 0, h, -d / 2, d / 2))
    # gable ends, under a roof whose two slopes are boards
    m.add("walls", wall, prism((0, h, 0), w, roof_h, d))
    half = w / 2 + overhang
    for side in (-1, 1):
        eave = (side * half, h - roof_h * overhang / (w / 2), 0)
        ridge = (0, h + roof_h + 0.05, 0)
        m.add("roof", roof, beam(eave, ridge, (d + 2 * overhang, 0.12), side=(0, 0, 1)))


def windows(m, face_z, xs, ys, size=(0.9, 1.0), material="window", sign=1):
    for x in xs:
        for y in ys:
            z0 = face_z
            z1 = face_z + sign * 0.04
            m.add("windows", material, block(x - size[0] / 2, x + size[0] / 2, y - size[1] / 2,
                                             y + size[1] / 2, min(z0, z1), max(z0, z1)))


def side_windows(m, face_x, zs, ys, size=(0.9, 1.0), sign=1):
    for z in zs:
        for y in ys:
            x0, x1 = sorted((face_x, face_x + sign * 0.04))
            m.add("windows", "window", block(x0, x1, y - size[1] / 2, y + size[1] / 2,
                                             z - size[0] / 2, z + size[0] / 2))


def barn():
    m = Model("barn", "the farm's red barn with white trim and a big double door")
    w, h, d = 8.0, 4.0, 10.0
    m.add("walls", "barn_red", block(-w / 2, w / 2, 0, h, -d / 2, d / 2))
    m.add("walls", "barn_red", prism((0, h, 0), w, 2.6, d))
    for side in (-1, 1):
        m.add("roof", "roof_grey", beam((side * 4.35, h - 0.2, 0), (0, h + 2.72, 0),
                                        (d + 0.6, 0.14), side=(0, 0, 1)))
        # white corner trim
        m.add("trim", "barn_trim", block(side * w / 2 - 0.12, side * w / 2 + 0.12, 0, h,
                                         d / 2 - 0.12, d / 2 + 0.05))
    m.add("trim", "barn_trim", block(-w / 2, w / 2, h - 0.15, h, d / 2, d / 2 + 0.05))
    # double door with white frame and cross braces
    m.add("door", "barn_red", block(-1.6, 1.6, 0, 3.0, d / 2, d / 2 + 0.06))
    m.add("door", "barn_trim", block(-1.75, 1.75, 3.0, 3.15, d / 2, d / 2 + 0.1))
    for x in (-1.75, -0.05, 1.6):
        m.add("door", "barn_trim", block(x, x + 0.15, 0, 3.0, d / 2, d / 2 + 0.1))
    for cx in (-0.8, 0.8):
        for yaw_sign in (-1, 1):
            bar = beam((cx - 0.7, 0.15, 0), (cx + 0.7, 2.85, 0), (0.12, 0.06), side=(0, 0, 1))
            if yaw_sign < 0:
                bar = mirror_x([[(p[0] - cx, p[1], p[2]) for p in f] for f in bar])
                bar = [[(p[0] + cx, p[1], p[2]) for p in f] for f in bar]
            m.add("door", "barn_trim", [[(p[0], p[1], p[2] + d / 2 + 0.09) for p in f]
                                        for f in bar])
    # hayloft window
    m.add("door", "barn_trim", block(-0.8, 0.8, 4.4, 5.4, d / 2, d / 2 + 0.05))
    m.add("door", "door_brown", block(-0.6, 0.6, 4.55, 5.25, d / 2, d / 2 + 0.08))
    return m


def silo():
    m = Model("silo", "a farm silo: a metal tower with a domed top")
    m.add("tower", "silo_metal", cylinder((0, 0, 0), 1.6, 8.0, sides=14))
    m.add("tower", "roof_red", ellipsoid((0, 8.0, 0), (1.65, 1.2, 1.65), sides=14, rings=6))
    for y in (2.0, 4.0, 6.0):
        m.add("tower", "chassis", cylinder((0, y, 0), 1.64, 0.12, sides=14))
    return m


def house_a():
    m = Model("house_a", "a small city house: cream walls, red gable roof")
    gable_house(m, (6.0, 3.2, 6.0), "wall_cream", "roof_red", 2.0)
    m.add("door", "door_brown", block(-0.5, 0.5, 0, 2.1, 3.0, 3.06))
    windows(m, 3.0, (-1.9, 1.9), (1.7,))
    side_windows(m, 3.0, (-1.5, 1.5), (1.7,))
    side_windows(m, -3.0, (-1.5, 1.5), (1.7,), sign=-1)
    windows(m, -3.0, (-1.5, 1.5), (1.7,), sign=-1)
    m.add("roof", "wall_brick", block(1.2, 1.8, 3.8, 5.6, -1.5, -0.9))  # chimney
    return m


def house_b():
    m = Model("house_b", "a two-storey city house: blue walls, flat roof")
    w, h, d = 7.0, 6.4, 8.0
    m.add("walls", "wall_blue", block(-w / 2, w / 2, 0, h, -d / 2, d / 2))
    m.add("roof", "roof_grey", block(-w / 2 - 0.1, w / 2 + 0.1, h, h + 0.3, -d / 2 - 0.1,
                                     d / 2 + 0.1))
    m.add("door", "door_brown", block(-0.6, 0.6, 0, 2.2, d / 2, d / 2 + 0.06))
    m.add("door", "roof_grey", block(-1.0, 1.0, 2.4, 2.55, d / 2, d / 2 + 1.0))  # canopy
    windows(m, d / 2, (-2.4, 2.4), (1.6,))
    windows(m, d / 2, (-2.4, 0.0, 2.4), (4.6,))
    windows(m, -d / 2, (-2.4, 0.0, 2.4), (1.6, 4.6), sign=-1)
    side_windows(m, w / 2, (-2.5, 0.0, 2.5), (1.6, 4.6))
    side_windows(m, -w / 2, (-2.5, 0.0, 2.5), (1.6, 4.6), sign=-1)
    return m


def house_c():
    m = Model("house_c", "a tall brick city house with rows of windows")
    w, h, d = 6.0, 10.0, 6.0
    m.add("walls", "wall_brick", block(-w / 2, w / 2, 0, h, -d / 2, d / 2))
    m.add("roof", "concrete", block(-w / 2 - 0.15, w / 2 + 0.15, h, h + 0.35, -d / 2 - 0.15,
                                    d / 2 + 0.15))
    m.add("door", "door_brown", block(-0.55, 0.55, 0, 2.3, d / 2, d / 2 + 0.06))
    windows(m, d / 2, (-1.8, 1.8), (1.5,))
    windows(m, d / 2, (-1.8, 0.0, 1.8), (4.2, 6.6, 9.0), size=(0.8, 1.2))
    windows(m, -d / 2, (-1.8, 0.0, 1.8), (1.5, 4.2, 6.6, 9.0), size=(0.8, 1.2), sign=-1)
    side_windows(m, w / 2, (-1.5, 1.5), (1.5, 4.2, 6.6, 9.0), size=(0.8, 1.2))
    side_windows(m, -w / 2, (-1.5, 1.5), (1.5, 4.2, 6.6, 9.0), size=(0.8, 1.2), sign=-1)
    return m


def friend_house():
    m = Model("friend_house", "the friend's cottage: yellow walls, blue roof, a porch")
    gable_house(m, (7.0, 3.0, 6.0), "wall_yellow", "roof_blue", 2.2)
    m.add("door", "door_brown", block(-0.5, 0.5, 0, 2.1, 3.0, 3.06))
    # porch: a deck, two posts and a little roof over the door
    m.add("porch", "wood", block(-1.6, 1.6, 0, 0.25, 3.0, 4.6))
    for x in (-1.45, 1.45):
        m.add("porch", "barn_trim", block(x - 0.08, x + 0.08, 0.25, 2.6, 4.35, 4.51))
    m.add("porch", "roof_blue", beam((0, 2.95, 3.0), (0, 2.55, 4.8), (3.6, 0.1), side=(1, 0, 0)))
    windows(m, 3.0, (-2.4, 2.4), (1.6,))
    for x in (-2.4, 2.4):  # flower boxes under the front windows
        m.add("porch", "wood", block(x - 0.55, x + 0.55, 0.9, 1.1, 3.0, 3.25))
        for k in (-0.3, 0.0, 0.3):
            m.add("porch", "flower", box((x + k, 1.17, 3.12), (0.16, 0.14, 0.16)))
    side_windows(m, 3.5, (0.0,), (1.6,))
    side_windows(m, -3.5, (0.0,), (1.6,), sign=-1)
    m.add("roof", "wall_brick", block(-2.2, -1.6, 3.6, 5.8, -1.2, -0.6))  # chimney
    return m


def hospital():
    m = Model("hospital", "the animal hospital: white block, green cross, glass entrance")
    w, h, d = 12.0, 7.0, 8.0
    m.add("walls", "wall_white", block(-w / 2, w / 2, 0, h, -d / 2, d / 2))
    m.add("roof", "concrete", block(-w / 2 - 0.1, w / 2 + 0.1, h, h + 0.3, -d / 2 - 0.1,
                                    d / 2 + 0.1))
    m.add("door", "glass", block(-1.2, 1.2, 0, 2.6, d / 2, d / 2 + 0.06))
    m.add("door", "concrete", block(-2.0, 2.0, 2.9, 3.1, d / 2, d / 2 + 2.0))  # canopy
    for x in (-1.85, 1.85):
        m.add("door", "concrete", block(x - 0.1, x + 0.1, 0, 2.9, d / 2 + 1.8, d / 2 + 2.0))
    # the green cross above the entrance, on a white board
    m.add("sign", "wall_white", block(-1.1, 1.1, 3.6, 5.8, d / 2, d / 2 + 0.1))
    m.add("sign", "cross_green", block(-0.25, 0.25, 3.9, 5.5, d / 2 + 0.1, d / 2 + 0.16))
    m.add("sign", "cross_green", block(-0.8, 0.8, 4.45, 4.95, d / 2 + 0.1, d / 2 + 0.16))
    windows(m, d / 2, (-4.5, -3.0, 3.0, 4.5), (1.6, 4.7), size=(1.0, 1.2))
    windows(m, -d / 2, (-4.5, -1.5, 1.5, 4.5), (1.6, 4.7), size=(1.0, 1.2), sign=-1)
    side_windows(m, w / 2, (-2.0, 2.0), (1.6, 4.7), size=(1.0, 1.2))
    side_windows(m, -w / 2, (-2.0, 2.0), (1.6, 4.7), size=(1.0, 1.2), sign=-1)
    return m


def letter_boxes(text, center, height, depth, stroke=0.14):
    """Block letters for a sign facing +Z, centred on `center`: Z and O are all the zoo needs.

    Seen from in front of the sign (from +Z), the game's right is -X, so the text runs that way."""
    faces = []
    w = height * 0.7
    width = len(text) * w + (len(text) - 1) * stroke * 1.5
    x, y, z = -width / 2, center[1], center[2]
    for ch in text:
        if ch == "Z":
            faces += block(x, x + w, y + height - stroke, y + height, z, z + depth)
            faces += block(x, x + w, y, y + stroke, z, z + depth)
            faces += beam((x + stroke * 0.5, y + stroke, z + depth / 2),
                          (x + w - stroke * 0.5, y + height - stroke, z + depth / 2),
                          (stroke * 1.2, depth), side=(0, 0, 1))
        elif ch == "O":
            faces += block(x, x + w, y + height - stroke, y + height, z, z + depth)
            faces += block(x, x + w, y, y + stroke, z, z + depth)
            faces += block(x, x + stroke, y, y + height, z, z + depth)
            faces += block(x + w - stroke, x + w, y, y + height, z, z + depth)
        x += w + stroke * 1.5
    return [[(center[0] + p[0], p[1], p[2]) for p in f] for f in mirror_x(faces)]


def zoo_gate():
    m = Model("zoo_gate", "the zoo's entrance: stone pillars, a sign reading ZOO, iron gates")
    for x in (-4.0, 4.0):
        m.add("pillars", "stone", block(x - 0.5, x + 0.5, 0, 4.2, -0.5, 0.5))
        m.add("pillars", "concrete", block(x - 0.6, x + 0.6, 4.2, 4.45, -0.6, 0.6))
    m.add("sign", "sign_green", block(-3.5, 3.5, 4.6, 5.9, -0.2, 0.2))
    m.add("sign", "concrete", block(-3.6, 3.6, 4.45, 4.6, -0.25, 0.25))
    m.add("sign", "sign_yellow", letter_boxes("ZOO", (0, 4.8, 0.2), 0.9, 0.06))
    # two gates hinged on the pillars, standing open a little inward
    for group, hinge_x, sign in (("gate_l", 3.5, -1), ("gate_r", -3.5, 1)):
        faces = []
        faces += block(min(hinge_x, hinge_x + sign * 3.4), max(hinge_x, hinge_x + sign * 3.4),
                       0.2, 0.3, -0.05, 0.05)
        faces += block(min(hinge_x, hinge_x + sign * 3.4), max(hinge_x, hinge_x + sign * 3.4),
                       2.6, 2.7, -0.05, 0.05)
        for k in range(9):
            bx = hinge_x + sign * (0.1 + k * 0.4)
            faces += block(bx - 0.04, bx + 0.04, 0.05, 2.85, -0.04, 0.04)
        m.add(group, "iron", faces)
        m.moving(group, (hinge_x, 0.0, 0.0))
    return m


def bars(x0, z0, x1, z1, height, spacing=0.3, thick=0.06):
    faces = []
    length = math.hypot(x1 - x0, z1 - z0)
    count = max(1, int(round(length / spacing)))
    for k in range(count + 1):
        t = k / count
        x, z = x0 + (x1 - x0) * t, z0 + (z1 - z0) * t
        faces += block(x - thick / 2, x + thick / 2, 0.15, height, z - thick / 2, z + thick / 2)
    return faces


def cage():
    m = Model("cage", "the lion's cage: iron bars on a concrete floor, a door at the front")
    w, d, h = 5.0, 5.0, 3.0
    m.add("floor", "concrete", block(-w / 2, w / 2, 0, 0.15, -d / 2, d / 2))
    m.add("frame", "iron", block(-w / 2, w / 2, h, h + 0.12, -d / 2, d / 2))  # roof plate
    for x in (-w / 2, w / 2):
        for z in (-d / 2, d / 2):
            m.add("frame", "iron", block(x - 0.08, x + 0.08, 0.15, h, z - 0.08, z + 0.08))
    m.add("bars", "iron", bars(-w / 2, -d / 2, w / 2, -d / 2, h))
    m.add("bars", "iron", bars(-w / 2, -d / 2, -w / 2, d / 2, h))
    m.add("bars", "iron", bars(w / 2, -d / 2, w / 2, d / 2, h))
    # front: fixed bars on the +X half, the door on the -X half, hinged at the -X corner
    m.add("bars", "iron", bars(0.0, d / 2, w / 2, d / 2, h))
    door_w = w / 2 - 0.1
    hinge = (-w / 2 + 0.1, 0.0, d / 2)
    faces = block(hinge[0], hinge[0] + door_w, 0.2, 0.3, d / 2 - 0.05, d / 2 + 0.05)
    faces += block(hinge[0], hinge[0] + door_w, h - 0.15, h - 0.05, d / 2 - 0.05, d / 2 + 0.05)
    for k in range(8):
        bx = hinge[0] + 0.05 + k * (door_w - 0.1) / 7
        faces += block(bx - 0.035, bx + 0.035, 0.2, h - 0.05, d / 2 - 0.035, d / 2 + 0.035)
    m.add("door", "iron", faces)
    m.add("door", "sign_yellow", block(hinge[0] + door_w - 0.25, hinge[0] + door_w - 0.1,
                                       1.3, 1.5, d / 2 + 0.035, d / 2 + 0.1))  # latch
    m.moving("door", hinge)
    return m


def market_stall(variant, awning, goods):
    m = Model(f"market_stall_{variant}", f"a market stall with a {awning.split('_')[1]} "
              "striped awning")
    m.add("table", "wood", block(-1.5, 1.5, 0.8, 0.9, -0.8, 0.8))
    m.add("table", "wood", block(-1.45, 1.45, 0.0, 0.8, 0.6, 0.7))  # the counter's front
    for x in (-1.4, 1.4):
        for z in (-0.7, 0.7):
            top = 2.5 if z < 0 else 2.2
            m.add("table", "wood", block(x - 0.05, x + 0.05, 0, top, z - 0.05, z + 0.05))
    # awning: stripes sloping down towards the customer (+Z)
    for k in range(8):
        x0 = -1.6 + k * 0.4
        m.add("awning", awning if k % 2 == 0 else "awning_white",
              beam((x0 + 0.2, 2.55, -0.9), (x0 + 0.2, 2.15, 1.05), (0.4, 0.05), side=(1, 0, 0)))
    # crates of goods on the table
    for i, x in enumerate((-1.0, 0.0, 1.0)):
        m.add("goods", "bed_wood", block(x - 0.4, x + 0.4, 0.9, 1.1, -0.45, 0.45))
        produce = goods[i % len(goods)]
        for gx in (-0.22, 0.0, 0.22):
            for gz in (-0.2, 0.05, 0.3):
                m.add("goods", produce, ellipsoid((x + gx, 1.17, gz), (0.1, 0.09, 0.1),
                                                  sides=5, rings=3))
    return m


# ---------------------------------------------------------------------------------------------
# Nature and props.


def tree_pine():
    m = Model("tree_pine", "a pine tree: three stacked cones on a trunk")
    m.add("trunk", "bark", cylinder((0, 0, 0), 0.22, 1.4, sides=6))
    for base, radius, height in ((1.0, 1.6, 2.4), (2.3, 1.25, 2.1), (3.5, 0.9, 1.9)):
        m.add("crown", "leaf_dark", cone((0, base, 0), radius, height, sides=8))
    return m


def tree_round():
    m = Model("tree_round", "a leafy tree: a round crown on a trunk")
    m.add("trunk", "bark", cylinder((0, 0, 0), 0.28, 2.6, sides=6, top_radius=0.2))
    m.add("crown", "leaf", ellipsoid((0, 3.6, 0), (1.7, 1.5, 1.7), sides=9, rings=6))
    m.add("crown", "leaf", ellipsoid((0.9, 3.1, 0.5), (0.9, 0.8, 0.9), sides=7, rings=5))
    m.add("crown", "leaf_dark", ellipsoid((-0.8, 3.0, -0.6), (0.9, 0.8, 0.9), sides=7,
                                          rings=5))
    return m


def tree_palm():
    m = Model("tree_palm", "a jungle palm: a bending trunk, drooping fronds, coconuts")
    points = [(0.0, 0.0, 0.0), (0.0, 0.6, 0.0), (0.2, 2.0, 0.0), (0.5, 3.2, 0.0),
              (0.9, 4.4, 0.0)]
    for i in range(4):
        m.add("trunk", "bark", tube(points[i], points[i + 1], 0.26 - 0.04 * i, 0.22 - 0.04 * i,
                                    sides=6))
    top = points[-1]
    for k in range(7):
        yaw = 360.0 * k / 7
        frond = beam(top, (top[0], top[1] + 0.5, top[2] + 1.4), (0.5, 0.06), (0.7, 0.05),
                     side=(1, 0, 0))
        frond += beam((top[0], top[1] + 0.5, top[2] + 1.4), (top[0], top[1] - 0.4,
                                                              top[2] + 2.6), (0.7, 0.05),
                      (0.15, 0.04), side=(1, 0, 0))
        m.add("fronds", "palm_leaf", rotate(frond, top, yaw=yaw))
    for k in range(3):
        a = 2 * math.pi * k / 3
        m.add("fronds", "coconut", ellipsoid((top[0] + 0.2 * math.cos(a), top[1] - 0.2,
                                              top[2] + 0.2 * math.sin(a)), (0.13, 0.14, 0.13),
                                             sides=5, rings=3))
    return m


def bush():
    m = Model("bush", "a low bush")
    for c, r, mat in (((0, 0.6, 0), 0.6, "leaf"), ((0.45, 0.42, 0.2), 0.42, "leaf_dark"),
                      ((-0.4, 0.4, -0.15), 0.4, "leaf")):
        m.add("bush", mat, ellipsoid(c, (r * 1.1, r, r * 1.1), sides=7, rings=4))
    return m


def rock(variant, seed, radius, stretch):
    m = Model(f"rock_{variant}", "a boulder")
    faces = icosphere((0, 0, 0), radius, 0.22, seed, stretch)
    lowest = min(p[1] for f in faces for p in f)
    m.add("rock", "rock", [[(p[0], p[1] - lowest, p[2]) for p in f] for f in faces])
    return m


def barrel():
    m = Model("barrel", "an orange barrel with white bands")
    m.add("barrel", "barrel_orange", cylinder((0, 0, 0), 0.34, 0.95, sides=12))
    for y in (0.25, 0.62):
        m.add("barrel", "barrel_white", cylinder((0, y, 0), 0.35, 0.1, sides=12))
    m.add("barrel", "chassis", cylinder((0, 0.95, 0), 0.3, 0.02, sides=12))
    return m


def traffic_cone():
    m = Model("traffic_cone", "a traffic cone")
    m.add("cone", "chassis", block(-0.25, 0.25, 0, 0.05, -0.25, 0.25))
    m.add("cone", "barrel_orange", tube((0, 0.05, 0), (0, 0.75, 0), 0.2, 0.03, sides=10))
    m.add("cone", "barrel_white", tube((0, 0.35, 0), (0, 0.47, 0), 0.125, 0.105, sides=10))
    return m


def hay_bale():
    m = Model("hay_bale", "a round hay bale lying on its side")
    m.add("bale", "hay", tube((-0.6, 0.6, 0), (0.6, 0.6, 0), 0.6, sides=12))
    return m


def fence():
    m = Model("fence", "a 3 m wooden fence section along X: three posts, two rails")
    for x in (-1.5, 0.0, 1.5):
        m.add("fence", "fence_wood", block(x - 0.06, x + 0.06, 0, 1.15, -0.06, 0.06))
    for y in (0.45, 0.9):
        m.add("fence", "fence_wood", block(-1.5, 1.5, y - 0.06, y + 0.06, 0.06, 0.1))
    return m


def ground(name, material, what):
    m = Model(name, what)
    m.add("ground", material, rect(-5, 5, -5, 5, 0.0))
    return m


# ---------------------------------------------------------------------------------------------
# Roads: 10 m x 10 m tiles, a 7 m carriageway, a kerb and a pavement up to the tile's edge.

TILE = 10.0
ROAD_HALF = 3.5
KERB = 0.3
KERB_H = 0.15
ROAD_Y = 0.02
LINE_Y = 0.03


def straight_side(m, x_sign, z0, z1):
    """Kerb and pavement along one side of a straight road, from z0 to z1."""
    x_kerb = x_sign * ROAD_HALF
    x_pave = x_sign * (ROAD_HALF + KERB)
    x_edge = x_sign * TILE / 2
    m.add("kerb", "kerb", block(min(x_kerb, x_pave), max(x_kerb, x_pave), 0, KERB_H, z0, z1))
    m.add("pavement", "pavement", block(min(x_pave, x_edge), max(x_pave, x_edge), 0,
                                        KERB_H - 0.01, z0, z1))


def corner_block(m, x_sign, z_sign):
    """The raised corner between two roads meeting at a junction."""
    x0, x1 = sorted((x_sign * ROAD_HALF, x_sign * TILE / 2))
    z0, z1 = sorted((z_sign * ROAD_HALF, z_sign * TILE / 2))
    m.add("pavement", "pavement", block(x0, x1, 0, KERB_H - 0.01, z0, z1))
    # kerb stones along the two edges that face the roads
    kx0, kx1 = sorted((x_sign * ROAD_HALF, x_sign * (ROAD_HALF + KERB)))
    kz0, kz1 = sorted((z_sign * ROAD_HALF, z_sign * (ROAD_HALF + KERB)))
    m.add("kerb", "kerb", block(kx0, kx1, 0, KERB_H, z0, z1))
    m.add("kerb", "kerb", block(x0, x1, 0, KERB_H, kz0, kz1))


def dashes_z(m, x, z0, z1, dash=2.0, gap=1.0):
    z = z0 + gap / 2
    while z + dash <= z1 + 1e-9:
        m.add("markings", "road_line", rect(x - 0.08, x + 0.08, z, z + dash, LINE_Y))
        z += dash + gap


def dashes_x(m, z, x0, x1, dash=2.0, gap=1.0):
    x = x0 + gap / 2
    while x + dash <= x1 + 1e-9:
        m.add("markings", "road_line", rect(x, x + dash, z - 0.08, z + 0.08, LINE_Y))
        x += dash + gap


def road_straight():
    m = Model("road_straight", "a straight road tile, 10 m along Z, kerbs and pavements")
    h = TILE / 2
    m.add("road", "asphalt", rect(-ROAD_HALF, ROAD_HALF, -h, h, ROAD_Y))
    dashes_z(m, 0.0, -h, h)
    for s in (-1, 1):
        straight_side(m, s, -h, h)
    return m


def arc_band(center, r0, r1, a0, a1, steps, y0, y1=None):
    """An annular band about `center` between radii r0 and r1, angles a0 to a1 (radians):
    flat (y1 None) or as a solid of height y1 - y0 made of one block a step."""
    cx, cz = center
    faces = []
    for i in range(steps):
        t0 = a0 + (a1 - a0) * i / steps
        t1 = a0 + (a1 - a0) * (i + 1) / steps
        ring = [(cx + r0 * math.cos(t0), cz + r0 * math.sin(t0)),
                (cx + r1 * math.cos(t0), cz + r1 * math.sin(t0)),
                (cx + r1 * math.cos(t1), cz + r1 * math.sin(t1)),
                (cx + r0 * math.cos(t1), cz + r0 * math.sin(t1))]
        if y1 is None:
            faces += flat(ring, y0)
        else:
            faces += hexa([(x, y0, z) for x, z in ring] + [(x, y1, z) for x, z in ring])
    return faces


def road_curve():
    m = Model("road_curve", "a quarter-turn road tile: in at -Z, out at +X, kerbs on both sides")
    h = TILE / 2
    center = (h, -h)  # the turn bends about the tile's (+X, -Z) corner
    a0, a1 = math.pi / 2, math.pi  # from the +X edge round to the -Z edge
    steps = 8
    r_in, r_out = h - ROAD_HALF, h + ROAD_HALF
    m.add("road", "asphalt", arc_band(center, r_in, r_out, a0, a1, steps, ROAD_Y))
    m.add("kerb", "kerb", arc_band(center, r_in - KERB, r_in, a0, a1, steps, 0, KERB_H))
    m.add("kerb", "kerb", arc_band(center, r_out, r_out + KERB, a0, a1, steps, 0, KERB_H))
    m.add("pavement", "pavement", arc_band(center, 0.0, r_in - KERB, a0, a1, steps,
                                           KERB_H - 0.01))
    # the outer pavement reaches out to the tile's far edges
    y = KERB_H - 0.01
    r = r_out + KERB
    for i in range(steps):
        t0 = a0 + (a1 - a0) * i / steps
        t1 = a0 + (a1 - a0) * (i + 1) / steps
        inner = [(center[0] + r * math.cos(t), center[1] + r * math.sin(t)) for t in (t0, t1)]
        outer = [tile_edge(center, t) for t in (t0, t1)]
        m.add("pavement", "pavement", flat([inner[0], outer[0], outer[1], inner[1]], y))
    # dashed centre line along the arc
    for i in range(steps):
        if i % 2 == 0:
            m.add("markings", "road_line", arc_band(center, h - 0.08, h + 0.08,
                                                    a0 + (a1 - a0) * (i + 0.15) / steps,
                                                    a0 + (a1 - a0) * (i + 0.85) / steps, 2,
                                                    LINE_Y))
    return m


def tile_edge(center, angle):
    """Where a ray from `center` at `angle` leaves the tile (the tile spans -5..5 on X and Z)."""
    dx, dz = math.cos(angle), math.sin(angle)
    best = float("inf")
    h = TILE / 2
    for edge, d, c in ((-h, dx, center[0]), (h, dx, center[0]), (-h, dz, center[1]),
                       (h, dz, center[1])):
        if abs(d) > 1e-9:
            t = (edge - c) / d
            if t > 1e-9:
                best = min(best, t)
    return (center[0] + dx * best, center[1] + dz * best)


def road_junction():
    m = Model("road_junction", "a crossroads tile: roads leave on all four sides")
    h = TILE / 2
    m.add("road", "asphalt", rect(-ROAD_HALF, ROAD_HALF, -h, h, ROAD_Y))
    m.add("road", "asphalt", rect(-h, -ROAD_HALF, -ROAD_HALF, ROAD_HALF, ROAD_Y))
    m.add("road", "asphalt", rect(ROAD_HALF, h, -ROAD_HALF, ROAD_HALF, ROAD_Y))
    for xs in (-1, 1):
        for zs in (-1, 1):
            corner_block(m, xs, zs)
    # stop lines across each incoming lane
    for s in (-1, 1):
        m.add("markings", "road_line", rect(0 if s > 0 else -ROAD_HALF, ROAD_HALF if s > 0 else 0,
                                            s * ROAD_HALF - 0.4 if s > 0 else -ROAD_HALF,
                                            ROAD_HALF if s > 0 else -ROAD_HALF + 0.4, LINE_Y))
        m.add("markings", "road_line", rect(ROAD_HALF - 0.4 if s > 0 else -ROAD_HALF,
                                            ROAD_HALF if s > 0 else -ROAD_HALF + 0.4,
                                            -ROAD_HALF if s > 0 else 0,
                                            0 if s > 0 else ROAD_HALF, LINE_Y))
    return m


def road_tee():
    m = Model("road_tee", "a T-junction tile: through along Z, a branch off to +X")
    h = TILE / 2
    m.add("road", "asphalt", rect(-ROAD_HALF, ROAD_HALF, -h, h, ROAD_Y))
    m.add("road", "asphalt", rect(ROAD_HALF, h, -ROAD_HALF, ROAD_HALF, ROAD_Y))
    straight_side(m, -1, -h, h)
    corner_block(m, 1, -1)
    corner_block(m, 1, 1)
    dashes_z(m, 0.0, -h, h)
    dashes_x(m, 0.0, ROAD_HALF + 0.5, h + 0.5)
    return m


# ---------------------------------------------------------------------------------------------
# Markers.


def outline(m, group, material, x0, x1, z0, z1, width, y):
    m.add(group, material, rect(x0, x1, z0, z0 + width, y))
    m.add(group, material, rect(x0, x1, z1 - width, z1, y))
    m.add(group, material, rect(x0, x0 + width, z0 + width, z1 - width, y))
    m.add(group, material, rect(x1 - width, x1, z0 + width, z1 - width, y))


def parking_marker():
    m = Model("parking_marker", "a parking bay painted on the ground, with a big P")
    outline(m, "lines", "marker_yellow", -1.7, 1.7, -3.6, 3.6, 0.18, LINE_Y + 0.01)
    y = LINE_Y + 0.015
    m.add("sign", "marker_blue", rect(-1.0, 1.0, -1.0, 1.0, y))
    y += 0.005
    # The letter P, upright for a driver coming in along +Z: its stem on the left (-X).
    m.add("sign", "marker_white", rect(-0.35, -0.15, -0.7, 0.7, y))
    m.add("sign", "marker_white", rect(-0.15, 0.35, 0.5, 0.7, y))
    m.add("sign", "marker_white", rect(-0.15, 0.35, -0.05, 0.15, y))
    m.add("sign", "marker_white", rect(0.15, 0.35, 0.15, 0.5, y))
    return m


def finish_line():
    m = Model("finish_line", "a chequered finish line across a 7 m road, along X")
    size = 0.5
    for i in range(14):
        for j in range(2):
            mat = "marker_white" if (i + j) % 2 == 0 else "check_black"
            x0 = -ROAD_HALF + i * size
            m.add("line", mat, rect(x0, x0 + size, -size + j * size, j * size, LINE_Y + 0.01))
    return m


def arrow():
    m = Model("arrow", "the guide arrow, pointing +Z; the scene lifts it to where it hovers")
    m.add("arrow", "arrow", block(-0.25, 0.25, 0.0, 0.3, -1.0, 0.3))
    head = [(-0.7, 0.0, 0.3), (0.7, 0.0, 0.3), (0.0, 0.0, 1.3)]
    top = [(p[0], 0.3, p[2]) for p in head]
    faces = [head, top] + [[head[i], head[(i + 1) % 3], top[(i + 1) % 3], top[i]] for i in
                           range(3)]
    m.add("arrow", "arrow", outward(faces, (0.0, 0.15, 0.6)))
    return m


# ---------------------------------------------------------------------------------------------

MODELS = [
    truck, lambda: traffic_car("car_blue"), lambda: traffic_car("car_yellow"), horse, lion,
    sheep, cow, buffalo, deer, dog, barn, silo, house_a, house_b, house_c, friend_house,
    hospital, zoo_gate, cage, lambda: market_stall("a", "awning_red", ["apple", "orange",
                                                                       "cabbage"]),
    lambda: market_stall("b", "awning_green", ["cabbage", "orange", "apple"]), tree_pine,
    tree_round, tree_palm, bush, lambda: rock("a", 11, 0.8, (1.2, 0.8, 1.0)),
    lambda: rock("b", 23, 1.1, (1.0, 0.7, 1.3)), barrel, traffic_cone, hay_bale, fence,
    lambda: ground("ground_grass", "grass", "a 10 m square of grass"),
    lambda: ground("ground_dirt", "dirt", "a 10 m square of bare earth"), road_straight,
    road_curve, road_junction, road_tee, parking_marker, finish_line, arrow
]


def json_number(x):
    value = float(number(x))
    return int(value) if value.is_integer() else value


def rigs_text(rigs):
    """rigs.json, one part a line: {"truck": {"wheel_fl": {"file": ..., "pivot": [x, y, z]}}}."""
    models = []
    for name in sorted(rigs):
        parts = [f'    {json.dumps(part)}: {json.dumps(rigs[name][part])}'
                 for part in sorted(rigs[name])]
        models.append(f'  {json.dumps(name)}: {{\n' + ",\n".join(parts) + "\n  }")
    return "{\n" + ",\n".join(models) + "\n}\n"


def basic_shapes():
    """The unit box and cylinder that scenes use where no model is made yet: centred on their
    origin and sized by the object's scale, with no material (the renderer's tint colours them).
    """
    box_points = [(x, y, z) for z in (-0.5, 0.5) for y, x in ((-0.5, -0.5), (-0.5, 0.5),
                                                              (0.5, 0.5), (0.5, -0.5))]
    box_faces = [(1, 4, 3, 2), (5, 6, 7, 8), (1, 5, 8, 4), (2, 3, 7, 6), (4, 8, 7, 3),
                 (1, 2, 6, 5)]
    sides = 12
    ring = [(0.5 * math.cos(2 * math.pi * i / sides), 0.5 * math.sin(2 * math.pi * i / sides))
            for i in range(sides)]
    cylinder_points = [(x, y, z) for y in (-0.5, 0.5) for x, z in ring]
    cylinder_faces = [(i + 1, i + 1 + sides, (i + 1) % sides + 1 + sides, (i + 1) % sides + 1)
                      for i in range(sides)]
    cylinder_faces.append(tuple(range(1, sides + 1)))
    cylinder_faces.append(tuple(range(2 * sides, sides, -1)))
    shapes = {
        "box": ("A unit box centred on its origin (1 x 1 x 1): scale it with the object's "
                "transform.", box_points, box_faces),
        "cylinder": ("A unit cylinder, upright, centred on its origin (diameter 1, height 1), "
                     "12 sides.", cylinder_points, cylinder_faces),
    }
    for name, (title, points, faces) in shapes.items():
        lines = [f"# {title}", "# Made by scripts/make-models.py."]
        lines += ["v " + " ".join(number(c) for c in p) for p in points]
        lines += ["f " + " ".join(str(i) for i in f) for f in faces]
        yield name, "\n".join(lines) + "\n"


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def part_object_name(group):
    """"wheel_fl" -> "WheelFL", "gate_l" -> "GateL", "door" -> "Door"."""
    head, _, side = group.partition("_")
    return head.capitalize() + side.upper()


def prefab_name(model_name):
    """"car_blue" -> "CarBlue"."""
    return "".join(word.capitalize() for word in model_name.split("_"))


def renderer(mesh):
    return {"kind": "MeshRenderer", "fields": {"mesh": mesh}}


def prefab_text(model_name, parts):
    """A prefab holding a model as objects: the body, and each moving part at its pivot.

    Wheels carry a wheel spinner turning them about their axle: running on a traffic car,
    off on the truck, whose driving turns them."""
    children = []
    for group, part in sorted(parts.items(), key=lambda kv: (kv[0] != "body", kv[0])):
        child = {"name": part_object_name(group)}
        if not part.get("still"):
            child["position"] = part["pivot"]
        components = [renderer(part["file"])]
        if group.startswith("wheel_"):
            spinner = {"kind": "WheelSpinner", "fields": {"speed": 540, "axis": [1, 0, 0]}}
            if model_name == "truck":
                spinner["enabled"] = False
            components.append(spinner)
        child["components"] = components
        children.append(child)
    text = json.dumps({"name": "Model", "children": children}, indent=2)
    # Short lists of numbers on one line, as the scene files write them.
    text = re.sub(r"\[\s+([-\d.,\s]+?)\s+\]",
                  lambda m: "[" + ", ".join(x.strip() for x in m.group(1).split(",")) + "]", text)
    return text + "\n"


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    root = argv[1] if len(argv) > 1 else os.path.join(here, "..")
    out = os.path.join(root, "assets", "models")
    materials_out = os.path.join(root, "assets", "materials")
    prefabs_out = os.path.join(root, "scenes", "prefabs", "Models")
    for folder in (out, materials_out, prefabs_out):
        os.makedirs(folder, exist_ok=True)
    rigs = {}
    for make in MODELS:
        model = make()
        groups = list(model.groups)
        write(os.path.join(out, model.name + ".obj"), obj_text(model, groups))
        write(os.path.join(out, model.name + ".mtl"),
              mtl_text(f"{model.name}: colours", [(n, PALETTE[n]) for n in model.materials()]))
        if model.pivots:
            still = [g for g in groups if g not in model.pivots and g not in model.still_parts]
            parts = {"body": {"file": f"models/{model.name}_body.obj", "pivot": [0, 0, 0],
                              "still": True}}
            write(os.path.join(out, model.name + "_body.obj"),
                  obj_text(model, still, title=" (without its moving parts)"))
            for group in model.still_parts:
                write(os.path.join(out, f"{model.name}_{group}.obj"),
                      obj_text(model, [group], title=f" {group}"))
                parts[group] = {"file": f"models/{model.name}_{group}.obj", "pivot": [0, 0, 0],
                                "still": True}
            for group, pivot in model.pivots.items():
                write(os.path.join(out, f"{model.name}_{group}.obj"),
                      obj_text(model, [group], offset=pivot, title=f" {group}"))
                parts[group] = {"file": f"models/{model.name}_{group}.obj",
                                "pivot": [json_number(c) for c in pivot]}
            rigs[model.name] = parts
            write(os.path.join(prefabs_out, prefab_name(model.name) + ".json"),
                  prefab_text(model.name, parts))
    for i, (coat, colours) in enumerate(HORSE_COATS, start=1):
        # A renderer that colours a whole mesh by one material takes the first: the coat.
        names = sorted(horse().materials(), key=lambda n: n != "horse_coat")
        horse_colours = [(n, colours.get(n, PALETTE[n])) for n in names]
        write(os.path.join(materials_out, f"horse_coat{i}.mtl"),
              mtl_text(f"horse coat {i}: {coat}", horse_colours))
    write(os.path.join(out, "rigs.json"), rigs_text(rigs))
    os.makedirs(os.path.join(out, "shapes"), exist_ok=True)
    for name, text in basic_shapes():
        write(os.path.join(out, "shapes", name + ".obj"), text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
