#!/usr/bin/env bash
# Sources for the conversion tests: the formats users add most, each 6 s.
# A file that exists is kept; each is written to NAME.tmp and renamed.
# The WAV files among them are ones the encoder cannot take as they are:
# float samples, 48 kHz mono 24-bit, and 8 kHz (below HE-AAC v2's rates).
set -euo pipefail
cd "$OUT"
[ -s conv-stereo.wav ] || sox -n -r 44100 -b 16 -c 2 conv-stereo.wav synth 6 sine 300-2500 sine 2500-300 vol 0.5 fade 0.05 6 0.05
[ -s conv-mono.wav ] || sox -n -r 44100 -b 16 -c 1 conv-mono.wav synth 6 sine 400-3000 vol 0.5 fade 0.05 6 0.05
ff=(ffmpeg -v error -nostdin -y)
while read -r name args; do
  [ -s "$name" ] && continue
  eval "ffargs=($args)"
  "${ff[@]}" "${ffargs[@]}" "$name.tmp" && mv -f "$name.tmp" "$name"
done <<'LIST'
conv-stereo.mp3 -i conv-stereo.wav -c:a libmp3lame -b:a 128k -metadata title="Conversion Tune" -metadata artist="Lumo Band" -metadata composer="A. Composer" -metadata album="Test Album" -metadata date=2021 -metadata genre=Jazz -metadata comment="made for tests" -f mp3
conv-stereo.flac -i conv-stereo.wav -c:a flac -f flac
conv-video.avi -f lavfi -i testsrc=duration=6:size=160x120:rate=25 -i conv-stereo.wav -map 0:v -map 1:a -c:v mpeg4 -c:a libmp3lame -b:a 96k -shortest -f avi
conv-float.wav -i conv-stereo.wav -c:a pcm_f32le -f wav
conv-mono24.wav -i conv-mono.wav -ar 48000 -c:a pcm_s24le -f wav
conv-8k.wav -i conv-stereo.wav -ar 8000 -c:a pcm_s16le -f wav
LIST
