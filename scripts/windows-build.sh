#!/usr/bin/env bash
# Builds the Windows program on this Debian machine and gathers it, laid out
# as windeployqt lays one out, into build/windows/suanpan-VERSION-win64.zip,
# and makes its installer, build/windows/suanpan-VERSION-win64-setup.exe
# (NSIS). Prints the zip's path.
# Installs what is missing; the first run also cross-builds Qt base once
# (scripts/lib/qt-mingw.sh, about 28 minutes on two cores), which later runs
# find in ~/.cache/suanpan.
#   scripts/windows-build.sh [--tests]
# With --tests it also builds the window's tests for Windows, beside the
# program with the same DLLs (scripts/windows-check.sh runs them).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows >&2

with_tests=OFF
[ "${1:-}" = "--tests" ] && with_tests=ON

qt=$(scripts/lib/qt-mingw.sh)
build=build/windows
program=$build/program
bin=$program/bin
cmake -S . -B "$program" -G Ninja --toolchain cmake/toolchains/x86_64-w64-mingw32-qt.cmake \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$qt" -DCMAKE_FIND_ROOT_PATH="$qt" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DCMAKE_RUNTIME_OUTPUT_DIRECTORY="$PWD/$bin" \
  -DSUANPAN_TESTS="$with_tests" -DSUANPAN_BENCH=OFF -DSUANPAN_WERROR=ON >&2
if [ "$with_tests" = ON ]; then
  cmake --build "$program" >&2
else
  cmake --build "$program" --target suanpan >&2
fi

# What the program needs beside it, put where Windows and Qt look for it: the
# DLLs next to the .exe, Qt's plugins in folders named for their kind.
# qt.conf makes the .exe's folder Qt's prefix, so that Qt's Chinese texts
# are found in translations/.
stage() {  # DIR
  local dir=$1
  mkdir -p "$dir"/{platforms,styles,imageformats,sqldrivers,translations}
  for dll in Qt6Core Qt6Gui Qt6Widgets Qt6Sql; do cp "$qt/bin/$dll.dll" "$dir/"; done
  cp "$qt/plugins/platforms/qwindows.dll" "$dir/platforms/"
  cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$dir/styles/"
  # The window's icon is an .ico.
  cp "$qt/plugins/imageformats/qico.dll" "$dir/imageformats/"
  # The evening is kept in SQLite, linked into the driver.
  cp "$qt/plugins/sqldrivers/qsqlite.dll" "$dir/sqldrivers/"
  # The C++ runtime that the program and Qt share.
  for dll in libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll; do
    cp "$(x86_64-w64-mingw32-g++-posix -print-file-name=$dll)" "$dir/"
  done
  cp /usr/share/qt6/translations/qtbase_zh_CN.qm "$dir/translations/"
  printf '[Paths]\nPrefix = .\n' >"$dir/qt.conf"
}

stage "$bin"
if [ "$with_tests" = ON ]; then
  # The tests run on Qt's offscreen platform, with Qt Test.
  cp "$qt/plugins/platforms/qoffscreen.dll" "$bin/platforms/"
  cp "$qt/bin/Qt6Test.dll" "$bin/"
fi

version=$(sed -n 's/^project(suanpan VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=suanpan-$version-win64
bundle=$build/$name
rm -rf "$bundle" "$build/$name.zip"
stage "$bundle"
cp "$bin/suanpan.exe" "$bundle/"
find "$bundle" \( -name '*.exe' -o -name '*.dll' \) -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
(cd "$build" && cmake -E tar cf "$name.zip" --format=zip "$name")

# The installer puts the same folder into Program Files. Its uninstaller
# removes the files installed, each by name, and then their folders when
# they are empty: never what else a chosen folder holds.
files=$build/uninstall-files.nsh
find "$bundle" -mindepth 1 -depth -printf '%y %P\n' | sed 's|/|\\|g' | while read -r kind path; do
  if [ "$kind" = d ]; then echo "RMDir \"\$INSTDIR\\$path\""; else echo "Delete \"\$INSTDIR\\$path\""; fi
done >"$files"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" \
  -DVERSION4="$(echo "$version.0.0.0" | cut -d. -f1-4)" -DBUNDLE="$PWD/$bundle" \
  -DFILES="$PWD/$files" -DOUTFILE="$PWD/$build/$name-setup.exe" resources/windows/installer.nsi >&2
echo "$build/$name.zip"
