#!/usr/bin/env bash
# Sets up, builds both flavours (normal and sanitizer) and the dictionaries, says in one block what the
# tests need that this machine could not be given, then runs the whole suite in each build and the fuzz
# targets. Exits non-zero if anything fails to build or any test fails in either. With
# ORTA_REQUIRE_ALL=1 (.ci/run sets it) every test that skips fails.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# What could not be installed shows up below, as a build that fails or as a need not met.
"$top/scripts/setup.sh" || echo "=== setup could not install everything (above): going on with what is here"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Both suites use the dictionaries that the normal build's tool makes, once, before either suite runs.
export ORTA_DICTS="$top/build/dicts"

status=0
built=()
for flavour in normal asan; do
  echo "=== $flavour build"
  if ! "$top/scripts/build.sh" "$flavour"; then
    echo "=== $flavour build FAILED"; status=1; continue
  fi
  built+=("$flavour")
  if [ "$flavour" = normal ] && ! "$top/dicts/build.sh" "$top/build"; then
    echo "=== dictionaries FAILED"; status=1
  fi
done

required=0
[ -n "${ORTA_REQUIRE_ALL:-}" ] && [ "$ORTA_REQUIRE_ALL" != 0 ] && required=1
"$top/scripts/test_needs.sh" "$top/build" "$ORTA_DICTS"
needs=$?
[ $required -eq 1 ] && echo "=== ORTA_REQUIRE_ALL is set: a test that skips fails"

for flavour in "${built[@]}"; do
  dir="$top/build"; [ "$flavour" = asan ] && dir="$top/build-asan"
  echo "=== $flavour tests"
  if ! ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 300; then
    status=1
  fi
done
# Every reader of outside bytes under libFuzzer for a bounded time (clang, sanitizers on).
echo "=== fuzz targets"
"$top/scripts/fuzz.sh" || status=1
if [ $status -ne 0 ]; then
  echo "=== FAILURES above"
elif [ $needs -ne 0 ] && [ $required -eq 0 ]; then
  echo "=== the tests that ran passed in both builds, fuzz targets clean; some skipped (NOT ARRANGED above)"
else
  echo "=== all tests passed in both builds, fuzz targets clean"
fi
exit $status
