#!/bin/sh
# Runs the tests that touch storage once more with their projects on a PostgreSQL server: a
# throwaway cluster in a temporary folder (its own Unix socket and a free port on the loopback
# interface, no system service), stopped and removed when the run ends, also when a test fails
# or the run is interrupted.
#
#   scripts/test-postgres.sh [ctest arguments...]
#
# TOLLIVANT_BUILD_DIR names the build folder (default: build); PG_BIN the folder of initdb and
# pg_ctl (default: the newest /usr/lib/postgresql/*/bin). Without PostgreSQL the run is skipped.
set -eu

here=$(cd "$(dirname "$0")/.." && pwd)
build=${TOLLIVANT_BUILD_DIR:-$here/build}
if [ -z "${PG_BIN:-}" ]; then
    PG_BIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
fi
if [ -z "$PG_BIN" ] || [ ! -x "$PG_BIN/initdb" ]; then
    echo "test-postgres: PostgreSQL server programs not found (install postgresql); skipped"
    exit 0
fi
if [ ! -d "$build" ]; then
    echo "test-postgres: no build folder $build (run scripts/test.sh first)" >&2
    exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tollivant-pg.XXXXXX")
chmod 755 "$work"
# The server refuses to run as root: it runs as an ordinary user then.
as_server=""
if [ "$(id -u)" = 0 ]; then
    owner=nobody
    chown "$owner" "$work"
    as_server="runuser -u $owner --"
fi

cleanup() {
    status=$?
    trap - EXIT INT TERM
    if [ -f "$work/data/postmaster.pid" ]; then
        $as_server "$PG_BIN/pg_ctl" -D "$work/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT TERM

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
$as_server "$PG_BIN/initdb" -D "$work/data" -U tollivant -A trust -E UTF8 --no-sync \
    --locale=C.UTF-8 >"$work/initdb.log" 2>&1 || { cat "$work/initdb.log" >&2; exit 1; }
# One login needs its password (scram-sha-256), so that asking for it is tested; the others
# are trusted. The first matching line of pg_hba.conf wins.
pw_user=tollivant_pw
pw_secret=$(python3 -c 'import secrets; print(secrets.token_hex(12))')
{ printf 'local all %s scram-sha-256\nhost all %s 127.0.0.1/32 scram-sha-256\n' \
    "$pw_user" "$pw_user"; cat "$work/data/pg_hba.conf"; } >"$work/pg_hba.conf"
cat "$work/pg_hba.conf" >"$work/data/pg_hba.conf"
$as_server "$PG_BIN/pg_ctl" -D "$work/data" -l "$work/server.log" -w -t 60 \
    -o "-k $work -p $port -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" \
    start >/dev/null || { cat "$work/server.log" >&2; exit 1; }
$as_server "$PG_BIN/psql" -h "$work" -p "$port" -U tollivant -d postgres -q \
    -c "CREATE DATABASE tollivant_test" >/dev/null
$as_server "$PG_BIN/psql" -h "$work" -p "$port" -U tollivant -d postgres -q \
    -c "SET password_encryption = 'scram-sha-256'" \
    -c "CREATE ROLE $pw_user LOGIN PASSWORD '$pw_secret'" \
    -c "GRANT CREATE ON DATABASE tollivant_test TO $pw_user" >/dev/null
export TOLLIVANT_TEST_PG_PASSWORD_LOGIN="host=$work port=$port database=tollivant_test user=$pw_user sslmode=disable"
export TOLLIVANT_TEST_PG_PASSWORD="$pw_secret"

export TOLLIVANT_TEST_PG="host=$work port=$port database=tollivant_test user=tollivant sslmode=disable"
echo "test-postgres: server on port $port, socket in $work"

# The tests whose projects live in storage; those about the file itself (its journal, its
# damage, its name in a folder) are left to the main run.
tests='tst_storage|tst_structureupgrade|tst_tablebuilder|tst_postgres|tst_companies|tst_referencechange|tst_projectdetails|tst_projectnumber|tst_financialdetails|tst_querystatus|tst_querytypes|tst_projectcalendar|tst_editconflicts|tst_exchange|tst_companyreports|tst_workday|tst_registerselection|tst_sheetlist|tst_querysheets|tst_recipients|tst_sheetsave|tst_querynumbering|tst_companyscreens|tst_querytypescreens|tst_calendarscreen|tst_querysheetscreen|tst_projectmove|tst_projectmovescreen|tst_serverpassword|tst_killedclient'
cd "$build"
QT_QPA_PLATFORM=offscreen ctest -R "^($tests)" --output-on-failure "$@"
