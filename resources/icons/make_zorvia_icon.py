#!/usr/bin/env python3
"""Draws the program's icon: the 32 x 32, 16-colour picture as zorvia_icon.xpm; zorvia_icon.ico with
that picture and the other sizes Windows asks for at its usual DPIs; and the desktop's icon theme
sizes as PNG files under hicolor/.

A small white house with a purple arched door; above it a yellow and a green building block.
The 32-pixel picture is pixel art. Every other size is drawn afresh at that size from the same
shapes, with outlines a whole number of pixels wide, so that no size is a blurred copy of another;
the 32-pixel theme icon is the pixel art itself, and the 16-pixel one pixel art of its own. Run it from any folder; every file is written
beside this script and committed with it.
"""

import math
import os
import struct
import zlib

SIZE = 32

# The 16-colour palette of the classic Windows icons; '.' is the transparent background.
PALETTE = {
    "k": (0x00, 0x00, 0x00),  # outline
    "s": (0xC0, 0xC0, 0xC0),  # light shadow, window panes
    "w": (0xFF, 0xFF, 0xFF),  # walls and roof
    "p": (0x80, 0x00, 0x80),  # door
    "m": (0xFF, 0x00, 0xFF),  # door highlight
    "y": (0xFF, 0xFF, 0x00),  # yellow block
    "o": (0x80, 0x80, 0x00),  # yellow block's shaded side
    "l": (0x00, 0xFF, 0x00),  # green block
    "G": (0x00, 0x80, 0x00),  # green block's shaded side
    "r": (0x80, 0x00, 0x00),  # chimney
}


def blank():
    return [["." for _ in range(SIZE)] for _ in range(SIZE)]


def put(img, x, y, c):
    if 0 <= x < SIZE and 0 <= y < SIZE:
        img[y][x] = c


def rect(img, x0, y0, x1, y1, c):
    """Fills the rectangle with corners (x0, y0) and (x1, y1), both included."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(img, x, y, c)


def frame(img, x0, y0, x1, y1, c):
    for x in range(x0, x1 + 1):
        put(img, x, y0, c)
        put(img, x, y1, c)
    for y in range(y0, y1 + 1):
        put(img, x0, y, c)
        put(img, x1, y, c)


def block(img, x, y, face, shade):
    """A toy block seen from the front and a little from above right: a 9-pixel front square with
    its top-left corner at (x, y + 3), a top and a right face 3 pixels deep, outlined in black,
    and a raised square on the front lit from the top left."""
    depth, side = 3, 9
    top = y + depth  # the front square's top row
    for j in range(depth):  # the top face, leaning right
        shift = depth - j
        for i in range(side):
            put(img, x + shift + i, y + j, face)
    for k in range(1, depth + 1):  # the right face
        for row in range(top - k, top + side - k):
            put(img, x + side - 1 + k, row, shade)
    rect(img, x, top, x + side - 1, top + side - 1, face)
    frame(img, x, top, x + side - 1, top + side - 1, "k")
    for i in range(side):
        put(img, x + depth + i, y, "k")  # the back edge of the top face
    for k in range(depth + 1):
        put(img, x + k, top - k, "k")  # the top face's left edge
        put(img, x + side - 1 + k, top - k, "k")  # the front's top-right corner going back
        put(img, x + side - 1 + k, top + side - 1 - k, "k")  # the bottom-right corner going back
    for row in range(y, top + side - depth):
        put(img, x + side - 1 + depth, row, "k")  # the right face's back edge
    a, b, c, d = x + 2, top + 2, x + side - 3, top + side - 3
    frame(img, a, b, c, d, shade)
    for i in range(a, c):
        put(img, i, b, "w")
    for j in range(b, d):
        put(img, a, j, "w")


def house(img):
    # Chimney, drawn first so that the roof covers its foot.
    rect(img, 21, 14, 23, 17, "r")
    frame(img, 20, 13, 24, 17, "k")
    # Roof: rows 13 to 19 widen by two pixels on each side, with a two-pixel black edge; the
    # eaves are one black row.
    for y in range(13, 20):
        x0, x1 = 15 - 2 * (y - 13), 16 + 2 * (y - 13)
        rect(img, x0, y, x1, y, "w")
        for x in (x0, x0 + 1, x1 - 1, x1):
            put(img, x, y, "k")
    for x in range(5, 27):
        put(img, x, 19, "s" if 6 <= x <= 25 and img[19][x] == "w" else img[19][x])
    rect(img, 2, 20, 29, 20, "k")
    # Walls.
    rect(img, 5, 21, 26, 31, "w")
    frame(img, 5, 20, 26, 31, "k")
    rect(img, 25, 21, 25, 30, "s")
    rect(img, 6, 30, 25, 30, "s")
    # Two windows, silver panes with a glint.
    for wx in (7, 21):
        rect(img, wx, 23, wx + 3, 26, "s")
        frame(img, wx, 23, wx + 3, 26, "k")
        put(img, wx + 1, 24, "w")
    # The arched door: purple, a magenta edge where the light falls, a yellow knob.
    rect(img, 14, 23, 17, 23, "k")
    put(img, 13, 24, "k")
    put(img, 18, 24, "k")
    rect(img, 14, 24, 17, 24, "p")
    for y in range(25, 32):
        put(img, 12, y, "k")
        put(img, 19, y, "k")
    rect(img, 13, 25, 18, 30, "p")
    rect(img, 14, 24, 15, 24, "m")
    rect(img, 13, 25, 13, 30, "m")
    put(img, 17, 28, "y")


def draw():
    img = blank()
    block(img, 3, 1, "y", "o")
    block(img, 17, 1, "l", "G")
    house(img)
    return img


def write_xpm(img, path):
    used = sorted({c for row in img for c in row})
    lines = ["/* XPM */", "/* The program's icon, made by make_zorvia_icon.py beside this file. */",
             "static const char* const zorvia_icon_xpm[] = {",
             f'    "{SIZE} {SIZE} {len(used)} 1",']
    for c in used:
        colour = "None" if c == "." else "#%02X%02X%02X" % PALETTE[c]
        lines.append(f'    "{c} c {colour}",')
    for y, row in enumerate(img):
        end = "," if y < SIZE - 1 else ""
        lines.append(f'    "{"".join(row)}"{end}')
    lines.append("};")
    with open(path, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")
    return used


# The sizes of the Windows icon: small and large icons at 100, 125, 150 and 200 % and the
# 256-pixel one of the file views; at 96 DPI the 32-pixel one is the About dialog's picture.
ICO_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)


def padded(data):
    """A bitmap row, padded to whole 32-bit words."""
    data = bytes(data)
    return data + b"\0" * (-len(data) % 4)


def ico_image(rows):
    """One image of the icon file. A picture in the palette's colours with no partly transparent
    pixel is kept in 16 colours, 4 bits a pixel with a 1-bit transparency mask; a smoothed one is
    32-bit with its alpha, and the 256-pixel one a PNG, as Windows reads them. Gives the image and
    its colour count and bits a pixel for the directory."""
    size = len(rows)
    if size >= 256:
        return png_bytes(rows), 0, 32
    colours = {rgb: i for i, rgb in enumerate(PALETTE.values())}
    assert len(colours) <= 16
    four_bit = all(a == 0 or (a == 255 and (r, g, b) in colours)
                   for row in rows for (r, g, b, a) in row)
    pixels = bytearray()
    mask = bytearray()
    for row in reversed(rows):  # bottom-up
        if four_bit:
            indices = [colours[(r, g, b)] if a else 0 for (r, g, b, a) in row] + [0]
            pixels += padded((indices[x] << 4) | indices[x + 1] for x in range(0, size, 2))
        else:
            pixels += padded(v for (r, g, b, a) in row for v in (b, g, r, a))
        bits = 0
        for (_, _, _, a) in row:
            bits = (bits << 1) | (0 if a else 1)
        mask += padded(bits.to_bytes((size + 7) // 8, "big"))
    bit_count = 4 if four_bit else 32
    palette = b""
    if four_bit:
        palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colours)
        palette += b"\0" * (64 - len(palette))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bit_count, 0,
                         len(pixels) + len(mask), 0, 0, 16 if four_bit else 0, 0)
    return header + palette + bytes(pixels) + bytes(mask), 16 if four_bit else 0, bit_count


def write_ico(images, path):
    """The icon file with one image for each picture of `images`, smallest first."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b""
    for rows in images:
        image, colour_count, bit_count = ico_image(rows)
        side = len(rows) % 256  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, colour_count, 0, 1, bit_count,
                                 len(image), offset)
        offset += len(image)
        data += image
    with open(path, "wb") as out:
        out.write(directory + data)


# At 16 pixels the shapes' outlines would leave no room for their colours, so that size is pixel
# art of its own, with the same palette.
ART_16 = [
    "...kkkkk..kkkkk.",
    "..kyyyyk.kllllk.",
    ".kkkkkokkkkkkGk.",
    ".kyyykokklllkGk.",
    ".kyyykokklllkGk.",
    ".kyyykk.klllkk..",
    ".kkkkk..kkkkk...",
    ".......kk..rr...",
    ".....kkwwkkrr...",
    "...kkwwwwwwkk...",
    ".kkkkkkkkkkkkkk.",
    "..kwwwwkkwwwwk..",
    "..ksswkppkwssk..",
    "..ksswkmpkwssk..",
    "..kwwwkmykwwwk..",
    "..kkkkkmpkkkkk..",
]

# The desktop's icon: its name (the desktop entry's id) and the hicolor theme sizes it comes in.
ICON_NAME = "io.github.zorvia_utilities.ZorviaUtilities"
THEME_SIZES = (16, 32, 48, 64, 128, 256)


class Canvas:
    """RGBA samples on a grid `over` times finer than the picture, painted shape by shape (later
    shapes cover earlier ones) in the 32-unit coordinates of the pixel art, then averaged down
    to pixels."""

    def __init__(self, size, over):
        self.size, self.over = size, over
        self.n = size * over
        self.unit = self.n / SIZE  # samples per unit
        self.samples = [None] * (self.n * self.n)

    def pixel(self, pixels):
        """A length in units that is `pixels` whole pixels of the picture."""
        return pixels * SIZE / self.size

    def fill(self, box, inside, colour):
        """Paints `colour` (a PALETTE key) on each sample within `box` (x0, y0, x1, y1 in units)
        whose centre makes inside(x, y) true."""
        x0, y0, x1, y1 = box
        rgb = PALETTE[colour]
        for sy in range(max(0, math.floor(y0 * self.unit)), min(self.n, math.ceil(y1 * self.unit))):
            y = (sy + 0.5) / self.unit
            for sx in range(max(0, math.floor(x0 * self.unit)),
                            min(self.n, math.ceil(x1 * self.unit))):
                if inside((sx + 0.5) / self.unit, y):
                    self.samples[sy * self.n + sx] = rgb

    def rect(self, x0, y0, x1, y1, colour):
        self.fill((x0, y0, x1, y1), lambda x, y: x0 <= x < x1 and y0 <= y < y1, colour)

    def polygon(self, points, colour, inset=0.0):
        """A convex polygon given clockwise (y grows downwards), shrunk by `inset` units."""
        edges = []
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            length = math.hypot(bx - ax, by - ay)
            edges.append((ax, ay, (ay - by) / length, (bx - ax) / length))  # inward normal

        def inside(x, y):
            return all((x - ax) * nx + (y - ay) * ny >= inset for ax, ay, nx, ny in edges)

        xs, ys = [p[0] for p in points], [p[1] for p in points]
        self.fill((min(xs), min(ys), max(xs), max(ys)), inside, colour)

    def outlined(self, points, face, line):
        self.polygon(points, "k")
        self.polygon(points, face, line)

    def arch(self, x0, x1, top, bottom, colour):
        """A door: a rectangle from x0 to x1 and down to `bottom`, under a half circle whose top
        is at `top`."""
        r = (x1 - x0) / 2
        cx, cy = x0 + r, top + r

        def inside(x, y):
            return x0 <= x < x1 and y < bottom and (y >= cy or math.hypot(x - cx, y - cy) <= r)

        self.fill((x0, top, x1, bottom), inside, colour)

    def pixels(self):
        """The picture as rows of (r, g, b, a), each pixel the average of its samples."""
        rows = []
        count = self.over * self.over
        for py in range(self.size):
            row = []
            for px in range(self.size):
                r = g = b = a = 0
                for sy in range(py * self.over, (py + 1) * self.over):
                    for sx in range(px * self.over, (px + 1) * self.over):
                        rgb = self.samples[sy * self.n + sx]
                        if rgb is not None:
                            r, g, b, a = r + rgb[0], g + rgb[1], b + rgb[2], a + 1
                if a:
                    row.append((round(r / a), round(g / a), round(b / a), round(255 * a / count)))
                else:
                    row.append((0, 0, 0, 0))
            rows.append(row)
        return rows


def draw_scaled(size):
    """The icon drawn at `size` pixels from the shapes of the pixel art. Outlines are whole
    pixels; edges are smoothed from 4 x 4 samples a pixel from 64 pixels up, where a unit of the
    pixel art is two pixels or more, and left hard below that, where smoothing would only blur."""
    c = Canvas(size, 4 if size >= 64 else 1)
    line = c.pixel(max(1, round(size / 40)))
    detail = size >= 48  # bevels, panes and the door's light need room

    for x, face, shade in ((3, "y", "o"), (17, "l", "G")):
        # Front square, then the top and the right face leaning back to the upper right.
        c.outlined([(x, 4), (x + 9, 4), (x + 9, 13), (x, 13)], face, line)
        c.outlined([(x, 4), (x + 3, 1), (x + 12, 1), (x + 9, 4)], face, line)
        c.outlined([(x + 9, 4), (x + 12, 1), (x + 12, 10), (x + 9, 13)], shade, line)
        if detail:  # the raised square on the front, lit from the top left
            c.rect(x + 2, 6, x + 7, 11, "w")
            c.rect(x + 2 + line, 6 + line, x + 7, 11, shade)
            c.rect(x + 2 + line, 6 + line, x + 7 - line, 11 - line, face)

    c.outlined([(20, 13), (25, 13), (25, 18), (20, 18)], "r", line)  # chimney
    c.outlined([(15, 13), (17, 13), (29, 20), (3, 20)], "w", line)  # roof
    c.rect(2, 20, 30, 21, "k")  # eaves
    c.outlined([(5, 20.5), (27, 20.5), (27, 32), (5, 32)], "w", line)  # walls
    if detail:  # the walls' shaded right and bottom edges
        c.rect(27 - 2 * line, 21, 27 - line, 32 - line, "s")
        c.rect(5 + line, 32 - 2 * line, 27 - line, 32 - line, "s")
    for wx in (7, 21):  # two windows
        c.outlined([(wx, 23), (wx + 4, 23), (wx + 4, 27), (wx, 27)], "s", line)
        if detail:
            c.rect(wx + line, 23 + line, wx + 2, 25, "w")

    # The arched door, purple, lit on its left, with a yellow knob.
    c.arch(12, 20, 23, 32, "k")
    c.arch(12 + line, 20 - line, 23 + line, 32, "p")
    if detail:
        c.rect(12 + line, 26, 12 + 2 * line, 32, "m")
    knob = max(0.7, c.pixel(1) / 2)
    c.fill((17.5 - knob, 28.5 - knob, 17.5 + knob, 28.5 + knob),
           lambda x, y: math.hypot(x - 17.5, y - 28.5) <= knob, "y")
    return c.pixels()


def pixel_art_rgba(img):
    return [[(0, 0, 0, 0) if c == "." else PALETTE[c] + (255,) for c in row] for row in img]


def png_bytes(rows):
    """An 8-bit RGBA PNG with no time stamp, so that the same picture gives the same bytes."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    return png


def write_png(rows, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(png_bytes(rows))


def picture(size, img):
    """The icon at `size` pixels: pixel art at 16 and 32, drawn from the shapes otherwise."""
    if size == SIZE:
        return pixel_art_rgba(img)
    if size == 16:
        return pixel_art_rgba(ART_16)
    return draw_scaled(size)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    img = draw()
    used = write_xpm(img, os.path.join(here, "zorvia_icon.xpm"))
    assert len(used) <= 16, used
    pictures = {size: picture(size, img) for size in sorted(set(ICO_SIZES + THEME_SIZES))}
    write_ico([pictures[size] for size in ICO_SIZES], os.path.join(here, "zorvia_icon.ico"))
    for size in THEME_SIZES:
        write_png(pictures[size],
                  os.path.join(here, "hicolor", f"{size}x{size}", "apps", ICON_NAME + ".png"))
    for row in img:
        print("".join(row))


if __name__ == "__main__":
    main()
