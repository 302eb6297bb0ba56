#!/usr/bin/env bash
# Runs the whole benchmark from a clean checkout: builds the program and the benchmark, makes the
# demo databases once (bench/cache/), measures every item and the peers interleaved, several
# repetitions each, and prints one table of medians with each time as a ratio to mdb-export on the
# same file; the table is appended to bench/RESULTS.md with the date and the machine.
#
#   bench/run.sh                      all sizes (10,000, 100,000 and 1,000,000 rows)
#   SIZES="10000 100000" bench/run.sh only those sizes
#   REPS=5 REPS_LARGE=3 BUILD_DIR=build-bench NOTE="text" bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

sizes=${SIZES:-"10000 100000 1000000"}
reps=${REPS:-5}
reps_large=${REPS_LARGE:-3}
build=${BUILD_DIR:-build}
cache=$root/bench/cache
note=${NOTE:-}
# The demo databases are made for this day and every item runs on it, so the overview counts, the
# print date and the PDFs are the same from one run to the next.
export KONTROLNIK_BENCH_TODAY=2026-12-15

for tool in mdb-export node cmake ninja; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing; run scripts/install-deps.sh --tests" >&2; exit 1; }
done
if [ ! -d tests/node/node_modules/mdb-reader ]; then
  (cd tests/node && npm ci --no-audit --no-fund --loglevel=error)
fi

echo "==> Building in $build"
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target kontrolnik_bench kontrolnik mdbgen >/dev/null
bench=$root/$build/bin/kontrolnik_bench
mdbgen=$root/$build/bin/mdbgen

for n in $sizes; do
  if [ ! -f "$cache/$n/Kontrolnik.mdb" ]; then
    echo "==> Making the demo database of $n rows"
    mkdir -p "$cache/$n"
    "$mdbgen" --demo "$cache/$n/Kontrolnik.mdb.part" --rows "$n" --seed 1 --today "$KONTROLNIK_BENCH_TODAY"
    mv "$cache/$n/Kontrolnik.mdb.part" "$cache/$n/Kontrolnik.mdb"
  fi
done

export QT_QPA_PLATFORM=offscreen LANG=sk_SK.UTF-8 XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
raw=$out/raw
: >"$raw"

# mdb-reader takes minutes and gigabytes on a million rows: there it runs in the first repetition only.
items_for() {
  local n=$1 rep=$2
  echo "mdb-export cat"
  { [ "$n" -lt 1000000 ] || [ "$rep" -eq 1 ]; } && echo "mdb-reader"
  echo "startup open sorted walk csv xml program browser20 sort filter1 filter ics xlsx"
  [ "$n" -le 100000 ] && echo "pdf page1"
  return 0
}

# One measurement: appends "size item seconds cpu-seconds peak-KiB note" to the raw file.
measure() {
  local n=$1 item=$2 db=$cache/$1/Kontrolnik.mdb line
  case $item in
    mdb-export) line=$("$bench" run "$out/export.txt" mdb-export -d '|' "$db" TerminyMereni) ;;
    mdb-reader) line=$("$bench" run /dev/null node "$root/bench/mdbreader-all.mjs" "$db" TerminyMereni) ;;
    cat) line=$("$bench" run /dev/null cat "$db") ;;
    csv | xml | ics | xlsx) line=$("$bench" "$item" "$db" "$out/$item.out" 2>/dev/null) ;;
    pdf) line=$("$bench" pdf "$db" "$out/report.pdf" 2>/dev/null) ;;
    page1) line=$("$bench" page1 "$db" "$out/page1.png" 2>/dev/null) ;;
    *) line=$("$bench" "$item" "$db" 2>/dev/null) ;;
  esac
  echo "$n $item $line" >>"$raw"
  rm -f "$out"/*.out "$out"/*.out.* "$out/export.txt" "$out/report.pdf" "$out/page1.png"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for n in $sizes; do
  r=$reps
  [ "$n" -ge 1000000 ] && r=$reps_large
  for ((i = 1; i <= r; i++)); do
    echo "==> $n rows, repetition $i of $r (load $(cut -d' ' -f1 /proc/loadavg))"
    for item in $(items_for "$n" "$i"); do
      measure "$n" "$item"
    done
  done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# Medians per size and item, then the table.
table=$out/table
awk -v cache="$cache" '
  function median(list,   a, k, m) {
    k = split(list, a, " ")
    # insertion sort: a handful of values
    for (i = 2; i <= k; i++) { v = a[i]; j = i - 1; while (j > 0 && a[j] + 0 > v + 0) { a[j + 1] = a[j]; j-- } a[j + 1] = v }
    return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
  }
  {
    key = $1 SUBSEP $2
    t[key] = t[key] " " $3; c[key] = c[key] " " $4; m[key] = m[key] " " $5; runs[key]++
    if (!($1 in seen)) { seen[$1] = 1; sizes[++ns] = $1 }
    if (!($2 in seenItem)) { seenItem[$2] = 1; items[++ni] = $2 }
    if ($6 ~ /^rss_before/) note[key] = $6 " " $7 " " $8 " " $9
  }
  END {
    names["mdb-export"] = "mdb-export (peer)"; names["mdb-reader"] = "mdb-reader, every row (peer)"
    names["cat"] = "cat file > /dev/null (floor)"; names["startup"] = "Start-up work"
    names["open"] = "Browser data set open"; names["sorted"] = "Reports data set open (sorted)"; names["walk"] = "Walk first to last record"
    names["csv"] = "Delimited export"; names["xml"] = "XML export"
    names["program"] = "Program with the browser open"; names["browser20"] = "Browser opened and closed 20 times"
    names["sort"] = "Browser sorted by a text column"; names["filter1"] = "Browser filter, first match"
    names["filter"] = "Browser filter, every record searched"
    names["ics"] = "Calendar export (.ics)"; names["xlsx"] = "Spreadsheet export (.xlsx)"
    names["pdf"] = "Report to PDF (whole)"; names["page1"] = "Report, first preview page"
    printf "| Work | Rows | Runs | Median time | Ratio to mdb-export | CPU time | CPU ratio | Peak RSS | RSS / file size |\n"
    printf "|---|---:|---:|---:|---:|---:|---:|---:|---:|\n"
    for (s = 1; s <= ns; s++) {
      n = sizes[s]
      cmd = "stat -c %s " cache "/" n "/Kontrolnik.mdb"; cmd | getline fsize; close(cmd)
      ref = median(t[n SUBSEP "mdb-export"]); cref = median(c[n SUBSEP "mdb-export"])
      for (k = 1; k <= ni; k++) {
        key = n SUBSEP items[k]
        if (!(key in runs)) continue
        sec = median(t[key]); cpu = median(c[key]); kib = median(m[key])
        ratio = 0; if (ref + 0 != 0) ratio = sec / ref
        cratio = 0; if (cref + 0 != 0) cratio = cpu / cref
        printf "| %s | %d | %d | %.3f s | %.3f | %.3f s | %.3f | %.1f MB | %.2f |\n", names[items[k]], n, runs[key], sec, ratio, cpu, cratio, kib / 1024, kib * 1024 / fsize
      }
    }
    for (key in note) { split(key, p, SUBSEP); printf "\nBrowser opened and closed 20 times, %d rows (last run, KiB): %s\n", p[1], note[key] }
  }' "$raw" >"$table"

# The report's figures against the delimited export at 100,000 rows: wall time and processor time.
median_of() { # item column
  awk -v i="$1" -v col="$2" '$2 == i && $1 == 100000 { print $col }' "$raw" | sort -n |
    awk '{ a[NR] = $1 } END { if (NR) print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2) }'
}
for item in page1 pdf; do
  v=$(median_of $item 3) vc=$(median_of $item 4) r=$(median_of csv 3) rc=$(median_of csv 4)
  if [ -n "$v" ] && [ -n "$r" ]; then
    printf '\nReport %s at 100,000 rows: %s × the delimited export'"'"'s time (processor time: %s ×)\n' "$item" \
      "$(awk -v a="$v" -v b="$r" 'BEGIN { printf "%.2f", a / b }')" \
      "$(awk -v a="$vc" -v b="$rc" 'BEGIN { printf "%.2f", a / b }')" >>"$table"
  fi
done

mem=$(awk '/MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
cpu=$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
dirty=$(git diff --quiet HEAD 2>/dev/null || echo " + uncommitted changes")
{
  echo
  echo "## bench/run.sh, $(date -u '+%Y-%m-%d %H:%M UTC')${note:+: $note}"
  echo
  echo "Machine: $(nproc) cores ($cpu), $mem. Commit $commit$dirty. Load before $load_before, after $load_after."
  echo "Repetitions: $reps (1,000,000 rows: $reps_large); medians."
  echo
  cat "$table"
} | tee -a bench/RESULTS.md
