#!/usr/bin/env bash
# lumo-tool.exe under wine against the Linux lumo-tool on the same inputs:
# every command of the table must print the same bytes and write the same
# files (the skin pictures need the prefix's font replacements,
# font-replacements.reg, which scripts/test-windows.sh imports). The
# Windows side gets its inputs under a folder with Chinese characters and a
# blank in its name, so the UTF-8 arguments and the wide-character file
# functions are on the way.
#   tool_parity.sh WINDOWS_TOOL LINUX_TOOL MEDIA_DIR
set -euo pipefail
win_tool=$1 linux_tool=$2 media=$3
wine=${LUMO_WINE64:-/usr/lib/wine/wine64}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
lin=$tmp/linux win=$tmp/"歌曲 文件夹"
mkdir -p "$lin" "$win"

# The inputs, the same bytes on both sides.
for song in he2-stereo.m4a he1-stereo.m4a lc-mono.m4a ff-tail.m4a ff-fast.m4a alac.m4a; do
  cp "$media/$song" "$lin/"
  cp "$media/$song" "$win/"
done
printf '[ti:测试]\r\n[00:01.00]第一行 歌词\r\n[00:02.50][00:04.00]第二行\r\n[00:03.00]English line\r\n' >"$lin/song.lrc"
printf '\xef\xbb\xbf[00:00.50]带BOM的歌词\n[00:01.20]下一行\n' >"$lin/bom.lrc"
printf '[00:00.10]\xd6\xd0\xce\xc4\xb8\xe8\xb4\xca\r\n' >"$lin/gbk.lrc"
printf '[Main]\r\nPlayMode=3\r\nVolume=40\r\nBitrate=24000\r\nTotalSongNo=2\r\nCurrentSongNo=1\r\n[List]\r\nFile0000=a.m4a\r\nFile0001=b.m4a\r\n' >"$lin/Lumo.ini"
printf '\xd6\xd0\xce\xc4\xb8\xe8\xb4\xca \xb7\xa2\xcf\xd6\r\n' >"$lin/gbk.txt"
printf '\xa4\xa4\xa4\xe5\xba\x71\xb5\xfc\r\n' >"$lin/big5.txt"
cp "$lin"/*.lrc "$lin/Lumo.ini" "$lin"/*.txt "$win/"

# name | command (DIR is each side's folder) | stdin file ("" for none) | files written
# | exit status both must give (0 when empty)
cases=(
  "probe-he2|probe DIR/he2-stereo.m4a||"
  "probe-mono|probe DIR/lc-mono.m4a||"
  "probe-alac|probe DIR/alac.m4a|||3"
  "samples-he1|samples DIR/he1-stereo.m4a||"
  "samples-ffmpeg|samples DIR/ff-tail.m4a||"
  "decode-he2|decode DIR/he2-stereo.m4a DIR/out-he2.wav||out-he2.wav"
  "decode-fast|decode DIR/ff-fast.m4a DIR/out-fast.wav||out-fast.wav"
  "export-eq|export DIR/he1-stereo.m4a --eq --tempo 3||he1-stereo.wav"
  "export-mono|export DIR/lc-mono.m4a||lc-mono.wav"
  "export-drive|export WDIR/ff-tail.m4a||ff-tail.wav"
  "tags|tags DIR/he2-stereo.m4a||"
  "tags-set|tags DIR/ff-fast.m4a --set title=标题 --set artist=歌手 --set year=2024||ff-fast.m4a"
  "tags-after|tags DIR/ff-fast.m4a||"
  "lyrics|lyrics DIR/song.lrc||"
  "lyrics-at|lyrics DIR/song.lrc --at 2.7||"
  "lyrics-bom|lyrics DIR/bom.lrc --encoding||"
  "lyrics-gbk|lyrics DIR/gbk.lrc --encoding||"
  "gbk2big5|text gbk2big5|gbk.txt|"
  "big52gbk|text big52gbk|big5.txt|"
  "settings|settings DIR/Lumo.ini||"
  "skin-demo|skin DIR/demo.ppm --demo||demo.ppm"
  "skin-text|skin DIR/text.ppm --tall --text 中文歌曲ABC --format 565||text.ppm"
  "skin-region|skin --region --tall||"
)

failed=0
run_side() { # run_side SIDE DIR COMMAND STDIN -> SIDE.out, SIDE.err, SIDE.status
  local side=$1 dir=$2 command=$3 input=$4 status=0
  local -a argv
  read -r -a argv <<<"$command"
  for i in "${!argv[@]}"; do
    # WDIR: the folder as a Windows user types it ("Z:\tmp\...", wine's
    # drive of the root folder) on the Windows side.
    if [ "$side" = win ] && [ "${argv[$i]#WDIR}" != "${argv[$i]}" ]; then
      argv[$i]="Z:${argv[$i]/WDIR/$dir}"
      argv[$i]=${argv[$i]//\//\\}
    else
      argv[$i]=${argv[$i]/WDIR/DIR}
      argv[$i]=${argv[$i]//DIR/$dir}
    fi
  done
  local -a tool=("$linux_tool")
  [ "$side" = win ] && tool=("$wine" "$win_tool")
  if [ -n "$input" ]; then
    "${tool[@]}" "${argv[@]}" <"$dir/$input" >"$tmp/$side.out" 2>"$tmp/$side.err" || status=$?
  else
    "${tool[@]}" "${argv[@]}" </dev/null >"$tmp/$side.out" 2>"$tmp/$side.err" || status=$?
  fi
  echo "$status" >"$tmp/$side.status"
  # Paths printed name each side's own folder: compare them as DIR.
  sed -i -e "s|Z:$dir|DIR|g" -e "s|$dir|DIR|g" "$tmp/$side.out"
}

for entry in "${cases[@]}"; do
  IFS='|' read -r name command input files status <<<"$entry"
  run_side lin "$lin" "$command" "$input"
  run_side win "$win" "$command" "$input"
  why=""
  cmp -s "$tmp/lin.status" "$tmp/win.status" || why="exit status $(cat "$tmp/lin.status") against $(cat "$tmp/win.status")"
  cmp -s "$tmp/lin.out" "$tmp/win.out" || why="$why; output differs"
  [ "$(cat "$tmp/lin.status")" = "${status:-0}" ] || why="$why; the Linux tool gave $(cat "$tmp/lin.status"): $(head -c 300 "$tmp/lin.err")"
  for f in $files; do
    cmp -s "$lin/$f" "$win/$f" || why="$why; $f differs"
  done
  if [ -n "$why" ]; then
    echo "FAIL $name: ${why#; }"
    diff <(head -c 2000 "$tmp/lin.out") <(head -c 2000 "$tmp/win.out") | head -10 || true
    head -c 500 "$tmp/win.err"
    failed=$((failed + 1))
  else
    echo "ok   $name"
  fi
done
echo "$(( ${#cases[@]} - failed )) passed, $failed failed"
[ "$failed" -eq 0 ]
