#!/bin/sh
# The figures of projects on a PostgreSQL server, on a throwaway server reached over the
# loopback interface (its own cluster in a temporary folder, stopped and removed at the end):
#   1. bench_pgload: WORKERS copies of the program on one project for SECONDS, on a database
#      file and on the server (ops/s, p99 of a save, refusals, lost updates, errors);
#   2. bench_pgregister: TQSHEETS opened and moving to a sheet on a register of SHEETS sheets,
#      file against server;
#   3. the simple register report (PRNQSHT, every status) of that register, file against server.
#
#   TOLLIVANT_BUILD_DIR=build sh bench/pg_figures.sh [WORKERS [SECONDS [SHEETS]]]
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLLIVANT_BUILD_DIR:-$here/build}
workers=${1:-20}
seconds=${2:-60}
sheets=${3:-100000}
if [ -z "${PG_BIN:-}" ]; then
    PG_BIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
fi
[ -x "${PG_BIN:-}/initdb" ] || { echo "pg_figures: PostgreSQL not found" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tollivant-pgbench.XXXXXX")
chmod 755 "$work"
as_server=""
if [ "$(id -u)" = 0 ]; then
    mkdir "$work/cluster"
    chown nobody "$work/cluster"
    as_server="runuser -u nobody --"
else
    mkdir "$work/cluster"
fi
cleanup() {
    status=$?
    trap - EXIT INT TERM
    if [ -f "$work/cluster/data/postmaster.pid" ]; then
        $as_server "$PG_BIN/pg_ctl" -D "$work/cluster/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
$as_server "$PG_BIN/initdb" -D "$work/cluster/data" -U tollivant -A trust -E UTF8 \
    --locale=C.UTF-8 >"$work/initdb.log" 2>&1 || { cat "$work/initdb.log" >&2; exit 1; }
# A server as shipped (fsync and synchronous commit on), reached over TCP on the loopback.
$as_server "$PG_BIN/pg_ctl" -D "$work/cluster/data" -l "$work/cluster/server.log" -w -t 60 \
    -o "-k $work/cluster -p $port -c listen_addresses=127.0.0.1 -c max_connections=100" \
    start >/dev/null
$as_server "$PG_BIN/psql" -h 127.0.0.1 -p "$port" -U tollivant -d postgres -q \
    -c "CREATE DATABASE bench" >/dev/null
server="host=127.0.0.1 port=$port database=bench user=tollivant sslmode=disable"
echo "pg_figures: PostgreSQL $("$PG_BIN/postgres" --version | awk '{print $3}') on 127.0.0.1:$port"

echo "== load: $workers workers, $seconds s"
"$build/bin/bench_pgload" --server "$server" --workers "$workers" --seconds "$seconds" || true

echo "== register of $sheets sheets"
cli="$build/bin/tollivant-cli"
[ -x "$cli" ] || cli=$(find "$build" -name tollivant-cli -type f -perm -u+x | head -n 1)
export TOLLIVANT_HOME="$work/home"
mkdir -p "$work/home" "$work/file" "$work/server"
"$cli" demo --project "$work/file" --sheets "$sheets" --types 1 --until 2026-06-30 >/dev/null
"$cli" demo --project "$work/server" --sheets "$sheets" --types 1 --until 2026-06-30 >/dev/null
"$cli" move --project "$work/server" --to-server "$server schema=register" >/dev/null
"$build/bin/bench_pgregister" "$work/file/" "$work/server/" 7

for engine in file server; do
    best=""
    for round in 1 2 3; do
        start=$(date +%s%N)
        "$cli" report --project "$work/$engine" --layout PRNQSHT --type TQ --status all \
            --as-at 2026-06-30 --pdf "$work/$engine.pdf" >/dev/null
        ms=$(( ($(date +%s%N) - start) / 1000000 ))
        if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    done
    echo "register report PRNQSHT ($engine): best of 3 $best ms, $(stat -c %s "$work/$engine.pdf") bytes"
done
