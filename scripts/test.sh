#!/usr/bin/env bash
# Sets up, then builds and runs the whole suite twice: a normal build and a sanitizer build. Exits
# non-zero if anything fails to build or any test fails in either.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" || exit 1

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Both suites use the dictionaries that the normal build's tool makes, once, before either suite runs.
export ORTA_DICTS="$top/build/dicts"

status=0
for flavour in normal asan; do
  dir="$top/build"; [ "$flavour" = asan ] && dir="$top/build-asan"
  echo "=== $flavour build"
  if ! "$top/scripts/build.sh" "$flavour"; then
    echo "=== $flavour build FAILED"; status=1; continue
  fi
  if [ "$flavour" = normal ] && ! "$top/dicts/build.sh" "$top/build"; then
    echo "=== dictionaries FAILED"; status=1
  fi
  echo "=== $flavour tests"
  if ! ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 300; then
    status=1
  fi
done
# Every reader of outside bytes under libFuzzer for a bounded time (clang, sanitizers on).
echo "=== fuzz targets"
"$top/scripts/fuzz.sh" || status=1
[ $status -eq 0 ] && echo "=== all tests passed in both builds, fuzz targets clean" || echo "=== FAILURES above"
exit $status
