#!/usr/bin/python3
"""zivojpeg info --json: one JSON object per line and file with the fields of the text form,
failures with their status and message, and file names of any bytes escaped so that Python
gets them back."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(sys.argv[1], "zivojpeg")
WORK = tempfile.mkdtemp(prefix="zivo_info_json_")


def make(name, command):
    path = os.path.join(WORK, name)
    subprocess.run(command % path, shell=True, check=True)
    return path


def info(*args):
    return subprocess.run([TOOL, "info", *args], capture_output=True, timeout=60)


def json_lines(output):
    return [json.loads(line) for line in output.decode("utf-8").splitlines()]


def text_values(output):
    """The field values of each file in the text form, in order ("undef" as None)."""
    files = []
    for line in output.decode().splitlines():
        if not line.startswith("  "):
            files.append([])
        elif ":" in line and line[2:16].rstrip().endswith(":"):
            value = line[16:]
            files[-1].append(None if value == "undef" else value)
    return files


class info_json(unittest.TestCase):
    def test_the_fields_of_the_text_form_and_the_failures(self):
        colour = make("colour.jpg", "convert -size 64x48 gradient:navy-orange ppm:- | "
                                    "cjpeg -sample 2x2 -outfile '%s'")
        grey = make("grey.jpg", "convert -size 33x7 gradient: pgm:- | cjpeg -grayscale "
                                "-outfile '%s'")
        bmp = make("picture.bmp", "convert -size 5x3 xc:red -type truecolor bmp3:'%s'")
        # Refused even with the extended decoding the tool reads files with.
        arithmetic = make("arithmetic.jpg", "convert -size 16x16 xc:blue ppm:- | "
                                            "cjpeg -arithmetic -outfile '%s'")
        missing = os.path.join(WORK, "missing.jpg")
        files = [colour, grey, bmp, arithmetic, missing]

        text, as_json = info(*files), info("--json", *files)
        self.assertEqual(as_json.returncode, text.returncode)
        self.assertEqual(as_json.returncode, 8)  # the arithmetic-coded file's status, the first
        objects = json_lines(as_json.stdout)
        self.assertEqual([o["file"] for o in objects], files)
        for o, values in zip(objects, text_values(text.stdout)):
            with self.subTest(o["file"]):
                if o["status"] != 0:
                    self.assertEqual(values, [])
                    continue
                fields = [v for k, v in o.items() if k not in ("file", "status")]
                self.assertEqual([None if v is None else str(v) for v in fields], values)

        by_name = dict(zip(files, objects))
        self.assertEqual(by_name[colour]["width"], 64)
        self.assertEqual(by_name[colour]["sampling"], "LR2 - 4:1:1")
        self.assertEqual(by_name[colour]["frame"], "baseline (SOF0), Huffman, 1 scan")
        self.assertEqual(by_name[grey]["bytes_per_pixel"], 1)
        self.assertEqual(by_name[bmp]["type"], "BMP_24")
        for name, status, text_of_status, message in [
            (arithmetic, 8, "Unsupported File Format",
             "abort - arithmetic-coded JPEG not supported in file: %s\nthe image is an "
             "arithmetic-coded JPEG (SOF9): only Huffman-coded sequential and progressive JPEG "
             "images (SOF0, SOF1, SOF2) can be expanded" % arithmetic),
            (missing, 7, "File Access Error", "abort - unable to open file: " + missing),
        ]:
            self.assertEqual(by_name[name], {"file": name, "status": status,
                                             "status_text": text_of_status,
                                             "message": message})

    def test_file_names_of_any_bytes(self):
        source = make("source.jpg", "convert -size 8x8 xc:green ppm:- | cjpeg -outfile '%s'")
        with open(source, "rb") as f:
            data = f.read()
        names = [b'quote"s.jpg', b"back\\slash.jpg", b"tab\tnew\nline\x01\x1f.jpg",
                 "caf\u00e9 \u65e5\u672c.jpg".encode(), b"latin1 \xe9\xff.jpg",
                 b"cut \xe6\x97.jpg", b"surrogate \xed\xa0\x80.jpg", b"overlong \xc0\xaf.jpg"]
        paths = []
        for name in names:
            path = os.path.join(os.fsencode(WORK), name)
            with open(path, "wb") as f:
                f.write(data)
            paths.append(path)
        paths.append(os.path.join(os.fsencode(WORK), b"gone \xff.jpg"))  # a failure's message
        result = subprocess.run([TOOL, "info", "--json", *paths], capture_output=True,
                                timeout=60)
        self.assertEqual(result.returncode, 7, result.stderr)
        lines = result.stdout.split(b"\n")
        self.assertEqual(lines[-1], b"")
        self.assertEqual(len(lines), len(paths) + 1)  # a name's line break stays escaped
        for path, line in zip(paths, lines):
            with self.subTest(path):
                o = json.loads(line.decode("utf-8"))
                self.assertEqual(os.fsencode(o["file"]), path)
                if path != paths[-1]:
                    self.assertEqual((o["status"], o["width"]), (0, 8))
        gone = json.loads(lines[-2])
        self.assertEqual(os.fsencode(gone["message"]),
                         b"abort - unable to open file: " + paths[-1])


def tearDownModule():
    shutil.rmtree(WORK, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=2)
