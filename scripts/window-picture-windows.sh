#!/usr/bin/env bash
# Makes docs/window-windows.png, the README's picture of lumo.exe: the demo
# song playing in the Windows window under wine on a virtual X server, with
# the lyric panel open, taken as window-picture-docs.sh takes the Linux one.
# Build first (./build-windows.sh). The wine prefix is the Windows tests'
# (build-windows/wine-prefix, made and set up here when missing); the wine
# server, the sound server (a null sink: the song plays, silently) and the
# X server are this run's own and end by their ids.
set -euo pipefail
cd "$(dirname "$0")/.."
lumo=build-windows/src/shell/win32/lumo.exe
[ -f "$lumo" ] || { echo "window-picture-windows.sh: build lumo.exe first (./build-windows.sh)" >&2; exit 1; }
wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
work=$(mktemp -d)
pids=()
end_all() {
  "$wineserver" -k 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap end_all EXIT
cp "$lumo" "$work/lumo.exe"  # settings of its own, beside this copy
cp resources/demo/demo.m4a "$work/demo.m4a"
mkdir -p "$work/Lyrics" "$work/tmp"
cp resources/demo/demo.lrc "$work/Lyrics/demo.lrc"

# The display first: wine's desktop process takes the one it finds.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
pids+=($!)
scripts/await.sh 10 test -s "$work/display"
export DISPLAY=:$(cat "$work/display")
export TMPDIR=$work/tmp XDG_RUNTIME_DIR=$work PULSE_SERVER=unix:$work/native
export WINEPREFIX=$PWD/build-windows/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
  -L "module-native-protocol-unix socket=$work/native auth-anonymous=1" \
  -L "module-null-sink sink_name=lumo rate=44100 format=s16le channels=2" >/dev/null 2>&1 &
pids+=($!)
scripts/await.sh 10 sh -c 'pactl info >/dev/null 2>&1'
fresh_prefix=0
[ -d "$WINEPREFIX" ] || fresh_prefix=1
"$wineserver" -f -p </dev/null >/dev/null 2>&1 &
pids+=($!)
"$wine" cmd /c exit </dev/null >/dev/null 2>&1
if [ "$fresh_prefix" = 1 ]; then
  # The face names mapped to the Debian fonts (regedit reads UTF-16), and
  # the sound through PulseAudio, as scripts/test-windows.sh sets them.
  { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE tests/windows/font-replacements.reg; } >"$work/fonts.reg"
  "$wine" regedit /S "Z:$work/fonts.reg" </dev/null >/dev/null 2>&1
  "$wine" regedit /S "Z:$PWD/tests/windows/wine-audio.reg" </dev/null >/dev/null 2>&1
fi

(cd "$work" && exec "$wine" "$work/lumo.exe" "Z:$work/demo.m4a" </dev/null >/dev/null 2>&1) &
pids+=($!)
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Lumo$' | head -1)
scripts/await.sh 20 sh -c 'pactl list short sink-inputs | grep -q .'
xdotool mousemove 0 0
# The lyric button: the window grows to show the lyric panel.
xdotool mousemove --window "$window" 220 110 click 1
xdotool mousemove 0 0
sleep 3  # three seconds into the song, so that its clock and lyrics show them
mkdir -p docs
scripts/window-picture.sh "$window" docs/window-windows.png 220
echo "docs/window-windows.png"
