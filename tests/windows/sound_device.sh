#!/usr/bin/env bash
# The sound device under wine: with no sound server DirectSound fails and
# lumo-tool.exe says "no sound device" (exit 1), as the Linux tool does
# without one; when the server goes away while a song plays (the device
# lost), the tool neither crashes nor hangs: it runs to the end of its
# --seconds, closes the stream and exits 0, as the Linux tool does. The
# server is ended by its id.
#   sound_device.sh WINDOWS_TOOL LINUX_TOOL MEDIA_DIR
set -euo pipefail
win_tool=$1 linux_tool=$2 media=$3
wine=${LUMO_WINE64:-/usr/lib/wine/wine64}
tmp=$(mktemp -d)
server=
cleanup() {
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  [ -z "$server" ] || wait "$server" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
export HOME=$tmp XDG_RUNTIME_DIR=$tmp DBUS_SESSION_BUS_ADDRESS=disabled:
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Exit status $1 and "no sound device" in the output of the rest.
expect_no_device() {
  local want=$1 status=0
  shift
  "$@" >"$tmp/out" 2>&1 || status=$?
  [ "$status" = "$want" ] && grep -q "no sound device" "$tmp/out" ||
    fail "$* gave $status: $(cat "$tmp/out")"
}

# No server at all (nothing listens on the socket named).
export PULSE_SERVER=unix:$tmp/none
expect_no_device 1 "$wine" "$win_tool" sound-check
expect_no_device 1 "$wine" "$win_tool" play "$media/short-lc.m4a"
# Each system's hint: SDL's drivers mean nothing on Windows.
grep -q "SDL_AUDIODRIVER" "$tmp/out" && fail "the Windows hint names SDL: $(cat "$tmp/out")"
grep -q "playback device" "$tmp/out" || fail "no Windows hint: $(cat "$tmp/out")"
SDL_AUDIODRIVER=pulseaudio expect_no_device 1 "$linux_tool" sound-check
SDL_AUDIODRIVER=pulseaudio expect_no_device 1 "$linux_tool" play "$media/short-lc.m4a"
grep -q "try SDL_AUDIODRIVER=dummy or disk" "$tmp/out" || fail "no Linux hint: $(cat "$tmp/out")"

# The server goes away two seconds into the song.
export PULSE_SERVER=unix:$tmp/native
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
  --log-target=file:"$tmp/pulse.log" \
  -L "module-native-protocol-unix socket=$tmp/native auth-anonymous=1" \
  -L "module-null-sink sink_name=lumo rate=44100 format=s16le channels=2" &
server=$!
for _ in $(seq 200); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
status=0
timeout 60 "$wine" "$win_tool" play "$media/long-he1.m4a" --seconds 6 >"$tmp/play" 2>&1 &
tool=$!
for _ in $(seq 400); do grep -q "position 2 s" "$tmp/play" && break; sleep 0.05; done
grep -q "position 2 s" "$tmp/play" || fail "the song did not play: $(cat "$tmp/play")"
kill "$server"
wait "$server" 2>/dev/null || true
server=
wait "$tool" || status=$?
[ "$status" = 0 ] || fail "the tool gave $status after the device was lost: $(cat "$tmp/play")"
grep -q "event StreamClosed" "$tmp/play" || fail "no StreamClosed after the device was lost: $(cat "$tmp/play")"

[ "$failed" = 0 ] && echo "sound_device: no device and a lost device handled"
exit "$failed"
