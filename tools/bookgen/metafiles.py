"""The book's charts as Windows metafiles, the way an office suite pastes a chart.

A chart is drawn once as a scene of shapes and labels in pixels at 96 dpi; the scene is then
written as an enhanced metafile (UTF-16 labels) and as a Windows metafile (labels in code page
1251 under a Russian font), both with logical units of a twip so that the player's mapping is
exercised, not bypassed.
"""

import math
import struct

from pictures import PALETTE, BLACK, DARK, SILVER, WHITE, SERIES

UNITS = 15  # logical units (twips) a pixel

SERIES_NAMES = ["Выручка", "Себестоимость", "Прибыль", "Налоги", "Расходы", "Резервы"]
COST_NAMES = ["Материалы", "Оплата труда", "Амортизация", "Услуги сторонних организаций",
              "Прочие расходы", "Налоги и сборы"]

# Scene items:
#   ("rect", x0, y0, x1, y1, fill, pen)    fill and pen are palette indexes or None
#   ("lines", [(x, y), ...], colour, width)
#   ("pie", cx, cy, r, start, end, fill)   angles in degrees, counter-clockwise from 3 o'clock
#   ("text", x, y, string, colour, size, align)   align: "left", "centre" or "right"; y is the top


def _axes(scene, rng, left, top, right, bottom, steps, step):
    scene.append(("rect", left, top, right, bottom, WHITE, None))
    for i in range(steps + 1):
        y = bottom - (bottom - top) * i // steps
        scene.append(("lines", [(left, y), (right, y)], SILVER, 1))
        scene.append(("text", left - 6, y - 7, str(i * step), DARK, 11, "right"))
    scene.append(("lines", [(left, top), (left, bottom), (right, bottom)], BLACK, 2))


def _legend(scene, x, y, colours, names):
    for k, colour in enumerate(colours):
        scene.append(("rect", x, y + k * 20, x + 12, y + k * 20 + 12, colour, BLACK))
        scene.append(("text", x + 18, y + k * 20 - 1, names[k], DARK, 11, "left"))


def bar_chart(rng, w, h, title):
    scene = [("text", w // 2, 8, title, BLACK, 14, "centre")]
    left, top, right, bottom = 50, 40, w - 150, h - 36
    _axes(scene, rng, left, top, right, bottom, 5, rng.choice([5, 10, 20, 25]))
    groups, series = rng.between(4, 7), rng.between(2, 3)
    slot = (right - left - 10) // groups
    bar = max(4, (slot - 12) // series)
    for g in range(groups):
        for s in range(series):
            x = left + 10 + g * slot + s * bar
            height = (bottom - top) * rng.between(15, 95) // 100
            scene.append(("rect", x, bottom - height, x + bar - 2, bottom, SERIES[s], None))
        scene.append(("text", left + 10 + g * slot + slot // 2 - 6, bottom + 6, str(2015 + g),
                      DARK, 11, "centre"))
    _legend(scene, right + 14, top + 16, SERIES[:series], SERIES_NAMES)
    return scene


def line_chart(rng, w, h, title):
    scene = [("text", w // 2, 8, title, BLACK, 14, "centre")]
    left, top, right, bottom = 50, 40, w - 150, h - 36
    _axes(scene, rng, left, top, right, bottom, 4, rng.choice([10, 20, 25]))
    points, series = rng.between(6, 12), rng.between(2, 3)
    months = ["янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"]
    for i in range(points):
        x = left + 10 + (right - left - 20) * i // (points - 1)
        scene.append(("text", x, bottom + 6, months[i], DARK, 11, "centre"))
    for s in range(series):
        level, line = rng.between(20, 80), []
        for i in range(points):
            level = max(5, min(95, level + rng.between(-15, 15)))
            line.append((left + 10 + (right - left - 20) * i // (points - 1),
                         bottom - (bottom - top) * level // 100))
        scene.append(("lines", line, SERIES[s], 3))
        for x, y in line:
            scene.append(("rect", x - 3, y - 3, x + 4, y + 4, SERIES[s], None))
    _legend(scene, right + 14, top + 16, SERIES[:series], SERIES_NAMES)
    return scene


def pie_chart(rng, w, h, title):
    scene = [("text", w // 2, 8, title, BLACK, 14, "centre")]
    shares = [rng.between(5, 40) for _ in range(rng.between(3, 6))]
    total = sum(shares)
    r = min(w - 260, h - 70) // 2
    cx, cy = 30 + r, 44 + r
    angle = 90.0
    for k, share in enumerate(shares):
        sweep = 360.0 * share / total
        scene.append(("pie", cx, cy, r, angle - sweep, angle, SERIES[k % len(SERIES)]))
        angle -= sweep
    names = ["%s, %d%%" % (COST_NAMES[k], 100 * s // total) for k, s in enumerate(shares)]
    _legend(scene, 2 * r + 60, 56, [SERIES[k % len(SERIES)] for k in range(len(shares))], names)
    return scene


CHARTS = {1: bar_chart, 3: line_chart, 5: pie_chart}  # by the picture kinds of pictures.py


def _colour(index):
    r, g, b = PALETTE[index]
    return r | g << 8 | b << 16


def _radial(cx, cy, r, degrees):
    a = math.radians(degrees)
    return round(cx + r * math.cos(a)), round(cy - r * math.sin(a))


# ---- Windows metafile


def _wmf_record(function, *words, tail=b""):
    payload = struct.pack("<%dh" % len(words), *words) + tail
    if len(payload) % 2:
        payload += b"\0"
    return struct.pack("<IH", 3 + len(payload) // 2, function) + payload


def _wmf_pen(colour, width, null=False):
    return struct.pack("<IHHhhI", 8, 0x02FA, 5 if null else 0, width, 0, _colour(colour))


def _wmf_brush(colour):
    return struct.pack("<IHHIH", 7, 0x02FC, 0, _colour(colour), 0)


def wmf(scene, w, h):
    """Each shape's objects take the lowest free slots (pen 0, brush 1; a font 0) and are deleted
    after it, so the object table never holds more than two."""
    records = [_wmf_record(0x0103, 8), _wmf_record(0x020B, 0, 0),
               _wmf_record(0x020C, h * UNITS, w * UNITS), _wmf_record(0x0102, 1)]
    select = lambda *slots: [_wmf_record(0x012D, s) for s in slots]  # noqa: E731
    delete = lambda *slots: [_wmf_record(0x01F0, s) for s in slots]  # noqa: E731
    for item in scene:
        kind = item[0]
        if kind == "rect":
            _, x0, y0, x1, y1, fill, pen = item
            records += [_wmf_pen(pen if pen is not None else BLACK, UNITS, pen is None),
                        _wmf_brush(fill)] + select(0, 1)
            records.append(_wmf_record(0x041B, y1 * UNITS, x1 * UNITS, y0 * UNITS, x0 * UNITS))
            records += delete(0, 1)
        elif kind == "lines":
            _, points, colour, width = item
            records += [_wmf_pen(colour, width * UNITS)] + select(0)
            flat = [v * UNITS for p in points for v in p]
            records.append(_wmf_record(0x0325, len(points), *flat))
            records += delete(0)
        elif kind == "pie":
            _, cx, cy, r, start, end, fill = item
            sx, sy = _radial(cx, cy, r, start)
            ex, ey = _radial(cx, cy, r, end)
            records += [_wmf_pen(WHITE, UNITS), _wmf_brush(fill)] + select(0, 1)
            records.append(_wmf_record(0x081A, *[v * UNITS for v in (
                ey, ex, sy, sx, cy + r, cx + r, cy - r, cx - r)]))
            records += delete(0, 1)
        else:
            _, x, y, text, colour, size, align = item
            face = b"Arial\0"
            font = struct.pack("<hhhhhBBBBBBBB", -size * UNITS, 0, 0, 0, 400, 0, 0, 0, 204, 0, 0,
                               0, 0x22) + face
            records.append(_wmf_record(0x02FB, tail=font))
            records += select(0)
            records.append(_wmf_record(0x0209, *struct.unpack("<hh", struct.pack("<I", _colour(colour)))))
            records.append(_wmf_record(0x012E, {"left": 0, "centre": 6, "right": 2}[align]))
            data = text.encode("cp1251")
            records.append(_wmf_record(0x0A32, y * UNITS, x * UNITS, len(data), 0, tail=data))
            records += delete(0)
    records.append(_wmf_record(0x0000))
    body = b"".join(records)
    largest = max(len(r) for r in records) // 2
    return struct.pack("<HHHIHIH", 1, 9, 0x0300, 9 + len(body) // 2, 2, largest, 0) + body


# ---- Enhanced metafile


def _emf_record(kind, payload):
    payload += b"\0" * (-len(payload) % 4)
    return struct.pack("<II", kind, 8 + len(payload)) + payload


def _emf_select(handle):
    return _emf_record(37, struct.pack("<I", handle))


def _emf_release(*handles):
    # Back to the stock objects before deleting, as a careful writer does.
    out = [_emf_select(0x80000007), _emf_select(0x80000000)]
    return out + [_emf_record(40, struct.pack("<I", h)) for h in handles]


def emf(scene, w, h):
    records = [_emf_record(17, struct.pack("<I", 8)),                       # SETMAPMODE
               _emf_record(9, struct.pack("<ii", w * UNITS, h * UNITS)),   # SETWINDOWEXTEX
               _emf_record(11, struct.pack("<ii", w, h)),                   # SETVIEWPORTEXTEX
               _emf_record(18, struct.pack("<I", 1))]                       # SETBKMODE
    bounds = struct.pack("<iiii", 0, 0, w - 1, h - 1)

    def pen(colour, width, null=False):
        return _emf_record(38, struct.pack("<IIiiI", 1, 5 if null else 0, width, 0, _colour(colour)))

    def brush(colour):
        return _emf_record(39, struct.pack("<IIII", 2, 0, _colour(colour), 0))

    for item in scene:
        kind = item[0]
        if kind == "rect":
            _, x0, y0, x1, y1, fill, outline = item
            records += [pen(outline if outline is not None else BLACK, UNITS, outline is None),
                        brush(fill), _emf_select(1), _emf_select(2),
                        _emf_record(43, struct.pack("<iiii", x0 * UNITS, y0 * UNITS, x1 * UNITS,
                                                    y1 * UNITS))] + _emf_release(1, 2)
        elif kind == "lines":
            _, points, colour, width = item
            flat = [v * UNITS for p in points for v in p]
            records += [pen(colour, width * UNITS), _emf_select(1),
                        _emf_record(87, bounds + struct.pack("<I%dh" % len(flat), len(points), *flat))]
            records += _emf_release(1)
        elif kind == "pie":
            _, cx, cy, r, start, end, fill = item
            sx, sy = _radial(cx, cy, r, start)
            ex, ey = _radial(cx, cy, r, end)
            box = [(cx - r) * UNITS, (cy - r) * UNITS, (cx + r) * UNITS, (cy + r) * UNITS]
            records += [pen(WHITE, UNITS), brush(fill), _emf_select(1), _emf_select(2),
                        _emf_record(47, struct.pack("<8i", *box, sx * UNITS, sy * UNITS,
                                                    ex * UNITS, ey * UNITS))] + _emf_release(1, 2)
        else:
            _, x, y, text, colour, size, align = item
            face = "Arial".encode("utf-16-le").ljust(64, b"\0")
            records.append(_emf_record(82, struct.pack("<IiiiiiBBBBBBBB", 3, -size * UNITS, 0, 0, 0,
                                                       400, 0, 0, 0, 204, 0, 0, 0, 0x22) + face))
            records += [_emf_select(3), _emf_record(24, struct.pack("<I", _colour(colour))),
                        _emf_record(22, struct.pack("<I", {"left": 0, "centre": 6, "right": 2}[align]))]
            data = text.encode("utf-16-le")
            emrtext = struct.pack("<iiIIIiiiiI", x * UNITS, y * UNITS, len(text), 76, 0, 0, 0, 0, 0, 0)
            records.append(_emf_record(84, bounds + struct.pack("<Iff", 1, 1.0, 1.0) + emrtext + data))
            records += [_emf_select(0x8000000D), _emf_record(40, struct.pack("<I", 3))]
    records.append(_emf_record(14, struct.pack("<III", 0, 16, 20)))
    body = b"".join(records)
    frame = struct.pack("<iiii", 0, 0, w * 2540 // 96 - 1, h * 2540 // 96 - 1)
    header = (struct.pack("<II", 1, 88) + bounds + frame
              + struct.pack("<IIIIHHIIIiiii", 0x464D4520, 0x10000, 88 + len(body), len(records) + 1,
                            4, 0, 0, 0, 0, 1920, 1080, 508, 286))
    return header + body
