#!/usr/bin/env python3
"""The Windows installer, checked under Wine in a prefix of its own:

  1. its first page, shown on a virtual X server under openbox, is left as
     a screenshot; cancelled there, it installs nothing;
  2. a silent install (/S) puts the program into Program Files\\桌边算盘,
     and the program carries its version information and its icon;
  3. the Start-menu shortcut 桌边算盘 is there, and the uninstall entry,
     with the name, version, publisher, icon and uninstall commands;
  4. the installed program passes the smoke play (tests/window/wine_smoke.py)
     under openbox, which leaves a kept evening of one row;
  5. the entry's silent uninstall leaves no program file, shortcut or entry
     behind, and the kept evening in place.

  windows_installer.py SETUP.exe ARTEFACTS      (WINEPREFIX names the prefix)
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "support"))
sys.path.insert(0, os.path.join(here, "..", "window"))
from xsession import Desktop, Process, focus, keys, search, wait_for, window_name  # noqa: E402
from wine_smoke import DEADLINE, kept_evening, smoke, wine_env  # noqa: E402

ROOT = os.path.join(here, "..", "..")
NAME = "桌边算盘"
PUBLISHER = "桌边算盘开发组"
KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\suanpan"
KEPT_ROW = ["1", "1.5", "-0.5", "-0.5", "-0.5", "甲方胡07胡,每人出:0.5元,共收:1.5元"]


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        return re.search(r"project\(suanpan VERSION ([0-9.]+)", f.read()).group(1)


def drive_c(*parts):
    return os.path.join(os.environ["WINEPREFIX"], "drive_c", *parts)


INSTALLED = drive_c("Program Files", NAME)
SHORTCUT = drive_c("ProgramData", "Microsoft", "Windows", "Start Menu", "Programs", NAME + ".lnk")


def wine(*args):
    """Runs a Windows program and waits until it and all it started end."""
    code = subprocess.run(["wine", *args], env=wine_env(), capture_output=True).returncode
    subprocess.run(["wineserver", "-w"])
    return code


def uninstall_entry(work):
    """The uninstall entry's values, or None when there is none. reg export
    writes them in UTF-16, which keeps the Chinese."""
    path = os.path.join(work, "entry.reg")
    if wine("reg", "export", KEY, "Z:" + path.replace("/", "\\"), "/y") != 0:
        return None
    with open(path, encoding="utf-16") as f:
        text = f.read()
    values = {}
    for name, value in re.findall(r'^"([^"]+)"=(.*)$', text, re.M):
        if value.startswith('"'):
            values[name] = value[1:-1].replace('\\"', '"').replace("\\\\", "\\")
        else:
            values[name] = int(value.split(":")[1], 16)  # dword:0000000a
    return values


def version_information(exe):
    """The file version from a Windows program's fixed version information,
    and the texts of its string table."""
    with open(exe, "rb") as f:
        data = f.read()
    fixed = data.find(struct.pack("<I", 0xFEEF04BD))
    if fixed < 0:
        return None, {}
    ms, ls = struct.unpack_from("<II", data, fixed + 8)
    texts = {}
    for key in ("CompanyName", "FileDescription", "FileVersion", "ProductName",
                "ProductVersion"):
        at = data.find((key + "\0").encode("utf-16-le"))
        if at < 0:
            continue
        at += 2 * len(key) + 2
        at += -at % 4  # a value starts on a 32-bit boundary
        end = at
        while data[end:end + 2] != b"\0\0":
            end += 2
        texts[key] = data[at:end].decode("utf-16-le")
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF), texts


def carries_icon(exe):
    """Whether every image of the program's icon file is in the program."""
    with open(os.path.join(ROOT, "resources", "suanpan.ico"), "rb") as f:
        ico = f.read()
    with open(exe, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<H", ico, 4)[0]
    for i in range(count):
        size, offset = struct.unpack_from("<II", ico, 6 + 16 * i + 8)
        if ico[offset:offset + size] not in data:
            return False
    return True


def installed_files():
    return [os.path.join(d, f) for d, _, files in os.walk(INSTALLED) for f in files]


def still(desktop):
    """Whether the screen holds still for half a second: a page is drawn
    after its window maps."""
    before = desktop.gray_screen()
    time.sleep(0.5)
    return desktop.gray_screen() == before


def first_page(setup, artefacts, work):
    """Shows the installer without /S, leaves a screenshot of its first page
    and cancels it there."""
    with Desktop(work, "openbox") as desktop:
        installer = Process(["wine", setup], os.path.join(work, "setup.log"), wine_env())
        try:
            page = wait_for("the installer's first page", lambda: next(
                (w for w in search("--name", "") if window_name(w).startswith(NAME)), None),
                DEADLINE)
            print(f"  first page {window_name(page)!r}")
            wait_for("the page drawn", lambda: still(desktop), DEADLINE)
            desktop.screenshot(os.path.join(artefacts, "installer-first-page.png"))
            focus(page)
            keys("Escape")
            installer.wait_exit(DEADLINE)
        finally:
            installer.stop()
            subprocess.run(["wineserver", "-k"], capture_output=True)
    assert not os.path.exists(INSTALLED), "a cancelled installer installed " + INSTALLED


def main():
    setup, artefacts = os.path.abspath(sys.argv[1]), sys.argv[2]
    os.makedirs(artefacts, exist_ok=True)
    version = project_version()
    work = tempfile.mkdtemp(prefix="wine-installer-")
    try:
        # The installer's pages ask for 宋体, as Chinese Windows has it; Wine
        # gets the face that stands in for it in the program's tests.
        wine("reg", "add", r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes",
             "/v", "宋体", "/d", "AR PL UMing CN", "/f")
        print("1. the first page, cancelled")
        first_page(setup, artefacts, work)

        print("2. a silent install")
        assert wine(setup, "/S") == 0
        exe = os.path.join(INSTALLED, "suanpan.exe")
        assert os.path.isfile(exe), installed_files()
        print(f"  {len(installed_files())} files in {INSTALLED}")
        file_version, texts = version_information(exe)
        print(f"  version {file_version}, {texts}")
        assert file_version == tuple(map(int, (version + ".0.0.0").split(".")[:4])), file_version
        assert texts.get("ProductName") == NAME and texts.get("CompanyName") == PUBLISHER, texts
        assert texts.get("FileVersion") == version and texts.get("ProductVersion") == version, texts
        assert texts.get("FileDescription"), texts
        assert carries_icon(exe), "the program does not carry its icon"

        print("3. the shortcut and the uninstall entry")
        with open(SHORTCUT, "rb") as f:
            link = f.read()
        assert "suanpan.exe".encode("utf-16-le") in link or b"suanpan.exe" in link, link
        entry = uninstall_entry(work)
        print(f"  {entry}")
        folder = "C:\\Program Files\\" + NAME
        want = {"DisplayName": NAME, "DisplayVersion": version, "Publisher": PUBLISHER,
                "DisplayIcon": folder + "\\suanpan.exe,0", "InstallLocation": folder,
                "UninstallString": '"%s\\uninstall.exe"' % folder,
                "QuietUninstallString": '"%s\\uninstall.exe" /S' % folder,
                "NoModify": 1, "NoRepair": 1}
        assert all(entry.get(k) == v for k, v in want.items()), (entry, want)
        assert entry.get("EstimatedSize", 0) > 1000, entry  # in KiB

        print("4. the installed program's smoke play")
        smoke(exe, os.path.join(artefacts, "smoke"), "openbox")
        assert kept_evening(work) == [KEPT_ROW]

        print("5. a silent uninstall")
        uninstaller, flag = re.fullmatch(r'"(.*)" (/S)', entry["QuietUninstallString"]).groups()
        assert wine(uninstaller, flag) == 0
        left = installed_files()
        assert not left and not os.path.exists(INSTALLED), left
        assert not os.path.exists(SHORTCUT), SHORTCUT
        assert uninstall_entry(work) is None, "the uninstall entry is still there"
        assert kept_evening(work) == [KEPT_ROW], "the kept evening is gone"
        print("  no program file left; the kept evening in place")
    finally:
        subprocess.run(["wineserver", "-k"], capture_output=True)
        shutil.rmtree(work, ignore_errors=True)
    print("the installer installed, played and uninstalled under Wine")


if __name__ == "__main__":
    main()
