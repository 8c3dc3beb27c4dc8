"""Plays a game with the real program on a virtual X server of its own.

The program runs as a separate process and is driven only with X input
(xdotool: pointer clicks at the controls' places, typed keys, Tab, Escape,
right-clicks). What it shows is read the way a screen reader reads it,
through the accessibility bus (AT-SPI): the title, the controls' names,
texts, enabled and selected states, the table's cells, the status bar's
parts, the account line, and the prompt and message boxes while they are
open. After every step the whole window is compared with what the step
should leave, and each text it holds must also be drawn on the screen (not
covered, not left unpainted). A run with the table scrolled follows.

A run for the 账本 window: after known hands, Ctrl+B and the pop-up menu
open it, and its 结算 shows each seat's balance and every transfer; names
typed there name the seats; with the main window on top, new hands show in
it at once; a click ticks a transfer's 已付, and the tick outlives a kill
of the program (SIGKILL) and a start that takes the evening back; its 走势图
draws a line in each seat's colour; and 历次记录 exports the evening
through the file dialog (a full path typed into its name box), read back
with Python's CSV reader. Then three more runs check that 退出 and Escape
end the program with exit code 0.

With a third argument, "openbox", the same play runs under that window
manager, which frames the windows and reads their hints: the window's
outer frame is checked instead of its client area, and a minimised dialog
must come back by itself.

Every wait polls the accessibility bus (or the X server) until the expected
state shows or a deadline passes; no check depends on how long anything
takes. On a failure a screenshot of the screen, the last reading of the
window and the program's output are left in the artefacts folder.

Screenshots of what the play checks (a prompt over the blocked window, the
window's title bar, the table scrolled, 账本's 结算 and 走势图) are left in
the artefacts folder.

Run with /usr/bin/python3: Debian's pyatspi loads only there.
Usage: play_through_x.py PROGRAM ARTEFACTS_FOLDER [openbox]
"""
import csv
import datetime
import os
import queue
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import traceback

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import (  # noqa: E402
    DEADLINE, SCREEN, Announcements, Desktop, Failure, Process, children, click, desktop_env,
    extents, find_application, fixed_size_problems, focus, geometry, keys, outer_frame, role,
    run, search, seats_not_drawn, set_motif_hints, states, text_of, try_resizing, type_text,
    wait_for, walk, window_name, work_area, x_property)

CLIENT_SIZE = (773, 478)  # with no frame around the window
OUTER_SIZE = (779, 507)  # with a window manager's frame

SEATS = ["甲方", "乙方", "丙方", "丁方"]
SEAT_BUTTONS = [s + "胡牌" for s in SEATS]
RADIOS = ["两人玩", "三人玩", "四人玩"]
EDITS = ["起胡数", "胡,多", "胡单价"]
HEADINGS = ["序号", "甲方", "乙方", "丙方", "丁方", "备注"]
PART_CAPTIONS = {0: " 总数", 2: "手 甲方胡", 4: "手 乙方胡", 6: "手 丙方胡", 8: "手 丁方胡", 10: "手"}
PART_RIGHT_EDGES = [65, 110, 200, 245, 335, 380, 470, 515, 605, 650]
COLUMN_WIDTHS = [60, 70, 70, 70, 70, 370]

# Places and sizes in the window's client area: x, y, width, height.
PLACES = {
    ("push button", "甲方胡牌"): (19, 105, 80, 32),
    ("push button", "乙方胡牌"): (99, 105, 80, 32),
    ("push button", "丙方胡牌"): (179, 105, 80, 32),
    ("push button", "丁方胡牌"): (259, 105, 80, 32),
    ("push button", "重新计数"): (155, 65, 80, 20),
    ("radio button", "两人玩"): (59, 43, 80, 16),
    ("radio button", "三人玩"): (155, 43, 80, 16),
    ("radio button", "四人玩"): (59, 67, 80, 16),
    ("label", "起胡数"): (272, 51, 69, 24),
    ("text", "起胡数"): (341, 51, 68, 24),
    ("label", "胡,多"): (415, 51, 55, 24),
    ("text", "胡,多"): (475, 51, 68, 24),
    ("label", "胡单价"): (550, 51, 57, 24),
    ("text", "胡单价"): (611, 51, 68, 24),
    ("panel", "基本信息设置"): (19, 17, 735, 80),
    ("summary", ""): (344, 105, 410, 32),
    ("table", ""): (19, 145, 735, 288),
}

REFUSAL = "老大好像你的胡数不够，不能胡牌！"
RECOUNT_QUESTION = "您确定要重新记数吗！"
RESTORE_QUESTION = "上次的记录还在（共%d手），要接着记吗？"

BOOK = "账本"
TRANSFER_HEADINGS = ["付款", "收款", "金额（元）", "已付"]
EVENING_HEADINGS = ["开始", "结束", "人数", "手数"] + SEATS


# Between the darkest and the lightest grey inside a text's place: any
# text on its background has far more; a flat patch has none.
MIN_TEXT_CONTRAST = 96
TEXT_INSET = 3  # keeps borders and grid lines out of a place


def contrast(pixels, place):
    x, y, w, h = place
    left, right = max(0, x + TEXT_INSET), min(SCREEN[0], x + w - TEXT_INSET)
    top, bottom = max(0, y + TEXT_INSET), min(SCREEN[1], y + h - TEXT_INSET)
    if left >= right or top >= bottom:
        return 0
    lows, highs = [], []
    for row in range(top, bottom):
        line = pixels[row * SCREEN[0] + left:row * SCREEN[0] + right]
        lows.append(min(line))
        highs.append(max(line))
    return max(highs) - min(lows)


class Program(Process):
    """The running program: its process, its X window and its accessible tree."""

    def __init__(self, path, work, name, data=None, **env):
        # Each run keeps its evening apart: none is offered the last one's.
        # A run that starts the program again names the data it left.
        super().__init__([path], os.path.join(work, name + ".log"), desktop_env(
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
            XDG_DATA_HOME=os.path.join(work, (data or name) + "-data"), **env))
        self.app = wait_for("the program on the accessibility bus",
                            lambda: find_application("suanpan", self.pid))
        self.window_id = wait_for("the program's X window", self._find_window)

    def _find_window(self):
        name = self.frame().name
        return next((i for i in self.x_windows() if window_name(i) == name), None)

    def x_windows(self):
        """The program's visible X windows, top-level and pop-up. A pop-up
        menu carries no process id; it has the program's class."""
        return sorted(set(search("--pid", str(self.pid))) | set(search("--class", "suanpan")))

    def dialog_x_windows(self):
        """The program's visible X windows but the main window and 账本."""
        return [w for w in self.x_windows()
                if w != self.window_id and window_name(w) != BOOK]

    def fresh(self, node):
        node.clear_cache()
        return node

    def frame(self):
        self.fresh(self.app)
        frames = [c for c in children(self.app) if role(c) == "frame"]
        if len(frames) != 1:
            raise RuntimeError("%d main windows" % len(frames))
        return frames[0]

    def dialogs(self):
        self.fresh(self.app)
        return [c for c in children(self.app) if role(c) == "dialog" and states(c)["enabled"]]

    def controls(self):
        """The main window's controls by kind, read afresh."""
        frame = self.frame()
        nodes = list(walk(frame))
        # The table's own children (headers and cells) are read through its
        # table interface.
        table = [n for n in nodes if role(n) == "table"]
        if len(table) != 1:
            raise RuntimeError("%d tables" % len(table))
        return frame, nodes, table[0]

    def client_children(self, frame):
        """The controls placed straight on the client area."""
        client = [c for c in children(frame) if role(c) == "filler"]
        if len(client) != 1:
            raise RuntimeError("no client area")
        return children(client[0])

    def read(self):
        """Everything the main window shows, as one comparable record."""
        frame, nodes, table = self.controls()
        view = {"title": frame.name}
        group = [n for n in nodes if role(n) == "panel" and n.name == "基本信息设置"]
        if len(group) != 1:
            raise RuntimeError("no settings group")
        view["buttons"] = {n.name: states(n)["enabled"] for n in nodes
                           if role(n) == "push button"}
        view["radios"] = {n.name: (states(n)["checked"], states(n)["enabled"]) for n in nodes
                          if role(n) == "radio button"}
        view["edits"] = {n.name: text_of(n) for n in nodes if role(n) == "text"}
        view["labels"] = sorted(n.name for n in children(group[0]) if role(n) == "label")
        summary = [n for n in self.client_children(frame) if role(n) == "label"]
        if len(summary) != 1:
            raise RuntimeError("%d labels beside the table" % len(summary))
        view["summary"] = summary[0].name
        bars = [n for n in nodes if role(n) == "status bar"]
        if len(bars) != 1:
            raise RuntimeError("%d status bars" % len(bars))
        view["parts"] = [p.name for p in children(bars[0])]
        t = table.queryTable()
        view["headings"] = [t.getColumnDescription(c) for c in range(t.nColumns)]
        view["rows"] = [[t.getAccessibleAt(r, c).name for c in range(t.nColumns)]
                        for r in range(t.nRows)]
        view["selected"] = [r for r in range(t.nRows) if t.isRowSelected(r)]
        focused = [n for n in nodes if states(n)["focused"] and role(n) != "table cell"]
        view["focus"] = focused[0].name or role(focused[0]) if len(focused) == 1 else None
        return view

    def shown_texts(self):
        """Each control, part, heading and cell that has a text, with its
        place on the screen."""
        frame, nodes, table = self.controls()
        found = []
        for n in nodes:
            r = role(n)
            if r in ("push button", "radio button") and states(n)["enabled"] or \
                    r in ("label", "table column header") and n.name:
                found.append((r + " " + n.name, extents(n)))
            elif r == "text" and text_of(n):
                found.append(("edit %s holding %s" % (n.name, text_of(n)), extents(n)))
        t = table.queryTable()
        for row in range(t.nRows):
            for c in range(t.nColumns):
                cell = t.getAccessibleAt(row, c)
                if cell.name:
                    found.append(("cell %d,%d %s" % (row, c, cell.name), extents(cell)))
        return found

    def book(self):
        """The 账本 window's accessible node, shown or hidden; None before it
        was first opened."""
        self.fresh(self.app)
        found = [c for c in children(self.app) if c.name == BOOK]
        if len(found) > 1:
            raise RuntimeError("%d 账本 windows" % len(found))
        return found[0] if found else None

    def book_x_window(self):
        return next((w for w in self.x_windows() if window_name(w) == BOOK), None)

    def read_book(self):
        """What the 账本 window shows, as one comparable record: whether it
        is shown and active, the tab on top (the tab bar takes its name), and
        what that tab shows. On 结算: the title, each seat in play as (seat,
        name, balance) and each transfer as (payer, payee, amount, ticked).
        On 走势图: the chart's place on the screen. On 历次记录: each
        evening's cells, and whether 导出 CSV… can be pressed."""
        book = self.book()
        if book is None or not states(book)["showing"]:
            return {"shown": False}
        nodes = [n for n in walk(book) if states(n)["showing"]]
        view = {"shown": True, "active": states(book)["active"],
                "tab": one(n for n in nodes if role(n) == "page tab list").name}
        labels = [n for n in nodes if role(n) == "label"]
        if view["tab"] == "结算":
            view["title"] = labels[0].name
            view["seats"] = [self._seat(n, nodes, labels) for n in labels if n.name in SEATS]
            view["headings"], rows = read_table(one(n for n in nodes if role(n) == "table"))
            view["transfers"] = [tuple(c.name for c in row[:3]) + (states(row[3])["checked"],)
                                 for row in rows]
        elif view["tab"] == "走势图":
            view["chart"] = extents(one(n for n in nodes
                                        if role(n) == "filler" and n.name == "走势图"))
        elif view["tab"] == "历次记录":
            view["headings"], rows = read_table(one(n for n in nodes if role(n) == "table"))
            view["evenings"] = [[c.name for c in row] for row in rows]
            view["export"] = states(one(n for n in walk(book) if role(n) == "push button"
                                        and n.name == "导出 CSV…"))["enabled"]
        return view

    @staticmethod
    def _seat(title, nodes, labels):
        """A seat's line in 结算: its name box and, in the same row right of
        the box, its balance."""
        box = one(n for n in nodes if role(n) == "text" and n.name == title.name + "的名字")
        x, y, _, _ = extents(box)
        balance = [n for n in labels if extents(n)[1] == y and extents(n)[0] > x]
        return (title.name, text_of(box), balance[0].name if len(balance) == 1 else None)

    def place(self, node):
        """A node's place in the window's client area."""
        x, y, w, h = extents(node)
        ox, oy, _, _ = geometry(self.window_id)
        return (x - ox, y - oy, w, h)


def one(nodes):
    """The one node of those given."""
    found = list(nodes)
    if len(found) != 1:
        raise RuntimeError("%d nodes where one was looked for" % len(found))
    return found[0]


def read_table(table):
    """A table's headings, and its rows as lists of cells."""
    t = table.queryTable()
    return ([t.getColumnDescription(c) for c in range(t.nColumns)],
            [[t.getAccessibleAt(r, c) for c in range(t.nColumns)] for r in range(t.nRows)])


# ----------------------------------------------------------------------------
# What the window should show


class Expected:
    """The window as the user's actions so far should have left it."""

    def __init__(self):
        self.rows = []
        self.selected = []
        self.parts = [PART_CAPTIONS.get(i, "0") for i in range(11)]
        self.summary = ""
        self.mode = "四人玩"
        self.edits = {"起胡数": "6", "胡,多": "3", "胡单价": "0.5"}
        self.focus = "table"

    def view(self):
        usable = {"两人玩": 2, "三人玩": 3, "四人玩": 4}[self.mode]
        return {
            "buttons": dict({b: i < usable or i < 2 for i, b in enumerate(SEAT_BUTTONS)},
                            **{"重新计数": True}),
            "radios": {r: (r == self.mode, True) for r in RADIOS},
            "edits": dict(self.edits),
            "labels": sorted(EDITS),
            "summary": self.summary,
            "parts": list(self.parts),
            "headings": HEADINGS,
            "rows": [list(r) for r in self.rows],
            "selected": list(self.selected),
            "focus": self.focus,
        }

    def hand(self, seat, row, summary):
        self.rows.append(row + [summary])
        self.summary = summary
        self.selected = [len(self.rows) - 1]
        self.focus = "table"
        self.parts[1] = str(len(self.rows))
        counter = 2 * seat + 1
        self.parts[counter] = str(int(self.parts[counter]) + 1)


# The clock text leaves out the seconds at a whole minute, and so on up.
CLOCK = re.compile(r"^(\d{4})年(\d{1,2})月(\d{1,2})日"
                   r"(?:(\d{1,2})时(?:(\d{1,2})分(?:(\d{1,2})秒)?)?)?$")


def differences(got, want):
    out = []
    for k, v in want.items():
        if got.get(k) != v:
            out.append("%s: got %r, want %r" % (k, got.get(k), v))
    if not CLOCK.match(got.get("title", "")):
        out.append("title is not the clock text: %r" % got.get("title"))
    return out


def settled(want, transfers, names=("",) * 4):
    """What 结算 shows of the evening in play: each seat with its name and
    the balance in the table's last row, and the transfers, given as
    (payer, payee, amount, ticked) with the seats as numbers."""
    label = ["%s（%s）" % (s, n) if n else s for s, n in zip(SEATS, names)]
    return {"tab": "结算", "title": "本场（进行中）", "headings": TRANSFER_HEADINGS,
            "seats": list(zip(SEATS, names, want.rows[-1][1:5])),
            "transfers": [(label[payer - 1], label[payee - 1], amount, ticked)
                          for payer, payee, amount, ticked in transfers]}


def check_time(what, text, form, began):
    """A time shown in its form (a strptime format), between the time a run
    began and now; gives it."""
    try:
        shown = datetime.datetime.strptime(text, form)
    except ValueError:
        raise Failure("%s %r is not a time of the form %s" % (what, text, form))
    earliest = began if "%S" in form else began.replace(second=0)
    if not earliest <= shown <= datetime.datetime.now():
        raise Failure("%s %r is not between %s and now" % (what, text, began))
    return shown


# ----------------------------------------------------------------------------
# The play


class Play:
    def __init__(self, program_path, work, artefacts, window_manager=None):
        self.desktop = None
        self.program_path = program_path
        self.work = work
        self.artefacts = artefacts
        self.window_manager = window_manager
        self.program = None
        self.programs = []
        self.last_view = None
        self.announcements = None
        self.began = time.monotonic()

    def note(self, text):
        print("%6.1fs %s" % (time.monotonic() - self.began, text), flush=True)

    # --- X input

    def origin(self):
        x, y, _, _ = geometry(self.program.window_id)
        return x, y

    def click(self, x, y, button=1):
        """A click at a point of the main window's client area."""
        ox, oy = self.origin()
        click(ox + x, oy + y, button)

    def click_centre(self, place, button=1):
        x, y, w, h = place
        self.click(x + w // 2, y + h // 2, button)

    # --- checks

    def expect_drawn(self, what):
        """Waits until every text that the window holds is drawn: the inside
        of its place on the screen is not one flat colour. A widget laid over
        another's text, or a part of the window left unpainted after a
        dialog closed, shows as a flat patch."""
        holder = {}

        def blank():
            texts = self.program.shown_texts()
            pixels = self.desktop.gray_screen()
            holder["blank"] = [name for name, place in texts
                               if contrast(pixels, place) < MIN_TEXT_CONTRAST]
            return not holder["blank"]
        try:
            wait_for(what, blank)
        except Failure:
            raise Failure("%s: not drawn on the screen:\n  %s" %
                          (what, "\n  ".join(holder.get("blank", []))))

    def expect(self, what, want, drawn=True):
        """Waits until the main window shows exactly what want says; then,
        unless a dialog lies over it, until all of that is drawn."""
        view_want = want.view()
        holder = {}

        def matches():
            holder["view"] = self.program.read()
            self.last_view = holder["view"]
            return not differences(holder["view"], view_want)

        try:
            wait_for(what, matches)
        except Failure:
            got = holder.get("view") or {}
            raise Failure("%s:\n  %s" % (what, "\n  ".join(differences(got, view_want))))
        if drawn:
            self.expect_drawn(what)
        self.note("ok   " + what)

    def dialog(self, title):
        """Waits for a dialog with this title to be the one open dialog."""
        seen = {}

        def found():
            d = self.program.dialogs()
            seen["titles"] = [x.name for x in d]
            return d[0] if len(d) == 1 and d[0].name == title else None
        try:
            return wait_for("the dialog titled %r" % title, found)
        except Failure as e:
            raise Failure("%s; open dialogs: %r" % (e, seen.get("titles")))

    def no_dialog(self):
        """Waits for the open dialog to close, then gives the main window the
        X keyboard focus back, as a window manager would: the bare X server
        leaves it nowhere."""
        wait_for("the dialogs to close", lambda: not self.program.dialogs())
        self.announcements.forget()
        self.focus_main()

    def read_dialog(self, dialog):
        self.program.fresh(dialog)
        nodes = list(walk(dialog))
        return {
            "title": dialog.name,
            "labels": [n.name for n in nodes if role(n) == "label" and n.name],
            "buttons": [n.name for n in nodes if role(n) == "push button"],
            "edits": [text_of(n) for n in nodes if role(n) == "text"],
            "focus": [n.name or role(n) for n in nodes[1:] if states(n)["focused"]],
            "selection": [n.queryText().getSelection(0) for n in nodes
                          if role(n) == "text" and n.queryText().getNSelections() > 0],
        }

    def expect_dialog(self, what, title, want, just_opened=True):
        dialog = self.dialog(title)
        if just_opened:
            wait_for("the dialog %r to be announced" % title,
                     lambda: self.announcements.heard(title))
        self.expect_record(what, lambda: self.read_dialog(dialog), want)
        return dialog

    def expect_record(self, what, read, want):
        """Waits until the record that read gives holds what want says for
        each of want's keys; gives the record."""
        holder = {}

        def matches():
            holder["got"] = got = read()
            return all(got.get(k) == v for k, v in want.items())
        try:
            wait_for(what, matches)
        except Failure:
            got = holder.get("got", {})
            raise Failure("%s:\n  %s" % (what, "\n  ".join(
                "%s: got %r, want %r" % (k, got.get(k), v)
                for k, v in want.items() if got.get(k) != v)))
        self.note("ok   " + what)
        return holder["got"]

    def focus_dialog_x_window(self):
        """Gives the X keyboard focus to the one open dialog's window."""
        others = wait_for("the dialog's X window", self.program.dialog_x_windows)
        if len(others) != 1:
            raise Failure("%d X windows beside the main window and 账本" % len(others))
        focus(others[0])

    def focus_main(self):
        focus(self.program.window_id)

    def shot(self, name, region=None):
        """Leaves a screenshot in the artefacts folder, to be looked at: of
        the screen, or of a region of it."""
        self.desktop.screenshot(os.path.join(
            self.artefacts, "%s-%s.png" % (self.window_manager or "bare", name)), region)

    def dialog_x_window(self):
        return wait_for("the dialog's X window", self.program.dialog_x_windows)[0]

    def click_blocked(self, place):
        """Clicks a window that the open dialog blocks, and waits until the
        program has taken the click (it answers on the accessibility bus
        after it) and the X keyboard focus is with the dialog: a click can
        move the focus to the clicked window for a moment, and keys typed
        then would be lost even with the dialog taking the focus back."""
        dialog = self.dialog_x_window()
        self.click_centre(place)
        self.program.dialogs()
        wait_for("the keyboard focus on the dialog",
                 lambda: int(run("xdotool", "getwindowfocus").strip()) == int(dialog))

    def check_no_min_max(self, window, what):
        """No minimise and no maximise box: the Motif hints, which window
        managers read, offer neither function nor button, and a window
        manager allows no maximising. (Openbox reads only the move and
        resize functions of the hints, and allows minimising any window
        but a toolbar or a menu.)"""
        hints = x_property(window, "_MOTIF_WM_HINTS")
        if not hints:
            raise Failure("%s has no Motif hints" % what)
        flags, functions, decorations = [int(v, 0) for v in hints.split(",")[:3]]
        MWM_ALL, MWM_MINIMIZE, MWM_MAXIMIZE = 0x1, 0x8, 0x10
        DECOR_MINIMIZE, DECOR_MAXIMIZE = 0x20, 0x40
        if flags & 0x3 != 0x3 or functions & (MWM_ALL | MWM_MINIMIZE | MWM_MAXIMIZE) or \
                decorations & (MWM_ALL | DECOR_MINIMIZE | DECOR_MAXIMIZE):
            raise Failure("%s: Motif hints %s offer minimising or maximising" % (what, hints))
        if self.window_manager:
            actions = x_property(window, "_NET_WM_ALLOWED_ACTIONS") or ""
            if "MAXIMIZE" in actions:
                raise Failure("%s: the window manager allows %s" % (what, actions))
        self.note("ok   %s: no minimise or maximise box" % what)

    def check_fixed_size(self):
        """The window's size is fixed: its hints give a window manager no
        other size, and one offers no resizing or maximising. Under a window
        manager a double-click on the title bar and a drag of the frame's
        corner leave the size as it is."""
        window = self.program.window_id
        problems = fixed_size_problems(window)
        if problems:
            raise Failure("the window's size is not fixed: " + "; ".join(problems))
        if self.window_manager:
            size = geometry(window)[2:]
            after = try_resizing(window)
            if after != size:
                raise Failure("the window went from %r to %r" % (size, after))
        self.note("ok   the window's size is fixed")

    def check_centred(self, window, what):
        """The window's outer frame, title bar included, is centred in the
        work area."""
        holder = {}

        def centred():
            x, y, w, h = holder["frame"] = outer_frame(window)
            ax, ay, aw, ah = work_area()
            holder["want"] = (ax + (aw - w) // 2, ay + (ah - h) // 2)
            return (x, y) == holder["want"]
        try:
            wait_for(what + " centred", centred)
        except Failure:
            raise Failure("%s: frame at %r, want its corner at %r" %
                          (what, holder.get("frame"), holder.get("want")))
        self.note("ok   %s centred by its outer frame" % what)

    def new_frame_keeps_centred(self, window, what):
        """The window manager gives the shown window another frame: Motif
        hints that ask for a border and no title bar. The window is centred
        again by its new frame."""
        values = [int(v, 0) for v in x_property(window, "_MOTIF_WM_HINTS").split(",")]
        MWM_HINTS_DECORATIONS, MWM_DECOR_BORDER = 0x2, 0x2
        values[0] |= MWM_HINTS_DECORATIONS
        values[2] = MWM_DECOR_BORDER
        before = x_property(window, "_NET_FRAME_EXTENTS")
        set_motif_hints(window, values)
        wait_for("another frame around " + what,
                 lambda: x_property(window, "_NET_FRAME_EXTENTS") != before)
        self.check_centred(window, what + " in its new frame")

    def minimise_comes_back(self, window, what):
        """Has the window manager minimise the window, which must come back
        by itself, shown again. The window's own unmap and map events tell
        it: a watch on WM_STATE re-reads the property on each change, and
        reads "Normal" twice when the window is back before the first read."""
        # xev writes each event at once only with its output line-buffered.
        watch = subprocess.Popen(["stdbuf", "-oL", "xev", "-id", window,
                                  "-event", "structure", "-event", "property"],
                                 stdout=subprocess.PIPE, text=True)
        events = queue.Queue()
        threading.Thread(target=lambda: [events.put(line.split()[0]) for line in watch.stdout
                                         if " event, serial " in line],
                         daemon=True).start()
        seen = []

        def expect_event(name):
            while True:
                try:
                    seen.append(events.get(timeout=DEADLINE))
                except queue.Empty:
                    raise Failure("%s: events %r, no %s after them" % (what, seen, name))
                if seen[-1] == name:
                    return

        def mark():
            run("xprop", "-id", window, "-f", "_SUANPAN_TEST_MARK", "8s",
                "-set", "_SUANPAN_TEST_MARK", "x")
            return not events.empty()
        try:
            # xev listens once a property change of the test's own shows.
            wait_for("xev listening on " + what, mark)
            expect_event("PropertyNotify")
            run("xdotool", "windowminimize", window)
            expect_event("UnmapNotify")
            expect_event("MapNotify")
        finally:
            watch.kill()
            watch.wait()
        wait_for("%s in the Normal state again" % what,
                 lambda: "Normal" in run("xprop", "-id", window, "WM_STATE"))
        self.note("ok   minimised %s came back" % what)

    # --- the steps

    def prompt_for(self, seat, initial):
        """Clicks a seat's won button and waits for its prompt, read aloud."""
        self.click_centre(PLACES[("push button", SEAT_BUTTONS[seat - 1])])
        self.open_prompt(seat, initial)

    def open_prompt(self, seat, initial):
        self.expect_dialog(
            "prompt for %s shows its texts" % SEATS[seat - 1], "请输入总胡数",
            {"labels": ["请输入[%s]总胡数..." % SEATS[seat - 1]],
             "buttons": ["确认输入(O)", "取消(C)"], "edits": [initial],
             "focus": ["text"], "selection": [(0, len(initial))]})
        self.focus_dialog_x_window()

    def win(self, want, seat, typed, row, summary, keys_typed=None, click_blocked=False):
        self.prompt_for(seat, want.edits["起胡数"])
        if click_blocked:
            # A click on the window that the prompt blocks leaves the
            # keyboard with the prompt: what is typed next goes into it.
            self.click_blocked(PLACES[("push button", SEAT_BUTTONS[seat % 4])])
        if typed is not None:
            type_text(keys_typed or typed)
            self.expect_dialog("typed %r shows as %r" % (keys_typed or typed, typed),
                               "请输入总胡数", {"edits": [typed]}, just_opened=False)
        keys("Return")
        self.no_dialog()
        want.hand(seat, row, summary)
        self.expect("%s wins with %s: row %r" % (SEATS[seat - 1], typed or "the threshold",
                                                 row), want)

    def choose_mode(self, want, mode):
        # A radio button takes the click anywhere in its place, also at its
        # right end, well beyond its text.
        x, y, w, h = PLACES[("radio button", mode)]
        self.click(x + w - 2, y + h // 2)
        want.mode = mode
        want.focus = mode
        self.expect("%s: the seat buttons follow" % mode, want)

    def right_press_menu(self, place):
        """Right-presses at a point of the client area, waits for the pop-up
        menu and checks that its corner is 3 pixels right of and below the
        pointer."""
        before = set(self.program.x_windows())
        self.click(place[0], place[1], button=3)
        menus = wait_for("the pop-up menu", lambda: [
            w for w in self.program.x_windows() if w not in before])
        if len(menus) != 1:
            raise Failure("%d new windows after the right-press" % len(menus))
        ox, oy = self.origin()
        mx, my, _, _ = geometry(menus[0])
        px, py = ox + place[0], oy + place[1]
        if (mx, my) != (px + 3, py + 3):
            raise Failure("pop-up menu's corner at %d,%d with the pointer at %d,%d; want %d,%d" %
                          (mx, my, px, py, px + 3, py + 3))
        self.note("ok   pop-up menu at the pointer plus 3,3")
        return menus[0]

    def menu_gone(self, menu):
        wait_for("the pop-up menu to close", lambda: menu not in self.program.x_windows())

    def row_point(self, row):
        """The middle of a row's 备注 cell, in the client area."""
        t = self.program.controls()[2].queryTable()
        x, y, w, h = self.program.place(t.getAccessibleAt(row, 5))
        return (x + w // 2, y + h // 2)

    # --- the runs

    def start(self, name, data=None, **env):
        if self.announcements is None:
            self.announcements = Announcements()
        self.program = Program(self.program_path, self.work, name, data, **env)
        self.programs.append(self.program)

    def check_geometry(self):
        p = self.program
        x, y, w, h = geometry(p.window_id)
        if self.window_manager:
            # The outer size is fixed, frame included; the client area gives way.
            outer = outer_frame(p.window_id)
            want = ((SCREEN[0] - OUTER_SIZE[0]) // 2,
                    (SCREEN[1] - OUTER_SIZE[1]) // 2) + OUTER_SIZE
            if outer != want:
                raise Failure("window's frame at %r, want %r (centred)" % (outer, want))
        else:
            want = ((SCREEN[0] - CLIENT_SIZE[0]) // 2,
                    (SCREEN[1] - CLIENT_SIZE[1]) // 2) + CLIENT_SIZE
            if (x, y, w, h) != want:
                raise Failure("window at %r, want %r (no frame: the client area, centred)" %
                              ((x, y, w, h), want))
        frame, nodes, table = p.controls()
        if extents(frame)[2:] != (w, h):
            raise Failure("frame extents %r, X window %r" % (extents(frame), (x, y, w, h)))
        problems = []
        beside_table = p.client_children(frame)
        for (kind, name), (ex, ey, ew, eh) in PLACES.items():
            if kind == "summary":
                found = [n for n in beside_table if role(n) == "label"]
            else:
                found = [n for n in nodes if role(n) == kind and n.name == name]
            if len(found) != 1:
                problems.append("%s %s: %d found" % (kind, name, len(found)))
                continue
            gx, gy, gw, gh = p.place(found[0])
            if kind == "text":
                # An edit box grows to one line of its font between two edges.
                ok = (gx, gy, gw) == (ex, ey, ew) and gh >= eh
            elif kind == "radio button":
                # A radio button's extents are its clickable mark and text,
                # which start at the control's corner and stay inside it.
                ok = (gx, gy, gh) == (ex, ey, eh) and 0 < gw <= ew
            else:
                ok = (gx, gy, gw, gh) == (ex, ey, ew, eh)
            if not ok:
                problems.append("%s %s at %r, want %r" % (kind, name, (gx, gy, gw, gh),
                                                          (ex, ey, ew, eh)))
        headers = [n for n in children(table) if role(n) == "table column header"]
        widths = [p.place(n)[2] for n in headers]
        if widths != COLUMN_WIDTHS:
            problems.append("column widths %r" % widths)
        bar = [n for n in nodes if role(n) == "status bar"][0]
        bx, by, bw, bh = p.place(bar)
        if (bx, bw, by + bh) != (0, w, h):
            problems.append("status bar at %r: not across the bottom edge" % ((bx, by, bw, bh),))
        left = 0
        for i, part in enumerate(children(bar)):
            gx, _, gw, _ = p.place(part)
            right = PART_RIGHT_EDGES[i] if i < len(PART_RIGHT_EDGES) else w
            # Each part's border sits between its left and right edges, with
            # at most a two-pixel gap before the next part.
            if gx != left or not right - 2 <= gx + gw <= right:
                problems.append("status part %d spans %d..%d, want %d..%d" %
                                (i, gx, gx + gw, left, right))
            left = right
        if problems:
            raise Failure("geometry:\n  " + "\n  ".join(problems))
        self.note("ok   window and controls in their places")

    def check_clock(self):
        title = self.program.read()["title"]
        m = CLOCK.match(title)
        if not m:
            raise Failure("title is not the clock text: %r" % title)
        shown = datetime.datetime(*(int(part or 0) for part in m.groups()))
        if abs((shown - datetime.datetime.now()).total_seconds()) > 120:
            raise Failure("title %r is not the local time" % title)
        wait_for("the clock in the title to tick", lambda: self.program.read()["title"] != title)
        self.note("ok   title shows the local time and ticks")

    def play(self):
        self.start("play")
        want = Expected()
        self.expect("start: empty table, counters 0, four players", want)
        self.check_geometry()
        self.check_no_min_max(self.program.window_id, "the window")
        self.check_fixed_size()
        self.shot("2-window")
        self.check_clock()
        self.focus_main()

        # The prompt is centred by its frame and has no minimise or maximise
        # box.
        self.prompt_for(1, "6")
        prompt = self.dialog_x_window()
        self.check_centred(prompt, "the prompt")
        self.check_no_min_max(prompt, "the prompt")
        self.shot("3-prompt")
        if self.window_manager:
            self.new_frame_keeps_centred(prompt, "the prompt")
        keys("Escape")
        self.no_dialog()
        want.focus = "甲方胡牌"
        self.expect("prompt cancelled", want)

        # The first hand takes the prompt's initial text, the threshold.
        self.win(want, 1, None, ["1", "1.5", "-0.5", "-0.5", "-0.5"],
                 "甲方胡06胡,每人出:0.5元,共收:1.5元")
        self.shot("7-summary")
        # Letters typed into the prompt are dropped; the keys typed after a
        # click on the blocked window go into the prompt.
        self.win(want, 3, "13", ["2", "0", "-2", "4", "-2"],
                 "丙方胡13胡,每人出:1.5元,共收:4.5元", keys_typed="1x3", click_blocked=True)

        self.choose_mode(want, "两人玩")
        self.shot("4-radio")
        # Tab goes round the controls that take the focus, passing over the
        # two disabled seat buttons; Shift+Tab goes back.
        self.focus_main()
        for name in RADIOS[1:] + ["重新计数"] + EDITS + SEAT_BUTTONS[:2] + ["table", "两人玩"]:
            keys("Tab")
            want.focus = name
            self.expect("Tab reaches %s" % name, want)
        for name in ["table", "乙方胡牌"]:
            keys("shift+Tab")
            want.focus = name
            self.expect("Shift+Tab reaches %s" % name, want)
        # The third hand, from the keyboard.
        keys("space")
        self.open_prompt(2, "6")
        type_text("9")
        keys("Return")
        self.no_dialog()
        want.hand(2, ["3", "-1", "-1", "", ""], "乙方胡09胡,每人出:1元,共收:1元")
        self.expect("two players, 乙方 wins with 9 by keyboard: row 3", want)

        # A hu short of the threshold: a message box, and nothing else.
        self.prompt_for(1, "6")
        type_text("5")
        keys("Return")
        self.expect_dialog("the refusal is announced with its text", "信息：",
                           {"labels": [REFUSAL], "buttons": ["确定"], "focus": ["确定"]})
        # The box has the focus; the main window shows what it did.
        want.focus = None
        self.expect("the window is unchanged while the refusal is open", want, drawn=False)
        box = self.dialog_x_window()
        self.check_centred(box, "the message box")
        self.check_no_min_max(box, "the message box")
        # The box holds off every window of the program: a click on a seat
        # button goes nowhere, and the keyboard stays with the box. The X
        # server delivers the click before the Return below, so a prompt
        # that it opened would still be open after.
        self.click_blocked(PLACES[("push button", "乙方胡牌")])
        self.shot("1-box-after-click")
        keys("Return")
        self.no_dialog()
        want.focus = "甲方胡牌"  # clicked last
        self.expect("refused hand: nothing changed", want)

        # A cancelled prompt, after something was typed into it. A window
        # manager that minimises it (openbox offers to) does not hide it:
        # it comes back with the keyboard.
        self.prompt_for(2, "6")
        if self.window_manager:
            self.minimise_comes_back(self.dialog_x_window(), "the prompt")
        type_text("20")
        keys("Escape")
        self.no_dialog()
        if not self.program.alive():
            raise Failure("Escape in the prompt ended the program")
        want.focus = "乙方胡牌"
        self.expect("cancelled prompt: nothing changed", want)

        self.choose_mode(want, "三人玩")
        self.choose_mode(want, "四人玩")

        # A reset row, after the question.
        self.click_centre(PLACES[("push button", "重新计数")])
        self.expect_dialog("the recount question is announced with its text", "温馨提示",
                           {"labels": [RECOUNT_QUESTION], "buttons": ["确定", "取消"],
                            "focus": ["确定"]})
        self.focus_dialog_x_window()
        keys("Return")
        self.no_dialog()
        want.rows.append(["0", "0", "0", "0", "0", "重新计数！"])
        want.selected = [len(want.rows) - 1]
        want.focus = "table"
        want.parts[1] = "0"
        self.expect("reset row: balances 0, hands 0, wins and summary kept", want)

        # With four players the numbering starts again after the reset row;
        # the hand counter counts every row.
        self.win(want, 4, "06", ["1", "-0.5", "-0.5", "-0.5", "1.5"],
                 "丁方胡06胡,每人出:0.5元,共收:1.5元")

        # A right-press then Escape: no command, the row under the press
        # becomes selected.
        self.focus_main()
        menu = self.right_press_menu(self.row_point(0))
        keys("Escape")
        self.menu_gone(menu)
        if not self.program.alive():
            raise Failure("Escape in the pop-up menu ended the program")
        want.selected = [0]
        self.expect("right-press on row 0, Escape: row 0 selected, nothing deleted", want)

        # 删除当前 on a middle row: that row goes, not the one selected
        # before the press; the row below it moves up and is selected.
        menu = self.right_press_menu(self.row_point(1))
        keys("Down", "Return")
        self.menu_gone(menu)
        del want.rows[1]
        want.selected = [1]
        self.expect("删除当前 on row 1: it is gone, the next row selected", want)

        # 删除全部: the second item below the separator.
        menu = self.right_press_menu(self.row_point(len(want.rows) - 1))
        keys("Down", "Down", "Return")
        self.menu_gone(menu)
        want.rows = []
        want.selected = []
        want.summary = ""
        want.parts = Expected().parts
        self.expect("删除全部: table empty, counters 0, summary empty", want)

        self.focus_main()
        keys("Escape")
        code = self.program.wait_exit()
        if code != 0:
            raise Failure("Escape after the game: exit code %d" % code)
        self.note("ok   Escape after the game ends the program with code 0")

    def top_row(self):
        """The row whose top is at the top of the rows' area, right under the
        headings, and the first row's top, in the client area."""
        table = self.program.controls()[2]
        headers = [n for n in children(table) if role(n) == "table column header"]
        _, hy, _, hh = self.program.place(headers[0])
        t = table.queryTable()
        tops = [self.program.place(t.getAccessibleAt(r, 0))[1] for r in range(t.nRows)]
        at = [r for r, y in enumerate(tops) if y == hy + hh]
        return (at[0] if at else None), tops[0] - (hy + hh)

    def expect_whole_top_row(self, what, scrolled):
        """Waits until the list is scrolled as `scrolled` says (a function
        of the first row's offset), with the top row in view starting right
        under the headings."""
        holder = {}

        def whole():
            holder["top"] = top, first = self.top_row()
            return scrolled(first) and top is not None
        try:
            wait_for(what, whole)
        except Failure:
            raise Failure("%s: top row %r, first row %r pixels from the headings" %
                          ((what,) + holder.get("top", (None, None))))
        self.note("ok   %s: row %d on top, whole" % (what, holder["top"][0]))
        return holder["top"][1]

    def scrolling(self):
        """Hands enough to scroll the table: its top row is never cut."""
        self.start("scrolling")
        self.expect("start for the scrolling run", Expected())
        self.focus_main()
        for _ in range(16):
            self.click_centre(PLACES[("push button", "甲方胡牌")])
            self.dialog("请输入总胡数")
            self.focus_dialog_x_window()
            keys("Return")
            self.no_dialog()
        wait_for("16 rows", lambda: self.program.read()["rows"][15:] != [])
        first = self.expect_whole_top_row("after 16 hands", lambda first: first < 0)
        self.shot("6-table-after-hands")
        x, y, w, h = PLACES[("table", "")]
        self.click(x + w // 2, y + h // 2, button=4)  # the wheel, one turn up
        first = self.expect_whole_top_row("a turn of the wheel up",
                                          lambda now, before=first: now > before)
        self.shot("6-table-after-wheel")
        self.click(x + w // 2, y + h // 2, button=5)
        self.expect_whole_top_row("a turn of the wheel down",
                                  lambda now, before=first: now < before)
        keys("Escape")
        code = self.program.wait_exit()
        if code != 0:
            raise Failure("Escape after the scrolling run: exit code %d" % code)

    # --- the 账本 window

    def book_node(self, kind, name):
        """A control that the 账本 window shows."""
        return one(n for n in walk(self.program.book())
                   if role(n) == kind and n.name == name and states(n)["showing"])

    def book_table(self):
        """The table of the 账本 window's tab on top."""
        return one(n for n in walk(self.program.book())
                   if role(n) == "table" and states(n)["showing"]).queryTable()

    def click_node(self, node):
        x, y, w, h = extents(node)
        click(x + w // 2, y + h // 2)

    def expect_book(self, what, **want):
        """Waits until the 账本 window shows what want says, by the keys of
        Program.read_book's record."""
        return self.expect_record(what, self.program.read_book, want)

    def expect_book_opened(self, what, **want):
        """Waits for the 账本 window to show what want says, active, with
        the X keyboard focus, and announced as a window that came up."""
        view = self.expect_book(what, shown=True, active=True, **want)
        book = self.program.book_x_window()
        wait_for("the keyboard focus on 账本",
                 lambda: int(run("xdotool", "getwindowfocus").strip()) == int(book))
        wait_for("账本 to be announced", lambda: self.announcements.heard(BOOK, kind=None))
        self.announcements.forget()
        return view

    def close_book(self):
        keys("Escape")
        self.expect_book("Escape closes 账本", shown=False)
        wait_for("账本's X window to go", lambda: self.program.book_x_window() is None)

    def book_tab(self, name, **want):
        self.click_node(self.book_node("page tab", name))
        return self.expect_book("a click on the tab %s shows it" % name, tab=name, **want)

    def book_shot(self, name):
        self.shot(name, outer_frame(self.program.book_x_window()))

    def raise_window(self, window):
        """Puts one of the program's windows over the others, with the X
        keyboard focus."""
        run("xdotool", "windowraise", window)
        focus(window)

    def book_window(self):
        """The 账本 window: opened by Ctrl+B and by the pop-up menu, after
        known hands and following new ones; names typed into 结算; a 已付
        tick that outlives a kill of the program; and an evening exported
        from 历次记录 and read back by a CSV reader."""
        documents = os.path.join(self.work, "documents")
        config = os.path.join(self.work, "config")
        for folder in (documents, config):
            os.makedirs(folder, exist_ok=True)
        with open(os.path.join(config, "user-dirs.dirs"), "w") as f:
            f.write('XDG_DOCUMENTS_DIR="%s"\n' % documents)
        began = datetime.datetime.now().replace(microsecond=0)
        self.start("book", XDG_CONFIG_HOME=config)
        want = Expected()
        self.expect("start for the 账本 run", want)
        self.focus_main()
        self.win(want, 1, None, ["1", "1.5", "-0.5", "-0.5", "-0.5"],
                 "甲方胡06胡,每人出:0.5元,共收:1.5元")
        self.win(want, 3, "13", ["2", "0", "-2", "4", "-2"], "丙方胡13胡,每人出:1.5元,共收:4.5元")

        # The two debtors pay the one creditor.
        transfers = [(2, 3, "2", False), (4, 3, "2", False)]
        self.focus_main()
        keys("ctrl+b")
        self.expect_book_opened("Ctrl+B opens 账本 on 结算: balances and transfers",
                                **settled(want, transfers))
        self.close_book()
        # From the bottom of the pop-up menu: 退出, then 账本(&B)….
        self.focus_main()
        menu = self.right_press_menu(self.row_point(len(want.rows) - 1))
        keys("Up", "Up", "Return")
        self.menu_gone(menu)
        self.expect_book_opened("账本(&B)… opens it again", **settled(want, transfers))

        # Names show wherever 账本 names a seat; the main window's texts
        # stay as they were.
        names = ["老王", "小李", "阿芳", "大刘"]
        for seat, name in zip(SEATS, names):
            # A window manager holds a click on a window for a while (it may
            # give the window the focus first); keys typed meanwhile would
            # overtake it.
            self.click_node(self.book_node("text", seat + "的名字"))
            wait_for("the name box of %s focused" % seat,
                     lambda: states(self.book_node("text", seat + "的名字"))["focused"])
            type_text(name)
        self.expect_book("names typed into 结算 name the seats in the transfers",
                         **settled(want, transfers, names))
        want.focus = None  # the main window is not the active one
        self.expect("the names leave the main window as it was", want, drawn=False)

        # With the main window on top, two more hands: 账本 follows each. A
        # debtor and a creditor that cancel settle between themselves.
        self.raise_window(self.program.window_id)
        self.win(want, 2, "9", ["3", "-1", "1", "3", "-3"], "乙方胡09胡,每人出:1元,共收:3元")
        transfers = [(1, 2, "1", False), (4, 3, "3", False)]
        self.expect_book("账本 follows a hand: two pairs settle apart",
                         **settled(want, transfers, names))
        # Now no two seats cancel: three transfers. The debtor who owes most
        # (the lower seat of two alike) pays the creditor owed most first;
        # the list goes by payer, then payee.
        self.win(want, 4, "7", ["4", "-1.5", "0.5", "2.5", "-1.5"],
                 "丁方胡07胡,每人出:0.5元,共收:1.5元")
        transfers = [(1, 3, "1.5", False), (4, 2, "0.5", False), (4, 3, "1", False)]
        self.expect_book("账本 follows another hand: three transfers",
                         **settled(want, transfers, names))

        # A click on a transfer's 已付 box ticks it. The box sits at the
        # cell's left, 3 pixels in and 14 wide as the style draws it.
        self.raise_window(self.program.book_x_window())
        x, y, _, h = extents(self.book_table().getAccessibleAt(1, 3))
        click(x + 10, y + h // 2)
        transfers[1] = (4, 2, "0.5", True)
        self.expect_book("a click on 已付 ticks the transfer", **settled(want, transfers, names))
        self.book_shot("8-book-settle")

        view = self.book_tab("走势图")
        self.expect_chart_drawn(view["chart"])
        self.book_shot("8-book-chart")

        # Killed, and started again on the same data: the evening comes back
        # with its names and its tick.
        os.kill(self.program.pid, signal.SIGKILL)
        code = self.program.wait_exit()
        if code != -signal.SIGKILL:
            raise Failure("the killed program ended with code %d" % code)
        self.start("book-again", data="book", XDG_CONFIG_HOME=config)
        question = self.expect_dialog(
            "the restore question is announced with its text", "温馨提示",
            {"labels": [RESTORE_QUESTION % len(want.rows)], "buttons": ["是", "否"],
             "focus": ["是"]})
        self.click_node(one(n for n in walk(question) if role(n) == "push button"
                            and n.name == "是"))
        self.no_dialog()
        want.focus = "table"
        self.expect("是: the evening is back", want)
        keys("ctrl+b")
        self.expect_book_opened("after the kill, 账本 keeps the names and the tick",
                                **settled(want, transfers, names))

        # 历次记录: the evening, picked and exported.
        view = self.book_tab("历次记录", headings=EVENING_HEADINGS, export=False)
        if len(view["evenings"]) != 1:
            raise Failure("历次记录 lists %d evenings, want 1" % len(view["evenings"]))
        start = view["evenings"][0][0]
        check_time("开始", start, "%Y-%m-%d %H:%M", began)
        self.expect_book("历次记录: the evening in play, its hands and balances with names",
                         evenings=[[start, "进行中", "4", str(len(want.rows))] +
                                   ["%s：%s" % (n, b) for n, b in zip(names, want.rows[-1][1:5])]])
        self.click_node(self.book_table().getAccessibleAt(0, 0))
        self.expect_book("the evening picked, 导出 CSV… can be pressed", export=True)
        self.click_node(self.book_node("push button", "导出 CSV…"))
        offered = "桌边算盘 %s.csv" % start.split()[0]
        dialog = self.expect_dialog("导出 CSV… offers a file named for the evening's day",
                                    "导出 CSV", {"edits": [offered]})
        folders = [n.name for n in walk(dialog) if role(n) == "combo box"]
        if documents not in folders:
            raise Failure("the file dialog is not in the Documents folder %s: %r" %
                          (documents, folders))
        self.note("ok   the file dialog opens in the Documents folder")
        path = os.path.join(self.work, "本场 账本.csv")
        self.focus_dialog_x_window()
        keys("ctrl+a")
        type_text(path)
        keys("Return")
        wait_for("the file dialog to close", lambda: not self.program.dialogs())
        self.check_export(path, ["%s（%s）" % s for s in zip(SEATS, names)], want.rows, began)

        self.raise_window(self.program.book_x_window())
        self.close_book()
        self.focus_main()
        keys("Escape")
        code = self.program.wait_exit()
        if code != 0:
            raise Failure("Escape after the 账本 run: exit code %d" % code)

    def expect_chart_drawn(self, place):
        """Waits until the chart holds each seat's colour: its lines and its
        legend are drawn."""
        holder = {}

        def drawn():
            holder["missing"] = seats_not_drawn(self.desktop.colours(place))
            return not holder["missing"]
        try:
            wait_for("the chart drawn", drawn)
        except Failure:
            raise Failure("the chart shows no line for %s" %
                          ", ".join(SEATS[i - 1] for i in holder["missing"]))
        self.note("ok   the chart draws a line for each seat")

    def check_export(self, path, seats, rows, began):
        """Reads the exported file with a CSV reader: the header names the
        seats with their names; each row holds the table's cells and the
        time of its hand, in order."""
        def whole():
            # Written once the dialog has closed.
            with open(path, "rb") as f:
                data = f.read()
            return data if data.endswith(b"\r\n") else None
        data = wait_for("the exported file, written whole", whole)
        if not data.startswith(b"\xef\xbb\xbf"):
            raise Failure("the exported file has no UTF-8 byte-order mark")
        with open(path, encoding="utf-8-sig", newline="") as f:
            read = list(csv.reader(f, strict=True))
        header = ["序号"] + seats + ["备注", "时间"]
        if read[0] != header:
            raise Failure("exported header %r, want %r" % (read[0], header))
        if [r[:-1] for r in read[1:]] != rows:
            raise Failure("exported rows %r, want the table's %r" % (read[1:], rows))
        times = [check_time("the time of row %d" % i, r[-1], "%Y-%m-%d %H:%M:%S", began)
                 for i, r in enumerate(read[1:], 1)]
        if times != sorted(times):
            raise Failure("exported times out of order: %r" % times)
        self.note("ok   the exported file read back: header and %d rows with their times" %
                  len(rows))

    def endings(self):
        """Each of the ways out, in a run of its own."""
        cases = [
            ("退出 from the pop-up menu", self._exit_item),
            ("Escape with the focus in the table", lambda: keys("Escape")),
            ("Escape with the focus in an edit box", self._escape_in_edit),
        ]
        for i, (name, action) in enumerate(cases):
            self.start("ending%d" % i)
            want = Expected()
            self.expect("start for the run: " + name, want)
            self.focus_main()
            action()
            code = self.program.wait_exit()
            if code != 0:
                raise Failure("%s: exit code %d" % (name, code))
            self.note("ok   %s ends the program with code 0" % name)

    def _exit_item(self):
        self.right_press_menu((300, 250))  # the empty area below the rows
        keys("Up", "Return")  # the last item

    def _escape_in_edit(self):
        self.click_centre(PLACES[("text", "胡单价")])
        want = Expected()
        want.focus = "胡单价"
        self.expect("a click in 胡单价 focuses it", want)
        keys("Escape")


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    program, artefacts = os.path.abspath(sys.argv[1]), sys.argv[2]
    window_manager = sys.argv[3] if len(sys.argv) == 4 else None
    work = tempfile.mkdtemp(prefix="suanpan-e2e-")
    desktop = None
    play = Play(program, work, artefacts, window_manager)
    status = 0
    try:
        desktop = play.desktop = Desktop(work, window_manager, accessibility=True)
        import pyatspi  # noqa: F401  (after the buses exist)
        play.play()
        play.scrolling()
        play.book_window()
        play.endings()
    except Exception as e:
        status = 1
        if not isinstance(e, Failure):
            traceback.print_exc()
        print("FAIL " + str(e), flush=True)
        if desktop is not None:
            os.makedirs(artefacts, exist_ok=True)
            stamp = time.strftime("%Y%m%d-%H%M%S")
            shot = os.path.join(artefacts, "play_through_x-%s.png" % stamp)
            desktop.screenshot(shot)
            with open(os.path.join(artefacts, "play_through_x-%s.txt" % stamp), "w") as f:
                f.write("%s\n\nlast reading of the window:\n%r\n" % (e, play.last_view))
            print("screenshot: " + shot)
    finally:
        for program in play.programs:
            program.stop()
            if status:
                print("--- output of the run %s:" % os.path.basename(program.log_path))
                sys.stdout.write(program.output())
                if os.path.isdir(artefacts):
                    shutil.copy(program.log_path, artefacts)
        if desktop is not None:
            desktop.close()
        shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
