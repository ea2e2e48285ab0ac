#!/usr/bin/env bash
# window-picture.sh WINDOW OUT.png: saves what the player's window shows on
# the X display: its visible 300 x 120 pixels (the lyric panel below them
# is shown only in lyric mode).
set -euo pipefail
window=$1 out=$2
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "300x120+$X+$Y" +repage "$out"
