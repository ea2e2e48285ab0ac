#!/usr/bin/env bash
# Installs what is missing, builds Lumo, runs every test, then runs each
# fuzz target for a short, bounded time.
#   ./test.sh            everything
#   WINDOWS=0 ./test.sh        skip the Windows build and its tests under wine
#   FUZZ_SECONDS=0 ./test.sh   skip the fuzzing pass
#   SANITIZE=1 ./test.sh       also run the engine's tests under Thread- and
#                              AddressSanitizer (about 6 minutes more)
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh test

jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMO_WERROR=$werror \
  -DLUMO_TESTS=ON -DLUMO_BENCH=ON
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs" --timeout 900)

# The Windows programs, cross-built and tested under wine
# (WINDOWS=0 ./test.sh leaves them out).
if [ "${WINDOWS:-1}" != "0" ]; then
  bash scripts/test-windows.sh build
fi

if [ "${FUZZ_SECONDS:-10}" != "0" ]; then
  bash scripts/fuzz.sh "${FUZZ_SECONDS:-10}"
fi

if [ "${SANITIZE:-0}" = "1" ]; then
  bash scripts/sanitize.sh
fi
