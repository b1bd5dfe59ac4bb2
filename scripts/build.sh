#!/usr/bin/env bash
# Configures and builds one flavour of the tree: `build.sh` (normal, into build/) or
# `build.sh asan` (AddressSanitizer + UndefinedBehaviorSanitizer, into build-asan/).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-normal}
case "$flavour" in
  normal) dir="$top/build"; flags=() ;;
  asan) dir="$top/build-asan"; flags=(-DORTA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
  *) echo "usage: build.sh [normal|asan]" >&2; exit 2 ;;
esac
cmake -S "$top" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
