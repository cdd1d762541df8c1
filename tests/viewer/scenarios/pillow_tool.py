#!/usr/bin/python3
"""Pillow as the outside reader of the viewer's scenarios.

  pillow_tool.py same A B          exit 0 when Pillow reads A and B as equal pictures (mode, size,
                                   every pixel); otherwise says what differs and exits 1
  pillow_tool.py png IN OUT        writes IN as an 8-bit RGB PNG file (for comparing a written
                                   image with a screenshot)
  pillow_tool.py exif DIR W H      writes DIR/orientation-1.jpg .. -8.jpg: a W x H picture of four
                                   coloured quadrants, stored turned and mirrored as each Exif
                                   orientation (tag 0x0112) says, so that each file shown upright
                                   is that picture; and DIR/upright.png, the picture itself
"""
import sys

from PIL import Image, ImageChops, ImageOps

ORIENTATION_TAG = 0x0112
# Red top left, green top right, blue bottom left, yellow bottom right.
QUADRANTS = ((220, 40, 40), (40, 200, 40), (40, 40, 220), (230, 220, 40))
# The transposition that turns an upright picture into the stored one of each orientation: the
# inverse of what Pillow's exif_transpose (the reader's side) applies.
STORED = {
    1: None,
    2: Image.Transpose.FLIP_LEFT_RIGHT,
    3: Image.Transpose.ROTATE_180,
    4: Image.Transpose.FLIP_TOP_BOTTOM,
    5: Image.Transpose.TRANSPOSE,
    6: Image.Transpose.ROTATE_90,
    7: Image.Transpose.TRANSVERSE,
    8: Image.Transpose.ROTATE_270,
}


def same(a, b):
    first, second = Image.open(a), Image.open(b)
    if first.mode != second.mode or first.size != second.size:
        print(f"{a}: {first.mode} {first.size}; {b}: {second.mode} {second.size}")
        return 1
    if first.tobytes() != second.tobytes():
        box = ImageChops.difference(first.convert("RGB"), second.convert("RGB")).getbbox()
        print(f"{a} and {b}: pixels differ inside {box}")
        return 1
    return 0


def png(source, target):
    Image.open(source).convert("RGB").save(target)
    return 0


def quadrant_picture(width, height):
    picture = Image.new("RGB", (width, height))
    half_w, half_h = width // 2, height // 2
    boxes = ((0, 0, half_w, half_h), (half_w, 0, width, half_h),
             (0, half_h, half_w, height), (half_w, half_h, width, height))
    for box, colour in zip(boxes, QUADRANTS):
        picture.paste(colour, box)
    return picture


def exif(folder, width, height):
    upright = quadrant_picture(width, height)
    upright.save(f"{folder}/upright.png")
    for value, transposition in STORED.items():
        stored = upright if transposition is None else upright.transpose(transposition)
        tags = Image.Exif()
        tags[ORIENTATION_TAG] = value
        name = f"{folder}/orientation-{value}.jpg"
        stored.save(name, quality=95, exif=tags)
        # The file read back by Pillow and turned as its tag says is the upright picture again
        # (compared at the middle of each quadrant, away from the blurred edges).
        again = ImageOps.exif_transpose(Image.open(name)).convert("RGB")
        if again.size != upright.size:
            print(f"{name}: read back as {again.size}")
            return 1
        for x, y in ((width // 4, height // 4), (3 * width // 4, height // 4),
                     (width // 4, 3 * height // 4), (3 * width // 4, 3 * height // 4)):
            found, wanted = again.getpixel((x, y)), upright.getpixel((x, y))
            if max(abs(f - w) for f, w in zip(found, wanted)) > 24:
                print(f"{name}: {found} at ({x}, {y}) read back, {wanted} wanted")
                return 1
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] == "same":
        return same(argv[2], argv[3])
    if len(argv) == 4 and argv[1] == "png":
        return png(argv[2], argv[3])
    if len(argv) == 5 and argv[1] == "exif":
        return exif(argv[2], int(argv[3]), int(argv[4]))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
