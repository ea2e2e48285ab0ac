#!/usr/bin/env bash
# Makes resources/demo/demo.lrc, the lyrics of the demo song made by
# make-demo-song.sh: its melody runs twice through in 12 seconds, a line
# every phrase of 1.5 s, Chinese and English. UTF-8 with CR LF line ends,
# as lyric sites serve them.
set -euo pipefail
cd "$(dirname "$0")/.."
lines=(
  "00:00.00|Lumo 示范歌曲 · Lumo demo song"
  "00:01.50|月光洒在小河上"
  "00:03.00|Moonlight on the river"
  "00:04.50|风轻轻地唱"
  "00:06.00|The wind sings soft and low"
  "00:07.50|再唱一遍给你听"
  "00:09.00|Once more, just for you"
  "00:10.50|晚安 · Good night"
)
{
  printf '[ti:Lumo demo]\r\n[ar:Lumo]\r\n[by:tools/make-demo-lyrics.sh]\r\n'
  for line in "${lines[@]}"; do
    printf '[%s]%s\r\n' "${line%%|*}" "${line#*|}"
  done
} > resources/demo/demo.lrc
ls -l resources/demo/demo.lrc
