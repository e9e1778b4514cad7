#!/usr/bin/env bash
# A one-shot lookup as a whole process: `regdisc-cli query` of one ID against `sqlite3` doing
# the same lookup on the same register (bench/run.sh's database: one table, indexed), with a
# warm page cache, timed by hyperfine. regdisc runs three ways: without a kept skip index
# (REGDISC_CACHE_DIR=off: the walk), with an empty cache folder before every run (the run
# builds the ID's skip index and keeps it) and with the index kept by an earlier run. SQLite
# runs as the sqlite3 shell opens a database by default, and with its database mapped
# (PRAGMA mmap_size). The rounds interleave the cases; each round's median per case is
# taken, and the median of those is printed with the ratios to sqlite3's. Then the kept
# file's size, and `--version` of both programs the same way.
#
#   bash bench/oneshot.sh [--records N] [--rounds R] [--runs M] [--workdir DIR]
#
# Defaults: 1000000 records, 5 rounds of 20 runs, work folder bench-data/ (the disc and the
# database are written once, as bench/run.sh writes them). Needs hyperfine and sqlite3.
set -euo pipefail
cd "$(dirname "$0")/.."

records=1000000
rounds=5
runs=20
work=bench-data
while [ $# -gt 0 ]; do
  case "$1" in
    --records) records=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --workdir) work=$2; shift 2 ;;
    *) echo "usage: bench/oneshot.sh [--records N] [--rounds R] [--runs M] [--workdir DIR]" >&2
       exit 2 ;;
  esac
done
command -v hyperfine >/dev/null || { echo "hyperfine is missing (apt-get install hyperfine)" >&2; exit 1; }

. bench/common.sh
bench_build regdisc-bench regdisc-cli
mkdir -p "$work"
work=$(cd "$work" && pwd)
disc=$work/disc-$records
db=$work/disc-$records.sqlite
keys=$work/keys-$records
[ -f "$disc/stkidx/security.txt" ] || "$cli" sample "$disc" --records "$records" 2>/dev/null
[ -f "$db" ] || "$bench" load "$disc" "$db"
[ -f "$keys/id.txt" ] || "$bench" keys "$disc" "$keys"
# An ID from the middle of the register's order.
id=$(sed -n "$(( $(wc -l <"$keys/id.txt") / 2 ))p" "$keys/id.txt" | tr -d ' ')
cache=$work/cache-oneshot-$records
cold=$work/cache-oneshot-cold-$records
rm -rf "$cache" "$cold"

query=("$cli" query "$disc" psm --by "依 統一編號" --key "$id")
sql="SELECT * FROM psm WHERE id >= '$id' AND id < '$id'||char(1114111) ORDER BY id LIMIT 1"
walk="env REGDISC_CACHE_DIR=off ${query[*]@Q}"
kept="env REGDISC_CACHE_DIR=${cache@Q} ${query[*]@Q}"
building="env REGDISC_CACHE_DIR=${cold@Q} ${query[*]@Q}"
sqlite="env sqlite3 ${db@Q} ${sql@Q}"
pragma="PRAGMA mmap_size=68719476736"
sqlite_mmap="env sqlite3 -cmd ${pragma@Q} ${db@Q} ${sql@Q}"

# The same record from every case.
a=$(REGDISC_CACHE_DIR=off "${query[@]}")
b=$(REGDISC_CACHE_DIR=$cache "${query[@]}")
c=$(REGDISC_CACHE_DIR=$cache "${query[@]}")
[ -n "$a" ] && [ "$a" = "$b" ] && [ "$a" = "$c" ] || { echo "the kept index answers otherwise" >&2; exit 1; }
sqlite3 "$db" "$sql" >/dev/null

echo "== one-shot query of ID $id on $records holders, warm page cache; load: $(uptime | sed 's/.*load average: //')"
declare -A medians
names=(walk kept building sqlite sqlite_mmap)
for r in $(seq "$rounds"); do
  hyperfine -N -w 3 -r "$runs" --export-json "$work/oneshot.json" \
    -n walk "$walk" -n kept "$kept" -n sqlite "$sqlite" -n sqlite_mmap "$sqlite_mmap" >/dev/null
  # The build's cost: an empty cache folder before every run.
  hyperfine -N -w 1 -r "$(( runs / 4 > 3 ? runs / 4 : 3 ))" --export-json "$work/oneshot-build.json" \
    --prepare "rm -rf ${cold@Q}" -n building "$building" >/dev/null
  for f in "$work/oneshot.json" "$work/oneshot-build.json"; do
    while read -r name median; do
      medians[$name]="${medians[$name]:-} $median"
    done < <(python3 -c 'import json,sys; [print(r["command"], r["median"]) for r in json.load(open(sys.argv[1]))["results"]]' "$f")
  done
  echo "  round $r: load $(cut -d' ' -f1 /proc/loadavg)"
done
base=$(printf '%s\n' ${medians[sqlite]} | median)
for n in "${names[@]}"; do
  m=$(printf '%s\n' ${medians[$n]} | median)
  printf '  %-12s %8.2f ms   %5.2fx sqlite3\n' "$n" "$(awk "BEGIN {print $m * 1000}")" "$(awk "BEGIN {print $m / $base}")"
done
printf '  kept file: %s bytes (%s)\n' "$(du -cb "$cache"/* | tail -1 | cut -f1)" "$(ls "$cache")"

echo "== --version; load: $(uptime | sed 's/.*load average: //')"
declare -A versions
for r in $(seq "$rounds"); do
  hyperfine -N -w 3 -r "$runs" --export-json "$work/version.json" \
    -n regdisc "$cli --version" -n sqlite "sqlite3 -version" >/dev/null
  while read -r name median; do
    versions[$name]="${versions[$name]:-} $median"
  done < <(python3 -c 'import json,sys; [print(r["command"], r["median"]) for r in json.load(open(sys.argv[1]))["results"]]' "$work/version.json")
done
v=$(printf '%s\n' ${versions[regdisc]} | median)
s=$(printf '%s\n' ${versions[sqlite]} | median)
printf '  regdisc-cli --version %.2f ms, sqlite3 -version %.2f ms, %.2fx\n' "$(awk "BEGIN {print $v * 1000}")" \
  "$(awk "BEGIN {print $s * 1000}")" "$(awk "BEGIN {print $v / $s}")"
