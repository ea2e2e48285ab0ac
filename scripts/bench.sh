#!/usr/bin/env bash
# Builds (Release) and runs every benchmark program, or the ones named:
#   scripts/bench.sh              all of bench/bench_*.cpp
#   scripts/bench.sh decode text  bench_decode and bench_text
# Songs are made once with sox and fdkaac into $TMPDIR/lumo-bench.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >/dev/null
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMO_TESTS=OFF >/dev/null
cmake --build build-bench -j "$(nproc)"
if [ $# -gt 0 ]; then names=("$@"); else
  names=(); for f in bench/bench_*.cpp; do n=$(basename "$f" .cpp); [ "$n" = bench_support ] || names+=("${n#bench_}"); done
fi
for n in "${names[@]}"; do
  echo "=== bench_$n"
  "build-bench/bench/bench_$n"
done
