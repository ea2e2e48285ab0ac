#!/usr/bin/env bash
# await.sh SECONDS COMMAND...: runs COMMAND every 50 ms until it succeeds;
# fails when it has not succeeded within SECONDS.
set -uo pipefail
limit=$1; shift
end=$((SECONDS + limit))
until "$@"; do
  [ "$SECONDS" -lt "$end" ] || exit 1
  sleep 0.05
done
