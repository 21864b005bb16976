#!/usr/bin/env bash
# Every benchmark of `make bench` in one run: the shapes of result, with
# PostgreSQL's on a throwaway server started here, then the wait box's
# figures on both engines, the statement guard and find in the result; the
# server is stopped whatever the outcome.
# What the two print, less the progress lines, then replaces
# bench/RESULTS.md (its history is git's).
#   tools/bench.sh BUILD "BENCH_ARGS" "WAIT_BENCH_ARGS"
# BENCH_PG=no runs both without PostgreSQL: no server, no PostgreSQL rows.
set -euo pipefail
build=$1
read -ra shapeArgs <<<"${2:-}"
read -ra waitArgs <<<"${3:-}"
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d /tmp/orderquery-bench.XXXXXX)
chmod 755 "$scratch"
cleanup() {
  [ "${BENCH_PG:-yes}" = no ] || "$root/tools/pg-test-server.sh" stop "$scratch/pg" || true
  rm -rf "$scratch"
}
trap cleanup EXIT
pgArgs=()
if [ "${BENCH_PG:-yes}" != no ]; then
  # The server's own connection string, its first line; the pooler's is not timed.
  server=$("$root/tools/pg-test-server.sh" start "$scratch/pg")
  pgArgs=(--pg "${server%%$'\n'*}")
fi
# The shapes first; a void run (cells not painted) still lets the wait figures follow.
status=0
"$build/bench/orderquery_bench" "${pgArgs[@]}" "${shapeArgs[@]}" | tee "$scratch/shapes" || status=$?
"$build/bench/orderquery_bench" --wait "${pgArgs[@]}" "${waitArgs[@]}" | tee "$scratch/wait" || status=$?
"$build/bench/orderquery_bench" --guard "${pgArgs[@]}" | tee "$scratch/guard" || status=$?
"$build/bench/orderquery_bench" --find | tee "$scratch/find" || status=$?

results() {
  grep -v -E '^(generating .*…|round [0-9]+ of [0-9]+ done)$' "$1" || true
}
commit=$(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)
git -C "$root" diff --quiet HEAD -- . ':!bench/RESULTS.md' 2>/dev/null || commit+=" with uncommitted changes"
{
  echo "# The bench's latest results"
  echo
  echo "Written by \`make bench\` (tools/bench.sh) on $(date -u +%Y-%m-%d), commit $commit;"
  echo "$(nproc) cores of $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), $(free -g | awk '/^Mem:/ { print $2 }') GB."
  echo "BENCH_ARGS: ${2:-none}; WAIT_BENCH_ARGS: ${3:-none}; PostgreSQL: $([ "${BENCH_PG:-yes}" = no ] && echo 'left out (BENCH_PG=no)' || echo 'a throwaway server on a unix socket')."
  echo "What the goals are and why: docs/DEVELOPERS.md."
  echo
  echo "## Shapes of result"
  results "$scratch/shapes"
  echo
  echo "## The wait box"
  results "$scratch/wait"
  echo
  echo "## The statement guard"
  results "$scratch/guard"
  echo
  echo "## Find in the result"
  results "$scratch/find"
} >"$scratch/RESULTS.md"
mv "$scratch/RESULTS.md" "$root/bench/RESULTS.md"
exit $status
