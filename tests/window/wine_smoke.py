#!/usr/bin/env python3
"""The Windows program run under Wine on a virtual X server and played with
xdotool, as a user would meet it:

  1. the window shows with the clock in its title, with the size that 779 x
     507 with Wine's frame leaves, and its size is fixed: its X hints allow
     no other size, the window manager (when one runs) offers no resizing
     or maximising, and a double-click on its title bar or a drag of its
     frame's corner leaves it as it is;
  2. 甲方 wins a hand of 7 hu through the prompt, and the hand's row is kept;
  3. Ctrl+B opens the 账本 window, Ctrl+Tab shows its 走势图, which draws a
     line in each seat's colour, and Escape closes it;
  4. a hand of 3 hu is refused with the message box;
  5. a right click on the table opens the menu at the pointer +3,+3;
  6. its 退出 ends the program with exit code 0.

The program comes from its zip, or is an installed suanpan.exe. With no
window manager the X window is the window's client area; with "openbox"
that window manager frames it. The kept evening (the SQLite file in the
prefix's application data) shows what the table holds. A screenshot of each
step is left in the artefacts folder.

  wine_smoke.py ZIP|EXE ARTEFACTS [openbox]     (WINEPREFIX names the prefix)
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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import (Desktop, Failure, Process, click, fixed_size_problems, focus,  # noqa: E402
                      geometry, keys, run, search, seats_not_drawn, try_resizing, wait_for,
                      window_name)

DEADLINE = 60  # seconds for any one thing to happen; Wine's first start is slow
# The X window of the client area. Qt takes the frame that Wine reports (a
# 19-pixel caption and dialog-frame borders of 3) less what it holds to be
# Windows 10's invisible resize borders (4 pixels but at the top): a frame
# of -2 x 21, so 781 x 486 is 779 x 507 with it.
CLIENT_SIZE = (781, 486)


def visible_windows():
    """The program's visible windows (Wine gives them its class): not the
    window manager's."""
    return search("--class", "suanpan")


def kept_files(pattern):
    """Files the program keeps in the prefix's application data."""
    return glob.glob(os.path.join(os.environ["WINEPREFIX"], "drive_c", "users", "*", "AppData",
                                  "Roaming", "**", pattern), recursive=True)


def kept_evening(work):
    """The rows of the evening the program keeps, as GBK-decoded texts."""
    files = kept_files("tally.sqlite")
    if not files:
        return None
    # The program holds the file locked while it runs; a copy of the file
    # and its log reads as the file would.
    copy = os.path.join(work, "copy")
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


def wine_env():
    # Wine reads a program's path, and the Chinese in it, in the locale's
    # character set.
    return dict(os.environ, LC_ALL="C.UTF-8")


class Smoke:
    def __init__(self, exe, artefacts, work, desktop):
        self.exe = exe
        self.artefacts = artefacts
        self.work = work
        self.desktop = desktop
        self.step = 0

    def screenshot(self, what):
        self.step += 1
        path = os.path.join(self.artefacts, f"{self.step}-{what}.png")
        self.desktop.screenshot(path)
        print(f"  screenshot {path}")

    @staticmethod
    def dialog(*not_these):
        """A visible window with a title, other than those given."""
        return next((w for w in visible_windows() if w not in not_these and window_name(w)), None)

    def play(self, framed):
        # A Wine server left from earlier would show the window on its own
        # display, not this one.
        subprocess.run(["wineserver", "-k"], capture_output=True)
        for f in kept_files("tally.sqlite*"):
            os.remove(f)
        program = Process(["wine", self.exe], os.path.join(self.work, "wine.log"), wine_env())
        try:
            self.steps(program, framed)
        finally:
            program.stop()

    def steps(self, program, framed):
        print("1. the window")
        clock = re.compile(r"^\d{4}年\d{1,2}月\d{1,2}日\d{1,2}时\d{1,2}分(\d{1,2}秒)?$")
        window = wait_for("the main window with the clock title",
                          lambda: next((w for w in visible_windows() if clock.match(window_name(w))),
                                       None), DEADLINE)
        x, y, width, height = geometry(window)
        print(f"  title {window_name(window)!r}, {width} x {height} at {x}, {y}")
        assert (width, height) == CLIENT_SIZE, (width, height)
        problems = fixed_size_problems(window)
        assert not problems, problems
        if framed:
            after = try_resizing(window)
            print(f"  after a double-click on the title and a drag of the corner: {after}")
            assert after == CLIENT_SIZE, after
        time.sleep(1)  # the first paint
        self.screenshot("window")

        print("2. a won hand through the prompt")
        focus(window)
        # The table has the focus; 甲方胡牌 is eight Tabs on.
        keys(*["Tab"] * 8, "space", delay=60)
        prompt = wait_for("the prompt", lambda: self.dialog(window), DEADLINE)
        print(f"  prompt {window_name(prompt)!r}")
        assert window_name(prompt) == "请输入总胡数", window_name(prompt)
        keys("ctrl+a", "7", delay=60)
        self.screenshot("prompt")
        keys("Return", delay=60)
        rows = wait_for("the kept row", lambda: kept_evening(self.work), DEADLINE)
        print(f"  rows {rows}")
        assert rows == [["1", "1.5", "-0.5", "-0.5", "-0.5", "甲方胡07胡,每人出:0.5元,共收:1.5元"]], rows
        time.sleep(0.5)
        self.screenshot("row")

        print("3. 账本 and its chart")
        focus(window)
        keys("ctrl+b", delay=60)
        book = wait_for("the 账本 window", lambda: next(
            (w for w in visible_windows() if window_name(w) == "账本"), None), DEADLINE)
        bx, by, bw, bh = geometry(book)
        print(f"  账本 {bw} x {bh} at {bx}, {by}")
        # From 结算 to 走势图. The chart fills the tab's page, under the tabs
        # and over the 保存图片… button: in it, each seat's line and its
        # legend are in the seat's colour.
        keys("ctrl+Tab", delay=60)
        chart = (bx + 20, by + 50, bw - 40, bh - 110)
        missing = []

        def chart_drawn():
            missing[:] = seats_not_drawn(self.desktop.colours(chart))
            return not missing
        try:
            wait_for("the chart drawn", chart_drawn, DEADLINE)
        except Failure:
            raise AssertionError(f"the chart has no line for the seats {missing}")
        print("  the chart draws a line in each seat's colour")
        self.screenshot("book-chart")
        keys("Escape", delay=60)
        wait_for("账本 to close", lambda: book not in visible_windows(), DEADLINE)

        print("4. the refusal box")
        # A click on 甲方胡牌 (80 x 32 at 19, 105 in the client area).
        x, y = geometry(window)[:2]
        click(x + 59, y + 121)
        prompt = wait_for("the prompt", lambda: self.dialog(window), DEADLINE)
        keys("ctrl+a", "3", "Return", delay=60)
        box = wait_for("the refusal box, 信息：", lambda: self.dialog(window, prompt), DEADLINE)
        print(f"  box {window_name(box)!r}")
        assert window_name(box) == "信息：", window_name(box)
        time.sleep(0.5)
        self.screenshot("refusal")
        keys("Return", delay=60)
        wait_for("the box to close", lambda: box not in visible_windows(), DEADLINE)
        assert len(kept_evening(self.work)) == 1

        print("5. the menu at the pointer +3,+3")
        px, py = x + 400, y + 320  # inside the table
        before = set(visible_windows())
        run("xdotool", "mousemove", str(px), str(py))
        time.sleep(0.3)
        click(px, py, button=3)
        popup = wait_for("the menu", lambda: next(iter(set(visible_windows()) - before - {window}),
                                                  None), DEADLINE)
        mx, my, mw, mh = geometry(popup)
        print(f"  menu {mw} x {mh} at {mx}, {my}; pointer at {px}, {py}")
        time.sleep(0.5)
        self.screenshot("menu")
        assert (mx, my) == (px + 3, py + 3), (mx, my, px, py)

        print("6. 退出")
        # Up from no item chooses the last, 退出.
        keys("Up", delay=60)
        time.sleep(0.3)
        self.screenshot("exit-item")
        keys("Return", delay=60)
        code = program.wait_exit(DEADLINE)
        print(f"  exit code {code}")
        assert code == 0, code


def smoke(exe, artefacts, window_manager=None):
    """Plays the program exe (a Unix path) on an X server of its own, under
    the window manager if one is named."""
    os.makedirs(artefacts, exist_ok=True)
    work = tempfile.mkdtemp(prefix="wine-smoke-")
    try:
        with Desktop(work, window_manager) as desktop:
            s = Smoke(exe, artefacts, work, desktop)
            try:
                s.play(framed=window_manager is not None)
            except BaseException:
                s.screenshot("failure")
                raise
            finally:
                subprocess.run(["wineserver", "-k"], capture_output=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    program, artefacts = sys.argv[1], sys.argv[2]
    window_manager = sys.argv[3] if len(sys.argv) > 3 else None
    unpacked = None
    if program.endswith(".zip"):
        unpacked = tempfile.mkdtemp(prefix="wine-smoke-zip-")
        with zipfile.ZipFile(program) as z:
            z.extractall(unpacked)
        program = glob.glob(os.path.join(unpacked, "*", "suanpan.exe"))[0]
    try:
        smoke(program, artefacts, window_manager)
    finally:
        if unpacked:
            shutil.rmtree(unpacked)
    print("the Windows program played through under Wine")


if __name__ == "__main__":
    main()
