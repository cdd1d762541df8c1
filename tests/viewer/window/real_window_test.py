#!/usr/bin/python3
"""The viewer in a real window: an X server started here (Xvfb), the window presenter (SDL2),
and real input events from xdotool (mouse clicks on the menu bar, keys). Checks what the X
display shows, captured with ImageMagick's import, and keeps the captures in
build/artifacts/viewer/real_window/.

  real_window_test.py QZK-PROGRAM ARTIFACT-FOLDER
"""
import os
import shutil
import subprocess
import sys
import time

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import (CLIENT, HEIGHT, QUADRANTS, WIDTH, XSession,  # noqa: E402
                      make_photo, near)

QZK, ARTIFACTS = sys.argv[1], sys.argv[2]
WORK = os.path.join(ARTIFACTS, "real_window")
# The main window opens at the top left of the virtual screen.
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def capture(name):
    return SESSION.capture(name)


def quadrant_colours(shot):
    """The colours at the middle of each quadrant of the displayed photograph."""
    x0, y0 = ORIGIN[0] + CLIENT[0], ORIGIN[1] + CLIENT[1]
    return {name: shot.getpixel((x0 + (WIDTH // 4 if "left" in name else 3 * WIDTH // 4),
                                 y0 + (HEIGHT // 4 if "top" in name else 3 * HEIGHT // 4)))
            for name in QUADRANTS}


def wait_for(name, arrangement, timeout=20.0):
    """Captures until each quadrant shows the colour the arrangement names; True when it did."""
    deadline = time.monotonic() + timeout
    while True:
        shot = capture(name)
        seen = quadrant_colours(shot)
        if all(near(seen[q], QUADRANTS[arrangement[q]]) for q in QUADRANTS):
            return True
        if time.monotonic() > deadline:
            print("  seen:", seen, flush=True)
            return False
        time.sleep(0.2)


def click(x, y):
    """A real mouse click at a position of the virtual screen."""
    SESSION.click(ORIGIN[0] + x, ORIGIN[1] + y)


shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
SESSION = XSession(WORK)
ENV = dict(SESSION.env, ZIVO_PRESENTER="window", ZIVO_SCREEN="1024x768x24")
xdotool = SESSION.xdotool
viewer = None
try:
    make_photo(os.path.join(WORK, "quadrants.jpg"))
    viewer = subprocess.Popen([QZK, "quadrants.jpg"], cwd=WORK, env=ENV,
                              stderr=open(os.path.join(WORK, "errors.txt"), "w"))
    window = xdotool("search", "--sync", "--name", "^Zivo$").split()[0]
    geometry = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=") for line in geometry.split())
    ORIGIN = (int(values["X"]), int(values["Y"]))

    upright = {q: q for q in QUADRANTS}
    check(wait_for("1-shown", upright), "the photograph is shown upright in a real window")

    # The mouse opens the View menu on the menu bar; its mnemonic key chooses Vertical Mirror.
    click(80, 33)
    time.sleep(0.3)
    xdotool("key", "v")
    flipped = {"top_left": "bottom_left", "top_right": "bottom_right",
               "bottom_left": "top_left", "bottom_right": "top_right"}
    check(wait_for("2-vertical-mirror", flipped), "a click on View and V mirror it top to bottom")

    # The keyboard alone: Alt+V, then H for Horizontal Mirror: both mirrors turn it half a turn.
    xdotool("key", "alt+v")
    time.sleep(0.3)
    xdotool("key", "h")
    turned = {"top_left": "bottom_right", "top_right": "bottom_left",
              "bottom_left": "top_right", "bottom_right": "top_left"}
    check(wait_for("3-both-mirrors", turned), "Alt+V, H mirror it left to right as well")

    # Alt+F4 closes the main window and ends the program with exit code 0.
    xdotool("key", "alt+F4")
    try:
        code = viewer.wait(timeout=20)
    except subprocess.TimeoutExpired:
        code = None
    check(code == 0, "Alt+F4 ends the viewer with exit code 0 (got %s)" % code)
finally:
    if viewer and viewer.poll() is None:
        viewer.kill()
    SESSION.close()

if failures:
    print("real window test: %d check(s) failed; captures in %s" % (len(failures), WORK))
    sys.exit(1)
print("real window test: all checks passed; captures in %s" % WORK)
