#!/usr/bin/env bash
# The setup program (scripts/package-windows.sh) in a wine prefix of the
# test's own: it installs silently (/S) into Program Files\Lumo with the
# Start-menu entry and "Open with"; the installed lumo-tool.exe decodes a
# song as the Linux tool does and converts one through the installed
# ffmpeg.exe and fdkaac.exe; the installed lumo.exe starts and shows its
# window; the uninstaller takes all of it away again. The test's wine
# server and X server end by their ids.
#   package.sh SETUP_EXE LINUX_TOOL MEDIA_DIR
set -euo pipefail
setup=$1 linux_tool=$2 media=$3
wine=${LUMO_WINE64:-/usr/lib/wine/wine64}
wineserver=$(dirname "$wine")/wineserver
if [ ! -f "$setup" ]; then
  echo "package: no setup program at $setup (scripts/package-windows.sh makes it)"
  exit 77
fi
tmp=$(mktemp -d)
export WINEPREFIX=$tmp/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
server= xvfb= player= locked=
end_all() {
  local status=$?
  [ -n "$locked" ] && chattr -i "$locked"
  [ -n "$player" ] && kill "$player" 2>/dev/null && wait "$player" 2>/dev/null || true
  if [ -n "$server" ]; then
    "$wineserver" -k 2>/dev/null || true
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null || true
  rm -rf "$tmp"
  exit "$status"
}
trap end_all EXIT
fail() {
  echo "FAIL $*"
  exit 1
}
ok() { echo "ok   $*"; }
# wait_for SECONDS COMMAND...: until COMMAND succeeds (false after SECONDS).
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# The X server first: the prefix's desktop process, started with it, shows
# the windows on it.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
wait_for 10 test -s "$tmp/display" || fail "no X server"
export DISPLAY=:$(cat "$tmp/display")
"$wineserver" -f -p </dev/null >/dev/null 2>&1 &
server=$!
"$wine" cmd /c exit </dev/null >/dev/null 2>&1
cp "$setup" "$tmp/setup.exe"
"$wine" "$tmp/setup.exe" /S </dev/null >/dev/null 2>&1 || fail "the setup program gave $?"
dir="$WINEPREFIX/drive_c/Program Files/Lumo"
for f in lumo.exe lumo-tool.exe ffmpeg.exe fdkaac.exe uninstall.exe licences/Lumo.txt licences/fdk-aac.txt; do
  [ -f "$dir/$f" ] || fail "not installed: $f"
done
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Lumo"
[ -f "$menu/Lumo.lnk" ] || fail "no Start-menu entry"
registry() { "$wine" reg query "$1" /v "$2" </dev/null 2>/dev/null | tr -d '\r'; }
registry 'HKLM\Software\Classes\Lumo.AudioFile\shell\open\command' '' |
  grep -qF '"C:\Program Files\Lumo\lumo.exe" "%1"' || fail "no open command"
for ext in m4a mp3 flac wma; do
  registry "HKLM\\Software\\Classes\\.$ext\\OpenWithProgids" Lumo.AudioFile | grep -q Lumo.AudioFile ||
    fail "Lumo not under Open with for .$ext"
done
ok "installed: the programs, the Start-menu entry, Open with"

# The installed tool: settings beside the program when its folder is
# writable, else in %APPDATA%\Lumo; a song decoded as the Linux tool decodes it, a song converted
# through the installed ffmpeg.exe and fdkaac.exe.
tool() { "$wine" "C:\\Program Files\\Lumo\\lumo-tool.exe" "$@" </dev/null 2>&1 | tr -d '\r'; }
tool where | grep -qx "iniPath=C:/Program Files/Lumo/Lumo.ini" || fail "settings not beside the program: $(tool where)"
# A folder the program may not write to (the immutable attribute stops
# root too, where the file system has it): the settings go to %APPDATA%.
if chattr +i "$dir" 2>/dev/null; then
  locked=$dir
  tool where | grep -qx "iniPath=C:/users/[^/]*/AppData/Roaming/Lumo/Lumo.ini" ||
    fail "settings not in %APPDATA% beside a read-only program: $(tool where)"
  chattr -i "$dir"
  locked=
fi
cp "$media/he2-stereo.m4a" "$tmp/song.m4a"
tool decode "$tmp/song.m4a" "$tmp/win.wav" >/dev/null
"$linux_tool" decode "$tmp/song.m4a" "$tmp/lin.wav" >/dev/null 2>&1
cmp -s "$tmp/win.wav" "$tmp/lin.wav" || fail "the installed lumo-tool.exe decodes otherwise"
cp "$media/conv-stereo.mp3" "$tmp/tune.mp3"
tool convert "$tmp/tune.mp3" --bitrate 32000 | grep -q "^converted: " || fail "the installed tool did not convert"
"$linux_tool" probe "$tmp/tune.m4a" | grep -q "^lengthFrom=iTunSMPB" || fail "the conversion has no gapless length"
ok "the installed lumo-tool.exe decodes and converts"

# The installed player starts and shows its 300 x 120 window.
(cd "$tmp" && exec "$wine" "C:\\Program Files\\Lumo\\lumo.exe") </dev/null >/dev/null 2>&1 &
player=$!
shown() { xdotool search --onlyvisible --name '^Lumo$' >"$tmp/window" 2>/dev/null; }
wait_for 60 shown || fail "the installed lumo.exe shows no window"
id=$(head -n 1 "$tmp/window")
narrow() { xwininfo -shape -id "$id" | grep -q 'Window shape extents:  300x120+0+0'; }
wait_for 10 narrow ||
  fail "the window is not 300 x 120: $(xwininfo -shape -id "$id" | grep extents)"
kill "$player"
wait "$player" 2>/dev/null || true
player=
ok "the installed lumo.exe shows its window"

# The uninstaller copies itself away and ends at once; the copy removes
# the folder, the menu entry and the keys.
"$wine" "C:\\Program Files\\Lumo\\uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the uninstaller gave $?"
wait_for 60 test ! -e "$dir" || fail "left: $(ls -A "$dir")"
# (the menu entries go after the folder)
wait_for 60 test ! -e "$menu" || fail "left the Start-menu folder"
for key in 'HKLM\Software\Classes\Lumo.AudioFile' 'HKLM\Software\Classes\Applications\lumo.exe' \
  'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumo' 'HKLM\Software\Classes\.flac'; do
  ! "$wine" reg query "$key" </dev/null >/dev/null 2>&1 || fail "left the key $key"
done
registry 'HKLM\Software\Classes\.mp3\OpenWithProgids' Lumo.AudioFile | grep -q Lumo.AudioFile &&
  fail "left Lumo under Open with for .mp3"
ok "uninstalled: nothing left"
