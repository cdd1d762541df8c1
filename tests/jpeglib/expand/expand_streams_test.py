#!/usr/bin/python3
"""The zivojpeg expand command's PNG files (read back by Pillow and ImageMagick, the JFIF density
in pHYs), the standard streams (a pipe gives the file form's bytes; a closed pipe is an error),
and -d batches on worker processes (a bad file among good ones, Ctrl-C and SIGTERM)."""
import os
import shutil
import resource
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

from PIL import Image

import tool_pictures

TOOL = os.path.join(sys.argv[1], "zivojpeg")
WORK = tempfile.mkdtemp(prefix="zivo_expand_streams_")


def picture(name, width, height, grey=False, options=()):
    """A test picture compressed with cjpeg."""
    return tool_pictures.picture(WORK, name, width, height, grey, options)


def large_picture(name, width=3000, height=2000, pattern="gradient:red-blue"):
    jpeg = os.path.join(WORK, name + ".jpg")
    if not os.path.exists(jpeg):
        subprocess.run("convert -size %dx%d %s ppm:- | cjpeg -outfile '%s'"
                       % (width, height, pattern, jpeg), shell=True, check=True)
    return jpeg


def with_jfif_density(jpeg, units, x, y):
    """A copy of `jpeg` whose JFIF segment gives this density."""
    with open(jpeg, "rb") as f:
        data = bytearray(f.read())
    assert data[2:4] == b"\xff\xe0" and data[6:11] == b"JFIF\0"
    data[13:18] = struct.pack(">BHH", units, x, y)
    out = jpeg[:-4] + "_density_%d_%d_%d.jpg" % (units, x, y)
    with open(out, "wb") as f:
        f.write(data)
    return out


def png_chunks(path):
    """The chunks of a PNG file by type (a checked CRC each)."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    chunks, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert zlib.crc32(kind + body) == crc, kind
        chunks.setdefault(kind, body)
        at += 12 + length
    return chunks


def expand(*args, **kwargs):
    return subprocess.run([TOOL, "expand", *args], capture_output=True, timeout=120, **kwargs)


def leftovers(directory):
    """New files the library or the tool began and did not finish."""
    return [n for n in os.listdir(directory) if n.startswith(".zivo-new-")]


def magick_pixels(path, grey):
    """The pixels as ImageMagick reads them."""
    return subprocess.run(["convert", path, "-depth", "8", ("gray:-" if grey else "rgb:-")],
                          capture_output=True, check=True).stdout


class png_output(unittest.TestCase):
    def test_png_holds_the_bmp_pixels_for_pillow_and_imagemagick(self):
        cases = [  # name, width, height, grey, cjpeg options
            ("grey", 37, 21, True, ["-grayscale"]),
            ("colour_420", 37, 21, False, ["-sample", "2x2"]),
            ("colour_422", 45, 9, False, ["-sample", "2x1"]),
            ("colour_444", 8, 8, False, ["-sample", "1x1"]),
            # 16-row strips of 4,200-byte rows: the strip buffer is split into 8 blocks.
            ("colour_split_strips", 1400, 19, False, ["-sample", "2x2"]),
            ("grey_one_row", 300, 1, True, ["-grayscale"]),
        ]
        for name, width, height, grey, options in cases:
            with self.subTest(name):
                jpeg = picture("png_" + name, width, height, grey, options)
                png, bmp = jpeg[:-4] + ".png", jpeg[:-4] + ".bmp"
                for out in (png, bmp):
                    result = expand(jpeg, out)
                    self.assertEqual(result.returncode, 0, result.stderr)
                with Image.open(png) as ours, Image.open(bmp) as reference:
                    self.assertEqual(ours.format, "PNG")
                    self.assertEqual(ours.mode, "L" if grey else "RGB")
                    self.assertEqual(ours.size, (width, height))
                    self.assertEqual(ours.tobytes(), reference.tobytes())
                    expected = reference.tobytes()
                self.assertEqual(magick_pixels(png, grey), expected)

    def test_the_jfif_density_goes_into_phys(self):
        jpeg = picture("density", 16, 16, options=["-sample", "1x1"])
        cases = [  # units, x, y, the pHYs chunk expected (None: no chunk)
            (1, 300, 300, (11811, 11811, 1)),  # dots per inch, in metres
            (1, 72, 96, (2835, 3780, 1)),
            (2, 40, 20, (4000, 2000, 1)),      # dots per centimetre
            (0, 2, 1, (2, 1, 0)),              # an aspect ratio alone
            (0, 0, 0, None),                   # nothing to say
        ]
        for units, x, y, expected in cases:
            with self.subTest(units=units, x=x, y=y):
                source = with_jfif_density(jpeg, units, x, y)
                out = source[:-4] + ".png"
                result = expand(source, out)
                self.assertEqual(result.returncode, 0, result.stderr)
                phys = png_chunks(out).get(b"pHYs")
                self.assertEqual(phys and struct.unpack(">IIB", phys), expected)
        with Image.open(jpeg[:-4] + "_density_1_300_300.png") as image:
            self.assertAlmostEqual(image.info["dpi"][0], 300, places=1)

        # A stream without a JFIF segment has no density to carry.
        with open(jpeg, "rb") as f:
            data = f.read()
        length = struct.unpack(">H", data[4:6])[0]
        bare = os.path.join(WORK, "density_no_jfif.jpg")
        with open(bare, "wb") as f:
            f.write(data[:2] + data[4 + length:])
        out = bare[:-4] + ".png"
        result = expand(bare, out)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn(b"pHYs", png_chunks(out))

    def test_a_failure_leaves_no_png_and_the_old_file_as_it_was(self):
        directory = os.path.join(WORK, "png_failures")
        os.makedirs(directory)
        with open(picture("png_whole", 160, 80), "rb") as f:
            whole = f.read()
        truncated = os.path.join(directory, "truncated.jpg")
        with open(truncated, "wb") as f:
            f.write(whole[: len(whole) * 2 // 3])
        existing = os.path.join(directory, "existing.png")
        with open(existing, "wb") as f:
            f.write(b"the old file")
        result = expand(truncated, existing)
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertIn(b"Premature End-Of-File", result.stderr)
        with open(existing, "rb") as f:
            self.assertEqual(f.read(), b"the old file")
        self.assertEqual(leftovers(directory), [])

        # A JPEG file named .png expanded onto itself would be destroyed: refused.
        itself = os.path.join(directory, "itself.png")
        with open(itself, "wb") as f:
            f.write(whole)
        result = expand(itself, itself)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn(b"  abort - invalid destination: " + itself.encode(), result.stderr)
        with open(itself, "rb") as f:
            self.assertEqual(f.read(), whole)

        # A write that fails half-way (a file size limit, as a full disk would): status 7, the
        # old file as it was, no new file left.
        def small_files():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write error instead of a kill
            resource.setrlimit(resource.RLIMIT_FSIZE, (20000, 20000))

        result = subprocess.run([TOOL, "expand", large_picture("png_limit", 300, 200, "xc: +noise Random"), existing],
                                capture_output=True, timeout=60, preexec_fn=small_files)
        self.assertEqual(result.returncode, 7, result.stderr)
        self.assertIn(b"  abort - unable to write file: " + existing.encode(), result.stderr)
        with open(existing, "rb") as f:
            self.assertEqual(f.read(), b"the old file")
        self.assertEqual(leftovers(directory), [])

        # A directory that takes no new file.
        result = expand(picture("png_small", 8, 8), os.path.join(directory, "none", "x.png"))
        self.assertEqual(result.returncode, 7, result.stderr)
        self.assertIn(b"  abort - unable to open file: ", result.stderr)


class standard_streams(unittest.TestCase):
    def test_a_pipe_gives_the_bytes_of_the_file_form(self):
        jpeg = picture("stream", 61, 35, options=["-sample", "2x1"])
        for kind in ("bmp", "tif", "tga", "png"):
            with self.subTest(kind):
                reference = os.path.join(WORK, "stream_reference." + kind)
                self.assertEqual(expand(jpeg, reference).returncode, 0)
                with open(reference, "rb") as f:
                    expected = f.read()
                # cat | zivojpeg | cat: both ends are pipes.
                with open(jpeg, "rb") as source:
                    feeder = subprocess.Popen(["cat"], stdin=source, stdout=subprocess.PIPE)
                tool = subprocess.Popen([TOOL, "expand", "-t", kind, "-", "-"],
                                        stdin=feeder.stdout, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE)
                feeder.stdout.close()
                out, err = tool.communicate(timeout=60)
                feeder.wait(timeout=60)
                self.assertEqual(tool.returncode, 0, err)
                self.assertEqual(out, expected)

                # One side a stream, the other a named file.
                named = os.path.join(WORK, "stream_named." + kind)
                with open(jpeg, "rb") as source:
                    result = expand("-", named, stdin=source)
                self.assertEqual(result.returncode, 0, result.stderr)
                with open(named, "rb") as f:
                    self.assertEqual(f.read(), expected)
                result = expand("-t", kind, jpeg, "-")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, expected)

    def test_failures_on_the_streams(self):
        jpeg = large_picture("stream_large")
        # A reader that goes away: an error exit with the reason, not a hang and not 0.
        pipeline = subprocess.run(
            "'%s' expand -t bmp '%s' - | head -c 100 >/dev/null; echo ${PIPESTATUS[0]}"
            % (TOOL, jpeg), shell=True, executable="/bin/bash", capture_output=True,
            timeout=120)
        self.assertEqual(pipeline.stdout.strip(), b"74", pipeline.stderr)
        self.assertIn(b"the standard output could not be written: Broken pipe",
                      pipeline.stderr)
        with open("/dev/full", "wb") as full:
            result = subprocess.run([TOOL, "expand", "-t", "png", jpeg, "-"], stdout=full,
                                    stderr=subprocess.PIPE, timeout=120)
        self.assertEqual(result.returncode, 74, result.stderr)
        self.assertIn(b"No space left on device", result.stderr)

        # A damaged stream on the standard input: its status, nothing on the standard output.
        with open(jpeg, "rb") as f:
            head = f.read(3000)
        result = expand("-t", "bmp", "-", "-", input=head)
        self.assertEqual(result.returncode, 3, result.stderr)
        self.assertEqual(result.stdout, b"")
        self.assertIn(b"standard input: Premature End-Of-File (status 3)", result.stderr)
        self.assertIn(b"  abort - premature end of data in file: standard input\n",
                      result.stderr)

        for args in (["-", "-"], ["-t", "gif", jpeg, "-"], ["-t", "bmp", jpeg, "x.bmp"],
                     ["-j", "2", jpeg, "x.bmp"], ["-d", WORK, "-t", "bmp", "-"]):
            with self.subTest(args=args):
                self.assertEqual(expand(*args, input=b"").returncode, 64)


class batches(unittest.TestCase):
    def test_a_bad_file_among_good_ones_on_four_workers(self):
        directory = os.path.join(WORK, "batch_in")
        out = os.path.join(WORK, "batch_out")
        os.makedirs(directory)
        os.makedirs(out)
        good = picture("batch_good", 120, 64)
        with open(good, "rb") as f:
            data = f.read()
        names = []
        for i in range(12):
            name = os.path.join(directory, "photo%02d.jpg" % i)
            with open(name, "wb") as f:
                # Two bad files: a truncated one (status 3), later one that is not an image.
                f.write(data[: len(data) // 2] if i == 5 else b"not an image" if i == 9 else data)
            names.append(name)
        reference = os.path.join(WORK, "batch_reference.bmp")
        self.assertEqual(expand(good, reference).returncode, 0)
        with Image.open(reference) as image:
            expected = image.tobytes()
        for kind in ("png", "bmp"):
            with self.subTest(kind):
                result = expand("-j", "4", "-d", out, "-t", kind, *names)
                self.assertEqual(result.returncode, 3, result.stderr)  # photo05's status
                err = result.stderr.decode()
                self.assertIn("photo05.jpg: Premature End-Of-File (status 3)", err)
                self.assertIn("photo09.jpg: ", err)
                self.assertRegex(err.splitlines()[-1],
                                 r"^zivojpeg expand: 12 files, 2 failed, [0-9.]+ megapixels in "
                                 r"[0-9.]+ s: [0-9.]+ megapixels per second \(4 workers\)$")
                written = sorted(n for n in os.listdir(out) if n.endswith("." + kind))
                self.assertEqual(written, ["photo%02d.%s" % (i, kind) for i in range(12)
                                           if i not in (5, 9)])
                for name in written:
                    with Image.open(os.path.join(out, name)) as image:
                        self.assertEqual(image.tobytes(), expected, name)
                self.assertEqual(leftovers(out), [])

        # The first failure counts by the order of the files, not by when it happened.
        alone = expand("-q", names[9], os.path.join(out, "alone.bmp")).returncode
        self.assertNotIn(alone, (0, 3))
        result = expand("-q", "-j", "4", "-d", out, "-t", "bmp", names[9], *names[:9])
        self.assertEqual(result.returncode, alone)
        self.assertEqual(result.stderr, b"")
        for args in (["-j", "0"], ["-j", "two"], ["-j", "-3"], ["-j"]):
            with self.subTest(args=args):
                self.assertEqual(expand(*args, "-d", out, "-t", "bmp", good).returncode, 64)

    def test_a_stop_ends_every_worker_and_leaves_no_partial_file(self):
        jpeg = large_picture("batch_large")
        cases = [  # name, workers, the signal, sent to the process group (Ctrl-C) or not
            ("ctrl_c_to_the_group", "4", signal.SIGINT, True),
            ("sigterm_to_the_parent", "4", signal.SIGTERM, False),
            ("ctrl_c_in_one_process", "1", signal.SIGINT, True),
        ]
        for name, workers, number, to_group in cases:
            with self.subTest(name):
                out = os.path.join(WORK, "stop_" + name)
                os.makedirs(out)
                names = []
                for i in range(24):
                    names.append(os.path.join(out, "in%02d.jpg" % i))
                    os.link(jpeg, names[-1])
                process = subprocess.Popen([TOOL, "expand", "-j", workers, "-d", out, "-t", "png",
                                            *names], stderr=subprocess.PIPE,
                                           start_new_session=True)
                deadline = time.time() + 60
                while not leftovers(out) and process.poll() is None and time.time() < deadline:
                    time.sleep(0.005)
                if process.poll() is not None:
                    self.skipTest("the batch ended before the stop could be sent")
                if to_group:
                    os.killpg(process.pid, number)
                else:
                    process.send_signal(number)
                _, err = process.communicate(timeout=60)
                self.assertEqual(process.returncode, 10, err)
                self.assertIn(b"stopped by " + number.name.encode(), err)
                with self.assertRaises(ProcessLookupError):  # no worker is left running
                    os.killpg(process.pid, 0)
                self.assertEqual(leftovers(out), [])
                outputs = [n for n in os.listdir(out) if n.endswith(".png")]
                self.assertLess(len(outputs), len(names))
                for output in outputs:  # whatever was finished is whole
                    with Image.open(os.path.join(out, output)) as image:
                        image.load()
                        self.assertEqual(image.size, (3000, 2000))


def tearDownModule():
    shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
