#!/usr/bin/env bash
# Runs the whole benchmark from a clean checkout: builds the program and the benchmark, makes the
# demo databases once (bench/cache/), measures every item and the peers interleaved, several
# repetitions each, and prints one table of medians with each time as a ratio to mdb-export on the
# same file; the table is appended to bench/RESULTS.md with the date and the machine.
#
# Each size is measured on two layouts of the same rows: "compact" (mdbgen's default, text
# compressed) and "access" (text stored as a Jet writer without Unicode compression stores it,
# so more pages to read). A second table gives the steps of the real program (kontrolnik_bench
# steps): each from the user's click to its result, with the longest time the window's event
# loop did not turn.
#
#   bench/run.sh                      all sizes (10,000, 100,000 and 1,000,000 rows), both layouts
#   SIZES="10000 100000" LAYOUTS=access bench/run.sh   only those
#   ITEMS="startup csv" bench/run.sh  only those items (mdb-export and cat always run, mdb-reader
#                                     only when named)
#   REPS=5 REPS_LARGE=3 BUILD_DIR=build-bench NOTE="text" bench/run.sh
#   BEFORE_DIR=/path/to/older/build bench/run.sh
#                                     also measures every item with that build's kontrolnik_bench,
#                                     right after the current one on the same file, as "… (before)"
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

sizes=${SIZES:-"10000 100000 1000000"}
layouts=${LAYOUTS:-"compact access"}
only_items=${ITEMS:-}
reps=${REPS:-5}
reps_large=${REPS_LARGE:-3}
build=${BUILD_DIR:-build}
cache=$root/bench/cache
note=${NOTE:-}
before_dir=${BEFORE_DIR:-}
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
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" -j2 --target kontrolnik_bench kontrolnik mdbgen >/dev/null
bench=$root/$build/bin/kontrolnik_bench
before_bench=
if [ -n "$before_dir" ]; then
  before_bench=$(cd "$before_dir" && pwd)/bin/kontrolnik_bench
  [ -x "$before_bench" ] || { echo "run.sh: no kontrolnik_bench in $before_dir/bin" >&2; exit 1; }
fi
mdbgen=$root/$build/bin/mdbgen

# The data set of one measurement: "N" (compact layout) or "access/N", a folder under bench/cache.
datasets=
for n in $sizes; do
  for layout in $layouts; do
    case $layout in
      compact) d=$n ;;
      access) d=access/$n ;;
      *) echo "run.sh: unknown layout $layout" >&2; exit 1 ;;
    esac
    datasets="$datasets $d"
    if [ ! -f "$cache/$d/Kontrolnik.mdb" ]; then
      echo "==> Making the demo database $d"
      mkdir -p "$cache/$d"
      "$mdbgen" --demo "$cache/$d/Kontrolnik.mdb.part" --rows "$n" --seed 1 --today "$KONTROLNIK_BENCH_TODAY" --layout "$layout"
      mv "$cache/$d/Kontrolnik.mdb.part" "$cache/$d/Kontrolnik.mdb"
    fi
  done
done

export QT_QPA_PLATFORM=offscreen LANG=sk_SK.UTF-8 XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
raw=$out/raw
steps=$out/steps
: >"$raw"
: >"$steps"

# mdb-reader takes minutes and gigabytes on a million rows: there it runs in the first repetition only.
items_for() {
  local n=$1 rep=$2 item
  echo "mdb-export cat"
  if [ -z "$only_items" ] || [[ " $only_items " == *" mdb-reader "* ]]; then
    { [ "$n" -lt 1000000 ] || [ "$rep" -eq 1 ]; } && echo "mdb-reader"
  fi
  for item in startup open sorted walk csv xml program browser20 sort filter1 filter ics xlsx pdf page1 steps; do
    if [ -z "$only_items" ] || [[ " $only_items " == *" $item "* ]]; then echo "$item"; fi
  done
  return 0
}

# One measurement: appends "dataset item seconds cpu-seconds peak-KiB note" to the raw file; the
# steps of the real program go to the steps file as "dataset step seconds cpu stall stall-cpu peak".
measure() {
  local n=$1 item=$2 db=$cache/$1/Kontrolnik.mdb line bench=${3:-$bench} tag=${4:-}
  case $item in
    steps)
      mkdir -p "$out/steps.d"
      "$bench" steps "$db" "$out/steps.d" 2>/dev/null |
        awk -v n="$n" -v tag="$tag" '$1 == "step" { print n, $2 tag, $3, $4, $5, $6, $8 }' >>"$steps"
      rm -rf "$out/steps.d"
      return ;;
    mdb-export) line=$("$bench" run "$out/export.txt" mdb-export -d '|' "$db" TerminyMereni) ;;
    mdb-reader) line=$("$bench" run /dev/null node "$root/bench/mdbreader-all.mjs" "$db" TerminyMereni) ;;
    cat) line=$("$bench" run /dev/null cat "$db") ;;
    csv | xml | ics | xlsx) line=$("$bench" "$item" "$db" "$out/$item.out" 2>/dev/null) ;;
    pdf) line=$("$bench" pdf "$db" "$out/report.pdf" 2>/dev/null) ;;
    page1) line=$("$bench" page1 "$db" "$out/page1.png" 2>/dev/null) ;;
    *) line=$("$bench" "$item" "$db" 2>/dev/null) ;;
  esac
  echo "$n $item$tag $line" >>"$raw"
  rm -f "$out"/*.out "$out"/*.out.* "$out/export.txt" "$out/report.pdf" "$out/page1.png"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for d in $datasets; do
  n=${d##*/}
  r=$reps
  [ "$n" -ge 1000000 ] && r=$reps_large
  for ((i = 1; i <= r; i++)); do
    echo "==> $d rows, repetition $i of $r (load $(cut -d' ' -f1 /proc/loadavg))"
    for item in $(items_for "$n" "$i"); do
      measure "$d" "$item"
      case $item in mdb-export | mdb-reader | cat) ;; *)
        [ -z "$before_bench" ] || measure "$d" "$item" "$before_bench" "@before" ;;
      esac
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
        split(items[k], parts, "@"); label = names[parts[1]] (parts[2] != "" ? " (" parts[2] ")" : "")
        printf "| %s | %s | %d | %.3f s | %.3f | %.3f s | %.3f | %.1f MB | %.2f |\n", label, n, runs[key], sec, ratio, cpu, cratio, kib / 1024, kib * 1024 / fsize
      }
    }
    for (key in note) { split(key, p, SUBSEP); printf "\nBrowser opened and closed 20 times, %s rows (last run, KiB): %s\n", p[1], note[key] }
  }' "$raw" >"$table"

# The steps of the real program, against mdb-export of the same file in the same run.
if [ -s "$steps" ]; then
  awk -v cache="$cache" '
    function median(list,   a, k, i, j, v) {
      k = split(list, a, " ")
      for (i = 2; i <= k; i++) { v = a[i]; j = i - 1; while (j > 0 && a[j] + 0 > v + 0) { a[j + 1] = a[j]; j-- } a[j + 1] = v }
      return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
    }
    FNR == NR { if ($2 == "mdb-export") { rt[$1] = rt[$1] " " $3; rc[$1] = rc[$1] " " $4 } next }
    {
      key = $1 SUBSEP $2
      t[key] = t[key] " " $3; c[key] = c[key] " " $4; st[key] = st[key] " " $5; sc[key] = sc[key] " " $6
      m[key] = m[key] " " $7; runs[key]++
      if (!($1 in seen)) { seen[$1] = 1; sets[++ns] = $1 }
      if (!($2 in seenStep)) { seenStep[$2] = 1; names[++nn] = $2 }
    }
    END {
      printf "\n| Step of the program | Rows | Runs | Median time | Ratio to mdb-export | CPU time | CPU ratio | Longest stall | Longest stall, CPU | Peak RSS | RSS / file size |\n"
      printf "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n"
      for (s = 1; s <= ns; s++) {
        d = sets[s]
        cmd = "stat -c %s " cache "/" d "/Kontrolnik.mdb"; cmd | getline fsize; close(cmd)
        ref = median(rt[d]); cref = median(rc[d])
        for (k = 1; k <= nn; k++) {
          key = d SUBSEP names[k]
          if (!(key in runs)) continue
          sec = median(t[key]); cpu = median(c[key]); kib = median(m[key])
          printf "| %s | %s | %d | %.3f s | %.3f | %.3f s | %.3f | %.3f s | %.3f s | %.1f MB | %.2f |\n", names[k], d, runs[key], sec, ref ? sec / ref : 0, cpu, cref ? cpu / cref : 0, median(st[key]), median(sc[key]), kib / 1024, kib * 1024 / fsize
        }
      }
    }' "$raw" "$steps" >>"$table"
fi

# The whole report's PDF against the delimited export of the same file: wall time and processor time.
median_of() { # dataset item column
  awk -v d="$1" -v i="$2" -v col="$3" '$2 == i && $1 == d { print $col }' "$raw" | sort -n |
    awk '{ a[NR] = $1 } END { if (NR) print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2) }'
}
for d in $datasets; do
 for tag in "" ${before_bench:+@before}; do
  v=$(median_of "$d" pdf$tag 3) vc=$(median_of "$d" pdf$tag 4) r=$(median_of "$d" csv$tag 3) rc=$(median_of "$d" csv$tag 4)
  if [ -n "$v" ] && [ -n "$r" ]; then
    printf '\nReport to PDF%s, %s: %s × the delimited export'"'"'s time (processor time: %s ×)\n' "${tag:+ (before)}" "$d" \
      "$(awk -v a="$v" -v b="$r" 'BEGIN { printf "%.2f", a / b }')" \
      "$(awk -v a="$vc" -v b="$rc" 'BEGIN { printf "%.2f", a / b }')" >>"$table"
  fi
 done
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
  echo "Repetitions: $reps (1,000,000 rows: $reps_large); medians. Layouts: $layouts."
  echo
  cat "$table"
} | tee -a bench/RESULTS.md
