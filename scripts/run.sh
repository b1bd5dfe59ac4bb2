#!/usr/bin/env bash
# Sets up and builds everything, then runs ORTA on the bundled sample recipe.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" normal
"$top/dicts/build.sh" "$top/build"
"$top/build/tools/orta/orta" words "$top/samples/recipe.txt"
