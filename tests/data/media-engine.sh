#!/usr/bin/env bash
# Songs for the reader, decoder, playback engine and export tests.
set -euo pipefail
cd "$OUT"
make() { # make NAME COMMAND... : runs COMMAND into NAME.tmp unless NAME exists
  local name=$1; shift
  [ -s "$name" ] && return 0
  "$@" && mv -f "$name.tmp" "$name"
}
q=(-q -V0)
# 6 s of a chord with a melody on top, stereo and mono, 44.1 kHz 16-bit.
[ -s tone-stereo.wav ] || sox -n -r 44100 -b 16 -c 2 tone-stereo.wav synth 6 sine 300-2500 sine 2500-300 vol 0.5 fade 0.05 6 0.05
[ -s tone-mono.wav ] || sox -n -r 44100 -b 16 -c 1 tone-mono.wav synth 6 sine 400-3000 vol 0.5 fade 0.05 6 0.05
[ -s tone-stereo-22k.wav ] || sox -n -r 22050 -b 16 -c 2 tone-stereo-22k.wav synth 3 sine 300-2000 sine 2000-300 vol 0.5
make he2-stereo.m4a fdkaac -S -p 29 -b 32000 tone-stereo.wav -o he2-stereo.m4a.tmp
make he1-stereo.m4a fdkaac -S -p 5 -b 48000 tone-stereo.wav -o he1-stereo.m4a.tmp
make lc-stereo.m4a fdkaac -S -p 2 -b 128000 tone-stereo.wav -o lc-stereo.m4a.tmp
make lc-mono.m4a fdkaac -S -p 2 -b 64000 tone-mono.wav -o lc-mono.m4a.tmp
make lc-stereo-22k.m4a fdkaac -S -p 2 -b 64000 tone-stereo-22k.wav -o lc-stereo-22k.m4a.tmp
# ffmpeg's own AAC encoder: index after the media data, and before it.
make ff-tail.m4a ffmpeg -v error -y -i tone-stereo.wav -c:a aac -b:a 128k -f mp4 ff-tail.m4a.tmp
make ff-fast.m4a ffmpeg -v error -y -i tone-stereo.wav -c:a aac -b:a 128k -movflags +faststart -f mp4 ff-fast.m4a.tmp
# 64 s of stereo music-like sound for seeking: HE-AAC (SBR) at 44.1 kHz.
[ -s long-stereo.wav ] || sox -n -r 44100 -b 16 -c 2 long-stereo.wav synth 64 sine 220-880 sine 330-660 remix 1 2 vol 0.4
make long-he1.m4a fdkaac -S -p 5 -b 48000 long-stereo.wav -o long-he1.m4a.tmp
# 2 s of LC stereo for the real-time runs through SDL.
[ -s short-stereo.wav ] || sox -n -r 44100 -b 16 -c 2 short-stereo.wav synth 2 sine 440 sine 550 remix 1 2 vol 0.5
make short-lc.m4a fdkaac -S -p 2 -b 96000 short-stereo.wav -o short-lc.m4a.tmp
# An MP4 audio file without an esds configuration (Apple Lossless).
make alac.m4a ffmpeg -v error -y -i short-stereo.wav -c:a alac -f mp4 alac.m4a.tmp
# Fragmented copies (as streaming downloads come) for the reader's fuzz seeds.
make frag-empty.m4a ffmpeg -v error -y -i he2-stereo.m4a -c copy -movflags frag_keyframe+empty_moov -f mp4 frag-empty.m4a.tmp
make frag-every.m4a ffmpeg -v error -y -i he2-stereo.m4a -c copy -movflags frag_every_frame+empty_moov+default_base_moof -f mp4 frag-every.m4a.tmp
