#!/usr/bin/python3
"""The viewer on a desktop: an X server started here (Xvfb) with a real window manager (openbox)
and a terminal (xterm) beside the viewer, the presenter the viewer chooses by itself there (the
seamless one: each of its windows a window of the desktop), and real input from xdotool. Checks
the viewer's window, its menu popup, moving it by its caption and sizing it by its frame, a move
and closes by the desktop, activation and stacking beside the terminal, the Display dialog over
it keeping the window inactive, a message box, the meter and its Cancel, a file dropped by the X
drag-and-drop protocol and the Exif orientation; then compares the display, wherever one of the
program's windows is, with the program's own screenshot of the same moment, pixel for pixel, on
24- and 8-bit screens and at scale 2. The captures stay in
build/artifacts/viewer/seamless_window/ (the viewer beside the terminal: desktop-24bit.png and
desktop-8bit.png).

  seamless_window_test.py QZK-PROGRAM ARTIFACT-FOLDER
"""
import os
import shutil
import signal
import subprocess
import sys
import threading
import time

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdnd import drop_files  # noqa: E402
from xsession import (CLIENT, HEIGHT, QUADRANTS, WIDTH, XSession,  # noqa: E402
                      make_photo, near)

QZK, ARTIFACTS = sys.argv[1], sys.argv[2]
WORK = os.path.join(ARTIFACTS, "seamless_window")
NAVY, WHITE = (0, 0, 128), (255, 255, 255)  # active and inactive caption
MAIN_TITLE = '^Zivo JPEG - "quadrants.jpg"$'
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def make_pictures():
    make_photo(os.path.join(WORK, "quadrants.jpg"))
    # The same photograph stored turned a quarter to the left, with the Exif orientation 6
    # ("turn it a quarter to the right to show it").
    turned = Image.open(os.path.join(WORK, "quadrants.jpg")).transpose(Image.ROTATE_90)
    exif = Image.Exif()
    exif[0x0112] = 6
    turned.save(os.path.join(WORK, "oriented.jpg"), quality=92, exif=exif.tobytes())
    # Large enough for the meter (metered from 30000 pixels on).
    Image.radial_gradient("L").resize((4000, 3000)).convert("RGB").save(
        os.path.join(WORK, "large.jpg"), quality=85)


def patch_colour(shot, x, y, half=8):
    """The mean colour of a patch (an 8-bit screen shows the quadrants dithered)."""
    pixels = list(shot.crop((x - half, y - half, x + half, y + half)).getdata())
    return tuple(sum(p[i] for p in pixels) // len(pixels) for i in range(3))


def quadrants_at(shot, origin):
    x0, y0 = origin[0] + CLIENT[0], origin[1] + CLIENT[1]
    return {name: patch_colour(shot, x0 + (WIDTH // 4 if "left" in name else 3 * WIDTH // 4),
                               y0 + (HEIGHT // 4 if "top" in name else 3 * HEIGHT // 4))
            for name in QUADRANTS}


def shows(shot, origin, arrangement):
    seen = quadrants_at(shot, origin)
    return all(near(seen[q], QUADRANTS[arrangement[q]]) for q in QUADRANTS)


def caption_colour(shot, window_geometry):
    """The caption's colour beside the title, left of the caption buttons."""
    x, y, w, _ = window_geometry
    return shot.getpixel((x + w - 48, y + 6))


def eventually(x, condition, timeout=30.0):
    """True once `condition` holds; False if it has not within `timeout` seconds (generous: the
    suite runs many tests side by side, and a loaded machine draws and answers late)."""
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.1)
    return True


class Slowed:
    """Runs a process at a tenth of its speed (stopped and continued in turn), as on a slow
    machine, so that a person has time to reach the meter's Cancel."""

    def __init__(self, pid):
        self.pid, self.done = pid, threading.Event()
        self.thread = threading.Thread(target=self.loop, daemon=True)
        self.thread.start()

    def loop(self):
        while not self.done.is_set():
            os.kill(self.pid, signal.SIGSTOP)
            time.sleep(0.09)
            os.kill(self.pid, signal.SIGCONT)
            time.sleep(0.01)

    def stop(self):
        self.done.set()
        self.thread.join()
        os.kill(self.pid, signal.SIGCONT)


def interactive(x):
    """The viewer driven as a person would, beside a terminal."""
    terminal = x.start(["xterm", "-geometry", "80x24+760+80"])
    term_window = x.window("^xterm$")
    # The terminal has come up and taken the focus before the viewer starts.
    x.wait_until(lambda: x.active_window() == term_window, "the terminal is active")
    errors = open(os.path.join(WORK, "errors.txt"), "w")
    viewer = subprocess.Popen([QZK, "quadrants.jpg"], cwd=WORK, env=x.env, stderr=errors)
    try:
        main = x.window(MAIN_TITLE)
        geometry = x.geometry(main)
        origin = geometry[:2]
        check(geometry[2:] == (WIDTH + 8, HEIGHT + 47),
              "the viewer opens as a window of its own, the size of its window (%s)" %
              (geometry[2:],))
        check(not x.windows("^Zivo$"), "there is no virtual desktop window")
        upright = {q: q for q in QUADRANTS}
        check(eventually(x, lambda: shows(x.capture("1-shown"), origin, upright)),
              "the photograph is shown in it")
        shot = x.capture("1-active")
        check(near(caption_colour(shot, geometry), NAVY), "its caption is active")
        check(eventually(x, lambda: x.active_window() == main),
              "the desktop's active window is the viewer's")

        # The mouse opens the View menu, a popup of its own over the window; V mirrors.
        x.click(origin[0] + 80, origin[1] + 33)
        check(eventually(x, lambda: near(x.capture("2-menu").getpixel(
            (origin[0] + 100, origin[1] + 60)), WHITE)), "a click on View opens its popup")
        x.xdotool("key", "v")
        flipped = {"top_left": "bottom_left", "top_right": "bottom_right",
                   "bottom_left": "top_left", "bottom_right": "top_right"}
        check(eventually(x, lambda: shows(x.capture("3-mirrored"), origin, flipped)),
              "V chooses Vertical Mirror")

        # Moving the window by its caption moves the desktop's window.
        x.drag((origin[0] + 150, origin[1] + 8), (origin[0] + 350, origin[1] + 158))
        check(eventually(x, lambda: x.geometry(main)[:2] == (origin[0] + 200, origin[1] + 150)),
              "dragging the caption moves the window by as much (%s)" % (x.geometry(main),))
        origin = x.geometry(main)[:2]
        check(eventually(x, lambda: shows(x.capture("4-moved"), origin, flipped)),
              "the moved window shows its picture")

        # Sizing it by the corner of its frame sizes the desktop's window; the picture stays at
        # the top left of the larger client area.
        gx, gy, gw, gh = x.geometry(main)
        x.drag((gx + gw - 2, gy + gh - 2), (gx + gw + 58, gy + gh + 38))
        check(eventually(x, lambda: x.geometry(main) == (gx, gy, gw + 60, gh + 40)),
              "dragging the frame's corner sizes the window by as much (%s)" %
              (x.geometry(main),))
        check(eventually(x, lambda: shows(x.capture("4-sized"), origin, flipped)),
              "the sized window shows its picture")

        # A move by the desktop is taken into the program: its menu opens at the new place.
        x.xdotool("windowmove", str(main), "120", "160")
        check(eventually(x, lambda: x.geometry(main)[:2] == (120, 160)), "the desktop moves it")
        origin = (120, 160)
        time.sleep(0.5)
        x.click(origin[0] + 80, origin[1] + 33)
        check(eventually(x, lambda: near(x.capture("5-menu-after-desktop-move").getpixel(
            (origin[0] + 100, origin[1] + 60)), WHITE)),
              "after the desktop's move a click on View still opens its popup")
        x.xdotool("key", "Escape")
        x.xdotool("key", "Escape")

        # Another program's window takes the focus: the viewer's window is inactive; a click on
        # it activates it again and brings it over the terminal.
        x.click(1000, 200)
        check(eventually(x, lambda: near(caption_colour(x.capture("6-terminal-active"),
                                                        x.geometry(main)), WHITE)),
              "a click on the terminal deactivates the viewer's window")
        x.click(origin[0] + 100, origin[1] + 150)
        check(eventually(x, lambda: near(caption_colour(x.capture("7-clicked-back"),
                                                        x.geometry(main)), NAVY)),
              "a click on the viewer activates it again")
        check(eventually(x, lambda: x.stacking()[-1:] == [main]),
              "and it stands over the terminal")

        # The Display dialog over it: active, stacked over the window, which stays inactive
        # when clicked or closed by the desktop.
        x.xdotool("key", "alt+f")
        time.sleep(0.3)
        x.xdotool("key", "d")
        dialog = x.window("^Display Image / JPEG File$")
        check(eventually(x, lambda: x.active_window() == dialog), "the Display dialog is active")
        stacked = x.stacking()
        check(dialog in stacked and main in stacked and
              stacked.index(dialog) > stacked.index(main), "it stands over the viewer's window")
        x.click(origin[0] + 20, origin[1] + 200)
        time.sleep(0.5)
        check(eventually(x, lambda: x.active_window() == dialog and
                         x.stacking().index(dialog) > x.stacking().index(main)),
              "a click on the viewer's window keeps the dialog active and in front")
        x.run("wmctrl", "-i", "-c", str(main))
        time.sleep(0.5)
        check(viewer.poll() is None and x.windows(MAIN_TITLE) and x.active_window() == dialog,
              "the desktop cannot close the window under a modal dialog")

        # A message box over the dialog: a file that is not there.
        x.xdotool("type", "nothere.jpg")
        x.xdotool("key", "Return")
        box = []
        check(eventually(x, lambda: box.extend(w for w in x.windows("^Zivo JPEG$")) or box),
              "a message box comes up for a missing file")
        if box:
            check(eventually(x, lambda: x.active_window() == box[0]), "the message box is active")
            x.capture("8-message-box")
            x.xdotool("key", "Return")
            check(eventually(x, lambda: not x.windows("^Zivo JPEG$")),
                  "Enter answers the message box")
            check(eventually(x, lambda: x.active_window() == dialog),
                  "and the dialog is active again")

        # The meter and its Cancel: the large picture, on a machine made slow.
        x.xdotool("key", "ctrl+a")
        x.xdotool("type", "large.jpg")
        slowed = Slowed(viewer.pid)
        try:
            x.xdotool("key", "Return")
            meter = x.window("^Expand File$", timeout=60)
            check(eventually(x, lambda: x.active_window() == meter, timeout=30),
                  "the meter is a window of its own, and active")
            mx, my, mw, mh = x.geometry(meter)
            x.capture("9-meter")
            x.click(mx + mw - 48, my + mh - 58)  # the Cancel button
            check(eventually(x, lambda: not x.windows("^Expand File$"), timeout=60),
                  "a click on the meter's Cancel ends it")
        finally:
            slowed.stop()
        aborted = []
        check(eventually(x, lambda: aborted.extend(x.windows("^Zivo JPEG$")) or aborted),
              "the expansion was stopped: its message box comes up")
        if aborted:
            x.capture("10-aborted")
            x.xdotool("key", "Return")
        check(eventually(x, lambda: shows(x.capture("11-after-cancel"), origin, flipped)) and
              x.windows(MAIN_TITLE), "the photograph shown before stays")

        # Closing through the desktop: the dialog is gone, then the program.
        for d in x.windows("^Display Image / JPEG File$"):
            x.run("wmctrl", "-i", "-c", str(d))
        check(eventually(x, lambda: not x.windows("^Display Image / JPEG File$")),
              "the desktop closes the dialog")
        check(eventually(x, lambda: x.active_window() == main),
              "and the viewer's window is active again")
        x.run("wmctrl", "-i", "-c", str(main))
        try:
            code = viewer.wait(timeout=20)
        except subprocess.TimeoutExpired:
            code = None
        check(code == 0, "the desktop's close of the main window ends the viewer with exit "
              "code 0 (got %s)" % code)
    finally:
        if viewer.poll() is None:
            viewer.kill()
        terminal.terminate()
        terminal.wait()


def own_screenshots(x, name, screen, scale):
    """The viewer under a script that writes the program's own screenshots of the whole screen:
    the display shows exactly those pixels wherever one of its windows is (scaled: each screen
    pixel as scale x scale display pixels)."""
    folder = os.path.join(WORK, name)
    os.makedirs(folder)
    script = os.path.join(folder, "steps.script")
    with open(script, "w") as f:
        f.write("wait\nscreenshot own-1.png\nwait 2500\n"
                "menu File Display...\nwait\nscreenshot own-2.png\nwait 2500\n"
                "type 521 nothere.jpg\nkey Enter\nwait\nscreenshot own-3.png\nwait 2500\n"
                "quit\n")
    env = dict(x.env, ZIVO_SCRIPT=script, ZIVO_SCALE=str(scale))
    if screen:
        env["ZIVO_SCREEN"] = screen
    viewer = subprocess.Popen([QZK, "../quadrants.jpg"], cwd=folder, env=env,
                              stderr=open(os.path.join(folder, "errors.txt"), "w"))
    try:
        for step, count in ((1, 1), (2, 2), (3, 3)):
            path = os.path.join(folder, "own-%d.png" % step)
            x.wait_until(lambda: os.path.exists(path) and os.path.getsize(path) > 0,
                         "the program writes " + path, timeout=60)
            time.sleep(0.3)
            own = Image.open(path).convert("RGB")
            windows = x.windows("^Zivo JPEG") + x.windows("^Display Image")
            check(len(windows) == count, "%s step %d: %d windows of the program on the "
                  "desktop (found %d)" % (name, step, count, len(windows)))
            display = x.capture("%s/display-%d" % (name, step))
            for w in windows:
                gx, gy, gw, gh = x.geometry(w)
                native = display.crop((gx, gy, gx + gw, gy + gh))
                if scale > 1:
                    blocks = all(native.getpixel((px, py)) ==
                                 native.getpixel((px - px % scale, py - py % scale))
                                 for px in range(0, gw, 7) for py in range(0, gh, 5))
                    check(blocks, "%s step %d: each screen pixel of window %d is %d x %d" %
                          (name, step, w, scale, scale))
                    native = native.resize((gw // scale, gh // scale), Image.NEAREST)
                mine = own.crop((gx // scale, gy // scale, gx // scale + native.width,
                                 gy // scale + native.height))
                check(list(native.getdata()) == list(mine.getdata()),
                      "%s step %d: window %d at %d,%d %dx%d shows the program's own pixels" %
                      (name, step, w, gx, gy, gw, gh))
    finally:
        try:
            code = viewer.wait(timeout=30)
        except subprocess.TimeoutExpired:
            viewer.kill()
            code = None
    check(code == 0, "%s: the script ran to its end (exit code %s)" % (name, code))


def drop_and_orientation(x):
    """A file dropped from a file manager on the viewer's window is shown, and a photograph with
    an Exif orientation upright, in a window of its size."""
    viewer = subprocess.Popen([QZK, "quadrants.jpg"], cwd=WORK, env=x.env,
                              stderr=subprocess.DEVNULL)
    try:
        main = x.window(MAIN_TITLE)
        gx, gy, gw, gh = x.geometry(main)
        point = (gx + gw // 2, gy + gh // 2)
        x.xdotool("mousemove", str(point[0]), str(point[1]))
        time.sleep(0.3)
        taken = drop_files(x.display, [os.path.join(WORK, "oriented.jpg")], *point)
        check(taken, "the viewer's window takes a file dropped on it by the X drag-and-drop "
              "protocol")
        check(eventually(x, lambda: x.windows('^Zivo JPEG - "oriented.jpg"$')),
              "and shows the dropped file")
        geometry = x.geometry(main)
        check(geometry[2:] == (WIDTH + 8, HEIGHT + 47),
              "the oriented photograph's window is the upright picture's size (%s)" %
              (geometry[2:],))
        upright = {q: q for q in QUADRANTS}
        check(eventually(x, lambda: shows(x.capture("dropped-oriented"), geometry[:2], upright)),
              "the photograph with Exif orientation 6 is shown upright")
        x.run("wmctrl", "-i", "-c", str(main))
        viewer.wait(timeout=20)
    finally:
        if viewer.poll() is None:
            viewer.kill()


def beside_terminal(x, name, screen):
    """The viewer beside a terminal, for the eyes: a capture of the whole display."""
    terminal = x.start(["xterm", "-T", "xterm", "-geometry", "80x24+420+60", "-e", "sh", "-c",
                        "ls -l *.jpg; echo; exec sh"], cwd=WORK)
    term_window = x.window("^xterm$")
    x.wait_until(lambda: x.active_window() == term_window, "the terminal is active")
    env = dict(x.env, ZIVO_SCREEN=screen)
    viewer = subprocess.Popen([QZK, "quadrants.jpg"], cwd=WORK, env=env,
                              stderr=subprocess.DEVNULL)
    try:
        main = x.window(MAIN_TITLE)
        origin = x.geometry(main)[:2]
        upright = {q: q for q in QUADRANTS}
        check(eventually(x, lambda: shows(x.capture(name), origin, upright)),
              "%s: the viewer shows its photograph beside the terminal" % name)
        x.run("wmctrl", "-i", "-c", str(main))
        viewer.wait(timeout=20)
    finally:
        if viewer.poll() is None:
            viewer.kill()
        terminal.terminate()
        terminal.wait()


shutil.rmtree(WORK, ignore_errors=True)
os.makedirs(WORK)
make_pictures()
session = XSession(WORK, window_manager=True)
try:
    interactive(session)
    drop_and_orientation(session)
    beside_terminal(session, "desktop-24bit", "1280x1024x24")
    beside_terminal(session, "desktop-8bit", "1280x1024x8")
    own_screenshots(session, "own-24bit", None, 1)
    own_screenshots(session, "own-8bit", "1280x1024x8", 1)
    own_screenshots(session, "own-24bit-scale2", None, 2)
finally:
    session.close()

if failures:
    print("seamless window test: %d check(s) failed; captures in %s" % (len(failures), WORK))
    sys.exit(1)
print("seamless window test: all checks passed; captures in %s" % WORK)
