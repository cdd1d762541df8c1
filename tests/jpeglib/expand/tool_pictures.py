"""Test pictures for the command-line tool's tests: a pattern of Pillow's compressed by cjpeg."""
import os
import subprocess

from PIL import Image


def picture(work, name, width, height, grey=False, options=()):
    """A test picture compressed with cjpeg into WORK/NAME.jpg."""
    mode = "L" if grey else "RGB"
    image = Image.new(mode, (width, height))
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            if grey:
                pixels[x, y] = (x * 5 + y * 3) % 256
            else:
                pixels[x, y] = ((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256)
    source = os.path.join(work, name + (".pgm" if grey else ".ppm"))
    image.save(source)
    jpeg = os.path.join(work, name + ".jpg")
    subprocess.run(["cjpeg", *options, "-outfile", jpeg, source], check=True)
    return jpeg
