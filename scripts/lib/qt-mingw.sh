#!/usr/bin/env bash
# Cross-builds Qt base for Windows x86-64 with MinGW-w64, once, from
# Debian's own Qt source package, and installs it into a cache outside the
# repository; later runs find it there and do nothing. Prints the prefix.
#   scripts/lib/qt-mingw.sh            (SUANPAN_CACHE overrides ~/.cache/suanpan)
# The source comes through a deb-src entry for the system's own suite
# (Debian or Ubuntu), so that it is the Qt version the Linux build uses.
set -euo pipefail

cache=${SUANPAN_CACHE:-$HOME/.cache/suanpan}
package_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
version=${package_version%%+*}
prefix=$cache/qt-$version-mingw64
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# A deb-src entry for the suite the system runs, when there is none yet.
if ! apt-cache showsrc qt6-base 2>/dev/null | grep -qx "Version: $package_version"; then
  . /etc/os-release
  if [ "$ID" = ubuntu ]; then
    uris=http://archive.ubuntu.com/ubuntu components="main universe"
    keyring=/usr/share/keyrings/ubuntu-archive-keyring.gpg
  else
    uris=http://deb.debian.org/debian components=main
    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  fi
  $sudo tee /etc/apt/sources.list.d/suanpan-deb-src.sources >/dev/null <<EOF
Types: deb-src
URIs: $uris
Suites: $VERSION_CODENAME $VERSION_CODENAME-updates
Components: $components
Signed-By: $keyring
EOF
  $sudo apt-get update -qq >&2
fi

src=$cache/src
mkdir -p "$src"
(cd "$src" && ls qt6-base_*.orig.tar.xz >/dev/null 2>&1 || apt-get source --download-only "qt6-base=$package_version" >&2)
tree=$src/qtbase-everywhere-src-$version
[ -d "$tree" ] || tar -xJf "$src"/qt6-base_*.orig.tar.xz -C "$src"

# SQLite for Qt SQL's driver: Debian's tarball leaves Qt's copy out, so it
# comes from Debian's sqlite3 source, as the one-file amalgamation built for
# MinGW-w64 into a static library.
sqlite=$cache/sqlite-mingw64
if [ ! -f "$sqlite/lib/libsqlite3.a" ]; then
  (cd "$src" && ls sqlite3_*.orig.tar.xz >/dev/null 2>&1 || apt-get source --download-only sqlite3 >&2)
  sqlite_tarball=$(echo "$src"/sqlite3_*.orig.tar.xz)
  sqlite_tree=$(basename "$sqlite_tarball" .orig.tar.xz | tr _ -)
  [ -d "$src/$sqlite_tree" ] || tar -xJf "$sqlite_tarball" -C "$src"
  mkdir -p "$src/$sqlite_tree/amalgamation" "$sqlite/include" "$sqlite/lib"
  (cd "$src/$sqlite_tree/amalgamation" && ../configure >/dev/null && make sqlite3.c >/dev/null)
  cp "$src/$sqlite_tree/amalgamation/sqlite3.h" "$sqlite/include/"
  # Qt's driver asks for the columns' tables (SQLITE_ENABLE_COLUMN_METADATA).
  x86_64-w64-mingw32-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -c "$src/$sqlite_tree/amalgamation/sqlite3.c" \
    -o "$sqlite/lib/sqlite3.o"
  x86_64-w64-mingw32-ar rcs "$sqlite/lib/libsqlite3.a" "$sqlite/lib/sqlite3.o"
fi

# Only what the program and its tests use: Core, Gui, Widgets, Test, Sql
# with its SQLite driver, the windows and offscreen platforms and the image
# plugins; no OpenGL, so no dynamic OpenGL either. Debian's tarball leaves
# out the tablet header, so tablet support is off.
build=$cache/build/qt-$version-mingw64
here=$(cd "$(dirname "$0")/../.." && pwd)
cmake -S "$tree" -B "$build" -G Ninja \
  --toolchain "$here/cmake/toolchains/x86_64-w64-mingw32-qt.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
  -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF \
  -DFEATURE_sql=ON -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=ON -DFEATURE_sql_odbc=OFF \
  -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_sql_ibase=OFF -DFEATURE_sql_oci=OFF \
  -DFEATURE_sql_db2=OFF -DSQLite3_INCLUDE_DIR="$sqlite/include" -DSQLite3_LIBRARY="$sqlite/lib/libsqlite3.a" \
  -DFEATURE_tabletevent=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
  -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF -DFEATURE_testlib=ON >&2
cmake --build "$build" --parallel "$(nproc)" >&2
cmake --install "$build" >&2
touch "$prefix/.complete"
echo "$prefix"
