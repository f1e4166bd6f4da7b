#!/usr/bin/env python3
"""Draws the program's icon and writes it as znva.ico: 48, 32 and 16 pixel images at
32 bits per pixel. The picture is a rounded tile with a blue gradient, a white "Z"
and an amber text caret.

  make_icon.py [out.ico]      write the icon (default: znva.ico beside this script)
  make_icon.py --check ICO    exit 1 unless ICO has exactly the bytes drawn here
"""
import struct
import sys
from pathlib import Path

SIZES = (48, 32, 16)
SAMPLES = 4  # per pixel and axis, for smooth edges


def inside_round_rect(x, y, size, radius):
    lo, hi = radius, size - radius
    cx = min(max(x, lo), hi)
    cy = min(max(y, lo), hi)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def in_polygon(x, y, points):
    result = False
    j = len(points) - 1
    for i in range(len(points)):
        xi, yi = points[i]
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            result = not result
        j = i
    return result


def shapes(size):
    """The picture in pixel units of an image of the given size."""
    u = size / 16.0
    # The Z: top bar, diagonal, bottom bar, as one polygon.
    z = [(3.5, 3.5), (12.5, 3.5), (12.5, 5.5), (6.6, 10.5), (12.5, 10.5), (12.5, 12.5),
         (3.5, 12.5), (3.5, 10.5), (9.4, 5.5), (3.5, 5.5)]
    z = [(px * u, py * u) for px, py in z]
    caret = (13.2 * u, 3.0 * u, 14.4 * u, 13.0 * u)  # x0, y0, x1, y1
    return z, caret


def pixel(size, x, y, z, caret):
    """RGBA of one pixel, averaged over SAMPLES x SAMPLES points."""
    radius = size * 0.22
    r = g = b = 0.0
    covered = 0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            px = x + (sx + 0.5) / SAMPLES
            py = y + (sy + 0.5) / SAMPLES
            if not inside_round_rect(px, py, size, radius):
                continue
            if in_polygon(px, py, z):
                cr, cg, cb = 255, 255, 255
            elif caret[0] <= px <= caret[2] and caret[1] <= py <= caret[3]:
                cr, cg, cb = 255, 184, 28
            else:
                t = py / size  # top to bottom: light to deep blue
                cr, cg, cb = 40 - 24 * t, 136 - 80 * t, 220 - 70 * t
            r += cr
            g += cg
            b += cb
            covered += 1
    if covered == 0:
        return 0, 0, 0, 0
    # Colour: the mean of the covered samples; alpha: the share of samples covered.
    return (round(r / covered), round(g / covered), round(b / covered),
            round(255 * covered / (SAMPLES * SAMPLES)))


def image(size):
    """One icon image: BITMAPINFOHEADER, BGRA rows bottom-up, then the AND mask."""
    z, caret = shapes(size)
    rows = []
    mask_rows = []
    mask_stride = ((size + 31) // 32) * 4
    for y in range(size):
        row = bytearray()
        mask = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = pixel(size, x, y, z, caret)
            row += bytes((b, g, r, a))
            if a == 0:
                mask[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(row))
        mask_rows.append(bytes(mask))
    pixels = b"".join(reversed(rows))
    masks = b"".join(reversed(mask_rows))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(masks), 0, 0, 0, 0)
    return header + pixels + masks


def icon():
    images = [image(size) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def main(argv):
    here = Path(__file__).resolve().parent
    if len(argv) == 3 and argv[1] == "--check":
        same = Path(argv[2]).read_bytes() == icon()
        if not same:
            print(f"{argv[2]} differs from what make_icon.py draws; run make_icon.py", file=sys.stderr)
        return 0 if same else 1
    target = Path(argv[1]) if len(argv) > 1 else here / "znva.ico"
    target.write_bytes(icon())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
