#!/usr/bin/env python3
"""Draws the nine built-in path pictures (32 x 32 pixels, shown at density 2) and writes each as
a YIMG image of kind 0: a 36-byte header, then the zlib-packed B, G, R, A pixels from the top row.

usage: make_path_icons.py OUTPUT_FOLDER
"""
import os
import struct
import sys
import zlib

SIZE = 32
SAMPLES = 4  # per side and pixel


def rounded_rect(x0, y0, x1, y1, r=0.0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def polygon(*points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def stroke(ax, ay, bx, by, width):
    def inside(x, y):
        dx, dy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (width / 2) ** 2
    return inside


def draw(layers):
    """Composites the layers (shape, 0xRRGGBB, alpha) over a transparent picture."""
    pixels = bytearray()
    for py in range(SIZE):
        for px in range(SIZE):
            r = g = b = a = 0.0
            for shape, colour, alpha in layers:
                hits = sum(shape(px + (i + 0.5) / SAMPLES, py + (j + 0.5) / SAMPLES)
                           for i in range(SAMPLES) for j in range(SAMPLES))
                cover = alpha * hits / (SAMPLES * SAMPLES)
                if cover <= 0:
                    continue
                cr, cg, cb = (colour >> 16) & 255, (colour >> 8) & 255, colour & 255
                out = cover + a * (1 - cover)
                r = (cr * cover + r * a * (1 - cover)) / out
                g = (cg * cover + g * a * (1 - cover)) / out
                b = (cb * cover + b * a * (1 - cover)) / out
                a = out
            pixels += bytes((round(b), round(g), round(r), round(a * 255)))
    return bytes(pixels)


FOLDER = [
    (rounded_rect(2, 5, 14, 12, 1.5), 0xC98F2A, 1.0),
    (rounded_rect(2, 8, 30, 27, 1.5), 0xC98F2A, 1.0),
    (rounded_rect(2.5, 11, 29.5, 26.5, 1.5), 0xF2C250, 1.0),
]

PAGE = [
    (polygon((6, 2), (21, 2), (27, 8), (27, 30), (6, 30)), 0x8A8F99, 1.0),
    (polygon((7, 3), (20.5, 3), (26, 8.5), (26, 29), (7, 29)), 0xFFFFFF, 1.0),
    (polygon((20, 2.5), (20, 9), (26.5, 9)), 0xC9CDD4, 1.0),
]

PICTURES = {
    "folder": FOLDER,
    "home": FOLDER + [
        (polygon((9, 19.5), (16, 13), (23, 19.5)), 0xFFFFFF, 1.0),
        (rounded_rect(11, 19, 21, 25), 0xFFFFFF, 1.0),
        (rounded_rect(14.5, 21, 17.5, 25), 0xC98F2A, 1.0),
    ],
    "documents": FOLDER + [
        (rounded_rect(11, 13, 21, 25.5, 0.5), 0xFFFFFF, 1.0),
        (stroke(13, 16.5, 19, 16.5, 1), 0x8A8F99, 1.0),
        (stroke(13, 19.5, 19, 19.5, 1), 0x8A8F99, 1.0),
        (stroke(13, 22.5, 17, 22.5, 1), 0x8A8F99, 1.0),
    ],
    "downloads": FOLDER + [
        (stroke(16, 13.5, 16, 21, 3), 0x2F6FD6, 1.0),
        (polygon((10.5, 19), (21.5, 19), (16, 25)), 0x2F6FD6, 1.0),
    ],
    "desktop": FOLDER + [
        (rounded_rect(9, 13, 23, 22, 1), 0x3B4252, 1.0),
        (rounded_rect(10.5, 14.5, 21.5, 20.5), 0x6FA8F0, 1.0),
        (rounded_rect(14.5, 22, 17.5, 24), 0x3B4252, 1.0),
        (rounded_rect(12, 24, 20, 25.5, 0.5), 0x3B4252, 1.0),
    ],
    "audio": PAGE + [
        (circle(13, 23, 3), 0x7A3FC4, 1.0),
        (stroke(15.2, 23, 15.2, 11.5, 1.6), 0x7A3FC4, 1.0),
        (polygon((14.5, 11), (21, 13.5), (21, 16.5), (14.5, 14)), 0x7A3FC4, 1.0),
    ],
    "image": PAGE + [
        (rounded_rect(9, 12, 24, 26), 0x9CC8F5, 1.0),
        (circle(19.5, 15.5, 2), 0xF5C542, 1.0),
        (polygon((9, 26), (14.5, 17.5), (19, 23), (21, 20.5), (24, 26)), 0x3F9C4A, 1.0),
    ],
    "text": PAGE + [
        (stroke(10, y + 0.5, 23 if y % 8 else 19, y + 0.5, 1.2), 0x5C6370, 1.0) for y in range(12, 27, 3)
    ],
    "file": PAGE,
}


def yimg(pixels):
    header = b"YIMG" + struct.pack("<iiiiii", SIZE, SIZE, 0, 0, 0, 0) + bytes(8)
    return header + zlib.compress(pixels, 9)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, layers in PICTURES.items():
        with open(os.path.join(folder, name + ".yimg"), "wb") as out:
            out.write(yimg(draw(layers)))


if __name__ == "__main__":
    main()
