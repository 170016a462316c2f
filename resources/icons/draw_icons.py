#!/usr/bin/env python3
"""Draws the toolbar/tree icons of this directory as PNG files.

Run from anywhere:  python3 resources/icons/draw_icons.py
The small icons are drawn from character maps (one character per pixel,
see PALETTE); the larger window icons are drawn with simple shape
primitives so that they stay crisp at every size.  Only the Python 3
standard library is used (zlib + struct for the PNG encoder).
"""

import os
import struct
import zlib

OUT_DIR = os.path.dirname(os.path.abspath(__file__))


# --------------------------------------------------------------------------
# PNG output
# --------------------------------------------------------------------------

def write_png(path, pixels):
    """pixels: list of rows, each a list of (r, g, b, a) tuples."""
    height = len(pixels)
    width = len(pixels[0])
    raw = bytearray()
    for row in pixels:
        assert len(row) == width
        raw.append(0)  # filter type: none
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return (struct.pack(">I", len(data)) + body
                + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF))

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def rgb(hex_code, alpha=255):
    hex_code = hex_code.lstrip("#")
    return (int(hex_code[0:2], 16), int(hex_code[2:4], 16),
            int(hex_code[4:6], 16), alpha)


CLEAR = (0, 0, 0, 0)

# --------------------------------------------------------------------------
# Colours
# --------------------------------------------------------------------------

PALETTE = {
    ".": CLEAR,
    # folders
    "O": rgb("4a3600"),   # folder outline (dark brown)
    "Y": rgb("f6cc3c"),   # folder yellow
    "L": rgb("fce98e"),   # folder highlight
    "D": rgb("d19a12"),   # folder shade
    "B": rgb("c98f10"),   # inside of an open folder
    # pages
    "K": rgb("303030"),   # page outline
    "W": rgb("ffffff"),   # paper
    "G": rgb("d4d4d4"),   # folded corner
    "g": rgb("a8a8a8"),   # text lines on the page
    # red band of the document icon
    "R": rgb("d01c1c"),   # red
    "r": rgb("ee5a4a"),   # red highlight
    "M": rgb("640000"),   # band outline (dark red)
    # the letter T
    "T": rgb("f5c400"),   # yellow
    "t": rgb("8a6400"),   # its dark outline
    # solution mark
    "E": rgb("2eaa2e"),   # green
    "e": rgb("8ee28e"),   # green highlight
    "N": rgb("0c4a0c"),   # dark green outline
    # magnifying glass
    "Q": rgb("262626"),   # outline
    "S": rgb("9aa4ae"),   # metal rim
    "s": rgb("d8dee4"),   # rim highlight
    "C": rgb("bfe3f7"),   # glass
    "c": rgb("ffffff"),   # glass reflection
    "H": rgb("7a4a1c"),   # handle
    "h": rgb("b07638"),   # handle highlight
}


def from_map(rows):
    width = len(rows[0])
    out = []
    for y, row in enumerate(rows):
        if len(row) != width:
            raise ValueError("row %d has %d pixels, expected %d" % (y, len(row), width))
        out.append([PALETTE[ch] for ch in row])
    return out


# --------------------------------------------------------------------------
# 14x14 character-map icons
# --------------------------------------------------------------------------

FOLDER_CLOSED = [
    "..............",
    "..............",
    ".OOOOO........",
    "OLLLLLO.......",
    "OYYYYYYOOOOOO.",
    "OLLLLLLLLLLLLO",
    "OYYYYYYYYYYYYO",
    "OYYYYYYYYYYYYO",
    "OYYYYYYYYYYYYO",
    "OYYYYYYYYYYYYO",
    "OYYYYYYYYYYYYO",
    "ODDDDDDDDDDDDO",
    ".OOOOOOOOOOOO.",
    "..............",
]

FOLDER_OPEN = [
    "..............",
    "..............",
    ".OOOOO........",
    "OLLLLLO.......",
    "OBBBBBBOOOOO..",
    "OBBBBBBBBBBBO.",
    "OBBOOOOOOOOOOO",
    "OBBOLLLLLLLLLO",
    "OBOYYYYYYYYYO.",
    "OBOYYYYYYYYYO.",
    "OOYYYYYYYYYO..",
    "OOYYYYYYYYYO..",
    "ODDDDDDDDDO...",
    "OOOOOOOOOOO...",
]

# page with folded corner and a red "PDF" band
DOCUMENT_PDF = [
    "..KKKKKKK.....",
    "..KWWWWWKK....",
    "..KWggggKGK...",
    "..KWWWWWKGGK..",
    "..KWgggWKKKKK.",
    "..KWWWWWWWWWK.",
    "MMMMMMMMMMMMMM",
    "MWWWRWWRRWWWRM",
    "MWRWRWRWRWRRRM",
    "MWWWRWRWRWWRRM",
    "MWRRRWRWRWRRRM",
    "MWRRRWWRRWRRRM",
    "MMMMMMMMMMMMMM",
    "..KKKKKKKKKKK.",
]

# page with folded corner and a yellow T (task)
TASK = [
    ".KKKKKKKK.....",
    ".KWWWWWWKK....",
    ".KWWWWWWKGK...",
    ".KWWWWWWKGGK..",
    ".KttttttttKKK.",
    ".KtTTTTTTTTtK.",
    ".KtTTTTTTTTtK.",
    ".KttttTTttttK.",
    ".KWWWtTTtWWWK.",
    ".KWWWtTTtWWWK.",
    ".KWWWtTTtWWWK.",
    ".KWWWtTTtWWWK.",
    ".KWWWttttWWWK.",
    ".KKKKKKKKKKKK.",
]

# the same page plus a green mark in the upper right corner (solution)
SOLUTION = [
    ".KKKKKKKK.NNN.",
    ".KWWWWWWKNEeEN",
    ".KWWWWWWKNeEEN",
    ".KWWWWWWKNEEEN",
    ".KttttttttNNN.",
    ".KtTTTTTTTTtK.",
    ".KtTTTTTTTTtK.",
    ".KttttTTttttK.",
    ".KWWWtTTtWWWK.",
    ".KWWWtTTtWWWK.",
    ".KWWWtTTtWWWK.",
    ".KWWWtTTtWWWK.",
    ".KWWWttttWWWK.",
    ".KKKKKKKKKKKK.",
]

SEARCH = [
    "................",
    "....QQQQQ.......",
    "...QSSSSSQ......",
    "..QSCCCCCSQ.....",
    ".QSCccCCCCSQ....",
    ".QSCcCCCCCSQ....",
    ".QSCCCCCCCSQ....",
    ".QSCCCCCCCSQ....",
    ".QSCCCCCCCSQ....",
    "..QSCCCCCSQQ....",
    "...QSSSSSQhHQ...",
    "....QQQQQQHhHQ..",
    "..........QHhHQ.",
    "...........QHhHQ",
    "............QHHQ",
    ".............QQ.",
]


# --------------------------------------------------------------------------
# Larger document icon, drawn with primitives
# --------------------------------------------------------------------------

# bold 7x10 letters for the band of the large document icons
FONT_7x10 = {
    "P": ["XXXXXX.",
          "XXXXXXX",
          "XX...XX",
          "XX...XX",
          "XXXXXXX",
          "XXXXXX.",
          "XX.....",
          "XX.....",
          "XX.....",
          "XX....."],
    "D": ["XXXXX..",
          "XXXXXX.",
          "XX..XXX",
          "XX...XX",
          "XX...XX",
          "XX...XX",
          "XX...XX",
          "XX..XXX",
          "XXXXXX.",
          "XXXXX.."],
    "F": ["XXXXXXX",
          "XXXXXXX",
          "XX.....",
          "XX.....",
          "XXXXXX.",
          "XXXXXX.",
          "XX.....",
          "XX.....",
          "XX.....",
          "XX....."],
}


class Canvas:
    def __init__(self, width, height):
        self.w = width
        self.h = height
        self.px = [[CLEAR] * width for _ in range(height)]

    def set(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        """Fills the rectangle with corners (x0,y0) and (x1,y1), inclusive."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour, t=1):
        self.rect(x0, y0, x1, y0 + t - 1, colour)
        self.rect(x0, y1 - t + 1, x1, y1, colour)
        self.rect(x0, y0, x0 + t - 1, y1, colour)
        self.rect(x1 - t + 1, y0, x1, y1, colour)

    def text(self, x, y, string, font, scale, gap, colour):
        for ch in string:
            glyph = font[ch]
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit == "X":
                        self.rect(x + gx * scale, y + gy * scale,
                                  x + gx * scale + scale - 1,
                                  y + gy * scale + scale - 1, colour)
            x += len(glyph[0]) * scale + gap

    @staticmethod
    def text_width(string, font, scale, gap):
        return sum(len(font[c][0]) * scale for c in string) + gap * (len(string) - 1)


def draw_document_pdf(size):
    """Page with folded corner and a red band reading PDF, for multiples of 32 px."""
    p = PALETTE
    c = Canvas(size, size)
    u = size // 32          # 1 at 32 px, 2 at 64 px
    t = u                   # outline thickness

    # page geometry
    left, right = 4 * u, size - 4 * u - 1
    top, bottom = 0, size - 1
    fold = 8 * u            # size of the folded corner
    fx = right - fold + 1   # first column of the folded corner

    # paper and outline
    c.rect(left, top, right, bottom, p["W"])
    c.frame(left, top, right, bottom, p["K"], t)
    # cut the corner away: everything above the diagonal from (fx, top)
    # to (right, top + fold - 1) becomes transparent
    for y in range(top, top + fold):
        for x in range(fx + (y - top) + 1, right + 1):
            c.set(x, y, CLEAR)
    # the turned-down flap below the diagonal
    for y in range(top, top + fold):
        for x in range(fx, fx + (y - top) + 1):
            c.set(x, y, p["G"])
    # outlines of the flap: diagonal, vertical and horizontal edge
    for y in range(top, top + fold):
        for k in range(t):
            c.set(fx + (y - top) + k, y, p["K"])
    c.rect(fx - t, top, fx - 1, top + fold + t - 1, p["K"])
    c.rect(fx - t, top + fold, right, top + fold + t - 1, p["K"])
    c.rect(right - t + 1, top + fold, right, bottom, p["K"])

    # grey text lines on the upper part of the page
    inset = left + t + 2 * u
    y = top + 3 * u + t
    for x1 in (fx - t - 2 * u - 1, fx - t - 2 * u - 1, right - t - 2 * u):
        c.rect(inset, y, x1, y + u - 1, p["g"])
        y += 3 * u
    band_top = y

    # red band across (and beyond) the page
    font, scale, gap, pad = FONT_7x10, u, 2 * u, 1 + u
    glyph_h = len(font["P"]) * scale
    band_bottom = band_top + 2 * t + 2 * pad + glyph_h - 1
    c.rect(0, band_top, size - 1, band_bottom, p["R"])
    c.rect(t, band_top + t, size - 1 - t, band_top + t + u - 1, p["r"])
    c.frame(0, band_top, size - 1, band_bottom, p["M"], t)
    tw = Canvas.text_width("PDF", font, scale, gap)
    c.text((size - tw) // 2, band_top + t + pad, "PDF", font, scale, gap, p["W"])

    # text lines below the band
    y = band_bottom + 1 + 2 * u
    while y + u - 1 <= bottom - t - u:
        c.rect(inset, y, right - t - 2 * u, y + u - 1, p["g"])
        y += 3 * u
    return c.px


def padded(pixels, size):
    """The pixel map centred on a transparent square of the given size."""
    h, w = len(pixels), len(pixels[0])
    top, left = (size - h) // 2, (size - w) // 2
    out = [[CLEAR] * size for _ in range(size)]
    for y, row in enumerate(pixels):
        for x, colour in enumerate(row):
            out[top + y][left + x] = colour
    return out


def halved(pixels, times=1):
    """Averages 2x2 blocks (alpha-weighted), once per step: 96 -> 48 -> 24 px."""
    for _ in range(times):
        n = len(pixels) // 2
        out = []
        for y in range(n):
            row = []
            for x in range(n):
                block = [pixels[2 * y + dy][2 * x + dx] for dy in (0, 1) for dx in (0, 1)]
                alpha = sum(c[3] for c in block)
                if alpha == 0:
                    row.append(CLEAR)
                    continue
                row.append(tuple(round(sum(c[i] * c[3] for c in block) / alpha)
                                 for i in range(3)) + (round(alpha / 4),))
            out.append(row)
        pixels = out
    return pixels


# --------------------------------------------------------------------------

ICONS = {
    "outclos.png": lambda: from_map(FOLDER_CLOSED),
    "outopen.png": lambda: from_map(FOLDER_OPEN),
    "acrobat.png": lambda: from_map(DOCUMENT_PDF),
    "aufgabe.png": lambda: from_map(TASK),
    "loesung.png": lambda: from_map(SOLUTION),
    "search.png": lambda: from_map(SEARCH),
    "acrobat-32.png": lambda: draw_document_pdf(32),
    "acrobat-64.png": lambda: draw_document_pdf(64),
    # The program icon in the desktop's (hicolor) sizes, from the same drawing.
    "acrobat-16.png": lambda: padded(from_map(DOCUMENT_PDF), 16),
    "acrobat-24.png": lambda: halved(draw_document_pdf(96), 2),
    "acrobat-48.png": lambda: halved(draw_document_pdf(96)),
    "acrobat-128.png": lambda: draw_document_pdf(128),
    "acrobat-256.png": lambda: draw_document_pdf(256),
}


def main():
    for name, draw in ICONS.items():
        write_png(os.path.join(OUT_DIR, name), draw())
        print("wrote", name)


if __name__ == "__main__":
    main()
