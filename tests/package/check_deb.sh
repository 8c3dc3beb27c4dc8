#!/usr/bin/env bash
# Builds the .deb with CPack from a configured and built release tree and
# checks it: what it installs where, its Depends, that its desktop entry and
# metainfo validate, that its icons have the sizes their folders say, that
# apt could install it here, and that the program it carries starts and
# paints its window.
#   check_deb.sh BUILD_DIR SOURCE_DIR APP_ID
set -euo pipefail
build=$1
source=$2
id=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
debs=("$work"/out/suanpan_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { ls -R "$work/out"; echo "FAIL: no single .deb"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

# Contents.
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
expected=(
  /usr/bin/suanpan
  "/usr/share/applications/$id.desktop"
  "/usr/share/metainfo/$id.metainfo.xml"
  "/usr/share/icons/hicolor/scalable/apps/$id.svg"
)
for s in 16 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${s}x${s}/apps/$id.png")
done
for f in "${expected[@]}"; do
  grep -qxF "$f" "$work/contents" || fail "the package lacks $f"
done
# Nothing else but the folders that hold those files.
while read -r f; do
  case "$f" in */) continue ;; esac
  printf '%s\n' "${expected[@]}" | grep -qxF "$f" || fail "the package carries an unexpected $f"
done <"$work/contents"

# Depends: the Qt runtime the program is linked against, the SQLite driver
# that Qt SQL loads, the Song face and Qt's translations.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6sql6-sqlite libstdc++6 libc6 \
         fonts-arphic-uming qt6-translations-l10n; do
  [[ ", $depends," == *", $p "* || ", $depends," == *", $p,"* ]] || fail "Depends lacks $p"
done
[ "$(dpkg-deb -f "$deb" Package)" = suanpan ] || fail "the package is not named suanpan"

dpkg-deb -x "$deb" "$work/root"
root=$work/root

# The desktop entry and the metainfo as installed.
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
grep -qxF "Icon=$id" "$root/usr/share/applications/$id.desktop" || fail "the desktop entry names another icon"
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$id.desktop")
[ -x "$root/usr/bin/${exec_line%% *}" ] || fail "the desktop entry's Exec ($exec_line) is not the packaged program"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
# Once the screenshot's web address is configured, the metainfo still validates.
sed "s|@SUANPAN_SCREENSHOT_URL@|https://suanpan.invalid/docs/screenshot.png|" \
  "$source/resources/linux/screenshots.xml.in" >"$work/screenshots.xml"
sed -e '/<\/component>/{r '"$work/screenshots.xml" -e 'd}' \
  "$root/usr/share/metainfo/$id.metainfo.xml" >"$work/$id.metainfo.xml"
echo '</component>' >>"$work/$id.metainfo.xml"
grep -q '<screenshot type="default">' "$work/$id.metainfo.xml" || fail "no screenshot block to check"
appstreamcli validate --no-net "$work/$id.metainfo.xml" || fail "appstreamcli validate, with the screenshot"

# Each PNG is as large as its folder says (width and height from the header).
for s in 16 24 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${s}x${s}/apps/$id.png"
  [ -f "$png" ] || continue
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w x $h" = "$s x $s" ] || fail "${s}x${s}/apps/$id.png is $w x $h"
done

# apt would install it here, its Depends resolving.
if apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1; then
  # (or it is installed here already, at this version)
  grep -E '^Inst suanpan |^suanpan is already the newest version' "$work/apt.log" ||
    fail "apt would not install suanpan"
else
  cat "$work/apt.log"; fail "apt-get install --simulate"
fi

# The packaged program starts and paints its window (Qt's offscreen platform):
# it opens its tally file once the window has painted for the first time.
tally="$work/data/suanpan/tally.sqlite"
(cd "$work" && QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work" XDG_DATA_HOME="$work/data" \
  exec "$root/usr/bin/suanpan" 2>"$work/run.log") &
pid=$!
for _ in $(seq 300); do
  { [ -s "$tally" ] || ! kill -0 "$pid" 2>/dev/null; } && break
  sleep 0.1
done
if [ -s "$tally" ] && kill -0 "$pid" 2>/dev/null; then
  kill "$pid"
  wait "$pid" 2>/dev/null || true
else
  kill "$pid" 2>/dev/null || true
  cat "$work/run.log"; fail "the packaged program did not start and paint"
fi

[ "$failures" -eq 0 ] || { echo "$failures failed"; exit 1; }
echo "the package checks out"
