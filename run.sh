#!/usr/bin/env bash
# Installs what is missing, builds Lumo and starts the player with the given
# files, or with the demo song when none is given.
#
# Without a display (no DISPLAY, no WAYLAND_DISPLAY) the player runs on a
# virtual X server with SDL's silent driver; once the song plays, a picture
# of the window is saved and its path printed. The player runs until it is
# closed or this script is interrupted.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh run
# Without the test set (./test.sh installs it) the build leaves out the
# tests and benchmarks, which need GoogleTest and Google Benchmark.
options=()
mkdir -p build
bash scripts/install-deps.sh --missing test >/dev/null || options=(-DLUMO_TESTS=OFF -DLUMO_BENCH=OFF)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >build/configure.log ||
  { cat build/configure.log >&2; echo "run.sh: configuring the build failed (above)" >&2; exit 1; }
cmake --build build -j "$(nproc)" --target lumo lumo-tool
lumo=build/src/shell/lumo
tool=build/tools/lumo-tool/lumo-tool
files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  demo=build/demo.m4a
  [ -s "$demo" ] || cp resources/demo/demo.m4a "$demo"
  # Its lyrics, in the player's lyrics folder (beside the executable).
  lyrics=build/src/shell/Lyrics
  mkdir -p "$lyrics"
  [ -e "$lyrics/demo.lrc" ] || cp resources/demo/demo.lrc "$lyrics/demo.lrc"
  files=("$demo")
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  # Without a sound device (a server, a container) the song still plays, in
  # real time and silently, through SDL's dummy driver.
  if [ -z "${SDL_AUDIODRIVER:-}" ] && ! "$tool" sound-check >/dev/null 2>&1; then
    echo "run.sh: no sound device found; playing through SDL's silent dummy driver instead"
    export SDL_AUDIODRIVER=dummy
  fi
  exec "$lumo" "${files[@]}"
fi

echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set):" \
  "starting a virtual X server and playing silently"
# Its messages go to a log, shown when it does not start. It runs in a
# session of its own, so that Ctrl+C reaches the player alone and the server
# goes only after the player has ended (below).
exec 3< <(exec setsid Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>build/xvfb.log)
xvfb=$!
read -r number <&3 || { cat build/xvfb.log >&2; echo "run.sh: the virtual X server did not start (its messages above)" >&2; exit 1; }
export DISPLAY=":$number"
export SDL_AUDIODRIVER=dummy
# Outside a desktop session there is no runtime folder either: the player
# gets one of its own (else Qt makes /tmp/runtime-$USER and leaves it).
runtime=
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  runtime=$(mktemp -d)
  export XDG_RUNTIME_DIR=$runtime
fi
"$lumo" "${files[@]}" &
player=$!
# Each step whatever the one before gave (the player may have ended already:
# its kill and wait then fail, and errexit must not skip the server's end).
trap '{ kill "$player" 2>/dev/null; wait "$player" 2>/dev/null; kill "$xvfb" 2>/dev/null
  [ -z "$runtime" ] || rm -rf "$runtime"; } || true' EXIT
trap 'exit 130' INT TERM

# The window appears; the song has started once SDL's playback thread runs
# (the device check at start-up has ended before the window is shown).
window=$(xdotool search --sync --onlyvisible --name '^Lumo$' | head -1)
scripts/await-sound.sh "$player" "${files[@]}" || true
picture=build/lumo-window.png
scripts/window-picture.sh "$window" "$picture"
echo "run.sh: the player runs on the virtual display $DISPLAY; picture of its window: $picture"
echo "run.sh: press Ctrl+C to stop"
wait "$player"
