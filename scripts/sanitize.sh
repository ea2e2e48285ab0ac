#!/usr/bin/env bash
# Builds the engine's and the converter's tests and lumo-tool with ThreadSanitizer and with
# AddressSanitizer (+UndefinedBehaviorSanitizer) and runs them. Under AddressSanitizer the
# window tests' player also quits during a lyric search in traditional mode (the search reads
# the BIG5/GBK tables that the quit frees). The window toolkit itself is not built with
# ThreadSanitizer, so the player is not run under it.
#   scripts/sanitize.sh            both
#   scripts/sanitize.sh thread     only ThreadSanitizer (build-tsan/)
#   scripts/sanitize.sh address    only AddressSanitizer (build-asan/)
set -euo pipefail
cd "$(dirname "$0")/.."
kinds=("${@:-thread address}")
read -r -a kinds <<<"${kinds[*]}"
status=0
for kind in "${kinds[@]}"; do
  case $kind in
    thread) dir=build-tsan; sanitize=thread ;;
    address) dir=build-asan; sanitize=address,undefined ;;
    *) echo "sanitize.sh: unknown kind '$kind' (thread or address)" >&2; exit 2 ;;
  esac
  echo "== $sanitize: building into $dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMO_SANITIZE="$sanitize" \
    -DLUMO_BENCH=OFF >/dev/null
  targets=(test_engine test_convert lumo-tool)
  [ "$kind" = address ] && targets+=(test_shell)
  cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"
  bash tests/data/make-media.sh "$dir/testdata" >/dev/null
  export LUMO_TESTDATA=$PWD/$dir/testdata LUMO_TOOL=$PWD/$dir/tools/lumo-tool/lumo-tool LUMO_SOURCE=$PWD
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ASAN_OPTIONS="detect_leaks=1"
  export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
  for suite in engine convert; do
    echo "== $sanitize: running test_$suite"
    if ! "$dir/tests/$suite/test_$suite"; then status=1; fi
  done
  if [ "$kind" = address ]; then
    echo "== $sanitize: quitting the player during a lyric search in traditional mode"
    # The toolkit's own allocations that live until exit are no leaks of the player's.
    if ! ASAN_OPTIONS="detect_leaks=0" "$dir/tests/shell/test_shell" \
        --gtest_filter='LyricSearchWindow.QuittingDuringATraditionalModeSearch*'; then
      status=1
    fi
  fi
done
exit $status
