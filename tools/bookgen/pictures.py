"""The book's pictures: forms, charts and diagrams drawn on a 16-colour canvas.

A picture is kept in two encodings, as word processors save a pasted raster picture: a PNG
for readers that understand it, and a Windows metafile that stretches the same raster as a
device-independent bitmap for those that do not.
"""

import math
import struct
import zlib

PALETTE = [
    (255, 255, 255), (0, 0, 0), (64, 64, 64), (128, 128, 128),
    (192, 192, 192), (236, 236, 236), (79, 129, 189), (192, 80, 77),
    (155, 187, 89), (128, 100, 162), (75, 172, 198), (247, 150, 70),
    (31, 73, 125), (219, 229, 241), (255, 242, 204), (51, 85, 170),
]
WHITE, BLACK, DARK, GREY, SILVER, PALE, BLUE, RED, GREEN, PURPLE, AQUA, ORANGE, NAVY, SKY, CREAM, INK = range(16)
SERIES = [BLUE, RED, GREEN, PURPLE, AQUA, ORANGE]

# Digits for chart scales, 3 x 5 cells.
_DIGITS = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111",
    "3": "111001111001111", "4": "101101111001001", "5": "111100111001111",
    "6": "111100111101111", "7": "111001010010010", "8": "111101111101111",
    "9": "111101111001111", "%": "101001010100101", ".": "000000000000010",
}


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = bytearray(width * height)

    def rect(self, x0, y0, x1, y1, colour):
        """Fills [x0, x1) x [y0, y1), clipped to the canvas."""
        x0, x1 = max(0, min(x0, x1)), min(self.width, max(x0, x1))
        y0, y1 = max(0, min(y0, y1)), min(self.height, max(y0, y1))
        if x0 >= x1:
            return
        run = bytes([colour]) * (x1 - x0)
        w = self.width
        for y in range(y0, y1):
            self.pixels[y * w + x0:y * w + x1] = run

    def frame(self, x0, y0, x1, y1, colour, thick=1):
        self.rect(x0, y0, x1, y0 + thick, colour)
        self.rect(x0, y1 - thick, x1, y1, colour)
        self.rect(x0, y0, x0 + thick, y1, colour)
        self.rect(x1 - thick, y0, x1, y1, colour)

    def line(self, x0, y0, x1, y1, colour, thick=1):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        half = thick // 2
        while True:
            self.rect(x0 - half, y0 - half, x0 - half + thick, y0 - half + thick, colour)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, colour):
        for y in range(-r, r + 1):
            half = int(math.sqrt(r * r - y * y))
            self.rect(cx - half, cy + y, cx + half + 1, cy + y + 1, colour)

    def ring(self, cx, cy, r, thick, colour):
        inner = r - thick
        for y in range(-r, r + 1):
            outer = int(math.sqrt(r * r - y * y))
            if abs(y) < inner:
                gap = int(math.sqrt(inner * inner - y * y))
                self.rect(cx - outer, cy + y, cx - gap, cy + y + 1, colour)
                self.rect(cx + gap + 1, cy + y, cx + outer + 1, cy + y + 1, colour)
            else:
                self.rect(cx - outer, cy + y, cx + outer + 1, cy + y + 1, colour)

    def pie(self, cx, cy, r, shares, colours):
        total = float(sum(shares))
        bounds, acc = [], 0.0
        for share in shares:
            acc += share / total
            bounds.append(acc * 2 * math.pi)
        row = self.width
        for y in range(-r, r + 1):
            half = int(math.sqrt(r * r - y * y))
            base = (cy + y) * row
            for x in range(-half, half + 1):
                angle = math.atan2(y, x) + math.pi
                k = 0
                while k < len(bounds) - 1 and angle > bounds[k]:
                    k += 1
                self.pixels[base + cx + x] = colours[k % len(colours)]

    def text(self, x, y, string, colour, scale=2):
        """Digits and a few signs; letters are shown as greeked words (see words())."""
        for ch in string:
            glyph = _DIGITS.get(ch)
            if glyph:
                for i, bit in enumerate(glyph):
                    if bit == "1":
                        gx, gy = x + (i % 3) * scale, y + (i // 3) * scale
                        self.rect(gx, gy, gx + scale, gy + scale, colour)
            x += 4 * scale

    def words(self, rng, x0, y, x1, colour, height=4):
        """A line of text too small to read: word-sized strokes, as a printed form shows it."""
        x = x0
        while True:
            width = rng.between(3, 11) * (height + 1)
            if x + width > x1:
                return
            self.rect(x, y, x + width, y + height, colour)
            x += width + height + 1


def _grid_chart(c, rng, left, top, right, bottom, steps):
    c.rect(left, top, right, bottom, WHITE)
    step = rng.choice([5, 10, 20, 25])
    for i in range(steps + 1):
        y = bottom - (bottom - top) * i // steps
        c.rect(left, y, right, y + 1, SILVER)
        c.text(left - 34, y - 5, str(i * step).rjust(3), DARK)
    c.rect(left, top, left + 2, bottom + 1, BLACK)
    c.rect(left, bottom, right, bottom + 2, BLACK)


def _legend(c, rng, x, y, colours):
    for k, colour in enumerate(colours):
        c.rect(x, y + k * 18, x + 12, y + k * 18 + 12, colour)
        c.words(rng, x + 18, y + k * 18 + 4, x + 110, DARK)


def bar_chart(rng, w, h):
    c = Canvas(w, h)
    c.words(rng, w // 4, 14, 3 * w // 4, BLACK, 6)
    left, top, right, bottom = 50, 40, w - 140, h - 40
    _grid_chart(c, rng, left, top, right, bottom, 5)
    groups, series = rng.between(4, 8), rng.between(2, 3)
    slot = (right - left - 10) // groups
    bar = max(4, (slot - 12) // series)
    for g in range(groups):
        for s in range(series):
            x = left + 10 + g * slot + s * bar
            height = (bottom - top) * rng.between(15, 95) // 100
            c.rect(x, bottom - height, x + bar - 2, bottom, SERIES[s])
        c.text(left + 10 + g * slot + slot // 3, bottom + 10, str(2015 + g), DARK)
    _legend(c, rng, right + 16, top + 20, SERIES[:series])
    return c


def line_chart(rng, w, h):
    c = Canvas(w, h)
    c.words(rng, w // 4, 14, 3 * w // 4, BLACK, 6)
    left, top, right, bottom = 50, 40, w - 140, h - 40
    _grid_chart(c, rng, left, top, right, bottom, 4)
    points = rng.between(6, 12)
    series = rng.between(2, 3)
    for s in range(series):
        level = rng.between(20, 80)
        prev = None
        for i in range(points):
            level = max(5, min(95, level + rng.between(-15, 15)))
            x = left + 10 + (right - left - 20) * i // (points - 1)
            y = bottom - (bottom - top) * level // 100
            if prev:
                c.line(prev[0], prev[1], x, y, SERIES[s], 3)
            c.rect(x - 3, y - 3, x + 4, y + 4, SERIES[s])
            prev = (x, y)
    _legend(c, rng, right + 16, top + 20, SERIES[:series])
    return c


def pie_chart(rng, w, h):
    c = Canvas(w, h)
    c.words(rng, w // 4, 14, 3 * w // 4, BLACK, 6)
    shares = [rng.between(5, 40) for _ in range(rng.between(3, 6))]
    r = min(w - 200, h - 60) // 2
    c.pie(40 + r, 40 + r, r, shares, SERIES)
    _legend(c, rng, 80 + 2 * r, 60, SERIES[:len(shares)])
    total = sum(shares)
    for k, share in enumerate(shares):
        c.text(200 + 2 * r, 64 + k * 18, str(100 * share // total) + "%", DARK)
    return c


def form(rng, w, h):
    """A primary document blank: heading, requisites, a table, signatures and a stamp."""
    c = Canvas(w, h)
    c.rect(0, 0, w, h, WHITE)
    c.frame(6, 6, w - 6, h - 6, GREY)
    c.words(rng, w - 200, 18, w - 16, DARK, 3)
    c.words(rng, w - 200, 26, w - 16, DARK, 3)
    c.words(rng, w // 3, 46, 2 * w // 3, BLACK, 7)
    for k in range(3):
        y = 72 + k * 18
        c.words(rng, 20, y, 150, DARK)
        c.rect(160, y + 6, w - 20, y + 7, BLACK)
        c.words(rng, 166, y, w // 2, INK)
    top, rows = 140, rng.between(5, 9)
    cols = rng.between(4, 7)
    row_h = min(22, (h - top - 110) // (rows + 1))
    xs = [20 + (w - 40) * i // cols for i in range(cols + 1)]
    c.rect(20, top, w - 20, top + row_h, SKY)
    for i in range(rows + 2):
        c.rect(20, top + i * row_h, w - 20, top + i * row_h + 1, BLACK)
    for x in xs:
        c.rect(x, top, x + 1, top + (rows + 1) * row_h + 1, BLACK)
    for i in range(rows + 1):
        for j in range(cols):
            if i == 0 or rng.chance(80):
                c.words(rng, xs[j] + 4, top + i * row_h + row_h // 2 - 2, xs[j + 1] - 4,
                        BLACK if i == 0 else INK, 3)
    y = top + (rows + 1) * row_h + 30
    for k in range(2):
        c.words(rng, 20, y + k * 30, 140, DARK)
        c.rect(150, y + k * 30 + 6, 260, y + k * 30 + 7, BLACK)
        c.rect(280, y + k * 30 + 6, w // 2 + 60, y + k * 30 + 7, BLACK)
    c.ring(w - 110, y + 20, 42, 4, INK)
    c.ring(w - 110, y + 20, 30, 2, INK)
    return c


def _box(c, rng, x0, y0, x1, y1, fill):
    c.rect(x0 + 4, y0 + 4, x1 + 4, y1 + 4, SILVER)
    c.rect(x0, y0, x1, y1, fill)
    c.frame(x0, y0, x1, y1, NAVY, 2)
    c.words(rng, x0 + 8, (y0 + y1) // 2 - 6, x1 - 8, BLACK)
    c.words(rng, x0 + 8, (y0 + y1) // 2 + 4, x1 - 8, DARK)


def _arrow_down(c, x, y0, y1):
    c.rect(x - 1, y0, x + 1, y1, NAVY)
    for k in range(7):
        c.rect(x - k, y1 - 7 + k, x + k + 1, y1 - 6 + k, NAVY)


def org_chart(rng, w, h):
    """An organisation's structure: one head, its departments and their units."""
    c = Canvas(w, h)
    bw, bh = 150, 46
    c.frame(2, 2, w - 2, h - 2, PALE)
    _box(c, rng, w // 2 - bw // 2, 20, w // 2 + bw // 2, 20 + bh, SKY)
    depts = rng.between(3, max(3, min(5, w // 170)))
    mid_y = 20 + bh + 40
    xs = [w * (2 * i + 1) // (2 * depts) for i in range(depts)]
    c.rect(w // 2 - 1, 20 + bh, w // 2 + 1, mid_y - 20, NAVY)
    c.rect(xs[0], mid_y - 20, xs[-1] + 1, mid_y - 18, NAVY)
    unit_w = min(bw, w // depts - 20)
    for x in xs:
        _arrow_down(c, x, mid_y - 20, mid_y)
        _box(c, rng, x - unit_w // 2, mid_y, x + unit_w // 2, mid_y + bh, CREAM)
        y = mid_y + bh
        for _ in range(rng.between(1, max(1, (h - y - 20) // (bh + 24)))):
            _arrow_down(c, x, y, y + 22)
            _box(c, rng, x - unit_w // 2 + 8, y + 22, x + unit_w // 2 - 8, y + 22 + bh, WHITE)
            y += 22 + bh
    return c


def flow_chart(rng, w, h):
    """A document flow: steps left to right in swim lanes, one lane a participant."""
    c = Canvas(w, h)
    lanes = rng.between(2, 4)
    lane_h = (h - 20) // lanes
    for i in range(lanes):
        y = 10 + i * lane_h
        c.rect(10, y, w - 10, y + lane_h, PALE if i % 2 else WHITE)
        c.frame(10, y, w - 10, y + lane_h, GREY)
        c.rect(10, y, 40, y + lane_h, SKY)
    steps = rng.between(4, 6)
    step_w = (w - 80) // steps
    prev = None
    for s in range(steps):
        lane = rng.below(lanes)
        x0 = 56 + s * step_w
        y0 = 10 + lane * lane_h + lane_h // 2 - 22
        _box(c, rng, x0, y0, x0 + step_w - 30, y0 + 44, CREAM if s % 2 else SKY)
        if prev:
            px, py = prev
            c.rect(px, py - 1, x0 - 14, py + 1, NAVY)
            c.rect(x0 - 16, min(py, y0 + 22), x0 - 14, max(py, y0 + 22) + 1, NAVY)
            c.rect(x0 - 16, y0 + 21, x0, y0 + 23, NAVY)
            for k in range(6):
                c.rect(x0 - 7 + k, y0 + 22 - (6 - k), x0 - 6 + k, y0 + 23 + (6 - k), NAVY)
        prev = (x0 + step_w - 30, y0 + 22)
    return c


KINDS = [form, bar_chart, org_chart, line_chart, flow_chart, pie_chart]


def draw(kind, rng, width, height):
    return KINDS[kind % len(KINDS)](rng, width, height)


def _chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))


def png(canvas):
    w, h = canvas.width, canvas.height
    raw = b"".join(b"\x00" + bytes(canvas.pixels[y * w:(y + 1) * w]) for y in range(h))
    return b"".join([
        b"\x89PNG\r\n\x1a\n",
        _chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 3, 0, 0, 0)),
        _chunk(b"PLTE", bytes(v for rgb in PALETTE for v in rgb)),
        _chunk(b"pHYs", struct.pack(">IIB", 3780, 3780, 1)),
        _chunk(b"IDAT", zlib.compress(raw, 9)),
        _chunk(b"IEND", b""),
    ])


def _record(function, payload):
    assert len(payload) % 2 == 0
    return struct.pack("<IH", 3 + len(payload) // 2, function) + payload


_HIGH_NIBBLE = bytes((i << 4) & 0xFF for i in range(256))


def wmf(canvas):
    """A metafile that stretches the raster over its window, as a 4-bit DIB of the same 16 colours."""
    w, h = canvas.width, canvas.height
    assert w % 8 == 0  # rows of whole 32-bit words, no padding
    rows = b"".join(bytes(canvas.pixels[y * w:(y + 1) * w]) for y in range(h - 1, -1, -1))
    # Two pixels a byte, the left one in the high nibble; colour indexes are below 16, so OR adds.
    high, low = rows[0::2].translate(_HIGH_NIBBLE), rows[1::2]
    bits = (int.from_bytes(high, "big") | int.from_bytes(low, "big")).to_bytes(len(high), "big")
    dib = (struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(bits), 3780, 3780, len(PALETTE), 0)
           + bytes(v for r, g, b in PALETTE for v in (b, g, r, 0)) + bits)
    records = [
        _record(0x0103, struct.pack("<h", 8)),              # SETMAPMODE: anisotropic
        _record(0x020B, struct.pack("<hh", 0, 0)),          # SETWINDOWORG
        _record(0x020C, struct.pack("<hh", h, w)),          # SETWINDOWEXT
        _record(0x0107, struct.pack("<h", 3)),              # SETSTRETCHBLTMODE: colour on colour
        _record(0x0F43, struct.pack("<IHhhhhhhhh", 0x00CC0020, 0, h, w, 0, 0, h, w, 0, 0) + dib),
        _record(0x0000, b""),                               # EOF
    ]
    body = b"".join(records)
    largest = max(len(r) for r in records) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, 9 + len(body) // 2, 0, largest, 0)
    return header + body
