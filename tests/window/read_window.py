"""Reads the program's window through the desktop's accessibility bus, as a
screen reader would, and checks what it finds."""
import re
import sys
import time

import pyatspi


def find_application(name, seconds=10):
    deadline = time.time() + seconds
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name and app.childCount > 0:
                return app
        time.sleep(0.2)
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def main():
    failures = []
    app = find_application("suanpan")
    if app is None:
        print("the program is not on the accessibility bus")
        return 1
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

    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
