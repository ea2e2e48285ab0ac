#!/usr/bin/env bash
# Builds the Windows programs and runs their tests under wine (ctest label
# "windows"), after the Linux build: its lumo-tool is the reference the
# Windows one is compared with, and its test media are reused.
#   scripts/test-windows.sh LINUX_BUILD_DIR
# The run makes a wine prefix of its own in the Windows build folder
# (reused by later runs), starts one persistent wine server for the whole
# run (else every program waits for the server to time out), and ends that
# server by its id when done.
set -euo pipefail
cd "$(dirname "$0")/.."
linux_build=$(realpath "${1:-build}")
jobs=$(nproc)
start=$(date +%s)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

# The prefix, TMPDIR (a folder of this run's own, removed at its end) and
# the wine server of this run (scripts/windows-session.sh), also for the
# test lists the build takes from the programs.
. scripts/windows-session.sh
rm -rf "$PWD/build-windows/tmp"
xvfb=
end_wine() {
  [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; } || true
  end_wine_session
  [ -z "${LUMO_FULL_DISK:-}" ] || umount "$small_disk" 2>/dev/null || true
  rm -rf "$TMPDIR"
}
trap end_wine EXIT
start_wine_session
configure_windows_build -DLUMO_TESTS=ON -DLUMO_BENCH=OFF -DLUMO_WERROR=$werror \
  -DLUMO_LINUX_TOOL="$linux_build/tools/lumo-tool/lumo-tool" -DLUMO_MEDIA_DIR="$linux_build/testdata"
cmake --build build-windows -j "$jobs"
# The zip and the setup program, which the package test installs.
bash scripts/package-windows.sh build-windows

# The face names of the player mapped to the fonts the Linux build uses
# (regedit reads UTF-16).
{ printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE tests/windows/font-replacements.reg; } \
  >build-windows/font-replacements.reg
"$wine64" regedit /S "$(realpath build-windows/font-replacements.reg)" </dev/null >/dev/null 2>&1
# Sound through PulseAudio (the sound test starts a server of its own).
"$wine64" regedit /S "$(realpath tests/windows/wine-audio.reg)" </dev/null >/dev/null 2>&1
# A small disk that fills up, for the full-disk case (mounted where the
# system allows it: as root), unmounted at the end.
small_disk=$TMPDIR/small-disk
mkdir -p "$small_disk"
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=256k tmpfs "$small_disk" 2>/dev/null; then
  export LUMO_FULL_DISK="Z:$small_disk"
fi
# An X server for the whole run: the prefix's desktop process, started by
# the first program that needs it (DirectSound's does), stays on the display
# it met; without one (or on a test's own server, which ends with the
# test) later windows of the session could not be made. The window tests
# show their windows on servers of their own.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$TMPDIR/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$TMPDIR/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$TMPDIR/display")
status=0
(cd build-windows && ctest -L windows --output-on-failure -j "$jobs" --timeout 900) 2>&1 |
  tee build-windows/ctest.log || status=1
echo "test-windows: the Windows part took $(($(date +%s) - start)) s"
exit $status
