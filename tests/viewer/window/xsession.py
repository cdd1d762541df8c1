"""An X display for the real-window tests of the viewer: an X server started here (Xvfb), a
window manager on it when asked (openbox, a small stacking one), real input from xdotool,
requests a desktop makes (wmctrl), and captures of the display with ImageMagick's import; and
the photograph the tests show."""
import os
import subprocess
import time

from PIL import Image


class XSession:
    def __init__(self, work, size="1280x1024x24", window_manager=False):
        self.work = work
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size, "-nolisten", "tcp"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_end, 16)
            if not chunk:
                raise SystemExit("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        for name in ("ZIVO_SCRIPT", "ZIVO_PRESENTER", "ZIVO_SCREEN", "ZIVO_SCALE",
                     "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"):
            self.env.pop(name, None)
        self.others = []
        if window_manager:
            self.others.append(self.start(["openbox", "--sm-disable"]))
            self.wait_until(lambda: "window id" in self.run("xprop", "-root",
                                                            "_NET_SUPPORTING_WM_CHECK"),
                            "the window manager is running")

    def start(self, command, **kwargs):
        """Starts a program on the display (ended with the session)."""
        return subprocess.Popen(command, env=kwargs.pop("env", self.env),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kwargs)

    def run(self, *command, check=False):
        result = subprocess.run(list(command), env=self.env, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError("%s failed: %s" % (" ".join(command), result.stderr))
        return result.stdout

    def xdotool(self, *args):
        return self.run("xdotool", *args, check=True)

    def wait_until(self, condition, what, timeout=20.0):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                raise SystemExit("timed out waiting until " + what)
            time.sleep(0.05)

    def windows(self, name):
        """The X windows whose title matches the regular expression `name`."""
        return [int(w) for w in self.run("xdotool", "search", "--name", name).split()]

    def window(self, name, timeout=20.0):
        """The first X window whose title matches `name`, once there is one."""
        found = []
        self.wait_until(lambda: found.extend(self.windows(name)) or found,
                        "a window named %r is shown" % name, timeout)
        return found[0]

    def geometry(self, window):
        """(x, y, width, height) of an X window on the display."""
        values = dict(line.split("=") for line in
                      self.xdotool("getwindowgeometry", "--shell", str(window)).split())
        return (int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"]))

    def active_window(self):
        text = self.run("xprop", "-root", "_NET_ACTIVE_WINDOW")
        return int(text.split("#")[-1].split(",")[0], 16) if "#" in text else 0

    def stacking(self):
        """The managed windows, bottom to top, as the window manager stacks them."""
        text = self.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING")
        return [int(w.strip(), 16) for w in text.split("#")[-1].split(",")] if "#" in text else []

    def capture(self, name, window="root"):
        path = os.path.join(self.work, name + ".png")
        subprocess.run(["import", "-display", self.display, "-window", str(window), path],
                       check=True)
        return Image.open(path).convert("RGB")

    def click(self, x, y, button="1"):
        """A real mouse click at a position of the display."""
        self.xdotool("mousemove", str(x), str(y))
        time.sleep(0.1)
        self.xdotool("click", button)

    def drag(self, start, end, steps=10):
        """Presses the left button at `start`, moves to `end` in steps and releases it."""
        self.xdotool("mousemove", str(start[0]), str(start[1]))
        time.sleep(0.1)
        self.xdotool("mousedown", "1")
        for i in range(1, steps + 1):
            self.xdotool("mousemove", str(start[0] + (end[0] - start[0]) * i // steps),
                         str(start[1] + (end[1] - start[1]) * i // steps))
            time.sleep(0.05)
        self.xdotool("mouseup", "1")

    def close(self):
        for p in self.others:
            if p.poll() is None:
                p.terminate()
                p.wait()
        self.server.terminate()
        self.server.wait()


def near(colour, wanted, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, wanted))


# The photograph: four quadrants of flat colour, so that decoders agree on them.
QUADRANTS = {"top_left": (230, 30, 30), "top_right": (30, 200, 40),
             "bottom_left": (30, 40, 220), "bottom_right": (240, 220, 30)}
WIDTH, HEIGHT = 320, 240
# The main window's client area inside the window: a 4-pixel frame, a 20-pixel caption and the
# menu bar (18 pixels and a line) above it.
CLIENT = (4, 43)


def make_photo(path):
    picture = Image.new("RGB", (WIDTH, HEIGHT))
    for name, colour in QUADRANTS.items():
        x0 = 0 if "left" in name else WIDTH // 2
        y0 = 0 if "top" in name else HEIGHT // 2
        picture.paste(colour, (x0, y0, x0 + WIDTH // 2, y0 + HEIGHT // 2))
    picture.save(path, quality=92, subsampling=2)
