#!/usr/bin/env bash
# lumo-tool.exe convert under wine, through the ffmpeg.exe built from
# Debian's source and Lumo's own fdkaac.exe beside it, against the Linux
# lumo-tool's conversion of the same files (the system's ffmpeg and
# fdkaac): the same gapless length, rate, channels and HE-AAC v2. Then
# the two programs missing in turn: the failure names the missing one and
# nothing is left behind.
#   convert.sh WINDOWS_TOOL FDKAAC_EXE FFMPEG_EXE LINUX_TOOL
set -euo pipefail
win_tool=$1 encoder=$2 ffmpeg_exe=$3 linux_tool=$4
wine=${LUMO_WINE64:-/usr/lib/wine/wine64}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
lin=$tmp/linux win=$tmp/"转换 文件夹"
mkdir -p "$lin" "$win"
cp "$win_tool" "$encoder" "$ffmpeg_exe" "$win/"

# The sources, made now: a WAV the encoder takes as it is, and files that
# go through ffmpeg (MP3, FLAC at 48 kHz, a mono WAV at 22.05 kHz).
sox -r 44100 -c 2 -b 16 -n "$lin/立体声.wav" synth 2.5 sine 440 sine 660 vol 0.5
sox -r 22050 -c 1 -b 16 -n "$lin/mono.wav" synth 1.7 sine 300 vol 0.5
sox -r 48000 -c 2 -b 16 -n "$lin/pluck.flac" synth 2.1 pluck C4 pluck E4 vol 0.5
ffmpeg -v error -f lavfi -i "sine=frequency=500:duration=1.9:sample_rate=44100" -ac 2 \
  -c:a libmp3lame -b:a 128k "$lin/song.mp3"
sources=(立体声.wav mono.wav pluck.flac song.mp3)
for s in "${sources[@]}"; do cp "$lin/$s" "$win/"; done

failed=0
fail() {
  echo "FAIL $*"
  failed=$((failed + 1))
}

(cd "$lin" && "$linux_tool" convert "${sources[@]}" --bitrate 32000 >"$tmp/lin.out" 2>&1) ||
  fail "the Linux conversion: $(cat "$tmp/lin.out")"
(cd "$win" && "$wine" ./lumo-tool.exe convert "${sources[@]}" --bitrate 32000 >"$tmp/win.out" 2>&1) ||
  fail "the Windows conversion: $(tr '\r' '\n' <"$tmp/win.out" | tail -5)"

# The probe's fields that follow from the samples (the bitrate and the
# largest frame are the encoder's own).
probe_fields() {
  grep -E '^(sampleCount|sbr|sampleRate|channels|decodedFrames|frames|delay|lengthFrom|seconds)='
}
ffprobe_fields() {
  ffprobe -v error -show_entries stream=codec_name,profile,channels,sample_rate -of csv=p=0 "$1"
}
for s in "${sources[@]}"; do
  before=$failed
  m4a=${s%.*}.m4a
  if [ ! -s "$win/$m4a" ]; then
    fail "$s: no $m4a on the Windows side"
    continue
  fi
  a=$("$linux_tool" probe "$lin/$m4a" | probe_fields)
  b=$("$linux_tool" probe "$win/$m4a" | probe_fields)
  [ "$a" = "$b" ] || fail "$s: the probes differ: $(diff <(echo "$a") <(echo "$b") | tr '\n' ' ')"
  c=$(ffprobe_fields "$win/$m4a")
  [ "$c" = "$(ffprobe_fields "$lin/$m4a")" ] || fail "$s: ffprobe gives $c against $(ffprobe_fields "$lin/$m4a")"
  [ "${c#aac,HE-AACv2,}" != "$c" ] || fail "$s: not HE-AAC v2: $c"
  if [ "$failed" = "$before" ]; then
    echo "ok   $s: $(echo "$b" | grep -E '^(frames|sampleRate)=' | tr '\n' ' ')"
  fi
done

# Each program missing in turn: exit 3, the failure names it, no file
# (nor temporary file) is left in the folder.
missing() { # missing PROGRAM SOURCE
  local dir=$tmp/without-$1 before=$failed
  mkdir -p "$dir"
  cp "$win/lumo-tool.exe" "$win/$2" "$dir/"
  for exe in fdkaac.exe ffmpeg.exe; do [ "$exe" = "$1.exe" ] || cp "$win/$exe" "$dir/"; done
  local status=0
  (cd "$dir" && "$wine" ./lumo-tool.exe convert "$2" >"$tmp/missing.out" 2>&1) || status=$?
  [ "$status" = 3 ] || fail "without $1.exe: exit status $status"
  grep -q "^failed: $2: Unable to start $1 " "$tmp/missing.out" ||
    fail "without $1.exe: $(tr '\r' '\n' <"$tmp/missing.out" | grep failed || true)"
  local left
  left=$(cd "$dir" && ls -A | grep -v -x -e lumo-tool.exe -e fdkaac.exe -e ffmpeg.exe -e "$2" || true)
  [ -z "$left" ] || fail "without $1.exe: left $left"
  if [ "$failed" = "$before" ]; then echo "ok   without $1.exe"; fi
}
missing ffmpeg song.mp3
missing fdkaac 立体声.wav
echo "$failed failed"
[ "$failed" -eq 0 ]
