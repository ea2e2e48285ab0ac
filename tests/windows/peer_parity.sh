#!/usr/bin/env bash
# lumo-tool.exe under wine against the Linux lumo-tool on the real files of
# the shared peer data, read in place (the Windows side through wine's
# drive Z:, as "Z:\...\file.m4a"): every MP4 file through probe, samples,
# tags and decode (the malformed ones too: the same refusal and exit
# status), every lyric file through lyrics, and OpenCC's texts through the
# GBK/BIG5 conversions. Exit status, standard output, standard error (the
# paths each side was given read as the Linux ones) and the files written
# must be the same bytes.
#   peer_parity.sh WINDOWS_TOOL LINUX_TOOL SOURCE_DIR
# The peer data: LUMO_PEER_DATA, else "shared/peer-data" beside the source
# tree or one of its parents; without it the test is skipped (status 77).
set -euo pipefail
win_tool=$1 linux_tool=$2 source_dir=$(realpath "$3")
wine=${LUMO_WINE64:-/usr/lib/wine/wine64}
export WINEDEBUG=${WINEDEBUG:--all}

peer=${LUMO_PEER_DATA:-}
if [ -z "$peer" ]; then
  dir=$source_dir
  for _ in 1 2 3 4; do
    [ -d "$(dirname "$dir")/shared/peer-data" ] && { peer=$(dirname "$dir")/shared/peer-data; break; }
    dir=$(dirname "$dir")
  done
fi
if [ -z "$peer" ] || [ ! -d "$peer" ]; then
  echo "skipped: no shared peer data beside the checkout"
  exit 77
fi
peer=$(realpath "$peer")
start=$(date +%s%N)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/lin" "$tmp/win" "$tmp/res" "$tmp/in"

# The jobs, one a line: NAME<TAB>STDIN<TAB>ARGUMENT..., where PEER/ stands
# for the peer data and OUT/ for each side's own folder; STDIN is a file
# of $tmp/in or "-".
jobs=$tmp/jobs
: >"$jobs"
add() { # add NAME STDIN ARGUMENT...
  local IFS=$'\t'
  echo "$*" >>"$jobs"
}
mp4s=() lrcs=()
while IFS= read -r -d '' f; do mp4s+=("${f#"$peer"/}"); done < <(
  find "$peer" -type f \( -iname '*.m4a' -o -iname '*.mp4' -o -iname '*.m4b' -o -iname '*.m4v' \
    -o -iname '*.3gp' -o -iname '*.3g2' -o -iname '*.mov' \) -print0 | sort -z)
while IFS= read -r -d '' f; do lrcs+=("${f#"$peer"/}"); done < <(
  find "$peer" -type f -iname '*.lrc' -print0 | sort -z)
n=0
for f in "${mp4s[@]}"; do
  n=$((n + 1))
  add "probe $f" - probe "PEER/$f"
  add "samples $f" - samples "PEER/$f"
  add "tags $f" - tags "PEER/$f"
  add "decode $f" - decode "PEER/$f" "OUT/$n.wav"
done
for f in "${lrcs[@]}"; do
  add "lyrics $f" - lyrics "PEER/$f" --encoding --words
done
# OpenCC's texts in the code pages the conversions take: the simplified
# text as GBK, the traditional ones as BIG5 (without the few characters
# BIG5 lacks), and the single cases of its table whose input either code
# page holds.
texts=0
if [ -f "$peer/opencc/us_constitution_zhs.txt" ]; then
  iconv -f UTF-8 -t GBK "$peer/opencc/us_constitution_zhs.txt" >"$tmp/in/zhs.gbk"
  add "text gbk2big5 opencc/us_constitution_zhs.txt" zhs.gbk text gbk2big5
  texts=$((texts + 1))
fi
for t in s2t s2tw; do
  [ -f "$peer/opencc/us_constitution_zhs.$t.txt" ] || continue
  iconv -c -f UTF-8 -t BIG5 "$peer/opencc/us_constitution_zhs.$t.txt" >"$tmp/in/$t.big5" || true
  add "text big52gbk opencc/us_constitution_zhs.$t.txt" "$t.big5" text big52gbk
  texts=$((texts + 1))
done
if [ -f "$peer/opencc/testcases.json" ]; then
  /usr/bin/python3 - "$peer/opencc/testcases.json" "$tmp/in" <<'EOF'
import json, re, sys
# The file is not strict JSON (trailing commas): its "input" strings alone.
inputs = [json.loads(m) for m in re.findall(r'"input":\s*("(?:[^"\\]|\\.)*")', open(sys.argv[1], encoding="utf-8").read())]
for codec in ("gbk", "big5"):
    lines = []
    for text in inputs:
        try:
            lines.append(text.replace("\n", " ").encode(codec))
        except UnicodeEncodeError:
            pass
    open(sys.argv[2] + "/cases." + codec, "wb").write(b"\n".join(lines) + b"\n")
EOF
  add "text gbk2big5 opencc/testcases.json" cases.gbk text gbk2big5
  add "text big52gbk opencc/testcases.json" cases.big5 text big52gbk
  texts=$((texts + 2))
fi

# run_job SIDE LINE: runs one job on one side into $tmp/res/SIDE.N.*.
run_job() {
  local side=$1 number=$2 line=$3
  local input
  local -a argv
  IFS=$'\t' read -r -a argv <<<"$line"
  input=${argv[1]}
  argv=("${argv[@]:2}")
  local -a tool=("$linux_tool") given=() meant=()
  [ "$side" = win ] && tool=("$wine" "$win_tool")
  for i in "${!argv[@]}"; do
    local a=${argv[$i]} linux
    case $a in
      PEER/*) linux=$peer/${a#PEER/} ;;
      OUT/*) linux=$tmp/lin/${a#OUT/} ;;
      *) continue ;;
    esac
    argv[$i]=$linux
    if [ "$side" = win ]; then
      [ "${a#OUT/}" = "$a" ] || argv[$i]=$tmp/win/${a#OUT/}
      argv[$i]=$(printf 'Z:%s' "${argv[$i]}" | tr / '\\')
    fi
    given+=("${argv[$i]}") meant+=("$linux")
  done
  local out=$tmp/res/$side.$number status=0
  local from=/dev/null
  [ "$input" = - ] || from=$tmp/in/$input
  "${tool[@]}" "${argv[@]}" <"$from" >"$out.out" 2>"$out.err" || status=$?
  echo "$status" >"$out.status"
  # The paths as the Windows side was given them read as the Linux ones
  # (also with "/" for "\", as the tool may print them).
  [ "$side" = win ] || return 0
  for i in "${!given[@]}"; do
    local g=${given[$i]}
    FROM=$g TO=${meant[$i]} perl -pi -e 's/\Q$ENV{FROM}\E/$ENV{TO}/g' "$out.out" "$out.err"
    FROM=${g//\\//} TO=${meant[$i]} perl -pi -e 's/\Q$ENV{FROM}\E/$ENV{TO}/g' "$out.out" "$out.err"
  done
}
export -f run_job
export linux_tool win_tool wine peer tmp

# The tool takes one file a run: both sides' runs go through one pool, a
# few at a time (about 10 s for the lot with 4; one after another, four
# times that).
parallel=${LUMO_PARITY_JOBS:-4}
total=$(wc -l <"$jobs")
for side in lin win; do
  n=0
  while IFS= read -r line; do
    n=$((n + 1))
    printf '%s\0%s\0%s\0' "$side" "$n" "$line"
  done <"$jobs"
done | xargs -0 -n 3 -P "$parallel" bash -c 'run_job "$@"' _

digest() { if [ -f "$1" ]; then sha256sum <"$1" | head -c 16; else echo none; fi; }
failed=0
declare -A bad_by_command=()
n=0
while IFS= read -r line; do
  n=$((n + 1))
  name=${line%%$'\t'*}
  l=$tmp/res/lin.$n w=$tmp/res/win.$n why=""
  cmp -s "$l.status" "$w.status" || why="exit status $(cat "$l.status") against $(cat "$w.status")"
  cmp -s "$l.out" "$w.out" || why="$why; standard output differs"
  cmp -s "$l.err" "$w.err" || why="$why; standard error differs"
  case $name in
    decode*)
      wav=$(printf '%s' "$line" | awk -F'\t' '{print $NF}')
      wav=${wav#OUT/}
      if [ -f "$tmp/lin/$wav" ] || [ -f "$tmp/win/$wav" ]; then
        cmp -s "$tmp/lin/$wav" "$tmp/win/$wav" ||
          why="$why; the WAV differs ($(digest "$tmp/lin/$wav") against $(digest "$tmp/win/$wav"))"
      fi
      ;;
  esac
  if [ -n "$why" ]; then
    echo "FAIL $name: ${why#; }"
    diff <(head -c 1500 "$l.out"; head -c 500 "$l.err") <(head -c 1500 "$w.out"; head -c 500 "$w.err") | head -8 || true
    failed=$((failed + 1))
    command=${name%% *}
    bad_by_command[$command]=$((${bad_by_command[$command]:-0} + 1))
  fi
done <"$jobs"
refused=$(grep -L '^0$' "$tmp"/res/lin.*.status | wc -l)
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
echo "${#mp4s[@]} MP4 files x 4 commands, ${#lrcs[@]} lyric files, $texts OpenCC texts:" \
  "$total cases ($refused refused by the Linux tool), $((total - failed)) the same, $failed differ," \
  "in $((elapsed / 1000)).$(printf %03d $((elapsed % 1000))) s"
for c in "${!bad_by_command[@]}"; do echo "  $c: ${bad_by_command[$c]} differ"; done
[ "$failed" -eq 0 ]
