#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for
# SECONDS (default 20) over its seed corpus. A crash fails the run.
# FUZZ_ONLY=fuzz_NAME runs one target.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLUMO_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)"
# Seeds: the shared test media plus each target's own seeds folder.
bash tests/data/make-media.sh build/testdata >/dev/null
status=0
for target in build-fuzz/tests/fuzz/${FUZZ_ONLY:-fuzz_*}; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=()
  [ -d "tests/fuzz/seeds/${name#fuzz_}" ] && seeds+=("tests/fuzz/seeds/${name#fuzz_}")
  [ -f "tests/fuzz/${name}.seeds" ] && while read -r s; do seeds+=("build/testdata/$s"); done < "tests/fuzz/${name}.seeds"
  seeddir=build-fuzz/seeds/$name
  rm -rf "$seeddir"; mkdir -p "$seeddir"
  for s in "${seeds[@]}"; do [ -e "$s" ] && cp -r "$s" "$seeddir/" 2>/dev/null || true; done
  echo "fuzz: $name for ${seconds}s"
  # A fixed seed makes a run repeat the same inputs; a longer run goes past them.
  if ! ASAN_OPTIONS=detect_leaks=1 "$target" -seed=1 -max_total_time="$seconds" -max_len=65536 \
      -rss_limit_mb=2048 -print_final_stats=0 -artifact_prefix=build-fuzz/ "$corpus" "$seeddir" >build-fuzz/$name.log 2>&1; then
    echo "fuzz: $name FAILED"; tail -40 build-fuzz/$name.log; status=1
  fi
done
[ $status -eq 0 ] && echo "fuzz: all targets clean"
exit $status
