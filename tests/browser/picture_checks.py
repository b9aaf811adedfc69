#!/usr/bin/env python3
"""Checks of a profile drawing, by the XML parser and on the browser's picture.

    picture_checks.py svg DRAWING LINES [TABLE] [levels]
        DRAWING parses as XML; its root is an <svg> with a viewBox that matches
        its size; it holds no script, no external reference and only generic
        font families; it has LINES elements carrying data-line (their labels
        those of the CSV TABLE, when given), and within each row the drawn
        height of every pipe is in the ratio of the diameters (those of TABLE,
        or those of the captions). With "levels": every row has one ground
        line and a manhole at every node, each from the ground down to the
        lowest invert of the pipes there; without, neither. Prints
        "WIDTH HEIGHT".
    picture_checks.py png PICTURE WIDTH HEIGHT [levels]
        PICTURE is a PNG of WIDTH x HEIGHT pixels that is not blank: ink in its
        top and its bottom part, and the blue of the water somewhere; with
        "levels", the brown of the ground too.
"""

import csv
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

SVG = "{http://www.w3.org/2000/svg}"
GENERIC_FAMILIES = {"serif", "sans-serif", "monospace", "cursive", "fantasy", "system-ui"}
DIAMETER = re.compile(r"\bD (\d+(?:\.\d+)?) m\b")


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def points_of(element):
    return [tuple(map(float, p.split(","))) for p in element.get("points").split()]


def ground_y_at(ground, x):
    """The highest level (the least y) of the ground line at x."""
    found = []
    for (x0, y0), (x1, y1) in zip(ground, ground[1:]):
        if min(x0, x1) - 0.02 <= x <= max(x0, x1) + 0.02:
            found.append(y0 if x1 == x0 else y0 + (y1 - y0) * (x - x0) / (x1 - x0))
    return min(found) if found else None


def check_ground(row, label_of_row):
    grounds = [p for p in row.iter(SVG + "polyline") if p.get("class") == "ground"]
    manholes = [r for r in row.iter(SVG + "rect") if r.get("class") == "manhole"]
    pipes = [g for g in row.iter(SVG + "g") if "data-line" in g.attrib]
    if len(grounds) != 1:
        fail("%s has %d ground lines" % (label_of_row, len(grounds)))
    if len(manholes) != len(pipes) + 1:
        fail("%s has %d manholes for %d pipes" % (label_of_row, len(manholes), len(pipes)))
    ground = points_of(grounds[0])
    # The inverts at each node: the ends of the wall polygons.
    inverts = []
    for pipe in pipes:
        wall = [p for p in pipe.iter(SVG + "polygon") if p.get("class") == "wall"][0]
        points = points_of(wall)
        inverts += [points[3], points[2]]  # invert start, invert end
    for manhole in manholes:
        x = float(manhole.get("x")) + float(manhole.get("width")) / 2
        top = float(manhole.get("y"))
        bottom = top + float(manhole.get("height"))
        at_ground = ground_y_at(ground, x)
        if at_ground is None or abs(top - at_ground) > 0.03:
            fail("%s: the manhole at x %.2f starts at %.2f, the ground there is at %s" %
                 (label_of_row, x, top, at_ground))
        here = [y for (ix, y) in inverts if abs(ix - x) < 0.02]
        if not here:
            fail("%s: the manhole at x %.2f is at no pipe's end" % (label_of_row, x))
        if bottom < max(here) - 0.03:
            fail("%s: the manhole at x %.2f ends at %.2f, above an invert at %.2f" %
                 (label_of_row, x, bottom, max(here)))


def check_svg(path, lines, table, levels):
    root = ET.parse(path).getroot()  # raises on anything not well-formed
    if root.tag != SVG + "svg":
        fail("the root is " + root.tag)
    view_box = [float(v) for v in root.get("viewBox", "").split()]
    if len(view_box) != 4 or view_box[:2] != [0, 0]:
        fail("no viewBox of the form 0 0 W H")
    width, height = view_box[2], view_box[3]
    if float(root.get("width")) != width or float(root.get("height")) != height:
        fail("width and height differ from the viewBox")

    for element in root.iter():
        name = element.tag.replace(SVG, "")
        if name in ("script", "foreignObject", "image", "use", "iframe"):
            fail("a <%s> element" % name)
        for attribute, value in element.attrib.items():
            if "href" in attribute or attribute.startswith("on"):
                fail("attribute %s" % attribute)
            if "url(" in value:
                fail("a url() in " + attribute)
        text = element.text or ""
        if name == "style":
            if "url(" in text or "@import" in text or "@font-face" in text:
                fail("an external reference in the style")
            for family in re.findall(r"font-family:([^;}]*)", text):
                for one in family.split(","):
                    if one.strip().strip("'\"") not in GENERIC_FAMILIES:
                        fail("font family " + one)
        family = element.get("font-family")
        if family and family not in GENERIC_FAMILIES:
            fail("font family " + family)

    pipes = [e for e in root.iter() if "data-line" in e.attrib]
    if len(pipes) != lines:
        fail("%d elements carry data-line, not %d" % (len(pipes), lines))
    diameters = None
    if table:
        with open(table, newline="", encoding="utf-8") as f:
            rows = list(csv.reader(f))[1:]
        labels = [row[0] for row in rows]
        if sorted(labels) != sorted(p.get("data-line") for p in pipes):
            fail("the data-line labels are not those of the table")
        diameters = {row[0]: float(row[4]) for row in rows}

    row_count = 0
    for row in root.iter(SVG + "g"):
        if row.get("class") != "row":
            continue
        row_count += 1
        heading = "".join(next(t for t in row.iter(SVG + "text")
                               if t.get("class") == "heading").itertext())
        if levels:
            check_ground(row, heading)
        elif any(e.get("class") in ("ground", "manhole") for e in row.iter()):
            fail("%s: a ground or a manhole without levels" % heading)
        scales = []
        for pipe in row.iter(SVG + "g"):
            label = pipe.get("data-line")
            if label is None:
                continue
            wall = [p for p in pipe.iter(SVG + "polygon") if p.get("class") == "wall"]
            if len(wall) != 1:
                fail("pipe %s has %d walls" % (label, len(wall)))
            points = [tuple(map(float, p.split(","))) for p in wall[0].get("points").split()]
            drawn = points[3][1] - points[0][1]  # invert below crown, at the start
            if diameters is not None:
                d = diameters[label]
            else:
                caption = " ".join("".join(t.itertext()) for t in pipe.iter(SVG + "text"))
                found = DIAMETER.search(caption)
                if not found:
                    fail("no diameter in the caption of " + label)
                d = float(found.group(1))
            if d > 0:
                scales.append((drawn / d, d, label))
        if scales:
            first = scales[0][0]
            for scale, d, label in scales:
                # positions are written to 0.01 px
                if abs(scale - first) * d > 0.03:
                    fail("pipe %s is drawn %.3f px per m of D, the row's first %.3f" %
                         (label, scale, first))
    if row_count == 0:
        fail("no row drawn")
    print("%d %d" % (round(width), round(height)))


def png_pixels(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("not a PNG")
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    if depth != 8 or colour not in (2, 6) or interlace:
        fail("PNG of depth %d colour %d interlace %d" % (depth, colour, interlace))
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def check_png(path, width, height, levels):
    got_width, got_height, channels, rows = png_pixels(path)
    if (got_width, got_height) != (width, height):
        fail("the picture is %dx%d, not %dx%d" % (got_width, got_height, width, height))
    ink_rows, ink, blue, brown = [], 0, 0, 0
    for line in rows:
        count = 0
        for i in range(0, len(line), channels):
            r, g, b = line[i], line[i + 1], line[i + 2]
            if r < 200 or g < 200 or b < 200:
                count += 1
            if b > 180 and r < 170 and b - r > 50:
                blue += 1
            if 110 < r < 170 and 60 < g < 120 and b < 80 and r - b > 60:
                brown += 1
        ink_rows.append(count)
        ink += count
    if ink < 0.005 * width * height:
        fail("the picture is blank (%d pixels of ink)" % ink)
    if sum(ink_rows[:height // 10]) == 0 or sum(ink_rows[height - height // 4:]) == 0:
        fail("nothing drawn in the top or the bottom part of the picture")
    if blue == 0:
        fail("no water drawn")
    if levels and brown == 0:
        fail("no ground drawn")
    print("%s: %dx%d, %d pixels of ink, %d of water, %d of ground" %
          (path, width, height, ink, blue, brown))


if __name__ == "__main__":
    arguments = [a for a in sys.argv[1:] if a != "levels"]
    with_levels = "levels" in sys.argv[2:]
    if arguments[0] == "svg":
        check_svg(arguments[1], int(arguments[2]), arguments[3] if len(arguments) > 3 else None,
                  with_levels)
    elif arguments[0] == "png":
        check_png(arguments[1], int(arguments[2]), int(arguments[3]), with_levels)
    else:
        fail("unknown check " + sys.argv[1])
