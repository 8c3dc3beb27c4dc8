"""Starts the program on a virtual X server of its own, waits for its
window, checks that the title shows the date and time and that the window
has its size, then ends it through the X server and expects exit code 0:
with Escape, or (second argument "exit-item") with a right-click on the
table and the pop-up menu's last item, 退出.

  run_in_xvfb.py PROGRAM [escape|exit-item]
"""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xsession import (Desktop, Failure, Process, click, desktop_env, focus,  # noqa: E402
                      geometry, keys, search, wait_for, window_name)


def play(program, ending):
    window = wait_for("the window", lambda: next(iter(search("--class", "suanpan")), None))
    title = window_name(window)
    print("title: " + title)
    if not re.match(r"^\d{1,4}年\d{1,2}月\d{1,2}日", title):
        raise Failure("title is not the clock text")
    x, y, w, h = geometry(window)
    print("size: %dx%d" % (w, h))
    if (w, h) != (773, 478):
        raise Failure("client area is not 773x478")
    focus(window)
    if ending == "exit-item":
        # A right-click in the rows area; Up from no item picks the last one.
        click(x + 200, y + 250, button=3)
        wait_for("the pop-up menu", lambda: len(search("--class", "suanpan")) > 1)
        keys("Up", "Return")
    else:
        keys("Escape")
    code = program.wait_exit()
    print("exit code: %d" % code)
    if code != 0:
        raise Failure("%s ended the program with code %d" % (ending, code))


def main():
    ending = sys.argv[2] if len(sys.argv) > 2 else "escape"
    work = tempfile.mkdtemp()
    try:
        with Desktop(work):
            program = Process([sys.argv[1]], os.path.join(work, "out.log"), desktop_env())
            try:
                play(program, ending)
            finally:
                program.stop()
                print(program.output(), end="")
        return 0
    except Failure as e:
        print("FAIL " + str(e))
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
