#!/usr/bin/env bash
# Runs every test: starts a throwaway PostgreSQL server, and pgbouncer in
# front of it, for the tests that run on every backend; runs ctest in each
# build folder given, the folders side by side (most tests wait on the
# database, not on a core), each one's output shown whole once it is done;
# stops both servers whatever the outcome.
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

{ read -r ORDERQUERY_TEST_PG; read -r ORDERQUERY_TEST_PGBOUNCER; } < <("$root/tools/pg-test-server.sh" start "$scratch/pg")
[ -n "$ORDERQUERY_TEST_PGBOUNCER" ] || { echo "the test servers did not start" >&2; exit 1; }
export ORDERQUERY_TEST_PG ORDERQUERY_TEST_PGBOUNCER
export QT_QPA_PLATFORM=offscreen
# The cores shared between the builds: a sanitizer build on an overloaded
# machine is slow enough to outwait what the tests wait for.
each=$(( (jobs + ${#builds[@]} - 1) / ${#builds[@]} ))
for i in "${!builds[@]}"; do
  (cd "${builds[$i]}" && ctest --output-on-failure -j "$each") >"$scratch/tests-$i.log" 2>&1 &
  pids[$i]=$!
done
failed=0
for i in "${!builds[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  echo "== tests in ${builds[$i]}"
  cat "$scratch/tests-$i.log"
  [ "$status" -eq 0 ] || failed=1
done
exit $failed
