#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests: its own folder, a unix socket
# in that folder, no TCP listener; and pgbouncer in front of it, in
# transaction pooling, on a socket of its own in the same folder.
#   tools/pg-test-server.sh start DIR   prints the server's connection string,
#                                       then the pooler's
#   tools/pg-test-server.sh stop DIR
set -euo pipefail
action=$1
dir=$2
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

# The server refuses to run as root; as root, run it as the postgres user.
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  as_server=(runuser -u postgres --)
fi

case "$action" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir"
  chmod 700 "$dir"
  "${as_server[@]}" "$bindir/initdb" -D "$dir/data" -U orderquery --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
    || { cat "$dir/initdb.log" >&2; exit 1; }
  "${as_server[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off -c max_connections=300" start >/dev/null \
    || { cat "$dir/server.log" >&2; exit 1; }
  # Transaction pooling: any server connection may serve the next
  # transaction, so nothing of a session outlives its transaction.
  cat >"$dir/pgbouncer.ini" <<INI
[databases]
* = host=$dir port=5432 user=orderquery
[pgbouncer]
listen_addr =
listen_port = 6432
unix_socket_dir = $dir
auth_type = any
pool_mode = transaction
default_pool_size = 4
min_pool_size = 3
server_round_robin = 1
max_client_conn = 200
server_reset_query =
ignore_startup_parameters = extra_float_digits
logfile = $dir/pgbouncer.log
pidfile = $dir/pgbouncer.pid
INI
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir/pgbouncer.ini"
  "${as_server[@]}" /usr/sbin/pgbouncer -d "$dir/pgbouncer.ini" >"$dir/pgbouncer.out" 2>&1 \
    || { cat "$dir/pgbouncer.out" "$dir/pgbouncer.log" >&2; exit 1; }
  for _ in $(seq 50); do [ -S "$dir/.s.PGSQL.6432" ] && break; sleep 0.1; done
  echo "host=$dir user=orderquery dbname=postgres"
  echo "host=$dir port=6432 user=orderquery dbname=postgres"
  ;;
stop)
  [ -f "$dir/pgbouncer.pid" ] && kill "$(cat "$dir/pgbouncer.pid")" 2>/dev/null || true
  [ -d "$dir/data" ] && "${as_server[@]}" "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
