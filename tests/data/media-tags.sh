#!/usr/bin/env bash
# Songs tagged by other programs, for the tag-access tests (after
# media-engine.sh, whose lc-stereo.m4a they copy).
set -euo pipefail
cd "$OUT"
src=lc-stereo.m4a
# AtomicParsley: every field, a full-date year, and a standard genre (which
# it stores as the numeric "gnre" item).
if [ ! -s tagged-ap.m4a ]; then
  cp "$src" tagged-ap.tmp.m4a
  AtomicParsley tagged-ap.tmp.m4a --overWrite --title "AP Title" --artist "AP Artist" \
    --composer "AP Composer" --comment "AP Comment" --year "2021-03-25T00:00:00Z" \
    --album "AP Album" --genre "Rock" >/dev/null
  mv -f tagged-ap.tmp.m4a tagged-ap.m4a
fi
# ffmpeg: UTF-8 Chinese texts and a text genre.
if [ ! -s tagged-ff.m4a ]; then
  ffmpeg -v error -y -i "$src" -c copy -metadata title="中文标题" -metadata artist="歌手" \
    -metadata album="专辑" -metadata genre="Electronica" -metadata date=1999 \
    -metadata comment="ff comment" -metadata composer="作曲" -f mp4 tagged-ff.tmp.m4a
  mv -f tagged-ff.tmp.m4a tagged-ff.m4a
fi
# A numeric "gnre" genre (18 is "Rock") and no text genre: mutagen writes
# a text genre of the two bytes 00 12, then the item is renamed "gnre" and
# its data type set to 0 (implicit), which is how old writers stored it.
if [ ! -s tagged-gnre.m4a ]; then
  cp "$src" tagged-gnre.tmp.m4a
  /usr/bin/python3 - tagged-gnre.tmp.m4a <<'PY'
import sys, mutagen.mp4 as m
f = m.MP4(sys.argv[1]); f["\xa9nam"] = ["Numeric genre"]; f["\xa9gen"] = ["\x00\x12"]; f.save()
data = open(sys.argv[1], "rb").read()
i = data.find(b"\xa9gen")
assert i > 0 and data[i + 8:i + 12] == b"data"
data = data[:i] + b"gnre" + data[i + 4:i + 12] + b"\0\0\0\0" + data[i + 16:]
open(sys.argv[1], "wb").write(data)
PY
  mv -f tagged-gnre.tmp.m4a tagged-gnre.m4a
fi
