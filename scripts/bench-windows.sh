#!/usr/bin/env bash
# The decode and playback benchmarks of the Windows build under wine beside
# the Linux build's, in one run, on the same songs (the Linux benchmarks
# make them with the real encoders; none runs under wine), then the CPU
# while a song plays, lumo-tool.exe through DirectSound against lumo-tool
# through SDL into one PulseAudio null sink:
#   scripts/bench-windows.sh [LINUX_BUILD_DIR]   (default build, with LUMO_BENCH=ON)
# Builds build-windows with the benchmarks (as scripts/test-windows.sh
# builds it, with its prefix and a wine server of this run's own, ended by
# its id). Goals: decode and CPU while playing within 1.3x of Linux.
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=$(realpath "${1:-build}")
. scripts/windows-session.sh
media=$(mktemp -d)
end_wine() {
  end_wine_session
  rm -rf "$media"
}
trap end_wine EXIT
start_wine_session
configure_windows_build -DLUMO_BENCH=ON >/dev/null
cmake --build build-windows -j "$(nproc)" --target bench_decode bench_playback lumo-tool
cmake --build "$linux_build" -j "$(nproc)" --target bench_decode bench_playback lumo-tool

for bench in bench_decode bench_playback; do
  echo "== $bench, Linux"
  LUMO_BENCH_MEDIA=$media "$linux_build/bench/$bench"
  echo "== $bench, Windows under wine (ffmpeg rows: none under wine)"
  LUMO_BENCH_MEDIA="Z:$media" "$wine64" "build-windows/bench/$bench.exe" 2>&1 | grep -v "Can't recognize"
done
echo "== CPU while playing"
python3 bench/windows_play_cpu.py build-windows/tools/lumo-tool/lumo-tool.exe \
  "$linux_build/tools/lumo-tool/lumo-tool" "$(ls "$media"/song-240-*.m4a | head -n 1)" "$wine_server" \
  --runs "${RUNS:-3}" --seconds "${SECONDS_PLAYED:-20}"
