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

# Wine's server keeps its socket in a folder under TMPDIR (also for the
# test lists the build takes from the programs), and the tests their files:
# a folder of this run's own, removed at its end.
export TMPDIR=$PWD/build-windows/tmp
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
trap 'rm -rf "$TMPDIR"' EXIT
# The prefix of this run's own, also for the test lists the build takes.
export WINEPREFIX=$PWD/build-windows/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine maps the Unix file names through the locale's codeset: UTF-8, as the
# programs' own narrow strings are, whatever the caller's locale.
export LC_ALL=C.UTF-8
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
# The server of this run's own (the prefix is this run's: no other user):
# -p keeps it for the whole run, -f in the foreground, so that it is this
# script's child and ends by its id. Its services (and the server) must
# not hold this script's output open: they get /dev/null.
"$wineserver" -f -p </dev/null >/dev/null 2>&1 &
server=$!
# At the end the server ends the programs of this prefix (its services
# too) and itself; should it not answer, it is ended by its id.
end_wine() {
  "$wineserver" -k 2>/dev/null || true
  [ -z "${LUMO_FULL_DISK:-}" ] || umount "$small_disk" 2>/dev/null || true
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$TMPDIR"
}
trap end_wine EXIT
# Made (about 5 s) on the first run; every later program starts at once.
"$wine64" cmd /c exit </dev/null >/dev/null 2>&1
bash scripts/build-windows-deps.sh build-windows/deps
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DLUMO_WINDOWS_PREFIX="$PWD/build-windows/deps" \
  -DLUMO_TESTS=ON -DLUMO_BENCH=OFF -DLUMO_WERROR=$werror \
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
status=0
(cd build-windows && ctest -L windows --output-on-failure -j "$jobs" --timeout 900) 2>&1 |
  tee build-windows/ctest.log || status=1
echo "test-windows: the Windows part took $(($(date +%s) - start)) s"
exit $status
