#!/usr/bin/env python3
"""Draws the pictures carried in the installer archive and writes its privacy
document.

    python3 make_images.py [OUTPUT_DIR]

OUTPUT_DIR defaults to the resources folder that holds this tools folder; the
files go to the same relative paths there. Only the standard library is used
and nothing depends on the clock, the locale or hash order, so two runs write
the same bytes. (The deflate data inside the PNG files could only differ under
another zlib version; the pixels never do.)

The pictures are palette PNGs: every drawing is a handful of flat colours and
gradients, which keeps even the 4096 x 4096 arrow at a few kilobytes.
"""

import math
import os
import struct
import sys
import textwrap
import zlib

# Colours of the artwork, (red, green, blue[, alpha]).
CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255)
BLACK = (20, 20, 20)
GREY = (112, 118, 128)
LIGHT_GREY = (200, 204, 210)
SKY = (57, 169, 220)
DEEP = (22, 84, 150)
NAVY = (27, 42, 74)
ORANGE = (242, 140, 40)
GREEN = (46, 158, 91)
DARK_GREEN = (24, 104, 58)
RED = (208, 52, 44)
YELLOW = (245, 196, 40)
DARK_YELLOW = (204, 150, 20)

# 5 x 7 glyphs of the few characters the artwork writes.
GLYPHS = {
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "?": [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."],
}


class Picture:
    """An indexed-colour raster. Shapes are filled by pixel centres, so the
    coordinates are real numbers and a shape covers the pixels whose centre
    lies inside it. A paint is a palette index or a function of the row that
    gives one (for vertical gradients)."""

    def __init__(self, width, height, background=CLEAR):
        self.width = width
        self.height = height
        self.palette = []
        self._indices = {}
        fill = self.color(background)
        self.rows = [bytearray([fill]) * width for _ in range(height)]

    def color(self, rgba):
        if len(rgba) == 3:
            rgba = (*rgba, 255)
        if rgba not in self._indices:
            if len(self.palette) == 256:
                raise ValueError("more than 256 colours in one picture")
            self._indices[rgba] = len(self.palette)
            self.palette.append(rgba)
        return self._indices[rgba]

    def gradient(self, top, bottom, y0, y1, steps=48):
        """A paint that runs from colour top at row y0 to bottom at row y1."""
        ramp = []
        for i in range(steps):
            t = i / (steps - 1)
            ramp.append(self.color(tuple(round(a + (b - a) * t) for a, b in zip(top, bottom))))

        def paint(y):
            t = (y + 0.5 - y0) / max(1e-9, y1 - y0)
            return ramp[min(steps - 1, max(0, int(t * steps)))]

        return paint

    def _span(self, y, x0, x1, paint):
        if y < 0 or y >= self.height:
            return
        a = max(0, math.ceil(x0 - 0.5))
        b = min(self.width, math.ceil(x1 - 0.5))
        if b > a:
            index = paint(y) if callable(paint) else paint
            self.rows[y][a:b] = bytes([index]) * (b - a)

    def _row_range(self, y0, y1):
        return range(max(0, math.ceil(y0 - 0.5)), min(self.height, math.ceil(y1 - 0.5)))

    def rect(self, x0, y0, x1, y1, paint):
        for y in self._row_range(y0, y1):
            self._span(y, x0, x1, paint)

    def rounded_rect(self, x0, y0, x1, y1, radius, paint):
        for y in self._row_range(y0, y1):
            yc = y + 0.5
            dy = max(y0 + radius - yc, yc - (y1 - radius), 0.0)
            inset = radius - math.sqrt(max(0.0, radius * radius - dy * dy)) if dy else 0.0
            self._span(y, x0 + inset, x1 - inset, paint)

    def circle(self, cx, cy, r, paint):
        for y in self._row_range(cy - r, cy + r):
            dy = y + 0.5 - cy
            if abs(dy) < r:
                dx = math.sqrt(r * r - dy * dy)
                self._span(y, cx - dx, cx + dx, paint)

    def polygon(self, points, paint):
        ys = [p[1] for p in points]
        edges = list(zip(points, points[1:] + points[:1]))
        for y in self._row_range(min(ys), max(ys)):
            yc = y + 0.5
            xs = []
            for (xa, ya), (xb, yb) in edges:
                if (ya <= yc < yb) or (yb <= yc < ya):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                self._span(y, xs[i], xs[i + 1], paint)

    def line(self, x0, y0, x1, y1, width, paint):
        """A stroke with round ends, so that joined strokes meet cleanly."""
        length = math.hypot(x1 - x0, y1 - y0)
        nx = -(y1 - y0) / length * width / 2
        ny = (x1 - x0) / length * width / 2
        self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny),
                      (x0 - nx, y0 - ny)], paint)
        self.circle(x0, y0, width / 2, paint)
        self.circle(x1, y1, width / 2, paint)

    def text(self, s, x, y, scale, paint):
        for ch in s:
            for row, bits in enumerate(GLYPHS[ch]):
                for col, bit in enumerate(bits):
                    if bit == "#":
                        self.rect(x + col * scale, y + row * scale, x + (col + 1) * scale,
                                  y + (row + 1) * scale, paint)
            x += 6 * scale


def text_width(s, scale):
    return (6 * len(s) - 1) * scale


# ---------------------------------------------------------------- encoders


def png_bytes(picture):
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + bytes(row) for row in picture.rows)
    alphas = [c[3] for c in picture.palette]
    while alphas and alphas[-1] == 255:
        alphas.pop()
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", picture.width, picture.height, 8, 3, 0, 0, 0))
    out += chunk(b"PLTE", b"".join(bytes(c[:3]) for c in picture.palette))
    if alphas:
        out += chunk(b"tRNS", bytes(alphas))
    out += chunk(b"IDAT", zlib.compress(raw, 9))
    out += chunk(b"IEND", b"")
    return out


def lzw_codes(indices, min_code_size):
    """GIF's variable-width LZW: yields (code, width) pairs."""
    clear = 1 << min_code_size
    end = clear + 1

    def fresh():
        return {bytes([i]): i for i in range(clear)}, end + 1, min_code_size + 1

    table, next_code, width = fresh()
    yield clear, width
    current = b""
    for index in indices:
        extended = current + bytes([index])
        if extended in table:
            current = extended
            continue
        yield table[current], width
        if next_code == 4096:
            # Table full: start over rather than emit ever-longer strings.
            yield clear, width
            table, next_code, width = fresh()
        else:
            table[extended] = next_code
            next_code += 1
            # The decoder adds its entries one code behind us, so it widens
            # when it has filled the width that we have just exceeded.
            if next_code > (1 << width) and width < 12:
                width += 1
        current = bytes([index])
    if current:
        yield table[current], width
    yield end, width


def gif_bytes(picture):
    colours = [c[:3] for c in picture.palette]
    bits = max(1, math.ceil(math.log2(max(2, len(colours)))))
    colours += [(0, 0, 0)] * ((1 << bits) - len(colours))
    min_code_size = max(2, bits)

    accumulator = 0
    filled = 0
    data = bytearray()
    pixels = b"".join(bytes(row) for row in picture.rows)
    for code, width in lzw_codes(pixels, min_code_size):
        accumulator |= code << filled
        filled += width
        while filled >= 8:
            data.append(accumulator & 0xFF)
            accumulator >>= 8
            filled -= 8
    if filled:
        data.append(accumulator & 0xFF)

    out = bytearray(b"GIF89a")
    # Global colour table present, colour resolution and table size both `bits`.
    flags = 0x80 | ((bits - 1) << 4) | (bits - 1)
    out += struct.pack("<HHBBB", picture.width, picture.height, flags, 0, 0)
    out += b"".join(bytes(c) for c in colours)
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, picture.width, picture.height, 0)
    out.append(min_code_size)
    for i in range(0, len(data), 255):
        block = data[i:i + 255]
        out.append(len(block))
        out += block
    out += b"\x00\x3b"
    return bytes(out)


# ---------------------------------------------------------------- drawings


def product_icon(size):
    """Rounded blue square with a white T: the window icon of the installer
    and of the uninstaller."""
    p = Picture(size, size)
    s = size / 1000
    paint = p.gradient(SKY, DEEP, 40 * s, 960 * s)
    p.rounded_rect(40 * s, 40 * s, 960 * s, 960 * s, 190 * s, paint)
    scale = max(2, round(90 * s))
    p.text("T", (size - text_width("T", scale)) / 2, (size - 7 * scale) / 2, scale, p.color(WHITE))
    if size >= 64:
        p.circle(790 * s, 790 * s, 60 * s, p.color(ORANGE))
    return p


def installer_side_image():
    p = Picture(129, 296)
    p.rect(0, 0, 129, 296, p.gradient(NAVY, DEEP, 0, 296))
    p.circle(64.5, 70, 44, p.color(SKY))
    p.circle(64.5, 70, 38, p.color(DEEP))
    p.text("T", 64.5 - text_width("T", 8) / 2, 42, 8, p.color(WHITE))
    p.text("TARVENIX", (129 - text_width("TARVENIX", 2)) / 2, 140, 2, p.color(WHITE))
    for k, colour in enumerate([(40, 110, 180), (48, 140, 200), SKY]):
        top = 210 + 22 * k
        p.polygon([(0, top + 30), (129, top), (129, top + 16), (0, top + 46)], p.color(colour))
    return p


def heading_image():
    p = Picture(52, 53)
    p.circle(26, 26.5, 24, p.gradient(SKY, DEEP, 2.5, 50.5))
    p.text("T", 26 - text_width("T", 5) / 2, 9, 5, p.color(WHITE))
    return p


def step_arrow(pointing_right):
    p = Picture(24, 24)
    points = [(3, 9), (12, 9), (12, 3), (21, 12), (12, 21), (12, 15), (3, 15)]
    if not pointing_right:
        points = [(24 - x, y) for x, y in points]
    p.polygon(points, p.gradient(SKY, DEEP, 3, 21))
    return p


def check_badge(size):
    p = Picture(size, size)
    s = size / 48
    p.circle(24 * s, 24 * s, 22.5 * s, p.gradient(GREEN, DARK_GREEN, 1.5 * s, 46.5 * s))
    white = p.color(WHITE)
    p.line(13 * s, 25 * s, 21 * s, 33 * s, 6 * s, white)
    p.line(21 * s, 33 * s, 36 * s, 16 * s, 6 * s, white)
    return p


def issue_badge():
    p = Picture(24, 24)
    p.circle(12, 12, 11.5, p.color(RED))
    white = p.color(WHITE)
    p.rect(10.5, 4.5, 13.5, 14, white)
    p.rect(10.5, 16, 13.5, 19, white)
    return p


def info_badge(size):
    p = Picture(size, size)
    s = size / 16
    p.circle(8 * s, 8 * s, 7.5 * s, p.gradient(SKY, DEEP, 0.5 * s, 15.5 * s))
    white = p.color(WHITE)
    p.rect(7 * s, 3 * s, 9 * s, 5 * s, white)
    p.rect(7 * s, 6 * s, 9 * s, 13 * s, white)
    return p


def question_badge(size):
    p = Picture(size, size)
    p.circle(size / 2, size / 2, size / 2 - 0.5, p.gradient(SKY, DEEP, 0, size))
    scale = max(1, size // 11)
    p.text("?", (size - text_width("?", scale)) / 2, (size - 7 * scale) / 2, scale, p.color(WHITE))
    return p


def home_icon():
    p = Picture(16, 16)
    p.rect(3, 7, 13, 15, p.color(LIGHT_GREY))
    p.polygon([(0.5, 8.5), (8, 1), (15.5, 8.5)], p.color(RED))
    p.rect(7, 10, 10, 15, p.color(DEEP))
    return p


def gear_icon():
    p = Picture(16, 16)
    grey = p.color(GREY)
    p.circle(8, 8, 5.2, grey)
    for k in range(8):
        a = k * math.pi / 4
        ux, uy = math.cos(a), math.sin(a)
        vx, vy = -uy, ux
        inner, outer, half = 4.0, 7.6, 1.3
        p.polygon([(8 + ux * inner + vx * half, 8 + uy * inner + vy * half),
                   (8 + ux * outer + vx * half, 8 + uy * outer + vy * half),
                   (8 + ux * outer - vx * half, 8 + uy * outer - vy * half),
                   (8 + ux * inner - vx * half, 8 + uy * inner - vy * half)], grey)
    p.circle(8, 8, 2.2, p.color(CLEAR))
    return p


def folder_icon():
    p = Picture(16, 16)
    back = p.color(DARK_YELLOW)
    p.rect(1, 2.5, 7, 5, back)
    p.rect(1, 4, 15, 14, back)
    p.polygon([(3.5, 7), (16, 7), (14, 14), (1, 14)], p.color(YELLOW))
    return p


def script_icon():
    p = Picture(16, 16)
    p.rect(2.5, 1, 13.5, 15, p.color(GREY))
    p.rect(3.5, 2, 12.5, 14, p.color(WHITE))
    ink = p.color(DEEP)
    for top, right in [(4, 11), (6.5, 11), (9, 11), (11.5, 8)]:
        p.rect(5, top, right, top + 1, ink)
    return p


def warning_sign():
    p = Picture(32, 32)
    p.polygon([(16, 1.5), (31, 29.5), (1, 29.5)], p.color(DARK_YELLOW))
    p.polygon([(16, 4.5), (28.5, 28), (3.5, 28)], p.color(YELLOW))
    ink = p.color(BLACK)
    p.rect(14.5, 11, 17.5, 21, ink)
    p.rect(14.5, 23, 17.5, 26, ink)
    return p


def error_badge():
    p = Picture(32, 32)
    p.circle(16, 16, 15.5, p.color(RED))
    white = p.color(WHITE)
    p.line(10.5, 10.5, 21.5, 21.5, 4, white)
    p.line(21.5, 10.5, 10.5, 21.5, 4, white)
    return p


def maker_logo(size):
    """Navy disc with an orange ring and a white B."""
    p = Picture(size, size)
    s = size / 128
    c = size / 2
    p.circle(c, c, 63.5 * s, p.color(NAVY))
    p.circle(c, c, 55 * s, p.color(ORANGE))
    p.circle(c, c, 49 * s, p.color(NAVY))
    scale = max(2, round(10 * s))
    p.text("B", c - text_width("B", scale) / 2, c - 7 * scale / 2, scale, p.color(WHITE))
    return p


def big_arrow():
    p = Picture(4096, 4096)
    p.polygon([(400, 1536), (2200, 1536), (2200, 700), (3700, 2048), (2200, 3396), (2200, 2560),
               (400, 2560)], p.color(SKY))
    return p


def shield():
    width, height = 575, 535
    p = Picture(width, height)

    def outline(inset):
        left, right, top = 30 + inset, width - 30 - inset, 15 + inset
        shoulder, tip = 250, height - 12 - inset * 1.4
        cx = width / 2
        right_side = [(right, top), (right, shoulder)]
        # Quadratic curve from the shoulder down to the tip.
        for i in range(1, 25):
            t = i / 24
            x = (1 - t) ** 2 * right + 2 * (1 - t) * t * right + t * t * cx
            y = (1 - t) ** 2 * shoulder + 2 * (1 - t) * t * (tip - 60) + t * t * tip
            right_side.append((x, y))
        left_side = [(width - x, y) for x, y in reversed(right_side[:-1])]
        return [(cx, top)] + right_side + left_side, right_side

    whole, _ = outline(0)
    p.polygon(whole, p.color(NAVY))
    inner, inner_right = outline(28)
    p.polygon(inner, p.gradient(SKY, DEEP, 43, height))
    p.polygon([(width / 2, inner[0][1])] + inner_right, p.gradient(YELLOW, DARK_YELLOW, 43, height))
    return p


def sibling_icon():
    p = Picture(60, 60)
    p.rounded_rect(0, 0, 60, 60, 12, p.gradient(GREEN, DARK_GREEN, 0, 60))
    p.text("S", (60 - text_width("S", 6)) / 2, 9, 6, p.color(WHITE))
    return p


def link_icon():
    p = Picture(16, 16)
    p.rounded_rect(1, 5, 9, 11, 3, p.color(DEEP))
    p.rounded_rect(3, 7, 7, 9, 1, p.color(CLEAR))
    p.rounded_rect(7, 5, 15, 11, 3, p.color(SKY))
    p.rounded_rect(9, 7, 13, 9, 1, p.color(CLEAR))
    return p


def history_icon():
    # A clock face: the licence page's "history" icon.
    p = Picture(16, 16)
    p.circle(8, 8, 7.5, p.color(DEEP))
    p.circle(8, 8, 6, p.color(WHITE))
    navy = p.color(NAVY)
    p.line(8, 8, 8, 3.5, 1.5, navy)
    p.line(8, 8, 11.5, 10, 1.5, navy)
    return p


def flag():
    p = Picture(24, 19, WHITE)
    red = p.color(RED)
    p.rect(10, 0, 14, 19, red)
    p.rect(0, 7.5, 24, 11.5, red)
    return p


# ---------------------------------------------------------------- privacy PDF

PRIVACY_PAGES = [
    ("Brevalon Privacy Notice for Tarvenix", [
        ("1. Who We Are",
         "Brevalon (\"we\", \"us\") publishes Tarvenix, a desktop application for configuring "
         "microcontrollers. This notice explains which information the application collects "
         "about its use, why we collect it and what you can do about it. It applies to the "
         "application and its installer; our web sites have notices of their own."),
        ("2. What We Collect",
         "When the collection of usage statistics is enabled, the application records which of "
         "its features are used and how often: for example that a project was opened, that a "
         "code generation ran, or that a settings page was shown. Each record carries the "
         "application version, the operating system family and a random installation number "
         "that is created on your computer and is not derived from any of your data."),
        ("3. What We Do Not Collect",
         "The statistics contain no project content, no file names, no source code, no names, "
         "no e-mail addresses and no network addresses that we keep. We do not combine the "
         "statistics with other information about you, and we do not try to find out who you "
         "are from them."),
    ]),
    ("Why and How Long", [
        ("4. Why We Collect It",
         "We use the statistics to learn which features matter to the people who use the "
         "application, to find features that are hard to use or that fail, and to decide where "
         "to put our development effort. We do not use them for advertising and we do not sell "
         "them."),
        ("5. Legal Basis",
         "We process the statistics on the basis of our legitimate interest in improving the "
         "application. Because the records cannot be linked to a person, the processing has no "
         "noticeable effect on you; you can still stop it at any time, as described below."),
        ("6. Storage and Retention",
         "The records are sent over an encrypted connection and stored on servers operated for "
         "us in the European Economic Area. Individual records are deleted after twenty-four "
         "months; only counts and totals computed from them are kept longer."),
        ("7. Who Receives It",
         "Our affiliates and the service providers that run the servers for us receive the "
         "records only as far as they need them to do that work, and are bound by contract to "
         "keep them confidential and to use them for no other purpose."),
    ]),
    ("Your Choices", [
        ("8. Stopping the Collection",
         "You can stop the collection at any time, with effect for the future, in the "
         "application under Help > User Preferences > General Settings. The installer records "
         "the setting for the installed version; changing it later in the application takes "
         "precedence."),
        ("9. Your Rights",
         "Where the law gives you rights of access, correction, deletion, restriction or "
         "objection, you may use them by writing to us. Since the records do not identify you, "
         "we may ask for the installation number shown in the application's About window in "
         "order to find the records of your installation."),
        ("10. Contact and Changes",
         "Questions about this notice can be sent to privacy@brevalon.example. We will publish "
         "any change to this notice with the next version of the application, and the version "
         "of the notice that you accepted stays available in the installation directory."),
    ]),
]


def pdf_string(text):
    return "(" + text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)") + ")"


def page_content(title, sections):
    ops = ["BT", "/F2 18 Tf", "72 760 Td", pdf_string(title) + " Tj", "ET"]
    y = 720
    for heading, body in sections:
        ops += ["BT", "/F2 12 Tf", "72 %d Td" % y, pdf_string(heading) + " Tj", "ET"]
        y -= 18
        ops += ["BT", "/F1 10.5 Tf", "14 TL", "72 %d Td" % y]
        for line in textwrap.wrap(body, 92):
            ops.append(pdf_string(line) + " '")
            y -= 14
        ops.append("ET")
        y -= 22
    ops += ["BT", "/F1 9 Tf", "72 40 Td",
            pdf_string("Brevalon - Tarvenix privacy notice - revision 2") + " Tj", "ET"]
    return "\n".join(ops).encode("ascii")


def privacy_pdf():
    objects = []  # bodies of objects 1..n

    def add(body):
        objects.append(body)
        return len(objects)

    catalog = add(None)
    pages = add(None)
    regular = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                  b"/Encoding /WinAnsiEncoding >>")
    bold = add(b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold "
               b"/Encoding /WinAnsiEncoding >>")
    kids = []
    for title, sections in PRIVACY_PAGES:
        content = page_content(title, sections)
        stream = add(b"<< /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
        kids.append(add(b"<< /Type /Page /Parent %d 0 R /MediaBox [0 0 612 792] "
                        b"/Resources << /Font << /F1 %d 0 R /F2 %d 0 R >> >> "
                        b"/Contents %d 0 R >>" % (pages, regular, bold, stream)))
    objects[catalog - 1] = b"<< /Type /Catalog /Pages %d 0 R >>" % pages
    objects[pages - 1] = (b"<< /Type /Pages /Kids [" +
                          b" ".join(b"%d 0 R" % k for k in kids) +
                          b"] /Count %d >>" % len(kids))
    info = add(b"<< /Title (Brevalon Privacy Notice for Tarvenix) /Author (Brevalon) "
               b"/Producer (make_images.py) >>")

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n" % (len(objects) + 1)
    out += b"0000000000 65535 f \n"
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += (b"trailer\n<< /Size %d /Root %d 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" %
            (len(objects) + 1, catalog, info, xref))
    return bytes(out)


# ---------------------------------------------------------------- outputs

MAKER = "com/bv/lumivane/install/"
# The framework's own icons, for ids the installer's icon table does not
# replace. Kept under a prefix that the uninstaller copy includes.
FRAMEWORK_IMG = "com/izforge/izpack/img/"

# Relative path -> (encoder, drawing). The tests draw the pictures again to
# compare them with what independent readers decode from the files.
PICTURES = {
    "Installer.image": (png_bytes, installer_side_image),
    "Heading.image": (png_bytes, heading_image),
    "JFrameIcon.png": (png_bytes, lambda: product_icon(1000)),
    "previous.png": (png_bytes, lambda: step_arrow(False)),
    "next.png": (png_bytes, lambda: step_arrow(True)),
    "checked.png": (png_bytes, lambda: check_badge(48)),
    "config_ok.png": (png_bytes, lambda: check_badge(24)),
    "config_issue.png": (png_bytes, issue_badge),
    "info_small.png": (png_bytes, lambda: info_badge(16)),
    "question_small.png": (png_bytes, lambda: question_badge(16)),
    "home.png": (png_bytes, home_icon),
    "preferences.png": (png_bytes, gear_icon),
    "open.png": (png_bytes, folder_icon),
    "script.png": (png_bytes, script_icon),
    "question.png": (png_bytes, lambda: question_badge(32)),
    "messagebox_warning.png": (png_bytes, warning_sign),
    "info.png": (png_bytes, lambda: info_badge(32)),
    "error.png": (png_bytes, error_badge),
    "flag.eng": (gif_bytes, flag),
    MAKER + "info_small.png": (png_bytes, lambda: info_badge(16)),
    MAKER + "Tarvenix.png": (png_bytes, lambda: product_icon(16)),
    MAKER + "brevalon_logo.png": (png_bytes, lambda: maker_logo(128)),
    MAKER + "brevalon_popup_logo.png": (png_bytes, lambda: maker_logo(68)),
    MAKER + "arrow.png": (png_bytes, big_arrow),
    MAKER + "shield.png": (png_bytes, shield),
    MAKER + "Scoutrel.png": (png_bytes, sibling_icon),
    FRAMEWORK_IMG + "JFrameIcon.png": (png_bytes, lambda: product_icon(32)),
    FRAMEWORK_IMG + "stepback.png": (png_bytes, lambda: step_arrow(False)),
    FRAMEWORK_IMG + "stepforward.png": (png_bytes, lambda: step_arrow(True)),
    FRAMEWORK_IMG + "check.png": (png_bytes, lambda: check_badge(48)),
    FRAMEWORK_IMG + "done.png": (png_bytes, lambda: check_badge(24)),
    FRAMEWORK_IMG + "stop.png": (png_bytes, issue_badge),
    FRAMEWORK_IMG + "information.png": (png_bytes, lambda: info_badge(16)),
    FRAMEWORK_IMG + "help.png": (png_bytes, lambda: question_badge(16)),
    FRAMEWORK_IMG + "tip.png": (png_bytes, lambda: info_badge(16)),
    FRAMEWORK_IMG + "home.png": (png_bytes, home_icon),
    FRAMEWORK_IMG + "preferences.png": (png_bytes, gear_icon),
    FRAMEWORK_IMG + "open.png": (png_bytes, folder_icon),
    FRAMEWORK_IMG + "edit.png": (png_bytes, script_icon),
    FRAMEWORK_IMG + "link16x16.png": (png_bytes, link_icon),
    FRAMEWORK_IMG + "history.png": (png_bytes, history_icon),
}

DOCUMENTS = {
    "privacy_license.pdf": privacy_pdf,
}


def outputs():
    """(relative path, bytes) of every file this script makes."""
    for relative, (encode, draw) in PICTURES.items():
        yield relative, encode(draw())
    for relative, make in DOCUMENTS.items():
        yield relative, make()


def main(argv):
    if len(argv) > 2:
        sys.stderr.write("usage: make_images.py [OUTPUT_DIR]\n")
        return 2
    resources = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out_dir = argv[1] if len(argv) == 2 else resources
    for relative, data in outputs():
        path = os.path.join(out_dir, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
