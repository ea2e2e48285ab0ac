#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for
# SECONDS (default 10) over its seed corpus. A crash fails the run.
# FUZZ_ONLY=fuzz_NAME runs one target.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
mkdir -p build-fuzz
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLUMO_FUZZ=ON >build-fuzz/configure.log ||
  { cat build-fuzz/configure.log >&2; echo "fuzz: configuring the clang build failed (above)" >&2; exit 1; }
# The build's lines go to a log, shown when it fails.
cmake --build build-fuzz -j "$(nproc)" --target fuzz_all >build-fuzz/build.log 2>&1 ||
  { tail -40 build-fuzz/build.log >&2; echo "fuzz: building the targets failed (above)" >&2; exit 1; }
# Seeds: the shared test media plus each target's own seeds folder.
bash tests/data/make-media.sh build/testdata >build-fuzz/media.log ||
  { cat build-fuzz/media.log >&2; echo "fuzz: making the seed media failed (above)" >&2; exit 1; }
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
  # Its temporary files in a folder of its own, removed after the run
  # (also those of a crashed run).
  tmp=build-fuzz/tmp/$name
  rm -rf "$tmp"; mkdir -p "$tmp"
  echo "fuzz: $name for ${seconds}s"
  # A fixed seed makes a run repeat the same inputs; a longer run goes past them.
  if ! TMPDIR=$PWD/$tmp ASAN_OPTIONS=detect_leaks=1 "$target" -seed=1 -max_total_time="$seconds" -max_len=65536 \
      -rss_limit_mb=2048 -print_final_stats=0 -artifact_prefix=build-fuzz/ "$corpus" "$seeddir" >build-fuzz/$name.log 2>&1; then
    echo "fuzz: $name FAILED"; tail -40 build-fuzz/$name.log; status=1
  fi
  rm -rf "$tmp"
done
[ $status -eq 0 ] && echo "fuzz: all targets clean"
exit $status
