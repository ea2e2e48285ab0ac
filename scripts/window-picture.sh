#!/usr/bin/env bash
# window-picture.sh WINDOW OUT.png [HEIGHT]: saves what the player's window
# shows on the X display: its top 300 x 120 pixels, or 300 x HEIGHT (220
# shows the lyric panel of lyric mode too).
set -euo pipefail
window=$1 out=$2 height=${3:-120}
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "300x$height+$X+$Y" +repage "$out"
