#!/usr/bin/env python3
"""The Windows program from its zip, run under Wine on a virtual X server
and played with xdotool, as a user would meet it:

  1. the window shows with the clock in its title, 779 x 507 with the frame
     Wine reports;
  2. 甲方 wins a hand of 7 hu through the prompt, and the hand's row is kept;
  3. a hand of 3 hu is refused with the message box;
  4. a right click on the table opens the menu at the pointer +3,+3;
  5. its 退出 ends the program with exit code 0.

No window manager runs: the X window is the window's client area. The
kept evening (the
SQLite file in the prefix's application data) shows what the table holds.
A screenshot of each step is left in the artefacts folder.

  wine_smoke.py ZIP ARTEFACTS        (WINEPREFIX names the prefix to use)
"""
import glob
import os
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import zipfile

DEADLINE = 60  # seconds for any one thing to happen; Wine's first start is slow


def run(*args, check=True):
    return subprocess.run(args, capture_output=True, text=True, check=check).stdout


def wait_for(what, condition, deadline=DEADLINE):
    end = time.time() + deadline
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    raise AssertionError(f"timed out waiting for {what}")


def visible_windows():
    return run("xdotool", "search", "--onlyvisible", "--name", "", check=False).split()


def geometry(window):
    info = run("xwininfo", "-id", window)
    value = {k: int(re.search(rf"{k}:\s+(-?\d+)", info).group(1))
             for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
    return (value["Absolute upper-left X"], value["Absolute upper-left Y"], value["Width"],
            value["Height"])


def window_name(window):
    return run("xdotool", "getwindowname", window, check=False).strip()


class Smoke:
    def __init__(self, zip_path, artefacts):
        self.artefacts = artefacts
        self.work = tempfile.mkdtemp(prefix="wine-smoke-")
        with zipfile.ZipFile(zip_path) as z:
            z.extractall(self.work)
        self.exe = glob.glob(os.path.join(self.work, "*", "suanpan.exe"))[0]
        self.prefix = os.environ["WINEPREFIX"]
        self.step = 0
        self.xvfb = None
        self.program = None

    def screenshot(self, what):
        self.step += 1
        path = os.path.join(self.artefacts, f"{self.step}-{what}.png")
        subprocess.run(["import", "-window", "root", path], capture_output=True)
        print(f"  screenshot {path}")

    def start_x(self):
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            os.environ["DISPLAY"] = ":" + f.readline().strip()

    def kept_files(self, pattern):
        """Files the program keeps in the prefix's application data."""
        return glob.glob(os.path.join(self.prefix, "drive_c", "users", "*", "AppData", "Roaming",
                                      "**", pattern), recursive=True)

    def kept_evening(self):
        """The rows of the evening the program keeps, as GBK-decoded texts."""
        files = self.kept_files("tally.sqlite")
        if not files:
            return None
        # The program holds the file locked while it runs; a copy of the file
        # and its log reads as the file would.
        copy = os.path.join(self.work, "copy")
        shutil.rmtree(copy, ignore_errors=True)
        os.makedirs(copy)
        for f in glob.glob(files[0] + "*"):
            shutil.copy(f, copy)
        db = sqlite3.connect(os.path.join(copy, "tally.sqlite"))
        try:
            rows = db.execute("SELECT c0, c1, c2, c3, c4, c5 FROM tally_row ORDER BY id").fetchall()
        finally:
            db.close()
        return [[bytes(c).decode("gbk") for c in row] for row in rows]

    def forget_kept_evenings(self):
        for f in self.kept_files("tally.sqlite*"):
            os.remove(f)

    @staticmethod
    def dialog(*not_these):
        """A visible window with a title, other than those given."""
        return next((w for w in visible_windows() if w not in not_these and window_name(w)), None)

    def keys(self, *names):
        run("xdotool", "key", "--delay", "60", *names)

    def play(self):
        self.start_x()
        # A Wine server left from earlier would show the window on its own
        # display, not this one.
        subprocess.run(["wineserver", "-k"], capture_output=True)
        self.forget_kept_evenings()
        self.program = subprocess.Popen(["wine", self.exe], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)

        print("1. the window")
        clock = re.compile(r"^\d{4}年\d{1,2}月\d{1,2}日\d{1,2}时\d{1,2}分(\d{1,2}秒)?$")
        window = wait_for("the main window with the clock title",
                          lambda: next((w for w in visible_windows() if clock.match(window_name(w))),
                                       None))
        x, y, width, height = geometry(window)
        print(f"  title {window_name(window)!r}, {width} x {height} at {x}, {y}")
        # The X window is the client area. Wine tells the program a frame of
        # one 23-pixel caption, so 779 x 484 is 779 x 507 with its frame.
        assert (width, height) == (779, 484), (width, height)
        time.sleep(1)  # the first paint
        self.screenshot("window")

        print("2. a won hand through the prompt")
        run("xdotool", "windowfocus", "--sync", window)
        # The table has the focus; 甲方胡牌 is eight Tabs on.
        self.keys(*["Tab"] * 8, "space")
        prompt = wait_for("the prompt", lambda: self.dialog(window))
        print(f"  prompt {window_name(prompt)!r}")
        self.keys("ctrl+a", "7")
        self.screenshot("prompt")
        self.keys("Return")
        rows = wait_for("the kept row", self.kept_evening)
        print(f"  rows {rows}")
        assert rows == [["1", "1.5", "-0.5", "-0.5", "-0.5", "甲方胡07胡,每人出:0.5元,共收:1.5元"]], rows
        time.sleep(0.5)
        self.screenshot("row")

        print("3. the refusal box")
        # A click on 甲方胡牌 (80 x 32 at 19, 105 in the client area).
        run("xdotool", "mousemove", str(x + 59), str(y + 121), "click", "1")
        prompt = wait_for("the prompt", lambda: self.dialog(window))
        self.keys("ctrl+a", "3", "Return")
        box = wait_for("the refusal box, 信息：", lambda: self.dialog(window, prompt))
        print(f"  box {window_name(box)!r}")
        assert window_name(box) == "信息：", window_name(box)
        time.sleep(0.5)
        self.screenshot("refusal")
        self.keys("Return")
        wait_for("the box to close", lambda: box not in visible_windows())
        assert len(self.kept_evening()) == 1

        print("4. the menu at the pointer +3,+3")
        px, py = x + 400, y + 320  # inside the table
        before = set(visible_windows())
        run("xdotool", "mousemove", str(px), str(py))
        time.sleep(0.3)
        run("xdotool", "click", "3")

        def menu():
            return next(iter(set(visible_windows()) - before - {window}), None)

        popup = wait_for("the menu", menu)
        mx, my, mw, mh = geometry(popup)
        print(f"  menu {mw} x {mh} at {mx}, {my}; pointer at {px}, {py}")
        time.sleep(0.5)
        self.screenshot("menu")
        assert (mx, my) == (px + 3, py + 3), (mx, my, px, py)

        print("5. 退出")
        # Up from no item chooses the last, 退出.
        self.keys("Up")
        time.sleep(0.3)
        self.screenshot("exit-item")
        self.keys("Return")
        code = self.program.wait(timeout=DEADLINE)
        print(f"  exit code {code}")
        assert code == 0, code

    def close(self):
        if self.program and self.program.poll() is None:
            self.program.kill()
        subprocess.run(["wineserver", "-k"], capture_output=True)
        if self.xvfb:
            self.xvfb.kill()
        shutil.rmtree(self.work, ignore_errors=True)


def main():
    zip_path, artefacts = sys.argv[1], sys.argv[2]
    os.makedirs(artefacts, exist_ok=True)
    smoke = Smoke(zip_path, artefacts)
    try:
        smoke.play()
    except Exception:
        smoke.screenshot("failure")
        raise
    finally:
        smoke.close()
    print("the Windows program played through under Wine")


if __name__ == "__main__":
    main()
