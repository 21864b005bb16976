#!/usr/bin/env bash
# Runs every test: starts a throwaway PostgreSQL server for the tests that run
# on both backends, runs ctest in each build folder given, and stops the
# server whatever the outcome.
#   tools/run-tests.sh [BUILD [JOBS [MORE_BUILDS...]]]
set -euo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
builds=("$build" "${@:3}")
root=$(cd "$(dirname "$0")/.." && pwd)

scratch=$(mktemp -d /tmp/orderquery-tests.XXXXXX)
chmod 755 "$scratch"
cleanup() {
  "$root/tools/pg-test-server.sh" stop "$scratch/pg" || true
  rm -rf "$scratch"
}
trap cleanup EXIT

ORDERQUERY_TEST_PG=$("$root/tools/pg-test-server.sh" start "$scratch/pg")
export ORDERQUERY_TEST_PG
export QT_QPA_PLATFORM=offscreen
failed=0
for dir in "${builds[@]}"; do
  echo "== tests in $dir"
  (cd "$dir" && ctest --output-on-failure -j "$jobs") || failed=1
done
exit $failed
