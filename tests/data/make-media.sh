#!/usr/bin/env bash
# Makes the media files the tests share into OUT (default ./testdata) with
# the real tools: sox synthesises, fdkaac and ffmpeg encode. Each media-*.sh
# beside this script adds its own files; a file that exists is kept, so a
# second run costs nothing.
set -euo pipefail
out=${1:-testdata}
mkdir -p "$out"
here=$(cd "$(dirname "$0")" && pwd)
export OUT=$(cd "$out" && pwd)
for script in "$here"/media-*.sh; do
  [ -f "$script" ] || continue
  bash "$script"
done
echo "media ready in $OUT"
