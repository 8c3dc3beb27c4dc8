"""Starts the program with its own X server and its own session and
accessibility buses, reads the window through the accessibility bus as a
screen reader would and checks what it finds, then closes it with Escape
and expects exit code 0.

Run with /usr/bin/python3: Debian's pyatspi loads only there.
  read_window.py PROGRAM
"""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import (Desktop, Failure, Process, desktop_env, find_application,  # noqa: E402
                      focus, keys, search, wait_for, walk)


def read(app):
    """What is wrong with the window that app shows."""
    import pyatspi
    failures = []
    frame = app.getChildAtIndex(0)
    if not re.match(r"^\d{1,4}年\d{1,2}月\d{1,2}日", frame.name):
        failures.append("window title is not the clock text: %r" % frame.name)

    nodes = list(walk(frame))
    names = {}
    for n in nodes:
        names.setdefault(n.getRole(), []).append(n.name)

    buttons = set(names.get(pyatspi.ROLE_PUSH_BUTTON, []))
    for b in ["甲方胡牌", "乙方胡牌", "丙方胡牌", "丁方胡牌", "重新计数"]:
        if b not in buttons:
            failures.append("no push button %s" % b)
    radios = set(names.get(pyatspi.ROLE_RADIO_BUTTON, []))
    for r in ["两人玩", "三人玩", "四人玩"]:
        if r not in radios:
            failures.append("no radio button %s" % r)
    edits = set(names.get(pyatspi.ROLE_TEXT, []) + names.get(pyatspi.ROLE_ENTRY, []))
    for e in ["起胡数", "胡,多", "胡单价"]:
        if e not in edits:
            failures.append("no edit box named %s" % e)

    tables = [n for n in nodes if n.getRole() == pyatspi.ROLE_TABLE]
    if not tables:
        failures.append("no table")
    else:
        table = tables[0].queryTable()
        headings = [table.getColumnDescription(i) for i in range(table.nColumns)]
        if headings != ["序号", "甲方", "乙方", "丙方", "丁方", "备注"]:
            failures.append("table headings %r" % headings)
        if table.nRows != 0:
            failures.append("table has %d rows at start" % table.nRows)

    bars = [n for n in nodes if n.getRole() == pyatspi.ROLE_STATUS_BAR]
    if not bars:
        failures.append("no status bar")
    else:
        bar = bars[0]
        parts = [bar.getChildAtIndex(i).name for i in range(bar.childCount)]
        expected = [" 总数", "0", "手 甲方胡", "0", "手 乙方胡", "0", "手 丙方胡", "0",
                    "手 丁方胡", "0", "手"]
        if parts != expected:
            failures.append("status bar parts %r" % parts)
    return failures


def main():
    work = tempfile.mkdtemp()
    failures = []
    try:
        with Desktop(work, accessibility=True):
            import pyatspi  # noqa: F401  (after the buses exist)
            program = Process([sys.argv[1]], os.path.join(work, "out.log"),
                              desktop_env(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
            try:
                app = wait_for("the program on the accessibility bus",
                               lambda: find_application("suanpan", program.pid))
                failures += read(app)
                focus(wait_for("the window", lambda: search("--class", "suanpan"))[0])
                keys("Escape")
                code = program.wait_exit()
                print("exit code: %d" % code)
                if code != 0:
                    failures.append("Escape ended the program with code %d" % code)
            finally:
                program.stop()
    except Failure as e:
        failures.append(str(e))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
