#!/usr/bin/env python3
"""Writes the program's icon: a "T" on a rounded tile, at 16, 32 and 48 pixels in 4, 8
and 32 bits per pixel and at 256 pixels in 32 bits per pixel."""
import struct
import sys

TILE = (0x1F, 0x5F, 0x8C)  # red, green, blue
LETTER = (0xFF, 0xFF, 0xFF)
PALETTE = [(0, 0, 0), TILE, LETTER]


def shape(x, y, size):
    """0 outside the tile, 1 on the tile, 2 on the letter; (x, y) from the top left."""
    u, v = (x + 0.5) / size, (y + 0.5) / size
    margin, radius = 1 / 16, 0.2
    inner = 1 - margin
    if not (margin <= u <= inner and margin <= v <= inner):
        return 0
    cu = min(max(u, margin + radius), inner - radius)
    cv = min(max(v, margin + radius), inner - radius)
    if (u - cu) ** 2 + (v - cv) ** 2 > radius ** 2:
        return 0
    bar = 0.25 <= u <= 0.75 and 0.25 <= v <= 0.38
    stem = 0.43 <= u <= 0.57 and 0.25 <= v <= 0.78
    return 2 if bar or stem else 1


def row_bytes(bits):
    return (bits + 31) // 32 * 4


def image(size, bpp):
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bpp, 0, 0, 0, 0, 0, 0)
    palette = b""
    if bpp <= 8:
        colours = PALETTE + [(0, 0, 0)] * ((1 << bpp) - len(PALETTE))
        palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in colours)
    pixels = bytearray()
    mask = bytearray()
    for y in reversed(range(size)):  # bottom-up rows
        kinds = [shape(x, y, size) for x in range(size)]
        if bpp == 32:
            row = bytearray()
            for kind in kinds:
                r, g, b = PALETTE[kind]
                row += struct.pack("<BBBB", b, g, r, 0 if kind == 0 else 255)
        else:
            bits = 0
            row = bytearray()
            per_byte = 8 // bpp
            for i, kind in enumerate(kinds):
                bits = (bits << bpp) | kind
                if i % per_byte == per_byte - 1:
                    row.append(bits)
                    bits = 0
        row += b"\0" * (row_bytes(size * bpp) - len(row))
        pixels += row
        mask_row = bytearray(row_bytes(size))
        for x, kind in enumerate(kinds):
            if kind == 0:
                mask_row[x // 8] |= 0x80 >> (x % 8)
        mask += mask_row
    return header + palette + bytes(pixels) + bytes(mask)


def main(path):
    formats = [(s, b) for s in (16, 32, 48) for b in (4, 8, 32)] + [(256, 32)]
    images = [image(s, b) for s, b in formats]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (size, bpp), data in zip(formats, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 16 if bpp == 4 else 0, 0, 1, bpp, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1])
