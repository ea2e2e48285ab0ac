#!/usr/bin/env bash
# await-sound.sh PID [FILE...]: waits until the player PID has started its
# sound (SDL's playback thread runs), saying what it waits for; fails with a
# warning when the song has not started in time. A FILE of another format
# is converted to M4A first, which takes longer.
set -uo pipefail
player=$1; shift
limit=10
for file in "$@"; do
  case "${file,,}" in
    *.m4a) ;;
    *) if [ -f "$file" ]; then
         echo "run.sh: $file is converted to M4A first; waiting for it to play"
         limit=300
       fi ;;
  esac
done
# The glob is expanded anew at each try: the thread appears later.
if ! "$(dirname "$0")/await.sh" "$limit" bash -c 'grep -qs SDLAudio /proc/"$1"/task/*/comm' _ "$player"; then
  echo "run.sh: the song did not start within $limit s (see the window)"
  exit 1
fi
