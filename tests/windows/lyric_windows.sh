#!/usr/bin/env bash
# lumo.exe's lyric windows under wine, beside the Linux player on one X
# server with one PulseAudio null sink (both play the song):
# - lyric mode on (the LRC button) with a song that has lyrics: the
#   desktop line's window "LyricClass" appears across the work area's
#   bottom, layered, click-through, topmost, never activated (Windows'
#   view through window_probe.exe; a click on it leaves the focus where it
#   was), shows the current line as the Linux line does (the same pixels)
#   and the lyric panel as the Linux panel does; when the next line comes
#   both pictures change;
# - the result dialog with the hits of a local HTTPS stand-in (a throw-away
#   authority given as LyricCaFile): two rows; Down and Enter choose the
#   second, whose LRC is stored;
# - the dialog's own cases (test_windows_dialogs), which need this display.
#   lyric_windows.sh WINDOWS_PLAYER LINUX_PLAYER WINDOW_PROBE DIALOG_TESTS MEDIA_DIR SEARCH_TEST_DIR
# The X server, the sound server, the site and the players end by their ids.
set -euo pipefail
win_player=$1 linux_player=$2 probe=$3 dialog_tests=$4 media=$5 search=$6
wine=${LUMO_WINE64:-/usr/lib/wine/wine64}
if [ ! -x "$linux_player" ]; then
  echo "lyric_windows: no Linux player at $linux_player"
  exit 77
fi
tmp=$(mktemp -d)
export XDG_RUNTIME_DIR=$tmp PULSE_SERVER=unix:$tmp/native
pids=() player=
end_all() {
  local status=$?
  [ -n "$player" ] && kill "$player" 2>/dev/null && wait "$player" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
  exit "$status"
}
trap end_all EXIT
fail() { echo "lyric_windows: $*"; exit 1; }
# Waits (at most 30 s) until the command succeeds.
wait_for() {
  for _ in $(seq 300); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# Wine keeps the screen size of the display its session's first program
# met (another test's, or none): the X server takes that size, so that the
# two players' lines are as wide.
size=$(env -u DISPLAY "$wine" "$probe" --screen | tr -d '\r')
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ "$(wc -l <"$tmp/display")" = 1 ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$tmp/display")
wait_for xdotool mousemove 0 0
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
  --log-target=file:"$tmp/pulse.log" \
  -L "module-native-protocol-unix socket=$tmp/native auth-anonymous=1" \
  -L "module-null-sink sink_name=lumo rate=44100 format=s16le channels=2" &
pids+=($!)
wait_for pactl info || fail "no sound server"

# window NAME: waits for a visible window named NAME (a regular
# expression); prints its id.
window() {
  local id=
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window named $1"
  echo "$id"
}

# probe CLASS: what Windows knows of the window of class CLASS (without
# the console's carriage returns).
probe() {
  local facts
  facts=$("$wine" "$probe" "$1") || return 1
  tr -d '\r' <<<"$facts"
}

# shot ID LEFT TOP WIDTH HEIGHT FILE: that part of window ID as raw RGB.
shot() {
  local at x y
  at=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
  read -r x y <<<"$at"
  import -window root -crop "$4x$5+$((x + $2))+$((y + $3))" +repage -depth 8 "rgb:$6"
}

# lit FILE: true when the picture has a pixel that is not black.
lit() { [ "$(tr -d '\0' <"$1" | head -c 1 | wc -c)" = 1 ]; }

# settled ID LEFT TOP WIDTH HEIGHT FILE [OTHER]: the picture once two shots
# in a row agree (and, with OTHER, differ from that picture).
settled() {
  local other=${7:-}
  for _ in $(seq 300); do
    shot "$@"
    sleep 0.1
    shot "$1" "$2" "$3" "$4" "$5" "$tmp/again"
    if cmp -s "$tmp/again" "$6" && lit "$6" && { [ -z "$other" ] || ! cmp -s "$6" "$other"; }; then
      return 0
    fi
  done
  return 1
}

# The song has lyrics: its first line from the start, the second at 15 s.
song=歌曲
mkdir -p "$tmp/linux/Lyrics" "$tmp/windows/Lyrics"
cp "$media/long-he1.m4a" "$tmp/$song.m4a"
for system in linux windows; do
  printf '[00:00.10]第一行 one\r\n[00:15.00]第二行 two\r\n' >"$tmp/$system/Lyrics/$song.lrc"
done
cp "$linux_player" "$tmp/linux/lumo"
cp "$win_player" "$tmp/windows/lumo.exe"

# lyric_mode SYSTEM: starts the player with the song, switches lyric mode
# on and takes the line's and the panel's settled pictures; sets main and
# line to the windows' ids.
lyric_mode() {
  main=$(window '^Lumo$')
  xdotool mousemove --window "$main" 220 110 click 1 mousemove 0 0
  line=$(window '^LyricClass$')
  geometry=$(xwininfo -id "$line" | awk '/-geometry/ {print $2}')
  line_width=${geometry%%x*} line_height=${geometry#*x}
  line_height=${line_height%%[+-]*}
  settled "$line" 0 0 "$line_width" "$line_height" "$tmp/line.$1" ||
    fail "$1: the lyric line shows nothing"
  settled "$main" 0 129 300 81 "$tmp/panel.$1" || fail "$1: the lyric panel shows nothing"
}

QT_QPA_PLATFORM=xcb "$tmp/linux/lumo" "$tmp/$song.m4a" >"$tmp/linux.log" 2>&1 &
player=$!
lyric_mode linux
linux_geometry=$geometry
kill "$player"
wait "$player" 2>/dev/null || true
player=
for _ in $(seq 100); do [ -z "$(xdotool search --onlyvisible --name '^LyricClass$' 2>/dev/null)" ] && break; sleep 0.1; done

"$wine" "$tmp/windows/lumo.exe" "Z:$tmp/$song.m4a" >"$tmp/windows.log" 2>&1 &
player=$!
lyric_mode windows
failed=0
[ "$geometry" = "$linux_geometry" ] || fail "the line's window is $geometry, the Linux one $linux_geometry"
# What Windows knows of it: layered, click-through, topmost, never
# activated, across the screen on the work area's bottom.
facts=$(probe LYRICCLASS) || fail "no window of class LYRICCLASS"
echo "lyric_windows: $facts"
for fact in title=LyricClass visible=1 topmost=1 transparent=1 layered=1 noactivate=1 foreground=0; do
  [[ " $facts " == *" $fact "* ]] || fail "the line's window is not $fact"
done
[[ " $facts " != *" frompoint=LYRICCLASS "* ]] || fail "a point of the line finds the line's window"
read -r rect work screen < <(sed -E 's/.* rect=([^ ]+) work=([^ ]+) screen=([^ ]+) .*/\1 \2 \3/' <<<"$facts")
IFS=, read -r left top right bottom <<<"$rect"
IFS=, read -r _ _ _ work_bottom <<<"$work"
[ "$left,$right,$bottom" = "0,$screen,$work_bottom" ] || fail "the line's window is at $rect, the work area $work"
# A click on the line's text leaves the focus on the player's window.
xdotool windowfocus --sync "$main"
focus=$(xdotool getwindowfocus)
xdotool mousemove --window "$line" $((line_width / 2)) $((line_height / 2)) click 1 mousemove 0 0
sleep 0.5
[ "$(xdotool getwindowfocus)" = "$focus" ] || fail "a click on the line took the focus"
facts=$(probe LYRICCLASS)
[[ " $facts " == *" foreground=0 "* ]] || fail "a click on the line activated it"
echo "lyric_windows: the line's window is layered, click-through, topmost and not activated"

# The same line and panel as the Linux player's.
for part in line panel; do
  if cmp -s "$tmp/$part.windows" "$tmp/$part.linux"; then
    echo "lyric_windows: the $part shows the Linux $part's picture"
  else
    different=$( (cmp -l "$tmp/$part.windows" "$tmp/$part.linux" || true) | awk '{print int(($1 - 1) / 3)}' | sort -u | wc -l)
    echo "lyric_windows: $different pixels of the $part differ from the Linux $part's"
    failed=1
  fi
done
# The second line comes: both pictures change.
settled "$line" 0 0 "$line_width" "$line_height" "$tmp/line2.windows" "$tmp/line.windows" ||
  fail "the line did not change at the second line"
settled "$main" 0 129 300 81 "$tmp/panel2.windows" "$tmp/panel.windows" ||
  fail "the panel did not follow the song"
echo "lyric_windows: the line and the panel follow the song"
kill "$player"
wait "$player" 2>/dev/null || true
player=

# The result dialog: a song without lyrics in lyric mode is searched on the
# stand-in site; the dialog lists its two hits.
sh "$search/make_test_ca.sh" "$tmp"
printf '[00:00.10]故事的小黄花\n' >"$tmp/chosen.lrc"
printf '200\t/search?q=%%E6%%99%%B4%%E5%%A4%%A9\t%s\n200\t/download/lrc/8\t%s\n' \
  "$tmp/hits.html" "$tmp/chosen.lrc" >"$tmp/routes"
/usr/bin/python3 "$search/lyric_server.py" "$tmp/server.crt" "$tmp/server.key" "$tmp/routes" \
  "$tmp/site.port" "$tmp/site.log" >/dev/null 2>&1 &
pids+=($!)
wait_for test -s "$tmp/site.port" || fail "the site did not start"
# Wine's TLS takes a host name only: the hits link to localhost (the site
# reads its pages when asked).
base=https://localhost:$(cat "$tmp/site.port")
hit() { printf '<li><a href="%s/song/%s">%s</a> by <a href="%s/singer/%s-s">%s</a></li>\n' "$base" "$1" "$2" "$base" "$1" "$3"; }
{ hit 7 晴天 周杰伦; hit 8 "晴天 (live)" 周杰伦; } >"$tmp/hits.html"

mkdir -p "$tmp/search"
cp "$win_player" "$tmp/search/lumo.exe"
cp "$media/long-he1.m4a" "$tmp/search/晴天.m4a"
printf '[Main]\r\nLyricSources=siteA\r\nLyricSiteA=%s\r\nLyricCaFile=Z:%s\r\n' "$base" "$tmp/ca.crt" \
  >"$tmp/search/Lumo.ini"
"$wine" "$tmp/search/lumo.exe" >"$tmp/search.log" 2>&1 &
player=$!
main=$(window '^Lumo$')
xdotool mousemove --window "$main" 220 110 click 1 mousemove 0 0
# A later start hands the song over; it plays, without lyrics.
timeout 60 "$wine" "$tmp/search/lumo.exe" "Z:$tmp/search/晴天.m4a" || fail "the later start ended with status $?"
dialog=$(window '^字幕列表 - 晴天$')
facts=$(probe '#32770') || fail "no dialog window"
[[ " $facts " == *" rows=2 "* ]] || fail "the dialog does not list the two hits: $facts"
xdotool windowfocus --sync "$dialog" key Down Return
stored=$tmp/search/Lyrics/晴天.lrc
wait_for test -s "$stored" || fail "choosing the second hit stored no lyrics"
cmp -s "$stored" "$tmp/chosen.lrc" || fail "the stored lyrics are not the second hit's: $(cat "$stored")"
[ "$(tail -n 1 "$tmp/site.log")" = /download/lrc/8 ] || fail "the site was last asked for $(tail -n 1 "$tmp/site.log")"
echo "lyric_windows: the result dialog listed the hits and stored the chosen one's lyrics"
kill "$player"
wait "$player" 2>/dev/null || true
player=

# The dialog's own cases on this display.
"$wine" "$dialog_tests" >"$tmp/dialog-tests.log" 2>&1 ||
  { cat "$tmp/dialog-tests.log"; fail "the result dialog's cases failed"; }
grep -q SKIPPED "$tmp/dialog-tests.log" && fail "the result dialog's cases were skipped on a display"
echo "lyric_windows: the result dialog's cases passed"
exit $failed
