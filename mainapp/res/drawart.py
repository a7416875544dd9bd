#!/usr/bin/env python3
# Draws the main application's button-bar bitmaps, keypad key faces and program icon from
# simple shapes, at every size the program uses, and writes them as 8-bit BMP and ICO files.
# The bitmaps use light grey (0xC0C0C0) for the button face, which the bar maps to the
# system colour. Run it again after changing a picture: python3 drawart.py
import os
import struct

FACE = (192, 192, 192)
BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
DARK = (64, 64, 64)
BLUE = (0, 0, 128)
LBLUE = (0, 128, 255)
RED = (192, 0, 0)
GREEN = (0, 128, 0)
YELLOW = (255, 224, 0)
PAPER = (255, 255, 240)
BROWN = (128, 64, 0)

class Canvas:
    def __init__(self, size, background=FACE):
        self.n = size
        self.px = [[background] * size for _ in range(size)]

    def _each(self, inside, color):
        n = self.n
        for y in range(n):
            for x in range(n):
                if inside((x + 0.5) / n, (y + 0.5) / n):
                    self.px[y][x] = color

    def rect(self, x0, y0, x1, y1, color):
        self._each(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1, color)

    def frame(self, x0, y0, x1, y1, color, w=None):
        w = w if w is not None else 1.0 / self.n
        self._each(lambda x, y: x0 <= x <= x1 and y0 <= y <= y1 and
                   (x < x0 + w or x > x1 - w or y < y0 + w or y > y1 - w), color)

    def disk(self, cx, cy, r, color):
        self._each(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, color)

    def ring(self, cx, cy, r0, r1, color):
        self._each(lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1, color)

    def line(self, ax, ay, bx, by, w, color):
        def inside(x, y):
            dx, dy = bx - ax, by - ay
            l2 = dx * dx + dy * dy
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / l2)) if l2 else 0.0
            px, py = ax + t * dx, ay + t * dy
            return (x - px) ** 2 + (y - py) ** 2 <= (w / 2) ** 2
        self._each(inside, color)

    def poly(self, pts, color):
        def inside(x, y):
            c = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c
        self._each(inside, color)


def sheet(c, x0=0.18, y0=0.08, x1=0.72, y1=0.9):
    c.rect(x0, y0, x1, y1, PAPER)
    c.frame(x0, y0, x1, y1, BLACK)
    for i in range(4):
        y = y0 + (y1 - y0) * (0.25 + 0.15 * i)
        c.line(x0 + 0.08, y, x1 - 0.1, y, 1.2 / c.n, GREY)


def send(c):
    sheet(c)
    c.poly([(0.5, 0.45), (0.75, 0.45), (0.75, 0.3), (0.98, 0.58), (0.75, 0.86), (0.75, 0.71), (0.5, 0.71)], GREEN)


def receive(c):
    sheet(c, 0.3, 0.08, 0.84, 0.9)
    c.poly([(0.02, 0.45), (0.3, 0.45), (0.3, 0.3), (0.55, 0.58), (0.3, 0.86), (0.3, 0.71), (0.02, 0.71)], BLUE)


def cancel(c):
    c.disk(0.5, 0.5, 0.42, RED)
    c.line(0.32, 0.32, 0.68, 0.68, 0.12, WHITE)
    c.line(0.68, 0.32, 0.32, 0.68, 0.12, WHITE)


def sendlog(c):
    c.rect(0.2, 0.08, 0.82, 0.92, PAPER)
    c.frame(0.2, 0.08, 0.82, 0.92, BLACK)
    c.rect(0.2, 0.08, 0.3, 0.92, BLUE)
    for i in range(4):
        y = 0.25 + 0.18 * i
        c.line(0.38, y, 0.48, y + 0.06, 1.8 / c.n, GREEN)
        c.line(0.48, y + 0.06, 0.58, y - 0.06, 1.8 / c.n, GREEN)
        c.line(0.62, y, 0.76, y, 1.2 / c.n, GREY)


def phonebook(c):
    c.rect(0.16, 0.08, 0.84, 0.92, BROWN)
    c.frame(0.16, 0.08, 0.84, 0.92, BLACK)
    c.rect(0.22, 0.12, 0.8, 0.88, PAPER)
    c.rect(0.16, 0.08, 0.26, 0.92, BROWN)
    handset(c, 0.32, 0.25, 0.76, 0.75, BLACK)


def handset(c, x0, y0, x1, y1, color):
    w, h = x1 - x0, y1 - y0
    c.line(x0 + 0.18 * w, y0 + 0.25 * h, x0 + 0.82 * w, y0 + 0.25 * h, 0.22 * h, color)
    c.rect(x0 + 0.05 * w, y0 + 0.2 * h, x0 + 0.32 * w, y0 + 0.55 * h, color)
    c.rect(x0 + 0.68 * w, y0 + 0.2 * h, x0 + 0.95 * w, y0 + 0.55 * h, color)
    c.poly([(x0 + 0.3 * w, y0 + 0.45 * h), (x0 + 0.7 * w, y0 + 0.45 * h), (x0 + 0.92 * w, y0 + 0.95 * h),
            (x0 + 0.08 * w, y0 + 0.95 * h)], color)
    c.disk(x0 + 0.5 * w, y0 + 0.72 * h, 0.12 * min(w, h), PAPER if color != PAPER else BLACK)


def config(c):
    import math
    teeth = []
    for i in range(16):
        a = i * math.pi / 8
        r = 0.44 if i % 2 == 0 else 0.32
        teeth.append((0.5 + r * math.cos(a), 0.5 + r * math.sin(a)))
    c.poly(teeth, DARK)
    c.disk(0.5, 0.5, 0.3, GREY)
    c.disk(0.5, 0.5, 0.12, FACE)


def mailbox(c):
    c.rect(0.08, 0.24, 0.92, 0.8, PAPER)
    c.frame(0.08, 0.24, 0.92, 0.8, BLACK)
    c.line(0.08, 0.26, 0.5, 0.56, 1.6 / c.n, BLACK)
    c.line(0.92, 0.26, 0.5, 0.56, 1.6 / c.n, BLACK)
    c.disk(0.8, 0.74, 0.16, YELLOW)
    c.ring(0.8, 0.74, 0.14, 0.18, BLACK)


def app_icon(c):
    c.rect(0.08, 0.4, 0.92, 0.92, DARK)
    c.rect(0.14, 0.46, 0.86, 0.86, GREY)
    c.rect(0.2, 0.06, 0.8, 0.46, PAPER)
    c.frame(0.2, 0.06, 0.8, 0.46, BLACK)
    for i in range(3):
        y = 0.14 + 0.09 * i
        c.line(0.28, y, 0.72, y, 1.2 / c.n, GREY)
    for r in range(3):
        for k in range(3):
            c.rect(0.5 + 0.11 * k, 0.54 + 0.1 * r, 0.57 + 0.11 * k, 0.6 + 0.1 * r, WHITE)
    c.rect(0.18, 0.52, 0.44, 0.84, BLACK)
    c.rect(0.22, 0.56, 0.4, 0.8, LBLUE)


def write_bmp(path, canvas):
    n = canvas.n
    colors = []
    for row in canvas.px:
        for p in row:
            if p not in colors:
                colors.append(p)
    if FACE not in colors:
        colors.append(FACE)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in colors)
    palette += b'\0' * (4 * (256 - len(colors)))
    stride = (n + 3) & ~3
    rows = b''
    for y in range(n - 1, -1, -1):
        row = bytes(colors.index(p) for p in canvas.px[y])
        rows += row + b'\0' * (stride - n)
    header = struct.pack('<IiiHHIIiiII', 40, n, n, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    offset = 14 + len(header) + len(palette)
    data = b'BM' + struct.pack('<IHHI', offset + len(rows), 0, 0, offset) + header + palette + rows
    open(path, 'wb').write(data)


def ico_image(canvas, transparent=FACE):
    n = canvas.n
    xor = b''
    mask = b''
    mstride = ((n + 31) // 32) * 4
    for y in range(n - 1, -1, -1):
        bits = 0
        mrow = bytearray(mstride)
        for x in range(n):
            r, g, b = canvas.px[y][x]
            clear = canvas.px[y][x] == transparent
            xor += struct.pack('<BBBB', b, g, r, 0 if clear else 255)
            if clear:
                mrow[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(mrow)
    header = struct.pack('<IiiHHIIiiII', 40, n, 2 * n, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def write_ico(path, canvases):
    images = [ico_image(c) for c in canvases]
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for c, img in zip(canvases, images):
        out += struct.pack('<BBBBHHII', c.n, c.n, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    open(path, 'wb').write(out + b''.join(images))


def key_face(c, pressed):
    # A telephone key's face: a light disc, darker when held down.
    c.disk(0.5, 0.5, 0.36, GREY if pressed else WHITE)
    c.ring(0.5, 0.5, 0.34, 0.4, DARK)


def dial(c):
    handset(c, 0.1, 0.15, 0.9, 0.85, GREEN)


here = os.path.dirname(os.path.abspath(__file__))
pictures = {
    'send': send, 'receive': receive, 'cancel': cancel, 'sendlog': sendlog,
    'phonebook': phonebook, 'config': config, 'mailbox': mailbox,
}
for name, draw in pictures.items():
    for size, suffix in ((32, 'large'), (16, 'small')):
        c = Canvas(size)
        draw(c)
        write_bmp(os.path.join(here, '%s_%s.bmp' % (name, suffix)), c)
for name, draw in (('keyup', lambda c: key_face(c, False)), ('keydown', lambda c: key_face(c, True)), ('dial', dial)):
    c = Canvas(24)
    draw(c)
    write_bmp(os.path.join(here, '%s.bmp' % name), c)
icons = []
for size in (32, 16):
    c = Canvas(size)
    app_icon(c)
    icons.append(c)
write_ico(os.path.join(here, 'mainapp.ico'), icons)
