#!/usr/bin/env bash
# Makes resources/demo/demo.m4a, the short tune bundled as the demo song:
# a pentatonic melody over a bass line, synthesised by sox and encoded to
# HE-AAC v2 at 32 kbit/s by fdkaac. Run it again to remake the file.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
notes=(E4 G4 A4 B4 D5 B4 A4 G4 E4 G4 A4 D5 B4 A4 G4 E4)
bass=(E2 E2 C3 C3 G2 G2 D3 D3)
i=0
for n in "${notes[@]}"; do
  sox -n -r 44100 -b 16 -c 1 "$tmp/m$(printf %02d $i).wav" synth 0.375 pluck "$n" fade 0.005 0.375 0.12 vol 0.6
  i=$((i + 1))
done
i=0
for n in "${bass[@]}"; do
  sox -n -r 44100 -b 16 -c 1 "$tmp/b$(printf %02d $i).wav" synth 0.75 sine "$n" fade 0.02 0.75 0.2 vol 0.35
  i=$((i + 1))
done
sox "$tmp"/m*.wav "$tmp/melody.wav"
sox "$tmp"/b*.wav "$tmp/bass.wav"
# Melody slightly right, bass slightly left, a little echo; twice through.
sox -M "$tmp/melody.wav" "$tmp/bass.wav" "$tmp/mix1.wav" remix 1v0.4,2v0.6 1v0.6,2v0.4
sox "$tmp/mix1.wav" "$tmp/mix1.wav" "$tmp/tune.wav" echo 0.8 0.7 120 0.25 fade 0 12 1.5 norm -3
fdkaac -S -p 29 -b 32000 --title 演示曲 --artist Lumo "$tmp/tune.wav" -o resources/demo/demo.m4a
ls -l resources/demo/demo.m4a
