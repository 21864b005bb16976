#!/usr/bin/env bash
# The wait box's figures (orderquery_bench --wait) on both engines: starts a
# throwaway PostgreSQL server for the slow statement there, stops it after.
#   tools/bench-wait.sh BUILD [ARGS...]
set -euo pipefail
build=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d /tmp/orderquery-bench.XXXXXX)
chmod 755 "$scratch"
cleanup() {
  "$root/tools/pg-test-server.sh" stop "$scratch/pg" || true
  rm -rf "$scratch"
}
trap cleanup EXIT
pg=$("$root/tools/pg-test-server.sh" start "$scratch/pg")
"$build/bench/orderquery_bench" --wait --pg "$pg" "$@"
