#!/usr/bin/env bash
# lumo.exe under wine playing, driven with xdotool on an X server of the
# test's own, its DirectSound output going to a PulseAudio null sink of the
# test's own and captured from the sink's monitor (as sound_capture.sh does):
#   1. a double-click on a row plays its song: the capture holds the Linux
#      tool's decoded PCM of the song bit for bit (volume 0 dB);
#   2. Space pauses the song that follows it: sound before, silence after;
#   3. the menu's "另存为 wav" on a row writes the song's WAV beside it, the
#      same PCM;
#   4. the menu's "编辑标记" opens the tag editor, its labels drawn in Chinese
#      glyphs (not boxes); a Chinese title typed
#      into it and a genre changed after Shift+Tab (from the title to the
#      genre) are saved by "更新", every other item and the audio stay as
#      they were (mutagen and ffmpeg read the file); Escape closes a second
#      editor without writing; in a third, a click on row 2 saves row 1's
#      edit and shows row 2's song;
#   5. the menu's play mode is set to "随机", and its "退出" ends the run,
#      which writes the settings and the playlist beside the program.
#   player_playing.sh WINDOWS_PLAYER LINUX_TOOL MEDIA_DIR
# The X server, the sound server, the capture and the player end by their ids.
set -euo pipefail
win_player=$1 linux_tool=$2 media=$3
wine=${LUMO_WINE64:-/usr/lib/wine/wine64}
tmp=$(mktemp -d)
export XDG_RUNTIME_DIR=$tmp DBUS_SESSION_BUS_ADDRESS=disabled:
export PULSE_SERVER=unix:$tmp/native
pids=()
player=
end_all() {
  local status=$?
  [ -n "$player" ] && kill "$player" 2>/dev/null && wait "$player" 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
  exit "$status"
}
trap end_all EXIT
fail() { echo "player_playing: $*"; exit 1; }
ok() { echo "player_playing: $*"; }
# Waits (at most 10 s) until the command succeeds.
wait_for() {
  for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done
  return 1
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ "$(wc -l <"$tmp/display")" = 1 ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$tmp/display")
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
  --log-target=file:"$tmp/pulse.log" \
  -L "module-native-protocol-unix socket=$tmp/native auth-anonymous=1" \
  -L "module-null-sink sink_name=lumo rate=44100 format=s16le channels=2" &
pids+=($!)
wait_for pactl info || fail "no sound server"
parec --latency-msec=10 -d lumo.monitor --format=s16le --rate=44100 --channels=2 --raw >"$tmp/capture.raw" &
pids+=($!)
wait_for sh -c 'pactl list short source-outputs | grep -q .' || fail "no capture"

# The songs, in a folder named in Chinese: row 1 a tagged LC song of 6 s,
# row 2 a 64 s HE song (played after row 1 in the normal play mode).
songs=$tmp/歌曲
mkdir -p "$songs" "$tmp/windows"
first="$songs/一 标记.m4a" second="$songs/二 长.m4a"
cp "$media/tagged-ff.m4a" "$first"
cp "$media/long-he1.m4a" "$second"
"$linux_tool" decode "$first" "$tmp/first.wav" >/dev/null 2>&1
"$linux_tool" decode "$second" "$tmp/second.wav" >/dev/null 2>&1
cp "$win_player" "$tmp/windows/lumo.exe"
printf '[Main]\r\nPlayMode=0\r\nTotalSongNo=2\r\nCurrentSongNo=1\r\n[List]\r\nFile0000=Z:%s\r\nFile0001=Z:%s\r\n' \
  "$first" "$second" >"$tmp/windows/Lumo.ini"
cp "$tmp/windows/Lumo.ini" "$tmp/ini.before"

"$wine" "$tmp/windows/lumo.exe" >"$tmp/windows.log" 2>&1 &
player=$!
id=
for _ in $(seq 300); do
  id=$(xdotool search --onlyvisible --name '^Lumo$' 2>/dev/null | head -n 1) || true
  [ -n "$id" ] && break
  sleep 0.1
done
if [ -z "$id" ]; then
  kill -0 "$player" 2>/dev/null && state="still running" || state="ended"
  fail "no window (lumo.exe $state; its output: $(tail -c 2000 "$tmp/windows.log"))"
fi
xdotool mousemove 0 0
wait_for sh -c 'pactl list short sink-inputs | grep -q .' || fail "lumo.exe opened no sound stream"

# holds REFERENCE [SECONDS]: the capture holds the reference's PCM whole
# within SECONDS (default 15).
holds() {
  /usr/bin/python3 - "$1" "$tmp/capture.raw" "${2:-15}" <<'PY'
import sys, time
ref = open(sys.argv[1], 'rb').read()[46:]
end = time.monotonic() + float(sys.argv[3])
while time.monotonic() < end:
    if ref in open(sys.argv[2], 'rb').read():
        sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
PY
}
row() { echo $((30 + 12 * ($1 - 1) + 6)); }
double_click_row() {
  xdotool mousemove --window "$id" 60 "$(row "$1")" click --repeat 2 --delay 80 1 mousemove 0 0
}

# sounding: the capture has had sound (within 15 s).
sounding() {
  /usr/bin/python3 - "$tmp/capture.raw" <<'PY'
import sys, time
end = time.monotonic() + 15
while time.monotonic() < end:
    if open(sys.argv[1], 'rb').read().strip(b"\0"):
        sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
PY
}

# 1. Wine drops what is played in the first second or so after a stream
# opens: row 2 plays first, and row 1 is double-clicked while it does.
# Wine's sound thread may miss a period on a busy machine: the
# double-click on row 1 is tried up to three times.
double_click_row 2
sounding || fail "a double-click on row 2 played nothing"
sleep 1
played=0
for try in 1 2 3; do
  double_click_row 1
  holds "$tmp/first.wav" && played=1 && break
  echo "player_playing: again (try $((try + 1))): the capture did not hold row 1's song whole"
done
[ "$played" = 1 ] || fail "a double-click on row 1 did not play its song whole"
ok "a double-click plays the row's song, the decoded PCM bit for bit"

# 2. Row 2 follows row 1. Sound while it plays, silence once Space paused it.
/usr/bin/python3 - "$tmp/capture.raw" "$tmp/second.wav" <<'PY' || fail "row 2 does not follow row 1"
import sys, time
ref = open(sys.argv[2], 'rb').read()[46:]
for _ in range(100):
    cap = open(sys.argv[1], 'rb').read()
    tail = cap[-(len(cap) % 4) - 4096 * 4:len(cap) - len(cap) % 4][:4096]
    if len(tail) == 4096 and tail.strip(b"\0") and tail in ref:
        sys.exit(0)
    time.sleep(0.1)
sys.exit(1)
PY
xdotool windowfocus --sync "$id" key space
sleep 0.5
paused_at=$(stat -c %s "$tmp/capture.raw")
sleep 2
/usr/bin/python3 - "$tmp/capture.raw" "$paused_at" <<'PY' || fail "Space did not pause: sound goes on"
import sys
cap = open(sys.argv[1], 'rb').read()[int(sys.argv[2]):]
sys.exit(0 if len(cap) > 44100 * 4 and not cap.strip(b"\0") else 1)
PY
ok "Space pauses: silence after the sound"

# menu_item ROW N [KEY...]: opens the menu on the row and picks the item N
# presses of Up away from its top (Up from the top wraps to the last
# item, 退出; the pointer may have taken the first item, from which Up
# goes there too), then KEYs in its submenu.
visible() { xdotool search --onlyvisible --name '' 2>/dev/null | sort; }
menu_item() {
  local opened=0
  visible >"$tmp/before"
  xdotool windowfocus --sync "$id" mousemove --window "$id" 60 "$(row "$1")" click 3 mousemove 0 0
  for _ in $(seq 100); do
    [ -n "$(visible | comm -13 "$tmp/before" -)" ] && opened=1 && break
    sleep 0.1
  done
  [ "$opened" = 1 ] || fail "a right click opened no menu"
  local ups=$2
  shift 2
  xdotool key --delay 100 $(printf 'Up %.0s' $(seq "$ups")) "$@" Return
}

# 3. "另存为 wav" is the sixth item from the bottom; its notice is a
# message box, closed by Return.
menu_item 1 6
wav=${first%.m4a}.wav
boxes=0
for _ in $(seq 300); do
  boxes=$(xdotool search --onlyvisible --name '^Lumo$' 2>/dev/null | wc -l)
  [ "$boxes" -gt 1 ] && break
  sleep 0.1
done
[ -s "$wav" ] || fail "另存为 wav wrote no $wav"
[ "$boxes" -gt 1 ] || fail "no notice after 另存为 wav"
box=$(xdotool search --onlyvisible --name '^Lumo$' | grep -v "^$id\$" | head -n 1)
xdotool windowfocus --sync "$box" key Return
for _ in $(seq 100); do visible | grep -qx "$box" || break; sleep 0.1; done
visible | grep -qx "$box" && fail "Return left the notice open"
/usr/bin/python3 - "$wav" "$tmp/first.wav" <<'PY' || fail "the WAV's PCM is not the decoded song's"
import sys, wave
a, b = wave.open(sys.argv[1]), wave.open(sys.argv[2])
same = a.getparams()[:3] == b.getparams()[:3] and a.readframes(a.getnframes()) == b.readframes(b.getnframes())
sys.exit(0 if same else 1)
PY
ok "另存为 wav writes the song's PCM"

# 4. The tag editor, title field focused: the title replaced by a Chinese
# one (xdotool needs time between CJK keys), then Shift+Tab to the genre.
tags() {
  /usr/bin/python3 - "$1" <<'PY'
import sys, mutagen.mp4
f = mutagen.mp4.MP4(sys.argv[1])
for k in sorted(f.tags.keys()):
    print(repr(k), repr(f.tags[k]))
PY
}
audio() { ffmpeg -v error -i "$1" -map 0:a -f md5 -; }
tags "$first" >"$tmp/tags.before"
audio "$first" >"$tmp/audio.before"
editor_window() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name '^MP4 Tag Editor' 2>/dev/null | head -n 1 && return 0
    sleep 0.1
  done
  return 1
}
# labels_drawn ID: the editor's labels are drawn in Chinese glyphs, not in
# the boxes of a face without them: in the labels' column the rows 演唱者
# and 作曲者 differ, and their last character, 者, is the same picture in
# both (boxes would make every label the same picture).
labels_drawn() {
  local at
  eval "$(xdotool getwindowgeometry --shell "$1")"
  at=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x "+" y}')
  import -window root -crop "${WIDTH}x$HEIGHT+$at" +repage -depth 8 "rgb:$tmp/editor.rgb"
  /usr/bin/python3 - "$tmp/editor.rgb" "$WIDTH" "$HEIGHT" <<'PY'
import sys
data, w, h = open(sys.argv[1], 'rb').read(), int(sys.argv[2]), int(sys.argv[3])
cols = 8 * ((w + 25) // 51)  # the labels: 8 horizontal base units from the left
ink = [[min(data[3 * (y * w + x):3 * (y * w + x) + 3]) < 128 for x in range(cols)] for y in range(h)]
bands, top = [], None
for y in range(h + 1):
    inked = y < h and any(ink[y])
    if inked and top is None:
        top = y
    elif not inked and top is not None:
        bands.append((top, y))
        top = None
if len(bands) != 7:
    sys.exit(f"{len(bands)} rows of ink in the labels' column, not 7")
(a, a_end), (b, b_end) = bands[1], bands[2]
height = max(a_end - a, b_end - b)
singer = [ink[a + i] for i in range(height)]
composer = [ink[b + i] for i in range(height)]
if singer == composer:
    sys.exit("演唱者 and 作曲者 are the same picture: boxes")
right = max(x for row in singer + composer for x in range(cols) if row[x])
same = 0
while same < 16 and all(r1[right - same] == r2[right - same] for r1, r2 in zip(singer, composer)):
    same += 1
if same < 12:
    sys.exit(f"the last character of 演唱者 and 作曲者 differs ({same} columns alike)")
PY
}
menu_item 1 5
editor=$(editor_window) || fail "编辑标记 opened no tag editor"
drawn=0
for _ in $(seq 50); do
  why=$(labels_drawn "$editor" 2>&1) && drawn=1 && break
  sleep 0.1
done
[ "$drawn" = 1 ] || fail "the tag editor's labels are not drawn in glyphs: $why"
ok "the tag editor's labels are drawn in Chinese glyphs"
xdotool windowfocus --sync "$editor" key End shift+Home
xdotool type --delay 400 "新的歌名"
xdotool key --delay 100 shift+Tab End
xdotool type --delay 100 " 2"
# "更新": from 32 to 40 horizontal base units across, 7 x 16 + 54 down in
# the client area. Without a window manager the X window is the client
# area, 51 units wide less the borders; else the caption is above it.
eval "$(xdotool getwindowgeometry --shell "$editor")"
bx=$(((WIDTH + 25) / 51)) y=$((7 * 16 + 54 + 10))
[ "$HEIGHT" -ge 220 ] && y=$((y + HEIGHT - 10 * 16 - 60 + 22))
xdotool mousemove --window "$editor" $((36 * bx)) "$y" click 1 mousemove 0 0
for _ in $(seq 100); do xdotool search --onlyvisible --name '^MP4 Tag Editor' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name '^MP4 Tag Editor' >/dev/null 2>&1 && fail "更新 left the editor open"
tags "$first" >"$tmp/tags.after"
grep -q "^'©nam' \['新的歌名'\]$" "$tmp/tags.after" || fail "the title was not saved: $(grep nam "$tmp/tags.after")"
grep -q "^'©gen' \['Electronica 2'\]$" "$tmp/tags.after" || fail "the genre was not saved: $(grep gen "$tmp/tags.after")"
diff <(grep -v "^'©nam'\|^'©gen'" "$tmp/tags.before") <(grep -v "^'©nam'\|^'©gen'" "$tmp/tags.after") ||
  fail "the other items changed"
audio "$first" | cmp -s - "$tmp/audio.before" || fail "the audio changed"
ok "the tag editor saves a Chinese title and the genre after Shift+Tab; the rest stays"
cp "$first" "$tmp/first.saved"
menu_item 1 5
editor=$(editor_window) || fail "编辑标记 opened no tag editor the second time"
xdotool windowfocus --sync "$editor" type --delay 100 "x"
xdotool key Escape
for _ in $(seq 100); do xdotool search --onlyvisible --name '^MP4 Tag Editor' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name '^MP4 Tag Editor' >/dev/null 2>&1 && fail "Escape left the editor open"
cmp -s "$first" "$tmp/first.saved" || fail "Escape wrote the song"
ok "Escape closes the editor without writing"
# With the editor open on row 1, a click on row 2 saves row 1's edit and
# shows row 2's song in the same window; Escape then writes nothing more.
cp "$second" "$tmp/second.saved"
menu_item 1 5
editor=$(editor_window) || fail "编辑标记 opened no tag editor the third time"
xdotool windowfocus --sync "$editor" key End
xdotool type --delay 100 " 3"
xdotool mousemove --window "$id" 60 "$(row 2)" click 1 mousemove 0 0
for _ in $(seq 100); do
  [ "$(xdotool getwindowname "$editor" 2>/dev/null)" = "MP4 Tag Editor - 二 长.m4a" ] && break
  sleep 0.1
done
[ "$(xdotool getwindowname "$editor")" = "MP4 Tag Editor - 二 长.m4a" ] ||
  fail "a click on row 2 did not bring its song into the editor: $(xdotool getwindowname "$editor")"
tags "$first" | grep -q "^'©nam' \['新的歌名 3'\]$" || fail "moving to row 2 did not save row 1's title"
xdotool windowfocus --sync "$editor" key Escape
for _ in $(seq 100); do xdotool search --onlyvisible --name '^MP4 Tag Editor' >/dev/null 2>&1 || break; sleep 0.1; done
cmp -s "$second" "$tmp/second.saved" || fail "row 2's song was written though nothing of it was edited"
ok "a click on another row saves the edit and shows that row's song"

# 5. "播放方式" (ninth from the bottom), its last item "随机"; then "退出".
menu_item 1 9 Right Up
menu_item 1 1
for _ in $(seq 300); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
kill -0 "$player" 2>/dev/null && fail "the menu's 退出 did not end lumo.exe"
wait "$player" || fail "lumo.exe ended with status $?"
player=
ini=$tmp/windows/Lumo.ini
cmp -s "$ini" "$tmp/ini.before" && fail "quitting did not write the settings"
for line in "File0000=Z:$first" "File0001=Z:$second" "TotalSongNo=2" "CurrentSongNo=2" \
  "PlayMode=3"; do
  grep -qxF "$line"$'\r' "$ini" || fail "the settings written lack \"$line\": $(cat "$ini")"
done
ok "quitting writes the settings and the playlist"
