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
# The tests' output is kept: their summary is printed again at the very
# end, after the fuzzing's lines, and sets the exit status with them.
status=0
(cd build && ctest --output-on-failure -j "$jobs" --timeout 900) 2>&1 | tee build/ctest.log ||
  status=1

# The Windows programs, cross-built and tested under wine
# (WINDOWS=0 ./test.sh leaves them out).
if [ "${WINDOWS:-1}" != "0" ]; then
  bash scripts/test-windows.sh build || status=1
fi

if [ "${FUZZ_SECONDS:-10}" != "0" ]; then
  bash scripts/fuzz.sh "${FUZZ_SECONDS:-10}" || status=1
fi

if [ "${SANITIZE:-0}" = "1" ]; then
  bash scripts/sanitize.sh || status=1
fi

echo
if [ "${WINDOWS:-1}" != "0" ] && [ -f build-windows/ctest.log ]; then
  echo "test.sh: the Windows tests' summary (under wine)"
  grep -E 'tests passed, ' build-windows/ctest.log || echo "the Windows tests did not run"
fi
echo "test.sh: the tests' summary"
sed -n '/tests passed, /,$p' build/ctest.log
exit $status
