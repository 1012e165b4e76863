#!/usr/bin/env python3
"""Writes the sample book: DOC_1.rtf ... DOC_28.rtf, each titled with its caption in the contents tree.

    bookgen.py --ui app/TForm1.ui --out DIR [--only 3,19]

The captions are read from the main window's layout, so the tree and the chapters never disagree.
The same inputs give the same bytes on every run and machine.
"""

import argparse
import os
import sys
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True  # the build runs this from the source tree; leave no caches there
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import boilerplate  # noqa: E402
import chapters  # noqa: E402
import metafiles  # noqa: E402
import pictures  # noqa: E402
import rtf  # noqa: E402
from prose import Prose  # noqa: E402
from rng import Rng  # noqa: E402

HEADINGS = (0, 5, 24)
# Entry index of the contents tree -> chapter number; entry 23 holds the chapter added last.
CHAPTER_OF_ENTRY = {i: i for i in range(1, 5)}
CHAPTER_OF_ENTRY.update({i: i - 1 for i in range(6, 23)})
CHAPTER_OF_ENTRY.update({23: 28})
CHAPTER_OF_ENTRY.update({i: i - 3 for i in range(25, 31)})

FORBIDDEN = set('\\/:*?"<>|')
MAX_CAPTION = 73

# chapter -> (shape, size in bytes, pictures (count, width range, height range))
PLAN = {
    1: ("order", 42_676, None),
    2: ("chart", 884_517, None),
    3: ("policy1", 17_735_108, (28, (440, 600), (280, 400))),
    4: ("policy2", 902_316, (2, (480, 560), (300, 360))),
    5: ("standard", 486_205, (1, (360, 440), (240, 300))),
    6: ("standard", 251_873, None),
    7: ("standard", 467_460, (1, (360, 440), (240, 300))),
    8: ("standard", 318_994, None),
    9: ("standard", 502_117, (1, (360, 440), (240, 300))),
    10: ("standard", 298_431, None),
    11: ("standard", 276_058, None),
    12: ("standard", 233_716, None),
    13: ("standard", 541_284, (1, (360, 440), (240, 300))),
    14: ("standard", 402_569, None),
    15: ("standard", 347_902, None),
    16: ("standard", 265_133, None),
    17: ("standard", 309_655, None),
    18: ("standard", 498_731, (1, (360, 440), (240, 300))),
    19: ("standard", 4_135_631, (6, (480, 640), (300, 420))),
    20: ("standard", 1_213_014, (2, (480, 560), (300, 360))),
    21: ("standard", 1_003_426, (1, (360, 440), (240, 300))),
    22: ("guidance", 406_270, (1, (360, 440), (240, 300))),
    23: ("guidance", 318_406, None),
    24: ("guidance", 167_985, None),
    25: ("guidance", 98_347, None),
    26: ("guidance", 304_112, None),
    27: ("guidance", None, None),  # whatever brings the book to its total
    28: ("standard", 2_109_745, (3, (480, 600), (300, 400))),
}
BOOK_TOTAL = 34_831_307
# Chapters whose charts were pasted from a spreadsheet: metafiles, some enhanced with a
# Windows metafile beside them, some Windows metafiles alone.
METAFILE_CHAPTERS = {4, 19, 20, 28}
# Chapters saved by an older word processor, without theme and data store.
UNTHEMED = {1, 24, 25}


def target_size(number):
    size = PLAN[number][1]
    if size is None:
        size = BOOK_TOTAL - sum(s for _, s, _ in PLAN.values() if s is not None)
    return size


def read_captions(ui_path):
    """The 31 captions of the tree TreeView1, in depth-first order."""
    tree = ElementTree.parse(ui_path)
    widget = next((w for w in tree.iter("widget") if w.get("name") == "TreeView1"), None)
    if widget is None:
        raise SystemExit("%s: no widget TreeView1" % ui_path)
    found = []

    def walk(element, level):
        for item in element.findall("item"):
            text = item.find("property[@name='text']/string")
            found.append((level, "" if text is None or text.text is None else text.text))
            walk(item, level + 1)

    walk(widget, 0)
    problems = []
    if len(found) != 31:
        problems.append("the tree has %d entries, not 31" % len(found))
    for index, (level, caption) in enumerate(found):
        if (level == 0) != (index in HEADINGS):
            problems.append("entry %d is at level %d" % (index, level))
        try:
            size = len(caption.encode("cp1251"))
        except UnicodeEncodeError:
            problems.append("entry %d is not Windows-1251 text" % index)
            continue
        if not caption or size > MAX_CAPTION:
            problems.append("entry %d is %d bytes long (1..%d)" % (index, size, MAX_CAPTION))
        if any(c in FORBIDDEN or ord(c) < 32 for c in caption):
            problems.append("entry %d has a character a file name cannot hold" % index)
        if caption != caption.strip(" .") or caption != caption.strip():
            problems.append("entry %d begins or ends with a space or a dot" % index)
    if problems:
        raise SystemExit("%s: %s" % (ui_path, "; ".join(problems)))
    return [caption for _, caption in found]


def _body(shape, w, prose, rng, title, state, scale):
    if shape == "order":
        return chapters.order_body(w, prose, rng, title, state)
    if shape == "chart":
        return chapters.chart_body(w, prose, rng, title)
    if shape == "policy1":
        return chapters.policy_body(w, prose, rng, title, chapters.POLICY_SECTIONS_1)
    if shape == "policy2":
        return chapters.policy_body(w, prose, rng, title, chapters.POLICY_SECTIONS_2)
    if shape == "standard":
        return chapters.standard_body(w, prose, rng, title, scale)
    return chapters.guidance_body(w, prose, rng, title, scale)


def build(number, title):
    shape, _, picture_plan = PLAN[number]
    target = target_size(number)
    root = Rng(number * 7919 + 1)
    w = rtf.Writer(root.fork(1))
    prose = Prose(root.fork(2))
    rng = root.fork(3)

    figures = []
    if picture_plan:
        count, (w_lo, w_hi), (h_lo, h_hi) = picture_plan
        prng = root.fork(4)
        charts = 0
        for k in range(count):
            kind = (number + k) % len(pictures.KINDS)
            width, height = prng.between(w_lo, w_hi) // 8 * 8, prng.between(h_lo, h_hi) // 2 * 2
            caption = chapters.PICTURE_CAPTIONS[kind]
            chart = metafiles.CHARTS.get(kind)
            if number in METAFILE_CHAPTERS and chart:
                scene = chart(prng, width, height, caption)
                wmf = metafiles.wmf(scene, width, height)
                emf = metafiles.emf(scene, width, height) if (number + charts) % 2 == 0 else None
                figures.append(w.metafile_picture(width, height, wmf, emf, caption))
                charts += 1
            else:
                canvas = pictures.draw(kind, prng, width, height)
                figures.append(w.picture(canvas, caption))
    closing_tail = chapters.order_tail(w, rng) if shape == "order" else ""
    end = boilerplate.tail(number, number not in UNTHEMED)
    lists_base = len(boilerplate.list_tables(0))
    head_base = len(boilerplate.head(title, number, w, 1))
    budget = target - head_base - len(end) - len(closing_tail) - sum(map(len, figures))

    list_sizes = {}

    def lists_cost():
        n = w.numbered_lists
        if n not in list_sizes:
            list_sizes[n] = len(boilerplate.list_tables(n)) - lists_base
        return list_sizes[n]

    body, size, placed = [], 0, 0
    reserve = min(8000, budget // 8)
    state = {}
    # Long chapters have longer sections, not only more worked examples at the end.
    scale = max(1, budget // 250_000)
    for block in _body(shape, w, prose, rng, title, state, scale):
        if size + len(block) + lists_cost() > budget - reserve:
            break
        body.append(block)
        size += len(block)
        while placed < len(figures) and size >= (placed + 1) * budget // (len(figures) + 1):
            body.append(figures[placed])
            placed += 1
    body += figures[placed:]

    # The closing paragraphs are cut to the room left, so the chapter weighs what it should.
    if shape == "order":
        def make(text, k):
            return chapters.order_point(w, state["n"] + k, "Установить, что " + text[0].lower() + text[1:])
    else:
        body.append(w.heading(1, "Заключительные положения"))
        size += len(body[-1])

        def make(text, k):
            return w.paragraph(text)
    k = 0
    while True:
        gap = budget - size - lists_cost()
        text, block = "", None
        for _ in range(60):
            candidate = (text + " " + prose.sentence()).strip()
            rendered = make(candidate, k)
            if len(rendered) <= gap and len(candidate) < 1500:
                text, block = candidate, rendered
        if block is None:
            break
        body.append(block)
        size += len(block)
        k += 1

    pages = max(1, w.chars // 1800 + w.pictures)
    document = boilerplate.head(title, number, w, pages) + "".join(body) + closing_tail + end
    return document.encode("ascii")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ui", required=True, help="the main window's layout holding the captions")
    parser.add_argument("--out", required=True, help="folder for DOC_1.rtf ... DOC_28.rtf")
    parser.add_argument("--only", help="comma-separated chapter numbers to write")
    args = parser.parse_args()

    captions = read_captions(args.ui)
    titles = {chapter: captions[index] for index, chapter in CHAPTER_OF_ENTRY.items()}
    wanted = sorted(titles) if not args.only else [int(n) for n in args.only.split(",")]
    os.makedirs(args.out, exist_ok=True)
    for number in wanted:
        data = build(number, titles[number])
        target = target_size(number)
        if abs(len(data) - target) > target // 200:
            raise SystemExit("DOC_%d came out %d bytes, expected about %d" % (number, len(data), target))
        path = os.path.join(args.out, "DOC_%d.rtf" % number)
        # An unchanged chapter keeps its file and time stamp, so the build does not embed it again.
        if os.path.exists(path) and os.path.getsize(path) == len(data):
            with open(path, "rb") as old:
                if old.read() == data:
                    continue
        with open(path + ".part", "wb") as out:
            out.write(data)
        os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
