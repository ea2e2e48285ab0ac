#!/usr/bin/env bash
# Builds every bench/ program, makes the media they measure, runs them and
# prints their results, then measures real-time playback through SDL's
# dummy driver against mpv and against decoding the same stretch alone.
#   scripts/bench.sh                   everything
#   scripts/bench.sh decode text       only bench_decode and bench_text
#   PLAY_SECONDS=20 scripts/bench.sh   shorter playback measurement
# Songs are made once with sox and fdkaac into $TMPDIR/lumo-bench.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >/dev/null
dir=build-bench
if [ $# -gt 0 ]; then names=("$@"); else
  names=()
  for source in bench/bench_*.cpp; do
    n=$(basename "$source" .cpp); [ "$n" = bench_support ] || names+=("${n#bench_}")
  done
fi
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMO_TESTS=OFF >/dev/null
targets=(lumo-tool)
for n in "${names[@]}"; do targets+=("bench_$n"); done
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"

media=$dir/benchdata
mkdir -p "$media"
for n in "${names[@]}"; do
  echo "== bench_$n"
  "$dir/bench/bench_$n"
done
[ $# -gt 0 ] && exit 0

seconds=${PLAY_SECONDS:-60}
song=$(ls -1 "${TMPDIR:-/tmp}"/lumo-bench/song-240-p29-48000.m4a)
# The same first minute (or PLAY_SECONDS) as its own file, packets copied:
# what decoding alone costs for the stretch that is played.
cut=$media/first-$seconds.m4a
ffmpeg -v error -y -i "$song" -t "$seconds" -c copy "$cut"
echo "== real-time playback, $seconds s, SDL dummy driver, against mpv --ao=null and the bare decode"
measure() { # measure LABEL COMMAND... : prints CPU seconds, CPU per minute, peak RSS
  local label=$1; shift
  /usr/bin/time -o "$media/$label.time" -f "%U %S %M" "$@" >/dev/null 2>&1 || true
  read -r user sys rss <"$media/$label.time"
  awk -v l="$label" -v u="$user" -v s="$sys" -v r="$rss" -v t="$seconds" \
    'BEGIN { c = u + s; printf "%-10s cpu %.2f s, %.3f s per minute, peak RSS %.1f MB\n", l, c, c * 60 / t, r / 1024 }'
  echo "$user $sys $rss" >"$media/$label.measure"
}
SDL_AUDIODRIVER=dummy measure lumo "$dir/tools/lumo-tool/lumo-tool" play "$song" --seconds "$seconds"
measure decode "$dir/tools/lumo-tool/lumo-tool" decode "$cut" /dev/null
if command -v mpv >/dev/null; then
  measure mpv mpv --no-video --ao=null --no-config --length="$seconds" "$song"
  read -r lu ls lr <"$media/lumo.measure"
  read -r du ds dr <"$media/decode.measure"
  read -r mu ms mr <"$media/mpv.measure"
  awk -v lu="$lu" -v ls="$ls" -v lr="$lr" -v du="$du" -v ds="$ds" -v mu="$mu" -v ms="$ms" -v mr="$mr" 'BEGIN {
    mpv = (lu + ls) / (mu + ms); dec = (lu + ls) / (du + ds)
    printf "lumo/mpv CPU %.2f (goal <= 0.3: %s); lumo/bare decode CPU %.2f (goal <= 1.4: %s)\n",
      mpv, mpv <= 0.3 ? "met" : "MISSED", dec, dec <= 1.4 ? "met" : "MISSED"
    printf "lumo peak RSS %.1f MB (goal < 15: %s), mpv %.1f MB\n",
      lr / 1024, lr / 1024 < 15 ? "met" : "MISSED", mr / 1024 }'
fi
