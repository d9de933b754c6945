#!/usr/bin/env python3
"""Draws OBJ models to a PNG, to look at them without the game: flat-shaded faces in their
MTL "Kd" colours, seen from several sides.

    scripts/preview-model.py OUT.png MODEL.obj [MODEL.obj ...] [--views side,front,quarter,top]
                             [--size PIXELS]

Each model is one row of the picture, one view a column, all views of a row at one scale.
Views: "side" (from the model's right, +X: it faces right), "front" (from +Z), "rear"
(from -Z), "quarter" (from front-right and above), "top" (from above, +Z up the picture and
+X to the right). Pictures are as the game shows the world: +X to the right of +Z.
Faces seen from behind are drawn magenta: a face wound the wrong way, or a hole.

Python 3 standard library only; a few seconds a model.
"""

import math
import os
import struct
import sys
import zlib

VIEWS = {
    # name: (azimuth from +Z towards +X, elevation), degrees
    "side": (90.0, 0.0),
    "front": (0.0, 0.0),
    "rear": (180.0, 0.0),
    "quarter": (50.0, 25.0),
    "top": (0.0, 90.0),
}
BACKGROUND = (205, 214, 224)
GROUND_LINE = (120, 130, 120)
BACK_FACE = (255, 0, 255)
# Light from over the viewer's left shoulder, so that every view is lit alike.
LIGHT = (-0.35, 0.7, 0.6)  # (right, up, toward the viewer)


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a):
    length = math.sqrt(dot(a, a))
    return (a[0] / length, a[1] / length, a[2] / length) if length > 1e-12 else (0.0, 0.0, 0.0)


def read_mtl(path):
    colours = {}
    name = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == "newmtl":
                name = words[1]
            elif words[0] == "Kd" and name is not None:
                colours[name] = tuple(float(w) for w in words[1:4])
    return colours


def read_obj(path):
    """Triangles as (a, b, c, colour) with colour 0..1 per channel."""
    positions, triangles = [], []
    colours = {}
    colour = (0.8, 0.8, 0.8)
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, start=1):
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "v":
                positions.append(tuple(float(w) for w in words[1:4]))
            elif words[0] == "mtllib":
                library = os.path.join(os.path.dirname(path), " ".join(words[1:]))
                if os.path.exists(library):
                    colours.update(read_mtl(library))
                else:
                    print(f"{path}:{number}: no material file {library}", file=sys.stderr)
            elif words[0] == "usemtl":
                if words[1] not in colours:
                    print(f"{path}:{number}: material {words[1]} is not defined",
                          file=sys.stderr)
                colour = colours.get(words[1], (0.8, 0.8, 0.8))
            elif words[0] == "f":
                corners = []
                for w in words[1:]:
                    i = int(w.split("/")[0])
                    corners.append(positions[i - 1 if i > 0 else len(positions) + i])
                for k in range(1, len(corners) - 1):
                    triangles.append((corners[0], corners[k], corners[k + 1], colour))
    return triangles


def camera(view):
    azimuth, elevation = (math.radians(a) for a in VIEWS[view])
    toward = (math.cos(elevation) * math.sin(azimuth), math.sin(elevation),
              math.cos(elevation) * math.cos(azimuth))
    forward = (-toward[0], -toward[1], -toward[2])
    # Looking straight down, +Z is up the picture; otherwise +Y is.
    hint = (0.0, 0.0, 1.0) if elevation > math.radians(89) else (0.0, 1.0, 0.0)
    # The game's frame: looking along +Z with +Y up, +X is to the right.
    right = norm(cross(hint, forward))
    up = cross(forward, right)
    return forward, right, up


class Canvas:

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = bytearray(bytes(BACKGROUND) * (width * height))
        self.depth = [float("inf")] * (width * height)

    def set(self, x, y, colour):
        i = (y * self.width + x) * 3
        self.pixels[i:i + 3] = bytes(colour)

    def triangle(self, a, b, c, colour, clip):
        """Fills a screen triangle (x, y, depth) with a z-test, inside the clip rectangle."""
        x0, y0, x1, y1 = clip
        min_x = max(x0, int(math.floor(min(a[0], b[0], c[0]))))
        max_x = min(x1 - 1, int(math.ceil(max(a[0], b[0], c[0]))))
        min_y = max(y0, int(math.floor(min(a[1], b[1], c[1]))))
        max_y = min(y1 - 1, int(math.ceil(max(a[1], b[1], c[1]))))
        area = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
        if abs(area) < 1e-9:
            return
        rgb = bytes(colour)
        width, depth, pixels = self.width, self.depth, self.pixels
        for y in range(min_y, max_y + 1):
            py = y + 0.5
            for x in range(min_x, max_x + 1):
                px = x + 0.5
                w0 = ((b[0] - px) * (c[1] - py) - (b[1] - py) * (c[0] - px)) / area
                w1 = ((c[0] - px) * (a[1] - py) - (c[1] - py) * (a[0] - px)) / area
                w2 = 1.0 - w0 - w1
                # A little slack, so that two faces sharing an edge leave no crack between.
                if w0 < -1e-6 or w1 < -1e-6 or w2 < -1e-6:
                    continue
                z = w0 * a[2] + w1 * b[2] + w2 * c[2]
                i = y * width + x
                if z < depth[i]:
                    depth[i] = z
                    pixels[i * 3:i * 3 + 3] = rgb

    def png(self):
        rows = b"".join(b"\x00" + bytes(self.pixels[y * self.width * 3:(y + 1) * self.width * 3])
                        for y in range(self.height))

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def draw(canvas, triangles, views, row, size):
    points = [p for t in triangles for p in t[:3]]
    low = [min(p[i] for p in points) for i in range(3)]
    high = [max(p[i] for p in points) for i in range(3)]
    centre = tuple((low[i] + high[i]) / 2 for i in range(3))
    radius = max(math.sqrt(dot(sub(p, centre), sub(p, centre))) for p in points)
    scale = size * 0.46 / radius
    for column, view in enumerate(views):
        forward, right, up = camera(view)
        light = norm(tuple(LIGHT[0] * r + LIGHT[1] * u - LIGHT[2] * f
                           for r, u, f in zip(right, up, forward)))
        clip = (column * size, row * size, (column + 1) * size, (row + 1) * size)
        mid_x, mid_y = clip[0] + size / 2, clip[1] + size / 2

        def project(p):
            d = sub(p, centre)
            return (mid_x + dot(d, right) * scale, mid_y - dot(d, up) * scale, dot(d, forward))

        if VIEWS[view][1] < 89:  # the ground, as a line under the model
            ground_y = int(mid_y - dot(sub((centre[0], 0.0, centre[2]), centre), up) * scale)
            if clip[1] <= ground_y < clip[3]:
                for x in range(clip[0], clip[2]):
                    canvas.set(x, ground_y, GROUND_LINE)
        for a, b, c, colour in triangles:
            normal = norm(cross(sub(b, a), sub(c, a)))
            if dot(normal, forward) > 0:
                shaded = BACK_FACE
            else:
                light_amount = 0.4 + 0.6 * max(0.0, dot(normal, light))
                shaded = tuple(min(255, int(255 * ch * light_amount)) for ch in colour)
            canvas.triangle(project(a), project(b), project(c), shaded, clip)


def main(argv):
    args = argv[1:]
    views = ["side", "front", "quarter", "top"]
    size = 240
    files = []
    while args:
        arg = args.pop(0)
        if arg == "--views":
            views = args.pop(0).split(",")
            unknown = [v for v in views if v not in VIEWS]
            if unknown:
                print(f"unknown view {unknown[0]} (views: {', '.join(VIEWS)})", file=sys.stderr)
                return 2
        elif arg == "--size":
            size = int(args.pop(0))
        else:
            files.append(arg)
    if len(files) < 2:
        print(__doc__.strip().splitlines()[3].strip(), file=sys.stderr)
        return 2
    out, models = files[0], files[1:]
    canvas = Canvas(size * len(views), size * len(models))
    for row, path in enumerate(models):
        triangles = read_obj(path)
        if not triangles:
            print(f"{path}: no faces", file=sys.stderr)
            return 1
        draw(canvas, triangles, views, row, size)
    with open(out, "wb") as f:
        f.write(canvas.png())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
