#!/usr/bin/env bash
# cmake --install into a scratch prefix: what lands where, the launcher entry
# and the AppStream data validated, the manifest an uninstall removes, the game
# played through the walkthrough from the prefix after it is moved, and a
# missing or partial data folder said in one line.
#   install_test.sh BUILD SOURCE APP_ID desktop|headless
set -euo pipefail
build=$1 source=$2 id=$3 kind=$4
. "$(dirname "$0")/scratch.sh" "$build" install

first=$scratch/first
cmake --install "$build" --prefix "$first" >/dev/null
cp "$manifest" "$scratch/manifest"

# The layout.
share=$first/share/keyhole
[ -x "$first/bin/keyhole" ] || fail "no bin/keyhole"
for f in "$share/hints/hints.html" "$first/share/applications/$id.desktop" "$first/share/metainfo/$id.metainfo.xml" \
         "$first/share/icons/hicolor/scalable/apps/$id.svg"; do
  [ -f "$f" ] || fail "not installed: ${f#"$first"/}"
done
{ (cd "$source/content" && find . -name '*.json' -o -name '*.svg'); echo ./content.khc; } | sort >"$scratch/source.list"
(cd "$share/content" && find . -type f | sort) >"$scratch/installed.list"
diff -u "$scratch/source.list" "$scratch/installed.list" >&2 ||
  fail "share/keyhole/content/ is not the content's JSON and SVG files and their compiled form"
cmp -s "$build/content.khc" "$share/content/content.khc" || fail "share/keyhole/content/content.khc is not the build's"
[ "$(find "$first" -name GUIDE.md | wc -l)" = 0 ] || fail "the art guide is installed"
man=$(find "$first/share/man/man6" -name 'keyhole.6*' | head -n 1)
[ -n "$man" ] || fail "no manual page in share/man/man6"
if command -v man >/dev/null; then
  # Read as man reads it; groff's warnings (bad requests, fonts) count as faults.
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man" 2>"$scratch/man.err" | grep -q "room-escape game" ||
    fail "the manual page does not read"
  [ ! -s "$scratch/man.err" ] || { cat "$scratch/man.err" >&2; fail "the manual page has faults"; }
fi
if [ "$kind" = desktop ]; then
  # The window's parts, which keyhole hands over to.
  for part in keyhole keyhole-screenshot; do
    [ -x "$first/libexec/keyhole/$part" ] || fail "no libexec/keyhole/$part"
  done
  for s in bgSound Button click object; do [ -s "$share/sounds/$s.wav" ] || fail "no sounds/$s.wav"; done
  # Each icon is a PNG of its folder's size (the width and height of its header).
  for size in 16 22 24 32 48 64 128 256 512; do
    png=$first/share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    b=($(od -An -tu1 -N24 "$png"))
    [ "${b[0]} ${b[1]} ${b[2]} ${b[3]}" = "137 80 78 71" ] || fail "${size}x${size} icon is not a PNG"
    w=$(((b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19])) h=$(((b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23]))
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "${size}x${size} icon is ${w}x${h}"
  done
fi

# The manifest lists every installed file, so xargs rm < install_manifest.txt removes them all.
(cd / && find "$first" -type f -o -type l) | sort >"$scratch/files"
sort "$scratch/manifest" | diff -u - "$scratch/files" >&2 || fail "install_manifest.txt is not the installed files"

# The launcher entry and the software centres' data, by Debian's checkers where installed.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$first/share/applications/$id.desktop" || fail "desktop-file-validate"
  grep -qx 'Categories=Game;AdventureGame;' "$first/share/applications/$id.desktop" || fail "categories"
  grep -qx 'Exec=keyhole' "$first/share/applications/$id.desktop" || fail "Exec"
  grep -qx "Icon=$id" "$first/share/applications/$id.desktop" || fail "Icon"
else
  echo "SKIPPED: desktop-file-validate is not installed (Debian package desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net --strict "$first/share/metainfo/$id.metainfo.xml" >"$scratch/appstream.log" 2>&1 ||
    { cat "$scratch/appstream.log" >&2; fail "appstreamcli validate"; }
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$first/share/metainfo/$id.metainfo.xml" ||
    fail "the AppStream data does not name the launcher entry"
else
  echo "SKIPPED: appstreamcli is not installed (Debian package appstream)"
fi

# Moved elsewhere, the prefix still plays: the walkthrough ends on the final page.
moved=$scratch/moved
mv "$first" "$moved"
play() { (cd "$scratch" && "$@" --headless --script "$source/tests/data/walkthrough.keyhole" --data-dir :memory:); }
play "$moved/bin/keyhole" >/dev/null 2>"$scratch/err" || { cat "$scratch/err" >&2; fail "the moved prefix does not play through"; }
# The hint button opens the moved prefix's own hint page, at the puzzle of the next step
# (a new game on the front door: the diary, the mantel safe's clue).
page=file://$moved/share/keyhole/hints/hints.html
printf 'wait 7000\nclick play_btn\nwait 100\nclick next_btn\nclick walk_btn\nwait 100\nexpect urls_opened ["%s#next=1"]\n' "$page" |
  (cd "$scratch" && "$moved/bin/keyhole" --headless --script - --data-dir :memory: >/dev/null 2>"$scratch/err") ||
  { cat "$scratch/err" >&2; fail "the hint button does not open $page"; }
if [ "$kind" = desktop ]; then
  # The window and --screenshot from the moved prefix (SDL's dummy drivers): the parts find its data folder too.
  window() { (cd "$scratch" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null \
                "$moved/bin/keyhole" --script - --data-dir :memory: --speed 1000 --no-vsync "$@"); }
  printf 'wait 7000\nclick play_btn\nwait 100\nclick next_btn\nwait 500\nexpect label "main"\nquit\n' | window >/dev/null 2>"$scratch/err" ||
    { cat "$scratch/err" >&2; fail "the moved prefix's window does not reach the first wall"; }
  (cd "$scratch" && "$moved/bin/keyhole" --screenshot "$scratch/shot.png" >/dev/null 2>"$scratch/err") &&
    [ "$(od -An -tu1 -N4 "$scratch/shot.png" | tr -s ' ')" = " 137 80 78 71" ] ||
    { cat "$scratch/err" >&2; fail "the moved prefix draws no screenshot"; }
  # Without its window part, keyhole says so in one line naming it, and plays on headless.
  mv "$moved/libexec/keyhole/keyhole" "$scratch/window-part"
  rc=0
  window </dev/null >/dev/null 2>"$scratch/err" || rc=$?
  [ "$rc" = 3 ] || { cat "$scratch/err" >&2; fail "a missing window part ends with $rc, not 3"; }
  [ "$(wc -l <"$scratch/err")" = 1 ] && grep -qF "$moved/libexec/keyhole/keyhole:" "$scratch/err" ||
    { cat "$scratch/err" >&2; fail "a missing window part is not one line naming it"; }
  play "$moved/bin/keyhole" >/dev/null 2>"$scratch/err" || { cat "$scratch/err" >&2; fail "no headless play without the window part"; }
  mv "$scratch/window-part" "$moved/libexec/keyhole/keyhole"
fi
# --content and $KEYHOLE_SHARE point elsewhere: a lone copy of the program plays from the moved data folder.
mkdir "$scratch/lone"
cp "$moved/bin/keyhole" "$scratch/lone/keyhole"
KEYHOLE_SHARE=$moved/share/keyhole play "$scratch/lone/keyhole" >/dev/null 2>"$scratch/err" ||
  { cat "$scratch/err" >&2; fail "\$KEYHOLE_SHARE"; }
play "$moved/bin/keyhole" --content "$source/content" >/dev/null 2>"$scratch/err" || { cat "$scratch/err" >&2; fail "--content"; }

# Each broken folder: a non-zero exit and one line naming the folder looked in.
expect_error() {  # WHAT FOLDER TEXT COMMAND...
  local what=$1 folder=$2 text=$3
  shift 3
  local rc=0
  play "$@" >/dev/null 2>"$scratch/err" || rc=$?
  [ "$rc" != 0 ] || fail "$what: played on"
  [ "$(wc -l <"$scratch/err")" = 1 ] || { cat "$scratch/err" >&2; fail "$what: not one line"; }
  grep -qF "$folder" "$scratch/err" || { cat "$scratch/err" >&2; fail "$what: does not name $folder"; }
  grep -qF "$text" "$scratch/err" || { cat "$scratch/err" >&2; fail "$what: does not say $text"; }
}
expect_error "a lone program" "$scratch/share/keyhole" "no such folder" "$scratch/lone/keyhole"
KEYHOLE_SHARE=$scratch/nowhere expect_error "\$KEYHOLE_SHARE to nowhere" "$scratch/nowhere" "KEYHOLE_SHARE" "$moved/bin/keyhole"
picture=$(cd "$moved/share/keyhole/content" && find art -name '*.svg' | sort | sed -n 1p)  # not head: sort cut off by SIGPIPE fails the run
mv "$moved/share/keyhole/content/$picture" "$scratch/picture.svg"
expect_error "a picture missing" "$moved/share/keyhole/content/$picture" "$picture" "$moved/bin/keyhole"
if [ "$kind" = desktop ]; then
  # The window part reads the moved prefix's content: it names the picture there.
  rc=0
  window </dev/null >/dev/null 2>"$scratch/err" || rc=$?
  [ "$rc" = 3 ] && grep -qF "$moved/share/keyhole/content/$picture" "$scratch/err" ||
    { cat "$scratch/err" >&2; fail "the window part does not name the missing $moved/share/keyhole/content/$picture"; }
fi
mv "$scratch/picture.svg" "$moved/share/keyhole/content/$picture"
rm "$moved/share/keyhole/hints/hints.html"
expect_error "no hint page" "$moved/share/keyhole" "hints/hints.html" "$moved/bin/keyhole"
rm "$moved/share/keyhole/content/"*.json
expect_error "no content" "$moved/share/keyhole" "content/*.json" "$moved/bin/keyhole"
echo "installed $(wc -l <"$scratch/manifest") files; the moved prefix played through"
