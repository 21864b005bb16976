#!/usr/bin/env bash
# Runs every test: starts a throwaway PostgreSQL server for the tests that run
# on both backends, runs ctest, and stops the server whatever the outcome.
set -euo pipefail
build=${1:-build}
jobs=${2:-$(nproc)}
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
cd "$build"
ctest --output-on-failure -j "$jobs"
