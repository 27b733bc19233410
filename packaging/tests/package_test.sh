#!/usr/bin/env bash
# The Debian package (cpack -G DEB in the build folder, into a scratch
# folder): its control fields and dependencies, its files (all under /usr,
# owned by root, the program stripped), and the game played through the
# walkthrough from the package unpacked into a scratch root.
#   package_test.sh BUILD SOURCE APP_ID desktop|headless
set -euo pipefail
build=$1 source=$2 id=$3 kind=$4
. "$(dirname "$0")/scratch.sh" "$build" package
command -v dpkg-deb >/dev/null || { echo "SKIPPED: dpkg-deb is not installed (not a Debian system)"; exit 0; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log" >&2; fail "cpack"; }
debs=("$scratch"/out/*.deb)
[ "${#debs[@]}" = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made ${#debs[@]} packages"
deb=${debs[0]}

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -n 's/^project(keyhole VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
[ "$(field Package)" = keyhole ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
needed=(libc6 libsqlite3-0 fonts-dejavu-core)
[ "$kind" = desktop ] && needed+=(libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0)
for p in "${needed[@]}"; do
  grep -qE "(^|, )$p( \(|,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
# Every dependency is a package this system knows by that name.
for p in $(sed 's/([^)]*)//g; s/[,|]/ /g' <<<"$depends"); do
  dpkg-query -W "$p" >/dev/null 2>&1 || apt-cache show "$p" >/dev/null 2>&1 || fail "Depends names an unknown package $p"
done

# Files: under /usr only, owned by root, readable by all.
dpkg-deb -c "$deb" >"$scratch/contents"
awk '{print $6}' "$scratch/contents" | grep -v '^\./usr/' | grep -vx '\./' && fail "files outside /usr"
awk '$2 != "root/root"' "$scratch/contents" | grep . && fail "files not owned by root"
grep -E '^-rwxr-xr-x .* \./usr/bin/keyhole$' "$scratch/contents" >/dev/null || fail "no executable /usr/bin/keyhole"
grep -E '^-' "$scratch/contents" | grep -vE '^-rw[x-]r-[x-]r-[x-] ' && fail "files not readable by all"
for f in usr/share/keyhole/content/00_main.json usr/share/keyhole/hints/hints.html \
         "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml" \
         "usr/share/icons/hicolor/scalable/apps/$id.svg" usr/share/man/man6/keyhole.6.gz; do
  grep -q " \./$f\$" "$scratch/contents" || fail "the package lacks /$f"
done
if [ "$kind" = desktop ]; then
  grep -q " \./usr/share/keyhole/sounds/bgSound.wav\$" "$scratch/contents" || fail "the package lacks the sounds"
  grep -q " \./usr/share/icons/hicolor/256x256/apps/$id.png\$" "$scratch/contents" || fail "the package lacks the icons"
  for part in keyhole keyhole-screenshot; do
    grep -E "^-rwxr-xr-x .* \./usr/libexec/keyhole/$part\$" "$scratch/contents" >/dev/null || fail "no executable /usr/libexec/keyhole/$part"
  done
fi

# Unpacked into a scratch root, the game plays through the walkthrough.
dpkg-deb -x "$deb" "$scratch/root"
if command -v readelf >/dev/null; then
  for program in "$scratch/root/usr/bin/keyhole" "$scratch"/root/usr/libexec/keyhole/*; do
    [ -e "$program" ] || continue
    readelf -S "$program" | grep -q '\.debug_info' && fail "the packaged ${program#"$scratch/root"} is not stripped"
  done
fi
(cd "$scratch" && "$scratch/root/usr/bin/keyhole" --headless --script "$source/tests/data/walkthrough.keyhole" \
  --data-dir :memory: >/dev/null 2>"$scratch/err") || { cat "$scratch/err" >&2; fail "the packaged game does not play through"; }
if [ "$kind" = desktop ]; then
  # Its window, through keyhole (SDL's dummy drivers), reaches the first wall.
  printf 'wait 7000\nclick play_btn\nwait 100\nclick next_btn\nwait 500\nexpect label "main"\nquit\n' |
    (cd "$scratch" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$scratch/root/usr/bin/keyhole" \
      --script - --data-dir :memory: --speed 1000 --no-vsync >/dev/null 2>"$scratch/err") ||
    { cat "$scratch/err" >&2; fail "the packaged game's window does not reach the first wall"; }
fi
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes, Installed-Size $(field Installed-Size) kB; Depends: $depends"
