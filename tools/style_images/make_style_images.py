#!/usr/bin/env python3
"""Draws the styles' built-in pictures and writes them as one resource library: the 138 standard
icons twice as zlib-compressed "MASK" streams ("large0".."large137" at 26 x 26 pixels,
"small0".."small137" at 13 x 13) and the 16 standard cursors as zlib-compressed 32-bit TGA files
("cursor0".."cursor15", 64 x 64, drawn at twice their shown size, black with a white rim). The
style inflates each entry itself, so the index lists them as plain bytes. Equal pictures share
their bytes (cursors 14 and 15 are the plain arrow of cursor 0).

Icons are drawn once on a 26-unit grid and rendered at both sizes; strokes keep at least 1.5
pixels at 13 pixels so that the small set stays readable.

usage: make_style_images.py OUTPUT
"""
import math
import os
import sys
import zlib

sys.dont_write_bytecode = True  # the build leaves nothing in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "style_pack"))
from drawing import Image, _segment_distance  # noqa: E402
from library_writer import Element, library, pack_resources, resources_element, write_file, ybx  # noqa: E402

ICON_NAMES = (
    "left right up down leftthin rightthin upthin downthin righttriangle lefttriangle uptriangle "
    "downtriangle add delete duplicate report list eye rotate-left rotate-right reorder sort sortdown "
    "minus mul div close maximize unmaximize minimize help collapse collapseh fullscreen showpopup "
    "load save saveas download upload export import directory directoryup drive ok cancel enable "
    "pencil selector eraser hand aim arrow undo redo snaphorizontal snapvertical grid fadeout fadein "
    "lock unlock clipboardcopy clipboardpaste play mute pause record start stop repeat rewindleft "
    "rewindright nextsong prevsong input sidechain output invertphase panic sound zoomin zoomout "
    "zoomdefault parallel serial swap feedback bullet1 bullet2 bullet3 checkboxoff checkboxon "
    "checkboxgrayed www mail message phone video audio midi facebook twitter youtube thumbup "
    "thumbdown starfull starempty heartfull heartempty presets randomize process settings menu reset "
    "meters metervu analyse normalize search dragndrop keyboard tap eq graph clock layout morphing "
    "network link bypass user signal pin bell stepsequencer").split()
LARGE, SMALL = 26, 13
INK = (255, 255, 255, 255)


# ---- icons ------------------------------------------------------------------------------------

class Pictogram:
    """An icon on the 26-unit design grid, rendered at `size` pixels. Every shape takes cut=True
    to cut itself out of what is drawn so far."""

    def __init__(self, size):
        self.image = Image(size, size)
        self.k = size / 26.0
        self.min_stroke = 1.5 if size < 20 else 0.0

    def _c(self, cut):
        return None if cut else INK

    def _w(self, width):
        return max(width * self.k, self.min_stroke)

    def _p(self, points):
        return [(x * self.k, y * self.k) for x, y in points]

    def line(self, xa, ya, xb, yb, w=2.4, cut=False):
        k = self.k
        self.image.line(xa * k, ya * k, xb * k, yb * k, self._w(w), self._c(cut))

    def lines(self, points, w=2.4, cut=False):
        for (xa, ya), (xb, yb) in zip(points, points[1:]):
            self.line(xa, ya, xb, yb, w, cut)

    def disc(self, cx, cy, r, cut=False):
        self.image.circle(cx * self.k, cy * self.k, max(r * self.k, 0.8 * self.min_stroke), self._c(cut))

    def ring(self, cx, cy, r, w=2.2, start=None, end=None, cut=False):
        """A circle's stroke; angles in degrees, clockwise from the top."""
        half = self._w(w) / 2
        radians = (lambda a: None if a is None else math.radians(a % 360))
        self.image.ring(cx * self.k, cy * self.k, r * self.k + half, max(0.0, r * self.k - half), self._c(cut),
                        radians(start), radians(end))

    def rect(self, x0, y0, x1, y1, r=0.0, cut=False):
        k = self.k
        self.image.round_rect(x0 * k, y0 * k, x1 * k, y1 * k, r * k, self._c(cut))

    def frame(self, x0, y0, x1, y1, w=2.2, r=0.0, cut=False):
        """A rectangle's stroke, centred on its outline."""
        k, half = self.k, self._w(w) / 2
        x0, y0, x1, y1, r = x0 * k, y0 * k, x1 * k, y1 * k, r * k

        def distance(px, py):  # signed distance to the rounded outline, negative inside
            qx = abs(px - (x0 + x1) / 2) - ((x1 - x0) / 2 - r)
            qy = abs(py - (y0 + y1) / 2) - ((y1 - y0) / 2 - r)
            return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
        self.image.shape(lambda px, py: abs(distance(px, py)) <= half, self._c(cut),
                         (x0 - half, y0 - half, x1 + half + 1, y1 + half + 1))

    def poly(self, points, cut=False, grow=0.0):
        self.image.polygon(self._p(points), self._c(cut), grow * self.k)

    def outline(self, points, w=2.0, cut=False):
        self.lines(list(points) + [points[0]], w, cut)

    def ellipse(self, cx, cy, rx, ry, w=None, upper_only=False, cut=False):
        """Filled, or stroked with width w; upper_only keeps the part above the centre."""
        k = self.k
        cx, cy, rx, ry = cx * k, cy * k, rx * k, ry * k
        half = None if w is None else self._w(w) / 2

        def inside(px, py):
            if upper_only and py > cy:
                return False
            d = math.hypot((px - cx) / rx, (py - cy) / ry)
            return d <= 1 if half is None else abs(d - 1) * min(rx, ry) <= half
        margin = half or 0
        self.image.shape(inside, self._c(cut), (cx - rx - margin, cy - ry - margin, cx + rx + margin + 1,
                                                cy + ry + margin + 1))

    def capsule(self, xa, ya, xb, yb, r, w=2.0, cut=False):
        """The stroke around a capsule (a chain link)."""
        k, half = self.k, self._w(w) / 2
        xa, ya, xb, yb, r = xa * k, ya * k, xb * k, yb * k, r * k
        self.image.shape(lambda px, py: abs(_segment_distance(px, py, xa, ya, xb, yb) - r) <= half, self._c(cut),
                         (min(xa, xb) - r - half, min(ya, yb) - r - half, max(xa, xb) + r + half + 1,
                          max(ya, yb) + r + half + 1))

    # ---- compound marks ----

    def head(self, x, y, dx, dy, length=6.0, width=5.5, cut=False):
        """A filled arrow head with its tip at (x, y) pointing along (dx, dy)."""
        n = math.hypot(dx, dy)
        dx, dy = dx / n, dy / n
        bx, by = x - dx * length, y - dy * length
        self.poly([(x, y), (bx - dy * width / 2, by + dx * width / 2), (bx + dy * width / 2, by - dx * width / 2)], cut)

    def arrow(self, xa, ya, xb, yb, w=2.4, length=6.5, width=7.0):
        n = math.hypot(xb - xa, yb - ya)
        dx, dy = (xb - xa) / n, (yb - ya) / n
        self.line(xa, ya, xb - dx * length * 0.6, yb - dy * length * 0.6, w)
        self.head(xb, yb, dx, dy, length, width)

    def arc_arrow(self, cx, cy, r, start, end, w=2.4, head_at_end=True):
        """An arc from start clockwise to end (degrees from the top) with a head at one end."""
        self.ring(cx, cy, r, w, start + (0 if head_at_end else 14), end - (14 if head_at_end else 0))
        a = math.radians(end if head_at_end else start)
        x, y = cx + r * math.sin(a), cy - r * math.cos(a)
        tx, ty = math.cos(a), math.sin(a)  # clockwise tangent
        if not head_at_end:
            tx, ty = -tx, -ty
        self.head(x + tx * 3.2, y + ty * 3.2, tx, ty, 6.5, 7.5)

    def chevron(self, cx, cy, dx, dy, size, w):
        """A chevron pointing along the unit axis (dx, dy), its tip at (cx, cy)."""
        px, py = -dy, dx
        self.lines([(cx - dx * size + px * size, cy - dy * size + py * size), (cx, cy),
                    (cx - dx * size - px * size, cy - dy * size - py * size)], w)

    def triangle(self, cx, cy, dx, dy, size):
        """A filled triangle pointing along (dx, dy), centred on (cx, cy)."""
        px, py = -dy, dx
        tip = (cx + dx * size, cy + dy * size)
        back = (cx - dx * size * 0.75, cy - dy * size * 0.75)
        self.poly([tip, (back[0] + px * size, back[1] + py * size), (back[0] - px * size, back[1] - py * size)])

    def folder(self, cut_arrow=False):
        self.poly([(3, 5), (10, 5), (12.5, 7.5), (23, 7.5), (23, 21), (3, 21)])
        if cut_arrow:
            self.head(13, 9.5, 0, -1, 5.5, 8, cut=True)
            self.line(13, 13, 13, 18.5, 2.4, cut=True)

    def magnifier(self):
        self.ring(11, 11, 6.5, 2.4)
        self.line(16, 16, 22.5, 22.5, 3.6)

    def floppy(self, x0, y0, s):
        f = lambda x, y: (x0 + x * s, y0 + y * s)
        self.poly([f(0, 0), f(15, 0), f(18, 3), f(18, 18), f(0, 18)])
        self.rect(*f(4, 0), *f(13, 6.5), cut=True)
        self.rect(*f(9.5, 1.5), *f(12, 5))
        self.rect(*f(3, 10.5), *f(15, 18.5), cut=True)

    def user(self, cx, head_y, head_r, shoulder_y, shoulder_rx, shoulder_ry):
        self.disc(cx, head_y, head_r)
        self.ellipse(cx, shoulder_y, shoulder_rx, shoulder_ry, upper_only=True)

    def speaker(self, x=0.0):
        self.poly([(3 + x, 9.5), (7.5 + x, 9.5), (13 + x, 4.5), (13 + x, 21.5), (7.5 + x, 16.5), (3 + x, 16.5)])

    def thumb(self, flip):
        y = (lambda v: 26 - v) if flip else (lambda v: v)
        self.rect(3, min(y(12), y(23)), 7, max(y(12), y(23)), 0.8)
        self.rect(9, min(y(11.5), y(23)), 21.5, max(y(11.5), y(23)), 2.5)
        self.line(11.5, y(12.5), 14.5, y(3.5), 4.6)
        for v in (15.5, 19):
            self.line(11, y(v), 21.5, y(v), 1.2, cut=True)

    def dashed_frame(self, x0, y0, x1, y1, w=2.0, dash=3.0):
        for ax, ay, bx, by in ((x0, y0, x1, y0), (x1, y0, x1, y1), (x1, y1, x0, y1), (x0, y1, x0, y0)):
            length = math.hypot(bx - ax, by - ay)
            steps = max(1, int(round(length / (2 * dash))))
            for i in range(steps):
                t0, t1 = i / steps, (i + 0.5) / steps
                self.line(ax + (bx - ax) * t0, ay + (by - ay) * t0, ax + (bx - ax) * t1, ay + (by - ay) * t1, w)


def star_points(cx, cy, outer, inner):
    return [(cx + (outer if i % 2 == 0 else inner) * math.sin(math.pi * i / 5),
             cy - (outer if i % 2 == 0 else inner) * math.cos(math.pi * i / 5)) for i in range(10)]


def heart_points(cx, cy, size):
    out = []
    for i in range(48):
        t = 2 * math.pi * i / 48
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        out.append((cx + x * size / 32, cy - y * size / 32 - size * 0.05))
    return out


def gear_points(cx, cy, outer, root, teeth=8):
    out = []
    for i in range(teeth * 4):
        a = 2 * math.pi * (i - 0.5) / (teeth * 4)
        r = outer if i % 4 in (1, 2) else root
        out.append((cx + r * math.sin(a), cy - r * math.cos(a)))
    return out


DIRECTIONS = {"left": (-1, 0), "right": (1, 0), "up": (0, -1), "down": (0, 1)}


def draw_icon(p, name):
    for word, (dx, dy) in DIRECTIONS.items():
        if name == word:
            return p.chevron(13 + dx * 4, 13 + dy * 4, dx, dy, 7.5, 3.6)
        if name == word + "thin":
            return p.chevron(13 + dx * 3.5, 13 + dy * 3.5, dx, dy, 8.5, 1.8)
        if name == word + "triangle":
            return p.triangle(13 - dx * 0.5, 13 - dy * 0.5, dx, dy, 8.5)
    if name == "add":
        p.line(13, 4.5, 13, 21.5, 3.2), p.line(4.5, 13, 21.5, 13, 3.2)
    elif name == "delete":
        p.line(5, 7, 21, 7, 2.4)
        p.rect(10, 3, 16, 7, 1)
        p.poly([(7, 9), (19, 9), (18, 23), (8, 23)])
        for x in (10.8, 15.2):
            p.line(x, 12, x, 20, 1.4, cut=True)
    elif name == "duplicate":
        p.frame(3.5, 3.5, 15.5, 15.5, 2.2, 1.5)
        p.rect(8.5, 8.5, 23.5, 23.5, 2, cut=True)
        p.rect(10, 10, 22.5, 22.5, 1.8)
        p.line(16.25, 12.8, 16.25, 19.7, 2, cut=True), p.line(12.8, 16.25, 19.7, 16.25, 2, cut=True)
    elif name == "report":
        p.poly([(5, 2.5), (16, 2.5), (21, 7.5), (21, 23.5), (5, 23.5)])
        p.poly([(15, 2.5), (21, 8.5), (15, 8.5)], cut=True)
        for y in (11.5, 15.75, 20):
            p.line(8.5, y, 17.5, y, 2, cut=True)
    elif name == "list":
        for y in (6.5, 13, 19.5):
            p.disc(5, y, 2.1)
            p.line(10, y, 22, y, 2.6)
    elif name == "eye":
        p.ellipse(13, 13, 11, 6.5, w=2.2)
        p.disc(13, 13, 3.8)
    elif name == "rotate-left":
        p.arc_arrow(13, 14, 8, 0, 300, head_at_end=False)
    elif name == "rotate-right":
        p.arc_arrow(13, 14, 8, 60, 360)
    elif name == "reorder":
        p.triangle(13, 5, 0, -1, 5)
        p.triangle(13, 21, 0, 1, 5)
        p.line(5, 11, 21, 11, 2), p.line(5, 15, 21, 15, 2)
    elif name in ("sort", "sortdown"):
        lengths = (5, 9, 13) if name == "sort" else (13, 9, 5)
        for y, length in zip((6, 13, 20), lengths):
            p.line(3.5, y, 3.5 + length, y, 2.6)
        p.arrow(21, 4, 21, 22.5, 2.2, 6, 7)
    elif name == "minus":
        p.line(4.5, 13, 21.5, 13, 3.2)
    elif name == "mul":
        p.line(7, 7, 19, 19, 3), p.line(19, 7, 7, 19, 3)
    elif name == "div":
        p.line(4.5, 13, 21.5, 13, 3)
        p.disc(13, 6.5, 2.2), p.disc(13, 19.5, 2.2)
    elif name == "close":
        p.line(6, 6, 20, 20, 2.2), p.line(20, 6, 6, 20, 2.2)
    elif name == "maximize":
        p.frame(5, 5, 21, 21, 2)
        p.rect(4, 4, 22, 9)
    elif name == "unmaximize":
        p.frame(9, 4, 22, 17, 2)
        p.rect(3, 8, 18, 23, cut=True)
        p.frame(4, 9, 17, 22, 2)
        p.rect(3, 8, 18, 12)
    elif name == "minimize":
        p.line(6, 20, 20, 20, 3)
    elif name == "help":
        p.ring(13, 9.5, 4.8, 2.8, 270, 150)
        p.line(15.2, 13.7, 13, 16.5, 2.8)
        p.disc(13, 21.5, 1.9)
    elif name == "collapse":
        p.chevron(13, 10, 0, 1, 6, 2.6), p.chevron(13, 16, 0, -1, 6, 2.6)
    elif name == "collapseh":
        p.chevron(10, 13, 1, 0, 6, 2.6), p.chevron(16, 13, -1, 0, 6, 2.6)
    elif name == "fullscreen":
        for sx, sy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
            x, y = 13 - sx * 9, 13 - sy * 9
            p.lines([(x, y + sy * 6), (x, y), (x + sx * 6, y)], 2.6)
    elif name == "showpopup":
        p.frame(3.5, 6, 22.5, 20, 2, 2)
        p.poly([(9, 11), (17, 11), (13, 16)])
    elif name == "load":
        p.lines([(3.5, 19), (3.5, 5), (9.5, 5), (11.5, 7.5), (19.5, 7.5), (19.5, 10.5)], 2.2)
        p.poly([(3, 22), (7.5, 11.5), (25, 11.5), (20.5, 22)])
    elif name == "save":
        p.floppy(4, 4, 1.0)
    elif name == "saveas":
        p.floppy(2, 7, 0.9)
        p.line(23.5, 2.5, 16, 10, 3.2)
        p.rect(13.5, 8.5, 18.5, 13.5, cut=True)
        p.poly([(15.2, 10.8), (13.8, 12.2), (13, 13), (14.5, 12.8)])
    elif name in ("download", "upload"):
        if name == "download":
            p.arrow(13, 3, 13, 17, 2.6, 6.5, 9)
        else:
            p.arrow(13, 17, 13, 3, 2.6, 6.5, 9)
        p.lines([(4, 16.5), (4, 22), (22, 22), (22, 16.5)], 2.4)
    elif name == "export":
        p.lines([(13, 4.5), (4.5, 4.5), (4.5, 21.5), (13, 21.5)], 2.2)
        p.arrow(9, 13, 23.5, 13, 2.6, 6.5, 9)
    elif name == "import":
        p.lines([(13, 4.5), (21.5, 4.5), (21.5, 21.5), (13, 21.5)], 2.2)
        p.arrow(2.5, 13, 17, 13, 2.6, 6.5, 9)
    elif name == "directory":
        p.folder()
    elif name == "directoryup":
        p.folder(cut_arrow=True)
    elif name == "drive":
        p.rect(2.5, 8.5, 23.5, 19.5, 2.5)
        p.disc(19, 14, 1.6, cut=True)
        p.line(6, 14, 13, 14, 1.6, cut=True)
    elif name == "ok":
        p.lines([(4.5, 13.5), (10, 19), (21.5, 6.5)], 3.2)
    elif name == "cancel":
        p.ring(13, 13, 9.5, 2.2)
        p.line(9, 9, 17, 17, 2.4), p.line(17, 9, 9, 17, 2.4)
    elif name == "enable":
        p.ring(13, 14, 8.5, 2.6, 40, 320)
        p.line(13, 3, 13, 12, 2.6)
    elif name == "pencil":
        p.poly([(17.5, 3.5), (22.5, 8.5), (9, 22), (4, 17)])
        p.poly([(4, 18), (8, 22), (2.5, 23.5)])
        p.line(15.5, 5.5, 20.5, 10.5, 1.3, cut=True)
    elif name == "selector":
        p.dashed_frame(4, 4, 22, 22, 2.2, 2.6)
    elif name == "eraser":
        p.poly([(14, 3), (23, 12), (13, 22), (4, 13)])
        p.poly([(8.5, 8.5), (17.5, 17.5), (13, 22), (4, 13)], cut=True)
        p.outline([(8.5, 8.5), (17.5, 17.5), (13, 22), (4, 13)], 1.6)
        p.line(13, 23.5, 23, 23.5, 1.6)
    elif name == "hand":
        p.rect(7, 11.5, 20, 23.5, 4)
        for x, top in ((8.6, 6), (11.8, 3.5), (15, 4), (18.2, 7)):
            p.line(x, top, x, 14, 2.9)
        p.line(8.5, 17, 4, 11.5, 3)
    elif name == "aim":
        p.ring(13, 13, 7, 2)
        for ax, ay, bx, by in ((13, 2, 13, 8), (13, 18, 13, 24), (2, 13, 8, 13), (18, 13, 24, 13)):
            p.line(ax, ay, bx, by, 2)
        p.disc(13, 13, 1.8)
    elif name == "arrow":
        p.poly([(7, 2.5), (7, 21.5), (11.5, 17), (15, 24), (18.5, 22.5), (15, 15.5), (21, 15.5)])
    elif name == "undo":
        p.arc_arrow(14, 15.5, 7.5, 270, 150, head_at_end=False)
    elif name == "redo":
        p.arc_arrow(12, 15.5, 7.5, 210, 90)
    elif name == "snaphorizontal":
        p.dashed_frame(13, 1.5, 13, 24.5, 1.6, 2.2)
        p.rect(3.5, 5, 11, 12.5, 1), p.rect(15, 13.5, 22.5, 21, 1)
    elif name == "snapvertical":
        p.dashed_frame(1.5, 13, 24.5, 13, 1.6, 2.2)
        p.rect(5, 3.5, 12.5, 11, 1), p.rect(13.5, 15, 21, 22.5, 1)
    elif name == "grid":
        p.frame(4, 4, 22, 22, 1.8)
        for v in (10, 16):
            p.line(v, 4, v, 22, 1.8), p.line(4, v, 22, v, 1.8)
    elif name == "fadeout":
        p.poly([(3, 4), (23, 19), (23, 22), (3, 22)])
    elif name == "fadein":
        p.poly([(3, 19), (23, 4), (23, 22), (3, 22)])
    elif name in ("lock", "unlock"):
        p.rect(5.5, 11.5, 20.5, 23.5, 2)
        p.disc(13, 16.5, 1.8, cut=True), p.line(13, 17, 13, 20.5, 1.6, cut=True)
        if name == "lock":
            p.ring(13, 9, 5, 2.6, 270, 90)
            p.line(8, 9, 8, 12, 2.6), p.line(18, 9, 18, 12, 2.6)
        else:
            p.ring(19, 6.5, 4.5, 2.6, 270, 90)
            p.line(14.5, 6.5, 14.5, 12, 2.6), p.line(23.5, 6.5, 23.5, 8.5, 2.6)
    elif name == "clipboardcopy":
        p.frame(9, 3, 21.5, 17.5, 2.2, 1.5)
        p.rect(3, 7.5, 17.5, 24, 2, cut=True)
        p.rect(4.5, 9, 16.5, 23, 1.5)
        for y in (13.5, 17.5):
            p.line(7.5, y, 13.5, y, 1.4, cut=True)
    elif name == "clipboardpaste":
        p.frame(5, 5, 21, 23.5, 2.2, 2)
        p.rect(8.5, 2.5, 17.5, 8.5, 1.5)
        for y in (13, 17, 20.5):
            p.line(9, y, 17, y, 1.6)
    elif name == "play":
        p.poly([(7.5, 4.5), (21, 13), (7.5, 21.5)])
    elif name == "mute":
        p.speaker(-0.5)
        p.line(16.5, 10, 22.5, 16, 2.2), p.line(22.5, 10, 16.5, 16, 2.2)
    elif name == "pause":
        p.rect(6.5, 5, 11, 21, 0.8), p.rect(15, 5, 19.5, 21, 0.8)
    elif name == "record":
        p.disc(13, 13, 7.5)
    elif name == "start":
        p.rect(4.5, 5, 8, 21, 0.6)
        p.poly([(10.5, 5), (22, 13), (10.5, 21)])
    elif name == "stop":
        p.rect(6.5, 6.5, 19.5, 19.5, 1)
    elif name == "repeat":
        p.lines([(4.5, 14), (4.5, 8), (17, 8)], 2.4)
        p.head(23, 8, 1, 0, 6.5, 8)
        p.lines([(21.5, 12), (21.5, 18), (9, 18)], 2.4)
        p.head(3, 18, -1, 0, 6.5, 8)
    elif name == "rewindleft":
        p.poly([(13, 6), (3, 13), (13, 20)]), p.poly([(23, 6), (13, 13), (23, 20)])
    elif name == "rewindright":
        p.poly([(3, 6), (13, 13), (3, 20)]), p.poly([(13, 6), (23, 13), (13, 20)])
    elif name == "nextsong":
        p.poly([(4.5, 5), (17, 13), (4.5, 21)]), p.rect(18, 5, 21.5, 21, 0.6)
    elif name == "prevsong":
        p.poly([(21.5, 5), (9, 13), (21.5, 21)]), p.rect(4.5, 5, 8, 21, 0.6)
    elif name == "input":
        p.arrow(2.5, 13, 15.5, 13, 2.6, 6.5, 9)
        p.rect(18, 4, 22.5, 22, 1)
    elif name == "output":
        p.rect(3.5, 4, 8, 22, 1)
        p.arrow(10.5, 13, 23.5, 13, 2.6, 6.5, 9)
    elif name == "sidechain":
        p.line(2.5, 9, 23.5, 9, 2.2)
        p.rect(8.5, 4.5, 17.5, 13.5, 1.5)
        p.arrow(13, 24, 13, 14.5, 2.4, 5.5, 7.5)
    elif name == "invertphase":
        p.ring(13, 13, 7, 2.2)
        p.line(5, 21, 21, 5, 2.2)
    elif name == "panic":
        p.poly([(13, 2.5), (24.5, 22.5), (1.5, 22.5)])
        p.line(13, 9, 13, 15.5, 2.6, cut=True)
        p.disc(13, 19, 1.6, cut=True)
    elif name == "sound":
        p.speaker(-1.5)
        p.ring(11.5, 13, 5.5, 2, 45, 135)
        p.ring(11.5, 13, 10, 2, 45, 135)
    elif name in ("zoomin", "zoomout", "zoomdefault", "search"):
        p.magnifier()
        if name in ("zoomin", "zoomout"):
            p.line(8, 11, 14, 11, 2)
        if name == "zoomin":
            p.line(11, 8, 11, 14, 2)
        if name == "zoomdefault":
            p.rect(8.8, 8.8, 13.2, 13.2)
    elif name == "parallel":
        p.lines([(2, 13), (6, 13), (9, 6.5), (20, 6.5), (23, 13), (24.5, 13)], 1.8)
        p.lines([(6, 13), (9, 19.5), (20, 19.5), (23, 13)], 1.8)
        p.rect(11, 4, 18, 9, 1), p.rect(11, 17, 18, 22, 1)
    elif name == "serial":
        p.line(1.5, 13, 24.5, 13, 1.8)
        p.rect(4, 9, 11, 17, 1), p.rect(15, 9, 22, 17, 1)
    elif name == "swap":
        p.arrow(3.5, 8, 23, 8, 2.4, 6, 8)
        p.arrow(22.5, 18, 3, 18, 2.4, 6, 8)
    elif name == "feedback":
        p.rect(11, 3.5, 19.5, 12.5, 1.5)
        p.lines([(19, 8), (22.5, 8), (22.5, 20), (3.5, 20), (3.5, 8), (5, 8)], 2.2)
        p.head(10, 8, 1, 0, 5, 7)
    elif name == "bullet1":
        p.disc(13, 13, 4)
    elif name == "bullet2":
        p.ring(13, 13, 3.5, 1.8)
    elif name == "bullet3":
        p.rect(9.5, 9.5, 16.5, 16.5)
    elif name.startswith("checkbox"):
        p.frame(4, 4, 22, 22, 2, 2.5)
        if name == "checkboxon":
            p.lines([(7.5, 13), (11.5, 17), (18.5, 8.5)], 2.8)
        elif name == "checkboxgrayed":
            p.rect(8.5, 8.5, 17.5, 17.5, 1)
    elif name == "www":
        p.ring(13, 13, 9.5, 1.8)
        p.ellipse(13, 13, 4.2, 9.5, w=1.6)
        p.line(3.5, 13, 22.5, 13, 1.6)
        p.line(13, 3.5, 13, 22.5, 1.6)
    elif name == "mail":
        p.frame(3, 6, 23, 20, 2, 1.5)
        p.lines([(3.5, 7), (13, 14), (22.5, 7)], 2)
    elif name == "message":
        p.rect(2.5, 3.5, 23.5, 17.5, 4)
        p.poly([(7, 16), (14, 16), (5.5, 23)])
        for x in (8, 13, 18):
            p.disc(x, 10.5, 1.5, cut=True)
    elif name == "phone":
        p.frame(7.5, 2.5, 18.5, 23.5, 2.2, 2.5)
        p.disc(13, 19.8, 1.6)
    elif name == "video":
        p.rect(2, 7, 17, 19, 2)
        p.poly([(16, 13), (24, 7.5), (24, 18.5)])
    elif name == "audio":
        p.ellipse(10.5, 19, 4.3, 3.4)
        p.line(14, 18, 14, 3.5, 2.2)
        p.lines([(14, 3.5), (20.5, 7), (20.5, 10.5)], 2.2)
    elif name == "midi":
        p.ring(13, 13, 9.5, 2)
        for a in (270, 315, 0, 45, 90):
            r = math.radians(a)
            p.disc(13 + 5.2 * math.sin(r), 13.5 - 5.2 * math.cos(r), 1.45)
        p.rect(11.5, 18.5, 14.5, 22.5)
    elif name == "facebook":  # a group of people
        p.user(17.5, 7.5, 3.3, 20, 6.5, 8)
        p.disc(10, 9.5, 5, cut=True)
        p.ellipse(10, 23.5, 9.5, 10, upper_only=True, cut=True)
        p.user(10, 9.5, 3.6, 23, 8, 8.5)
    elif name == "twitter":  # a megaphone: an announcement
        p.poly([(3.5, 10), (9.5, 10), (20, 4), (20, 22), (9.5, 16), (3.5, 16)])
        p.lines([(7, 16), (9.5, 22.5)], 2.6)
        p.line(22.5, 10.5, 22.5, 15.5, 1.8)
    elif name == "youtube":  # a screen playing a video
        p.frame(3, 4, 23, 18, 2, 2)
        p.poly([(10.5, 7.5), (16.5, 11), (10.5, 14.5)])
        p.line(8.5, 22.5, 17.5, 22.5, 2.2), p.line(13, 18, 13, 22.5, 2)
    elif name == "thumbup":
        p.thumb(False)
    elif name == "thumbdown":
        p.thumb(True)
    elif name == "starfull":
        p.poly(star_points(13, 14, 11, 4.6))
    elif name == "starempty":
        p.outline(star_points(13, 14, 10, 4.3), 2)
    elif name == "heartfull":
        p.poly(heart_points(13, 13.5, 22))
    elif name == "heartempty":
        p.outline(heart_points(13, 13.5, 20), 2)
    elif name == "presets":
        p.poly([(13, 3), (23.5, 8.5), (13, 14), (2.5, 8.5)])
        p.lines([(3, 13), (13, 18), (23, 13)], 2)
        p.lines([(3, 17.5), (13, 22.5), (23, 17.5)], 2)
    elif name == "randomize":
        p.rect(3, 3, 23, 23, 4)
        for x, y in ((8, 8), (18, 8), (13, 13), (8, 18), (18, 18)):
            p.disc(x, y, 1.9, cut=True)
    elif name == "process":
        for x in (4.5, 10.5, 16.5):
            p.lines([(x, 6), (x + 5, 13), (x, 20)], 2.4)
    elif name == "settings":
        p.poly(gear_points(13, 13, 11, 8))
        p.disc(13, 13, 3.6, cut=True)
    elif name == "menu":
        for y in (7, 13, 19):
            p.line(5, y, 21, y, 2.6)
    elif name == "reset":
        p.arc_arrow(13, 13, 8.5, 0, 270, head_at_end=False)
        p.disc(13, 13, 2.4)
    elif name == "meters":
        for x0, count in ((6, 5), (15, 3)):
            for i in range(count):
                y = 22.5 - i * 4
                p.rect(x0, y - 2.8, x0 + 5, y)
    elif name == "metervu":
        p.ring(13, 20, 10, 2, 300, 60)
        p.line(13, 20, 18.5, 9.5, 2)
        p.disc(13, 20, 2.2)
        p.line(3, 23.5, 23, 23.5, 1.6)
    elif name == "analyse":
        for x, h in ((4, 7), (8.5, 13), (13, 18), (17.5, 11), (22, 6)):
            p.rect(x - 1.5, 23 - h, x + 1.5, 23)
    elif name == "normalize":
        p.line(3, 3.5, 23, 3.5, 2), p.line(3, 22.5, 23, 22.5, 2)
        p.arrow(13, 13, 13, 6, 2.2, 4.5, 7), p.arrow(13, 13, 13, 20, 2.2, 4.5, 7)
    elif name == "dragndrop":
        p.dashed_frame(3, 3, 17, 17, 1.8, 2.2)
        p.poly([(11.5, 11.5), (11.5, 24.5), (14.5, 21.5), (17, 25.5), (19.5, 24.2), (17, 20.5), (21.5, 20.5)],
               grow=1.6, cut=True)
        p.poly([(11.5, 11.5), (11.5, 24.5), (14.5, 21.5), (17, 25.5), (19.5, 24.2), (17, 20.5), (21.5, 20.5)])
    elif name == "keyboard":
        p.frame(2.5, 5, 23.5, 21, 1.8, 1)
        for x in (7.75, 13, 18.25):
            p.line(x, 13, x, 21, 1.6)
            p.rect(x - 1.8, 5, x + 1.8, 14)
    elif name == "tap":
        p.line(13, 14, 13, 23, 4.6)
        p.ring(13, 12.5, 4.2, 1.8, 285, 75)
        p.ring(13, 12.5, 8.5, 1.8, 290, 70)
    elif name == "eq":
        for x, y in ((5.5, 16), (13, 8), (20.5, 13)):
            p.line(x, 3, x, 23, 1.6)
            p.rect(x - 3, y - 2.2, x + 3, y + 2.2, 0.8)
    elif name == "graph":
        p.lines([(3.5, 3), (3.5, 22.5), (23.5, 22.5)], 1.8)
        p.lines([(6, 18.5), (10.5, 11.5), (14.5, 15), (22, 5)], 2.4)
    elif name == "clock":
        p.ring(13, 13, 9.5, 2)
        p.line(13, 13, 13, 7, 2.2), p.line(13, 13, 17.5, 15.5, 2.2)
    elif name == "layout":
        p.frame(3.5, 3.5, 22.5, 22.5, 2)
        p.line(10.5, 3.5, 10.5, 22.5, 2), p.line(10.5, 12, 22.5, 12, 2)
    elif name == "morphing":
        p.disc(6.5, 13, 4.8)
        p.chevron(14.5, 13, 1, 0, 3, 2)
        p.frame(17.5, 8.5, 24, 17.5, 2)
    elif name == "network":
        p.rect(9.5, 2, 16.5, 8, 1)
        p.rect(2, 18, 9, 24, 1), p.rect(17, 18, 24, 24, 1)
        p.lines([(13, 8), (13, 13)], 1.8)
        p.lines([(5.5, 18), (5.5, 13), (20.5, 13), (20.5, 18)], 1.8)
    elif name == "link":
        p.capsule(6, 20, 10.5, 15.5, 3.8, 2.2)
        p.capsule(15.5, 10.5, 20, 6, 3.8, 2.2)
        p.line(10, 16, 16, 10, 2.2)
    elif name == "bypass":
        p.line(2, 18, 24, 18, 2)
        p.rect(9, 14, 17, 22, 1)
        p.lines([(4.5, 18), (4.5, 6), (21.5, 6), (21.5, 18)], 2)
    elif name == "user":
        p.user(13, 8, 4.6, 24, 9, 9)
    elif name == "signal":
        points = [(3 + i * 0.5, 13 - 7.5 * math.sin(2 * math.pi * i * 0.5 / 20)) for i in range(41)]
        p.lines(points, 2.2)
    elif name == "pin":
        p.disc(13, 10, 7)
        p.poly([(7, 13.5), (19, 13.5), (13, 24)])
        p.disc(13, 10, 2.6, cut=True)
    elif name == "bell":
        p.ellipse(13, 11, 6.5, 6.5, upper_only=True)
        p.rect(6.5, 10.5, 19.5, 17)
        p.poly([(3.5, 19.5), (22.5, 19.5), (19.5, 16), (6.5, 16)])
        p.disc(13, 21.8, 2)
        p.disc(13, 3.8, 1.5)
    elif name == "stepsequencer":
        on = {(0, 0), (1, 1), (2, 0), (3, 2), (1, 2), (2, 1)}
        for col in range(4):
            for row in range(3):
                x, y = 3.5 + col * 5.5, 6 + row * 5.5
                if (col, row) in on:
                    p.rect(x - 2.2, y - 2.2, x + 2.2, y + 2.2, 0.6)
                else:
                    p.disc(x, y, 1)
    else:
        raise SystemExit(f"no drawing for the icon {name}")


def icon_mask(name, size):
    p = Pictogram(size)
    draw_icon(p, name)
    return p.image.mask()


# ---- cursors ----------------------------------------------------------------------------------

BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
RIM = 2.5  # the white rim around every black shape, in pixels of the 64 x 64 image


class Cursor:
    """A 64 x 64 cursor: shapes listed first, then drawn twice, grown by the rim in white and then
    in their own colour."""

    def __init__(self):
        self.ops = []

    def line(self, xa, ya, xb, yb, w, colour=BLACK):
        self.ops.append(("line", (xa, ya, xb, yb), w, colour))

    def lines(self, points, w, colour=BLACK):
        for (xa, ya), (xb, yb) in zip(points, points[1:]):
            self.line(xa, ya, xb, yb, w, colour)

    def poly(self, points, colour=BLACK, grow=0.0):
        self.ops.append(("poly", points, grow, colour))

    def ring(self, cx, cy, r, w, colour=BLACK):
        self.ops.append(("ring", (cx, cy, r), w, colour))

    def disc(self, cx, cy, r, colour=BLACK):
        self.ops.append(("ring", (cx, cy, r / 2), r, colour))

    def double_arrow(self, cx, cy, dx, dy, half, w=3.0, head=7.5):
        """A two-headed arrow through (cx, cy) along the unit axis (dx, dy)."""
        px, py = -dy, dx
        ends = [(cx + dx * half, cy + dy * half, dx, dy), (cx - dx * half, cy - dy * half, -dx, -dy)]
        self.line(cx - dx * (half - head), cy - dy * (half - head), cx + dx * (half - head), cy + dy * (half - head), w)
        for x, y, ex, ey in ends:
            bx, by = x - ex * head, y - ey * head
            self.poly([(x, y), (bx + px * head * 0.8, by + py * head * 0.8), (bx - px * head * 0.8, by - py * head * 0.8)])

    def render(self):
        image = Image(64, 64)
        for rim in (True, False):
            for kind, geometry, size, colour in self.ops:
                grow = RIM if rim else 0.0
                if rim and colour != BLACK:
                    continue
                paint = WHITE if rim else colour
                if kind == "line":
                    xa, ya, xb, yb = geometry
                    image.line(xa, ya, xb, yb, size + 2 * grow, paint)
                elif kind == "poly":
                    image.polygon(geometry, paint, size + grow)
                else:
                    cx, cy, r = geometry
                    image.ring(cx, cy, r + size / 2 + grow, max(0.0, r - size / 2 - grow), paint)
        return image


ARROW = [(0, 0), (0, 34), (8, 26), (14, 39.5), (18.5, 37.5), (12.5, 24.5), (24, 24.5)]


def moved(points, x, y, scale=1.0):
    return [(x + px * scale, y + py * scale) for px, py in points]


def draw_cursor(index):
    c = Cursor()
    if index in (0, 14, 15):  # arrow; 14 and 15 have no name of their own: the plain arrow
        c.poly(moved(ARROW, 1, 1))
    elif index == 1:  # wait: an hourglass around (14, 22)
        c.line(5, 5, 23, 5, 3.5), c.line(5, 39, 23, 39, 3.5)
        c.poly([(7, 6), (21, 6), (21, 11), (15.5, 22), (21, 33), (21, 38), (7, 38), (7, 33), (12.5, 22), (7, 11)])
        c.poly([(10, 9), (18, 9), (18, 11), (14, 19), (10, 11)], WHITE)
        c.poly([(14, 28), (18.5, 35.5), (9.5, 35.5)], WHITE)
    elif index == 2:  # cross, centred on (25, 22)
        c.line(25, 6, 25, 38, 3), c.line(9, 22, 41, 22, 3)
    elif index == 3:  # text beam, centred on (13, 19)
        c.line(13, 4, 13, 34, 3)
        c.lines([(7, 3), (10.5, 3), (13, 5.5), (15.5, 3), (19, 3)], 2.6)
        c.lines([(7, 35), (10.5, 35), (13, 32.5), (15.5, 35), (19, 35)], 2.6)
    elif index == 4:  # link: a hand whose index finger points at (19, 1)
        c.line(19, 4, 19, 24, 6)
        c.line(25, 16, 25, 26, 5.5), c.line(30.5, 18, 30.5, 27, 5.5), c.line(35.5, 21, 35.5, 28, 5)
        c.poly([(16, 22), (38.5, 22), (38.5, 34), (34, 43), (20, 43), (9, 28), (12, 25), (16, 28)])
    elif index == 5:  # not allowed: a crossed circle centred on (25, 18)
        c.ring(25, 18, 13, 4.5)
        c.line(16, 9, 34, 27, 4.5)
    elif index == 6:  # pen, its tip at (8, 0)
        c.poly([(8, 0.5), (15, 9), (10.5, 12), (9.5, 8)])
        c.poly([(15, 9), (34, 37), (28.5, 41), (10.5, 12)])
        c.poly([(12, 8.5), (16.5, 8), (13, 11)], WHITE)
    elif index == 7:  # eraser, rubbing at (14, 5)
        c.poly([(14, 5), (25, 0), (40, 24), (29, 30)])
        c.poly([(21, 16.5), (32, 11.5), (40, 24), (29, 30)], WHITE)
        c.poly([(21, 16.5), (32, 11.5), (40, 24), (29, 30)], BLACK, -2.0)
    elif index == 8:  # selection: an arrow at (10, 0) with a dashed box
        c.poly(moved(ARROW, 10, 0, 0.8))
        for x0, y0, x1, y1 in ((26, 28, 32, 28), (36, 28, 42, 28), (44, 30, 44, 36), (44, 40, 44, 46),
                               (42, 48, 36, 48), (32, 48, 26, 48), (24, 46, 24, 40)):
            c.line(x0, y0, x1, y1, 2.6)
    elif index == 9:  # move: four arrows from (35, 33)
        c.double_arrow(35, 33, 1, 0, 18)
        c.double_arrow(35, 33, 0, 1, 18)
    elif index == 10:  # size: a diagonal two-headed arrow through (30, 18)
        s = 1 / math.sqrt(2)
        c.double_arrow(30, 18, s, s, 15)
    elif index == 11:  # up and down through (30, 23)
        c.double_arrow(30, 23, 0, 1, 17)
    elif index == 12:  # left and right through (36, 16)
        c.double_arrow(36, 16, 1, 0, 17)
    elif index == 13:  # hollow arrow at (10, 0)
        c.poly(moved(ARROW, 10, 0))
        c.poly(moved(ARROW, 10, 0), WHITE, -2.6)
    return c.render()


# ---- the library ------------------------------------------------------------------------------

def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    assert len(ICON_NAMES) == 138
    entries = []
    for prefix, size in (("large", LARGE), ("small", SMALL)):
        for i, name in enumerate(ICON_NAMES):
            entries.append((prefix + str(i), zlib.compress(icon_mask(name, size), 9), False))
    for i in range(16):
        entries.append(("cursor" + str(i), zlib.compress(draw_cursor(i).tga(), 9), False))
    data, listing = pack_resources(entries, share_equal=True)
    index = Element("styleimages")
    resources_element(index, listing, "resource")
    write_file(sys.argv[1], library(ybx(index), data))


if __name__ == "__main__":
    main()
