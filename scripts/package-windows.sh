#!/usr/bin/env bash
# Makes Lumo's Windows package from the Windows build (./build-windows.sh):
#   scripts/package-windows.sh [BUILD_DIR]      (default build-windows)
# writes, in BUILD_DIR/package/,
#   lumo-VERSION-windows-x64.zip   the Lumo folder: lumo.exe, lumo-tool.exe,
#                                  ffmpeg.exe, fdkaac.exe, the licences and
#                                  the change log; unpacked anywhere, it runs
#                                  (settings beside it when it may write there)
#   lumo-VERSION-setup.exe         the same, installed by a setup program made
#                                  with NSIS (resources/windows/lumo.nsi)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath "${1:-build-windows}")
deps=$build/deps
version=$(sed -n 's/^project(Lumo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
say() { echo "package-windows: $*"; }
fail() { echo "package-windows: $*" >&2; exit 1; }
[ -f "$build/build.ninja" ] || fail "no Windows build in $build: run ./build-windows.sh first"
[ -f "$deps/bin/ffmpeg.exe" ] || fail "no ffmpeg.exe in $deps/bin: run ./build-windows.sh first"
command -v makensis >/dev/null || fail "makensis is missing: bash scripts/install-deps.sh windows"
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target lumo lumo-tool aac-encoder >/dev/null

out=$build/package
stage=$out/Lumo
rm -rf "$out"
mkdir -p "$stage/licences"
# The programs without their debugging information.
strip_to() { x86_64-w64-mingw32-strip -o "$stage/$2" "$1"; }
strip_to "$build/src/shell/win32/lumo.exe" lumo.exe
strip_to "$build/tools/lumo-tool/lumo-tool.exe" lumo-tool.exe
strip_to "$build/tools/aac-encoder/fdkaac.exe" fdkaac.exe
cp "$deps/bin/ffmpeg.exe" "$stage/"

# Lumo's own notice, and those of what the programs carry inside: the
# libraries built from Debian's sources (their Debian copyright files),
# zlib and the MinGW-w64 runtime.
unix2dos_to() { sed 's/$/\r/' "$1" >"$2"; }
unix2dos_to resources/package/copyright "$stage/licences/Lumo.txt"
unix2dos_to resources/package/changelog "$stage/changelog.txt"
for lib in fdk-aac ffmpeg freetype soundtouch taglib utfcpp; do
  src=$(find "$deps/../deps-src" -maxdepth 1 -type d -name "$lib-[0-9]*" | head -n 1)
  [ -n "$src" ] && [ -f "$src/debian/copyright" ] || fail "no copyright file of $lib in $deps/../deps-src"
  unix2dos_to "$src/debian/copyright" "$stage/licences/$lib.txt"
done
unix2dos_to /usr/share/doc/libz-mingw-w64-dev/copyright "$stage/licences/zlib.txt"
unix2dos_to /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licences/mingw-w64.txt"
unix2dos_to /usr/share/doc/gcc-mingw-w64-x86-64-posix-runtime/copyright "$stage/licences/gcc-runtime.txt"

zip=$out/lumo-$version-windows-x64.zip
(cd "$out" && cmake -E tar cf "$zip" --format=zip Lumo)
setup=$out/lumo-$version-setup.exe
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" "$root/resources/windows/lumo.nsi" ||
  fail "makensis failed"
say "$(du -k "$zip" | cut -f1) KB $zip"
say "$(du -k "$setup" | cut -f1) KB $setup"
