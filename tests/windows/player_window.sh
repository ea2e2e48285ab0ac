#!/usr/bin/env bash
# lumo.exe's window under wine against the Linux player's window on the
# same X server: each step of the table is done in both (a key, a click),
# then the window's outline must have the step's height and its picture
# must equal the Linux window's pixel for pixel (same skin, same glyphs:
# the prefix's font replacements come from scripts/test-windows.sh).
#   player_window.sh WINDOWS_PLAYER LINUX_PLAYER MEDIA_DIR
# Each player runs from a folder of its own, so its settings are made
# fresh beside it. The X server and the players end by their ids.
set -euo pipefail
win_player=$1 linux_player=$2 media=$3
wine=${LUMO_WINE64:-/usr/lib/wine/wine64}
if [ ! -x "$linux_player" ]; then
  echo "player_window: no Linux player at $linux_player"
  exit 77
fi
tmp=$(mktemp -d)
# The Linux player's runtime folder (Qt's, else it makes /tmp/runtime-USER).
export XDG_RUNTIME_DIR=$tmp
xvfb= player=
end_all() {
  local status=$?
  [ -n "$player" ] && kill "$player" 2>/dev/null && wait "$player" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
  exit "$status"
}
trap end_all EXIT

# An X server on a free display (it writes the number it took).
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ "$(wc -l <"$tmp/display")" = 1 ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$tmp/display")
# The pointer stays away from the windows: nothing is hovered.
for _ in $(seq 100); do
  xdotool mousemove 0 0 2>/dev/null && xdotool getmouselocation | grep -q "^x:0 y:0 " && break
  sleep 0.1
done

# name | what is done | the outline's height after it. Ctrl+Down (an
# extended key with a modifier) and E (a plain one) go through the key
# table; neither system has a sound device here, so the double-click
# selects the row and the song does not start.
steps=(
  "start||120"
  "volume-ctrl-down|key ctrl+Down|120"
  "equalizer|key e|120"
  "lyric-button|click 220 110|220"
  "hand-over|start|220"
  "double-click-row|double-click 60 30|220"
)

fail() { echo "player_window: $*"; exit 1; }

# waits for the player's visible window; prints its id.
window_of() {
  local id=
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name '^Lumo$' 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window of $1"
  # The pointer passes over the window and leaves it: a position the
  # window system kept from before (wine's server outlives this display)
  # is not taken for a hover.
  xdotool mousemove --window "$id" 2 60 mousemove 0 0 >/dev/null
  echo "$id"
}

# shape ID HEIGHT: waits until the outline's extents are 300 x HEIGHT.
shape() {
  for _ in $(seq 100); do
    xwininfo -shape -id "$1" | grep -q "Window shape extents:  300x$2+0+0" && return 0
    sleep 0.1
  done
  xwininfo -shape -id "$1" | grep -E "geometry|extents"
  return 1
}

# shot ID HEIGHT FILE: the window's top HEIGHT rows as raw RGB.
shot() {
  local at
  at=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x "+" y}')
  import -window root -crop "300x$2+$at" +repage -depth 8 "rgb:$3"
}

# settled ID HEIGHT FILE: the picture once two shots in a row agree.
settled() {
  shot "$1" "$2" "$3"
  for _ in $(seq 50); do
    sleep 0.1
    shot "$1" "$2" "$tmp/again"
    cmp -s "$tmp/again" "$3" && return 0
    mv "$tmp/again" "$3"
  done
}

# act ID STEP: does the step's action in window ID.
act() {
  local how=${1#*|}
  how=${how%%|*}
  case "$how" in
    "") ;;
    key*) xdotool windowfocus --sync "$2" key ${how#key } ;;
    double-click*) set -- $how "$2"; xdotool mousemove --window "$4" "$2" "$3" click --repeat 2 --delay 80 1 mousemove 0 0 ;;
    click*) set -- $how "$2"; xdotool mousemove --window "$4" "$2" "$3" click 1 mousemove 0 0 ;;
    # A later start with a song hands it to the running player and ends.
    start) "${later[@]}" "$song" || fail "the later start ended with status $?" ;;
  esac
}

# The Linux window's pictures: each taken once two in a row agree.
mkdir -p "$tmp/linux" "$tmp/windows"
song=$tmp/"歌曲 one.m4a"
cp "$media/he2-stereo.m4a" "$song"
later=(timeout 60 "$tmp/linux/lumo")
cp "$linux_player" "$tmp/linux/lumo"
QT_QPA_PLATFORM=xcb "$tmp/linux/lumo" >"$tmp/linux.log" 2>&1 &
player=$!
id=$(window_of Linux)
for step in "${steps[@]}"; do
  name=${step%%|*} height=${step##*|}
  act "$step" "$id"
  shape "$id" "$height" || fail "$name: the Linux window's outline is not 300 x $height"
  settled "$id" "$height" "$tmp/$name.linux"
done
kill "$player"
wait "$player" 2>/dev/null || true
player=
for _ in $(seq 100); do [ -z "$(xdotool search --onlyvisible --name '^Lumo$' 2>/dev/null)" ] && break; sleep 0.1; done
# Each step must have changed the picture, or its comparison proves little.
previous=
for step in "${steps[@]}"; do
  name=${step%%|*}
  if [ -n "$previous" ] && [ "$(stat -c %s "$tmp/$previous.linux")" = "$(stat -c %s "$tmp/$name.linux")" ] &&
    cmp -s "$tmp/$previous.linux" "$tmp/$name.linux"; then
    fail "$name left the Linux picture as it was"
  fi
  previous=$name
done

cp "$win_player" "$tmp/windows/lumo.exe"
later=(timeout 60 "$wine" "$tmp/windows/lumo.exe")
song="Z:$song"
"$wine" "$tmp/windows/lumo.exe" >"$tmp/windows.log" 2>&1 &
player=$!
id=$(window_of lumo.exe)
xwininfo -id "$id" | grep -q -- "-geometry 300x220" || fail "the window is not 300 x 220: $(xwininfo -id "$id" | grep geometry)"
failed=0
for step in "${steps[@]}"; do
  name=${step%%|*} height=${step##*|}
  act "$step" "$id"
  if ! shape "$id" "$height"; then
    echo "player_window: $name: the outline is not 300 x $height"
    failed=1
    continue
  fi
  # The picture settles on the Linux one, or the difference is told.
  for _ in $(seq 100); do
    shot "$id" "$height" "$tmp/$name.windows"
    cmp -s "$tmp/$name.windows" "$tmp/$name.linux" && break
    sleep 0.1
  done
  different=$( (cmp -l "$tmp/$name.windows" "$tmp/$name.linux" || true) | awk '{print int(($1 - 1) / 3)}' | sort -u | wc -l)
  if [ "$different" != 0 ]; then
    echo "player_window: $name: $different of $((300 * height)) pixels differ from the Linux window's"
    failed=1
  else
    echo "player_window: $name: 300 x $height, the Linux window's picture"
  fi
done

# The skin's minimise button puts the window into the notification area
# (wine's own tray box here); a click on the icon brings it back with the
# picture it had.
map_state() { xwininfo -id "$1" | grep -q "Map State: $2"; }
settled "$id" 220 "$tmp/before-tray.windows"
xdotool mousemove --window "$id" 255 7 click 1 mousemove 0 0
tray=
for _ in $(seq 100); do
  tray=$(xdotool search --onlyvisible --name '^Wine System Tray$' 2>/dev/null | head -n 1) || true
  [ -n "$tray" ] && map_state "$id" IsUnMapped && break
  sleep 0.1
done
[ -n "$tray" ] || fail "no tray icon after the minimise button"
map_state "$id" IsUnMapped || fail "the window stayed on the screen in the tray"
xdotool mousemove --window "$tray" 10 10 click 1 mousemove 0 0
for _ in $(seq 100); do map_state "$id" IsViewable && break; sleep 0.1; done
map_state "$id" IsViewable || fail "a click on the tray icon did not bring the window back"
for _ in $(seq 100); do
  shot "$id" 220 "$tmp/back.windows"
  cmp -s "$tmp/back.windows" "$tmp/before-tray.windows" && break
  sleep 0.1
done
cmp -s "$tmp/back.windows" "$tmp/before-tray.windows" || fail "back from the tray, the picture is not the one before"
echo "player_window: into the tray and back"

# Resting on the play button shows its tooltip (a window of its own)
# while the window has the focus.
before=$(xdotool search --onlyvisible --name '' | wc -l)
xdotool windowfocus --sync "$id" mousemove --window "$id" 128 107 mousemove --window "$id" 129 108
tip=0
for _ in $(seq 100); do
  [ "$(xdotool search --onlyvisible --name '' | wc -l)" -gt "$before" ] && tip=1 && break
  sleep 0.1
done
[ "$tip" = 1 ] || fail "no tooltip over the play button"
xdotool mousemove 0 0
for _ in $(seq 100); do
  [ "$(xdotool search --onlyvisible --name '' | wc -l)" -eq "$before" ] && tip=0 && break
  sleep 0.1
done
[ "$tip" = 0 ] || fail "the tooltip stayed when the pointer left"
echo "player_window: the play button's tooltip"

# The popup menu: a right click opens it, its last item (Up from the top
# wraps there), "退出", ends the run, and the settings are written beside
# the program as the Linux player wrote them at its end.
before=$(xdotool search --onlyvisible --name '' | wc -l)
# (Xvfb has no window manager: the keys go where the focus is put.)
xdotool windowfocus --sync "$id" mousemove --window "$id" 150 60 click 3 mousemove 0 0
opened=0
for _ in $(seq 100); do
  [ "$(xdotool search --onlyvisible --name '' | wc -l)" -gt "$before" ] && opened=1 && break
  sleep 0.1
done
[ "$opened" = 1 ] || fail "a right click opened no menu"
xdotool key Up Return
for _ in $(seq 300); do kill -0 "$player" 2>/dev/null || break; sleep 0.1; done
kill -0 "$player" 2>/dev/null && fail "the menu's quit did not end lumo.exe"
wait "$player" || fail "lumo.exe ended with status $?"
player=
# The song's path is the same file's, as each system names it.
if ! diff "$tmp/linux/Lumo.ini" <(sed 's|=Z:/|=/|' "$tmp/windows/Lumo.ini"); then
  echo "player_window: the settings written at the end differ from the Linux player's"
  failed=1
fi
exit $failed
