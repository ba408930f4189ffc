"""The shape helpers the build's picture generators share: an RGBA image with anti-aliased shapes
(4 x 4 supersampling of each shape's coverage inside its bounding box), cut-outs, film strips of
square frames, and the TGA (plain or frame-delta coded) and "MASK" forms the style reads."""
import math
import struct

SAMPLES = 4
_OFFSETS = [((i + 0.5) / SAMPLES, (j + 0.5) / SAMPLES) for j in range(SAMPLES) for i in range(SAMPLES)]


def _edges(points):
    return [(points[i], points[(i + 1) % len(points)]) for i in range(len(points))]


def _segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0.0 if length == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


class Image:
    """RGBA, straight alpha. A colour of None cuts the shape out (its coverage clears alpha)."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [[(0, 0, 0, 0)] * width for _ in range(height)]

    def copy(self):
        other = Image(self.width, self.height)
        other.pixels = [list(row) for row in self.pixels]
        return other

    def blend(self, x, y, colour, coverage):
        if coverage <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        dr, dg, db, da = self.pixels[y][x]
        if colour is None:
            self.pixels[y][x] = (dr, dg, db, round(da * (1 - coverage)))
            return
        r, g, b, a = colour
        a = a * coverage
        out_a = a + da * (1 - a / 255.0)
        if out_a <= 0:
            return
        mix = lambda s, d: (s * a + d * da * (1 - a / 255.0)) / out_a
        self.pixels[y][x] = (round(mix(r, dr)), round(mix(g, dg)), round(mix(b, db)), round(out_a))

    def shape(self, inside, colour, box=None):
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        for y in range(max(0, int(math.floor(y0))), min(self.height, int(math.ceil(y1)))):
            for x in range(max(0, int(math.floor(x0))), min(self.width, int(math.ceil(x1)))):
                hits = sum(1 for i, j in _OFFSETS if inside(x + i, y + j))
                self.blend(x, y, colour, hits / float(len(_OFFSETS)))

    def round_rect(self, x0, y0, x1, y1, radius, colour):
        def inside(px, py):
            if not (x0 <= px <= x1 and y0 <= py <= y1):
                return False
            cx = min(max(px, x0 + radius), x1 - radius)
            cy = min(max(py, y0 + radius), y1 - radius)
            return (px - cx) ** 2 + (py - cy) ** 2 <= radius * radius
        self.shape(inside, colour, (x0, y0, x1, y1))

    def gradient_rect(self, x0, y0, x1, y1, radius, top, bottom):
        """A vertical gradient from top to bottom colour inside a rounded outline."""
        def inside(px, py):
            cx = min(max(px, x0 + radius), x1 - radius)
            cy = min(max(py, y0 + radius), y1 - radius)
            return x0 <= px <= x1 and y0 <= py <= y1 and (px - cx) ** 2 + (py - cy) ** 2 <= radius * radius
        for y in range(int(y0), int(math.ceil(y1))):
            t = (y - y0) / max(1.0, y1 - y0)
            colour = tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))
            self.shape(inside, colour, (int(x0), y, int(math.ceil(x1)), y + 1))

    def circle(self, cx, cy, radius, colour):
        self.shape(lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= radius * radius, colour,
                   (cx - radius, cy - radius, cx + radius + 1, cy + radius + 1))

    def ring(self, cx, cy, outer, inner, colour, start=None, end=None):
        """Angles run clockwise from the top, in radians; start may exceed end to wrap past 0."""
        def inside(px, py):
            d = (px - cx) ** 2 + (py - cy) ** 2
            if not (inner * inner <= d <= outer * outer):
                return False
            if start is None:
                return True
            angle = math.atan2(px - cx, cy - py) % (2 * math.pi)
            return start <= angle <= end if start <= end else (angle >= start or angle <= end)
        self.shape(inside, colour, (cx - outer, cy - outer, cx + outer + 1, cy + outer + 1))

    def line(self, xa, ya, xb, yb, width, colour):
        """A stroke with round ends."""
        half = width / 2
        self.shape(lambda px, py: _segment_distance(px, py, xa, ya, xb, yb) <= half, colour,
                   (min(xa, xb) - half, min(ya, yb) - half, max(xa, xb) + half + 1, max(ya, yb) + half + 1))

    def polygon(self, points, colour, grow=0.0):
        """Even-odd fill; `grow` widens (above 0) or narrows (below 0) the outline by that much."""
        edges = _edges(points)

        def inside(px, py):
            hit = False
            for (ax, ay), (bx, by) in edges:
                if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
                    hit = not hit
            if grow == 0:
                return hit
            near = min(_segment_distance(px, py, ax, ay, bx, by) for (ax, ay), (bx, by) in edges)
            return hit or near <= grow if grow > 0 else hit and near >= -grow
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        margin = max(0.0, grow)
        self.shape(inside, colour, (min(xs) - margin, min(ys) - margin, max(xs) + margin + 1, max(ys) + margin + 1))

    def tga(self, frame_deltas=False):
        """32-bit, top row first, straight alpha. With `frame_deltas` the image is a strip of square
        frames and every byte from the second frame on is stored as its difference to the byte one
        frame (one width of rows) above, plus 128, modulo 256 (the style's "knobcompression" 1)."""
        header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, self.width, self.height, 32, 0x28)
        body = bytearray(b"".join(bytes((b, g, r, a)) for row in self.pixels for (r, g, b, a) in row))
        if frame_deltas:
            distance = self.width * self.width * 4
            original = bytes(body)
            for i in range(distance, len(body)):
                body[i] = (original[i] - original[i - distance] + 128) & 255
        return header + bytes(body)

    def mask(self):
        """The "MASK" stream of the coverage: tag, width, height, two unused words, the bytes."""
        header = b"MASK" + struct.pack("<iiii", self.width, self.height, 0, 0)
        return header + b"".join(bytes(a for (_, _, _, a) in row) for row in self.pixels)


def film_strip(frames):
    """Square frames of one size stacked top to bottom into one image."""
    size = frames[0].width
    strip = Image(size, size * len(frames))
    strip.pixels = [list(row) for frame in frames for row in frame.pixels]
    return strip
