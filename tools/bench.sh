#!/usr/bin/env bash
# Every benchmark of `make bench` in one run: the shapes of result, with
# PostgreSQL's on a throwaway server started here, then the wait box's
# figures on both engines; the server is stopped whatever the outcome.
#   tools/bench.sh BUILD "BENCH_ARGS" "WAIT_BENCH_ARGS"
# BENCH_PG=no runs both without PostgreSQL: no server, no PostgreSQL rows.
set -euo pipefail
build=$1
read -ra shapeArgs <<<"${2:-}"
read -ra waitArgs <<<"${3:-}"
root=$(cd "$(dirname "$0")/.." && pwd)
pgArgs=()
if [ "${BENCH_PG:-yes}" != no ]; then
  scratch=$(mktemp -d /tmp/orderquery-bench.XXXXXX)
  chmod 755 "$scratch"
  cleanup() {
    "$root/tools/pg-test-server.sh" stop "$scratch/pg" || true
    rm -rf "$scratch"
  }
  trap cleanup EXIT
  # The server's own connection string, its first line; the pooler's is not timed.
  server=$("$root/tools/pg-test-server.sh" start "$scratch/pg")
  pgArgs=(--pg "${server%%$'\n'*}")
fi
# The shapes first; a void run (cells not painted) still lets the wait figures follow.
status=0
"$build/bench/orderquery_bench" "${pgArgs[@]}" "${shapeArgs[@]}" || status=$?
"$build/bench/orderquery_bench" --wait "${pgArgs[@]}" "${waitArgs[@]}" || status=$?
exit $status
