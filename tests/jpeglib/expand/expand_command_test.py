#!/usr/bin/python3
"""The zivojpeg expand command: formats chosen by extension read back alike by Pillow, grey
images giving grey files, many files with -d/-t, exit codes and messages, -q, paths longer than
the library's names, and Ctrl-C stopping an expansion and removing its partial file."""
import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

import tool_pictures

TOOL = os.path.join(sys.argv[1], "zivojpeg")
WORK = tempfile.mkdtemp(prefix="zivo_expand_command_")


def picture(name, width, height, grey=False, options=()):
    """A test picture compressed with cjpeg."""
    return tool_pictures.picture(WORK, name, width, height, grey, options)


def expand(*args):
    return subprocess.run([TOOL, "expand", *args], capture_output=True, text=True)


class expand_command(unittest.TestCase):
    def test_bmp_tif_and_tga_hold_the_same_pixels(self):
        for grey in (False, True):
            jpeg = picture("formats_grey" if grey else "formats_colour", 37, 21, grey,
                           ["-grayscale"] if grey else ["-sample", "2x2"])
            images = {}
            for ext in ("bmp", "tif", "tga"):
                out = os.path.join(WORK, "formats_%s.%s" % ("grey" if grey else "colour", ext))
                result = expand(jpeg, out)
                self.assertEqual(result.returncode, 0, result.stderr)
                image = Image.open(out)
                self.assertEqual(image.size, (37, 21))
                self.assertEqual(image.mode, "L" if grey else "RGB", ext)
                images[ext] = image.tobytes()
            self.assertEqual(images["bmp"], images["tif"])
            self.assertEqual(images["bmp"], images["tga"])

    def test_a_jpeg_dib_file_expands_like_its_stream(self):
        jpeg = picture("dib_stream", 29, 18, options=["-sample", "2x1"])
        with open(jpeg, "rb") as f:
            stream = f.read()
        info = struct.pack("<IiiHHIIiiII", 68, 29, 18, 1, 24, 0x4745504A, len(stream), 0, 0, 0, 0)
        info += struct.pack("<7I", 44, 24, 0, 2, 8, 2, 1)
        header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(stream), 0, 0, 14 + len(info))
        dib_file = os.path.join(WORK, "dib_stream_dib.bmp")
        with open(dib_file, "wb") as f:
            f.write(header + info + stream)
        outputs = []
        for source in (jpeg, dib_file):
            out = source + ".out.tga"
            result = expand(source, out)
            self.assertEqual(result.returncode, 0, result.stderr)
            outputs.append(Image.open(out).tobytes())
        self.assertEqual(outputs[0], outputs[1])

    def test_a_compact_file_expands_like_its_full_stream(self):
        jpegenc = os.path.join(os.path.dirname(TOOL), "jpegenc")
        if not os.path.exists(jpegenc):
            self.skipTest("the fixture toolkit is not built")
        directory = os.path.join(WORK, "compact")
        os.makedirs(directory, exist_ok=True)
        compact = os.path.join(directory, "picture.zjp")
        full = os.path.join(directory, "equivalent.jpg")
        for form, name in (("compact", compact), ("compact-equivalent", full)):
            subprocess.run([jpegenc, "--form", form, "--size", "70x41", "-o", name], check=True)
        for source in (compact, full):
            result = expand(source, source + ".bmp")
            self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.exists(os.path.join(directory, "ZIVOJPEG.DAT")))
        ours = Image.open(compact + ".bmp")
        self.assertEqual(ours.size, (70, 41))
        self.assertEqual(ours.tobytes(), Image.open(full + ".bmp").tobytes())

    def test_a_described_raw_file_gets_its_header_bytes_and_rows(self):
        jpeg = picture("described", 16, 8, options=["-sample", "1x1"])
        data = os.path.join(WORK, "described.raw")
        description = os.path.join(WORK, "described.hdr")
        with open(description, "w") as f:
            f.write("F=%s\nB=3\nC=18\nW=16\nH=8\nO=4\nD=7 8 9 10\n" % data)
        result = expand(jpeg, description)
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(data, "rb") as f:
            raw = f.read()
        self.assertEqual(raw[:4], bytes([7, 8, 9, 10]))
        bmp = os.path.join(WORK, "described.bmp")
        self.assertEqual(expand(jpeg, bmp).returncode, 0)
        rgb = Image.open(bmp).convert("RGB").tobytes()
        bgr = b"".join(bytes((rgb[i + 2], rgb[i + 1], rgb[i])) for i in range(0, len(rgb), 3))
        self.assertEqual(raw[4:], bgr)  # top-down BGR rows, as the description asks

        # A failed expansion removes the data file it made, and keeps the description.
        with open(picture("described_large", 160, 80, options=["-sample", "1x1"]), "rb") as f:
            whole = f.read()
        truncated = os.path.join(WORK, "described_truncated.jpg")
        with open(truncated, "wb") as f:
            f.write(whole[: len(whole) * 2 // 3])
        os.remove(data)
        result = expand(truncated, description)
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertFalse(os.path.exists(data))
        self.assertTrue(os.path.exists(description))

    def test_failures_give_the_status_and_the_message(self):
        out = os.path.join(WORK, "missing.bmp")
        result = expand(os.path.join(WORK, "missing.jpg"), out)
        self.assertTrue(1 <= result.returncode <= 10, result.returncode)
        self.assertIn("(status %d)" % result.returncode, result.stderr)
        self.assertIn("missing.jpg", result.stderr)
        self.assertFalse(os.path.exists(out))

        jpeg = picture("bad_extension", 8, 8)
        result = expand(jpeg, os.path.join(WORK, "out.gif"))
        self.assertEqual(result.returncode, 8)
        self.assertIn("Unsupported File Format", result.stderr)
        self.assertIn("  abort - conversion unsupported to file: ", result.stderr)

        quiet = expand("-q", jpeg, os.path.join(WORK, "out.gif"))
        self.assertEqual(quiet.returncode, 8)
        self.assertEqual(quiet.stderr, "")

        self.assertEqual(expand(jpeg).returncode, 64)
        self.assertEqual(expand("-d", WORK, "-t", "gif", jpeg).returncode, 64)

    def test_names_longer_than_the_library_takes(self):
        """Paths of any length a POSIX system allows: the library still limits a file's own
        name (its last component) to 79 characters."""
        jpeg = picture("long_source", 23, 17, options=["-sample", "2x1"])
        short_out = os.path.join(WORK, "long_reference.bmp")
        self.assertEqual(expand(jpeg, short_out).returncode, 0)
        with open(short_out, "rb") as f:
            reference = f.read()
        deep = os.path.join(WORK, *(["d" * 60] * 4))
        other = os.path.join(WORK, *(["o" * 70] * 3))
        os.makedirs(deep, exist_ok=True)
        os.makedirs(other, exist_ok=True)
        source = os.path.join(deep, "photo.jpg")
        with open(jpeg, "rb") as f, open(source, "wb") as g:
            g.write(f.read())
        self.assertGreater(len(source), 240)

        info = subprocess.run([TOOL, "info", source], capture_output=True, text=True)
        self.assertEqual(info.returncode, 0, info.stdout)
        self.assertIn("Width:        23", info.stdout)
        outputs = [os.path.join(deep, "beside.bmp"), os.path.join(other, "elsewhere.bmp"),
                   os.path.join(WORK, "short.bmp")]
        for out in outputs:
            result = expand(source, out)
            self.assertEqual(result.returncode, 0, result.stderr)
            with open(out, "rb") as f:
                self.assertEqual(f.read(), reference, out)
        result = expand("-d", other, "-t", "tga", source)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.exists(os.path.join(other, "photo.tga")))

        # A relative long path works from where the tool was started.
        relative = os.path.relpath(source, WORK)
        result = subprocess.run([TOOL, "expand", relative, "relative.bmp"], cwd=WORK,
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.exists(os.path.join(WORK, "relative.bmp")))

        # A file name of 80 characters or more is the library's to refuse, and the messages
        # name the file as the user gave it.
        too_long = os.path.join(other, "n" * 90 + ".bmp")
        result = expand(source, too_long)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("  abort - invalid filename: " + too_long + "\n", result.stderr)
        self.assertFalse(os.path.exists(too_long))
        missing = os.path.join(deep, "missing.jpg")
        result = expand(missing, os.path.join(other, "never.bmp"))
        self.assertEqual(result.returncode, 7, result.stderr)
        self.assertIn("  abort - unable to open file: " + missing + "\n", result.stderr)

    def test_many_files_go_on_after_a_failure(self):
        first = picture("many_first", 160, 80)
        second = picture("many_second", 8, 16, grey=True, options=["-grayscale"])
        out = os.path.join(WORK, "many")
        os.makedirs(out, exist_ok=True)
        truncated = os.path.join(WORK, "many_truncated.jpg")
        with open(first, "rb") as f:
            data = f.read()
        with open(truncated, "wb") as f:
            f.write(data[: len(data) * 2 // 3])
        result = expand("-d", out, "-t", "tga", first, truncated, second)
        self.assertEqual(result.returncode, 3, result.stderr)  # the first failure's status
        self.assertIn("Premature End-Of-File", result.stderr)
        with Image.open(os.path.join(out, "many_first.tga")) as image:
            self.assertEqual(image.size, (160, 80))
        with Image.open(os.path.join(out, "many_second.tga")) as image:
            self.assertEqual(image.mode, "L")
        self.assertFalse(os.path.exists(os.path.join(out, "many_truncated.tga")))

    def test_peak_memory_does_not_grow_with_the_height(self):
        peaks = []
        for height in (1000, 4000):
            source = os.path.join(WORK, "tall_%d.ppm" % height)
            subprocess.run(["convert", "-size", "3000x%d" % height, "gradient:red-blue", source],
                           check=True)
            jpeg = os.path.join(WORK, "tall_%d.jpg" % height)
            subprocess.run(["cjpeg", "-outfile", jpeg, source], check=True)
            os.remove(source)
            out = os.path.join(WORK, "tall_%d.bmp" % height)
            child = subprocess.Popen([TOOL, "expand", "-q", jpeg, out])
            _, status, usage = os.wait4(child.pid, 0)
            child.returncode = 0
            self.assertEqual(status, 0)
            os.remove(out)
            peaks.append(usage.ru_maxrss)  # kilobytes
        # 3000 more rows of 9,000 bytes would be 27 MB if the image were held.
        self.assertLess(peaks[1], peaks[0] + 2048, peaks)

    def test_ctrl_c_stops_and_removes_the_partial_file(self):
        source = os.path.join(WORK, "large.ppm")
        subprocess.run(["convert", "-size", "6000x4000", "gradient:red-blue", source], check=True)
        jpeg = os.path.join(WORK, "large.jpg")
        subprocess.run(["cjpeg", "-outfile", jpeg, source], check=True)
        out = os.path.join(WORK, "large.bmp")

        # The library writes a new file beside the destination and gives it the destination's
        # name only when it is complete.
        def new_files():
            return [n for n in os.listdir(WORK) if n.startswith(".zivo-new-")]

        process = subprocess.Popen([TOOL, "expand", jpeg, out], stderr=subprocess.PIPE, text=True)
        deadline = time.time() + 20
        while not new_files() and not os.path.exists(out) and process.poll() is None \
                and time.time() < deadline:
            time.sleep(0.001)
        process.send_signal(signal.SIGINT)
        _, err = process.communicate(timeout=60)
        if process.returncode == 0 or os.path.exists(out):
            self.skipTest("the expansion ended before the interrupt arrived")
        self.assertEqual(process.returncode, 10, err)
        self.assertFalse(os.path.exists(out))
        self.assertEqual(new_files(), [])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
