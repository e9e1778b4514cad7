#!/usr/bin/env bash
# The meeting's check-in beside SQLite: a sample disc of N holder records and the same
# register in SQLite (written once, kept under the work folder), then regdisc-meeting-bench:
# the meeting prepared and reopened, and C check-ins by account spread over the register,
# each beside the same lookup and insert done by SQLite alone; medians, 99th percentiles
# and the ratio, and the sync of a page alone (what every acknowledged check-in waits for).
#
#   bash bench/meeting.sh [--records N] [--checkins C] [--workdir DIR]
set -euo pipefail
cd "$(dirname "$0")/.."

records=1000000
checkins=2000
work=bench-data
while [ $# -gt 0 ]; do
  case "$1" in
    --records) records=$2; shift 2 ;;
    --checkins) checkins=$2; shift 2 ;;
    --workdir) work=$2; shift 2 ;;
    *) echo "usage: bench/meeting.sh [--records N] [--checkins C] [--workdir DIR]" >&2; exit 2 ;;
  esac
done

. bench/common.sh
bench_build regdisc-bench regdisc-meeting-bench regdisc-cli regdisc-pdfcopy
mkdir -p "$work"
disc=$work/disc-$records
db=$work/disc-$records.sqlite
[ -d "$disc" ] || "$cli" sample "$disc" --records "$records" >/dev/null
[ -f "$db" ] || "$bench" load "$disc" "$db"
echo "== check-ins at $records holders, $(date -u '+%Y-%m-%d %H:%M UTC'), load $(cut -d' ' -f1-3 /proc/loadavg)"
"$build/bench/regdisc-meeting-bench" "$disc" "$db" "$work" "$checkins"
