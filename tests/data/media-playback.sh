#!/usr/bin/env bash
# Songs for the playback engine, pipeline and export tests.
set -euo pipefail
cd "$OUT"
make() { # make NAME COMMAND... : runs COMMAND into NAME.tmp unless NAME exists
  local name=$1; shift
  [ -s "$name" ] && return 0
  "$@" && mv -f "$name.tmp" "$name"
}
# 64 s of stereo music-like sound for seeking: HE-AAC (SBR) at 44.1 kHz.
[ -s long-stereo.wav ] || sox -n -r 44100 -b 16 -c 2 long-stereo.wav synth 64 sine 220-880 sine 330-660 remix 1 2 vol 0.4
make long-he1.m4a fdkaac -S -p 5 -b 48000 long-stereo.wav -o long-he1.m4a.tmp
# 2 s of LC stereo for the real-time runs through SDL.
[ -s short-stereo.wav ] || sox -n -r 44100 -b 16 -c 2 short-stereo.wav synth 2 sine 440 sine 550 remix 1 2 vol 0.5
make short-lc.m4a fdkaac -S -p 2 -b 96000 short-stereo.wav -o short-lc.m4a.tmp
# An MP4 audio file without an esds configuration (Apple Lossless).
make alac.m4a ffmpeg -v error -y -i short-stereo.wav -c:a alac -f mp4 alac.m4a.tmp
