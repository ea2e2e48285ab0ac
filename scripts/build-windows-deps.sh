#!/usr/bin/env bash
# Builds the libraries of Lumo's Windows build as static MinGW-w64 libraries
# from Debian's source packages, into a prefix in the Windows build folder:
#   scripts/build-windows-deps.sh [PREFIX]   (default build-windows/deps)
# FDK-AAC, SoundTouch, TagLib (with utfcpp's headers), FreeType,
# GoogleTest (from the sources Debian's googletest package ships) and
# Google Benchmark; zlib is Debian's libz-mingw-w64-dev. Then a small static
# ffmpeg.exe from Debian's ffmpeg source, with only what the converter hands
# it: the demuxers and audio decoders of the files it takes, the format
# filters, and the WAV muxer with 16-bit PCM (into PREFIX/bin). What is
# already in the prefix is kept: a second run only checks. Needs
# `scripts/install-deps.sh windows` first.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
prefix=$(realpath -m "${1:-build-windows/deps}")
work=$prefix/../deps-src
jobs=${JOBS:-$(nproc)}
toolchain=$root/cmake/mingw-w64-x86_64.cmake
mkdir -p "$prefix" "$work"

say() { echo "build-windows-deps: $*"; }
fail() { echo "build-windows-deps: $*" >&2; exit 1; }

# Unpacks Debian's source package $1 (its patches applied) once; prints
# its folder.
unpack() {
  local dir
  dir=$(find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1)
  if [ -z "$dir" ]; then
    (cd "$work" && apt-get source -q "$1" >"$work/$1.log" 2>&1) ||
      fail "'apt-get source $1' failed (see $work/$1.log): deb-src must be enabled (scripts/install-deps.sh windows)"
    dir=$(find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1)
  fi
  [ -n "$dir" ] || fail "no source folder for $1 in $work"
  echo "$dir"
}

# Configures, builds and installs the CMake project in $2 as library $1;
# the remaining arguments go to CMake.
cmake_build() {
  local name=$1 src=$2
  shift 2
  say "building $name"
  rm -rf "$work/build-$name"
  cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DLUMO_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 ||
    fail "building $name failed; its log: $work/$name.log"
  echo "$*" >"$prefix/.built-$name"
}

# True when library $1 is in the prefix, built with the options $2...
# (a change of options builds it again).
built() {
  local name=$1
  shift
  [ -f "$prefix/.built-$name" ] && [ "$(cat "$prefix/.built-$name")" = "$*" ]
}

# Builds library $1 from source folder $2 with the options $3... unless
# the prefix holds it built so.
library() {
  local name=$1 src=$2
  shift 2
  built "$name" "$@" || cmake_build "$name" "$src" "$@"
}

# zlib: Debian's MinGW build (libz-mingw-w64-dev), static.
zlib=(-DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a)
library fdk-aac "$(unpack fdk-aac)" -DBUILD_PROGRAMS=OFF
library soundtouch "$(unpack soundtouch)" -DSOUNDSTRETCH=OFF -DSOUNDTOUCH_DLL=OFF
if ! built utfcpp; then
  src=$(unpack utfcpp)
  mkdir -p "$prefix/include"
  cp -r "$src/source/." "$prefix/include/"
  echo >"$prefix/.built-utfcpp"
fi
library taglib "$(unpack taglib)" -DBUILD_TESTING=OFF -DBUILD_EXAMPLES=OFF \
  -DBUILD_BINDINGS=OFF -DCMAKE_CXX_FLAGS="-I$prefix/include" "${zlib[@]}"
# The same zlib as TagLib's (FreeType's own copy would clash with it).
library freetype "$(unpack freetype)" -DFT_REQUIRE_ZLIB=ON "${zlib[@]}" -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
library googletest /usr/src/googletest -Dgtest_disable_pthreads=OFF
# Google Benchmark for the Windows benchmarks (its tarball has no git tags:
# the version is given).
library benchmark "$(unpack benchmark)" -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
  -DGIT_VERSION=1.7.1

# ffmpeg.exe: the containers and audio codecs of the files the converter
# takes (wav ape aac ac3 mp3 mp4/m4a/3gp/mov mpg/vob/dat avi ogg flv voc au
# mpc aiff flac amr rm/ra asf/wma/wmv, and Matroska, WavPack, TTA, DTS),
# decoded to the WAV stream the encoder reads; nothing else (no video
# decoders, network, devices or scaling), so that it builds in little time.
ffmpeg_demuxers=wav,w64,aiff,au,voc,caf,ape,aac,ac3,eac3,mp3,mov,mpegps,mpegts,avi,ogg,flv,mpc,mpc8
ffmpeg_demuxers+=,flac,amr,rm,asf,dts,truehd,mlp,tta,wv,matroska
ffmpeg_decoders=aac,aac_latm,ac3,eac3,mp1,mp1float,mp2,mp2float,mp3,mp3float,ape,alac,flac,vorbis
ffmpeg_decoders+=,opus,wmav1,wmav2,wmapro,wmalossless,amrnb,amrwb,cook,ra_144,ra_288,sipr,atrac3
ffmpeg_decoders+=,mpc7,mpc8,gsm,gsm_ms,truehd,mlp,dca,tta,wavpack,pcm*,adpcm*
ffmpeg_parsers=aac,aac_latm,ac3,mpegaudio,flac,vorbis,opus,mlp,dca,amr,gsm,sipr,cook
ffmpeg_options=(--target-os=mingw32 --arch=x86_64 --enable-cross-compile
  --cross-prefix=x86_64-w64-mingw32- --cc=x86_64-w64-mingw32-gcc-posix --extra-ldflags=-static
  --disable-autodetect --disable-everything --disable-doc --disable-debug --disable-ffplay
  --disable-ffprobe --disable-network --disable-avdevice --disable-swscale --disable-postproc
  --enable-protocol=file,pipe --enable-demuxer=$ffmpeg_demuxers "--enable-decoder=$ffmpeg_decoders"
  --enable-parser=$ffmpeg_parsers --enable-muxer=wav --enable-encoder=pcm_s16le
  --enable-filter=aformat,aresample,anull,atrim,format,null)
if ! built ffmpeg "${ffmpeg_options[@]}" || [ ! -f "$prefix/bin/ffmpeg.exe" ]; then
  src=$(unpack ffmpeg)
  say "building ffmpeg.exe"
  rm -rf "$work/build-ffmpeg"
  mkdir -p "$work/build-ffmpeg" "$prefix/bin"
  (cd "$work/build-ffmpeg" && "$src/configure" "${ffmpeg_options[@]}" && make -j "$jobs" ffmpeg.exe) \
    >"$work/ffmpeg.log" 2>&1 || fail "building ffmpeg.exe failed; its log: $work/ffmpeg.log"
  cp "$work/build-ffmpeg/ffmpeg.exe" "$prefix/bin/"
  echo "${ffmpeg_options[*]}" >"$prefix/.built-ffmpeg"
fi
say "libraries and ffmpeg.exe in $prefix"
