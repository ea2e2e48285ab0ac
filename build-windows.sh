#!/usr/bin/env bash
# Builds Lumo's Windows programs (lumo-tool.exe and the tests) with the
# MinGW-w64 cross compiler, into build-windows/:
#   ./build-windows.sh            install what is missing, build the
#                                 libraries once, then the programs
#   LUMO_TESTS=OFF ./build-windows.sh   the programs without the tests
# The programs run on 64-bit Windows 10 or later, and here under wine64.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh windows
. scripts/windows-session.sh
configure_windows_build -DLUMO_TESTS="${LUMO_TESTS:-ON}" -DLUMO_BENCH=OFF -DLUMO_WERROR="${LUMO_WERROR:-OFF}"
cmake --build build-windows -j "${JOBS:-$(nproc)}"
