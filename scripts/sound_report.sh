#!/usr/bin/env bash
# Measures the game's synthesised sounds as a player hears them: each one's
# length, peak, offset and loudness (EBU R128), whether the music loop joins
# its end to its start without a jump, and whether the music sits about 8 LU
# under the effects; draws a spectrogram of each sound to look at.
#   scripts/sound_report.sh [SOUND_DIR [OUT_DIR]]
# SOUND_DIR defaults to build/release/sounds or build/ci/sounds
# (the first one there); OUT_DIR (the spectrograms) to SOUND_DIR/report.
# Needs sox and ffmpeg (installed here when missing). Exits non-zero when a
# check fails.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-}
if [ -z "$dir" ]; then
  for d in build/release/sounds build/ci/sounds; do
    [ -f "$d/bgSound.wav" ] && { dir=$d; break; }
  done
fi
[ -n "$dir" ] && [ -f "$dir/bgSound.wav" ] || { echo "no sounds found; build first or name the folder" >&2; exit 2; }
out=${2:-$dir/report}
mkdir -p "$out"
# The measuring tools are needed only here, not to build or play the game.
if ! command -v sox >/dev/null || ! command -v ffmpeg >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq sox ffmpeg
fi
command -v python3 >/dev/null || { echo "python3 is missing: run scripts/deps.sh" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Integrated loudness in LUFS. A short effect is measured with 0.4 s of
# silence either side, so that the loudness blocks (400 ms) hold all of it.
loudness() {
  sox "$1" "$tmp/padded.wav" pad 0.4 0.4
  ffmpeg -hide_banner -nostats -i "$tmp/padded.wav" -af ebur128 -f null - 2>&1 |
    awk '/Integrated loudness:/ {on = 1} on && $1 == "I:" {print $2; exit}'
}
stat() { sox "$1" -n stats 2>&1 | awk -v key="$2" 'index($0, key) == 1 {print $NF; exit}'; }

fail=0
printf '%-8s %8s %9s %9s %10s %10s\n' sound seconds "peak dBFS" "RMS dBFS" "DC offset" "LUFS"
declare -A lufs
for name in bgSound Button click object; do
  f=$dir/$name.wav
  [ -f "$f" ] || { echo "missing $f" >&2; fail=1; continue; }
  len=$(soxi -D "$f")
  peak=$(stat "$f" "Pk lev dB")
  rms=$(stat "$f" "RMS lev dB")
  dc=$(stat "$f" "DC offset")
  lufs[$name]=$(loudness "$f")
  printf '%-8s %8.2f %9s %9s %10s %10s\n' "$name" "$len" "$peak" "$rms" "$dc" "${lufs[$name]}"
  awk -v p="$peak" 'BEGIN {exit !(p < -1.0)}' || { echo "  $name peaks at $peak dBFS: too near full scale"; fail=1; }
  awk -v d="$dc" 'BEGIN {exit !(d < 0.002 && d > -0.002)}' || { echo "  $name is off centre by $dc"; fail=1; }
  sox "$f" -n spectrogram -x 1200 -y 513 -z 100 -t "$name" -o "$out/$name.png"
done

# The music under the effects: the effects' mean loudness against the music's.
gap=$(awk -v m="${lufs[bgSound]}" -v a="${lufs[Button]}" -v b="${lufs[click]}" -v c="${lufs[object]}" \
      'BEGIN {printf "%.1f", (a + b + c) / 3 - m}')
echo "music under the effects: $gap LU (about 8 wanted)"
awk -v g="$gap" 'BEGIN {exit !(g >= 5 && g <= 11)}' || { echo "  the music is not about 8 LU under the effects"; fail=1; }

# The loop join: the last samples against the first, and the change of
# energy from the 50 ms before the join to the 50 ms after it, which must be
# no larger than the music makes at some other moment (a note starting).
python3 - "$dir/bgSound.wav" <<'EOF' || fail=1
import array, math, sys, wave
w = wave.open(sys.argv[1])
rate = w.getframerate()
s = array.array("h", w.readframes(w.getnframes()))
n = len(s)
# How far each sample is from where the two before it point: large at a jump.
bends = sorted(abs(s[i + 2] - 2 * s[i + 1] + s[i]) for i in range(n - 2))
typical = bends[int(0.99 * len(bends))]
jump = abs(s[0] - s[-1])
slope = max(abs(s[0] - 2 * s[-1] + s[-2]), abs(s[1] - 2 * s[0] + s[-1]))
win = rate // 20
def db(x):
    e = math.sqrt(sum(v * v for v in x) / len(x)) / 32768
    return 20 * math.log10(max(e, 1e-9))
before, after = db(s[-win:]), db(s[:win])
largest = max(abs(db(s[i:i + win]) - db(s[i - win:i])) for i in range(win, n - win, win // 2))
quietest = min(db(s[i:i + rate]) for i in range(0, n - rate, rate))
print(f"loop join: last {s[-1]}, first {s[0]}, step {jump}; bend {slope} (99% of bends are under {typical}); "
      f" 50 ms before {before:.1f} dBFS, after {after:.1f} dBFS "
      f"(the music changes by up to {largest:.1f} dB elsewhere)")
print(f"music's quietest second: {quietest:.1f} dBFS")
ok = jump <= 600 and slope <= typical and abs(before - after) <= largest and quietest > -45
if not ok:
    print("  the loop does not join cleanly, or the music falls silent")
sys.exit(0 if ok else 1)
EOF
# The join itself, to look at: two seconds either side of it.
sox "$dir/bgSound.wav" "$tmp/end.wav" trim -2
sox "$dir/bgSound.wav" "$tmp/start.wav" trim 0 2
sox "$tmp/end.wav" "$tmp/start.wav" "$tmp/join.wav"
sox "$tmp/join.wav" -n spectrogram -x 800 -y 513 -z 100 -t "bgSound: the loop join (middle)" -o "$out/bgSound-join.png"
echo "spectrograms in $out"
exit $fail
