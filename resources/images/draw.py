#!/usr/bin/env python3
"""Draws the program's pictures as 16-colour XPM files.

Run it from this folder after changing a picture; the .xpm files it writes
are the resources the build compiles in. Toolbar bitmaps are 20 by 20, the
icons and pointers 32 by 32, the logo 120 by 40.
"""

PALETTE = {  # the 16 colours of the classic display adapter, and transparency
    ' ': 'None', 'k': '#000000', 'r': '#800000', 'g': '#008000', 'o': '#808000',
    'b': '#000080', 'm': '#800080', 't': '#008080', 'l': '#C0C0C0', 'd': '#808080',
    'R': '#FF0000', 'G': '#00FF00', 'Y': '#FFFF00', 'B': '#0000FF', 'M': '#FF00FF',
    'C': '#00FFFF', 'w': '#FFFFFF',
}


class Canvas:
    def __init__(self, w, h, bg='l'):
        self.w, self.h = w, h
        self.px = [[bg] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill=None, edge='k'):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                border = x in (x0, x1) or y in (y0, y1)
                if border and edge:
                    self.set(x, y, edge)
                elif fill:
                    self.set(x, y, fill)

    def line(self, x0, y0, x1, y1, c='k'):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, fill, edge='k'):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if d <= r * r:
                    self.set(x, y, edge if d > (r - 1) ** 2 and edge else fill)

    def poly(self, points, fill, edge='k'):
        ys = [p[1] for p in points]
        for y in range(min(ys), max(ys) + 1):
            xs = []
            n = len(points)
            for i in range(n):
                (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
                if (y0 <= y < y1) or (y1 <= y < y0):
                    xs.append(x0 + (y - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(round(a)), int(round(b)) + 1):
                    self.set(x, y, fill)
        if edge:
            for i in range(len(points)):
                self.line(*points[i], *points[(i + 1) % len(points)], edge)

    def text(self, x, y, s, c, scale=1):
        for ch in s:
            glyph = FONT[ch]
            for gy, row in enumerate(glyph):
                for gx, bit in enumerate(row):
                    if bit == '#':
                        for sy in range(scale):
                            for sx in range(scale):
                                self.set(x + gx * scale + sx, y + gy * scale + sy, c)
            x += (len(glyph[0]) + 1) * scale

    def save(self, name, hotspot=None):
        used = sorted({c for row in self.px for c in row})
        head = f'"{self.w} {self.h} {len(used)} 1' + (f' {hotspot[0]} {hotspot[1]}' if hotspot else '') + '",'
        lines = ['/* XPM */', f'static const char *{name.replace("-", "_")}[] = {{', head]
        lines += [f'"{c} c {PALETTE[c]}",' for c in used]
        lines += ['"' + ''.join(row) + '",' for row in self.px]
        lines[-1] = lines[-1].rstrip(',')
        lines.append('};')
        with open(name + '.xpm', 'w') as f:
            f.write('\n'.join(lines) + '\n')


FONT = {
    'C': [' ### ', '#   #', '#    ', '#    ', '#    ', '#   #', ' ### '],
    'r': ['    ', '    ', '# ##', '##  ', '#   ', '#   ', '#   '],
    'a': ['    ', '    ', ' ###', '   #', ' ###', '#  #', ' ###'],
    't': [' #  ', ' #  ', '####', ' #  ', ' #  ', ' #  ', '  ##'],
    'e': ['    ', '    ', ' ## ', '#  #', '####', '#   ', ' ###'],
    'w': ['     ', '     ', '#   #', '#   #', '# # #', '# # #', ' # # '],
    'i': ['#', ' ', '#', '#', '#', '#', '#'],
    's': ['    ', '    ', ' ###', '#   ', ' ## ', '   #', '### '],
    '?': [' ### ', '#   #', '    #', '   # ', '  #  ', '     ', '  #  '],
}


def page(c, x0, y0, x1, y1, lines=True):
    c.rect(x0, y0, x1, y1, fill='w')
    # folded corner at the top right
    for i in range(4):
        c.set(x1 - 3 + i, y0 + i, 'l')
    c.line(x1 - 4, y0, x1 - 4, y0 + 4)
    c.line(x1 - 4, y0 + 4, x1, y0 + 4)
    c.line(x1 - 4, y0, x1, y0 + 4)
    if lines:
        for y in range(y0 + 7, y1 - 1, 2):
            c.line(x0 + 2, y, x1 - 2, y, 'd')


def crate(c, x0, y0, x1, y1):
    c.rect(x0, y0, x1, y1, fill='o')
    for y in range(y0 + 3, y1, 3):
        c.line(x0 + 1, y, x1 - 1, y, 'r')
    c.line(x0, y0, x1, y1, 'r')
    c.rect(x0, y0, x1, y1, edge='k')


def folder(c, x0, y0, x1, y1, opened=False):
    c.rect(x0, y0 + 2, x1, y1, fill='Y')
    c.rect(x0, y0, x0 + 6, y0 + 2, fill='Y')
    if opened:
        c.poly([(x0 + 3, y0 + 7), (x1 + 1, y0 + 7), (x1 - 2, y1), (x0, y1)], 'o')


def magnifier(c, cx, cy, r):
    c.disc(cx, cy, r, 'C')
    for i in range(4):
        c.line(cx + r - 1 + i, cy + r - 1 + i, cx + r + i, cy + r - 1 + i, 'k')
        c.line(cx + r - 1 + i, cy + r + i, cx + r + i, cy + r + i, 'r')


def door(c):
    c.rect(3, 1, 13, 18, fill='w')
    c.poly([(4, 2), (10, 4), (10, 19), (4, 17)], 'r')
    c.set(8, 11, 'Y')
    arrow_right(c, 10, 9, 'G')


def arrow_right(c, x, y, col):
    c.poly([(x, y - 1), (x + 4, y - 1), (x + 4, y - 4), (x + 9, y + 1), (x + 4, y + 6), (x + 4, y + 3), (x, y + 3)], col)


def mark_plus(c, col='G'):
    c.rect(11, 13, 19, 15, fill=col)
    c.rect(14, 10, 16, 18, fill=col)
    c.line(12, 14, 18, 14, col)
    c.line(15, 11, 15, 17, col)


def mark_cross(c, col='R'):
    for d in range(-1, 2):
        c.line(11 + d, 10, 18 + d, 17, col)
        c.line(18 + d, 10, 11 + d, 17, col)


def toolbar(name, draw):
    c = Canvas(20, 20)
    draw(c)
    c.save(name)


def main():
    toolbar('new', lambda c: (page(c, 3, 1, 14, 18),
                              [c.set(x, y, 'Y') for x, y in [(16, 2), (17, 1), (17, 3), (18, 2), (17, 2), (16, 4), (18, 0)]]))
    toolbar('open', lambda c: folder(c, 1, 4, 17, 16, opened=True))
    toolbar('close', lambda c: (folder(c, 1, 3, 15, 14), mark_cross(c)))
    toolbar('exit', door)
    toolbar('add', lambda c: (crate(c, 1, 4, 13, 16), mark_plus(c)))
    toolbar('delete', lambda c: (crate(c, 1, 4, 13, 16), mark_cross(c)))
    toolbar('view', lambda c: (page(c, 2, 1, 13, 18), magnifier(c, 12, 11, 4)))
    toolbar('extract', lambda c: (crate(c, 1, 9, 13, 18),
                                  c.poly([(11, 12), (11, 6), (8, 6), (14, 0), (19, 6), (16, 6), (16, 12)], 'B')))
    toolbar('help', lambda c: (c.disc(10, 10, 9, 'B'), c.text(8, 6, '?', 'w')))
    toolbar('copy', lambda c: (page(c, 1, 1, 11, 14, lines=False), page(c, 7, 5, 18, 19)))
    toolbar('search', lambda c: magnifier(c, 8, 8, 6))
    toolbar('again', lambda c: (magnifier(c, 7, 7, 5), arrow_right(c, 8, 15, 'G')))
    toolbar('viewexit', door)

    icon = Canvas(32, 32, ' ')
    crate(icon, 2, 8, 29, 29)
    icon.rect(2, 4, 29, 8, fill='o')
    icon.rect(12, 2, 19, 6, fill='B')
    icon.save('kestro')

    viewer_icon = Canvas(32, 32, ' ')
    page(viewer_icon, 5, 1, 24, 30)
    magnifier(viewer_icon, 18, 18, 7)
    viewer_icon.save('viewer')

    one = Canvas(32, 32, ' ')
    page(one, 8, 4, 23, 27)
    one.save('dragone', hotspot=(16, 16))

    many = Canvas(32, 32, ' ')
    page(many, 4, 2, 19, 23, lines=False)
    page(many, 8, 5, 23, 26, lines=False)
    page(many, 12, 8, 27, 29)
    many.save('dragmany', hotspot=(16, 16))

    logo = Canvas(120, 40, 'l')
    crate(logo, 4, 12, 23, 31)
    logo.rect(4, 8, 23, 12, fill='o')
    logo.text(30, 13, 'Cratewise', 'b', scale=2)
    logo.line(30, 31, 115, 31, 'r')
    logo.save('logo')


if __name__ == '__main__':
    main()
