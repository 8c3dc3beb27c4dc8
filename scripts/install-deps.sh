#!/usr/bin/env bash
# Installs the packages the build, the program and the tests need, when any
# is missing. Debian/Ubuntu; uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-dev
  fonts-arphic-uming fonts-noto-cjk
  qt6-translations-l10n
  xvfb xauth xdotool x11-utils imagemagick openbox
  dbus-x11 at-spi2-core python3-pyatspi
  librsvg2-bin desktop-file-utils appstream dpkg-dev
  libfmt-dev tzdata
  # The tally kept on disk: Qt SQL's SQLite driver (Qt6Sql's CMake files come with qt6-base-dev).
  libqt6sql6-sqlite
  # The engine's cross checks: aarch64 under qemu-user, Windows under Wine.
  g++-aarch64-linux-gnu qemu-user g++-mingw-w64-x86-64-posix wine wine64
  # The Windows program: Qt base and SQLite cross-built from Debian's sources
  # (ninja for Qt; tcl makes SQLite's one-file source).
  ninja-build tcl xz-utils
)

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
