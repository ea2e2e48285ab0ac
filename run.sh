#!/usr/bin/env bash
# Installs what is missing, builds Lumo and starts it.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
demo=build/demo.m4a
[ -s "$demo" ] || cp resources/demo/demo.m4a "$demo"
exec build/tools/lumo-tool/lumo-tool decode "$demo" build/demo.wav "$@"
