#!/usr/bin/env python3
"""Draws the program's 32 x 32, 16-colour icon and writes it as zorvia_icon.xpm and zorvia_icon.ico.

A small white house with a purple arched door; above it a yellow and a green building block.
Run it from any folder; both files are written beside this script and committed with it.
"""

import os
import struct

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


def write_ico(img, path):
    """One 32 x 32 image, 4 bits a pixel with a 1-bit transparency mask."""
    keys = list(PALETTE)
    assert len(keys) <= 16
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE.values())
    palette += b"\0" * (64 - len(palette))
    xor = bytearray()
    mask = bytearray()
    for row in reversed(img):  # bottom-up
        for x in range(0, SIZE, 2):
            hi = keys.index(row[x]) if row[x] != "." else 0
            lo = keys.index(row[x + 1]) if row[x + 1] != "." else 0
            xor.append((hi << 4) | lo)
        bits = 0
        for x in range(SIZE):
            bits = (bits << 1) | (1 if row[x] == "." else 0)
        mask += bits.to_bytes(4, "big")
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask), 0, 0,
                         16, 0)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    with open(path, "wb") as out:
        out.write(directory + entry + image)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    img = draw()
    used = write_xpm(img, os.path.join(here, "zorvia_icon.xpm"))
    assert len(used) <= 16, used
    write_ico(img, os.path.join(here, "zorvia_icon.ico"))
    for row in img:
        print("".join(row))


if __name__ == "__main__":
    main()
