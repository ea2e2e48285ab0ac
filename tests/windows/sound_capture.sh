#!/usr/bin/env bash
# lumo-tool.exe plays songs through DirectSound under wine into a sound
# server of this test's own (PulseAudio with a null sink); what reached the
# sink, captured from its monitor, must be the Linux tool's decoded PCM bit
# for bit (volume 0 dB, the sink at the song's rate). The server and the
# capture are ended by their ids.
# Wine's output to the server drops what is played in the first second or
# so after the device opens (up to 1.6 s measured), and the last few
# milliseconds before the program closes it (10-20 ms measured): each case
# checks a song played between two others, without gaps between them.
#   sound_capture.sh WINDOWS_TOOL LINUX_TOOL MEDIA_DIR
set -euo pipefail
win_tool=$1 linux_tool=$2 media=$3
wine=${LUMO_WINE64:-/usr/lib/wine/wine64}
tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT
export HOME=$tmp XDG_RUNTIME_DIR=$tmp DBUS_SESSION_BUS_ADDRESS=disabled:
export PULSE_SERVER=unix:$tmp/native

# Waits (at most 10 s) until the command succeeds.
wait_for() {
  for _ in $(seq 200); do "$@" >/dev/null 2>&1 && return 0; sleep 0.05; done
  echo "gave up waiting for: $*"
  return 1
}

# name | song played first | song checked | song played last | sink rate
cases=(
  "lc|he2-stereo.m4a|short-lc.m4a|short-lc.m4a|44100"
  "he1|lc-stereo.m4a|he1-stereo.m4a|short-lc.m4a|44100"
)
failed=0
# One case, once: sets `why` to why it failed, empty when what was played
# came through whole.
play_case() {
  local name=$1 first=$2 song=$3 last=$4 rate=$5 server capture status
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
    --log-target=file:"$tmp/pulse-$name.log" \
    -L "module-native-protocol-unix socket=$tmp/native auth-anonymous=1" \
    -L "module-null-sink sink_name=lumo rate=$rate format=s16le channels=2" &
  server=$!
  pids+=("$server")
  wait_for pactl info
  parec --latency-msec=10 -d lumo.monitor --format=s16le --rate="$rate" --channels=2 --raw \
    >"$tmp/$name.raw" &
  capture=$!
  pids+=("$capture")
  wait_for sh -c 'pactl list short source-outputs | grep -q .'
  "$linux_tool" decode "$media/$song" "$tmp/$name.wav" >/dev/null 2>&1
  status=0
  "$wine" "$win_tool" play "$media/$first" "$media/$song" "$media/$last" >"$tmp/$name.out" 2>&1 || status=$?
  # What the server still held when the program ended reaches the capture.
  why=$(/usr/bin/python3 - "$tmp/$name.wav" "$tmp/$name.raw" <<'PY'
import sys, time
ref = open(sys.argv[1], 'rb').read()[46:]
body = ref
for _ in range(100):
    cap = open(sys.argv[2], 'rb').read()
    if body in cap:
        sys.exit(0)
    time.sleep(0.05)
probe = ref[len(ref) // 2:len(ref) // 2 + 64]
print("the capture (%d bytes) does not hold the song's %d bytes whole (its middle %s)" %
      (len(cap), len(ref), "is there" if probe in cap else "is missing"))
PY
) || true
  kill "$capture" "$server" 2>/dev/null || true
  wait "$capture" "$server" 2>/dev/null || true
  [ "$status" = 0 ] || why="exit status $status: $(tail -3 "$tmp/$name.out") $why"
  return 0
}

# Wine's sound thread is not paced when the machine is busy: a period it
# misses breaks the capture's bit-for-bit run. A case that fails is played
# again, up to three times in all, and each failure is told.
for entry in "${cases[@]}"; do
  IFS='|' read -r name first song last rate <<<"$entry"
  play_case "$name" "$first" "$song" "$last" "$rate"
  for try in 2 3; do
    [ -n "$why" ] || break
    echo "again $name (try $try; before: $why)"
    play_case "$name" "$first" "$song" "$last" "$rate"
  done
  if [ -n "$why" ]; then
    echo "FAIL $name: $why"
    failed=$((failed + 1))
  else
    echo "ok   $name"
  fi
done
echo "$(( ${#cases[@]} - failed )) passed, $failed failed"
[ "$failed" -eq 0 ]
