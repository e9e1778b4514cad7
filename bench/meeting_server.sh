#!/usr/bin/env bash
# Several check-in desks on one meeting on a PostgreSQL server: a throw-away cluster in a
# temporary folder (initdb and pg_ctl, a local socket only, fsync and synchronous commit
# as a server has them by default; as the user nobody when run as root), stopped and
# removed on exit. For 1, 4 and 8 desks a new database, the meeting prepared on it from the
# sample disc of N holders (`regdisc-cli meeting new postgresql://…`), then
# regdisc-meeting-bench desks: each desk a process checking in C accounts of its own
# spread over the register; check-ins per second over all desks (from the first check-in
# to the last), a check-in's median and 99th percentile (lookup, write, commit, totals).
# The meeting opened again afterwards must count every check-in.
#
#   bash bench/meeting_server.sh [--records N] [--checkins C] [--desks "1 4 8"] [--workdir DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

records=1000000
checkins=500
desks="1 4 8"
work=bench-data
while [ $# -gt 0 ]; do
  case "$1" in
    --records) records=$2; shift 2 ;;
    --checkins) checkins=$2; shift 2 ;;
    --desks) desks=$2; shift 2 ;;
    --workdir) work=$2; shift 2 ;;
    *) echo "usage: bench/meeting_server.sh [--records N] [--checkins C] [--desks \"1 4 8\"] [--workdir DIR]" >&2; exit 2 ;;
  esac
done

. bench/common.sh
bench_build regdisc-meeting-bench regdisc-cli
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$pgbin" ] || [ ! -x "$pgbin/pg_ctl" ]; then
  echo "PostgreSQL's initdb and pg_ctl are not in /usr/lib/postgresql/*/bin (scripts/install-deps.sh installs them)" >&2
  exit 2
fi
mkdir -p "$work"
disc=$work/disc-$records
[ -d "$disc" ] || "$cli" sample "$disc" --records "$records" >/dev/null

# A short path: the socket's name must fit in a socket address.
pg=$(mktemp -d /tmp/regdisc-pg-XXXXXX)
as_owner() { (cd "$pg" && "$@"); }
if [ "$(id -u)" = 0 ]; then
  # The server refuses to run as root: the folder is nobody's, and so is the server.
  chown nobody: "$pg"
  as_owner() { (cd "$pg" && runuser -u nobody -- "$@"); }
fi
stop() {
  [ -f "$pg/data/postmaster.pid" ] && as_owner "$pgbin/pg_ctl" -D "$pg/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$pg"
}
trap stop EXIT
as_owner "$pgbin/initdb" -D "$pg/data" -A trust -U regdisc -E UTF8 --locale=C >/dev/null
as_owner "$pgbin/pg_ctl" -D "$pg/data" -l "$pg/log" -w -t 60 \
  -o "-c listen_addresses='' -c unix_socket_directories=$pg" start >/dev/null

echo "== desks on one meeting on PostgreSQL $("$pgbin/postgres" --version | awk '{print $3}'), $records holders, $checkins check-ins a desk, $(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%6s %10s %9s %14s %12s %12s\n' desks check-ins seconds check-ins/s "median ms" "p99 ms"
for n in $desks; do
  db=bench$n
  "$pgbin/createdb" -h "$pg" -U regdisc "$db"
  url="postgresql://regdisc@/$db?host=$pg"
  "$cli" meeting new "$url" --disc "$disc" --name bench --date 2026-06-15 >/dev/null
  figures=$("$build/bench/regdisc-meeting-bench" desks "$disc" "$url" "$n" "$checkins")
  read -r d total seconds rate median p99 <<<"$figures"
  printf '%6s %10s %9s %14s %12s %12s\n' "$d" "$total" "$seconds" "$rate" "$median" "$p99"
done
