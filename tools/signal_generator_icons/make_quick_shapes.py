#!/usr/bin/env python3
"""Draws the four quick-shape pictures of the signal-generator editor (sine, triangle, rectangle,
saw; one cycle each, 32 x 22 pixels) as zlib-compressed "MASK" streams and writes them into one
file: four little-endian uint32 sizes, then the four compressed streams in that order.

A stroke of 1.6 pixels is drawn along the curve with an anti-aliased edge (coverage from the
distance to the nearest segment).

usage: make_quick_shapes.py OUTPUT
"""
import math
import struct
import sys
import zlib

WIDTH, HEIGHT = 32, 22
MARGIN_X, MARGIN_Y = 2.5, 3.5
STROKE = 1.6


def sine(t):
    return math.sin(2 * math.pi * t)


def triangle(t):
    return 1 - 4 * abs(t - 0.25) if t < 0.75 else 4 * (t - 1)


def curve_points(shape):
    """The polyline of one cycle in pixel coordinates (y down, +1 at the top)."""
    span_x = WIDTH - 2 * MARGIN_X
    half_y = (HEIGHT - 2 * MARGIN_Y) / 2
    mid = HEIGHT / 2
    to_pixel = lambda t, v: (MARGIN_X + t * span_x, mid - v * half_y)  # noqa: E731
    if shape == "rectangle":
        pts = [(0, 0), (0, 1), (0.5, 1), (0.5, -1), (1, -1), (1, 0)]
    elif shape == "saw":
        pts = [(0, 0), (0.5, 1), (0.5, -1), (1, 0)]
    else:
        f = sine if shape == "sine" else triangle
        pts = [(i / 64, f(i / 64)) for i in range(65)]
    return [to_pixel(t, v) for t, v in pts]


def distance_to_segment(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def draw(shape):
    pts = curve_points(shape)
    segments = list(zip(pts, pts[1:]))
    data = bytearray()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            d = min(distance_to_segment(x + 0.5, y + 0.5, a, b) for a, b in segments)
            coverage = max(0.0, min(1.0, STROKE / 2 + 0.5 - d))
            data.append(int(round(coverage * 255)))
    return data


def mask_stream(pixels):
    return b"MASK" + struct.pack("<iiii", WIDTH, HEIGHT, 0, 0) + bytes(pixels)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    blobs = [zlib.compress(mask_stream(draw(shape)), 9) for shape in ("sine", "triangle", "rectangle", "saw")]
    with open(sys.argv[1], "wb") as out:
        out.write(struct.pack("<4I", *(len(b) for b in blobs)))
        for blob in blobs:
            out.write(blob)


if __name__ == "__main__":
    main()
