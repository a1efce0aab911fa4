#!/usr/bin/env python3
"""Draws the program's icon (a white V on an indigo rounded square) as varelix.png, and
writes the same bytes as the C++ table the program embeds (src/platform_linux/app_icon_png.cpp).
Run it again after changing the drawing; tests check the two stay equal."""
import math, os, struct, zlib

SIZE = 64
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def coverage_rounded_square(x, y):
    r, lo, hi = 14.0, 2.0, SIZE - 2.0
    cx = min(max(x, lo + r), hi - r)
    cy = min(max(y, lo + r), hi - r)
    d = math.hypot(x - cx, y - cy) - r
    if x < lo or x > hi or y < lo or y > hi:
        return 0.0
    return max(0.0, min(1.0, 0.5 - d))


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def coverage_v(x, y):
    half_width = 4.5
    d = min(distance_to_segment(x, y, 18, 17, 32, 48), distance_to_segment(x, y, 46, 17, 32, 48))
    return max(0.0, min(1.0, half_width + 0.5 - d))


def pixel(x, y):
    px, py = x + 0.5, y + 0.5
    square = coverage_rounded_square(px, py)
    if square == 0.0:
        return (0, 0, 0, 0)
    v = coverage_v(px, py)
    background = (57, 73, 171)
    colour = tuple(round(b * (1 - v) + 255 * v) for b in background)
    return colour + (round(255 * square),)


def png():
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def main():
    data = png()
    with open(os.path.join(HERE, "varelix.png"), "wb") as out:
        out.write(data)
    lines = [", ".join(f"0x{b:02x}" for b in data[i:i + 16]) + "," for i in range(0, len(data), 16)]
    source = (
        "// The program's icon as PNG bytes: the default window icon and the tray's icon. Generated\n"
        "// by assets/icons/make_icon.py from the same drawing as assets/icons/varelix.png.\n"
        "#include \"platform_linux/app_icon.h\"\n\n"
        "namespace varelix::platform {\n\n"
        "namespace {\n\n"
        "constexpr unsigned char APP_ICON_PNG_BYTES[] = {\n"
        + "\n".join("    " + line for line in lines)
        + "\n};\n\n} // namespace\n\n"
        "std::span<unsigned char const> app_icon_png() {\n"
        "    return APP_ICON_PNG_BYTES;\n"
        "}\n\n"
        "} // namespace varelix::platform\n"
    )
    with open(os.path.join(ROOT, "src", "platform", "linux", "app_icon_png.cpp"), "w") as out:
        out.write(source)


if __name__ == "__main__":
    main()
