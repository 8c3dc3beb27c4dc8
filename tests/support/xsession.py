"""An X session of a test's own, and what a test does in it.

Desktop starts Xvfb on a free display and, when asked, a session bus, the
accessibility bus and a window manager: all of them the caller's own, and
ended with it. The functions below read what the X server knows of a
window (its place, name, properties, size hints, the actions a window
manager allows), give X input through xdotool (clicks, drags, keys, typed
text), and wait by polling until a state shows or a deadline passes: no
check depends on how long anything takes. The accessibility part reads a
window as a screen reader does, through AT-SPI; it imports pyatspi, which
Debian ships for /usr/bin/python3 only, when first used.

The plays through the real window, the Wine smoke test and the start-up
benchmark use it. As a command it runs another command in such a session
and gives back that command's exit code:

  xsession.py [--bus] [--accessibility] [--window-manager NAME] -- COMMAND [ARGS...]

The command finds the session's folder (its servers' logs) in
SUANPAN_X_SESSION.
"""
import argparse
import collections
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Long enough for a build with AddressSanitizer, or Wine, on a busy
# machine; a passing run never waits for a deadline.
DEADLINE = float(os.environ.get("SUANPAN_E2E_DEADLINE", "30"))
SCREEN = (1280, 1024)


class Failure(Exception):
    pass


def run(*args, check=True):
    done = subprocess.run(list(args), capture_output=True, text=True)
    if check and done.returncode != 0:
        raise Failure("%s failed: %s" % (" ".join(args), done.stderr.strip()))
    return done.stdout


def wait_for(what, condition, deadline=DEADLINE):
    """Polls condition until it gives a true value, which it returns."""
    end = time.monotonic() + deadline
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
        except Failure:
            raise
        except Exception as e:  # a window or the bus may be between two states
            last_error = e
        if time.monotonic() > end:
            raise Failure("timed out waiting for %s%s" %
                          (what, " (%s)" % last_error if last_error else ""))
        if "pyatspi" in sys.modules:
            pump_events()
        time.sleep(0.05)


class Desktop:
    """Xvfb, and when asked a session bus, the accessibility bus and a window
    manager, each with its log in the folder work. Sets DISPLAY (and
    DBUS_SESSION_BUS_ADDRESS) in this process's environment."""

    def __init__(self, work, window_manager=None, accessibility=False, bus=False):
        self.work = work
        self.processes = []
        try:
            self._start_x()
            if bus or accessibility:
                bus = self._start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                  None, stdout=subprocess.PIPE)
                os.environ["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()
            if accessibility:
                self._start_accessibility()
            if window_manager:
                self._start([window_manager], window_manager + ".log")
                wait_for(window_manager, lambda: "window id" in run(
                    "xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False))
        except BaseException:
            self.close()
            raise

    def _start_x(self):
        # The server does not reset when its last client leaves (-noreset): a
        # desktop's server never does, and after a reset the next program to
        # connect waits for the server to set itself up again.
        r, w = os.pipe()
        self._start(["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx24" % SCREEN,
                     "-nolisten", "tcp", "-noreset"], "xvfb.log", pass_fds=(w,))
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 64)
            if not chunk:
                raise Failure("Xvfb reported no display number")
            number += chunk
        os.close(r)
        os.environ["DISPLAY"] = ":" + number.decode().strip()

    def _start_accessibility(self):
        self._start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], "atspi.log")
        # Asked without starting it: the bus would start one of its own.
        wait_for("the accessibility bus", lambda: "true" in run(
            "dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
            "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus",
            check=False))
        # The registry daemon starts on the first call to it; have it running
        # before a program looks for it, so a loaded machine cannot make the
        # program start first (a program that finds no registry never shows
        # on the bus).
        address = wait_for("the accessibility bus's address", lambda: re.search(
            r'string "([^"]+)"', run("dbus-send", "--session", "--print-reply",
                                     "--dest=org.a11y.Bus", "/org/a11y/bus",
                                     "org.a11y.Bus.GetAddress", check=False)))
        wait_for("the accessibility registry", lambda: "method return" in run(
            "dbus-send", "--bus=" + address.group(1), "--print-reply",
            "--dest=org.a11y.atspi.Registry", "/org/freedesktop/DBus",
            "org.freedesktop.DBus.Peer.Ping", check=False))

    def _start(self, argv, log, **kw):
        out = open(os.path.join(self.work, log), "wb") if log else kw.pop("stdout")
        # Each in a process group of its own, so that what it starts goes with it.
        p = subprocess.Popen(argv, stdout=out, stderr=subprocess.STDOUT if log else None,
                             start_new_session=True, **kw)
        self.processes.append(p)
        return p

    def gray_screen(self):
        """The screen's pixels as grey levels, one byte each, row by row."""
        pixels = subprocess.run(["import", "-window", "root", "-depth", "8", "gray:-"],
                                capture_output=True).stdout
        if len(pixels) != SCREEN[0] * SCREEN[1]:
            raise RuntimeError("screen grab of %d bytes" % len(pixels))
        return pixels

    def colours(self, region):
        """How many pixels of each colour (r, g, b) a region of the screen
        (x, y, width, height) holds."""
        pixels = subprocess.run(["import", "-window", "root", *crop(region), "-depth", "8",
                                 "rgb:-"], capture_output=True).stdout
        if len(pixels) != region[2] * region[3] * 3:
            raise RuntimeError("grab of %d bytes for %dx%d pixels" % ((len(pixels),) + region[2:]))
        channels = iter(pixels)
        return collections.Counter(zip(channels, channels, channels))

    def screenshot(self, path, region=None):
        """Saves the screen, or a region of it (x, y, width, height)."""
        os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
        subprocess.run(["import", "-window", "root", *(crop(region) if region else []), path],
                       capture_output=True)

    def close(self):
        for p in reversed(self.processes):
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                p.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
        self.processes = []

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


def crop(region):
    """ImageMagick's options that keep a region (x, y, width, height) of an
    image, as an image of its own."""
    x, y, w, h = region
    return ["-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage"]


def desktop_env(**changes):
    """The environment for a program shown in the session: a UTF-8 locale, and
    none of the settings that put Qt on another platform or scale."""
    env = dict(os.environ, LC_ALL="C.UTF-8", **changes)
    for k in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR"):
        env.pop(k, None)
    return env


class Process:
    """A program started with its output in a log file."""

    def __init__(self, argv, log_path, env=None):
        self.log_path = log_path
        self.log = open(log_path, "wb")
        self.process = subprocess.Popen(argv, env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.pid = self.process.pid

    def alive(self):
        return self.process.poll() is None

    def wait_exit(self, deadline=DEADLINE):
        try:
            return self.process.wait(timeout=deadline)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")

    def output(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def stop(self):
        if self.alive():
            self.process.kill()
            self.process.wait()
        self.log.close()


# ----------------------------------------------------------------------------
# What the X server knows of a window. A window is an id as xdotool prints it.


def search(*criteria):
    """The visible windows that xdotool's search finds."""
    return sorted(set(run("xdotool", "search", "--onlyvisible", *criteria, check=False).split()))


def window_name(window):
    return run("xdotool", "getwindowname", window, check=False).strip()


def geometry(window):
    """A window's place on the screen and size: x, y, width, height."""
    info = run("xwininfo", "-id", window)
    get = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
    return (get("Absolute upper-left X"), get("Absolute upper-left Y"),
            get("Width"), get("Height"))


def x_property(window, name):
    """An X property's value as xprop prints it after "=", or None. window
    is a window id, or "-root"."""
    where = ["-root"] if window == "-root" else ["-id", window]
    m = re.search(r"=\s*(.*)", run("xprop", *where, name, check=False))
    return m.group(1).strip() if m else None


def outer_frame(window):
    """A window's place (x, y, width, height) with the frame that a window
    manager put around it."""
    x, y, w, h = geometry(window)
    extents = x_property(window, "_NET_FRAME_EXTENTS")
    left, right, top, bottom = map(int, extents.split(",")) if extents else (0, 0, 0, 0)
    return (x - left, y - top, w + left + right, h + top + bottom)


def work_area():
    """The screen less what a window manager keeps for its panels."""
    area = x_property("-root", "_NET_WORKAREA")
    return tuple(map(int, area.split(",")[:4])) if area else (0, 0) + SCREEN


def size_limits(window):
    """The minimum and the maximum size in a window's WM_NORMAL_HINTS, each
    (width, height) or None."""
    hints = run("xprop", "-id", window, "WM_NORMAL_HINTS", check=False)
    size = lambda which: tuple(map(int, m.groups())) if (m := re.search(
        r"program specified %s size: (\d+) by (\d+)" % which, hints)) else None
    return size("minimum"), size("maximum")


def fixed_size_problems(window):
    """What would let the window's size change: a minimum or maximum size in
    its hints that is not its own size, or (under a window manager) a resize
    or a maximise among the actions the window manager allows."""
    problems = []
    size = geometry(window)[2:]
    smallest, largest = size_limits(window)
    if smallest != size or largest != size:
        problems.append("WM_NORMAL_HINTS minimum %r and maximum %r, size %r" %
                        (smallest, largest, size))
    actions = x_property(window, "_NET_WM_ALLOWED_ACTIONS") or ""
    offered = [a for a in ("RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT")
               if "_NET_WM_ACTION_" + a in actions]
    if offered:
        problems.append("the window manager allows %s" % ", ".join(offered))
    return problems


def try_resizing(window):
    """Tries to change a framed window's size as a user would: a double-click
    on its title bar (which maximises a window that may be), and a drag of
    its frame's bottom-right corner. Then moves the window by its title bar:
    the window manager takes the pointer's actions in order, so once the
    move (or a change of size) shows, it has dealt with the tries. Gives the
    window's size then, and moves it back to its place."""
    x, y, w, h = outer_frame(window)
    top = int(x_property(window, "_NET_FRAME_EXTENTS").split(",")[2])
    size = geometry(window)[2:]
    title = (x + w // 2, y + top // 2)
    click(*title, repeat=2)
    drag((x + w - 1, y + h - 1), (x + w + 72, y + h + 60))
    drag(title, (title[0] + 40, title[1] + 30))
    wait_for("the window to move or change its size", lambda: outer_frame(window)[:2] != (x, y)
             or geometry(window)[2:] != size)
    after = geometry(window)[2:]
    if after == size:
        drag((title[0] + 40, title[1] + 30), title)
        wait_for("the window back in its place", lambda: outer_frame(window)[:2] == (x, y))
    return after


def xlib():
    """libX11 through ctypes, with the types of the calls used here."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_void_p, ctypes.c_int]
    x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                     ctypes.POINTER(ctypes.c_int)]
    x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                        ctypes.POINTER(ctypes.c_int)]
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def open_display(x11):
    """A connection to the session's X server, closed with XCloseDisplay."""
    display = x11.XOpenDisplay(None)
    if not display:
        raise Failure("cannot open the X display")
    return display


def set_motif_hints(window, values):
    """Sets a window's Motif hints. xprop cannot: it gives a property the
    type its format names, and window managers read these hints only with
    their own type."""
    x11 = xlib()
    display = open_display(x11)
    hints = x11.XInternAtom(display, b"_MOTIF_WM_HINTS", 0)
    data = (ctypes.c_long * len(values))(*values)  # format 32 is a C long each
    PROP_MODE_REPLACE = 0
    x11.XChangeProperty(display, int(window, 0), hints, hints, 32, PROP_MODE_REPLACE,
                        data, len(values))
    x11.XCloseDisplay(display)  # sends what is queued


# ----------------------------------------------------------------------------
# What the program draws

# The 走势图's colour for each seat's line and legend, 甲方 to 丁方.
SEAT_COLOURS = [(0x00, 0x72, 0xB2), (0xD5, 0x5E, 0x00), (0x00, 0x9E, 0x73), (0xCC, 0x79, 0xA7)]


def seats_not_drawn(colours, least=20, near=6):
    """The seats (1 to 4) of whose colour a chart's pixels, counted by
    colour as Desktop.colours counts them, hold fewer than `least`: a pixel
    counts when each channel is within `near` of the seat's."""
    def count(seat_colour):
        return sum(n for c, n in colours.items()
                   if all(abs(a - b) <= near for a, b in zip(c, seat_colour)))
    return [seat for seat, c in enumerate(SEAT_COLOURS, 1) if count(c) < least]


# ----------------------------------------------------------------------------
# X input, through xdotool, at points of the screen


def click(x, y, button=1, repeat=1):
    # The X server takes the motion and the click in this order, so the
    # click lands at the new place; --sync would wait in vain when the
    # pointer is there already.
    run("xdotool", "mousemove", str(x), str(y), "click", "--repeat", str(repeat),
        str(button))


def drag(start, end, button=1, modifier=None):
    """Presses a button at start, moves in steps to end and lets go there,
    with a modifier key held throughout when one is given."""
    (x0, y0), (x1, y1) = start, end
    steps = []
    for i in (1, 2, 3, 4):
        steps += ["mousemove", str(x0 + (x1 - x0) * i // 4), str(y0 + (y1 - y0) * i // 4),
                  "sleep", "0.1"]
    hold = ["keydown", modifier] if modifier else []
    release = ["keyup", modifier] if modifier else []
    run("xdotool", *hold, "mousemove", str(x0), str(y0), "sleep", "0.1",
        "mousedown", str(button), *steps, "mouseup", str(button), *release)


def keys(*names, delay=30):
    run("xdotool", "key", "--delay", str(delay), *names)


def bind_keys_for(text):
    """Gives each character of text that no key types a spare key of its
    own, for the rest of the session. xdotool binds such a character to a
    spare key only while it types it; a program that reads the changed
    keyboard map after xdotool has undone the binding gets a key with no
    character, and the character is lost (now and then the first of a
    Chinese text)."""
    # A character's keysym: Latin-1 as it is, the rest of Unicode above 2^24.
    wanted = {ord(c) if ord(c) <= 0xFF else 0x1000000 + ord(c) for c in text if ord(c) > 0x7E}
    if not wanted:
        return
    x11 = xlib()
    display = open_display(x11)
    try:
        low, high = ctypes.c_int(), ctypes.c_int()
        x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
        count = high.value - low.value + 1
        width = ctypes.c_int()
        table = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(width))
        keys = [table[i * width.value:(i + 1) * width.value] for i in range(count)]
        x11.XFree(table)
        wanted -= {sym for key in keys for sym in key}
        spare = [low.value + i for i, key in enumerate(keys) if not any(key)]
        if len(spare) < len(wanted):
            raise Failure("%d spare keys for %d characters" % (len(spare), len(wanted)))
        for keycode, sym in zip(spare, sorted(wanted)):
            syms = (ctypes.c_ulong * 2)(sym, sym)  # with and without Shift
            x11.XChangeKeyboardMapping(display, keycode, 2, syms, 1)
    finally:
        x11.XCloseDisplay(display)  # sends what is queued


def type_text(text, delay=30):
    bind_keys_for(text)
    run("xdotool", "type", "--delay", str(delay), "--", text)


def focus(window):
    run("xdotool", "windowfocus", "--sync", window)


# ----------------------------------------------------------------------------
# Reading windows through the accessibility bus (AT-SPI)


def pump_events():
    from gi.repository import GLib
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def find_application(name, pid=None):
    """The named application on the accessibility bus, once it shows a
    window (and when pid is given, the one with that process id)."""
    import pyatspi
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name and app.childCount > 0 and \
                (pid is None or app.get_process_id() == pid):
            return app
    return None


def role(node):
    return node.getRoleName()


def children(node):
    return [c for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None]


def walk(node):
    yield node
    for c in children(node):
        yield from walk(c)


def states(node):
    import pyatspi
    s = node.getState()
    return {name: s.contains(state) for name, state in [
        ("enabled", pyatspi.STATE_ENABLED), ("checked", pyatspi.STATE_CHECKED),
        ("focused", pyatspi.STATE_FOCUSED), ("selected", pyatspi.STATE_SELECTED),
        ("showing", pyatspi.STATE_SHOWING), ("active", pyatspi.STATE_ACTIVE)]}


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


def extents(node):
    import pyatspi
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.x, e.y, e.width, e.height)


class Announcements:
    """The events by which a screen reader learns that a window came up."""

    def __init__(self):
        import pyatspi
        self.seen = []
        self._listener = self._heard  # held: the registry keeps no reference
        pyatspi.Registry.registerEventListener(self._listener, "window:activate")

    def _heard(self, event):
        try:
            self.seen.append((event.type, role(event.source), event.source.name))
        except Exception:  # the window may already be gone
            pass

    def heard(self, title, kind="dialog"):
        """Whether a window with this title came up: a dialog, or with kind
        None a window of any kind."""
        pump_events()
        return any(event == "window:activate" and kind in (None, k) and name == title
                   for event, k, name in self.seen)

    def forget(self):
        self.seen.clear()


def main():
    parser = argparse.ArgumentParser(description="Runs a command in an X session of its own.")
    parser.add_argument("--bus", action="store_true", help="with a session bus")
    parser.add_argument("--accessibility", action="store_true",
                        help="with a session bus and the accessibility bus")
    parser.add_argument("--window-manager", metavar="NAME")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command")
    # A test runner's time-out ends the command, then the session.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    work = tempfile.mkdtemp(prefix="xsession-")
    try:
        with Desktop(work, args.window_manager, args.accessibility, args.bus):
            child = subprocess.Popen(command, env=dict(os.environ, SUANPAN_X_SESSION=work))
            signal.signal(signal.SIGTERM, lambda *_: child.terminate())
            return child.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
