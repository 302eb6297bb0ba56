#!/usr/bin/env bash
# Builds the fuzz target with clang (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer) and
# runs it for the given number of seconds (default 3600) on the seed corpus: files that mdbgen
# writes from every test fixture, small demo databases and the real Access files below 256 KiB.
# Findings land in fuzz/findings/.
#   fuzz/run.sh [SECONDS] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3600}
shift || true

build=build-fuzz
if [ ! -f $build/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKONTROLNIK_FUZZ=ON -DKONTROLNIK_SANITIZE=ON -DBUILD_TESTING=OFF -DKONTROLNIK_BENCH=OFF >/dev/null
fi
cmake --build $build -j2 --target fuzz_database mdbgen

seeds=fuzz/seeds
if [ ! -d $seeds ]; then
  mkdir -p $seeds
  for spec in tests/fixtures/*.json; do
    $build/bin/mdbgen --from "$spec" "$seeds/$(basename "$spec" .json).mdb" >/dev/null 2>&1 || true
  done
  for rows in 0 3 40; do
    $build/bin/mdbgen --demo "$seeds/demo_$rows.mdb" --rows $rows --today 2024-01-31 >/dev/null
  done
  # Files of Access and other programs: indexes, deleted rows, stored counts left behind.
  find tests/fixtures/real-mdb -name '*.mdb' -size -256k -exec cp {} $seeds/ \;
fi

work=fuzz/corpus-work
mkdir -p $work fuzz/findings
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
exec $build/fuzz/fuzz_database $work $seeds -max_total_time="$seconds" -max_len=262144 -timeout=10 \
  -rss_limit_mb=2048 -artifact_prefix=fuzz/findings/ -print_final_stats=1 "$@"
