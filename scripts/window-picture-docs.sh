#!/usr/bin/env bash
# Makes docs/window.png, the README's picture of the player: the demo song
# playing in the real window on a virtual X server, taken as run.sh takes
# its picture, with the lyric panel open. Build first (./run.sh or cmake --build build --target lumo).
set -euo pipefail
cd "$(dirname "$0")/.."
lumo=build/src/shell/lumo
[ -x "$lumo" ] || { echo "window-picture-docs.sh: build lumo first" >&2; exit 1; }
work=$(mktemp -d)
cp "$lumo" "$work/lumo"  # settings of its own, beside this copy
cp resources/demo/demo.m4a "$work/demo.m4a"
mkdir -p "$work/Lyrics"
cp resources/demo/demo.lrc "$work/Lyrics/demo.lrc"
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null)
xvfb=$!
read -r number <&3
export DISPLAY=":$number" SDL_AUDIODRIVER=dummy
"$work/lumo" "$work/demo.m4a" 2>/dev/null &
player=$!
trap 'kill "$player" 2>/dev/null; wait "$player" 2>/dev/null; kill "$xvfb"; rm -rf "$work"' EXIT
window=$(xdotool search --sync --onlyvisible --name '^Lumo$' | head -1)
scripts/await.sh 10 grep -qs SDLAudio /proc/"$player"/task/*/comm
# The lyric button: the window grows to show the lyric panel.
xdotool mousemove --window "$window" 220 110 click 1
xdotool mousemove 0 0
sleep 3  # three seconds into the song, so that its clock and lyrics show them
mkdir -p docs
scripts/window-picture.sh "$window" docs/window.png 220
echo "docs/window.png"
