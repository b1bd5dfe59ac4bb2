#!/usr/bin/env bash
# Builds the fuzz targets with clang and the sanitizers (into build-fuzz/) and runs each for a bounded
# time from its seed corpus in fuzz/corpus/<target>/ (copied, so the repository's seeds stay as they
# are). A crash, an overread, a leak or a hang (an input taking over 10 s) fails the run; the input that
# did it is kept in build-fuzz/artifacts/. ORTA_FUZZ_SECONDS sets the time per target (default 30).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${ORTA_FUZZ_SECONDS:-30}
dir="$top/build-fuzz"

targets=()
for source in "$top"/fuzz/*_fuzz.cpp; do
  name=$(basename "$source" .cpp)
  if [ ! -d "$top/fuzz/corpus/$name" ]; then
    echo "fuzz: $name has no seed corpus in fuzz/corpus/$name" >&2
    exit 1
  fi
  targets+=("$name")
done

cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DORTA_FUZZ=ON -DORTA_SANITIZE=ON -DORTA_TESTS=OFF -DORTA_BENCH=OFF >/dev/null || exit 1
cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}" || exit 1

mkdir -p "$dir/artifacts"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${targets[@]}"; do
  work=$(mktemp -d)
  cp -r "$top/fuzz/corpus/$t/." "$work/"
  log="$dir/artifacts/$t.log"
  if "$dir/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$dir/artifacts/$t-" "$work" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    echo "fuzz: $t: ${runs:-?} runs, ${cov:-cov: ?}, no failure"
  else
    echo "fuzz: $t FAILED; the end of $log:"
    tail -30 "$log"
    status=1
  fi
  rm -rf "$work"
done
exit $status
