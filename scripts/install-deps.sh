#!/usr/bin/env bash
# Installs the packages that are missing for one of:
#   scripts/install-deps.sh            building and running the program
#   scripts/install-deps.sh tests      that, and the Linux build's tests and
#                                      benchmarks (scripts/test.sh --quick)
#   scripts/install-deps.sh windows    building the program and its
#                                      installer for Windows
#   scripts/install-deps.sh all        everything the whole test run needs
# Debian/Ubuntu; uses sudo when not run as root.
set -euo pipefail

program=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # The font configuration, read ahead while the program starts.
  libfontconfig-dev
  # The tally kept on disk: Qt SQL's SQLite driver (Qt6Sql's CMake files come with qt6-base-dev),
  # and the system's SQLite that it links, which the program reads the journal through.
  libqt6sql6-sqlite libsqlite3-dev
  # The face that stands in for 宋体, a fallback for the other Chinese
  # texts, Qt's own Chinese texts, and the time zones of the local time.
  fonts-arphic-uming fonts-noto-cjk qt6-translations-l10n tzdata
)
tests=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev libfmt-dev
  # The real window on a virtual X server, played through X input and read
  # through the accessibility bus.
  xvfb xauth xdotool x11-utils imagemagick openbox
  dbus-x11 at-spi2-core python3-pyatspi
  # The sources' format, checked against .clang-format.
  clang-format
  # The icons, the desktop entry, the AppStream file and the .deb.
  librsvg2-bin desktop-file-utils appstream dpkg-dev
)
windows=(
  # Qt base and SQLite cross-built from Debian's sources (dpkg-dev fetches
  # them, ninja builds Qt, tcl makes SQLite's one-file source), and the
  # installer (NSIS).
  g++-mingw-w64-x86-64-posix ninja-build tcl xz-utils dpkg-dev nsis
)
rest=(
  # The fuzz targets (clang's libFuzzer).
  clang libclang-rt-dev
  # The engine's cross checks: aarch64 under qemu-user; the Windows builds
  # under Wine.
  g++-aarch64-linux-gnu qemu-user wine wine64
)

case "${1:-program}" in
  program) packages=("${program[@]}") ;;
  tests) packages=("${program[@]}" "${tests[@]}") ;;
  windows) packages=("${program[@]}" "${windows[@]}") ;;
  all) packages=("${program[@]}" "${tests[@]}" "${windows[@]}" "${rest[@]}") ;;
  *) echo "usage: $0 [program|tests|windows|all]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
