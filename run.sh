#!/usr/bin/env bash
# Installs what is missing, builds Lumo and starts it.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
demo=build/demo.m4a
[ -s "$demo" ] || cp resources/demo/demo.m4a "$demo"
tool=build/tools/lumo-tool/lumo-tool
# Without a sound device (a server, a container) the song still plays, in
# real time and silently, through SDL's dummy driver.
if [ -z "${SDL_AUDIODRIVER:-}" ] && ! "$tool" sound-check >/dev/null 2>&1; then
  echo "run.sh: no sound device found; playing through SDL's silent dummy driver instead"
  export SDL_AUDIODRIVER=dummy
fi
exec "$tool" play "$demo" "$@"
